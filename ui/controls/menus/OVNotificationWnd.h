#pragma once
// OVNotificationWnd: the controller of the framework's own popup menus. A caller builds
// the levels (Setup gives the root, OVMenuLevel adds items and submenus), runs the menu
// modally with TrackMenu and gets a result record describing the chosen item. Each
// level is shown in a menu window (OVMenuWnd, class "Orvane Menu Class"); the controller
// itself is a hidden message-only window (OVAlphaPopup) that owns the menu's timers:
//   1 (500 ms): levels off the hot path are hidden;
//   2 (250 ms): the submenu of the hot item opens;
//   3 (every 75 ms): a hot scroll arrow scrolls its level.
//
// Lifecycle: build -> TrackMenu (levels shown on demand) -> ended (an item chosen,
// Escape, Enter without a hot item, a click outside the menus, another window
// activated, Left at the root, WM_QUIT, or CloseMenu) -> EndMenu releases every level
// and its window -> TrackMenu returns -> the caller deletes the controller. A
// controller runs one TrackMenu. Deleting it while its loop runs (for example from a
// handler the loop dispatched) makes TrackMenu return an empty result at once and set
// its aborted flag.
//
// The window manager knows the most recently constructed controller as the current
// popup menu and counts the controllers alive; a controller's generation is that count
// after it joined, so nested menus are told apart (a younger menu has a higher one).
//
// Files: OVNotificationWnd.cpp (construction, settings, the modal loop, hot item,
// choosing, timers), OVNotificationWndKeys.cpp (HandleKey).
//
// Threading: the UI thread.

#include <windows.h>

#include <cstdint>

#include "core/OVArray.h"
#include "interfaces/OVImageServices.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/controls/hidden/OVAlphaPopup.h"
#include "ui/controls/menus/OVMenuItem.h"
#include "ui/controls/menus/OVMenuLevel.h"

class OVSkinElement;

class OVNotificationWnd : public OVAlphaPopup {
 public:
  static constexpr UINT_PTR kTimerHideOffPath = 1;
  static constexpr UINT_PTR kTimerOpenSubmenu = 2;
  static constexpr UINT_PTR kTimerScroll = 3;
  static constexpr UINT kHideOffPathDelay = 500;
  static constexpr UINT kOpenSubmenuDelay = 250;
  static constexpr UINT kScrollInterval = 75;
  // Right on a plain item chooses it only after the menu was open this long.
  static constexpr double kRightChoosesAfterMs = 500.0;
  // SetHotItem's open argument.
  static constexpr int kOpenNone = 0;
  static constexpr int kOpenSubmenu = 1;        // opens the submenu, or chooses a plain item
  static constexpr int kOpenSubmenuFirst = 2;   // also selects the submenu's first item, or chooses

  // The hidden window, the defaults, registration as the current popup menu, the skin.
  OVNotificationWnd();
  // Ends a running loop (its aborted flag set), ends the menu, leaves the window
  // manager, releases the font and the levels.
  ~OVNotificationWnd() override;

  // ---- Building ----
  // Forgets the hot, pending and scroll items and any earlier levels; the owner is the
  // host window of owner (none when it is not set); the root level, new.
  OVMenuLevel* Setup(const OVWndRef& owner, OVMenuListener* listener);
  // A new level (direction 1, default placement) whose parent item is parentItem.
  OVMenuLevel* AddLevel(OVMenuItem* parentItem);
  // The first level, or null before Setup.
  OVMenuLevel* GetRootLevel() const { return levels_.GetCount() > 0 ? levels_[0] : nullptr; }
  int GetLevelCount() const { return levels_.GetCount(); }
  OVMenuLevel* GetLevel(int index) const { return levels_[index]; }

