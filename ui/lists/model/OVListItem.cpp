// OVListItem: the item record, its children and the layout values of the base item;
// OVTextListItem's text widths.

#include "ui/lists/model/OVListItem.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/lists/model/OVListModel.h"

// Keeps an item's child array, destroys items in a fixed order and hands text reads and writes to
// the owning model. A null child array counts as no children. Destroying an item takes its subtree
// along, since children are released through their own destructors. Without an owner, an item has
// empty text, no row height and zero measured text width.
OVListItem::OVListItem(OVListModel* owner) : owner_(owner) {}

// Children are destroyed before this item's texts are released and its removal is announced.
// Derived parts are already gone here, so virtual calls made on the item from now on reach the
// OVListItem versions.
OVListItem::~OVListItem() {
  RemoveAllChildren();
  if (owner_ != nullptr) {
    ++owner_->removals_;
    owner_->ReleaseItemText(this);
    owner_->OnItemRemoved(this);
  }
}

void OVListItem::DeleteInstance(int flags) {
  if (flags & 1) {
    delete this;
  } else {
    this->~OVListItem();
  }
}

void OVListItem::Release() { delete this; }

void OVListItem::GetText(OVString& out, int column) {
  if (owner_ == nullptr) {
    out.Empty();
    return;
  }
  owner_->ReadItemText(this, column, out);
}

void OVListItem::SetText(const OVString& text, int column) {
  if (owner_ != nullptr) owner_->WriteItemText(this, column, text);
}

int OVListItem::GetContentWidth(bool, bool) { return 0; }

// reserve counts only when this call creates the array. The item keeps ownership, and removing the
// last child deletes the array, so don't hold the pointer across removals.
OVListItemArray* OVListItem::GetChildArray(bool create, int reserve) {
  if (children_ == nullptr && create) {
    children_ = new OVListItemArray();
    if (reserve > 0) children_->Reserve(reserve, false, false, true);
  }
  return children_;
}

OVListItem* OVListItem::GetChild(int index) {
  if (children_ == nullptr || index < 0 || index >= children_->GetCount()) return nullptr;
  return (*children_)[index];
}

int OVListItem::GetChildCount() { return children_ != nullptr ? children_->GetCount() : 0; }

bool OVListItem::RemoveChildAt(int index) {
  if (children_ == nullptr || index < 0 || index >= children_->GetCount()) return false;
  OVListItem* child = (*children_)[index];
  // Out of the array first: the child's removal hook relinks its siblings and may look
  // at the parent's children.
  children_->RemoveAt(index);
  if (children_->GetCount() == 0) {
    delete children_;
    children_ = nullptr;
  }
  child->Release();
  return true;
}

bool OVListItem::RemoveAllChildren() {
  if (children_ == nullptr) return false;
  OVListItemArray* children = children_;
  // Detached before the loop, so code that runs during a child's destruction finds this item
  // childless instead of reading an array of dead pointers.
  children_ = nullptr;
  for (int i = 0; i < children->GetCount(); ++i) (*children)[i]->Release();
  delete children;
  return true;
}

bool OVListItem::IsGroup() { return false; }
bool OVListItem::SpansRow() { return false; }

int OVListItem::GetRowHeight() {
  if (HasFlag(kOVItemHidden) || owner_ == nullptr) return 0;
  return owner_->GetRowHeight();
}

int OVListItem::GetChildrenTopSpacing() { return 0; }
int OVListItem::GetChildrenBottomSpacing() { return 0; }
int OVListItem::GetVerticalGap() { return 0; }
int OVListItem::GetHorizontalGap() { return 0; }

// The plain model keeps its expand buttons at the left.
int OVListItem::GetChildIndent(OVListModel*) { return 14; }

int OVListItem::GetCellMargin() { return 4; }
int OVListItem::GetRightButtonMargin() { return 1; }
bool OVListItem::ContainsChildren() { return false; }

int OVTextListItem::GetContentWidth(bool exact, bool withoutPadding) {
  int width = MeasureText(exact);
  // Padding is added before the clamp: text 620 wide becomes 664 and is returned as 640, but stays
  // 620 without padding.
  if (!withoutPadding) width += 44;
  return std::clamp(width, 0, 640);
}

int OVTextListItem::MeasureText(bool exact) {
  OVListModel* model = GetOwner();
  if (model == nullptr) return 0;
  OVString text;
  GetText(text, 0);
  if (exact) {
    if (OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer()) {
      SIZE size{0, 0};
      measurer->MeasureText(&size, text.GetText(), model->GetItemFont(), 0, 0x7fffffff);
      return size.cx;
    }
  }
  // For example, 20 characters at an average width of 7 give 140 x 1.1 = 154.
  return static_cast<int>(std::lround(text.GetLength() * model->GetAverageCharWidth() * 1.1));
}
