// The combo box's drop-down under the virtual display: the list as the single item of a
// flat popup menu, driven by keys and clicks posted to the menu window (never by the
// desktop's foreground), and what the combo box makes of each way it closes: Enter,
// Escape, a click, Tab, a letter typed on the closed list, the check list's ticks,
// removable items, the reopen guard, the list's size, and a combo box that goes away
// while its list is open. Screenshots of the open list are kept.

#include "ui/controls/combo/OVComboDropDown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/input/OVKeyboard.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropList.h"
#include "ui/controls/edit/OVEditTestSupport.h"
#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"

namespace {

using ovctrltest::MenuScript;

using ovctrltest::W;

// Away from the areas where other folders' window tests compare screen pixels.
const RECT kComboFormRect{620, 80, 940, 200};
// Placed in the form's coordinates, 200 wide and 24 high. The button and size tests derive their
// expected numbers from it, such as a widest list of 3 * 200 = 600 pixels.
const RECT kComboRect{10, 10, 210, 34};

// Synthesised keys are recorded and delivered to the open menu's window, as the
// keyboard would deliver them to the focused popup.
struct KeyRecord {
  BYTE vk;
  bool up;
  bool popupShown;  // the popup's window existed when the key was sent
};
// In the order the keys were sent, presses and releases as separate entries. SetUp empties it, so
// indexes count from the start of a test.
std::vector<KeyRecord> g_keys;
// The combo box whose popup the keys go to.
OVComboBox* g_keyCombo = nullptr;
// Declared ahead of its definition because RecordKey has to look the window up at the moment a key
// is sent.
HWND PopupWindowOf(OVComboBox* combo);

// Stands in for the real keyboard while the fixture's sink is set. Each key is recorded, but it is
// posted on only when g_keyCombo has an open popup. A key sent after the close therefore stays in
// g_keys with popupShown false and goes to no window.
void RecordKey(BYTE vk, BYTE scanCode, DWORD flags) {
  const bool up = (flags & KEYEVENTF_KEYUP) != 0;
  HWND target = g_keyCombo != nullptr ? PopupWindowOf(g_keyCombo) : nullptr;
  g_keys.push_back(KeyRecord{vk, up, target != nullptr});
  if (target == nullptr) return;
  // The layout of a key message's lParam: repeat count 1 in the low word, the scan code from bit
  // 16, and for a release bits 30 and 31 (the key was down, and is now going up).
  const LPARAM lParam = 1 | (static_cast<LPARAM>(scanCode) << 16) | (up ? static_cast<LPARAM>(0xC0000000u) : 0);
  ::PostMessageW(target, up ? WM_KEYUP : WM_KEYDOWN, vk, lParam);
  // A posted key press carries no character, so a letter's press is followed by its lower-case
  // WM_CHAR: 'K' (0x4B) gives 0x4B - 0x41 + 0x61 = 0x6B, 'k'. The release adds none.
  if (!up && vk >= 'A' && vk <= 'Z') ::PostMessageW(target, WM_CHAR, vk - 'A' + 'a', lParam);
}

// Runs combo boxes on a real form with a scripted user. DropDown does not return until the list
// has closed, so a test builds its MenuScript first. The script's steps then run while the list is
// open, and a step that returns false is tried again. After the call the test checks TimedOut, the
// combo box's text and the recorded events.
class ComboDropDownTest : public ovuitest::ModulesTest {
 protected:
  // The key sink goes in last, after the record and the target have been reset, so no key of an
  // earlier test can show up in this one.
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_TRUE(form_.CreateAt(kComboFormRect));
    listener_.Create(nullptr);
    g_keys.clear();
    g_keyCombo = nullptr;
    ovsystem::SetKeyEventSinkForTesting(&RecordKey);
  }
  // The sink and the target combo box are let go before the form is destroyed, so a late key
  // cannot look up the popup of a combo box that no longer exists.
  void TearDown() override {
    ovsystem::SetKeyEventSinkForTesting(nullptr);
    g_keyCombo = nullptr;
    form_.Destroy();
  }

