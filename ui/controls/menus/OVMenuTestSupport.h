#pragma once
// Helpers of the popup menu tests: a scripted desktop (cursor, foreground window, tick
// count) for the menu windows, and a script of steps run from a thread timer while a
// menu's modal loop runs. Every script has a watchdog: when the menu is still open
// after its deadline the watchdog closes it and marks the script as timed out, so a
// stuck menu fails its test instead of hanging the run.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVMenuWnd.h"
#include "ui/controls/menus/OVNotificationWnd.h"

namespace ovctrltest {

class ScriptedMenuDesktop : public ovui::OVMenuDesktop {
 public:
  ScriptedMenuDesktop() { ovui::SetMenuDesktop(this); }
  ~ScriptedMenuDesktop() { ovui::SetMenuDesktop(nullptr); }
  ScriptedMenuDesktop(const ScriptedMenuDesktop&) = delete;
  ScriptedMenuDesktop& operator=(const ScriptedMenuDesktop&) = delete;

  OVPoint GetCursorPos() override { return cursor; }
  HWND GetForegroundWindow() override { return foreground; }
  bool IsLeftButtonDown() override { return false; }
  DWORD GetTickCount() override { return ::GetTickCount() + tickOffset; }
  // The keys go to the focused menu window without the desktop's foreground: under the
  // virtual display an activated window waits for a window manager when it goes.
  void BringToFront(HWND) override {}

  OVPoint cursor{-5000, -5000};
  HWND foreground = nullptr;  // none: the menus stay open
  DWORD tickOffset = 0;
};

// Gives a key that PressKey posted the focus it was posted with. A menu window handles
// Enter, Escape and the page and arrow keys only while it has the focus, and the test
// programs of a run share the display: another program taking the activation between
// the post and the handling takes the focus along, and the key would be dropped. The
// hook sees the key as it is taken from the queue, just before it is handled, and puts
// the focus back on its window first. Watches while a script runs.
class KeyWatch {
 public:
  KeyWatch() : hook_(::SetWindowsHookExW(WH_GETMESSAGE, &KeyWatch::Hook, nullptr, ::GetCurrentThreadId())) {
    active_ = hook_ != nullptr;
  }
  ~KeyWatch() {
    if (hook_ != nullptr) ::UnhookWindowsHookEx(hook_);
    active_ = false;
    hwnd_ = nullptr;
  }
  KeyWatch(const KeyWatch&) = delete;
  KeyWatch& operator=(const KeyWatch&) = delete;

  // The key posted to hwnd, which had the focus.
  static void Posted(HWND hwnd, UINT key) {
    if (!active_) return;
    hwnd_ = hwnd;
    key_ = key;
  }

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM removal, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && removal == PM_REMOVE && hwnd_ != nullptr && message->hwnd == hwnd_ &&
        message->message == WM_KEYDOWN && message->wParam == key_) {
      hwnd_ = nullptr;
      if (::GetFocus() != message->hwnd && ::IsWindow(message->hwnd)) ::SetFocus(message->hwnd);
    }
    return ::CallNextHookEx(nullptr, code, removal, lParam);
  }

  HHOOK hook_;
  static inline bool active_ = false;
  static inline HWND hwnd_ = nullptr;
  static inline UINT key_ = 0;
};

// Steps run one after the other from a thread timer; a step answering false is tried
// again on the next tick.
class MenuScript {
 public:
  using Step = std::function<bool()>;

