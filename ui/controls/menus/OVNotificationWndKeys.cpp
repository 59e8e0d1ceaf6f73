// OVNotificationWnd: the keys the menu windows hand over (Enter, Escape, the arrows,
// Page Up and Down, Home and End).

#include "ui/controls/menus/OVNotificationWnd.h"

#include <vector>

#include "ui/controls/menus/OVMenuWnd.h"
#include "ui/framework/layout/OVRectMath.h"

namespace {

// The window rectangle of the level's menu window; empty when it does not exist.
RECT LevelWindowRect(const OVMenuLevel* level) {
  OVMenuWnd* window = level != nullptr ? level->GetMenuWnd() : nullptr;
  // A menu window is created when its level is first shown, so a submenu that was never opened
  // gives the empty rectangle that HandleKey tests for.
  if (window == nullptr || !window->IsWindow()) return RECT{0, 0, 0, 0};
  return window->GetWindowRect();
}

}  // namespace

void OVNotificationWnd::HandleKey(int virtualKey) {
  // A delayed opening left from an earlier move must not fire once a key has taken over;
  // StepHotItem asks for a new delay through autoOpen.
  KillTimer(kTimerOpenSubmenu);
  int key = virtualKey;
  if (hotItem_ != nullptr && (key == VK_LEFT || key == VK_RIGHT)) {
    // Submenus that opened to the left exchange the meaning of Left and Right.
    RECT hotLevel = LevelWindowRect(hotItem_->level);
    RECT submenu = LevelWindowRect(hotItem_->submenu);
    RECT parentLevel = LevelWindowRect(hotItem_->parentItem != nullptr ? hotItem_->parentItem->level : nullptr);
    // With the hot level at left 800 and its submenu at 650, Left points at the submenu and is
    // handled as Right.
    if (!ovui::IsRectEmptyOrInverted(submenu) && submenu.left < hotLevel.left) {
      if (key == VK_LEFT) key = VK_RIGHT;
    } else if (hotItem_->submenu == nullptr && !ovui::IsRectEmptyOrInverted(parentLevel) &&
               parentLevel.left > hotLevel.left) {
      // The reverse case: a plain item in a level that opened left of its parent, so Right leads
      // back to the parent.
      if (key == VK_RIGHT) key = VK_LEFT;
    } else if (hotItem_->submenu != nullptr && ovui::IsRectEmptyOrInverted(submenu)) {
      if (key == VK_LEFT) key = VK_RIGHT;
    }
  }

  switch (key) {
    case VK_RETURN:
      if (hotItem_ != nullptr) {
        SetHotItem(hotItem_, kOpenSubmenuFirst, false, 0);
      } else {
        CloseMenu(false);
      }
      return;
    case VK_ESCAPE:
    case VK_LEFT:
      // Escape and Left both back out one level first; they differ only when no parent item is
      // left to return to.
      if (CloseSubmenuOfHotItem()) return;
      if (key == VK_ESCAPE) {
        if (!inListener_) EndOnce();
      } else if (forwardLeftRight_) {
        ForwardKeyToOwner(VK_LEFT);
      } else {
        CloseMenu(false);
      }
      return;
    case VK_UP:
      StepHotItem(-1, false);
      return;
    case VK_DOWN:
      StepHotItem(1, false);
      return;
    case VK_PRIOR:
      StepHotItem(-10, true);
      return;
    case VK_NEXT:
      StepHotItem(10, true);
      return;
    case VK_HOME:
    case VK_END: {
      OVMenuLevel* level = hotItem_ != nullptr ? hotItem_->level : GetRootLevel();
      if (level == nullptr) return;
      OVMenuItem* found = nullptr;
      for (int i = 0; i < level->GetItemCount(); ++i) {
        OVMenuItem* item = level->GetItem(key == VK_HOME ? i : level->GetItemCount() - 1 - i);
        if (!item->HasFlag(OVMenuItem::ScrollArrow)) {
          found = item;
          break;
        }
      }
      if (found != nullptr) SetHotItem(found, kOpenNone, false, 0);
      return;
    }
    case VK_RIGHT:
      if (hotItem_ != nullptr && hotItem_->submenu != nullptr) {
        OpenSubmenu(hotItem_, true);
      } else if (forwardLeftRight_) {
        ForwardKeyToOwner(VK_RIGHT);
      } else if (hotItem_ != nullptr) {
        // An early Right restarts the wait: presses at 300 and 700 ms choose nothing, since the
        // second one sees only 400 ms.
        if (stopwatch_.GetElapsedMs(false) > kRightChoosesAfterMs) {
          SetHotItem(hotItem_, kOpenSubmenuFirst, false, 0);
        } else {
          stopwatch_.Restart();
        }
      }
      return;
    default:
      return;
  }
}

// False means there is no submenu to leave, and HandleKey goes on to its handling for the root.
bool OVNotificationWnd::CloseSubmenuOfHotItem() {
  if (hotItem_ == nullptr || hotItem_->parentItem == nullptr) return false;
  OVMenuItem* parent = hotItem_->parentItem;
  if (parent->level == nullptr || parent->level->GetMenuWnd() == nullptr) return false;
  // Read before SetHotItem, which replaces hotItem_ and with it the way to this level.
  OVMenuLevel* submenu = hotItem_->level;
  SetHotItem(parent, kOpenNone, false, 0);
  if (submenu != nullptr && submenu->GetMenuWnd() != nullptr) submenu->GetMenuWnd()->HideNow();
  HideOffPathLevels(nullptr);
  return true;
}

void OVNotificationWnd::ForwardKeyToOwner(int virtualKey) {
  HWND owner = owner_.GetHwnd();
  // Without an owner window the key is dropped and the menu stays open.
  if (owner == nullptr) return;
  ::PostMessageW(owner, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
  ::PostMessageW(owner, WM_KEYUP, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(0xC0000001u));
}

void OVNotificationWnd::StepHotItem(int step, bool page) {
  OVMenuLevel* level = hotItem_ != nullptr ? hotItem_->level : GetRootLevel();
  if (level == nullptr) return;
  std::vector<OVMenuItem*> selectable;
  int position = -1;
  for (int i = 0; i < level->GetItemCount(); ++i) {
    OVMenuItem* item = level->GetItem(i);
    if (!item->IsSelectable()) continue;
    // A hot item that is not selectable, such as a hovered disabled one, leaves position at -1, as
    // if none were hot.
    if (item == hotItem_) position = static_cast<int>(selectable.size());
    selectable.push_back(item);
  }
  if (selectable.empty()) return;
  const int count = static_cast<int>(selectable.size());
  // Down from none gives -1 + 1 = 0, the first item; Up gives 0 - 1 = -1, which wraps to the last.
  if (position < 0) position = step > 0 ? -1 : 0;
  int target = position + step;
  if (page) {
    target = target < 0 ? 0 : (target >= count ? count - 1 : target);
  } else {
    // The remainder of a negative number is negative in C++, hence the added count: with 3 items,
    // -1 becomes -1 + 3 = 2.
    target = ((target % count) + count) % count;
  }
  SetHotItem(selectable[static_cast<size_t>(target)], kOpenNone, true, 0);
}
