#pragma once
// OVPopupWnd: the framework's top-level window. It finds an owner (never an open popup
// menu), creates a window of class "Orvane Popup Class", restores the placement saved
// under its settings name in the "Properties" node or centres itself on its owner,
// keeps itself on a monitor, treats Enter and Escape as dialog keys, and runs modally
// over its owner, which stays disabled meanwhile. The placement is saved again when the
// window closes and when it is destroyed.
//
// Modal results: EndModal's value; -1 when creation failed, when the window was closed
// (WM_CLOSE) or destroyed by other means without an EndModal.
//
// Private messages: 0x889A (wParam = result) ends the modal run, so a worker thread
// ends a dialog by posting it (EndModal with post); 0x889F brings the popup to the
// front; 0x36B asks an owner of the same thread which window to centre on (a non-zero
// answer is that window's handle).
//
// Files: OVPopupWnd.cpp (creation, modal run, keys, frames), OVPopupPlacement.cpp
// (owner finding, centring, keeping on screen, saved placements).
//
// Threading: the thread that creates the popup owns it; only EndModal with post may be
// called from another thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/popups/OVControlsWnd.h"

class OVPopupWnd : public OVControlsWnd {
 public:
  static constexpr UINT kEndModalMessage = 0x889A;
  static constexpr UINT kBringToFrontMessage = 0x889F;
  static constexpr UINT kCentreOnMessage = 0x36B;
  // The Win32 class of every popup and dialog.
  static constexpr const wchar_t* kWindowClass = L"Orvane Popup Class";
  // An open window of this class is never an owner, and one of this process keeps Enter
  // and Escape.
  static constexpr const wchar_t* kMenuClass = L"Orvane Menu Class";
  // The settings node of saved placements.
  static constexpr const wchar_t* kPlacementNode = L"Properties";
  // The size of a window without a size of its own.
  static constexpr int kDefaultWidth = 320;
  static constexpr int kDefaultHeight = 180;
  // A restored window smaller than this (each way) is placed afresh.
  static constexpr int kMinimumRestoredSize = 16;

  // Frame types (GetFrameType); any other non-zero value is fully sizable.
  enum FrameType : int {
    kFrameFixed = 0,
    kFrameHeightSizable = 2,  // width fixed
    kFrameWidthSizable = 3,   // height fixed
    kFrameDialog = 4,         // no caption bar
  };

  // Tab and arrow-key navigation on; modal result -1.
  OVPopupWnd();
  ~OVPopupWnd() override;

  // ---- Creation and the modal run ----
  // Finds the owner (none with withoutOwner), creates the window (owner-less popups get
  // a minimise box and no WS_POPUP) and, with restorePlacement, places and shows it
  // (RestorePlacement). width and height are the outer size; 0 and 0 ask for the
  // preferred size. The creation result.
  bool CreatePopup(const OVWndRef& owner, int width, int height, bool withoutOwner, bool restorePlacement);
  // CreatePopup over owner, then RunModalLoop; -1 when creation failed.
  int DoModal(const OVWndRef& owner, int width, int height);
  // Disables the owner (when set, not the desktop and enabled) and pumps messages until
  // the window is gone; the modal result. -1 without a window. Runs nest.
  int RunModalLoop();
  // With post: only posts 0x889A with result to the window (any thread). Otherwise
  // stores result, enables the owner again when this popup disabled it, and destroys
  // the window, which ends the modal run.
  void EndModal(int result, bool post);
  // Size (the preferred size for 0 x 0; 320 x 180 for a non-positive one), saved
  // placement or centring, then shown with the show command and brought to the front.
  // True.
  bool RestorePlacement(int width, int height);
  // The window text from GetCaption. True.
  bool RefreshCaption();
  // Nothing for a minimised window. A window at least 16 x 16 whose centre lies on a
  // monitor stays; any other becomes width x height, centred on the owner and shown.
  void EnsureOnScreen(int width, int height);
  // Moves the window to the centre of its owner (kept on screen) and shows it.
  void CenterOnOwner();

  int GetModalResult() const { return modalResult_; }
  bool IsModalRunning() const { return modalRunning_; }
  bool IsCreatingPopup() const { return creating_; }

