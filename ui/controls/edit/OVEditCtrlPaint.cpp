// The edit control's painting: colours of its looks, the frame, the cells with the
// selection and link hover, the cue text and the caret; the cursor and the link tips.

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/framework/frames/OVControlFrames.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// A misspelled cell's dots: opaque red in the canvas's ARGB pixels.
constexpr uint32_t kMisspelledDot = 0xFFFF0000;

// The caller passes the Ctrl state in, so that one painting pass judges every cell by the same
// answer.
bool IsLinkCell(const OVEditCell& cell, bool ctrl) {
  return (cell.flags & kOVEditCellLink) != 0 || ((cell.flags & kOVEditCellCtrlLink) != 0 && ctrl);
}

}  // namespace

// Runs at each OnDraw, so a change of skin, look or enabled state shows at the next paint without
// being tracked. With customColours set, the colours stay as they are.
void OVEditCtrl::UpdateColours() {
  if (customColours) return;
  bool enabled = IsEnabled();
  struct Scheme {
    // These are numbers of skin colours, which GetSkinColor turns into actual ones.
    int text, disabledText, selectedText, back, disabledBack, selection;
  };
  static constexpr Scheme kSchemes[] = {
      {27, 28, 29, 30, 31, 33},
      {79, 79, 80, 81, 81, 82},
      // The drop-down look writes on the edit frame's background: the frame's text
      // colours (42, disabled 43) on its background colours (38, disabled 39).
      {42, 43, 29, 38, 39, 33},
  };
  // The row is the frame style; a style outside 0 to 2, such as -1 or 5, uses row 0.
  const Scheme& scheme = kSchemes[frameStyle >= 0 && frameStyle <= 2 ? frameStyle : 0];
  textColour = GetSkinColor(enabled ? scheme.text : scheme.disabledText, nullptr);
  selectedTextColour = GetSkinColor(scheme.selectedText, nullptr);
  backColour = GetSkinColor(enabled ? scheme.back : scheme.disabledBack, nullptr);
  selectionColour = GetSkinColor(scheme.selection, nullptr);
  // Mixed from the text and background colours, so both must be set by now.
  cueColour = ovui::BlendCueColour(textColour, backColour);
  // A COLORREF holds red in its lowest byte, so 0x000000FF is pure red.
  linkHotColour = frameStyle == 2 ? GetSkinColor(40, nullptr) : 0x000000FF;
}

bool OVEditCtrl::PaintFrame(OVCanvas* canvas, const RECT& rect, bool) {
  if (noFrame || canvas == nullptr) return true;
  RECT client = GetClientRect();
  // The right and bottom edges are outside: in a client area 100 wide, x 99 is hot and x 100 is
  // not.
  bool hot = paintCursor_.x >= client.left && paintCursor_.x < client.right && paintCursor_.y >= client.top &&
             paintCursor_.y < client.bottom;
  if (frameStyle == 2) {
    ovui::DrawEditFrame(canvas, rect, OVString(), false, true, false, hot, true, false, false);
    return true;
  }
  if (frameStyle == 1) {
    // Without this skin element no frame is drawn, but the result is still true and OnDraw goes on
    // to the text.
    if (OVSkinElement* skin = ovui::GetSkinElement(L"PlayerBar", L"Search", false)) {
      ovui::DrawSkinImage(canvas->GetPicture(), skin, rect, 0, 255);
    }
    return true;
  }
  // "Frame::Edit" "Background" in state 3 disabled, 2 focused, 1 hot, 0 normal; a
  // read-only field never looks focused or hot.
  bool enabled = IsEnabled();
  ovui::DrawEditFrame(canvas, rect, OVString(), false, enabled, enabled && HasFocus(false) && readOnly != 1,
                      hot && readOnly != 1, false, false, false);
  return true;
}

