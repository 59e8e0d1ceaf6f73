#pragma once
// CCredentialsDlg: the small modal form that asks for a user name and a password. Its
// options add a "Verify password:" row and a "Save password" check box, hide the
// user-name row, let an empty password through, or accept only one known password.
// The store sign-in sets the title, the prompt, the error of the last attempt and the
// user name and keeps every other default: the user-name and password rows, a password
// required. OK tests the fields (see OnOK) and ends the run with 1 only when they pass;
// Cancel and closing end it with 2 and test nothing.
//
// The dialog stays in front of the program's other windows while it settles: the store's
// sign-in opens it just as the progress box of a check for new downloads appears, a
// window of another thread that takes the activation when it is shown, whether before or
// after the dialog.
//
// The password and verify fields are edit controls in password mode: their text is
// never painted, measured or copied in the clear, and the dialog never logs it. The
// fields are the control layer's, made through the control factory and driven through
// the entry-field operations that layer connects (composite/OVFieldHooks.h).
//
// CCredentialsPrompt is what signs a person in to the store: it runs this dialog.
//
// Threading: the thread that runs the dialog owns it; the store's sign-in may run it on
// a download worker (modally there, with no owner window).

#include "core/OVString.h"
#include "downloader/store/CStoreSession.h"
#include "ui/framework/dialogs/OVFormDialog.h"

class OVCheckbox;
class OVControlWnd;
class OVEditCtrl;
class OVStatic;

class CCredentialsDlg : public OVFormDialog {
 public:
  static constexpr int kFormWidth = 300;
  static constexpr int kNoHelpTopic = -1;
  // The skin colour of the error line.
  static constexpr int kErrorColour = 37;
  static constexpr UINT_PTR kFrontTimer = 0x4644;
  static constexpr UINT kFrontTimerMs = 100;
  static constexpr UINT kFrontWatchMs = 3000;

  // The defaults: the localised prompt "Please enter your credentials below." and title
  // "Password"; the user-name row shown, a password required, nothing else.
  CCredentialsDlg();
  ~CCredentialsDlg() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // ---- Set-up (before the run) ----
  void SetTitle(const OVString& title) { title_ = title; }
  void SetPrompt(const OVString& prompt) { prompt_ = prompt; }
  // Shown under the prompt in the error colour when not empty.
  void SetErrorText(const OVString& text) { errorText_ = text; }
  // The user-name field's first text.
  void SetUserName(const OVString& userName) { userName_ = userName; }
  // The password and verify fields' first text.
  void SetPassword(const OVString& password) { password_ = password; }
  void SetShowUserName(bool show) { showUserName_ = show; }
  void SetShowVerify(bool show) { showVerify_ = show; }
  void SetShowSavePassword(bool show) { showSavePassword_ = show; }
  void SetPasswordRequired(bool required) { passwordRequired_ = required; }
  // The check box's first state.
  void SetSavePassword(bool save) { savePassword_ = save; }
  // -1: no Help button.
  void SetHelpTopic(int topic) { helpTopic_ = topic; }
  // With enable, OK accepts only that password (exact comparison).
  void SetExpectedPassword(bool enable, const OVString& password);

  // ---- Results (after the run; OK's reads keep their values even when a test fails) ----
  OVString GetUserName() const;
  OVString GetPassword() const;
  bool GetSavePassword() const { return savePassword_; }

  // The fields and labels; empty when not made.
  const OVWndRefT<OVStatic>& GetPromptLabel() const { return promptLabel_; }
  const OVWndRefT<OVStatic>& GetErrorLabel() const { return errorLabel_; }
  const OVWndRefT<OVEditCtrl>& GetUserNameField() const { return userNameField_; }
  const OVWndRefT<OVEditCtrl>& GetPasswordField() const { return passwordField_; }
  const OVWndRefT<OVEditCtrl>& GetVerifyField() const { return verifyField_; }
  const OVWndRefT<OVCheckbox>& GetSavePasswordBox() const { return savePasswordBox_; }

  // ---- Dialog ----
  // Builds the dialog and starts watching the front (kFrontTimer).
  void Initialize() override;
  // kFrontTimer: for its first kFrontWatchMs the dialog takes the front back, with the
  // focus in its field (OnActivate), from any window of this program it does not own (never
  // from another program's), also from one that came above it without the activation.
  // Other timers go to the base.
  LRESULT OnTimer(UINT_PTR id) override;
  // Losing the activation takes the focus from the field that had it. Active again, by
  // taking the front back or in any other way, the dialog gives the focus back to that
  // field (to the first field when none had it), so that typing goes on where it was.
  LRESULT OnActivate(int state, const OVWndRef& other, bool minimised) override;
  // The title.
  OVString GetCaption() override;
  // When a help topic is set.
  bool HasHelpButton() override;
  // Reads the fields, then tests, in order: a required password is there, the verify
  // field matches, a shown user name is there, the expected password matches. The
  // first failing test shows its message ("Information") and puts the focus into the
  // field to correct, and the dialog stays open; otherwise it ends with 1.
  void OnOK() override;
  // Opens the help topic.
  void OnHelp() override;
  // The rows from the top: prompt, error line (only with an error text), "Username:",
  // "Password:", "Verify password:" and "Save password" as the options ask; the focus
  // in the user-name field when shown, else in the password field.
  void BuildForm(OVFormScope& form) override;
  int GetFormWidth() override { return kFormWidth; }

 private:
  // Refuses with the localised message and moves the focus to field.
  void Refuse(const wchar_t* message, const OVWndRef& field);
  // The front and the focus back from a window of this program the dialog does not own,
  // whether that window took the activation or only came above the dialog.
  void TakeFront();
  // The field that gets the focus first: the user name's when shown, else the password's.
  OVControlWnd* FirstField() const;
  // Unless a field has the focus: the focus into the field that had it when the dialog
  // last lost the activation, else into the first field.
  void RestoreFieldFocus();

  OVWndRefT<OVStatic> promptLabel_;
  OVWndRefT<OVStatic> errorLabel_;
  OVWndRefT<OVEditCtrl> userNameField_;
  OVWndRefT<OVEditCtrl> passwordField_;
  OVWndRefT<OVEditCtrl> verifyField_;
  OVWndRefT<OVCheckbox> savePasswordBox_;
  OVString prompt_;
  OVString errorText_;
  bool showUserName_ = true;
  bool showSavePassword_ = false;
  bool showVerify_ = false;
  bool passwordRequired_ = true;
  OVString title_;
  int helpTopic_ = kNoHelpTopic;
  OVString userName_;
  OVString password_;
  bool savePassword_ = false;
  OVString expectedPassword_;
  bool checkExpectedPassword_ = false;
  UINT frontWatchedMs_ = 0;
  OVWndRef lastFocusField_;
};

// Signs a person in to the store through the credentials dialog, run modally on the
// calling thread: over the active window of that thread, if any (the framework finds
// the owner), else with none.
class CCredentialsPrompt : public CStoreCredentialsPrompt {
 public:
  bool AskForCredentials(const OVString& title, const OVString& prompt, const OVString& errorText,
                         OVString& userName, OVString& password) override;
};
