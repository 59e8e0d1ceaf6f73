#pragma once
// OVWindowManager: the process-wide record of the framework's windows, created on first
// use under a static lock and destroyed by an exit handler. It keeps the map from window
// handles to window objects (through which the shared window procedure, window
// references and code holding only an HWND find the object), the general lock that
// guards every window's destroy-listener array, and the small shared state of the
// hover tips, the tooltip and notification windows and the list dialog.
//
// Locks: the general lock guards every window's destroy-listener array; the HWND-map
// lock guards the HWND map and the set of live window objects and nothing else (held
// only for the map operation, never while a window is asked with a message); the
// subclass lock guards the subclass map. No two of them are held at once. Window
// creation keeps its state per thread (ui/framework/dispatch/OVWindowCreation.h) and
// takes none of them across CreateWindowExW. The plain fields after the locks are
// written by the UI thread without a lock.

#include <windows.h>

#include "core/OVCriticalSection.h"
#include "core/OVHashTable.h"
#include "core/OVStringArray.h"

class OVWnd;

class OVWindowManager {
 public:
  // The manager, created under the static lock the first time.
  static OVWindowManager& Instance();
  // The general lock (creating the manager when needed).
  static OVCriticalSection& GetLock();

  OVWindowManager();
  ~OVWindowManager();
  OVWindowManager(const OVWindowManager&) = delete;
  OVWindowManager& operator=(const OVWindowManager&) = delete;

  // ---- The HWND map, each under the HWND-map lock ----
  // Maps hwnd to window, replacing an earlier entry; false for a null hwnd.
  bool MapHandle(HWND hwnd, OVWnd* window);
  // The object of hwnd, or null.
  OVWnd* LookupHandle(HWND hwnd);
  // Removes hwnd when present.
  void UnmapHandle(HWND hwnd);
  int GetHandleCount();

  // ---- Live window objects of this module, under the HWND-map lock ----
  // Every object with a window procedure of this module registers while it lives, so
  // that an answer to the private message 0x8898 is taken as a window object only when
  // it is one of ours (a plug-in's copy of the framework answers with its own objects).
  void AddLiveObject(const OVWnd* window);
  void RemoveLiveObject(const OVWnd* window);
  bool IsLiveObject(const void* address);

  // ---- The subclass map, each under the subclass lock ----
  // Records the procedure a window had before it was subclassed, for an HWND whose
  // object is gone while another procedure sits on top of ours (replacing an earlier
  // entry).
  void RecordSubclass(HWND hwnd, WNDPROC previous);
  // The recorded procedure of hwnd, or null. At most once a second (and only when the
  // map is not empty) the entries of dead windows are swept first.
  WNDPROC LookupSubclass(HWND hwnd);
  int GetSubclassCount();

  // ---- Shared plain fields (UI thread) ----
  POINT tipPosition{-1, -1};        // screen cursor at the last hover-tip show or tip click
  int notificationCount = 0;        // notification windows of the controls layer
  OVWnd* currentNotification = nullptr;
  POINT tooltipPosition{0, 0};      // last cursor position the tooltip window handled
  void* currentMenu = nullptr;      // the newest popup menu controller of the controls layer
  int menuCount = 0;                // popup menus in existence (a menu's generation)
  OVStringArray recentTexts;        // the list dialog's most recent entries (at most 10)

 private:
  OVCriticalSection generalLock_;
  OVHashMap<HWND, OVWnd*> handleMap_;
  OVCriticalSection handleMapLock_;
  OVHashSet<const void*> liveObjects_;
  OVCriticalSection subclassLock_;
  OVHashMap<HWND, WNDPROC> subclassMap_;
  DWORD lastSweep_ = 0;  // tick of the last dead-handle sweep of the subclass map
};

// Maps hwnd to its window object under the HWND-map lock (replacing an earlier entry);
// false for a null hwnd.
bool RegisterWindowHandle(HWND hwnd, OVWnd* window);
// The window object of hwnd: null for 0; the mapped object when hwnd is registered;
// otherwise, when ask is set and hwnd is a live window of the calling process and
// thread, what the window answers to the private message 0x8898, but only when that is
// the address of a live window object of this module (any other answer, including one
// from another module's copy of the framework, means none).
OVWnd* FindWindowObject(HWND hwnd, bool ask);
// Removes hwnd from the map (creating the manager when needed); always true.
bool UnregisterWindowHandle(HWND hwnd);

namespace ovui {

// The private message a framework window answers with the address of its object.
constexpr UINT kMessageGetWindowObject = 0x8898;

// The process-wide static lock that guards the creation of the manager and of the
// shell desktop: the singleton lock of the core globals (OVSingletonLock).
OVCriticalSection& GetStaticCreationLock();

}  // namespace ovui
