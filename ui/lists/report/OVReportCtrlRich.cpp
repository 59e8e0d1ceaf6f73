// OVReportCtrlRich: defaults, hooks, style bits, tiles, the picture strips and the
// operations by visible index.

#include "ui/lists/report/OVReportCtrlRich.h"

#include <commctrl.h>

#include <algorithm>
#include <new>

#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Maps the operations of applications, given as visible indexes, onto the item pointers of the
// lower layers, and keeps the mode and pictures those layers and the rows draw with. Style bits
// come first: they set tile mode, selection, lasso and check list, and tile mode then decides
// column count, scroll bars and row height. Pictures are stored by key as copies the list owns,
// the check images being drawn here once. Rows live in the model's pool and ask their list for
// missing text, for tile sizes and for gaps, so the list must outlive them.
constexpr int kCheckSide = 16;
constexpr int kCheckStates = 3;  // unchecked, checked, grayed
constexpr int kHitFlags = 0xE;

// The check images are drawn once over opaque black and once over opaque white, because
// the image list may draw with plain GDI, which leaves alpha 0 where it painted, so the
// drawn alpha cannot be trusted (and a black GDI pixel looks like no pixel). Whatever
// goes over a background at alpha a gives black + a x colour and white + (1 - a) x
// white: the difference of the two is (1 - a) x 255 in every channel, and the picture
// over black is the premultiplied colour. overBlack receives the result.
void AlphaFromTwoBackgrounds(OVPicture* overBlack, OVPicture* overWhite) {
  const int width = overBlack->GetWidth();
  const int height = overBlack->GetHeight();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t black = overBlack->GetPixel(x, y);
      const uint32_t white = overWhite->GetPixel(x, y);
      int channels[3];
      int difference = 0;
      for (int i = 0; i < 3; ++i) {
        // Channels sit at bits 16, 8 and 0, with alpha at bit 24; the last loop puts them back
        // with the same shifts.
        const int shift = 16 - 8 * i;
        channels[i] = static_cast<int>((black >> shift) & 0xFF);
        // The clamp keeps a channel that came out darker over white than over black from pulling
        // the sum down and raising the alpha.
        difference += std::clamp(static_cast<int>((white >> shift) & 0xFF) - channels[i], 0, 255);
      }
      // The sum covers three channels, so a third of it is 255 minus alpha, and the + 1 rounds to
      // the nearest value. An untouched pixel gives 765, 766 / 3 = 255 and alpha 0; an opaque one
      // gives 0 and alpha 255; a difference of 127 per channel gives 381, 382 / 3 = 127 and alpha
      // 128.
      const int alpha = 255 - (difference + 1) / 3;
      uint32_t pixel = static_cast<uint32_t>(alpha) << 24;
      // Premultiplied pixels never have a channel above their alpha.
      for (int i = 0; i < 3; ++i) pixel |= static_cast<uint32_t>(std::min(channels[i], alpha)) << (16 - 8 * i);
      overBlack->SetPixel(x, y, pixel);
    }
  }
}

}  // namespace

OVReportCtrlRich::OVReportCtrlRich(OVSkinService* skin) : OVReportCtrlHeader(skin) {
  SetExpandOnSelect(false);
  SetSiblingNavigation(true);
  SetUseFocusItem(false);
  SetSelectNeighbourOnRemove(false);
  GetLook().gridLook = true;
  SetTreeLook(false);
  // Only a starting value: ApplyStyleBits sets the lasso again from the single-selection bit.
  SetLassoOn(true);
  SetDeselectByClick(true);
}

OVReportCtrlRich::~OVReportCtrlRich() {
  // The rows go while the list is still this class (their hooks ask it), then the strips.
  RemoveAllItems();
  while (!imageStrips_.IsEmpty()) RemoveImageStrip(imageStrips_[0].key);
}

// ---- Hooks ----

