#pragma once
// The tip sources of a report control's tooltip layer (OVReportCtrlTips): what the
// framework's tooltip asks when the cursor rests over a list. Both key the content by
// the item and column under the cursor, so a tip follows the rows; each has a tooltip
// window of its own.
//
// OVItemTextTip shows the texts the control gives (a derived list decides what a row's
// tip says); OVTruncatedTextTip shows the whole text of a cell whose text is cut off,
// laid exactly over the cut-off text.
//
// Keys: {item address, low half; column; -1; item address, high half}. The item is
// taken from a key only while it is still in the list.
//
// Threading: the control's (UI) thread.

#include <windows.h>

#include "ui/framework/tooltips/OVTipSource.h"
#include "ui/framework/tooltips/OVTooltipWnd.h"

class OVListItem;
class OVReportCtrlTips;

// What both sources share: the key at the cursor, the rectangle the tip keeps clear of,
// and the tooltip window.
class OVItemTipSource : public OVTipSource {
 public:
  explicit OVItemTipSource(OVReportCtrlTips* control);
  ~OVItemTipSource() override;
  OVItemTipSource(const OVItemTipSource&) = delete;
  OVItemTipSource& operator=(const OVItemTipSource&) = delete;

  // The item (and its column, -1 for none) under the cursor.
  OVTipKey GetTipKey(OVTipKey* key, const OVPoint& cursor) override;
  // Nothing is fetched in the background; true.
  bool FetchTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image) override;
  // The item's row on the screen, clipped to the control, for a row narrower than the
  // viewport; otherwise the box (x - 5, y - 10, x + 5, y + 20) around the cursor.
  RECT GetHotRect(RECT* rect, const OVTipKey& key, const OVPoint& cursor) override;
  bool WantsFrame() override { return true; }

  OVTooltipWnd& GetTooltip() { return tooltip_; }
  // The item of a key while it is still in the control's list; null otherwise.
  OVListItem* ItemOf(const OVTipKey& key) const;
  static int ColumnOf(const OVTipKey& key) { return key.values[1]; }

 protected:
  OVReportCtrlTips* control_;
  OVTooltipWnd tooltip_;
};

// The control's own tips: GetItemTooltipText, shown when OnItemTooltip wants it, after
// the delay GetTooltipIdAt gives (0 or less: the tooltip's).
class OVItemTextTip : public OVItemTipSource {
 public:
  using OVItemTipSource::OVItemTipSource;
  bool GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image, bool* fetchLater) override;
  int GetDelay(const OVTipKey& key) override;
  void AdjustRect(const OVTipKey& key, RECT& windowRect) override;
};

// Cut-off cell texts: the item's text for the column while IsItemTextTruncated holds,
// after 20 ms, placed so that its text covers the cell's text (the tooltip's padding
// of 6, 6 around the text box); no frame.
class OVTruncatedTextTip : public OVItemTipSource {
 public:
  static constexpr int kDelayMs = 20;

  using OVItemTipSource::OVItemTipSource;
  bool GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image, bool* fetchLater) override;
  int GetDelay(const OVTipKey& key) override;
  void AdjustRect(const OVTipKey& key, RECT& windowRect) override;
  bool WantsFrame() override { return false; }
};