  // Puts a combo box on the form, each item's text doubling as its value. With dropDownList true
  // the text comes from the list; with false it can be typed. Every combo box gets the same place,
  // so a test that looks at two of them has to move one.
  OVComboBox* Add(bool dropDownList, std::initializer_list<const wchar_t*> items) {
    auto* combo = new OVComboBox();
    combo->Create(OVWndRef(&form_), dropDownList, 101);
    form_.AddChild(OVWndRef(combo), true);
    combo->SetWindowPos(kComboRect, 0, OVWndRef());
    for (const wchar_t* item : items) combo->AddItem(OVString(item), OVString(item));
    // The tests rely on this order: 11 when the list opens, 12 when a choice is taken, then 13 and
    // 1000 once it has closed. Escape leaves out 12. All combo boxes report to the one listener,
    // so their events land in one sequence.
    for (int code : {11, 12, 13, 1000}) combo->BindCommand(&listener_, code, &ovedittest::Listener::OnEvent);
    form_.Relayout(true);
    ovuitest::PumpMessages();
    return combo;
  }
  // The cast is unchecked: it holds as long as the combo box has its standard drop-down or the
  // check list variant one test sets.
  static OVComboDropDown* DropDownOf(OVComboBox* combo) {
    return static_cast<OVComboDropDown*>(combo->GetDropDown());
  }
  // Null once the popup has closed. The scripts use it to find the menu they drive.
  static OVNotificationWnd* MenuOf(OVComboBox* combo) { return DropDownOf(combo)->GetOwnMenu(); }
  // Null while no menu is open, so it can be asked before the popup exists and after it has gone.
  static HWND MenuWindow(OVComboBox* combo) {
    OVNotificationWnd* menu = MenuOf(combo);
    return menu != nullptr ? ovctrltest::LevelWindow(menu->GetRootLevel()) : nullptr;
  }
  // The list shows in its menu window.
  static bool ListShown(OVComboBox* combo) {
    // The list, its menu and the menu's window need not be ready at the same moment. Steps read
    // rows and post messages as soon as this holds, so all of them have to be there.
    OVComboDropList* list = DropDownOf(combo)->GetList();
    HWND window = MenuWindow(combo);
    return list != nullptr && window != nullptr && ::IsWindowVisible(window) && list->IsVisible(false);
  }
  // The messages are posted, not sent: the call returns before the list has seen the key. It needs
  // the open menu window, so scripts wait for the list first.
  static void PostKey(OVComboBox* combo, UINT key) {
    HWND window = MenuWindow(combo);
    ::PostMessageW(window, WM_KEYDOWN, key, 1);
    ::PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  }
  // A script whose steps wait for the list, then post one key each.
  MenuScript::Step Key(OVComboBox* combo, UINT key) {
    // Counts as done as soon as the key is posted. A step that depends on what the key does has to
    // check for it and return false until it has happened.
    return [combo, key] {
      PostKey(combo, key);
      return true;
    };
  }
  // Belongs at the start of a script: until the list shows, there is no window to post to and no
  // row to read.
  MenuScript::Step WaitForList(OVComboBox* combo) {
    return [combo] { return ListShown(combo); };
  }
  // The combo box's events of the drop-down, in order.
  std::vector<int> Events() const {
    // The filter keeps the comparison to the four codes that Add binds, whatever else the listener
    // may record.
    std::vector<int> out;
    for (int code : listener_.events) {
      if (code == 11 || code == 12 || code == 13 || code == 1000) out.push_back(code);
    }
    return out;
  }
  // One string per row, top to bottom: the text of column 0, with " [x]" behind it when the row is
  // ticked, so order and ticks can be compared together.
  static std::vector<std::wstring> Rows(OVComboDropList* list) {
    std::vector<std::wstring> rows;
    const int count = list->GetChildCount(list->GetRoot());
    for (int i = 0; i < count; ++i) {
      rows.push_back(W(list->GetItemTextAt(i, 0)) + (list->GetCheckStateAt(i) != 0 ? L" [x]" : L""));
    }
    return rows;
  }
  // Asks the combo box and not the list, so it also works after the popup has closed and the list
  // is gone.
  static std::vector<std::wstring> Selected(OVComboBox* combo) {
    OVStringArray texts;
    combo->GetSelectedTexts(texts);
    std::vector<std::wstring> out;
    for (int i = 0; i < texts.GetCount(); ++i) out.push_back(W(texts[i]));
    return out;
  }

