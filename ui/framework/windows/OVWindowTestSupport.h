#pragma once
// Helpers of the window tests: a text measurer with fixed metrics that counts its calls,
// and a windowless window that behaves as the framework's windowless controls do (its
// own rectangle in the parent, visibility, enabling, style, id), records timers, focus
// and enabling, and takes its preferred size, layout and hover tips from the test.

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "interfaces/OVImageServices.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVEventWnd.h"

namespace ovuitest {

// A font of the fake measurer: its characters are scale times as wide.
class FakeFont final : public OVFont {
 public:
  explicit FakeFont(int scale, bool owned) : scale_(scale), owned_(owned) {}
  void Destroy(int flags) override {
    ++destroyed_;
    if ((flags & 1) && owned_) delete this;
  }
  HFONT GetHandle() override { return nullptr; }
  int GetHeight() override { return 15; }
  int GetAverageCharWidth() override { return 7 * scale_; }
  bool GetSpec(LOGFONTW*) override { return false; }
  bool DrawText(OVPicture*, const wchar_t*, int, int, int, int, COLORREF, int, int, int, int, bool, int) override {
    return false;
  }
  int GetScale() const { return scale_; }
  int GetDestroyed() const { return destroyed_; }

 private:
  int scale_;
  bool owned_;
  int destroyed_ = 0;
};

// Measures every character 7 px wide (times the font's scale) and every line 15 px
// high; the empty text is one line. Line breaks start new lines unless one line is
// asked for; kOVTextWrap wraps at the width by characters, except on one line. Widths
// are cut to maxWidth.
class FakeMeasurer : public OVTextMeasurer {
 public:
  static constexpr int kCharWidth = 7;
  static constexpr int kLineHeight = 15;

  OVFont* FontFromHandle(HFONT) override {
    ++fontsMade;
    return new FakeFont(fontScaleFromHandle, true);
  }
  OVFont* CreateFont(int, int, int) override {
    ++fontsMade;
    return new FakeFont(2, true);
  }
  OVFont* GetDefaultFont() override { return &defaultFont_; }
  SIZE MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags, int maxWidth) override {
    ++calls;
    int scale = font != nullptr ? static_cast<FakeFont*>(font)->GetScale() : 1;
    int charWidth = kCharWidth * scale;
    std::vector<int> lines(1, 0);
    for (const wchar_t* c = text != nullptr ? text : L""; *c != 0; ++c) {
      if (*c == L'\n' && !(flags & kOVTextSingleLine)) {
        lines.push_back(0);
        continue;
      }
      if ((flags & kOVTextWrap) && !(flags & kOVTextSingleLine) && maxWidth > 0 &&
          (lines.back() + 1) * charWidth > maxWidth) {
        lines.push_back(0);
      }
      ++lines.back();
    }
    int longest = *std::max_element(lines.begin(), lines.end());
    SIZE size{std::min(longest * charWidth, maxWidth), static_cast<LONG>(lines.size()) * kLineHeight};
    if (out != nullptr) *out = size;
    return size;
  }
  OVFont* CreateFontFromLogFont(const LOGFONTW*) override {
    ++fontsMade;
    return new FakeFont(1, true);
  }
  // Recorded; the default stays the fake's own.
  bool SetDefaultFont(OVFont* font) override {
    defaultsSet.push_back(font);
    return true;
  }

  int calls = 0;
  int fontsMade = 0;
  int fontScaleFromHandle = 1;
  std::vector<OVFont*> defaultsSet;

 private:
  FakeFont defaultFont_{1, false};
};

// Puts a fake measurer in place of the image module's for the layout while it lives.
class ScopedFakeMeasurer {
 public:
  ScopedFakeMeasurer() { ovui::SetLayoutTextMeasurer(&measurer); }
  ~ScopedFakeMeasurer() { ovui::SetLayoutTextMeasurer(nullptr); }
  ScopedFakeMeasurer(const ScopedFakeMeasurer&) = delete;
  ScopedFakeMeasurer& operator=(const ScopedFakeMeasurer&) = delete;

  FakeMeasurer measurer;
};

// A windowless window as the windowless controls are: its rectangle in the parent's
// client coordinates, state 2 once created. TestWnd is a composite; TestControl is an
// OVControlWnd, the kind the composite routes input to and paints.
template <typename Base>
class TestWindow : public Base {
 public:
  TestWindow() = default;
  explicit TestWindow(const wchar_t* name) : name(name) {}

