// OVListView: the look, the font and its row metrics, images, check images, the smooth-
// scroll glue and the model hooks of every list window. Painting is in
// OVListViewPaint.cpp.

#include "ui/lists/view/OVListView.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/lists/model/OVListUpdateBlock.h"

namespace {

// Returns a reference to the one static pointer, so the getter and the setter below share it. Null
// means that no override is set.
OVImageListService*& SharedImageListOverride() {
  static OVImageListService* list = nullptr;
  return list;
}

// The text measurer's default font description.
OVFontSpec DefaultFontSpec() {
  OVFontSpec spec;
  LOGFONTW description{};
  if (ovui::GetTextMeasurer()->GetDefaultFontSpec(&description)) {
    spec.Set(description);
  } else {
    spec.LoadDefaults();
  }
  return spec;
}

}  // namespace

namespace ovlists {

OVImageListService* GetSharedImageList() {
  OVImageListService* list = SharedImageListOverride();
  return list != nullptr ? list : GetSkinImageList(false);
}

// Returns the override it replaces so that a caller can put it back later; passing null returns to
// the skin's image list.
OVImageListService* SetSharedImageListOverride(OVImageListService* list) {
  OVImageListService* previous = SharedImageListOverride();
  SharedImageListOverride() = list;
  return previous;
}

}  // namespace ovlists

// No font is made here: that waits for Initialize, which calls RefreshSkinMetrics. Until then
// GetItemFont answers with the measurer's default font.
OVListView::OVListView(OVSkinService* skin) {
  look_.skin = skin != nullptr ? skin : ovui::EnsureSkinService();
  look_.ReadColours();
  background_.SetColor(look_.backgroundColour);
}

OVListView::~OVListView() {
  // The items go while the view's hooks still answer as the view's: the model's own
  // destructor would run them as the bare model's.
  worker_.reset();
  OVListView::RemoveAllItems();
  SetItemWidgetProvider(nullptr, false);
  // Takes the font away from the window while font_ still holds it; the member itself goes only
  // after this body.
  SetFontObject(nullptr, false, false);
}

const char* OVListView::GetClassName() const { return "OVListView"; }

bool OVListView::IsKindOf(const char* className) const {
  return (className != nullptr && strcmp(className, "OVListView") == 0) || OVControlWnd::IsKindOf(className);
}

// Asks the model for its window and checks the kind before casting, so a model without a list view
// gives null.
OVListView* OVListView::FromModel(OVListModel* model) {
  OVWnd* window = model != nullptr ? model->GetOwnerWindow() : nullptr;
  return (window != nullptr && window->IsKindOf("OVListView")) ? static_cast<OVListView*>(window) : nullptr;
}

// ---- The primary interface ----

void OVListView::Initialize() {
  OVControlWnd::Initialize();
  RefreshSkinMetrics();
}

// Also lets the font go, the window's use of it before the holder's. Afterwards GetItemFont falls
// back to the default font until MakeFont runs again.
void OVListView::KillAllTimers() {
  SetFontObject(nullptr, false, false);
  font_.Release();
  OVControlWnd::KillAllTimers();
}

// During a scroll step the rectangle is emptied, so the step itself invalidates nothing. At other
// times in a smooth scroll the requested rectangle is replaced by the visible part of the
// viewport, however small the request was, because all the rows are moving.
void OVListView::AdjustInvalidRect(RECT& rect) {
  if (stepping_) {
    rect = RECT{0, 0, 0, 0};
  } else if (IsSmoothScrolling()) {
    RECT viewport = GetViewportRect(false);
    RECT client = GetClientRect();
    if (!IntersectRectangles(&rect, &viewport, &client)) rect = RECT{0, 0, 0, 0};
  }
}

// ---- Appended operations ----

int OVListView::GetPaintThreadCount() { return 1; }

