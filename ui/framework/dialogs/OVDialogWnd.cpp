// OVDialogWnd: the standard buttons, their captions and layout, the band control and
// the ends of the modal run.

#include "ui/framework/dialogs/OVDialogWnd.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/windowless/OVControlWnd.h"

OVDialogWnd::OVDialogWnd() = default;

OVDialogWnd::~OVDialogWnd() = default;

// The button starts with an empty caption, which UpdateButtonCaptions fills in later. The handlers
// passed in are virtual, so a click reaches a derived dialog's override. When ControlOf yields no
// control, nothing is bound.
OVWndRefT<OVButton> OVDialogWnd::MakeButton(void (OVDialogWnd::*handler)()) {
  OVWndRefT<OVButton> button = CreateButton(OVString());
  if (OVControlWnd* control = ovui::ControlOf(button)) control->BindCommand<OVDialogWnd>(this, kClickEvent, handler);
  return button;
}

// The Has... operations are asked here, once the popup part is set up, and their answers decide
// which references get filled. A later change of an answer makes or removes no button. The
// captions come after all the buttons, since an empty reference is skipped, and the focus goes to
// OK last.
void OVDialogWnd::Initialize() {
  OVPopupWnd::Initialize();
  okButton_ = MakeButton(&OVDialogWnd::OnOKClicked);
  if (OVControlWnd* ok = ovui::ControlOf(okButton_)) ok->SetDlgCtrlID(IDOK);
  if (HasCancelButton()) {
    cancelButton_ = MakeButton(&OVDialogWnd::OnCancelClicked);
    if (OVControlWnd* cancel = ovui::ControlOf(cancelButton_)) cancel->SetDlgCtrlID(IDCANCEL);
  }
  if (HasApplyButton()) applyButton_ = MakeButton(&OVDialogWnd::OnApplyClicked);
  if (HasHelpButton()) helpButton_ = MakeButton(&OVDialogWnd::OnHelpClicked);
  if (HasLeftButton()) leftButton_ = MakeButton(&OVDialogWnd::OnLeftClicked);
  if (HasButtonBand()) separator_ = CreateEmptyStatic();
  UpdateButtonCaptions();
  if (OVControlWnd* ok = ovui::ControlOf(okButton_)) ok->SetFocus();
}

// A stored text wins even if it is empty; only a missing entry falls back to the translated
// standard text.
OVString OVDialogWnd::CaptionFor(int id, const wchar_t* standard) const {
  OVString text;
  if (buttonTexts_.Lookup(id, text)) return text;
  return GetLocalizedString(standard);
}

void OVDialogWnd::UpdateButtonCaptions() {
  struct Caption {
    const OVWndRef* button;
    int id;
    const wchar_t* standard;
  } captions[] = {
      {&okButton_, kOKButton, doneMode_ ? L"Done" : L"OK"},
      {&cancelButton_, kCancelButton, L"Cancel"},
      {&applyButton_, kApplyButton, L"Apply"},
      {&helpButton_, kHelpButton, L"Help"},
      {&leftButton_, kLeftButton, L"Left"},
  };
  // Buttons that were not made have empty references and are passed over, so this may also run
  // before creation.
  for (const Caption& caption : captions) {
    if (OVWnd* button = caption.button->Get()) button->SetText(CaptionFor(caption.id, caption.standard).GetText());
  }
}

void OVDialogWnd::SetButtonText(int id, const OVString& text) {
  buttonTexts_.Set(id, text, true);
  UpdateButtonCaptions();
}

void OVDialogWnd::SetBandControl(const OVWndRef& window, bool relayout) {
  // The same control, or empty again while there is none, returns before the relayout, even if
  // relayout is true.
  if (IsSameWindow(window, bandControl_) && window.IsSet() == bandControl_.IsSet()) return;
  // The old control is handed back before the new one is taken in, because both steps use the same
  // three band members.
  if (OVWnd* old = bandControl_.Get()) {
    // Only a child record that this method added is removed; a control that was already a child
    // keeps its record.
    if (bandAdded_) {
      int index = IndexOfChild(bandControl_);
      // Not owned: the record goes, the control lives on with its old parent.
      if (index != -1) RemoveChildAt(index);
    }
    old->SetParent(bandPreviousParent_);
  }
  bandControl_ = OVWndRef();
  bandPreviousParent_ = OVWndRef();
  bandAdded_ = false;
  if (OVWnd* band = window.Get()) {
    bandControl_ = window;
    // The old parent has to be read before SetParent replaces it.
    bandPreviousParent_ = band->GetParent();
    band->SetParent(OVWndRef(this));
    // A windowless control is painted and gets its input only from the child list.
    if (band->GetHwnd() == nullptr && !ContainsChild(bandControl_)) {
      bandAdded_ = AddChild(bandControl_, false);
    }
  }
  // Without relayout the buttons and the band keep their present places until the next layout.
  if (relayout) Relayout(false);
}

void OVDialogWnd::EndOK(bool post) {
  if (post) {
    ::PostMessageW(GetHwnd(), kEndOKMessage, 0, 0);
  } else {
    OnOK();
  }
}

