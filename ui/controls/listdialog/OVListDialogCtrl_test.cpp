// The list dialog in a drawn form under the virtual display: the value in and out with
// known entries, the rows beside the entries, Enter and Escape in the list, check boxes,
// renaming, dragging, the item menu (its items and states, the commands, one run through
// the real popup menu), the clipboard and the text editor. The screenshot is kept as
// list_dialog.png.

#include "ui/controls/listdialog/OVListDialogCtrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/web/OVClipboard.h"
#include "testing/OVHeldKeys.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestClipboard.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/inplace/OVUniversalEdit.h"
#include "ui/controls/listdialog/OVListDialogList.h"
#include "ui/controls/listdialog/OVListTextDialog.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/view/OVListView.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

// Runs a list dialog inside a form that records its events, and compares the rows, the value text
// and the events with what is expected. The fixture builds form, control and list anew for each of
// its tests, and small helpers read the result back or turn list coordinates into mouse messages.
// Recent entries belong to the process-wide window manager, so they are cleared around the tests
// to keep one from leaking into the next. The text dialog and the popup menu block their caller,
// so a script is prepared before the call and acts while it runs.
struct Row {
  std::wstring text;
  int check;
  // Lets whole vectors of rows be compared in one expectation.
  bool operator==(const Row&) const = default;
};

// Used by the test framework to print rows when a comparison fails. Characters are narrowed one by
// one, which suits the plain ASCII texts used here.
std::ostream& operator<<(std::ostream& out, const Row& row) {
  return out << "{" << std::string(row.text.begin(), row.text.end()) << ", " << row.check << "}";
}

// A form that records the events its list dialog fires.
class OwnerForm : public ovctrltest::FormWnd {
 public:
  void OnCommit() { events.push_back(OVListDialogCtrl::kCommitEvent); }
  void OnCancel() { events.push_back(OVListDialogCtrl::kCancelEvent); }
  void OnFocusLeft() { events.push_back(OVListDialogCtrl::kFocusLeftEvent); }
  // In the order of firing, so a comparison checks the sequence as well as the events themselves.
  std::vector<int> events;
};

// The value text of entries given as (text, flag) pairs.
OVString ValueOf(const std::vector<std::pair<std::wstring, int>>& entries, bool ordered = true) {
  // The expected text is made by OVListValue itself, so tests state entries instead of the stored
  // format. Flags are 0 for unchecked, 1 for checked and 2 for partly checked.
  OVListValue value;
  for (const auto& entry : entries) value.Add(OVString(entry.first.c_str()), entry.second);
  value.SetOrdered(ordered);
  return value.GetText();
}