bool OVListView::RefreshSkinMetrics() {
  OVListUpdateBlock block(this);
  MarkDirty(0xFFFFFFFFu);
  // The result is not checked: if no font can be made, the previous font and row metrics stay in
  // use and the colours are still read.
  MakeFont(DefaultFontSpec());
  look_.ReadColours();
  // Must follow ReadColours, which would overwrite these values. Only seven colours are replaced;
  // the emphasis, alternate and disabled ones keep their values from the list section.
  if (treeLook_) {
    look_.textColour = GetSkinColor(19, nullptr);
    look_.hotTextColour = GetSkinColor(20, nullptr);
    look_.selectedTextColour = GetSkinColor(21, nullptr);
    look_.backgroundColour = GetSkinColor(22, nullptr);
    look_.hotBackground = GetSkinColor(23, nullptr);
    look_.selectedBackground = GetSkinColor(24, nullptr);
    look_.separatorColour = GetSkinColor(25, nullptr);
    look_.horizontalScrollMode = 3;
  }
  return true;
}

void OVListView::OnScrollPositionChanged(bool) {}

void OVListView::ClipRectToColumn(RECT&, int) {}

// State 1 is checked, 2 is grayed and any other value is drawn as unchecked. An image missing from
// the list draws nothing, and the result is true either way.
bool OVListView::DrawCheckImage(int state, OVCanvas* canvas, const RECT& rect) {
  OVImageListService* list = ovlists::GetSharedImageList();
  HDC dc = canvas != nullptr ? canvas->GetDC() : nullptr;
  if (list == nullptr || dc == nullptr) return true;
  const wchar_t* name = state == 1 ? L"Checked" : (state == 2 ? L"GrayedCheck" : L"Unchecked");
  const int index = list->IndexOf(name);
  if (index >= 0) list->Draw(dc, index, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 255);
  return true;
}

bool OVListView::DrawItemImage(int imageIndex, OVCanvas* canvas, const RECT& rect) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (target == nullptr) return true;
  // The view's own image list takes precedence over the shared one, with no fall back to the
  // shared list for an index the own list lacks.
  if (OVPicture* own = imageList_.Get()) {
    own->DrawFrame(target, &rect, imageIndex, 0, 1);
    return true;
  }
  OVImageListService* list = ovlists::GetSharedImageList();
  HDC dc = canvas->GetDC();
  if (list != nullptr && dc != nullptr) {
    list->Draw(dc, imageIndex, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, 255);
  }
  return true;
}

bool OVListView::DrawItem(const OVListPaintContext& context, OVListItem* item, OVCanvas* canvas) {
  if (item == nullptr) return false;
  if (HasItemWidgets()) {
    if (OVItemWidget* widget = GetItemWidget(item)) {
      // A row with a widget is painted by the widget in pass 1 alone. The other passes still
      // return true without drawing, so the row's own painting never shows beneath it.
      if (context.pass == 1) {
        widget->SetActive(false);
        const RECT rect = widget->GetRect();
        const POINT cursor = context.clientCursor;
        // The right and bottom edges lie outside: for a widget from 10 to 30, x = 29 hovers and x
        // = 30 does not.
        const bool hover = context.mouseOver && cursor.x >= rect.left && cursor.x < rect.right &&
                           cursor.y >= rect.top && cursor.y < rect.bottom;
        widget->Paint(canvas, IsItemSelectedForPaint(item), hover, context.disabled);
      }
      return true;
    }
  }
  return item->Paint(context, canvas);
}

bool OVListView::KeepsButtonSpace() { return false; }
bool OVListView::ReservesImageCell() { return false; }
bool OVListView::ShowsTopLevelButtons() { return true; }

// ---- Events ----

void OVListView::UpdateVisualState(int x, int y) {
  // The layout is brought up to date first, as the scroll step and the position read below depend
  // on it.
  UpdateLayout(false);
  if (IsSmoothScrolling()) {
    // While the flag is set, AdjustInvalidRect empties the rectangles it is given, so it must be
    // cleared straight after the step or later repaints would be lost.
    stepping_ = true;
    StepSmoothScroll();
    stepping_ = false;
  }
  OVPoint shown;
  GetScrollPos(&shown.x, &shown.y);
  // Widgets are placed again only when the position has really changed. The new position is stored
  // before the calls, so a nested pass through here does not see the same change twice.
  if (shown.x != lastScroll_.x || shown.y != lastScroll_.y) {
    lastScroll_ = shown;
    UpdateItemWidgets();
    OnScrollPositionChanged(true);
  }
  OVControlWnd::UpdateVisualState(x, y);
}

