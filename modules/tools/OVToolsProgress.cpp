/*
 * Keeps the progress of a long job in an object that the working thread writes and a window thread
 * displays. New values are stored under the lock and announced by a posted message; the window
 * thread then copies them under the same lock and fills its controls. Cancelling travels the other
 * way: the button sets an atomic flag, which the worker polls, and calls the abort target. Under
 * automation no thread is started: a cancel answer comes from the dialog service, and the last
 * values are recorded there when the object is destroyed.
 */
#include "modules/tools/OVToolsProgress.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "core/OVBoundary.h"
#include "modules/tools/OVToolsModule.h"
#include "modules/tools/OVToolsThreadWindow.h"

namespace {

// Posted to the window when new values are stored.
constexpr UINT kUpdateMessage = WM_APP + 1;

// Client size and layout, in pixels at 96 dots per inch.
constexpr int kClientWidth = 440;
constexpr int kClientHeight = 132;
constexpr int kMargin = 12;
constexpr int kLineHeight = 20;
constexpr int kBarHeight = 18;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 26;

class ProgressWindow final : public OVProgressWindow, private ovtools::ThreadWindow {
 public:
  ProgressWindow(DialogService* dialogs, std::wstring title, int delayMs, bool cancellable,
                 OVAbortable* abortTarget, bool automated)
      : ThreadWindow("OVProgressWindow", "OVProgressWindow procedure", delayMs),
        dialogs_(dialogs),
        title_(std::move(title)),
        cancellable_(cancellable),
        abortTarget_(abortTarget),
        automated_(automated) {}

  // Starts the window thread; false when it cannot run (the object then works unseen).
  bool Start() {
    // Without a thread the object still stores values and answers IsCancelled, so callers need no
    // separate path for automation.
    if (automated_) return false;
    return ThreadWindow::Start();
  }

  // Stop comes first because the window thread uses this object's members, which must outlive it.
  // Only bit 0 of flags frees the object: 1 deletes it, 0 leaves it allocated.
  void Destroy(int flags) override {
    Stop();
    if (automated_) {
      OVLock lock(lock_);
      dialogs_->RecordProgress(line_, title_, percent_, cancelled_.load());
    }
    if ((flags & 1) != 0) delete this;
  }

  void SetProgress(const wchar_t* line, const wchar_t* secondLine, int percent) override {
    // Asked before the lock is taken, since a cancel calls the abort target, and that outside code
    // should not run with the lock held.
    if (automated_) TakeAutomatedCancel();
    OVLock lock(lock_);
    line_ = line != nullptr ? line : L"";
    secondLine_ = secondLine != nullptr ? secondLine : L"";
    // Kept within the bar's range: 130 is stored as 100 and -5 as 0.
    percent_ = std::clamp(percent, 0, 100);
    // Posted, not sent: the lock is still held here and ShowValues takes it on the window thread,
    // so waiting for the window would deadlock.
    PostToWindow(kUpdateMessage);
  }

  bool IsCancelled() override {
    if (automated_) TakeAutomatedCancel();
    return cancelled_.load();
  }

 private:
  ~ProgressWindow() = default;

  // Asks at most once per window, on the first SetProgress or IsCancelled. A window that cannot be
  // cancelled leaves the queued answer untaken.
  void TakeAutomatedCancel() {
    if (!askedAutomation_) {
      askedAutomation_ = true;
      if (cancellable_ && dialogs_->TakeCancelAnswer()) Cancel();
    }
  }

  // The person's Cancel: once, then the work is told to stop.
  void Cancel() {
    // exchange returns the earlier value, so only the first call gets past this line. The flag is
    // set before Abort, so work woken by the abort already sees IsCancelled as true.
    if (cancelled_.exchange(true)) return;
    if (abortTarget_ != nullptr) abortTarget_->Abort();
  }

