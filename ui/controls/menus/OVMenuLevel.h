#pragma once
// OVMenuLevel: one menu or submenu of a popup menu. It owns its items and, once the
// level has been shown, its menu window (OVMenuWnd); the controller (OVNotificationWnd)
// owns every level, the submenus included, and makes them through AddLevel.
//
// Threading: the UI thread.

#include <windows.h>

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "ui/controls/menus/OVMenuItem.h"

class OVMenuWnd;
class OVNotificationWnd;
class OVPopupHost;

class OVMenuLevel {
 public:
  OVMenuLevel(OVNotificationWnd* controller, OVMenuItem* parentItem);
  OVMenuLevel(const OVMenuLevel&) = delete;
  OVMenuLevel& operator=(const OVMenuLevel&) = delete;
  // Destroys the menu window, then the items.
  virtual ~OVMenuLevel();

  // InsertItem at the end, without a tooltip.
  virtual OVMenuItem* AppendItem(int id, const OVString& text, uint32_t flags, intptr_t data,
                                 const OVString& extraText);
  // path split at "\": the first part is looked up among this level's items (exact
  // text); a missing part is made (an item for the last part, a submenu with the same
  // id for the others, choosable when asked), an existing submenu is descended into.
  // An existing leaf text is never added twice; an existing item without a submenu ends
  // the walk. An empty path adds nothing.
  virtual void AddItemByPath(int id, const OVString& path, uint32_t flags, intptr_t data,
                             const OVString& extraText, bool choosableSubmenus);
  // A Separator item (id -1) unless the last item already is one.
  virtual void AddSeparator();
  // A Header item (id -1).
  virtual void AddHeader(const OVString& text);
  // An item (ChoosableSubmenu when choosable) whose submenu is a new level; that level.
  virtual OVMenuLevel* AddSubmenu(const OVString& text, int id, bool choosable, intptr_t data,
                                  const OVString& extraText);
  // Sorts the items by displayText with the text service's comparison (whole strings);
  // with recursive every submenu first.
  virtual void Sort(bool recursive);
  virtual int GetVerticalPlacement();
  virtual void SetVerticalPlacement(int placement);
  // The screen point lies in the menu window's rectangle (right and bottom excluded);
  // false without a window.
  virtual bool ContainsPoint(int x, int y);
  // Tells host its menu and appends an EmbeddedWindow item (HostNotOwned unless owned)
  // that names host in extraText.
  virtual void AddHostItem(OVPopupHost* host, bool owned);
  // A new item at index (clamped to 0 when negative, appended at or beyond the count);
  // "[X] " goes in front of a Checked item's displayText in text-check mode.
  virtual OVMenuItem* InsertItem(int index, int id, const OVString& text, uint32_t flags, intptr_t data,
                                 const OVString& extraText, const OVString& tipText);

  int GetItemCount() const { return items_.GetCount(); }
  OVMenuItem* GetItem(int index) const { return index >= 0 && index < items_.GetCount() ? items_[index] : nullptr; }
  int IndexOf(const OVMenuItem* item) const;
  // Deletes the item at index.
  void RemoveItem(int index);
  // The first selectable item, or null.
  OVMenuItem* FirstSelectableItem() const;

  OVMenuItem* GetParentItem() const { return parentItem_; }
  OVNotificationWnd* GetController() const { return controller_; }
  OVMenuWnd* GetMenuWnd() const { return menuWnd_.Get(); }
  // Takes the level's window (made on its first show).
  void SetMenuWnd(OVMenuWnd* window);
  // The window exists and is visible.
  bool IsShown() const;
  bool IsPrepared() const { return prepared_; }
  void SetPrepared(bool prepared) { prepared_ = prepared; }
  int GetDirection() const { return direction_; }
  void SetDirection(int direction) { direction_ = direction; }

 private:
  OVObjArray<OVMenuItem> items_;
  OVMenuItem* parentItem_;
  OVNotificationWnd* controller_;
  OVOwnedPtr<OVMenuWnd> menuWnd_;
  bool prepared_ = false;
  int direction_ = 1;           // 1: submenus open to the right
  int verticalPlacement_ = -1;  // -1: the default
};

// The host an EmbeddedWindow item names in its extraText (its address in hexadecimal),
// or null.
OVPopupHost* HostOfItem(const OVMenuItem* item);

// AppendItem of text's translation (GetLocalizedString), without an extra text: the
// items of the controls' own context menus.
void AppendLocalizedItem(OVMenuLevel* level, int id, const wchar_t* text, uint32_t flags, intptr_t data = 0);
