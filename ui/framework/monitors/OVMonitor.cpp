// OVMonitor: the snapshot of the monitors, selection and placement next to an anchor.

#include "ui/framework/monitors/OVMonitor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "system/diagnostics/OVTraceScope.h"

namespace ovui {
namespace {

// Keeps a list of monitor handles with one selected, and fits windows next to an anchor on that
// monitor. Refresh fills the list through a replaceable system object, the selection methods move
// an index into it, and the placement methods read the selected monitor's rectangle and pass it to
// two static steps, one horizontal and one vertical. The handles stay as they were until the next
// Refresh, but rectangles are read anew for each placement. Selection therefore has to come before
// placement.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  reinterpret_cast<OVTypedArray<HMONITOR>*>(data)->Add(monitor);
  return TRUE;
}

// Adds nothing, since the base class already makes the real calls. It exists because the base
// destructor is protected, so a global object of the base type itself could not be destroyed.
class RealMonitorSystem final : public OVMonitorSystem {};

RealMonitorSystem g_realSystem;
// Null means the real system. The pointer is not owned, so a replacement must stay alive until it
// is taken out again.
OVMonitorSystem* g_system = nullptr;

}  // namespace

void OVMonitorSystem::EnumerateMonitors(OVTypedArray<HMONITOR>& monitors) {
  ::EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
}

bool OVMonitorSystem::GetMonitorInfo(HMONITOR monitor, MONITORINFOEXW* info) {
  return ::GetMonitorInfoW(monitor, info) != FALSE;
}

HMONITOR OVMonitorSystem::MonitorFromPoint(POINT point, DWORD flags) {
  return ::MonitorFromPoint(point, flags);
}

HMONITOR OVMonitorSystem::MonitorFromRect(const RECT& rect, DWORD flags) {
  return ::MonitorFromRect(&rect, flags);
}

bool OVMonitorSystem::EnumDisplaySettings(const wchar_t* device, DWORD modeNumber, DEVMODEW* mode,
                                          DWORD flags) {
  return ::EnumDisplaySettingsExW(device, modeNumber, mode, flags) != FALSE;
}

// Returns Windows' own result code, in which success is 0, so it cannot be tested like the bool
// calls above.
LONG OVMonitorSystem::ChangeDisplaySettings(const wchar_t* device, DEVMODEW* mode, DWORD flags) {
  return ::ChangeDisplaySettingsExW(device, mode, nullptr, flags, nullptr);
}

void SetMonitorSystem(OVMonitorSystem* system) { g_system = system; }

OVMonitorSystem& GetMonitorSystem() { return g_system != nullptr ? *g_system : g_realSystem; }

}  // namespace ovui

OVMonitor::OVMonitor(int index) {
  Refresh();
  if (index != -1) Select(index);
}

// Leaves the selection at 0, which is the primary monitor whenever one was found.
void OVMonitor::Refresh() {
  selected_ = 0;
  monitors_.RemoveAll();
  OVTypedArray<HMONITOR> found;
  ovui::GetMonitorSystem().EnumerateMonitors(found);
  for (int i = 0; i < found.GetCount(); ++i) {
    MONITORINFOEXW info;
    if (!GetMonitorInfo(found[i], &info)) continue;
    if ((info.dwFlags & MONITORINFOF_PRIMARY) != 0) {
      // Inserting at the front shifts the earlier entries without reordering them: B, C, primary
      // becomes primary, B, C.
      monitors_.InsertAt(0, found[i]);
    } else {
      monitors_.Add(found[i]);
    }
  }
}

bool OVMonitor::Select(int index) {
  if (index < 0 || index >= monitors_.GetCount()) return false;
  selected_ = index;
  return true;
}

// Windows picks the monitor and the snapshot is only searched for its handle, so the flags decide
// what a point off all monitors yields.
bool OVMonitor::SelectFromPoint(int x, int y, DWORD flags) {
  HMONITOR monitor = ovui::GetMonitorSystem().MonitorFromPoint(POINT{x, y}, flags);
  for (int i = 0; i < monitors_.GetCount(); ++i) {
    if (monitors_[i] == monitor) return Select(i);
  }
  return false;
}

bool OVMonitor::SelectFromRect(const RECT& rect, DWORD flags) {
  HMONITOR monitor = ovui::GetMonitorSystem().MonitorFromRect(rect, flags);
  for (int i = 0; i < monitors_.GetCount(); ++i) {
    if (monitors_[i] == monitor) return Select(i);
  }
  return false;
}

