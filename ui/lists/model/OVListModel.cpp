// OVListModel: construction, the interface's base hooks, texts and their storage modes,
// walking in display order, and the update brackets.

#include "ui/lists/model/OVListModel.h"

#include <map>

#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Text storage of mode 0: the texts of an item by column.
using ColumnTexts = std::map<int, OVString>;

// The item pool's blocks: 64 KiB, retired once fewer than 136 bytes are free.
constexpr int kItemPoolBlockSize = 65536;
constexpr int kItemPoolMinimumFree = 136;

}  // namespace

// The root is a plain OVListItem that the walks start from but never hand out. WalkNext and
// GetLastItem enter it by comparing with root_, whatever its flags say.
OVListModel::OVListModel() : itemPool_(kItemPoolBlockSize, kItemPoolMinimumFree) {
  root_ = new OVListItem(this);
  root_->SetFlags(0, kOVItemExpanded);
}

// The order matters: RemoveAllItems runs while root_ is still set. Then root_ is cleared and
// clearing_ raised before the Release, so that during the root's destruction GetFirstItem gives
// null and OnItemRemoved returns at once.
OVListModel::~OVListModel() {
  RemoveAllItems();
  OVListItem* root = root_;
  root_ = nullptr;
  clearing_ = true;
  if (root != nullptr) root->Release();
  autoExpandedPaths_.RemoveAll();
}

// ---- Base hooks ----

void OVListModel::DeleteInstance(int flags) {
  // Without bit 0 only the destructor runs and the memory stays with the caller. With it, the
  // model must have been made with new.
  if (flags & 1) {
    delete this;
  } else {
    this->~OVListModel();
  }
}

// Flags add up until an applying EndUpdate resets them: 4 and then 64 leave 68 in the mask.
void OVListModel::MarkDirty(uint32_t flags) { pendingChanges_ |= flags; }

bool OVListModel::UpdateLayout(bool) { return false; }

bool OVListModel::GetVisibleRange(int* count, int* firstRow, int* lastRow) {
  if (count != nullptr) *count = 0;
  if (firstRow != nullptr) *firstRow = 0;
  if (lastRow != nullptr) *lastRow = 0;
  return true;
}

void OVListModel::GetExtent(int* width, int* height) {
  if (width != nullptr) *width = 0;
  if (height != nullptr) *height = 0;
}

bool OVListModel::ScrollToItem(OVListItem*, bool, int, int) { return true; }
OVListItem* OVListModel::GetItemAt(int) { return nullptr; }
int OVListModel::GetItemIndex(OVListItem*) { return -1; }
// Calls the virtual GetItemHeight, so a class that overrides only that one changes its rows too;
// here 16 + 3 = 19.
int OVListModel::GetRowHeight() { return GetItemHeight() + 3; }
OVFont* OVListModel::GetItemFont() { return nullptr; }
int OVListModel::GetItemHeight() { return 16; }
int OVListModel::GetAverageCharWidth() { return 10; }
OVWnd* OVListModel::GetOwnerWindow() { return nullptr; }
OVListItem* OVListModel::CreateItem(OVListItem*) { return new OVTextListItem(this); }
bool OVListModel::OnItemExpanding(OVListItem*, int) { return true; }
bool OVListModel::CanChangeExpandState(OVListItem*, int) { return true; }
bool OVListModel::OnItemExpandChanged(OVListItem*, int) { return true; }

// Drops the model's own pointers to the item and joins its siblings around it: with A, B, C,
// removing B links A to C both ways. The parent's child array is not touched here. While clearing_
// is set nothing is done at all. An override has to call this version, or focus, current, anchor
// and caret can keep pointing at the item.
bool OVListModel::OnItemRemoved(OVListItem* item) {
  if (clearing_ || item == nullptr) return true;
  if (item == focusItem_) {
    // Called while focusItem_ is still set, so an override can still ask which item is going.
    OnItemsClearing();
    focusItem_ = nullptr;
  }
  if (item == currentItem_) currentItem_ = nullptr;
  // Anchor and caret would otherwise point at freed memory for the next range selection.
  if (item == anchorItem_) anchorItem_ = nullptr;
  if (item == caretItem_) caretItem_ = nullptr;
  if (item->previous_ != nullptr) item->previous_->next_ = item->next_;
  if (item->next_ != nullptr) item->next_->previous_ = item->previous_;
  // With its links cleared, a second call for the same item leaves the former neighbours alone.
  item->previous_ = nullptr;
  item->next_ = nullptr;
  return true;
}

bool OVListModel::CanChangeSelection(OVListItem*, bool, int) { return true; }

