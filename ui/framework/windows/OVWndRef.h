#pragma once
// OVWndRef: the framework's window handle. Every operation that hands a window to
// another (parent, focus window, window under the cursor, event arguments, children kept
// by dialogs) passes one. It is a weak reference: it never keeps a framework window
// alive and becomes empty by itself when the window object is deleted. For a Win32
// window that has no framework object it owns a small wrapper (an OVBasicWnd in state
// 5), so that callers can use the primary interface on any HWND.
//
// Kinds: 0 empty; 1 tracked (the target is a framework window, this reference is one of
// its destroy listeners; when the window is deleted the target becomes null and the kind
// stays 1, and every operation treats that as empty); 2 owned wrapper (created around a
// foreign HWND, deleted when released; copying a reference makes a new wrapper).
//
// Equality follows the left-hand reference's kind and is therefore not symmetric: kind 0
// equals kind 0; kind 1 equals a reference with the same target pointer; kind 2 equals a
// reference giving the same HWND. A tracked reference compared with a wrapper of the same
// HWND is unequal, the wrapper compared with the tracked reference is equal.
//
// OVWndRefT<T> is the typed form for members that hold a known kind of control.
// OVWndDestroyWatch is the stack guard that tells a caller whether a window died during
// a call.
//
// Threading: references are used on the UI thread. Registering with and leaving a live
// window go through the window manager's general lock, so a reference may be made or
// released on another thread while the window lives; the window's deletion (which tells
// its listeners without the lock) must not race with that.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/windows/OVWnd.h"

class OVWndRef : public OVWndDestroyListener {
 public:
  enum Kind : int { kEmpty = 0, kTracked = 1, kOwnedWrapper = 2 };

  OVWndRef() = default;
  OVWndRef(const OVWndRef& other);
  // Empty, then SetHwnd (hwnd, ask).
  OVWndRef(HWND hwnd, bool ask);
  // Empty, then Set (window).
  explicit OVWndRef(OVWnd* window);
  ~OVWndRef();
  // Assigning a reference to itself does nothing. Otherwise the current target is
  // released and the source copied by its kind: a tracked source is Set (empty when its
  // window died), a wrapper source gives a new wrapper of its HWND (SetHwnd without ask).
  OVWndRef& operator=(const OVWndRef& other);

  // Tracks a framework window. Nothing changes when this already tracks exactly it;
  // null empties; a temporary wrapper (state 5) is not tracked: an own wrapper of its
  // HWND is made instead.
  void Set(OVWnd* window);
  // Refers to a Win32 window. Nothing changes when hwnd is what GetHwnd gives now
  // (unless hwnd is 0, which always empties the reference). Otherwise the window object
  // is looked up (FindWindowObject; ask lets it ask a window of the calling thread with
  // the private message 0x8898): a found object that is not a temporary wrapper is
  // tracked, any other HWND gets an own wrapper.
  void SetHwnd(HWND hwnd, bool ask);
  // Leaves a tracked window (RemoveDestroyListener) or deletes the own wrapper; empty.
  void Reset();

  // The target's HWND; 0 without a target (windowless windows give 0 too).
  HWND GetHwnd() const;
  // GetHwnd gives hwnd (an empty reference gives 0).
  bool GivesHwnd(HWND hwnd) const { return GetHwnd() == hwnd; }
  // There is a target.
  bool IsSet() const { return target_ != nullptr; }
  // There is a target and its IsWindow is true.
  bool IsWindow() const;
  // The target, possibly null.
  OVWnd* Get() const { return target_; }
  Kind GetKind() const { return kind_; }

  bool operator==(const OVWndRef& other) const;
  bool operator!=(const OVWndRef& other) const { return !(*this == other); }

  // Forwarders for callers that hold only a reference: 0, empty or nothing without a
  // target.
  DWORD GetStyle() const;
  OVString GetText() const;
  OVString GetWin32ClassName() const;
  void SetText(const wchar_t* text) const;
  void Show(int showCommand) const;

  // The window is going: the target becomes null, the kind stays; the window is not
  // called back.
  void OnWindowDestroyed(OVWnd* window) override;

 private:
  // Becomes kind 2 with a new wrapper around hwnd (non-zero).
  void MakeWrapper(HWND hwnd);

  OVWnd* target_ = nullptr;
  Kind kind_ = kEmpty;
};

// A reference whose target is a known class T (derived from OVWnd), given without a
// check. It behaves as OVWndRef and passes wherever one is expected.
template <typename T>
class OVWndRefT : public OVWndRef {
 public:
  OVWndRefT() = default;
  OVWndRefT(const OVWndRefT& other) : OVWndRef(other) {}
  explicit OVWndRefT(const OVWndRef& other) : OVWndRef(other) {}
  explicit OVWndRefT(T* window) : OVWndRef(window) {}
  OVWndRefT& operator=(const OVWndRefT& other) {
    OVWndRef::operator=(other);
    return *this;
  }
  OVWndRefT& operator=(const OVWndRef& other) {
    OVWndRef::operator=(other);
    return *this;
  }

  T* Get() const { return static_cast<T*>(OVWndRef::Get()); }
  T* operator->() const { return Get(); }
};

// Tells whether a window died during a call: construct it on the window before calling
// a handler that may destroy it, and touch the window afterwards only while IsDestroyed
// is false.
class OVWndDestroyWatch : public OVWndDestroyListener {
 public:
  // Registers with window (when not null).
  explicit OVWndDestroyWatch(OVWnd* window);
  // Unregisters unless the window was deleted.
  ~OVWndDestroyWatch();
  OVWndDestroyWatch(const OVWndDestroyWatch&) = delete;
  OVWndDestroyWatch& operator=(const OVWndDestroyWatch&) = delete;

  // True without a window or once it was deleted; otherwise whether its IsWindow is
  // false.
  bool IsDestroyed() const;
  void OnWindowDestroyed(OVWnd* window) override;

 private:
  OVWnd* window_;
  bool destroyed_ = false;
};
