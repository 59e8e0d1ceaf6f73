// The credentials dialog under the virtual display, with the control layer's buttons,
// labels, check box and edit fields, driven by posted clicks and keys; the dialog
// service's automation answers its message boxes:
// the rows its options ask for, the password fields masked, the order of OK's tests
// with the focus on the field to correct, the focus kept when a window of the program
// takes the activation for a while, Enter, Escape, and the store's sign-in
// running the dialog. A screenshot of the store's sign-in dialog is kept.

#include "downloader/dialogs/CCredentialsDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "downloader/DownloaderTestSupport.h"
#include "system/modules/OVBridges.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/framework/dialogs/OVDialogTestSupport.h"

using ovtest::Wide;

namespace {

using CredentialsDialog = ovdltest::SteppedDialog<CCredentialsDlg>;

class CredentialsDialogTest : public ovdltest::DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    dialogs_ = GetDialogService(true);
    ASSERT_NE(dialogs_, nullptr);
    dialogs_->SetAutomation(true);
  }
  void TearDown() override {
    if (dialogs_ != nullptr) dialogs_->SetAutomation(false);
    DownloaderTest::TearDown();
  }
  static std::wstring TextOf(const OVWndRef& field) {
    return field.IsSet() ? Wide(field.Get()->GetText()) : std::wstring(L"(none)");
  }
  static void Type(const OVWndRef& field, const wchar_t* text) {
    ovdltest::TypeInto(field, text);
  }

  OVDialogService* dialogs_ = nullptr;
  ovdltest::ScopedDialogControls controls_;
  ovuitest::OwnerWindow owner_{RECT{0, 0, 900, 700}, true};
};

using CCredentialsDlgForm = CredentialsDialogTest;

TEST_F(CCredentialsDlgForm, StoreSignInAsksForUserNameAndPassword_Screenshot) {
  std::wstring title, prompt, error, userName, password, path;
  bool masked = false, focusInUserName = false, verify = true, box = true, help = true;
  COLORREF errorColour = 0;
  int result = 0;
  // Another program on the shared display may take the activation, and the focus with
  // it, before the step looks: such a run is repeated, at most eight times.
  bool disturbed = true;
  for (int attempt = 0; attempt < 8 && disturbed; ++attempt) {
    CredentialsDialog dialog;
    dialog.SetTitle(L"Quavera Downloader");
    dialog.SetPrompt(L"Please enter your Quavera username and password.");
    dialog.SetErrorText(L"There was a problem logging in.  Please try again later.");
    dialog.SetUserName(L"listener");
    dialog.SetPassword(OVString());
    dialog.step = [&](CredentialsDialog& self) {
      wchar_t text[128] = L"";
      ::GetWindowTextW(self.GetHwnd(), text, 128);
      title = text;
      prompt = TextOf(self.GetPromptLabel());
      error = TextOf(self.GetErrorLabel());
      if (self.GetErrorLabel().IsSet()) errorColour = self.GetErrorLabel()->GetNormalColour();
      userName = TextOf(self.GetUserNameField());
      password = TextOf(self.GetPasswordField());
      masked = ovdltest::IsMasked(self.GetPasswordField());
      focusInUserName = self.GetUserNameField().IsSet() && self.GetFocusChild(false) == ovdltest::WindowOf(self.GetUserNameField());
      disturbed = self.Disturbed();
      verify = self.GetVerifyField().IsSet();
      box = self.GetSavePasswordBox().IsSet();
      help = self.GetHelpButton().IsSet();
      // Typed, the password shows only as dots.
      Type(self.GetPasswordField(), L"Open Sesame 7");
      path = self.Screenshot(L"downloader_credentials_dialog.png");
      self.EndCancel(true);
    };
    result = dialog.DoModal(owner_.Ref(), 0, 0);
  }
  ASSERT_FALSE(disturbed) << "other programs' windows took the activation from the dialog in every try";
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(path.empty());
  EXPECT_EQ(title, L"Quavera Downloader");
  EXPECT_EQ(prompt, L"Please enter your Quavera username and password.");
  EXPECT_EQ(error, L"There was a problem logging in.  Please try again later.");
  EXPECT_EQ(errorColour, GetSkinColor(CCredentialsDlg::kErrorColour, nullptr));
  EXPECT_EQ(userName, L"listener");
  EXPECT_EQ(password, L"");
  EXPECT_TRUE(masked);
  EXPECT_TRUE(focusInUserName);
  EXPECT_FALSE(verify);
  EXPECT_FALSE(box);
  EXPECT_FALSE(help);
  // Cancel tests nothing and shows nothing.
  EXPECT_TRUE(ovdltest::RecordedBoxes().empty());
}