class OVListDialogCtrlForm : public ovuitest::ModulesTest {
 protected:
  // The control's place in the form; Mouse adds it to get from the list's coordinates to the
  // form's.
  static constexpr int kControlLeft = 10;
  static constexpr int kControlTop = 10;

  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // Has to come before the control is created, since its "Add:" field is made by the control
    // factory.
    ovui::ConnectControls();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    ASSERT_NE(GetTextService(true), nullptr);
    // An earlier test in the same process may have left entries behind, and the menu tests depend
    // on exactly which ones exist.
    OVWindowManager::Instance().recentTexts.RemoveAll();
    // Check boxes as the system draws them, for the screenshot.
    images.drawGlyphs = true;
    // The earlier override is kept so that TearDown can put it back.
    previousImages = ovlists::SetSharedImageListOverride(&images);
    ASSERT_TRUE(form.CreateAt(RECT{40, 40, 340, 300}));
    control = new OVListDialogCtrl();
    control->Create(OVWndRef(&form));
    form.AddChild(OVWndRef(control), true);
    control->BindCommand(&form, OVListDialogCtrl::kCommitEvent, &OwnerForm::OnCommit);
    control->BindCommand(&form, OVListDialogCtrl::kCancelEvent, &OwnerForm::OnCancel);
    control->BindCommand(&form, OVListDialogCtrl::kFocusLeftEvent, &OwnerForm::OnFocusLeft);
    // 280 wide and 240 high (250 - 10), which is why the layout test expects the list to end at
    // 240.
    control->SetWindowPos(RECT{kControlLeft, kControlTop, 290, 250}, 0, OVWndRef());
    list = control->GetList();
    // The tests use list without checking it again, so a missing one stops the test here.
    ASSERT_NE(list, nullptr);
  }
  void TearDown() override {
    // The form goes first, while the image list it draws with is still in place. The override must
    // then be undone before the fixture dies, because it points at a member of it.
    form.Destroy();
    ovuitest::PumpMessages();
    OVWindowManager::Instance().recentTexts.RemoveAll();
    ovlists::SetSharedImageListOverride(previousImages);
  }

  // Reads the list, not the value, so that a test comparing both notices when they drift apart.
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int i = 0; i < list->GetItemCount(); ++i) {
      rows.push_back({list->GetItemText(list->GetItemAt(i), 0).GetText(), list->GetCheckStateAt(i)});
    }
    return rows;
  }
  std::wstring Value() { return control->GetValue().GetText(); }
  int SelectedRow() {
    OVListItem* item = list->GetSelectedItem(false);
    return item != nullptr ? list->GetItemIndex(item) : -1;
  }
  // Sets selection and focus together, as RebuildList does, so commands find the same row either
  // way.
  void SelectRow(int row) {
    list->SelectItem(list->GetItemAt(row), false, 1, false, 0);
    list->SetFocusItem(list->GetItemAt(row), false, false);
  }
  // A mouse message at a point of the list (its client coordinates) as the form gets
  // it; the real cursor goes there first, so that its own moves add nothing. (A list
  // ignores presses in its first 10 ms.)
  void Mouse(UINT message, POINT point, WPARAM buttons) {
    if (message == WM_LBUTTONDOWN) ::Sleep(12);
    const RECT placed = list->GetRectInParent();
    // Two offsets are added, the list's place in the control and the control's in the form: point
    // (40, 20) of a list placed at (0, 30) becomes (50, 60).
    POINT inForm{point.x + kControlLeft + placed.left, point.y + kControlTop + placed.top};
    POINT screen = inForm;
    ::ClientToScreen(form.GetHwnd(), &screen);
    ::SetCursorPos(screen.x, screen.y);
    // Handles the move caused by placing the cursor before the message under test is posted.
    ovuitest::PumpMessages();
    ::PostMessageW(form.GetHwnd(), message, buttons, MAKELPARAM(inForm.x, inForm.y));
    // A posted message does nothing until it is pumped; after this the caller can check the result
    // at once.
    ovuitest::PumpMessages();
  }
  // The middle of a row, in the list's client coordinates.
  POINT RowPoint(int row) {
    // The rows may just have been rebuilt or moved, so the layout is brought up to date before a
    // rectangle is read.
    list->UpdateLayout(false);
    RECT rect{0, 0, 0, 0};
    list->GetItemRectAt(row, rect, false);
    // A row from 20 to 38 gives y = 29.
    return POINT{40, (rect.top + rect.bottom) / 2};
  }

  ovliststest::RecordingImageList images;
  OVImageListService* previousImages = nullptr;
  OwnerForm form;
  OVListDialogCtrl* control = nullptr;
  OVListDialogList* list = nullptr;
};

TEST_F(OVListDialogCtrlForm, SetValue_RowsFollowTheEntriesAndKnownEntriesJoinUnchecked) {
  OVStringArray known;
  for (const wchar_t* text : {L"jazz", L"Rock", L"blues"}) known.Add(OVString(text));
  // Known "Rock" matches the entry "rock" ignoring case and is not added again. Blues and jazz
  // join in sorted order behind the existing entries, not among them.
  control->SetValue(ValueOf({{L"rock", 1}, {L"", 1}, {L"pop", 2}}), &known);
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"rock", kOVChecked}, {L"pop", kOVCheckMixed}, {L"blues", kOVUnchecked},
                                      {L"jazz", kOVUnchecked}}));
  EXPECT_EQ(SelectedRow(), -1);
  EXPECT_EQ(list->GetColumnCount(), 1);
  EXPECT_EQ(std::wstring(list->GetColumnText(0).GetText()), L"Name");
  // Five entries stand behind the four rows: the one without text is kept in the value.
  EXPECT_EQ(Value(), std::wstring(ValueOf({{L"rock", 1}, {L"", 1}, {L"pop", 2}, {L"blues", 0}, {L"jazz", 0}})
                                      .GetText()));

  // More than 50 known entries: none is added.
  OVStringArray many;
  // 51 is one more than kMaxKnownShown, the smallest count that keeps the known entries out of the
  // rows.
  for (int i = 0; i < 51; ++i) many.Add(OVString((L"k" + std::to_wstring(i)).c_str()));
  control->SetValue(ValueOf({{L"a", 1}}), &many);
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", kOVChecked}}));
  // Not a list value: empty and ordered.
  control->SetValue(OVString(L"a;b"), nullptr);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Value(), L"(4:OVLD)(1:1)(1:1)");
}