  ovctrltest::FormWnd form_;
  ovctrltest::ScriptedMenuDesktop desktop_;
  ovedittest::Listener listener_;
};

// Both the drop-down and the menu may be missing here: RecordKey also asks for keys sent when
// nothing is open, and null tells it so.
HWND PopupWindowOf(OVComboBox* combo) {
  auto* dropDown = static_cast<OVComboDropDown*>(combo->GetDropDown());
  OVNotificationWnd* menu = dropDown != nullptr ? dropDown->GetOwnMenu() : nullptr;
  return menu != nullptr ? ovctrltest::LevelWindow(menu->GetRootLevel()) : nullptr;
}

using OVComboDropDownKeys = ComboDropDownTest;

// Each case starts on Alpha and moves down to Beta, so a key that takes the row ends with Beta and
// event 12, and Escape ends with Alpha and no 12. The last case takes the focus from the list's
// window first: the keys posted to the menu must still reach the list.
TEST_F(OVComboDropDownKeys, EnterTakesTheHighlightedRowAndEscapeKeepsTheSelection) {
  const struct {
    const char* name;
    UINT closingKey;
    const wchar_t* selected;
    std::vector<int> events;
    bool focusLostFirst;  // the popup window lost the focus (another program's window) and got it back
  } cases[] = {
      {"Enter", VK_RETURN, L"Beta", {11, 12, 13, 1000}, false},
      {"Left", VK_LEFT, L"Beta", {11, 12, 13, 1000}, false},
      {"Escape", VK_ESCAPE, L"Alpha", {11, 13, 1000}, false},
      {"Enter after a focus loss", VK_RETURN, L"Beta", {11, 12, 13, 1000}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OVComboBox* combo = Add(true, {L"Alpha", L"Beta", L"Gamma"});
    combo->SelectIndex(0);
    listener_.events.clear();
    std::vector<std::wstring> highlighted;
    MenuScript script([combo] { return MenuOf(combo); },
                      {WaitForList(combo),
                       [&] {
                         OVMenuWnd* window = MenuOf(combo)->GetRootLevel()->GetMenuWnd();
                         if (c.focusLostFirst) window->SetFocusChild(nullptr);
                         return true;
                       },
                       Key(combo, VK_DOWN),
                       [&] {
                         OVComboDropList* list = DropDownOf(combo)->GetList();
                         // Down was only posted, so the step repeats until row 1 is highlighted.
                         // The text is added after this check; otherwise each retry would add an
                         // entry and the comparison with the single "Beta" would fail.
                         if (list->GetSelectedIndex(true) != 1) return false;
                         highlighted.push_back(W(list->GetSelectedItemText(0)));
                         return true;
                       },
                       Key(combo, c.closingKey)});
    // The -1 means that no key is to be pressed again once the list shows.
    EXPECT_TRUE(combo->DropDown(true, -1));
    EXPECT_FALSE(script.TimedOut());
    EXPECT_EQ(highlighted, (std::vector<std::wstring>{L"Beta"}));
    EXPECT_EQ(W(combo->GetText()), c.selected);
    EXPECT_EQ(Events(), c.events);
    EXPECT_FALSE(combo->IsDropDownOpen());
    EXPECT_EQ(DropDownOf(combo)->GetList(), nullptr) << "the list goes with the popup";
    EXPECT_EQ(MenuOf(combo), nullptr);
    // The next case puts its combo box in the same place, so this one has to go first.
    form_.RemoveChildRef(OVWndRef(combo));
  }
}

// The selection is in the order gamma, Beta, but the items are searched in list order: Beta is
// item 1 and Gamma item 2, so row 1 is highlighted, and it alone. The combo box's text keeps the
// selection's own order and spelling.
TEST_F(OVComboDropDownKeys, OfSeveralSelectedTextsTheFirstItemAmongThemIsHighlighted) {
  OVComboBox* combo = Add(true, {L"Alpha", L"Beta", L"Gamma"});
  OVStringArray selected;
  selected.Add(OVString(L"gamma"));  // compared ignoring case
  selected.Add(OVString(L"Beta"));
  // The null lists leave the three items as they are; only the selection is replaced.
  combo->SetContent(&selected, nullptr, nullptr);
  int highlighted = -1;
  int count = -1;
  MenuScript script([combo] { return MenuOf(combo); },
                    {WaitForList(combo),
                     [&] {
                       OVComboDropList* list = DropDownOf(combo)->GetList();
                       highlighted = list->GetSelectedIndex(false);
                       count = list->GetSelectedCount(false);
                       return true;
                     },
                     Key(combo, VK_ESCAPE)});
  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(highlighted, 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(W(combo->GetText()), L"gamma; Beta") << "Escape changed nothing";
}

// Follows one letter all the way: the closed combo box gets K and opens its list, the drop-down
// presses K again, the sink posts it to the menu window, and the list moves to Kiwi. Enter then
// takes that row.
TEST_F(OVComboDropDownKeys, ALetterOnTheClosedListOpensItAndReachesTheList) {
  OVComboBox* combo = Add(true, {L"Apple", L"Kiwi", L"Lemon"});
  // Without this the sink would record the repeated K but post it nowhere, and the list would not
  // move.
  g_keyCombo = combo;
  combo->SetFocus();
  std::wstring typedTo;
  MenuScript script([combo] { return MenuOf(combo); },
                    {WaitForList(combo),
                     [&] {
                       OVComboDropList* list = DropDownOf(combo)->GetList();
                       // Nothing was selected beforehand and the list selects no row on getting
                       // the focus, so the index stays negative until the letter has arrived.
                       if (list->GetSelectedIndex(true) < 0) return false;
                       typedTo = W(list->GetSelectedItemText(0));
                       return true;
                     },
                     Key(combo, VK_RETURN)});
  // The key as the edit control hands it on.
  EXPECT_TRUE(combo->HandleKey('K', false, false));
  EXPECT_FALSE(script.TimedOut());
  // The drop-down pressed K once more after the list opened, and the list's type-ahead
  // found the item.
  ASSERT_GE(g_keys.size(), 2u);
  EXPECT_EQ(g_keys[0].vk, 'K');
  EXPECT_FALSE(g_keys[0].up);
  // The key may be repeated only after the popup's window exists; sent earlier, it would not reach
  // the list.
  EXPECT_TRUE(g_keys[0].popupShown);
  EXPECT_EQ(g_keys[1].vk, 'K');
  EXPECT_TRUE(g_keys[1].up);
  EXPECT_EQ(typedTo, L"Kiwi");
  EXPECT_EQ(W(combo->GetText()), L"Kiwi");
  EXPECT_EQ(Events(), (std::vector<int>{11, 12, 13, 1000}));
}

// The list handles Tab by asking for a close that takes the choice and names VK_TAB as the key to
// press afterwards. The press has to come after the popup has gone, so that it moves the focus on
// from the combo box and not inside the list.
TEST_F(OVComboDropDownKeys, TabTakesTheChoiceAndPressesTabAgainOnceThePopupIsGone) {
  OVComboBox* combo = Add(true, {L"Alpha", L"Beta"});
  combo->SelectIndex(0);
  listener_.events.clear();
  // Set so that popupShown means something: with no combo box to look up it would be false in any
  // case, and the check below would prove nothing.
  g_keyCombo = combo;
  MenuScript script([combo] { return MenuOf(combo); },
                    {WaitForList(combo), Key(combo, VK_DOWN), Key(combo, VK_TAB)});
  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_FALSE(script.TimedOut());
  // Just the press and the release made after the close. The Tab from the script is posted
  // straight to the window and does not pass through the sink.
  ASSERT_EQ(g_keys.size(), 2u);
  EXPECT_EQ(g_keys[0].vk, VK_TAB);
  EXPECT_FALSE(g_keys[0].up);
  EXPECT_FALSE(g_keys[0].popupShown) << "pressed once the popup was gone";
  EXPECT_TRUE(g_keys[1].up);
  // Down moved to Beta, and Tab took it.
  EXPECT_EQ(W(combo->GetText()), L"Beta");
  EXPECT_EQ(Events(), (std::vector<int>{11, 12, 13, 1000}));
}

using OVComboDropDownMouse = ComboDropDownTest;

TEST_F(OVComboDropDownMouse, AClickOnARowTakesItAndClosesTheList) {
  OVComboBox* combo = Add(true, {L"Alpha", L"Beta", L"Gamma"});
  std::wstring screenshot;
  // The script has no closing key: the click itself must end the run, or the script times out.
  MenuScript script([combo] { return MenuOf(combo); },
                    {WaitForList(combo),
                     [&] {
                       OVComboDropList* list = DropDownOf(combo)->GetList();
                       HWND window = MenuWindow(combo);
                       ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                       screenshot = ovtest::SaveWindowScreenshot(window, L"combo_dropdown_open.png");
                       RECT row{};
                       EXPECT_TRUE(list->GetItemRectAt(2, row, false));
                       // Row rectangles are in the list's own coordinates, while mouse messages
                       // carry those of the menu window, so the list's position is added. A row
                       // centre at (90, 50) in a list placed at (3, 3) would be clicked at (93,
                       // 53).
                       const RECT place = list->GetRectInParent();
                       const int x = (row.left + row.right) / 2;
                       const int y = (row.top + row.bottom) / 2;
                       // Checks the point against the list's own hit test, so that a wrong
                       // rectangle is told apart from a click that is not handled.
                       EXPECT_EQ(list->IndexAtPoint(x, y, nullptr), 2);
                       const LPARAM point = MAKELPARAM(place.left + x, place.top + y);
                       ::PostMessageW(window, WM_MOUSEMOVE, 0, point);
                       ::PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
                       ::PostMessageW(window, WM_LBUTTONUP, 0, point);
                       return true;
                     }});
  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_FALSE(screenshot.empty());
  EXPECT_EQ(W(combo->GetText()), L"Gamma");
  EXPECT_EQ(Events(), (std::vector<int>{11, 12, 13, 1000}));
}

// Three presses of the button: the first opens the list, the second comes within the guard time
// after the close and opens nothing, and the third comes 30 ms after the guard has run out and
// opens it again.
TEST_F(OVComboDropDownMouse, ThePressThatClosedTheListDoesNotReopenIt) {
  OVComboBox* combo = Add(true, {L"Alpha"});
  // The close clock starts with the combo box.
  ::Sleep(OVComboBox::kReopenGuardMs + 30);
  {
    MenuScript script([combo] { return MenuOf(combo); }, {WaitForList(combo), Key(combo, VK_ESCAPE)});
    EXPECT_TRUE(combo->ToggleDropDown());
    EXPECT_FALSE(script.TimedOut());
  }
  // Openings are counted by event 11, because ToggleDropDown also answers true for the press that
  // opens nothing.
  EXPECT_EQ(listener_.Count(11), 1);
  // The button's press right after the close (as the click that ended the menu
  // arrives): nothing opens.
  EXPECT_TRUE(combo->ToggleDropDown());
  // No script was running for that press, so a list opened by it would have had nothing to close
  // it.
  EXPECT_EQ(listener_.Count(11), 1);
  ::Sleep(OVComboBox::kReopenGuardMs + 30);
  {
    MenuScript script([combo] { return MenuOf(combo); }, {WaitForList(combo), Key(combo, VK_ESCAPE)});
    EXPECT_TRUE(combo->ToggleDropDown());
    EXPECT_FALSE(script.TimedOut());
  }
  EXPECT_EQ(listener_.Count(11), 2);
}

// The combo box is removed from inside its own DropDown call. The call has to come back with false
// and without the closing events, as there is no combo box left to report them.
TEST_F(OVComboDropDownMouse, AComboBoxDestroyedWhileItsListIsOpenEndsTheRun) {
  OVComboBox* combo = Add(true, {L"Alpha", L"Beta"});
  bool gone = false;
  MenuScript script([&]() -> OVNotificationWnd* { return gone ? nullptr : MenuOf(combo); },
                    {WaitForList(combo), [&] {
                       // Set before the removal: the script goes on asking for the menu, and
                       // MenuOf must not be called with a combo box that is gone. For the same
                       // reason the checks afterwards use only the form and the listener.
                       gone = true;
                       form_.RemoveChildRef(OVWndRef(combo));
                       return true;
                     }});
  EXPECT_FALSE(combo->DropDown(true, -1));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(form_.GetChildCount(), 0);
  EXPECT_EQ(Events(), (std::vector<int>{11}));
}

using OVComboDropDownCheckList = ComboDropDownTest;

// With C and x selected and the items a, b, c, the list opens as C, x, a, b: the selected texts
// first, and item c not repeated because it matches C. Ticking a and unticking C leaves x and a,
// which Enter makes the new selection.
TEST_F(OVComboDropDownCheckList, TheSelectedTextsComeFirstTickedAndTheTicksBecomeTheSelection) {
  OVComboBox* combo = Add(false, {});
  // Has to come before SetContent: the items and the selection live in the drop-down, not in the
  // combo box.
  combo->SetDropDown(new OVComboDropDown(combo, true), true);
  const OVStringArray none;
  OVStringArray items;
  for (const wchar_t* text : {L"a", L"b", L"c"}) items.Add(OVString(text));
  OVStringArray selected;
  selected.Add(OVString(L"C"));  // compared ignoring case with the items
  selected.Add(OVString(L"x"));  // no item, still listed
  combo->SetContent(&selected, &items, nullptr);
  EXPECT_EQ(W(combo->GetText()), L"C; x");
  listener_.events.clear();
  std::vector<std::wstring> opened;
  std::vector<std::wstring> ticked;
  MenuScript script([combo] { return MenuOf(combo); },
                    {WaitForList(combo),
                     [&] {
                       OVComboDropList* list = DropDownOf(combo)->GetList();
                       opened = Rows(list);
                       // Highlights row 2 without ticking it. Right toggles the tick of the
                       // highlighted row, and does so only when exactly one row is selected.
                       list->SelectItem(list->GetChildAt(list->GetRoot(), 2), false, 1, false, 0);
                       return true;
                     },
                     Key(combo, VK_RIGHT),
                     [&] {
                       OVComboDropList* list = DropDownOf(combo)->GetList();
                       // Waits for the tick before the highlight moves on. Right was only posted,
                       // and if row 0 were highlighted before it arrived, it would toggle C
                       // instead of a.
                       if (list->GetCheckStateAt(2) == 0) return false;
                       list->SelectItem(list->GetChildAt(list->GetRoot(), 0), false, 1, false, 0);
                       return true;
                     },
                     Key(combo, VK_RIGHT),
                     [&] {
                       OVComboDropList* list = DropDownOf(combo)->GetList();
                       // The same wait for the second Right, so that the rows are copied with both
                       // changes in them.
                       if (list->GetCheckStateAt(0) != 0) return false;
                       ticked = Rows(list);
                       return true;
                     },
                     Key(combo, VK_RETURN)});
  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(opened, (std::vector<std::wstring>{L"C [x]", L"x [x]", L"a", L"b"}));
  EXPECT_EQ(ticked, (std::vector<std::wstring>{L"C", L"x [x]", L"a [x]", L"b"}));
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"x", L"a"}));
  EXPECT_EQ(W(combo->GetText()), L"x; a");
  EXPECT_EQ(Events(), (std::vector<int>{11, 12, 13, 1000}));
}

