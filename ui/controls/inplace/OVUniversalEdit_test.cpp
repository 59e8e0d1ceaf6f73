// The in-place editor host in a drawn form under the virtual display: the keys it turns
// into notifications for its owner (through the framework's pre-translation and then
// the edit field), the value in and out, focus loss, the message to the parent without
// a callback, an owner that destroys the host from a notification, and the teardown
// giving the focus back. The screenshot is kept as universal_edit.png.

#include "ui/controls/inplace/OVUniversalEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "testing/OVHeldKeys.h"
#include "testing/OVScreenshot.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/dispatch/OVMessageWnd.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using Note = std::pair<int, int>;  // code, value

using ovctrltest::W;

// Records the notifications; onNote may act on each (after it is recorded).
class Recorder : public OVEditorHostCallback {
 public:
  bool OnEditHostNotify(OVWnd*, int code, int value) override {
    notes.emplace_back(code, value);
    if (code == OVEditorNotify::FocusLost) ++focusLosses;
    if (onNote) onNote(code, value);
    return answer;
  }
  std::vector<Note> notes;
  int focusLosses = 0;  // never cleared: tells a round whether the focus went meanwhile
  bool answer = true;
  std::function<void(int, int)> onNote;
};

// A form that answers the host's message itself (hosts without a callback).
class NotifiedForm : public ovctrltest::FormWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != OVUniversalEdit::kNotifyMessage) return ovctrltest::FormWnd::WindowProc(message, wParam, lParam);
    messages.emplace_back(static_cast<int>(wParam), static_cast<int>(lParam));
    return 7;
  }
  std::vector<Note> messages;
};

class OVUniversalEditHost : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ASSERT_TRUE(form.CreateAt(RECT{60, 60, 420, 300}));
  }
  void TearDown() override { form.Destroy(); }

  // A host of kind in the form, holding "old", shown over a cell and focused.
  OVUniversalEdit* MakeHost(int kind, bool withCallback = true) {
    auto* host = new OVUniversalEdit(-1, -1, false, true);
    if (!host->Create(kind, OVWndRef(&form))) {
      host->DeleteInstance(1);
      return nullptr;
    }
    form.AddChild(OVWndRef(host), true);
    if (withCallback) host->callback = &recorder;
    host->SetValue(OVString(L"old"), nullptr);
    Focus(host);
    return host;
  }
  // Another program on the shared display may hold the activation: the form comes to
  // the front and the host takes the focus, a few times if need be.
  bool Focus(OVUniversalEdit* host) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      ::SetForegroundWindow(form.GetHwnd());
      host->ShowAt(RECT{10, 10, 200, 36}, false, true);
      ovuitest::PumpMessages();
      if (host->GetEdit()->editing && host->HasFocus(true)) return true;
    }
    return false;
  }
  // Makes a host of kind and runs round on it, again with a new host (at most three
  // times) while another program on the shared display took the focus during the round,
  // which ends the editing. The host of the last round; null when none could be made.
  template <typename Round>
  OVUniversalEdit* Undisturbed(int kind, Round round) {
    OVUniversalEdit* host = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (host != nullptr) form.RemoveChildRef(OVWndRef(host));
      recorder.notes.clear();
      const int losses = recorder.focusLosses;
      host = MakeHost(kind);
      if (host == nullptr) return nullptr;
      round(host);
      if (recorder.focusLosses == losses) break;
    }
    return host;
  }
  // A key press as the framework's message loops deliver it: offered for
  // pre-translation first, then dispatched to the host window.
  // The host may be gone after the press.
  static void Press(OVUniversalEdit* host, int key) {
    HWND window = host->GetHwnd();
    for (UINT message : {static_cast<UINT>(WM_KEYDOWN), static_cast<UINT>(WM_KEYUP)}) {
      MSG msg{};
      msg.hwnd = window;
      msg.message = message;
      msg.wParam = static_cast<WPARAM>(key);
      msg.lParam = message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001);
      if (!PreTranslateMessage(&msg, nullptr, false)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      ovuitest::PumpMessages();
    }
  }

  NotifiedForm form;
  Recorder recorder;
};

