#include "ui/lists/report/OVReportCtrlHeader.h"

OVReportCtrlHeader::OVReportCtrlHeader(OVSkinService* skin) : OVReportCtrlLasso(skin) {}

OVReportCtrlHeader::~OVReportCtrlHeader() = default;