TEST_F(OVListDialogCtrlForm, AddRow_SitsAboveTheListWithItsCaption) {
  OVComboBox* combo = control->GetCombo();
  ASSERT_NE(combo, nullptr);
  EXPECT_FALSE(combo->IsDropDownList());
  const RECT field = combo->GetRectInParent();
  const RECT rows = list->GetRectInParent();
  // Relative to the control, not the form, hence 0 and not kControlTop.
  EXPECT_EQ(field.top, 0);
  EXPECT_GE(rows.top, field.bottom + OVListDialogCtrl::kRowGap);
  EXPECT_EQ(rows.bottom, 240);
  OVWnd* caption = control->GetDependent(OVWndRef(combo), 0).Get();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(std::wstring(caption->GetText().GetText()), L"Add:");
  // The caption stands left of the field and must not overlap it.
  EXPECT_LE(caption->GetRectInParent().right, field.left);
  OVSizeQuery query;
  const SIZE preferred = control->GetPreferredSize(query);
  // The expected height is added up from the same measurements the control uses, so it holds for
  // whatever font is in use. The field is measured at the preferred width because its height is
  // asked for that width.
  EXPECT_EQ(preferred.cy, control->MeasureHeight(OVWndRef(combo), preferred.cx) + OVListDialogCtrl::kRowGap +
                              list->GetPreferredSize(query).cy + OVListDialogCtrl::kListReserve);
  // The known entries, sorted, are the field's drop-down items.
  OVStringArray known;
  for (const wchar_t* text : {L"soul", L"Blues", L"jazz"}) known.Add(OVString(text));
  control->SetValue(ValueOf({{L"rock", 1}}), &known);
  OVStringArray items;
  combo->GetItemTexts(items);
  ASSERT_EQ(items.GetCount(), 3);
  EXPECT_EQ(std::wstring(items[0].GetText()), L"Blues");
  EXPECT_EQ(std::wstring(items[2].GetText()), L"soul");
  // Filling the drop-down must not put one of its items into the field.
  EXPECT_EQ(std::wstring(combo->GetText().GetText()), L"");
  EXPECT_FALSE(control->IsOutside(OVWndRef(combo)));
}

TEST_F(OVListDialogCtrlForm, AddRow_EnterAddsTheTextsOrCommitsWhenEmpty_EscapeCancels) {
  OVComboBox* combo = control->GetCombo();
  ASSERT_NE(combo, nullptr);
  control->SetValue(ValueOf({{L"c", 0}, {L"e", 1}}), nullptr);
  // The parts are b, then a. Each goes to its sorted place before c, and a, the last part, ends up
  // in row 0 and is selected.
  combo->SetText(L"b;a");
  // Pending text may be reported only while the field has the focus; written this way the check
  // holds whether or not the field has it.
  EXPECT_FALSE(control->HasPendingText() && !combo->HasFocus(false));
  // Fired directly at the field, this reaches OnComboCommit through its binding without any
  // keystroke.
  combo->FireEvent(OVEditCore::kCommit, false, 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 1}, {L"b", 1}, {L"c", 0}, {L"e", 1}}));
  EXPECT_EQ(SelectedRow(), 0) << "the last part added";
  EXPECT_EQ(std::wstring(combo->GetText().GetText()), L"") << "the field is ready for the next entry";
  // Matches the entry c ignoring case: there are still four rows, the spelling stays "c", and its
  // state goes from 0 to 1.
  combo->SetText(L"C");
  combo->FireEvent(OVEditCore::kCommit, false, 0);
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 1}, {L"b", 1}, {L"c", 1}, {L"e", 1}})) << "a present text is checked";
  EXPECT_EQ(SelectedRow(), 2);
  // Adding texts is no commit, so the owner has heard nothing so far.
  EXPECT_TRUE(form.events.empty());
  // The previous Enter emptied the field, so this one finds no text and commits.
  combo->FireEvent(OVEditCore::kCommit, false, 0);
  combo->FireEvent(OVEditCore::kCancel, false, 0);
  EXPECT_EQ(form.events, (std::vector<int>{OVListDialogCtrl::kCommitEvent, OVListDialogCtrl::kCancelEvent}));
  EXPECT_FALSE(control->HasPendingText());
}

TEST_F(OVListDialogCtrlForm, Keys_EnterCommitsAndEscapeCancels) {
  control->SetValue(ValueOf({{L"a", 1}}), nullptr);
  EXPECT_TRUE(list->WantsKey(VK_ESCAPE));
  EXPECT_TRUE(list->WantsKey(VK_RETURN));
  // Called on the list directly, so the result does not depend on which window has the focus.
  list->OnKeyDown(VK_ESCAPE, 1, 0);
  list->OnKeyDown(VK_RETURN, 1, 0);
  EXPECT_EQ(form.events, (std::vector<int>{OVListDialogCtrl::kCancelEvent, OVListDialogCtrl::kCommitEvent}));
  // Let through, Enter reaches the dialog's default button instead.
  list->SetLetEnterThrough(true);
  // Not wanting the key is what leaves it to the dialog around the list.
  EXPECT_FALSE(list->WantsKey(VK_RETURN));
}

