// The default skin: its element painters and its values; and the service over it and
// the loaded skins.

#include "modules/tools/OVToolsSkin.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>

#include "core/OVBoundary.h"
#include "interfaces/OVSettingsNode.h"
#include "modules/OVModuleJournal.h"
#include "modules/tools/OVToolsModule.h"
#include "modules/tools/OVToolsSettingsNodes.h"
#include "modules/tools/OVToolsSkinFile.h"

namespace ovtools {

namespace {

// The palette of the default skin: a light, slightly cool grey.
constexpr COLORREF kBackTop = RGB(0xF7, 0xF9, 0xFC);
constexpr COLORREF kBackBottom = RGB(0xE6, 0xEA, 0xF0);
constexpr COLORREF kFrameLine = RGB(0xA9, 0xB2, 0xBE);
constexpr COLORREF kEtchDark = RGB(0xC3, 0xCA, 0xD3);
constexpr COLORREF kEtchLight = RGB(0xFF, 0xFF, 0xFF);
// Rows of a group box's side borders above the top border's line (half the caption band
// of the default font).
constexpr int kCaptionLineOffset = 7;
// Inactive strips are mixed towards the background.
constexpr int kInactiveBlendColor = RGB(0xE6, 0xEA, 0xF0);

bool PaintDialogBack(OVPicture* surface, const RECT& rect, int) {
  return surface->FillGradient(&rect, kBackTop, kBackTop, kBackBottom, kBackBottom, 255);
}

bool PaintWindow(OVPicture* surface, const RECT& rect, int state) {
  if (!PaintDialogBack(surface, rect, state)) return false;
  return surface->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, kFrameLine, kFrameLine, 255);
}

// An etched line two pixels thick: dark, then light below or to the right.
bool PaintHorizontalEtch(OVPicture* surface, const RECT& rect, int) {
  int middle = rect.top + (rect.bottom - rect.top) / 2;
  return surface->FillRect(rect.left, middle - 1, rect.right, middle, kEtchDark, 255, 255) &&
         surface->FillRect(rect.left, middle, rect.right, middle + 1, kEtchLight, 255, 255);
}

bool PaintVerticalEtch(OVPicture* surface, const RECT& rect, int) {
  int middle = rect.left + (rect.right - rect.left) / 2;
  // A side border spans the whole box while the top border's line runs through the
  // middle of the caption band: the sides begin where that line runs for the default
  // caption font, so the corners meet.
  int top = std::min<LONG>(rect.top + kCaptionLineOffset, rect.bottom);
  return surface->FillRect(middle - 1, top, middle, rect.bottom, kEtchDark, 255, 255) &&
         surface->FillRect(middle, top, middle + 1, rect.bottom, kEtchLight, 255, 255);
}

// The controls' looks by visual state: 0 normal, 1 hot, 2 pressed, 3 disabled.
struct StateLook {
  COLORREF top;
  COLORREF bottom;
  COLORREF border;
  COLORREF mark;  // check marks, radio dots and arrows
};
constexpr StateLook kStateLooks[4] = {
    {RGB(0xFF, 0xFF, 0xFF), RGB(0xE9, 0xED, 0xF2), RGB(0xA9, 0xB2, 0xBE), RGB(0x1F, 0x23, 0x29)},
    {RGB(0xF4, 0xF9, 0xFF), RGB(0xDC, 0xE9, 0xF8), RGB(0x6C, 0x9B, 0xD2), RGB(0x0A, 0x64, 0xC8)},
    {RGB(0xD5, 0xE3, 0xF3), RGB(0xE6, 0xEE, 0xF8), RGB(0x4F, 0x7F, 0xB8), RGB(0x08, 0x50, 0xA8)},
    {RGB(0xF4, 0xF5, 0xF7), RGB(0xF4, 0xF5, 0xF7), RGB(0xCD, 0xD2, 0xD8), RGB(0xA0, 0xA6, 0xAE)},
};

const StateLook& LookOf(int state) { return kStateLooks[state >= 0 && state < 4 ? state : 0]; }

bool PaintCaptionArea(OVPicture* surface, const RECT& rect, int) {
  return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, kBackBottom, 255, 255);
}

bool PaintButton(OVPicture* surface, const RECT& rect, int state) {
  const StateLook& look = LookOf(state);
  return surface->FillGradient(&rect, look.top, look.top, look.bottom, look.bottom, 255) &&
         surface->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, look.border, look.border, 255);
}