  HWND CreateThreadWindow() override {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    if (!RegisterWindowClass(kProgressWindowClass, IDC_ARROW, COLOR_BTNFACE)) return nullptr;
    HWND window = CreateCentredWindow(kProgressWindowClass, title_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                      WS_EX_DLGMODALFRAME, kClientWidth, kClientHeight);
    if (window == nullptr) return nullptr;
    HFONT font = MessageFont();
    auto child = [&](const wchar_t* windowClass, const wchar_t* text, DWORD childStyle, int id, int x, int y, int w,
                     int h) {
      HWND control = CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | childStyle, x, y, w, h, window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ModuleInstance(), nullptr);
      if (font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      return control;
    };
    const int textWidth = kClientWidth - 2 * kMargin;
    // SS_NOPREFIX shows an ampersand in a file name as it is instead of underlining the next
    // letter.
    child(L"STATIC", L"", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, kProgressLineId, kMargin, kMargin, textWidth,
          kLineHeight);
    child(L"STATIC", L"", SS_LEFT | SS_ENDELLIPSIS | SS_NOPREFIX, kProgressSecondLineId, kMargin,
          kMargin + kLineHeight, textWidth, kLineHeight);
    HWND bar = child(PROGRESS_CLASSW, L"", 0, kProgressBarId, kMargin, kMargin + 2 * kLineHeight + 6, textWidth,
                     kBarHeight);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    if (cancellable_) {
      child(L"BUTTON", L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, kClientWidth - kMargin - kButtonWidth,
            kClientHeight - kMargin - kButtonHeight, kButtonWidth, kButtonHeight);
    } else {
      // The caption still has a close box, so it is greyed when there is no Cancel button to stand
      // for it.
      EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    }
    return window;
  }

  void ShowThreadWindow(HWND window) override {
    // Filled before showing, so the window comes up with the latest stored values instead of empty
    // lines.
    ShowValues(window);
    ShowWithoutTakingTheActivation(window, SW_SHOWNORMAL);
  }

  // Tab, Enter and Escape work the Cancel button as in a dialog.
  void DispatchThreadMessage(HWND window, MSG& message) override {
    if (!IsDialogMessageW(window, &message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }

  // Copies under the lock and updates the controls after releasing it, so SetProgress does not
  // wait while they redraw.
  void ShowValues(HWND window) {
    std::wstring line;
    std::wstring secondLine;
    int percent = 0;
    {
      OVLock lock(lock_);
      line = line_;
      secondLine = secondLine_;
      percent = percent_;
    }
    SetDlgItemTextW(window, kProgressLineId, line.c_str());
    SetDlgItemTextW(window, kProgressSecondLineId, secondLine.c_str());
    SendDlgItemMessageW(window, kProgressBarId, PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  }

  bool HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& /*result*/) override {
    switch (message) {
      case kUpdateMessage:
        ShowValues(window);
        return true;
      case WM_COMMAND:
        // Escape can send IDCANCEL through IsDialogMessageW even without a button, so cancellable_
        // is checked here too.
        if (LOWORD(wParam) == IDCANCEL && cancellable_) {
          Cancel();
          EnableWindow(GetDlgItem(window, IDCANCEL), FALSE);
        }
        return true;
      case WM_CLOSE:
        // The close box is the Cancel button; the window itself goes when its work ends.
        if (cancellable_) SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
        // Reported as handled in either case, because the default handling of WM_CLOSE would
        // destroy the window while the work goes on.
        return true;
      default:
        return false;
    }
  }

  DialogService* dialogs_;
  const std::wstring title_;
  const bool cancellable_;
  OVAbortable* const abortTarget_;
  const bool automated_;
  bool askedAutomation_ = false;
  std::atomic<bool> cancelled_{false};

  // Guarded by the window's lock.
  std::wstring line_;
  std::wstring secondLine_;
  int percent_ = 0;
};

}  // namespace

OVProgressWindow* NewProgressWindow(DialogService* dialogs, const wchar_t* text, int delayMs, bool cancellable,
                                    OVAbortable* abortTarget) {
  return ovcore::RunAtBoundary("OVDialogService::ShowProgress", [&]() -> OVProgressWindow* {
    auto* window = new ProgressWindow(dialogs, text != nullptr ? text : L"", delayMs, cancellable, abortTarget,
                                      dialogs->IsAutomated());
    // The result is ignored on purpose: the caller gets a usable object whether or not a window
    // can appear.
    window->Start();
    return window;
  });
}
