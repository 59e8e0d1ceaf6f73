// The option list on the screen: the rows each kind makes, values changed by clicks,
// keys, popup menus (driven by posted keys), the in-place editor and the folder picker
// (answered through the tools module's automation), conditions, the value store,
// filtering and arranging. The list showing every kind is kept as option_list.png.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/OVStringSink.h"
#include "system/modules/OVBridges.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/controls/inplace/OVUniversalEdit.h"
#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/controls/options/OVOptionList.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/lists/report/OVEditorHost.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using ovctrltest::MakeArray;
using ovctrltest::MenuScript;
using ovtest::Wide;

// Right of the area where the window tests of the other folders compare screen pixels.
const RECT kOptionFormRect{620, 60, 1060, 540};

// The parent: records the notifications; may hand in its own editor.
class OptionForm : public ovctrltest::FormWnd {
 public:
  // The event is recorded before supplyEditor runs, so whatever the supplied function causes comes
  // later in the list. The call is made inside the notification, which lets an editor handed in
  // there be the one the list goes on to use.
  bool OnOtherEvent(int code, const OVString& text) override {
    events.emplace_back(code, Wide(text));
    if (code == OVOptionList::kNotifyCreatingEditor && supplyEditor) supplyEditor();
    return true;
  }
  std::vector<std::pair<int, std::wstring>> events;
  // Empty unless a test sets it; the list then makes its own editor.
  std::function<void()> supplyEditor;
};

// A small in-memory value store.
class MemoryStore : public OVOptionValueStore {
 public:
  // Looks among the strings only: an id held as an integer gives defaultValue here, so the list
  // has to ask GetInt for it.
  OVString GetString(int id, const OVString& defaultValue) override {
    auto found = strings.find(id);
    return found != strings.end() ? OVString(found->second.c_str()) : defaultValue;
  }
  int GetInt(int id, int defaultValue) override {
    auto found = ints.find(id);
    return found != ints.end() ? found->second : defaultValue;
  }
  // An id lives in one map at a time. Without the erase, an id once saved as text would still
  // answer GetString with the old text after an integer was stored.
  void SetInt(int id, int value) override {
    ints[id] = value;
    strings.erase(id);
  }
  // Erasing the integer is what the store test counts on: id 3 starts as the integer 7, is saved
  // as "2.5", and must then be gone from ints.
  void SetString(int id, const OVString& value) override {
    strings[id] = Wide(value);
    ints.erase(id);
  }
  std::map<int, std::wstring> strings;
  std::map<int, int> ints;
};

class OptionListTest : public ovuitest::ModulesTest {
 protected:
  // The order matters: the skin service and the editor host are set up before windows exist, and
  // the form is created before the list because it is the list's parent. A failed ASSERT leaves
  // SetUp early, and the test body is then not run.
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    ASSERT_NE(ovui::EnsureSkinService(), nullptr);
    // The edit layer reads the editor's text through the connected host operations.
    ovui::ConnectEditorHost();
    ASSERT_TRUE(form_.CreateAt(kOptionFormRect));
    list_ = new OVOptionList();
    // The form rectangle is 440 by 480, so this rectangle leaves 8 pixels on each side of the
    // list.
    ASSERT_TRUE(list_->Create(OVWndRef(&form_), RECT{8, 8, 432, 472}, 5));
    form_.AddChild(OVWndRef(list_), true);
  }
  // Destroying the form comes first, then the pump handles messages still queued for it, and the
  // editor host hooks are emptied last so that the next test starts without them. The fixture
  // never deletes list_ itself, and list_ must not be used after the form is destroyed.
  void TearDown() override {
    form_.Destroy();
    ovuitest::PumpMessages();
    ovlists::SetEditorHostHooks(ovlists::OVEditorHostHooks());
  }

  // Every kind, under four groups.
  void AddEveryKind() {
    // The values given here are the starting point many tests expect, such as Volume 5, Format 2
    // and an unticked Proxy; changing one means changing those expectations too.
    list_->AddBoolOption(L"Playback\\Shuffle", true, -1);
    // The last argument picks the look of a choice list: false gives a parent with one radio row
    // for each entry (item data 4), true one row with a popup menu (item data 6). The value is the
    // entry's index, so Quality starts at "Mid" and Format at "WAV".
    list_->AddIntOption(L"Playback\\Quality", 1, L"Low|Mid|High", -1, false);
    list_->AddIntOption(L"Playback\\Format", 2, L"MP3|FLAC|WAV", -1, true);
    // The value is 5 and the range is 1 to 10; the editing test relies on these limits when it
    // types 25 and 0.
    list_->AddIntEdit(L"Playback\\Volume", 5, -1, 1, 10);
    list_->AddCommand(L"Tools\\Reset", -1);
    list_->AddCommandList(L"Tools\\Export", L"CSV|XML", -1);
    // The ticked entries come first, then the full list. The value becomes "Rock|Jazz" and the
    // record's kind "Rock|Pop|Jazz".
    list_->AddMultiSelect(L"Library\\Genres", MakeArray({L"Rock", L"Jazz"}), MakeArray({L"Rock", L"Pop", L"Jazz"}), -1);
    // The flag decides whether the row shows its label: this row reads "Folder: C:\Music\", while
    // Spare, added with false, reads just "D:\".
    list_->AddPath(L"Library\\Folder", L"C:\\Music\\", true, -1);
    list_->AddPath(L"Library\\Spare", L"D:\\", false, -1);
    list_->AddEdit(L"Account\\Name", L"Ann", -1);
    list_->AddPasswordEdit(L"Account\\Password", L"secret", -1);
    // The flag and the text are kept as one value, here "(1:0)(7:host:80)", the 7 being the length
    // of "host:80".
    list_->AddCheckEdit(L"Account\\Proxy", false, L"host:80", -1);
    list_->AddStatic(L"Account\\Signed in as Ann", -1);
  }

  // The path must match exactly, case included, and the result is null for an unknown path. For a
  // radio list it gives the parent row, although the radio rows report the same path.
  OVListItem* Row(const wchar_t* path) { return list_->FindRow(OVString(path)); }
  std::wstring Text(OVListItem* row) { return Wide(list_->GetItemText(row, 0)); }
  // The raw stored value: with false a choice gives its index, such as "2" for Format, where true
  // would give the entry's text "WAV".
  std::wstring Value(const wchar_t* path) { return Wide(list_->GetValueText(OVString(path), false)); }
  // The point (-1, -1) lies outside the box of a check-edit row, so a click made here opens that
  // row's editor. Flipping the flag takes a point inside the box.
  void Click(const wchar_t* path) { list_->OnItemClicked(Row(path), -1, -1); }
  // The notifications since the last call.
  std::vector<std::pair<int, std::wstring>> TakeEvents() { return std::exchange(form_.events, {}); }

  // Steps of a menu script over the list's running menu.
  MenuScript::Step MenuShown() {
    // A menu that exists may not be on the screen yet, so both are checked. The step reports false
    // until then, which keeps the keys after it from being pressed too early.
    return [this] {
      OVNotificationWnd* menu = list_->GetOpenMenu();
      return menu != nullptr && ovctrltest::IsLevelVisible(menu->GetRootLevel());
    };
  }
  MenuScript::Step MenuKey(UINT key) {
    // The key is captured by value because the step runs long after MenuKey has returned, while
    // the menu is open.
    return [this, key] {
      OVNotificationWnd* menu = list_->GetOpenMenu();
      return menu != nullptr && ovctrltest::PressKey(menu->GetRootLevel(), key);
    };
  }
  // Clicks the row while the steps play on its menu; the menu must end by itself.
  void ClickWithMenu(const wchar_t* path, std::vector<MenuScript::Step> steps) {
    // The script has to exist before the click: Click returns only once the menu has ended, so
    // steps created after it would have no menu to act on. This is also why the result can be
    // checked right after the click.
    MenuScript script([this] { return list_->GetOpenMenu(); }, std::move(steps));
    Click(path);
    // The two checks tell the failures apart: a menu left open until the time ran out, and a menu
    // that closed with steps still to play.
    EXPECT_FALSE(script.TimedOut()) << "the menu did not end by itself";
    EXPECT_TRUE(script.Finished()) << "the menu ended before the script did";
    EXPECT_EQ(list_->GetOpenMenu(), nullptr);
  }

  // Opens the editor of an edit row. The test programs of a run share the display, and
  // another program's window may take the activation whenever messages are pumped, which
  // ends the edit: the editor is opened with the form in front and used before any
  // message is pumped again, and opening is tried again when it did not stay open, or
  // when the focus left the list while it opened (which ends the list's current cell).
  OVUniversalEdit* OpenEditor(const wchar_t* path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
      ::SetForegroundWindow(form_.GetHwnd());
      // Pumping comes before the click, so that the activation settles first. Nothing is pumped
      // between the click and the return, and callers must use the editor before they pump.
      ovuitest::PumpMessages();
      Click(path);
      // Editing alone is not enough: the list's current item must also be the row that was asked
      // for, or the caller would be typing into a cell the list has given up.
      if (list_->IsEditing() && list_->GetCurrentItem() == Row(path)) {
        return static_cast<OVUniversalEdit*>(list_->GetEditor());
      }
      // Ending as by Escape stores nothing, so a failed try leaves the option's value as it was
      // for the next one.
      if (list_->IsEditing()) list_->EndEdit(kOVEditorEndedByEscape);
    }
    // Eight failed tries give null, which the tests check before they use the editor.
    return nullptr;
  }
  // Opens the editor, puts text in and commits it as leaving the editor does.
  bool CommitText(const wchar_t* path, const wchar_t* text) {
    OVUniversalEdit* editor = OpenEditor(path);
    if (editor == nullptr) return false;
    editor->SetValue(OVString(text), nullptr);
    // Ending with 0 commits the text, where kOVEditorEndedByEscape would drop it. True means that
    // the text was entered and the edit ended, not that the option took it: "abc" in a numeric
    // edit also returns true.
    list_->EndEdit(0);
    return true;
  }

  OptionForm form_;
  OVOptionList* list_ = nullptr;
  ovctrltest::ScriptedMenuDesktop desktop_;
};