// A 13 x 13 box centred in rect; answers its rectangle.
RECT CentredBox(const RECT& rect) {
  int size = 13;
  int left = rect.left + (rect.right - rect.left - size) / 2;
  int top = rect.top + (rect.bottom - rect.top - size) / 2;
  return RECT{left, top, left + size, top + size};
}

bool PaintCheckBox(OVPicture* surface, const RECT& rect, int index) {
  const StateLook& look = LookOf(index / 2);
  RECT box = CentredBox(rect);
  COLORREF inside = index / 2 == 3 ? kStateLooks[3].top : RGB(0xFF, 0xFF, 0xFF);
  if (!surface->FillRect(box.left, box.top, box.right, box.bottom, inside, 255, 255) ||
      !surface->Draw3DRect(box.left, box.top, box.right, box.bottom, look.border, look.border, 255)) {
    return false;
  }
  if (index % 2 == 0) return true;
  // A tick two pixels thick: down to the bottom left third, then up to the top right.
  for (int thickness = 0; thickness < 2; ++thickness) {
    int y = box.top + 6 + thickness;
    surface->DrawLine(box.left + 3, y, box.left + 5, y + 2, look.mark, 255);
    surface->DrawLine(box.left + 5, y + 2, box.left + 10, y - 3, look.mark, 255);
  }
  return true;
}

// Fills the rows of a disc of the radius (in half pixels) centred in box.
void FillDisc(OVPicture* surface, const RECT& box, int radiusHalves, COLORREF colour) {
  int size = box.right - box.left;
  for (int row = 0; row < size; ++row) {
    // Distances in half pixels from the centre of the box to the centre of the row.
    int dy = 2 * row + 1 - size;
    int span = radiusHalves * radiusHalves - dy * dy;
    if (span < 0) continue;
    // The widest row whose outer pixel centres lie inside the circle.
    int halfWidth = 0;
    while (4 * (halfWidth + 1) * (halfWidth + 1) <= span) ++halfWidth;
    int centre = box.left + size / 2;
    surface->FillRect(centre - halfWidth, box.top + row, centre + halfWidth + 1, box.top + row + 1, colour, 255, 255);
  }
}

bool PaintRadioButton(OVPicture* surface, const RECT& rect, int index) {
  const StateLook& look = LookOf(index / 2);
  RECT box = CentredBox(rect);
  FillDisc(surface, box, 13, look.border);
  FillDisc(surface, box, 11, index / 2 == 3 ? kStateLooks[3].top : RGB(0xFF, 0xFF, 0xFF));
  if (index % 2 == 1) FillDisc(surface, box, 5, look.mark);
  return true;
}

// A spin button: the push button's face with a small arrow up or down.
bool PaintSpin(OVPicture* surface, const RECT& rect, int state, bool up) {
  if (!PaintButton(surface, rect, state)) return false;
  const StateLook& look = LookOf(state);
  int centreX = rect.left + (rect.right - rect.left) / 2;
  int centreY = rect.top + (rect.bottom - rect.top) / 2;
  for (int row = 0; row < 3; ++row) {
    int y = up ? centreY - 1 + row : centreY + 1 - row;
    surface->FillRect(centreX - row, y, centreX + row + 1, y + 1, look.mark, 255, 255);
  }
  return true;
}

bool PaintSpinUp(OVPicture* surface, const RECT& rect, int state) { return PaintSpin(surface, rect, state, true); }

bool PaintSpinDown(OVPicture* surface, const RECT& rect, int state) {
  return PaintSpin(surface, rect, state, false);
}

bool PaintProgressBack(OVPicture* surface, const RECT& rect, int) {
  return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, RGB(0xFF, 0xFF, 0xFF), 255, 255) &&
         surface->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, kFrameLine, kFrameLine, 255);
}

bool PaintProgressFront(OVPicture* surface, const RECT& rect, int) {
  return surface->FillGradient(&rect, RGB(0x5A, 0xA0, 0xEB), RGB(0x0A, 0x64, 0xC8), RGB(0x3C, 0x8C, 0xE1),
                               RGB(0x08, 0x50, 0xA8), 255);
}