bool OVReportCtrlRich::PrepareCellDraw(OVReportCellInfo&) { return true; }
bool OVReportCtrlRich::DrawEmptyList(OVCanvas*, const RECT&) { return true; }
bool OVReportCtrlRich::GetCellText(INT_PTR, int, OVString& out) {
  out.Empty();
  return false;
}
bool OVReportCtrlRich::GetItemImage(int, int&) { return false; }

// ---- Overrides ----

bool OVReportCtrlRich::DrawBackground(OVCanvas* canvas, const RECT& rect, bool disabled) {
  const bool drawn = OVReportCtrlHeader::DrawBackground(canvas, rect, disabled);
  // Excluded rows do not count, so a list of 5 items with all 5 excluded also draws as empty. The
  // hook runs after the background, so it paints on top, and its answer is not used.
  if (GetItemCount() - GetExcludedCount() <= 0) DrawEmptyList(canvas, rect);
  return drawn;
}

bool OVReportCtrlRich::OnItemClicked(OVListItem* item, int x, int y) {
  return OVReportCtrlHeader::OnItemClicked(item, x, y);
}

bool OVReportCtrlRich::ApplyStyleBits() {
  const DWORD style = GetStyleBits(0);
  // Set before the base class runs at the end, because HasColumns, ArrangeItems and the row
  // heights all follow this flag. View bits of 0 mean tiles; 1, 2 or 3 mean rows.
  tileMode_ = (style & kStyleViewMask) == 0;
  if ((style & kStyleNoColumnHeader) != 0) SetHeaderShown(false);
  SetSingleSelect((style & kStyleSingleSelection) != 0);
  // Must follow SetSingleSelect, whose new setting it reads back.
  SetLassoOn(!IsSingleSelect());
  SetCheckList((GetStyleBits(1) & kExtendedStyleCheckBoxes) != 0);
  return OVReportCtrlHeader::ApplyStyleBits();
}

bool OVReportCtrlRich::HasColumns() { return !tileMode_; }

void OVReportCtrlRich::SetCheckList(bool on) {
  OVReportCtrlHeader::SetCheckList(on);
  if (!on) {
    RemoveImageStrip(kCheckImages);
    return;
  }
  // ApplyStyleBits comes here each time the style is applied; a strip that exists is kept rather
  // than drawn again.
  if (FindImageStrip(kCheckImages) >= 0) return;
  const RECT bounds{0, 0, kCheckSide * kCheckStates, kCheckSide};
  OVOffscreenImage strip(bounds);
  OVOffscreenImage overWhite(bounds);
  OVPicture* picture = strip.GetPicture();
  OVPicture* whitePicture = overWhite.GetPicture();
  // Without both pictures the alpha cannot be worked out, so the check list stays on but no strip
  // is stored.
  if (picture == nullptr || !picture->IsValid() || whitePicture == nullptr || !whitePicture->IsValid()) return;
  // Both backgrounds must be filled before drawing: the alpha calculation relies on exact black
  // and exact white beneath the images.
  strip.FillRect(bounds, RGB(0, 0, 0));
  overWhite.FillRect(bounds, RGB(255, 255, 255));
  for (int state = 0; state < kCheckStates; ++state) {
    // Frames stand side by side by state number: state 2 (grayed) covers x from 32 to 48.
    const RECT cell{state * kCheckSide, 0, (state + 1) * kCheckSide, kCheckSide};
    DrawCheckImage(state, &strip, cell);
    DrawCheckImage(state, &overWhite, cell);
  }
  AlphaFromTwoBackgrounds(picture, whitePicture);
  // The frame size has to be set first, since SetImageList reads it from this picture for its
  // copy. The copy is what stays; the two offscreen images are local.
  picture->SetFrameSize(kCheckSide, kCheckSide, nullptr);
  SetImageList(picture, kCheckImages);
}

// The parent is not used: the new item belongs to no branch until it is inserted or appended. Its
// memory comes from the item pool, so it must never be freed on its own.
OVListItem* OVReportCtrlRich::CreateItem(OVListItem*) { return new (GetItemPool()) OVReportItem(this); }

