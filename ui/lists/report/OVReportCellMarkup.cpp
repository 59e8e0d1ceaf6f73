// Search hits in report cells: the mark-up around hits and the drawing of a marked text.

#include "ui/lists/report/OVReportCellMarkup.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "ui/framework/drawing/OVImageBridge.h"

namespace ovlists {

namespace {

// Finds hits in a cell text and wraps them in font elements, then reads such elements back into
// runs and draws these side by side on one line. MarkSearchHits builds its tags from the same
// constants that ReadOpenTag and SplitRuns compare against, so a change to a constant reaches both
// writer and reader. DrawMarkedUpText splits the text, measures the runs to place the line, and
// then paints from left to right.
constexpr wchar_t kOpenTag[] = L"<font color=\"#";
constexpr wchar_t kBackAttribute[] = L"\" bgcolor=\"#";
constexpr wchar_t kOpenEnd[] = L"\">";
constexpr wchar_t kCloseTag[] = L"</font>";

// One piece of a marked text: its characters, and for a hit its two colours.
struct Run {
  std::wstring text;
  bool hit = false;
  COLORREF colour = 0;
  COLORREF back = 0;
};

// 0xRRGGBB read from up to six hexadecimal digits at text, as a COLORREF; the digits
// read go to *length. False when there is none.
bool ReadColour(const wchar_t* text, COLORREF* colour, size_t* length) {
  uint32_t value = 0;
  size_t count = 0;
  // The terminator is no hexadecimal digit, so the loop stops at the end of the text. Short
  // numbers read as if they had leading zeros: "FF" gives 255, which is red 0, green 0, blue 255.
  while (count < 6 && iswxdigit(text[count])) {
    const wchar_t c = text[count];
    const uint32_t digit = c <= L'9' ? c - L'0' : (towupper(c) - L'A' + 10);
    value = value * 16 + digit;
    ++count;
  }
  if (count == 0) return false;
  *colour = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  *length = count;
  return true;
}

// A font element starting at text: its colours and the length of the opening tag.
bool ReadOpenTag(const wchar_t* text, Run* run, size_t* length) {
  // The tag must match character for character, in this attribute order and letter case. On a
  // mismatch the run may already hold a colour, so callers pass a fresh one and use it only on
  // success.
  const size_t open = wcslen(kOpenTag);
  if (wcsncmp(text, kOpenTag, open) != 0) return false;
  size_t at = open;
  size_t digits = 0;
  if (!ReadColour(text + at, &run->colour, &digits)) return false;
  at += digits;
  if (wcsncmp(text + at, kBackAttribute, wcslen(kBackAttribute)) != 0) return false;
  at += wcslen(kBackAttribute);
  if (!ReadColour(text + at, &run->back, &digits)) return false;
  at += digits;
  if (wcsncmp(text + at, kOpenEnd, wcslen(kOpenEnd)) != 0) return false;
  *length = at + wcslen(kOpenEnd);
  return true;
}

std::vector<Run> SplitRuns(const wchar_t* text) {
  // Starting with one plain run keeps back() valid. "a", a marked "b" and "c" become three runs:
  // plain, hit, plain. A hit that is never closed reaches to the end of the text.
  std::vector<Run> runs(1);
  const size_t closeLength = wcslen(kCloseTag);
  for (size_t i = 0; text[i] != 0;) {
    Run hit;
    size_t length = 0;
    if (!runs.back().hit && ReadOpenTag(text + i, &hit, &length)) {
      hit.hit = true;
      runs.push_back(hit);
      i += length;
    } else if (runs.back().hit && wcsncmp(text + i, kCloseTag, closeLength) == 0) {
      runs.push_back(Run());
      i += closeLength;
    } else {
      runs.back().text.push_back(text[i]);
      ++i;
    }
  }
  // A text that starts with a hit, or has two hits side by side, leaves empty plain runs behind.
  runs.erase(std::remove_if(runs.begin(), runs.end(), [](const Run& run) { return run.text.empty(); }), runs.end());
  return runs;
}

}  // namespace

OVString FormatMarkupColour(COLORREF colour) {
  // A COLORREF holds red in its lowest byte, the mark-up in its highest, so the bytes are swapped:
  // RGB(255, 128, 0) becomes 0xFF8000.
  const int64_t rgb = (static_cast<int64_t>(GetRValue(colour)) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  return OVString(rgb, 0, 16, 0);
}

int MarkSearchHits(OVString& text, const OVStringArray& terms, COLORREF textColour, COLORREF backColour) {
  const int count = terms.GetCount();
  if (count == 0) return 0;
  std::vector<const wchar_t*> finds;
  for (int i = 0; i < count; ++i) {
    // An empty term would match everywhere: the text stays as it is.
    if (terms[i].IsEmpty()) return 0;
    finds.push_back(terms[i].GetText());
  }
  OVString prefix(kOpenTag);
  prefix += FormatMarkupColour(textColour);
  prefix += kBackAttribute;
  prefix += FormatMarkupColour(backColour);
  prefix += kOpenEnd;
  return text.ReplaceMany(finds.data(), nullptr, count, false, 0x7FFFFFFF, true, prefix.GetText(), kCloseTag);
}

bool DrawMarkedUpText(OVPicture* picture, const OVString& text, RECT* rect, COLORREF colour, OVFont* font,
                      int flags) {
  if (picture == nullptr || rect == nullptr) return false;
  const std::vector<Run> runs = SplitRuns(text.GetText());
  OVTextMeasurer* measurer = ovui::GetTextMeasurer();
  std::vector<int> widths;
  int total = 0;
  int height = 0;
  // All runs are measured before any is drawn, because centring and right alignment need the total
  // width. The tallest run sets the height of every hit's background.
  for (const Run& run : runs) {
    const SIZE size = measurer->MeasureText(nullptr, run.text.c_str(), font, kOVTextSingleLine, kOVNoWidthLimit);
    widths.push_back(size.cx);
    total += size.cx;
    height = std::max(height, static_cast<int>(size.cy));
  }
  const RECT box = *rect;
  const int boxWidth = box.right - box.left;
  const int boxHeight = box.bottom - box.top;
  int left = box.left;
  // A text that fills or exceeds the box keeps its left edge, so its beginning stays in view. In a
  // box 100 wide, a centred text of 60 starts 20 in.
  if ((flags & kOVTextCenter) != 0 && total < boxWidth) {
    left += (boxWidth - total) / 2;
  } else if ((flags & kOVTextRight) != 0 && total < boxWidth) {
    left = box.right - total;
  }
  int top = box.top;
  if ((flags & kOVTextVCenter) != 0) {
    top += (boxHeight - height) / 2;
  } else if ((flags & kOVTextBottom) != 0) {
    top = box.bottom - height;
  }
  int x = left;
  // Runs starting at or past the right edge are skipped, and one that crosses it is cut: at 80
  // with width 50 and the edge at 100, it gets 80 to 100.
  for (size_t i = 0; i < runs.size() && x < box.right; ++i) {
    RECT place{x, top, std::min<LONG>(x + widths[i], box.right), top + height};
    if (runs[i].hit) picture->FillRect(place.left, place.top, place.right, place.bottom, runs[i].back, 255, 255);
    RECT used = place;
    picture->DrawText(runs[i].text.c_str(), &used, runs[i].hit ? runs[i].colour : colour, font, kOVTextSingleLine, -1,
                      255);
    x += widths[i];
  }
  *rect = RECT{left, top, std::min<LONG>(left + total, box.right), top + height};
  return true;
}

}  // namespace ovlists
