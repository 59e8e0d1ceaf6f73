// Where popups go: the owner a new popup gets, centring on it, keeping a rectangle on
// the monitors, and the placement saved under a popup's settings name.

#include <windows.h>

#include "system/process/OVProcessInfo.h"
#include "system/settings/OVSettings.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/popups/OVPopupWnd.h"
#include "ui/framework/windows/OVWindowUtilities.h"

using ovui::IsRectEmptyOrInverted;
using ovui::OffsetRectangle;
using ovui::RectCenter;
using ovui::RectHeight;
using ovui::RectWidth;

namespace {

// 0 for no window, which is never a real thread id, so a null handle matches no thread.
DWORD ThreadOf(HWND hwnd) { return hwnd != nullptr ? ::GetWindowThreadProcessId(hwnd, nullptr) : 0; }

bool IsMenuWindow(HWND hwnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  return ::lstrcmpiW(name, OVPopupWnd::kMenuClass) == 0;
}

// The placement record as Windows stores it: 44 bytes on every pointer size.
static_assert(sizeof(WINDOWPLACEMENT) == 44, "a saved placement is 44 bytes");

// At least 16 x 16 with its centre on a monitor.
bool IsOnAMonitor(const RECT& rect) {
  // Too small a rectangle is refused before its position is looked at.
  if (RectWidth(rect) < OVPopupWnd::kMinimumRestoredSize || RectHeight(rect) < OVPopupWnd::kMinimumRestoredSize) {
    return false;
  }
  OVPoint centre = RectCenter(rect);
  OVMonitor monitors;
  for (int i = 0; i < monitors.GetCount(); ++i) {
    monitors.Select(i);
    RECT area = monitors.GetRect(false);
    // Right and bottom edges are exclusive: on a monitor spanning 0 to 1920, a centre at 1919 is
    // inside and one at 1920 belongs to the neighbour.
    if (centre.x >= area.left && centre.x < area.right && centre.y >= area.top && centre.y < area.bottom) return true;
  }
  return false;
}

}  // namespace

