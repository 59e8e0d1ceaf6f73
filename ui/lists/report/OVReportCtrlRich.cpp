#include "ui/lists/report/OVReportCtrlRich.h"

OVReportCtrlRich::OVReportCtrlRich(OVSkinService* skin) : OVReportCtrlHeader(skin) {}

OVReportCtrlRich::~OVReportCtrlRich() = default;
