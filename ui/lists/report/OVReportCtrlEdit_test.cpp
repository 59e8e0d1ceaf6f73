// The in-place editing layer under the virtual display, with a stand-in for the control
// layer's editor host (connected through the editor operations as the controls setup
// connects the real one): opening the editor over a cell, storing or keeping the text
// as editing ends, the keys that move the editor, the slow second click, the first
// click, and edits ended by scrolling and by clearing the list.

#include "ui/lists/report/OVReportCtrlEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/OVHeldKeys.h"
#include "testing/OVTestStrings.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

// Drives a report list's in-place editing with a fake editor. SetUp puts the list into a real
// popup and installs hooks through which the list creates, shows and reads that editor. The fake
// keeps what it was given (text, rectangle, focus), and the tests play the user by changing its
// text and sending notifications through its callback. When the list stores an edit, the derived
// list records the text before passing it on, so tests can compare recorded commits, item texts
// and the edited row. The two globals outlive a test, so SetUp resets them.
constexpr int kEditReportWidth = 300;
constexpr int kEditReportHeight = 200;

// The editor the stand-in operations make: a windowless control holding a text, which
// the test types into and ends as the user would.
class StandInEditor : public OVControlWnd {
 public:
  // The same size for every query, whatever text the editor holds.
  SIZE GetPreferredSize(const OVSizeQuery&) override { return SIZE{60, 18}; }
  // The user ends the edit (Enter: reason 2, Escape: 1) or presses a key the owner
  // handles.
  bool Notify(int code, int value) { return callback != nullptr && callback->OnEditHostNotify(this, code, value); }
  // The reason is set before the notification because the list can ask for it through
  // getEditorEndReason while handling the call. The editor may be gone once Notify returns, so no
  // member is touched after it.
  void End(int reason) {
    endReason = reason;
    Notify(OVEditorNotify::Commit, 0);
  }

  OVString text;
  int endReason = 0;
  // Set by the createLineEditor hook and not owned; while it is null, Notify answers false.
  OVEditorHostCallback* callback = nullptr;
  // The rectangle of the last showEditor call, which is where the list wanted the editor.
  RECT shownAt{0, 0, 0, 0};
  bool focused = false;
};

// Set at each creation and not cleared when that editor goes; not an owner.
StandInEditor* g_lastEditor = nullptr;
// Counts creations, so a test can tell that a call made no editor at all.
int g_editorsMade = 0;

// The lambdas capture nothing and hand the new editor to the tests through the globals. The casts
// from OVWnd hold because createLineEditor makes nothing but StandInEditor objects.
ovlists::OVEditorHostHooks StandInEditorHooks() {
  ovlists::OVEditorHostHooks hooks;
  hooks.createLineEditor = [](const OVWndRef& parent, const OVString& text, OVEditorHostCallback* callback) -> OVWnd* {
    auto* editor = new StandInEditor();
    editor->Create(parent);
    editor->text = text;
    editor->callback = callback;
    g_lastEditor = editor;
    ++g_editorsMade;
    return editor;
  };
  hooks.showEditor = [](OVWnd* host, const RECT& rect, bool focus) {
    auto* editor = static_cast<StandInEditor*>(host);
    editor->SetWindowPos(rect, 0, OVWndRef());
    editor->shownAt = rect;
    editor->focused = focus;
  };
  hooks.getEditorText = [](OVWnd* host) { return static_cast<StandInEditor*>(host)->text; };
  hooks.getEditorEndReason = [](OVWnd* host) { return static_cast<StandInEditor*>(host)->endReason; };
  return hooks;
}