// Tries in turn the candidate's host window, the thread's active window and a visible window found
// by search; the first hit is then raised to its top-level window. Without a hit the result is the
// desktop or an empty reference.
OVWndRef FindOwnerWindow(const OVWndRef& candidate, bool fallBackToDesktop, bool mainThreadMode) {
  DWORD thisThread = ::GetCurrentThreadId();
  HWND window = candidate.IsSet() ? candidate.Get()->GetHost(true).GetHwnd() : nullptr;
  // Outside main-thread mode a window of another thread is dropped, as owning across threads ties
  // the input queues of both together.
  if (window != nullptr && !mainThreadMode && ThreadOf(window) != thisThread) window = nullptr;
  if (window == nullptr) {
    DWORD thread = thisThread;
    if (mainThreadMode) {
      OVProcessInfo* process = GetProcessInfo(true);
      // If the main thread's id is not known, the current thread is asked instead.
      if (process != nullptr && process->GetMainThreadId() != 0) thread = process->GetMainThreadId();
    }
    GUITHREADINFO info{};
    // GetGUIThreadInfo fails unless the size is filled in.
    info.cbSize = sizeof(info);
    if (::GetGUIThreadInfo(thread, &info) && info.hwndActive != nullptr &&
        (mainThreadMode || ThreadOf(info.hwndActive) == thisThread)) {
      window = info.hwndActive;
    }
  }
  if (window == nullptr) {
    int flags = kFindThisProcess | kFindVisible | (mainThreadMode ? 0 : kFindThisThread);
    window = FindWindowByClassName(nullptr, nullptr, 1, OVWndRef(), flags, nullptr);
  }
  if (window != nullptr) {
    // A child window cannot own a popup, so the walk goes up to the first window without WS_CHILD.
    while ((::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0) {
      HWND parent = ::GetParent(window);
      if (parent == nullptr) break;
      window = parent;
    }
    // An open dialog over the window becomes the owner; an open popup menu never does.
    HWND popup = ::GetLastActivePopup(window);
    if (popup != nullptr && popup != window && !IsMenuWindow(popup)) window = popup;
    return OVWndRef(window, true);
  }
  return fallBackToDesktop ? OVWnd::GetDesktop() : OVWndRef();
}

RECT CenterRectOnOwner(int width, int height, DWORD threadId, const OVWndRef& owner, const OVWndRef& preferred) {
  HWND reference = preferred.IsSet() ? preferred.GetHwnd() : owner.GetHwnd();
  // The message goes only to a window of the given thread; sending it to another thread would
  // block until that thread answered.
  if (reference != nullptr && ThreadOf(reference) == threadId) {
    HWND named = reinterpret_cast<HWND>(::SendMessageW(reference, OVPopupWnd::kCentreOnMessage, 0, 0));
    // The window may name another one to centre on; a null or dead answer keeps the window itself.
    if (named != nullptr && ::IsWindow(named)) reference = named;
  }
  RECT area{};
  if (reference != nullptr) ::GetWindowRect(reference, &area);
  // Covers both a missing reference and one without any area; a monitor's rectangle then takes its
  // place.
  if (IsRectEmptyOrInverted(area)) {
    OVMonitor monitors;
    area = monitors.GetRect(false);
  }
  OVRect box(area);
  return KeepRectOnScreen(box.PlaceCentered(width, height, 0, true, false));
}

// Shifts the rectangle without resizing it if its centre is on a monitor, and otherwise centres it
// on the first monitor. On one 1920 x 1080 monitor, {1700,100,2000,400} has its centre at 1850 and
// moves left by 80 to {1620,100,1920,400}.
RECT KeepRectOnScreen(const RECT& rect) {
  OVMonitor monitors;
  if (monitors.GetCount() == 0) return rect;
  RECT all{};
  bool onScreen = false;
  OVPoint centre = RectCenter(rect);
  for (int i = 0; i < monitors.GetCount(); ++i) {
    monitors.Select(i);
    RECT area = monitors.GetRect(false);
    if (i == 0) {
      all = area;
    } else {
      // The limit for shifting is the box around all monitors, so a rectangle that spans two
      // adjacent monitors is not pushed onto one of them.
      UnionRectangles(&all, &area);
    }
    if (centre.x >= area.left && centre.x < area.right && centre.y >= area.top && centre.y < area.bottom) {
      onScreen = true;
    }
  }
  RECT result = rect;
  if (onScreen) {
    // Right and bottom first, so a rectangle larger than the screens keeps its top-left
    // corner on them.
    if (result.right > all.right) OffsetRectangle(&result, all.right - result.right, 0);
    if (result.bottom > all.bottom) OffsetRectangle(&result, 0, all.bottom - result.bottom);
    // A rectangle from 0 to 2200 on a 1920 wide screen was first moved to -280 and comes back to 0
    // here.
    if (result.left < all.left) OffsetRectangle(&result, all.left - result.left, 0);
    if (result.top < all.top) OffsetRectangle(&result, 0, all.top - result.top);
    return result;
  }
  monitors.Select(0);
  OVRect first(monitors.GetRect(false));
  return first.PlaceCentered(RectWidth(rect), RectHeight(rect), 0, true, false);
}

// Fills *placement only when it returns true. A record is refused if its size or length field is
// wrong, or if its normal rectangle is no longer on a monitor, for example after one was
// unplugged.
bool OVPopupWnd::ReadPlacement(WINDOWPLACEMENT* placement) {
  OVString name = GetSettingsName();
  if (name.IsEmpty() || GetHwnd() == nullptr) return false;
  WINDOWPLACEMENT stored{};
  int size = sizeof(stored);
  if (!OVSettings(kPlacementNode, 0).GetBinary(name.GetText(), &stored, &size)) return false;
  if (size != static_cast<int>(sizeof(stored)) || stored.length != sizeof(stored)) return false;
  if (!IsOnAMonitor(stored.rcNormalPosition)) return false;
  *placement = stored;
  return true;
}

void OVPopupWnd::SavePlacement() {
  OVString name = GetSettingsName();
  HWND hwnd = GetHwnd();
  // A minimised window is not saved, so the record from an earlier save stays in force.
  if (name.IsEmpty() || hwnd == nullptr || !::IsWindow(hwnd) || ::IsIconic(hwnd)) return;
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement needs the length set, and ReadPlacement checks the same field when the
  // record is loaded.
  placement.length = sizeof(placement);
  if (!::GetWindowPlacement(hwnd, &placement)) return;
  OVSettings(kPlacementNode, 0).SetBinary(name.GetText(), &placement, sizeof(placement));
}

// Positions the window, corrects its size, lays it out and only then calls Show. A size of 0 x 0
// asks for the preferred size; if either side is still not positive, both defaults are used, so
// 300 x 0 does not keep its 300.
bool OVPopupWnd::RestorePlacement(int width, int height) {
  if (width == 0 && height == 0) {
    SIZE preferred = GetPreferredSize(OVSizeQuery{});
    width = preferred.cx;
    height = preferred.cy;
  }
  if (width <= 0 || height <= 0) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  int showCommand = GetShowCommand();
  WINDOWPLACEMENT placement{};
  if (ReadPlacement(&placement)) {
    RECT& normal = placement.rcNormalPosition;
    // The stored size counts only for a resizable popup that wants it. Otherwise just the stored
    // corner is kept: {100,100,500,400} with a requested 300 x 200 becomes {100,100,400,300}.
    if (RestoresSize() && GetFrameType() != kFrameFixed) {
      width = RectWidth(normal);
      height = RectHeight(normal);
    } else {
      normal.right = normal.left + width;
      normal.bottom = normal.top + height;
      // The record's minimised and maximised positions carry the requested size, as
      // the stored ones belong to another size.
      placement.ptMinPosition = POINT{width, height};
      placement.ptMaxPosition = POINT{width, height};
    }
    // Applies the stored rectangle without showing the window. The saved show state is overwritten
    // here, so a popup closed while maximised does not reopen maximised.
    placement.showCmd = SW_HIDE;
    ::SetWindowPlacement(GetHwnd(), &placement);
    EnsureOnScreen(width, height);
    showCommand = SW_SHOW;
  } else {
    RECT centred = CenterRectOnOwner(width, height, GetThreadId(), GetParent(), OVWndRef());
    ::SetWindowPos(GetHwnd(), nullptr, centred.left, centred.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  RECT now{};
  ::GetWindowRect(GetHwnd(), &now);
  // The centring branch moves the window without sizing it, so a popup created at 0 x 0 gets its
  // real size here.
  if (RectWidth(now) != width || RectHeight(now) != height) {
    ::SetWindowPos(GetHwnd(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Must come before Relayout: IsLayoutAllowed refuses every layout while this flag is set.
  creating_ = false;
  Relayout(false);
  Show(showCommand);
  ForceForegroundWindow(OVWndRef(this));
  return true;
}

void OVPopupWnd::EnsureOnScreen(int width, int height) {
  HWND hwnd = GetHwnd();
  // The rectangle of a minimised window says nothing about where it will be restored, so it is
  // left alone.
  if (hwnd == nullptr || ::IsIconic(hwnd)) return;
  RECT now{};
  ::GetWindowRect(hwnd, &now);
  if (IsOnAMonitor(now)) return;
  ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Comes after the resize because CenterOnOwner reads the size from the window itself.
  CenterOnOwner();
}

// Keeps the window's current size and also makes it visible, through SWP_SHOWWINDOW.
void OVPopupWnd::CenterOnOwner() {
  HWND hwnd = GetHwnd();
  if (hwnd == nullptr) return;
  RECT now{};
  ::GetWindowRect(hwnd, &now);
  RECT centred = CenterRectOnOwner(RectWidth(now), RectHeight(now), GetThreadId(), GetParent(), OVWndRef());
  ::SetWindowPos(hwnd, nullptr, centred.left, centred.top, RectWidth(centred), RectHeight(centred),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}