// The highlight starts on row 2 of three. When removal is allowed, two rows are left and the
// highlight goes to min(2, 2 - 1) = 1; otherwise Delete changes nothing. The text stays "c" in
// both cases, since a selected text need not be one of the items.
TEST_F(OVComboDropDownCheckList, DeleteRemovesTheHighlightedItemOnlyWhenItemsAreRemovable) {
  for (bool removable : {false, true}) {
    SCOPED_TRACE(removable ? "removable" : "fixed");
    OVComboBox* combo = Add(true, {L"a", L"b", L"c"});
    combo->SetItemsRemovable(removable);
    combo->SelectIndex(2);
    std::vector<std::wstring> after;
    int highlighted = -1;
    MenuScript script([combo] { return MenuOf(combo); },
                      {WaitForList(combo), Key(combo, VK_DELETE),
                       [&] {
                         OVComboDropList* list = DropDownOf(combo)->GetList();
                         after = Rows(list);
                         highlighted = list->GetSelectedIndex(true);
                         return true;
                       },
                       Key(combo, VK_ESCAPE)});
    EXPECT_TRUE(combo->DropDown(true, -1));
    EXPECT_FALSE(script.TimedOut());
    OVStringArray items;
    // Read from the combo box after the close: the removal has to reach the stored items and not
    // just the rows that were on show.
    combo->GetItemTexts(items);
    if (removable) {
      // The last row went: the new last row is highlighted; the item is gone too.
      EXPECT_EQ(after, (std::vector<std::wstring>{L"a", L"b"}));
      EXPECT_EQ(highlighted, 1);
      EXPECT_EQ(items.GetCount(), 2);
    } else {
      EXPECT_EQ(after, (std::vector<std::wstring>{L"a", L"b", L"c"}));
      EXPECT_EQ(highlighted, 2);
      EXPECT_EQ(items.GetCount(), 3);
    }
    // Escape kept the selection as it was.
    EXPECT_EQ(W(combo->GetText()), L"c");
    form_.RemoveChildRef(OVWndRef(combo));
  }
}

