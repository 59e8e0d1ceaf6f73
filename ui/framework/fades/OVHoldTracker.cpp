// OVHoldTracker: firing after a hold and at a repeat interval.

#include "ui/framework/fades/OVHoldTracker.h"

#include <algorithm>

// Update compares a running total of elapsed time with the moments of entry and last firing. Set
// leaves that state alone, so a hold in progress continues under the new values.
void OVHoldTracker::Set(const RECT& rect, float delay, float interval) {
  rect_ = rect;
  delay_ = delay;
  interval_ = interval;
}

bool OVHoldTracker::Update(float elapsed, int x, int y, bool forceOutside) {
  bool fired = false;
  bool inside = !forceOutside && x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
  if (inside != inside_) {
    inside_ = inside;
    if (inside) {
      enterTime_ = total_;
    } else if (count_ > 0) {
      enterTime_ = 0.0f;
      lastTime_ = 0.0f;
      count_ = 0;
      fired = true;
    }
  }
  if (inside_) {
    if (count_ == 0) {
      // Strictly more: entered at 40 with a delay of 100, it fires at 160, not at 140.
      if (total_ > enterTime_ + delay_) {
        count_ = 1;
        lastTime_ = total_;
        fired = true;
      }
    } else if (interval_ > 0.0f && total_ > lastTime_ + interval_) {
      ++count_;
      // Counts from the actual firing, so a late update shifts later repeats.
      lastTime_ = total_;
      fired = true;
    }
  }
  total_ += elapsed;
  return fired;
}

float OVHoldTracker::GetHeldFraction(float length) const {
  return std::clamp(GetHeldTime() / std::max(length, 1.0f), 0.0f, 1.0f);
}