// The cascade option is written even for a null item, whose state is 0.
int OVListModel::GetCheckState(OVListItem* item, bool* cascade) {
  if (cascade != nullptr) *cascade = ChecksCascade();
  return item != nullptr ? item->GetCheckBits() : 0;
}

bool OVListModel::ShowContextMenu(OVListItem* const*, int, int, int) { return true; }
bool OVListModel::OnItemsClearing() { return true; }
bool OVListModel::OnItemsCleared() { return true; }

// The answer rests on the rectangle from the last layout; the visibility argument has no effect in
// this version.
bool OVListModel::IsItemVisible(OVListItem* item, int) {
  if (item == nullptr || item->HasFlag(kOVItemExcluded | kOVItemHidden)) return false;
  const RECT& rect = item->GetRect();
  return rect.right > rect.left && rect.bottom > rect.top;
}

bool OVListModel::CanExpandOnSelect(OVListItem*) { return true; }
bool OVListModel::OnExpandStateChanged() { return true; }
bool OVListModel::PaintNow() { return true; }
bool OVListModel::OnSelectionChanged() { return true; }

// Reads the stored column-0 text through ReadItemText and does not ask the item's own GetText.
bool OVListModel::ItemMatchesText(const OVString& search, OVListItem* item) {
  if (item == nullptr) return false;
  OVString text;
  ReadItemText(item, 0, text);
  return TextMatchesSearch(text, search);
}

bool OVListModel::TextMatchesSearch(const OVString& text, const OVString& search) {
  if (OVTextService* service = GetTextService(false)) return service->MatchesSearch(text.GetText(), search.GetText());
  // Without the tools module: contains, ignoring case.
  int length = search.GetLength();
  if (length == 0) return true;
  // The bound keeps the compared piece inside the text: "abcd" searched for "cd" tries starts 0, 1
  // and 2. A text shorter than the search never enters the loop and does not match.
  for (int start = 0; start + length <= text.GetLength(); ++start) {
    if (OVStringManager::CompareNoCaseN(text.GetText() + start, search.GetText(), length) == 0) return true;
  }
  return false;
}

bool OVListModel::CanApplyUpdate() { return updateDepth_ <= 0; }
bool OVListModel::ApplyUpdate() { return true; }

// Without the text service, mode has no effect and a null text compares as the empty one.
int OVListModel::CompareTexts(const wchar_t* a, const wchar_t* b, int mode) {
  if (OVTextService* service = GetTextService(false)) return service->CompareWithMode(a, b, mode, 1, -1);
  return OVStringManager::CompareNoCase(a != nullptr ? a : L"", b != nullptr ? b : L"");
}

// ---- Texts and values ----

OVString OVListModel::GetItemText(OVListItem* item, int column) {
  OVString text;
  if (item != nullptr) item->GetText(text, column);
  return text;
}

// GetItemAt answers null in this class, so the text is empty unless a derived class maps indexes
// to items.
OVString OVListModel::GetItemTextAt(int index, int column) { return GetItemText(GetItemAt(index), column); }

void OVListModel::SetItemText(OVListItem* item, int column, const OVString& text) {
  if (item != nullptr) item->SetText(text, column);
}

INT_PTR OVListModel::GetItemData(OVListItem* item) { return item != nullptr ? item->data_ : 0; }

void OVListModel::SetItemData(OVListItem* item, INT_PTR data) {
  if (item != nullptr) item->data_ = data;
}

int OVListModel::GetItemImage(OVListItem* item) { return item != nullptr ? item->imageIndex_ : -1; }

void OVListModel::SetItemImage(OVListItem* item, int image) {
  if (item != nullptr) item->imageIndex_ = image;
}

// textStorage_ holds a map pointer, a string pointer or a number depending on the mode, so the
// items must be released under the mode that wrote them. Setting the current mode again also
// empties the tree; a mode outside 0 to 2 changes nothing.
void OVListModel::SetTextStorageMode(int mode) {
  if (mode < 0 || mode > 2) return;
  RemoveAllItems();
  textStorageMode_ = mode;
}

// The output is emptied first, so a missing item, text or column leaves it empty instead of
// keeping an older value.
void OVListModel::ReadItemText(OVListItem* item, int column, OVString& out) {
  out.Empty();
  if (item == nullptr || item->textStorage_ == nullptr) return;
  switch (textStorageMode_) {
    case 0: {
      const auto* texts = static_cast<const ColumnTexts*>(item->textStorage_);
      auto found = texts->find(column);
      if (found != texts->end()) out = found->second;
      break;
    }
    case 1:
      if (column == 0) out = *static_cast<const OVString*>(item->textStorage_);
      break;
    case 2: {
      // Undoes the + 1 of WriteItemText: a stored 1 is table index 0.
      int index = static_cast<int>(reinterpret_cast<intptr_t>(item->textStorage_)) - 1;
      if (column == 0 && index >= 0) out = stringTable_.Get(index);
      break;
    }
  }
}

