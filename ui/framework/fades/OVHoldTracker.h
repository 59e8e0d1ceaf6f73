#pragma once
// OVHoldTracker: tells when a point has been held inside a rectangle long enough to
// fire (after an initial delay), and fires again at a repeat interval while it stays,
// like a key's auto-repeat for the pointer. Time is whatever unit the caller passes to
// Update as the elapsed time (milliseconds, frames).
//
// Threading: the thread that updates it.

#include <windows.h>

class OVHoldTracker {
 public:
  // Empty rectangle, delay 0, interval -1 (no repeat).
  OVHoldTracker() = default;

  // The rectangle, the delay before the first firing and the repeat interval (0 or
  // less: fire once).
  void Set(const RECT& rect, float delay, float interval);

  // Takes the point at the current total time, then adds elapsed to it. True when it
  // fires: once the point has been inside for more than the delay, then each time more
  // than the interval passed since the last firing; also once when the point leaves
  // after having fired (the release). Left and top edges are inside, right and bottom
  // outside; forceOutside treats the point as outside.
  bool Update(float elapsed, int x, int y, bool forceOutside);

  bool IsInside() const { return inside_; }
  // Time since the point entered; 0 while outside.
  float GetHeldTime() const { return inside_ ? total_ - enterTime_ : 0.0f; }
  // GetHeldTime / max(length, 1), within 0..1.
  float GetHeldFraction(float length) const;
  int GetFireCount() const { return count_; }

 private:
  RECT rect_{0, 0, 0, 0};
  float delay_ = 0.0f;
  float interval_ = -1.0f;
  float total_ = 0.0f;
  bool inside_ = false;
  float enterTime_ = 0.0f;
  float lastTime_ = 0.0f;
  int count_ = 0;
};
