#pragma once
// The skin service of the tools module: its default skin, and the skin of a skin folder
// loaded over it (OVToolsSkinFile.h says what a folder holds). The default skin is
// drawn, not loaded: each element is a painter over the picture operations of the image
// module, so it paints sharply at any size and keeps correct alpha, and its title-bar
// icon is drawn at the size asked for. A loaded skin overrides the default skin's
// elements, values, colours by index and icons one by one; whatever it leaves out stays
// the default skin's. Colours by index are the settings service's (the product data's),
// unless the loaded skin gives its own.
//
// Which skin: the folder the product names (SetSkinFile) is loaded at once; without one,
// the first Load takes the skin the installer stored for the Standard View (the
// "Properties" settings value named by "/*/General/DoveZozaKey", by default "Standard
// View Skin"). A skin that is missing or cannot be read leaves the skin as it was (the
// default skin at first) and the log says why, on channel 1 under "OVSkinService"; so
// does every entry of a skin that is left out.
//
// Title-bar icon: the thread that first asks for the "Titlebar Icon" gets it on its
// windows from then on: every top-level window that thread makes is given the current
// skin's title-bar icon as its small icon (the one its title bar shows), once its
// creation is over, whatever icon its own code gave it.
//
// Files: OVToolsSkin.cpp the default skin's painters and values, and the service;
// OVToolsSkinFile.cpp a skin folder's reader and its picture elements;
// OVToolsSkinIcon.cpp the drawn title-bar icon and the windows' icon.
//
// Elements of the default skin (section / name, natural size):
//   Frame / DialogBack     background of dialogs and popups: a soft vertical gradient
//   Frame / Window         a window's frame: the background inside a one-pixel border
//   Groupbox / TopBorder, BottomBorder, LeftBorder, RightBorder: etched two-pixel lines
//   Groupbox / CaptionArea the band behind a group box caption (dialog background)
//   Frame / Button         push button: 4 images (normal, hot, pressed, disabled)
//   Frame / CheckBox, RadioButton: 13 x 13 boxes, 8 images (unchecked and checked for
//                          each of normal, hot, pressed, disabled)
//   UpDown / Up, Down      spin buttons: 4 images like the push button, with an arrow
//   ProgressBar / Back, Front: the empty track and its filled part
//   Slider / HorizontalBackground, HorizontalFront, HorizontalHandle and the Vertical
//                          ones: groove, filled groove and a handle of 4 images
//   List / Lasso           the rubber-band rectangle of list selection: translucent
//   Tab / Button           a tab with cut upper corners: 3 images (normal, hot, selected)
//   Tab / LeftBorder, RightBorder, TopBorder, BottomBorder: the page frame's lines
//   SplitViewTab / Button  3 images (normal, selected in the accent colour, hot)
//   SplitViewTab / BorderRow the accent band under the selected tab
//   Tab / Close, SplitViewTab / Close: a tab's close cross, 4 images
// Values: Toolbars / InactiveBlendColor, the colour inactive image strips are mixed
// towards; TextColor, OverTextColor, PressedTextColor and DisabledTextColor of the
// caption sections "Frame::Button", "Frame::Checkbox" and "Frame::RadioButton";
// TextColor of "Groupbox"; TextColor, OverTextColor, SelectedTextColor, OverlapLeft and
// OverlapRight of "Tab" and "SplitViewTab"; no rectangle values. Icons: "Titlebar Icon", a white note on a
// rounded square of the accent colour.
//
// Threading: the default skin's table is fixed at compile time and its elements keep no
// state but their strips (GetPicture), each made once under the lock; a loaded skin does
// not change once loaded, and stays in memory until the module is released, since
// windows keep the elements they were handed. So GetElement, GetValue and drawing may
// run on any thread; the mode and the current skin are atomics, and a lock guards the
// loading, the loaded skins, the strips' making and the title-bar icons. A strip is
// shared: whoever changes its opacity for a draw does so on the UI thread and sets it
// back.

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"

class LogService;
class ProductData;

namespace ovtools {

struct LoadedSkin;

// One element of the default skin.
class SkinElement final : public OVSkinElement {
 public:
  using Painter = bool (*)(OVPicture* surface, const RECT& rect, int state);

  constexpr SkinElement(const wchar_t* section, const wchar_t* name, SIZE size, bool transparent,
                        Painter painter, int images = 1)
      : section_(section), name_(name), size_(size), transparent_(transparent), painter_(painter),
        images_(images) {}