void OVListView::OnLayout(OVRect* layout) {
  OVControlWnd::OnLayout(layout);
  OVListUpdateBlock block(this);
  MarkDirty(kOVChangeColumns);
}

int OVListView::GetCursorAt(int x, int y) {
  if (HasItemWidgets()) {
    if (OVItemWidget* widget = GetItemWidget(ItemFromPoint(x, y, 0, false))) {
      // A widget that answers 0 leaves the choice to the base class.
      if (int cursor = widget->GetCursor(x, y)) return cursor;
    }
  }
  return OVControlWnd::GetCursorAt(x, y);
}

// ---- The list model ----

bool OVListView::ApplyUpdate() {
  // A layout repaints when it is done (OnLayoutDone).
  if (!UpdateLayout(false)) Invalidate(false, nullptr, false);
  return OVScrollListModel::ApplyUpdate();
}

OVWnd* OVListView::GetOwnerWindow() { return this; }

bool OVListView::RemoveAllItems() {
  // The widgets go first, while the items they are mapped to still exist.
  DropAllWidgets();
  return OVScrollListModel::RemoveAllItems();
}

bool OVListView::OnItemRemoved(OVListItem* item) {
  // The widget outlives its row as a spare; the mapping must not keep the dead item.
  const int index = FindWidget(item);
  if (index >= 0) UnmapWidget(index);
  return OVScrollListModel::OnItemRemoved(item);
}

OVFont* OVListView::GetItemFont() {
  return font_.Get() != nullptr ? font_.Get() : ovui::GetTextMeasurer()->GetDefaultFont();
}

OVFont* OVListView::GetTopLevelFont() {
  // At 100 percent for both height and weight no separate font is needed, and null says so.
  // Otherwise the scaled font is made on first use and kept until MakeFont releases it, so it
  // follows a change of the base font.
  if (topLevelHeightPercent_ == 100 && topLevelWeightPercent_ == 100) return nullptr;
  if (topLevelFont_.Get() == nullptr) {
    OVFontSpec spec = fontSpec_;
    spec.ScaleHeight(topLevelHeightPercent_);
    spec.ScaleWeight(topLevelWeightPercent_);
    LOGFONTW description;
    spec.ToLogFont(description);
    topLevelFont_.Set(ovui::GetTextMeasurer()->CreateFontFromLogFont(&description), true);
  }
  return topLevelFont_.Get();
}

int OVListView::GetItemHeight() { return itemHeight_; }

int OVListView::GetAverageCharWidth() { return averageCharWidth_; }

bool OVListView::OnLayoutDone() {
  // The other half of ApplyUpdate: when that call started a layout it left the repaint to this
  // one.
  Invalidate(false, nullptr, false);
  return OVScrollListModel::OnLayoutDone();
}

void OVListView::OnScrollStarted() {
  OVWndRef host = GetHost(false);
  HWND window = host.IsSet() ? host.Get()->GetHwnd() : nullptr;
  // Each scroll gets a new worker, which OnScrolled destroys. Without a host window the worker
  // exists but is never configured.
  worker_ = std::make_unique<OVSmoothScrollWorker>();
  // The host's window is the one invalidated, hence the rectangle in host coordinates. The true
  // makes the worker hold each next frame until the paint is signalled, so frames do not pile up
  // faster than they are drawn.
  if (window != nullptr) worker_->Configure(60.0f, window, nullptr, true, GetRectInHost());
}

void OVListView::OnScrolled() { worker_.reset(); }

// ---- Font and images ----