void OVListModel::WriteItemText(OVListItem* item, int column, const OVString& text) {
  if (item == nullptr) return;
  switch (textStorageMode_) {
    case 0: {
      auto* texts = static_cast<ColumnTexts*>(item->textStorage_);
      if (text.IsEmpty()) {
        if (texts == nullptr) return;
        texts->erase(column);
        // An empty map is freed, so that a null textStorage_ means "no texts" in this mode as in
        // the others.
        if (texts->empty()) {
          delete texts;
          item->textStorage_ = nullptr;
        }
        return;
      }
      if (texts == nullptr) {
        texts = new ColumnTexts();
        item->textStorage_ = texts;
      }
      (*texts)[column] = text;
      break;
    }
    case 1: {
      if (column != 0) return;
      auto* stored = static_cast<OVString*>(item->textStorage_);
      if (text.IsEmpty()) {
        // Deleting null does nothing, so an item without a text needs no test.
        delete stored;
        item->textStorage_ = nullptr;
      } else if (stored != nullptr) {
        *stored = text;
      } else {
        item->textStorage_ = new OVString(text);
      }
      break;
    }
    case 2:
      if (column != 0) return;
      // The item holds a number, not memory of its own, so nothing is freed when its text changes.
      // Index 0 is stored as 1 to keep it apart from null. Entries of stringTable_ must keep their
      // index while items refer to them.
      item->textStorage_ =
          text.IsEmpty() ? nullptr : reinterpret_cast<void*>(static_cast<intptr_t>(stringTable_.Add(text)) + 1);
      break;
  }
}

// The mode decides the type to delete; mode 2 has nothing to free. Clearing the pointer makes a
// repeated call harmless.
void OVListModel::ReleaseItemText(OVListItem* item) {
  if (item == nullptr || item->textStorage_ == nullptr) return;
  if (textStorageMode_ == 0) delete static_cast<ColumnTexts*>(item->textStorage_);
  if (textStorageMode_ == 1) delete static_cast<OVString*>(item->textStorage_);
  item->textStorage_ = nullptr;
}

// ---- Walking ----

OVListItem* OVListModel::GetFirstItem() { return root_ != nullptr ? root_->GetChild(0) : nullptr; }

// Follows the last child downwards. If the last top-level item B is collapsed and holds C, the
// result is B, or C with intoCollapsed. An empty tree stops at the root, which is returned as
// null.
OVListItem* OVListModel::GetLastItem(bool intoCollapsed) {
  OVListItem* item = root_;
  while (item != nullptr && item->GetChildCount() > 0 &&
         (item == root_ || intoCollapsed || item->HasFlag(kOVItemExpanded))) {
    item = item->GetChild(item->GetChildCount() - 1);
  }
  return item != root_ ? item : nullptr;
}

// Children come first, then the next sibling, then the next sibling of the nearest ancestor that
// has one. With A expanded over A1 and A2, followed by B, the order is A, A1, A2, B; from A2 the
// loop climbs to A to find B. Climbing to the root ends the walk with null.
OVListItem* OVListModel::WalkNext(OVListItem* item, bool intoCollapsed) {
  if (item == nullptr) return GetFirstItem();
  if (item->GetChildCount() > 0 && (item == root_ || intoCollapsed || item->HasFlag(kOVItemExpanded))) {
    return item->GetChild(0);
  }
  while (item != nullptr && item != root_) {
    if (item->next_ != nullptr) return item->next_;
    item = item->parent_;
  }
  return nullptr;
}

// The reverse of WalkNext: a first child leads to its parent, any other item to the deepest last
// entry of the sibling before it. In the same tree B leads to A2, then A1, A and null.
OVListItem* OVListModel::WalkPrevious(OVListItem* item, bool intoCollapsed) {
  if (item == nullptr) return GetLastItem(intoCollapsed);
  if (item == root_) return nullptr;
  if (item->previous_ == nullptr) return item->parent_ != root_ ? item->parent_ : nullptr;
  item = item->previous_;
  while (item->GetChildCount() > 0 && (intoCollapsed || item->HasFlag(kOVItemExpanded))) {
    item = item->GetChild(item->GetChildCount() - 1);
  }
  return item;
}

