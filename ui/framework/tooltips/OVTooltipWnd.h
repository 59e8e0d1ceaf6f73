#pragma once
// OVTooltipWnd: the framework's hover tip. A small top-level window, drawn as one
// picture, that appears next to the cursor after a delay, shows lines of text and
// optionally an image, follows the content under the cursor and hides when the cursor
// leaves, after a time-out, or when told to. It asks its current tip source what to
// show (OVTipSource.h); the default source is a fixed text. A source may have the
// content fetched on a background thread (OVTooltipFetchThread).
//
// Lifecycle: hidden -> scheduled (timer 2, the tracking rectangle around the cursor)
// -> fetching (only when the source asks) -> shown (visible and topmost; timer 1 hides
// it after the hide time, timer 3 checks the cursor every 100 ms) -> hidden (timer 4:
// the window is destroyed a second later unless the tip comes back meanwhile).
//
// Windowless controls hold their tip through an OVControlTip (OVControlTip.h).
//
// Threading: the UI thread. The fetch thread builds the picture from the tooltip's text,
// image and tip key while the UI thread leaves them alone (the tip is hidden and no
// other fetch runs) and reports through its thread event.

#include <windows.h>

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "system/threads/OVThread.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/tooltips/OVTipSource.h"
#include "ui/framework/tooltips/OVTooltipLayout.h"
#include "ui/framework/windows/OVWndRef.h"

class OVTooltipWnd;

// The background fetch of a tip: FetchTip of the source, then the picture built, then
// reported to the UI thread, which shows it while the cursor is still in the tip area.
class OVTooltipFetchThread : public OVThread {
 public:
  // Starts at once at the lowest priority.
  explicit OVTooltipFetchThread(OVTooltipWnd* tooltip);
  // Stops the thread (waiting for it) and frees the picture.
  ~OVTooltipFetchThread() override;

  OVPicture* GetPicture() const { return picture_.Get(); }

 protected:
  bool Run() override;
  bool OnEvent(int code, int value) override;

 private:
  OVTooltipWnd* tooltip_;
  OVOwnedRef<OVPicture> picture_;
};

class OVTooltipWnd : public OVDrawWnd {
 public:
  static constexpr UINT_PTR kTimerHide = 1;
  static constexpr UINT_PTR kTimerShow = 2;
  static constexpr UINT_PTR kTimerCheck = 3;
  static constexpr UINT_PTR kTimerDestroy = 4;
  static constexpr UINT kCheckInterval = 100;
  static constexpr UINT kDestroyDelay = 1000;
  // Half the side of the square around the cursor in which a scheduled tip stays.
  static constexpr int kTrackingRadius = 60;

  OVTooltipWnd();
  // Stops and deletes a fetch thread, destroys the window.
  ~OVTooltipWnd() override;

  // The owner reference is set.
  bool IsValidWindow() override;
  // Timers 1 to 4, then the drawn window's.
  void KillAllTimers() override;
  // WM_MOUSEACTIVATE gives the focus to the owner and never activates the tip; with
  // forward mouse, mouse messages then go on to the owner.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // ---- Event operations ----
  // WM_MOUSEMOVE reaching the tip updates it when the cursor moved; then the base.
  bool PreTranslateKey(MSG* message) override;
  // 1 hides, 2 shows, 3 checks the cursor, 4 destroys the window; then the base.
  LRESULT OnTimer(UINT_PTR id) override;
  // The picture over rect; true.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  bool SetOwner(const OVWndRef& owner);
  const OVWndRef& GetOwner() const { return owner_; }
  // Makes the window on first need ("Orvane Tooltip Class", a tool window that is
  // never activated). False when it cannot be made.
  bool EnsureWindow();