TEST_F(OVListDialogCtrlForm, AddEntries_InSortedPlacesSelectingTheLastPart) {
  control->SetValue(ValueOf({{L"c", 1}, {L"e", 0}}), nullptr);
  // d lands between c and e, b in front of c. The selection goes to b in row 0 because it is the
  // last part, although d was named first.
  control->AddEntries(OVString(L"d;b"), true);
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"b", 1}, {L"c", 1}, {L"d", 1}, {L"e", 0}}));
  EXPECT_EQ(SelectedRow(), 0);
  // "E" is found as e: no row is added, the unchecked entry becomes checked, and its row 3 is
  // selected.
  control->AddEntries(OVString(L"E"), true);
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"b", 1}, {L"c", 1}, {L"d", 1}, {L"e", 1}}));
  EXPECT_EQ(SelectedRow(), 3);
}

TEST_F(OVListDialogCtrlForm, CheckBoxes_WriteTheEntryBehindTheRow) {
  control->SetValue(ValueOf({{L"a", 0}, {L"", 0}, {L"b", 0}}), nullptr);
  // Row 1 is entry 2 here, since entry 1 has no text. Using the row number as an entry index would
  // check the wrong one.
  list->SetCheckStateAt(1, kOVChecked);
  EXPECT_EQ(Value(), std::wstring(ValueOf({{L"a", 0}, {L"", 0}, {L"b", 1}}).GetText()));
  // The data is the new state. The entry without text keeps its 0, as the next line shows.
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuCheckAll, 1, OVString()));
  EXPECT_EQ(Value(), std::wstring(ValueOf({{L"a", 1}, {L"", 0}, {L"b", 1}}).GetText()));
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuCheckAll, 0, OVString()));
  EXPECT_EQ(Value(), std::wstring(ValueOf({{L"a", 0}, {L"", 0}, {L"b", 0}}).GetText()));
  // A click on the check box toggles it and does not select the row.
  list->UpdateLayout(false);
  RECT row{0, 0, 0, 0};
  ASSERT_TRUE(list->GetItemRectAt(0, row, false));
  // The box is worked out from the row's rectangle, so the click hits it whatever the row height
  // is.
  RECT box = list->GetItemAt(0)->GetCheckBoxRect(list, row);
  POINT point{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  {
    // The button counts as held only inside this block; it is up again before the release is sent,
    // so the key state agrees with the messages.
    ovtest::HeldKeys held({VK_LBUTTON});
    Mouse(WM_LBUTTONDOWN, point, MK_LBUTTON);
  }
  Mouse(WM_LBUTTONUP, point, 0);
  // The press and release together toggled a once, from 0 to 1.
  EXPECT_EQ(Value(), std::wstring(ValueOf({{L"a", 1}, {L"", 0}, {L"b", 0}}).GetText()));
}

TEST_F(OVListDialogCtrlForm, Menu_ItemsAndStatesFollowTheOrderAndTheRecentEntries) {
  struct Item {
    int id;
    std::wstring text;
    bool disabled;
    bool operator==(const Item&) const = default;
  };
  // Builds the menu without opening it and copies out what the checks need.
  auto itemsOf = [this](bool ordered) {
    auto* menu = new OVNotificationWnd();
    OVMenuLevel* root = menu->Setup(OVWndRef(list), nullptr);
    // Set on the model directly: only the flag changes, while the entries and their states stay
    // the same for both menus.
    control->GetModel().SetOrdered(ordered);
    control->BuildItemMenu(root);
    std::vector<Item> items;
    for (int i = 0; i < root->GetItemCount(); ++i) {
      const OVMenuItem* item = root->GetItem(i);
      if ((item->flags & OVMenuItem::Separator) != 0) {
        // -2 is this test's own mark for a separator, not a menu id.
        items.push_back({-2, L"-", false});
      } else {
        items.push_back({item->id, item->text.GetText(), (item->flags & OVMenuItem::Disabled) != 0});
      }
    }
    // The levels and items are reached through the menu, so their texts have been copied before it
    // is deleted.
    delete menu;
    return items;
  };
  OVStringArray known;
  for (const wchar_t* text : {L"Blues", L"Jazz", L"Pop", L"Soul"}) known.Add(OVString(text));
  // Blues is no entry yet, so it joins unchecked as the fourth row.
  control->SetValue(ValueOf({{L"jazz", 1}, {L"pop", 0}, {L"soul", 2}}), &known);
  // The last one remembered comes first: Blues, jazz, Pop, Soul, Folk. Folk is not a known entry,
  // and Soul would be the fourth candidate where the menu takes three. Of those left, jazz is
  // checked and so is grayed as already added, while Blues and Pop are unchecked and can still be
  // added.
  for (const wchar_t* text : {L"Folk", L"Soul", L"Pop", L"jazz", L"Blues"}) {
    OVListDialogCtrl::RememberEntry(OVString(text));
  }
  const std::vector<Item> ordered = itemsOf(true);
  const std::vector<Item> expected{
      {6000, L"Add: Blues", false},
      {6000, L"Add: jazz [already added]", true},
      {6000, L"Add: Pop", false},
      {-2, L"-", false},
      {1000, L"Move Up", false},
      {1000, L"Move Down", false},
      {-1, L"(drag items to reorder list)", true},
      {-2, L"-", false},
      {2000, L"Rename", false},
      {-2, L"-", false},
      {5000, L"Sort All", false},
      {3000, L"Check All", false},
      {3000, L"Uncheck All", false},
      {-2, L"-", false},
      {7000, L"Copy All To Clipboard", false},
      {7001, L"Paste All From Clipboard", false},
      {-2, L"-", false},
      {4000, L"Edit All With Text Editor...", false},
  };
  // Stops the test on a different length, since the loop reads both lists by the same index.
  ASSERT_EQ(ordered.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ordered[i].id, expected[i].id);
    EXPECT_EQ(ordered[i].text, expected[i].text);
    EXPECT_EQ(ordered[i].disabled, expected[i].disabled);
  }
  // Not ordered: moving and sorting are grayed, the hint says why.
  const std::vector<Item> unordered = itemsOf(false);
  ASSERT_EQ(unordered.size(), expected.size());
  // The places follow the expected list above: 4 and 5 are the moves, 6 the hint, 10 the sorting
  // and 11 "Check All", which does not need an order.
  EXPECT_TRUE(unordered[4].disabled);
  EXPECT_TRUE(unordered[5].disabled);
  EXPECT_EQ(unordered[6].text, L"(ordering disabled for multiple selections)");
  EXPECT_TRUE(unordered[10].disabled);
  EXPECT_FALSE(unordered[11].disabled);
  // Without recent entries there are no candidates and no separator for them.
  OVWindowManager::Instance().recentTexts.RemoveAll();
  EXPECT_EQ(itemsOf(true).front().text, L"Move Up");
}