TEST_F(CCredentialsDlgForm, OptionsChooseTheRows) {
  const struct {
    const char* name;
    bool showUserName, showVerify, showSavePassword;
    int helpTopic;
    bool errorLine;
  } cases[] = {
      {"defaults", true, false, false, -1, false},
      {"every option", false, true, true, 12, false},
      {"user name and verify", true, true, false, -1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool userName = false, verify = false, box = false, help = false, error = false, verifyMasked = false;
    bool focusInUserName = false, focusInPassword = false, boxTicked = false;
    std::wstring verifyText, prompt, screenshot;
    int result = 0;
    // Another program on the shared display may take the activation, and the focus
    // with it, before the step looks: the run is repeated, at most three times.
    for (int attempt = 0; attempt < 3; ++attempt) {
      CredentialsDialog dialog;
      dialog.SetShowUserName(c.showUserName);
      dialog.SetShowVerify(c.showVerify);
      dialog.SetShowSavePassword(c.showSavePassword);
      dialog.SetSavePassword(true);
      dialog.SetHelpTopic(c.helpTopic);
      dialog.SetPassword(L"old secret");
      if (c.errorLine) dialog.SetErrorText(L"Wrong password.");
      dialog.step = [&](CredentialsDialog& self) {
        userName = self.GetUserNameField().IsSet();
        verify = self.GetVerifyField().IsSet();
        box = self.GetSavePasswordBox().IsSet();
        help = self.GetHelpButton().IsSet();
        error = self.GetErrorLabel().IsSet();
        prompt = TextOf(self.GetPromptLabel());
        if (verify) {
          verifyText = TextOf(self.GetVerifyField());
          verifyMasked = ovdltest::IsMasked(self.GetVerifyField());
        }
        if (box) boxTicked = self.GetSavePasswordBox()->GetCheck() == OVCheckbox::kChecked;
        OVWnd* focus = self.GetFocusChild(false);
        focusInUserName = userName && focus == ovdltest::WindowOf(self.GetUserNameField());
        focusInPassword = focus == ovdltest::WindowOf(self.GetPasswordField());
        if (verify && box) screenshot = self.Screenshot(L"downloader_credentials_dialog_options.png");
        self.EndCancel(true);
      };
      result = dialog.DoModal(owner_.Ref(), 0, 0);
      if (focusInUserName == c.showUserName && focusInPassword == !c.showUserName) break;
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(prompt, L"Please enter your credentials below.");
    EXPECT_EQ(userName, c.showUserName);
    EXPECT_EQ(verify, c.showVerify);
    EXPECT_EQ(box, c.showSavePassword);
    EXPECT_EQ(help, c.helpTopic != -1);
    EXPECT_EQ(error, c.errorLine);
    EXPECT_EQ(focusInUserName, c.showUserName);
    EXPECT_EQ(focusInPassword, !c.showUserName);
    if (c.showVerify) {
      // The verify field starts with the password too, masked.
      EXPECT_EQ(verifyText, L"old secret");
      EXPECT_TRUE(verifyMasked);
    }
    if (c.showSavePassword) {
      EXPECT_TRUE(boxTicked);
      EXPECT_FALSE(screenshot.empty());
    }
  }
}

using CCredentialsDlgOK = CredentialsDialogTest;

TEST_F(CCredentialsDlgOK, TestsRunInOrderAndTheFirstFailureKeepsTheDialogOpen) {
  enum Options { kHideUserName = 1, kVerify = 2, kPasswordOptional = 4, kExpected = 8 };
  enum Focus { kNone, kUserName, kPassword };
  const struct {
    const char* name;
    int options;
    const wchar_t* userName;
    const wchar_t* password;
    const wchar_t* verify;   // null: left as it starts (the first password)
    const wchar_t* message;  // null: accepted
    Focus focus;
  } cases[] = {
      // The password is tested first: with both empty only the password is asked for.
      {"both empty", 0, L"", L"", nullptr, L"Please enter a password.", kPassword},
      {"no user name", 0, L"", L"pw", nullptr, L"Please enter a username.", kUserName},
      {"blanks are a password", 0, L"ann", L"   ", nullptr, nullptr, kNone},
      {"only the password changed", kVerify, L"ann", L"new", nullptr,
       L"The passwords you entered were not identical. Please re-enter.", kPassword},
      {"verify differs in case", kVerify, L"ann", L"new", L"New",
       L"The passwords you entered were not identical. Please re-enter.", kPassword},
      {"verified", kVerify, L"ann", L"new", L"new", nullptr, kNone},
      {"no user name row", kHideUserName, L"", L"pw", nullptr, nullptr, kNone},
      {"password optional", kPasswordOptional, L"ann", L"", nullptr, nullptr, kNone},
      {"optional, no user name", kPasswordOptional, L"", L"", nullptr, L"Please enter a username.", kUserName},
      {"not the expected password", kExpected, L"ann", L"Secret", nullptr,
       L"The password you entered is not valid. Please re-enter.", kPassword},
      {"the expected password", kExpected, L"ann", L"secret", nullptr, nullptr, kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int result = 0;
    bool stayedOpen = false;
    Focus focus = kNone;
    std::vector<std::wstring> boxes;
    std::vector<HWND> boxOwners;
    HWND dialogWindow = nullptr;
    std::wstring password, userName;
    // Another program on the shared display may take the activation, and the focus with
    // it, before the step looks: such a run is repeated, at most eight times.
    bool disturbed = true;
    for (int attempt = 0; attempt < 8 && disturbed; ++attempt) {
      const size_t boxesBefore = ovdltest::RecordedBoxes().size();
      CredentialsDialog dialog;
      dialog.SetShowUserName((c.options & kHideUserName) == 0);
      dialog.SetShowVerify((c.options & kVerify) != 0);
      dialog.SetPasswordRequired((c.options & kPasswordOptional) == 0);
      dialog.SetExpectedPassword((c.options & kExpected) != 0, L"secret");
      dialog.SetPassword(L"old");
      int stepIndex = 0;
      stayedOpen = false;
      focus = kNone;
      disturbed = false;
      dialog.step = [&](CredentialsDialog& self) {
        if (stepIndex++ == 0) {
          dialogWindow = self.GetHwnd();
          Type(self.GetUserNameField(), c.userName);
          Type(self.GetPasswordField(), c.password);
          if (c.verify != nullptr) Type(self.GetVerifyField(), c.verify);
          ovuitest::PostClick(&self, self.GetOKButton());
          self.PostStep();
          return;
        }
        // Still here: refused.
        stayedOpen = true;
        OVWnd* child = self.GetFocusChild(false);
        if (self.GetUserNameField().IsSet() && child == ovdltest::WindowOf(self.GetUserNameField())) focus = kUserName;
        if (child == ovdltest::WindowOf(self.GetPasswordField())) focus = kPassword;
        disturbed = self.Disturbed();
        self.EndCancel(true);
      };
      result = dialog.DoModal(owner_.Ref(), 0, 0);
      boxes = ovdltest::RecordedBoxes();
      boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(boxesBefore));
      boxOwners.clear();
      for (size_t box = boxesBefore; box < boxesBefore + boxes.size(); ++box) {
        boxOwners.push_back(ovmodtest::GetAutomationRecord(static_cast<int>(box)).owner);
      }
      password = Wide(dialog.GetPassword());
      userName = Wide(dialog.GetUserName());
    }
    ASSERT_FALSE(disturbed) << "other programs' windows took the activation from the dialog in every try";
    if (c.message == nullptr) {
      EXPECT_EQ(result, 1);
      EXPECT_FALSE(stayedOpen);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(result, 2);
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(boxes, (std::vector<std::wstring>{std::wstring(L"Information: ") + c.message}));
      EXPECT_EQ(boxOwners, std::vector<HWND>{dialogWindow});  // the dialog's box
      EXPECT_EQ(focus, c.focus);
    }
    // What was read keeps its value, accepted or not; a hidden row reads nothing.
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(userName, (c.options & kHideUserName) != 0 ? L"" : c.userName);
  }
}

TEST_F(CCredentialsDlgOK, TheBoxIsReadOnOKAndEnterAccepts) {
  {
    CredentialsDialog dialog;
    dialog.SetShowSavePassword(true);
    int stepIndex = 0;
    dialog.step = [&](CredentialsDialog& self) {
      if (stepIndex++ == 0) {
        Type(self.GetUserNameField(), L"ann");
        Type(self.GetPasswordField(), L"pw");
        ovuitest::PostClick(&self, self.GetSavePasswordBox());
        self.PostStep();
        return;
      }
      ovuitest::PostClick(&self, self.GetOKButton());
    };
    EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 1);
    EXPECT_TRUE(dialog.GetSavePassword());
  }
  {
    // Enter in the user-name field is OK.
    CredentialsDialog dialog;
    dialog.step = [&](CredentialsDialog& self) {
      Type(self.GetUserNameField(), L"ann");
      Type(self.GetPasswordField(), L"pw");
      self.PostKey(VK_RETURN);
    };
    EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 1);
    EXPECT_EQ(Wide(dialog.GetUserName()), L"ann");
    EXPECT_FALSE(dialog.GetSavePassword());
  }
  EXPECT_TRUE(ovdltest::RecordedBoxes().empty());
}

