// OVFormDialog: the form built inside WM_CREATE and the size it gives the dialog.

#include "ui/framework/dialogs/OVFormDialog.h"

void OVFormDialog::Initialize() {
  OVDialogWnd::Initialize();
  OVFormScope form(this, GetFormWidth(), false);
  BuildForm(form);
}

SIZE OVFormDialog::GetPreferredSize(const OVSizeQuery&) { return GetMeasuredSize(); }

int OVFormDialog::GetFormWidth() { return kDefaultFormWidth; }
