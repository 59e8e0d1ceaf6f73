#include "ui/lists/report/OVReportCtrlEdit.h"

OVReportCtrlEdit::OVReportCtrlEdit(OVSkinService* skin) : OVReportCtrlFind(skin) {}

OVReportCtrlEdit::~OVReportCtrlEdit() = default;

int OVReportCtrlEdit::GetColumnPosition(int) { return 0; }

int OVReportCtrlEdit::GetColumnAtPosition(int) { return 0; }

int OVReportCtrlEdit::GetColumnCount() { return 1; }

bool OVReportCtrlEdit::CanEditColumn(const OVTypedArray<OVListItem*>&, int) { return false; }

RECT OVReportCtrlEdit::GetEditRect(const OVTypedArray<OVListItem*>& items, int) {
  OVListRowRects rects;
  if (items.GetCount() == 0 || items[0] == nullptr || !items[0]->GetLayoutRects(this, &rects)) {
    return RECT{0, 0, 0, 0};
  }
  return WindowToContentRect(rects.text);
}
