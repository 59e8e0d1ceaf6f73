#pragma once
// OVReportCtrlTips: the report control's tooltip layer. It owns two tip sources, each
// with its own tooltip window: the item tips a derived list gives (GetItemTooltipText,
// for example a download row's status), and the whole text of a cell whose text is cut
// off. Both hide while the control is busy, editing, dragging a lasso or showing an
// item menu, and when the list's layout or content changes.
//
// Files: OVReportCtrlTips.cpp (the layer), OVItemTipSources.cpp (the sources).
//
// Threading: the UI thread; the tooltip windows belong to the control's thread.

#include <windows.h>

#include <memory>

#include "core/OVString.h"
#include "ui/framework/tooltips/OVTipSource.h"
#include "ui/lists/report/OVItemTipSources.h"
#include "ui/lists/report/OVReportCtrl.h"

class OVReportCtrlTips : public OVReportCtrl {
 public:
  explicit OVReportCtrlTips(OVSkinService* skin = nullptr);
  ~OVReportCtrlTips() override;

  // ---- Overrides of the report control ----
  // The report control's, then both tip sources on.
  void Initialize() override;
  // Both sources go, then the report control's tear-down.
  void KillAllTimers() override;

  // ---- Operations appended, in slot order ----
  // The text box of item (layout rectangles) is at least 1 px wide and narrower than
  // the item's whole text; rect (when given) receives the text box on the screen. The
  // column is the rich layer's (cells); this layer answers for the row.
  virtual bool IsItemTextTruncated(OVListItem* item, int column, RECT* screenRect);
  // The item tip's text for a key; false (no tip) here.
  virtual bool GetItemTooltipText(const OVTipKey& key, OVString& text);
  // Whether the item tip of a key is wanted; false here.
  virtual bool OnItemTooltip(const OVTipKey& key);
  // The item tip's delay at a point (client coordinates); -1 (the tooltip's) here.
  virtual int GetTooltipIdAt(const POINT& point);

  // ---- Interfaces ----
  // On: the item tip source is made when missing; off: it goes. True.
  bool EnableTextTips(bool on);
  // The same for the truncated-text source.
  bool EnableCellTips(bool on);
  // The item tip hides. True.
  bool HideItemTip();
  OVItemTextTip* GetItemTextTip() const { return itemTip_.get(); }
  OVTruncatedTextTip* GetTruncatedTextTip() const { return truncatedTip_.get(); }

  // ---- Event operations ----
  // Each source's tip hides while editing, busy, an item menu is open or a lasso runs,
  // and follows the cursor otherwise; then the report control's hot tracking.
  void TrackMouse(int x, int y) override;

  // ---- Overrides of the list model ----
  // A change that moves rows under the cursor (a scroll; rows inserted, removed, sorted,
  // expanded or collapsed) resets both sources' tips; then the model's.
  void MarkDirty(uint32_t flags) override;

 private:
  std::unique_ptr<OVItemTextTip> itemTip_;
  std::unique_ptr<OVTruncatedTextTip> truncatedTip_;
};
