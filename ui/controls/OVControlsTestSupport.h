#pragma once
// Helpers of the controls' tests: a windowless host composite that records what its
// controls post and fade and runs their timers on a clock the test moves, a canvas to
// paint controls into, a drawn top-level form for controls on the screen, the texts of
// OVString and OVStringArray as standard strings for comparisons, and scratch folders
// for the shell's folder tree.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"

namespace ovctrltest {

// Texts for comparisons, each up to its first NUL as a control's caller reads it; and
// an array made of texts.
inline std::wstring W(const OVString& text) {
  return std::wstring(text.GetText());
}
inline std::vector<std::wstring> TextsOf(const OVStringArray& texts) {
  std::vector<std::wstring> out;
  for (int i = 0; i < texts.GetCount(); ++i) out.emplace_back(texts[i].GetText());
  return out;
}
inline OVStringArray MakeArray(const std::vector<std::wstring>& texts) {
  OVStringArray array;
  for (const std::wstring& text : texts) array.Add(OVString(text.c_str()));
  return array;
}

// A windowless parent: posted messages, cross-fades and invalidated rectangles are
// recorded, host timers run on a virtual clock (Advance).
class HostWnd : public ovuitest::TestWnd {
 public:
  struct Posted {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct Fade {
    int milliseconds;
    RECT rect;
  };

  bool PostMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    posted.push_back(Posted{message, wParam, lParam});
    return true;
  }
  bool StartCrossFade(int milliseconds, const RECT* rect) override {
    fades.push_back(Fade{milliseconds, rect != nullptr ? *rect : RECT{0, 0, 0, 0}});
    return true;
  }
  // The rectangle of each invalidation (the whole client area for none).
  void Invalidate(bool updateNow, const RECT* rect, bool children) override {
    invalidated.push_back(rect != nullptr ? *rect : GetClientRect());
    ovuitest::TestWnd::Invalidate(updateNow, rect, children);
  }
  bool SetTimer(UINT_PTR timer, UINT milliseconds) override {
    due[timer] = now + milliseconds;
    return ovuitest::TestWnd::SetTimer(timer, milliseconds);
  }
  bool KillTimer(UINT_PTR timer) override {
    due.erase(timer);
    return ovuitest::TestWnd::KillTimer(timer);
  }
  // Moves the clock on by milliseconds, running each timer when it falls due (a timer
  // set again runs again).
  void Advance(DWORD milliseconds) {
    DWORD end = now + milliseconds;
    for (;;) {
      UINT_PTR next = 0;
      DWORD at = end + 1;
      for (const auto& entry : due) {
        if (entry.second <= end && entry.second < at) {
          next = entry.first;
          at = entry.second;
        }
      }
      if (at > end) break;
      now = at;
      // A Windows timer keeps running until it is killed.
      due[next] = now + timers[next];
      OnTimer(next);
    }
    now = end;
  }
  // The WM_COMMAND messages posted, by their wParam.
  std::vector<WPARAM> Commands() const {
    std::vector<WPARAM> commands;
    for (const Posted& post : posted) {
      if (post.message == WM_COMMAND) commands.push_back(post.wParam);
    }
    return commands;
  }

  std::vector<Posted> posted;
  std::vector<Fade> fades;
  std::vector<RECT> invalidated;
  std::map<UINT_PTR, DWORD> due;
  DWORD now = 0;
};

// A drawn top-level window: the skin's dialog background, then its controls. Topmost and
// never activated, so no other program's window takes a focus it depends on; draws
// counts its paints.
class FormWnd : public OVDrawWnd {
 public:
  bool CreateAt(const RECT& rect) {
    if (!Create(WS_EX_TOPMOST | WS_EX_NOACTIVATE, ovuitest::TestClassName(L"ControlsForm").c_str(), L"Controls",
                WS_POPUP, rect, OVWndRef(), 0, nullptr, true, true)) {
      return false;
    }
    Show(SW_SHOWNOACTIVATE);
    return true;
  }
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override {
    PaintSkinBackground(canvas, rect);
    PaintChildren(canvas, rect, OVPoint(cursorX, cursorY));
    ++draws;
    return true;
  }
  int draws = 0;
};

// A new empty folder (ending in a backslash) at the root of the system drive, for a test
// whose shell folder tree selects a path in it: the tree lists every folder on the way
// there with its icon. The temporary folder, the usual place, is shared by every test
// program of the Wine prefix, which fill it with scratch folders of their own as a run
// goes on; the drive's root holds a handful.
inline std::wstring MakeDriveRootScratchFolder(const std::wstring& stem) {
  wchar_t windows[MAX_PATH] = L"";
  const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
  return ovuitest::MakeScratchFolderIn(length >= 3 ? std::wstring(windows, 3) : std::wstring(L"C:\\"), stem);
}

}  // namespace ovctrltest