bool OVListView::MakeFont(const OVFontSpec& spec) {
  LOGFONTW description;
  spec.ToLogFont(description);
  // The font is created before any member changes, so a failure leaves the old font, description
  // and metrics together.
  OVFont* font = ovui::GetTextMeasurer()->CreateFontFromLogFont(&description);
  if (font == nullptr) return false;
  // The window gets the new font before font_ lets go of the old one; the other way round it could
  // be left with a released font. The top-level font is dropped as well, since it was scaled from
  // the old description.
  SetFontObject(font, false, false);
  font_.Set(font, true);
  topLevelFont_.Release();
  fontSpec_ = spec;
  itemHeight_ = font->GetHeight();
  averageCharWidth_ = font->GetAverageCharWidth();
  return true;
}

// Only the font's description is used: the view makes a font of its own from it. Null, or a font
// that gives no description, means the measurer's default description, read before makeDefault can
// change it.
bool OVListView::SetFont(OVFont* font, bool makeDefault) {
  OVFontSpec spec;
  LOGFONTW description{};
  if (font != nullptr && font->GetSpec(&description)) {
    spec.Set(description);
  } else {
    spec = DefaultFontSpec();
  }
  if (makeDefault) ovui::GetTextMeasurer()->SetDefaultFont(font);
  OVListUpdateBlock block(this);
  const bool made = MakeFont(spec);
  if (made) MarkDirty(kOVChangeSizes);
  // When no font could be made nothing has changed, so the block is told not to apply an update.
  block.SetApply(made);
  return made;
}

void OVListView::SetImageList(OVPicture* imageList, bool owned) {
  // An owned list, or null to clear it, is taken as it is. A list the caller keeps is copied
  // below, so the view does not depend on its lifetime; if the copy cannot be created, the current
  // list stays.
  if (imageList == nullptr || owned) {
    imageList_.Set(imageList, owned);
    return;
  }
  OVPicture* copy = ovui::CreateImage();
  if (copy == nullptr) return;
  copy->CopyFrom(imageList);
  const SIZE cell = imageList->GetFrameSize();
  copy->SetFrameSize(cell.cx, cell.cy, nullptr);
  imageList_.Set(copy, true);
}

// ---- Painting helpers ----

bool OVListView::IsItemSelectedForPaint(OVListItem* item) {
  if (item == nullptr) return false;
  OVListItem* focus = UsesFocusItem() ? GetFocusItem() : nullptr;
  // An unselected focus item is the only row painted as selected, even if others carry the flag.
  // Once the focus item is selected itself, all the flagged rows are painted so.
  if (focus != nullptr) return item == focus || (focus->HasFlag(kOVItemSelected) && item->HasFlag(kOVItemSelected));
  return item->HasFlag(kOVItemSelected);
}

bool OVListView::IsFocused() { return HasFocus(false); }

// The rows are only marked in the loop, and a single Update follows, so many selected rows cost
// one repaint.
void OVListView::InvalidateSelectedItems(bool updateNow) {
  OVTypedArray<OVListItem*> items;
  GetSelectedItems(items);
  for (int i = 0; i < items.GetCount(); ++i) InvalidateItem(items[i], false, -1);
  if (updateNow) Update();
}

void OVListView::InvalidateItem(OVListItem* item, bool updateNow, int column) {
  if (item == nullptr) return;
  RECT rect = GetItemRect(item, true);
  // A row in the first layout column is widened to the viewport's left edge, so the space before
  // its own rectangle is repainted too; group rows are left as they are.
  if (item->GetLayoutColumn() == 0 && !item->IsGroup()) rect.left = GetViewportRect(false).left;
  if (column != -1) ClipRectToColumn(rect, column);
  // If the rectangle reaches into the next row, that row may adjust it before it is invalidated.
  if (OVListItem* next = GetNextItem(item, false, true, 0)) {
    RECT nextRect = GetItemRect(next, true);
    RECT overlap;
    if (IntersectRectangles(&overlap, &rect, &nextRect)) next->AdjustNeighbourRect(rect);
  }
  // Clipping to a column or the neighbour's adjustment can leave nothing to repaint; the return
  // then skips Update too, even with updateNow set.
  if (ovui::IsRectEmptyOrInverted(rect)) return;
  Invalidate(false, &rect, false);
  if (updateNow) Update();
}