// ---- Rows ----

class OVOptionListRows : public OptionListTest {};

TEST_F(OVOptionListRows, EveryKind_MakesItsRowsWithItsItemDataAndText) {
  AddEveryKind();
  // Without path lists this opens the groups, and false leaves the rows in the order they were
  // added.
  list_->ArrangeRows(nullptr, nullptr, false);
  struct Case {
    const wchar_t* path;
    INT_PTR data;
    const wchar_t* text;
    int checkBits;  // -1: not compared
  } cases[] = {
      {L"Playback", 1, L"Playback", -1},
      {L"Playback\\Shuffle", 2, L"Shuffle", 1},
      {L"Playback\\Quality", 4, L"Quality", -1},
      {L"Playback\\Format", 6, L"Format: WAV", -1},
      {L"Playback\\Volume", 7, L"Volume: 5", -1},
      {L"Tools\\Reset", 5, L"Reset", -1},
      {L"Tools\\Export", 9, L"Export", -1},
      {L"Library\\Genres", 10, L"Rock; Jazz", -1},
      {L"Library\\Folder", 11, L"Folder: C:\\Music\\", -1},
      {L"Library\\Spare", 11, L"D:\\", -1},
      {L"Account\\Name", 7, L"Name: Ann", -1},
      {L"Account\\Password", 7, L"Password: \x25CF\x25CF\x25CF\x25CF\x25CF\x25CF\x25CF\x25CF", -1},
      {L"Account\\Proxy", 8, L"Proxy: host:80", 0},
      {L"Account\\Signed in as Ann", 13, L"Signed in as Ann", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    OVListItem* row = Row(c.path);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(list_->GetItemData(row), c.data);
    // The password row must show eight dots although "secret" has six letters, so the row does not
    // give away the length of the password.
    EXPECT_EQ(Text(row), c.text);
    if (c.checkBits >= 0) {
      EXPECT_EQ(row->GetCheckBits(), c.checkBits);
    }
    // The group row class belongs to the rows with item data 1; an option row made with that
    // class, or a group without it, fails here.
    EXPECT_EQ(dynamic_cast<OVOptionGroupRow*>(row) != nullptr, c.data == 1) << "the group row class";
  }
  EXPECT_TRUE(Row(L"Account\\Signed in as Ann")->HasFlag(OVOptionList::kRowStatic));

  // The radio rows of a choice list without the choice flag, under their open parent.
  OVListItem* quality = Row(L"Playback\\Quality");
  // The radio rows are children of the Quality row, so the parent has to be open for them to be
  // seen.
  EXPECT_TRUE(quality->HasFlag(kOVItemExpanded));
  ASSERT_EQ(list_->GetChildCount(quality), 3);
  const wchar_t* entries[] = {L"Low", L"Mid", L"High"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    OVListItem* radio = list_->GetChildAt(quality, i);
    // The low byte is the row kind, 3 for a radio row, and the entry index sits above it: "High"
    // has index 2 and so 3 + 512 = 515, and 515 & 0xFF gives 3 again.
    EXPECT_EQ(list_->GetItemData(radio), 3 + 256 * i);
    EXPECT_EQ(Text(radio), entries[i]);
    // Quality was added with value 1, so "Mid" is the one that is ticked.
    EXPECT_EQ(radio->GetCheckBits(), i == 1 ? 1 : 0);
    // A radio row has no path of its own. It reports its parent's, and in that way a click on it
    // finds the option to change.
    EXPECT_EQ(Wide(list_->GetRowPath(radio)), L"Playback\\Quality");
  }

  // The kinds keep their entries without the keyword.
  EXPECT_EQ(Wide(list_->FindRecord(L"Tools\\Export")->kind), L"CSV|XML");
  EXPECT_EQ(Wide(list_->FindRecord(L"Library\\Genres")->kind), L"Rock|Pop|Jazz");
  EXPECT_EQ(Value(L"Library\\Genres"), L"Rock|Jazz");
  // A command has no value to choose, so its label stands in the value.
  EXPECT_EQ(Value(L"Tools\\Reset"), L"Reset");
  EXPECT_EQ(Wide(list_->GetValueText(L"Playback\\Format", true)), L"WAV");
  EXPECT_EQ(Wide(list_->GetValueText(L"Playback\\Quality", true)), L"Mid");

  // Group rows are taller than option rows, which are taller than a plain row.
  OVListItem* group = Row(L"Playback");
  OVListItem* shuffle = Row(L"Playback\\Shuffle");
  // MulDiv rounds to the nearest whole number, and the expectation uses it so that both sides
  // round alike. With a plain row height of 20 a group row is 24 high and an option row 22.
  EXPECT_EQ(group->GetRowHeight(), MulDiv(list_->GetRowHeight(), 120, 100));
  EXPECT_EQ(shuffle->GetRowHeight(), MulDiv(list_->GetRowHeight(), 110, 100));
  EXPECT_EQ(group->GetChildrenBottomSpacing(), 4);

  // Painting is done by messages, so they are handled before the window is captured.
  ovuitest::PumpMessages();
  std::wstring shot = ovtest::SaveWindowScreenshot(form_.GetHwnd(), L"option_list.png");
  EXPECT_FALSE(shot.empty());
}

TEST_F(OVOptionListRows, PathsSharingGroups_CreateEachGroupOnce) {
  ASSERT_TRUE(list_->AddBoolOption(L"A\\B\\C", false, -1));
  ASSERT_TRUE(list_->AddBoolOption(L"A\\B\\D", true, -1));
  ASSERT_TRUE(list_->AddBoolOption(L"a\\E", true, -1));  // groups are found ignoring case
  OVListItem* root = list_->GetRoot();
  // Three paths give one top-level row, and it keeps the spelling of the path that came first, "A"
  // and not "a".
  ASSERT_EQ(list_->GetChildCount(root), 1);
  OVListItem* a = list_->GetChildAt(root, 0);
  EXPECT_EQ(Text(a), L"A");
  // The two children are the group B and the option E, which was added under "a" and still joined
  // A.
  ASSERT_EQ(list_->GetChildCount(a), 2);
  OVListItem* b = list_->GetChildAt(a, 0);
  EXPECT_EQ(Text(b), L"B");
  EXPECT_EQ(list_->GetItemData(b), OVOptionList::kGroup);
  EXPECT_EQ(list_->GetChildCount(b), 2);
  EXPECT_EQ(Wide(list_->GetRowPath(b)), L"A\\B");
  // Each group has an empty record; records are found ignoring case and a trailing "\".
  ASSERT_NE(list_->FindRecord(L"A\\B"), nullptr);
  // The same pointer is expected, not an equal record: both spellings must lead to one stored
  // record.
  EXPECT_EQ(list_->FindRecord(L"a\\b\\"), list_->FindRecord(L"A\\B"));
  EXPECT_EQ(Wide(list_->FindRecord(L"A\\B")->value), L"");
  // The contrast to watch: the value of "a\b\d" is found because records ignore case, while the
  // row lookup below gives null for the same text.
  EXPECT_EQ(Value(L"a\\b\\d"), L"1");
  // Rows are found by their exact path.
  EXPECT_EQ(Row(L"A\\B\\D"), list_->GetChildAt(b, 1));
  EXPECT_EQ(Row(L"a\\b\\d"), nullptr);

  // Another separator.
  list_->SetPathSeparator(L"/");
  ASSERT_TRUE(list_->AddEdit(L"A/B/F", L"x", -1));
  // With "/" as the separator, "A/B/F" splits into the same group names and joins the existing B
  // beside C and D, instead of making a second tree.
  EXPECT_EQ(list_->GetChildCount(b), 3);
}

TEST_F(OVOptionListRows, AddingRefusesEmptyPathsAndKeepsOptionsAddedBeforeTheWindow) {
  EXPECT_FALSE(list_->AddOption(OVString(), new OVOptionRecord(), -1, false));
  EXPECT_FALSE(list_->AddOption(L"A\\B", nullptr, -1, false));

  // This list never gets a window. Its records work, so values can be read back, but there are no
  // rows; removing empty groups therefore has nothing to remove and returns false.
  OVOptionList offline;
  EXPECT_TRUE(offline.AddEdit(L"A\\B", L"kept", -1));
  EXPECT_EQ(offline.GetItemCount(), 0) << "no rows without the window";
  EXPECT_EQ(Wide(offline.GetValueText(L"A\\B", false)), L"kept");
  EXPECT_FALSE(offline.RemoveEmptyGroups());
  EXPECT_TRUE(offline.Refresh());

  // A record stored again under its path replaces the first.
  ASSERT_TRUE(list_->AddEdit(L"A\\B", L"first", -1));
  ASSERT_TRUE(list_->AddEdit(L"A\\B", L"second", -1));
  // Adding under a path already in use succeeds and the later value wins; it is not refused as a
  // duplicate.
  EXPECT_EQ(Value(L"A\\B"), L"second");
}

TEST_F(OVOptionListRows, RemovingOptionsAndEmptyGroups) {
  list_->AddBoolOption(L"A\\B\\C", false, -1);
  list_->AddIntOption(L"X\\Y", 0, L"One|Two", -1, false);
  list_->AddBoolOption(L"Z", false, -1);  // a top-level option without children
  // Removing the option leaves its group X in place, now empty. Groups go only when
  // RemoveEmptyGroups is called, which the lines below check separately.
  EXPECT_TRUE(list_->RemoveOption(L"X\\Y"));
  EXPECT_EQ(Row(L"X\\Y"), nullptr) << "the radio parent and its radio rows";
  EXPECT_FALSE(list_->RemoveOption(L"X\\Y"));
  ASSERT_NE(Row(L"X"), nullptr);
  // A top-level row without children counts as an empty group here, whatever it was added as. X
  // goes because its only option was removed, and Z goes too although it is an option; A stays
  // because it still leads to C.
  EXPECT_TRUE(list_->RemoveEmptyGroups());
  EXPECT_EQ(Row(L"X"), nullptr);
  EXPECT_EQ(Row(L"Z"), nullptr);
  ASSERT_EQ(list_->GetChildCount(list_->GetRoot()), 1);
  EXPECT_NE(Row(L"A\\B\\C"), nullptr);
}

TEST_F(OVOptionListRows, FactoryMakesAnOptionList) {
  // ConnectControls replaces hooks that the whole program shares, so the four sets are copied
  // first and put back at the end; otherwise later tests would run with the factory's hooks.
  const ovui::OVControlMakers saved = ovui::GetControlMakers();
  const ovui::OVFieldHooks savedFields = ovui::GetFieldHooks();
  const ovui::OVStaticTextHooks savedStatics = ovui::GetStaticTextHooks();
  const ovlists::OVEditorHostHooks savedEditors = ovlists::GetEditorHostHooks();
  ovui::ConnectControls();
  OVWndRefT<OVOptionList> made = form_.CreateOptionList();
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_TRUE(made->IsKindOf("OVReportCtrl"));
  EXPECT_TRUE(made->IsWindow());
  EXPECT_TRUE(made->AddEdit(L"G\\Name", L"x", -1));
  EXPECT_NE(made->FindRow(L"G\\Name"), nullptr);
  ovui::SetControlMakers(saved);
  ovui::SetFieldHooks(savedFields);
  ovui::SetStaticTextHooks(savedStatics);
  ovlists::SetEditorHostHooks(savedEditors);
}

// ---- Values by clicks and keys ----

class OVOptionListValues : public OptionListTest {};

TEST_F(OVOptionListValues, ClicksAndKeys_ChangeValuesAndNotifyTheParent) {
  AddEveryKind();
  list_->ArrangeRows(nullptr, nullptr, false);
  // Drops what adding and arranging may have sent, so the comparisons below see the clicks alone.
  TakeEvents();

  Click(L"Playback\\Shuffle");
  EXPECT_EQ(Value(L"Playback\\Shuffle"), L"0");
  EXPECT_EQ(Row(L"Playback\\Shuffle")->GetCheckBits(), 0);
  // Comparing the whole list checks the count as well: one click gives one notification, code 4
  // with the option's path.
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Playback\\Shuffle"}}));

  // Space and Enter click the selected row.
  list_->SelectItem(Row(L"Playback\\Shuffle"), false, 1, false, 0);
  EXPECT_TRUE(list_->HandleKey(VK_SPACE, false));
  EXPECT_EQ(Value(L"Playback\\Shuffle"), L"1");
  EXPECT_TRUE(list_->HandleKey(VK_RETURN, false));
  EXPECT_EQ(Value(L"Playback\\Shuffle"), L"0");
  // One notification for each of the two keys.
  EXPECT_EQ(TakeEvents().size(), 2u);

  // A radio row takes its index; the chosen one again changes nothing.
  OVListItem* quality = Row(L"Playback\\Quality");
  // Quality goes from 1 to 2, and the tick must move with it: on at entry 2, off at entry 1.
  list_->OnItemClicked(list_->GetChildAt(quality, 2), -1, -1);
  EXPECT_EQ(Value(L"Playback\\Quality"), L"2");
  EXPECT_EQ(list_->GetChildAt(quality, 2)->GetCheckBits(), 1);
  EXPECT_EQ(list_->GetChildAt(quality, 1)->GetCheckBits(), 0);
  list_->OnItemClicked(list_->GetChildAt(quality, 2), -1, -1);
  // Two clicks were made on the same radio row but one notification is expected, since the second
  // did not change the value.
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Playback\\Quality"}}));

  // A command row: its screen rectangle, then notification 1.
  Click(L"Tools\\Reset");
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{1, L"Tools\\Reset"}}));
  // The rectangle is in screen coordinates and must match the clicked row, which lets the parent
  // place something of its own beside the command.
  const RECT command = list_->GetCommandRect();
  const RECT expected = list_->GetItemScreenRect(Row(L"Tools\\Reset"));
  EXPECT_TRUE(::EqualRect(&command, &expected));
  EXPECT_GT(command.bottom, command.top);

  // The box of a check-edit row flips its flag and keeps its text.
  OVListItem* proxy = Row(L"Account\\Proxy");
  // The box must have a width before its middle is used; with an empty rectangle the click would
  // no longer test the box.
  const RECT box = static_cast<OVOptionRow*>(proxy)->GetBoxRect(list_);
  ASSERT_GT(box.right, box.left);
  list_->OnItemClicked(proxy, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
  // The flag goes from 0 to 1 and the text field keeps its length of 7 and its text. The absence
  // of an editor is checked below, because a click elsewhere on this row would open one.
  EXPECT_EQ(Value(L"Account\\Proxy"), L"(1:1)(7:host:80)");
  EXPECT_EQ(proxy->GetCheckBits(), 1);
  EXPECT_FALSE(list_->IsEditing());
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Account\\Proxy"}}));

  // Static rows, and disabled rows, do nothing.
  Click(L"Account\\Signed in as Ann");
  ASSERT_TRUE(list_->EnableOption(L"Playback\\Shuffle", false));
  Click(L"Playback\\Shuffle");
  EXPECT_EQ(Value(L"Playback\\Shuffle"), L"0");
  ASSERT_TRUE(list_->EnableOption(L"Playback\\Shuffle", true));
  Click(L"Playback\\Shuffle");
  EXPECT_EQ(Value(L"Playback\\Shuffle"), L"1");
  // One event covers the whole block: the static row, the disabled row and the two EnableOption
  // calls must send nothing, and the final click sends the one.
  EXPECT_EQ(TakeEvents().size(), 1u);
}

