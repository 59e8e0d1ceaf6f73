// OVComboBox: the drop-down's run, keys, the mouse, painting, sizes and focus.

#include <algorithm>

#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/framework/frames/OVControlFrames.h"

namespace {

// The wheel delta as a signed number of 120ths of a notch (the framework passes the
// message's high word unsigned).
int SignedWheelDelta(int delta) { return static_cast<short>(delta & 0xFFFF); }

}  // namespace

// ---- The drop-down's run ----

bool OVComboBox::DropDown(bool open, int key) {
  if (!open) {
    if (!dropDownOpen) return false;
    if (dropDown_ != nullptr) dropDown_->Close();
    Invalidate(false, nullptr, false);
    return true;
  }
  if (dropDownOpen) return false;
  OVWndDestroyWatch watch(this);
  const OVString oldText = GetSelectionText();
  SetFocus();
  if (watch.IsDestroyed()) return false;
  HideSuggestionPopup();
  dropDownOpen = true;
  Invalidate(false, nullptr, false);
  FireEvent(kDropDownOpening, false, 0);
  if (watch.IsDestroyed()) return false;
  if (dropDown_ != nullptr) {
    bool cancelled = false;
    dropDown_->Show(key, GetWindowRect(), &cancelled);
    // The combo box or its window went away while the drop-down ran.
    if (cancelled) return false;
  }
  if (watch.IsDestroyed() || !IsWindow()) return false;

  // The new text fires the edit part's events, whose owner may remove the combo box.
  UpdateTextFromSelection();
  if (watch.IsDestroyed()) return false;
  bool fire1000 = (key & 0xFF) != 0;
  if (GetSelectionText() != oldText) {
    FireEvent(kDropDownChanged, false, 0);
    if (watch.IsDestroyed()) return false;
    HideSuggestionPopup();
    if (dropDownList_) fire1000 = true;
  }
  closeWatch_.Restart();
  dropDownOpen = false;
  Invalidate(false, nullptr, false);

  // The popup held the keyboard focus. When it went back to this control's own window
  // (or nowhere), the control takes it again; when the user moved it to another window
  // meanwhile, the control hears of the loss it did not act on while the list was open.
  OVWndRef focus = OVWnd::GetFocusWindow();
  OVWndRef host = GetHost(true);
  if (focus.IsSet() && focus.Get() != host.Get() && !HasFocus(true)) {
    OnKillFocus(focus);
  } else {
    SetFocus();
  }
  if (watch.IsDestroyed() || !IsWindow()) return false;
  if (!dropDownList_) {
    ResetToEnd();
    Activate(nullptr, 0);
    if (watch.IsDestroyed()) return false;
  }
  FireEvent(kDropDownClosed, false, 0);
  if (watch.IsDestroyed()) return false;
  if (fire1000) FireEvent(kCommit, false, 0);
  return true;
}

bool OVComboBox::ToggleDropDown() {
  if (dropDownOpen) {
    DropDown(false, -1);
    return true;
  }
  if (closeWatch_.GetElapsedMs(false) < kReopenGuardMs) return true;
  DropDown(true, -1);
  return true;
}

bool OVComboBox::OnDropDownButton() { return ToggleDropDown(); }

void OVComboBox::HideSuggestionPopup() {
  // Also when nothing shows yet: a search still running would open the popup with its
  // results over the open list, or under the combo box once its text was chosen.
  if (suggestions != nullptr) suggestions->Hide();
}

// ---- Keys ----

bool OVComboBox::HandleKey(int key, bool ctrl, bool shift) {
  if (suggestions != nullptr && suggestions->HandleKey(key)) return true;
  if (dropDownList_) {
    if (key == VK_RETURN || key == VK_DOWN || key == VK_RIGHT) {
      DropDown(true, -1);
      return true;
    }
    // A letter opens the list and is typed again there (type-ahead); with Ctrl it is a
    // shortcut, not a letter.
    if (key >= 'A' && key <= 'Z' && !ctrl) {
      DropDown(true, key);
      return true;
    }
  } else if (key == VK_DOWN) {
    DropDown(true, -1);
    return true;
  }
  return OVEditCtrl::HandleKey(key, ctrl, shift);
}

