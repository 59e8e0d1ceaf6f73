#pragma once
// OVMonitor: a snapshot of the machine's monitors (the primary one first) with one of
// them selected. Popups, drop-down lists and tooltips select the monitor under a point
// or a rectangle, read its rectangle and fit a window next to an anchor rectangle,
// opening it on the other side when there is more room there. The class also carries
// the display-mode calls, and OVDwmApi the Desktop Window Manager functions.
//
// An operation on the selected monitor uses the handle at the selected index, or handle
// 0 when the index is out of range: its information then cannot be read and the
// operation sees an empty rectangle (placements clamp to 0).
//
// What Windows answers (enumeration, monitor information, the monitor at a point or
// rectangle, display modes) comes through ovui::OVMonitorSystem, which tests replace
// with scripted monitors.
//
// Files: OVMonitor.cpp (snapshot, selection, placement), OVMonitorModes.cpp (display
// modes and the Desktop Window Manager).
//
// Threading: a snapshot belongs to the thread that made it (the UI thread).

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVLibrary.h"

class OVMonitor {
 public:
  // Refresh, then selects index when it is not -1 and lies within the snapshot;
  // otherwise the selection stays 0.
  explicit OVMonitor(int index = -1);
  OVMonitor(const OVMonitor&) = delete;
  OVMonitor& operator=(const OVMonitor&) = delete;

  // ---- Snapshot and selection (OVMonitor.cpp) ----
  // Selection 0; the monitors enumerated again, the primary one at index 0, the others
  // in enumeration order; a monitor whose information cannot be read is left out.
  void Refresh();
  int GetCount() const { return monitors_.GetCount(); }
  int GetSelectedIndex() const { return selected_; }
  // False (selection unchanged) for an index outside 0..count-1.
  bool Select(int index);
  // Select the snapshot's entry for the monitor Windows gives for the point or the
  // rectangle (MonitorFromPoint / MonitorFromRect flags); false, selection unchanged,
  // when that monitor is not in the snapshot (attached after it was taken).
  bool SelectFromPoint(int x, int y, DWORD flags);
  bool SelectFromRect(const RECT& rect, DWORD flags);
  // The last entry equal to monitor; false when there is none.
  bool SelectByHandle(HMONITOR monitor);
  // The selected handle; 0 when the selection is out of range.
  HMONITOR GetSelectedHandle() const;
  // Information of the selected monitor; false when it cannot be read.
  bool GetSelectedInfo(MONITORINFOEXW* info) const;
  // The selected monitor's work area, or its monitor rectangle; empty when its
  // information cannot be read.
  RECT GetRect(bool workArea) const;

  // ---- Placement next to an anchor (OVMonitor.cpp) ----
  // The rectangle a placement keeps to (FitWindowRect): the whole monitor (tooltips,
  // which may lie over a taskbar) or its work area (popups, which must not hide it).
  static constexpr bool kMonitorArea = false;
  static constexpr bool kWorkArea = true;
  // Selects the monitor nearest the anchor's top-left corner (when it is in the
  // snapshot), then places width x height below the anchor, or above it when there is
  // more room there, at most half the area's height, and horizontally from the anchor's
  // left edge, or ending at its right edge when there is more room that way; inside the
  // selected monitor's rectangle, or its work area with kWorkArea.
  RECT FitWindowRect(const RECT& anchor, int width, int height, bool area = kMonitorArea);
  // The horizontal step against the selected monitor's monitor rectangle: size is cut
  // to the monitor's width; the window opens to the right from anchorLeft, or (when
  // direction is negative or it would not fit, and there is more room on the left) to
  // the left ending at anchorRight, which sets direction to -1 (else 1). position is
  // kept inside the monitor.
  void ClampSpanToMonitor(int anchorLeft, int anchorRight, int& position, int& size,
                          int& direction) const;
  // The vertical step: size is cut to maximum (when above 0) and to percent of the
  // monitor's height (when above 0); the window opens below anchorBottom, or above
  // anchorTop when flipping is allowed, it would not fit below and there is more room
  // above. margin overlaps the anchor by that much; shift lets the window slide back
  // over the anchor instead of shrinking.
  void ClampSizeToMonitor(int anchorTop, int anchorBottom, int& position, int& size, int maximum,
                          int margin, int percent, bool allowFlip, bool shift) const;
  // The two steps against the selected monitor's work area (the monitor less its
  // taskbars and docked bars), for popups that must leave those visible.
  // Horizontal: ClampSpanToMonitor's rules with the anchor's left and right edges;
  // extent in, the position and the extent given in *position and *granted.
  void ClampSpanToWorkArea(const RECT& anchor, int extent, int& position, int& granted, int& direction) const;
  // Vertical: ClampSizeToMonitor's rules with the anchor's top and bottom, no maximum
  // and offset as the margin. placement -1 lets the popup open above the anchor when it
  // does not fit below and there is more room above; any other value keeps it below.
  // percent of the work area's height (when above 0) caps the size. mayShrink false
  // keeps the size whole where it passes the work area's bottom edge (a popup that
  // scrolls instead starts no higher than the work area's top).
  void ClampSizeToWorkArea(const RECT& anchor, int size, int& position, int& granted, int placement, int offset,
                           int percent, bool shift, bool mayShrink) const;

