// Window search, focus, mouse and foreground tests, and coordinates.

#include "ui/framework/windows/OVWindowUtilities.h"

#include <cwchar>

#include "system/info/OVSystemInfo.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVWnd.h"
#include "ui/framework/windows/OVWndRef.h"

namespace {

// Only the first limit characters of text are read, so limit caps how much of a name takes part in
// a comparison. SIZE_MAX takes the whole text, which must be terminated then.
OVString Lowered(const wchar_t* text, size_t limit) {
  OVString lowered(text, static_cast<int>(wcsnlen(text, limit)));
  lowered.MakeLower();
  return lowered;
}

// Both sides are lowered and then searched. The copy is needed because MakeLower changes its
// string in place. An empty part is contained in every text.
bool ContainsNoCase(const OVString& text, const wchar_t* part, size_t limit) {
  OVString haystack = text;
  haystack.MakeLower();
  return std::wcsstr(haystack.GetText(), Lowered(part, limit).GetText()) != nullptr;
}

// Empty both for a window without a text and for a failed query; Passes treats the two alike and
// rejects the window.
OVString WindowText(HWND hwnd) {
  int length = ::GetWindowTextLengthW(hwnd);
  if (length <= 0) return OVString();
  OVString text;
  wchar_t* buffer = text.LockBuffer(length, false, false);
  // The count passed to GetWindowTextW includes the terminator, hence length + 1. The reported
  // length can exceed the real one, so the string is closed at the number of characters copied.
  int copied = ::GetWindowTextW(hwnd, buffer, length + 1);
  text.ReleaseBuffer(copied);
  return text;
}

// Travels by address through the LPARAM of the enumeration, so it must outlive the call. A null
// pointer switches its test off; result stays null until a window passes.
struct SearchCriteria {
  const wchar_t* className;
  const wchar_t* title;
  int flags;
  const wchar_t* processName;
  HWND result;
};

bool Passes(HWND hwnd, const SearchCriteria& criteria) {
  if (criteria.className != nullptr || criteria.title != nullptr) {
    // The class name wins: with both given, the title is ignored here, while FindTopWindow
    // requires both to match.
    const wchar_t* wanted = criteria.className != nullptr ? criteria.className : criteria.title;
    OVString text = criteria.className != nullptr ? GetHwndClassName(hwnd) : WindowText(hwnd);
    // Without this an empty wanted text would equal the text of every window that has none.
    if (text.IsEmpty()) return false;
    bool match = (criteria.flags & kFindSubstring) != 0 ? ContainsNoCase(text, wanted, SIZE_MAX)
                                                       : ::lstrcmpiW(text.GetText(), wanted) == 0;
    if (!match) return false;
  }
  // The thread flag implies the process test: with kFindThisThread alone, a window of another
  // process already fails on the process id.
  if ((criteria.flags & (kFindThisProcess | kFindThisThread)) != 0) {
    DWORD process = 0;
    DWORD thread = ::GetWindowThreadProcessId(hwnd, &process);
    if (process != ::GetCurrentProcessId()) return false;
    if ((criteria.flags & kFindThisThread) != 0 && thread != ::GetCurrentThreadId()) return false;
  }
  // Reads the window's own style bit instead of calling IsWindowVisible, so a child with
  // WS_VISIBLE inside a hidden parent still passes.
  if ((criteria.flags & kFindVisible) != 0 && (::GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE) == 0) return false;
  // Tested last because it opens the owning process; windows that failed a cheaper test never get
  // this far.
  if (criteria.processName != nullptr) {
    if (!ProcessNameMatches(GetWindowProcessFileName(hwnd), criteria.processName)) return false;
  }
  return true;
}

// TRUE continues the enumeration and FALSE ends it, so the first window that passes is the one
// kept.
BOOL CALLBACK SearchOne(HWND hwnd, LPARAM parameter) {
  auto* criteria = reinterpret_cast<SearchCriteria*>(parameter);
  if (!Passes(hwnd, *criteria)) return TRUE;
  criteria->result = hwnd;
  return FALSE;
}

// Gives 0 for a null handle. Callers that compare two results must rule out null first, or two
// missing windows would look like one process.
DWORD ProcessOf(HWND hwnd) {
  DWORD process = 0;
  if (hwnd != nullptr) ::GetWindowThreadProcessId(hwnd, &process);
  return process;
}

HWND HostHwnd(const OVWndRef& window) {
  if (!window.IsSet()) return nullptr;
  return window.Get()->GetHost(true).GetHwnd();
}

}  // namespace