  // ---- Running ----
  // Shows the root level at anchor (screen coordinates; the root menu is at least as
  // wide) and runs the thread's messages until the menu ends; the chosen item's result
  // (id -1 for none). A root without items gives an empty result at once. When the
  // controller is deleted meanwhile, *aborted (when given) is set and an empty result
  // comes back without the controller being touched again.
  OVMenuResult TrackMenu(const RECT& anchor, bool* aborted);
  // Kills the timers and releases every level with its window.
  void EndMenu();
  // Nothing inside a listener call, or with onlyAfterInput before any input was seen;
  // otherwise the timers go and the menu ends.
  void CloseMenu(bool onlyAfterInput);
  // Makes item hot (null: none) and, with open, opens its submenu or chooses it (see
  // the kOpen* values); autoOpen lets a submenu open after 250 ms; the item is scrolled
  // into view with scrollRows rows below it. Nothing once ended or while a host is busy.
  void SetHotItem(OVMenuItem* item, int open, bool autoOpen, int scrollRows);
  // A StaysOpen item tells the listener and redraws; any other ends the menu with its
  // result.
  void ChooseItem(OVMenuItem* item);
  // Enter, Escape and the navigation keys (Page Up to Down) of the menu windows.
  void HandleKey(int virtualKey);
  // Creates the level's window on first use, populates it once through the listener,
  // drops leading and trailing separators, gives its items mnemonics and shows it at
  // anchor (screen coordinates).
  void ShowLevel(OVMenuLevel* level, const RECT& anchor);
  // Opens item's submenu next to its row (hiding the levels off the new path); with
  // selectFirst the submenu's first selectable item becomes hot.
  void OpenSubmenu(OVMenuItem* item, bool selectFirst);

  // ---- Queries ----
  bool IsInsideMenus(const OVWndRef& window);
  // The item is selectable and is the hot item or one of its parent items.
  bool IsOnHotPath(const OVMenuItem* item) const;
  // The root; a level holding the hot item or one of its parents; the hot item's submenu.
  bool IsLevelOnHotPath(const OVMenuLevel* level) const;
  bool AnyHostBusy();
  // Hides every visible level other than except that is off the hot path.
  void HideOffPathLevels(OVMenuLevel* except);

  // ---- Settings ----
  // null: the measurer's default font (not owned); an owned previous font is released.
  void SetFont(OVFont* font, bool owned);
  void SetMaxItemChars(int count) { maxItemChars_ = count; }
  void SetFlat(bool flat) { flat_ = flat; }
  void SetClickGuard(int milliseconds) { clickGuardMs_ = milliseconds; }
  void SetNoScroll(bool noScroll) { noScroll_ = noScroll; }
  void SetSelectFirstOnOpen(bool select) { selectFirstOnOpen_ = select; }
  void SetForwardLeftRight(bool forward) { forwardLeftRight_ = forward; }
  // The seven colours in the order text, back, hot fill, hot text, disabled text,
  // border, line; then the drawing switches.
  void SetColors(COLORREF text, COLORREF back, COLORREF hotFill, COLORREF hotText, COLORREF disabledText,
                 COLORREF border, COLORREF line, bool drawSeparators, bool drawSubmenuArrows,
                 bool drawScrollArrows, bool textCheckMode);
  // A skin element of section "Menu" as the background (null: none).
  void SetBackImage(const wchar_t* name);
  // Skin elements of section "Menu" behind items and hot items (null: none).
  void SetItemImages(const wchar_t* normal, const wchar_t* hot, int normalState, int hotState);
  void SetShowMnemonics(bool show) { showMnemonics_ = show; }

