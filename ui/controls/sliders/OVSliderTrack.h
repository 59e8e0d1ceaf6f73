#pragma once
// OVSliderTrack: the value and geometry of a slider, apart from any window: a double value
// in a double range, the pending value of a drag or keyboard adjustment, the track
// between the skin's dead spaces, the rectangles of background, front and handle, the
// handle's hit test and image by state, and their drawing from three skin elements.
// OVSlider embeds one; any control could.
//
// Threading: the thread that owns the control.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

// The three rectangles of a slider (the control's client coordinates).
struct OVSliderLayout {
  RECT background{0, 0, 0, 0};
  RECT front{0, 0, 0, 0};
  RECT handle{0, 0, 0, 0};
};

class OVSliderTrack {
 public:
  OVSliderTrack() = default;

  // False when both are unchanged; a range with minimum >= maximum becomes 0..0.
  bool SetRange(double minimum, double maximum);
  double GetMinimum() const { return minimum_; }
  double GetMaximum() const { return maximum_; }
  // maximum - minimum, never negative.
  double GetRangeSize() const;
  // The pending value while adjusting (when asked), else the committed one; with an
  // exponent other than 1 mapped as minimum + range x fraction^exponent.
  double GetValue(bool pending, double exponent) const;
  // The inverse mapping of GetValue, clamped to the range, into the pending or committed
  // value.
  void SetValue(double value, bool pending, double exponent);
  // minimum + range x fraction, clamped; true when the stored value changed.
  bool SetFraction(double fraction, bool pending);
  // The stored value as a fraction of the range in 0..1; 0 for an empty range.
  double GetFraction(bool pending) const;
  double FractionOf(double value) const;
  // Adds delta to the stored value, clamped; true when it changed.
  bool Step(double delta, bool pending);
  // Starts (or stops) an adjustment; reset copies the committed value into the pending
  // one and forgets the grab offset.
  void SetAdjusting(bool on, bool reset);
  // Ends an adjustment, committing the pending value when asked.
  void FinishAdjust(bool commit);
  bool IsDragging() const { return dragging_; }

  // The skin names; the dead spaces are the values "LeftDeadSpace" and "RightDeadSpace"
  // of section backSection + "::" + backElement (default 0).
  void SetSkin(const OVString& backSection, const OVString& backElement, const OVString& frontSection,
               const OVString& frontElement, const OVString& handleSection, const OVString& handleElement);
  // The control rectangle; the track is it without the dead spaces at left and right.
  void SetRect(const RECT& rect);
  RECT GetTrackRect() const { return trackRect_; }
  // The handle's size: the overrides when set, else the element's.
  SIZE GetHandleSize() const;
  void SetHandleSizeOverride(int width, int height);
  void SetHandleFitsAcross(bool fits) { handleFitsAcross_ = fits; }
  void SetVertical(bool vertical) { vertical_ = vertical; }
  bool IsVertical() const { return vertical_; }
  // The background element's natural height, -1 without one.
  int GetBackgroundHeight() const;
  // Background, front (filled up to the handle's centre) and handle.
  OVSliderLayout GetLayout() const;
  // Whether (x, y) hits the handle image (index -1: the current one) drawn over rect:
  // alpha at least 51 there.
  bool HitTestHandle(const RECT& rect, int x, int y, int image) const;
  // Picks the handle image for the state: two images (normal, disabled) or four
  // (normal, hot, pressed, disabled); any other count shows image 0.
  void SetHandleState(bool disabled, bool active, int x, int y, bool keyboardFocus);
  void SetHandleImage(int index) { handleImage_ = index; }
  int GetHandleImage() const { return handleImage_; }
  // A drag: the grab offset keeps a press on the handle where it took it, a press beside
  // it makes the handle centre jump there.
  void BeginDrag(int x, int y);
  // The value under the point (pending or committed); true when it changed.
  bool DragTo(int x, int y, bool pending);
  // Ends a drag at the point and commits the value.
  void EndDrag(int x, int y);
  // Draws the three elements, moved by (dx, dy), at alpha.
  void Draw(OVCanvas* canvas, int dx, int dy, int alpha) const;
  // Fractions of the width the background is cut to at its start and end (-1: off).
  void SetFractions(double start, double end);

 private:
  // Clamps to the range and stores into the pending or committed value; whether it
  // changed.
  bool Store(double value, bool pending);
  // The handle size with the cross size limited to the track when asked.
  SIZE LayoutHandleSize() const;

  bool vertical_ = false;
  double minimum_ = 0;
  double maximum_ = 100;
  double startFraction_ = -1;
  double endFraction_ = -1;
  double value_ = 0;
  int leftDeadSpace_ = 0;
  int rightDeadSpace_ = 0;
  double pendingValue_ = 0;
  bool dragging_ = false;
  int grabOffset_ = 0;
  RECT trackRect_{0, 0, 0, 0};
  RECT fullRect_{0, 0, 0, 0};
  OVString backSection_;
  OVString backElement_;
  OVString frontSection_;
  OVString frontElement_;
  OVString handleSection_;
  OVString handleElement_;
  int handleImage_ = 0;
  int handleWidth_ = 0;
  int handleHeight_ = 0;
  bool handleFitsAcross_ = true;
};