TEST_F(OVListDialogCtrlForm, RememberEntry_KeepsTenMostRecentOnce) {
  // Twelve texts go in and ten stay: t11 down to t2, with t0 and t1 pushed out.
  for (int i = 0; i < 12; ++i) OVListDialogCtrl::RememberEntry(OVString((L"t" + std::to_wstring(i)).c_str()));
  // Replaces t5 by the new spelling at the front. One goes and one comes, so the count stays 10
  // and t2 is still the last.
  OVListDialogCtrl::RememberEntry(OVString(L"T5"));
  // An empty text must leave the ten entries as they are.
  OVListDialogCtrl::RememberEntry(OVString());
  const OVStringArray& recent = OVWindowManager::Instance().recentTexts;
  ASSERT_EQ(recent.GetCount(), 10);
  EXPECT_EQ(std::wstring(recent[0].GetText()), L"T5");
  EXPECT_EQ(std::wstring(recent[1].GetText()), L"t11");
  EXPECT_EQ(std::wstring(recent[9].GetText()), L"t2");
  EXPECT_EQ(recent.Find(L"t5", false), 0);
}

// Needs no form: RememberEntry is static and works on the window manager's list alone.
TEST(OVListDialogCtrlRecent, RememberEntry_WithOneOfTheRecentTextsItself) {
  // The text may be a recent entry itself, whose place the removal of the earlier copy
  // hands to the next one.
  struct Case {
    int index;
    std::vector<std::wstring> expected;
  };
  // Before each call the list is t4, t3, t2, t1, t0. The cases take the first, a middle and the
  // last place; with index 2, t2 moves to the front and the others keep their order.
  const Case cases[] = {
      {0, {L"t4", L"t3", L"t2", L"t1", L"t0"}},
      {2, {L"t2", L"t4", L"t3", L"t1", L"t0"}},
      {4, {L"t0", L"t4", L"t3", L"t2", L"t1"}},
  };
  OVStringArray& recent = OVWindowManager::Instance().recentTexts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // Refilled for each case, because the case before it changed the order.
    recent.RemoveAll();
    for (int i = 0; i < 5; ++i) OVListDialogCtrl::RememberEntry(OVString((L"t" + std::to_wstring(i)).c_str()));
    // The argument refers straight into the array being changed. Without the copy made inside,
    // removing t2 would leave the reference reading t1.
    OVListDialogCtrl::RememberEntry(recent[c.index]);
    std::vector<std::wstring> texts;
    for (int i = 0; i < recent.GetCount(); ++i) texts.push_back(recent[i].GetText());
    EXPECT_EQ(texts, c.expected);
  }
  // The fixture's TearDown does not run for this test, so the shared list is emptied here.
  recent.RemoveAll();
}