  // ---- Primary interface ----
  // The popup's setup inside WM_CREATE: the composite's, the program icon, the image
  // module's default font, the frame's border styles, the measured size of an empty
  // client area with the form margins (CalcWindowSize (0, 0, pad)).
  void Initialize() override;
  // False while the popup is being created and placed.
  bool IsLayoutAllowed() override;
  bool SetWindowPosRaw(const OVWndRef& insertAfter, int x, int y, int width, int height, UINT flags) override;
  // The placement saved on WM_CLOSE and WM_DESTROY (owner enabled again first; a modal
  // popup still open after WM_CLOSE disables it again), 0x889A and 0x889F; the rest goes
  // to the base.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The edges a fixed dimension cannot be dragged by show the arrow; the corners size
  // the other dimension only.
  bool OnSetCursor(const OVWndRef& window, int hitTest, UINT mouseMessage) override;

  // ---- Operations appended to the primary interface ----
  virtual bool WantsDialogKeys();       // true: Enter and Escape are dialog keys
  virtual int GetFrameType();           // kFrameFixed
  virtual SIZE GetMinimumSize();        // (-1, -1): -1 leaves a coordinate alone
  virtual OVString GetCaption();        // empty
  // The name of the saved placement in "Properties"; empty: never saved.
  virtual OVString GetSettingsName();   // empty
  // A saved placement restores the size too (sizable frames only).
  virtual bool RestoresSize();          // true
  virtual int GetShowCommand();         // SW_SHOW
  // Posts WM_COMMAND IDOK (lParam 0) to the window.
  virtual void OnEnterKey();
  // Posts WM_CLOSE to the window.
  virtual void OnEscapeKey();

  // ---- Event operations ----
  // Enter and Escape as dialog keys (WantsDialogKeys): not while a popup menu of this
  // process is open, the popup is disabled or the focused window wants the key; Enter
  // also not when the message's window asks for every message (DLGC_WANTMESSAGE). The
  // rest goes to the composite.
  bool PreTranslateKey(MSG* message) override;
  // In a modal run the result becomes -1 and the owner is enabled again; the window is
  // destroyed in every case.
  LRESULT OnClose() override;
  // The skin's dialog background, then the children. True.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // The minimum tracking size; a fixed height (frame 3) or width (frame 2) unless the
  // window is being created, placed or positioned.
  LRESULT OnGetMinMaxInfo(MINMAXINFO* info) override;

 private:
  // Enables the owner when this popup disabled it.
  void ReenableOwner();
  // Saves GetWindowPlacement under the settings name (not for a minimised window).
  void SavePlacement();
  // Reads the saved placement; false when there is none of 44 bytes, or when its
  // normal rectangle is smaller than 16 x 16 or its centre lies on no monitor (Windows
  // would pull such a window onto a screen at a place nobody chose).
  bool ReadPlacement(WINDOWPLACEMENT* placement);

  int modalResult_ = -1;
  bool modalRunning_ = false;
  bool ownerDisabled_ = false;
  bool creating_ = false;
  bool positioning_ = false;
};

// The owner a new popup should get. Unless mainThreadMode, a candidate of another
// thread is dropped. Without one: the active window of this thread (of the main thread
// in mainThreadMode), else the first visible top-level window of this process (and
// thread, unless mainThreadMode). From there up to the top-level window, then its last
// active popup unless that is an open popup menu. The desktop when nothing was found
// and fallBackToDesktop; else empty.
OVWndRef FindOwnerWindow(const OVWndRef& candidate, bool fallBackToDesktop, bool mainThreadMode);
// A width x height rectangle centred on preferred (else on owner; a window of threadId
// may name another with 0x36B; an empty window rectangle means the primary monitor),
// kept on screen.
RECT CenterRectOnOwner(int width, int height, DWORD threadId, const OVWndRef& owner, const OVWndRef& preferred);
// A rectangle whose centre lies on a monitor is shifted (size kept) into the union of
// the monitors, its top and left edges winning; any other is centred on the primary
// monitor.
RECT KeepRectOnScreen(const RECT& rect);
