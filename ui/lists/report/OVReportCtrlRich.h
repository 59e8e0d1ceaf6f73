#pragma once
// OVReportCtrlRich: the most derived generic layer of the report control: what a row
// needs to look rich. Before each cell is drawn or measured the list's PrepareCellDraw
// fills a cell record (OVReportCellInfo: a text of its own, text flags, a font, an image
// from a picture strip with opacity and placement, a progress percentage, a choice
// list); its rows (OVReportItem) draw each cell from that record: state box, image, text
// with search hits marked up, a skinned progress bar right of the text, the entry of a
// choice cell and the drop line of a drag. It owns a map of picture strips by key (1 item
// images, 2 check images), lays items out as tiles when the style asks for no columns,
// and offers the operations by visible index that applications use instead of item
// pointers (insert a row, read its data, make it visible, check it, delete it).
//
// The downloader's download list, the combo box's drop-down list, the list editor's list
// and the list dialog's list derive from it.
//
// Defaults set on the lower layers: expand-on-select off, sibling navigation on, no
// separate focus item, no neighbour selected on removal, the grid look (alternate rows
// and column separators), no tree look, the lasso on, deselect by click on.
//
// Ownership: the picture strips (copies of what the caller gives) are destroyed when
// replaced, removed or with the list. Rows come from the model's item pool.
//
// Threading: the UI thread; rows that paint on paint workers (OVListView) use their own
// cell records and only read the list.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVImageServices.h"
#include "ui/lists/model/OVListItem.h"
#include "ui/lists/report/OVReportCellInfo.h"
#include "ui/lists/report/OVReportCtrlHeader.h"

// A hit test by point (HitTestPoint): the point in, the index and column out; flags gets
// 0xE ORed in.
struct OVReportHitTest {
  POINT point{0, 0};
  int flags = 0;
  int index = -1;
  int column = -1;
};

class OVReportCtrlRich : public OVReportCtrlHeader {
 public:
  // Keys of the picture strip map.
  static constexpr int kItemImages = 1;
  static constexpr int kCheckImages = 2;
  // Style bits (the Windows list-view values): the view (0: tiles), single selection,
  // no column header; extended: check boxes.
  static constexpr DWORD kStyleViewMask = 0x3;
  static constexpr DWORD kStyleSingleSelection = 0x4;
  static constexpr DWORD kStyleNoColumnHeader = 0x4000;
  static constexpr DWORD kExtendedStyleCheckBoxes = 0x4;

  explicit OVReportCtrlRich(OVSkinService* skin = nullptr);
  ~OVReportCtrlRich() override;

  // ---- Operations appended, in slot order ----
  // Fills the cell record before a cell is drawn or measured (column -1: once per row
  // first). True, nothing changed, here.
  virtual bool PrepareCellDraw(OVReportCellInfo& cell);
  // Drawn after the background while the list holds no items; nothing here. True.
  virtual bool DrawEmptyList(OVCanvas* canvas, const RECT& rect);
  // The text of a cell of an item that holds no texts of its own. False (empty) here.
  virtual bool GetCellText(INT_PTR data, int column, OVString& out);
  // The image index of the item at index whose own index is -1. False here.
  virtual bool GetItemImage(int index, int& image);

  // ---- Overrides ----
  // The list view's background, then DrawEmptyList when the list is empty.
  bool DrawBackground(OVCanvas* canvas, const RECT& rect, bool disabled) override;
  // The edit layer's click handling.
  bool OnItemClicked(OVListItem* item, int x, int y) override;
  // Bits 0-1: the view (0 tiles); bit 14 hides the header; bit 2 single selection (the
  // lasso then off); extended bit 2 the check list; then the report control's handling.
  bool ApplyStyleBits() override;
  // Per cell: false in tile mode, else whether the cell's text is cut; the text rectangle
  // in screen coordinates goes to rect.
  bool IsItemTextTruncated(OVListItem* item, int column, RECT* rect) override;
  // The lasso layer's answer, but no lasso from a left press on a cell's text.
  bool CanStartLasso(int x, int y) override;
  // False in tile mode.
  bool HasColumns() override;
  // The width a cell's content needs: text + 10, plus image + 4; -1 with neither.
  int MeasureCell(int column, OVListItem* item, OVFont* font) override;
  // On: a 48 x 16 strip of the list view's check images (unchecked, checked, grayed)
  // under key 2, built once; off: the strip goes.
  void SetCheckList(bool on) override;
  // A row item (OVReportItem) from the model's item pool.
  OVListItem* CreateItem(OVListItem* parent) override;
  // Tiles: as many grid columns as tiles fit (1 with the single-tile option); rows: one
  // column. Then the header layer's arrangement.
  bool ArrangeItems(RECT* rect) override;
  // The report control's bars, without a horizontal one in tile mode.
  bool GetScrollAmounts(int* verticalWidth, int* horizontalHeight) override;

