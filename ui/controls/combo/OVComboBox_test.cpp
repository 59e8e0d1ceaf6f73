// The combo box without its popup: items and the selection by index, by value and by
// typing, the edit text kept equal to the joined selection, the wheel of a drop-down
// list, keys that stay in an editable field, the item history in a settings node, the
// completion list read on another thread while the items change, and a combo box
// without a drop-down.

#include "ui/controls/combo/OVComboBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "system/settings/OVSettings.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/edit/OVEditTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

using ovctrltest::MakeArray;
using ovctrltest::TextsOf;
using ovctrltest::W;

class ComboFixture : public ovedittest::EditFixture {
 protected:
  ComboFixture() : EditFixture({11, 12, 13, 20, 1000, 1001, 1002}) {}

  OVComboBox* AddCombo(bool dropDownList) {
    auto* combo = new OVComboBox();
    combo->Create(OVWndRef(&host), dropDownList, 100);
    host.AddChild(OVWndRef(combo), true);
    combo->SetWindowPos(RECT{0, 0, 200, 24}, 0, OVWndRef());
    for (int code : {11, 12, 13, 20, 1000, 1001, 1002}) combo->BindCommand(&listener, code, &ovedittest::Listener::OnEvent);
    return combo;
  }
  static std::vector<std::wstring> Selected(OVComboBox* combo) {
    OVStringArray selected;
    combo->GetSelectedTexts(selected);
    return TextsOf(selected);
  }
};

using OVComboBoxSelection = ComboFixture;

TEST_F(OVComboBoxSelection, TheNumbersOneToSevenSelectedByValue) {
  OVComboBox* combo = AddCombo(true);
  for (int count = 1; count <= 7; ++count) combo->AddItem(OVString(count), count);
  EXPECT_EQ(combo->GetItemCount(), 7);
  EXPECT_TRUE(combo->SelectText(OVString(L"3")));
  EXPECT_EQ(W(combo->GetText()), L"3");
  EXPECT_EQ(W(combo->GetSelectedItemText()), L"3");
  EXPECT_EQ(combo->GetSelectedIndex(), 2);
  // A number the list does not hold selects nothing.
  EXPECT_FALSE(combo->SelectText(OVString(L"12")));
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  EXPECT_EQ(W(combo->GetSelectedItemText()), L"");
  EXPECT_EQ(W(combo->GetText()), L"");
}

TEST_F(OVComboBoxSelection, SelectTextLooksAtValuesNotTexts) {
  const struct {
    const wchar_t* value;
    bool found;
    const wchar_t* shown;
    int index;
  } cases[] = {
      {L"2", true, L"Two", 1},
      {L"Two", false, L"", -1},
      {L"1", true, L"One", 0},
      {L"", false, L"", -1},
  };
  OVComboBox* combo = AddCombo(true);
  combo->AddItem(OVString(L"One"), OVString(L"1"));
  combo->AddItem(OVString(L"Two"), OVString(L"2"));
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << std::string(c.value, c.value + wcslen(c.value)));
    EXPECT_EQ(combo->SelectText(OVString(c.value)), c.found);
    EXPECT_EQ(W(combo->GetText()), c.shown);
    EXPECT_EQ(combo->GetSelectedIndex(), c.index);
  }
  // Several values: the found ones are selected, in the given order, and the answer
  // tells that one was missing.
  EXPECT_FALSE(combo->SelectTexts(MakeArray({L"2", L"9", L"1"})));
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"Two", L"One"}));
  EXPECT_EQ(W(combo->GetText()), L"Two; One");
  OVIntArray indexes;
  combo->GetSelectedIndexes(indexes);
  ASSERT_EQ(indexes.GetCount(), 2);
  EXPECT_EQ(indexes[0], 1);
  EXPECT_EQ(indexes[1], 0);
  OVStringArray values;
  combo->GetSelectedItemValues(values);
  EXPECT_EQ(TextsOf(values), (std::vector<std::wstring>{L"2", L"1"}));
}

