// The in-place editor host's combo box kinds (2, 4, 5, 6) and the list dialog kind (3) in
// a drawn form under the virtual display: what each kind makes, the value in and out,
// the events each reports, the navigation keys around an open drop-down, and the drop-down
// list opening when the host is shown.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/controls/OVControlsTestSupport.h"
#include "testing/OVHeldKeys.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/inplace/OVUniversalEdit.h"
#include "ui/controls/listdialog/OVListDialogCtrl.h"
#include "ui/controls/listdialog/OVListDialogList.h"
#include "ui/controls/listdialog/OVListValue.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using Note = std::pair<int, int>;  // code, value

using ovctrltest::MakeArray;
using ovctrltest::TextsOf;
using ovctrltest::W;

// Keeps the notifications in the order they arrive, so a test can compare the whole sequence with
// an expected one, and a missing, extra or swapped notification fails it. The reporting window is
// ignored, so notes of several hosts would mix: the tests that compare them clear the list first.
class NoteRecorder : public OVEditorHostCallback {
 public:
  // Answers true to everything and does nothing to the host, so a host stays usable after it
  // reports a commit.
  bool OnEditHostNotify(OVWnd*, int code, int value) override {
    notes.emplace_back(code, value);
    return true;
  }
  std::vector<Note> notes;
};

// The form's window is the parent of every host. A test that loops over kinds removes each host
// before making the next, so two editors never share the form.
class OVUniversalEditKinds : public ovuitest::ModulesTest {
 protected:
  // A failed ASSERT here is fatal, so the test body does not run without a skin service or a form
  // window.
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ovui::ConnectControls();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ASSERT_TRUE(form.CreateAt(RECT{80, 80, 420, 360}));
  }
  // The form's window goes while the recorder still exists, because a host left in the form holds
  // a pointer to it. Pumping then handles whatever the destruction left in the message queue.
  void TearDown() override {
    form.Destroy();
    ovuitest::PumpMessages();
  }

  // A host of kind in the form, placed (not focused), its notifications recorded.
  OVUniversalEdit* MakeHost(int kind, bool handleEnter = true) {
    auto* host = new OVUniversalEdit(-1, -1, false, handleEnter);
    if (!host->Create(kind, OVWndRef(&form))) {
      // The form has not been given the host yet, so a host whose creation failed has to be
      // disposed of here.
      host->DeleteInstance(1);
      return nullptr;
    }
    // From here the host is a child of the form, and the tests let it go with RemoveChildRef
    // rather than deleting it.
    form.AddChild(OVWndRef(host), true);
    host->callback = &recorder;
    // The list dialog gets 220 pixels of height (10 to 230), the other kinds a single row of 26
    // (10 to 36). The last argument is false so that the host does not take the focus, which would
    // open the drop-down list kind.
    host->ShowAt(RECT{10, 10, 250, kind == OVUniversalEdit::kList ? 230 : 36}, false, false);
    return host;
  }
  // A key-down as the message loops offer it for pre-translation: whether the host
  // took it.
  static bool PreTranslate(OVUniversalEdit* host, int key) {
    // Only the pre-translation step is run: a key the host does not take is not dispatched, so the
    // result and the notes show the host's decision alone. An lParam of 1 is a repeat count of
    // one.
    MSG msg{};
    msg.hwnd = host->GetHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = static_cast<WPARAM>(key);
    msg.lParam = 1;
    return host->PreTranslateKey(&msg);
  }

  ovctrltest::FormWnd form;
  NoteRecorder recorder;
};

