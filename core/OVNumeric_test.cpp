#include "core/OVNumeric.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

namespace {

TEST(OVNumericRoundToInt, HalvesRoundAwayFromZero) {
  struct Case {
    double x;
    int expected;
  };
  const Case cases[] = {{2.5, 3}, {-2.5, -3}, {0.49, 0}, {-0.49, 0}, {0, 0}, {1.4999, 1}, {-7.6, -8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(RoundToInt(c.x), c.expected);
  }
  EXPECT_EQ(LerpRound(0, 10, 0.25), 3);  // 2.5 rounds up
  EXPECT_EQ(LerpRound(10, 0, 0.25), 8);  // 7.5 rounds up
  EXPECT_DOUBLE_EQ(Lerp(2, 4, 0.5), 3.0);
  EXPECT_DOUBLE_EQ(Lerp(2, 4, 2), 6.0);
}

TEST(OVNumericMapLinear, ClampsAndMaps) {
  struct Case {
    double x, inMin, inMax, outMin, outMax;
    float expected;
  };
  const Case cases[] = {
      {5, 0, 10, 0, 100, 50.0f},
      {20, 0, 10, 0, 100, 100.0f},   // beyond inMax: outMax
      {-3, 0, 10, 0, 100, 0.0f},     // below inMin: outMin
      {5, 3, 3, 7, 100, 7.0f},       // empty input range: outMin
      {2.5, 0, 10, 100, 0, 75.0f},   // reversed output
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_FLOAT_EQ(MapLinear(c.x, c.inMin, c.inMax, c.outMin, c.outMax), c.expected);
  }
}

TEST(OVNumericAngles, DegreesAndRadiansInSinglePrecision) {
  EXPECT_FLOAT_EQ(DegreesToRadians(180.0f), 3.14159275f);
  EXPECT_FLOAT_EQ(RadiansToDegrees(3.14159275f), 180.0f);
  EXPECT_FLOAT_EQ(DegreesToRadians(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(RadiansToDegrees(DegreesToRadians(90.0f)), 90.0f);
}

TEST(OVNumericZigZagIndex, AlternatesAndWrapsOnce) {
  struct Case {
    int center, step, lo, hi, expected;
  };
  const Case cases[] = {
      {5, 1, 0, 9, 6}, {5, 2, 0, 9, 4}, {5, 3, 0, 9, 7}, {5, 4, 0, 9, 3},
      {9, 1, 0, 9, 0}, {0, 2, 0, 9, 9}, {9, 3, 0, 9, 1}, {0, 4, 0, 9, 8},
      {5, 0, 0, 9, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.center << "," << c.step);
    EXPECT_EQ(ZigZagIndex(c.center, c.step, c.lo, c.hi), c.expected);
  }
}

TEST(OVNumericCountSteps, Table) {
  struct Case {
    int start, step, lo, hi, defaultValue, expected;
  };
  const Case cases[] = {
      {0, 3, 0, 10, -1, 4},    // 0, 3, 6, 9
      {0, 0, 0, 10, -1, -1},   // step 0: the default
      {10, -3, 0, 10, -1, 4},  // 10, 7, 4, 1
      {11, 1, 0, 10, -1, 0},   // outside
      {-1, 1, 0, 10, -1, 0},
      {10, 1, 0, 10, -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.step);
    EXPECT_EQ(CountSteps(c.start, c.step, c.lo, c.hi, c.defaultValue), c.expected);
  }
}

TEST(OVNumericStepsToEnter, Table) {
  struct Case {
    int start, step, lo, hi, defaultValue, expected;
  };
  const Case cases[] = {
      {5, 1, 0, 10, -1, 0},     // inside
      {-5, 2, 0, 10, -1, 3},    // -5, -3, -1, 1
      {-4, 2, 0, 10, -1, 2},    // -4, -2, 0
      {15, -2, 0, 10, -1, 3},   // 15, 13, 11, 9
      {14, -2, 0, 10, -1, 2},   // 14, 12, 10
      {-5, -1, 0, 10, -1, -1},  // leads away: default
      {15, 1, 0, 10, -1, -1},
      {-5, 0, 0, 10, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.step);
    EXPECT_EQ(StepsToEnter(c.start, c.step, c.lo, c.hi, c.defaultValue), c.expected);
  }
}

TEST(OVNumericCompareInts, SignFollowsOrderAndDirection) {
  struct Case {
    int a, b;
    int ascending;  // the result with ascending true; false gives its negation
  };
  // The extremes guard against a comparison by subtraction, which overflows there.
  const Case cases[] = {{2, 1, 1}, {1, 2, -1}, {7, 7, 0}, {INT_MAX, INT_MIN, 1}, {INT_MIN, INT_MAX, -1}, {-1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
    EXPECT_EQ(CompareInts(c.a, c.b, true), c.ascending);
    EXPECT_EQ(CompareInts(c.a, c.b, false), -c.ascending);
  }
}

TEST(OVNumericWrapIntoRange, Table) {
  struct Case {
    int value, low, high, delta, expected;
  };
  const Case cases[] = {
      {9, 0, 9, 1, 0},                    // past high: back to low
      {0, 0, 9, -1, 9},                   // below low: up to high
      {5, 0, 9, 23, 8},                   // several whole ranges forward
      {0, 0, 9, -25, 5},                  // several whole ranges back
      {3, 1, 3, 0, 3},                    // inside: unchanged
      {4, 7, 3, 2, 7},                    // empty range: low
      {-5, -5, -5, 100, -5},              // one value
      {INT_MAX, INT_MIN, INT_MAX, INT_MAX, -2},  // the whole int range wraps as 32-bit sums do
      {INT_MIN, INT_MIN, INT_MAX, INT_MIN, 0},
      {INT_MAX, 0, INT_MAX, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in [" << c.low << ", " << c.high << "] + " << c.delta);
    EXPECT_EQ(WrapIntoRange(c.value, c.low, c.high, c.delta), c.expected);
  }
}

// Against a model that walks one step at a time and wraps at either end.
TEST(OVNumericWrapIntoRange, MatchesSteppingOneAtATime) {
  std::srand(11);
  for (int round = 0; round < 2000; ++round) {
    const int low = std::rand() % 21 - 10;
    const int high = low + std::rand() % 8;
    const int value = low + std::rand() % (high - low + 1);
    const int delta = std::rand() % 61 - 30;
    int model = value;
    for (int step = 0; step < (delta < 0 ? -delta : delta); ++step) {
      model += delta < 0 ? -1 : 1;
      if (model > high) model = low;
      if (model < low) model = high;
    }
    SCOPED_TRACE(testing::Message() << value << " in [" << low << ", " << high << "] + " << delta);
    ASSERT_EQ(WrapIntoRange(value, low, high, delta), model);
  }
}

TEST(OVNumericRandom, RangesAndSeeding) {
  SeedRandom();
  for (int k = 0; k < 1000; ++k) {
    const int r = RandomInt30();
    EXPECT_GE(r, 0);
    EXPECT_LT(r, 1 << 30);
    EXPECT_EQ(RandomInRange(5, 5), 5);
    EXPECT_EQ(RandomInRange(7, 3), 7);
    const int inRange = RandomInRange(-3, 4);
    EXPECT_GE(inRange, -3);
    EXPECT_LE(inRange, 4);
    const float f = RandomFloat(2.0f, 3.0f);
    EXPECT_GE(f, 2.0f);
    EXPECT_LT(f, 3.0f);
  }
  // The whole int range must not divide by a wrapped span of zero.
  for (int k = 0; k < 100; ++k) {
    const int r = RandomInRange(INT_MIN, INT_MAX);
    EXPECT_LE(r, INT_MIN + (1 << 30));
  }
  // rand() after srand(x) is reproducible; RandomInt30 is built from two such draws.
  std::srand(77);
  const int first = std::rand();
  const int second = std::rand();
  std::srand(77);
  EXPECT_EQ(RandomInt30(), ((first & 0x7FFF) << 15) | second);
}

TEST(OVNumericRandom, SeedingTwiceInOneTickGivesDifferentSequences) {
  SeedRandom();
  const int a = std::rand() ^ (std::rand() << 15);
  SeedRandom();
  const int b = std::rand() ^ (std::rand() << 15);
  EXPECT_NE(a, b);
}

}  // namespace