// A rejected item's children are still walked and judged on their own. The null test ends the
// loop: IsItemVisible rejects null, and WalkNext(null) would start again at the top. Callers must
// stop at null for the same reason.
OVListItem* OVListModel::GetNextItem(OVListItem* item, bool intoCollapsed, bool allItems, int visibility) {
  for (;;) {
    item = WalkNext(item, intoCollapsed);
    if (item == nullptr || allItems || IsItemVisible(item, visibility)) return item;
  }
}

OVListItem* OVListModel::GetPreviousItem(OVListItem* item, bool intoCollapsed, bool allItems, int visibility) {
  for (;;) {
    item = WalkPrevious(item, intoCollapsed);
    if (item == nullptr || allItems || IsItemVisible(item, visibility)) return item;
  }
}

OVListItem* OVListModel::GetChildAt(OVListItem* item, int index) {
  return item != nullptr ? item->GetChild(index) : nullptr;
}

OVListItem* OVListModel::GetNextSibling(OVListItem* item) { return item != nullptr ? item->next_ : nullptr; }

OVListItem* OVListModel::GetPreviousSibling(OVListItem* item) {
  return item != nullptr ? item->previous_ : nullptr;
}

// A row of -1 is refused first, since two items that both hold -1 would otherwise seem to share a
// row.
OVListItem* OVListModel::GetNextSiblingInRow(OVListItem* item) {
  if (item == nullptr || item->next_ == nullptr || item->layoutRow_ == -1) return nullptr;
  return item->next_->layoutRow_ == item->layoutRow_ ? item->next_ : nullptr;
}

// 0 levels give the item itself and 1 its parent; reaching the root or going beyond it gives null.
OVListItem* OVListModel::GetAncestor(OVListItem* item, int levels) {
  for (int i = 0; i < levels && item != nullptr; ++i) item = item->parent_;
  return item != root_ ? item : nullptr;
}

// Counts the ancestors below the root: a child of a top-level item is at level 1. An item with a
// null parent_ gives 0, just like a top-level one.
int OVListModel::GetItemLevel(OVListItem* item) {
  if (item == nullptr || item == root_) return -1;
  int level = 0;
  for (OVListItem* parent = item->parent_; parent != nullptr && parent != root_; parent = parent->parent_) ++level;
  return level;
}

int OVListModel::GetChildCount(OVListItem* item) { return item != nullptr ? item->GetChildCount() : 0; }

// The flag lets an item whose children load on demand answer true before any of them exist.
bool OVListModel::HasChildren(OVListItem* item) {
  return item != nullptr && (item->GetChildCount() > 0 || item->HasFlag(kOVItemExpandable));
}

bool OVListModel::IsRootLevel(OVListItem* item) { return item != nullptr && item->parent_ == root_; }

// Collapsed branches are searched too, so the cost grows with the whole tree. The root is not
// visited: passing it gives false and clears the pointer.
bool OVListModel::ContainsItem(OVListItem*& item) {
  if (item == nullptr) return false;
  // The pointer may be stale: it is compared, never followed.
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) {
    if (walk == item) return true;
  }
  item = nullptr;
  return false;
}

// One walk fills a set that serves all entries, where ContainsItem would walk the tree again for
// each.
int OVListModel::RemoveDeadItems(OVTypedArray<OVListItem*>& items) {
  OVPtrSet live;
  for (OVListItem* walk = GetFirstItem(); walk != nullptr; walk = WalkNext(walk, true)) live.Add(walk);
  int dropped = 0;
  // Going backwards, RemoveAt shifts only entries already checked, and the rest keep their order.
  for (int i = items.GetCount() - 1; i >= 0; --i) {
    if (!live.Contains(items[i])) {
      items.RemoveAt(i);
      ++dropped;
    }
  }
  return dropped;
}

// ---- Update brackets ----

void OVListModel::BeginUpdate() { ++updateDepth_; }

// Each call pairs with one BeginUpdate. With two nested brackets the inner end lowers the depth
// from 2 to 1 and CanApplyUpdate refuses; the outer one reaches 0 and applies. When apply is false
// the pending flags stay for a later bracket.
void OVListModel::EndUpdate(bool apply) {
  --updateDepth_;
  if (!apply || !CanApplyUpdate()) return;
  // Raised while the hook runs, so that a bracket inside it cannot apply again.
  ++updateDepth_;
  ApplyUpdate();
  --updateDepth_;
  // Cleared only after the hook, which can therefore read what changed; flags marked while it runs
  // are cleared as well.
  pendingChanges_ = 0;
}