  // ---- State and getters for the menu windows ----
  OVFont* GetFont() const { return font_; }
  // The bold form (weight 700) of the font, made on first use; the font itself when
  // it cannot be made.
  OVFont* GetBoldFont();
  int GetItemPadding() const { return itemPadding_; }
  int GetMaxItemChars() const { return maxItemChars_; }
  int GetGeneration() const { return generation_; }
  bool IsFlat() const { return flat_; }
  bool IsNoScroll() const { return noScroll_; }
  bool IsEnded() const { return ended_; }
  bool IsInListener() const { return inListener_; }
  bool IsClearing() const { return clearing_; }
  bool GetShowMnemonics() const { return showMnemonics_; }
  bool IsTextCheckMode() const { return textCheckMode_; }
  bool GetDrawSeparators() const { return drawSeparators_; }
  bool GetDrawSubmenuArrows() const { return drawSubmenuArrows_; }
  bool GetDrawScrollArrows() const { return drawScrollArrows_; }
  OVMenuItem* GetHotItem() const { return hotItem_; }
  const OVWndRef& GetOwner() const { return owner_; }
  OVMenuListener* GetListener() const { return listener_; }
  const OVMenuResult& GetResult() const { return result_; }
  COLORREF GetTextColor() const { return textColor_; }
  COLORREF GetBackColor() const { return backColor_; }
  COLORREF GetHotFillColor() const { return hotFillColor_; }
  COLORREF GetHotTextColor() const { return hotTextColor_; }
  COLORREF GetDisabledTextColor() const { return disabledTextColor_; }
  COLORREF GetBorderColor() const { return borderColor_; }
  COLORREF GetLineColor() const { return lineColor_; }
  OVSkinElement* GetBackImage() const { return backImage_; }
  OVSkinElement* GetItemImage() const { return itemImage_; }
  OVSkinElement* GetHotItemImage() const { return hotItemImage_; }
  int GetItemImageState() const { return itemImageState_; }
  int GetHotItemImageState() const { return hotItemImageState_; }

  // ---- Event operations ----
  LRESULT OnTimer(UINT_PTR id) override;

 private:
  // Colours, font and skin elements (at construction).
  void ApplySkin();
  void KillMenuTimers();
  // The root level's window exists.
  bool IsRootWindowAlive() const;
  // Sets ended and releases the levels, unless ended already.
  void EndOnce();
  // Deletes every level (clearing set meanwhile) and forgets the item pointers.
  void ReleaseLevels();
  // Escape and Left inside a submenu: its parent item hot again, the submenu hidden.
  bool CloseSubmenuOfHotItem();
  // Key-down and key-up of key to the owner window.
  void ForwardKeyToOwner(int virtualKey);
  void StepHotItem(int step, bool page);
  void ReleaseFonts();

  OVObjArray<OVMenuLevel> levels_;
  bool* loopDestroyedFlag_ = nullptr;
  bool ended_ = false;
  OVMenuItem* hotItem_ = nullptr;
  OVMenuItem* pendingSubmenuItem_ = nullptr;
  OVMenuItem* scrollItem_ = nullptr;
  OVMenuResult result_;
  int generation_ = 0;
  bool inputSeen_ = true;
  OVStopwatch stopwatch_;
  int maxItemChars_ = -1;
  bool showMnemonics_ = false;
  bool selectFirstOnOpen_ = false;
  bool forwardLeftRight_ = false;
  bool flat_ = false;
  bool noScroll_ = false;
  int clickGuardMs_ = -1;
  OVMenuListener* listener_ = nullptr;
  OVWndRef owner_;
  bool inListener_ = false;
  bool clearing_ = false;
  COLORREF textColor_ = 0;
  COLORREF backColor_ = 0;
  COLORREF hotFillColor_ = 0;
  COLORREF hotTextColor_ = 0;
  COLORREF disabledTextColor_ = 0;
  COLORREF borderColor_ = 0;
  COLORREF lineColor_ = 0;
  bool drawSeparators_ = true;
  bool drawSubmenuArrows_ = true;
  bool textCheckMode_ = false;
  bool drawScrollArrows_ = true;
  OVSkinElement* backImage_ = nullptr;  // owned by the skin service
  OVSkinElement* itemImage_ = nullptr;
  OVSkinElement* hotItemImage_ = nullptr;
  int itemImageState_ = 0;
  int hotItemImageState_ = 1;
  OVFont* font_ = nullptr;
  bool ownsFont_ = false;
  OVFont* boldFont_ = nullptr;  // owned
  int itemPadding_ = 2;
};