// Works in two steps: it first marks each token's selected range and finds the hovered link, then
// hands the cells of the lines in reach to PaintCell, which relies on both.
void OVEditCtrl::PaintCells(OVCanvas* canvas, const RECT& clip, int cursorX, int cursorY) {
  OVPicture* picture = canvas->GetPicture();
  if (picture == nullptr) return;
  bool ctrl = CtrlDown();
  // The selected range of every token.
  OVEditPosition first;
  OVEditPosition last;
  // A selection kept while the field is not editing is not shown.
  bool selected = editing && HasSelection();
  if (selected) GetSelection(first, last);
  for (int i = 0; i < tokens.GetCount(); ++i) {
    OVEditCtrlToken* token = tokens[i];
    // Reset for each token, or a range from the last paint would stay highlighted after the
    // selection moved away.
    token->selStart = token->selEnd = 0;
    token->spelling.RemoveAll();
    if (selected && i >= first.token && i <= last.token) {
      // For a selection from offset 3 of token 1 to offset 2 of token 3, token 1 is marked from 3
      // to its end, token 2 whole and token 3 from 0 to 2.
      token->selStart = i == first.token ? first.offset : 0;
      token->selEnd = i == last.token ? last.offset : token->GetLength();
    }
  }
  // The hovered link run: the cell under the pointer and its link neighbours.
  int hoverFirst = -1;
  // The end is exclusive. With both at -1 no index passes PaintCell's test, so nothing looks
  // hovered.
  int hoverEnd = -1;
  OVEditPosition hovered;
  if (PositionFromPoint(cursorX, cursorY, true, false, true, hovered) && hovered.cell >= 0 &&
      IsLinkCell(layout.GetCell(hovered.cell), ctrl)) {
    // The run starts as one cell and grows both ways: with links in cells 4 to 8 and the pointer
    // on 6, it becomes 4 to 9.
    hoverFirst = hovered.cell;
    hoverEnd = hovered.cell + 1;
    while (hoverFirst > 0 && IsLinkCell(layout.GetCell(hoverFirst - 1), ctrl)) --hoverFirst;
    while (hoverEnd < layout.GetCellCount() && IsLinkCell(layout.GetCell(hoverEnd), ctrl)) ++hoverEnd;
  }
  OVFont* controlFont = GetFont();
  POINT origin = picture->GetOrigin();
  // Only the lines the clip reaches are looked at.
  int clipTop = clip.top - paintOrigin_.y + scrollY;
  // Takes the clip from canvas to layout coordinates: a clip edge at 20 with the paint origin at
  // 10 and a scroll of 30 is at 40 in the layout.
  int clipBottom = clip.bottom - paintOrigin_.y + scrollY;
  for (int lineIndex = layout.FindLineBelow(clipTop); lineIndex < layout.GetLineCount(); ++lineIndex) {
    const RECT& line = layout.GetLine(lineIndex);
    // Lines run from top to bottom, so the first one starting at or below the clip ends the loop.
    if (line.top >= clipBottom) break;
    int cellFirst = 0;
    int cellEnd = 0;
    layout.GetLineCells(lineIndex, &cellFirst, &cellEnd);
    for (int i = cellFirst; i < cellEnd; ++i) PaintCell(picture, clip, i, line, hoverFirst, hoverEnd, controlFont, origin);
  }
}

void OVEditCtrl::PaintCell(OVPicture* picture, const RECT& clip, int index, const RECT& line, int hoverFirst,
                           int hoverEnd, OVFont* controlFont, POINT origin) {
  // A copy, not a reference: its flags have to be read again once CheckCellSpelling has run.
  OVEditCell cell = layout.GetCell(index);
  RECT rect{cell.x - scrollX + paintOrigin_.x, line.top - scrollY + paintOrigin_.y,
            cell.x + cell.width - scrollX + paintOrigin_.x, line.bottom - scrollY + paintOrigin_.y};
  // The line is in reach, but a cell may still lie to the left or right of the clip in a scrolled
  // field.
  if (rect.bottom <= clip.top || rect.top >= clip.bottom || rect.right <= clip.left || rect.left >= clip.right) {
    return;
  }
  if (cell.ch == 0 || cell.ch == L'\n' || cell.width <= 0) return;
  // Checked only here, after the returns above, so text out of view costs no spelling work until
  // it is scrolled in.
  CheckCellSpelling(index);
  cell.flags = layout.GetCell(index).flags;
  const OVEditCtrlToken* token = cell.token >= 0 && cell.token < tokens.GetCount() ? tokens[cell.token] : nullptr;
  // The range is half open: with selStart 3 and selEnd 5, the cells at offsets 3 and 4 are
  // highlighted.
  bool inSelection = editing && token != nullptr && cell.offset >= 0 && cell.offset >= token->selStart &&
                     cell.offset < token->selEnd;
  COLORREF colour = textColour;
  // The selection's colour wins over the link hover, which wins over the style's own colour. A
  // style colour of -1 means none is set, and the control's text colour stays.
  if (inSelection) {
    picture->FillRect(rect.left, rect.top, rect.right, rect.bottom, selectionColour, 255, 255);
    colour = selectedTextColour;
  } else if (index >= hoverFirst && index < hoverEnd) {
    colour = linkHotColour;
  } else if (cell.style != nullptr && cell.style->colour != static_cast<COLORREF>(-1)) {
    colour = cell.style->colour;
  }
  // A pair goes to the picture whole, which draws it as one character.
  wchar_t shown[3] = {cell.ch, cell.pairEnd, 0};
  if (password) {
    shown[0] = kOVEditPasswordChar;
    // Drops the second unit of a pair, so that a hidden pair shows one password character and not
    // two.
    shown[1] = 0;
  }
  // A tab is drawn as four spaces, except in a password field, where it must look like any other
  // character.
  const wchar_t* text = (!password && cell.ch == L'\t') ? L"    " : shown;
  OVFont* font = cell.style != nullptr && cell.style->font != nullptr ? cell.style->font : controlFont;
  RECT textArea = rect;
  picture->DrawText(text, &textArea, colour, font, kOVTextSingleLine | kOVTextBottom, -1, 255);
  if (cell.style != nullptr && (cell.style->flags & kOVEditStyleUnderline) != 0) {
    picture->DrawLine(rect.left, rect.bottom - 1, rect.right, rect.bottom - 1, colour, 255);
  }
  if ((cell.flags & kOVEditCellMisspelled) != 0) {
    for (int x = rect.left; x < rect.right; ++x) {
      // Dots go on even x of the canvas, not of the cell, so the pattern runs on across cells:
      // cells from 10 to 15 and 15 to 20 get dots at 10, 12, 14, 16 and 18. SetPixel is given the
      // picture's origin on top, unlike the drawing calls above.
      if (x % 2 == 0) picture->SetPixel(x + origin.x, rect.bottom - 1 + origin.y, kMisspelledDot);
    }
  }
}

