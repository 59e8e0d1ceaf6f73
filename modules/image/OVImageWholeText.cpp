// Text with each character whole: DrawTextW's line breaking, ellipsis and alignment over
// Uniscribe's ScriptString functions for texts that hold characters above U+FFFF.

#include "modules/image/OVImageWholeText.h"

#include <usp10.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

namespace ovimage {

namespace {

// What DT_END_ELLIPSIS puts after a cut line.
constexpr wchar_t kEllipsis[] = L"...";

bool IsPairAt(const wchar_t* text, int length, int offset) {
  return offset + 1 < length && IS_HIGH_SURROGATE(text[offset]) && IS_LOW_SURROGATE(text[offset + 1]);
}

// One run of text shaped in the DC's font, the characters the font lacks in fallback
// fonts the system picks; freed with the object. Should Uniscribe refuse the run, it is
// measured and drawn by unit, as GDI would.
class Shaped {
 public:
  Shaped(HDC dc, const wchar_t* text, int length, bool tabs) : dc_(dc), text_(text), length_(length) {
    if (length <= 0) return;
    const DWORD flags = SSA_GLYPHS | SSA_FALLBACK | (tabs ? SSA_TAB : 0);
    // The glyph buffer Uniscribe's documentation suggests: 1.5 glyphs a unit and 16 more.
    if (FAILED(::ScriptStringAnalyse(dc, text, length, length * 3 / 2 + 16, -1, flags, 0, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &analysis_))) {
      analysis_ = nullptr;
    }
  }
  Shaped(const Shaped&) = delete;
  Shaped& operator=(const Shaped&) = delete;
  ~Shaped() {
    if (analysis_ != nullptr) ::ScriptStringFree(&analysis_);
  }

  int Width() const { return EdgeX(length_); }
  // The x of the edge before unit offset (0..length), from the run's left.
  int EdgeX(int offset) const {
    if (offset <= 0 || length_ <= 0) return 0;
    offset = std::min(offset, length_);
    if (analysis_ == nullptr) {
      SIZE size{0, 0};
      ::GetTextExtentPoint32W(dc_, text_, offset, &size);
      return size.cx;
    }
    if (offset == length_) {
      const SIZE* size = ::ScriptString_pSize(analysis_);
      return size != nullptr ? size->cx : 0;
    }
    int x = 0;
    ::ScriptStringCPtoX(analysis_, offset, FALSE, &x);
    return x;
  }
  void Draw(int x, int y, const RECT& clip) const {
    if (length_ <= 0) return;
    if (analysis_ != nullptr) {
      ::ScriptStringOut(analysis_, x, y, ETO_CLIPPED, &clip, 0, 0, FALSE);
    } else {
      ::ExtTextOutW(dc_, x, y, ETO_CLIPPED, &clip, text_, static_cast<UINT>(length_), nullptr);
    }
  }

