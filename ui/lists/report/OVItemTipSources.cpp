// The tip sources of the report control's tooltip layer.

#include "ui/lists/report/OVItemTipSources.h"

#include <cstdint>

#include "ui/lists/report/OVReportCtrlTips.h"

namespace {

// The key's two halves of an item address: a 64-bit address does not fit one value.
void PutItem(OVTipKey& key, OVListItem* item) {
  const uint64_t address = reinterpret_cast<uintptr_t>(item);
  key.values[0] = static_cast<int32_t>(static_cast<uint32_t>(address));
  key.values[3] = static_cast<int32_t>(static_cast<uint32_t>(address >> 32));
}

OVListItem* GetItem(const OVTipKey& key) {
  const uint64_t address =
      (static_cast<uint64_t>(static_cast<uint32_t>(key.values[3])) << 32) | static_cast<uint32_t>(key.values[0]);
  return reinterpret_cast<OVListItem*>(static_cast<uintptr_t>(address));
}

}  // namespace

OVItemTipSource::OVItemTipSource(OVReportCtrlTips* control) : control_(control) {
  tooltip_.SetOwner(OVWndRef(control));
}

OVItemTipSource::~OVItemTipSource() = default;

OVTipKey OVItemTipSource::GetTipKey(OVTipKey* key, const OVPoint& cursor) {
  OVTipKey result;
  OVPoint point = cursor;
  control_->ScreenToClient(point);
  // The layers above answer the column under the point (the header layer's cells), so
  // that a cut-off cell in any column shows its own text.
  int column = -1;
  OVListItem* item = control_->ItemFromPoint(point.x, point.y, &column, false);
  PutItem(result, item);
  result.values[1] = item != nullptr ? column : -1;
  result.values[2] = -1;
  if (key != nullptr) *key = result;
  return result;
}

bool OVItemTipSource::FetchTip(const OVTipKey&, OVString&, OVOwnedRef<OVPicture>&) { return true; }

OVListItem* OVItemTipSource::ItemOf(const OVTipKey& key) const {
  OVListItem* item = GetItem(key);
  // A key may outlive its item: only an item still in the list counts.
  if (item == nullptr || !control_->ContainsItem(item)) return nullptr;
  return item;
}

RECT OVItemTipSource::GetHotRect(RECT* rect, const OVTipKey& key, const OVPoint& cursor) {
  RECT result{cursor.x - 5, cursor.y - 10, cursor.x + 5, cursor.y + 20};
  if (OVListItem* item = ItemOf(key)) {
    const RECT row = control_->GetItemRect(item, true);
    const RECT viewport = control_->GetViewportRect(false);
    if (row.right - row.left < viewport.right - viewport.left) {
      RECT screen = control_->GetItemScreenRect(item);
      const RECT bounds = control_->GetWindowRect();
      if (::IntersectRect(&screen, &screen, &bounds)) result = screen;
    }
  }
  if (rect != nullptr) *rect = result;
  return result;
}

bool OVItemTextTip::GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>&, bool* fetchLater) {
  if (fetchLater != nullptr) *fetchLater = false;
  if (!control_->OnItemTooltip(key)) return false;
  return control_->GetItemTooltipText(key, text) && !text.IsEmpty();
}

int OVItemTextTip::GetDelay(const OVTipKey&) {
  OVPoint cursor = OVPoint::CursorPos();
  control_->ScreenToClient(cursor);
  return control_->GetTooltipIdAt(POINT{cursor.x, cursor.y});
}

void OVItemTextTip::AdjustRect(const OVTipKey&, RECT&) {}

bool OVTruncatedTextTip::GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>&, bool* fetchLater) {
  if (fetchLater != nullptr) *fetchLater = false;
  OVListItem* item = ItemOf(key);
  if (item == nullptr || !control_->IsItemTextTruncated(item, ColumnOf(key), nullptr)) return false;
  item->GetText(text, ColumnOf(key) < 0 ? 0 : ColumnOf(key));
  return !text.IsEmpty();
}

int OVTruncatedTextTip::GetDelay(const OVTipKey&) { return kDelayMs; }

void OVTruncatedTextTip::AdjustRect(const OVTipKey& key, RECT& windowRect) {
  OVListItem* item = ItemOf(key);
  RECT textBox{0, 0, 0, 0};
  if (item == nullptr || !control_->IsItemTextTruncated(item, ColumnOf(key), &textBox)) return;
  // The tip's text lands on the cell's: its padding lies around the text box.
  const SIZE padding = tooltip_.GetPadding();
  ::OffsetRect(&windowRect, textBox.left - padding.cx - windowRect.left, textBox.top - padding.cy - windowRect.top);
}