HWND FindWindowByClassName(const wchar_t* className, const wchar_t* title, int mode, const OVWndRef& parent,
                           int flags, const wchar_t* processName) {
  SearchCriteria criteria{className, title, flags, processName, nullptr};
  // The return value is of no use here: EnumWindows also returns FALSE when SearchOne stops it on
  // a match. The answer is read from criteria.result.
  if (mode == 0 || mode == 1) ::EnumWindows(SearchOne, reinterpret_cast<LPARAM>(&criteria));
  if (criteria.result == nullptr && (mode == 0 || mode == 2)) {
    HWND parentHwnd = parent.GetHwnd();
    // EnumChildWindows with a null parent would enumerate the top-level windows, which mode 2 must
    // not search. With a parent it also reaches the children of children.
    if (parentHwnd != nullptr) ::EnumChildWindows(parentHwnd, SearchOne, reinterpret_cast<LPARAM>(&criteria));
  }
  return criteria.result;
}

HWND FindTopWindow(const wchar_t* className, const wchar_t* title) { return ::FindWindowW(className, title); }

OVString GetWindowProcessFileName(HWND hwnd) {
  DWORD processId = ProcessOf(hwnd);
  if (processId == 0) return OVString();
  // The limited query right is enough for the image name and is granted for more processes than
  // full query access.
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (process == nullptr) return OVString();
  wchar_t path[MAX_PATH * 2];
  // Counted in characters, not bytes: the room on input, the length written on output.
  DWORD size = MAX_PATH * 2;
  BOOL read = ::QueryFullProcessImageNameW(process, 0, path, &size);
  ::CloseHandle(process);
  if (!read) return OVString();
  const wchar_t* name = path;
  // Keeps the position after the last separator: for C:\Apps\tool.exe name moves to Apps\tool.exe
  // and ends at tool.exe. Without a separator the whole path is the name.
  for (const wchar_t* c = path; *c != 0; ++c) {
    if (*c == L'\\' || *c == L'/') name = c + 1;
  }
  return OVString(name);
}

OVWndRef WindowObjectFromPoint(const OVPoint& screenPoint) {
  OVWndRef window = OVWnd::FromPoint(screenPoint);
  if (window.IsSet() && window.Get()->IsKindOf("OVCompositeWnd")) {
    OVCompositeWnd* composite = window.Get()->AsComposite();
    // A copy, because ScreenToClient converts in place and ChildFromPoint needs client
    // coordinates.
    OVPoint point = screenPoint;
    composite->ScreenToClient(point);
    if (OVControlWnd* child = composite->ChildFromPoint(point.x, point.y, true, false, true)) {
      return OVWndRef(child);
    }
  }
  // Reached for a window that is no composite and for a composite with no child at the point.
  return window;
}

void ForceForegroundWindow(const OVWndRef& window) {
  HWND hwnd = window.GetHwnd();
  // A hidden window is left alone entirely; its topmost state does not change either.
  if (hwnd == nullptr || !::IsWindowVisible(hwnd)) return;
  DWORD own = ::GetCurrentThreadId();
  DWORD foreground = ::GetWindowThreadProcessId(::GetForegroundWindow(), nullptr);
  // Joins the input queues only when another thread holds the foreground. With no foreground
  // window the thread id is 0 and nothing is attached. The result is kept so that only a
  // successful attach is undone.
  bool attached = foreground != 0 && foreground != own && ::AttachThreadInput(own, foreground, TRUE);
  ::SetForegroundWindow(hwnd);
  if (attached) ::AttachThreadInput(own, foreground, FALSE);
  // Must be read before the window is made topmost below; afterwards the bit would be set for
  // every window.
  bool wasTopmost = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  ::SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ::SetForegroundWindow(hwnd);
  // Going through topmost and back leaves the window above the other normal windows.
  if (!wasTopmost) ::SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // A window activated while a window of another thread or program held the foreground (a
  // popup takes the activation as its first field gets the focus, before it shows) had its
  // title bar painted inactive, and taking the foreground activates nothing anew: the bar
  // is painted for the activation it now has.
  if (::GetForegroundWindow() == hwnd) ::SendMessageW(hwnd, WM_NCACTIVATE, TRUE, 0);
}