bool OVReportCtrlRich::ArrangeItems(RECT* rect) {
  int columns = 1;
  if (tileMode_ && !singleTile_) {
    const RECT viewport = GetViewportRect(false);
    // Each tile is counted with the gap after it: a viewport 500 wide with tiles of 100 and gaps
    // of 10 gives 500 / 110 = 4 columns. The inner max prevents a division by zero while no tile
    // size is set; the outer one keeps a column when the viewport is narrower than a tile.
    columns = std::max(1, ovui::RectWidth(viewport) / std::max(1, tileWidth_ + tileGapX_));
  }
  // The base arrangement works with this count, so it is set first, and set back to 1 when the
  // list leaves tile mode.
  SetColumnCount(columns);
  return OVReportCtrlHeader::ArrangeItems(rect);
}

bool OVReportCtrlRich::GetScrollAmounts(int* verticalWidth, int* horizontalHeight) {
  const bool answer = OVReportCtrlHeader::GetScrollAmounts(verticalWidth, horizontalHeight);
  if (tileMode_ && horizontalHeight != nullptr) *horizontalHeight = 0;
  return answer;
}

SIZE OVReportCtrlRich::GetTileSize() {
  // Tested before tile mode, so the single-tile option gives the client size in either mode.
  if (singleTile_) {
    const RECT client = GetClientRectangle();
    return SIZE{ovui::RectWidth(client), ovui::RectHeight(client)};
  }
  return tileMode_ ? SIZE{tileWidth_, tileHeight_} : SIZE{0, 0};
}

// (ModifyStyleBits adds before it removes: removing the complement leaves exactly bits.)
void OVReportCtrlRich::SetExtendedStyle(DWORD bits) { ModifyStyleBits(1, ~bits, bits); }

bool OVReportCtrlRich::CreateDropList(DWORD style, const RECT& rect, const OVWndRef& owner) {
  // The style is stored before the window is created, so the modes derived from it are already in
  // place.
  ModifyStyleBits(0, ~style, style);
  return Create(owner, rect, 0);
}

// ---- Operations by visible index ----

OVListItem* OVReportCtrlRich::InsertRow(int index, const wchar_t* text, int image) {
  OVListUpdateBlock block(this);
  OVListItem* root = GetRoot();
  const int count = root != nullptr ? root->GetChildCount() : 0;
  // Stays in force for an index at or past the count, and also when the row at index - 1 is nested
  // and so cannot be followed by a top-level row.
  OVListPosition position = kOVInsertLast;
  if (index <= 0) {
    position = kOVInsertFirst;
  } else if (index < count) {
    // Right after the row at index - 1, when that is a top-level row.
    OVListItem* before = GetItemAt(index - 1);
    if (before != nullptr && IsRootLevel(before)) position = After(before);
  }
  const OVString caption(text != nullptr ? text : L"");
  return OVListModel::InsertItem(nullptr, caption, image, 0, position);
}

INT_PTR OVReportCtrlRich::GetItemDataAt(int index) {
  OVListItem* item = GetItemAt(index);
  // An item whose data is 0 and a missing item give the same answer.
  return item != nullptr ? GetItemData(item) : 0;
}

bool OVReportCtrlRich::SetItemDataAt(int index, INT_PTR data) {
  // A missing item is skipped silently; the answer is true either way.
  if (OVListItem* item = GetItemAt(index)) SetItemData(item, data);
  return true;
}

bool OVReportCtrlRich::SetItemTextAt(int index, int column, const OVString& text) {
  OVListItem* item = GetItemAt(index);
  if (item == nullptr) return false;
  SetItemText(item, column, text);
  return true;
}

int OVReportCtrlRich::GetItemImageAt(int index) {
  OVListItem* item = GetItemAt(index);
  if (item == nullptr) return -1;
  // The item's own index wins; the hook is asked only when that is negative, and its value counts
  // only if it answers true.
  if (item->GetImageIndex() >= 0) return item->GetImageIndex();
  int image = -1;
  return GetItemImage(index, image) ? image : -1;
}