// Slider grooves: a 4 px band across the middle of the rectangle, along its long side.
bool PaintGroove(OVPicture* surface, const RECT& rect, COLORREF fill, bool vertical) {
  RECT band = rect;
  if (vertical) {
    int middle = rect.left + (rect.right - rect.left) / 2;
    band.left = middle - 2;
    band.right = middle + 2;
  } else {
    int middle = rect.top + (rect.bottom - rect.top) / 2;
    band.top = middle - 2;
    band.bottom = middle + 2;
  }
  return surface->FillRect(band.left, band.top, band.right, band.bottom, fill, 255, 255) &&
         surface->Draw3DRect(band.left, band.top, band.right, band.bottom, kFrameLine, kFrameLine, 255);
}

bool PaintHorizontalGroove(OVPicture* surface, const RECT& rect, int) {
  return PaintGroove(surface, rect, RGB(0xFF, 0xFF, 0xFF), false);
}

bool PaintVerticalGroove(OVPicture* surface, const RECT& rect, int) {
  return PaintGroove(surface, rect, RGB(0xFF, 0xFF, 0xFF), true);
}

bool PaintHorizontalFill(OVPicture* surface, const RECT& rect, int) {
  return PaintGroove(surface, rect, RGB(0x3C, 0x8C, 0xE1), false);
}

bool PaintVerticalFill(OVPicture* surface, const RECT& rect, int) {
  return PaintGroove(surface, rect, RGB(0x3C, 0x8C, 0xE1), true);
}

// A column header by state (0 normal, 1 hot, 2 pressed): the push button's face, a line
// along the bottom and a divider line at the right edge.
bool PaintHeaderBar(OVPicture* surface, const RECT& rect, int state) {
  const StateLook& look = LookOf(state);
  return surface->FillGradient(&rect, look.top, look.top, look.bottom, look.bottom, 255) &&
         surface->FillRect(rect.left, rect.bottom - 1, rect.right, rect.bottom, kFrameLine, 255, 255) &&
         surface->FillRect(rect.right - 1, rect.top + 3, rect.right, rect.bottom - 3, kEtchDark, 255, 255);
}

// Edit frames by state (0 normal, 1 hot, 2 focused, 3 disabled): the field's background
// (the edit frame colours 38 to 41) inside a one-pixel border.
bool PaintEditBackground(OVPicture* surface, const RECT& rect, int state) {
  static constexpr COLORREF kFill[4] = {RGB(0xFF, 0xFF, 0xFF), RGB(0xFA, 0xFC, 0xFF), RGB(0xFF, 0xFF, 0xFF),
                                        RGB(0xF0, 0xF2, 0xF5)};
  static constexpr COLORREF kBorder[4] = {RGB(0xA9, 0xB2, 0xBE), RGB(0x6C, 0x9B, 0xD2), RGB(0x0A, 0x64, 0xC8),
                                          RGB(0xCD, 0xD2, 0xD8)};
  int index = state >= 0 && state < 4 ? state : 0;
  return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, kFill[index], 255, 255) &&
         surface->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, kBorder[index], kBorder[index], 255);
}

// The lasso: a translucent blue over the rows it crosses, inside a solid border.
bool PaintLasso(OVPicture* surface, const RECT& rect, int) {
  return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, RGB(0x3C, 0x8C, 0xE1), 255, 56) &&
         surface->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, RGB(0x0A, 0x64, 0xC8),
                             RGB(0x0A, 0x64, 0xC8), 255);
}

// Tabs lean in at their upper corners, which stay transparent: overlapping neighbours
// show through there, and clicks there reach them.
constexpr int kTabSlant = 3;
constexpr COLORREF kAccentLight = RGB(0x5A, 0xA0, 0xEB);
constexpr COLORREF kAccent = RGB(0x0A, 0x64, 0xC8);
constexpr COLORREF kAccentDark = RGB(0x08, 0x50, 0xA8);

COLORREF MixColours(COLORREF from, COLORREF to, int step, int steps) {
  auto channel = [&](int shift) {
    const int a = (from >> shift) & 0xFF;
    const int b = (to >> shift) & 0xFF;
    return static_cast<COLORREF>((a + (b - a) * step / steps) & 0xFF) << shift;
  };
  return channel(0) | channel(8) | channel(16);
}

