// Laying the edit control's text out: building and measuring cells, wrapping them into
// lines, centring.

#include "ui/controls/edit/OVEditLayout.h"

#include <algorithm>

#include "ui/controls/edit/OVEditCore.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace {

constexpr wchar_t kPasswordChar = 0x25CF;
// Measuring flags of the edit control's cells, passed to the text measurer as they are.
constexpr int kCellMeasureFlags = 8192;

}  // namespace

OVEditStyle::~OVEditStyle() {
  if (ownsFont && font != nullptr) font->Destroy(1);
}

OVEditLayout::OVEditLayout(OVEditCore* owner) : owner_(owner) {}

OVEditLayout::~OVEditLayout() { Clear(); }

void OVEditLayout::Clear() {
  cells_.RemoveAll(false);
  lines_.RemoveAll(false);
  styles_.RemoveAll(false);
  tokenFirstCell_.RemoveAll(false);
}

OVEditStyle* OVEditLayout::GetDefaultStyle() {
  if (styles_.GetCount() == 0) AddStyle(nullptr, false, static_cast<COLORREF>(-1), 0);
  return styles_[0];
}

OVEditStyle* OVEditLayout::AddStyle(OVFont* font, bool owned, COLORREF colour, DWORD flags) {
  auto* style = new OVEditStyle(owner_, font, owned, colour, flags);
  styles_.Add(style);
  return style;
}

void OVEditLayout::AddCell(wchar_t ch, int offset, DWORD flags, OVEditStyle* style, int fieldPos) {
  OVEditCell cell{};
  cell.ch = ch;
  cell.token = buildingToken_;
  cell.offset = offset;
  cell.fieldPos = fieldPos;
  cell.flags = flags;
  cell.style = style;
  // The text measured: the circle for every character of a password, four blanks for a
  // tab, a blank for a line break, nothing for an end cell.
  wchar_t one[2] = {ch, 0};
  const wchar_t* text = one;
  if (ch == 0) {
    text = L"";
  } else if (owner_ != nullptr && owner_->password) {
    one[0] = kPasswordChar;
  } else if (ch == L'\t') {
    text = L"    ";
  } else if (ch == L'\n') {
    text = L" ";
  }
  OVFont* font = style != nullptr ? style->font : nullptr;
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  SIZE size{0, 0};
  if (font == nullptr && owner_ != nullptr) {
    uint32_t key = text == one ? one[0] : (ch == L'\t' ? 0x10000u + L'\t' : (ch == 0 ? 0x10000u : 0x10000u + L'\n'));
    if (!owner_->measureCache.Lookup(key, size)) {
      measurer->MeasureText(&size, text, owner_->GetFont(), kCellMeasureFlags, kOVNoWidthLimit);
      owner_->measureCache.SetValue(key, size);
    }
  } else {
    measurer->MeasureText(&size, text, font, kCellMeasureFlags, kOVNoWidthLimit);
  }
  cell.width = ch == 0 ? 0 : size.cx;
  cell.height = size.cy;
  cells_.Add(cell);
}

void OVEditLayout::GetTokenCells(int token, int* first, int* end) const {
  if (token < 0 || token + 1 >= tokenFirstCell_.GetCount()) {
    *first = *end = 0;
    return;
  }
  *first = tokenFirstCell_[token];
  *end = tokenFirstCell_[token + 1];
}

void OVEditLayout::StartLine() {
  int top = lines_.GetCount() > 0 ? lines_[lines_.GetCount() - 1].bottom : textRect_.top;
  lines_.Add(RECT{textRect_.left, top, textRect_.right, top + lineHeight_});
  x_ = owner_ != nullptr && owner_->rightToLeft ? textRect_.right : textRect_.left;
}

void OVEditLayout::PlacePending() {
  int line = lines_.GetCount() - 1;
  bool rtl = owner_ != nullptr && owner_->rightToLeft;
  for (int i = pendingFirst_; i < pendingEnd_; ++i) {
    OVEditCell& cell = cells_[i];
    cell.line = line;
    if (rtl) {
      x_ -= cell.width;
      cell.x = x_;
    } else {
      cell.x = x_;
      x_ += cell.width;
    }
    RECT& rect = lines_[line];
    rect.bottom = std::max<LONG>(rect.bottom, rect.top + cell.height);
  }
  pendingFirst_ = pendingEnd_;
  pendingWidth_ = 0;
}

void OVEditLayout::WrapToken(int first, int end) {
  bool wrap = owner_ != nullptr && owner_->multiLine;
  bool rtl = owner_ != nullptr && owner_->rightToLeft;
  pendingFirst_ = pendingEnd_ = first;
  pendingWidth_ = 0;
  auto used = [&] { return rtl ? textRect_.right - x_ : x_ - textRect_.left; };
  int room = textRect_.right - textRect_.left;
  for (int i = first; i < end; ++i) {
    const OVEditCell& cell = cells_[i];
    if (wrap && used() + pendingWidth_ + cell.width > room) {
      // The pending word moves to a new line; a word longer than a line is broken.
      if (used() > 0) StartLine();
      if (pendingEnd_ > pendingFirst_ && used() + pendingWidth_ + cell.width > room) {
        PlacePending();
        StartLine();
      }
    }
    pendingEnd_ = i + 1;
    pendingWidth_ += cell.width;
    if (cell.ch == L' ') {
      PlacePending();
    } else if (cell.ch == L'\n') {
      PlacePending();
      StartLine();
    } else if (i == end - 1) {
      PlacePending();
    }
  }
}

void OVEditLayout::Layout(const RECT& textRect) {
  ++generation_;
  Clear();
  GetDefaultStyle();
  textRect_ = textRect;
  OVFont* font = owner_ != nullptr ? owner_->GetFont() : nullptr;
  lineHeight_ = font != nullptr ? font->GetHeight() : ovui::GetLineHeight();
  StartLine();
  if (owner_ == nullptr) return;
  for (int token = 0; token < owner_->GetTokenCount(); ++token) {
    int first = cells_.GetCount();
    tokenFirstCell_.Add(first);
    buildingToken_ = token;
    owner_->GetToken(token)->BuildCells(*this, token);
    if (cells_.GetCount() == first) AddCell(0, 0, 0, nullptr, -1);
    int end = cells_.GetCount();
    WrapToken(first, end);
    cells_[end - 1].flags |= kOVEditCellLastOfToken;
  }
  tokenFirstCell_.Add(cells_.GetCount());
  buildingToken_ = -1;
  if (owner_->IsCentred() && !owner_->multiLine && owner_->GetTokenCount() > 0 && cells_.GetCount() > 0) {
    const OVEditCell& last = cells_[cells_.GetCount() - 1];
    int shift = (textRect.right - (last.x + last.width)) / 2;
    if (shift > 0) {
      for (int i = 0; i < cells_.GetCount(); ++i) cells_[i].x += shift;
    }
  }
  if (!owner_->multiLine && lines_.GetCount() == 1) {
    RECT& line = lines_[0];
    int shift = (line.top + textRect.bottom - line.bottom - textRect.top) / 2;
    if (shift > 0) ::OffsetRect(&line, 0, shift);
  }
  if (owner_->multiLine) {
    int top = lines_[lines_.GetCount() - 1].bottom;
    lines_.Add(RECT{textRect.left, top, textRect.right, top + lineHeight_});
  }
}