int OVReportCtrlRich::GetCheckStateAt(int index) {
  OVListItem* item = GetItemAt(index);
  return item != nullptr ? item->GetCheckBits() : 0;
}

int OVReportCtrlRich::SetCheckStateAt(int index, int state) {
  // Any non-zero state checks the item, so 2 stores kOVChecked, not grayed, while the caller still
  // gets 2 back.
  if (OVListItem* item = GetItemAt(index)) SetItemCheckState(item, state != 0 ? kOVChecked : kOVUnchecked);
  return state;
}

bool OVReportCtrlRich::IsItemSelectedAt(int index, int mask) {
  OVListItem* item = GetItemAt(index);
  return item != nullptr && (mask & 2) != 0 && item->HasFlag(kOVItemSelected);
}

bool OVReportCtrlRich::SelectAt(int index, int bits, int mask) {
  // For index -1 the mask is not looked at; only bit 1 of bits decides between all and none.
  if (index == -1) {
    SelectAll((bits & 2) != 0 ? 1 : 0);
    return true;
  }
  OVListItem* item = GetItemAt(index);
  // True here means nothing to do: no such item, or the mask does not ask for the selection bit.
  if (item == nullptr || (mask & 2) == 0) return true;
  if ((bits & 2) != 0) {
    SelectItem(item, true, 1, false, 0);
  } else {
    DeselectItem(item);
  }
  return true;
}

bool OVReportCtrlRich::DeleteItemAt(int index) {
  OVListItem* item = GetItemAt(index);
  return item != nullptr && RemoveItem(item);
}

bool OVReportCtrlRich::EnsureIndexVisible(int index) {
  OVListItem* item = GetItemAt(index);
  if (item == nullptr) return false;
  ScrollToItem(item, false, 0, 0);
  return true;
}

int OVReportCtrlRich::IndexAtPoint(int x, int y, int* column) {
  // Written before the search, so a miss leaves a defined column.
  if (column != nullptr) *column = -1;
  OVListItem* item = ItemFromPoint(x, y, 0, false);
  if (item == nullptr) return -1;
  if (column != nullptr) *column = GetColumnAtPoint(item, x);
  return GetItemIndex(item);
}

int OVReportCtrlRich::IndexAtPointEx(int x, int y, int* flags) {
  // The bits are added even when no item is hit, and earlier bits stay, so the caller should clear
  // the flags first and judge a hit by the returned index.
  if (flags != nullptr) *flags |= kHitFlags;
  return IndexAtPoint(x, y, nullptr);
}

int OVReportCtrlRich::HitTestPoint(OVReportHitTest* hit) {
  if (hit == nullptr) return -1;
  hit->index = IndexAtPoint(hit->point.x, hit->point.y, &hit->column);
  hit->flags |= kHitFlags;
  return hit->index;
}

bool OVReportCtrlRich::SetItemCount(int count) {
  count = std::max(0, count);
  OVListItem* root = GetRoot();
  if (root == nullptr) return false;
  // Nested items: the list starts again from a flat one.
  if (GetItemCount() != root->GetChildCount()) RemoveAllItems();
  // Compares the rows that are not excluded. An equal count still repaints, because rows without
  // texts of their own get them from GetCellText, whose answers may have changed.
  if (count == GetItemCount() - GetExcludedCount()) {
    Invalidate(false, nullptr, false);
    return true;
  }
  if (count == 0) return RemoveAllItems();
  OVListUpdateBlock block(this);
  while (root->GetChildCount() > count) RemoveItem(root->GetChild(root->GetChildCount() - 1));
  if (root->GetChildCount() < count) {
    OVTypedArray<OVListItem*> added;
    // Collected rows are not children yet, so both counts are added: with 3 children and a count
    // of 10 the loop makes 7 rows. They are then appended in one call.
    while (root->GetChildCount() + added.GetCount() < count) {
      OVListItem* item = CreateItem(root);
      // Rows made so far are still appended below, so the list may end up shorter than count.
      if (item == nullptr) break;
      added.Add(item);
    }
    AppendItems(added.GetData(), added.GetCount(), nullptr);
  }
  return true;
}

