// ConnectLists: the composite factory makes report controls for CreateList, and the
// check-list operations of the framework drive them: ticks, items and the ticked texts.

#include "ui/lists/setup/OVListsSetup.h"

#include <gtest/gtest.h>

#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/composite/OVCheckListHooks.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/report/OVReportCtrl.h"

namespace {

// Gives each test a connected list layer and a 300 x 200 parent window to create lists in.
class OVListsSetup : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // Must come before a test calls CreateList, which reaches MakeList only through the maker
    // installed here.
    ovlists::ConnectLists();
    parent_.Create(nullptr);
    parent_.rect = RECT{0, 0, 300, 200};
  }

  OVStringArray Texts(std::initializer_list<const wchar_t*> texts) {
    OVStringArray array;
    for (const wchar_t* text : texts) array.Add(OVString(text));
    return array;
  }
  // Puts one space between texts and none before the first, so an empty array gives an empty
  // string; the tests compare with that to say that nothing is ticked.
  std::wstring Join(const OVStringArray& texts) {
    std::wstring joined;
    for (int i = 0; i < texts.GetCount(); ++i) joined += (i > 0 ? L" " : L"") + std::wstring(texts[i].GetText());
    return joined;
  }

  ovuitest::TestWnd parent_;
};

// Checks the properties MakeList sets (border, multiple selection) together with what creation
// through the parent adds: a window, a nonzero id and a place among the parent's children.
TEST_F(OVListsSetup, CreateList_MakesABorderedMultiSelectReportControlChild) {
  OVWndRef reference = parent_.CreateList();
  ASSERT_TRUE(reference.IsSet());
  ASSERT_TRUE(reference.Get()->IsKindOf("OVReportCtrl"));
  auto* list = static_cast<OVReportCtrl*>(reference.Get());
  EXPECT_TRUE(list->IsWindow());
  EXPECT_NE(list->GetDlgCtrlID(), 0);
  EXPECT_TRUE(parent_.ContainsChild(reference));
  EXPECT_TRUE(list->GetBorder());
  EXPECT_FALSE(list->IsSingleSelect());
  EXPECT_TRUE(list->GetTabStop());
}

TEST_F(OVListsSetup, CheckListOperations_TicksItemsAndTickedTexts) {
  OVWndRef reference = parent_.CreateList();
  auto* list = static_cast<OVReportCtrl*>(reference.Get());
  // MakeList creates the control with an empty rectangle, so it gets a real size here, before the
  // layout rectangles are read further down.
  list->SetWindowPos(RECT{0, 0, 200, 150}, 0, OVWndRef());
  ovui::SetCheckList(list, true);
  EXPECT_TRUE(list->IsCheckList());
  ovui::SetCheckListItems(list, Texts({L"Skin", L"Equalizer", L"Visualization"}));
  EXPECT_EQ(list->GetItemCount(), 3);
  EXPECT_EQ(Join(ovui::GetCheckedTexts(list)), L"");

  ovui::SetAllCheckStates(list, true);
  EXPECT_EQ(Join(ovui::GetCheckedTexts(list)), L"Skin Equalizer Visualization");
  // Unticks only the middle row; the other two must still come back in row order.
  list->ToggleItemCheck(list->FindItemByText(OVString(L"Equalizer"), nullptr, false, false));
  EXPECT_EQ(Join(ovui::GetCheckedTexts(list)), L"Skin Visualization");
  ovui::SetAllCheckStates(list, false);
  EXPECT_EQ(Join(ovui::GetCheckedTexts(list)), L"");

  // New items replace the old ones, unticked.
  ovui::SetCheckListItems(list, Texts({L"Layout"}));
  EXPECT_EQ(list->GetItemCount(), 1);
  EXPECT_EQ(list->GetItemTextAt(0, 0), OVString(L"Layout"));
  // The rows now have their check box cell.
  OVListRowRects cells;
  list->GetFirstItem()->GetLayoutRects(list, &cells);
  EXPECT_FALSE(IsRectEmpty(&cells.checkBox));

  // Operations on something that is not a list do nothing.
  ovuitest::TestControl other;
  // The test control is not an OVReportCtrl, so the hooks' kind check turns both calls away and
  // the text array stays empty.
  ovui::SetCheckList(&other, true);
  EXPECT_EQ(ovui::GetCheckedTexts(&other).GetCount(), 0);
}

}  // namespace