TEST_F(OVOptionListValues, PostedClicks_ReachTheRowsThroughTheReportControlsInput) {
  AddEveryKind();
  list_->ArrangeRows(nullptr, nullptr, false);
  ovuitest::PumpMessages();
  TakeEvents();
  // A row's point in the list's client coordinates, posted to the form.
  const RECT placed = list_->GetRectInParent();
  auto click = [&](POINT point) {
    ::Sleep(12);  // presses right after a click are ignored
    // A mouse message carries coordinates of the window it is sent to, so the list's offset is
    // added: with the list at (8, 8), its point (20, 30) is posted as (28, 38).
    const LPARAM at = MAKELPARAM(point.x + placed.left, point.y + placed.top);
    ::PostMessageW(form_.GetHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageW(form_.GetHwnd(), WM_LBUTTONUP, 0, at);
    // PostMessage just queues the press and the release; the click takes effect during this pump,
    // before the caller checks the value.
    ovuitest::PumpMessages();
  };
  auto middle = [](const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; };

  // The box of a check-edit row: the flag flips, no editor opens.
  const RECT box = static_cast<OVOptionRow*>(Row(L"Account\\Proxy"))->GetBoxRect(list_);
  click(middle(box));
  EXPECT_EQ(Value(L"Account\\Proxy"), L"(1:1)(7:host:80)");
  EXPECT_FALSE(list_->IsEditing());
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Account\\Proxy"}}));

  // Anywhere on a check-box row.
  OVListRowRects rects;
  // The text part is used because it lies away from the check box: a click there must flip the
  // value too.
  ASSERT_TRUE(Row(L"Playback\\Shuffle")->GetLayoutRects(list_, &rects));
  click(middle(rects.text));
  EXPECT_EQ(Value(L"Playback\\Shuffle"), L"0");
  EXPECT_TRUE(Row(L"Playback\\Shuffle")->HasFlag(kOVItemSelected)) << "the clicked row is selected";
}

TEST_F(OVOptionListValues, ValueOperations) {
  AddEveryKind();
  EXPECT_EQ(list_->GetValueInt(L"Playback\\Volume"), 5);
  // The stored 5 is outside 1 to 4, so the given default 3 comes back. It is not clamped to 4, and
  // the next line shows the stored value is unchanged.
  EXPECT_EQ(list_->GetValueInt(L"Playback\\Volume", 1, 4, 3), 3) << "outside the range: the default";
  EXPECT_EQ(list_->GetValueInt(L"Playback\\Volume", 1, 10, 3), 5);
  EXPECT_TRUE(list_->SetValueInt(L"Playback\\Volume", 8, true));
  EXPECT_EQ(Text(Row(L"Playback\\Volume")), L"Volume: 8");
  // Setting a value on an unknown path fails and creates no option, so reading it afterwards still
  // gives an empty text.
  EXPECT_FALSE(list_->SetValueText(L"No\\Such", L"x", true));
  EXPECT_EQ(Value(L"No\\Such"), L"");
  EXPECT_EQ(Wide(list_->GetValueText(L"Playback\\Format", true)), L"WAV");
  list_->SetValueInt(L"Playback\\Format", 7, true);
  // The index 7 is stored although Format has three entries; it simply has no text to show.
  EXPECT_EQ(Wide(list_->GetValueText(L"Playback\\Format", true)), L"") << "an index past the entries";

  bool ticked = true;
  OVString text;
  EXPECT_TRUE(list_->GetCheckEdit(L"Account\\Proxy", &ticked, &text));
  EXPECT_FALSE(ticked);
  EXPECT_EQ(Wide(text), L"host:80");
  EXPECT_FALSE(list_->GetCheckEdit(L"No\\Such", &ticked, &text));

  // A choice row without its label.
  list_->FindRecord(L"Playback\\Format")->display = OVOptionList::kNoLabel;
  // The display mode was written straight into the record, so it is this update, with true as its
  // last argument, that brings it to the row's text.
  list_->SetValueInt(L"Playback\\Format", 1, true);
  EXPECT_EQ(Text(Row(L"Playback\\Format")), L"FLAC");

  // The radio rows become one popup choice row.
  ASSERT_TRUE(list_->SetChoices(L"Playback\\Quality", L"Good|Best", true));
  OVListItem* quality = Row(L"Playback\\Quality");
  EXPECT_EQ(list_->GetItemData(quality), OVOptionList::kChoice);
  EXPECT_EQ(list_->GetChildCount(quality), 0);
  EXPECT_EQ(Text(quality), L"Quality: Best");

  // Row flags.
  EXPECT_TRUE(list_->SetRowHidden(L"Tools\\Reset", true));
  EXPECT_TRUE(Row(L"Tools\\Reset")->HasFlag(OVOptionList::kRowHidden));
  list_->Refresh();
  EXPECT_TRUE(Row(L"Tools\\Reset")->HasFlag(OVOptionList::kRowHidden)) << "kept by a refresh";
  EXPECT_FALSE(list_->SetRowStatic(L"No\\Such", true));
}

TEST_F(OVOptionListValues, Conditions_HideAndDisableRowsByAnotherOptionsValue) {
  list_->AddBoolOption(L"G\\Enable", false, -1);
  struct Case {
    const wchar_t* path;
    int operation;
    // Operation 1 hides the row unless the other option equals the given text and 2 hides it when
    // it does; 3 and 4 do the same with disabling. For operation 1 and the text "1", Enable at "0"
    // hides the row and at "1" shows it.
    bool hiddenWhileOff, disabledWhileOff, hiddenWhileOn, disabledWhileOn;
  } cases[] = {
      {L"G\\Hide unless on", 1, true, false, false, false},
      {L"G\\Hide when on", 2, false, false, true, false},
      {L"G\\Disable unless on", 3, false, true, false, false},
      {L"G\\Disable when on", 4, false, false, false, true},
  };
  for (const Case& c : cases) {
    list_->AddEdit(c.path, L"", -1);
    ASSERT_TRUE(list_->AddCondition(c.path, L"G\\Enable", c.operation, L"1"));
  }
  // The rows are checked with Enable off in the first round, so the conditions just added must be
  // applied to them before the loop starts.
  list_->Refresh();
  for (int on = 0; on < 2; ++on) {
    if (on == 1) Click(L"G\\Enable");  // a click refreshes the rows
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (&c - cases) << (on ? " on" : " off"));
      OVListItem* row = Row(c.path);
      // Both flags are compared for each row, so a condition that disables where it should hide
      // fails as well.
      EXPECT_EQ(row->HasFlag(OVOptionList::kRowHidden), on ? c.hiddenWhileOn : c.hiddenWhileOff);
      EXPECT_EQ(row->HasFlag(OVOptionList::kRowDisabled), on ? c.disabledWhileOn : c.disabledWhileOff);
    }
  }
  // A disabled row takes no clicks.
  list_->SetValueText(L"G\\Enable", L"0", true);
  // Operation 3 asks for "1" and Enable has just been set back to "0", so this row is disabled and
  // the click must not open its editor.
  Click(L"G\\Disable unless on");
  EXPECT_FALSE(list_->IsEditing());
}