  // Makes source current, then TrackCursor ().
  void TrackCursor(OVTipSource* source);
  // When the tip is shown or the cursor moved since last time: Update (false).
  void TrackCursor();
  // Makes source current; mouse moves track the cursor.
  void OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, OVTipSource* source);
  void OnMouseMessage(const MSG& message, OVTipSource* source);
  // The text goes into the default source, which becomes current.
  void OnMouseMessage(const MSG& message, const OVString& text);
  void OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, const OVString& text);

  // Follows the cursor: a shown tip stays while the cursor is near where it was
  // scheduled (shown again when the content changed or with force), hides when the
  // cursor left; a hidden one is scheduled.
  void Update(bool force);
  // Shows the tip of the content under the cursor now (or starts its fetch). False when
  // nothing is to be shown.
  bool ShowNow();
  // Computes the window rectangle and draws the tip into holder. False without text and
  // image, or when the cursor left the tip area.
  bool BuildPicture(OVOwnedRef<OVPicture>& holder);
  // Draws the tip for windowRect (see ovui::RenderTipPicture).
  bool RenderPicture(OVOwnedRef<OVPicture>& holder, const RECT& windowRect, const ovui::OVTipSize& size,
                     const RECT& margins, const OVString& text, OVPicture* image);
  // Shows picture (a copy) at the window rectangle when ok and the cursor is still in
  // the tip area; hides otherwise. True.
  bool ShowPicture(bool ok, OVPicture* picture);
  // Hides the tip; the window goes a second later.
  void Hide();
  // The owner lives, a source is set, the cursor is in the tracking rectangle and over
  // the owner's top-level window.
  bool IsCursorInTipArea();
  // Hide, and the last cursor forgotten.
  void Reset();
  // The text padding (6, 6).
  SIZE GetPadding() const { return SIZE{6, 6}; }

  void SetShowDelay(int milliseconds) { showDelay_ = milliseconds; }
  // Restarts timer 1 with milliseconds (killed for 0 or less).
  void SetHideTimer(int milliseconds);
  // Restarts timer 2 with milliseconds (killed for 0 or less).
  void SetShowTimer(int milliseconds);
  void KillHideTimer();
  void KillShowTimer();
  // The font field, else the measurer's default font.
  OVFont* GetTipFont();
  // The owner is a visible live window, the point lies in its window rectangle, and
  // the window there is the owner, inside it, or the tip window.
  bool IsPointOverOwner(const OVPoint& screenPoint);

  // ---- Settings (colours: 0xAABBGGRR, -1 the skin's) ----
  void SetColors(uint32_t background, uint32_t border, uint32_t text) {
    backgroundColor_ = background;
    borderColor_ = border;
    textColor_ = text;
  }
  void SetHideTime(int milliseconds) { hideTime_ = milliseconds; }
  void SetCompareKeys(bool compare) { compareKeys_ = compare; }
  void SetWidthLimit(int letters) { widthLimit_ = letters; }
  void SetForwardMouse(bool forward) { forwardMouse_ = forward; }
  void SetImageNoTallerThanText(bool value) { imageNoTallerThanText_ = value; }
  void SetImageAboveText(bool value) { imageAboveText_ = value; }
  void SetIgnoreFocus(bool value) { ignoreFocus_ = value; }
  void SetTipFont(OVFont* font) { font_ = font; }

  OVTooltipText& GetDefaultSource() { return defaultSource_; }
  OVTipSource* GetSource() const { return source_; }
  void SetSource(OVTipSource* source) { source_ = source; }
  const RECT& GetTrackingRect() const { return trackingRect_; }
  const RECT& GetTipRect() const { return windowRect_; }
  const OVTipKey& GetTipKey() const { return tipKey_; }
  OVPicture* GetPicture() const { return picture_.Get(); }
  bool IsFetching() const { return fetchThread_.Get() != nullptr; }

 private:
  friend class OVTooltipFetchThread;

  // Deletes a fetch thread (waiting for it to end).
  void DeleteFetchThread();
  // Timers 1 to 4, while the window exists.
  void KillWindowTimers();
  bool WindowExists();
  OVPoint CursorPos() const;

  OVWndRef owner_;
  uint32_t backgroundColor_ = 0xFFFFFFFF;
  uint32_t borderColor_ = 0xFFFFFFFF;
  uint32_t textColor_ = 0xFFFFFFFF;
  int hideTime_ = 30000;
  int showDelay_ = 750;
  bool compareKeys_ = false;
  int widthLimit_ = 80;
  bool forwardMouse_ = false;
  bool imageNoTallerThanText_ = true;
  bool imageAboveText_ = false;
  bool ignoreFocus_ = false;
  OVOwnedRef<OVPicture> picture_;
  OVPoint lastCursor_{0, 0};
  RECT trackingRect_{0, 0, 0, 0};
  OVFont* font_ = nullptr;
  OVTipKey tipKey_;
  OVTooltipText defaultSource_;
  OVTipSource* source_ = &defaultSource_;
  OVString text_;
  OVOwnedRef<OVPicture> image_;
  RECT windowRect_{0, 0, 0, 0};
  OVOwnedPtr<OVTooltipFetchThread> fetchThread_;
  DWORD uiThread_;  // the thread that made the tooltip and owns its state
};

namespace ovui {

// What the tooltips ask of the desktop; tests put a scripted one in its place.
class OVTooltipDesktop {
 public:
  virtual OVPoint GetCursorPos();
  // IsMouseOverWindow for owner at point (ignore foreground off).
  virtual bool IsMouseOverOwner(const OVWndRef& owner, const OVPoint& point, bool ignoreFocus);

 protected:
  ~OVTooltipDesktop() = default;
};

// The desktop the tooltips use; null puts the real one back.
void SetTooltipDesktop(OVTooltipDesktop* desktop);

}  // namespace ovui
