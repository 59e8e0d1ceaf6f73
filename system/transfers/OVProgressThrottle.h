#pragma once
// OVProgressThrottle: decides whether a progress value is worth reporting, so that a
// transfer tells its listener of a change of at least the step and at most once per
// interval, however small its reads are. The file loader uses 0.5 s and 0.005 (0.5 %).
//
// Threading: belongs to the thread that reports.

#include "system/diagnostics/OVStopwatch.h"

class OVProgressThrottle {
 public:
  explicit OVProgressThrottle(double intervalSeconds = 0.5, double step = 0.005);

  // The first call reports; exactly 0 or 1 reports when it differs from the last value
  // reported; any other value reports when it differs from the last one reported by at
  // least the step and (with an interval above 0) more than the interval has passed
  // since then. A report keeps the value and restarts the clock. Every call counts.
  bool ShouldReport(double value);
  int GetCount() const { return count_; }
  double GetLastReported() const { return lastReported_; }
  double GetElapsedSeconds();

 private:
  int count_ = 0;
  double lastReported_ = -1.0;
  double intervalSeconds_;
  double step_;
  OVStopwatch stopwatch_;
};