// ---- Popup menus ----

class OVOptionListMenus : public OptionListTest {};

TEST_F(OVOptionListMenus, ChoiceMenu_TicksTheCurrentEntryAndTakesTheChosenOne) {
  AddEveryKind();
  list_->ArrangeRows(nullptr, nullptr, false);
  TakeEvents();
  // The checks on the ticks sit in a step that runs while the menu is open; this flag proves that
  // the step really ran.
  bool ticksSeen = false;
  ClickWithMenu(L"Playback\\Format", {MenuShown(),
                                      [&] {
                                        OVMenuLevel* root = list_->GetOpenMenu()->GetRootLevel();
                                        EXPECT_EQ(root->GetItemCount(), 3);
                                        EXPECT_EQ(root->GetItem(0)->id, OVOptionList::kFirstMenuId);
                                        EXPECT_FALSE(root->GetItem(0)->HasFlag(OVMenuItem::Checked));
                                        // Format holds 2, so the tick belongs to the third entry.
                                        // The menu ids count from kFirstMenuId, which the first
                                        // entry has.
                                        EXPECT_TRUE(root->GetItem(2)->HasFlag(OVMenuItem::Checked));
                                        ticksSeen = true;
                                        return true;
                                      },
                                      MenuKey(VK_DOWN), MenuKey(VK_DOWN), MenuKey(VK_RETURN)});
  EXPECT_TRUE(ticksSeen);
  // The first Down goes to entry 0, not onward from the ticked entry 2, so two Downs and Enter
  // choose entry 1, "FLAC".
  EXPECT_EQ(Value(L"Playback\\Format"), L"1");
  EXPECT_EQ(Text(Row(L"Playback\\Format")), L"Format: FLAC");
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Playback\\Format"}}));

  // Escape chooses nothing.
  ::Sleep(OVOptionList::kMenuReopenGuardMs + 20);
  ClickWithMenu(L"Playback\\Format", {MenuShown(), MenuKey(VK_ESCAPE)});
  EXPECT_EQ(Value(L"Playback\\Format"), L"1");
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(OVOptionListMenus, EnterOnTheSelectedRow_OpensItsMenu) {
  AddEveryKind();
  list_->ArrangeRows(nullptr, nullptr, false);
  // Enter acts on the selected row, so the selection is made before the key is sent.
  list_->SelectItem(Row(L"Playback\\Format"), false, 1, false, 0);
  TakeEvents();
  MenuScript script([this] { return list_->GetOpenMenu(); }, {MenuShown(), MenuKey(VK_DOWN), MenuKey(VK_RETURN)});
  // HandleKey comes back only after the menu has ended, so the script is created first and its
  // outcome can be read at once. A single Down chooses entry 0.
  EXPECT_TRUE(list_->HandleKey(VK_RETURN, false));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(Value(L"Playback\\Format"), L"0");
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Playback\\Format"}}));
}

TEST_F(OVOptionListMenus, SecondClickWithin300msOfAMenuClosing_OpensNothing) {
  AddEveryKind();
  // The guard runs on the clock, and a busy machine can hold the second click back past it;
  // a try tells only when the click was over before the guard ran out.
  bool told = false;
  for (int attempt = 0; attempt < 5 && !told; ++attempt) {
    // A repeated try first waits out the guard left by the one before, or its own first click
    // would open no menu.
    if (attempt > 0) ::Sleep(OVOptionList::kMenuReopenGuardMs + 20);
    ClickWithMenu(L"Playback\\Format", {MenuShown(), MenuKey(VK_ESCAPE)});
    // The closing time serves twice: to judge below whether the second click came in time, and to
    // show that no further menu was opened and closed.
    const DWORD closed = list_->GetLastMenuClose();
    // Had a menu opened, only the watchdog would end it: the script would time out.
    bool opened = false;
    // This script is not meant to finish: its step reports false each time and merely notes
    // whether a menu was seen during the click.
    MenuScript watch([this] { return list_->GetOpenMenu(); },
                     {[&] {
                       opened = opened || list_->GetOpenMenu() != nullptr;
                       return false;
                     }},
                     1500);
    Click(L"Playback\\Format");
    // The difference of two unsigned tick counts stays right when the counter wraps to 0. A click
    // that ended too late proves nothing, so the try is dropped without a failure.
    if (::GetTickCount() - closed > OVOptionList::kMenuReopenGuardMs) continue;
    told = true;
    EXPECT_FALSE(opened);
    EXPECT_FALSE(watch.TimedOut());
    // An unchanged closing time also shows that a refused click does not extend the guard.
    EXPECT_EQ(list_->GetLastMenuClose(), closed);
  }
  ASSERT_TRUE(told) << "no second click came within the guard in five tries";
  // Once the time has passed, the menu opens again.
  ::Sleep(OVOptionList::kMenuReopenGuardMs + 20);
  ClickWithMenu(L"Playback\\Format", {MenuShown(), MenuKey(VK_ESCAPE)});
  EXPECT_NE(list_->GetLastMenuClose(), 0u);
}

TEST_F(OVOptionListMenus, MultiSelectMenu_TogglesEntriesAndStoresThemWhenItCloses) {
  AddEveryKind();
  TakeEvents();
  // Filled while the menu is open and compared after it has closed, so a step that did not run
  // shows up as an empty list.
  std::vector<bool> ticks;
  ClickWithMenu(L"Library\\Genres", {MenuShown(),
                                     [&] {
                                       OVMenuLevel* root = list_->GetOpenMenu()->GetRootLevel();
                                       for (int i = 0; i < root->GetItemCount(); ++i) {
                                         ticks.push_back(root->GetItem(i)->HasFlag(OVMenuItem::Checked));
                                         EXPECT_TRUE(root->GetItem(i)->HasFlag(OVMenuItem::StaysOpen));
                                       }
                                       return true;
                                     },
                                     // Rock off, Pop on; the menu stays open until Escape.
                                     MenuKey(VK_DOWN), MenuKey(VK_RETURN), MenuKey(VK_DOWN), MenuKey(VK_RETURN),
                                     [this] {
                                       OVMenuLevel* root = list_->GetOpenMenu()->GetRootLevel();
                                       // Returning the condition makes the script wait for it. If
                                       // the two Enters had not switched Rock off and Pop on, the
                                       // script would not get as far as Escape.
                                       return !root->GetItem(0)->HasFlag(OVMenuItem::Checked) &&
                                              root->GetItem(1)->HasFlag(OVMenuItem::Checked);
                                     },
                                     MenuKey(VK_ESCAPE)});
  EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
  // The order is that of ticking, not of the menu: taking Rock out of "Rock|Jazz" leaves "Jazz",
  // and Pop goes to the end.
  EXPECT_EQ(Value(L"Library\\Genres"), L"Jazz|Pop");
  EXPECT_EQ(Text(Row(L"Library\\Genres")), L"Jazz; Pop");
  // Two entries were toggled but one notification is expected, because the value is stored once,
  // as the menu closes. Escape does not undo the toggles, unlike in a choice menu, where it
  // chooses nothing.
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{4, L"Library\\Genres"}}));
}

