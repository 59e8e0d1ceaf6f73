#pragma once
// OVControlWnd: the base of every windowless control (buttons, static texts, edit
// fields, lists, the control container). A windowless control has no HWND: it lives in
// the child list of a parent composite, keeps its own rectangle in the parent's client
// coordinates, is painted by the parent's PaintChildren into the host's device context
// and gets its input, focus, capture and timers through the parent. It is itself a
// composite, so it may hold windowless children and windows with an HWND.
//
// Invalidation climbs: a control hands the dirty part of itself, moved into its
// parent's coordinates, to the parent's Invalidate, until a window with an HWND
// invalidates its own area. Operations that go through the parent (capture, focus,
// timers, cross-fades, invalidation) quietly do nothing, or answer false, without a
// parent composite.
//
// Visibility: Show changes the control's own flag; native windows inside it follow
// (they are hidden with it and come back with it), through every windowless level.
//
// Hover tip: at each mouse move the control's tip at the point (GetTipTextAt) goes to
// its OVControlTip, which shows a tooltip window after the tip's delay while the cursor
// rests; the tooltip goes when the mouse leaves the control or the control dies.
//
// Ownership: the control owns its font when told so (SetFontObject) and its hover tip
// (text and tooltip window). The owning composite destroys and deletes the control (Destroy does not take it
// out of the parent's child list).
//
// Threading: the UI thread; the creating thread is recorded for IsCurrentThread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/tooltips/OVControlTip.h"
#include "ui/framework/windows/OVEventWnd.h"

class OVControlWnd : public OVEventWnd {
 public:
  OVControlWnd() = default;
  // Deletes the hover tip's tooltip and destroys an owned font; the destroy listeners
  // hear of the control afterwards.
  ~OVControlWnd() override;

  const char* GetClassName() const override;
  // "OVControlWnd", then the composite's test.
  bool IsKindOf(const char* className) const override;