TEST_F(OVUniversalEditKinds, Create_EachKindMakesItsEditor) {
  struct Case {
    int kind;
    bool combo;
    bool dropDownList;
    bool checkList;
    bool list;
  };
  // The two option kinds differ in the drop-down: only kOptionComboBox has a check list, while
  // kPlainOptionComboBox looks like the ordinary combo box in every column.
  const Case cases[] = {
      {OVUniversalEdit::kComboBox, true, false, false, false},
      {OVUniversalEdit::kList, false, false, false, true},
      {OVUniversalEdit::kDropListComboBox, true, true, false, false},
      {OVUniversalEdit::kOptionComboBox, true, false, true, false},
      {OVUniversalEdit::kPlainOptionComboBox, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    OVUniversalEdit* host = MakeHost(c.kind);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->created);
    EXPECT_EQ(host->kind, c.kind);
    // The accessors are exclusive: none of these kinds has a plain edit field, and just one of
    // GetCombo and GetListDialog returns an editor.
    EXPECT_EQ(host->GetEdit(), nullptr);
    EXPECT_EQ(host->GetCombo() != nullptr, c.combo);
    EXPECT_EQ(host->GetListDialog() != nullptr, c.list);
    if (OVComboBox* combo = host->GetCombo()) {
      EXPECT_EQ(combo->GetDlgCtrlID(), OVUniversalEdit::kComboId);
      EXPECT_EQ(combo->IsDropDownList(), c.dropDownList);
      // Follows the handleEnter argument, which MakeHost passes as true by default.
      EXPECT_TRUE(combo->wantsEnter);
      // The drop-down object is there before the list has ever been opened, so its mode can be
      // checked without showing it.
      auto* dropDown = static_cast<OVComboDropDown*>(combo->GetDropDown());
      ASSERT_NE(dropDown, nullptr);
      EXPECT_EQ(dropDown->IsCheckList(), c.checkList);
      EXPECT_EQ(W(combo->GetSeparator()), L"; ");
    }
    // The editor fills the host.
    OVWnd* editor = host->GetCombo() != nullptr ? static_cast<OVWnd*>(host->GetCombo()) : host->GetListDialog();
    RECT placed = editor->GetRectInParent();
    RECT client = host->GetClientRect();
    EXPECT_TRUE(::EqualRect(&placed, &client));
    form.RemoveChildRef(OVWndRef(host));
  }
  // An unknown kind has to fail before any window is made. These hosts live on the stack and are
  // never added to the form, so nothing has to be removed afterwards.
  for (int kind : {7, -1}) {
    SCOPED_TRACE(kind);
    OVUniversalEdit host(-1, -1, false, false);
    EXPECT_FALSE(host.Create(kind, OVWndRef(&form)));
    EXPECT_FALSE(host.created);
    EXPECT_FALSE(host.IsWindow());
  }
}

