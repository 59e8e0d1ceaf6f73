#pragma once
// OVListItem: one node of a list model's tree (OVListModel): its links, its texts (kept
// by the model in the form of its text storage mode), image index, item data, flags and
// the place the last layout gave it. OVTextListItem is the standard item a model
// creates; list windows derive their own items from either.
//
// Ownership: a parent owns its children (destroyed through their own Release); the model
// owns its root. Links are kept by the model; items never link themselves.
//
// Threading: the UI thread, like the model.

#include <windows.h>

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVString.h"

class OVListModel;
class OVListItem;

// The children of an item, in order.
using OVListItemArray = OVTypedArray<OVListItem*>;

// Item flag bits.
enum OVListItemFlags : uint32_t {
  kOVItemExpanded = 0x1,        // children are shown
  kOVItemSelected = 0x2,
  kOVItemExpandable = 0x4,      // children are loaded on demand; the expand button shows
  kOVItemCheckMask = 0x18,      // check state: 0 unchecked, 1 checked, 2 mixed, 3 not checkable
  kOVItemNoImage = 0x20,        // the image cell is not drawn
  kOVItemHeading = 0x40,
  kOVItemNotifyReselect = 0x80, // selecting it while selected still notifies
  kOVItemExcluded = 0x100,      // never selected or numbered; passed over by navigation
  kOVItemDimmed = 0x200,
  kOVItemHidden = 0x400,        // zero row height; its children are not shown
  kOVItemTextFlag = 0x800,
};
constexpr int kOVItemCheckShift = 3;

// Check states (flag bits 3-4).
enum OVCheckState : int {
  kOVUnchecked = 0,
  kOVChecked = 1,
  kOVCheckMixed = 2,
  kOVNotCheckable = 3,
};

class OVListItem {
 public:
  // Not linked, no children, no texts, image -1, data 0, flags 0, not laid out.
  explicit OVListItem(OVListModel* owner);
  OVListItem(const OVListItem&) = delete;
  OVListItem& operator=(const OVListItem&) = delete;

  // ---- Virtual operations, in slot order ----
  // Destroys the children (each through its Release), releases the text storage through
  // the model, then tells the model (OnItemRemoved).
  virtual ~OVListItem();
  virtual void DeleteInstance(int flags);  // flags bit 0: free the memory
  virtual void Release();                  // deletes the item
  // The text of column through the owner model; empty without text storage.
  virtual void GetText(OVString& out, int column);
  virtual void SetText(const OVString& text, int column);
  // 0 here; text items measure their text.
  virtual int GetContentWidth(bool exact, bool withoutPadding);
  // The child array; made on demand when create is set (reserving reserve slots).
  virtual OVListItemArray* GetChildArray(bool create, int reserve);
  virtual OVListItem* GetChild(int index);  // null outside 0..count-1
  virtual int GetChildCount();
  // Destroys the child at index and closes the gap; the array goes when it empties.
  virtual bool RemoveChildAt(int index);
  virtual bool RemoveAllChildren();
  // Groups lay their children out as tiles; selecting one collapses its row's others.
  virtual bool IsGroup();
  virtual bool SpansRow();
  // 0 for a hidden item, else the model's row height.
  virtual int GetRowHeight();
  virtual int GetChildrenTopSpacing();
  virtual int GetChildrenBottomSpacing();
  virtual int GetVerticalGap();
  virtual int GetHorizontalGap();
  // 14: the indent of children under expand buttons at the left.
  virtual int GetChildIndent(OVListModel* model);
  virtual int GetCellMargin();
  virtual int GetRightButtonMargin();
  virtual bool ContainsChildren();

  // ---- Record ----
  OVListItem* GetParent() const { return parent_; }
  OVListItem* GetNextSiblingLink() const { return next_; }
  OVListItem* GetPreviousSiblingLink() const { return previous_; }
  OVListModel* GetOwner() const { return owner_; }
  OVListItemArray* GetChildren() const { return children_; }
  int GetImageIndex() const { return imageIndex_; }
  INT_PTR GetData() const { return data_; }
  uint32_t GetFlags() const { return flags_; }
  bool HasFlag(uint32_t flag) const { return (flags_ & flag) != 0; }
  void SetFlags(uint32_t remove, uint32_t add) { flags_ = (flags_ & ~remove) | add; }
  int GetCheckBits() const { return static_cast<int>((flags_ & kOVItemCheckMask) >> kOVItemCheckShift); }
  void SetCheckBits(int state) {
    flags_ = (flags_ & ~kOVItemCheckMask) | ((static_cast<uint32_t>(state) & 3) << kOVItemCheckShift);
  }
  int GetLayoutRow() const { return layoutRow_; }
  int GetLayoutColumn() const { return layoutColumn_; }
  int GetSequence() const { return sequence_; }
  const RECT& GetRect() const { return rect_; }
  // The layout's results (the scrolling model sets them).
  void SetLayout(int row, int column, const RECT& rect) {
    layoutRow_ = row;
    layoutColumn_ = column;
    rect_ = rect;
  }
  void SetSequence(int sequence) { sequence_ = sequence; }

 private:
  friend class OVListModel;

  OVListItem* parent_ = nullptr;
  OVListItem* next_ = nullptr;
  OVListItem* previous_ = nullptr;
  OVListModel* owner_;
  OVListItemArray* children_ = nullptr;
  void* textStorage_ = nullptr;
  int imageIndex_ = -1;
  INT_PTR data_ = 0;
  uint32_t flags_ = 0;
  int layoutRow_ = -1;
  int layoutColumn_ = -1;
  int sequence_ = -1;
  RECT rect_{0, 0, 0, 0};
};

// The standard item: its content width is its text's.
class OVTextListItem : public OVListItem {
 public:
  explicit OVTextListItem(OVListModel* owner) : OVListItem(owner) {}
  // MeasureText plus 44 unless asked without padding, clamped to 0..640.
  int GetContentWidth(bool exact, bool withoutPadding) override;
  // The column-0 text's width: measured with the model's item font when exact (or when
  // no measurer exists, estimated), else estimated as length x average character width
  // x 1.1, rounded.
  virtual int MeasureText(bool exact);
};