TEST_F(OVComboBoxSelection, SelectIndexOutOfRangeEmptiesTheSelection) {
  OVComboBox* combo = AddCombo(true);
  combo->SetItems(MakeArray({L"a", L"b; c"}), nullptr);
  EXPECT_TRUE(combo->SelectIndex(1));
  // An item text holding the separator stays one item.
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"b; c"}));
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  for (int index : {-1, 2, 99}) {
    SCOPED_TRACE(index);
    combo->SelectIndex(0);
    EXPECT_FALSE(combo->SelectIndex(index));
    EXPECT_TRUE(Selected(combo).empty());
    EXPECT_EQ(W(combo->GetText()), L"");
  }
  // SetItems keeps the selection; ClearItems empties both.
  combo->SelectIndex(0);
  combo->SetItems(MakeArray({L"x", L"a"}), nullptr);
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"a"}));
  EXPECT_EQ(combo->GetSelectedIndex(), 1);
  combo->ClearItems();
  EXPECT_EQ(combo->GetItemCount(), 0);
  EXPECT_TRUE(Selected(combo).empty());
  EXPECT_EQ(W(combo->GetText()), L"");
}

TEST_F(OVComboBoxSelection, TypingSelectsTheTypedItemsOfACheckList) {
  OVComboBox* combo = AddCombo(false);
  combo->SetDropDown(new OVComboDropDown(combo, true), true);
  combo->SetItems(MakeArray({L"a", L"b", L"c"}), nullptr);
  host.Relayout(true);
  combo->Activate(nullptr, 0);
  listener.events.clear();
  combo->InsertText(OVString(L"a; b"), false, false, 0);
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"a", L"b"}));
  OVIntArray indexes;
  combo->GetSelectedIndexes(indexes);
  ASSERT_EQ(indexes.GetCount(), 2);
  EXPECT_EQ(indexes[1], 1);
  EXPECT_EQ(listener.Count(20), 1);
  // A typed text that is no item stays in the selection as typed.
  combo->InsertText(OVString(L"; zz"), false, false, 0);
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"a", L"b", L"zz"}));
  EXPECT_EQ(combo->GetSelectedIndex(), 0);
  // The other way: a new selection rewrites the text.
  const OVStringArray chosen = MakeArray({L"c", L"a"});
  combo->SetContent(&chosen, nullptr, nullptr);
  EXPECT_EQ(W(combo->GetText()), L"c; a");
  EXPECT_EQ(Selected(combo), (std::vector<std::wstring>{L"c", L"a"}));
}

TEST_F(OVComboBoxSelection, KeysThatStayInAnEditableField) {
  OVComboBox* combo = AddCombo(false);
  combo->SetItems(MakeArray({L"Kiwi"}), nullptr);
  host.Relayout(true);
  combo->Activate(nullptr, 0);
  listener.events.clear();
  // K types the letter: the key goes to the field, the character is inserted.
  EXPECT_FALSE(combo->HandleKey('K', false, false));
  combo->OnChar('k', 1, 0);
  EXPECT_EQ(W(combo->GetText()), L"k");
  EXPECT_EQ(listener.Count(11), 0);
  EXPECT_TRUE(combo->suggestionPopup);
  EXPECT_EQ(combo->readOnly, 0);
  // A drop-down list is read-only and makes no suggestions.
  OVComboBox* list = AddCombo(true);
  EXPECT_EQ(list->readOnly, 1);
  EXPECT_FALSE(list->suggestionPopup);
  EXPECT_EQ(list->frameStyle, 2);
  EXPECT_TRUE(list->IsKindOf("OVComboBox"));
  EXPECT_TRUE(list->IsKindOf("OVEditCtrl"));
  EXPECT_TRUE(list->IsKindOf("OVControlWnd"));
  EXPECT_STREQ(list->GetClassName(), "OVComboBox");
}

using OVComboBoxWheel = ComboFixture;

TEST_F(OVComboBoxWheel, StepsOneItemPerNotchAndStopsAtTheEnds) {
  OVComboBox* combo = AddCombo(true);
  combo->SetItems(MakeArray({L"a", L"b", L"c"}), nullptr);
  // The delta as the framework passes it: the message's high word, unsigned.
  const int towardsUser = static_cast<WORD>(-120);
  const int away = 120;
  const struct {
    int delta;
    int index;
  } steps[] = {
      {away, 0},         // nothing selected: the first item, whichever way
      {towardsUser, 1}, {towardsUser, 2}, {towardsUser, 2},  // stops at the last
      {away, 1},        {away, 0},        {away, 0},         // and at the first
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    combo->OnMouseWheel(steps[i].delta, 5, 5);
    EXPECT_EQ(combo->GetSelectedIndex(), steps[i].index);
  }
  EXPECT_EQ(W(combo->GetText()), L"a");
  EXPECT_EQ(listener.Count(11), 0) << "the wheel never opens a drop-down list";
  // Towards the user with nothing selected also starts at the first item.
  combo->SelectIndex(-1);
  combo->OnMouseWheel(towardsUser, 5, 5);
  EXPECT_EQ(combo->GetSelectedIndex(), 0);
}

