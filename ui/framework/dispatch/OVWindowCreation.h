#pragma once
// The window creation hook: joins a window object to the handle Windows makes for it
// before the first creation message (WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE,
// WM_CREATE) is sent, so that the object's window procedure sees those messages too.
// A computer-based-training hook installed on the creating thread for one creation
// attaches the pending object at HCBT_CREATEWND and subclasses the handle, then
// removes itself.
//
// Creation state is kept per thread: each thread has its own pending window and hook,
// and no lock is held across CreateWindowExW. (A process-wide lock held across it, and
// across every message sent during it, would let a worker thread creating a window
// wait on the UI thread while the UI thread waits on that worker.) Creations on one
// thread nest: a child made inside its parent's WM_CREATE begins a creation of its own,
// and each End returns to the enclosing one. The parent's hook has removed itself by
// then, because it fires before the parent's WM_CREATE.
//
// OVSystemWnd::Create uses them in this order: Begin (this window, hook flag),
// CreateWindowExW, Finish (the new handle, hook flag), End; OVWindowCreationScope runs
// End also when the creation is left early.
//
// Threading: every operation works on the calling thread's state only.

#include <windows.h>

class OVMessageWnd;

// Starts a creation on the calling thread: window becomes the pending one and, with
// installHook, the thread's CBT hook is installed (a failing SetWindowsHookExW leaves
// it out; Finish then attaches the handle after CreateWindowExW returns).
void BeginWindowCreation(OVMessageWnd* window, bool installHook);
// When a window is still pending: its AttachHwnd (hwnd), with subclass its Subclass,
// and the pending window is cleared. Nothing when none is pending.
void FinishWindowCreation(HWND hwnd, bool subclass);
// Removes the hook (when it never fired) and returns to the enclosing creation.
void EndWindowCreation();
// Removes the current creation's hook when one is installed.
void RemoveCreationHook();
// The hook: at HCBT_CREATEWND with a pending window it attaches and subclasses that
// window, then removes itself. Every call is passed on; the answer is the next hook's.
LRESULT CALLBACK CbtHookProc(int code, WPARAM wParam, LPARAM lParam);

// The calling thread's pending window and hook (null when none), and how many
// creations are open on it.
OVMessageWnd* GetPendingWindow();
HHOOK GetCreationHook();
int GetCreationDepth();

// Begin in the constructor, End in the destructor.
class OVWindowCreationScope {
 public:
  OVWindowCreationScope(OVMessageWnd* window, bool installHook) { BeginWindowCreation(window, installHook); }
  ~OVWindowCreationScope() { EndWindowCreation(); }
  OVWindowCreationScope(const OVWindowCreationScope&) = delete;
  OVWindowCreationScope& operator=(const OVWindowCreationScope&) = delete;
};