bool IsMouseOverWindow(const OVWndRef& window, const OVPoint& point, bool ignoreFocus, bool ignoreForeground) {
  if (!window.IsWindow()) return false;
  OVPoint where = point;
  // The pair (-1, -1) stands for the cursor, so that very screen point cannot be asked for.
  if (where == OVPoint(-1, -1)) where = GetCursorScreenPos();
  OVWndRef under = WindowObjectFromPoint(where);
  OVWndRef host = window.Get()->GetHost(true);
  // The test is made against the host, so for a windowless control the whole area of its host
  // counts, not just the control's own rectangle.
  bool inside = host.IsSet() && under.IsSet() && host.Get()->ContainsWindow(under);
  if (!inside && !IsWindowOfClass(under, L"Orvane Tooltip Class", false)) return false;
  if (!ignoreForeground && ProcessOf(::GetForegroundWindow()) != ProcessOf(host.GetHwnd())) return false;
  if (!ignoreFocus) {
    // GetFocus sees only the calling thread's windows. It is null when the focus is elsewhere, and
    // the focus then does not speak against the window.
    HWND focus = ::GetFocus();
    if (focus != nullptr) {
      OVString focusClass = GetHwndClassName(focus);
      if (focusClass.CompareNoCase(L"Edit") == 0 || focusClass.CompareNoCase(L"Orvane Menu Class") == 0) {
        return false;
      }
    }
  }
  return true;
}

bool IsForegroundInSameProcess(const OVWndRef& window) {
  HWND host = HostHwnd(window);
  // The null test matters: ProcessOf gives 0 for null, so a missing host would otherwise match a
  // missing foreground window.
  return host != nullptr && ProcessOf(::GetForegroundWindow()) == ProcessOf(host);
}

bool HasVisibleArea(const OVWndRef& window) {
  HWND host = HostHwnd(window);
  if (host == nullptr) return false;
  HDC dc = ::GetDC(host);
  if (dc == nullptr) return false;
  RECT box;
  // NULLREGION means that nothing of the client area can be drawn; ERROR means that the query
  // failed. Both count as not visible.
  int kind = ::GetClipBox(dc, &box);
  ::ReleaseDC(host, dc);
  return kind != NULLREGION && kind != ERROR;
}

bool IsWindowUnobscured(HWND hwnd, bool withChildren) {
  if (!IsLiveWindow(hwnd) || !HasVisibleArea(OVWndRef(hwnd, true))) return false;
  RECT own;
  ::GetWindowRect(hwnd, &own);
  // GW_HWNDFIRST is the topmost sibling and GW_HWNDNEXT goes down the Z order, so the loop sees
  // just the windows above hwnd and stops on reaching it.
  for (HWND above = ::GetWindow(hwnd, GW_HWNDFIRST); above != nullptr && above != hwnd;
       above = ::GetWindow(above, GW_HWNDNEXT)) {
    RECT other;
    // Compares bounding rectangles, so a shaped window covers its whole box.
    if (::IsWindowVisible(above) && ::GetWindowRect(above, &other) && RectanglesIntersect(own, other)) return false;
  }
  if (withChildren) {
    // Direct children only; deeper ones are not visited.
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT other;
      if (::IsWindowVisible(child) && ::GetWindowRect(child, &other) && RectanglesIntersect(own, other)) {
        return false;
      }
    }
  }
  return true;
}

bool IsSameOrDescendant(const OVWndRef& window, const OVWndRef& ancestor) {
  if (!ancestor.IsSet()) return false;
  OVWndRef current = window;
  // The walk starts at window itself, so a window counts as its own descendant. The depth limit
  // ends the loop even if the parents form a cycle.
  for (int depth = 0; current.IsSet() && depth < kOVMaxParentDepth; ++depth) {
    if (IsSameWindow(current, ancestor)) return true;
    OVWndRef parent = current.Get()->GetParent();
    current = parent;
  }
  return false;
}

bool IsWindowOfClass(const OVWndRef& window, const wchar_t* className, bool alsoParents) {
  if (className == nullptr) return false;
  OVWndRef current = window;
  for (int depth = 0; current.IsSet() && depth < kOVMaxParentDepth; ++depth) {
    HWND hwnd = current.GetHwnd();
    // An object without an HWND cannot match, but with alsoParents the walk goes on above it.
    if (hwnd != nullptr && GetHwndClassName(hwnd).CompareNoCase(className) == 0) return true;
    if (!alsoParents) return false;
    OVWndRef parent = current.Get()->GetParent();
    current = parent;
  }
  return false;
}