OVListItem* OVReportCtrlRich::GetFirstItem() {
  // The base answer may be an excluded item; the loop then walks on to the first one that is not.
  OVListItem* item = OVReportCtrlHeader::GetFirstItem();
  while (item != nullptr && item->HasFlag(kOVItemExcluded)) item = GetNextItem(item, true, true, 0);
  return item;
}

int OVReportCtrlRich::NextVisibleIndex(OVListItem*& item) {
  if (item == nullptr) return -1;
  // Read before item moves on. For the last row this index is returned while item becomes null, so
  // a loop must use the index before it tests item.
  const int index = GetItemIndex(item);
  OVListItem* next = GetNextItem(item, true, true, 0);
  while (next != nullptr && next->HasFlag(kOVItemExcluded)) next = GetNextItem(next, true, true, 0);
  item = next;
  return index;
}

bool OVReportCtrlRich::GetCellRectAt(int index, int column, RECT& rect) {
  // A missing item goes in as null and gives an empty rectangle, so rect is written in every case.
  rect = GetItemCellRect(GetItemAt(index), column);
  return !ovui::IsRectEmptyOrInverted(rect);
}

bool OVReportCtrlRich::GetItemRectAt(int index, RECT& rect, bool square) {
  OVListItem* item = GetItemAt(index);
  rect = item != nullptr ? GetItemRect(item, true) : RECT{0, 0, 0, 0};
  // With left 5, top 40 and bottom 60 the right edge becomes 5 + 20 - 2 = 23. For a missing item
  // it becomes -2, an inverted rectangle, so the answer is still false.
  if (square) rect.right = rect.left + (rect.bottom - rect.top) - 2;
  return !ovui::IsRectEmptyOrInverted(rect);
}

// ---- Picture strips ----

int OVReportCtrlRich::FindImageStrip(int key) const {
  // The result is a position in the array, not a key, and holds only until a strip is removed.
  for (int i = 0; i < imageStrips_.GetCount(); ++i) {
    if (imageStrips_[i].key == key) return i;
  }
  return -1;
}

void OVReportCtrlRich::RemoveImageStrip(int key) {
  const int found = FindImageStrip(key);
  if (found < 0) return;
  // The pointer is saved and the entry removed before the picture is destroyed, so the map never
  // holds a dead picture.
  OVPicture* picture = imageStrips_[found].picture;
  imageStrips_.RemoveAt(found, 1);
  if (picture != nullptr) picture->Destroy(1);
}

OVPicture* OVReportCtrlRich::GetImageList(int key) const {
  const int found = FindImageStrip(key);
  return found >= 0 ? imageStrips_[found].picture : nullptr;
}

bool OVReportCtrlRich::SetImageList(OVPicture* picture, int key) {
  // The old strip is destroyed before the copy is made: picture must not be the one stored under
  // this key, and a failed copy leaves the key empty. The answer is true even then.
  RemoveImageStrip(key);
  if (picture == nullptr) return true;
  OVPicture* copy = ovui::CreateImage();
  if (copy == nullptr) return true;
  if (!copy->CopyFrom(picture)) {
    copy->Destroy(1);
    return true;
  }
  // The copy keeps the frame layout of the original.
  const SIZE frame = picture->GetFrameSize();
  copy->SetFrameSize(frame.cx, frame.cy, nullptr);
  // From here the map owns the copy; RemoveImageStrip destroys it.
  imageStrips_.Add(ImageStrip{key, copy});
  Invalidate(false, nullptr, false);
  return true;
}

