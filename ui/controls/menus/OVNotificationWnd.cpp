// OVNotificationWnd: construction, settings, the modal loop, the hot item, choosing and
// the timers.

#include "ui/controls/menus/OVNotificationWnd.h"

#include "system/modules/OVBridges.h"
#include "system/threads/OVMessagePump.h"
#include "ui/controls/menus/OVMenuMnemonics.h"
#include "ui/controls/menus/OVMenuWnd.h"
#include "ui/controls/popups/OVPopupHost.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

// TrackMenu compares clicked windows with this class: a click on a tooltip lying over the menu
// does not count as a click outside.
constexpr wchar_t kTooltipWindowClass[] = L"Orvane Tooltip Class";
constexpr wchar_t kSkinSection[] = L"Menu";

// The skin's colour by index; the system's colour when no settings service answers.
COLORREF MenuColor(int index, int systemFallback) {
  if (GetSettingsService(false) == nullptr) return ::GetSysColor(systemFallback);
  return GetSkinColor(index, nullptr);
}

}  // namespace

OVNotificationWnd::OVNotificationWnd() : OVAlphaPopup(true, OVString(kClassName), OVString(kWindowName)) {
  // The newest menu becomes the current one, and its generation is the number of menus alive
  // including itself: a menu made while one other exists gets 2.
  OVWindowManager& manager = OVWindowManager::Instance();
  manager.currentMenu = this;
  generation_ = ++manager.menuCount;
  ApplySkin();
}

OVNotificationWnd::~OVNotificationWnd() {
  // Tells a TrackMenu call still running further up the stack that the object is gone. It then
  // returns without touching a member again.
  if (loopDestroyedFlag_ != nullptr) *loopDestroyedFlag_ = true;
  loopDestroyedFlag_ = nullptr;
  EndMenu();
  OVWindowManager& manager = OVWindowManager::Instance();
  // A menu made later may have taken this place already and must keep it.
  if (manager.currentMenu == this) manager.currentMenu = nullptr;
  --manager.menuCount;
  ReleaseFonts();
  owner_.Reset();
  result_.Clear();
  ReleaseLevels();
}

void OVNotificationWnd::ApplySkin() {
  // Going back to the skin also drops a font set by the caller. The rest of the method likewise
  // overwrites what SetColors, SetBackImage and SetItemImages have set.
  SetFont(nullptr, false);
  textColor_ = MenuColor(65, COLOR_MENUTEXT);
  backColor_ = MenuColor(67, COLOR_MENU);
  hotFillColor_ = MenuColor(68, COLOR_HIGHLIGHT);
  hotTextColor_ = MenuColor(66, COLOR_HIGHLIGHTTEXT);
  disabledTextColor_ = MenuColor(69, COLOR_GRAYTEXT);
  borderColor_ = MenuColor(70, COLOR_WINDOWFRAME);
  lineColor_ = MenuColor(71, COLOR_BTNSHADOW);
  drawSeparators_ = true;
  drawSubmenuArrows_ = true;
  textCheckMode_ = false;
  drawScrollArrows_ = true;
  backImage_ = ovui::GetSkinElement(kSkinSection, L"Back", false);
  itemImage_ = ovui::GetSkinElement(kSkinSection, L"Item", false);
  // Normal and hot items share one picture and differ only in its state, 0 or 1.
  hotItemImage_ = itemImage_;
  itemImageState_ = 0;
  hotItemImageState_ = 1;
  itemPadding_ = 2;
}

// ---- Building ----

OVMenuLevel* OVNotificationWnd::Setup(const OVWndRef& owner, OVMenuListener* listener) {
  // Starts a new menu: the old levels are deleted and a root without a parent item is returned.
  // The caller fills the root and then calls TrackMenu, which does nothing for a root without
  // items.
  hotItem_ = nullptr;
  pendingSubmenuItem_ = nullptr;
  scrollItem_ = nullptr;
  ReleaseLevels();
  if (owner.IsSet()) {
    owner_ = owner.Get()->GetHost(true);
  } else {
    owner_.Reset();
  }
  listener_ = listener;
  return AddLevel(nullptr);
}

