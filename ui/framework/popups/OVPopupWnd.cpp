#include "ui/framework/popups/OVPopupWnd.h"

#include "ui/framework/core/OVScopedFlag.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/syswnd/OVModalLoop.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace {

// A popup menu of this process is open. Menus of other programs (another copy of this
// one) are theirs: FindWindow alone would find them on the shared desktop and leave our
// dialogs deaf to Enter and Escape for as long as they stay open. The top-level windows
// are listed at once: a search from window to window ends early when the window it goes
// on from (another program's menu) closes meanwhile, and would miss ours.
struct MenuSearch {
  DWORD process;
  bool found;
};

BOOL CALLBACK FindOwnMenu(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<MenuSearch*>(parameter);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  wchar_t className[64] = {};
  if (owner == search->process && ::GetClassNameW(window, className, 64) > 0 &&
      ::lstrcmpiW(className, OVPopupWnd::kMenuClass) == 0) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

bool IsMenuOpen() {
  MenuSearch search{::GetCurrentProcessId(), false};
  ::EnumWindows(&FindOwnMenu, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether the focused window takes key itself (a multi-line edit takes Enter).
bool FocusWantsKey(int key) {
  OVWndRef focus = OVWnd::GetFocusWindow();
  return focus.IsSet() && focus.Get()->WantsKey(key);
}

}  // namespace

OVPopupWnd::OVPopupWnd() {
  SetTabNavigation(true);
  SetArrowNavigation(true);
}

OVPopupWnd::~OVPopupWnd() = default;

bool OVPopupWnd::CreatePopup(const OVWndRef& owner, int width, int height, bool withoutOwner,
                             bool restorePlacement) {
  creating_ = true;
  OVWndRef parent = withoutOwner ? OVWndRef() : FindOwnerWindow(owner, true, false);
  DWORD style = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU;
  if (GetFrameType() != kFrameFixed) style |= WS_THICKFRAME | WS_MAXIMIZEBOX;
  style |= withoutOwner ? WS_MINIMIZEBOX : WS_POPUP;
  OVString caption = GetCaption();
  bool created = Create(0, kWindowClass, caption.GetText(), style, RECT{0, 0, width, height}, parent, 0, nullptr,
                        true, true);
  if (created && restorePlacement) RestorePlacement(width, height);
  creating_ = false;
  return created;
}

int OVPopupWnd::DoModal(const OVWndRef& owner, int width, int height) {
  if (!CreatePopup(owner, width, height, false, true)) return -1;
  return RunModalLoop();
}

int OVPopupWnd::RunModalLoop() {
  if (GetHwnd() == nullptr) return -1;
  bool wasRunning = modalRunning_;
  modalRunning_ = true;
  modalResult_ = -1;
  ownerDisabled_ = false;
  OVWndRef owner = GetParent();
  HWND ownerHwnd = owner.GetHwnd();
  if (ownerHwnd != nullptr && ownerHwnd != ::GetDesktopWindow() && ::IsWindowEnabled(ownerHwnd)) {
    ::EnableWindow(ownerHwnd, FALSE);
    ownerDisabled_ = true;
  }
  RunModalMessageLoop(nullptr, OVWndRef(this), -1);
  modalRunning_ = wasRunning;
  return modalResult_;
}

void OVPopupWnd::EndModal(int result, bool post) {
  if (post) {
    ::PostMessageW(GetHwnd(), kEndModalMessage, static_cast<WPARAM>(result), 0);
    return;
  }
  modalResult_ = result;
  ReenableOwner();
  Destroy();
}

bool OVPopupWnd::RefreshCaption() {
  SetText(GetCaption().GetText());
  return true;
}

void OVPopupWnd::ReenableOwner() {
  if (!ownerDisabled_) return;
  ownerDisabled_ = false;
  HWND owner = GetParent().GetHwnd();
  if (owner != nullptr) ::EnableWindow(owner, TRUE);
}

void OVPopupWnd::Initialize() {
  OVControlsWnd::Initialize();
  SetApplicationIcon();
  SetFont(ovui::GetTextMeasurer()->GetDefaultFont(), false);
  switch (GetFrameType()) {
    case kFrameDialog:
      ModifyStyle(WS_BORDER | WS_THICKFRAME, 0, SWP_FRAMECHANGED);
      break;
    case kFrameFixed:
      ModifyStyle(WS_THICKFRAME, WS_BORDER, SWP_FRAMECHANGED);
      break;
    default:
      break;
  }
  // Padded: a form starts one gap unit inside every edge (GetFormRect), and the form
  // scopes add only what the form itself uses.
  SetMeasuredSize(CalcWindowSize(0, 0, true));
}

bool OVPopupWnd::IsLayoutAllowed() { return !creating_ && OVControlsWnd::IsLayoutAllowed(); }

bool OVPopupWnd::SetWindowPosRaw(const OVWndRef& insertAfter, int x, int y, int width, int height, UINT flags) {
  OVScopedFlag positioning(positioning_);
  return OVControlsWnd::SetWindowPosRaw(insertAfter, x, y, width, height, flags);
}

LRESULT OVPopupWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      ReenableOwner();
      SavePlacement();
      break;
    case WM_CLOSE: {
      // The owner is enabled before the window goes, so that Windows activates it and
      // not another program's window. A popup that stays open (its OnClose asked the
      // user, who said No) keeps its run modal: the owner is disabled again.
      bool disabledOwner = ownerDisabled_;
      ReenableOwner();
      SavePlacement();
      OVWndDestroyWatch watch(this);
      LRESULT result = OVControlsWnd::WindowProc(message, wParam, lParam);
      if (disabledOwner && !watch.IsDestroyed() && modalRunning_) {
        HWND owner = GetParent().GetHwnd();
        if (owner != nullptr && ::IsWindowEnabled(owner)) {
          ::EnableWindow(owner, FALSE);
          ownerDisabled_ = true;
        }
      }
      return result;
    }
    case kEndModalMessage:
      EndModal(static_cast<int>(wParam), false);
      return 1;
    case kBringToFrontMessage:
      ForceForegroundWindow(OVWndRef(this));
      return 1;
    default:
      break;
  }
  return OVControlsWnd::WindowProc(message, wParam, lParam);
}

