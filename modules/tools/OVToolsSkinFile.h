#pragma once
// A skin loaded from a skin folder, and its reader. A skin folder holds "main.xml"
// (UTF-8) and the pictures and icons it names beside it. The root element is "QZMS" (a
// Standard View skin) or "QZS" (a Mini View skin); its "Skin" child names the skin and,
// for the installer, its "version" and "style" attributes and the "MAINFRAME" child
// tell which view lists it. What the skin service takes from it are the root's other
// children, each overriding the default skin's entry of the same name:
//
//   <Element Section="Frame" Name="Button" File="Button.png" Images="4" Borders="3,3,3,3"/>
//       a skin element drawn from a picture (PNG, BMP, JPEG or GIF): Images state
//       images side by side, left to right (default 1); Borders the left, top, right and
//       bottom edges kept at their size while the middle stretches (default 0,0,0,0).
//   <Value Section="Tab" Name="TextColor" Color="1F2329"/>      a colour value, RRGGBB
//   <Value Section="Tab" Name="OverlapLeft" Number="2"/>        an integer value
//   <Value Section="Tab" Name="Margins" Rect="4,2,4,-1"/>       a rectangle value:
//                                           left, top, right and bottom
//   <Color Index="4" Value="EEF1F5"/>       a colour by index, RRGGBB; Section (default
//                                           "General") as in the product data's colours
//   <Icon Name="Titlebar Icon" File="Titlebar.ico"/>            an icon file
//
// Limits: "main.xml" of at most kMaxSkinFileBytes; at most kMaxSkinEntries entries;
// a file name is a plain relative name inside the folder (no drive, no leading
// separator, no "..", no ':') of at most kMaxSkinFileName characters; pictures within the
// image module's own limits. An entry that breaks a rule, or whose file cannot be read, is
// left out (and named in the notes); the rest of the skin stays.
//
// Threading: a loaded skin does not change after ReadSkinFolder; any thread may read it
// and draw its elements.

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/OVLibrary.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"

namespace ovtools {

constexpr int kMaxSkinFileBytes = 1 << 20;
constexpr int kMaxSkinEntries = 1024;
constexpr int kMaxSkinFileName = 200;

// A skin element drawn from a picture of the skin folder.
class PictureSkinElement final : public OVSkinElement {
 public:
  // picture: owned, destroyed with the element; images >= 1 cells of equal width.
  PictureSkinElement(OVPicture* picture, int images, RECT borders);
  ~PictureSkinElement();
  PictureSkinElement(const PictureSkinElement&) = delete;
  PictureSkinElement& operator=(const PictureSkinElement&) = delete;

  bool PaintIntoPicture(OVPicture* picture, int reserved1, int reserved2, int reserved3) override;
  // State image flags (clamped to the images there are) over rect: the borders at their
  // size (each at most half the rectangle), the middle and the edges stretched.
  bool Draw(OVPicture* surface, RECT rect, int flags) override;
  bool GetSize(SIZE* out) override;
  bool IsValid() override { return picture_ != nullptr; }
  // Whether any pixel of the picture is less than opaque.
  bool HasTransparency() override { return transparent_; }
  int GetImageCount() override { return images_; }
  RECT GetPlacement(RECT rect) override { return OVCenteredPlacement(rect, cell_); }
  // The skin's own picture, which Draw reads: its opacity acts on every draw.
  OVPicture* GetPicture() override { return picture_; }

 private:
  OVPicture* picture_;
  int images_;
  SIZE cell_;
  RECT borders_;
  bool transparent_;
};

struct LoadedSkin {
  // Keeps the image module, whose code the pictures run, loaded while they live: it is
  // declared first so that it goes last.
  OVLibrary imageModule;
  std::wstring folder;  // with a trailing backslash
  // Keys: "section|name" in lower case; colours "section.index" in lower case.
  std::map<std::wstring, std::unique_ptr<PictureSkinElement>> elements;
  std::map<std::wstring, int> values;
  std::map<std::wstring, RECT> rects;
  std::map<std::wstring, COLORREF> colours;
  std::map<std::wstring, std::wstring> icons;  // name in lower case -> full path
};

// The key of an element or value; of a colour (an empty or null section is "General"),
// which is also the key of the product data's colours.
std::wstring SkinKey(const wchar_t* section, const wchar_t* name);
std::wstring SkinColourKey(const wchar_t* section, int index);
// "RRGGBB" as a COLORREF (0x00BBGGRR), as skins and the product data write colours;
// false for any other text.
bool ParseColour(const std::wstring& text, COLORREF* out);

// Reads the skin of folder (a folder path, with or without its trailing backslash).
// imageModulePath: the image module whose pictures the elements use (loaded by this
// full path; without it the skin has no elements). Null when the skin cannot be read at
// all, *why then saying what stopped it; otherwise the skin, with *notes naming each
// entry left out.
std::unique_ptr<LoadedSkin> ReadSkinFolder(const std::wstring& folder, const std::wstring& imageModulePath,
                                           std::wstring* why, std::vector<std::wstring>* notes);

}  // namespace ovtools
