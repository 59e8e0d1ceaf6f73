#include "ui/lists/report/OVReportCtrlEdit.h"

OVReportCtrlEdit::OVReportCtrlEdit(OVSkinService* skin) : OVReportCtrlFind(skin) {}

OVReportCtrlEdit::~OVReportCtrlEdit() = default;