void OVDialogWnd::EndCancel(bool post) {
  if (post) {
    ::PostMessageW(GetHwnd(), kEndCancelMessage, 0, 0);
  } else {
    OnCancel();
  }
}

// With a gap unit of 8 and a control height of 23, the dialog adds 8 + 10 + 23 = 41 px to the
// popup's height, or 31 without the separator. The width is left as the popup gives it.
SIZE OVDialogWnd::CalcWindowSize(int clientWidth, int clientHeight, bool pad) {
  SIZE size = OVPopupWnd::CalcWindowSize(clientWidth, clientHeight, pad);
  size.cy += kGapUnit;
  if (HasButtonBand()) size.cy += kGapUnit + 2;
  size.cy += GetWindowFrameSkinMetric();
  return size;
}

LRESULT OVDialogWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // A posted end arrives here on the dialog's own thread and runs the virtual operation, so an
    // override applies to it just as to a click.
    case kEndOKMessage:
      OnOK();
      return 1;
    case kEndCancelMessage:
      OnCancel();
      return 1;
    default:
      return OVPopupWnd::WindowProc(message, wParam, lParam);
  }
}

void OVDialogWnd::OnEnterKey() { OnOK(); }
void OVDialogWnd::OnEscapeKey() { OnCancel(); }

bool OVDialogWnd::HasCancelButton() { return !doneMode_; }
bool OVDialogWnd::HasApplyButton() { return false; }
bool OVDialogWnd::HasHelpButton() { return false; }
bool OVDialogWnd::HasLeftButton() { return false; }
bool OVDialogWnd::HasButtonBand() { return true; }

// Enter, the OK button and the posted message all end up here. An override that does not call this
// version or EndModal leaves the modal run going.
void OVDialogWnd::OnOK() { EndModal(1, false); }
void OVDialogWnd::OnCancel() { EndModal(2, false); }
void OVDialogWnd::OnApply() {}
void OVDialogWnd::OnHelp() {}
void OVDialogWnd::OnLeftButton() {}

void OVDialogWnd::OnOKClicked() { OnOK(); }
void OVDialogWnd::OnCancelClicked() { OnCancel(); }
void OVDialogWnd::OnApplyClicked() { OnApply(); }
void OVDialogWnd::OnHelpClicked() { OnHelp(); }
void OVDialogWnd::OnLeftClicked() { OnLeftButton(); }

LRESULT OVDialogWnd::OnClose() {
  if (doneMode_) {
    OnOK();
  } else {
    OnCancel();
  }
  // The popup's own close handling is not called, so OnOK or OnCancel decides whether the dialog
  // goes.
  return 0;
}

void OVDialogWnd::OnLayout(OVRect* layout) {
  OVPopupWnd::OnLayout(layout);
  layout->DeflateAll(kGapUnit);
  SIZE buttonSize{0, 0};
  // Apply and the left button are not measured here: Apply takes the common width, and the left
  // button gets its own width in LayoutButtons.
  for (const OVWndRef* button : {&okButton_, &cancelButton_, &helpButton_}) {
    if (!button->IsSet()) continue;
    buttonSize.cx = std::max<LONG>(buttonSize.cx, MeasureWidth(*button));
    buttonSize.cy = std::max<LONG>(buttonSize.cy, MeasureHeight(*button, kOVNoWidthLimit));
  }
  OVRect band = layout->TakeBottom(buttonSize.cy, kGapUnit, true);
  if (bandControl_.IsSet()) {
    // The band control gets the full width, but its height still comes from the measured buttons,
    // not from the control itself.
    PlaceChild(bandControl_, band.GetRect(true), true);
    for (const OVWndRef* button : {&okButton_, &cancelButton_, &applyButton_, &helpButton_, &leftButton_}) {
      if (OVWnd* window = button->Get()) window->Show(SW_HIDE);
    }
  } else {
    LayoutButtons(&band, buttonSize);
  }
  if (HasButtonBand() && separator_.IsSet()) {
    RECT line = layout->PlaceBottom(2, -1, kGapUnit, false, true, true);
    PlaceChild(separator_, line, false);
  }
}

void OVDialogWnd::LayoutButtons(OVRect* band, SIZE buttonSize) {
  // Each placement uses up the right end of the band, so this order fixes the buttons' places. In
  // a 400 px client area with 75 px buttons, Cancel gets 317 to 392 and OK, placed last, 234 to
  // 309.
  for (const OVWndRef* button : {&helpButton_, &applyButton_, &cancelButton_}) {
    if (!button->IsSet()) continue;
    PlaceChild(*button, band->PlaceRight(buttonSize.cx, -1, kGapUnit, false, true, true), false);
  }
  if (leftButton_.IsSet()) {
    PlaceChild(leftButton_, band->PlaceLeft(MeasureWidth(leftButton_), -1, kGapUnit, false, true, true), false);
  }
  if (okButton_.IsSet()) {
    PlaceChild(okButton_, band->PlaceRight(buttonSize.cx, -1, kGapUnit, false, true, true), false);
  }
}