TEST_F(CCredentialsDlgOK, OneEscapeClosesTheDialogWhicheverFieldHasTheFocus) {
  // A field that has the focus is editing: Escape is still the dialog's, at the first
  // press, and tests nothing.
  const struct {
    const char* name;
    const OVWndRef& (*field)(const CCredentialsDlg&);
    const wchar_t* typed;  // null: the field stays empty
  } cases[] = {
      {"user name, empty", [](const CCredentialsDlg& d) -> const OVWndRef& { return d.GetUserNameField(); }, nullptr},
      {"user name, typed into", [](const CCredentialsDlg& d) -> const OVWndRef& { return d.GetUserNameField(); },
       L"ann"},
      {"password", [](const CCredentialsDlg& d) -> const OVWndRef& { return d.GetPasswordField(); }, L"pw"},
      {"verify password", [](const CCredentialsDlg& d) -> const OVWndRef& { return d.GetVerifyField(); }, nullptr},
      {"save password box", [](const CCredentialsDlg& d) -> const OVWndRef& { return d.GetSavePasswordBox(); },
       nullptr},
      {"OK button", [](const CCredentialsDlg& d) -> const OVWndRef& { return d.GetOKButton(); }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CredentialsDialog dialog;
    dialog.SetShowVerify(true);
    dialog.SetShowSavePassword(true);
    bool focused = false;
    bool openAfterEscape = false;
    int stepIndex = 0;
    dialog.step = [&](CredentialsDialog& self) {
      if (stepIndex++ == 0) {
        const OVWndRef& field = c.field(self);
        if (c.typed != nullptr) Type(field, c.typed);
        ovdltest::ControlOf(field)->SetFocus();
        focused = self.GetFocusChild(true) == ovdltest::WindowOf(field);
        self.PostKey(VK_ESCAPE);
        self.PostStep();
        return;
      }
      // Still here after one Escape.
      openAfterEscape = true;
      self.EndCancel(true);
    };
    EXPECT_EQ(dialog.DoModal(owner_.Ref(), 0, 0), 2);
    EXPECT_TRUE(focused);
    EXPECT_FALSE(openAfterEscape);
  }
  EXPECT_TRUE(ovdltest::RecordedBoxes().empty());
}

// A window of the program takes the activation while the person is in the password
// field (the check's progress box does as it shows): whether the dialog takes the front
// back itself or is activated again in another way, the focus is back in the password
// field, so that what the person goes on typing lands there.
TEST_F(CCredentialsDlgOK, TheActivationBackKeepsTheFieldThatHadTheFocus) {
  CredentialsDialog dialog;
  bool tookFrontBack = false;
  OVWnd* afterTakingBack = nullptr;
  OVWnd* afterActivation = nullptr;
  OVWnd* password = nullptr;
  dialog.step = [&](CredentialsDialog& self) {
    password = ovdltest::WindowOf(self.GetPasswordField());
    ovdltest::ControlOf(self.GetPasswordField())->SetFocus();
    // A window of this program that the dialog does not own.
    HWND other = ::CreateWindowExW(0, L"STATIC", L"Retrieving", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 200, 100,
                                   nullptr, nullptr, nullptr, nullptr);
    ::SetForegroundWindow(other);
    tookFrontBack = ovtest::PumpUntil([&] { return ::GetForegroundWindow() == self.GetHwnd(); }, 5000);
    afterTakingBack = self.GetFocusChild(true);
    ::SetForegroundWindow(other);
    ::SetForegroundWindow(self.GetHwnd());
    afterActivation = self.GetFocusChild(true);
    ::DestroyWindow(other);
    self.EndCancel(true);
  };
  dialog.DoModal(owner_.Ref(), 0, 0);
  EXPECT_TRUE(tookFrontBack);
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(afterTakingBack, password);
  EXPECT_EQ(afterActivation, password);
}

// A window of the program comes above the active dialog without taking the activation
// (the check's progress box can, shown by its own thread): the dialog comes back in front,
// still active, with the focus where it was, so that the box does not cover what the
// person types.
TEST_F(CCredentialsDlgOK, AWindowOfTheProgramThatComesAboveWithoutTheActivationGoesBehind) {
  CredentialsDialog dialog;
  bool active = false;
  bool otherAbove = false;
  bool backInFront = false;
  bool stillActive = false;
  OVWnd* focus = nullptr;
  OVWnd* password = nullptr;
  dialog.step = [&](CredentialsDialog& self) {
    const HWND own = self.GetHwnd();
    password = ovdltest::WindowOf(self.GetPasswordField());
    ovdltest::ControlOf(self.GetPasswordField())->SetFocus();
    active = ovtest::PumpUntil([&] { return ::GetForegroundWindow() == own; }, 5000);
    HWND other = ::CreateWindowExW(0, L"STATIC", L"Retrieving", WS_POPUP | WS_CAPTION, 0, 0, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The dialog right below it: under Wine, taking the front earlier left the dialog always
    // on top, where no window of the program can come above it.
    ::SetWindowPos(own, other, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    auto isAbove = [&] {
      for (HWND above = ::GetWindow(own, GW_HWNDPREV); above != nullptr; above = ::GetWindow(above, GW_HWNDPREV)) {
        if (above == other) return true;
      }
      return false;
    };
    otherAbove = isAbove() && ::GetForegroundWindow() == own;
    backInFront = ovtest::PumpUntil([&] { return !isAbove(); }, 5000);
    stillActive = ::GetForegroundWindow() == own;
    focus = self.GetFocusChild(true);
    ::DestroyWindow(other);
    self.EndCancel(true);
  };
  dialog.DoModal(owner_.Ref(), 0, 0);
  ASSERT_TRUE(active);
  ASSERT_TRUE(otherAbove) << "the window did not come above the dialog without the activation";
  EXPECT_TRUE(backInFront);
  EXPECT_TRUE(stillActive);
  ASSERT_NE(password, nullptr);
  EXPECT_EQ(focus, password);
}

using CCredentialsPromptSignIn = CredentialsDialogTest;

TEST_F(CCredentialsPromptSignIn, StoreSignInRunsTheDialogWithItsTexts) {
  CStoreSession session;
  CCredentialsPrompt prompt;
  session.SetCredentialsPrompt(&prompt);
  session.SetCredentials(L"listener", L"old password");
  std::wstring title, promptText, error, userName, password;
  ovdltest::ThreadDialogWatcher watcher("CCredentialsDlg", [&](OVWnd* window) {
    auto* dialog = static_cast<CCredentialsDlg*>(window);
    title = Wide(dialog->GetCaption());
    promptText = TextOf(dialog->GetPromptLabel());
    error = TextOf(dialog->GetErrorLabel());
    userName = TextOf(dialog->GetUserNameField());
    password = TextOf(dialog->GetPasswordField());
    Type(dialog->GetUserNameField(), ovdltest::kUnicodeAccount.userName);
    Type(dialog->GetPasswordField(), ovdltest::kUnicodeAccount.password);
    ovuitest::PostClick(dialog, dialog->GetOKButton());
  });
  EXPECT_TRUE(session.Login(true, false, L"Account unknown."));
  EXPECT_EQ(watcher.Count(), 1);
  EXPECT_EQ(title, L"Quavera Downloader");
  EXPECT_EQ(promptText, L"Please enter your Quavera username and password.");
  EXPECT_EQ(error, L"Account unknown.");
  EXPECT_EQ(userName, L"listener");
  EXPECT_EQ(password, L"");  // never the held one
  EXPECT_EQ(Wide(session.GetUserName()), ovdltest::kUnicodeAccount.userName);
  EXPECT_EQ(Wide(session.GetPassword()), ovdltest::kUnicodeAccount.password);
  EXPECT_EQ(Wide(session.GetLoginHash()),
            Wide(CStoreSession::MakeLoginHash(ovdltest::kUnicodeAccount.userName, ovdltest::kUnicodeAccount.password)));
}

TEST_F(CCredentialsPromptSignIn, AServiceTextPastTheLimitGivesTheGenericText) {
  // The store refuses the sign-in with a text one character longer than a reply's text
  // may be: the prompt that follows says the generic words, never the store's.
  CStoreSession session;
  CCredentialsPrompt prompt;
  session.SetCredentialsPrompt(&prompt);
  session.SetBaseURLForTesting(ovdltest::StoreBaseUrl(L"longerror").c_str());
  std::vector<std::wstring> errors;
  ovdltest::ThreadDialogWatcher watcher(
      "CCredentialsDlg",
      [&](OVWnd* window) {
        auto* dialog = static_cast<CCredentialsDlg*>(window);
        errors.push_back(TextOf(dialog->GetErrorLabel()).substr(0, 100));  // short in a failure's report
        if (errors.size() > 1) {
          dialog->EndCancel(true);
          return;
        }
        Type(dialog->GetUserNameField(), ovdltest::kBasicAccount.userName);
        Type(dialog->GetPasswordField(), ovdltest::kBasicAccount.password);
        ovuitest::PostClick(dialog, dialog->GetOKButton());
      },
      true);
  OVIntArray ids;
  EXPECT_FALSE(session.GetDownloadList(ids));
  EXPECT_EQ(watcher.Count(), 2);
  EXPECT_EQ(errors, (std::vector<std::wstring>{L"(none)", L"There was a problem logging in.  Please try again later."}));
  EXPECT_EQ(session.GetListFailure(), CStoreSession::ListFailure::kNone);
}

TEST_F(CCredentialsPromptSignIn, AWorkersSignInRunsTheDialogOnThatThread) {
  // A download worker reporting an order signs in on its own thread: the dialog runs
  // modally there, while the UI thread goes on.
  CStoreSession session;
  CCredentialsPrompt prompt;
  session.SetCredentialsPrompt(&prompt);
  std::atomic<bool> done{false};
  bool signedIn = false;
  DWORD workerThread = 0;
  DWORD dialogThread = 0;
  std::thread worker([&] {
    workerThread = ::GetCurrentThreadId();
    {
      ovdltest::ThreadDialogWatcher watcher("CCredentialsDlg", [&](OVWnd* found) {
        auto* dialog = static_cast<CCredentialsDlg*>(found);
        dialogThread = ::GetWindowThreadProcessId(dialog->GetHwnd(), nullptr);
        Type(dialog->GetUserNameField(), ovdltest::kBasicAccount.userName);
        Type(dialog->GetPasswordField(), ovdltest::kBasicAccount.password);
        ovuitest::PostClick(dialog, dialog->GetOKButton());
      });
      signedIn = session.Login(false, true, OVString());
    }
    done = true;
  });
  const bool ended = ovtest::PumpUntil([&] { return done.load(); });
  if (!ended) session.Cancel();
  worker.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(signedIn);
  EXPECT_EQ(dialogThread, workerThread);
  EXPECT_TRUE(session.HasCredentials());
  EXPECT_EQ(Wide(session.GetUserName()), ovdltest::kBasicAccount.userName);
}

}  // namespace