TEST_F(OVOptionListMenus, CommandListMenu_SendsThePathAndTheChosenEntry) {
  AddEveryKind();
  TakeEvents();
  ClickWithMenu(L"Tools\\Export", {MenuShown(), MenuKey(VK_DOWN), MenuKey(VK_DOWN), MenuKey(VK_RETURN)});
  // Code 5 carries the option's path with the entry added as a last part, so the parent learns the
  // command and the choice from one text.
  EXPECT_EQ(TakeEvents(), (std::vector<std::pair<int, std::wstring>>{{5, L"Tools\\Export\\XML"}}));
  EXPECT_EQ(Value(L"Tools\\Export"), L"Export") << "the value stays the label";
}

// ---- In-place editing ----

class OVOptionListEditing : public OptionListTest {};

TEST_F(OVOptionListEditing, NumericEdit_ClampsNumbersAndKeepsTheOldValueForOtherTexts) {
  AddEveryKind();
  // The rows build on each other, so their order matters: "25" is cut to 10, and "abc" then
  // expects 10 because that is the value it finds. "0" and "-4" are raised to the lower limit 1.
  struct Case {
    const wchar_t* typed;
    const wchar_t* stored;
  } cases[] = {
      {L"25", L"10"}, {L"abc", L"10"}, {L"0", L"1"}, {L"7", L"7"}, {L"-4", L"1"}, {L"", L"1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    TakeEvents();
    ASSERT_TRUE(CommitText(L"Playback\\Volume", c.typed));
    EXPECT_EQ(Value(L"Playback\\Volume"), c.stored);
    EXPECT_EQ(Text(Row(L"Playback\\Volume")), std::wstring(L"Volume: ") + c.stored);
    const auto events = TakeEvents();
    ASSERT_FALSE(events.empty());
    // Code 6 comes first, as the editor opens, and code 3 last, as the edit ends. Code 3 is
    // expected for "abc" as well, so it tells the parent that the edit is over, not that the value
    // changed. Events in between are left open.
    EXPECT_EQ(events.front(), (std::pair<int, std::wstring>{6, L"Playback\\Volume"}));
    EXPECT_EQ(events.back(), (std::pair<int, std::wstring>{3, L"Playback\\Volume"}));
  }
}

TEST_F(OVOptionListEditing, Editors_HoldTheValueAndStoreTheText) {
  AddEveryKind();
  OVUniversalEdit* editor = OpenEditor(L"Account\\Name");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Wide(editor->GetValueText()), L"Ann");
  // The same editor class serves both rows; only the password row may hide what is typed.
  EXPECT_FALSE(editor->GetEdit()->password);
  list_->EndEdit(kOVEditorEndedByEscape);
  EXPECT_EQ(Value(L"Account\\Name"), L"Ann");

  editor = OpenEditor(L"Account\\Password");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->GetEdit()->password);
  // The editor holds the real text. The dots belong to the row's display, and an editor filled
  // from them would store dots on commit.
  EXPECT_EQ(Wide(editor->GetValueText()), L"secret");
  list_->EndEdit(kOVEditorEndedByEscape);

  ASSERT_TRUE(CommitText(L"Account\\Name", L"Bea"));
  EXPECT_EQ(Value(L"Account\\Name"), L"Bea");
  EXPECT_EQ(Text(Row(L"Account\\Name")), L"Name: Bea");

  // Rows of other kinds never edit.
  list_->EditItem(Row(L"Tools\\Reset"), 0, false);
  EXPECT_FALSE(list_->IsEditing());
}