OVMenuLevel* OVNotificationWnd::AddLevel(OVMenuItem* parentItem) {
  auto* level = new OVMenuLevel(this, parentItem);
  // A submenu's level is added after the level of its parent item. ReleaseLevels relies on this
  // order when it walks the list backwards to close children first.
  levels_.Add(level);
  return level;
}

// ---- Running ----

OVMenuResult OVNotificationWnd::TrackMenu(const RECT& anchor, bool* aborted) {
  // Lives on the stack because the destructor can run during any dispatched message or listener
  // call. Once it is true no member may be read, so each such place is followed by a test and an
  // immediate return.
  bool destroyed = false;
  loopDestroyedFlag_ = &destroyed;
  ended_ = false;
  hotItem_ = nullptr;
  if (aborted != nullptr) *aborted = false;
  result_.Clear();

  OVMenuLevel* root = GetRootLevel();
  if (root != nullptr && root->GetItemCount() > 0) {
    stopwatch_.Restart();
    ShowLevel(root, anchor);
    if (destroyed) {
      if (aborted != nullptr) *aborted = true;
      return OVMenuResult();
    }
    if (selectFirstOnOpen_) HandleKey(VK_DOWN);
  } else {
    ended_ = true;
  }
  OVStopwatch sinceOpen;

  while (!ended_) {
    MSG message;
    // Only looks at the message without removing it, so that a quit or a click outside can end the
    // menu and still be found in the queue by whoever comes next.
    if (!::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
      ::Sleep(1);
      continue;
    }
    inputSeen_ = true;
    if (message.message == WM_QUIT) {
      // The quit stays queued for the loop outside; the menu ends.
      if (!inListener_) EndOnce();
      break;
    }
    if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN) {
      OVWndRef clicked(message.hwnd, true);
      if (!IsInsideMenus(clicked) && !IsWindowOfClass(clicked, kTooltipWindowClass, false)) {
        // Shortly after opening, a click into the owner does not end the menu. With a guard of 200
        // ms, such a click after 80 ms is dispatched normally and does not count as input for
        // CloseMenu. A negative guard switches this off.
        if (clickGuardMs_ >= 0 && sinceOpen.GetElapsedMs(false) < clickGuardMs_ && owner_.IsSet() &&
            IsSameOrDescendant(clicked, owner_)) {
          inputSeen_ = false;
        } else if (!inListener_) {
          EndOnce();
        }
      }
    }
    // The click that ended the menu stays queued for the window that was clicked.
    if (ended_) break;
    // Removes the message examined above, filtered by the same window and number. If it has
    // vanished in the meantime, the loop starts over.
    if (!::PeekMessageW(&message, message.hwnd, message.message, message.message, PM_REMOVE)) continue;
    TranslateAndDispatch(message);
    if (destroyed) {
      if (aborted != nullptr) *aborted = true;
      return OVMenuResult();
    }
    // The root's window destroyed under the menu (with its owner, say): nothing could end
    // the menu any more, so it ends here instead of waiting for ever.
    if (!ended_ && !IsRootWindowAlive()) EndOnce();
  }

  // Lets the windows that the menu covered repaint before the caller goes on. Dispatching can
  // destroy this object here as well, hence the test that follows.
  PumpPendingMessages(nullptr, WM_PAINT, WM_PAINT);
  if (destroyed) {
    if (aborted != nullptr) *aborted = true;
    return OVMenuResult();
  }
  KillMenuTimers();
  // The flag points to a local variable of this call. Left set, it would make the destructor write
  // to a stack frame that no longer exists.
  loopDestroyedFlag_ = nullptr;
  OVMenuResult copy(result_);
  copy.level = nullptr;  // the levels are gone
  return copy;
}

