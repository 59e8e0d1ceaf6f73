// The menu window: placement next to the anchor, layout (shortcut column, headers, the
// width of a root anchored at a control, a level without items), the frame picture,
// and scrolling a level taller than the work area with the bands, clicks and the wheel.

#include "ui/controls/menus/OVMenuWnd.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/skin/OVSkinTestSupport.h"

namespace {

using ovctrltest::IsLevelVisible;
using ovctrltest::LevelWindow;
using ovctrltest::MenuScript;
using ovctrltest::MoveMouse;
using ovctrltest::PressKey;
using ovctrltest::ScriptedMenuDesktop;
using Step = MenuScript::Step;

// The menus open right of and below the area where the window tests of the other folders
// compare screen pixels: the menus are topmost, and the test programs run side by side.
const RECT kMenuAnchor{1000, 420, 1000, 420};

// The area is 0..1000. Opening forwards starts at the anchor's start and opening backwards ends at
// the anchor's end: an anchor of 900..950 with size 200 would reach 1100, so it flips and starts
// at 950 - 200 = 750.
TEST(OVMenuPlacement, PlaceMenuSpanOpensAfterTheAnchorOrFlips) {
  struct Case {
    const char* name;
    int anchorStart, anchorEnd, size, direction;
    int expectedStart, expectedSize, expectedDirection;
  } cases[] = {
      {"room after", 100, 100, 200, 1, 100, 200, 1},
      {"no room after, more before: flips", 900, 950, 200, 1, 750, 200, -1},
      {"asked to open before", 500, 600, 200, -1, 400, 200, -1},
      {"asked before without room there", 50, 100, 200, -1, 50, 200, 1},
      {"too wide: cut to the area", 10, 10, 1500, 1, 0, 1000, 1},
      {"no room either side: slides in", 950, 960, 200, 1, 760, 200, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // PlaceMenuSpan changes both the size and the direction it is given, so each case works on
    // copies and compares them with the expected values afterwards.
    int size = test.size;
    int direction = test.direction;
    int start = ovui::PlaceMenuSpan(test.anchorStart, test.anchorEnd, 0, 1000, size, direction);
    EXPECT_EQ(start, test.expectedStart);
    EXPECT_EQ(size, test.expectedSize);
    EXPECT_EQ(direction, test.expectedDirection);
  }
}

// The area is again 0..1000. An offset of 3 pulls a menu below the anchor up from 120 to 117. A
// height of 700 fits neither below 420 nor above 400, so it slides to 1000 - 700 = 300.
TEST(OVMenuPlacement, PlaceMenuHeightOpensBelowAboveOrShrinks) {
  struct Case {
    const char* name;
    int anchorTop, anchorBottom, needed, offset;
    bool mayShrink;
    int expectedTop, expectedHeight;
  } cases[] = {
      {"below", 100, 120, 300, 0, true, 120, 300},
      {"below, overlapping by the offset", 100, 120, 300, 3, true, 117, 300},
      {"no room below: above", 800, 820, 300, 0, true, 500, 300},
      {"neither: slides back", 400, 420, 700, 0, true, 300, 700},
      {"taller than the area: shrinks", 10, 10, 2000, 0, true, 0, 1000},
      {"taller, no shrinking: from the top", 10, 10, 2000, 0, false, 0, 2000},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Starts at a height that no case expects, so a call that leaves it unset cannot pass.
    int granted = 0;
    EXPECT_EQ(ovui::PlaceMenuHeight(test.anchorTop, test.anchorBottom, 0, 1000, test.needed, test.offset,
                                     test.mayShrink, &granted),
              test.expectedTop);
    EXPECT_EQ(granted, test.expectedHeight);
  }
}

// Tests a real menu on a scripted desktop. Since TrackMenu holds the calling thread until the menu
// ends, the checks have to run from script steps while its loop is running.
class OVMenuWndLayout : public ovuitest::ModulesTest {
 protected:
  // Shows the root at anchor, checks it, and closes it with Escape.
  void ShowAndCheck(OVNotificationWnd& menu, const RECT& anchor, const std::function<void()>& check) {
    OVMenuLevel* root = menu.GetRootLevel();
    // The script must exist before TrackMenu is called. Its last step presses Escape, without
    // which the modal loop would go on and the test would not get past TrackMenu.
    MenuScript script(menu, {[root] { return IsLevelVisible(root); },
                             [check] {
                               check();
                               return true;
                             },
                             [root] { return PressKey(root, VK_ESCAPE); }});
    menu.TrackMenu(anchor, nullptr);
    // Tested after the loop, so that a script which got stuck on the way does not count as a
    // success.
    EXPECT_FALSE(script.TimedOut());
  }
  ScriptedMenuDesktop desktop_;
};

// Measures as one line without a width limit, the way DrawLabel measures the text around a
// mnemonic, so that expected positions follow the menu's font instead of fixed pixel numbers.
int TextWidth(OVFont* font, const wchar_t* text) {
  SIZE size{0, 0};
  ovui::GetTextMeasurer()->MeasureText(&size, text, font, kOVTextSingleLine, kOVNoWidthLimit);
  return size.cx;
}

TEST_F(OVMenuWndLayout, ShortcutsFormOneColumnRightOfTheWidestLabel) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AppendItem(1, OVString(L"Copy\tCtrl+C"), 0, 0, OVString());
  root->AppendItem(2, OVString(L"Paste Special\tCtrl+Shift+V"), 0, 0, OVString());
  ShowAndCheck(menu, kMenuAnchor, [&] {
    OVMenuWnd* window = root->GetMenuWnd();
    // The labels carry their mnemonics' markers while measured; the widest is "Paste Special".
    int widest = std::max(TextWidth(menu.GetFont(), L"Paste Special"), TextWidth(menu.GetFont(), L"Wy"));
    // The column starts 12 pixels after the widest label. The shortcuts' own widths play no part
    // in it, although the second one is much longer than the first.
    EXPECT_EQ(window->GetShortcutColumn(), widest + 12);
    OVString label;
    OVString shortcut;
    // The text was added as one string; the tab separates the label from the shortcut, and neither
    // part keeps it.
    window->GetItemTexts(1, label, shortcut, false);
    EXPECT_EQ(ovtest::Wide(label), L"Paste Special");
    EXPECT_EQ(ovtest::Wide(shortcut), L"Ctrl+Shift+V");
  });
}

TEST_F(OVMenuWndLayout, RootIsAtLeastAsWideAsItsAnchorAndItemsUnderAHeaderAreIndented) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AppendItem(1, OVString(L"a"), 0, 0, OVString());
  root->AddHeader(OVString(L"Header"));
  root->AppendItem(2, OVString(L"b"), 0, 0, OVString());
  // The anchor is 1120 - 700 = 420 pixels wide, far wider than the short labels need, so the width
  // checked below can only come from the anchor.
  const RECT combo{700, 600, 1120, 622};
  ShowAndCheck(menu, combo, [&] {
    RECT rect;
    ::GetWindowRect(LevelWindow(root), &rect);
    EXPECT_GE(rect.right - rect.left, 420);
    EXPECT_EQ(rect.top, 622);  // below the combo box
    EXPECT_EQ(rect.left, 700);
    EXPECT_EQ(root->GetItem(0)->rowRect.left, 0);
    EXPECT_EQ(root->GetItem(1)->rowRect.left, 0);
    // Only items after a header are indented, by the width of four spaces. The item before the
    // header and the header itself start at 0.
    EXPECT_EQ(root->GetItem(2)->rowRect.left, TextWidth(menu.GetFont(), L"    "));
    // A header is half as tall again as an item.
    int item = root->GetItem(0)->rowRect.bottom - root->GetItem(0)->rowRect.top;
    int header = root->GetItem(1)->rowRect.bottom - root->GetItem(1)->rowRect.top;
    // MulDiv rounds to the nearest number, so an item height of 20 gives 30 and one of 21 gives
    // 32, where a plain integer division would give 31.
    EXPECT_EQ(header, ::MulDiv(item, 150, 100));
  });
}