  // Created inside parent (or alone): state 2, without the skin initialisation.
  TestWindow* Create(OVWnd* parentWindow) {
    this->SetState(kOVWndCreating);
    this->SetParent(OVWndRef(parentWindow));
    threadId_ = ::GetCurrentThreadId();
    this->SetState(kOVWndCreated);
    return this;
  }
  // Created and added to parent's children.
  TestWindow* CreateChildOf(OVCompositeWnd* parentWindow, bool owned) {
    Create(parentWindow);
    parentWindow->AddChild(OVWndRef(this), owned);
    return this;
  }
  void SetStateForTest(int state) { this->SetState(state); }

  bool IsWindow() override { return this->GetState() == kOVWndCreating || this->GetState() == kOVWndCreated; }
  DWORD GetThreadId() override { return threadId_; }
  DWORD GetProcessId() override { return ::GetCurrentProcessId(); }
  bool Destroy() override {
    ++destroyCalls;
    if (this->GetState() != kOVWndCreated) return true;
    this->SetState(kOVWndDestroying);
    this->KillAllTimers();
    this->SetState(kOVWndDestroyed);
    return true;
  }
  bool Enable(bool enable) override {
    enabled = enable;
    if (enableLog != nullptr) enableLog->push_back(name + (enable ? L"+" : L"-"));
    return true;
  }
  bool IsEnabled(bool withParents) override {
    if (!enabled) return false;
    if (!withParents) return true;
    OVWndRef parent = this->GetParent();
    return !parent.IsSet() || parent.Get()->IsEnabled(true);
  }
  bool Show(int command) override {
    if (command == SW_SHOW || command == SW_SHOWNOACTIVATE) visible = true;
    if (command == SW_HIDE) visible = false;
    return true;
  }
  bool IsVisible(bool withParents) override {
    if (!visible) return false;
    if (!withParents) return true;
    OVWndRef parent = this->GetParent();
    return !parent.IsSet() || parent.Get()->IsVisible(true);
  }
  OVString GetText() override { return OVString(text.c_str()); }
  void SetText(const wchar_t* value) override { text = value != nullptr ? value : L""; }
  OVString GetWin32ClassName() override { return OVString(win32Class.c_str()); }
  SIZE GetPreferredSize(const OVSizeQuery& query) override {
    ++preferredSizeCalls;
    if (preferredSize) return preferredSize(query);
    return SIZE{preferredWidth, preferredHeight};
  }
  bool SetWindowPos(const RECT& newRect, UINT flags, const OVWndRef&) override {
    ++positionCalls;
    bool changed = !::EqualRect(&newRect, &rect);
    rect = newRect;
    if (changed || this->GetLayoutAfterPositioning()) this->Relayout(false);
    if (flags & SWP_SHOWWINDOW) {
      Show(SW_SHOWNOACTIVATE);
    } else if (flags & SWP_HIDEWINDOW) {
      Show(SW_HIDE);
    }
    return true;
  }
  DWORD GetStyle() override { return style; }
  bool ModifyStyle(DWORD remove, DWORD add, UINT) override {
    style = (style & ~remove) | add;
    return true;
  }
  RECT GetWindowRect() override {
    RECT screen = rect;
    OVWndRef parent = this->GetParent();
    if (parent.IsSet()) {
      OVPoint origin = parent.Get()->GetScreenOrigin();
      ::OffsetRect(&screen, origin.x, origin.y);
    }
    return screen;
  }
  RECT GetClientRect() override { return RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top}; }
  RECT GetRectInParent() override { return rect; }
  void Invalidate(bool, const RECT*, bool) override { ++invalidateCalls; }
  int GetDlgCtrlID() override { return id; }
  void SetDlgCtrlID(int value) override { id = value; }
  bool HasCapture() override { return captured; }
  void SetCapture() override { captured = true; }
  void ReleaseCapture() override {
    captured = false;
    ++releaseCaptureCalls;
  }
  void SetFocus() override {
    ++setFocusCalls;
    if (onSetFocus) onSetFocus();
  }
  bool HasFocus(bool) override { return false; }
  bool SetTimer(UINT_PTR timer, UINT milliseconds) override {
    timers[timer] = milliseconds;
    ++setTimerCalls;
    return true;
  }
  bool KillTimer(UINT_PTR timer) override {
    killedTimers.push_back(timer);
    return timers.erase(timer) > 0;
  }
  bool CanTakeFocus() override { return false; }
  OVTipId GetTipIdAt(int x, int y) override { return tipIdAt ? tipIdAt(x, y) : 0; }
  bool ShowTip(OVTipId tip) override {
    shownTips.push_back(tip);
    return showTip ? showTip(tip) : true;
  }

  void OnLayout(OVRect* layout) override {
    ++layouts;
    this->OVCompositeWnd::OnLayout(layout);
    if (layoutFunction) layoutFunction(*this, layout);
  }
  void TrackMouse(int x, int y) override {
    trackedPoints.push_back(OVPoint(x, y));
    this->OVCompositeWnd::TrackMouse(x, y);
  }
  void OnMouseEnter() override { ++mouseEnters; }
  void OnMouseLeave() override { ++mouseLeaves; }
  LRESULT OnTimer(UINT_PTR timer) override {
    childTimersSeen.push_back(timer);
    return this->OVCompositeWnd::OnTimer(timer);
  }
  LRESULT OnKillFocus(const OVWndRef&) override {
    ++killFocusCalls;
    return 0;
  }
  LRESULT OnSetFocus(const OVWndRef&) override {
    ++setFocusEvents;
    return 0;
  }

  // Fields a test sets and reads.
  std::wstring name;
  std::wstring text;
  std::wstring win32Class;
  RECT rect{0, 0, 0, 0};
  bool visible = true;
  bool enabled = true;
  DWORD style = WS_CHILD | WS_VISIBLE;
  int id = 0;
  bool captured = false;
  int preferredWidth = -1;
  int preferredHeight = -1;
  std::function<SIZE(const OVSizeQuery&)> preferredSize;
  std::function<void(TestWindow&, OVRect*)> layoutFunction;
  std::function<OVTipId(int, int)> tipIdAt;
  std::function<bool(OVTipId)> showTip;
  std::function<void()> onSetFocus;
  std::vector<std::wstring>* enableLog = nullptr;
  std::map<UINT_PTR, UINT> timers;
  std::vector<UINT_PTR> killedTimers;
  std::vector<UINT_PTR> childTimersSeen;
  std::vector<OVTipId> shownTips;
  std::vector<OVPoint> trackedPoints;
  int layouts = 0;
  int positionCalls = 0;
  int preferredSizeCalls = 0;
  int invalidateCalls = 0;
  int destroyCalls = 0;
  int releaseCaptureCalls = 0;
  int setFocusCalls = 0;
  int setTimerCalls = 0;
  int mouseEnters = 0;
  int mouseLeaves = 0;
  int killFocusCalls = 0;
  int setFocusEvents = 0;

 private:
  DWORD threadId_ = 0;
};