  // ---- Operations by visible index (an index without an item: nothing, 0, false, -1) ----
  // A top-level row that then has the given index (<= 0 first, >= count last); text
  // (when not empty) is column 0, image its image index, data 0.
  OVListItem* InsertRow(int index, const wchar_t* text, int image);
  INT_PTR GetItemDataAt(int index);
  bool SetItemDataAt(int index, INT_PTR data);
  bool SetItemTextAt(int index, int column, const OVString& text);
  // The item's image, else the GetItemImage hook's, else -1.
  int GetItemImageAt(int index);
  int GetCheckStateAt(int index);
  // Checks (state non-zero) or unchecks the item; answers state.
  int SetCheckStateAt(int index, int state);
  // The selected flag, when mask bit 1 asks for it.
  bool IsItemSelectedAt(int index, int mask);
  // Index -1: all (bits bit 1) or none; else, with mask bit 1, selects (bits bit 1) or
  // deselects the one item. True.
  bool SelectAt(int index, int bits, int mask);
  bool DeleteItemAt(int index);
  // Scrolls the item into view, expanding its parents.
  bool EnsureIndexVisible(int index);
  // The item and column under a point (window coordinates); -1 and column -1 for none.
  int IndexAtPoint(int x, int y, int* column);
  // As IndexAtPoint; ORs 0xE into *flags.
  int IndexAtPointEx(int x, int y, int* flags);
  int HitTestPoint(OVReportHitTest* hit);
  // Grows the top-level list with empty rows, or deletes rows from its end; 0 (or less)
  // clears. A list of nested items is cleared first.
  bool SetItemCount(int count);
  // The first item in display order that is not excluded; null for none.
  OVListItem* GetFirstItem();
  // The index of item; item moves on to the next item that is not excluded (null at
  // the end). -1 for no item.
  int NextVisibleIndex(OVListItem*& item);
  // The cell rectangle of index and column; true when not empty.
  bool GetCellRectAt(int index, int column, RECT& rect);
  // The item rectangle; with square, its right edge becomes left + height - 2.
  bool GetItemRectAt(int index, RECT& rect, bool square);

  // ---- Cells (OVReportCellPaint.cpp) ----
  // The cell rectangle of item and column (window coordinates): the header layer's, or
  // without columns the item's own for column 0. Empty otherwise.
  RECT GetItemCellRect(OVListItem* item, int column);
  // Where the text of the cell stands (empty in tile mode or without an item); *cut tells
  // whether it is cut. rect receives the text box.
  RECT GetCellTextRect(OVListItem* item, int column, RECT& rect, bool* cut);
  // The column under x in item's row; -1 for none.
  int GetColumnAtPoint(OVListItem* item, int x);

  // ---- Picture strips ----
  // (The list view's own image list keeps its operations.)
  using OVListView::GetImageList;
  using OVListView::SetImageList;
  OVPicture* GetImageList(int key) const;
  // The strip of key goes (destroyed); with a picture a copy of it takes its place. The
  // caller keeps its picture. True.
  bool SetImageList(OVPicture* picture, int key);
  // Key 1 from the tools module's shared image list; false (nothing stored) when it has
  // no list handle.
  bool LoadDefaultImageList();

  // ---- Look and options ----
  // The find layer's terms while a search with at least one term is active, else null.
  const OVStringArray* GetSearchTerms();
  bool IsTileMode() const { return tileMode_; }
  // (tile width, tile height) in tile mode, the client size with the single-tile option,
  // else (0, 0).
  SIZE GetTileSize();
  SIZE GetTileGaps() const { return tileMode_ ? SIZE{tileGapX_, tileGapY_} : SIZE{0, 0}; }
  void SetTileSize(int width, int height) {
    tileWidth_ = width;
    tileHeight_ = height;
  }
  void SetTileGaps(int horizontal, int vertical) {
    tileGapX_ = horizontal;
    tileGapY_ = vertical;
  }
  void SetSingleTile(bool on) { singleTile_ = on; }
  bool IsSingleTile() const { return singleTile_; }
  bool HasPlainRows() const { return plainRows_; }
  void SetPlainRows(bool on) { plainRows_ = on; }
  DWORD GetExtendedStyle() const { return GetStyleBits(1); }
  // Stores the extended style bits and applies the style again.
  void SetExtendedStyle(DWORD bits);
  // Creates the list as the popup list of a combo box: the style stored and applied,
  // the window created in owner and placed at rect.
  bool CreateDropList(DWORD style, const RECT& rect, const OVWndRef& owner);

 private:
  struct ImageStrip {
    int key;
    OVPicture* picture;  // owned
  };
  // The strip entry of key, or -1.
  int FindImageStrip(int key) const;
  void RemoveImageStrip(int key);

  bool tileMode_ = false;
  int tileWidth_ = 0;
  int tileHeight_ = 0;
  int tileGapX_ = 0;
  int tileGapY_ = 0;
  bool plainRows_ = false;
  bool singleTile_ = false;
  OVTypedArray<ImageStrip> imageStrips_;
};

// The row item of a rich report control: each cell drawn from its cell record. Made in
// the model's item pool, so releasing it runs the destructor and leaves the memory to
// the pool (freed when the list is cleared).
class OVReportItem : public OVListItem {
 public:
  explicit OVReportItem(OVListModel* owner) : OVListItem(owner) {}
  ~OVReportItem() override = default;

  static void* operator new(size_t size, OVBlockPool& pool);
  // Pairs the placement form when a constructor throws; pool memory is never freed alone.
  static void operator delete(void*, OVBlockPool&) {}
  // The pool owns the memory: a delete only ends the object.
  static void operator delete(void*) {}

  void DeleteInstance(int flags) override;
  void Release() override;
  // Texts of its own, else the list's GetCellText hook with the item data.
  void GetText(OVString& out, int column) override;
  // Tiles: tile height + vertical gap; rows: the base height, raised to the list view's
  // image list height + 2.
  int GetRowHeight() override;
  int GetVerticalGap() override;    // tile mode only
  int GetHorizontalGap() override;  // tile mode only
  // Pass 1: the row background and column separators, then every cell from its record,
  // then the drop line.
  bool Paint(const OVListPaintContext& context, OVCanvas* canvas) override;

 private:
  OVReportCtrlRich* GetRich() const;
};
