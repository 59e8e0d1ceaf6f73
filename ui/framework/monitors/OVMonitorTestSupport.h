/*
 * Stands in for the system behind ovui::GetMonitorSystem: construction installs the object and
 * destruction passes null to ovui::SetMonitorSystem. An OVMonitor should therefore be used while
 * it lives. Queries are answered from the public vectors, which a test may change between calls,
 * and a handle is turned back into an index on each information query. The mode functions write
 * down what they were given before they answer, so a test can check the device, the flags and the
 * mode afterwards. Since the former system is not restored, two of these must not overlap.
 */
#pragma once
// Scripted monitors for tests of what places windows on the screen: OVMonitor and every
// caller of it (popups, drop-down lists, tooltips) see the monitors a test gives while
// one of these lives.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <string>
#include <vector>

#include "ui/framework/monitors/OVMonitor.h"

namespace ovuitest {

struct FakeMonitor {
  RECT rect;
  RECT work;
  bool primary;
  const wchar_t* device;
  // False keeps the handle in the enumeration but makes GetMonitorInfo fail for it.
  bool readable = true;
};

// Monitors given by the test; handles are 0x100 + index. Modes are those of every
// device alike; mode switches are recorded, never made.
class ScriptedMonitors final : public ovui::OVMonitorSystem {
 public:
  explicit ScriptedMonitors(std::vector<FakeMonitor> monitors) : monitors(std::move(monitors)) {
    ovui::SetMonitorSystem(this);
  }
  ~ScriptedMonitors() { ovui::SetMonitorSystem(nullptr); }

  static HMONITOR Handle(int index) { return reinterpret_cast<HMONITOR>(static_cast<intptr_t>(0x100 + index)); }
  // Undoes Handle: 0x102 gives 2, while null comes to -256, fails the range check and gives -1.
  int IndexOf(HMONITOR monitor) const {
    intptr_t index = reinterpret_cast<intptr_t>(monitor) - 0x100;
    return index >= 0 && index < static_cast<intptr_t>(monitors.size()) ? static_cast<int>(index) : -1;
  }

  void EnumerateMonitors(OVTypedArray<HMONITOR>& out) override {
    for (size_t i = 0; i < enumerated; ++i) out.Add(Handle(static_cast<int>(i)));
  }
  bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEXW* info) override {
    int index = IndexOf(monitor);
    if (index < 0 || !monitors[index].readable) {
      ::SetLastError(ERROR_INVALID_MONITOR_HANDLE);
      return false;
    }
    info->rcMonitor = monitors[index].rect;
    info->rcWork = monitors[index].work;
    info->dwFlags = monitors[index].primary ? MONITORINFOF_PRIMARY : 0;
    wcsncpy_s(info->szDevice, monitors[index].device, _TRUNCATE);
    return true;
  }
  HMONITOR MonitorFromPoint(POINT point, DWORD flags) override {
    // IntersectRect finds nothing in an empty rectangle, so the point becomes one pixel: 999,699
    // still lies on a 1000x700 monitor at 0,0, but 1000,0 does not.
    return MonitorFromRect(RECT{point.x, point.y, point.x + 1, point.y + 1}, flags);
  }
  // The monitor with the largest overlap, else the nearest one (by the distance between
  // the rectangles), as Windows chooses.
  HMONITOR MonitorFromRect(const RECT& rect, DWORD flags) override {
    int best = -1;
    long long bestArea = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
      RECT overlap;
      if (!::IntersectRect(&overlap, &rect, &monitors[i].rect)) continue;
      long long area = static_cast<long long>(overlap.right - overlap.left) * (overlap.bottom - overlap.top);
      // A tie keeps the monitor with the lower index.
      if (area > bestArea) {
        bestArea = area;
        best = static_cast<int>(i);
      }
    }
    if (best >= 0) return Handle(best);
    if (flags != MONITOR_DEFAULTTONEAREST) return nullptr;
    long long bestDistance = -1;
    for (size_t i = 0; i < monitors.size(); ++i) {
      const RECT& m = monitors[i].rect;
      // Right and bottom edges are exclusive, hence the 1: from the point 500,800 to a 1000x700
      // monitor at 0,0, dy is 800 - 700 + 1 = 101 and dx is 0.
      long long dx = std::max<long long>({0, m.left - rect.right + 1, rect.left - m.right + 1});
      long long dy = std::max<long long>({0, m.top - rect.bottom + 1, rect.top - m.bottom + 1});
      long long distance = dx * dx + dy * dy;
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    return best >= 0 ? Handle(best) : nullptr;
  }
  bool EnumDisplaySettings(const wchar_t* device, DWORD modeNumber, DEVMODEW* mode, DWORD flags) override {
    enumDevices.push_back(device != nullptr ? device : L"(null)");
    enumFlags.push_back(flags);
    // Catches a caller that forgot dmSize; the device and flags are recorded even so.
    if (mode->dmSize != sizeof(DEVMODEW)) return false;
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
      *mode = modes.empty() ? DEVMODEW{} : modes.front();
      mode->dmSize = sizeof(DEVMODEW);
      return !modes.empty();
    }
    if (modeNumber >= modes.size()) return false;
    *mode = modes[modeNumber];
    mode->dmSize = sizeof(DEVMODEW);
    return true;
  }
  LONG ChangeDisplaySettings(const wchar_t* device, DEVMODEW* mode, DWORD flags) override {
    changedDevice = device;
    changedMode = *mode;
    changedFlags = flags;
    ++changes;
    return changeResult;
  }

  static DEVMODEW Mode(int width, int height, int bits, int frequency) {
    DEVMODEW mode{};
    mode.dmSize = sizeof(DEVMODEW);
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    mode.dmBitsPerPel = bits;
    mode.dmDisplayFrequency = frequency;
    // DM_DISPLAYFLAGS is extra: it shows whether a mode switch replaces dmFields or adds to it.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS;
    return mode;
  }

  std::vector<FakeMonitor> monitors;
  // Takes the member's size, so it must stay declared after monitors. A lower number models a
  // monitor that can be found by point but is not enumerated.
  size_t enumerated = monitors.size();
  std::vector<DEVMODEW> modes;
  std::vector<std::wstring> enumDevices;
  std::vector<DWORD> enumFlags;
  std::wstring changedDevice;
  DEVMODEW changedMode{};
  DWORD changedFlags = 0;
  int changes = 0;
  LONG changeResult = DISP_CHANGE_SUCCESSFUL;
};

}  // namespace ovuitest
