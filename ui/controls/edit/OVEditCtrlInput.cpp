// The edit control's input: keys and characters, mouse clicks, drags and the wheel,
// focus changes and timers.

#include <algorithm>

#include "system/input/OVKeyboard.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/edit/OVEditMarkup.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

// Lines moved by Page Up and Page Down.
constexpr int kPageLines = 8;

}  // namespace

// A hook in isCtrlDown replaces the keyboard's own state whenever one is set. Keys, link clicks,
// painting and the cursor all ask here, so they agree on whether Ctrl is held.
bool OVEditCtrl::CtrlDown() { return isCtrlDown != nullptr ? isCtrlDown() : IsKeyDown(VK_CONTROL); }

// Leaving the anchor alone is what extends a selection: it runs from the anchor to the new caret.
// An invalid target moves neither end. Nothing is repainted here, so a caller goes on to
// FinishMovement or invalidates by itself.
void OVEditCtrl::MoveTo(const OVEditPosition& target, bool extend) {
  if (!target.IsValid()) return;
  caret = target;
  if (!extend) anchor = target;
}

// hadSelection must be read before the move. A selection that has just collapsed no longer shows
// in HasSelection, yet its highlight still has to be painted over. With no selection before or
// after, UpdateCaret repaints just the old and new caret rectangles. It follows EnsureVisible
// because it works from the scroll offsets.
void OVEditCtrl::FinishMovement(bool hadSelection) {
  EnsureVisible(caret);
  ClampPositions();
  if (hadSelection || HasSelection()) Invalidate(false, nullptr, false);
  UpdateCaret();
  Update();
}

