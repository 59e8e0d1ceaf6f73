#include "ui/lists/report/OVReportCtrlLasso.h"

OVReportCtrlLasso::OVReportCtrlLasso(OVSkinService* skin) : OVReportCtrlEdit(skin) {}

OVReportCtrlLasso::~OVReportCtrlLasso() = default;
