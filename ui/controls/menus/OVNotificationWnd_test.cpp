// The popup menu under the virtual display, driven by posted keys and mouse messages
// from a scripted timer while its modal loop runs: choosing by keys, clicks, mnemonics
// and type-ahead, submenus, disabled items and separators, the listener, clicks outside
// and deactivation, a controller deleted during its loop, and the window manager's
// record of menus.

#include "ui/controls/menus/OVNotificationWnd.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"
#include "ui/controls/menus/OVMenuTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/windows/OVWindowManager.h"

namespace {

using ovctrltest::ClickMouse;
using ovctrltest::IsLevelVisible;
using ovctrltest::ItemPoint;
using ovctrltest::LevelWindow;
using ovctrltest::MenuScript;
using ovctrltest::MoveMouse;
using ovctrltest::PressKey;
using ovctrltest::ScriptedMenuDesktop;
using Step = MenuScript::Step;

// The menus open right of and below the area where the window tests of the other folders
// compare screen pixels: the menus are topmost, and the test programs run side by side.
const RECT kAnchor{800, 500, 800, 500};

// Runs a real modal loop and plays a list of steps inside it. A step is a function that returns
// true when it is done; false holds the script at that step, which is how tests wait for a window
// or for time to pass. Since TrackMenu blocks, whatever must happen while the menu is open has to
// be a step, and results are checked after Run returns.
class MenuTest : public ovuitest::ModulesTest {
 protected:
  // Runs menu at anchor while the steps play; a script that timed out fails the test.
  OVMenuResult Run(OVNotificationWnd& menu, std::vector<Step> steps, const RECT& anchor = kAnchor,
                   bool* aborted = nullptr) {
    // Must exist before TrackMenu, which returns only when the menu has ended; the steps play from
    // the loop it runs.
    MenuScript script(menu, std::move(steps));
    OVMenuResult result = menu.TrackMenu(anchor, aborted);
    EXPECT_FALSE(script.TimedOut()) << "the menu did not end by itself";
    // Many tests expect id -1, which a menu closing too early would give as well. This check fails
    // them when later steps never ran.
    EXPECT_TRUE(script.Finished()) << "the menu ended before the script did";
    return result;
  }

  // Needed before keys or clicks are sent to a level, because its window does not exist until the
  // level is shown, and a submenu may open only after a delay.
  Step Shown(const OVMenuLevel* level) {
    return [level] { return IsLevelVisible(level); };
  }
  Step Key(const OVMenuLevel* level, UINT key) {
    return [level, key] { return PressKey(level, key); };
  }
  Step Keys(const OVMenuLevel* level, std::vector<UINT> keys) { return ovctrltest::PressKeys(level, keys); }
  Step Click(const OVMenuItem* item) {
    // The window and the point are looked up when the step plays, not when the list is built; at
    // that earlier time the level has no window yet.
    return [this, item] {
      ClickMouse(desktop_, LevelWindow(item->level), ItemPoint(item));
      return true;
    };
  }
  Step Hover(const OVMenuItem* item) {
    return [this, item] {
      MoveMouse(desktop_, LevelWindow(item->level), ItemPoint(item));
      return true;
    };
  }
  // Always reports done, so its expectations run once against the state at that moment and do not
  // wait for it to become true.
  Step Check(std::function<void()> check) {
    return [check] {
      check();
      return true;
    };
  }

