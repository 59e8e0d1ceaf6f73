// The default skin: its element painters, its values, and the service over them.

#include "modules/tools/OVToolsSkin.h"

#include <cwchar>
#include <iterator>

namespace ovtools {

namespace {

// The palette of the default skin: a light, slightly cool grey.
constexpr COLORREF kBackTop = RGB(0xF7, 0xF9, 0xFC);
constexpr COLORREF kBackBottom = RGB(0xE6, 0xEA, 0xF0);
constexpr COLORREF kFrameLine = RGB(0xA9, 0xB2, 0xBE);
constexpr COLORREF kEtchDark = RGB(0xC3, 0xCA, 0xD3);
constexpr COLORREF kEtchLight = RGB(0xFF, 0xFF, 0xFF);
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
  return surface->FillRect(middle - 1, rect.top, middle, rect.bottom, kEtchDark, 255, 255) &&
         surface->FillRect(middle, rect.top, middle + 1, rect.bottom, kEtchLight, 255, 255);
}

SkinElement g_elements[] = {
    {L"Frame", L"DialogBack", SIZE{32, 32}, false, PaintDialogBack},
    {L"Frame", L"Window", SIZE{16, 16}, false, PaintWindow},
    {L"Groupbox", L"TopBorder", SIZE{2, 2}, true, PaintHorizontalEtch},
    {L"Groupbox", L"BottomBorder", SIZE{2, 2}, true, PaintHorizontalEtch},
    {L"Groupbox", L"LeftBorder", SIZE{2, 2}, true, PaintVerticalEtch},
    {L"Groupbox", L"RightBorder", SIZE{2, 2}, true, PaintVerticalEtch},
};

struct SkinValue {
  const wchar_t* section;
  const wchar_t* name;
  int value;
};

constexpr SkinValue kValues[] = {
    {L"Toolbars", L"InactiveBlendColor", kInactiveBlendColor},
};

bool SameName(const wchar_t* a, const wchar_t* b) {
  return a != nullptr && b != nullptr && _wcsicmp(a, b) == 0;
}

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
  return painter_(surface, rect, flags);
}

bool SkinElement::GetSize(SIZE* out) {
  if (out == nullptr) return false;
  *out = size_;
  return true;
}

bool SkinService::Load() { return true; }

OVSkinElement* SkinService::GetElement(const wchar_t* section, const wchar_t* name, bool) {
  return FindElement(section, name);
}

bool SkinService::HasElement(const wchar_t* section, const wchar_t* name) {
  return FindElement(section, name) != nullptr;
}

int SkinService::GetValue(const wchar_t* section, const wchar_t* name, int defaultValue, int, int) {
  for (const SkinValue& entry : kValues) {
    if (SameName(entry.section, section) && SameName(entry.name, name)) return entry.value;
  }
  return defaultValue;
}

OVSkinService* SkinService::SetMode(int mode) {
  mode_ = mode;
  return this;
}

uint8_t SkinService::GetMode() { return static_cast<uint8_t>(mode_.load()); }

// The default skin has no icons; callers fall back to the program's own.
HICON SkinService::LoadIcon(const wchar_t*, int) { return nullptr; }

}  // namespace ovtools