  MenuScript(OVNotificationWnd& menu, std::vector<Step> steps, DWORD deadlineMs = 10000)
      : MenuScript([&menu] { return &menu; }, std::move(steps), deadlineMs) {}
  // For a menu made during the run: menu answers it (null before it exists).
  MenuScript(std::function<OVNotificationWnd*()> menu, std::vector<Step> steps, DWORD deadlineMs = 10000)
      : menu_(std::move(menu)), steps_(std::move(steps)), deadline_(::GetTickCount() + deadlineMs) {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, 20, &MenuScript::Tick);
  }
  ~MenuScript() {
    ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  MenuScript(const MenuScript&) = delete;
  MenuScript& operator=(const MenuScript&) = delete;

  bool TimedOut() const { return timedOut_; }
  bool Finished() const { return next_ >= steps_.size(); }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    MenuScript* script = current_;
    if (script == nullptr || script->running_) return;
    script->running_ = true;
    script->Step1();
    if (current_ == script) script->running_ = false;
  }

  void Step1() {
    if (static_cast<LONG>(::GetTickCount() - deadline_) > 0) {
      OVNotificationWnd* menu = menu_();
      if (menu != nullptr && !menu->IsEnded()) {
        timedOut_ = true;
        menu->CloseMenu(false);
      }
      return;
    }
    if (next_ < steps_.size() && steps_[next_]()) ++next_;
  }

  static inline MenuScript* current_ = nullptr;
  KeyWatch keyWatch_;
  std::function<OVNotificationWnd*()> menu_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  DWORD deadline_;
  UINT_PTR timer_ = 0;
  bool timedOut_ = false;
  bool running_ = false;
};

// The level's window handle; null before it is shown.
inline HWND LevelWindow(const OVMenuLevel* level) {
  OVMenuWnd* window = level != nullptr ? level->GetMenuWnd() : nullptr;
  return window != nullptr ? window->GetHwnd() : nullptr;
}

inline bool IsLevelVisible(const OVMenuLevel* level) {
  HWND hwnd = LevelWindow(level);
  return hwnd != nullptr && ::IsWindowVisible(hwnd) != FALSE;
}

// A key press to the menu window with the focus, as the keyboard sends it; when no menu
// window has it, the level's window is focused first (the menu windows take keys only
// while they have the focus). One key per step: handling a key may move the focus.
inline bool PressKey(const OVMenuLevel* level, UINT key, bool system = false) {
  HWND hwnd = ::GetFocus();
  wchar_t className[64] = {};
  if (hwnd != nullptr) ::GetClassNameW(hwnd, className, 64);
  if (hwnd == nullptr || std::wstring(className) != OVMenuWnd::kClassName) {
    hwnd = LevelWindow(level);
    if (hwnd == nullptr) return false;
    ::SetFocus(hwnd);
  }
  ::PostMessageW(hwnd, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
  ::PostMessageW(hwnd, system ? WM_SYSKEYUP : WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  if (!system) KeyWatch::Posted(hwnd, key);
  return true;
}

// Presses the keys one per step.
inline MenuScript::Step PressKeys(const OVMenuLevel* level, std::vector<UINT> keys) {
  auto next = std::make_shared<size_t>(0);
  return [level, keys, next] {
    if (*next < keys.size() && PressKey(level, keys[*next])) ++*next;
    return *next >= keys.size();
  };
}

// The centre of the item's visible row, in the window's client coordinates.
inline POINT ItemPoint(const OVMenuItem* item) {
  OVMenuWnd* window = item->level->GetMenuWnd();
  const int offset = window != nullptr ? window->GetScrollOffset() : 0;
  return POINT{(item->rowRect.left + item->rowRect.right) / 2,
               (item->rowRect.top + item->rowRect.bottom) / 2 - offset};
}

// Moves the scripted cursor to a client point of hwnd and posts the mouse move there.
inline void MoveMouse(ScriptedMenuDesktop& desktop, HWND hwnd, POINT point) {
  POINT screen = point;
  ::ClientToScreen(hwnd, &screen);
  desktop.cursor = OVPoint(screen.x, screen.y);
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
}

inline void ClickMouse(ScriptedMenuDesktop& desktop, HWND hwnd, POINT point) {
  MoveMouse(desktop, hwnd, point);
  ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
  ::PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
}

}  // namespace ovctrltest