TEST_F(OVUniversalEditHost, Keys_SingleLineSendsCommitsAndNavigationToTheOwner) {
  struct Case {
    const char* name;
    int key;
    std::initializer_list<int> held;
    std::vector<Note> expected;
    int endReason;  // -1: not checked
  };
  const Case cases[] = {
      {"Enter commits", VK_RETURN, {}, {{OVEditorNotify::Commit, 0}}, kOVEditorEndedByEnter},
      {"Escape commits as cancelled", VK_ESCAPE, {}, {{OVEditorNotify::Commit, 0}}, kOVEditorEndedByEscape},
      {"Ctrl+Enter is a key", VK_RETURN, {VK_CONTROL}, {{OVEditorNotify::Key, VK_RETURN}}, kOVEditorEndedByEnter},
      {"Tab goes to the owner", VK_TAB, {}, {{OVEditorNotify::Key, VK_TAB}}, -1},
      {"Page Up", VK_PRIOR, {}, {{OVEditorNotify::Key, VK_PRIOR}}, -1},
      {"Page Down", VK_NEXT, {}, {{OVEditorNotify::Key, VK_NEXT}}, -1},
      {"Ctrl+Home", VK_HOME, {VK_CONTROL}, {{OVEditorNotify::Key, VK_HOME}}, -1},
      {"Ctrl+End", VK_END, {VK_CONTROL}, {{OVEditorNotify::Key, VK_END}}, -1},
      {"Home alone stays in the field", VK_HOME, {}, {}, -1},
      {"Up", VK_UP, {}, {{OVEditorNotify::Key, VK_UP}}, -1},
      {"Down", VK_DOWN, {}, {{OVEditorNotify::Key, VK_DOWN}}, -1},
      {"Shift+Down stays in the field", VK_DOWN, {VK_SHIFT}, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Another program on the shared display may take the focus from the field (which
    // the host reports): such a round is tried again.
    OVUniversalEdit* host = nullptr;
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (host != nullptr) form.RemoveChildRef(OVWndRef(host));
      host = MakeHost(OVUniversalEdit::kSingleLineEdit);
      ASSERT_NE(host, nullptr);
      recorder.notes.clear();
      {
        ovtest::HeldKeys held(c.held);
        Press(host, c.key);
      }
      if (std::find(recorder.notes.begin(), recorder.notes.end(), Note{OVEditorNotify::FocusLost, 0}) ==
          recorder.notes.end()) {
        break;
      }
    }
    EXPECT_EQ(recorder.notes, c.expected);
    if (c.endReason >= 0) {
      EXPECT_EQ(host->endReason, c.endReason);
    }
    EXPECT_EQ(W(host->GetValueText()), L"old") << "keys change no text";
    form.RemoveChildRef(OVWndRef(host));
  }
}

TEST_F(OVUniversalEditHost, Keys_MultiLineKeepsPagingArrowsAndTheTabItWants) {
  OVUniversalEdit* host = Undisturbed(OVUniversalEdit::kMultiLineEdit, [&](OVUniversalEdit* made) {
    made->GetEdit()->allowTabs = true;
    recorder.notes.clear();
    Press(made, VK_PRIOR);
    Press(made, VK_UP);
    {
      ovtest::HeldKeys held({VK_CONTROL});
      Press(made, VK_HOME);
    }
    Press(made, VK_TAB);
  });
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->kind, OVUniversalEdit::kMultiLineEdit);
  OVSizeQuery query;
  EXPECT_GE(host->GetPreferredSize(query).cy, GetTextLinesHeight(OVUniversalEdit::kMultiLineRows));
  EXPECT_EQ(recorder.notes, (std::vector<Note>{{OVEditorNotify::Changed, 0}}))
      << "the multi-line field keeps them; only the Tab it inserts changes the text";
  EXPECT_NE(W(host->GetEdit()->GetText()).find(L'\t'), std::wstring::npos) << "the field took the Tab";
  host->GetEdit()->allowTabs = false;
  recorder.notes.clear();
  Press(host, VK_TAB);
  EXPECT_EQ(recorder.notes, (std::vector<Note>{{OVEditorNotify::Key, VK_TAB}})) << "a field that wants no Tab";
}

TEST_F(OVUniversalEditHost, Value_TypingNotifiesChangesAndTheTextComesBack) {
  std::vector<Note> afterSetting;
  OVString selected;
  OVUniversalEdit* host = Undisturbed(OVUniversalEdit::kSingleLineEdit, [&](OVUniversalEdit* made) {
    afterSetting = recorder.notes;
    selected = made->GetEdit()->OVEditCore::GetText(true, 0);
    for (const wchar_t* c = L"new"; *c != 0; ++c) ::SendMessageW(made->GetHwnd(), WM_CHAR, *c, 1);
  });
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(afterSetting, std::vector<Note>{}) << "setting the value is no change by the user";
  EXPECT_EQ(selected, OVString(L"old")) << "a single-line value is selected";
  EXPECT_EQ(W(host->GetValueText()), L"new") << "typing replaced the selection";
  ASSERT_FALSE(recorder.notes.empty());
  EXPECT_EQ(recorder.notes.back(), (Note{OVEditorNotify::Changed, 0}));
  OVStringArray values;
  values.Add(OVString(L"stale"));
  EXPECT_TRUE(host->GetValues(values));
  ASSERT_EQ(values.GetCount(), 1);
  EXPECT_EQ(W(values[0]), L"new");

  host->SetValue(OVString(), nullptr);
  EXPECT_EQ(W(host->GetValueText()), L"") << "an empty value leaves the field empty";
}