using OVComboBoxWithoutDropDown = ComboFixture;

TEST_F(OVComboBoxWithoutDropDown, AcceptsEveryCallAndRunsTheEvents) {
  OVComboBox* combo = AddCombo(true);
  combo->SetDropDown(nullptr, false);
  combo->AddItem(OVString(L"a"), OVString(L"1"));
  EXPECT_EQ(combo->GetItemCount(), 0);
  EXPECT_FALSE(combo->SelectText(OVString(L"1")));
  EXPECT_FALSE(combo->SelectIndex(0));
  EXPECT_EQ(combo->GetSelectedIndex(), -1);
  EXPECT_EQ(W(combo->GetSelectionText()), L"");
  OVSizeQuery query;
  EXPECT_EQ(combo->GetPreferredSize(query).cx, -1);
  listener.events.clear();
  EXPECT_TRUE(combo->DropDown(true, -1));
  EXPECT_EQ(listener.events, (std::vector<int>{11, 13, 1000}));
  EXPECT_FALSE(combo->DropDown(false, -1)) << "nothing is open";
}

// A drop-down whose run ends with the user's choice of a new text, as a list closing on
// a click would.
class ChoosingDropDown : public OVComboDropDownBase {
 public:
  explicit ChoosingDropDown(OVComboBox* owner) : OVComboDropDownBase(owner) {}
  void GetSelectedTexts(OVStringArray& out) override { out.Copy(selection); }
  bool SetContent(const OVStringArray* selected, const OVStringArray*, const OVStringArray*) override {
    if (selected != nullptr) selection.Copy(*selected);
    return true;
  }
  bool Show(int, const RECT&, bool*) override {
    selection.RemoveAll();
    selection.Add(OVString(L"chosen"));
    return true;
  }
  OVStringArray selection;
};