using TestWnd = TestWindow<OVEventWnd>;
using TestControl = TestWindow<OVControlWnd>;

// A top-level test window of a plain class (DefWindowProcW), hidden unless asked; the
// window is destroyed with the holder. A visible top-level one is shown without taking
// the activation: the test programs of a run share the display, and a window that takes
// it ends the editing, focus or drag another program's test is waiting on. A test that
// needs this window active activates it itself.
class PlainWindow {
 public:
  explicit PlainWindow(DWORD style = WS_POPUP, HWND parent = nullptr, const wchar_t* className = nullptr,
                       const wchar_t* text = L"", int id = 0) {
    if (className == nullptr) {
      static ATOM atom = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"OVWindowTestPlain";
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        return ::RegisterClassW(&windowClass);
      }();
      (void)atom;
      className = L"OVWindowTestPlain";
    }
    const bool showLater = (style & WS_VISIBLE) != 0 && (style & WS_CHILD) == 0;
    hwnd_ = ::CreateWindowExW(0, className, text, showLater ? style & ~WS_VISIBLE : style, 0, 0, 200, 100, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr),
                              nullptr);
    if (showLater && hwnd_ != nullptr) ::ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  }
  ~PlainWindow() {
    if (::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  }
  PlainWindow(const PlainWindow&) = delete;
  PlainWindow& operator=(const PlainWindow&) = delete;
  HWND Get() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// A framework window with an HWND, made over an existing window.
class HostWnd : public OVBasicWnd {
 public:
  explicit HostWnd(HWND hwnd) : OVBasicWnd(nullptr) {
    AttachHwnd(hwnd);
    SetState(kOVWndCreated);
  }
};

}  // namespace ovuitest
