// OVMonitor over scripted monitors (the order of the snapshot, selection, the placement
// tables, changes of a monitor, display-mode switching) and over the real display.

#include "ui/framework/monitors/OVMonitor.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "ui/framework/layout/OVRectTestSupport.h"
#include "ui/framework/monitors/OVMonitorTestSupport.h"

namespace {

using ovuitest::FakeMonitor;
using ovuitest::ScriptedMonitors;

// The work area ends 40 pixels above the monitor's bottom, so a result that uses 660 where 700 is
// meant, or the reverse, shows up in the tables.
const FakeMonitor kMain{{0, 0, 1000, 700}, {0, 0, 1000, 660}, true, L"\\\\.\\DISPLAY1"};
// Shares the edge x = 1000 with kMain and starts 100 pixels higher, which gives the tests a
// negative top and a border that belongs to one side only.
const FakeMonitor kRight{{1000, -100, 2280, 924}, {1000, -100, 2280, 924}, false, L"\\\\.\\DISPLAY2"};
// Lies wholly at negative x, so code that takes 0 as the leftmost coordinate fails on it.
const FakeMonitor kLeft{{-800, 0, 0, 600}, {-800, 0, 0, 560}, false, L"\\\\.\\DISPLAY3"};

using ovuitest::Text;

// Only the primary monitor moves to the front; the others keep the order of the enumeration. In
// the third case DISPLAY2, DISPLAY3, DISPLAY1 becomes DISPLAY1, DISPLAY2, DISPLAY3.
TEST(OVMonitor, Refresh_PrimaryComesFirstWhateverTheEnumerationOrder) {
  struct Case {
    std::vector<FakeMonitor> monitors;
    std::vector<const wchar_t*> expected;
  };
  const Case cases[] = {
      {{kMain, kRight}, {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY2"}},
      {{kRight, kMain}, {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY2"}},
      {{kRight, kLeft, kMain}, {L"\\\\.\\DISPLAY1", L"\\\\.\\DISPLAY2", L"\\\\.\\DISPLAY3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected.size());
    ScriptedMonitors system(c.monitors);
    OVMonitor monitor;
    ASSERT_EQ(monitor.GetCount(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(monitor.GetSelectedIndex(), 0);
    for (int i = 0; i < monitor.GetCount(); ++i) {
      ASSERT_TRUE(monitor.Select(i));
      MONITORINFOEXW info;
      ASSERT_TRUE(monitor.GetSelectedInfo(&info));
      EXPECT_STREQ(info.szDevice, c.expected[i]);
      // The size of MONITORINFOEXW: 4 for cbSize, 32 for two rectangles, 4 for the flags and 64
      // for the 32 wide characters of the name. The scripted system does not write cbSize, so the
      // value has to come from OVMonitor.
      EXPECT_EQ(info.cbSize, 104u);
    }
  }
}

// The unreadable monitor leaves no gap in the indices. kMain becomes 0 and kLeft 1, although their
// handles are 0x102 and 0x100, so an index here says nothing about the handle.
TEST(OVMonitor, Refresh_LeavesOutAMonitorWhoseInformationFails) {
  FakeMonitor broken = kRight;
  broken.readable = false;
  ScriptedMonitors system({kLeft, broken, kMain});
  OVMonitor monitor;
  ASSERT_EQ(monitor.GetCount(), 2);
  EXPECT_EQ(Text(monitor.GetRect(false)), Text(kMain.rect));
  ASSERT_TRUE(monitor.Select(1));
  EXPECT_EQ(Text(monitor.GetRect(true)), Text(kLeft.work));
}

TEST(OVMonitor, Selection_IndexHandlePointAndRectangle) {
  ScriptedMonitors system({kMain, kRight, kLeft});
  OVMonitor monitor(2);
  EXPECT_EQ(monitor.GetSelectedIndex(), 2);
  // An initial index out of range falls back to 0, whereas a later Select with such an index
  // returns false and keeps the selection.
  EXPECT_EQ(OVMonitor(7).GetSelectedIndex(), 0);
  EXPECT_FALSE(monitor.Select(3));
  EXPECT_FALSE(monitor.Select(-1));
  EXPECT_EQ(monitor.GetSelectedIndex(), 2);

  EXPECT_TRUE(monitor.SelectFromPoint(1500, 10, MONITOR_DEFAULTTONEAREST));
  EXPECT_EQ(monitor.GetSelectedHandle(), ScriptedMonitors::Handle(1));
  // The rectangle covers 50 x 10 = 500 pixels of kLeft and 100 x 10 = 1000 of kMain, so the larger
  // share wins even though its left edge is on kLeft.
  EXPECT_TRUE(monitor.SelectFromRect(RECT{-50, 10, 100, 20}, MONITOR_DEFAULTTONEAREST));
  EXPECT_EQ(monitor.GetSelectedHandle(), ScriptedMonitors::Handle(0));
  // MONITOR_DEFAULTTONULL gives no monitor for a point outside them all; the selection made just
  // before has to survive.
  EXPECT_FALSE(monitor.SelectFromPoint(5000, 5000, MONITOR_DEFAULTTONULL));
  EXPECT_EQ(monitor.GetSelectedIndex(), 0);
  EXPECT_TRUE(monitor.SelectByHandle(ScriptedMonitors::Handle(2)));
  EXPECT_EQ(Text(monitor.GetRect(false)), Text(kLeft.rect));
  EXPECT_FALSE(monitor.SelectByHandle(ScriptedMonitors::Handle(9)));

  EXPECT_EQ(OVMonitor::IndexFromPoint(-1, 5), 2);
  // The last pixel inside kMain. Right and bottom edges are exclusive, so x = 1000 on the next
  // line already belongs to kRight.
  EXPECT_EQ(OVMonitor::IndexFromPoint(999, 699), 0);
  EXPECT_EQ(OVMonitor::IndexFromPoint(1000, 0), 1);
  // Below kMain, which ends at y = 700, and left of kRight: the static lookup gives -1 and does
  // not fall back to the nearest monitor.
  EXPECT_EQ(OVMonitor::IndexFromPoint(500, 800), -1);
}

TEST(OVMonitor, SelectFromPoint_MonitorAttachedAfterTheSnapshotKeepsTheSelection) {
  ScriptedMonitors system({kMain, kRight});
  // Must be set before the OVMonitor is made, since the constructor takes the snapshot. The second
  // monitor still answers point queries.
  system.enumerated = 1;
  OVMonitor monitor;
  ASSERT_EQ(monitor.GetCount(), 1);
  // The system does return a handle for this point, but the snapshot does not hold it, so the call
  // fails rather than selecting something else.
  EXPECT_FALSE(monitor.SelectFromPoint(1500, 10, MONITOR_DEFAULTTONEAREST));
  EXPECT_EQ(monitor.GetSelectedIndex(), 0);
  system.enumerated = 2;
  monitor.Refresh();
  EXPECT_TRUE(monitor.SelectFromPoint(1500, 10, MONITOR_DEFAULTTONEAREST));
  EXPECT_EQ(monitor.GetSelectedIndex(), 1);
}

TEST(OVMonitor, FitWindowRect_OpensBelowOrAboveAndLeftOrRightOfTheAnchor) {
  ScriptedMonitors system({kMain, kRight});
  struct Case {
    RECT anchor;
    int width;
    int height;
    RECT expected;
  };
  // In the first row 600 + 300 = 900 passes the bottom at 700, so the window ends at the anchor's
  // top: 580 - 300 = 280. In the third, 500 is cut to 700 / 2 = 350. In the last, both directions
  // turn: 2250 - 300 = 1950 and 900 - 200 = 700.
  const Case cases[] = {
      // Too little room below: opened upward, ending at the anchor's top.
      {{100, 580, 150, 600}, 300, 300, {100, 280, 400, 580}},
      {{100, 80, 150, 100}, 300, 300, {100, 100, 400, 400}},
      // At most half the monitor's height.
      {{100, 80, 150, 100}, 300, 500, {100, 100, 400, 450}},
      // Too little room on the right: the right edge on the anchor's right edge.
      {{900, 80, 950, 100}, 300, 100, {650, 100, 950, 200}},
      // Wider than the monitor: cut to its width.
      {{100, 80, 150, 100}, 1400, 100, {0, 100, 1000, 200}},
      // Exactly the half height still fits below.
      {{100, 300, 150, 330}, 300, 350, {100, 330, 400, 680}},
      // The anchor on the second monitor places against that monitor.
      {{2200, 900, 2250, 920}, 300, 200, {1950, 700, 2250, 900}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.anchor) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    // Index 0 is selected by default, yet the last row is placed on kRight: the monitor has to be
    // found from the anchor, not taken from the selection.
    OVMonitor monitor;
    EXPECT_EQ(Text(monitor.FitWindowRect(c.anchor, c.width, c.height)), Text(c.expected));
  }
}

// One axis at a time, against the monitor's 0 to 700 and not the work area's 660: the third row
// leaves 700 - 600 = 100. A maximum or percent of 0 sets no limit. The margin lets the popup
// overlap the anchor: with 4, the position above is 580 - 300 + 4 = 284, and without shift the
// size drops to 296 so that it ends at 580.
TEST(OVMonitor, ClampSizeToMonitor_Table) {
  ScriptedMonitors system({kMain});
  struct Case {
    int anchorTop, anchorBottom, size, maximum, margin, percent;
    bool flip, shift;
    int position, resultSize;
  };
  const Case cases[] = {
      {580, 600, 300, 0, 0, 50, true, true, 280, 300},
      {580, 600, 300, 0, 0, 0, false, true, 400, 300},   // no flip: slides up over the anchor
      {580, 600, 300, 0, 0, 0, false, false, 600, 100},  // no flip, no shift: shrinks below
      {580, 600, 300, 100, 0, 0, true, true, 600, 100},  // cut to the maximum, it fits below
      {580, 600, 300, 120, 0, 0, true, true, 460, 120},  // cut to the maximum, still above
      {580, 600, 300, 0, 4, 0, true, false, 284, 296},   // margin overlaps; no shift: ends at top
      {80, 100, 300, 0, 3, 50, true, true, 97, 300},     // margin below overlaps upward
      {10, 690, 400, 0, 0, 0, true, true, 0, 400},       // tall anchor: above, sliding over it
      {10, 690, 400, 0, 0, 0, true, false, 0, 10},       // the same without shift: to the anchor
      {-50, -20, 100, 0, 0, 0, true, true, 0, 100},      // an anchor above the monitor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.anchorTop) + ".." + std::to_string(c.anchorBottom) + " size " +
                 std::to_string(c.size) + " max " + std::to_string(c.maximum) + " margin " +
                 std::to_string(c.margin) + " percent " + std::to_string(c.percent) + (c.flip ? " flip" : "") +
                 (c.shift ? " shift" : ""));
    OVMonitor monitor;
    // No row expects -99, so a position that is never written fails the test.
    int position = -99;
    int size = c.size;
    monitor.ClampSizeToMonitor(c.anchorTop, c.anchorBottom, position, size, c.maximum, c.margin, c.percent, c.flip,
                               c.shift);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(size, c.resultSize);
  }
}

// Direction 1 opens to the right and -1 to the left, and the parameter returns the side really
// used. In the first row 900 + 300 passes 1000, so the span ends at the anchor's right edge: 950 -
// 300 = 650, direction -1. In the third, only 150 pixels lie to the left against 900 to the right,
// so -1 comes back as 1.
TEST(OVMonitor, ClampSpanToMonitor_Table) {
  ScriptedMonitors system({kMain});
  struct Case {
    int anchorLeft, anchorRight, size, direction;
    int position, resultSize, resultDirection;
  };
  const Case cases[] = {
      {900, 950, 300, 1, 650, 300, -1},
      {100, 150, 300, 1, 100, 300, 1},
      {100, 150, 300, -1, 100, 300, 1},    // asked to open left, but the left has less room
      {600, 700, 300, -1, 400, 300, -1},   // asked to open left with more room there
      {980, 1200, 300, 1, 700, 300, -1},   // anchor beyond the right edge: start clamps
      {-300, -100, 200, 1, 0, 200, 1},     // anchor left of the monitor
      {100, 150, 5000, 1, 0, 1000, 1},     // wider than the monitor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.anchorLeft) + ".." + std::to_string(c.anchorRight) + " size " +
                 std::to_string(c.size) + " direction " + std::to_string(c.direction));
    OVMonitor monitor;
    int position = -99;
    int size = c.size;
    // Copied because the call writes to size and direction, while the row is const and still holds
    // the expected values.
    int direction = c.direction;
    monitor.ClampSpanToMonitor(c.anchorLeft, c.anchorRight, position, size, direction);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(size, c.resultSize);
    EXPECT_EQ(direction, c.resultDirection);
  }
}

// A monitor with taskbars on its left (60 pixels) and at its bottom (40 pixels).
const FakeMonitor kTaskbars{{0, 0, 1000, 700}, {60, 0, 1000, 660}, true, L"\\\\.\\DISPLAY1"};

// Each row is run against both areas. In the first, 370 + 300 = 670 fits above 700 but not above
// 660, so the work area form opens upward at 350 - 300 = 50. In the second, half the height is 350
// for the monitor and 330 for the work area, which gives the bottoms 450 and 430.
TEST(OVMonitor, FitWindowRect_WorkAreaKeepsOffTheTaskbarsTheMonitorFormDoesNot) {
  ScriptedMonitors system({kTaskbars});
  struct Case {
    RECT anchor;
    int width;
    int height;
    RECT onMonitor;
    RECT inWorkArea;
  };
  const Case cases[] = {
      // Fits below on the monitor, but over the bottom taskbar: above in the work area.
      {{100, 350, 150, 370}, 300, 300, {100, 370, 400, 670}, {100, 50, 400, 350}},
      // Half the height is half the work area's.
      {{100, 80, 150, 100}, 300, 500, {100, 100, 400, 450}, {100, 100, 400, 430}},
      // An anchor over the left taskbar: the popup starts right of it.
      {{20, 80, 70, 100}, 300, 100, {20, 100, 320, 200}, {60, 100, 360, 200}},
      // Wider than the work area: cut to it.
      {{100, 80, 150, 100}, 1400, 100, {0, 100, 1000, 200}, {60, 100, 1000, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Text(c.anchor) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    OVMonitor monitor;
    EXPECT_EQ(Text(monitor.FitWindowRect(c.anchor, c.width, c.height, OVMonitor::kMonitorArea)), Text(c.onMonitor));
    EXPECT_EQ(Text(monitor.FitWindowRect(c.anchor, c.width, c.height, OVMonitor::kWorkArea)), Text(c.inWorkArea));
  }
}

// Placement -1 lets the call choose a side, and 0 keeps the popup below. Kept below with shift, it
// slides up to 660 - 300 = 360; without shift it shrinks to 660 - 370 = 290. The offset moves it
// over the anchor: 350 - 300 + 3 = 53 above, 100 - 3 = 97 below. The last row may not shrink, so
// its 900 pixels run past the work area's end.
TEST(OVMonitor, ClampSizeToWorkArea_Table) {
  ScriptedMonitors system({kTaskbars});
  struct Case {
    const char* name;
    RECT anchor;
    int size, placement, offset, percent;
    bool shift, mayShrink;
    int position, granted;
  };
  const Case cases[] = {
      {"no room above the taskbar: above", {0, 350, 10, 370}, 300, -1, 0, 50, true, true, 50, 300},
      {"kept below: slides up over the anchor", {0, 350, 10, 370}, 300, 0, 0, 50, true, true, 360, 300},
      {"kept below, no shift: shrinks", {0, 350, 10, 370}, 300, 0, 0, 50, false, true, 370, 290},
      {"above, overlapping by the offset", {0, 350, 10, 370}, 300, -1, 3, 50, true, true, 53, 300},
      {"below, overlapping by the offset", {0, 80, 10, 100}, 200, -1, 3, 50, true, true, 97, 200},
      {"half the work area at most", {0, 80, 10, 100}, 500, -1, 0, 50, true, true, 100, 330},
      {"taller than the work area: cut to it", {0, 80, 10, 100}, 900, -1, 0, 0, true, true, 0, 660},
      {"taller, not to shrink: whole, from the top", {0, 80, 10, 100}, 900, -1, 0, 0, true, false, 0, 900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVMonitor monitor;
    int position = -99;
    int granted = -99;
    monitor.ClampSizeToWorkArea(c.anchor, c.size, position, granted, c.placement, c.offset, c.percent, c.shift,
                                c.mayShrink);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(granted, c.granted);
  }
}

// The work area spans x from 60 to 1000, so the widest grant is 940. The anchor starting at 20
// moves the popup to 60 without turning its direction.
TEST(OVMonitor, ClampSpanToWorkArea_Table) {
  ScriptedMonitors system({kTaskbars});
  struct Case {
    const char* name;
    RECT anchor;
    int extent, direction;
    int position, granted, resultDirection;
  };
  const Case cases[] = {
      {"no room on the right: ends at the anchor's right edge", {900, 0, 950, 10}, 300, 1, 650, 300, -1},
      {"room on the right", {100, 0, 150, 10}, 300, 1, 100, 300, 1},
      {"asked to open left with more room there", {600, 0, 700, 10}, 300, -1, 400, 300, -1},
      {"anchor over the left taskbar: starts right of it", {20, 0, 70, 10}, 300, 1, 60, 300, 1},
      {"wider than the work area", {100, 0, 150, 10}, 5000, 1, 60, 940, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVMonitor monitor;
    int position = -99;
    int granted = -99;
    int direction = c.direction;
    monitor.ClampSpanToWorkArea(c.anchor, c.extent, position, granted, direction);
    EXPECT_EQ(position, c.position);
    EXPECT_EQ(granted, c.granted);
    EXPECT_EQ(direction, c.resultDirection);
  }
}

// With neither monitors nor modes, GetCurrentMode fails and the refresh rate reads 0.0; a missing
// selection gives empty rectangles and a null handle, not an error.
TEST(OVMonitor, NoMonitors_RectanglesReadEmpty) {
  ScriptedMonitors system({});
  OVMonitor monitor;
  EXPECT_EQ(monitor.GetCount(), 0);
  EXPECT_EQ(monitor.GetSelectedHandle(), nullptr);
  EXPECT_EQ(Text(monitor.GetRect(false)), "0,0,0,0");
  EXPECT_EQ(Text(monitor.GetRect(true)), "0,0,0,0");
  EXPECT_EQ(monitor.GetRefreshRate(), 0.0);
}

TEST(OVMonitor, HasMonitorChanged_ComparesRectangleAndDeviceAndStoresTheCurrentOne) {
  ScriptedMonitors system({kMain, kRight});
  MONITORINFOEXW stored{};
  // The stored record is still all zero, and the last argument decides what that first comparison
  // reports: true here, false for the zero record further down. Either way the current monitor is
  // stored.
  EXPECT_TRUE(OVMonitor::HasMonitorChanged(RECT{10, 10, 20, 20}, &stored, true));
  EXPECT_STREQ(stored.szDevice, L"\\\\.\\DISPLAY1");
  // Another place on the same monitor: what counts is the monitor under the rectangle, not the
  // rectangle itself.
  EXPECT_FALSE(OVMonitor::HasMonitorChanged(RECT{30, 30, 40, 40}, &stored, true));
  EXPECT_TRUE(OVMonitor::HasMonitorChanged(RECT{1100, 30, 1140, 40}, &stored, false));
  EXPECT_STREQ(stored.szDevice, L"\\\\.\\DISPLAY2");

  MONITORINFOEXW zero{};
  EXPECT_FALSE(OVMonitor::HasMonitorChanged(RECT{10, 10, 20, 20}, &zero, false));
  // The same rectangle under another device name counts as a change.
  system.monitors[0].device = L"\\\\.\\DISPLAY9";
  // Relies on the call before it having stored DISPLAY1 although it returned false; the monitor's
  // rectangle has not changed, only its name.
  EXPECT_TRUE(OVMonitor::HasMonitorChanged(RECT{10, 10, 20, 20}, &zero, false));
  // Unreadable: false and nothing stored.
  system.monitors[0].readable = false;
  MONITORINFOEXW untouched{};
  // A marker value: if the failing call wrote to the record, 77 would not survive.
  untouched.dwFlags = 77;
  EXPECT_FALSE(OVMonitor::HasMonitorChanged(RECT{10, 10, 20, 20}, &untouched, true));
  EXPECT_EQ(untouched.dwFlags, 77u);
}

// The second and third modes each differ from the request in one value, the depth or the
// frequency, so only the fourth may be chosen. The first entry doubles as the current mode, hence
// the 60.0.
TEST(OVMonitor, SetDisplayMode_SwitchesTheFirstMatchingModeOfTheSelectedDevice) {
  ScriptedMonitors system({kMain, kRight});
  system.modes = {ScriptedMonitors::Mode(1280, 1024, 32, 60), ScriptedMonitors::Mode(800, 600, 16, 75),
                  ScriptedMonitors::Mode(800, 600, 32, 60), ScriptedMonitors::Mode(800, 600, 32, 75)};
  OVMonitor monitor(1);
  EXPECT_EQ(monitor.GetRefreshRate(), 60.0);
  EXPECT_TRUE(monitor.SetDisplayMode(800, 600, 32, 75, false));
  EXPECT_EQ(system.changes, 1);
  EXPECT_EQ(system.changedDevice, L"\\\\.\\DISPLAY2");
  EXPECT_EQ(system.changedFlags, static_cast<DWORD>(CDS_FULLSCREEN));
  // The scripted modes also carry DM_DISPLAYFLAGS. Its absence here shows that the switch sets
  // dmFields afresh before DM_POSITION is added.
  EXPECT_EQ(system.changedMode.dmFields, 0x5C0000u | DM_POSITION);
  // The top left corner of kRight, the monitor selected by index 1.
  EXPECT_EQ(system.changedMode.dmPosition.x, 1000);
  EXPECT_EQ(system.changedMode.dmPosition.y, -100);
  EXPECT_EQ(system.changedMode.dmDisplayFrequency, 75u);
  // Covers the reading of the current mode as well as the search through the list, since both are
  // recorded.
  for (DWORD flags : system.enumFlags) EXPECT_EQ(flags, static_cast<DWORD>(EDS_RAWMODE));

  // Frequency -1 takes the current one (60 Hz): the third mode.
  EXPECT_TRUE(monitor.SetDisplayMode(800, 600, 32, -1, false));
  EXPECT_EQ(system.changedMode.dmBitsPerPel, 32u);
  EXPECT_EQ(system.changedMode.dmDisplayFrequency, 60u);

  EXPECT_FALSE(monitor.SetDisplayMode(640, 480, 32, 60, false));
  // Still 2 from the two successful calls: a mode that is not in the list never reaches the
  // system's change function.
  EXPECT_EQ(system.changes, 2);
  // From here the mode is found but the system refuses it, the other way for SetDisplayMode to
  // return false.
  system.changeResult = DISP_CHANGE_BADMODE;
  EXPECT_FALSE(monitor.SetDisplayMode(800, 600, 16, 75, false));
}

TEST(OVMonitor, ModeEnumeration_RawFlags) {
  ScriptedMonitors system({kMain});
  system.modes = {ScriptedMonitors::Mode(1024, 768, 32, 60)};
  OVMonitor monitor;
  // Left uninitialized on purpose: the calls clear it and set dmSize themselves, and the scripted
  // system refuses any other size.
  DEVMODEW mode;
  EXPECT_TRUE(monitor.EnumModes(0, &mode, false));
  EXPECT_TRUE(monitor.EnumModes(0, &mode, true));
  EXPECT_TRUE(monitor.GetCurrentMode(&mode));
  EXPECT_TRUE(OVMonitor::EnumDeviceModes(L"\\\\.\\DISPLAY1", 0, &mode, true));
  EXPECT_TRUE(OVMonitor::EnumDeviceModes(L"\\\\.\\DISPLAY1", 0, &mode, false));
  EXPECT_FALSE(OVMonitor::EnumDeviceModes(L"\\\\.\\DISPLAY1", 1, &mode, false));
  // One entry for each of the six calls above, in order. The last one fails for want of a second
  // mode but is still recorded, because the scripted system notes the flags before it answers.
  const std::vector<DWORD> expected = {0, EDS_RAWMODE, EDS_RAWMODE, 0, EDS_RAWMODE, EDS_RAWMODE};
  EXPECT_EQ(system.enumFlags, expected);
  for (const std::wstring& device : system.enumDevices) EXPECT_EQ(device, L"\\\\.\\DISPLAY1");
}

// No scripted system is alive here, so the results depend on the machine. The checks are therefore
// mostly bounds, and at least one monitor has to be present.
TEST(OVMonitor, RealDisplay_OneMonitorCoveringTheVirtualScreen) {
  OVMonitor monitor;
  ASSERT_GE(monitor.GetCount(), 1);
  RECT rect = monitor.GetRect(false);
  EXPECT_LT(rect.left, rect.right);
  EXPECT_LT(rect.top, rect.bottom);
  RECT work = monitor.GetRect(true);
  // Equality is allowed because a taskbar may be hidden or sit on another side.
  EXPECT_GE(work.left, rect.left);
  EXPECT_LE(work.bottom, rect.bottom);
  SIZE virtualScreen = OVMonitor::GetVirtualScreenSize();
  EXPECT_GE(virtualScreen.cx, rect.right - rect.left);
  EXPECT_TRUE(monitor.SelectFromPoint(rect.left + 1, rect.top + 1, MONITOR_DEFAULTTONULL));
  // The rectangle is that of index 0, selected by default, and its top left pixel belongs to it.
  EXPECT_EQ(OVMonitor::IndexFromPoint(rect.left, rect.top), 0);
  DEVMODEW mode;
  // The width is compared only when the current mode can be read.
  if (monitor.GetCurrentMode(&mode)) {
    EXPECT_EQ(static_cast<LONG>(mode.dmPelsWidth), rect.right - rect.left);
  }
  // A mode no display has is refused without touching the display.
  EXPECT_FALSE(monitor.SetDisplayMode(12345, 777, 32, -1, false));
  // Whether composition is on varies by machine, so the answer is discarded; the test only
  // exercises the lookup and the call.
  OVDwmApi dwm;
  (void)dwm.IsCompositionEnabled();
}

}  // namespace
