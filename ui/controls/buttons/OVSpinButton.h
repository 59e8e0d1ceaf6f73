#pragma once
// OVSpinButton: the up or down half of a spin control, the skin element "UpDown"/"Up" or
// "UpDown"/"Down" with one image per visual state, no caption. It repeats while held:
// a click after 300 ms, then every 80 ms, and one more at the release; a shorter press
// clicks once, at the release.
//
// Threading: the UI thread.

#include <windows.h>

#include "ui/controls/buttons/OVButtonBase.h"

class OVSpinButton : public OVButtonBase {
 public:
  static constexpr int kUp = 0;
  static constexpr int kDown = 1;
  static constexpr int kRepeatDelayMs = 300;
  static constexpr int kRepeatIntervalMs = 80;

  // direction: kUp or kDown (any other draws nothing).
  explicit OVSpinButton(int direction);
  ~OVSpinButton() override;

  const char* GetClassName() const override;
  // "OVSpinButton", then the button base's test.
  bool IsKindOf(const char* className) const override;

  // Each tick is a click.
  void OnAutoRepeat() override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

  int GetDirection() const { return direction_; }

 private:
  int direction_;
};
