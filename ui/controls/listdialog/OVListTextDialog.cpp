// The list dialog's text editor window.

#include "ui/controls/listdialog/OVListTextDialog.h"

#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/framework/layout/OVRect.h"

// Carries one text through a modal run: RunModal stores it, Initialize puts it into the edit field
// and OnOK copies the field back into text_, so after Cancel text_ still holds what the caller
// passed.
OVListTextDialog::~OVListTextDialog() { edit_.Reset(); }

OVEditCtrl* OVListTextDialog::GetEdit() { return static_cast<OVEditCtrl*>(edit_.Get()); }

int OVListTextDialog::RunModal(const OVWndRef& owner, const OVString& text, const OVString& title) {
  text_ = text;
  title_ = title;
  // Cleared for every run, so that the first layout of the new window gives its field the focus
  // again.
  focused_ = false;
  return DoModal(owner, kDefaultWidth, kDefaultHeight);
}

void OVListTextDialog::Initialize() {
  OVDialogWnd::Initialize();
  auto* edit = new OVEditCtrl();
  edit->multiLine = true;
  edit->readOnly = 0;
  edit->Create(OVWndRef(this), kEditId);
  AddChild(OVWndRef(edit), true);
  edit->OVEditCore::SetText(text_, 0, 0);
  edit_.Set(edit);
}

void OVListTextDialog::OnLayout(OVRect* layout) {
  OVDialogWnd::OnLayout(layout);
  OVEditCtrl* edit = GetEdit();
  if (edit == nullptr) return;
  PlaceChildFill(edit_, layout);
  if (!focused_) {
    focused_ = true;
    edit->SetFocus();
  }
}

void OVListTextDialog::OnOK() {
  // Taken before the base class ends the dialog, while the field can still be read.
  if (OVEditCtrl* edit = GetEdit()) text_ = edit->GetText();
  OVDialogWnd::OnOK();
}