TEST_F(OVComboDropDownMouse, TheDropDownButtonShowsAtTheRightAndOpensTheList) {
  OVComboBox* list = Add(true, {L"Alpha", L"Beta"});
  list->SelectIndex(1);
  OVComboBox* editable = Add(false, {L"Alpha"});
  // Add gave both combo boxes the same place; this one moves below the other so that both show in
  // the screenshot.
  editable->SetWindowPos(RECT{10, 50, 210, 74}, 0, OVWndRef());
  editable->SetText(L"typed");
  form_.Relayout(true);
  ::RedrawWindow(form_.GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(ovtest::SaveWindowScreenshot(form_.GetHwnd(), L"combo_boxes.png").empty());
  OVWnd* button = list->dropDownButton.Get();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsVisible(false));
  const RECT place = button->GetRectInParent();
  // The button's rectangle is relative to the combo box: it ends at 210 - 10 = 200 and is as high
  // as the combo box, 34 - 10 = 24.
  EXPECT_EQ(place.right, kComboRect.right - kComboRect.left);
  EXPECT_GT(place.right - place.left, 0);
  EXPECT_EQ(place.bottom - place.top, kComboRect.bottom - kComboRect.top);
  // The button's click (event 70) toggles the list.
  ::Sleep(OVComboBox::kReopenGuardMs + 30);
  MenuScript script([editable] { return MenuOf(editable); }, {WaitForList(editable), Key(editable, VK_ESCAPE)});
  // Comes back after the list has closed, like DropDown, so the script must already be waiting.
  static_cast<OVEventWnd*>(editable->dropDownButton.Get())->FireEvent(70, false, 0);
  EXPECT_FALSE(script.TimedOut());
  // No 12: Escape took nothing, and the typed text stays although it is not an item.
  EXPECT_EQ(Events(), (std::vector<int>{11, 13, 1000}));
  EXPECT_EQ(W(editable->GetText()), L"typed");
}