TEST_F(OVOptionListEditing, CheckEdit_CommittingTheTextOfAnUntickedOptionTicksIt) {
  AddEveryKind();
  OVUniversalEdit* editor = OpenEditor(L"Account\\Proxy");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Wide(editor->GetValueText()), L"host:80") << "the text part only";
  list_->EndEdit(kOVEditorEndedByEscape);

  // The option starts unticked. Committing a new text must set the flag along with it, whereas the
  // Escape above left both alone.
  ASSERT_TRUE(CommitText(L"Account\\Proxy", L"proxy:8080"));
  bool ticked = false;
  OVString text;
  ASSERT_TRUE(list_->GetCheckEdit(L"Account\\Proxy", &ticked, &text));
  EXPECT_TRUE(ticked);
  EXPECT_EQ(Wide(text), L"proxy:8080");
  // The length prefix follows the new text: "proxy:8080" has 10 characters. The colon inside it
  // needs no escaping, because the text is read by length.
  EXPECT_EQ(Value(L"Account\\Proxy"), L"(1:1)(10:proxy:8080)");
  EXPECT_EQ(Row(L"Account\\Proxy")->GetCheckBits(), 1);
  EXPECT_EQ(Text(Row(L"Account\\Proxy")), L"Proxy: proxy:8080");
}