TEST_F(OVMenuWndLayout, AHotDisabledItemShowsTheHotPictureFaded) {
  ovuitest::ScopedScriptedSkin scripted;
  // The menu's constructor looks this element up and uses state 0 for normal items and state 1 for
  // hot ones. Those are the state numbers in the cases below, and the reason why the skin has to
  // be set up first.
  scripted.skin.AddElement(L"Menu", L"Item", SIZE{16, 16}, 2);
  OVNotificationWnd menu;  // takes the skin's item pictures when made
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  OVMenuItem* open = root->AppendItem(1, OVString(L"Open"), 0, 0, OVString());
  OVMenuItem* gone = root->AppendItem(2, OVString(L"Gone"), OVMenuItem::Disabled, 0, OVString());
  struct Case {
    const char* name;
    OVMenuItem* hot;
    // (image state, drawn through a faded layer) per item, in item order.
    std::vector<std::pair<int, bool>> drawn;
  } cases[] = {
      {"the enabled item hot", open, {{1, false}, {0, false}}},
      {"the disabled item hot", gone, {{0, false}, {1, true}}},
  };
  ShowAndCheck(menu, kMenuAnchor, [&] {
    OVMenuWnd* window = root->GetMenuWnd();
    RECT client = window->GetClientRect();
    for (const Case& test : cases) {
      SCOPED_TRACE(test.name);
      // With kOpenNone the item only becomes hot. Any other value would go on to choose it, and
      // choosing the enabled item would end the menu in the middle of the check.
      menu.SetHotItem(test.hot, OVNotificationWnd::kOpenNone, false, 0);
      OVCanvas canvas(client.right, client.bottom);
      // Forgets what was drawn while the menu was shown or the hot item changed, so that only the
      // OnDraw call below is compared.
      scripted.skin.draws.clear();
      window->OnDraw(&canvas, client, -1, -1);
      std::vector<std::pair<int, bool>> drawn;
      for (const auto& draw : scripted.skin.DrawsOf(L"Menu", L"Item")) {
        // A faded picture is drawn on a surface of its own first, so a target other than the
        // canvas's picture shows that the opacity was applied.
        drawn.emplace_back(draw.index, draw.surface != canvas.GetPicture());
      }
      EXPECT_EQ(drawn, test.drawn);
    }
  });
}