// A tab's face from top to bottom colour inside its border, the upper corners cut; with
// bottomLine the border closes it at the bottom too.
bool PaintTabFace(OVPicture* surface, const RECT& rect, COLORREF top, COLORREF bottom, COLORREF border,
                  bool bottomLine) {
  const int height = rect.bottom - rect.top;
  for (int row = 0; row < height; ++row) {
    const int inset = std::max(0, kTabSlant - row);
    const int left = rect.left + inset;
    const int right = rect.right - inset;
    if (right <= left) continue;
    const int y = rect.top + row;
    const COLORREF fill = row == 0 ? border : MixColours(top, bottom, row, std::max(height - 1, 1));
    surface->FillRect(left, y, right, y + 1, fill, 255, 255);
    surface->FillRect(left, y, left + 1, y + 1, border, 255, 255);
    surface->FillRect(right - 1, y, right, y + 1, border, 255, 255);
  }
  if (bottomLine) surface->FillRect(rect.left, rect.bottom - 1, rect.right, rect.bottom, border, 255, 255);
  return true;
}

// Tabs of the tab control: 0 normal, 1 hot, 2 selected (open towards the page).
bool PaintTab(OVPicture* surface, const RECT& rect, int state) {
  if (state == 2) return PaintTabFace(surface, rect, RGB(0xFF, 0xFF, 0xFF), kBackTop, kFrameLine, false);
  const StateLook& look = LookOf(state == 1 ? 1 : 0);
  return PaintTabFace(surface, rect, look.top, look.bottom, look.border, true);
}

// Tabs of the split view: 0 normal, 1 selected (the accent), 2 hot.
bool PaintSplitViewTab(OVPicture* surface, const RECT& rect, int state) {
  if (state == 1) return PaintTabFace(surface, rect, kAccentLight, kAccent, kAccentDark, false);
  if (state == 2) return PaintTabFace(surface, rect, LookOf(1).top, LookOf(1).bottom, LookOf(1).border, false);
  return PaintTabFace(surface, rect, kBackTop, kBackBottom, kFrameLine, false);
}

bool PaintFrameLine(OVPicture* surface, const RECT& rect, int) {
  return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, kFrameLine, 255, 255);
}

bool PaintAccentBand(OVPicture* surface, const RECT& rect, int) {
  return surface->FillRect(rect.left, rect.top, rect.right, rect.bottom, kAccent, 255, 255);
}

// A tab's close button: a cross two pixels thick, in the state's mark colour.
bool PaintClose(OVPicture* surface, const RECT& rect, int state) {
  const COLORREF mark = LookOf(state).mark;
  const int size = std::min(rect.right - rect.left, rect.bottom - rect.top) - 6;
  if (size <= 0) return true;
  const int left = rect.left + (rect.right - rect.left - size) / 2;
  const int top = rect.top + (rect.bottom - rect.top - size) / 2;
  for (int i = 0; i < size; ++i) {
    surface->FillRect(left + i, top + i, left + i + 2, top + i + 1, mark, 255, 255);
    surface->FillRect(left + size - 1 - i - 1, top + i, left + size - i, top + i + 1, mark, 255, 255);
  }
  return true;
}