  // Tests set its foreground member to act out a window activation and raise tickOffset to let
  // time pass without waiting.
  ScriptedMenuDesktop desktop_;
};

// Open, Save, a separator, a disabled item, Print.
struct BasicMenu {
  // The second AddSeparator adds nothing, so the indexes are 0 Open, 1 Save, 2 separator, 3
  // Disabled, 4 Print. Tests that call GetItem with a number rely on this order.
  explicit BasicMenu(OVNotificationWnd& menu) {
    root = menu.Setup(OVWndRef(), nullptr);
    open = root->AppendItem(1, OVString(L"&Open"), 0, 0, OVString());
    save = root->AppendItem(2, OVString(L"Save"), 0, 0, OVString());
    root->AddSeparator();
    root->AddSeparator();  // never two in a row
    disabled = root->AppendItem(3, OVString(L"Disabled"), OVMenuItem::Disabled, 0, OVString());
    print = root->AppendItem(4, OVString(L"Print"), 0, 0, OVString());
  }
  // These pointers belong to the menu's levels, which EndMenu releases. They are for use in steps,
  // not after TrackMenu has returned.
  OVMenuLevel* root;
  OVMenuItem* open;
  OVMenuItem* save;
  OVMenuItem* disabled;
  OVMenuItem* print;
};

class OVNotificationWndKeys : public MenuTest {};

// The selectable items are Open, Save and Print at positions 0, 1 and 2. Three times Down goes 0,
// 1, 2 and gives id 4. Page Down from none aims at -1 + 10 = 9 and is cut to 2; Page Up from Print
// aims at 2 - 10 = -8 and is cut to 0. End, Home, Down visits Print, Open and Save.
TEST_F(OVNotificationWndKeys, NavigationKeysChooseTheExpectedItem) {
  struct Case {
    const char* name;
    std::vector<UINT> keys;
    // The id of the chosen item, or -1 when the menu must end without a choice.
    int expected;
  } cases[] = {
      {"Down Enter: the first", {VK_DOWN, VK_RETURN}, 1},
      {"Down Down Enter", {VK_DOWN, VK_DOWN, VK_RETURN}, 2},
      {"the separator and the disabled item are passed over", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 4},
      {"Up from none: the last", {VK_UP, VK_RETURN}, 4},
      {"Down from the last wraps", {VK_UP, VK_DOWN, VK_RETURN}, 1},
      {"Page Down stops at the last", {VK_NEXT, VK_NEXT, VK_RETURN}, 4},
      {"Page Up stops at the first", {VK_UP, VK_PRIOR, VK_RETURN}, 1},
      {"End and Home", {VK_END, VK_HOME, VK_DOWN, VK_RETURN}, 2},
      {"Escape: nothing", {VK_DOWN, VK_ESCAPE}, -1},
      {"Enter without a hot item: nothing", {VK_RETURN}, -1},
      {"Left at the root: nothing", {VK_DOWN, VK_LEFT}, -1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case needs its own controller, since one controller runs a single TrackMenu.
    OVNotificationWnd menu;
    BasicMenu items(menu);
    OVMenuResult result = Run(menu, {Shown(items.root), Keys(items.root, test.keys)});
    EXPECT_EQ(result.id, test.expected);
    if (test.expected > 0) {
      // The levels are released before TrackMenu returns, so a level pointer in the result of a
      // choice would point at freed memory.
      EXPECT_EQ(result.level, nullptr);
    }
  }
}

TEST_F(OVNotificationWndKeys, ResultCarriesTextsAndTheChainOfParents) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  // The arguments after the text are the id, whether the submenu's own item can be chosen, and the
  // data value that comes back in pathData.
  OVMenuLevel* file = root->AddSubmenu(OVString(L"File"), 10, false, 100, OVString());
  root->AppendItem(2, OVString(L"Edit"), 0, 200, OVString());
  file->AppendItem(11, OVString(L"New"), 0, 110, OVString(L"new-extra"));
  OVMenuLevel* recent = file->AddSubmenu(OVString(L"Recent"), 12, false, 120, OVString());
  OVMenuItem* a = recent->AppendItem(21, OVString(L"a.txt"), 0, 210, OVString(L"A"));
  recent->AppendItem(22, OVString(L"b.txt"), 0, 220, OVString());

  // All keys go to the root's window, even while a submenu holds the hot item: HandleKey works
  // from the hot item, not from the window that got the key. The Down inside Recent moves to
  // b.txt, so finding a.txt hot after Left and Right shows that reopening selects the first item
  // again.
  OVMenuResult result = Run(
      menu, {Shown(root), Key(root, VK_DOWN),
             // Right opens File with New hot; Down, Right opens Recent with a.txt hot.
             Key(root, VK_RIGHT), Shown(file), Check([&] { EXPECT_EQ(menu.GetHotItem()->id, 11); }),
             Keys(root, {VK_DOWN, VK_RIGHT}), Shown(recent), Key(root, VK_DOWN),
             // Left goes back to Recent and hides its submenu at once.
             Key(root, VK_LEFT),
             Check([&] {
               EXPECT_EQ(menu.GetHotItem()->id, 12);
               EXPECT_FALSE(IsLevelVisible(recent));
               // File stays because the new hot item, Recent, lies in it; only levels off the hot
               // path are hidden.
               EXPECT_TRUE(IsLevelVisible(file));
             }),
             Key(root, VK_RIGHT), Shown(recent), Check([&] { EXPECT_EQ(menu.GetHotItem(), a); }),
             Key(root, VK_RETURN)});
  EXPECT_EQ(result.id, 21);
  EXPECT_EQ(ovtest::Wide(result.text), L"a.txt");
  EXPECT_STREQ(result.textBuffer, L"a.txt");
  EXPECT_EQ(ovtest::Wide(result.extraText), L"A");
  // The item texts from the root down, joined by backslashes.
  EXPECT_EQ(ovtest::Wide(result.path), L"File\\Recent\\a.txt");
  ASSERT_EQ(result.pathTexts.GetCount(), 3);
  EXPECT_EQ(ovtest::Wide(result.pathTexts[0]), L"File");
  EXPECT_EQ(ovtest::Wide(result.pathTexts[2]), L"a.txt");
  // Runs parallel to pathTexts: one entry for each item on the way, the chosen one last.
  ASSERT_EQ(result.pathData.GetCount(), 3);
  EXPECT_EQ(result.pathData[0], 100);
  EXPECT_EQ(result.pathData[1], 120);
  EXPECT_EQ(result.pathData[2], 210);
}

// Right chooses a plain item only when more than 500 ms have passed. The script waits 600 ms and
// presses Right once; an earlier press would only restart the stopwatch, and the script would
// finish with the menu still open.
TEST_F(OVNotificationWndKeys, RightOnAPlainItemChoosesItOnceTheMenuHasBeenOpenAWhile) {
  OVNotificationWnd menu;
  BasicMenu items(menu);
  DWORD opened = 0;
  OVMenuResult result = Run(menu, {Shown(items.root),
                                   [&] {
                                     // Taken in a step, because the time before TrackMenu shows
                                     // the root must not count.
                                     opened = ::GetTickCount();
                                     return true;
                                   },
                                   Key(items.root, VK_DOWN), [&] { return ::GetTickCount() - opened > 600; },
                                   Key(items.root, VK_RIGHT)});
  EXPECT_EQ(result.id, 1);
}

// The first Escape finds a parent item, File, and only goes back to it. The second finds none at
// the root and ends the menu, so nothing is chosen although File is hot.
TEST_F(OVNotificationWndKeys, EscapeInASubmenuGoesBackThenCloses) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  OVMenuLevel* file = root->AddSubmenu(OVString(L"File"), 10, false, 0, OVString());
  file->AppendItem(11, OVString(L"New"), 0, 0, OVString());
  OVMenuResult result = Run(menu, {Shown(root), Keys(root, {VK_DOWN, VK_RIGHT}), Shown(file), Key(root, VK_ESCAPE),
                                   Check([&] {
                                     EXPECT_EQ(menu.GetHotItem()->id, 10);
                                     EXPECT_FALSE(IsLevelVisible(file));
                                     EXPECT_FALSE(menu.IsEnded());
                                   }),
                                   Key(root, VK_ESCAPE)});
  EXPECT_EQ(result.id, -1);
}