// Darker: each colour channel of a at most b's, one of them below it.
bool IsDarker(uint32_t a, uint32_t b) {
  // Equal colours are not darker, and a single brighter channel is enough to fail: 0xE0F0F0 is
  // darker than 0xF0F0F0, but 0xE0F0FF is not. The top byte is left out of the comparison.
  bool below = false;
  for (int shift : {0, 8, 16}) {
    const uint32_t x = (a >> shift) & 0xFF;
    const uint32_t y = (b >> shift) & 0xFF;
    if (x > y) return false;
    below = below || x < y;
  }
  return below;
}

TEST_F(OVMenuWndLayout, TheFirstShowMakesTheFramePictureThatShadesTheRightAndBottomEdges) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AppendItem(1, OVString(L"Open"), 0, 0, OVString());
  root->AppendItem(2, OVString(L"Save As..."), 0, 0, OVString());
  root->AppendItem(3, OVString(L"Close"), 0, 0, OVString());
  ShowAndCheck(menu, kMenuAnchor, [&] {
    OVMenuWnd* window = root->GetMenuWnd();
    RECT rect;
    ::GetWindowRect(LevelWindow(root), &rect);
    OVPicture* frame = window->GetFramePicture();
    ASSERT_NE(frame, nullptr);
    // The frame is drawn at the client area's origin without scaling arguments, so it has to match
    // the window's size exactly.
    EXPECT_EQ(frame->GetWidth(), rect.right - rect.left);
    EXPECT_EQ(frame->GetHeight(), rect.bottom - rect.top);

    // Inside the border, the right and bottom edges are shaded and the left and top
    // ones are not.
    RECT client = window->GetClientRect();
    // Painting into a canvas of its own keeps other windows and the desktop from affecting the
    // pixels read below.
    OVCanvas canvas(client.right, client.bottom);
    window->OnDraw(&canvas, client, -1, -1);
    OVPicture* painted = canvas.GetPicture();
    const int middleX = client.right / 2;
    const int middleY = client.bottom / 2;
    const uint32_t back = ovuitest::Opaque(menu.GetBackColor());
    // Samples one pixel inside, because the outermost pixels carry the border line that OnDraw
    // draws. The right and bottom samples use the size minus 2 for the same reason.
    EXPECT_EQ(painted->GetPixel(1, middleY), back);
    EXPECT_EQ(painted->GetPixel(middleX, 1), back);
    EXPECT_TRUE(IsDarker(painted->GetPixel(client.right - 2, middleY), back))
        << ovuitest::Hex(painted->GetPixel(client.right - 2, middleY));
    EXPECT_TRUE(IsDarker(painted->GetPixel(middleX, client.bottom - 2), back))
        << ovuitest::Hex(painted->GetPixel(middleX, client.bottom - 2));
    EXPECT_FALSE(ovtest::SaveWindowScreenshot(LevelWindow(root), L"OVMenuWnd_frame.png").empty());
  });
}

