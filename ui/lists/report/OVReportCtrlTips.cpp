// The report control's tooltip layer.

#include "ui/lists/report/OVReportCtrlTips.h"

OVReportCtrlTips::OVReportCtrlTips(OVSkinService* skin) : OVReportCtrl(skin) {}

OVReportCtrlTips::~OVReportCtrlTips() {
  itemTip_.reset();
  truncatedTip_.reset();
}

void OVReportCtrlTips::Initialize() {
  OVReportCtrl::Initialize();
  EnableTextTips(true);
  EnableCellTips(true);
}

void OVReportCtrlTips::KillAllTimers() {
  itemTip_.reset();
  truncatedTip_.reset();
  OVReportCtrl::KillAllTimers();
}

bool OVReportCtrlTips::IsItemTextTruncated(OVListItem* item, int, RECT* screenRect) {
  if (item == nullptr) return false;
  OVListRowRects rects;
  if (!item->GetLayoutRects(this, &rects)) return false;
  const int width = rects.text.right - rects.text.left;
  if (width < 1 || width >= item->GetContentWidth(true, true)) return false;
  if (screenRect != nullptr) {
    // The text box moves with the row into screen coordinates.
    const RECT row = GetItemRect(item, true);
    const RECT screenRow = GetItemScreenRect(item);
    *screenRect = rects.text;
    ::OffsetRect(screenRect, screenRow.left - row.left, screenRow.top - row.top);
  }
  return true;
}

bool OVReportCtrlTips::GetItemTooltipText(const OVTipKey&, OVString&) { return false; }
bool OVReportCtrlTips::OnItemTooltip(const OVTipKey&) { return false; }
int OVReportCtrlTips::GetTooltipIdAt(const POINT&) { return -1; }

bool OVReportCtrlTips::EnableTextTips(bool on) {
  if (on && itemTip_ == nullptr) itemTip_ = std::make_unique<OVItemTextTip>(this);
  if (!on) itemTip_.reset();
  return true;
}

bool OVReportCtrlTips::EnableCellTips(bool on) {
  if (on && truncatedTip_ == nullptr) truncatedTip_ = std::make_unique<OVTruncatedTextTip>(this);
  if (!on) truncatedTip_.reset();
  return true;
}

bool OVReportCtrlTips::HideItemTip() {
  if (itemTip_ != nullptr) itemTip_->GetTooltip().Hide();
  return true;
}

void OVReportCtrlTips::TrackMouse(int x, int y) {
  const bool quiet = IsEditing() || IsBusy() || IsItemMenuOpen() || IsLassoActive();
  OVItemTipSource* sources[] = {itemTip_.get(), truncatedTip_.get()};
  for (OVItemTipSource* source : sources) {
    if (source == nullptr) continue;
    if (quiet) {
      source->GetTooltip().Hide();
    } else {
      source->GetTooltip().TrackCursor(source);
    }
  }
  OVReportCtrl::TrackMouse(x, y);
}

void OVReportCtrlTips::MarkDirty(uint32_t flags) {
  // A shown tip stays until the cursor leaves its spot, and the wheel or a worker's rows
  // move the rows without moving the cursor: a tip kept would name, and for a cut-off
  // text cover, a row no longer under it.
  constexpr uint32_t kRowsMoved =
      kOVChangeScrollX | kOVChangeScrollY | kOVChangeInserted | kOVChangeRemoved | kOVChangeOrder | kOVChangeExpanded;
  if ((flags & kRowsMoved) != 0) {
    OVItemTipSource* sources[] = {itemTip_.get(), truncatedTip_.get()};
    for (OVItemTipSource* source : sources) {
      if (source != nullptr) source->GetTooltip().Reset();
    }
  }
  OVReportCtrl::MarkDirty(flags);
}