// The third argument of AddSubmenu decides what Enter does: with false it opens the submenu and
// selects its first item, with true it chooses the submenu's own item and ends the menu.
TEST_F(OVNotificationWndKeys, ChoosableSubmenuIsChosenByEnterAPlainOneOpens) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  OVMenuLevel* plain = root->AddSubmenu(OVString(L"Plain"), 10, false, 0, OVString());
  plain->AppendItem(11, OVString(L"Inner"), 0, 0, OVString());
  OVMenuLevel* choosable = root->AddSubmenu(OVString(L"Choosable"), 20, true, 0, OVString());
  choosable->AppendItem(21, OVString(L"Inner"), 0, 0, OVString());
  // Enter on Plain opens it with Inner hot; a second Enter chooses Inner.
  OVMenuResult result = Run(menu, {Shown(root), Keys(root, {VK_DOWN, VK_RETURN}), Shown(plain),
                                   Check([&] { EXPECT_EQ(menu.GetHotItem()->id, 11); }), Key(root, VK_RETURN)});
  EXPECT_EQ(result.id, 11);

  OVNotificationWnd second;
  OVMenuLevel* root2 = second.Setup(OVWndRef(), nullptr);
  // The submenu gets an item so that it could open; id 20 then shows that Enter preferred choosing
  // to opening.
  root2->AddSubmenu(OVString(L"Choosable"), 20, true, 0, OVString())->AppendItem(21, OVString(L"Inner"), 0, 0,
                                                                                  OVString());
  result = Run(second, {Shown(root2), Keys(root2, {VK_DOWN, VK_RETURN})});
  EXPECT_EQ(result.id, 20);
}

