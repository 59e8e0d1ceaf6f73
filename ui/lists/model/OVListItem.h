#pragma once
// OVListItem: one node of a list model's tree (OVListModel): its links, its texts (kept
// by the model in the form of its text storage mode), image index, item data, flags and
// the place the last layout gave it. OVTextListItem is the standard item a model
// creates; list windows derive their own items from either. The framework's further
// variants: OVHeadingListItem (a group heading whose children are tiles),
// OVBandListItem (a taller top-level band on the skin's band background) and
// OVPictureListItem (a band that shows a picture after its text).
//
// Ownership: a parent owns its children (destroyed through their own Release); the model
// owns its root. Links are kept by the model; items never link themselves.
//
// Threading: the UI thread, like the model.

#include <windows.h>

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

class OVFontSpec;
class OVListModel;
class OVListItem;
class OVListView;

// What the list view hands every row painter: read-only during a pass.
struct OVListPaintContext {
  OVListView* view = nullptr;       // the window painting
  int pass = 0;                     // 0..2; rows paint in pass 1
  POINT screenCursor{-1, -1};       // the cursor in screen coordinates
  POINT clientCursor{-1, -1};       // and in the view's client coordinates
  bool mouseOver = false;           // the mouse is over the view (rows track it: hot)
  bool disabled = false;            // the view is disabled
};

// The cells of one row, in window coordinates; an empty rectangle is a cell not shown.
struct OVListRowRects {
  RECT row{0, 0, 0, 0};           // the item's rectangle as shown
  RECT paintArea{0, 0, 0, 0};     // the background: the row, from the viewport's left edge
  RECT expandButton{0, 0, 0, 0};  // 16 x 16
  RECT checkBox{0, 0, 0, 0};      // 16 x 16
  RECT image{0, 0, 0, 0};         // 16 x 16
  RECT text{0, 0, 0, 0};          // the rest of the row
};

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
  // 4 when the expand buttons of the item's level sit at the right, else 14.
  virtual int GetChildIndent(OVListModel* model);
  virtual int GetCellMargin();
  virtual int GetRightButtonMargin();
  virtual bool ContainsChildren();

  // ---- Row painting (OVListItemPaint.cpp); window: the list view painting ----
  // The point (window coordinates) lies in the item's rectangle as the window shows it.
  virtual bool HitTest(int x, int y);
  // Whether the row may be painted on a paint worker of the list view: it then touches
  // nothing shared while it paints. False here.
  virtual bool PaintsConcurrently();
  // The window's text colour, its selected or hot text colour; dimmed (or the dimmed
  // flag): the text colour moved 76/128 toward the window's background. Low 24 bits.
  virtual COLORREF GetTextColor(OVListView* window, bool selected, bool hot, bool dimmed);
  // Widens rect to include other (an empty rect becomes other).
  virtual void UnionRect(RECT& rect, const RECT& other);
  // Paints the row in pass 1 (other passes paint nothing): background, expand button,
  // check box, image, text. False when the row is empty or there is no window.
  virtual bool Paint(const OVListPaintContext& context, OVCanvas* canvas);
  // The window's selection element (section "Tree" for a tree look, else "List") over
  // rect in the row's state; without the element a plain state fill.
  virtual bool DrawBackground(OVListView* window, OVCanvas* canvas, bool selected, const RECT& rect, bool hot);
  // The column-0 text into rect, vertically centred (centred for a heading; wrapped for
  // an item with the text flag).
  virtual bool DrawText(OVListView* window, OVCanvas* canvas, const RECT& rect, OVFont* font, COLORREF colour);
  // The window's check image for the item's check state; nothing for an empty rect.
  virtual void DrawCheckBox(OVListView* window, OVCanvas* canvas, const RECT& rect);
  // Changes the font description for this row; true when it changed. False here.
  virtual bool AdjustFont(OVListView* window, OVFontSpec& spec);
  // The row and its cells. False (all empty) when the row is empty.
  virtual bool GetLayoutRects(OVListView* window, OVListRowRects* rects);
  // 16 x 16 at the left of row, followed by a margin of 4, taken from it, when the window
  // shows check boxes (a check list); empty otherwise.
  virtual RECT GetCheckBoxRect(OVListView* window, RECT& row);
  // The image and text cells of the rest of the row (a group: its upper half is the
  // heading line, where the expand button moves too).
  virtual bool GetImageAndTextRects(OVListView* window, RECT& row, RECT* image, RECT* text, RECT* expandButton);
  // The cursor the item wants at a point (window coordinates); 0 for the window's own.
  virtual int GetCursor(int x, int y);
  // Called on the next item in display order when rect (a repaint of the item before
  // it) meets its rectangle; it may widen rect. Nothing here.
  virtual void AdjustNeighbourRect(RECT& rect);

  // Neither excluded nor hidden, and laid out with a non-empty rectangle.
  bool HasVisibleRect() const;

  // ---- Record ----
  OVListItem* GetParent() const { return parent_; }
  OVListItem* GetNextSiblingLink() const { return next_; }
  OVListItem* GetPreviousSiblingLink() const { return previous_; }
  OVListModel* GetOwner() const { return owner_; }
  OVListItemArray* GetChildren() const { return children_; }
  int GetImageIndex() const { return imageIndex_; }
  INT_PTR GetData() const { return data_; }
  // The item holds texts of its own (in any column).
  bool HasTexts() const { return textStorage_ != nullptr; }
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

// A heading: its children are laid out as tiles, and selecting it collapses the other
// headings of its row. The heading flag is set at construction; rows are 2.5 times the
// model's row height.
class OVHeadingListItem : public OVTextListItem {
 public:
  explicit OVHeadingListItem(OVListModel* owner);
  bool IsGroup() override;
  int GetRowHeight() override;
};

// A top-level band: rows 1.2 times the model's row height, on the skin element
// "RootItemBackgound" of section "Tree" when the skin has it (the cell margin is then 8,
// else 4).
class OVBandListItem : public OVTextListItem {
 public:
  explicit OVBandListItem(OVListModel* owner) : OVTextListItem(owner) {}
  int GetRowHeight() override;
  int GetCellMargin() override;
  // The skin's band element (image 2 selected, 1 hot, 0 otherwise); the base's
  // selection without it.
  bool DrawBackground(OVListView* window, OVCanvas* canvas, bool selected, const RECT& rect, bool hot) override;
};

// A band that shows a picture after its text; a picture that does not load leaves it
// without one. Owns its picture.
class OVPictureListItem : public OVBandListItem {
 public:
  OVPictureListItem(OVListModel* owner, const wchar_t* path);
  ~OVPictureListItem() override;
  OVPicture* GetPicture() const { return picture_; }
  // The text, then the picture at x = max(text left + 2, 126) when it fits before the
  // right edge.
  bool DrawText(OVListView* window, OVCanvas* canvas, const RECT& rect, OVFont* font, COLORREF colour) override;

 private:
  OVPicture* picture_ = nullptr;
};