  // ---- Single queries ----
  // GetMonitorInfoW into a zeroed structure of size 104; on failure one log line, false.
  static bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEXW* info);
  // Index, in a fresh enumeration, of the first monitor whose rectangle contains the
  // point; -1 for none.
  static int IndexFromPoint(int x, int y);
  // Whether the monitor nearest rect differs from the one *stored describes (its
  // rectangle or device name); an all-zero *stored answers defaultAnswer. *stored then
  // holds the current information. False, nothing stored, when that cannot be read.
  static bool HasMonitorChanged(const RECT& rect, MONITORINFOEXW* stored, bool defaultAnswer);
  // SM_CXVIRTUALSCREEN x SM_CYVIRTUALSCREEN.
  static SIZE GetVirtualScreenSize();

  // ---- Display modes (OVMonitorModes.cpp) ----
  // The selected monitor's current refresh rate in Hz; 0 when the mode cannot be read.
  double GetRefreshRate() const;
  // Mode number (or ENUM_CURRENT_SETTINGS) of the selected monitor's device; raw
  // includes modes the monitor may not show. dmSize is set to 220 first.
  bool EnumModes(DWORD modeNumber, DEVMODEW* mode, bool raw) const;
  bool GetCurrentMode(DEVMODEW* mode) const;
  // The same for a device by name; every mode unless onlyShownModes.
  static bool EnumDeviceModes(const wchar_t* device, DWORD modeNumber, DEVMODEW* mode,
                              bool onlyShownModes);
  // Switches the selected monitor to the first mode with this size, depth and refresh
  // rate (-1: the current one) for the session (CDS_FULLSCREEN); false when no mode
  // matches or the switch fails. restartComposition turns the desktop composition off
  // and on again afterwards.
  bool SetDisplayMode(int width, int height, int bitsPerPixel, int frequency,
                      bool restartComposition);
  // ChangeDisplaySettingsExW of mode on the selected monitor's device, positioned at its
  // top-left corner.
  bool ChangeDisplaySettings(DEVMODEW& mode, DWORD flags, bool restartComposition);

 private:
  // The placement steps inside area (the monitor rectangle or the work area).
  static void ClampSpanInArea(const RECT& area, int anchorLeft, int anchorRight, int& position, int& size,
                              int& direction);
  static void ClampSizeInArea(const RECT& area, int anchorTop, int anchorBottom, int& position, int& size,
                              int maximum, int margin, int percent, bool allowFlip, bool shift, bool mayShrink);

  int selected_ = 0;
  OVTypedArray<HMONITOR> monitors_;
};

// The Desktop Window Manager's functions, looked up in the system's "dwmapi.dll"
// (loaded when the table is built, freed with it); each null when missing.
class OVDwmApi {
 public:
  OVDwmApi();
  OVDwmApi(const OVDwmApi&) = delete;
  OVDwmApi& operator=(const OVDwmApi&) = delete;

  // False when the function is missing or composition is off.
  bool IsCompositionEnabled() const;

  HRESULT(WINAPI* isCompositionEnabled)(BOOL* enabled) = nullptr;
  HRESULT(WINAPI* enableComposition)(UINT action) = nullptr;
  HRESULT(WINAPI* setWindowAttribute)(HWND window, DWORD attribute, LPCVOID value,
                                      DWORD size) = nullptr;
  FARPROC modifyPreviousDxFrameDuration = nullptr;
  FARPROC enableBlurBehindWindow = nullptr;
  FARPROC extendFrameIntoClientArea = nullptr;
  HRESULT(WINAPI* flush)() = nullptr;
  FARPROC setPresentParameters = nullptr;
  FARPROC setDxFrameDuration = nullptr;

 private:
  OVLibrary library_;
};

namespace ovui {

// What OVMonitor asks of Windows. The default answers with the real calls; tests put
// scripted monitors in its place.
class OVMonitorSystem {
 public:
  // EnumDisplayMonitors over the whole virtual screen, in Windows' order.
  virtual void EnumerateMonitors(OVTypedArray<HMONITOR>& monitors);
  // GetMonitorInfoW.
  virtual bool GetMonitorInfo(HMONITOR monitor, MONITORINFOEXW* info);
  virtual HMONITOR MonitorFromPoint(POINT point, DWORD flags);
  virtual HMONITOR MonitorFromRect(const RECT& rect, DWORD flags);
  // EnumDisplaySettingsExW and ChangeDisplaySettingsExW.
  virtual bool EnumDisplaySettings(const wchar_t* device, DWORD modeNumber, DEVMODEW* mode,
                                   DWORD flags);
  virtual LONG ChangeDisplaySettings(const wchar_t* device, DEVMODEW* mode, DWORD flags);

 protected:
  ~OVMonitorSystem() = default;
};

// The system OVMonitor uses; null puts the real one back.
void SetMonitorSystem(OVMonitorSystem* system);
OVMonitorSystem& GetMonitorSystem();

}  // namespace ovui