// Only E&xit marks its letter. The others get one in order: Open takes O, Options finds O taken
// and uses p, and Save & Close takes S, as an ampersand before a space marks no letter.
TEST_F(OVNotificationWndKeys, MnemonicsAfterAltChooseAtOnce) {
  struct Case {
    const char* name;
    UINT key;
    int expected;
  } cases[] = {
      {"explicit mnemonic", 'X', 3},
      {"Open takes the O", 'O', 1},
      {"Options takes its p", 'P', 2},
      {"Save & Close takes its S", 'S', 4},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    OVNotificationWnd menu;
    OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
    root->AppendItem(1, OVString(L"Open"), 0, 0, OVString());
    root->AppendItem(2, OVString(L"Options"), 0, 0, OVString());
    root->AppendItem(3, OVString(L"E&xit"), 0, 0, OVString());
    root->AppendItem(4, OVString(L"Save & Close"), 0, 0, OVString());
    OVMenuResult result = Run(menu, {Shown(root), [root] { return PressKey(root, VK_MENU, true); },
                                     Check([&] { EXPECT_TRUE(menu.GetShowMnemonics()); }), Key(root, test.key)});
    // No Enter was sent: the letter alone has to choose the item and end the menu.
    EXPECT_EQ(result.id, test.expected);
  }
}

TEST_F(OVNotificationWndKeys, TypeAheadSelectsByBeginningAndStartsOverAfterAPause) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AppendItem(1, OVString(L"Save"), 0, 0, OVString());
  root->AppendItem(2, OVString(L"Open"), 0, 0, OVString());
  // Begins with O and stands between Open and Other, so a search that did not pass over disabled
  // items would stop here.
  root->AppendItem(3, OVString(L"Odd"), OVMenuItem::Disabled, 0, OVString());
  root->AppendItem(4, OVString(L"Other"), 0, 0, OVString());
  root->AppendItem(5, OVString(L"Options"), 0, 0, OVString());
  OVMenuResult result = Run(
      menu, {Shown(root), Key(root, 'O'), Check([&] { EXPECT_EQ(menu.GetHotItem()->id, 2); }),
             // "ot" within 2 s: searched from after Open; the disabled Odd is never found.
             Key(root, 'T'), Check([&] { EXPECT_EQ(menu.GetHotItem()->id, 4); }),
             Check([&] { desktop_.tickOffset += 2500; }),
             // After the pause the typed text starts over.
             Key(root, 'S'),
             Check([&] {
               EXPECT_EQ(menu.GetHotItem()->id, 1);
               // Without the restart the text would still begin with the O and T typed earlier,
               // and no item would match it.
               EXPECT_EQ(ovtest::Wide(root->GetMenuWnd()->GetTypeAheadText()), L"S");
             }),
             Check([&] { desktop_.tickOffset += 2500; }), Key(root, 'O'), Key(root, 'P'), Check([&] { EXPECT_EQ(menu.GetHotItem()->id, 5); }),
             Key(root, VK_RETURN)});
  // Open and Options both begin with "op". O first makes Open hot, and the search for "op" starts
  // after it, passing Odd and Other to reach Options.
  EXPECT_EQ(result.id, 5);
}

class OVNotificationWndMouse : public MenuTest {};

TEST_F(OVNotificationWndMouse, ClicksChooseSelectableItemsOnly) {
  OVNotificationWnd menu;
  BasicMenu items(menu);
  OVMenuItem* separator = items.root->GetItem(2);
  // The clicks below prove something only if index 2 really is the separator.
  ASSERT_TRUE(separator->HasFlag(OVMenuItem::Separator));
  // The clicks on the disabled item and the separator must leave the menu running. Print is hot
  // when Save is clicked, so id 2 shows that the item under the click is chosen and not the one
  // that was hot before.
  OVMenuResult result = Run(menu, {Shown(items.root), Click(items.disabled), Click(separator),
                                   Check([&] { EXPECT_FALSE(menu.IsEnded()); }), Hover(items.print),
                                   Check([&] { EXPECT_EQ(menu.GetHotItem(), items.print); }), Click(items.save)});
  EXPECT_EQ(result.id, 2);
}

