#include "ui/lists/report/OVReportCtrlFind.h"

OVReportCtrlFind::OVReportCtrlFind(OVSkinService* skin) : OVReportCtrl(skin) {}

OVReportCtrlFind::~OVReportCtrlFind() = default;
