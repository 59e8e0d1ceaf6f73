// The edit core's geometry: positions from points, the caret's x, scrolling a position
// into view, moving by characters, the selection's ends.

#include <algorithm>

#include "ui/controls/edit/OVEditCharacters.h"
#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/edit/OVEditMarkup.h"

OVEditPosition OVEditCore::MakePosition(int token, int offset) {
  OVEditPosition position;
  position.owner = this;
  position.Set(token, offset);
  return position;
}

OVEditPosition OVEditCore::EndPosition() {
  int count = tokens.GetCount();
  return count == 0 ? MakePosition(-1, 0) : MakePosition(count - 1, tokens[count - 1]->GetLength());
}

bool OVEditCore::HasSelection() const { return caret.IsValid() && anchor.IsValid() && caret != anchor; }

void OVEditCore::GetSelection(OVEditPosition& first, OVEditPosition& last) const {
  first = caret < anchor ? caret : anchor;
  last = caret < anchor ? anchor : caret;
}

void OVEditCore::ClampPosition(OVEditPosition& position) {
  position.owner = this;
  const int count = tokens.GetCount();
  if (position.token < 0 || count == 0) {
    position.Set(0, 0);
    return;
  }
  // A token the text no longer has: the text ended before it.
  if (position.token >= count) {
    position = EndPosition();
    return;
  }
  const OVString text = tokens[position.token]->GetText();
  int offset = std::clamp(position.offset, 0, text.GetLength());
  if (ovui::SplitsCharacter(text, offset)) --offset;
  if (offset != position.offset) position.Set(position.token, offset);
}

void OVEditCore::ClampPositions() {
  ClampPosition(caret);
  ClampPosition(anchor);
}

bool OVEditCore::ClampSelection() {
  const bool selected = HasSelection();
  if (caret.IsValid()) ClampPosition(caret);
  // An anchor on no token or past the last one marks no selection (HasSelection says
  // so): it becomes the caret. Clamped as a position it would become the start or the
  // end of the text, and Backspace or Delete would take everything from there to the
  // caret.
  if (anchor.IsValid()) {
    ClampPosition(anchor);
  } else {
    anchor = caret;
  }
  return selected;
}

void OVEditCore::LayoutText(const RECT& rect) {
  textRect = rect;
  layout.Layout(rect);
}

int OVEditCore::CellOfPosition(const OVEditPosition& position) {
  if (!position.IsValid()) return -1;
  int first = 0;
  int end = 0;
  layout.GetTokenCells(position.token, &first, &end);
  if (position.cell >= first && position.cell < end && layout.GetCell(position.cell).offset == position.offset) {
    return position.cell;
  }
  int exact = -1;
  int before = -1;
  layout.FindOffsetCells(position.token, position.offset, &exact, &before);
  return exact >= 0 ? exact : before;
}

bool OVEditCore::PositionFromPoint(int x, int y, bool addScroll, bool clampOutside, bool strict,
                                   OVEditPosition& out) {
  out = MakePosition(-1, 0);
  if (addScroll) {
    x += scrollX;
    y += scrollY;
  }
  int count = layout.GetCellCount();
  if (tokens.GetCount() == 0 || count == 0) return false;
  const OVEditCell firstCell = layout.GetCell(0);
  const OVEditCell lastCell = layout.GetCell(count - 1);
  if (clampOutside) {
    if (y >= layout.GetLine(lastCell.line).bottom) {
      out = EndPosition();
      return true;
    }
    if (y < layout.GetLine(firstCell.line).top) {
      out = MakePosition(0, 0);
      return true;
    }
  }
  if (!multiLine) {
    if (x >= lastCell.x + lastCell.width && y >= layout.GetLine(lastCell.line).top) {
      if (!clampOutside) return false;
      out = EndPosition();
      return true;
    }
    if (x < textRect.left) {
      if (!clampOutside) return false;
      out = MakePosition(0, 0);
      return true;
    }
  }
  int best = -1;
  double bestDistance = 0;
  // Lines are stacked top to bottom: only those around y are searched.
  for (int lineIndex = layout.FindLineBelow(y); lineIndex < layout.GetLineCount(); ++lineIndex) {
    const RECT& line = layout.GetLine(lineIndex);
    if (line.top > y) break;
    if (y < line.top || y >= line.bottom) continue;
    int first = 0;
    int end = 0;
    layout.GetLineCells(lineIndex, &first, &end);
    for (int i = first; i < end; ++i) {
      const OVEditCell cell = layout.GetCell(i);
      if (!strict && (cell.offset < 0 || cell.token < 0)) continue;
      // A pair end lies at the right edge of its character, which is hit instead.
      if ((cell.flags & kOVEditCellPairEnd) != 0) continue;
      double dx = x - (cell.x + cell.x + cell.width) / 2.0;
      double dy = y - (line.top + line.bottom) / 2.0;
      double distance = dx * dx + dy * dy;
      if (best < 0 || distance < bestDistance) {
        best = i;
        bestDistance = distance;
      }
    }
  }
  if (best < 0) {
    if (!clampOutside) return false;
    out = EndPosition();
    return true;
  }
  const OVEditCell cell = layout.GetCell(best);
  if (!clampOutside && (x < cell.x || x >= cell.x + cell.width)) return false;
  out.Set(cell.token, std::max(0, cell.offset));
  out.cell = best;
  if (x > (cell.x + cell.x + cell.width) / 2 && cell.width > 0 && cell.ch != L'\n' && cell.offset >= 0) {
    // Whether a visible cell follows this one while same() holds: cells are in line
    // order and a token's cells follow each other.
    const auto visibleCellFollows = [&](auto same) {
      for (int i = best + 1; i < count; ++i) {
        const OVEditCell next = layout.GetCell(i);
        if (!same(next)) return false;
        if (next.width > 0) return true;
      }
      return false;
    };
    const bool laterOnLine = visibleCellFollows([&](const OVEditCell& next) { return next.line == cell.line; });
    const bool laterInToken = visibleCellFollows([&](const OVEditCell& next) { return next.token == cell.token; });
    // A wrap point: the last character on its line that is not the last of its token
    // keeps the caret before it, so that the caret stays on this line.
    bool wrapPoint = !laterOnLine && laterInToken;
    if (!wrapPoint) {
      int cellIndex = out.cell;
      out.MoveBy(1, 0);
      out.cell = cellIndex;
    }
  }
  // A position never falls between the halves of a pair.
  if (const OVEditCtrlToken* token = GetToken(out.token)) {
    if (ovui::SplitsCharacter(token->GetText(), out.offset)) --out.offset;
  }
  return true;
}