// True means the key is used up; false makes OnKeyDown pass it on to the base class. Enter and
// Escape return false even though they have acted. An open suggestion list is asked before
// anything else.
bool OVEditCtrl::HandleKey(int key, bool ctrl, bool shift) {
  if (suggestions != nullptr && suggestions->HandleKey(key)) return true;
  // Keys act whether or not the field is editing, on ends an owner may have left past
  // the end of the text or inside a pair. Backspace and Delete leave them to
  // DeleteSelection, which must see whether they held a selection as they stood.
  if (key != VK_BACK && key != VK_DELETE) ClampSelection();
  bool hadSelection = HasSelection();
  switch (key) {
    case VK_RETURN:
      if (notifyEnter) FireEvent(kEnterPressed, false, 0);
      // endOnEnter wins over multiLine, so a multi-line field with both set ends its editing and
      // gets no line break.
      if (endOnEnter) {
        EndEditing(true);
      } else if (multiLine) {
        InsertText(OVString(L"\n"), false, false, 0);
      } else if (caret.IsValid()) {
        OnEnter();
      }
      return false;
    case VK_ESCAPE:
      if (shift) {
        // A read-only field (a drop-down list's text among them) is never emptied.
        if (readOnly == 0 && IsEnabled()) OVEditCore::SetText(OVString(), 1, 0);
        // Setting a different text ends the editing, so the field is activated again and typing
        // can go on.
        if (!editing) Activate(nullptr, -1);
      } else {
        EndEditing(true);
        FireEvent(kCancel, false, 0);
      }
      return false;
    default:
      break;
  }
  // Outside a multi-line field that is editing, these keys go on to the switch below, where Down
  // opens the button's menu and the other three end up unhandled.
  bool vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
  if (vertical && multiLine && editing) {
    int x = 0;
    int line = 0;
    if (CaretX(caret, &x, &line) && layout.GetLineCount() > 0) {
      int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -kPageLines : kPageLines;
      int target = std::clamp(line + step, 0, layout.GetLineCount() - 1);
      if (target != line) {
        const RECT& rect = layout.GetLine(target);
        OVEditPosition position;
        // Half the line's height is a point inside the line however tall it is. The point is in
        // layout coordinates, without the scroll offsets, and goes with false; the mouse code
        // passes client points with true. The x is read from the caret at each key, so no column
        // is remembered between keys.
        if (PositionFromPoint(x, (rect.top + rect.bottom) / 2, false, true, false, position)) MoveTo(position, shift);
      }
    }
    FinishMovement(hadSelection);
    return true;
  }
  if (ctrl && key == 'A') {
    SelectAll();
    return true;
  }
  switch (key) {
    case VK_DOWN:
      EndEditing(true);
      ShowButtonMenu();
      return true;
    case VK_HOME:
    case VK_END: {
      // The ends of the whole text are the default. They give way to the ends of the caret's line
      // only in a multi-line field, without Ctrl and with no selection at the start.
      OVEditPosition target = key == VK_HOME ? MakePosition(0, 0) : EndPosition();
      int x = 0;
      int line = 0;
      if (multiLine && !ctrl && !hadSelection && CaretX(caret, &x, &line) && line < layout.GetLineCount()) {
        const RECT& rect = layout.GetLine(line);
        // The large addition puts the point far to the right of the text, so that End lands at the
        // end of the line however long it is.
        int pointX = key == VK_HOME ? textRect.left : textRect.right + 0x100000;
        PositionFromPoint(pointX, (rect.top + rect.bottom) / 2, false, true, false, target);
        if (key == VK_HOME && !target.IsValid()) target = MakePosition(0, 0);
      }
      OVEditPosition before = caret;
      MoveTo(target, shift);
      if (caret != before) Invalidate(false, nullptr, false);
      FinishMovement(hadSelection);
      return true;
    }
    case VK_TAB:
      // Without a chosen suggestion or a completion to accept, the result is false and the base
      // class gets the Tab.
      if (suggestions != nullptr && suggestions->IsShown() && suggestions->ActivateSelection(true)) return true;
      return AcceptCompletion();
    case VK_DELETE:
      if (shift) {
        Cut();
      } else {
        Delete();
      }
      return true;
    case VK_BACK:
      if (readOnly == 0 && IsEnabled()) {
        DeleteSelection(-1);
        // Tidied before NotifyChanged, so that whoever hears of the change finds the markup in its
        // final state.
        TidyMarkup();
        NotifyChanged(false, 1);
      }
      return true;
    case VK_INSERT:
      if (ctrl) {
        Copy();
        return true;
      }
      if (shift) {
        Paste();
        return true;
      }
      return false;
    case VK_LEFT:
    case VK_RIGHT: {
      // Right takes a pending completion first and moves the caret only when there is none.
      if (key == VK_RIGHT && AcceptCompletion()) return true;
      if (ctrl) {
        OVEditPosition target = caret;
        if (key == VK_LEFT) {
          WordLeft(target);
        } else {
          WordRight(target);
        }
        MoveTo(target, shift);
      } else if (!shift && hadSelection) {
        // The selection collapses towards the pressed side.
        if ((key == VK_RIGHT && caret < anchor) || (key == VK_LEFT && caret > anchor)) caret = anchor;
        // With the caret at 2 and the anchor at 5, Right puts both at 5 and Left puts both at 2.
        anchor = caret;
      } else {
        OVEditPosition target = caret;
        OVEditPosition before = target;
        MovePosition(target, key == VK_LEFT ? -1 : 1, 0);
        // A move that changed nothing has met the edge of its token, so the step goes to the
        // neighbouring token instead.
        if (target == before) target.StepToken(key == VK_LEFT ? -1 : 1);
        MoveTo(target, shift);
      }
      FinishMovement(hadSelection);
      return true;
    }
    default:
      break;
  }
  if (ctrl) {
    switch (key) {
      case 'C':
        Copy();
        return true;
      case 'V':
        Paste();
        return true;
      case 'X':
        Cut();
        return true;
      // Undo, redo and formatting change the text: never in a read-only field, whose
      // earlier texts (a drop-down list's earlier selections) are still on the undo stack.
      case 'Z':
        if (readOnly == 0) Undo();
        return true;
      case 'Y':
        if (readOnly == 0) Redo();
        return true;
      case 'B':
      case 'I':
      case 'U':
        if (readOnly == 0) ApplyTag(OVEditTag(OVString(key == 'B' ? L"b" : key == 'I' ? L"i" : L"u")));
        return true;
      default:
        break;
    }
  }
  return false;
}

LRESULT OVEditCtrl::OnKeyDown(int key, int repeat, int flags) {
  // Combinations with Alt skip HandleKey entirely.
  if (IsKeyDown(VK_MENU)) return OVControlWnd::OnKeyDown(key, repeat, flags);
  if (key == VK_CONTROL) OnModifierKey(key, WM_KEYDOWN);
  // HandleKey fires events on which an owner may delete the control. The watch lives on the stack,
  // so it can be asked afterwards without touching a member.
  OVWndDestroyWatch watch(this);
  bool handled = HandleKey(key, CtrlDown(), IsKeyDown(VK_SHIFT));
  if (!handled && !watch.IsDestroyed()) return OVControlWnd::OnKeyDown(key, repeat, flags);
  return 0;
}