// An editing list that counts its commits and may store unchanged texts. Another
// program on the shared display may take the activation from the test's window at any
// time; the list, whose stand-in editor takes no focus of its own, keeps its cell then
// (the list's own focus handling has its tests).
class EditReport : public OVReportCtrlEdit {
 public:
  LRESULT OnKillFocus(const OVWndRef&) override { return 0; }
  // The flag matters when the focus leaves an unchanged text. Enter stores such a text even while
  // it is false, as the table of edit endings below shows.
  bool CommitsUnchangedText(const OVString&) override { return commitsUnchanged; }
  // Records the text before the base class stores it, so a commit that the base refuses would be
  // counted too.
  bool CommitEdit(const OVTypedArray<OVListItem*>& items, int column, const OVString& text) override {
    commits.push_back(ovtest::Wide(text));
    const bool stored = OVReportCtrlEdit::CommitEdit(items, column, text);
    if (rebuildsOnCommit) {
      // As a list that shows an outside model does: every row is made anew.
      std::vector<OVString> texts;
      // The texts of column 0 are copied out before RemoveAllItems. Afterwards every item pointer
      // held from before, those in the items parameter included, is stale and must not be used.
      for (int i = 0; i < GetItemCount(); ++i) texts.push_back(GetItemTextAt(i, 0));
      OVListUpdateBlock block(this);
      RemoveAllItems();
      // Rows go back in their old order at the top level, so a row number still means the same row
      // after the rebuild; child items would lose their parent.
      for (const OVString& row : texts) InsertItem(row, nullptr, kOVInsertLast, -1, 0);
    }
    return stored;
  }
  bool commitsUnchanged = false;
  bool rebuildsOnCommit = false;
  std::vector<std::wstring> commits;
};