TEST_F(OVOptionListEditing, KeysMovingTheEditor_OpenItOnTheNextRowWithThatRowsText) {
  AddEveryKind();
  struct Case {
    const wchar_t* from;
    int key;
    const wchar_t* to;
    const wchar_t* text;
  } cases[] = {
      {L"Account\\Name", VK_DOWN, L"Account\\Password", L"secret"},
      {L"Account\\Password", VK_TAB, L"Account\\Proxy", L"host:80"},
      {L"Account\\Proxy", VK_UP, L"Account\\Password", L"secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Wide(OVString(c.from)) + L" -> " + c.to);
    // Another program's window taking the activation while the editor moves takes the
    // focus out of the list, which gives up its current cell: that move is made again.
    // A move that lands anywhere but on the next row fails every try.
    bool moved = false;
    for (int attempt = 0; attempt < 8 && !moved; ++attempt) {
      ASSERT_NE(OpenEditor(c.from), nullptr);
      // The key goes in as the open editor would report it, so the list does the moving. Down and
      // Tab go to the row below, Up to the row above.
      EXPECT_TRUE(list_->OnEditHostNotify(list_->GetEditor(), OVEditorNotify::Key, c.key));
      moved = list_->IsEditing() && list_->GetCurrentItem() == Row(c.to);
      // An editor that opened on some other row is closed without storing, so the next try starts
      // from unchanged values.
      if (!moved && list_->IsEditing()) list_->EndEdit(kOVEditorEndedByEscape);
    }
    ASSERT_TRUE(moved) << "the editor did not move to the next row in any try";
    // The editor is fetched again after the move, because the pointer OpenEditor returned belongs
    // to the row that was left.
    auto* editor = static_cast<OVUniversalEdit*>(list_->GetEditor());
    EXPECT_EQ(Wide(editor->GetValueText()), c.text) << "the row's own text, not the last row's";
    // Left unchanged, nothing is written to either option.
    list_->EndEdit(0);
  }
  EXPECT_EQ(Value(L"Account\\Name"), L"Ann");
  EXPECT_EQ(Value(L"Account\\Password"), L"secret");
  // The flag is still 0: ending an edit with the text unchanged does not tick the option, unlike
  // committing a new text.
  EXPECT_EQ(Value(L"Account\\Proxy"), L"(1:0)(7:host:80)");
}

TEST_F(OVOptionListEditing, SpaceOnACheckEditRow_EditsItsText) {
  AddEveryKind();
  OVUniversalEdit* editor = nullptr;
  // The same retry as in OpenEditor, written out here because the editor is to be opened by the
  // key and not by a click.
  for (int attempt = 0; attempt < 8 && editor == nullptr; ++attempt) {
    ::SetForegroundWindow(form_.GetHwnd());
    ovuitest::PumpMessages();
    list_->SelectItem(Row(L"Account\\Proxy"), false, 1, false, 0);
    // The key counts as handled in each try, even when the editor did not stay open.
    EXPECT_TRUE(list_->HandleKey(VK_SPACE, false));
    if (list_->IsEditing()) editor = static_cast<OVUniversalEdit*>(list_->GetEditor());
  }
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(Wide(editor->GetValueText()), L"host:80");
  EXPECT_FALSE(list_->HandleKey(VK_SPACE, false)) << "the keys are the editor's while it is open";
  list_->EndEdit(kOVEditorEndedByEscape);
  EXPECT_EQ(Value(L"Account\\Proxy"), L"(1:0)(7:host:80)") << "the flag stays";
}

TEST_F(OVOptionListEditing, TheParentMayHandInItsOwnEditor) {
  AddEveryKind();
  // Assigned inside the function below, because opening may take several tries and each one builds
  // a new editor; the comparison needs the latest.
  OVUniversalEdit* supplied = nullptr;
  form_.supplyEditor = [&] {
    supplied = new OVUniversalEdit(-1, -1, false, true);
    // A failed ASSERT leaves just this function, not the test. The editor is then not handed in,
    // and the comparison further down fails.
    ASSERT_TRUE(supplied->CreateEdit(OVWndRef(list_), false, nullptr, false));
    // The text is set before the editor is handed over, and the list must leave it there instead
    // of filling in the option's own "Ann".
    supplied->SetValue(L"from the parent", nullptr);
    list_->SetExternalEditor(supplied);
  };
  OVUniversalEdit* editor = OpenEditor(L"Account\\Name");
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor, supplied);
  EXPECT_EQ(Wide(editor->GetValueText()), L"from the parent");
  list_->EndEdit(kOVEditorEndedByEscape);
  // The function holds a reference to the local variable supplied, so it is cleared before that
  // variable goes out of scope.
  form_.supplyEditor = nullptr;
}

// ---- The folder picker ----

class OVOptionListFolder : public OptionListTest {
 protected:
  void SetUp() override {
    OptionListTest::SetUp();
    dialogs_ = GetDialogService(true);
    ASSERT_NE(dialogs_, nullptr);
    // With automation on, dialogs take queued answers instead of waiting for a person, so a click
    // on a path row returns by itself.
    dialogs_->SetAutomation(true);
  }
  void TearDown() override {
    // Teardown also runs when SetUp stopped early, so the service may be null here. Automation
    // belongs to the shared service and is switched off before the windows go.
    if (dialogs_ != nullptr) dialogs_->SetAutomation(false);
    OptionListTest::TearDown();
  }
  struct Record {
    std::wstring text, caption, answer;
  };
  // Each sink writes into the string it was given, so the strings are declared first and copied
  // out after the call. The null argument skips a part of the record that these tests do not use.
  Record RecordAt(int index) {
    OVString text;
    OVString caption;
    OVString answer;
    OVStringSink textSink(&text);
    OVStringSink captionSink(&caption);
    OVStringSink answerSink(&answer);
    dialogs_->GetAutomationRecord(index, &textSink, &captionSink, nullptr, &answerSink);
    return Record{Wide(text), Wide(caption), Wide(answer)};
  }
  OVDialogService* dialogs_ = nullptr;
};

