#pragma once
// The records of the framework's popup menu: one item of a level (OVMenuItem), the
// result a menu run gives back (OVMenuResult), and the listener through which a caller
// fills levels on demand and hears of items that keep the menu open (OVMenuListener).
// The controller that runs a menu is OVNotificationWnd; each level is an OVMenuLevel.
//
// Item texts mark their mnemonic with "&" ("&&" is a literal ampersand); a tab splits a
// label from its shortcut text ("Copy\tCtrl+C").
//
// Threading: the UI thread.

#include <windows.h>

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/framework/windows/OVWndRef.h"

class OVMenuLevel;

class OVMenuItem {
 public:
  // ---- Item flags (several may be combined) ----
  static constexpr uint32_t Disabled = 0x1;            // dimmed, cannot be chosen
  static constexpr uint32_t Checked = 0x8;             // check mark (or "[X] " in text-check mode)
  static constexpr uint32_t Separator = 0x800;         // horizontal line
  static constexpr uint32_t ScrollArrow = 0x10000;     // scroll pseudo-item of a scrolling level
  static constexpr uint32_t ChoosableSubmenu = 0x20000;  // a submenu item that can itself be chosen
  static constexpr uint32_t EmbeddedWindow = 0x80000;  // shows the window of an OVPopupHost
  static constexpr uint32_t StaysOpen = 0x100000;      // choosing tells the listener; the menu stays
  static constexpr uint32_t HostNotOwned = 0x200000;   // with EmbeddedWindow: the host is not deleted
  static constexpr uint32_t Header = 0x400000;         // bold title; items below it are indented
  static constexpr uint32_t MultiLine = 0x800000;      // word-wrapped text
  // Any of these makes an item unselectable.
  static constexpr uint32_t kUnselectable = Disabled | Separator | ScrollArrow | EmbeddedWindow | Header;

  OVMenuItem() = default;
  OVMenuItem(const OVMenuItem&) = delete;
  OVMenuItem& operator=(const OVMenuItem&) = delete;

  bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }
  // None of kUnselectable is set.
  bool IsSelectable() const { return (flags & kUnselectable) == 0; }

  OVString text;
  int id = -1;  // -1 for separators, headers and other anonymous items
  uint32_t flags = 0;
  intptr_t data = 0;    // the caller's value
  OVString extraText;   // for an EmbeddedWindow item: the host's address ("%p")
  OVString tipText;     // the item's tooltip; none when empty
  OVMenuItem* parentItem = nullptr;  // the item whose submenu holds this one; null in the root
  OVMenuLevel* level = nullptr;      // the owning level
  OVMenuLevel* submenu = nullptr;    // owned by the controller, not by the item
  OVWndRef embeddedWnd;              // the host's window once made
  OVString displayText;  // text, "[X] " in front in text-check mode, the mnemonic marker inserted
  RECT rowRect{0, 0, 0, 0};   // set by the menu window's layout, content coordinates
  RECT textRect{0, 0, 0, 0};
};

// What a menu run gives back and what the listener receives.
class OVMenuResult {
 public:
  static constexpr int kTextBufferLength = 1024;

  OVMenuResult();
  OVMenuResult(const OVMenuResult& other);
  OVMenuResult& operator=(const OVMenuResult& other);
  virtual ~OVMenuResult() = default;

  // id -1, empty texts and arrays, no level.
  virtual void Clear();
  // A copy of other.
  virtual void Assign(const OVMenuResult& other);

  // Fills the result from item: the chain of parent items (root first) into path,
  // pathTexts and pathData, then the item itself. The level is the item's level.
  void FillFrom(const OVMenuItem* item);

  int id = -1;  // -1: nothing chosen
  wchar_t textBuffer[kTextBufferLength];  // the chosen text, cut to 1023 characters
  // The chosen item's level while the menu lives; null in what TrackMenu returns, since
  // the levels are gone by then.
  OVMenuLevel* level = nullptr;
  OVString text;
  OVString extraText;
  OVString path;            // texts of the parent items and the item, joined by "\", root first
  OVStringArray pathTexts;  // the same texts
  OVTypedArray<intptr_t> pathData;  // the items' data along the same chain
};

// Implemented by callers of a menu.
class OVMenuListener {
 public:
  // Once per level before it is first shown, with a result describing the level's
  // parent item (for the root only level is set); items may be added to result.level.
  virtual void OnPopulate(OVMenuResult& result);
  // A StaysOpen item was chosen.
  virtual void OnItemToggled(OVMenuItem* item);

 protected:
  ~OVMenuListener() = default;
};
