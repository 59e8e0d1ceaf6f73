#pragma once
// OVControlTip: the hover tip of a windowless control. The control hands it the tip
// text at the cursor on every mouse move and asks it to show itself; the tooltip
// window (OVTooltipWnd) is made when the mouse first rests over the control with a
// text, and deleted when the mouse leaves the control or the control goes.
//
// Only a changed text reaches a live tooltip: re-rendering a shown tip at each mouse
// move would redraw its picture and restart its hide time, so a tip over a control
// with one text would never time out.
//
// Ownership: owns its tooltip. Threading: the control's (UI) thread.

#include "core/OVString.h"

class OVTooltipWnd;
class OVWnd;

class OVControlTip {
 public:
  OVControlTip() = default;
  // Deletes the tooltip.
  ~OVControlTip();
  OVControlTip(const OVControlTip&) = delete;
  OVControlTip& operator=(const OVControlTip&) = delete;

  // Stores a changed text; a live tooltip then takes it (and the position) and updates
  // at once: an empty text hides it. An unchanged text changes nothing.
  void SetText(const OVString& text);
  // Makes the tooltip for owner when there is none and the text is not empty, then
  // tracks the cursor with it. Nothing for a null owner.
  void Show(OVWnd* owner);
  // Deletes the tooltip (its window goes with it); the text stays.
  void DestroyTip();

  // The show delay of a tooltip made from now on (750 ms).
  void SetDelay(int milliseconds) { delay_ = milliseconds; }
  // A fixed screen position of the tip ((-1, -1): next to the cursor).
  void SetPosition(int x, int y) {
    positionX_ = x;
    positionY_ = y;
  }
  const OVString& GetText() const { return text_; }
  // The tooltip, null until first shown and after DestroyTip.
  OVTooltipWnd* GetTooltip() const { return tooltip_; }

 private:
  OVString text_;
  OVTooltipWnd* tooltip_ = nullptr;
  int delay_ = 750;
  int positionX_ = -1;
  int positionY_ = -1;
};