bool OVNotificationWnd::IsRootWindowAlive() const {
  OVMenuLevel* root = GetRootLevel();
  OVMenuWnd* window = root != nullptr ? root->GetMenuWnd() : nullptr;
  return window != nullptr && window->IsWindow();
}

void OVNotificationWnd::EndMenu() {
  KillMenuTimers();
  ReleaseLevels();
}

void OVNotificationWnd::CloseMenu(bool onlyAfterInput) {
  // A listener is called from the middle of ShowLevel or ChooseItem, which go on using the level
  // or item afterwards, so the levels must not be deleted under them.
  if (inListener_) return;
  if (onlyAfterInput && !inputSeen_) return;
  EndOnce();
}

void OVNotificationWnd::EndOnce() {
  KillMenuTimers();
  if (ended_) return;
  // Set before the levels are released: messages sent while windows close can lead back into
  // SetHotItem or here, and both then stop early.
  ended_ = true;
  EndMenu();
}

void OVNotificationWnd::ReleaseLevels() {
  // Closing a window can lead back into this method. The inner call returns at once and leaves the
  // list to the outer one.
  if (clearing_) return;
  clearing_ = true;
  hotItem_ = nullptr;
  pendingSubmenuItem_ = nullptr;
  scrollItem_ = nullptr;
  // The result keeps no pointer into the levels.
  result_.level = nullptr;
  // The windows go first, children before parents, so that no window outlives the
  // items it shows.
  for (int i = levels_.GetCount() - 1; i >= 0; --i) levels_[i]->SetMenuWnd(nullptr);
  levels_.RemoveAll(true);
  clearing_ = false;
}

void OVNotificationWnd::KillMenuTimers() {
  KillTimer(kTimerHideOffPath);
  KillTimer(kTimerOpenSubmenu);
  KillTimer(kTimerScroll);
}

void OVNotificationWnd::ShowLevel(OVMenuLevel* level, const RECT& anchor) {
  if (level == nullptr) return;
  // The window is made on the first showing and used again afterwards.
  if (level->GetMenuWnd() == nullptr) {
    auto* window = new OVMenuWnd(level);
    level->SetMenuWnd(window);
    if (!window->Create()) return;
  }
  if (!level->IsPrepared()) {
    if (listener_ != nullptr) {
      OVMenuResult populate;
      populate.FillFrom(level->GetParentItem());
      populate.level = level;
      // The previous value is restored instead of false, so a listener call nested in another one
      // does not lift the protection of the outer call.
      bool previous = inListener_;
      inListener_ = true;
      OVWndDestroyWatch watch(this);
      listener_->OnPopulate(populate);
      // The listener may have deleted this menu. In that case not even inListener_ may be written
      // back.
      if (watch.IsDestroyed()) return;
      inListener_ = previous;
    }
    // Marks the level as filled, so the listener is asked once per level and not at every opening.
    level->SetPrepared(true);
  }
  // Separators never lead or end a level.
  while (level->GetItemCount() > 0 && level->GetItem(0)->HasFlag(OVMenuItem::Separator)) level->RemoveItem(0);
  while (level->GetItemCount() > 0 &&
         level->GetItem(level->GetItemCount() - 1)->HasFlag(OVMenuItem::Separator)) {
    level->RemoveItem(level->GetItemCount() - 1);
  }
  // The mnemonics are assigned over all labels of the level together, which needs the final list
  // of items. This is why it comes after populating and trimming.
  OVStringArray texts;
  for (int i = 0; i < level->GetItemCount(); ++i) texts.Add(level->GetItem(i)->displayText);
  ovui::AssignMnemonics(texts);
  for (int i = 0; i < level->GetItemCount(); ++i) level->GetItem(i)->displayText = texts[i];

  OVMenuItem* parentItem = level->GetParentItem();
  // A submenu first tries the direction of its parent level, so a chain that had to turn left goes
  // on to the left. The root starts with 1.
  int direction = parentItem != nullptr && parentItem->level != nullptr ? parentItem->level->GetDirection() : 1;
  if (OVMenuWnd* window = level->GetMenuWnd()) window->ShowAt(anchor, direction);
  level->SetDirection(direction);
}