TEST_F(OVListDialogCtrlForm, MenuCommands_MoveSortAndAddOnTheSelectedRow) {
  control->SetValue(ValueOf({{L"c", 1}, {L"", 1}, {L"a", 0}, {L"b", 1}}), nullptr);
  SelectRow(0);
  // One row down, not one entry: c passes the entry without text as well and lands behind a. The
  // selection follows it to row 1.
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuMove, 1, OVString()));
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 0}, {L"c", 1}, {L"b", 1}}));
  EXPECT_EQ(SelectedRow(), 1);
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuMove, 1, OVString()));
  // c has passed b, so the rows are a, b, c and it can go no further.
  EXPECT_EQ(SelectedRow(), 2);
  // Down at the end moves nothing.
  EXPECT_FALSE(control->RunMenuCommand(OVListDialogCtrl::kMenuMove, 1, OVString()));
  // Moves c back above b, which leaves the rows out of order for the sort that follows.
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuMove, -1, OVString()));
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 0}, {L"c", 1}, {L"b", 1}}));
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuSortAll, 0, OVString()));
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 0}, {L"b", 1}, {L"c", 1}}));
  // Goes through the same adding as the field: bb is inserted checked between b and c, and its row
  // 2 is selected.
  EXPECT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuAddRecent, 0, OVString(L"bb")));
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 0}, {L"b", 1}, {L"bb", 1}, {L"c", 1}}));
  EXPECT_EQ(SelectedRow(), 2);

  // Not ordered: no moving, no sorting, and dragging moves nothing.
  control->SetValue(ValueOf({{L"c", 1}, {L"a", 1}}, false), nullptr);
  // A row is selected, so the refusals below come from the missing order and not from a missing
  // row.
  SelectRow(0);
  EXPECT_FALSE(control->RunMenuCommand(OVListDialogCtrl::kMenuMove, 1, OVString()));
  EXPECT_FALSE(control->RunMenuCommand(OVListDialogCtrl::kMenuSortAll, 0, OVString()));
  OVTypedArray<OVListItem*> dragged;
  dragged.Add(list->GetItemAt(0));
  POINT to = RowPoint(1);
  // Asked of the list directly, without mouse messages: the drag is refused before it starts.
  EXPECT_FALSE(list->StartItemDrag(dragged, to.x, to.y));
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"c", 1}, {L"a", 1}}));
}

TEST_F(OVListDialogCtrlForm, Drag_MovesTheRowWithTheCursorUntilReleased) {
  control->SetValue(ValueOf({{L"a", 1}, {L"b", 0}, {L"", 1}, {L"c", 1}, {L"d", 0}}), nullptr);
  const POINT from = RowPoint(0);
  {
    // Held for the whole drag, so that the moves are seen with the button down.
    ovtest::HeldKeys held({VK_LBUTTON});
    Mouse(WM_LBUTTONDOWN, from, MK_LBUTTON);
    POINT to = RowPoint(2);
    Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
    EXPECT_TRUE(list->IsDraggingRow());
    // The row moves during the drag, not on release: a went from row 0 to row 2, and b and c moved
    // up.
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"b", 0}, {L"c", 1}, {L"a", 1}, {L"d", 0}}));
    EXPECT_EQ(SelectedRow(), 2);
    // Asked again after the rows have changed places; dragging back works within the same drag.
    to = RowPoint(1);
    Mouse(WM_MOUSEMOVE, to, MK_LBUTTON);
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"b", 0}, {L"a", 1}, {L"c", 1}, {L"d", 0}}));
  }
  // The release is over row 3 and one more move follows without the button; a must stay in row 1
  // through both.
  POINT end = RowPoint(3);
  Mouse(WM_LBUTTONUP, end, 0);
  EXPECT_FALSE(list->IsDraggingRow());
  Mouse(WM_MOUSEMOVE, end, 0);
  // The entry without text stays where the rows left it.
  EXPECT_EQ(Value(), std::wstring(ValueOf({{L"b", 0}, {L"", 1}, {L"a", 1}, {L"c", 1}, {L"d", 0}}).GetText()));
}

TEST_F(OVListDialogCtrlForm, Rename_EditsTheSelectedRowInPlace) {
  control->SetValue(ValueOf({{L"a", 1}, {L"b", 0}}), nullptr);
  SelectRow(1);
  ASSERT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuRename, 0, OVString()));
  // The rename only opens the editor; the entry changes when the editor is closed with Enter.
  auto* editor = static_cast<OVUniversalEdit*>(list->GetEditor());
  ASSERT_NE(editor, nullptr);
  // The editor starts with the text of the selected row, which shows that it was opened on the
  // right entry.
  EXPECT_EQ(std::wstring(editor->GetValueText().GetText()), L"b");
  editor->GetEdit()->OVEditCore::SetText(OVString(L"blues"), 0, 0);
  editor->OnEnter();
  EXPECT_EQ(list->GetEditor(), nullptr);
  // Just the text is replaced: the entry keeps its unchecked state and its row.
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 1}, {L"blues", 0}}));
  EXPECT_EQ(SelectedRow(), 1);
  // Escape keeps the old text.
  ASSERT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuRename, 0, OVString()));
  // The first editor is gone after Enter, so the pointer has to be fetched again.
  editor = static_cast<OVUniversalEdit*>(list->GetEditor());
  ASSERT_NE(editor, nullptr);
  editor->GetEdit()->OVEditCore::SetText(OVString(L"x"), 0, 0);
  editor->OnEscape();
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"a", 1}, {L"blues", 0}}));
}