// Hovering makes even an unselectable item hot, so the keys do reach it through hotItem_. What
// must hold them back is the item not being selectable, not the lack of a hot item.
TEST_F(OVNotificationWndMouse, KeysOnAHoveredUnselectableItemChooseNothing) {
  struct Case {
    const char* name;
    int index;  // of the hovered item in BasicMenu's root
    UINT key;
  } cases[] = {
      {"Enter on the disabled item", 3, VK_RETURN},
      {"Enter on the separator", 2, VK_RETURN},
      {"Right on the disabled item", 3, VK_RIGHT},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    OVNotificationWnd menu;
    BasicMenu items(menu);
    OVMenuItem* hovered = items.root->GetItem(test.index);
    DWORD opened = 0;
    // The wait of 600 ms matters for the Right case: before 500 ms Right chooses nothing on any
    // plain item, and the test would pass for the wrong reason.
    OVMenuResult result = Run(menu, {Shown(items.root),
                                     [&] {
                                       opened = ::GetTickCount();
                                       return true;
                                     },
                                     Hover(hovered), Check([&] { EXPECT_EQ(menu.GetHotItem(), hovered); }),
                                     // Right chooses only after the menu has been open a while.
                                     [&] { return ::GetTickCount() - opened > 600; }, Key(items.root, test.key),
                                     Check([&] { EXPECT_FALSE(menu.IsEnded()); }), Key(items.root, VK_ESCAPE)});
    // A menu closed by Enter would give -1 too, which is why IsEnded is checked before Escape ends
    // it.
    EXPECT_EQ(result.id, -1);
  }
}

TEST_F(OVNotificationWndMouse, HoverOpensASubmenuAfterADelayAndAClickChoosesInIt) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  OVMenuItem* edit = root->AppendItem(1, OVString(L"Edit"), 0, 0, OVString());
  OVMenuLevel* file = root->AddSubmenu(OVString(L"File"), 10, false, 0, OVString());
  OVMenuItem* fresh = file->AppendItem(11, OVString(L"New"), 0, 0, OVString());
  // AddSubmenu returns the new level, not the item that opens it, so that item is fetched by its
  // index after Edit.
  OVMenuItem* parent = root->GetItem(1);
  // No key or click opens the submenu: resting on File starts the 250 ms timer. Moving to Edit
  // takes File's level off the hot path, and the 500 ms timer hides it. The second hover shows
  // that a hidden level can open again and still take a click.
  OVMenuResult result = Run(menu, {Shown(root), Hover(parent), Shown(file),
                                   Check([&] {
                                     // The submenu opens to the right of its parent.
                                     RECT rootRect;
                                     RECT fileRect;
                                     ::GetWindowRect(LevelWindow(root), &rootRect);
                                     ::GetWindowRect(LevelWindow(file), &fileRect);
                                     // Allows the two windows to overlap by up to 4 pixels.
                                     EXPECT_GE(fileRect.left, rootRect.right - 4);
                                   }),
                                   // Back on Edit: the submenu goes after 500 ms.
                                   Hover(edit), [&] { return !IsLevelVisible(file); }, Hover(parent), Shown(file),
                                   Click(fresh)});
  EXPECT_EQ(result.id, 11);
}

