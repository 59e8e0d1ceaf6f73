// Tests of the small process and number functions.

#include "system/process/OVSmallFunctions.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/OVString.h"

namespace {

TEST(OVSmallFunctions, NormalizeDegrees_OneTurnAndANegativeWholeTurnGivesAFullTurn) {
  struct Case {
    int degrees;
    int expected;
  } cases[] = {{-90, 270}, {720, 0}, {-360, 360}, {0, 0}, {45, 45}, {370, 10}, {-450, 270}, {359, 359}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    EXPECT_EQ(NormalizeDegrees(c.degrees), c.expected);
  }
  EXPECT_NEAR(NormalizeRadians(-6.2831855f), 6.2831855f, 1e-5f);
  EXPECT_NEAR(NormalizeRadians(-1.0f), 6.2831855f - 1.0f, 1e-5f);
  EXPECT_NEAR(NormalizeRadians(7.0f), 7.0f - 6.2831855f, 1e-5f);
  EXPECT_NEAR(NormalizeDegreesF(-45.0f), 315.0f, 1e-3f);
}

TEST(OVSmallFunctions, MapRangeRounded_ClampsMapsAndRoundsHalfAwayFromZero) {
  // The rows with 1 in 0..4 land on 2.5 and -2.5, so they tell rounding away from zero (3, -3)
  // from truncation. In {3, 0, 2, 10, 0} x is first clamped to 2, the end of the range, and a
  // target that runs downwards then gives 0. {5, 5, 5, 7, 9} has a source range of no width.
  struct Case {
    int x, fromLow, fromHigh, toLow, toHigh, expected;
  } cases[] = {
      {15, 10, 20, 0, 100, 50}, {25, 10, 20, 0, 100, 100}, {5, 10, 20, 0, 100, 0},
      {5, 5, 5, 7, 9, 7},       {1, 0, 4, 0, 10, 3},       {1, 0, 4, 0, -10, -3},
      {3, 0, 2, 10, 0, 0},      {1, 0, 3, 0, 100, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << " in " << c.fromLow << ".." << c.fromHigh);
    EXPECT_EQ(MapRangeRounded(c.x, c.fromLow, c.fromHigh, c.toLow, c.toHigh), c.expected);
  }
  EXPECT_EQ(ClampValue(5, 0, 3), 3);
  EXPECT_EQ(ClampValue(-5, 0, 3), 0);
  EXPECT_EQ(ClampValue(5, 7, 3), 7);  // the lower limit wins
  EXPECT_DOUBLE_EQ(ClampValue(0.5, 0.0, 1.0), 0.5);
}

TEST(OVSmallFunctions, RandomChance_NeverAtZeroAlwaysAtHundred) {
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    EXPECT_FALSE(RandomChance(0));
    EXPECT_TRUE(RandomChance(100));
    hits += RandomChance(50) ? 1 : 0;
  }
  // At 50 percent about 1000 of the 2000 draws hit, with a standard deviation of about 22, so
  // limits 200 away on both sides leave chance failures out of the question in practice.
  EXPECT_GT(hits, 800);
  EXPECT_LT(hits, 1200);
}

TEST(OVSmallFunctions, HashBuilder_RunsTheStringHash) {
  for (const wchar_t* text : {L"", L"a", L"Artist - Title", L"\x00C9T\x00C9 \x0416", L"MiXeD CaSe 123"}) {
    SCOPED_TRACE(text);
    OVHashBuilder exact;
    exact.AddText(text, true);
    EXPECT_EQ(exact.GetHash(), OVString::Hash64(text, true));
    OVHashBuilder folded;
    folded.AddText(text, false);
    EXPECT_EQ(folded.GetHash(), OVString::Hash64(text, false));
  }
  // Each step needs only the hash so far, so a text fed in pieces, by AddText or AddChar, must
  // equal the hash of the joined text.
  OVHashBuilder pieces;
  pieces.AddText(L"Artist", true);
  pieces.AddChar(L'/');
  pieces.AddText(L"Title", true);
  EXPECT_EQ(pieces.GetHash(), OVString::Hash64(L"Artist/Title", true));
}

TEST(OVSmallFunctions, IsMainThread_OnlyOnTheRecordedThread) {
  const bool here = IsMainThread();
  // Starts as true so that the check below passes only if the worker really ran and stored false;
  // the join makes that store visible before it is read.
  bool elsewhere = true;
  std::thread worker([&] { elsewhere = IsMainThread(); });
  worker.join();
  EXPECT_FALSE(elsewhere);
  EXPECT_TRUE(here) << "the test body runs on the thread that filled the process record";
  EXPECT_EQ(GetCurrentThreadPriority(), THREAD_PRIORITY_NORMAL);
}

}  // namespace