TEST_F(OVUniversalEditHost, FocusLoss_OnlyWhenTheFocusLeavesTheHost) {
  OVUniversalEdit* host = MakeHost(OVUniversalEdit::kSingleLineEdit);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->HasFocus(true));
  recorder.notes.clear();
  // The host moving the focus into its field again reports nothing.
  host->SetFocus();
  ovuitest::PumpMessages();
  EXPECT_EQ(recorder.notes, std::vector<Note>{});
  // The focus going to the form outside the host does.
  for (int attempt = 0; attempt < 3 && recorder.notes.empty(); ++attempt) {
    if (attempt > 0) Focus(host);
    recorder.notes.clear();
    ::SetFocus(form.GetHwnd());
    ovuitest::PumpMessages();
  }
  EXPECT_EQ(recorder.notes, (std::vector<Note>{{OVEditorNotify::FocusLost, 0}}));
}

TEST_F(OVUniversalEditHost, Notify_WithoutCallbackTheParentWindowAnswers) {
  OVUniversalEdit* host = MakeHost(OVUniversalEdit::kSingleLineEdit, false);
  ASSERT_NE(host, nullptr);
  Press(host, VK_RETURN);
  // Another program on the shared display may take the focus first, which the host
  // reports too.
  std::erase(form.messages, Note{OVEditorNotify::FocusLost, 0});
  EXPECT_EQ(form.messages, (std::vector<Note>{{OVEditorNotify::Commit, 0}}));
  EXPECT_EQ(host->Notify(OVEditorNotify::Key, VK_TAB), 7) << "the parent's answer";
  EXPECT_EQ(recorder.notes, std::vector<Note>{});

  // No host window: nothing is sent and the answer is 0.
  OVUniversalEdit unmade(-1, -1, false, true);
  unmade.callback = &recorder;
  EXPECT_EQ(unmade.Notify(OVEditorNotify::Commit, 0), 0);
  EXPECT_EQ(recorder.notes, std::vector<Note>{});
}

TEST_F(OVUniversalEditHost, Create_UnknownKindsFail) {
  for (int kind : {7, 8, -1}) {
    SCOPED_TRACE(kind);
    OVUniversalEdit host(-1, -1, false, false);
    EXPECT_FALSE(host.Create(kind, OVWndRef(&form)));
    EXPECT_FALSE(host.created);
    EXPECT_FALSE(host.IsWindow());
  }
  OVUniversalEdit host(-1, -1, true, false);
  ASSERT_TRUE(host.Create(OVUniversalEdit::kSingleLineEdit, OVWndRef(&form)));
  EXPECT_TRUE(host.created);
  EXPECT_EQ(host.GetEdit()->readOnly, 1);
  EXPECT_FALSE(host.GetEdit()->wantsEnter);
  EXPECT_EQ(host.GetEdit()->GetDlgCtrlID(), OVUniversalEdit::kEditId);
  host.Destroy();
}

TEST_F(OVUniversalEditHost, Owner_DestroysTheHostOnCommitAndGetsTheFocusBack_Screenshot) {
  OVUniversalEdit* host = MakeHost(OVUniversalEdit::kSingleLineEdit);
  ASSERT_NE(host, nullptr);
  std::wstring shot = ovtest::SaveWindowScreenshot(form.GetHwnd(), L"universal_edit.png");
  EXPECT_FALSE(shot.empty());
  OVWndRef reference;
  std::wstring committed;
  recorder.onNote = [&](int code, int) {
    if (code != OVEditorNotify::Commit) return;
    committed = W(host->GetValueText());
    form.RemoveChildRef(reference);
  };
  // Another program on the shared display may take the focus from the field before the
  // Enter, which ends the editing: such a round is tried again with a new host. (Not
  // through Undisturbed: a round that committed has destroyed its host.)
  bool hadFocus = false;
  for (int attempt = 0; attempt < 3 && committed.empty(); ++attempt) {
    if (attempt > 0) {
      if (reference.IsSet()) form.RemoveChildRef(reference);
      host = MakeHost(OVUniversalEdit::kSingleLineEdit);
      ASSERT_NE(host, nullptr);
    }
    reference = OVWndRef(host);
    const int losses = recorder.focusLosses;
    for (const wchar_t* c = L"typed"; *c != 0; ++c) ::SendMessageW(host->GetHwnd(), WM_CHAR, *c, 1);
    hadFocus = host->HasFocus(true);
    Press(host, VK_RETURN);
    if (recorder.focusLosses == losses) break;
  }
  EXPECT_EQ(committed, L"typed");
  EXPECT_FALSE(reference.IsSet()) << "the host is gone";
  // Another program on the shared display may take the activation meanwhile, and with
  // it the focus of every window of this thread; while the thread holds a focus, it is
  // the parent's.
  if (hadFocus && ::GetFocus() != nullptr) {
    EXPECT_EQ(::GetFocus(), form.GetHwnd()) << "the focus went back to the parent";
  }
}

}  // namespace