// Closing on an outside click must not swallow it, or the user would have to click the other
// window a second time.
TEST_F(OVNotificationWndMouse, AClickOutsideClosesAndStaysQueuedForTheWindowClicked) {
  HWND outside = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 1150, 900, 50, 50, nullptr, nullptr,
                                   nullptr, nullptr);
  ASSERT_NE(outside, nullptr);
  OVNotificationWnd menu;
  BasicMenu items(menu);
  // The outside window belongs to this thread, so the posted click arrives in the same queue the
  // menu's loop reads.
  OVMenuResult result = Run(menu, {Shown(items.root), [&] {
                                     ::PostMessageW(outside, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                                     return true;
                                   }});
  EXPECT_EQ(result.id, -1);
  MSG message;
  // Finds the button message only if the loop left it in the queue; PM_REMOVE takes it out so that
  // it does not linger for later tests.
  EXPECT_TRUE(::PeekMessageW(&message, outside, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
  ::DestroyWindow(outside);
}

TEST_F(OVNotificationWndMouse, TheClickGuardLetsAnEarlyClickOnTheOwnerThrough) {
  HWND owner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 1150, 900, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(owner, true), nullptr);
  root->AppendItem(1, OVString(L"One"), 0, 0, OVString());
  // A minute is far longer than the script takes, so the click on the owner surely falls within
  // the guard time.
  menu.SetClickGuard(60000);
  OVMenuResult result = Run(menu, {Shown(root),
                                   [&] {
                                     ::PostMessageW(owner, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
                                     return true;
                                   },
                                   Check([&] { EXPECT_FALSE(menu.IsEnded()); }), Keys(root, {VK_DOWN, VK_RETURN})});
  // Down and Enter still work after the click, so the menu not only stayed open but went on taking
  // keys.
  EXPECT_EQ(result.id, 1);
  ::DestroyWindow(owner);
}

TEST_F(OVNotificationWndMouse, AnotherForegroundWindowClosesTheMenu) {
  // Never shown: only its handle is needed, as the window the desktop reports to be in front.
  HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  OVNotificationWnd menu;
  BasicMenu items(menu);
  // Down makes an item hot first, so the -1 shows that losing the foreground closes the menu
  // without choosing that item. No further step follows; the loop has to notice the change by
  // itself.
  OVMenuResult result = Run(menu, {Shown(items.root), Key(items.root, VK_DOWN), Check([&] {
                                     desktop_.foreground = other;
                                   })});
  EXPECT_EQ(result.id, -1);
  // Cleared before the window is destroyed, so the desktop does not go on naming a dead handle.
  desktop_.foreground = nullptr;
  ::DestroyWindow(other);
}

class OVNotificationWndLifetime : public MenuTest {};

TEST_F(OVNotificationWndLifetime, AnEmptyRootReturnsAtOnce) {
  OVNotificationWnd menu;
  menu.Setup(OVWndRef(), nullptr);
  // Starts as true, so the check below passes only if TrackMenu itself wrote false. No script is
  // needed, because no loop runs for an empty root.
  bool aborted = true;
  OVMenuResult result = menu.TrackMenu(kAnchor, &aborted);
  EXPECT_EQ(result.id, -1);
  EXPECT_FALSE(aborted);
}

// The step deletes the controller while TrackMenu is still on the stack. The call must then return
// without touching its members, reporting through the caller's flag instead. From that step on,
// menu and the pointers in items are dangling and must not be used.
TEST_F(OVNotificationWndLifetime, DeletingTheControllerDuringItsLoopAbortsIt) {
  auto* menu = new OVNotificationWnd();
  BasicMenu items(*menu);
  bool aborted = false;
  OVMenuResult result;
  {
    // Shows that the deletion really took place, so the abort cannot have another cause.
    bool deleted = false;
    MenuScript script(*menu, {Shown(items.root), [&] {
                                deleted = true;
                                delete menu;
                                return true;
                              }});
    result = menu->TrackMenu(kAnchor, &aborted);
    EXPECT_TRUE(deleted);
  }
  EXPECT_TRUE(aborted);
  EXPECT_EQ(result.id, -1);
}

TEST_F(OVNotificationWndLifetime, TheWindowManagerKnowsTheNewestMenuAndCountsThem) {
  OVWindowManager& manager = OVWindowManager::Instance();
  // The count is shared by the whole process, so the test compares with this value instead of
  // assuming zero.
  int before = manager.menuCount;
  {
    OVNotificationWnd older;
    EXPECT_EQ(manager.currentMenu, &older);
    OVNotificationWnd newer;
    EXPECT_EQ(manager.currentMenu, &newer);
    EXPECT_EQ(manager.menuCount, before + 2);
    // The generation is the count after joining: with none alive before, older gets 1 and newer 2.
    EXPECT_GT(newer.GetGeneration(), older.GetGeneration());
  }
  // Both controllers are gone here, newer destroyed first, as locals go in reverse order.
  EXPECT_EQ(manager.menuCount, before);
  EXPECT_EQ(manager.currentMenu, nullptr);
}

// The window goes away without any key, click or CloseMenu. The loop has to see that the root
// window no longer exists, or it would run on with nothing left for the user to close.
TEST_F(OVNotificationWndLifetime, TheRootWindowDestroyedUnderTheMenuEndsIt) {
  OVNotificationWnd menu;
  BasicMenu items(menu);
  OVMenuResult result = Run(menu, {Shown(items.root), [&] {
                                     ::DestroyWindow(LevelWindow(items.root));
                                     return true;
                                   }});
  EXPECT_EQ(result.id, -1);
}

class OVNotificationWndListener : public MenuTest {};

// Logs the path of each level it is asked to populate and fills only the submenu with id 10, so
// that level is empty until it is first opened.
class RecordingListener : public OVMenuListener {
 public:
  void OnPopulate(OVMenuResult& result) override {
    populated.push_back(std::wstring(result.path));
    // Adds an item on every call, so populating the level twice would show Filled twice.
    if (result.level != nullptr && result.id == 10) result.level->AppendItem(11, OVString(L"Filled"), 0, 0, OVString());
  }
  void OnItemToggled(OVMenuItem* item) override { toggled.push_back(item->id); }
  std::vector<std::wstring> populated;
  std::vector<int> toggled;
};

TEST_F(OVNotificationWndListener, LevelsArePopulatedOnceAndStaysOpenItemsReportWithoutClosing) {
  // Declared before the menu, so it is destroyed after it; the menu keeps only a pointer to it.
  RecordingListener listener;
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), &listener);
  OVMenuItem* toggle = root->AppendItem(1, OVString(L"Toggle"), OVMenuItem::StaysOpen, 0, OVString());
  OVMenuLevel* lazy = root->AddSubmenu(OVString(L"Lazy"), 10, false, 0, OVString());
  // The click leaves Toggle hot, Down moves to Lazy and Right opens it with Filled hot. Left and
  // Right close and reopen it, and Enter chooses Filled. The reopening is what would reveal a
  // second populating call.
  OVMenuResult result =
      Run(menu, {Shown(root), Click(toggle), Check([&] { EXPECT_FALSE(menu.IsEnded()); }), Keys(root, {VK_DOWN}),
                 Keys(root, {VK_RIGHT}), Shown(lazy), Keys(root, {VK_LEFT, VK_RIGHT}), Shown(lazy),
                 Key(root, VK_RETURN)});
  EXPECT_EQ(result.id, 11);
  EXPECT_EQ(listener.toggled, std::vector<int>{1});
  // The root has the empty path. A third entry would mean that a level was populated again.
  EXPECT_EQ(listener.populated, (std::vector<std::wstring>{L"", L"Lazy"}));
}