SkinElement g_elements[] = {
    {L"Frame", L"DialogBack", SIZE{32, 32}, false, PaintDialogBack},
    {L"Frame", L"Window", SIZE{16, 16}, false, PaintWindow},
    {L"Groupbox", L"TopBorder", SIZE{2, 2}, true, PaintHorizontalEtch},
    {L"Groupbox", L"BottomBorder", SIZE{2, 2}, true, PaintHorizontalEtch},
    {L"Groupbox", L"LeftBorder", SIZE{2, 2}, true, PaintVerticalEtch},
    {L"Groupbox", L"RightBorder", SIZE{2, 2}, true, PaintVerticalEtch},
    {L"Groupbox", L"CaptionArea", SIZE{16, 16}, false, PaintCaptionArea},
    {L"Frame", L"Button", SIZE{16, 23}, false, PaintButton, 4},
    {L"Frame::Edit", L"Background", SIZE{16, 16}, false, PaintEditBackground, 4},
    // The combo box's drop-down button: a button face with a down arrow.
    {L"Frame", L"ComboBox", SIZE{17, 21}, false, PaintSpinDown, 4},
    {L"Frame", L"CheckBox", SIZE{13, 13}, true, PaintCheckBox, 8},
    {L"Frame", L"RadioButton", SIZE{13, 13}, true, PaintRadioButton, 8},
    {L"UpDown", L"Up", SIZE{16, 11}, false, PaintSpinUp, 4},
    {L"UpDown", L"Down", SIZE{16, 11}, false, PaintSpinDown, 4},
    {L"ProgressBar", L"Back", SIZE{16, 14}, false, PaintProgressBack},
    {L"ProgressBar", L"Front", SIZE{16, 14}, false, PaintProgressFront},
    {L"Slider", L"HorizontalBackground", SIZE{16, 18}, true, PaintHorizontalGroove},
    {L"Slider", L"HorizontalFront", SIZE{16, 18}, true, PaintHorizontalFill},
    {L"Slider", L"HorizontalHandle", SIZE{10, 18}, false, PaintButton, 4},
    {L"Slider", L"VerticalBackground", SIZE{18, 16}, true, PaintVerticalGroove},
    {L"Slider", L"VerticalFront", SIZE{18, 16}, true, PaintVerticalFill},
    {L"Slider", L"VerticalHandle", SIZE{18, 10}, false, PaintButton, 4},
    {L"List", L"Lasso", SIZE{16, 16}, true, PaintLasso},
    {L"Tab", L"Button", SIZE{16, 24}, true, PaintTab, 3},
    {L"Tab", L"LeftBorder", SIZE{1, 1}, false, PaintFrameLine},
    {L"Tab", L"RightBorder", SIZE{1, 1}, false, PaintFrameLine},
    {L"Tab", L"TopBorder", SIZE{1, 1}, false, PaintFrameLine},
    {L"Tab", L"BottomBorder", SIZE{1, 1}, false, PaintFrameLine},
    {L"Tab", L"Close", SIZE{12, 12}, true, PaintClose, 4},
    {L"SplitViewTab", L"Button", SIZE{16, 24}, true, PaintSplitViewTab, 3},
    {L"SplitViewTab", L"BorderRow", SIZE{16, 3}, false, PaintAccentBand},
    {L"SplitViewTab", L"Close", SIZE{12, 12}, true, PaintClose, 4},
    {L"List", L"HeaderBar", SIZE{16, 20}, false, PaintHeaderBar, 4},
};

struct SkinValue {
  const wchar_t* section;
  const wchar_t* name;
  int value;
};

constexpr int kCaptionText = RGB(0x1F, 0x23, 0x29);
constexpr int kCaptionHot = RGB(0x0A, 0x3C, 0x78);
constexpr int kCaptionDisabled = RGB(0x8A, 0x90, 0x99);

constexpr SkinValue kValues[] = {
    {L"Toolbars", L"InactiveBlendColor", kInactiveBlendColor},
    {L"Frame::Button", L"TextColor", kCaptionText},
    {L"Frame::Button", L"OverTextColor", kCaptionHot},
    {L"Frame::Button", L"PressedTextColor", kCaptionHot},
    {L"Frame::Button", L"DisabledTextColor", kCaptionDisabled},
    {L"Frame::Checkbox", L"TextColor", kCaptionText},
    {L"Frame::Checkbox", L"DisabledTextColor", kCaptionDisabled},
    {L"Frame::RadioButton", L"TextColor", kCaptionText},
    {L"Frame::RadioButton", L"DisabledTextColor", kCaptionDisabled},
    {L"Groupbox", L"TextColor", kCaptionText},
    {L"Tab", L"TextColor", kCaptionText},
    {L"Tab", L"OverTextColor", kCaptionHot},
    {L"Tab", L"SelectedTextColor", kCaptionText},
    {L"Tab", L"OverlapLeft", 2},
    {L"Tab", L"OverlapRight", 2},
    {L"SplitViewTab", L"TextColor", kCaptionText},
    {L"SplitViewTab", L"OverTextColor", kCaptionHot},
    {L"SplitViewTab", L"SelectedTextColor", RGB(0xFF, 0xFF, 0xFF)},
    {L"SplitViewTab", L"OverlapLeft", 4},
    {L"SplitViewTab", L"OverlapRight", 4},
};

bool SameName(const wchar_t* a, const wchar_t* b) {
  return a != nullptr && b != nullptr && _wcsicmp(a, b) == 0;
}

// The module's one skin service, which keeps the default elements' strips.
SkinService* g_service = nullptr;

SkinElement* FindElement(const wchar_t* section, const wchar_t* name) {
  for (SkinElement& element : g_elements) {
    if (SameName(element.Section(), section) && SameName(element.Name(), name)) return &element;
  }
  return nullptr;
}

}  // namespace