class OVReportCtrlEditTest : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // The previous override is kept so that TearDown can put it back.
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    ovlists::SetEditorHostHooks(StandInEditorHooks());
    g_lastEditor = nullptr;
    g_editorsMade = 0;
    ASSERT_TRUE(host_.CreatePopup(RECT{40, 40, 40 + kEditReportWidth, 40 + kEditReportHeight}));
    report_ = new EditReport();
    ASSERT_TRUE(report_->Create(OVWndRef(&host_), RECT{0, 0, kEditReportWidth, kEditReportHeight}, 77));
    // The host takes the list as an owned child, which is why the fixture never deletes report_.
    host_.AddChild(OVWndRef(report_), true);
    report_->SetEditable(true);
  }
  // The window goes first and its remaining messages are handled while the hooks and the image
  // list are still in place. Both are then taken back, since images_ dies with the fixture.
  void TearDown() override {
    host_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetEditorHostHooks(ovlists::OVEditorHostHooks());
    ovlists::SetSharedImageListOverride(previousImages_);
  }

  // Items "Item 1" .. "Item n", laid out.
  std::vector<OVListItem*> Fill(int count) {
    std::vector<OVListItem*> items;
    {
      // The inner scope ends the update block before UpdateLayout is called, so the layout covers
      // the whole batch.
      OVListUpdateBlock block(report_);
      for (int i = 0; i < count; ++i) {
        items.push_back(report_->InsertItem(OVString((L"Item " + std::to_wstring(i + 1)).c_str()), nullptr,
                                            kOVInsertLast, -1, 0));
      }
    }
    // Without this the new rows would have no settled positions for Cells and the visibility
    // checks.
    report_->UpdateLayout(false);
    return items;
  }
  std::wstring TextOf(OVListItem* item) { return ovtest::Wide(report_->GetItemText(item, 0)); }
  // The row the editor is open on, -1 without one.
  int EditedRow() {
    // Relies on the list making the edited row its current item.
    if (!report_->IsEditing() || report_->GetCurrentItem() == nullptr) return -1;
    // Counted from 0: an editor on "Item 2" gives 1.
    return report_->GetCurrentItem()->GetSequence();
  }
  // Ask again after each key. A move ends one edit and opens another, and the fake receives its
  // text only at creation, so an earlier pointer belongs to the edit that ended.
  StandInEditor* Editor() { return report_->IsEditing() ? static_cast<StandInEditor*>(report_->GetEditor()) : nullptr; }
  // The list starts at 0,0 of the host, so a point from these rectangles can be posted to the host
  // window as it is.
  OVListRowRects Cells(OVListItem* item) {
    OVListRowRects rects;
    item->GetLayoutRects(report_, &rects);
    return rects;
  }
  static POINT Middle(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
  void Click(POINT point) {
    ::Sleep(12);
    ::PostMessageW(host_.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    ::PostMessageW(host_.GetHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    // Both messages have been handled when Click returns; an edit started by a delay may still be
    // to come.
    ovuitest::PumpMessages();
  }

  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovliststest::WhiteReportHost host_;
  EditReport* report_ = nullptr;
};

using OVReportCtrlEditOpen = OVReportCtrlEditTest;
using OVReportCtrlEditEnd = OVReportCtrlEditTest;
using OVReportCtrlEditKeys = OVReportCtrlEditTest;
using OVReportCtrlEditClicks = OVReportCtrlEditTest;

TEST_F(OVReportCtrlEditOpen, EditItem_OpensTheEditorOverTheCellWithItsText) {
  std::vector<OVListItem*> items = Fill(5);
  report_->SetEditable(false);
  EXPECT_FALSE(report_->EditItem(items[1], 0, false)) << "a list that does not edit";
  EXPECT_FALSE(report_->IsEditing());
  report_->SetEditable(true);
  // With the last argument true the call only tells whether the cell could be edited; no editor is
  // made.
  EXPECT_TRUE(report_->EditItem(items[1], 0, true)) << "only testing";
  EXPECT_FALSE(report_->IsEditing());
  EXPECT_EQ(g_editorsMade, 0);

  ASSERT_TRUE(report_->EditItem(items[1], 0, false));
  ASSERT_NE(Editor(), nullptr);
  EXPECT_TRUE(report_->ContainsChild(OVWndRef(Editor())));
  EXPECT_EQ(ovtest::Wide(Editor()->text), L"Item 2");
  EXPECT_EQ(ovtest::Wide(report_->GetInitialText()), L"Item 2");
  EXPECT_EQ(report_->GetEditColumn(), 0);
  EXPECT_EQ(EditedRow(), 1);
  EXPECT_TRUE(Editor()->focused);
  const RECT text = Cells(items[1]).text;
  const RECT viewport = report_->GetViewportRect(false);
  const RECT shown = Editor()->shownAt;
  EXPECT_EQ(shown.left, text.left) << "at the cell's left edge";
  // Only the left edge must match exactly. The editor may be wider and taller than the cell's text
  // area, but must stay within the viewport's top and bottom.
  EXPECT_GE(shown.right - shown.left, text.right - text.left) << "at least the cell's width";
  EXPECT_LE(shown.top, text.top);
  EXPECT_GE(shown.bottom, text.bottom);
  EXPECT_GE(shown.top, viewport.top);
  EXPECT_LE(shown.bottom, viewport.bottom);
  EXPECT_FALSE(report_->HandleKey(VK_DOWN, false)) << "the list's keys rest while the editor is open";
}

// Seven rows fit the list, but the twelve children of the last one run past it. The item itself is
// asserted to be fully visible, so any scrolling must come from showing its children.
TEST_F(OVReportCtrlEditOpen, EditItem_BringsAnExpandedItemIntoViewWithItsChildren) {
  std::vector<OVListItem*> items = Fill(7);
  {
    OVListUpdateBlock block(report_);
    for (int i = 0; i < 12; ++i) {
      report_->InsertItem(OVString((L"Child " + std::to_wstring(i + 1)).c_str()), items[6], kOVInsertLast, -1, 0);
    }
    report_->SetItemExpanded(items[6], 1, false);
  }
  report_->UpdateLayout(false);
  const RECT viewport = report_->GetViewportRect(false);
  ASSERT_TRUE(report_->IsItemFullyVisible(items[6]));
  ASSERT_GT(report_->GetItemRect(report_->GetLastItem(true), true).bottom, viewport.bottom)
      << "the children run past the viewport";

  // Selected, as a clicked item is: the list that takes the focus keeps its selection.
  report_->SelectItem(items[6], false, 1, false, 0);
  // Selecting must not have scrolled already, or the check after EditItem would prove nothing.
  ASSERT_EQ(report_->GetTargetScrollY(), 0);
  ASSERT_TRUE(report_->EditItem(items[6], 0, false));
  EXPECT_EQ(EditedRow(), 6);
  EXPECT_GT(report_->GetTargetScrollY(), 0) << "the list scrolls on to show the children below the item";
}

TEST_F(OVReportCtrlEditEnd, EndEdit_EnterStoresEscapeKeepsAndUnchangedTextsOnlyWhenAsked) {
  struct Case {
    const char* name;
    const wchar_t* typed;  // null: unchanged
    int code;              // how the editor ends
    int endReason;
    bool commitsUnchanged;
    std::vector<std::wstring> commits;
    const wchar_t* stored;
  };
  const Case cases[] = {
      {"Enter stores the new text", L"new", OVEditorNotify::Commit, kOVEditorEndedByEnter, false, {L"new"}, L"new"},
      {"Escape keeps the old text", L"new", OVEditorNotify::Commit, kOVEditorEndedByEscape, false, {}, L"Item 1"},
      {"leaving stores the new text", L"new", OVEditorNotify::FocusLost, 0, false, {L"new"}, L"new"},
      {"Enter stores an unchanged text", nullptr, OVEditorNotify::Commit, kOVEditorEndedByEnter, false, {L"Item 1"},
       L"Item 1"},
      {"leaving with the text unchanged stores nothing", nullptr, OVEditorNotify::FocusLost, 0, false, {}, L"Item 1"},
      {"unless the list asks for it", nullptr, OVEditorNotify::FocusLost, 0, true, {L"Item 1"}, L"Item 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with fresh rows, as the one before may have left "new" in the first cell.
    report_->RemoveAllItems();
    std::vector<OVListItem*> items = Fill(2);
    report_->commits.clear();
    report_->commitsUnchanged = c.commitsUnchanged;
    ASSERT_TRUE(report_->EditItem(items[0], 0, false));
    StandInEditor* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // Becomes unset when the editor goes; the raw pointer must not be used after Notify.
    OVWndRef reference(editor);
    if (c.typed != nullptr) editor->text = OVString(c.typed);
    // Set by hand instead of through End, because End sends only Commit and some cases end by
    // FocusLost.
    editor->endReason = c.endReason;
    editor->Notify(c.code, 0);
    EXPECT_FALSE(reference.IsSet()) << "the editor is gone";
    EXPECT_FALSE(report_->IsEditing());
    EXPECT_EQ(report_->GetEditColumn(), -1);
    EXPECT_EQ(report_->commits, c.commits);
    EXPECT_EQ(TextOf(items[0]), c.stored);
  }
}

// From a living editor FocusLost would store the changed text. Here the editor is destroyed first,
// and the same notification cancels: no commit is recorded and the cell keeps "Item 3".
TEST_F(OVReportCtrlEditEnd, EndEdit_AnEditorGoneByItselfCancelsAndClearedItemsAreNotWritten) {
  std::vector<OVListItem*> items = Fill(3);
  ASSERT_TRUE(report_->EditItem(items[2], 0, false));
  Editor()->text = OVString(L"lost");
  Editor()->Destroy();
  ASSERT_NE(g_lastEditor, nullptr);
  g_lastEditor->Notify(OVEditorNotify::FocusLost, 0);
  EXPECT_FALSE(report_->IsEditing());
  EXPECT_EQ(report_->commits, std::vector<std::wstring>{});
  EXPECT_EQ(TextOf(items[2]), L"Item 3");

  // Clearing the list ends the edit (whatever it stores goes to items still there).
  ASSERT_TRUE(report_->EditItem(items[1], 0, false));
  Editor()->text = OVString(L"gone");
  report_->RemoveAllItems();
  // Whether "gone" was committed on the way is left open; only the ended edit and the empty list
  // count.
  EXPECT_FALSE(report_->IsEditing());
  EXPECT_EQ(report_->GetItemCount(), 0);
}

TEST_F(OVReportCtrlEditEnd, Scrolling_EndsAnOpenEditAndStoresIt) {
  // Thirty rows are taller than the 200 pixel list, so there is room to scroll to 60.
  std::vector<OVListItem*> items = Fill(30);
  ASSERT_TRUE(report_->EditItem(items[0], 0, false));
  Editor()->text = OVString(L"scrolled");
  report_->ScrollTo(-1, 60, false);
  EXPECT_FALSE(report_->IsEditing());
  EXPECT_EQ(TextOf(items[0]), L"scrolled");
}

// With one column the next cell is the next row's, so Tab, Left and Right walk the rows and wrap
// at the ends (row 3 to 0, row 0 to 3), while Up and Down stop there. Each step starts where the
// one before ended, so their order matters.
TEST_F(OVReportCtrlEditKeys, Keys_TabArrowsAndRowKeysMoveTheEditorAndStoreOnTheWay) {
  std::vector<OVListItem*> items = Fill(4);
  ASSERT_TRUE(report_->EditItem(items[1], 0, false));
  Editor()->text = OVString(L"typed");
  struct Step {
    const char* name;
    int key;
    bool shift;
    int row;  // where the editor is afterwards
  };
  const Step steps[] = {
      {"Tab: the next row's cell", VK_TAB, false, 2},
      {"Shift+Tab: back", VK_TAB, true, 1},
      {"Left: back", VK_LEFT, false, 0},
      {"Left on the first cell: the last row", VK_LEFT, false, 3},
      {"Tab on the last cell: row 0", VK_TAB, false, 0},
      {"Right", VK_RIGHT, false, 1},
      {"Down", VK_DOWN, false, 2},
      {"Enter (Ctrl+Enter in the editor)", VK_RETURN, false, 3},
      {"Down on the last row stays", VK_DOWN, false, 3},
      {"Home", VK_HOME, false, 0},
      {"Up on row 0 stays", VK_UP, false, 0},
      {"End", VK_END, false, 3},
      {"Up", VK_UP, false, 2},
      {"Page Up: at least row 0", VK_PRIOR, false, 0},
      {"Page Down: at most the last row", VK_NEXT, false, 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NE(Editor(), nullptr);
    if (step.shift) {
      // The notification carries only the key code, so Shift has to be held while it is handled;
      // the scope releases it again.
      ovtest::HeldKeys shift({VK_SHIFT});
      EXPECT_TRUE(Editor()->Notify(OVEditorNotify::Key, step.key));
    } else {
      EXPECT_TRUE(Editor()->Notify(OVEditorNotify::Key, step.key));
    }
    EXPECT_EQ(EditedRow(), step.row);
    EXPECT_EQ(ovtest::Wide(Editor()->text), TextOf(items[step.row])) << "the editor holds the new cell's text";
  }
  EXPECT_EQ(TextOf(items[1]), L"typed") << "moving away stored the typed text";
  // Only the first step left a changed text. Return sent as a key moves the editor without storing
  // an unchanged cell, unlike an edit ended by Enter.
  EXPECT_EQ(report_->commits, std::vector<std::wstring>{L"typed"}) << "unchanged cells store nothing";

  report_->SetKeyboardMovesEditor(false);
  EXPECT_FALSE(report_->EditNextCell(VK_TAB));
  // The last step left the editor on row 3; the refused move neither closes nor shifts it.
  EXPECT_EQ(EditedRow(), 3);
}

// Storing replaces all items in the middle of a move, so the target has to survive as a row
// number, not as an item pointer. For the same reason the test drops the pointers from Fill and
// reads rows by index.
TEST_F(OVReportCtrlEditKeys, Keys_MoveTheEditorByRowWhenStoringRebuildsTheRows) {
  Fill(6);
  report_->rebuildsOnCommit = true;
  ASSERT_TRUE(report_->EditItem(report_->GetItemAt(1), 0, false));
  struct Step {
    const char* name;
    int key;
    int row;  // where the editor is afterwards
  };
  const Step steps[] = {
      {"Down", VK_DOWN, 2}, {"Tab", VK_TAB, 3}, {"Up", VK_UP, 2}, {"Home", VK_HOME, 0}, {"End", VK_END, 5},
  };
  int typed = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    ASSERT_NE(Editor(), nullptr);
    // Read before the key is sent, since afterwards the current item is the new row.
    const int from = EditedRow();
    // The counter makes each text differ from the cell's, so every step commits and rebuilds. Row
    // 2 is left twice: it gets "typed 2" on Tab and "typed 4" on Home.
    const std::wstring text = L"typed " + std::to_wstring(++typed);
    Editor()->text = OVString(text.c_str());
    EXPECT_TRUE(Editor()->Notify(OVEditorNotify::Key, step.key));
    EXPECT_EQ(ovtest::Wide(report_->GetItemTextAt(from, 0)), text) << "stored on the way";
    ASSERT_NE(Editor(), nullptr) << "the editor goes on to the next cell";
    EXPECT_EQ(EditedRow(), step.row);
    EXPECT_EQ(Editor()->text, report_->GetItemTextAt(step.row, 0)) << "the editor holds the new cell's text";
  }
}

// Both time limits are exclusive: 750 and 3500 ms are refused. The distance limit is inclusive:
// offsets of 12 and 16 give sqrt(144 + 256) = 20 and pass, though their sum is 28, while 21 along
// one axis fails.
TEST(OVReportCtrlEditRules, SlowSecondClick_TimeAndDistance) {
  struct Case {
    const char* name;
    double ms;
    POINT click;
    bool slow;
  };
  const POINT last{100, 50};
  const Case cases[] = {
      {"600 ms: a double click's pace", 600, {100, 50}, false},
      {"750 ms exactly", 750, {100, 50}, false},
      {"1 s", 1000, {100, 50}, true},
      {"3.5 s exactly", 3500, {100, 50}, false},
      {"4 s: a new click", 4000, {100, 50}, false},
      {"20 px away", 1000, {112, 66}, true},
      {"21 px away", 1000, {121, 50}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ovlists::IsSlowSecondClick(c.ms, last, c.click), c.slow);
  }
}

TEST_F(OVReportCtrlEditClicks, Clicks_SlowSecondClickEditsFirstClickWhenAskedOrTogglesTheCheck) {
  std::vector<OVListItem*> items = Fill(3);
  const POINT point = Middle(Cells(items[1]).text);
  // The focus leaving the list (another program on the shared display taking the
  // activation) forgets the armed cell: a round that lost it is tried again.
  bool armed = false;
  // Starts with the failing value, as do the other two flags, so that only a completed round can
  // satisfy the checks.
  bool atOnce = true;
  bool started = false;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    ::SetForegroundWindow(host_.GetHwnd());
    ovuitest::PumpMessages();
    Click(point);
    // The first click must make the row current without opening an editor. The 900 ms pause that
    // follows lies inside the 750 to 3500 ms window.
    armed = report_->GetCurrentItem() == items[1] && !report_->IsEditing();
    ::Sleep(900);
    Click(point);
    // Read straight after the click, before the delay can have run out; the next line then pumps
    // messages for up to two seconds until the edit opens.
    atOnce = report_->IsEditing();
    started = ovuitest::PumpUntil([&] { return report_->IsEditing(); }, 2000);
  }
  EXPECT_TRUE(armed) << "the first click armed the cell and edited nothing";
  EXPECT_FALSE(atOnce) << "the edit starts 250 ms after the second click";
  ASSERT_TRUE(started);
  EXPECT_EQ(EditedRow(), 1);
  // Escape closes the editor without storing, so the next part starts with no edit open.
  Editor()->End(kOVEditorEndedByEscape);

  // A quick second click (a double click's pace) starts nothing.
  Click(Middle(Cells(items[2]).text));
  Click(Middle(Cells(items[2]).text));
  ovuitest::PumpMessages();
  ::Sleep(300);
  // The sleep outlasts the 250 ms delay, and pumping afterwards lets a wrongly scheduled edit open
  // and be noticed.
  ovuitest::PumpMessages();
  EXPECT_FALSE(report_->IsEditing());

  report_->SetEditOnFirstClick(true);
  Click(Middle(Cells(items[0]).text));
  // No waiting here: the edit must be open once the click's own messages are handled.
  EXPECT_EQ(EditedRow(), 0) << "edited at the first click";
  ASSERT_NE(Editor(), nullptr);
  Editor()->End(kOVEditorEndedByEscape);
  // Switched off again, so that the next click tests the check toggle alone.
  report_->SetEditOnFirstClick(false);

  report_->SetClickTogglesCheck(true);
  // Compared with the earlier bits, so the test does not depend on which state an item starts in.
  const int before = items[0]->GetCheckBits();
  Click(Middle(Cells(items[0]).text));
  EXPECT_NE(items[0]->GetCheckBits(), before);
  EXPECT_FALSE(report_->IsEditing());
}

}  // namespace