TEST_F(OVListDialogCtrlForm, Clipboard_CopiesCheckedTextsAndPastesReplacing) {
  ovtest::ClipboardRound([&] {
    // Covers the copying rules at once: jazz is unchecked and left out, "soul" repeats "Soul" and
    // is dropped, and the ";" inside the first text is copied as it stands.
    control->SetValue(ValueOf({{L"rock;pop", 1}, {L"jazz", 0}, {L"Soul", 1}, {L"soul", 1}}), nullptr);
    // A failing assertion leaves just this lambda, not the whole test.
    ASSERT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuCopy, 0, OVString()));
    OVString text;
    ASSERT_TRUE(GetClipboardText(text, nullptr));
    // A line break stands between the texts, with none after the last.
    EXPECT_EQ(std::wstring(text.GetText()), L"rock;pop\r\nSoul");
  });
  ovtest::ClipboardRound([&] {
    control->GetModel().SetOrdered(true);
    // Splits at ";" and at the line break, and the blanks around z are removed. Being ordered, the
    // value keeps the clipboard's order z, y, x, and the earlier entries are gone.
    ASSERT_TRUE(SetClipboardText(OVString(L" z ;y\r\nx"), nullptr, false));
    ASSERT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuPaste, 0, OVString()));
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"z", 1}, {L"y", 1}, {L"x", 1}}));
    // Not ordered: the pasted entries are sorted.
    control->GetModel().SetOrdered(false);
    // Pastes the same clipboard text again; only the order flag differs, and now the result is x,
    // y, z.
    ASSERT_TRUE(control->RunMenuCommand(OVListDialogCtrl::kMenuPaste, 0, OVString()));
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"x", 1}, {L"y", 1}, {L"z", 1}}));
  });
  // An empty clipboard changes nothing.
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(SetClipboardText(OVString(), nullptr, false));
    // An empty clipboard must not be taken for an empty list: the result is false and the three
    // rows stay.
    EXPECT_FALSE(control->RunMenuCommand(OVListDialogCtrl::kMenuPaste, 0, OVString()));
    EXPECT_EQ(Rows(), (std::vector<Row>{{L"x", 1}, {L"y", 1}, {L"z", 1}}));
  });
}

// The text dialog of this thread while it is open, else null.
OVListTextDialog* FindTextDialog() {
  // The callback cannot capture if it is to be passed to the system, so the result travels through
  // this structure and the parameter.
  struct Search {
    HWND found = nullptr;
  } search;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM parameter) -> BOOL {
        // Zeroed, so a window without a title compares as an empty text.
        wchar_t title[64] = {};
        ::GetWindowTextW(window, title, 64);
        // TRUE goes on to the next window; FALSE below ends the search at the first visible one
        // with this title.
        if (std::wstring(title) != L"Text" || !::IsWindowVisible(window)) return TRUE;
        reinterpret_cast<Search*>(parameter)->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) return nullptr;
  // The dialog's window answers this message with the address of its object. That works because
  // the window belongs to this very thread.
  return reinterpret_cast<OVListTextDialog*>(::SendMessageW(search.found, 0x8898, 0, 0));
}