bool SkinElement::PaintIntoPicture(OVPicture* picture, int, int, int) {
  if (picture == nullptr || !picture->Create(size_.cx, size_.cy, nullptr, 0)) return false;
  RECT bounds = picture->GetBounds();
  return Draw(picture, bounds, 0);
}

bool SkinElement::Draw(OVPicture* surface, RECT rect, int flags) {
  if (surface == nullptr || painter_ == nullptr || !surface->IsValid() || rect.right <= rect.left ||
      rect.bottom <= rect.top) {
    return false;
  }
  OVPicture* strip = strip_.load();
  const int opacity = strip != nullptr ? strip->GetOpacity() : 255;
  if (opacity >= 255) return painter_(surface, rect, flags);
  // Faded by the strip's opacity: painted into a layer, which goes over the surface at
  // that opacity.
  OVPicture* layer = g_service != nullptr ? g_service->CreatePicture() : nullptr;
  if (layer == nullptr) return false;
  bool drawn = layer->Create(rect.right - rect.left, rect.bottom - rect.top, nullptr, 0) &&
               painter_(layer, layer->GetBounds(), flags);
  if (drawn) {
    layer->SetOpacity(opacity);
    drawn = layer->DrawTo(surface, &rect, 0);
  }
  layer->Destroy(1);
  return drawn;
}

bool SkinElement::GetSize(SIZE* out) {
  if (out == nullptr) return false;
  *out = size_;
  return true;
}

OVPicture* SkinElement::GetPicture() {
  if (OVPicture* strip = strip_.load()) return strip;
  return g_service != nullptr ? g_service->StripOf(*this) : nullptr;
}

SkinService::SkinService(const ProductData& data, LogService& log) : data_(data), log_(log) { g_service = this; }

SkinService::~SkinService() {
  // The process or the module is going. The hook must not outlive the module's code;
  // the loaded skins and the strips are let go without destroying their pictures, whose
  // module may be gone already, and the image module stays loaded for the same reason
  // (Release, as the module stops, frees them properly).
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  for (std::unique_ptr<LoadedSkin>& skin : skins_) static_cast<void>(skin.release());
  static_cast<void>(imageModule_.Detach());
  g_service = nullptr;
}

void SkinService::Release() {
  OVLock lock(lock_);
  if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
  hook_ = nullptr;
  current_ = nullptr;
  chosen_ = false;
  skins_.clear();
  windowIconSkin_ = nullptr;
  windowIcons_.clear();
  for (SkinElement& element : g_elements) {
    if (OVPicture* strip = element.strip_.exchange(nullptr)) strip->Destroy(1);
  }
  images_ = nullptr;
  imageTried_ = false;
  imageModule_.Free();
}

OVImageServices* SkinService::ImageServices() {
  if (!imageTried_) {
    imageTried_ = true;
    if (imageModule_.Load((ModuleFolder() + L"OVImage.dll").c_str())) {
      auto entry = reinterpret_cast<OVGetImageEntry>(
          reinterpret_cast<void (*)()>(imageModule_.GetProcAddress("GetOVImageAppDLL")));
      images_ = entry != nullptr ? entry() : nullptr;
    }
  }
  return images_;
}

OVPicture* SkinService::CreatePicture() {
  return ovcore::RunAtBoundary("SkinService::CreatePicture", [&]() -> OVPicture* {
    OVLock lock(lock_);
    OVImageServices* images = ImageServices();
    return images != nullptr ? images->CreateImage() : nullptr;
  });
}

OVPicture* SkinService::StripOf(SkinElement& element) {
  return ovcore::RunAtBoundary("SkinService::StripOf", [&]() -> OVPicture* {
    OVLock lock(lock_);
    if (OVPicture* strip = element.strip_.load()) return strip;
    OVImageServices* images = ImageServices();
    OVPicture* strip = images != nullptr ? images->CreateImage() : nullptr;
    if (strip == nullptr) return nullptr;
    const SIZE cell = element.size_;
    if (!strip->Create(cell.cx * element.images_, cell.cy, nullptr, 0)) {
      strip->Destroy(1);
      return nullptr;
    }
    strip->SetFrameSize(cell.cx, cell.cy, nullptr);
    // A painter may leave a cell without a mark (an etched line's side below its
    // caption offset): the strip holds whatever each state paints.
    for (int image = 0; image < element.images_; ++image) {
      element.Draw(strip, RECT{image * cell.cx, 0, (image + 1) * cell.cx, cell.cy}, image);
    }
    element.strip_ = strip;
    return strip;
  });
}

