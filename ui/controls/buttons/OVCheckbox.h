#pragma once
// OVCheckbox: the skinned check box. Its box is the skin element "Frame"/"CheckBox" with
// eight images (unchecked and checked for each visual state); the caption follows 4 px
// to the right, left-aligned, in "Frame::Checkbox" colours. The indeterminate state
// shows the checked image at half opacity over the unchecked one. Only the painted
// area hits; a click toggles (an indeterminate box becomes checked) and then notifies as
// every button does.
//
// Threading: the UI thread.

#include <windows.h>

#include "ui/controls/buttons/OVButtonBase.h"

class OVCheckbox : public OVButtonBase {
 public:
  static constexpr int kUnchecked = 0;
  static constexpr int kChecked = 1;
  static constexpr int kIndeterminate = 2;

  OVCheckbox() = default;
  ~OVCheckbox() override;

  const char* GetClassName() const override;
  // "OVCheckbox", then the button base's test.
  bool IsKindOf(const char* className) const override;
  // "Orvane Checkbox Class": what the layout measures a check box as.
  OVString GetWin32ClassName() override;
  // The box (the element's size, 16 x 16 without one) + 4 + the caption measured within
  // the offered width; the height the taller of both + 4.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The base test and the area of the last paint.
  bool HitTest(int x, int y, bool visibleAndEnabledOnly) override;

  // Unchecked and indeterminate become checked, checked becomes unchecked; then the
  // click notification.
  void OnClicked() override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  // Stores a changed state (0, 1, 2) and repaints.
  void SetCheck(int state);
  int GetCheck() const { return checkState_; }
  // The rectangle of the last paint (client coordinates); empty before the first.
  RECT GetHitRect() const { return hitRect_; }

 private:
  int checkState_ = kUnchecked;
  RECT hitRect_{0, 0, 0, 0};
};