bool OVMonitor::SelectByHandle(HMONITOR monitor) {
  // Searching from the end makes the last of several equal handles win.
  for (int i = monitors_.GetCount() - 1; i >= 0; --i) {
    if (monitors_[i] == monitor) return Select(i);
  }
  return false;
}

HMONITOR OVMonitor::GetSelectedHandle() const {
  // The check matters for an empty snapshot too: the index is 0 there, but no entry exists.
  return selected_ >= 0 && selected_ < monitors_.GetCount() ? monitors_[selected_] : nullptr;
}

bool OVMonitor::GetSelectedInfo(MONITORINFOEXW* info) const {
  return GetMonitorInfo(GetSelectedHandle(), info);
}

RECT OVMonitor::GetRect(bool workArea) const {
  MONITORINFOEXW info;
  if (!GetSelectedInfo(&info)) return RECT{0, 0, 0, 0};
  return workArea ? info.rcWork : info.rcMonitor;
}

RECT OVMonitor::FitWindowRect(const RECT& anchor, int width, int height, bool area) {
  // The result is ignored on purpose of the flow: if the nearest monitor is not in the snapshot,
  // the earlier selection stays and supplies the bounds.
  SelectFromPoint(anchor.left, anchor.top, MONITOR_DEFAULTTONEAREST);
  int y = 0;
  int x = 0;
  int direction = 1;
  const RECT bounds = GetRect(area);
  // On a 1080-high monitor, a height of 300 under an anchor at 900..930 passes the limit of 540
  // but finds only 150 below. It opens above, at 900 - 300 = 600. The height and width parameters
  // are changed in place, so the result is built after both steps.
  ClampSizeInArea(bounds, anchor.top, anchor.bottom, y, height, 0, 0, 50, true, true, true);
  ClampSpanInArea(bounds, anchor.left, anchor.right, x, width, direction);
  return RECT{x, y, x + width, y + height};
}

void OVMonitor::ClampSpanToMonitor(int anchorLeft, int anchorRight, int& position, int& size,
                                   int& direction) const {
  ClampSpanInArea(GetRect(false), anchorLeft, anchorRight, position, size, direction);
}

void OVMonitor::ClampSizeToMonitor(int anchorTop, int anchorBottom, int& position, int& size,
                                   int maximum, int margin, int percent, bool allowFlip,
                                   bool shift) const {
  ClampSizeInArea(GetRect(false), anchorTop, anchorBottom, position, size, maximum, margin, percent, allowFlip,
                  shift, true);
}

void OVMonitor::ClampSpanToWorkArea(const RECT& anchor, int extent, int& position, int& granted,
                                    int& direction) const {
  granted = extent;
  ClampSpanInArea(GetRect(true), anchor.left, anchor.right, position, granted, direction);
}

void OVMonitor::ClampSizeToWorkArea(const RECT& anchor, int size, int& position, int& granted, int placement,
                                    int offset, int percent, bool shift, bool mayShrink) const {
  // The step reads the wanted size from the same variable it writes, so granted has to be filled
  // first.
  granted = size;
  ClampSizeInArea(GetRect(true), anchor.top, anchor.bottom, position, granted, 0, offset, percent, placement == -1,
                  shift, mayShrink);
}

void OVMonitor::ClampSpanInArea(const RECT& area, int anchorLeft, int anchorRight, int& position, int& size,
                                int& direction) {
  // Cutting the size first guarantees that moving the window back from the right edge cannot push
  // it past the left one.
  size = std::min(size, static_cast<int>(area.right - area.left));
  int roomRight = area.right - anchorLeft;
  int roomLeft = anchorRight - area.left;
  // A negative direction alone does not flip; there must also be more room on the left. In an area
  // 0..1000 with an anchor at 800..900 and a size of 300, the room is 200 to the right and 900 to
  // the left, so the window spans 600..900.
  bool flip = (direction < 0 || anchorLeft + size > area.right) && roomLeft > roomRight;
  direction = flip ? -1 : 1;
  int start = flip ? anchorRight : anchorLeft;
  // An anchor may lie partly outside the area. The inner max keeps the upper limit from falling
  // below the lower one, which std::clamp does not allow.
  start = std::clamp(start, static_cast<int>(area.left), std::max<int>(area.left, area.right));
  if (flip) start -= size;
  position = start;
  if (position + size > area.right) position = area.right - size;
  position = std::max(position, static_cast<int>(area.left));
}