bool OVEditCore::CaretX(const OVEditPosition& position, int* x, int* line) {
  if (!position.IsValid()) return false;
  int exact = -1;
  int before = -1;
  layout.FindOffsetCells(position.token, position.offset, &exact, &before);
  int lineStart = layout.GetLineCount() > 0 ? layout.GetLine(0).left : 0;
  int resultX = lineStart;
  int resultLine = 0;
  if (exact >= 0) {
    const OVEditCell cell = layout.GetCell(exact);
    resultX = rightToLeft ? cell.x + cell.width : cell.x;
    resultLine = cell.line;
  } else if (before >= 0) {
    const OVEditCell cell = layout.GetCell(before);
    resultX = rightToLeft ? cell.x : cell.x + cell.width;
    resultLine = cell.line;
    if (cell.ch == L'\n') {
      resultLine = cell.line + 1;
      resultX = lineStart;
    }
  }
  if (x != nullptr) *x = resultX;
  if (line != nullptr) *line = resultLine;
  return true;
}

bool OVEditCore::EnsureVisible(const OVEditPosition& position) {
  int caretX = 0;
  int caretLine = 0;
  if (!CaretX(position, &caretX, &caretLine)) return false;
  int endX = textRect.left;
  CaretX(EndPosition(), &endX, nullptr);
  int contentWidth = endX - textRect.left;
  int oldX = scrollX;
  int oldY = scrollY;
  int newX = std::min<int>(caretX - textRect.left, scrollX);
  newX = std::max<int>(newX, caretX - textRect.right);
  newX = std::max(newX, 0);
  newX = std::min<int>(newX, std::max<int>(0, textRect.left + contentWidth - textRect.right));
  scrollX = newX;
  if (multiLine && caretLine >= 0 && caretLine < layout.GetLineCount()) {
    int height = textRect.bottom - textRect.top;
    const RECT& line = layout.GetLine(caretLine);
    int top = line.top - textRect.top;
    int bottom = line.bottom - textRect.top;
    OVFont* font = GetFont();
    int margin = font != nullptr ? font->GetHeight() : 0;
    if (bottom - top > height) margin = (bottom - top) - height;
    scrollY = std::max(0, std::min(std::max(scrollY, bottom + margin - height), std::max(0, top - margin)));
  } else if (!multiLine) {
    scrollY = 0;
  }
  if (scrollX != oldX || scrollY != oldY) {
    UpdateScrollBars();
    InvalidateWindow();
  }
  return true;
}

bool OVEditCore::MovePosition(OVEditPosition& position, int count, int flags) {
  if (!position.IsValid()) return false;
  OVString text = tokens[position.token]->GetText();
  int length = text.GetLength();
  bool visible = designView && (flags & 1) == 0;
  for (int step = 0; step < (count < 0 ? -count : count); ++step) {
    if (count > 0) {
      position.offset = visible ? ovui::StepEditMarkupForward(text, position.offset, (flags & 2) != 0)
                                : ovui::NextCharacterOffset(text, position.offset);
    } else {
      position.offset = visible ? ovui::StepEditMarkupBackward(text, position.offset, (flags & 2) != 0)
                                : ovui::PreviousCharacterOffset(text, position.offset);
    }
  }
  position.offset = std::clamp(position.offset, 0, length);
  position.cell = -1;
  return true;
}