  bool PaintIntoPicture(OVPicture* picture, int reserved1, int reserved2, int reserved3) override;
  bool Draw(OVPicture* surface, RECT rect, int flags) override;
  bool GetSize(SIZE* out) override;
  bool IsValid() override { return painter_ != nullptr; }
  bool HasTransparency() override { return transparent_; }
  int GetImageCount() override { return images_; }
  // The default skin aligns nothing: the natural size, centred.
  RECT GetPlacement(RECT rect) override { return OVCenteredPlacement(rect, size_); }
  // The images drawn side by side into a picture of the image module on the first ask,
  // kept by the service until the module stops (SkinService::StripOf). Drawing the
  // element paints afresh at the size asked and never reads the strip's pixels; the
  // strip's opacity, though, acts on the draws while it is below 255, as a loaded
  // skin's picture does (through a layer of the rectangle's size).
  OVPicture* GetPicture() override;

  const wchar_t* Section() const { return section_; }
  const wchar_t* Name() const { return name_; }

 private:
  friend class SkinService;

  const wchar_t* section_;
  const wchar_t* name_;
  SIZE size_;
  bool transparent_;
  Painter painter_;
  int images_;
  std::atomic<OVPicture*> strip_{nullptr};  // set once under the service's lock
};

class SkinService final : public OVSkinService {
 public:
  SkinService(const ProductData& data, LogService& log);
  ~SkinService();
  SkinService(const SkinService&) = delete;
  SkinService& operator=(const SkinService&) = delete;

  // The first call without a skin file named loads the stored Standard View skin; true.
  bool Load() override;
  OVSkinElement* GetElement(const wchar_t* section, const wchar_t* name, bool create) override;
  bool HasElement(const wchar_t* section, const wchar_t* name) override;
  int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int kind,
               int flags) override;
  OVSkinService* SetMode(int mode) override;
  uint8_t GetMode() override;
  // A new icon of the current skin, size pixels square (0: the title bar's, the system's
  // small icon size); null for a name the skin has no icon of. The default skin has the
  // "Titlebar Icon". Asking for that one also gives it to the calling thread's windows.
  HICON LoadIcon(const wchar_t* name, int size) override;
  // Loads the skin folder path (the name goes to the module journal as
  // "tools:SetSkinFile <path>"); false, with the skin as it was, when it cannot be read.
  // A null or empty path goes back to the default skin.
  bool SetSkinFile(const wchar_t* path) override;
  // Mode 0.
  bool IsSkinActive() override;
  // Keeps nothing: a popup paints itself through the framework with the skin's elements
  // like every other window. True for a live window.
  bool AttachWindow(HWND window) override;
  // The loaded skin's rectangle value; the default skin has none.
  RECT GetRect(const wchar_t* section, const wchar_t* name, RECT defaultRect, int kind) override;

  // The loaded skin's colour by index (section null or empty: "General"); false when it
  // gives none.
  bool GetColor(int index, const wchar_t* section, COLORREF* out) const;
  // The default skin element's strip (its GetPicture), drawn on the first ask; null
  // without the image module beside this one.
  OVPicture* StripOf(SkinElement& element);
  // A new picture of the image module beside this one, which the caller destroys; null
  // without that module.
  OVPicture* CreatePicture();
  // Stops giving windows the title-bar icon and lets the loaded skins go: the default
  // skin again, and the next Load reads the stored skin again. Called as the module
  // stops.
  void Release();

 private:
  // Loads folder over the current skin (lock_ held); false, logged, when it cannot.
  bool LoadFolder(const std::wstring& folder);
  // The image module beside this one, loaded on the first ask (lock_ held); null when
  // it cannot be.
  OVImageServices* ImageServices();
  void Log(const std::wstring& text);
  // The skin's icon of name at size; the default skin's drawn one for the title bar.
  HICON MakeIcon(const LoadedSkin* skin, const std::wstring& name, int size) const;
  // The title-bar icon windows get now: made once per skin, kept until Release.
  HICON WindowIcon();
  // Gives windows of the calling thread the title-bar icon (OVToolsSkinIcon.cpp).
  void HookWindowsOfThisThread();
  static LRESULT CALLBACK WindowCreationHook(int code, WPARAM wParam, LPARAM lParam);

  const ProductData& data_;
  LogService& log_;
  // 1 until the product asks for its own skinning (mode 0).
  std::atomic<int> mode_{1};
  // The loaded skin in use; null for the default skin. One of skins_.
  std::atomic<LoadedSkin*> current_{nullptr};

  // Guards skins_, chosen_, hook_, windowIcons_, windowIconSkin_, the image module and
  // the making of the default elements' strips.
  mutable OVCriticalSection lock_;
  // The image module the default elements' strips are pictures of: Release destroys
  // the strips before it frees the module.
  OVLibrary imageModule_;
  OVImageServices* images_ = nullptr;
  bool imageTried_ = false;
  std::vector<std::unique_ptr<LoadedSkin>> skins_;
  bool chosen_ = false;  // a skin file was named or the stored one read
  HHOOK hook_ = nullptr;
  std::vector<OVIconHandle> windowIcons_;  // every title-bar icon handed to windows
  const LoadedSkin* windowIconSkin_ = nullptr;  // whose icon windowIcons_.back() is
};

}  // namespace ovtools