using OVComboDropDownSize = ComboDropDownTest;

// Three lists for the three limits: one that fits, one of 100 rows that has to scroll to its
// selection, and one whose single text is wider than the list may become.
TEST_F(OVComboDropDownSize, AtMost400PixelsHighWithTheSelectionInViewAndAtMostThreeTimesTheComboWide) {
  OVComboBox* few = Add(true, {L"one", L"two", L"three"});
  OVComboBox* many = Add(true, {});
  for (int i = 0; i < 100; ++i) many->AddItem(OVString((L"Item " + std::to_wstring(i)).c_str()), i);
  many->SelectIndex(80);
  OVComboBox* wide = Add(true, {});
  wide->AddItem(OVString(std::wstring(400, L'W').c_str()), 1);
  // The list is destroyed with its popup, so whatever the checks need is copied while it is open.
  struct Seen {
    SIZE content{0, 0};
    RECT listRect{0, 0, 0, 0};
    RECT lastRow{0, 0, 0, 0};
    int highlighted = -1;
    RECT highlightedRow{0, 0, 0, 0};
  };
  // Opens one list, measures it and closes it with Escape. lastRow is the index of the last row,
  // not the number of rows.
  auto open = [&](OVComboBox* combo, int lastRow) {
    Seen seen;
    MenuScript script([combo] { return MenuOf(combo); },
                      {WaitForList(combo), [&, combo, lastRow] {
                         OVComboDropDown* dropDown = DropDownOf(combo);
                         OVComboDropList* list = dropDown->GetList();
                         seen.content = dropDown->GetContentSize();
                         seen.listRect = list->GetClientRect();
                         list->GetItemRectAt(lastRow, seen.lastRow, false);
                         seen.highlighted = list->GetSelectedIndex(true);
                         // The lists without a selection answer a negative index: there is no row
                         // to wait for, and the first try is enough.
                         if (seen.highlighted >= 0) {
                           list->GetItemRectAt(seen.highlighted, seen.highlightedRow, false);
                           // The row scrolls into view smoothly: wait for it.
                           if (seen.highlightedRow.top < seen.listRect.top ||
                               seen.highlightedRow.bottom > seen.listRect.bottom) {
                             return false;
                           }
                         }
                         if (combo == many) {
                           ovtest::SaveWindowScreenshot(MenuWindow(combo), L"combo_dropdown_scrolling.png");
                         }
                         // Posted from within the step, after all the measuring, so the list
                         // cannot close while it is still being read.
                         PostKey(combo, VK_ESCAPE);
                         return true;
                       }});
    EXPECT_TRUE(combo->DropDown(true, -1));
    EXPECT_FALSE(script.TimedOut());
    return seen;
  };
  const Seen three = open(few, 2);
  // Exactly three rows high: the last row ends at the list's inner bottom.
  EXPECT_LT(three.content.cy, OVComboDropDown::kMaxListHeight);
  // The last row may end up to 3 pixels above the list's bottom but not below it: no empty space
  // for another row, and nothing cut off.
  EXPECT_GT(three.lastRow.bottom, three.listRect.bottom - 4);
  EXPECT_LE(three.lastRow.bottom, three.listRect.bottom);
  const Seen hundred = open(many, 99);
  EXPECT_EQ(hundred.content.cy, OVComboDropDown::kMaxListHeight);
  EXPECT_GT(hundred.lastRow.top, hundred.listRect.bottom) << "the list scrolls";
  // The selection from SelectIndex(80) is the highlighted row, and the two checks below want it
  // wholly in view, neither cut at the top nor at the bottom.
  EXPECT_EQ(hundred.highlighted, 80);
  EXPECT_GE(hundred.highlightedRow.top, hundred.listRect.top);
  EXPECT_LE(hundred.highlightedRow.bottom, hundred.listRect.bottom);
  const Seen cut = open(wide, 0);
  // The 400 letters need more than 3 * 200 = 600 pixels, so the width stops at exactly that limit.
  EXPECT_EQ(cut.content.cx, 3 * (kComboRect.right - kComboRect.left));
}

}  // namespace