bool OVPopupWnd::OnSetCursor(const OVWndRef& window, int hitTest, UINT mouseMessage) {
  int frame = GetFrameType();
  LPCWSTR cursor = nullptr;
  bool corner = hitTest == HTTOPLEFT || hitTest == HTTOPRIGHT || hitTest == HTBOTTOMLEFT || hitTest == HTBOTTOMRIGHT;
  if (frame == kFrameWidthSizable) {
    if (hitTest == HTTOP || hitTest == HTBOTTOM) cursor = IDC_ARROW;
    if (corner) cursor = IDC_SIZEWE;
  } else if (frame == kFrameHeightSizable) {
    if (hitTest == HTLEFT || hitTest == HTRIGHT) cursor = IDC_ARROW;
    if (corner) cursor = IDC_SIZENS;
  }
  if (cursor != nullptr) {
    ::SetCursor(::LoadCursorW(nullptr, cursor));
    return true;
  }
  return OVControlsWnd::OnSetCursor(window, hitTest, mouseMessage);
}

bool OVPopupWnd::WantsDialogKeys() { return true; }
int OVPopupWnd::GetFrameType() { return kFrameFixed; }
SIZE OVPopupWnd::GetMinimumSize() { return SIZE{-1, -1}; }
OVString OVPopupWnd::GetCaption() { return OVString(); }
OVString OVPopupWnd::GetSettingsName() { return OVString(); }
bool OVPopupWnd::RestoresSize() { return true; }
int OVPopupWnd::GetShowCommand() { return SW_SHOW; }

void OVPopupWnd::OnEnterKey() { ::PostMessageW(GetHwnd(), WM_COMMAND, IDOK, 0); }

void OVPopupWnd::OnEscapeKey() { ::PostMessageW(GetHwnd(), WM_CLOSE, 0, 0); }

bool OVPopupWnd::PreTranslateKey(MSG* message) {
  if (message != nullptr && message->message == WM_KEYDOWN && WantsDialogKeys()) {
    if (message->wParam == VK_RETURN && !FocusWantsKey(VK_RETURN)) {
      bool targetTakesAll =
          message->hwnd != nullptr &&
          (::SendMessageW(message->hwnd, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(message)) &
           DLGC_WANTMESSAGE) != 0;
      if (IsEnabled(false) && !targetTakesAll && !IsMenuOpen()) {
        OnEnterKey();
        return true;
      }
    } else if (message->wParam == VK_ESCAPE) {
      if (IsEnabled(false) && !IsMenuOpen() && !FocusWantsKey(VK_ESCAPE)) {
        OnEscapeKey();
        return true;
      }
    }
  }
  return OVControlsWnd::PreTranslateKey(message);
}

LRESULT OVPopupWnd::OnClose() {
  if (modalRunning_) {
    modalResult_ = -1;
    ReenableOwner();
  }
  Destroy();
  return 0;
}

bool OVPopupWnd::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  PaintSkinBackground(canvas, rect);
  PaintChildren(canvas, rect, OVPoint{cursorX, cursorY});
  return true;
}

LRESULT OVPopupWnd::OnGetMinMaxInfo(MINMAXINFO* info) {
  if (info != nullptr) {
    SIZE minimum = GetMinimumSize();
    if (minimum.cx != -1) info->ptMinTrackSize.x = minimum.cx;
    if (minimum.cy != -1) info->ptMinTrackSize.y = minimum.cy;
    // Not while the window is made and placed: its size is not the one to keep yet.
    if (!positioning_ && !creating_ && GetHwnd() != nullptr) {
      RECT now{};
      ::GetWindowRect(GetHwnd(), &now);
      if (GetFrameType() == kFrameWidthSizable) {
        info->ptMinTrackSize.y = info->ptMaxTrackSize.y = now.bottom - now.top;
      } else if (GetFrameType() == kFrameHeightSizable) {
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = now.right - now.left;
      }
    }
  }
  return OVControlsWnd::OnGetMinMaxInfo(info);
}
