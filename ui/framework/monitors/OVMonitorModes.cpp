// OVMonitor: display modes; OVDwmApi: the Desktop Window Manager's functions.

#include <cstring>

#include "system/diagnostics/OVTraceScope.h"
#include "ui/framework/monitors/OVMonitor.h"

namespace {

// dmSize of the DEVMODEW the display-mode calls hand Windows.
constexpr WORD kDevModeSize = 220;
static_assert(sizeof(DEVMODEW) == kDevModeSize, "DEVMODEW has the size Windows expects");

// DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY.
constexpr DWORD kModeFields = 0x5C0000;
static_assert(kModeFields == (DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY),
              "the four fields a mode switch sets");

}  // namespace

// Gives 0.0 when the current mode cannot be read, so callers must not take 0 for a real rate.
double OVMonitor::GetRefreshRate() const {
  DEVMODEW mode;
  if (!GetCurrentMode(&mode)) return 0.0;
  return static_cast<double>(mode.dmDisplayFrequency);
}

// Fails before touching mode when the selected monitor's information cannot be read; the clearing
// comes only after that.
bool OVMonitor::EnumModes(DWORD modeNumber, DEVMODEW* mode, bool raw) const {
  MONITORINFOEXW info;
  if (!GetSelectedInfo(&info)) return false;
  // Windows reads dmSize to learn the structure's size, so it is set on entry, after the clearing
  // that would wipe it.
  std::memset(mode, 0, sizeof(*mode));
  mode->dmSize = kDevModeSize;
  return ovui::GetMonitorSystem().EnumDisplaySettings(info.szDevice, modeNumber, mode,
                                                       raw ? EDS_RAWMODE : 0);
}

bool OVMonitor::GetCurrentMode(DEVMODEW* mode) const { return EnumModes(ENUM_CURRENT_SETTINGS, mode, true); }

// The flag has the opposite sense to raw in EnumModes: true here passes 0, false passes
// EDS_RAWMODE. Taking the device name lets SetDisplayMode read the monitor's information once for
// its whole search.
bool OVMonitor::EnumDeviceModes(const wchar_t* device, DWORD modeNumber, DEVMODEW* mode,
                                bool onlyShownModes) {
  std::memset(mode, 0, sizeof(*mode));
  mode->dmSize = kDevModeSize;
  return ovui::GetMonitorSystem().EnumDisplaySettings(device, modeNumber, mode,
                                                       onlyShownModes ? 0 : EDS_RAWMODE);
}

bool OVMonitor::SetDisplayMode(int width, int height, int bitsPerPixel, int frequency,
                               bool restartComposition) {
  OVTraceScope scope(1, L"OVMonitor::SetDisplayMode");
  // With no readable current mode this becomes 0, and then only a mode listed with frequency 0 can
  // match.
  if (frequency == -1) frequency = static_cast<int>(GetRefreshRate());
  MONITORINFOEXW info;
  if (!GetSelectedInfo(&info)) {
    scope.SetResult(0);
    return false;
  }
  scope.LogManyW(L"Mode %dx%dx%dx%d for device %s", width, height, bitsPerPixel, frequency,
                 static_cast<const wchar_t*>(info.szDevice));
  DEVMODEW mode;
  DWORD tried = 0;
  // Mode numbers run from 0 until a call fails. Counting before the comparison leaves tried equal
  // to the number of modes read when none matches.
  while (EnumDeviceModes(info.szDevice, tried, &mode, false)) {
    ++tried;
    if (static_cast<int>(mode.dmPelsWidth) == width && static_cast<int>(mode.dmPelsHeight) == height &&
        static_cast<int>(mode.dmBitsPerPel) == bitsPerPixel &&
        static_cast<int>(mode.dmDisplayFrequency) == frequency) {
      // Replaces the fields the enumeration reported, so the switch takes just these four, plus
      // the position added in ChangeDisplaySettings.
      mode.dmFields = kModeFields;
      bool changed = ChangeDisplaySettings(mode, CDS_FULLSCREEN, restartComposition);
      scope.SetResult(changed ? 1 : 0);
      return changed;
    }
  }
  scope.LogW(L"Mode not found (%d total modes)", tried);
  scope.SetResult(0);
  return false;
}

bool OVMonitor::ChangeDisplaySettings(DEVMODEW& mode, DWORD flags, bool restartComposition) {
  // Without the monitor's device name the call would switch whatever display Windows
  // takes for an empty name; a selection that cannot be read switches nothing.
  MONITORINFOEXW info;
  if (!GetSelectedInfo(&info)) return false;
  // Changes the caller's mode: the monitor's top left corner goes with it, so that a display at
  // 1000,-100 keeps its place on the desktop.
  mode.dmFields |= DM_POSITION;
  mode.dmPosition.x = info.rcMonitor.left;
  mode.dmPosition.y = info.rcMonitor.top;
  LONG result = ovui::GetMonitorSystem().ChangeDisplaySettings(info.szDevice, &mode, flags);
  if (result == DISP_CHANGE_SUCCESSFUL) {
    if (restartComposition) {
      OVDwmApi dwm;
      // Off, then on; the other order would ask for composition to end up off. The results are not
      // looked at, so the mode switch still counts as done.
      if (dwm.IsCompositionEnabled() && dwm.enableComposition != nullptr) {
        dwm.enableComposition(0);
        dwm.enableComposition(1);
      }
    }
    return true;
  }
  // Read before the logging, whose own calls could replace the thread's last error.
  DWORD error = ::GetLastError();
  TraceLog(1, OVString(L"OVMonitor::ChangeDisplaySettings"),
           L"Failed to change display settings with error %d (GetLastError() is %d)", result, error);
  return false;
}

// Looks the functions up by name at run time. A pointer can be null, so callers test it before the
// call, as IsCompositionEnabled does.
OVDwmApi::OVDwmApi() : library_(L"dwmapi.dll") {
  auto lookUp = [this](const char* name) { return library_.GetProcAddress(name); };
  isCompositionEnabled = reinterpret_cast<decltype(isCompositionEnabled)>(
      reinterpret_cast<void*>(lookUp("DwmIsCompositionEnabled")));
  enableComposition =
      reinterpret_cast<decltype(enableComposition)>(reinterpret_cast<void*>(lookUp("DwmEnableComposition")));
  setWindowAttribute =
      reinterpret_cast<decltype(setWindowAttribute)>(reinterpret_cast<void*>(lookUp("DwmSetWindowAttribute")));
  modifyPreviousDxFrameDuration = lookUp("DwmModifyPreviousDxFrameDuration");
  enableBlurBehindWindow = lookUp("DwmEnableBlurBehindWindow");
  extendFrameIntoClientArea = lookUp("DwmExtendFrameIntoClientArea");
  flush = reinterpret_cast<decltype(flush)>(reinterpret_cast<void*>(lookUp("DwmFlush")));
  setPresentParameters = lookUp("DwmSetPresentParameters");
  setDxFrameDuration = lookUp("DwmSetDxFrameDuration");
}

// False also stands for a missing function or a failed call, not only for composition that is off.
bool OVDwmApi::IsCompositionEnabled() const {
  if (isCompositionEnabled == nullptr) return false;
  BOOL enabled = FALSE;
  return SUCCEEDED(isCompositionEnabled(&enabled)) && enabled != FALSE;
}