// ---- Hot item and choosing ----

void OVNotificationWnd::SetHotItem(OVMenuItem* item, int open, bool autoOpen, int scrollRows) {
  // While an embedded control is busy, an open combo box list for instance, moving the mouse over
  // other items must not change the hot item or open anything.
  if (ended_ || AnyHostBusy()) return;
  if (item != hotItem_) {
    // Each change of the hot item restarts the waiting times. A mouse crossing several items
    // quickly therefore opens none of their submenus on the way.
    KillMenuTimers();
    SetTimer(kTimerHideOffPath, kHideOffPathDelay);
    if (item != nullptr && item->submenu != nullptr) {
      pendingSubmenuItem_ = item;
      if (autoOpen) SetTimer(kTimerOpenSubmenu, kOpenSubmenuDelay);
    }
    if (item != nullptr && item->HasFlag(OVMenuItem::ScrollArrow)) {
      scrollItem_ = item;
      SetTimer(kTimerScroll, kScrollInterval);
    }
    if (item != nullptr && item->level != nullptr) {
      if (OVMenuWnd* window = item->level->GetMenuWnd()) {
        if (window->IsWindow()) {
          window->SetFocus();
          window->EnsureItemVisible(item, scrollRows);
        }
      }
    }
    hotItem_ = item;
    // Repaints each level that is shown, not just the item's own, because the highlighted path
    // runs through the parent levels too.
    for (int i = 0; i < levels_.GetCount(); ++i) {
      if (levels_[i]->IsShown()) levels_[i]->GetMenuWnd()->Invalidate(false, nullptr, false);
    }
  }
  // Reached for an unchanged hot item as well. That is how the timer opens the submenu of the item
  // that is already hot.
  if (open == kOpenNone || hotItem_ == nullptr) return;
  // An item without a submenu is chosen. One that has a submenu but can be chosen itself is chosen
  // for kOpenSubmenuFirst, while kOpenSubmenu still opens its level.
  if (hotItem_->submenu == nullptr ||
      (open == kOpenSubmenuFirst && hotItem_->HasFlag(OVMenuItem::ChoosableSubmenu))) {
    ChooseItem(hotItem_);
    return;
  }
  OpenSubmenu(hotItem_, open == kOpenSubmenuFirst);
}

void OVNotificationWnd::OpenSubmenu(OVMenuItem* item, bool selectFirst) {
  if (item == nullptr || item->submenu == nullptr || item->level == nullptr) return;
  OVMenuWnd* window = item->level->GetMenuWnd();
  if (window == nullptr || !window->IsWindow()) return;
  RECT row = item->rowRect;
  window->ClientToScreenRect(row);
  // Row rectangles do not include scrolling, so the offset is taken off to get the place where the
  // row is seen: a row at 500 with an offset of 300 anchors its submenu at 200 below the window's
  // client top.
  row.top -= window->GetScrollOffset();
  row.bottom -= window->GetScrollOffset();
  row.left -= 2;
  row.right -= 2;
  OVMenuLevel* submenu = item->submenu;
  OVWndDestroyWatch watch(this);
  ShowLevel(submenu, row);
  // ShowLevel may run the listener, which can delete the menu or let it end. In both cases the
  // submenu pointer is no longer valid.
  if (watch.IsDestroyed() || ended_) return;
  HideOffPathLevels(submenu);
  if (selectFirst) {
    if (OVMenuItem* first = submenu->FirstSelectableItem()) SetHotItem(first, kOpenNone, false, 0);
  }
}

