#pragma once
// OVSlider: a windowless horizontal or vertical slider over an OVSliderTrack, drawn from
// the skin section "Slider" ("HorizontalBackground", "HorizontalFront",
// "HorizontalHandle", or the vertical ones). The mouse drags the handle (a press beside it
// makes it jump there), the arrow keys and the wheel step the value by 1, Escape cancels
// a drag. Events: 50 value changed (while it changes), 51 adjustment finished (a drag
// released, AdjustBy with finish).
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/controls/sliders/OVSliderTrack.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVSlider : public OVControlWnd {
 public:
  static constexpr int kEventValueChanged = 50;
  static constexpr int kEventAdjustFinished = 51;

  // horizontal: 1 horizontal, 0 vertical.
  explicit OVSlider(int horizontal);
  ~OVSlider() override;

  const char* GetClassName() const override;
  // "OVSlider", then the windowless control's test.
  bool IsKindOf(const char* className) const override;
  // The composite's, then the skin names of the orientation; a tab stop.
  void Initialize() override;
  // The background element's height across the axis; the length is free (-1).
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The arrow keys.
  bool WantsKey(int virtualKey) override;

  // ---- Operation appended ----
  // Invalidates; when the shown value differs from the last one told, remembers it and,
  // with fire, fires event 50. Nothing before the control exists.
  virtual void NotifyValue(bool fire);

  // ---- Event operations ----
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  void OnLayout(OVRect* layout) override;
  void TrackMouse(int x, int y) override;
  void OnMouseLeave() override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  LRESULT OnMouseWheel(int delta, int x, int y) override;
  LRESULT OnKeyDown(int key, int repeat, int flags) override;
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override;
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;

  void SetSkinNames(const OVString& backSection, const OVString& backElement, const OVString& frontSection,
                    const OVString& frontElement, const OVString& handleSection, const OVString& handleElement);
  // Repaints when the range changed.
  void SetRange(double minimum, double maximum);
  double GetMinimum() const { return track_.GetMinimum(); }
  double GetMaximum() const { return track_.GetMaximum(); }
  // The value shown: the pending one during an adjustment.
  double GetValue() const { return track_.GetValue(true, 1); }
  // A new committed value (and NotifyValue without the event). During a drag with
  // moveCursor, the pending value instead, and the mouse cursor follows the handle.
  void SetValue(double value, bool moveCursor);
  // Steps the pending value of an adjustment (started when none runs); with finish it is
  // committed, told and event 51 fires.
  void AdjustBy(double delta, bool finish);
  // Whether the handle follows the states (else it is not drawn); repaints on a change.
  void SetHandleStates(bool on);
  bool IsDragging() const { return track_.IsDragging(); }
  OVSliderTrack& GetTrack() { return track_; }
  bool HasKeyboardFocus() const { return keyboardFocus_; }

 private:
  int horizontal_;
  OVSliderTrack track_;
  double lastNotifiedValue_ = -1;
  bool keyboardFocus_ = false;
  bool handleStates_ = true;
};

// ---- A native trackbar showing a double value (the trackbar messages) ----
// Range 0..100, page size 100 / steps (at least 1), position value mapped from
// minimum..maximum (halves away from zero).
void SetTrackbarValue(const OVWndRef& trackbar, double value, double minimum, double maximum, int steps);
// The position mapped from the trackbar's range onto minimum..maximum.
double GetTrackbarValue(const OVWndRef& trackbar, double minimum, double maximum);
void SetTrackbarRange(const OVWndRef& trackbar, int low, int high, bool redraw);
void SetTrackbarPageSize(const OVWndRef& trackbar, int size);
int GetTrackbarPos(const OVWndRef& trackbar);
int GetTrackbarMin(const OVWndRef& trackbar);
int GetTrackbarMax(const OVWndRef& trackbar);
double MapTrackbarPosition(int position, int low, int high, double minimum, double maximum);
int MapToTrackbar(double value, double minimum, double maximum, int low, int high);
// value + delta clamped to low..high.
double ClampAdd(double value, double low, double high, double delta);