void OVMonitor::ClampSizeInArea(const RECT& area, int anchorTop, int anchorBottom, int& position, int& size,
                                int maximum, int margin, int percent, bool allowFlip, bool shift, bool mayShrink) {
  int limit = maximum > 0 ? maximum : INT_MAX;
  if (percent > 0) {
    // 64-bit so that a tall virtual monitor times a large percentage cannot overflow.
    long long share = static_cast<long long>(area.bottom - area.top) * percent / 100;
    // The smaller value is taken before narrowing, so the cast cannot overflow from a large share.
    limit = static_cast<int>(std::min<long long>(limit, share));
  }
  size = std::min(size, limit);
  int roomBelow = area.bottom - anchorBottom;
  int overflow = std::max(0, size - roomBelow);
  // The room above is counted from the anchor's bottom edge, so it includes the anchor's own
  // height. Equal room keeps the window below.
  bool flip = allowFlip && overflow > 0 && anchorBottom - area.top > roomBelow;
  if (flip) {
    position = std::max(static_cast<int>(area.top), anchorTop - size + margin);
    // With an area of 0..1000, an anchor at 600..620 and a size of 700, the position is held at 0.
    // Without shift the size is cut to 600 and ends at the anchor; with shift it stays 700 and
    // covers it.
    if (mayShrink) size = std::min(size, shift ? static_cast<int>(area.bottom) - position : anchorTop - position);
  } else {
    // With the area ending at 1000, an anchor bottom at 800 and a size of 300, shift slides the
    // window up by the overflow of 100 to 700 at full size. Without shift it stays at 800 and is
    // cut to 200.
    position = std::max(static_cast<int>(area.top), anchorBottom - (shift ? overflow : 0) - margin);
    if (mayShrink) size = std::min(size, static_cast<int>(area.bottom) - position);
  }
}

bool OVMonitor::GetMonitorInfo(HMONITOR monitor, MONITORINFOEXW* info) {
  std::memset(info, 0, sizeof(*info));
  // Windows uses this size to tell the extended structure, with its device name, from the plain
  // one, and refuses the call if it is wrong.
  info->cbSize = sizeof(MONITORINFOEXW);
  if (ovui::GetMonitorSystem().GetMonitorInfo(monitor, info)) return true;
  // Read before logging, since later system calls can replace the error code.
  DWORD error = ::GetLastError();
  TraceLog(1, OVString(L"OVMonitor::GetMonitorInfo"),
           L"Failed to get monitor info for monitor %d (GetLastError() is %d)",
           OVFormatArg::Int64(static_cast<int64_t>(reinterpret_cast<intptr_t>(monitor))), error);
  return false;
}

int OVMonitor::IndexFromPoint(int x, int y) {
  OVMonitor monitors(-1);
  POINT point{x, y};
  for (int i = 0; i < monitors.GetCount(); ++i) {
    MONITORINFOEXW info;
    // PtInRect leaves out the right and bottom edges, so a point on the border of two adjoining
    // monitors matches just one.
    if (GetMonitorInfo(monitors.monitors_[i], &info) && ::PtInRect(&info.rcMonitor, point)) return i;
  }
  return -1;
}

bool OVMonitor::HasMonitorChanged(const RECT& rect, MONITORINFOEXW* stored, bool defaultAnswer) {
  HMONITOR monitor = ovui::GetMonitorSystem().MonitorFromRect(rect, MONITOR_DEFAULTTONEAREST);
  MONITORINFOEXW current;
  if (!GetMonitorInfo(monitor, &current)) return false;
  static const MONITORINFOEXW kZero{};
  bool changed = defaultAnswer;
  // The whole structure is compared with zeros, so callers must clear it before the first call to
  // get the default answer.
  if (std::memcmp(stored, &kZero, sizeof(kZero)) != 0) {
    // A changed work area alone, such as a moved taskbar, does not count as a change, though the
    // stored copy is still updated.
    changed = !::EqualRect(&stored->rcMonitor, &current.rcMonitor) ||
              std::wcsncmp(stored->szDevice, current.szDevice, CCHDEVICENAME) != 0;
  }
  *stored = current;
  return changed;
}

// Asks Windows directly, so a replaced monitor system has no effect here. The size is that of the
// box around all monitors, and parts of it may lie on none.
SIZE OVMonitor::GetVirtualScreenSize() {
  return SIZE{::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}
