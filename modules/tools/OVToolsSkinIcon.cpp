// The skin's icons: the default skin's title-bar icon, drawn at the size asked for, the
// icons of a loaded skin's files, and the title-bar icon given to the windows of the
// thread that asked for it.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/OVBoundary.h"
#include "modules/tools/OVToolsModule.h"
#include "modules/tools/OVToolsSkin.h"
#include "modules/tools/OVToolsSkinFile.h"

namespace ovtools {

namespace {

constexpr wchar_t kTitlebarIcon[] = L"titlebar icon";

// The service whose title-bar icon the hooked thread's windows get (one module, one
// service); set while the hook is in place.
SkinService* g_hookedService = nullptr;

// How much of the pixel at (x, y) of a size x size square the note picture covers, for
// each of its two colours: *square the rounded square, *note the white note on it. Each
// of 4 x 4 sample points counts 1/16.
void Coverage(int size, int x, int y, double* square, double* note) {
  int inSquare = 0;
  int inNote = 0;
  const double s = size;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const double px = (x + (sx + 0.5) / 4) / s;
      const double py = (y + (sy + 0.5) / 4) / s;
      // The rounded square: inset 0.04, corner radius 0.2.
      const double cx = std::clamp(px, 0.24, 0.76);
      const double cy = std::clamp(py, 0.24, 0.76);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) > 0.2 * 0.2) continue;
      ++inSquare;
      // The note: an oval head, its stem and a flag from the stem's top.
      const double hx = (px - 0.40) / 0.15;
      const double hy = (py - 0.70) / 0.11;
      const bool head = hx * hx + hy * hy <= 1.0;
      const bool stem = px >= 0.49 && px <= 0.56 && py >= 0.20 && py <= 0.70;
      const double flagTop = 0.20 + (px - 0.56) * 0.55;
      const bool flag = px >= 0.56 && px <= 0.76 && py >= flagTop && py <= flagTop + 0.13;
      if (head || stem || flag) ++inNote;
    }
  }
  *square = inSquare / 16.0;
  *note = inNote / 16.0;
}

// The default skin's title-bar icon: a white note on a rounded square shaded from the
// accent's light to its dark tone, with smooth edges at any size.
HICON DrawTitlebarIcon(int size) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = size;
  info.bmiHeader.biHeight = -size;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OVGdiObjectHandle<HBITMAP> colour(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  // The mask is all zero: the colour bitmap's alpha says what shows.
  std::vector<uint8_t> maskBits(static_cast<size_t>((size + 15) / 16 * 2 * size), 0);
  OVGdiObjectHandle<HBITMAP> mask(CreateBitmap(size, size, 1, 1, maskBits.data()));
  if (!colour || !mask || bits == nullptr) return nullptr;
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int y = 0; y < size; ++y) {
    // The square's shade from 0x3C8CE1 at the top to 0x0A64C8 at the bottom.
    const double t = size > 1 ? static_cast<double>(y) / (size - 1) : 0.0;
    const double red = 0x3C + (0x0A - 0x3C) * t;
    const double green = 0x8C + (0x64 - 0x8C) * t;
    const double blue = 0xE1 + (0xC8 - 0xE1) * t;
    for (int x = 0; x < size; ++x) {
      double square = 0;
      double note = 0;
      Coverage(size, x, y, &square, &note);
      // Within the square the note's white covers the shade; the edge of the square
      // fades through alpha (icons take straight, not premultiplied, colours).
      const double mix = square > 0 ? note / square : 0;
      const auto channel = [&](double shade) {
        return static_cast<uint32_t>(std::lround(shade + (255 - shade) * mix)) & 0xFF;
      };
      const uint32_t alpha = static_cast<uint32_t>(std::lround(square * 255)) & 0xFF;
      pixels[y * size + x] = alpha << 24 | channel(red) << 16 | channel(green) << 8 | channel(blue);
    }
  }
  ICONINFO icon{TRUE, 0, 0, mask.Get(), colour.Get()};
  // The icon copies both bitmaps; their owners delete them.
  return CreateIconIndirect(&icon);
}

}  // namespace

HICON SkinService::MakeIcon(const LoadedSkin* skin, const std::wstring& name, int size) const {
  if (skin != nullptr) {
    auto found = skin->icons.find(name);
    if (found != skin->icons.end()) {
      if (HICON icon =
              static_cast<HICON>(LoadImageW(nullptr, found->second.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE))) {
        return icon;
      }
    }
  }
  return name == kTitlebarIcon ? DrawTitlebarIcon(size) : nullptr;
}

HICON SkinService::LoadIcon(const wchar_t* name, int size) {
  return ovcore::RunAtBoundary("SkinService::LoadIcon", [&]() -> HICON {
    if (name == nullptr || size < 0 || size > 256) return nullptr;
    const std::wstring key = LowerCase(name);
    HICON icon = MakeIcon(current_.load(), key, size > 0 ? size : GetSystemMetrics(SM_CXSMICON));
    if (icon != nullptr && key == kTitlebarIcon) HookWindowsOfThisThread();
    return icon;
  });
}

HICON SkinService::WindowIcon() {
  OVLock lock(lock_);
  const LoadedSkin* skin = current_.load();
  if (windowIcons_.empty() || windowIconSkin_ != skin) {
    // Windows keep the icon they were given: an earlier one stays until Release.
    OVIconHandle icon(MakeIcon(skin, kTitlebarIcon, GetSystemMetrics(SM_CXSMICON)));
    if (!icon) return nullptr;
    windowIcons_.push_back(std::move(icon));
    windowIconSkin_ = skin;
  }
  return windowIcons_.back().Get();
}

void SkinService::HookWindowsOfThisThread() {
  OVLock lock(lock_);
  if (hook_ != nullptr) return;
  hook_ = SetWindowsHookExW(WH_CBT, &SkinService::WindowCreationHook, nullptr, GetCurrentThreadId());
  if (hook_ != nullptr) g_hookedService = this;
}

LRESULT CALLBACK SkinService::WindowCreationHook(int code, WPARAM wParam, LPARAM lParam) {
  return ovcore::RunAtBoundary("SkinService::WindowCreationHook", [&]() -> LRESULT {
    if (code == HCBT_CREATEWND && g_hookedService != nullptr) {
      const auto* creation = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
      if (creation != nullptr && creation->lpcs != nullptr && (creation->lpcs->style & WS_CHILD) == 0) {
        // Posted, so that it comes once the window is made and has set its own icons.
        if (HICON icon = g_hookedService->WindowIcon()) {
          PostMessageW(reinterpret_cast<HWND>(wParam), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
        }
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  });
}

}  // namespace ovtools
