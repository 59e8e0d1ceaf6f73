#pragma once
// OVProgressBar: a windowless bar that shows a position within a range: the skin element
// "ProgressBar"/"Back" over the whole control and "ProgressBar"/"Front" over the part up
// to the position. Nothing is drawn without a skin. It takes no input and no focus.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVProgressBar : public OVControlWnd {
 public:
  OVProgressBar();
  ~OVProgressBar() override;

  // The back over rect, the front over its left part: width x GetFraction, rounded half
  // away from zero (a position outside the range fills nothing or everything).
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  // The id unless -1, then created in parent. True.
  bool Create(const OVWndRef& parent, int id);
  using OVControlWnd::Create;

  // Stores both, pulls the position into them (at most maximum, then at least minimum)
  // and repaints.
  void SetRange(int minimum, int maximum);
  // A changed position is stored as it is (not clamped) and repainted.
  void SetPos(int position);
  int GetPos() const { return position_; }
  int GetMinimum() const { return minimum_; }
  int GetMaximum() const { return maximum_; }
  // (position - minimum) / (maximum - minimum); 0 for an empty or inverted range.
  double GetFraction() const;

 private:
  int minimum_ = 0;
  int maximum_ = 100;
  int position_ = 0;
  OVString frontSection_;
  OVString frontElement_;
  OVString backSection_;
  OVString backElement_;
};