bool OVComboBox::WantsKey(int virtualKey) {
  return OVEditCtrl::WantsKey(virtualKey) || (virtualKey == VK_RETURN && dropDownOpen);
}

void OVComboBox::ShowContextMenu(int x, int y) {
  if (!dropDownList_) OVEditCtrl::ShowContextMenu(x, y);
}

// ---- Mouse ----

bool OVComboBox::HandleLButtonDown(int x, int y, const OVEditPosition& position) {
  if (!dropDownList_) return OVEditCtrl::HandleLButtonDown(x, y, position);
  ToggleDropDown();
  return true;
}

LRESULT OVComboBox::OnMouseWheel(int delta, int, int) {
  const int notches = SignedWheelDelta(delta);
  if (dropDownList_) {
    const int count = GetItemCount();
    if (count == 0 || notches == 0) return 0;
    const int index = GetSelectedIndex();
    // Turned towards the user: the next item. No wrap at either end.
    const int next = index < 0 ? 0 : std::clamp(index + (notches < 0 ? 1 : -1), 0, count - 1);
    if (next != index) SelectIndex(next);
    return 0;
  }
  if (dropDownOpen) {
    if (dropDown_ != nullptr) dropDown_->OnWheel(notches);
    return 0;
  }
  DropDown(true, -1);
  return 0;
}

void OVComboBox::OnMouseEnter() {
  OVEditCtrl::OnMouseEnter();
  Invalidate(false, nullptr, false);
}

void OVComboBox::OnMouseLeave() {
  OVEditCtrl::OnMouseLeave();
  Invalidate(false, nullptr, false);
}

// ---- Look, sizes, focus ----

bool OVComboBox::IsHot() { return IsMouseInside() || HasFocus(true); }

void OVComboBox::UpdateVisualState(int x, int y) {
  OVWnd* button = dropDownButton.IsSet() ? dropDownButton.Get() : nullptr;
  if (button != nullptr && button->IsKindOf("OVButton")) {
    auto* dropButton = static_cast<OVButton*>(button);
    const bool enabled = IsEnabled(false);
    if (dropButton->IsEnabled(false) != enabled) dropButton->Enable(enabled);
    dropButton->SetForcedPressed(dropDownOpen);
    dropButton->SetForcedHot(IsHot());
  }
  OVEditCtrl::UpdateVisualState(x, y);
}

bool OVComboBox::PaintFrame(OVCanvas* canvas, const RECT& rect, bool content) {
  if (noFrame || canvas == nullptr) return OVEditCtrl::PaintFrame(canvas, rect, content);
  const bool enabled = IsEnabled();
  const bool hot = IsHot();
  if (dropDownList_) {
    const bool textFlag = dropDown_ != nullptr && dropDown_->GetTextFlag();
    // Drawn with the frame, so the edit control paints no text cells; without a skin
    // nothing is drawn, and the edit control's own text shows instead.
    if (ovui::DrawEditFrame(canvas, rect, OVEditCore::GetText(false, 0), true, enabled, dropDownOpen, hot, false,
                            textFlag, false)) {
      return false;
    }
    return true;
  }
  ovui::DrawEditFrame(canvas, rect, OVString(), true, enabled, dropDownOpen, hot, false, false, false);
  return true;
}

SIZE OVComboBox::GetPreferredSize(const OVSizeQuery& query) {
  if ((query.wanted & 1) != 0) return OVEditCtrl::GetPreferredSize(query);
  if (dropDown_ == nullptr) return SIZE{-1, -1};
  return dropDown_->GetPreferredSize(query);
}

bool OVComboBox::HasFocus(bool deep) {
  if (deep && dropDown_ != nullptr && dropDown_->IsPopupFocused()) return true;
  return OVEditCtrl::HasFocus(deep);
}

void OVComboBox::KillAllTimers() {
  if (dropDown_ != nullptr) dropDown_->Close();
  OVEditCtrl::KillAllTimers();
}
