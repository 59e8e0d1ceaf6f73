#pragma once
// Helpers of the report-control tests: a top-level popup that hosts report controls on
// the screen (no activation, drawn on a plain background, light grey unless a test asks
// for another), for screenshots and for tests that need a real window.

#include <windows.h>
#include <commctrl.h>

#include "core/OVString.h"
#include "system/modules/OVModuleLoader.h"
#include "testing/OVTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovliststest {

// Once per process, for the benchmarks that set a list beside the system's list view:
// the built modules serve as the installation's, and the list view class is registered.
inline void UseBuiltModulesAndListViews() {
  static const bool done = [] {
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&controls);
    return true;
  }();
  (void)done;
}

class ReportHost : public OVDrawWnd {
 public:
  explicit ReportHost(COLORREF background = RGB(240, 242, 245)) : background_(background) {}
  bool CreatePopup(const RECT& rect) {
    if (!Create(WS_EX_TOPMOST | WS_EX_NOACTIVATE, ovuitest::TestClassName(L"ReportHost").c_str(), L"", WS_POPUP, rect,
                OVWndRef(), 0, nullptr, true, true)) {
      return false;
    }
    Show(SW_SHOWNOACTIVATE);
    return true;
  }
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    canvas->FillRect(rect, background_);
    PaintChildren(canvas, rect, OVPoint{cursorX, cursorY});
    return true;
  }

 private:
  COLORREF background_;
};

// The report controls' host, painted white.
class WhiteReportHost : public ReportHost {
 public:
  WhiteReportHost() : ReportHost(RGB(255, 255, 255)) {}
};

// The colour a test fills a canvas with before painting on it: a pixel still this colour
// was not painted.
constexpr COLORREF kUnpainted = RGB(255, 0, 255);

}  // namespace ovliststest