bool KeyFromMessage(const MSG* message, int* key, bool alsoKeyUp) {
  if (key == nullptr) return false;
  *key = -1;
  if (message == nullptr || message->hwnd == nullptr) return false;
  // The meaning of the key depends on the message: wParam is a virtual key code for WM_KEYDOWN and
  // WM_KEYUP, but a character code for WM_CHAR. The A key gives 0x41 in the first case and 0x61
  // for a typed small a.
  if (message->message == WM_KEYDOWN || message->message == WM_CHAR ||
      (alsoKeyUp && message->message == WM_KEYUP)) {
    *key = static_cast<int>(message->wParam);
  }
  return *key != -1;
}

void ForwardMouseMessage(const OVWndRef& source, const OVWndRef& target, UINT message, WPARAM wParam,
                         LPARAM lParam) {
  if (message < WM_MOUSEFIRST || message > 0x20D) return;
  HWND sourceHwnd = source.GetHwnd();
  HWND targetHwnd = HostHwnd(target);
  if (!IsLiveWindow(sourceHwnd) || !IsLiveWindow(targetHwnd)) return;
  if (message != WM_MOUSEWHEEL && message != WM_MOUSEHWHEEL) {
    // The casts to short keep the sign. With the mouse captured, x can be -5, stored as 0xFFFB;
    // read unsigned it would become 65531.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::MapWindowPoints(sourceHwnd, targetHwnd, &point, 1);
    lParam = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
  }
  ::SendMessageW(targetHwnd, message, wParam, lParam);
  // Handling the message may have destroyed source or moved the focus, so both are checked again
  // after the send.
  if (::IsWindow(sourceHwnd) && ::GetFocus() == sourceHwnd) ::SetFocus(targetHwnd);
}

OVPoint ClientToScreenPoint(HWND hwnd, const OVPoint& point) {
  POINT converted = point.ToPOINT();
  if (!IsLiveWindow(hwnd) || !::ClientToScreen(hwnd, &converted)) return OVPoint(0, 0);
  return OVPoint(converted.x, converted.y);
}

OVPoint ScreenToClientPoint(HWND hwnd, const OVPoint& point) {
  POINT converted = point.ToPOINT();
  if (!IsLiveWindow(hwnd) || !::ScreenToClient(hwnd, &converted)) return OVPoint(0, 0);
  return OVPoint(converted.x, converted.y);
}

OVPoint ClientToScreenPoint(const OVWndRef& window, const OVPoint& point) {
  if (!window.IsWindow()) return OVPoint(0, 0);
  OVPoint converted = point;
  window.Get()->ClientToScreen(converted);
  return converted;
}

OVPoint ScreenToClientPoint(const OVWndRef& window, const OVPoint& point) {
  if (!window.IsWindow()) return OVPoint(0, 0);
  OVPoint converted = point;
  window.Get()->ScreenToClient(converted);
  return converted;
}

void ClientToScreenRect(HWND hwnd, RECT& rect) {
  // A RECT is mapped as two points, (left, top) and (right, bottom); the null window stands for
  // the screen.
  if (IsLiveWindow(hwnd)) ::MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
}

void ScreenToClientRect(HWND hwnd, RECT& rect) {
  if (IsLiveWindow(hwnd)) ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&rect), 2);
}

void ClientToScreenRect(const OVWndRef& window, RECT& rect) {
  if (window.IsWindow()) window.Get()->ClientToScreenRect(rect);
}

void ScreenToClientRect(const OVWndRef& window, RECT& rect) {
  if (window.IsWindow()) window.Get()->ScreenToClientRect(rect);
}

OVPoint GetCursorScreenPos() {
  // Starts at zero so that a failed query gives (0, 0).
  POINT cursor{0, 0};
  ::GetCursorPos(&cursor);
  return OVPoint(cursor.x, cursor.y);
}

bool RectanglesIntersect(const RECT& a, const RECT& b) { return RectOverlaps(a, b); }

bool IsLiveWindow(HWND hwnd) { return hwnd != nullptr && ::IsWindow(hwnd); }