bool OVEditCtrl::PaintCue(OVCanvas* canvas) {
  if (canvas == nullptr || canvas->GetPicture() == nullptr || !showCue || !IsEnabled()) return false;
  // A focused field shows its cue only when it is read-only or cueWhileEditing is set.
  if (!(readOnly == 1 || cueWhileEditing || !HasFocus(false))) return false;
  // One empty token counts as no text, since an activated field holds one even when nothing has
  // been typed.
  if (tokens.GetCount() > 1 || (tokens.GetCount() == 1 && !tokens[0]->IsEmpty())) return false;
  OVString cue = GetCueText();
  if (cue.GetLength() == 0) return false;
  RECT rect = textRect;
  ::OffsetRect(&rect, paintOrigin_.x, paintOrigin_.y);
  OVFont* font = IsCueBold(cue) && boldFont.Get() != nullptr ? boldFont.Get() : GetFont();
  canvas->GetPicture()->DrawText(cue.GetText(), &rect, cueColour, font, cueFlags, -1, 255);
  return true;
}

// Keeps caretRect, in client coordinates, in step with the caret's position and the scroll
// offsets. It only invalidates; the drawing is left to OnDraw.
void OVEditCtrl::UpdateCaret() {
  if (!editing) return;
  int x = 0;
  int line = 0;
  if (!CaretX(caret, &x, &line) || layout.GetLineCount() == 0) return;
  line = std::clamp(line, 0, layout.GetLineCount() - 1);
  x -= scrollX;
  int height = GetFont()->GetHeight();
  const RECT& rect = layout.GetLine(line);
  // Centres the caret in its line: a line from 0 to 20 with a font height of 16 gives 2 to 18,
  // before scrolling.
  int top = (rect.top + rect.bottom) / 2 - height / 2 - scrollY;
  RECT next{x, top, x + 1, top + height};
  // OnDraw calls this at each paint. Without this return every paint would invalidate again and
  // restart the blinking, and the control would never stop repainting.
  if (::EqualRect(&next, &caretRect)) return;
  if (!::IsRectEmpty(&caretRect)) Invalidate(false, &caretRect, false);
  Invalidate(false, &next, false);
  caretRect = next;
  RestartBlink();
}