LRESULT OVEditCtrl::OnKeyUp(int key, int repeat, int flags) {
  if (key == VK_CONTROL) OnModifierKey(key, WM_KEYUP);
  return OVControlWnd::OnKeyUp(key, repeat, flags);
}

LRESULT OVEditCtrl::OnChar(int character, int repeat, int flags) {
  // A character above U+FFFF arrives as two messages, one per unit; a first unit that
  // no second follows is no character and is dropped.
  const wchar_t held = heldHighSurrogate_;
  // Cleared before any return, so a held first unit can pair only with the very next character.
  heldHighSurrogate_ = 0;
  if (!editing) return OVControlWnd::OnChar(character, repeat, flags);
  wchar_t c = static_cast<wchar_t>(character);
  if (IS_HIGH_SURROGATE(c)) {
    heldHighSurrogate_ = c;
    return 0;
  }
  // Control characters that come with keys, such as 8 for Backspace and 13 for Enter, go to the
  // base class: HandleKey has already acted on the key itself.
  if (c == L'\t') {
    if (!allowTabs) return OVControlWnd::OnChar(character, repeat, flags);
  } else if (c < 32 || !ovui::IsPrintableEditChar(c)) {
    return OVControlWnd::OnChar(character, repeat, flags);
  }
  wchar_t typed[3] = {c, 0, 0};
  // D83D followed by DE00 is inserted in one call as a single character; D83D followed by x
  // inserts x alone.
  if (held != 0 && IS_LOW_SURROGATE(c)) {
    typed[0] = held;
    typed[1] = c;
  }
  InsertText(OVString(typed), false, false, 0);
  return 0;
}

// Pressing or releasing Ctrl turns a Ctrl link under a resting pointer on or off, so its line is
// repainted without waiting for a mouse move.
bool OVEditCtrl::OnModifierKey(int key, UINT message) {
  if (key != VK_CONTROL || (message != WM_KEYDOWN && message != WM_KEYUP)) return false;
  OVPoint pointer = OVPoint::CursorPos();
  ScreenToClient(pointer);
  InvalidateLinesAt(pointer.x, pointer.y);
  return true;
}

// ---- Mouse ----

LRESULT OVEditCtrl::OnLButtonDown(int x, int y) {
  OVControlWnd::OnLButtonDown(x, y);
  if (ChildFromPoint(x, y, true, false, false) != nullptr) return 0;
  OVEditPosition position;
  PositionFromPoint(x, y, true, false, true, position);
  HandleLButtonDown(x, y, position);
  return 0;
}

bool OVEditCtrl::HandleLButtonDown(int x, int y, const OVEditPosition& position) {
  if (position.IsValid() && position.cell >= 0 && position.cell < layout.GetCellCount()) {
    const OVEditCell cell = layout.GetCell(position.cell);
    if ((cell.flags & kOVEditCellLink) != 0 || ((cell.flags & kOVEditCellCtrlLink) != 0 && CtrlDown())) {
      OVObjArray<OVEditTag> open;
      // A cell with a field position is looked up there, others at their own offset. The tags open
      // at that place in the token's text describe the link clicked.
      int offset = cell.fieldPos >= 0 ? cell.fieldPos : cell.offset;
      ovui::CollectOpenTags(tokens[position.token]->GetText(), offset, open);
      OnLinkClicked(x, y, position, open);
      return true;
    }
  }
  // The first hit test looked for a cell; this one looks for a place for the caret. A click on a
  // live link has returned by now, so it neither moves the caret nor starts a drag.
  OVEditPosition target;
  PositionFromPoint(x, y, true, true, false, target);
  if (editing) {
    MoveTo(target, IsKeyDown(VK_SHIFT));
    ClampPositions();
    Invalidate(false, nullptr, false);
  } else {
    Activate(&target, -1);
  }
  // The capture keeps mouse moves coming when the pointer leaves the window, until OnLButtonUp
  // ends the drag.
  dragging = true;
  SetCapture();
  return true;
}