TEST_F(OVUniversalEditKinds, Value_RoundTripsThroughEachKind) {
  OVListValue list;
  // The entry contains a semicolon on purpose: it has to come back as one entry, not be split in
  // two.
  list.Add(OVString(L"rock;pop"), OVListValue::kChecked);
  list.Add(OVString(L"jazz"), OVListValue::kUnchecked);
  // The text is taken twice from the same value, before and after "blues" is added unchecked. The
  // second text is what the host should return when it is given the first one and "blues" as a
  // choice.
  const OVString listText = list.GetText();
  list.Add(OVString(L"blues"), OVListValue::kUnchecked);
  const OVString listWithKnown = list.GetText();
  struct Case {
    const char* name;
    int kind;
    OVString text;
    std::vector<std::wstring> choices;
    std::wstring expected;
    std::vector<std::wstring> values;
  };
  // An empty value differs by kind: a combo box gives no values at all, while the list dialog
  // gives one, the text of a list without entries. Only the check list row splits its text, "a; c"
  // becoming the two values a and c.
  const Case cases[] = {
      {"combo box", OVUniversalEdit::kComboBox, OVString(L"rock"), {L"pop", L"rock"}, L"rock", {L"rock"}},
      {"combo box, free text", OVUniversalEdit::kComboBox, OVString(L"new text"), {}, L"new text", {L"new text"}},
      {"combo box, empty", OVUniversalEdit::kComboBox, OVString(), {L"pop"}, L"", {}},
      {"drop-down list", OVUniversalEdit::kDropListComboBox, OVString(L"pop"), {L"pop", L"rock"}, L"pop", {L"pop"}},
      {"check list, two values", OVUniversalEdit::kOptionComboBox, OVString(L"a; c"), {L"a", L"b", L"c"}, L"a; c",
       {L"a", L"c"}},
      {"plain option list", OVUniversalEdit::kPlainOptionComboBox, OVString(L"b"), {L"a", L"b"}, L"b", {L"b"}},
      {"list dialog", OVUniversalEdit::kList, listText, {}, W(listText), {W(listText)}},
      {"list dialog with known entries", OVUniversalEdit::kList, listText, {L"blues"}, W(listWithKnown),
       {W(listWithKnown)}},
      {"list dialog, empty", OVUniversalEdit::kList, OVString(), {}, L"(4:OVLD)(1:1)(1:1)", {L"(4:OVLD)(1:1)(1:1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVUniversalEdit* host = MakeHost(c.kind);
    ASSERT_NE(host, nullptr);
    OVStringArray choices = MakeArray(c.choices);
    recorder.notes.clear();
    // Null stands for a value set without choices, which is a different call from passing an empty
    // array.
    EXPECT_TRUE(host->SetValue(c.text, c.choices.empty() ? nullptr : &choices));
    EXPECT_EQ(W(host->GetValueText()), c.expected);
    // The array starts with an entry so that the comparison fails if GetValues appends to it
    // instead of replacing its contents.
    OVStringArray values = MakeArray({L"stale"});
    EXPECT_TRUE(host->GetValues(values));
    EXPECT_EQ(TextsOf(values), c.values);
    if (OVComboBox* combo = host->GetCombo()) {
      EXPECT_EQ(W(combo->GetText()), c.expected) << "the field shows the value";
      // The qualified call reaches the base class's GetText, which with true returns the selected
      // part only. It equals the whole text when all of it is selected.
      EXPECT_EQ(W(combo->OVEditCore::GetText(true, 0)), c.expected) << "and it is selected";
      if (!c.choices.empty()) {
        OVStringArray items;
        combo->GetItemTexts(items);
        EXPECT_EQ(TextsOf(items), c.choices);
      }
    }
    form.RemoveChildRef(OVWndRef(host));
  }
}

TEST_F(OVUniversalEditKinds, Separator_JoinsAndSplitsTheComboValues) {
  OVUniversalEdit* host = MakeHost(OVUniversalEdit::kOptionComboBox);
  ASSERT_NE(host, nullptr);
  host->SetSeparator(OVString(L" | "));
  // An empty separator is ignored, so the one set just before stays in force in both the host and
  // its combo box.
  host->SetSeparator(OVString());
  EXPECT_EQ(W(host->separator), L" | ");
  EXPECT_EQ(W(host->GetCombo()->GetSeparator()), L" | ");
  // Only " | " splits now: the text gives "a; b" and "c", and the default "; " inside the first
  // value is ordinary text. Reading the value back joins the two into the same string.
  host->SetValue(OVString(L"a; b | c"), nullptr);
  OVStringArray values;
  host->GetValues(values);
  EXPECT_EQ(TextsOf(values), (std::vector<std::wstring>{L"a; b", L"c"}));
  EXPECT_EQ(W(host->GetValueText()), L"a; b | c");
}

TEST_F(OVUniversalEditKinds, Events_ComboKindsReportWhatTheirKindAsks) {
  struct Case {
    const char* name;
    int kind;
    std::vector<Note> expected;  // for Enter, Escape, typing, the drop-down opening
  };
  const Case cases[] = {
      {"combo box", OVUniversalEdit::kComboBox,
       {{OVEditorNotify::Commit, 0}, {OVEditorNotify::Commit, 0}, {OVEditorNotify::Changed, 0},
        {OVEditorNotify::ChoiceChanged, 0}}},
      {"drop-down list", OVUniversalEdit::kDropListComboBox,
       {{OVEditorNotify::Commit, 0}, {OVEditorNotify::Commit, 0}, {OVEditorNotify::Changed, 0},
        {OVEditorNotify::ChoiceChanged, 0}}},
      {"check list", OVUniversalEdit::kOptionComboBox,
       {{OVEditorNotify::Changed, 0}, {OVEditorNotify::ChoiceChanged, 0}}},
      {"plain option list", OVUniversalEdit::kPlainOptionComboBox,
       {{OVEditorNotify::Changed, 0}, {OVEditorNotify::ChoiceChanged, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVUniversalEdit* host = MakeHost(c.kind);
    ASSERT_NE(host, nullptr);
    OVComboBox* combo = host->GetCombo();
    recorder.notes.clear();
    std::vector<int> endReasons;
    // The events are fired straight at the combo box, so the test needs neither the focus nor key
    // messages. The end reason is read after each one, because the second would overwrite the
    // first.
    combo->FireEvent(OVEditCore::kCommit, false, 0);
    endReasons.push_back(host->endReason);
    combo->FireEvent(OVEditCore::kCancel, false, 0);
    endReasons.push_back(host->endReason);
    combo->SetText(L"typed");
    combo->FireEvent(OVComboBox::kDropDownOpening, false, 0);
    EXPECT_EQ(recorder.notes, c.expected);
    // Four expected notes mark the kinds that report Enter and Escape. Both arrive as the same
    // Commit, so the end reason is what tells them apart; the option kinds report neither and
    // leave it at 0.
    if (c.expected.size() == 4) {
      EXPECT_EQ(endReasons, (std::vector<int>{kOVEditorEndedByEnter, kOVEditorEndedByEscape}));
    } else {
      EXPECT_EQ(endReasons, (std::vector<int>{0, 0}));
    }
    EXPECT_EQ(W(host->GetValueText()), L"typed");
    form.RemoveChildRef(OVWndRef(host));
  }
}

TEST_F(OVUniversalEditKinds, Events_ListDialogCommitsCancelsAndLetsEnterThroughUnlessKept) {
  for (bool handleEnter : {true, false}) {
    SCOPED_TRACE(handleEnter);
    OVUniversalEdit* host = MakeHost(OVUniversalEdit::kList, handleEnter);
    ASSERT_NE(host, nullptr);
    OVListDialogCtrl* dialog = host->GetListDialog();
    // handleEnter decides whether the list claims Enter from the windows around it. Calling
    // OnKeyDown directly, as below, goes past that question, so Enter commits in both rounds.
    EXPECT_EQ(dialog->GetList()->WantsKey(VK_RETURN), handleEnter);
    recorder.notes.clear();
    dialog->GetList()->OnKeyDown(VK_ESCAPE, 1, 0);
    EXPECT_EQ(host->endReason, kOVEditorEndedByEscape);
    dialog->GetList()->OnKeyDown(VK_RETURN, 1, 0);
    EXPECT_EQ(host->endReason, kOVEditorEndedByEnter);
    // An empty "Add:" field commits too; one with text adds it.
    dialog->GetCombo()->SetText(L"b;a");
    // The first call finds "b;a" in the field and adds two entries without a commit; the second
    // finds the field empty and commits. With Escape and Enter before them that makes three Commit
    // notes.
    dialog->OnComboCommit();
    dialog->OnComboCommit();
    EXPECT_EQ(
        recorder.notes,
        (std::vector<Note>{{OVEditorNotify::Commit, 0}, {OVEditorNotify::Commit, 0}, {OVEditorNotify::Commit, 0}}));
    // Parsing the text again checks the entries without relying on its format. They come back as
    // a, b although they were typed as b;a.
    OVListValue value;
    value.SetText(host->GetValueText());
    ASSERT_EQ(value.GetCount(), 2);
    EXPECT_EQ(W(value.Get(0).text), L"a");
    EXPECT_EQ(W(value.Get(1).text), L"b");
    form.RemoveChildRef(OVWndRef(host));
  }
}

TEST_F(OVUniversalEditKinds, Keys_AnEditingFieldOfAnyKindKeepsEscapeFromItsDialog) {
  // Escape cancels an in-place edit: the host's field claims it from the navigation of a
  // dialog around it while editing, where a plain field leaves it to the dialog.
  const struct {
    const char* name;
    int kind;  // -1: a plain field in the form
  } cases[] = {
      {"single-line field", OVUniversalEdit::kSingleLineEdit},
      {"multi-line field", OVUniversalEdit::kMultiLineEdit},
      {"combo box", OVUniversalEdit::kComboBox},
      {"check list", OVUniversalEdit::kOptionComboBox},
      {"list dialog's add row", OVUniversalEdit::kList},
      {"plain field", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVUniversalEdit* host = c.kind >= 0 ? MakeHost(c.kind) : nullptr;
    OVEditCtrl* field = nullptr;
    if (host == nullptr) {
      field = new OVEditCtrl();
      ASSERT_TRUE(field->Create(OVWndRef(&form), 77));
      form.AddChild(OVWndRef(field), true);
    } else if (host->GetEdit() != nullptr) {
      // Each kind keeps its typing field in a different place; for the list dialog it is the combo
      // box of its add row.
      field = host->GetEdit();
    } else if (host->GetCombo() != nullptr) {
      field = host->GetCombo();
    } else if (host->GetListDialog() != nullptr) {
      field = host->GetListDialog()->GetCombo();
    }
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->WantsKey(VK_ESCAPE)) << "not editing";
    // Starts the editing directly, without needing the window activation that another program may
    // hold.
    field->Activate(nullptr, 0);
    ASSERT_TRUE(field->editing);
    EXPECT_EQ(field->WantsKey(VK_ESCAPE), c.kind >= 0);
    // Removes whichever window was added to the form: a host takes its field with it, while the
    // plain field is itself the child.
    form.RemoveChildRef(host != nullptr ? OVWndRef(host) : OVWndRef(field));
  }
}

TEST_F(OVUniversalEditKinds, Keys_UpAndDownGoToTheOwnerUnlessTheComboNeedsThem) {
  struct Case {
    const char* name;
    int kind;
    bool shift;
    bool toOwner;
  };
  const Case cases[] = {
      {"combo box", OVUniversalEdit::kComboBox, false, true},
      {"combo box with Shift", OVUniversalEdit::kComboBox, true, false},
      {"check list", OVUniversalEdit::kOptionComboBox, false, true},
      {"plain option list", OVUniversalEdit::kPlainOptionComboBox, false, true},
      {"drop-down list keeps them", OVUniversalEdit::kDropListComboBox, false, false},
      {"list dialog keeps them", OVUniversalEdit::kList, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVUniversalEdit* host = MakeHost(c.kind);
    ASSERT_NE(host, nullptr);
    recorder.notes.clear();
    {
      // The block ends the hold on Shift before the notes are compared and the next case begins.
      ovtest::HeldKeys held(c.shift ? std::vector<int>{VK_SHIFT} : std::vector<int>{});
      bool taken = PreTranslate(host, VK_DOWN);
      // A key sent to the owner is also taken, so the field does not act on it as well. One that
      // is not taken reports nothing.
      EXPECT_EQ(taken, c.toOwner);
    }
    if (c.toOwner) {
      EXPECT_EQ(recorder.notes, (std::vector<Note>{{OVEditorNotify::Key, VK_DOWN}}));
    } else {
      EXPECT_EQ(recorder.notes, std::vector<Note>{});
    }
    form.RemoveChildRef(OVWndRef(host));
  }
}

TEST_F(OVUniversalEditKinds, DropDownList_OpensWhenShownWithTheFocus) {
  OVUniversalEdit* host = MakeHost(OVUniversalEdit::kDropListComboBox);
  ASSERT_NE(host, nullptr);
  OVStringArray choices = MakeArray({L"pop", L"rock"});
  host->SetValue(OVString(L"pop"), &choices);
  OVComboBox* combo = host->GetCombo();
  bool sawOpen = false;
  bool upStayed = false;
  // The list runs modally: a thread timer looks while it is open, checks that Up is
  // not taken from it, and closes it.
  static std::function<void()> step;
  // A timer callback cannot capture, so the lambda passed to SetTimer reaches the test's locals
  // through this static function. Ticks that come before the list opens return at once.
  step = [&] {
    if (!combo->IsDropDownOpen()) return;
    sawOpen = true;
    // Opening the list reports a note of its own; clearing it leaves only what the Up key causes.
    recorder.notes.clear();
    PreTranslate(host, VK_UP);
    upStayed = recorder.notes.empty();
    // Closing the list ends its modal loop, without which the test would not get control back.
    combo->DropDown(false, 0);
  };
  // The timer has no window, so its ticks are delivered by whichever message loop runs on this
  // thread, the list's modal one included.
  UINT_PTR timer = ::SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) { step(); });
  // Another program on the shared display may hold the activation, and the list opens
  // only for a host that gets the focus: the form comes to the front first, a few
  // times if need be.
  for (int attempt = 0; attempt < 3 && !sawOpen; ++attempt) {
    ::SetForegroundWindow(form.GetHwnd());
    host->ShowAt(RECT{10, 10, 250, 36}, false, true);
    // Waits until the list has been seen and is closed again, or for two seconds, after which the
    // next attempt shows the host anew.
    ovuitest::PumpUntil([&] { return sawOpen && !combo->IsDropDownOpen(); }, 2000);
  }
  ::KillTimer(nullptr, timer);
  // The function refers to locals of this test, so it is emptied before they go out of scope, and
  // only after the timer that calls it is stopped.
  step = nullptr;
  EXPECT_TRUE(sawOpen);
  EXPECT_TRUE(upStayed);
  EXPECT_FALSE(combo->IsDropDownOpen());
  // Closing the list without a choice leaves the value as it was set.
  EXPECT_EQ(W(host->GetValueText()), L"pop");
}

}  // namespace
