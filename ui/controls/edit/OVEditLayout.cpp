// Laying the edit control's text out: building and measuring cells, wrapping them into
// lines, centring.

#include "ui/controls/edit/OVEditLayout.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/edit/OVEditSplice.h"
#include "ui/framework/layout/OVLayoutMetrics.h"

namespace {

// Measuring flags of the edit control's cells, passed to the text measurer as they are.
constexpr int kCellMeasureFlags = 8192;
// Flags a layout gives a cell that a change of its paragraph must give again.
constexpr DWORD kSpellingFlags = kOVEditCellSpellChecked | kOVEditCellMisspelled;
// Dead cells the pool keeps before it is compacted, at least.
constexpr int kMinDeadSlots = 0x10000;
// Keys of the measure cache beyond the code points: an end cell, a tab, a line break.
constexpr uint32_t kEndCellKey = 0x110000;
constexpr uint32_t kTabKey = kEndCellKey + L'\t';
constexpr uint32_t kLineBreakKey = kEndCellKey + L'\n';

// Replaces removeCount elements of array at index by insertCount items.
template <typename T>
void Splice(OVTypedArray<T>& array, int index, int removeCount, const T* items, int insertCount) {
  int common = std::min(removeCount, insertCount);
  for (int i = 0; i < common; ++i) array[index + i] = items[i];
  if (removeCount > common) array.RemoveAt(index + common, removeCount - common);
  for (int i = common; i < insertCount; ++i) array.InsertAt(index + i, items[i]);
}

}  // namespace

OVEditStyle::~OVEditStyle() {
  if (ownsFont && font != nullptr) font->Destroy(1);
}

void OVEditCell::Measure(OVEditCore* owner) {
  // The text measured: the circle for every character of a password, four blanks for a
  // tab, a blank for a line break, nothing for an end cell.
  // A pair is measured whole: as two units it would measure two missing glyphs.
  wchar_t shown[3] = {ch, pairEnd, 0};
  const wchar_t* text = shown;
  uint32_t key = pairEnd != 0 ? 0x10000u + ((ch - 0xD800u) << 10) + (pairEnd - 0xDC00u) : ch;
  if (ch == 0) {
    text = L"";
    key = kEndCellKey;
  } else if (owner != nullptr && owner->password) {
    shown[0] = kOVEditPasswordChar;
    shown[1] = 0;
    key = kOVEditPasswordChar;
  } else if (ch == L'\t') {
    text = L"    ";
    key = kTabKey;
  } else if (ch == L'\n') {
    text = L" ";
    key = kLineBreakKey;
  }
  OVFont* font = style != nullptr ? style->font : nullptr;
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  SIZE size{0, 0};
  if (font == nullptr && owner != nullptr) {
    if (!owner->measureCache.Lookup(key, size)) {
      measurer->MeasureText(&size, text, owner->GetFont(), kCellMeasureFlags, kOVNoWidthLimit);
      owner->measureCache.SetValue(key, size);
    }
  } else {
    measurer->MeasureText(&size, text, font, kCellMeasureFlags, kOVNoWidthLimit);
  }
  width = ch == 0 ? 0 : size.cx;
  height = size.cy;
}

OVEditLayout::OVEditLayout(OVEditCore* owner) : owner_(owner) {}

OVEditLayout::~OVEditLayout() { Clear(); }

bool OVEditLayout::Inputs::operator==(const Inputs& other) const {
  return ::EqualRect(&rect, &other.rect) && lineHeight == other.lineHeight && font == other.font &&
         measurer == other.measurer && multiLine == other.multiLine && designView == other.designView &&
         password == other.password && rightToLeft == other.rightToLeft && centred == other.centred &&
         showFieldLabels == other.showFieldLabels;
}

void OVEditLayout::Clear() {
  cellPool_.RemoveAll(false);
  cellCount_ = 0;
  deadSlots_ = 0;
  paragraphs_.RemoveAll(false);
  paragraphHint_ = 0;
  lines_.RemoveAll(false);
  styles_.RemoveAll(false);
  tokenFirstCell_.RemoveAll(false);
  tokenPlain_.RemoveAll(false);
  laidTexts_.RemoveAll();
  forceFull_ = true;
  partial_ = false;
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
  const int count = building_->GetCount();
  OVEditCell* before = count > 0 ? &(*building_)[count - 1] : nullptr;
  if (IS_LOW_SURROGATE(ch) && before != nullptr && IS_HIGH_SURROGATE(before->ch) && before->pairEnd == 0 &&
      before->token == cell.token && before->style == style && before->fieldPos == fieldPos &&
      (offset < 0 ? before->offset < 0 : before->offset == offset - 1)) {
    before->pairEnd = ch;
    before->Measure(owner_);
    cell.flags |= kOVEditCellPairEnd;
    cell.height = before->height;
  } else {
    cell.Measure(owner_);
  }
  building_->Add(cell);
}

