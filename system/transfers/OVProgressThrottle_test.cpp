// The progress throttle: which values are worth reporting.

#include "system/transfers/OVProgressThrottle.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds the throttle fixed values and checks which ones it reports. The first test switches the
// interval off, so the step and the ends alone decide; the second adds a real wait to show the
// clock's part.
TEST(OVProgressThrottle, ReportsTheFirstValueStepsOfAtLeastTheStepAndTheEnds) {
  struct Step {
    double value;
    bool reported;
  };
  // 0.503 and 0.497 lie within 0.005 of the reported 0.5 and do not replace it, so 0.495 is still
  // measured against 0.5 and reports.
  const std::vector<Step> steps = {
      {0.0, true},   {0.001, false}, {0.004, false}, {0.005, true},  {0.006, false}, {1.0, true},
      {1.0, false},  {0.0, true},    {0.0, false},   {0.5, true},    {0.503, false}, {0.497, false},
      {0.495, true},
  };
  OVProgressThrottle throttle(0.0, 0.005);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(throttle.ShouldReport(steps[i].value), steps[i].reported);
  }
  EXPECT_EQ(throttle.GetCount(), static_cast<int>(steps.size())) << "every call counts";
  EXPECT_EQ(throttle.GetLastReported(), 0.495);
}

TEST(OVProgressThrottle, AnIntervalHoldsBackStepsButNotTheEnds) {
  OVProgressThrottle throttle(0.2, 0.005);
  EXPECT_TRUE(throttle.ShouldReport(0.1));
  EXPECT_FALSE(throttle.ShouldReport(0.5)) << "too soon";
  EXPECT_TRUE(throttle.ShouldReport(1.0)) << "the end is always told";
  // The report of 1.0 restarted the clock, and 250 ms is more than the interval of 200 ms.
  Sleep(250);
  EXPECT_TRUE(throttle.ShouldReport(0.5));
}

}  // namespace
