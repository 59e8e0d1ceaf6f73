// The credentials dialog: its form, the tests of OK, and the store's sign-in prompt.

#include "downloader/dialogs/CCredentialsDlg.h"

#include <cstring>

#include "system/dialogs/OVMessageBox.h"
#include "system/help/OVHelp.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

OVString FieldText(const OVWndRef& field) {
  OVWnd* window = field.Get();
  return window != nullptr ? window->GetText() : OVString();
}

OVString Copy(const OVString& text) {
  OVString copy;
  copy.FromStringUnshared(text, true);
  return copy;
}

// True while a shown window of this program lies above the dialog and is not one of the
// dialog's own boxes. Always-on-top windows (tooltips among them) stay above whatever the
// dialog does, so they do not count.
bool ProgramWindowAbove(HWND own) {
  for (HWND above = ::GetWindow(own, GW_HWNDPREV); above != nullptr; above = ::GetWindow(above, GW_HWNDPREV)) {
    if (!::IsWindowVisible(above) || (::GetWindowLongW(above, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) continue;
    DWORD process = 0;
    ::GetWindowThreadProcessId(above, &process);
    if (process == ::GetCurrentProcessId() && ::GetWindow(above, GW_OWNER) != own) return true;
  }
  return false;
}

}  // namespace

CCredentialsDlg::CCredentialsDlg()
    : prompt_(GetLocalizedString(L"Please enter your credentials below.")), title_(GetLocalizedString(L"Password")) {}

CCredentialsDlg::~CCredentialsDlg() = default;

const char* CCredentialsDlg::GetClassName() const { return "CCredentialsDlg"; }

bool CCredentialsDlg::IsKindOf(const char* className) const {
  return std::strcmp(className, "CCredentialsDlg") == 0 || OVFormDialog::IsKindOf(className);
}

void CCredentialsDlg::SetExpectedPassword(bool enable, const OVString& password) {
  checkExpectedPassword_ = enable;
  expectedPassword_ = password;
}

OVString CCredentialsDlg::GetUserName() const { return Copy(userName_); }

OVString CCredentialsDlg::GetPassword() const { return Copy(password_); }

void CCredentialsDlg::Initialize() {
  OVFormDialog::Initialize();
  frontWatchedMs_ = 0;
  SetTimer(kFrontTimer, kFrontTimerMs);
}

LRESULT CCredentialsDlg::OnTimer(UINT_PTR id) {
  if (id != kFrontTimer) return OVFormDialog::OnTimer(id);
  frontWatchedMs_ += kFrontTimerMs;
  if (frontWatchedMs_ >= kFrontWatchMs) KillTimer(kFrontTimer);
  TakeFront();
  return 0;
}

void CCredentialsDlg::TakeFront() {
  const HWND own = GetHwnd();
  const HWND front = ::GetForegroundWindow();
  if (own == nullptr || !::IsWindowVisible(own) || !::IsWindowEnabled(own)) return;
  if (front == own) {
    // Active already. A window that another thread of this program shows (the check's
    // progress box) can still come above the dialog without taking the activation, and
    // cover its fields while the person types into them.
    if (!ProgramWindowAbove(own)) return;
  } else if (front != nullptr) {
    // The person went to another program, or to a box this dialog opened: theirs.
    DWORD process = 0;
    ::GetWindowThreadProcessId(front, &process);
    if (process != ::GetCurrentProcessId() || ::GetWindow(front, GW_OWNER) == own) return;
  }
  ForceForegroundWindow(OVWndRef(this));
  RestoreFieldFocus();
}

LRESULT CCredentialsDlg::OnActivate(int state, const OVWndRef& other, bool minimised) {
  // The field's WM_KILLFOCUS follows this message: it still has the focus here.
  if (state == WA_INACTIVE) {
    if (OVWnd* field = GetFocusChild(true)) lastFocusField_.Set(field);
  }
  const LRESULT result = OVFormDialog::OnActivate(state, other, minimised);
  if (state != WA_INACTIVE && !minimised) RestoreFieldFocus();
  return result;
}

void CCredentialsDlg::RestoreFieldFocus() {
  if (GetFocusChild(true) != nullptr) return;
  OVWnd* last = lastFocusField_.Get();
  OVControlWnd* field = last != nullptr && last->IsKindOf("OVControlWnd") && last->IsEnabled(false)
                            ? ovui::ControlOf(lastFocusField_)
                            : FirstField();
  if (field != nullptr) field->SetFocus();
}

OVControlWnd* CCredentialsDlg::FirstField() const {
  return ovui::ControlOf(showUserName_ ? userNameField_ : passwordField_);
}

OVString CCredentialsDlg::GetCaption() { return title_; }

bool CCredentialsDlg::HasHelpButton() { return helpTopic_ != kNoHelpTopic; }

void CCredentialsDlg::OnHelp() { ShowHelpTopic(helpTopic_); }

void CCredentialsDlg::BuildForm(OVFormScope& form) {
  // Every row first, so that the captions share one alignment column.
  promptLabel_ = CreateLabel(prompt_);
  if (promptLabel_.IsSet()) promptLabel_->SetLabelStyle(promptLabel_->GetLabelStyle() | OVStatic::kWrap);
  if (!errorText_.IsEmpty()) {
    // The store's own words: a plain label (never a link), wrapped to the form.
    errorLabel_ = CreateLabel(errorText_);
    if (errorLabel_.IsSet()) {
      errorLabel_->SetLabelStyle(errorLabel_->GetLabelStyle() | OVStatic::kWrap);
      errorLabel_->SetColors(GetSkinColor(kErrorColour, nullptr), static_cast<COLORREF>(-1),
                             static_cast<COLORREF>(-1));
    }
  }
  if (showUserName_) {
    userNameField_ = AddLabeledEdit(CreateEdit(userName_), GetLocalizedString(L"Username:"), kOVDependentLeftInColumn);
  }
  // A password field is masked before it holds any text.
  auto makePasswordField = [this](const wchar_t* caption) {
    OVWndRefT<OVEditCtrl> field = CreateEdit(OVString());
    ovui::SetEditPassword(ovui::ControlOf(field), true);
    if (field.IsSet() && !password_.IsEmpty()) ovui::ControlOf(field)->SetText(password_.GetText());
    return AddLabeledEdit(field, GetLocalizedString(caption), kOVDependentLeftInColumn);
  };
  passwordField_ = makePasswordField(L"Password:");
  if (showVerify_) verifyField_ = makePasswordField(L"Verify password:");
  if (showSavePassword_) {
    // An empty caption keeps the box in line with the fields.
    savePasswordBox_ = AddLabeledCheckbox(CreateCheckbox(GetLocalizedString(L"Save password"), savePassword_),
                                          OVString(), kOVDependentLeftInColumn);
  }
  ResolveChildDependencies();

  const OVWndRef* rows[] = {&promptLabel_,   &errorLabel_,  &userNameField_,
                            &passwordField_, &verifyField_, &savePasswordBox_};
  for (const OVWndRef* row : rows) {
    if (row->IsSet()) PlaceChildTop(*row, &form, -1, 0);
  }

  if (OVControlWnd* first = FirstField()) first->SetFocus();
}

void CCredentialsDlg::Refuse(const wchar_t* message, const OVWndRef& field) {
  ShowMessageBox(GetLocalizedString(message).GetText(), GetLocalizedString(L"Information").GetText());
  if (OVControlWnd* control = ovui::ControlOf(field)) control->SetFocus();
}

void CCredentialsDlg::OnOK() {
  if (showUserName_) userName_ = FieldText(userNameField_);
  password_ = FieldText(passwordField_);
  if (showSavePassword_ && savePasswordBox_.IsSet()) savePassword_ = savePasswordBox_->GetCheck() == OVCheckbox::kChecked;

  if (password_.IsEmpty() && passwordRequired_) {
    Refuse(L"Please enter a password.", passwordField_);
  } else if (showVerify_ && password_ != FieldText(verifyField_)) {
    Refuse(L"The passwords you entered were not identical. Please re-enter.", passwordField_);
  } else if (showUserName_ && userName_.IsEmpty()) {
    Refuse(L"Please enter a username.", userNameField_);
  } else if (checkExpectedPassword_ && password_ != expectedPassword_) {
    Refuse(L"The password you entered is not valid. Please re-enter.", passwordField_);
  } else {
    OVFormDialog::OnOK();
  }
}

bool CCredentialsPrompt::AskForCredentials(const OVString& title, const OVString& prompt, const OVString& errorText,
                                           OVString& userName, OVString& password) {
  CCredentialsDlg dialog;
  dialog.SetTitle(title);
  dialog.SetPrompt(prompt);
  dialog.SetErrorText(errorText);
  dialog.SetUserName(userName);
  dialog.SetPassword(password);
  if (dialog.DoModal(OVWndRef(), 0, 0) != 1) return false;
  userName = dialog.GetUserName();
  password = dialog.GetPassword();
  return true;
}