// Opens a nested menu from the toggle of the outer one.
class NestingListener : public OVMenuListener {
 public:
  // Does not return until the nested menu has ended. The outer script keeps playing meanwhile,
  // because the inner loop dispatches the messages of the whole thread, the script's timer
  // included.
  void OnItemToggled(OVMenuItem*) override {
    OVNotificationWnd inner;
    // Set before the loop so that steps can reach the nested menu, and cleared after it because
    // inner is a local about to be destroyed.
    nested = &inner;
    innerRoot = inner.Setup(OVWndRef(), nullptr);
    innerRoot->AppendItem(100, OVString(L"Inner"), 0, 0, OVString());
    innerResult = inner.TrackMenu(RECT{1000, 700, 1000, 700}, nullptr).id;
    nested = nullptr;
    innerEnded = true;
  }
  OVNotificationWnd* nested = nullptr;
  OVMenuLevel* innerRoot = nullptr;
  // Starts at 0, so the expected -1 can only come from the nested menu's result.
  int innerResult = 0;
  bool innerEnded = false;
};

// The click on Nest starts the inner menu from within the outer one's listener call. Bringing the
// outer root's window to the front then has to close the inner menu, whose generation is higher,
// while the outer one survives until its own Escape.
TEST_F(OVNotificationWndListener, ActivatingAnOlderMenusWindowClosesTheNestedMenuOnly) {
  NestingListener listener;
  OVNotificationWnd outer;
  OVMenuLevel* root = outer.Setup(OVWndRef(), &listener);
  OVMenuItem* toggle = root->AppendItem(1, OVString(L"Nest"), OVMenuItem::StaysOpen, 0, OVString());
  OVMenuResult result = Run(outer, {Shown(root), Click(toggle),
                                    [&] { return listener.nested != nullptr && IsLevelVisible(listener.innerRoot); },
                                    Check([&] {
                                      EXPECT_GT(listener.nested->GetGeneration(), outer.GetGeneration());
                                      // The outer menu's window comes to the front.
                                      desktop_.foreground = LevelWindow(root);
                                    }),
                                    [&] { return listener.innerEnded; },
                                    Check([&] {
                                      // Checked only after innerEnded, since innerResult is
                                      // written when the nested loop has returned.
                                      EXPECT_EQ(listener.innerResult, -1);
                                      EXPECT_FALSE(outer.IsEnded());
                                    }),
                                    Key(root, VK_ESCAPE)});
  // The outer root's window was released with its level, so the desktop must not keep its handle.
  desktop_.foreground = nullptr;
  EXPECT_EQ(result.id, -1);
  EXPECT_TRUE(listener.innerEnded);
}