void OVEditCtrl::TrackMouse(int x, int y) {
  if (dragging) {
    OVEditPosition target;
    // Only the caret follows the pointer; the anchor stays where the press left it, which makes
    // the selection.
    if (PositionFromPoint(x, y, true, true, false, target)) caret = target;
    EnsureVisible(caret);
    Invalidate(false, nullptr, false);
  }
  if (frameStyle == 2) {
    Invalidate(false, nullptr, false);
  } else {
    InvalidateLinesAt(x, y);
    // The line the pointer came from is repainted too, or its link would keep the hover colour.
    // lastMouse_ is therefore updated only afterwards.
    InvalidateLinesAt(lastMouse_.x, lastMouse_.y);
  }
  lastMouse_ = POINT{x, y};
  OVControlWnd::TrackMouse(x, y);
}

LRESULT OVEditCtrl::OnLButtonUp(int x, int y) {
  if (dragging) {
    // Cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it returns.
    dragging = false;
    ReleaseCapture();
  }
  return OVControlWnd::OnLButtonUp(x, y);
}

void OVEditCtrl::OnLButtonDblClk(int x, int y) {
  SelectWord();
  EnsureVisible(anchor);
  // The caret's end comes second, so it is the one in view when the word is wider than the field.
  EnsureVisible(caret);
  Invalidate(false, nullptr, false);
  OVControlWnd::OnLButtonDblClk(x, y);
}

void OVEditCtrl::OnTripleClick(int x, int y) {
  anchor = MakePosition(0, 0);
  caret = EndPosition();
  ClampPositions();
  Invalidate(false, nullptr, false);
  OVControlWnd::OnTripleClick(x, y);
}

LRESULT OVEditCtrl::OnMouseWheel(int delta, int x, int y) {
  OVScrollBar* bar = scrollBars_.GetVerticalBar();
  // A field with nothing to scroll leaves the wheel to the base class.
  if (bar != nullptr && multiLine && bar->IsNeeded(nullptr, true)) {
    bar->ScrollByWheel(delta);
    UpdateScrollBars();
    return 0;
  }
  return OVControlWnd::OnMouseWheel(delta, x, y);
}

bool OVEditCtrl::OnContextMenu(const OVWndRef&, int, int) {
  OVPoint pointer = OVPoint::CursorPos();
  ShowContextMenu(pointer.x, pointer.y);
  if (!editing) Activate(nullptr, 0);
  return true;
}

// ---- Focus and timers ----

LRESULT OVEditCtrl::OnSetFocus(const OVWndRef& lostFocus) {
  LRESULT result = OVControlWnd::OnSetFocus(lostFocus);
  // Activating a field that is already editing would first end that editing.
  if (!editing) Activate(nullptr, -1);
  UpdateSuggestions();
  return result;
}

LRESULT OVEditCtrl::OnKillFocus(const OVWndRef& getsFocus) {
  LRESULT result = OVControlWnd::OnKillFocus(getsFocus);
  if (suggestions != nullptr) suggestions->OnFocusLost();
  // Focus that goes to the control's own menu, drop-down, child windows or suggestions has not
  // really left, so the editing goes on and kFocusLeft is not fired.
  if (menuOpen || dropDownOpen) return result;
  if (getsFocus.IsSet() && (getsFocus.Get() == this || ContainsWindow(getsFocus))) return result;
  if (suggestions != nullptr && suggestions->HasFocus()) return result;
  if (editing) {
    EndDrag();
    HideCaret();
    // Cleared before the owner is called, so that its handlers find a field that is no longer
    // editing.
    editing = false;
    // The owner hears 22 and 20 first and may delete the control on hearing them.
    OVWndRef self(this);
    OnEditEnd();
    // self is tested before NotifyChanged is called on the control, and a false result skips the
    // repaint and the last event, which would use its members again.
    if (!self.IsSet() || !NotifyChanged(true, 1)) return result;
  }
  Invalidate(false, nullptr, false);
  FireEvent(kFocusLeft, false, 0);
  return result;
}

LRESULT OVEditCtrl::OnTimer(UINT_PTR id) {
  if (id == kChangeTimer) {
    FlushPendingChange();
    return 0;
  }
  if (id == kBlinkTimer) {
    ++blinkPhase;
    // Only the caret's rectangle is repainted; OnDraw shows the caret in even phases and leaves it
    // out in odd ones.
    if (!::IsRectEmpty(&caretRect)) Invalidate(false, &caretRect, false);
    return 0;
  }
  return OVControlWnd::OnTimer(id);
}