TEST_F(OVComboBoxWithoutDropDown, AnOwnerRemovingTheComboBoxOnAnEventOfTheCloseEndsTheRun) {
  const struct {
    bool dropDownList;
    int removeAt;
    std::vector<int> heard;  // -1: the combo box went
  } cases[] = {
      {true, 20, {11, 20, -1}},
      {false, 22, {11, 22, -1}},
      {false, 20, {11, 22, 20, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "drop-down list " << c.dropDownList << ", removed at event " << c.removeAt);
    ovedittest::RemovingListener owner;
    owner.Create(nullptr);
    auto* combo = new OVComboBox();
    combo->Create(OVWndRef(&host), c.dropDownList, 100);
    host.AddChild(OVWndRef(combo), true);
    combo->SetWindowPos(RECT{0, 0, 200, 24}, 0, OVWndRef());
    combo->SetDropDown(new ChoosingDropDown(combo), true);
    for (int code : {11, 12, 13, 20, 22, 1000}) {
      combo->BindCommand(&owner, code, &ovedittest::RemovingListener::OnEvent);
    }
    owner.host = &host;
    owner.control = combo;
    owner.removeAt = c.removeAt;
    EXPECT_FALSE(combo->DropDown(true, -1)) << "the combo box is gone";
    EXPECT_EQ(owner.events, c.heard) << "nothing after the combo box went";
    EXPECT_EQ(host.GetChildCount(), 0);
  }
}

TEST(OVComboBoxCompletion, TheItemTextsCopyWholeWhileTheUIThreadReplacesThem) {
  OVComboBox combo;
  auto fill = [&combo](int round) {
    OVStringArray texts;
    for (int i = 0; i < 20; ++i) texts.Add(OVString((std::to_wstring(round) + L"-" + std::to_wstring(i)).c_str()));
    combo.SetItems(texts, nullptr);
  };
  fill(0);
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::atomic<int> copies{0};
  std::thread worker([&] {
    while (!stop) {
      OVStringArray out;
      combo.GetAutoCompleteList(out);
      // A copy is one round's texts, all of them, in order.
      bool whole = out.GetCount() == 20;
      const std::wstring round = whole ? W(out[0]).substr(0, W(out[0]).find(L'-')) : L"";
      for (int i = 0; whole && i < 20; ++i) whole = W(out[i]) == round + L"-" + std::to_wstring(i);
      if (!whole) ++torn;
      ++copies;
    }
  });
  for (int round = 1; round <= 2000; ++round) fill(round);
  while (copies < 10) std::this_thread::yield();
  stop = true;
  worker.join();
  EXPECT_EQ(torn, 0);
  OVStringArray last;
  EXPECT_TRUE(combo.GetAutoCompleteList(last));
  EXPECT_EQ(W(last[0]), L"2000-0");
}

class OVComboBoxHistory : public ovuitest::ModulesTest {};

TEST_F(OVComboBoxHistory, SavedItemsLoadBackWithTheSelectionFirst) {
  const std::wstring name = L"ComboHistory-" + std::to_wstring(::GetCurrentProcessId());
  const std::wstring node = L"Test\\" + name;
  ovuitest::ScopedFakeMeasurer measurer;
  {
    OVComboBox combo;
    for (const wchar_t* text : {L"one", L"Two", L"three", L"four", L"five", L"six", L"seven", L"eight", L"nine",
                                L"ten", L"eleven", L"twelve"}) {
      combo.AddItem(OVString(text), OVString());
    }
    const OVStringArray chosen = MakeArray({L"two"});
    combo.SetContent(&chosen, nullptr, nullptr);
    combo.SaveItemsToSettings(OVString(node.c_str()));
  }
  std::vector<std::wstring> loaded;
  std::wstring selection;
  bool removable = false;
  {
    OVComboBox combo;
    combo.LoadItemsFromSettings(OVString(node.c_str()), nullptr);
    OVStringArray texts;
    combo.GetItemTexts(texts);
    loaded = TextsOf(texts);
    selection = W(combo.GetSelectionText());
    removable = combo.AreItemsRemovable();
    // With a selection given, that one is selected.
    const OVString given(L"ten");
    combo.LoadItemsFromSettings(OVString(node.c_str()), &given);
    EXPECT_EQ(W(combo.GetSelectionText()), L"ten");
    EXPECT_EQ(combo.GetSelectedIndex(), 9);
  }
  OVSettings(L"Test", 0).DeleteSubNode(name.c_str());
  // The selection first; "Two" equals it ignoring case and is not kept twice; the
  // order holds past ten entries.
  EXPECT_EQ(loaded, (std::vector<std::wstring>{L"two", L"one", L"three", L"four", L"five", L"six", L"seven",
                                               L"eight", L"nine", L"ten", L"eleven", L"twelve"}));
  EXPECT_EQ(selection, L"two");
  EXPECT_TRUE(removable);
}

using OVComboBoxSize = ComboFixture;

TEST_F(OVComboBoxSize, WidestItemTextOrTheTextPartsOwnSize) {
  OVComboBox* combo = AddCombo(true);
  OVSizeQuery query;
  // The combo box margins (with a skin) beside 4 characters of 7 pixels, or beside the
  // widest item text, or beside the margins when they are wider still.
  int margins = 0;
  if (ovui::GetLoadedSkinService() != nullptr) {
    const RECT combo = GetComboBoxMargins();
    margins = combo.left + combo.right;
  }
  EXPECT_EQ(combo->GetPreferredSize(query).cx, margins + std::max(28, margins));
  combo->AddItem(OVString(L"A rather long item"), OVString());
  EXPECT_EQ(combo->GetPreferredSize(query).cx, margins + 18 * 7);
  EXPECT_GT(combo->GetPreferredSize(query).cy, 0);
  OVSizeQuery forWidth;
  forWidth.wanted = OVSizeQuery::kWantHeight;
  EXPECT_EQ(combo->GetPreferredSize(forWidth).cx, -1);
  OVSizeQuery textPart;
  textPart.wanted = 1;
  EXPECT_EQ(combo->GetPreferredSize(textPart).cy, combo->OVEditCtrl::GetPreferredSize(textPart).cy);
}

}  // namespace
