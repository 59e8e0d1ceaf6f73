/*
 * Lets a hidden EDIT control lay out and paint a text, then records its pixels and caret positions
 * for comparison with other drawings. DrawWithSystemEdit fills a SystemEditText, TextPixels cuts
 * the text's own rectangle out of it, and CountInkDifferences compares two such pixel blocks by
 * ink rather than by colour.
 */
#include "testing/OVSystemText.h"

#include <algorithm>
#include <cstddef>

#include "testing/OVScreenshot.h"

namespace ovtest {

SystemEditText DrawWithSystemEdit(HFONT font, const std::wstring& text, int width, int height, int selectionStart,
                                  int selectionEnd) {
  SystemEditText out;
  out.width = width;
  out.height = height;
  const COLORREF window = ::GetSysColor(COLOR_WINDOW);
  // COLORREF keeps red in the low byte, the pixels keep it in the high one: 0x332211 becomes
  // 0x112233.
  out.background = (GetRValue(window) << 16) | (GetGValue(window) << 8) | GetBValue(window);
  // The control is never shown. ES_NOHIDESEL makes it paint its selection even without the focus.
  HWND edit = ::CreateWindowExW(0, L"EDIT", text.c_str(), WS_POPUP | ES_LEFT | ES_AUTOHSCROLL | ES_NOHIDESEL, 0, 0,
                                width, height, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  if (edit == nullptr) return out;
  ::SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  ::SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  ::SendMessageW(edit, EM_SETSEL, selectionStart, selectionEnd);
  // Painted before the text is changed for measuring below, so the added character never shows in
  // the pixels.
  out.pixels = DrawPixels(width, height, [&](HDC dc) {
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, ::GetSysColorBrush(COLOR_WINDOW));
    ::SendMessageW(edit, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    return true;
  });
  // Clears the top byte, which GDI leaves undefined; otherwise background pixels might not equal
  // background.
  for (uint32_t& pixel : out.pixels) pixel &= 0xFFFFFF;
  // EM_POSFROMCHAR answers no place after the last character (-1 on some systems): the
  // text's end is where a character added after it begins.
  ::SetWindowTextW(edit, (text + L"|").c_str());
  // Runs up to and including text.size(), the place of the added character, so caretX gets one
  // entry more than the text has units.
  for (size_t offset = 0; offset <= text.size(); ++offset) {
    const LRESULT place = ::SendMessageW(edit, EM_POSFROMCHAR, offset, 0);
    // The cast to short keeps the sign of a place left of the client area: 0xFFFD is -3.
    out.caretX.push_back(place == -1 ? -1 : static_cast<short>(LOWORD(place)));
    if (offset == 0 && place != -1) {
      out.origin = POINT{static_cast<short>(LOWORD(place)), static_cast<short>(HIWORD(place))};
    }
  }
  ::DestroyWindow(edit);
  return out;
}

std::vector<uint32_t> SystemEditText::TextPixels(int textWidth, int textHeight) const {
  std::vector<uint32_t> out;
  if (pixels.empty() || origin.x < 0 || origin.y < 0 || origin.x + textWidth > width ||
      origin.y + textHeight > height) {
    return out;
  }
  out.reserve(static_cast<size_t>(textWidth) * textHeight);
  for (int y = origin.y; y < origin.y + textHeight; ++y) {
    // With width 100 and origin (2, 3), the first row starts at index 302.
    const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width + origin.x;
    out.insert(out.end(), row, row + textWidth);
  }
  return out;
}

int CountInkDifferences(const std::vector<uint32_t>& first, uint32_t firstBackground,
                        const std::vector<uint32_t>& second, uint32_t secondBackground) {
  const size_t count = std::min(first.size(), second.size());
  // Pixels that only the longer drawing has each count as a difference: sizes 5 and 3 start at 2.
  int differences = static_cast<int>(std::max(first.size(), second.size()) - count);
  for (size_t i = 0; i < count; ++i) {
    // Adds one where just one side has ink; two inks of different colours count as equal.
    differences += (first[i] != firstBackground) != (second[i] != secondBackground);
  }
  return differences;
}

}  // namespace ovtest