bool OVEditCtrl::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  if (canvas == nullptr) return true;
  // Stored before anything is drawn: PaintFrame reads the pointer, while PaintCells, PaintCell and
  // PaintCue shift their layout or client coordinates by the origin.
  paintOrigin_ = POINT{rect.left, rect.top};
  paintCursor_ = POINT{cursorX, cursorY};
  UpdateColours();
  bool content = PaintFrame(canvas, rect, true);
  if (content) {
    RECT clip = textRect;
    ::OffsetRect(&clip, rect.left, rect.top);
    RECT bounds = canvas->GetBounds();
    if (::IntersectRect(&clip, &clip, &bounds) && canvas->GetPicture() != nullptr) {
      // The clip to the text area holds for the cells only and is undone before the cue, the base
      // class and the caret are drawn.
      canvas->SaveState();
      canvas->GetPicture()->SetClipRect(&clip, 0);
      PaintCells(canvas, clip, cursorX, cursorY);
      canvas->RestoreState();
    }
  }
  UpdateCaret();
  PaintCue(canvas);
  OVControlWnd::OnDraw(canvas, rect, cursorX, cursorY);
  // Drawn after the base class has painted, so the caret stays on top.
  if (!::IsRectEmpty(&caretRect) && blinkPhase % 2 == 0) {
    RECT caretArea = caretRect;
    ::OffsetRect(&caretArea, rect.left, rect.top);
    RECT visible = textRect;
    ::OffsetRect(&visible, rect.left, rect.top);
    // A caret at the right edge of the text area, say from 100 to 101 when the area ends at 100,
    // would otherwise be cut away.
    visible.right += 1;
    if (::IntersectRect(&caretArea, &caretArea, &visible)) canvas->FillRect(caretArea, textColour);
  }
  return true;
}

void OVEditCtrl::InvalidateLinesAt(int x, int y) {
  // A point with both coordinates negative stands for no pointer over the control.
  if (x < 0 && y < 0) return;
  POINT point{x, y};
  for (int i = layout.FindLineBelow(y + scrollY); i < layout.GetLineCount(); ++i) {
    RECT line = layout.GetLine(i);
    if (line.top > y + scrollY) break;
    ::OffsetRect(&line, -scrollX, -scrollY);
    // Widened to the whole text area, so that a pointer to the right of a short line's text still
    // counts as on that line.
    line.left = textRect.left;
    line.right = textRect.right;
    if (::PtInRect(&line, point)) Invalidate(false, &line, false);
  }
}

// The tests run from the most specific to the least: the go button, other children, links, then
// plain text.
int OVEditCtrl::GetCursorAt(int x, int y) {
  if (OVWnd* go = goButton.IsSet() ? goButton.Get() : nullptr) {
    if (go->IsVisible(false) && go->HitTestInParent(x, y, true)) return kBeamCursor;
  }
  if (ChildFromPoint(x, y, true, false, false) != nullptr) return kArrowCursor;
  OVEditPosition position;
  if (PositionFromPoint(x, y, true, false, true, position) && position.cell >= 0 &&
      (IsLinkCell(layout.GetCell(position.cell), CtrlDown()) || tokens[position.token]->IsLink())) {
    return kHandCursor;
  }
  if (PositionFromPoint(x, y, true, true, false, position) && position.IsValid()) {
    // A read-only field has no place to type at, so it keeps the arrow over its text.
    return readOnly == 1 ? kArrowCursor : kBeamCursor;
  }
  return kArrowCursor;
}

OVString OVEditCtrl::GetTipTextAt(int x, int y) {
  OVEditPosition position;
  if (PositionFromPoint(x, y, true, false, true, position) && position.cell >= 0) {
    const OVEditCell& cell = layout.GetCell(position.cell);
    int offset = cell.fieldPos >= 0 ? cell.fieldPos : cell.offset;
    OVObjArray<OVEditTag> open;
    ovui::CollectOpenTags(tokens[position.token]->GetText(), offset, open);
    // Tags are listed from the outermost in, so going backwards meets the innermost link first.
    for (int i = open.GetCount() - 1; i >= 0; --i) {
      if (!open[i]->IsNamed(L"a")) continue;
      OVString title = open[i]->GetAttribute(L"title");
      // Decoded before flattening, so that line breaks written as entities are flattened too.
      title.DecodeXMLEntities();
      title.FlattenLines(false, OVString(L"\r\n"));
      if (title.GetLength() > 0) return title;
      // Only the innermost link counts: when its title is empty, outer ones are not tried and the
      // base class supplies the tip.
      break;
    }
  }
  return OVControlWnd::GetTipTextAt(x, y);
}

LRESULT OVEditCtrl::OnSysColorChange() {
  LRESULT result = OVControlWnd::OnSysColorChange();
  // A repaint is enough, as OnDraw fetches the colours anew.
  Invalidate(false, nullptr, false);
  return result;
}