TEST_F(OVMenuWndLayout, ALevelOfSeparatorsOnlyShowsOneDisabledItem) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AppendItem(1, OVString(L"a"), 0, 0, OVString());
  OVMenuLevel* empty = root->AddSubmenu(OVString(L"Empty"), 2, false, 0, OVString());
  // ShowLevel strips separators from both ends of a level, so this one has nothing left and the
  // placeholder item checked below takes its place.
  empty->AddSeparator();
  MenuScript script(menu, {[root] { return IsLevelVisible(root); },
                           ovctrltest::PressKeys(root, {VK_UP, VK_RIGHT}),
                           [empty] { return IsLevelVisible(empty); },
                           [empty] {
                             EXPECT_EQ(empty->GetItemCount(), 1);
                             EXPECT_TRUE(empty->GetItem(0)->HasFlag(OVMenuItem::Disabled));
                             EXPECT_EQ(ovtest::Wide(empty->GetItem(0)->text), L"n/a");
                             return true;
                           },
                           ovctrltest::PressKeys(root, {VK_ESCAPE, VK_ESCAPE})});
  // Up makes the last item hot and Right opens its submenu. The first Escape leaves the submenu,
  // the second ends the menu with nothing chosen, which is reported as -1.
  EXPECT_EQ(menu.TrackMenu(kMenuAnchor, nullptr).id, -1);
  EXPECT_FALSE(script.TimedOut());
}

// Adds nothing to the layout fixture; it only groups the scrolling tests under a name of their
// own.
class OVMenuWndScroll : public OVMenuWndLayout {};