void SkinService::Log(const std::wstring& text) {
  OVFormatArg argument(text.c_str());
  const OVFormatArg* arguments[] = {&argument};
  log_.WriteW(1, L"OVSkinService", L"%s", arguments, 1);
}

bool SkinService::LoadFolder(const std::wstring& folder) {
  std::wstring why;
  std::vector<std::wstring> notes;
  std::unique_ptr<LoadedSkin> skin = ReadSkinFolder(folder, ModuleFolder() + L"OVImage.dll", &why, &notes);
  for (const std::wstring& note : notes) Log(L"The skin \"" + folder + L"\" leaves out " + note + L".");
  if (skin == nullptr) {
    Log(L"The skin \"" + folder + L"\" is not loaded: " + why + L". The skin in use stays.");
    return false;
  }
  current_ = skin.get();
  skins_.push_back(std::move(skin));
  return true;
}

bool SkinService::Load() {
  return ovcore::RunAtBoundary("SkinService::Load", [&] {
    OVLock lock(lock_);
    if (chosen_) return true;
    chosen_ = true;
    std::wstring key = data_.Get(L"General", L"DoveZozaKey");
    if (key.empty()) key = L"Standard View Skin";
    std::unique_ptr<OVSettingsNode, void (*)(OVSettingsNode*)> properties(
        NewProductSettingsNode(data_, L"Properties", 0), [](OVSettingsNode* node) {
          if (node != nullptr) node->Destroy(1);
        });
    if (properties == nullptr) return true;
    BSTR stored = nullptr;
    properties->GetString(&stored, key.c_str(), L"", 0, nullptr, 0);
    const std::wstring folder = stored != nullptr ? std::wstring(stored, SysStringLen(stored)) : std::wstring();
    SysFreeString(stored);
    // Nothing stored: the default skin, nothing to say.
    if (!folder.empty()) LoadFolder(folder);
    return true;
  });
}

bool SkinService::SetSkinFile(const wchar_t* path) {
  ovjournal::Append(std::wstring(L"tools:SetSkinFile ") + (path != nullptr ? path : L""));
  return ovcore::RunAtBoundary("SkinService::SetSkinFile", [&] {
    OVLock lock(lock_);
    chosen_ = true;
    if (path == nullptr || path[0] == L'\0') {
      current_ = nullptr;
      return true;
    }
    return LoadFolder(path);
  });
}

OVSkinElement* SkinService::GetElement(const wchar_t* section, const wchar_t* name, bool) {
  if (const LoadedSkin* skin = current_.load()) {
    auto found = skin->elements.find(SkinKey(section, name));
    if (found != skin->elements.end()) return found->second.get();
  }
  return FindElement(section, name);
}

bool SkinService::HasElement(const wchar_t* section, const wchar_t* name) {
  return GetElement(section, name, false) != nullptr;
}

int SkinService::GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int, int) {
  if (const LoadedSkin* skin = current_.load()) {
    auto found = skin->values.find(SkinKey(section, name));
    if (found != skin->values.end()) return found->second;
  }
  for (const SkinValue& entry : kValues) {
    if (SameName(entry.section, section) && SameName(entry.name, name)) return entry.value;
  }
  return defaultValue;
}

bool SkinService::GetColor(int index, const wchar_t* section, COLORREF* out) const {
  const LoadedSkin* skin = current_.load();
  if (skin == nullptr) return false;
  auto found = skin->colours.find(SkinColourKey(section, index));
  if (found == skin->colours.end()) return false;
  *out = found->second;
  return true;
}

OVSkinService* SkinService::SetMode(int mode) {
  mode_ = mode;
  return this;
}

uint8_t SkinService::GetMode() { return static_cast<uint8_t>(mode_.load()); }

bool SkinService::IsSkinActive() { return mode_.load() == 0; }

bool SkinService::AttachWindow(HWND window) { return window != nullptr && ::IsWindow(window) != FALSE; }

RECT SkinService::GetRect(const wchar_t* section, const wchar_t* name, RECT defaultRect, int) {
  if (const LoadedSkin* skin = current_.load()) {
    auto found = skin->rects.find(SkinKey(section, name));
    if (found != skin->rects.end()) return found->second;
  }
  return defaultRect;
}

}  // namespace ovtools