void OVNotificationWnd::ChooseItem(OVMenuItem* item) {
  // The mouse makes any item hot, a disabled one, a separator or a header too; Enter
  // or Right on it must not choose what cannot be chosen.
  if (item == nullptr || !item->IsSelectable()) return;
  if (item->HasFlag(OVMenuItem::StaysOpen)) {
    if (listener_ != nullptr) {
      bool previous = inListener_;
      inListener_ = true;
      OVWndDestroyWatch watch(this);
      listener_->OnItemToggled(item);
      if (watch.IsDestroyed()) return;
      inListener_ = previous;
    }
    if (item->level != nullptr) {
      if (OVMenuWnd* window = item->level->GetMenuWnd()) {
        // Redraws at once, so that a check mark changed by the listener is seen while the menu
        // stays open.
        if (window->IsWindow()) window->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
      }
    }
    return;
  }
  KillMenuTimers();
  // Choosing is refused while a listener runs; the menu stays open.
  if (ended_ || inListener_) return;
  ended_ = true;
  // The result is copied from the item before EndMenu, which deletes the item together with its
  // level. ReleaseLevels then clears only the level pointer in the result.
  result_.FillFrom(item);
  EndMenu();
}

// ---- Queries ----

bool OVNotificationWnd::IsInsideMenus(const OVWndRef& window) {
  if (!window.IsSet()) return false;
  for (int i = 0; i < levels_.GetCount(); ++i) {
    OVMenuWnd* menu = levels_[i]->GetMenuWnd();
    if (menu == nullptr || !menu->IsWindow()) continue;
    if (IsSameOrDescendant(window, OVWndRef(menu))) return true;
    // Asks Windows as well as the framework's own window tree, so a native child window inside a
    // menu also counts as part of it.
    HWND hwnd = window.GetHwnd();
    if (hwnd != nullptr && (hwnd == menu->GetHwnd() || ::IsChild(menu->GetHwnd(), hwnd))) return true;
  }
  return false;
}

bool OVNotificationWnd::IsOnHotPath(const OVMenuItem* item) const {
  if (item == nullptr || !item->IsSelectable()) return false;
  // Walks from the hot item up through its parent items. With the third item of a nested submenu
  // hot, that item and both items leading to it are on the path.
  for (const OVMenuItem* step = hotItem_; step != nullptr; step = step->parentItem) {
    if (step == item) return true;
  }
  return false;
}

bool OVNotificationWnd::IsLevelOnHotPath(const OVMenuLevel* level) const {
  if (level == nullptr) return false;
  if (level == GetRootLevel()) return true;
  if (hotItem_ == nullptr) return false;
  // The submenu of the hot item counts too, so it stays open while the mouse still rests on its
  // parent item.
  if (hotItem_->submenu == level) return true;
  for (const OVMenuItem* step = hotItem_; step != nullptr; step = step->parentItem) {
    if (step->level == level) return true;
  }
  return false;
}

bool OVNotificationWnd::AnyHostBusy() {
  for (int i = 0; i < levels_.GetCount(); ++i) {
    OVMenuLevel* level = levels_[i];
    for (int j = 0; j < level->GetItemCount(); ++j) {
      OVPopupHost* host = HostOfItem(level->GetItem(j));
      if (host != nullptr && host->IsBusy()) return true;
    }
  }
  return false;
}

void OVNotificationWnd::HideOffPathLevels(OVMenuLevel* except) {
  for (int i = 0; i < levels_.GetCount(); ++i) {
    OVMenuLevel* level = levels_[i];
    // The exception protects a level that has just been opened. Hidden levels keep their items and
    // stay prepared, so showing them again does not call the listener.
    if (level == except || !level->IsShown() || IsLevelOnHotPath(level)) continue;
    level->GetMenuWnd()->HideNow();
    level->SetDirection(1);
  }
}

// ---- Settings ----

void OVNotificationWnd::SetFont(OVFont* font, bool owned) {
  // The bold font goes as well, because it was derived from the old font. GetBoldFont makes a new
  // one from the new font when it is next needed.
  ReleaseFonts();
  if (font == nullptr) {
    font_ = ovui::GetTextMeasurer()->GetDefaultFont();
    ownsFont_ = false;
  } else {
    font_ = font;
    ownsFont_ = owned;
  }
}

