#include "ui/lists/report/OVReportCtrlFind.h"

OVReportCtrlFind::OVReportCtrlFind(OVSkinService* skin) : OVReportCtrlTips(skin) {}

OVReportCtrlFind::~OVReportCtrlFind() = default;