class OVNotificationWndLook : public MenuTest {};

TEST_F(OVNotificationWndLook, ScreenshotOfAMenuWithAnOpenSubmenu) {
  OVNotificationWnd menu;
  OVMenuLevel* root = menu.Setup(OVWndRef(), nullptr);
  root->AddHeader(OVString(L"Downloads"));
  root->AppendItem(1, OVString(L"&Check For New Downloads\tF5"), 0, 0, OVString());
  root->AppendItem(2, OVString(L"Open Download Folder"), OVMenuItem::Checked, 0, OVString());
  root->AppendItem(3, OVString(L"Save & Close"), OVMenuItem::Disabled, 0, OVString());
  root->AddSeparator();
  OVMenuLevel* view = root->AddSubmenu(OVString(L"View"), 10, false, 0, OVString());
  view->AppendItem(11, OVString(L"Details\tCtrl+1"), OVMenuItem::Checked, 0, OVString());
  view->AppendItem(12, OVString(L"Tiles\tCtrl+2"), 0, 0, OVString());
  root->AppendItem(4, OVString(L"Settings..."), 0, 0, OVString());
  // Filled in by the step; still empty at the end if the step never ran.
  std::wstring path;
  // The first Up goes to Settings, the last item, and the second passes the selection on to View.
  // Right opens View with Details hot, so the picture shows both a hot row and plain ones. Of the
  // two closing Escapes, the first leaves View and the second ends the menu.
  OVMenuResult result = Run(
      menu, {Shown(root), Keys(root, {VK_UP, VK_UP, VK_RIGHT}), Shown(view), [&] {
               // Painted: the last step waits a moment so both windows show their picture.
               ::UpdateWindow(LevelWindow(root));
               ::UpdateWindow(LevelWindow(view));
               RECT a;
               RECT b;
               ::GetWindowRect(LevelWindow(root), &a);
               ::GetWindowRect(LevelWindow(view), &b);
               RECT both;
               ::UnionRect(&both, &a, &b);
               // The picture is taken from the screen, over the smallest rectangle that holds both
               // windows; the colour checks below do not use it.
               std::vector<uint32_t> pixels = ovtest::CaptureScreen(both);
               path = ovtest::ArtifactPath(L"popup_menu_with_submenu.png");
               const int width = both.right - both.left;
               EXPECT_TRUE(ovtest::WritePng(path, pixels, width, both.bottom - both.top));
               // The hot item of the submenu is filled with the hot colour, the root's rows
               // lie on the background colour. Each window's own pixels are read, so a
               // window of another test program lying over the menu does not count.
               auto pixel = [](HWND window, int x, int y) {
                 std::vector<uint32_t> one = ovtest::CaptureWindow(window, RECT{x, y, x + 1, y + 1});
                 // A failed capture gives 0 instead of an access past the end, and the comparison
                 // reports it.
                 return one.empty() ? 0u : one[0];
               };
               // Hot because Right selects the first item of the submenu it opens.
               const OVMenuItem* details = view->GetItem(0);
               EXPECT_EQ(ovuitest::Hex(pixel(LevelWindow(view), details->rowRect.left + 4, details->rowRect.top + 1)),
                         ovuitest::Hex(ovuitest::Opaque(menu.GetHotFillColor())));
               // The last row is neither hot nor checked, so the sampled point near its corner
               // shows the plain background.
               const OVMenuItem* settings = root->GetItem(root->GetItemCount() - 1);
               EXPECT_EQ(ovuitest::Hex(pixel(LevelWindow(root), settings->rowRect.left + 4, settings->rowRect.top + 1)),
                         ovuitest::Hex(ovuitest::Opaque(menu.GetBackColor())));
               return true;
             },
             Key(root, VK_ESCAPE), Key(root, VK_ESCAPE)});
  EXPECT_EQ(result.id, -1);
  EXPECT_FALSE(path.empty());
}

}  // namespace