TEST_F(OVListDialogCtrlForm, TextEditor_OkReplacesTheEntriesAndCancelKeepsThem) {
  struct Case {
    const char* name;
    bool ok;
    bool ordered;
    std::vector<Row> rows;
  };
  // On OK the unchecked "off" disappears, since the typed lines replace the whole value; on Cancel
  // it is still there with its state.
  const Case cases[] = {
      {"OK", true, true, {{L"c", 1}, {L"a", 1}, {L"b", 1}}},
      {"OK, not ordered: sorted", true, false, {{L"a", 1}, {L"b", 1}, {L"c", 1}}},
      {"Cancel", false, true, {{L"old", 1}, {L"off", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    control->SetValue(ValueOf({{L"old", 1}, {L"off", 0}}, c.ordered), nullptr);
    form.events.clear();
    std::wstring shown;
    bool editorFlag = false;
    // The command returns only after the dialog has closed, so the steps are set up beforehand and
    // run from within it. There is no popup menu here, hence the null.
    ovctrltest::MenuScript script([] { return static_cast<OVNotificationWnd*>(nullptr); },
                                  {[&] {
                                    OVListTextDialog* dialog = FindTextDialog();
                                    // False says that the dialog is not up yet.
                                    if (dialog == nullptr || dialog->GetEdit() == nullptr) return false;
                                    // Read before the text is replaced: only the checked entry was
                                    // put into the editor.
                                    shown = dialog->GetEdit()->GetText().GetText();
                                    editorFlag = control->IsTextEditorOpen();
                                    // A line break and a ";" part the text into c, a and b, and
                                    // the blank before b is dropped.
                                    dialog->GetEdit()->OVEditCore::SetText(OVString(L"c\r\na; b"), 0, 0);
                                    // The focus leaving for the dialog is not the control's leaving.
                                    control->OnFocusLeft();
                                    if (c.ok) {
                                      dialog->EndOK(false);
                                    } else {
                                      dialog->EndCancel(false);
                                    }
                                    return true;
                                  }});
    // The command reports whether the value was replaced, which here is the same as whether OK was
    // chosen.
    EXPECT_EQ(control->RunMenuCommand(OVListDialogCtrl::kMenuEditAsText, 0, OVString()), c.ok);
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(shown, L"old");
    EXPECT_TRUE(editorFlag);
    // The flag must be cleared after OK and Cancel alike; if it stayed set, the control would
    // never again report the focus leaving.
    EXPECT_FALSE(control->IsTextEditorOpen());
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_TRUE(form.events.empty());
  }
}

TEST_F(OVListDialogCtrlForm, ItemMenu_RunsThroughThePopupMenu) {
  control->SetValue(ValueOf({{L"a", 1}, {L"b", 1}, {L"c", 0}}), nullptr);
  SelectRow(0);
  ovctrltest::ScriptedMenuDesktop desktop;
  // Looked up anew each time, since the menu does not exist until ShowItemMenu runs.
  auto current = [] { return static_cast<OVNotificationWnd*>(OVWindowManager::Instance().currentMenu); };
  ovctrltest::MenuScript script(current, {[&] {
                                  OVNotificationWnd* menu = current();
                                  OVMenuLevel* root = menu != nullptr ? menu->GetRootLevel() : nullptr;
                                  // Waits until the items are visible, as a user would have to.
                                  if (!ovctrltest::IsLevelVisible(root)) return false;
                                  for (int i = 0; i < root->GetItemCount(); ++i) {
                                    OVMenuItem* item = root->GetItem(i);
                                    // Found by its text, because both moves share the id 1000 and
                                    // differ only in their data.
                                    if (item->text == OVString(L"Move Down")) menu->ChooseItem(item);
                                  }
                                  return true;
                                }});
  // The empty rectangle opens the menu at the selected row. The call comes back after the script
  // has chosen an item and the command has been carried out.
  control->ShowItemMenu(RECT{0, 0, 0, 0});
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(script.TimedOut());
  // The item's offset reached the command: a moved from row 0 to row 1 and took the selection
  // along.
  EXPECT_EQ(Rows(), (std::vector<Row>{{L"b", 1}, {L"a", 1}, {L"c", 0}}));
  EXPECT_EQ(SelectedRow(), 1);
}

TEST_F(OVListDialogCtrlForm, FocusLeft_OnlyForWindowsOutsideTheControlAndItsMenus) {
  // A neighbour in the same form: sharing the parent does not make a window part of the control.
  auto* other = new OVEditCtrl();
  other->Create(OVWndRef(&form), 77);
  form.AddChild(OVWndRef(other), true);
  // The windows are handed in directly, so the real focus need not move for these checks.
  EXPECT_FALSE(control->IsOutside(OVWndRef(control)));
  EXPECT_FALSE(control->IsOutside(OVWndRef(list)));
  EXPECT_TRUE(control->IsOutside(OVWndRef(other)));
  // The parent counts as outside, although it contains the control.
  EXPECT_TRUE(control->IsOutside(OVWndRef(&form)));
  EXPECT_TRUE(control->IsOutside(OVWndRef()));
}

TEST_F(OVListDialogCtrlForm, Paints_Screenshot) {
  OVStringArray known;
  known.Add(OVString(L"Electronic"));
  // Has all three check states, and the known entry adds a fifth, unchecked row.
  control->SetValue(ValueOf({{L"Rock", 1}, {L"Pop", 2}, {L"Jazz", 0}, {L"Blues", 1}}), &known);
  SelectRow(1);
  form.Invalidate(true, nullptr, true);
  ovuitest::PumpMessages();
  // The check strip holds the three states; each row shows its own.
  EXPECT_NE(list->GetImageList(OVReportCtrlRich::kCheckImages), nullptr);
  std::wstring shot = ovtest::SaveWindowScreenshot(form.GetHwnd(), L"list_dialog.png");
  EXPECT_FALSE(shot.empty());
  // The list paints: the control is not one flat colour.
  std::vector<uint32_t> pixels = ovtest::CaptureWindow(form.GetHwnd(), RECT{10, 10, 290, 250});
  ASSERT_FALSE(pixels.empty());
  bool varied = false;
  // One pixel that differs from the first is enough; what exactly was painted is left to the
  // screenshot.
  for (uint32_t pixel : pixels) varied = varied || pixel != pixels[0];
  EXPECT_TRUE(varied);
}

}  // namespace