// ---- Reading the result ----

int OVEditLayout::LastParagraphFrom(int Paragraph::*first, int value) const {
  int low = 0;
  int high = paragraphs_.GetCount();
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    if (paragraphs_[middle].*first <= value) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

int OVEditLayout::ParagraphOfCell(int cell) const {
  int count = paragraphs_.GetCount();
  int hint = paragraphHint_;
  for (int i = hint; i < hint + 2 && i < count; ++i) {
    const Paragraph& paragraph = paragraphs_[i];
    if (cell >= paragraph.firstCell && cell < paragraph.firstCell + paragraph.cellCount) return i;
  }
  // The last paragraph that starts at or before the cell: only the empty paragraph
  // after a final line break has no cells, and it starts after every cell.
  paragraphHint_ = LastParagraphFrom(&Paragraph::firstCell, cell);
  return paragraphHint_;
}

int OVEditLayout::ParagraphOfLine(int line) const {
  if (paragraphs_.GetCount() == 0) return -1;
  const int low = LastParagraphFrom(&Paragraph::firstLine, line);
  const Paragraph& paragraph = paragraphs_[low];
  return line >= paragraph.firstLine && line < paragraph.firstLine + paragraph.lineCount ? low : -1;
}

OVEditCell OVEditLayout::GetCell(int index) const {
  const Paragraph& paragraph = paragraphs_[ParagraphOfCell(index)];
  OVEditCell cell = cellPool_[paragraph.slot + index - paragraph.firstCell];
  cell.line += paragraph.firstLine;
  if (cell.token == paragraph.token && cell.offset >= 0) cell.offset += paragraph.start;
  return cell;
}

void OVEditLayout::AddCellFlags(int index, DWORD flags) {
  const Paragraph& paragraph = paragraphs_[ParagraphOfCell(index)];
  cellPool_[paragraph.slot + index - paragraph.firstCell].flags |= flags;
}

void OVEditLayout::GetTokenCells(int token, int* first, int* end) const {
  if (token < 0 || token + 1 >= tokenFirstCell_.GetCount()) {
    *first = *end = 0;
    return;
  }
  *first = tokenFirstCell_[token];
  *end = tokenFirstCell_[token + 1];
}

void OVEditLayout::FindOffsetCells(int token, int offset, int* exact, int* before) const {
  *exact = *before = -1;
  int first = 0;
  int end = 0;
  GetTokenCells(token, &first, &end);
  if (token >= 0 && token < tokenPlain_.GetCount() && tokenPlain_[token] != 0) {
    // Cell i of a plain token stands for character i.
    int count = end - first;
    if (offset >= 0 && offset < count) *exact = first + offset;
    if (offset > 0) *before = first + std::min(offset, count) - 1;
    return;
  }
  int beforeOffset = -1;
  for (int i = first; i < end; ++i) {
    int at = GetCell(i).offset;
    if (at < 0) continue;
    if (at == offset && *exact < 0) *exact = i;
    if (at < offset && at >= beforeOffset) {
      *before = i;
      beforeOffset = at;
    }
  }
}

void OVEditLayout::GetLineCells(int line, int* first, int* end) const {
  *first = *end = 0;
  int index = ParagraphOfLine(line);
  if (index < 0) return;
  const Paragraph& paragraph = paragraphs_[index];
  const OVEditCell* cells = cellPool_.GetData() + paragraph.slot;
  int relative = line - paragraph.firstLine;
  // A paragraph's cells run from its first line to its last.
  const OVEditCell* low = std::lower_bound(cells, cells + paragraph.cellCount, relative,
                                           [](const OVEditCell& cell, int value) { return cell.line < value; });
  const OVEditCell* high = std::upper_bound(low, cells + paragraph.cellCount, relative,
                                            [](int value, const OVEditCell& cell) { return value < cell.line; });
  *first = paragraph.firstCell + static_cast<int>(low - cells);
  *end = paragraph.firstCell + static_cast<int>(high - cells);
}

int OVEditLayout::FindLineBelow(int y) const {
  const RECT* lines = lines_.GetData();
  const RECT* found = std::upper_bound(lines, lines + lines_.GetCount(), y,
                                       [](int value, const RECT& line) { return value < line.bottom; });
  return static_cast<int>(found - lines);
}

bool OVEditLayout::GetContentRight(int* right) const {
  if (cellCount_ == 0) return false;
  int most = INT_MIN;
  for (int i = 0; i < paragraphs_.GetCount(); ++i) most = std::max(most, paragraphs_[i].right);
  *right = most;
  return true;
}

bool OVEditLayout::GetChangedBand(int* top, int* bottom) const {
  if (!partial_) return false;
  *top = changedTop_;
  *bottom = changedBottom_;
  return true;
}

// ---- Laying out ----

void OVEditLayout::WrapCells(OVEditCell* cells, int count, OVTypedArray<RECT>& lines, int top) {
  bool wrap = owner_ != nullptr && owner_->multiLine;
  bool rtl = owner_ != nullptr && owner_->rightToLeft;
  int x = 0;
  auto startLine = [&] {
    int lineTop = lines.GetCount() > 0 ? lines[lines.GetCount() - 1].bottom : top;
    lines.Add(RECT{textRect_.left, lineTop, textRect_.right, lineTop + lineHeight_});
    x = rtl ? textRect_.right : textRect_.left;
  };
  int pendingFirst = 0;
  int pendingEnd = 0;
  int pendingWidth = 0;
  auto placePending = [&] {
    int line = lines.GetCount() - 1;
    RECT& rect = lines[line];
    for (int i = pendingFirst; i < pendingEnd; ++i) {
      OVEditCell& cell = cells[i];
      cell.line = line;
      if (rtl) {
        x -= cell.width;
        cell.x = x;
      } else {
        cell.x = x;
        x += cell.width;
      }
      rect.bottom = std::max<LONG>(rect.bottom, rect.top + cell.height);
    }
    pendingFirst = pendingEnd;
    pendingWidth = 0;
  };
  auto used = [&] { return rtl ? textRect_.right - x : x - textRect_.left; };
  int room = textRect_.right - textRect_.left;
  startLine();
  for (int i = 0; i < count; ++i) {
    const OVEditCell& cell = cells[i];
    // A pair end stays on the line of the character it ends.
    if (wrap && (cell.flags & kOVEditCellPairEnd) == 0 && used() + pendingWidth + cell.width > room) {
      // The pending word moves to a new line; a word longer than a line is broken.
      if (used() > 0) startLine();
      if (pendingEnd > pendingFirst && used() + pendingWidth + cell.width > room) {
        placePending();
        startLine();
      }
    }
    pendingEnd = i + 1;
    pendingWidth += cell.width;
    if (cell.ch == L' ') {
      placePending();
    } else if (cell.ch == L'\n') {
      placePending();
      startLine();
    } else if ((cell.flags & kOVEditCellLastOfToken) != 0) {
      placePending();
    }
  }
}

void OVEditLayout::SplitParagraphs(OVEditCell* cells, int count, int firstCell, int firstLine, int slot,
                                   int textLines, bool withTail, OVTypedArray<Paragraph>& out) {
  int begin = 0;
  int lineBase = 0;
  auto finish = [&](int end, int nextLine) {
    Paragraph paragraph{};
    paragraph.firstCell = firstCell + begin;
    paragraph.cellCount = end - begin;
    paragraph.slot = slot + begin;
    paragraph.firstLine = firstLine + lineBase;
    paragraph.lineCount = nextLine - lineBase;
    paragraph.right = INT_MIN;
    if (end > begin) {
      paragraph.token = cells[begin].token;
      paragraph.start = std::max(0, cells[begin].offset);
    } else if (begin > 0) {
      paragraph.token = cells[begin - 1].token;
      paragraph.start = cells[begin - 1].offset + 1;
    } else {
      paragraph.token = -1;
      paragraph.start = 0;
    }
    for (int i = begin; i < end; ++i) {
      OVEditCell& cell = cells[i];
      paragraph.right = std::max(paragraph.right, cell.x + cell.width);
      cell.line -= lineBase;
      if (cell.token == paragraph.token && cell.offset >= 0) cell.offset -= paragraph.start;
    }
    out.Add(paragraph);
  };
  for (int i = 0; i < count; ++i) {
    if (cells[i].ch != L'\n') continue;
    // The line break started the next paragraph's first line.
    int nextLine = cells[i].line + 1;
    finish(i + 1, nextLine);
    begin = i + 1;
    lineBase = nextLine;
  }
  if (begin < count || withTail || out.GetCount() == 0) finish(count, textLines);
}

OVEditLayout::Inputs OVEditLayout::CurrentInputs(const RECT& textRect) {
  Inputs inputs{};
  inputs.rect = textRect;
  OVFont* font = owner_ != nullptr ? owner_->GetFont() : nullptr;
  inputs.lineHeight = font != nullptr ? font->GetHeight() : ovui::GetLineHeight();
  inputs.font = font;
  inputs.measurer = ovui::GetLayoutTextMeasurer();
  if (owner_ != nullptr) {
    inputs.multiLine = owner_->multiLine;
    inputs.designView = owner_->designView;
    inputs.password = owner_->password;
    inputs.rightToLeft = owner_->rightToLeft;
    inputs.centred = owner_->IsCentred();
    inputs.showFieldLabels = owner_->showFieldLabels;
  }
  return inputs;
}

void OVEditLayout::Layout(const RECT& textRect) {
  ++generation_;
  Inputs inputs = CurrentInputs(textRect);
  if (!forceFull_ && inputs == inputs_ && owner_ != nullptr && LayoutChange()) return;
  inputs_ = inputs;
  LayoutAll(textRect);
}

void OVEditLayout::LayoutAll(const RECT& textRect) {
  Clear();
  forceFull_ = false;
  GetDefaultStyle();
  textRect_ = textRect;
  lineHeight_ = inputs_.lineHeight;
  if (owner_ == nullptr) {
    lines_.Add(RECT{textRect.left, textRect.top, textRect.right, textRect.top + lineHeight_});
    SplitParagraphs(nullptr, 0, 0, 0, 0, 1, false, paragraphs_);
    return;
  }
  // A plain text has a cell per character: the block grows once, not once per step of
  // the array's growth (each step copies every cell and touches fresh pages), with room
  // for the paragraphs that later changes lay out again.
  int64_t characters = owner_->GetTokenCount();
  for (int token = 0; token < owner_->GetTokenCount(); ++token) characters += owner_->GetToken(token)->GetLength();
  int64_t room = characters + characters / 4 + kMinDeadSlots;
  if (room > cellPool_.GetCapacity() && room < INT_MAX / 2) cellPool_.Reserve(static_cast<int>(room), true, false, false);
  building_ = &cellPool_;
  for (int token = 0; token < owner_->GetTokenCount(); ++token) {
    OVEditCtrlToken* piece = owner_->GetToken(token);
    OVString text = piece->GetText();
    laidTexts_.Add(text);
    int first = cellPool_.GetCount();
    tokenFirstCell_.Add(first);
    buildingToken_ = token;
    piece->BuildCells(*this, token);
    if (cellPool_.GetCount() == first) AddCell(0, 0, 0, nullptr, -1);
    int end = cellPool_.GetCount();
    bool plain = end - first == text.GetLength();
    for (int i = first; i < end && plain; ++i) {
      const OVEditCell& cell = cellPool_[i];
      plain = cell.offset == i - first && cell.ch == text[i - first] && cell.style == nullptr && cell.fieldPos == -1 &&
              (cell.flags & ~kOVEditCellPairEnd) == 0;
    }
    tokenPlain_.Add(plain ? 1 : 0);
    cellPool_[end - 1].flags |= kOVEditCellLastOfToken;
  }
  tokenFirstCell_.Add(cellPool_.GetCount());
  buildingToken_ = -1;
  building_ = nullptr;
  cellCount_ = cellPool_.GetCount();
  OVEditCell* cells = cellPool_.GetData();
  WrapCells(cells, cellCount_, lines_, textRect.top);
  int textLines = lines_.GetCount();
  if (owner_->IsCentred() && !owner_->multiLine && owner_->GetTokenCount() > 0 && cellCount_ > 0) {
    const OVEditCell& last = cells[cellCount_ - 1];
    int shift = (textRect.right - (last.x + last.width)) / 2;
    if (shift > 0) {
      for (int i = 0; i < cellCount_; ++i) cells[i].x += shift;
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
  SplitParagraphs(cells, cellCount_, 0, 0, 0, textLines, true, paragraphs_);
}

bool OVEditLayout::LayoutChange() {
  int tokenCount = owner_->GetTokenCount();
  if (tokenCount != laidTexts_.GetCount()) return false;
  int changed = -1;
  OVString text;
  for (int i = 0; i < tokenCount; ++i) {
    OVString now = owner_->GetToken(i)->GetText();
    if (ovui::SameUnits(now, laidTexts_[i])) continue;
    if (changed >= 0) return false;
    changed = i;
    text = now;
  }
  if (changed < 0) {
    partial_ = true;
    changedTop_ = changedBottom_ = 0;
    return true;
  }
  // Plain multi-line view of a text token that has characters before and after.
  OVEditCtrlToken* token = owner_->GetToken(changed);
  const OVString& old = laidTexts_[changed];
  if (!owner_->multiLine || owner_->designView || tokenPlain_[changed] == 0 ||
      std::strcmp(token->GetClassName(), "OVEditCtrlTextToken") != 0 || old.GetLength() == 0 ||
      text.GetLength() == 0) {
    return false;
  }
  int oldLength = old.GetLength();
  int newLength = text.GetLength();
  int prefix = ovui::CommonPrefix(old.GetText(), text.GetText(), std::min(oldLength, newLength));
  int suffix =
      ovui::CommonSuffix(old.GetText(), oldLength, text.GetText(), newLength, std::min(oldLength, newLength) - prefix);
  // A pair is laid out whole: a change next to one half lays out both again.
  if (prefix > 0 && IS_HIGH_SURROGATE(text[prefix - 1])) --prefix;
  if (suffix > 0 && IS_LOW_SURROGATE(text[newLength - suffix])) --suffix;
  int delta = newLength - oldLength;
  int tokenFirst = tokenFirstCell_[changed];
  int oldEnd = tokenFirst + oldLength - suffix;  // the first old cell kept after the change
  // Whole paragraphs from the one before the change to the one after it: the cell
  // before the first of them is a line break the change left alone.
  int firstParagraph = ParagraphOfCell(std::max(0, tokenFirst + prefix - 1));
  int lastParagraph = ParagraphOfCell(std::min(oldEnd, cellCount_ - 1));
  int paragraphCount = paragraphs_.GetCount();
  if (lastParagraph + 2 == paragraphCount && paragraphs_[lastParagraph + 1].cellCount == 0) ++lastParagraph;
  bool toEnd = lastParagraph + 1 == paragraphCount;
  const Paragraph first = paragraphs_[firstParagraph];
  const Paragraph last = paragraphs_[lastParagraph];
  int cellFrom = first.firstCell;
  int cellTo = last.firstCell + last.cellCount;
  int lineFrom = first.firstLine;
  int lineTo = last.firstLine + last.lineCount;

  // The cells of those paragraphs as they now are, with whole offsets.
  scratchCells_.RemoveAll(false);
  for (int i = cellFrom; i < tokenFirst + prefix; ++i) scratchCells_.Add(GetCell(i));
  building_ = &scratchCells_;
  buildingToken_ = changed;
  for (int i = prefix; i < newLength - suffix; ++i) AddCell(text[i], i, 0, nullptr, -1);
  buildingToken_ = -1;
  building_ = nullptr;
  for (int i = oldEnd; i < cellTo; ++i) {
    OVEditCell cell = GetCell(i);
    if (cell.token == changed) cell.offset += delta;
    scratchCells_.Add(cell);
  }
  int count = scratchCells_.GetCount();
  OVEditCell* cells = scratchCells_.GetData();
  int lastOfToken = tokenFirst + newLength - 1 - cellFrom;
  for (int i = 0; i < count; ++i) {
    cells[i].flags &= ~kSpellingFlags;
    if (cells[i].token == changed) cells[i].flags &= ~kOVEditCellLastOfToken;
  }
  if (lastOfToken >= 0 && lastOfToken < count) cells[lastOfToken].flags |= kOVEditCellLastOfToken;
  if (!toEnd && (count == 0 || cells[count - 1].ch != L'\n')) return false;

  // Wrapped from a fresh line where the first paragraph began.
  int top = lineFrom == 0 ? textRect_.top : lines_[lineFrom - 1].bottom;
  scratchLines_.RemoveAll(false);
  WrapCells(cells, count, scratchLines_, top);
  // Within the text the closing line break started the next paragraph's line, which
  // stays its own.
  if (!toEnd) scratchLines_.RemoveAt(scratchLines_.GetCount() - 1);
  int newLines = scratchLines_.GetCount();
  // Full, the pool first drops the dead cells, and only grows (by half) when that frees
  // too little.
  if (cellPool_.GetCount() + count > cellPool_.GetCapacity()) {
    CompactPool(true);
    if (cellPool_.GetCount() + count > cellPool_.GetCapacity()) {
      int64_t room = static_cast<int64_t>(cellPool_.GetCount() + count) * 3 / 2;
      cellPool_.Reserve(static_cast<int>(std::min<int64_t>(room, INT_MAX / 2)), true, false, true);
    }
  }
  int slot = cellPool_.GetCount();
  scratchParagraphs_.RemoveAll(false);
  SplitParagraphs(cells, count, cellFrom, lineFrom, slot, newLines, toEnd, scratchParagraphs_);
  for (int i = 0; i < count; ++i) cellPool_.Add(cells[i]);
  deadSlots_ += cellTo - cellFrom;

  int cellShift = count - (cellTo - cellFrom);
  int lineShift = newLines - (lineTo - lineFrom);
  int oldBottom = lines_[lineTo - 1].bottom;
  int newBottom = scratchLines_[newLines - 1].bottom;
  int yShift = newBottom - oldBottom;
  Splice(paragraphs_, firstParagraph, lastParagraph - firstParagraph + 1, scratchParagraphs_.GetData(),
         scratchParagraphs_.GetCount());
  for (int i = firstParagraph + scratchParagraphs_.GetCount(); i < paragraphs_.GetCount(); ++i) {
    Paragraph& paragraph = paragraphs_[i];
    paragraph.firstCell += cellShift;
    paragraph.firstLine += lineShift;
    if (paragraph.token == changed) paragraph.start += delta;
  }
  Splice(lines_, lineFrom, lineTo - lineFrom, scratchLines_.GetData(), newLines);
  if (yShift != 0) {
    for (int i = lineFrom + newLines; i < lines_.GetCount(); ++i) ::OffsetRect(&lines_[i], 0, yShift);
  }
  for (int i = changed + 1; i < tokenFirstCell_.GetCount(); ++i) tokenFirstCell_[i] += cellShift;
  cellCount_ += cellShift;
  // The laid text follows the change in its own buffer: taking the token's would share
  // it, and the token's next change would then have to copy the whole text.
  ovui::SpliceText(laidTexts_[changed], prefix, oldLength - suffix, text.GetText() + prefix,
                   newLength - prefix - suffix);
  paragraphHint_ = firstParagraph;
  partial_ = true;
  changedTop_ = lines_[lineFrom].top;
  changedBottom_ = lineShift == 0 && yShift == 0 ? newBottom : INT_MAX;
  CompactPool(false);
  return true;
}

void OVEditLayout::CompactPool(bool full) {
  if (deadSlots_ == 0 || (!full && deadSlots_ <= std::max(kMinDeadSlots, cellCount_))) return;
  // Paragraphs lie in the pool in no particular order: each one moves down over the
  // dead cells before it, in the order of the slots.
  int count = paragraphs_.GetCount();
  scratchOrder_.RemoveAll(false);
  for (int i = 0; i < count; ++i) {
    if (paragraphs_[i].cellCount > 0) scratchOrder_.Add(i);
  }
  std::sort(scratchOrder_.GetData(), scratchOrder_.GetData() + scratchOrder_.GetCount(),
            [this](int a, int b) { return paragraphs_[a].slot < paragraphs_[b].slot; });
  OVEditCell* cells = cellPool_.GetData();
  int next = 0;
  for (int i = 0; i < scratchOrder_.GetCount(); ++i) {
    Paragraph& paragraph = paragraphs_[scratchOrder_[i]];
    if (paragraph.slot != next) {
      std::memmove(static_cast<void*>(cells + next), static_cast<const void*>(cells + paragraph.slot),
                   static_cast<size_t>(paragraph.cellCount) * sizeof(OVEditCell));
      paragraph.slot = next;
    }
    next += paragraph.cellCount;
  }
  cellPool_.RemoveAt(next, cellPool_.GetCount() - next);
  deadSlots_ = 0;
}
