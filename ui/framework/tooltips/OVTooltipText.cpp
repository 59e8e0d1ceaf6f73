// OVTooltipText: the tooltip's default source.

#include "ui/framework/tooltips/OVTipSource.h"

// Serves one fixed text as a tip source: the key carries the text's hash, so a changed text counts
// as new content, and GetTip answers at once.
OVTipKey OVTooltipText::GetTipKey(OVTipKey* key, const OVPoint&) {
  OVTipKey result;
  result.values[3] = static_cast<int32_t>(OVString::GetHash(text, false));
  if (key != nullptr) *key = result;
  return result;
}

bool OVTooltipText::GetTip(const OVTipKey&, OVString& out, OVOwnedRef<OVPicture>&, bool*) {
  out = text;
  return true;
}

bool OVTooltipText::FetchTip(const OVTipKey&, OVString&, OVOwnedRef<OVPicture>&) { return true; }

int OVTooltipText::GetDelay(const OVTipKey&) { return -1; }

void OVTooltipText::AdjustRect(const OVTipKey&, RECT& windowRect) {
  // Only both values at -1 mean no position. With (50, 60), a window at (300, 300) moves by (-256,
  // -246) to (44, 54).
  if (positionX == -1 && positionY == -1) return;
  ::OffsetRect(&windowRect, positionX - windowRect.left - 6, positionY - windowRect.top - 6);
}

RECT OVTooltipText::GetHotRect(RECT* rect, const OVTipKey&, const OVPoint& cursor) {
  RECT hot{cursor.x - 5, cursor.y - 10, cursor.x + 5, cursor.y + 20};
  if (rect != nullptr) *rect = hot;
  return hot;
}
