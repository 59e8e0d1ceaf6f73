/*
 * Checks the choice between the clocks with fixed numbers, and live readings only by sign and
 * order, since real durations depend on the machine's load.
 */
#include "system/diagnostics/OVStopwatch.h"

#include <gtest/gtest.h>

namespace {

TEST(OVStopwatch, ChooseElapsedMs_TickCountWinsOnlyBeyondOneSecondOfDisagreement) {
  struct Case {
    double counterMs;
    double tickMs;
    double expected;
  } cases[] = {
      {0.0, 1000.5, 1000.5},    // a failing counter reads 0
      {0.0, 1000.0, 0.0},       // exactly 1000 ms apart: the counter wins
      {2500.0, 1499.0, 1499.0}, {500.0, 516.0, 500.0},
      {-3.0, -2.0, 0.0},        // never negative
  };
  // 2500 and 1499 are 1001 apart, so the ticks win; 500 and 516 are 16 apart, so the counter
  // stays. For -3 and -2 the counter's -3 is chosen and then raised to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tickMs);
    EXPECT_DOUBLE_EQ(OVStopwatch::ChooseElapsedMs(c.counterMs, c.tickMs), c.expected);
  }
}

TEST(OVStopwatch, Readings_GrowWithoutRestartAndStartOverWithIt) {
  OVStopwatch watch;
  double first = watch.GetElapsedMs(false);
  Sleep(5);
  double second = watch.GetElapsedMs(false);
  EXPECT_GE(first, 0.0);
  EXPECT_GE(second, first);
  double total = watch.GetElapsedMs(true);
  double sinceRestart = watch.GetElapsedMs(false);
  EXPECT_GE(total, second);
  EXPECT_GE(sinceRestart, 0.0);
  EXPECT_GE(watch.GetElapsedCounts(false), 0);
}

TEST(OVTickStopwatch, Readings_AreNeverNegativeAndGrow) {
  OVTickStopwatch watch;
  double first = watch.GetElapsedMs(false);
  double second = watch.GetElapsedMs(true);
  EXPECT_GE(first, 0.0);
  // Ticks advance in steps of several milliseconds, so two quick readings may be equal.
  EXPECT_GE(second, first);
  EXPECT_GE(watch.GetElapsedMs(false), 0.0);
}

}  // namespace