 private:
  HDC dc_;
  const wchar_t* text_;
  int length_;
  SCRIPT_STRING_ANALYSIS analysis_ = nullptr;
};

// A line as shown: units [start, end) of the text, then "..." when cut.
struct Line {
  int start;
  int end;
  int width;  // pixels, the ellipsis included
  bool cut;
};

// Appends the lines of the paragraph [start, end) of text: one, or with wrap as many as
// it takes to keep each within width, broken after blanks.
void AddParagraph(HDC dc, const wchar_t* text, int start, int end, bool wrap, bool tabs, int width,
                  std::vector<Line>& lines) {
  const wchar_t* units = text + start;
  const int length = end - start;
  const Shaped shaped(dc, units, length, tabs);
  if (!wrap) {
    lines.push_back(Line{start, end, shaped.Width(), false});
    return;
  }
  int lineStart = 0;
  for (;;) {
    int fit = lineStart;  // the end of the last word that fits, its blanks left out
    int next = length;    // where the next line starts
    bool any = false;
    for (int at = lineStart; at < length;) {
      int wordEnd = at;
      while (wordEnd < length && units[wordEnd] != L' ') ++wordEnd;
      // A first word wider than the line stays whole.
      if (any && shaped.EdgeX(wordEnd) - shaped.EdgeX(lineStart) > width) {
        next = at;
        break;
      }
      any = true;
      fit = wordEnd;
      at = wordEnd;
      while (at < length && units[at] == L' ') ++at;
      next = at;
    }
    lines.push_back(Line{start + lineStart, start + fit, shaped.EdgeX(fit) - shaped.EdgeX(lineStart), false});
    if (next >= length) return;
    lineStart = next;
  }
}

// Cuts a line wider than width at the last character edge after which "..." still fits.
void CutLine(HDC dc, const wchar_t* text, int width, bool tabs, Line& line) {
  if (line.width <= width) return;
  const Shaped shaped(dc, text + line.start, line.end - line.start, tabs);
  const int dots = MeasureWholeLine(dc, kEllipsis, static_cast<int>(wcslen(kEllipsis))).cx;
  const int length = line.end - line.start;
  int keep = 0;
  for (int edge = 0; edge <= length; edge += IsPairAt(text + line.start, length, edge) ? 2 : 1) {
    if (shaped.EdgeX(edge) + dots > width) break;
    keep = edge;
  }
  line.end = line.start + keep;
  line.width = shaped.EdgeX(keep) + dots;
  line.cut = true;
}

// The lines DrawTextW shows of text under format in width pixels.
std::vector<Line> BreakLines(HDC dc, const wchar_t* text, int length, UINT format, int width) {
  const bool single = (format & DT_SINGLELINE) != 0;
  const bool wrap = !single && (format & DT_WORDBREAK) != 0;
  const bool tabs = (format & DT_EXPANDTABS) != 0;
  std::vector<Line> lines;
  int start = 0;
  for (;;) {
    int end = length;
    if (!single) {
      end = start;
      while (end < length && text[end] != L'\r' && text[end] != L'\n') ++end;
    }
    AddParagraph(dc, text, start, end, wrap, tabs, width, lines);
    if (end >= length) break;
    start = end + (text[end] == L'\r' && end + 1 < length && text[end + 1] == L'\n' ? 2 : 1);
    // A line break at the very end starts no line of its own.
    if (start >= length) break;
  }
  if ((format & DT_END_ELLIPSIS) != 0) {
    for (Line& line : lines) CutLine(dc, text, width, tabs, line);
  }
  return lines;
}

}  // namespace

bool HoldsSurrogatePair(const wchar_t* text, int length) {
  if (text == nullptr) return false;
  for (int i = 0; i + 1 < length; ++i) {
    if (IsPairAt(text, length, i)) return true;
  }
  return false;
}

SIZE MeasureWholeLine(HDC dc, const wchar_t* text, int length) {
  SIZE size{0, 0};
  if (!HoldsSurrogatePair(text, length)) {
    ::GetTextExtentPoint32W(dc, text, length, &size);
    return size;
  }
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  size.cx = Shaped(dc, text, length, false).Width();
  size.cy = metrics.tmHeight;
  return size;
}

int DrawWholeText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format) {
  if (text == nullptr || rect == nullptr) return 0;
  if (length < 0) length = static_cast<int>(wcslen(text));
  if (!HoldsSurrogatePair(text, length)) return ::DrawTextW(dc, text, length, rect, format);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const int lineHeight = metrics.tmHeight;
  const int width = rect->right - rect->left;
  const std::vector<Line> lines = BreakLines(dc, text, length, format, width);
  const int height = lineHeight * static_cast<int>(lines.size());
  if ((format & DT_CALCRECT) != 0) {
    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  const HGDIOBJ font = ::GetCurrentObject(dc, OBJ_FONT);
  const bool tabs = (format & DT_EXPANDTABS) != 0;
  std::wstring shown;
  int y = rect->top;
  for (const Line& line : lines) {
    shown.assign(text + line.start, text + line.end);
    if (line.cut) shown += kEllipsis;
    int x = rect->left;
    if ((format & DT_CENTER) != 0) {
      x += (width - line.width) / 2;
    } else if ((format & DT_RIGHT) != 0) {
      x = rect->right - line.width;
    }
    Shaped(dc, shown.data(), static_cast<int>(shown.size()), tabs).Draw(x, y, *rect);
    y += lineHeight;
  }
  ::SelectObject(dc, font);
  return height;
}

}  // namespace ovimage
