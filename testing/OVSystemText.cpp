#include "testing/OVSystemText.h"

#include <algorithm>

#include "core/OVHandle.h"

namespace ovtest {

SystemEditText DrawWithSystemEdit(HFONT font, const std::wstring& text, int width, int height, int selectionStart,
                                  int selectionEnd) {
  SystemEditText out;
  out.width = width;
  out.height = height;
  HWND edit = ::CreateWindowExW(0, L"EDIT", text.c_str(), WS_POPUP | ES_LEFT | ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 0,
                                width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (edit == nullptr) return out;
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  ::SendMessageW(edit, EM_SETSEL, selectionStart, selectionEnd);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OVMemoryDC dc(::CreateCompatibleDC(nullptr));
  OVGdiObjectHandle<HBITMAP> bitmap(::CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (dc && bitmap && bits != nullptr) {
    const HGDIOBJ before = ::SelectObject(dc.Get(), bitmap.Get());
    RECT all{0, 0, width, height};
    ::FillRect(dc.Get(), &all, ::GetSysColorBrush(COLOR_WINDOW));
    ::SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    ::GdiFlush();
    const auto* pixels = static_cast<const uint32_t*>(bits);
    out.pixels.reserve(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i) out.pixels.push_back(pixels[i] & 0xFFFFFF);
    ::SelectObject(dc.Get(), before);
  }
  // EM_POSFROMCHAR answers no place after the last character (-1 on some systems): the
  // text's end is where a character added after it begins.
  ::SetWindowTextW(edit, (text + L"|").c_str());
  for (size_t offset = 0; offset <= text.size(); ++offset) {
    const LRESULT place = ::SendMessageW(edit, EM_POSFROMCHAR, offset, 0);
    out.caretX.push_back(place == -1 ? -1 : static_cast<short>(LOWORD(place)));
    if (offset == 0 && place != -1) {
      out.origin = POINT{static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place))};
    }
  }
  ::DestroyWindow(edit);
  return out;
}

int CountInkDifferences(const std::vector<uint32_t>& first, uint32_t firstBackground,
                        const std::vector<uint32_t>& second, uint32_t secondBackground) {
  const size_t count = std::min(first.size(), second.size());
  int differences = static_cast<int>(std::max(first.size(), second.size()) - count);
  for (size_t i = 0; i < count; ++i) {
    differences += (first[i] != firstBackground) != (second[i] != secondBackground);
  }
  return differences;
}

}  // namespace ovtest
