#pragma once
// OVButtonBase: what makes a windowless control behave as a button. It keeps the
// caption, the four visual states (0 normal, 1 hot, 2 pressed, 3 disabled) with a short
// cross-fade into each (150 ms, 250 ms back to normal), the press with mouse capture,
// activation by Space and Enter, optional auto-repeat while the mouse button is held
// (timer 5006), and the click: WM_COMMAND posted to the parent with the control id, then
// event 70. The push button, check box, spin button, static text and radio button derive
// from it and add their picture and size.
//
// Captions are drawn literally: "&&" shows as one "&", a single "&" shows as it is, and
// nothing is underlined.
//
// Events (OVEventWnd::FireEvent): 70 clicked, 71 auto-repeat tick (push button), 72 tip
// requested (tip-on-click mode).
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVButtonBase : public OVControlWnd {
 public:
  static constexpr UINT_PTR kTimerAutoRepeat = 5006;
  static constexpr int kEventClicked = 70;
  static constexpr int kEventAutoRepeat = 71;
  static constexpr int kEventTipRequest = 72;
  // Visual states.
  static constexpr int kStateNormal = 0;
  static constexpr int kStateHot = 1;
  static constexpr int kStatePressed = 2;
  static constexpr int kStateDisabled = 3;
  // Cross-fade lengths into a state and back to normal.
  static constexpr int kFadeInMs = 150;
  static constexpr int kFadeOutMs = 250;

  OVButtonBase() = default;
  ~OVButtonBase() override;

  const char* GetClassName() const override;
  // "OVButtonBase", then the windowless control's test.
  bool IsKindOf(const char* className) const override;

  // The caption (never any window text).
  OVString GetText() override;
  // A caption that differs (case-sensitive) is stored and repainted.
  void SetText(const wchar_t* text) override;
  // Space and Enter while interactive.
  bool WantsKey(int virtualKey) override;
  // The windowless control's test, and interactive.
  bool CanTakeFocus() override;
  // In tip-on-click mode the control itself where it is hit, else the base's answer.
  OVTipId GetTipIdAt(int x, int y) override;
  // In tip-on-click mode, for the control itself: event 72 and true.
  bool ShowTip(OVTipId id) override;

  // ---- Operation appended to the windowless control's ----
  // A tab stop with the caption, the id (unless -1) and the default font, created in
  // parent (the caller adds it to the parent's children). The creation's answer.
  virtual bool Create(const OVWndRef& parent, const OVString& text, int id);
  using OVControlWnd::Create;

  // ---- New operations ----
  // The hand cursor over the control's hit area; false here.
  virtual bool ShowsHandCursor();
  // The control reacts to hover, focus, mouse and keys only while true; true here.
  virtual bool IsInteractive();
  // The click: in tip-on-click mode the hover tip at once, else WM_COMMAND to the
  // parent and event 70.
  virtual void OnClicked();
  virtual void OnPressed();
  virtual void OnReleased();
  // One auto-repeat tick; nothing here.
  virtual void OnAutoRepeat();
  // The caption colour of section for the current visual state (state is not used):
  // the skin values "TextColor", then "OverTextColor", "PressedTextColor" or
  // "DisabledTextColor" for states 1-3. Without a skin value, the system's button text
  // colour (the grey text colour when disabled).
  virtual COLORREF GetTextColor(int state, const wchar_t* section);

  // ---- Event operations ----
  // Timer 5006 runs one auto-repeat step; others go to the base.
  LRESULT OnTimer(UINT_PTR id) override;
  // Disabled 3; pressed (or forced) 2; forced hot, focused or under the point 1; else 0
  // (the last three only while interactive). A change fades over the whole control.
  void UpdateVisualState(int x, int y) override;
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  // The mouse was taken from the host during a press (a modal run, another window): the
  // press ends without a click and the repeats stop.
  LRESULT OnCaptureChanged(const OVWndRef& getsCapture) override;
  // Enter clicks; Space clicks unless the process record's value lies in 0..9999.
  LRESULT OnKeyDown(int key, int repeat, int flags) override;
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override;
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;
  // IDC_HAND over the hit area when ShowsHandCursor, else IDC_ARROW.
  int GetCursorAt(int x, int y) override;

  // ---- Fields ----
  int GetVisualState() const { return visualState_; }
  bool IsPressed() const { return pressed_; }
  bool GetForcedPressed() const { return forcedPressed_; }
  bool GetForcedHot() const { return forcedHot_; }
  // Each stores the flag and repaints when it changed.
  void SetForcedPressed(bool on);
  void SetForcedHot(bool on);
  // Milliseconds to the first repeat and between repeats; <= 0 turns either off.
  void SetAutoRepeat(int delayMs, int intervalMs);
  int GetAutoRepeatDelay() const { return autoRepeatDelay_; }
  int GetAutoRepeatInterval() const { return autoRepeatInterval_; }
  int GetAutoRepeatCount() const { return autoRepeatCount_; }
  // A click shows the hover tip; handler (bound to event 72) supplies it.
  template <typename T>
  void EnableTipOnClick(T* target, void (T::*handler)()) {
    tipOnClick_ = true;
    BindCommand(target, kEventTipRequest, handler);
  }
  bool IsTipOnClick() const { return tipOnClick_; }

 protected:
  // Draws caption into rect (control font, vertically centred; centred horizontally on
  // one line, or left-aligned following its line breaks) in GetTextColor (section;
  // empty: "Frame::Button"),
  // "&&" drawn as "&"; the rectangle's alpha is set back to 255. Nothing without a skin
  // service or a picture.
  void DrawButtonText(OVCanvas* canvas, const RECT& rect, const OVString& caption, const wchar_t* section,
                      bool centred);
  // Image index of element over rect of target; below opacity 255 through a picture of
  // its own drawn at that opacity.
  static void DrawElementImage(OVPicture* target, OVSkinElement* element, const RECT& rect, int index,
                               int opacity);
  // WM_COMMAND (control id, 0) posted to the parent, then event 70.
  void NotifyClicked();
  // Shows the control's new look: a cross-fade from the present one, or a plain repaint
  // when the host cannot fade.
  void FadeRepaint(int milliseconds);

 private:
  OVString text_;
  int visualState_ = kStateNormal;
  bool pressed_ = false;
  bool forcedPressed_ = false;
  bool forcedHot_ = false;
  int autoRepeatDelay_ = -1;
  int autoRepeatInterval_ = -1;
  int autoRepeatCount_ = 0;
  bool tipOnClick_ = false;
};

namespace ovui {

// A caption as it is drawn: every "&&" becomes "&".
OVString LiteralCaption(const OVString& caption);

}  // namespace ovui