TEST_F(OVOptionListFolder, PickerAnswers_AreCleanedCheckedAndStored) {
  AddEveryKind();
  // Each row starts from the value the row before left. "*" cannot stand in a folder name and
  // becomes "_", a missing final backslash is added, and several at the end become one. A
  // cancelled picker and a relative path both leave "D:\Songs\" in place.
  struct Case {
    const wchar_t* answer;  // null: cancelled
    const wchar_t* stored;
    bool invalid;
  } cases[] = {
      {L"C:\\Mu*sic", L"C:\\Mu_sic\\", false},
      {L"D:\\Songs\\\\\\", L"D:\\Songs\\", false},
      {nullptr, L"D:\\Songs\\", false},
      {L"relative\\folder", L"D:\\Songs\\", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    TakeEvents();
    const std::wstring before = Value(L"Library\\Folder");
    // Records pile up over the cases, so the count before the click is the index of this case's
    // picker.
    const int records = dialogs_->GetAutomationRecordCount();
    // The answer is queued before the click, because the picker opens and is answered while Click
    // is still running.
    dialogs_->QueueAutomationAnswer(L"OK", c.answer);
    Click(L"Library\\Folder");
    EXPECT_EQ(Value(L"Library\\Folder"), c.stored);
    const Record picker = RecordAt(records);
    EXPECT_EQ(picker.text, L"Select folder");
    EXPECT_EQ(picker.caption, before) << "the picker starts at the current folder";
    // A refused path brings a second record, the message box. The count is asserted before that
    // record is read by its index.
    ASSERT_EQ(dialogs_->GetAutomationRecordCount(), records + (c.invalid ? 2 : 1));
    if (c.invalid) {
      const Record message = RecordAt(records + 1);
      EXPECT_EQ(message.text, L"Invalid directory.");
      EXPECT_EQ(message.caption, L"Information");
    }
    const bool changed = c.answer != nullptr && !c.invalid;
    // The parent hears of a change only when a new folder was stored: one event for the first two
    // cases, none for the cancelled or the refused one.
    EXPECT_EQ(TakeEvents().size(), changed ? 1u : 0u);
    if (changed) {
      EXPECT_EQ(Text(Row(L"Library\\Folder")), std::wstring(L"Folder: ") + c.stored);
    }
  }
}

// ---- The value store ----

class OVOptionListStore : public OptionListTest {};

TEST_F(OVOptionListStore, OptionsById_ReadTheStoreAndSaveValuesWritesThemBack) {
  MemoryStore store;
  // Id 9 is left out on purpose to show what a missing value gives. Id 4 holds a plain string
  // although it is later bound to a check-edit row.
  store.ints = {{1, 2}, {3, 7}};
  store.strings = {{2, L"(1:1)(3:abc)"}, {4, L"plain"}};
  EXPECT_FALSE(list_->SaveValues()) << "no store";
  list_->SetValueStore(&store);
  ASSERT_TRUE(list_->AddOptionById(L"Store\\Format", 1, L"MP3|FLAC|WAV", -1, true));
  ASSERT_TRUE(list_->AddOptionById(L"Store\\Volume", 3, L"EDIT", -1, false));
  // With no stored value and no kind text this becomes a check-box row whose value is "0".
  ASSERT_TRUE(list_->AddOptionById(L"Store\\Missing", 9, L"", -1, false));
  ASSERT_TRUE(list_->AddCheckEditById(L"Store\\Proxy", 2, false, -1));
  ASSERT_TRUE(list_->AddCheckEditById(L"Store\\Other", 4, false, -1));
  // Added without an id, so saving must not write it; its "12" appears in neither map below.
  ASSERT_TRUE(list_->AddEdit(L"Store\\Unbound", L"12", -1));
  EXPECT_EQ(Value(L"Store\\Format"), L"2");
  EXPECT_EQ(Wide(list_->GetValueText(L"Store\\Format", true)), L"WAV");
  EXPECT_EQ(Value(L"Store\\Volume"), L"7");
  EXPECT_EQ(Value(L"Store\\Missing"), L"0");
  EXPECT_EQ(Value(L"Store\\Proxy"), L"(1:1)(3:abc)");
  EXPECT_EQ(Value(L"Store\\Other"), L"(1:0)(5:plain)") << "a plain string is the text";
  EXPECT_EQ(list_->FindRecord(L"Store\\Volume")->id, 3);

  // With false as the last argument the record changes without an update of the row, which is
  // enough here because saving reads the records.
  list_->SetValueInt(L"Store\\Format", 0, false);
  list_->SetValueText(L"Store\\Volume", L"2.5", false);
  list_->SetValueText(L"Store\\Missing", L"99999999999", false);
  EXPECT_TRUE(list_->SaveValues());
  // Format is saved as an integer again. Id 3 has left this map because "2.5" is no whole number,
  // and 99999999999 is above 2147483647, the largest 32-bit integer, so id 9 is stored as text
  // too.
  EXPECT_EQ(store.ints, (std::map<int, int>{{1, 0}}));
  EXPECT_EQ(store.strings, (std::map<int, std::wstring>{{2, L"(1:1)(3:abc)"},
                                                         {3, L"2.5"},
                                                         {4, L"(1:0)(5:plain)"},
                                                         {9, L"99999999999"}}))
      << "texts that are no whole number of the integer's range stay texts";

  // Clear with saving: written first, then everything goes.
  list_->SetValueInt(L"Store\\Volume", 4, false);
  list_->Clear(true);
  // The new value 4 reached the store although the record is already gone, so the writing came
  // before the clearing.
  EXPECT_EQ(store.ints[3], 4);
  EXPECT_EQ(list_->FindRecord(L"Store\\Volume"), nullptr);
  EXPECT_EQ(list_->GetChildCount(list_->GetRoot()), 0);
  // The store is a local variable and is gone before the fixture's teardown destroys the list, so
  // the list must let go of it here.
  list_->SetValueStore(nullptr);
}

// ---- Filtering and arranging ----

class OVOptionListArrange : public OptionListTest {
 protected:
  // Tells whether this row itself is hidden and does not look at its ancestors, so the tests check
  // the groups separately.
  bool Shown(const wchar_t* path) {
    OVListItem* row = Row(path);
    return row != nullptr && !row->HasFlag(OVOptionList::kRowHidden);
  }
  bool Open(const wchar_t* path) {
    OVListItem* row = Row(path);
    return row != nullptr && row->HasFlag(kOVItemExpanded);
  }
};

TEST_F(OVOptionListArrange, Filter_ShowsMatchesWithTheirAncestorsAndMatchingGroupsWhole) {
  AddEveryKind();
  list_->ArrangeRows(nullptr, nullptr, false);
  // The groups start closed, so an open Playback afterwards must be the filter's doing.
  list_->CollapseAll();
  // Part of a name is enough and case is ignored: "shuf" finds "Shuffle". Its group is shown and
  // opened so that the match can be seen.
  EXPECT_TRUE(list_->Filter(L"shuf"));
  EXPECT_TRUE(Shown(L"Playback\\Shuffle"));
  EXPECT_TRUE(Shown(L"Playback"));
  EXPECT_TRUE(Open(L"Playback"));
  EXPECT_FALSE(Shown(L"Playback\\Volume"));
  EXPECT_FALSE(Shown(L"Library"));
  EXPECT_EQ(list_->GetVerticalScrollPos(), 0);

  // Here the group's own name matches, so its options are shown although "Genres" and "Spare" do
  // not contain the text. The filter starts afresh and does not narrow the one before: Shuffle was
  // shown a moment ago and is hidden now.
  EXPECT_TRUE(list_->Filter(L"libr"));
  EXPECT_TRUE(Shown(L"Library"));
  EXPECT_TRUE(Shown(L"Library\\Genres"));
  EXPECT_TRUE(Shown(L"Library\\Spare"));
  EXPECT_FALSE(Shown(L"Playback\\Shuffle"));

  // False reports that nothing matched; the rows are hidden all the same.
  EXPECT_FALSE(list_->Filter(L"nothing like it"));
  EXPECT_FALSE(Shown(L"Library"));

  // An empty text ends the filtering: it returns true and shows the rows again.
  EXPECT_TRUE(list_->Filter(OVString()));
  for (const wchar_t* path : {L"Playback", L"Playback\\Shuffle", L"Library\\Genres", L"Account\\Proxy"}) {
    SCOPED_TRACE(testing::Message() << path);
    EXPECT_TRUE(Shown(path));
  }
}

TEST_F(OVOptionListArrange, ArrangeRows_OpensThePathsGivenAndClosesThoseAsked) {
  list_->AddBoolOption(L"A\\B\\C", false, -1);
  list_->AddBoolOption(L"A\\B2\\D", false, -1);
  list_->AddBoolOption(L"F\\G", false, -1);
  list_->CollapseAll();

  // The path names an option, so the groups above it are the ones to open: A and A\B. Case is
  // ignored.
  const OVStringArray expand = MakeArray({L"a\\b\\c"});
  EXPECT_TRUE(list_->ArrangeRows(&expand, nullptr, false));
  EXPECT_TRUE(Open(L"A"));
  EXPECT_TRUE(Open(L"A\\B"));
  // B2 begins with the letters of B but is another group, so paths have to be compared by whole
  // parts.
  EXPECT_FALSE(Open(L"A\\B2"));
  EXPECT_FALSE(Open(L"F"));
  EXPECT_EQ(list_->GetSelectedItem(false), list_->GetFirstItem()) << "the first row is selected";

  // Two trailing separators and the other case must still mean A\B. With no list of paths to open,
  // the groups not named here are opened, so B2 goes from closed to open.
  const OVStringArray collapse = MakeArray({L"a\\b\\\\", L"F"});
  EXPECT_TRUE(list_->ArrangeRows(nullptr, &collapse, false));
  EXPECT_TRUE(Open(L"A"));
  EXPECT_FALSE(Open(L"A\\B"));
  EXPECT_TRUE(Open(L"A\\B2"));
  EXPECT_FALSE(Open(L"F"));
}

TEST_F(OVOptionListArrange, ArrangeRows_SortsTheWholeTree) {
  list_->AddBoolOption(L"Z\\b", false, -1);
  list_->AddBoolOption(L"Z\\a", false, -1);
  list_->AddBoolOption(L"M\\x", false, -1);
  EXPECT_TRUE(list_->ArrangeRows(nullptr, nullptr, true));
  OVListItem* root = list_->GetRoot();
  EXPECT_EQ(Text(list_->GetChildAt(root, 0)), L"M");
  EXPECT_EQ(Text(list_->GetChildAt(root, 1)), L"Z");
  // The groups were added as Z, M and the options under Z as b, a; checking a child as well shows
  // that sorting goes below the top level.
  EXPECT_EQ(Text(list_->GetChildAt(list_->GetChildAt(root, 1), 0)), L"a");
}

}  // namespace