TEST_F(OVMenuWndScroll, ALevelTallerThanTheWorkAreaScrollsWithinItsLimits) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  for (int i = 0; i < 150; ++i) {
    root->AppendItem(i + 1, OVString((L"Item " + std::to_wstring(i + 1)).c_str()), 0, 0, OVString());
  }
  OVMonitor monitor;
  // Uses the anchor's point, so the work area compared below belongs to the monitor on which the
  // menu opens.
  monitor.SelectFromPoint(kMenuAnchor.left, kMenuAnchor.top, MONITOR_DEFAULTTONEAREST);
  const RECT work = monitor.GetRect(true);
  // The steps share these variables by reference. The first check fills in the window and the
  // heights, and later steps depend on it having run before them.
  OVMenuWnd* window = nullptr;
  int rowHeight = 0;
  int needed = 0;
  int lastOffset = 0;
  MenuScript script(
      menu,
      {[root] { return IsLevelVisible(root); },
       [&] {
         window = root->GetMenuWnd();
         EXPECT_TRUE(window->IsScrollMode());
         RECT rect;
         ::GetWindowRect(window->GetHwnd(), &rect);
         EXPECT_EQ(rect.bottom - rect.top, work.bottom - work.top);
         rowHeight = root->GetItem(0)->rowRect.bottom - root->GetItem(0)->rowRect.top;
         // Needed without scrolling: the 150 rows and the margins (the rows now lie below
         // the top band).
         needed = root->GetItem(149)->rowRect.bottom - 15 + 3;
         // The two bands of 15 pixels take 30 away from the visible height. If 3006 pixels are
         // needed and the work area is 1040 high, the limit is 3006 - 1040 + 30 = 1996.
         EXPECT_EQ(window->GetMaxScroll(), needed - (work.bottom - work.top) + 30);
         EXPECT_EQ(window->GetScrollOffset(), 0);
         // The cursor rests in the bottom band: the arrow scrolls by two rows every 75 ms.
         RECT client;
         ::GetClientRect(window->GetHwnd(), &client);
         MoveMouse(desktop_, window->GetHwnd(), POINT{client.right / 2, client.bottom - 5});
         return true;
       },
       [&] { return window->GetScrollOffset() >= 4 * rowHeight; },
       [&] {
         // Each tick moves by two whole rows, so the offset is a multiple of that step however
         // many ticks have passed by now.
         EXPECT_EQ(window->GetScrollOffset() % (2 * rowHeight), 0);
         // Off the band the scrolling stops.
         MoveMouse(desktop_, window->GetHwnd(), POINT{20, 200});
         return true;
       },
       [&] {
         // The offset is noted before the wheel message is posted. The message is only handled
         // once the menu's loop fetches it, so its effect is checked in the next step.
         lastOffset = window->GetScrollOffset();
         ::PostMessageW(window->GetHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)),
                        MAKELPARAM(120, 200));
         return true;
       },
       [&] {
         // One notch of -120 scrolls down by three lines, but not past the limit: from 1980 with a
         // line height of 20 and a limit of 1996 the offset becomes 1996, not 2040.
         EXPECT_EQ(window->GetScrollOffset(), std::min(window->GetMaxScroll(), lastOffset + 3 * window->GetLineHeight()));
         // A click in the bottom band scrolls to the end.
         RECT client;
         ::GetClientRect(window->GetHwnd(), &client);
         ovctrltest::ClickMouse(desktop_, window->GetHwnd(), POINT{client.right / 2, client.bottom - 3});
         return true;
       },
       [&] {
         // The click jumps straight to the limit, unlike resting in the band, which moves by two
         // rows at a time.
         EXPECT_EQ(window->GetScrollOffset(), window->GetMaxScroll());
         // Home makes the first item hot and scrolls back to it.
         PressKey(root, VK_HOME);
         return true;
       },
       [&] {
         // The first row just below the top band.
         EXPECT_EQ(window->GetScrollOffset(), root->GetItem(0)->rowRect.top - 15);
         PressKey(root, VK_END);
         return true;
       },
       [&] {
         EXPECT_EQ(menu.GetHotItem()->id, 150);
         // The last row just above the bottom band.
         RECT client;
         ::GetClientRect(window->GetHwnd(), &client);
         // The same rule as for Home, seen from the other end: the row's bottom less the offset
         // has to equal the client height less the band of 15.
         EXPECT_EQ(window->GetScrollOffset(), root->GetItem(149)->rowRect.bottom + 15 - client.bottom);
         // Enter chooses the hot item and ends the loop, so the id returned by TrackMenu also
         // proves that End reached the last item.
         PressKey(root, VK_RETURN);
         return true;
       }});
  OVMenuResult result = menu.TrackMenu(kMenuAnchor, nullptr);
  EXPECT_FALSE(script.TimedOut());
  // Confirms that the script got through all its steps and that the menu did not end early for
  // some other reason.
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(result.id, 150);
}

TEST_F(OVMenuWndScroll, NoScrollKeepsTheFullHeight) {
  OVNotificationWnd menu;
  // Set before the menu is shown, since the scroll mode is looked at as soon as the level is
  // visible.
  menu.SetNoScroll(true);
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  for (int i = 0; i < 150; ++i) root->AppendItem(i + 1, OVString(L"Item"), 0, 0, OVString());
  ShowAndCheck(menu, kMenuAnchor, [&] {
    EXPECT_FALSE(root->GetMenuWnd()->IsScrollMode());
    EXPECT_EQ(root->GetMenuWnd()->GetMaxScroll(), 0);
    RECT rect;
    ::GetClientRect(LevelWindow(root), &rect);
    // Without scroll mode there are no bands, so only the bottom margin of 3 follows the last row
    // and the window may be taller than the work area.
    EXPECT_EQ(rect.bottom, root->GetItem(149)->rowRect.bottom + 3);
  });
}

}  // namespace
