// The progress throttle.

#include "system/transfers/OVProgressThrottle.h"

#include <cmath>

// Passes a progress value on when it is the first, a newly reached end, or far enough and late
// enough after the last one passed. Held-back values leave the reference and the clock alone, so
// small steps add up.
OVProgressThrottle::OVProgressThrottle(double intervalSeconds, double step)
    : intervalSeconds_(intervalSeconds), step_(step) {}

double OVProgressThrottle::GetElapsedSeconds() { return stopwatch_.GetElapsedMs(false) / 1000.0; }

bool OVProgressThrottle::ShouldReport(double value) {
  const bool first = count_ == 0;
  ++count_;
  bool report;
  if (first) {
    report = true;
  } else if (value == 0.0 || value == 1.0) {
    report = value != lastReported_;
  } else {
    // An interval of 0 skips the clock, so calls in quick succession can each report.
    report = std::fabs(value - lastReported_) >= step_ &&
             (intervalSeconds_ == 0.0 || GetElapsedSeconds() > intervalSeconds_);
  }
  if (report) {
    lastReported_ = value;
    stopwatch_.Restart();
  }
  return report;
}
