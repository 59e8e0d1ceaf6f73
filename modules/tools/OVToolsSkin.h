#pragma once
// The skin service of the tools module and its default skin. The default skin is
// drawn, not loaded: each element is a painter over the picture operations of the
// image module, so it paints sharply at any size and keeps correct alpha. Colours by
// index are not the skin's: the settings service reads them from the product data.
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
// OverlapRight of "Tab" and "SplitViewTab".
//
// Threading: the element table is fixed at compile time and the elements keep no
// state, so GetElement and drawing may run on any thread; the mode is an atomic.

#include <windows.h>

#include <atomic>

#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"

namespace ovtools {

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

  const wchar_t* Section() const { return section_; }
  const wchar_t* Name() const { return name_; }

 private:
  const wchar_t* section_;
  const wchar_t* name_;
  SIZE size_;
  bool transparent_;
  Painter painter_;
  int images_;
};

class SkinService final : public OVSkinService {
 public:
  bool Load() override;
  OVSkinElement* GetElement(const wchar_t* section, const wchar_t* name, bool create) override;
  bool HasElement(const wchar_t* section, const wchar_t* name) override;
  int GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int kind,
               int flags) override;
  OVSkinService* SetMode(int mode) override;
  uint8_t GetMode() override;
  HICON LoadIcon(const wchar_t* name, int size) override;
  // The default skin draws on whatever file is named; the name goes to the module
  // journal as "tools:SetSkinFile <path>".
  bool SetSkinFile(const wchar_t* path) override;

 private:
  // 1 until the product asks for its own skinning (mode 0).
  std::atomic<int> mode_{1};
};

}  // namespace ovtools