  // ---- The primary interface, answered from the control's own fields ----
  // States 1 and 2.
  bool IsWindow() override;
  DWORD GetThreadId() override { return threadId_; }  // 0 before creation
  DWORD GetProcessId() override;
  // In state 2: state 3 while the teardown (KillAllTimers, destroying the owned
  // children) runs, then 4. Nothing in any other state. True.
  bool Destroy() override;
  // A change is stored and repaints the whole control. True.
  bool Enable(bool enable) override;
  // With parents, also false as soon as an ancestor up to the top-level window is disabled
  // (the top-level window's owner does not count).
  bool IsEnabled(bool withParents) override;
  // SW_SHOW and SW_SHOWNOACTIVATE show, SW_HIDE hides, other commands keep the state.
  // A change lets the native windows inside follow and repaints. True.
  bool Show(int showCommand) override;
  // With parents, also false as soon as an ancestor up to the top-level window is hidden
  // (the top-level window's owner does not count).
  bool IsVisible(bool withParents) override;
  // A new rectangle is stored and laid out (an unchanged one only with
  // lay-out-after-positioning); SWP_SHOWWINDOW and SWP_HIDEWINDOW show and hide.
  // Z-order and other flags are ignored. True.
  bool SetWindowPos(const RECT& rect, UINT flags, const OVWndRef& insertAfter) override;
  DWORD GetStyle() override { return style_; }
  // Stores (style & ~remove) | add; true.
  bool ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) override;
  // The rectangle moved by the parent's screen origin.
  RECT GetWindowRect() override;
  RECT GetClientRect() override;    // (0, 0, width, height)
  RECT GetRectInParent() override;  // the stored rectangle
  // Passes the dirty part (rect, or the whole control; AdjustInvalidRect may change
  // it) to the parent in its coordinates. Nothing for a control that is not a window,
  // hidden, empty or without a parent. allChildren is not passed on.
  void Invalidate(bool updateNow, const RECT* rect, bool allChildren) override;
  int GetDlgCtrlID() override { return controlId_; }
  void SetDlgCtrlID(int id) override { controlId_ = id; }
  // The parent composite's capture child is this control.
  bool HasCapture() override;
  void SetCapture() override;
  // Only when this control holds the capture.
  void ReleaseCapture() override;
  void SetFocus() override;
  // The parent's focus child (not deep) is this control; deep is not asked.
  bool HasFocus(bool deep) override;
  // Through the parent's host timers; false without a parent composite.
  bool SetTimer(UINT_PTR id, UINT milliseconds) override;
  bool KillTimer(UINT_PTR id) override;
  // A tab stop that is a window, enabled and visible (itself) with a non-empty
  // rectangle.
  bool CanTakeFocus() override;
  // Asks the parent to fade rect (the whole control when null or empty), in the
  // parent's coordinates; false without a parent.
  bool StartCrossFade(int milliseconds, const RECT* rect) override;
  void EndCrossFades() override;

  // ---- Operations appended to the primary interface ----
  // Destroys an earlier incarnation, then lives inside parent: state 1 while
  // Initialize runs, then 2. The caller adds the control to the parent's child list.
  // Always true.
  virtual bool Create(const OVWndRef& parent);
  // May change the rectangle (client coordinates) Invalidate is about to pass on;
  // unchanged here.
  virtual void AdjustInvalidRect(RECT& rect);
  // Fills the holder with the control's font (null when it has none), not owned.
  virtual void GetFont(OVOwnedRef<OVFont>& font);
  // A new font made from the default one at these percentages (bold captions: 100,
  // 175; small labels: 90, 100), owned, without a repaint.
  virtual void SetFont(int sizePercent, int weightPercent, int flags);
  // Destroys an owned old font, then holds font (owned or not); repaints when asked.
  virtual void SetFontObject(OVFont* font, bool redraw, bool owned);
  // Whether a double click reaches the control as one; a control answering false (a
  // scroll bar whose fast clicks keep repeating) receives a second button-down
  // instead. True here.
  virtual bool AcceptsDoubleClick();
  // The hover-tip text at a point (client coordinates): the tip text wherever it is.
  virtual OVString GetTipTextAt(int x, int y);

  // ---- Event operations ----
  // Paints the control's windowless children. True.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // Enter detection and tip scheduling, then the hover tip takes the text at the point
  // and shows itself for the control (after its delay; an empty text hides it).
  void TrackMouse(int x, int y) override;
  // The hover tip's window goes and its text empties.
  void OnMouseLeave() override;

  // ---- Fields ----
  bool GetTabStop() const { return tabStop_; }
  void SetTabStop(bool tabStop) { tabStop_ = tabStop; }
  const OVString& GetTipText() const { return tipText_; }
  void SetTipText(const OVString& text) { tipText_ = text; }
  // The text the hover tip shows now (the last TrackMouse's); empty while the mouse is
  // outside the control.
  const OVString& GetShownTipText() const { return hoverTip_.GetText(); }
  // The hover tip: its delay and position may be set; its tooltip is null while the
  // mouse is outside the control.
  OVControlTip& GetHoverTip() { return hoverTip_; }

 private:
  // Shows or hides the native windows below this control after its visibility changed.
  void UpdateNativeDescendants();
  // The parent as a composite (a framework window, never a foreign window's wrapper),
  // or null.
  OVCompositeWnd* GetParentComposite();

  OVFont* font_ = nullptr;
  bool ownsFont_ = false;
  RECT rect_{0, 0, 0, 0};
  int controlId_ = 0;
  bool enabled_ = true;
  bool visible_ = true;
  DWORD style_ = WS_CHILD | WS_VISIBLE;
  bool tabStop_ = false;
  OVString tipText_;
  OVControlTip hoverTip_;
  DWORD threadId_ = 0;
};

namespace ovui {

// The control behind a reference known to hold a windowless control (a factory's buttons,
// static texts, fields and lists), or null for an empty reference.
inline OVControlWnd* ControlOf(const OVWndRef& reference) { return static_cast<OVControlWnd*>(reference.Get()); }

}  // namespace ovui
