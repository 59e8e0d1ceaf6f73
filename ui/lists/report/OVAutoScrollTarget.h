#pragma once
// OVAutoScrollTarget: what the middle-button autoscroll window scrolls: one operation,
// called every timer tick with the pixels to scroll along each axis. The report control
// is one (it moves its scroll bars, which scroll the list).
//
// Threading: the UI thread.

class OVAutoScrollTarget {
 public:
  virtual void ScrollBy(int dx, int dy) = 0;

 protected:
  ~OVAutoScrollTarget() = default;
};
