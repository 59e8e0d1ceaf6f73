// OVComboDropList: the drop-down's list: its keys, clicks and look.

#include "ui/controls/combo/OVComboDropList.h"

#include <algorithm>

#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/lists/model/OVListUpdateBlock.h"
#include "ui/lists/scrollbars/OVScrollBar.h"

OVComboDropList::OVComboDropList(OVComboDropDown* dropDown) : dropDown_(dropDown) {}

OVComboDropList::~OVComboDropList() = default;

bool OVComboDropList::HandleKey(int key, bool isCharacter) {
  if (dropDown_ == nullptr) return OVReportCtrlRich::HandleKey(key, isCharacter);
  // The popup is about to close: nothing more changes the choice.
  if (dropDown_->IsClosePending()) return true;
  if (isCharacter) {
    // The characters of Escape, Enter and Tab belong to the keys handled below.
    if (key == 0x1B || key == 0x0D || key == 0x09) return true;
    return OVReportCtrlRich::HandleKey(key, isCharacter);
  }
  switch (key) {
    case VK_ESCAPE:
      dropDown_->RequestClose(false, -1);
      return true;
    case VK_RETURN:
    case VK_LEFT:
      dropDown_->RequestClose(true, -1);
      return true;
    case VK_TAB:
      dropDown_->RequestClose(true, VK_TAB);
      return true;
    case VK_RIGHT:
      if (GetSelectedCount(false) == 1) {
        const int index = GetSelectedIndex(true);
        SetCheckStateAt(index, GetCheckStateAt(index) == 0 ? 1 : 0);
      }
      return true;
    case VK_DELETE: {
      OVComboBox* owner = dropDown_->GetOwner();
      if (owner == nullptr || !owner->AreItemsRemovable() || GetSelectedCount(false) != 1) return true;
      const int index = GetSelectedIndex(true);
      if (index < 0) return true;
      // In a check list the selected texts come first, so the row index is not the item
      // index: the item is found by the row's text there.
      int itemIndex = index;
      if (dropDown_->IsCheckList()) {
        OVStringArray texts;
        dropDown_->GetItemTexts(texts);
        itemIndex = texts.Find(GetItemTextAt(index, 0).GetText(), false);
      }
      OVListUpdateBlock block(this);
      dropDown_->RemoveItemAt(itemIndex);
      DeleteItemAt(index);
      const int rows = GetChildCount(GetRoot());
      if (rows > 0) SelectItem(GetChildAt(GetRoot(), std::min(index, rows - 1)), false, 1, true, 0);
      return true;
    }
    default:
      return OVReportCtrlRich::HandleKey(key, isCharacter);
  }
}

bool OVComboDropList::OnItemClicked(OVListItem* item, int x, int y) {
  const bool result = OVReportCtrlRich::OnItemClicked(item, x, y);
  if (item != nullptr && dropDown_ != nullptr && !dropDown_->IsCheckList()) dropDown_->RequestClose(true, -1);
  return result;
}

void OVComboDropList::UpdateVisualState(int x, int y) {
  GetLook().horizontalScrollMode = OVScrollBar::kNeverShown;
  SetBorder(true);
  OVReportCtrlRich::UpdateVisualState(x, y);
}
