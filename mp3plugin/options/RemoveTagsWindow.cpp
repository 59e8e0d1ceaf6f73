// The remove-tags window: its form and its answer.

#include "mp3plugin/options/RemoveTagsWindow.h"

#include "system/modules/OVBridges.h"
#include "ui/controls/factory/OVControlsSetup.h"

RemoveTagsWindow::RemoveTagsWindow() = default;

RemoveTagsWindow::~RemoveTagsWindow() = default;

OVString RemoveTagsWindow::GetCaption() { return GetLocalizedString(L"Remove Tags"); }

void RemoveTagsWindow::BuildForm(OVFormScope& form) {
  OVWndRef label = CreateLabel(GetLocalizedString(L"Remove tags mode: "));
  modeList_ = CreateNativeComboBox(true);
  if (OVWnd* list = modeList_.Get()) {
    // The entries' order is the mode Control code 0 takes.
    for (const wchar_t* entry : {L"All Tags", L"ID3v1 Only", L"ID3v2 Only"}) {
      const OVString text = GetLocalizedString(entry);
      list->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetText()));
    }
    list->SendMessage(CB_SETCURSEL, 0, 0);
  }
  PlaceLabelledRow(label, modeList_, &form, -1, 0);
  if (OVWnd* list = modeList_.Get()) list->SetFocus();
}

void RemoveTagsWindow::OnOK() {
  OVWnd* list = modeList_.Get();
  const LRESULT selection = list != nullptr ? list->SendMessage(CB_GETCURSEL, 0, 0) : CB_ERR;
  chosenMode_ = selection == CB_ERR ? -1 : static_cast<int>(selection);
  OVFormDialog::OnOK();
}

int AskRemoveTagsMode() {
  // The buttons and the label are the controls layer's; a host of the plug-in has not
  // connected them in the plug-in's own copy of the framework.
  static const bool connected = [] {
    ovui::ConnectControls();
    return true;
  }();
  (void)connected;
  RemoveTagsWindow window;
  return window.DoModal(OVWndRef(), 0, 0) == 1 ? window.GetChosenMode() : -1;
}