bool OVReportCtrlRich::LoadDefaultImageList() {
  OVImageListService* list = ovlists::GetSharedImageList();
  HIMAGELIST handle = list != nullptr ? list->GetHandle() : nullptr;
  if (handle == nullptr) return false;
  int width = 0;
  int height = 0;
  const int count = ImageList_GetImageCount(handle);
  // Guards the strip size computed next. Every early return comes before SetImageList, so a
  // failure leaves an existing strip under key 1 as it was.
  if (count <= 0 || !ImageList_GetIconSize(handle, &width, &height) || width <= 0 || height <= 0) return false;
  OVOffscreenImage strip(width * count, height);
  OVPicture* picture = strip.GetPicture();
  HDC dc = strip.GetDC();
  if (picture == nullptr || dc == nullptr) return false;
  // Icon i becomes frame i: 10 icons of 16 x 16 make a strip of 160 x 16, with icon 3 at x 48.
  for (int i = 0; i < count; ++i) list->Draw(dc, i, i * width, 0, width, height, 255);
  picture->SetFrameSize(width, height, nullptr);
  return SetImageList(picture, kItemImages);
}

const OVStringArray* OVReportCtrlRich::GetSearchTerms() {
  const OVStringArray& terms = OVReportCtrlHeader::GetSearchTerms();
  return terms.GetCount() > 0 ? &terms : nullptr;
}

// ---- Rows ----

void* OVReportItem::operator new(size_t size, OVBlockPool& pool) {
  // Pieces of the pool follow each other: rounding keeps every row aligned.
  const size_t aligned = (size + 15) & ~static_cast<size_t>(15);
  // The size is rounded up to a multiple of 16: 200 becomes 208, while 208 stays.
  void* memory = pool.Alloc(nullptr, static_cast<int>(aligned));
  // It must throw rather than return null: for this form of operator new the language assumes
  // valid memory and would run the constructor on a null pointer.
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

// Ends the object only, whatever the argument; the memory stays with the pool until that is
// cleared.
void OVReportItem::DeleteInstance(int) { this->~OVReportItem(); }

void OVReportItem::Release() { this->~OVReportItem(); }

OVReportCtrlRich* OVReportItem::GetRich() const {
  OVListView* view = OVListView::FromModel(GetOwner());
  // The static_cast checks nothing itself, so the kind is tested first. Callers must handle null,
  // as when no view belongs to the model.
  return view != nullptr && view->IsKindOf("OVReportCtrl") ? static_cast<OVReportCtrlRich*>(view) : nullptr;
}

void OVReportItem::GetText(OVString& out, int column) {
  // An item with texts of its own answers from them alone (an empty column stays empty);
  // only an item without any text asks the list.
  if (HasTexts()) {
    OVListItem::GetText(out, column);
    return;
  }
  out.Empty();
  // The hook's answer is not looked at: whatever it leaves in out is the text, and without a rich
  // list the text stays empty.
  if (OVReportCtrlRich* rich = GetRich()) rich->GetCellText(GetData(), column, out);
}

int OVReportItem::GetRowHeight() {
  OVReportCtrlRich* rich = GetRich();
  if (rich == nullptr) return OVListItem::GetRowHeight();
  if (rich->IsTileMode()) return rich->GetTileSize().cy + rich->GetTileGaps().cy;
  int height = OVListItem::GetRowHeight();
  // A base height of 0 or less is passed on unchanged, so an image cannot give such a row a
  // height.
  if (height > 0) {
    // The qualified call takes the list view's own image list, not a strip by key. With a base
    // height of 18, images 16 high leave 18 and images 24 high give 26.
    if (OVPicture* images = rich->OVListView::GetImageList()) height = std::max(height, images->GetHeight() + 2);
  }
  return height;
}

int OVReportItem::GetVerticalGap() {
  OVReportCtrlRich* rich = GetRich();
  return rich != nullptr && rich->IsTileMode() ? rich->GetTileGaps().cy : 0;
}

int OVReportItem::GetHorizontalGap() {
  OVReportCtrlRich* rich = GetRich();
  return rich != nullptr && rich->IsTileMode() ? rich->GetTileGaps().cx : 0;
}