void OVNotificationWnd::ReleaseFonts() {
  if (boldFont_ != nullptr) boldFont_->Destroy(1);
  boldFont_ = nullptr;
  // Only a font handed over with ownership is destroyed. The measurer's default font is merely
  // borrowed.
  if (ownsFont_ && font_ != nullptr) font_->Destroy(1);
  font_ = nullptr;
  ownsFont_ = false;
}

// The bold font is made at the first call and kept until the font changes. If it cannot be made,
// headers are drawn in the normal font.
OVFont* OVNotificationWnd::GetBoldFont() {
  if (boldFont_ != nullptr) return boldFont_;
  LOGFONTW description{};
  if (font_ == nullptr || !font_->GetSpec(&description)) return font_;
  description.lfWeight = FW_BOLD;
  boldFont_ = ovui::GetTextMeasurer()->CreateFontFromLogFont(&description);
  return boldFont_ != nullptr ? boldFont_ : font_;
}

void OVNotificationWnd::SetColors(COLORREF text, COLORREF back, COLORREF hotFill, COLORREF hotText,
                                  COLORREF disabledText, COLORREF border, COLORREF line, bool drawSeparators,
                                  bool drawSubmenuArrows, bool drawScrollArrows, bool textCheckMode) {
  textColor_ = text;
  backColor_ = back;
  hotFillColor_ = hotFill;
  hotTextColor_ = hotText;
  disabledTextColor_ = disabledText;
  borderColor_ = border;
  lineColor_ = line;
  drawSeparators_ = drawSeparators;
  drawSubmenuArrows_ = drawSubmenuArrows;
  drawScrollArrows_ = drawScrollArrows;
  textCheckMode_ = textCheckMode;
}

void OVNotificationWnd::SetBackImage(const wchar_t* name) {
  // Without a picture OnDraw paints the plain background colour and a border line instead.
  backImage_ = name != nullptr ? ovui::GetSkinElement(kSkinSection, name, false) : nullptr;
}

void OVNotificationWnd::SetItemImages(const wchar_t* normal, const wchar_t* hot, int normalState, int hotState) {
  // A null name removes the picture: normal items then show the background, and hot ones are
  // filled with the hot colour.
  itemImage_ = normal != nullptr ? ovui::GetSkinElement(kSkinSection, normal, false) : nullptr;
  hotItemImage_ = hot != nullptr ? ovui::GetSkinElement(kSkinSection, hot, false) : nullptr;
  itemImageState_ = normalState;
  hotItemImageState_ = hotState;
}

// ---- Timers ----

LRESULT OVNotificationWnd::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerHideOffPath:
      // Windows timers repeat until they are killed, so this one and the next are stopped at their
      // first tick.
      KillTimer(id);
      if (!ended_) HideOffPathLevels(nullptr);
      return 0;
    case kTimerOpenSubmenu:
      KillTimer(id);
      // The mouse may have moved on since the timer was set. The submenu opens only if its item is
      // still the hot one.
      if (!ended_ && pendingSubmenuItem_ != nullptr && pendingSubmenuItem_ == hotItem_) {
        SetHotItem(hotItem_, kOpenSubmenu, true, 0);
      }
      return 0;
    case kTimerScroll:
      // Unlike the other two, this timer keeps running and scrolls at each tick until the arrow is
      // no longer hot or the menu has ended.
      if (ended_ || scrollItem_ == nullptr || scrollItem_ != hotItem_ || scrollItem_->level == nullptr) {
        KillTimer(id);
        return 0;
      }
      // The arrow item's id is passed as the scroll step, so the ids of arrow items are not free
      // to be used as command numbers.
      if (OVMenuWnd* window = scrollItem_->level->GetMenuWnd()) window->ScrollBy(scrollItem_->id);
      return 0;
    default:
      return OVAlphaPopup::OnTimer(id);
  }
}
