/*
 * Checks a date type whose value is a double counting days from 1899-12-30, with the time of day
 * as the fraction and 0.0 meaning unset. Cases build values from calendar fields, split them again
 * through the helpers below and compare, while the system's own date, zone and file time
 * conversions serve as reference in the broad sweeps. Tiny fractions after midnight carry extra
 * meaning, so some checks compare raw values instead of whole-second fields. The clock and the
 * current year can be replaced through static setters, and a test that does so must put them back,
 * or later tests would read the replacement.
 */
#include "core/OVDateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// Measured in days, so about 0.09 milliseconds. It cannot be much tighter: near year 9999
// neighbouring doubles already lie about 4.7e-10 apart.
constexpr double kDayTolerance = 1e-9;  // far below the 0.01-second marker tolerance

// Signed fields, so that the tables can also hold refused input such as month -1. Rows fill it by
// position, so the order of the members matters.
struct Ymdhms {
  int year, month, day, hour, minute, second;
};

// The three flags ask for rounding to the whole second, the time fields and the date fields, in
// that order. Rounding is needed because most times of day have no exact binary fraction, and a
// cut instead of a rounding could show 07:08:09 as second 8.
Ymdhms FieldsOf(double value) {
  OVDateParts parts;
  parts.SetFromDate(value, true, true, true);
  return {parts.GetYear(), parts.GetMonth(), parts.GetDay(),
          parts.GetHour(), parts.GetMinute(), parts.GetSecond()};
}

// Uses EXPECT and not ASSERT, so one wrong split reports every differing field. Differences that
// vanish in whole-second rounding are not seen here; tests of markers and late times compare
// GetValue as well.
void ExpectFields(double value, const Ymdhms& expected) {
  const Ymdhms f = FieldsOf(value);
  EXPECT_EQ(f.year, expected.year);
  EXPECT_EQ(f.month, expected.month);
  EXPECT_EQ(f.day, expected.day);
  EXPECT_EQ(f.hour, expected.hour);
  EXPECT_EQ(f.minute, expected.minute);
  EXPECT_EQ(f.second, expected.second);
}

// Goes through the constructor, so years 1 to 99 are expanded against the current year and need a
// PinnedYear in the test. Refused fields come back as 0.0.
double Compose(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return OVDateTime(y, mo, d, h, mi, s).GetValue();
}

// Pins the year that two-digit years are read against, and restores the clock's.
class PinnedYear {
 public:
  explicit PinnedYear(int year) { OVDateTime::SetCurrentYearForTesting(year); }
  // The destructor also runs when an ASSERT leaves the test early, so the pinned year cannot leak
  // into the next test.
  ~PinnedYear() { OVDateTime::SetCurrentYearForTesting(0); }
};

// ---- Composition and splitting ----

TEST(OVDateTimeCompose, WorkedExamples) {
  // Each row is checked in both directions. Below zero the whole part still names the day and the
  // fraction is still a time counted forward from midnight: -1.25 is day -1, 1899-12-29, at a
  // quarter of a day, 06:00.
  struct Case {
    Ymdhms fields;
    double value;
  } cases[] = {
      {{1900, 1, 1, 0, 0, 0}, 2.0},
      {{1970, 1, 1, 0, 0, 0}, 25569.0},
      {{2000, 2, 29, 12, 0, 0}, 36585.5},
      {{1899, 12, 29, 6, 0, 0}, -1.25},
      {{1899, 12, 31, 0, 0, 0}, 1.0},
      {{1899, 12, 30, 12, 0, 0}, 0.5},
      {{1899, 12, 30, 0, 0, 0}, 0.0},  // the one moment that cannot be held
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fields.year << "-" << c.fields.month << "-" << c.fields.day);
    const Ymdhms& f = c.fields;
    EXPECT_NEAR(Compose(f.year, f.month, f.day, f.hour, f.minute, f.second), c.value, kDayTolerance);
    // 0.0 is left out of the way back because it splits into the unset record and not into
    // 1899-12-30.
    if (c.value != 0.0) ExpectFields(c.value, f);
  }
}

TEST(OVDateTimeCompose, InvalidFieldGivesUnsetAndDayRunsOnIntoNextMonth) {
  // Day 31 is accepted although April has 30 days, and the count just runs on into 1 May. Day 32,
  // first in the table below, is refused.
  EXPECT_NEAR(Compose(2023, 4, 31), Compose(2023, 5, 1), kDayTolerance);
  struct Case {
    Ymdhms fields;
  } invalid[] = {
      {{2023, 4, 32, 0, 0, 0}}, {{10000, 1, 1, 0, 0, 0}}, {{2023, 0, 1, 0, 0, 0}},
      {{2023, 13, 1, 0, 0, 0}}, {{2023, 1, 0, 0, 0, 0}},  {{2023, 1, 1, 24, 0, 0}},
      {{2023, 1, 1, 0, 60, 0}}, {{2023, 1, 1, 0, 0, 60}}, {{2023, -1, 1, 0, 0, 0}},
  };
  for (const Case& c : invalid) {
    const Ymdhms& f = c.fields;
    SCOPED_TRACE(testing::Message() << f.year << "-" << f.month << "-" << f.day << " " << f.hour
                                    << ":" << f.minute << ":" << f.second);
    OVDateTime date;
    // SetDateTime answers true for these refused fields, so true must not be read as success.
    EXPECT_TRUE(date.SetDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second));
    EXPECT_TRUE(date.IsZero());
  }
}

TEST(OVDateTimeSplit, CycleEndsAndAnchorEdgesGiveConsecutiveRealDates) {
  ExpectFields(146098.0, {2299, 12, 31, 0, 0, 0});
  ExpectFields(146099.0, {2300, 1, 1, 0, 0, 0});
  // Every range crosses a 1 January: 18264 is 1950, 36526 is 2000, 40179 is 2010, 146099 is 2300
  // and -146095 is 1500. The last two lie next to 146097 days on either side of day 0, the length
  // of a full 400-year Gregorian cycle, where an off-by-one in the cycle arithmetic would show.
  const int ranges[][2] = {{18262, 18265}, {36524, 36527}, {40177, 40180}, {146095, 146100},
                           {-146100, -146095}};
  for (const auto& range : ranges) {
    // The upper bound is left out of the loop because each pass also looks at n + 1.
    for (int n = range[0]; n < range[1]; ++n) {
      SCOPED_TRACE(n);
      EXPECT_GE(OVDateTime(static_cast<double>(n)).GetDay(), 1);
      // The next day number is the next calendar day.
      const Ymdhms a = FieldsOf(n), b = FieldsOf(n + 1);
      const bool newMonth = b.day == 1;
      EXPECT_EQ(b.day, newMonth ? 1 : a.day + 1);
      // When b is on day 1 the check above holds by itself, so this one has to prove that a was
      // really the last day of its month.
      if (newMonth) {
        EXPECT_EQ(a.day, OVDateTime::GetDaysInMonth(a.month, a.year));
      }
      EXPECT_NEAR(Compose(b.year, b.month, b.day), n + 1.0, kDayTolerance);
    }
  }
}

TEST(OVDateTimeSplit, UnsetValueGivesTheUnsetRecord) {
  // Starts from real fields, so the test also shows that splitting an unset value overwrites what
  // was there before.
  OVDateParts parts(2024, 3, 5, 1, 2, 3);
  parts.SetFromDate(0.0, true, true, true);
  EXPECT_FALSE(parts.IsValid());
  EXPECT_EQ(parts.GetYear(), 0);
  EXPECT_EQ(parts.GetDayOfWeek(), 0);
  EXPECT_EQ(parts.GetMilliseconds(), 0);
  // 65535 is the largest value of a 16-bit SYSTEMTIME field and can be no real month, day, hour,
  // minute or second. Year, weekday and milliseconds hold 0 instead, so year 0 alone does not
  // prove that a record is unset.
  EXPECT_EQ(parts.GetMonth(), 65535);
  EXPECT_EQ(parts.GetDay(), 65535);
  EXPECT_EQ(parts.GetHour(), 65535);
  EXPECT_EQ(parts.GetMinute(), 65535);
  EXPECT_EQ(parts.GetSecond(), 65535);
  OVDateTime unset;
  EXPECT_EQ(unset.GetMonth(), 65535);
  EXPECT_EQ(unset.GetHour(), 65535);
  EXPECT_EQ(unset.GetWeekday(), -1);
  EXPECT_EQ(unset.GetDayOfYear(), -1);
}

TEST(OVDateTimeSplit, PartialSplitsAndRounding) {
  // 23:59:59.6, chosen because rounding to the second reaches 86400 seconds, a full day.
  const double value = Compose(2024, 3, 5, 23, 59, 59) + 0.6 / 86400.0;
  OVDateParts parts;
  parts.SetFromDate(value, false, true, true);
  EXPECT_EQ(parts.GetSecond(), 59);
  EXPECT_EQ(parts.GetMilliseconds(), 600);
  parts.SetFromDate(value, true, true, false);
  EXPECT_TRUE(parts.IsValid());
  EXPECT_EQ(parts.GetHour(), 24);  // rounding to the second does not carry into the date
  // Fields that were not asked for become 0, not 65535, and the record still counts as valid.
  EXPECT_EQ(parts.GetYear(), 0);
  EXPECT_EQ(parts.GetDay(), 0);
  parts.SetFromDate(value, true, false, true);
  EXPECT_EQ(parts.GetDay(), 5);
  EXPECT_EQ(parts.GetHour(), 0);
  // Counted from Sunday as 0, as SYSTEMTIME does. The static OVDateTime::GetDayOfWeek counts from
  // Sunday as 1, so a Tuesday is 3 there.
  EXPECT_EQ(parts.GetDayOfWeek(), 2);  // Tuesday
}

// The system's own OLE date conversions are the oracle: every 97th day from year 100 to
// 9999 with a time of day in whole seconds, both ways.
TEST(OVDateTimeSplit, MatchesSystemVariantTimeConversionsOverYears100To9999) {
  // The fixed seed gives the same times of day on every run, so a failure can be repeated.
  std::mt19937 random(7);
  int checked = 0;
  // The bounds are 0100-01-01 and 9999-12-31, the range of OLE dates. As 97 leaves 6 when divided
  // by 7, successive samples walk through all the weekdays.
  for (int64_t n = -657434; n <= 2958465; n += 97) {
    const int secondOfDay = static_cast<int>(random() % 86400);
    // Keeps the unset value out of the comparison. With this start and step n passes over 0, but a
    // changed step could land on it.
    if (n == 0 && secondOfDay == 0) continue;
    const double time = secondOfDay / 86400.0;
    // Before day 0 the time is taken away from the day number, so that it moves away from zero:
    // day -10 at 06:00 is -10.25, while -9.75 would mean 18:00 on day -9.
    const double value = n >= 0 ? n + time : n - time;
    SYSTEMTIME expected{};
    ASSERT_TRUE(VariantTimeToSystemTime(value, &expected)) << value;
    OVDateParts parts;
    parts.SetFromDate(value, true, true, true);
    const SYSTEMTIME& got = *parts.GetSystemTime();
    if (got.wYear != expected.wYear || got.wMonth != expected.wMonth || got.wDay != expected.wDay ||
        got.wDayOfWeek != expected.wDayOfWeek || got.wHour != expected.wHour ||
        got.wMinute != expected.wMinute || got.wSecond != expected.wSecond) {
      ADD_FAILURE() << "split of " << value << ": got " << got.wYear << "-" << got.wMonth << "-"
                    << got.wDay << " (" << got.wDayOfWeek << ") " << got.wHour << ":"
                    << got.wMinute << ":" << got.wSecond << ", system " << expected.wYear << "-"
                    << expected.wMonth << "-" << expected.wDay << " (" << expected.wDayOfWeek
                    << ") " << expected.wHour << ":" << expected.wMinute << ":"
                    << expected.wSecond;
      // Stops at the first difference, since a mistake in the calendar arithmetic would otherwise
      // report thousands of samples.
      return;
    }
    double systemValue = 0.0;
    ASSERT_TRUE(SystemTimeToVariantTime(&expected, &systemValue));
    const OVDateParts fields(expected.wYear, expected.wMonth, expected.wDay, expected.wHour,
                             expected.wMinute, expected.wSecond);
    // Composes from the system's fields, so the way back is tested on its own and a split error
    // cannot cancel a matching compose error.
    ASSERT_NEAR(fields.ToDate(), systemValue, kDayTolerance) << value;
    ASSERT_NEAR(fields.ToDate(), value, kDayTolerance);
    ++checked;
  }
  // The loop makes 37278 samples, so this notices a loop that ends early or skips many of them.
  EXPECT_GT(checked, 37000);
}

// ---- Calendar functions ----

TEST(OVDateTimeCalendar, YearAndMonthLengths) {
  // Years before 1 follow the same rule with a year 0 in between: 0 divides by 400 and is leap, -4
  // divides by 4, and -100 divides by 100 but not by 400.
  struct Case {
    int year;
    bool leap;
  } years[] = {{2024, true}, {2023, false}, {1900, false}, {2000, true}, {2100, false},
               {1600, true}, {0, true},     {-4, true},    {-100, false}};
  for (const Case& c : years) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(OVDateTime::IsLeapYear(c.year), c.leap);
    EXPECT_EQ(OVDateTime::DaysInYear(c.year), c.leap ? 366 : 365);
    EXPECT_EQ(OVDateTime::GetDaysInMonth(2, c.year), c.leap ? 29 : 28);
  }
  EXPECT_EQ(OVDateTime::GetDaysInMonth(4, 2023), 30);
  EXPECT_EQ(OVDateTime::GetDaysInMonth(12, 2023), 31);
  // Months outside 1 to 12 give 0 days, so a caller that loops or divides by the result has to
  // expect it.
  EXPECT_EQ(OVDateTime::GetDaysInMonth(0, 2023), 0);
  EXPECT_EQ(OVDateTime::GetDaysInMonth(13, 2023), 0);
}

TEST(OVDateTimeCalendar, DayOfYearAndYearCounts) {
  EXPECT_EQ(OVDateTime::DayOfYear(2024, 2, 1), 32);
  EXPECT_EQ(OVDateTime::DayOfYear(2024, 3, 1), 61);
  EXPECT_EQ(OVDateTime::DayOfYear(2023, 3, 1), 60);
  EXPECT_EQ(OVDateTime::DayOfYear(2023, 12, 31), 365);
  EXPECT_EQ(OVDateTime::DayOfYear(2023, 13, 5), 5);  // an invalid month adds nothing
  // Both ends are included. 1900 is not leap, so the count runs from 1904 to 1996: 24 years.
  EXPECT_EQ(OVDateTime::CountLeapYears(1900, 1999), 24);
  EXPECT_EQ(OVDateTime::CountLeapYears(2000, 2000), 1);
  EXPECT_EQ(OVDateTime::CountLeapYears(2001, 2003), 0);
  EXPECT_EQ(OVDateTime::CountLeapYears(2010, 2000), 0);
  // Any year of the decade will do: 2005 stands for 2000 to 2009, which is 3650 days plus three
  // leap days.
  EXPECT_EQ(OVDateTime::DaysInDecade(2005), 3653);  // 2000, 2004, 2008
  EXPECT_EQ(OVDateTime::DaysInDecade(1900), 3652);  // 1904, 1908
  EXPECT_EQ(OVDateTime::DaysInYears(2000, 2003), 1461);
  EXPECT_EQ(OVDateTime::DaysInYears(1900, 1900), 365);
  EXPECT_EQ(OVDateTime::DaysInYears(2001, 2000), 0);
  // An upper bound for n months in a row: 2 gives 62, as in July and August, and 3 gives 92 with
  // September. Each full 12 months count 366, so 24 gives 732 although two consecutive years never
  // reach more than 731. Counts below 1 give 0.
  struct Case {
    int n;
    int days;
  } runs[] = {{0, 0}, {-3, 0}, {1, 31}, {2, 62}, {3, 92}, {12, 366}, {13, 397}, {24, 732}};
  for (const Case& c : runs) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(OVDateTime::MaxDaysInMonthRun(c.n), c.days);
  }
}

TEST(OVDateTimeCalendar, DayOfWeekWorkedExamples) {
  EXPECT_EQ(OVDateTime::GetDayOfWeek(2024, 1, 1), 2);
  EXPECT_EQ(OVDateTime::GetDayOfWeek(2000, 2, 29), 3);
  EXPECT_EQ(OVDateTime::GetDayOfWeek(1900, 1, 1), 2);
  EXPECT_EQ(OVDateTime::GetDayOfWeek(2007, 1, 7), 1);
  EXPECT_EQ(OVDateTime::GetDayOfWeek(1994, 11, 6), 1);
  EXPECT_EQ(OVDateTime::GetDayOfWeek(1, 1, 1), 2);  // proleptic Monday
}

TEST(OVDateTimeCalendar, NthAndLastWeekdayOfMonth) {
  // Weekdays run from 1 for Sunday to 7 for Saturday. An n of 5 means the last one even when the
  // month has only four: September 2023 has Sundays on 3, 10, 17 and 24, so the answer is the
  // 24th. An n of 0 or a month outside 1 to 12 gives an unset date.
  struct Case {
    int year, month, weekday, n;
    Ymdhms expected;  // year 0: unset
  } cases[] = {
      {2024, 3, 1, 5, {2024, 3, 31, 0, 0, 0}},
      {2024, 9, 1, 5, {2024, 9, 29, 0, 0, 0}},
      {2023, 9, 1, 5, {2023, 9, 24, 0, 0, 0}},
      {2024, 3, 1, 2, {2024, 3, 10, 0, 0, 0}},
      {2024, 11, 1, 1, {2024, 11, 3, 0, 0, 0}},
      {2024, 2, 5, 5, {2024, 2, 29, 0, 0, 0}},
      {2024, 3, 1, 0, {0, 0, 0, 0, 0, 0}},
      {2024, 0, 1, 1, {0, 0, 0, 0, 0, 0}},
      {2024, 13, 1, 1, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << " weekday " << c.weekday
                                    << " n " << c.n);
    const OVDateTime date = OVDateTime::GetNthWeekdayOfMonth(c.year, c.month, c.weekday, c.n);
    if (c.expected.year == 0) {
      EXPECT_TRUE(date.IsZero());
    } else {
      ExpectFields(date.GetValue(), c.expected);
      EXPECT_EQ(date.GetWeekday(), c.weekday);
    }
  }
  ExpectFields(OVDateTime::GetLastWeekdayOfMonth(2024, 10, 1).GetValue(), {2024, 10, 27, 0, 0, 0});
  EXPECT_TRUE(OVDateTime::GetLastWeekdayOfMonth(2024, 0, 1).IsZero());
}

// Two-digit years: the window slides with the current year, 20 years ahead of it.
TEST(OVDateTimeCalendar, ExpandTwoDigitYearSlidesWithTheCurrentYear) {
  // The window reaches from 79 years back to 20 years ahead. In 2026 the year 46 becomes 2046 and
  // 47 becomes 1947; in 2090 the year 10 crosses the century into 2110. Only 1 to 99 are expanded:
  // 0, negative years and years from 100 on come back as they are.
  struct Case {
    int currentYear, year, expected;
  } cases[] = {
      {2026, 7, 2007},   {2026, 25, 2025},  {2026, 26, 2026},   {2026, 46, 2046},
      {2026, 47, 1947},  {2026, 85, 1985},  {2026, 99, 1999},   {2026, 0, 0},
      {2026, 100, 100},  {2026, -5, -5},    {2026, 2024, 2024}, {2025, 25, 2025},
      {2025, 45, 2045},  {2025, 46, 1946},  {2090, 10, 2110},   {2090, 11, 2011},
      {2081, 1, 2101},   {2081, 2, 2002},   {2000, 20, 2020},   {2000, 21, 1921},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "in " << c.currentYear << ": " << c.year);
    // Built anew in each pass, so the year is unpinned before the next row pins its own.
    PinnedYear pinned(c.currentYear);
    EXPECT_EQ(OVDateTime::ExpandTwoDigitYear(c.year), c.expected);
  }
}

TEST(OVDateTimeCalendar, SetDateTimeExpandsTwoDigitYears) {
  PinnedYear pinned(2026);
  ExpectFields(Compose(25, 1, 1), {2025, 1, 1, 0, 0, 0});
  ExpectFields(Compose(26, 1, 1), {2026, 1, 1, 0, 0, 0});
  ExpectFields(Compose(70, 1, 1), {1970, 1, 1, 0, 0, 0});
  // Year 0 is not expanded and is a calendar year here. Its value lies far below zero, so it
  // cannot be confused with unset.
  OVDateTime yearZero(0, 6, 15, 0, 0, 0);
  ASSERT_FALSE(yearZero.IsZero());
  EXPECT_EQ(yearZero.GetYear(), 0);
  EXPECT_EQ(yearZero.GetMonth(), 6);
  EXPECT_EQ(yearZero.GetDay(), 15);
}

TEST(OVDateTimeCalendar, IntervalsAndOverlaps) {
  const double second = 1.0 / 86400.0;
  const double start = 100.0, end = 101.0;
  EXPECT_TRUE(OVDateTime::IsWithinInterval(start, end, 100.5, 0));
  // The ends themselves lie outside when the tolerance is 0; one second of tolerance lets the
  // start in.
  EXPECT_FALSE(OVDateTime::IsWithinInterval(start, end, 100.0, 0));
  EXPECT_TRUE(OVDateTime::IsWithinInterval(start, end, 100.0, 1));
  EXPECT_FALSE(OVDateTime::IsWithinInterval(start, end, 101.0 + 2 * second, 1));
  // A tolerance of 10 seconds widens start..end on both sides.
  struct Case {
    double from, to;
    // 1 lies before the interval, 2 after it, 3 reaches in over the start, 4 reaches out over the
    // end, and 5 lies inside it. Within the tolerance an edge counts as touched, so a range that
    // begins 5 seconds early is still 5.
    int result;
    double overlapDays;
  } cases[] = {
      {99.0, 100.0 - 20 * second, 1, 0.0},
      {101.0 + 20 * second, 102.0, 2, 0.0},
      {99.0, 100.0, 3, 0.0},  // touching the start, inside the tolerance
      {99.0, 100.5, 3, 0.5},
      {101.0, 102.0, 4, 0.0},
      {100.5, 102.0, 4, 0.5},
      {99.0, 102.0, 4, 2.0},
      {100.25, 100.75, 5, 0.5},
      {100.0 - 5 * second, 100.5, 5, 0.5 + 5 * second},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
    // Starts at -1 because 0 is an expected overlap: a call that never wrote the result would
    // otherwise pass.
    double overlap = -1.0;
    EXPECT_EQ(OVDateTime::ClassifyOverlap(start, end, c.from, c.to, &overlap, 10), c.result);
    EXPECT_NEAR(overlap, c.overlapDays * 86400.0, 1e-5);
    // Classifies like ClassifyOverlap but works in days, both for the tolerance and for the
    // overlap, where the other takes and gives seconds. Mixing them up is an error by a factor of
    // 86400.
    EXPECT_EQ(OVDateTime::ClassifyRange(start, end, c.from, c.to, &overlap, 10 * second), c.result);
    EXPECT_NEAR(overlap, c.overlapDays, 1e-9);
    // The last argument decides whether a partial overlap is enough. With false only a range lying
    // inside counts, with true also one that merely crosses or touches an edge within the
    // tolerance.
    EXPECT_EQ(OVDateTime::OverlapCounts(start, end, c.from, c.to, nullptr, 10, false), c.result == 5);
    EXPECT_EQ(OVDateTime::OverlapCounts(start, end, c.from, c.to, nullptr, 10, true),
              c.result >= 3);
  }
  // Without a tolerance, a range that only touches an edge lies outside. The overlap pointer may
  // be null.
  EXPECT_EQ(OVDateTime::ClassifyOverlap(start, end, 99.0, 100.0, nullptr, 0), 1);
  EXPECT_EQ(OVDateTime::ClassifyOverlap(start, end, 101.0, 102.0, nullptr, 0), 2);
}

TEST(OVDateTimeCalendar, DivideRoundedRoundsHalfAwayFromZero) {
  struct Case {
    int64_t numerator, denominator, result;
  } cases[] = {{7, 2, 4}, {-7, 2, -4}, {6, 4, 2}, {-6, 4, -2}, {5, 4, 1}, {0, 3, 0}, {5, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
    EXPECT_EQ(OVDateTime::DivideRounded(c.numerator, c.denominator), c.result);
  }
}

// ---- Markers and setters ----

TEST(OVDateTimeMarkers, FractionsOfJanuaryFirst) {
  // A bare 1 January stands for a year alone, and small fractions after midnight tell the other
  // meanings apart: about 0.1 second marks a full date without time, about 0.2 second marks
  // midnight as a real time. 0.105 still reads as the first marker because of the tolerance, 0.5
  // matches neither and is too short to be a time, and 5 seconds are a time.
  const double day = Compose(2020, 1, 1);
  struct Case {
    double seconds;
    bool hasTime, yearOnly;
  } cases[] = {
      {0.0, false, true}, {0.1, false, false}, {0.2, true, false},
      {0.5, false, true}, {5.0, true, false},  {0.105, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const OVDateTime date(day + c.seconds / 86400.0);
    EXPECT_EQ(date.HasTime(), c.hasTime);
    EXPECT_EQ(date.IsYearOnly(), c.yearOnly);
    EXPECT_EQ(date.HasFullDate(), !c.yearOnly);
    EXPECT_TRUE(date.IsFirstOfYear());
  }
  // Only 1 January can stand for a year alone; any other day is a full date without needing a
  // marker.
  EXPECT_FALSE(OVDateTime(Compose(2020, 1, 2)).IsYearOnly());
  EXPECT_FALSE(OVDateTime().IsYearOnly());
  EXPECT_FALSE(OVDateTime().HasTime());
}

TEST(OVDateTimeSetters, SetDayAndSetMonthKeepMarkers) {
  PinnedYear pinned(2026);
  OVDateTime date(2020, 1, 1, 0, 0, 0);
  ASSERT_TRUE(date.IsYearOnly());
  // Day 1 would leave the value a bare 1 January, which reads as a year alone. With false the
  // setter therefore adds the full-date marker; with true, as below, it does not.
  date.SetDay(1, false);
  EXPECT_NEAR(date.GetValue(), Compose(2020, 1, 1) + OVDateTime::kFullDateMarker, kDayTolerance);
  EXPECT_TRUE(date.HasFullDate());
  EXPECT_FALSE(date.HasTime());

  OVDateTime plain(2020, 1, 1, 0, 0, 0);
  plain.SetDay(1, true);
  EXPECT_TRUE(plain.IsYearOnly());

  OVDateTime withTime(2024, 3, 5, 7, 8, 9);
  withTime.SetDay(20, false);
  ExpectFields(withTime.GetValue(), {2024, 3, 20, 7, 8, 9});
  withTime.SetMonth(1, false);
  ExpectFields(withTime.GetValue(), {2024, 1, 20, 7, 8, 9});
  withTime.SetDay(0, false);  // back to the bare year
  EXPECT_TRUE(withTime.IsYearOnly());
  EXPECT_EQ(withTime.GetYear(), 2024);

  OVDateTime yearOnly(1999, 1, 1, 0, 0, 0);
  yearOnly.SetMonth(6, false);  // day 1 of the month, no time
  ExpectFields(yearOnly.GetValue(), {1999, 6, 1, 0, 0, 0});
  EXPECT_FALSE(yearOnly.HasTime());
  yearOnly.SetMonth(0, false);
  EXPECT_TRUE(yearOnly.IsYearOnly());

  // Day or month 0 leaves an unset date unset, while a real day or month on an unset date builds a
  // date in the current year.
  OVDateTime unset;
  unset.SetDay(0, false);
  EXPECT_TRUE(unset.IsZero());
  unset.SetMonth(0, false);
  EXPECT_TRUE(unset.IsZero());
}

TEST(OVDateTimeSetters, SetDayOnUnsetValueTakesTheCurrentYear) {
  // Static, so that the lambda below can use it without a capture and still serve as a plain clock
  // function.
  static SYSTEMTIME clock{2031, 7, 0, 4, 9, 0, 0, 0};
  OVDateTime::SetClockForTesting(nullptr, [](SYSTEMTIME* t) { *t = clock; });
  OVDateTime date;
  // Only the year comes from the clock. Its month, day and time are not taken over, so the result
  // is 15 January at midnight and not in July.
  date.SetDay(15, false);
  ExpectFields(date.GetValue(), {2031, 1, 15, 0, 0, 0});
  OVDateTime month;
  month.SetMonth(3, false);
  ExpectFields(month.GetValue(), {2031, 3, 1, 0, 0, 0});
  // Reached in every case, because the checks above are EXPECTs, which do not leave the test.
  OVDateTime::SetClockForTesting(nullptr, nullptr);
}

// A time just before midnight is carried over as it is, so it can neither round into
// an hour 24 nor lose the explicit-midnight marker.
TEST(OVDateTimeSetters, SettersCarryTheTimeOfDayOverUnchanged) {
  const double lateTime = (86399.6) / 86400.0;
  OVDateTime late(Compose(2024, 3, 5) + lateTime);
  late.SetDay(6, false);
  // Compared as a raw value, since FieldsOf would round 23:59:59.6 up to hour 24.
  EXPECT_NEAR(late.GetValue(), Compose(2024, 3, 6) + lateTime, kDayTolerance);
  late.SetYear(2025, false);
  EXPECT_NEAR(late.GetValue(), Compose(2025, 3, 6) + lateTime, kDayTolerance);

  OVDateTime midnight(Compose(2024, 3, 5) + OVDateTime::kExplicitTimeMarker);
  ASSERT_TRUE(midnight.HasTime());
  midnight.SetMonth(4, false);
  EXPECT_TRUE(midnight.HasTime());
  // The marker is shorter than half a second, so the rounding in FieldsOf drops it and the fields
  // show a clean midnight.
  ExpectFields(midnight.GetValue(), {2024, 4, 5, 0, 0, 0});
}

TEST(OVDateTimeSetters, SetYear) {
  PinnedYear pinned(2026);
  OVDateTime date(2024, 3, 5, 7, 8, 9);
  date.SetYear(2020, false);
  ExpectFields(date.GetValue(), {2020, 3, 5, 7, 8, 9});
  // The second argument asks for the year alone: month, day and time are dropped, and the value
  // becomes a bare 1 January.
  date.SetYear(1999, true);
  EXPECT_TRUE(date.IsYearOnly());
  EXPECT_EQ(date.GetYear(), 1999);
  date.SetYear(2001, false);  // a bare year stays bare
  EXPECT_TRUE(date.IsYearOnly());
  EXPECT_EQ(date.GetYear(), 2001);
  // Year 0 clears the date here, unlike in the constructor, where 0 is a calendar year.
  date.SetYear(0, false);
  EXPECT_TRUE(date.IsZero());
  date.SetYear(7, false);  // unset: the bare year, two digits expanded
  EXPECT_TRUE(date.IsYearOnly());
  EXPECT_EQ(date.GetYear(), 2007);
}

TEST(OVDateTimeSetters, TimeOfDayRoundingAndWeeks) {
  OVDateTime date(2024, 3, 5, 7, 8, 9);
  date.SetTimeOfDay(13, 14, 15);
  ExpectFields(date.GetValue(), {2024, 3, 5, 13, 14, 15});
  // Hours run from 1 to 12: 13 gives 1, and both noon and midnight give 12.
  EXPECT_EQ(date.GetHour12(), 1);
  EXPECT_EQ(date.GetSecondsOfDay(), 13 * 3600 + 14 * 60 + 15);
  date.SetTimeFraction(0.5);
  ExpectFields(date.GetValue(), {2024, 3, 5, 12, 0, 0});
  EXPECT_EQ(date.GetHour12(), 12);
  date.SetTimeOfDay(0, 0, 0);
  EXPECT_EQ(date.GetHour12(), 12);

  OVDateTime early(-10.0);  // 1899-12-20
  early.SetTimeOfDay(6, 0, 0);
  // Setting a time before day 0 has to subtract it. Adding 0.25 to -10 would give -9.75, which is
  // another day at 18:00.
  EXPECT_NEAR(early.GetValue(), -10.25, kDayTolerance);
  EXPECT_NEAR(early.GetTimeOfDay(), 0.25, kDayTolerance);

  OVDateTime round(Compose(2024, 3, 5, 7, 8, 30));
  // 30 seconds go up to the next minute and 29 go down.
  round.RoundToMinute();
  ExpectFields(round.GetValue(), {2024, 3, 5, 7, 9, 0});
  OVDateTime down(Compose(2024, 3, 5, 7, 8, 29));
  down.RoundToMinute();
  ExpectFields(down.GetValue(), {2024, 3, 5, 7, 8, 0});

  OVDateTime removed(2024, 3, 5, 7, 8, 9);
  EXPECT_NEAR(removed.GetDatePart().GetValue(), Compose(2024, 3, 5), kDayTolerance);
  removed.RemoveTime();
  EXPECT_FALSE(removed.HasTime());

  OVDateTime thursday(2024, 3, 7, 10, 0, 0);
  // Counted from Sunday midnight: Thursday is 4 whole days, and 10:00 adds 10/24.
  EXPECT_NEAR(thursday.GetDaysIntoWeek(), 4 + 10.0 / 24.0, kDayTolerance);
  // Returns the number of days moved back and keeps the time of day.
  EXPECT_EQ(thursday.MoveToStartOfWeek(), 4);
  ExpectFields(thursday.GetValue(), {2024, 3, 3, 10, 0, 0});
  OVDateTime saturday(0.5);  // 1899-12-30 12:00; its Sunday lies before day 0
  EXPECT_EQ(saturday.MoveToStartOfWeek(), 6);
  // The value has to become -6.5. Taking 6 from 0.5 gives -5.5, which would read as noon on 25
  // December, one day late.
  ExpectFields(saturday.GetValue(), {1899, 12, 24, 12, 0, 0});
  OVDateTime unset;
  EXPECT_EQ(unset.MoveToStartOfWeek(), -1);
  EXPECT_TRUE(unset.IsZero());

  EXPECT_TRUE(OVDateTime(2024, 3, 5, 7, 8, 9).IsSameTimeOfDay(OVDateTime(2020, 1, 2, 7, 8, 9)));
  EXPECT_FALSE(OVDateTime(2024, 3, 5, 7, 8, 9).IsSameTimeOfDay(OVDateTime(2024, 3, 5, 7, 8, 10)));
  EXPECT_TRUE(OVDateTime(2024, 3, 5, 1, 0, 0).IsSameDay(OVDateTime(2024, 3, 5, 23, 0, 0)));
  // Days, hours, minutes and seconds are added up as a length of time, not read as calendar
  // fields.
  OVDateTime span(2.0, 12.0, 30.0, 30.0);
  EXPECT_NEAR(span.GetValue(), 2.0 + 0.5 + 30.0 / 1440.0 + 30.0 / 86400.0, kDayTolerance);
}

TEST(OVDateTimeReading, WeekdaysWeeksAndDayNumbers) {
  // An unset date counts as a weekday and not as weekend, although GetWeekday gives -1 for it.
  EXPECT_TRUE(OVDateTime().IsWeekday());
  EXPECT_FALSE(OVDateTime().IsWeekend());
  EXPECT_TRUE(OVDateTime(2024, 3, 8, 0, 0, 0).IsWeekday());   // Friday
  EXPECT_TRUE(OVDateTime(2024, 3, 9, 0, 0, 0).IsWeekend());   // Saturday
  EXPECT_TRUE(OVDateTime(2024, 3, 10, 0, 0, 0).IsWeekend());  // Sunday
  EXPECT_EQ(OVDateTime(2024, 2, 1, 0, 0, 0).GetDayOfYear(), 32);
  // 2024 began on a Monday: its first Sunday is 7 January.
  EXPECT_EQ(OVDateTime(2024, 1, 6, 0, 0, 0).GetWeekOfYear(false), 0);
  // With false, week 1 starts on the first Sunday and the days before it are week 0. With true, 1
  // January is already in week 1.
  EXPECT_EQ(OVDateTime(2024, 1, 7, 0, 0, 0).GetWeekOfYear(false), 1);
  EXPECT_EQ(OVDateTime(2024, 1, 1, 0, 0, 0).GetWeekOfYear(true), 1);
  EXPECT_EQ(OVDateTime(2024, 1, 14, 0, 0, 0).GetWeekOfYear(true), 2);
  // 31 December is day 366, 359 days after the first Sunday on day 7. That is 51 full weeks, so
  // the date lies in week 52.
  EXPECT_EQ(OVDateTime(2024, 12, 31, 0, 0, 0).GetWeekOfYear(false), 52);
  EXPECT_DOUBLE_EQ(OVDateTime(1900, 1, 1, 0, 0, 0).GetDayNumberFrom1900(), 1.0);
  EXPECT_DOUBLE_EQ(OVDateTime(1970, 1, 1, 0, 0, 0).GetDayNumberFrom1970(), 1.0);
  EXPECT_DOUBLE_EQ(OVDateTime().GetDayNumberFrom1900(), 0.0);
  // For an unset date the argument itself comes back, so callers choose their own answer for no
  // date.
  EXPECT_DOUBLE_EQ(OVDateTime().GetDaysSince(-7.0), -7.0);
  EXPECT_DOUBLE_EQ(OVDateTime().GetHoursSince(1000000.0), 1000000.0);
  EXPECT_DOUBLE_EQ(OVDateTime().GetDaysUntil(-8.0), -8.0);
}

// ---- Daylight saving ----

TEST(OVDateTimeDaylight, FixedRulesIn2024) {
  struct Case {
    // Rule 1 runs from the second Sunday of March to the first Sunday of November, rule 2 from the
    // last Sunday of March to the last Sunday of October. Both start at 02:00 and end at 01:00
    // local time with both moments included, so 01:00 is daylight and 01:01 is not. Rule 3 gives
    // no daylight time even in July.
    int rule;
    Ymdhms local;
    bool daylight;
  } cases[] = {
      {1, {2024, 3, 10, 2, 0, 0}, true},   {1, {2024, 11, 3, 1, 0, 0}, true},
      {1, {2024, 3, 10, 1, 59, 0}, false}, {1, {2024, 11, 3, 1, 1, 0}, false},
      {1, {2024, 7, 1, 12, 0, 0}, true},   {1, {2024, 1, 15, 12, 0, 0}, false},
      {2, {2024, 3, 31, 2, 0, 0}, true},   {2, {2024, 10, 27, 1, 0, 0}, true},
      {2, {2024, 3, 31, 1, 59, 0}, false}, {2, {2024, 10, 27, 1, 1, 0}, false},
      {3, {2024, 7, 1, 12, 0, 0}, false},
  };
  for (const Case& c : cases) {
    const Ymdhms& f = c.local;
    SCOPED_TRACE(testing::Message() << "rule " << c.rule << " " << f.month << "-" << f.day << " "
                                    << f.hour << ":" << f.minute);
    EXPECT_EQ(OVDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second).IsDaylightSaving(c.rule),
              c.daylight);
  }
  EXPECT_FALSE(OVDateTime().IsDaylightSaving(1));
}

TIME_ZONE_INFORMATION EasternZone() {
  TIME_ZONE_INFORMATION zone{};
  // Minutes to add to local time to reach UTC: 300 in winter and 300 - 60 = 240 in summer.
  zone.Bias = 300;
  zone.StandardBias = 0;
  zone.DaylightBias = -60;
  // With year 0 the record is a yearly rule, and its day field is the occurrence of the weekday in
  // the month, not a day of the month. The weekday is 0 for Sunday.
  zone.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0};  // first Sunday of November 02:00
  zone.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};   // second Sunday of March 02:00
  return zone;
}

TIME_ZONE_INFORMATION SydneyZone() {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = -600;
  zone.StandardBias = 0;
  zone.DaylightBias = -60;
  // Daylight time ends in April and begins in October, so it spans the new year. A test that only
  // looks between start and end would get every month wrong here.
  zone.StandardDate = SYSTEMTIME{0, 4, 0, 1, 3, 0, 0, 0};   // first Sunday of April 03:00
  zone.DaylightDate = SYSTEMTIME{0, 10, 0, 1, 2, 0, 0, 0};  // first Sunday of October 02:00
  return zone;
}

TIME_ZONE_INFORMATION ZoneWithoutDaylight() {
  TIME_ZONE_INFORMATION zone{};
  // UTC is local time minus 330 minutes. The zeroed transition records have month 0, which means
  // that there is no daylight time.
  zone.Bias = -330;
  return zone;
}

// Without daylight saving only the month of both transitions must be 0: the rest of
// the records may hold a time of day (as a zone that dropped daylight saving keeps it).
TIME_ZONE_INFORMATION ZoneWithoutDaylightKeepingTransitionTimes() {
  TIME_ZONE_INFORMATION zone{};
  zone.Bias = 180;
  // Still holds a shift, which must not be applied because both transition months are 0.
  zone.DaylightBias = -60;
  zone.StandardDate = SYSTEMTIME{0, 0, 0, 1, 1, 0, 0, 0};
  zone.DaylightDate = SYSTEMTIME{0, 0, 0, 2, 2, 0, 0, 0};
  return zone;
}

TEST(OVDateTimeDaylight, PinnedZoneRecords) {
  // The rows sit one minute on either side of a change, in the local time shown on the clock. The
  // hour from 01:00 to 02:00 on 3 November happens twice in the Eastern zone, and 01:59 is read as
  // its daylight pass, unlike under fixed rule 1.
  struct Case {
    const char* zoneName;
    TIME_ZONE_INFORMATION zone;
    Ymdhms local;
    bool daylight;
  } cases[] = {
      {"Eastern", EasternZone(), {2024, 3, 10, 1, 59, 0}, false},
      {"Eastern", EasternZone(), {2024, 3, 10, 2, 1, 0}, true},
      {"Eastern", EasternZone(), {2024, 7, 4, 12, 0, 0}, true},
      {"Eastern", EasternZone(), {2024, 11, 3, 1, 59, 0}, true},
      {"Eastern", EasternZone(), {2024, 11, 3, 2, 1, 0}, false},
      {"Eastern", EasternZone(), {2024, 12, 25, 12, 0, 0}, false},
      {"Sydney", SydneyZone(), {2024, 1, 15, 12, 0, 0}, true},
      {"Sydney", SydneyZone(), {2024, 4, 7, 2, 59, 0}, true},
      {"Sydney", SydneyZone(), {2024, 4, 7, 3, 1, 0}, false},
      {"Sydney", SydneyZone(), {2024, 7, 1, 12, 0, 0}, false},
      {"Sydney", SydneyZone(), {2024, 10, 6, 1, 59, 0}, false},
      {"Sydney", SydneyZone(), {2024, 10, 6, 2, 1, 0}, true},
      {"Sydney", SydneyZone(), {2024, 12, 31, 23, 0, 0}, true},
      {"India", ZoneWithoutDaylight(), {2024, 1, 1, 0, 0, 0}, false},
      {"India", ZoneWithoutDaylight(), {2024, 7, 1, 12, 0, 0}, false},
      {"No daylight, times kept", ZoneWithoutDaylightKeepingTransitionTimes(), {2024, 1, 1, 0, 30, 0},
       false},
      {"No daylight, times kept", ZoneWithoutDaylightKeepingTransitionTimes(), {2024, 7, 1, 12, 0, 0},
       false},
  };
  for (const Case& c : cases) {
    const Ymdhms& f = c.local;
    SCOPED_TRACE(testing::Message() << c.zoneName << " " << f.year << "-" << f.month << "-"
                                    << f.day << " " << f.hour << ":" << f.minute);
    EXPECT_EQ(OVDateTime(f.year, f.month, f.day, f.hour, f.minute, f.second)
                  .IsDaylightSavingIn(c.zone),
              c.daylight);
  }
}

// The system's zone conversions with the same records are the oracle, at instants that
// keep three hours away from the changes (where the hour of the change itself is
// defined by the rules above rather than by the system).
TEST(OVDateTimeDaylight, ZoneConversionsMatchTheSystemAwayFromTransitions) {
  struct Zone {
    const char* name;
    TIME_ZONE_INFORMATION record;
  } zones[] = {{"Eastern", EasternZone()}, {"Sydney", SydneyZone()},
               {"India", ZoneWithoutDaylight()},
               {"No daylight, times kept", ZoneWithoutDaylightKeepingTransitionTimes()}};
  for (Zone& zone : zones) {
    SCOPED_TRACE(zone.name);
    for (int year : {2015, 2024}) {
      // 7 shares no factor with 24, so the samples pass through every hour of the day. For 2015
      // the loop runs one day into the next year.
      for (int hours = 0; hours < 366 * 24; hours += 7) {
        const double utcValue = Compose(year, 1, 1) + hours / 24.0 + 17.0 / 1440.0;
        OVDateParts utcParts;
        utcParts.SetFromDate(utcValue, true, true, true);
        SYSTEMTIME expectedLocal{};
        ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&zone.record, utcParts.GetSystemTime(),
                                                    &expectedLocal));
        const OVDateParts localFields(expectedLocal.wYear, expectedLocal.wMonth,
                                      expectedLocal.wDay, expectedLocal.wHour,
                                      expectedLocal.wMinute, expectedLocal.wSecond);
        const double expected = localFields.ToDate();
        // Three hours from either transition of this year, in local time.
        OVDateTime probe(expected);
        // Taken from the local date, because the first UTC hours of January are still December of
        // the previous year in the Eastern zone.
        const int y = probe.GetYear();
        const auto& d = zone.record.DaylightDate;
        const auto& s = zone.record.StandardDate;
        // Zones without daylight time have no changes to keep away from, so all their instants are
        // compared.
        if (d.wMonth != 0) {
          // The record counts weekdays from 0 and GetNthWeekdayOfMonth from 1, hence the + 1. The
          // occurrence in wDay passes through unchanged.
          const double start =
              OVDateTime::GetNthWeekdayOfMonth(y, d.wMonth, d.wDayOfWeek + 1, d.wDay).GetValue() +
              d.wHour / 24.0;
          const double end =
              OVDateTime::GetNthWeekdayOfMonth(y, s.wMonth, s.wDayOfWeek + 1, s.wDay).GetValue() +
              s.wHour / 24.0;
          if (std::fabs(expected - start) < 0.125 || std::fabs(expected - end) < 0.125) continue;
        }
        OVDateTime local(utcValue);
        local.ToLocalTime(zone.record);
        // 1e-7 day is about 9 milliseconds, far below any zone shift.
        ASSERT_NEAR(local.GetValue(), expected, 1e-7) << "UTC hour " << hours << " of " << year;
        // Starts from the system's local time and not from our own result, so errors in the two
        // directions cannot cancel.
        OVDateTime back(expected);
        back.ToUTC(zone.record);
        ASSERT_NEAR(back.GetValue(), utcValue, 1e-7) << "UTC hour " << hours << " of " << year;
      }
    }
  }
}

TEST(OVDateTimeDaylight, ConversionsLeaveUnsetAlone) {
  OVDateTime unset;
  unset.ToLocalTime(EasternZone());
  EXPECT_TRUE(unset.IsZero());
  unset.ToUTC(EasternZone());
  EXPECT_TRUE(unset.IsZero());
  unset.ToLocalTime();
  unset.ToUTC();
  EXPECT_TRUE(unset.IsZero());
}

TEST(OVDateTimeDaylight, ShiftAcrossDayZeroKeepsTheCalendar) {
  // 1899-12-30 03:00 UTC in New York (UTC-5) is 1899-12-29 22:00: a value below zero.
  TIME_ZONE_INFORMATION zone = EasternZone();
  OVDateTime date(1899, 12, 30, 3, 0, 0);
  // Plain subtraction gives 0.125 - 5/24 = -0.083, which would read as 02:00 on 30 December. The
  // right value is -1 - 22/24, about -1.917.
  date.ToLocalTime(zone);
  ExpectFields(date.GetValue(), {1899, 12, 29, 22, 0, 0});
  date.ToUTC(zone);
  ExpectFields(date.GetValue(), {1899, 12, 30, 3, 0, 0});
}

// ---- Unix times, file times, variants ----

TEST(OVDateTimeUnix, FromAndToUnixTime) {
  OVDateTime date;
  date.FromUnixTime(784111777, 0, false, true);
  ExpectFields(date.GetValue(), {1994, 11, 6, 8, 49, 37});
  EXPECT_EQ(date.ToUnixTime(0, false), 784111777);
  // The first argument is a number of seconds added to the result; in FromUnixTime below, the
  // second argument is taken off before the conversion.
  EXPECT_EQ(date.ToUnixTime(100, false), 784111877);
  date.FromUnixTime(784111777 + 3600, 3600, false, true);
  ExpectFields(date.GetValue(), {1994, 11, 6, 8, 49, 37});
  // The last argument makes 0 seconds mean unset. With false, 0 is the instant 1970-01-01, day
  // 25569.
  date.FromUnixTime(0, 0, false, true);
  EXPECT_TRUE(date.IsZero());
  date.FromUnixTime(0, 0, false, false);
  EXPECT_DOUBLE_EQ(date.GetValue(), 25569.0);
  EXPECT_EQ(date.ToUnixTime(0, false), 0);  // not positive
  date.FromUnixTime(-86400, 0, false, false);
  ExpectFields(date.GetValue(), {1969, 12, 31, 0, 0, 0});
  // Instants at or before 1970-01-01 give 0, the same answer as an unset date, so this direction
  // cannot carry negative times.
  EXPECT_EQ(date.ToUnixTime(0, false), 0);
  EXPECT_EQ(OVDateTime().ToUnixTime(0, false), 0);
  // The fraction is rounded to the nearest second, not cut: 10.6 gives 11 and 10.4 gives 10.
  EXPECT_EQ(OVDateTime(25569.0 + 10.6 / 86400.0).ToUnixTime(0, false), 11);
  EXPECT_EQ(OVDateTime(25569.0 + 10.4 / 86400.0).ToUnixTime(0, false), 10);
}

TEST(OVDateTimeUnix, InstantsBeforeDayZeroSplitAsTheirCalendarTime) {
  // 1899-12-29 06:00 UTC is -2209226400 seconds.
  OVDateTime date;
  date.FromUnixTime(-2209226400, 0, false, false);
  // Adding the elapsed days to 25569 gives 25569 - 25569.75 = -0.75, which would read as 18:00 on
  // 30 December. The value has to be turned into day -1 with 0.25 for the time.
  EXPECT_NEAR(date.GetValue(), -1.25, kDayTolerance);
  date.FromUnixTime(-62135596800, 0, false, false);  // 0001-01-01
  // Year 1 must stay year 1: the two-digit expansion must not touch years that come from an
  // instant.
  ExpectFields(date.GetValue(), {1, 1, 1, 0, 0, 0});
}

TEST(OVDateTimeUnix, LocalFormsApplyTheSystemZone) {
  // The explicit int64_t picks the constructor that takes Unix seconds; a double would be taken as
  // a day value.
  OVDateTime viaConstructor(int64_t{1700000000});
  OVDateTime expected;
  expected.FromUnixTime(1700000000, 0, false, true);
  expected.ToLocalTime();
  EXPECT_DOUBLE_EQ(viaConstructor.GetValue(), expected.GetValue());
  EXPECT_EQ(viaConstructor.ToUnixTime(0, true), 1700000000);
  EXPECT_TRUE(OVDateTime(int64_t{0}).IsZero());
}

TEST(OVDateTimeFileTime, MatchesTheSystemConversions) {
  std::mt19937_64 random(11);
  for (int k = 0; k < 500; ++k) {
    // 1602 to 2400 in 100-ns units, whole seconds.
    const uint64_t seconds = 12000000000ull + random() % 25000000000ull;
    const uint64_t ticks = seconds * 10000000ull;
    // The 64-bit tick count is split into the low half, cut off by the cast, and the high half.
    FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SCOPED_TRACE(ticks);
    FILETIME local{};
    SYSTEMTIME fields{};
    // This system call applies the zone shift in force now, not the one of the date converted.
    // FromFileTime has to agree with it, so its local time can differ by the daylight hour from
    // that of ToLocalTime.
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &fields));
    double expected = 0.0;
    ASSERT_TRUE(SystemTimeToVariantTime(&fields, &expected));
    OVDateTime date;
    ASSERT_TRUE(date.FromFileTime(utc));
    ASSERT_NEAR(date.GetValue(), expected, kDayTolerance);
    FILETIME back{};
    ASSERT_TRUE(date.ToFileTime(&back));
    // Whole seconds come back tick for tick, although the date value in between is a double, so
    // the conversion has to remove its rounding error.
    EXPECT_EQ(back.dwLowDateTime, utc.dwLowDateTime);
    EXPECT_EQ(back.dwHighDateTime, utc.dwHighDateTime);
  }
}

TEST(OVDateTimeFileTime, KeepsMillisecondsAndRefusesWhatCannotBeConverted) {
  OVDateTime withMilliseconds(Compose(2024, 3, 5, 7, 8, 9) + 0.25 / 86400.0);
  FILETIME utc{};
  ASSERT_TRUE(withMilliseconds.ToFileTime(&utc));
  FILETIME local{};
  SYSTEMTIME fields{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  ASSERT_TRUE(FileTimeToSystemTime(&local, &fields));
  EXPECT_EQ(fields.wMilliseconds, 250);

  // Filled with ones to show that a refused conversion sets the output to zero and does not leave
  // old ticks behind.
  FILETIME stored{1, 1};
  EXPECT_FALSE(OVDateTime().ToFileTime(&stored));
  EXPECT_EQ(stored.dwLowDateTime, 0u);
  EXPECT_EQ(stored.dwHighDateTime, 0u);
  stored = FILETIME{1, 1};
  // FILETIME counts from 1601, so an earlier year has no value in it.
  EXPECT_FALSE(OVDateTime(1500, 1, 1, 0, 0, 0).ToFileTime(&stored));  // before 1601
  EXPECT_EQ(stored.dwHighDateTime, 0u);
  EXPECT_FALSE(OVDateTime(2024, 1, 1, 0, 0, 0).ToFileTime(nullptr));

  OVDateTime date(2024, 1, 1, 0, 0, 0);
  EXPECT_FALSE(date.FromFileTime(FILETIME{0, 0x80000000u}));  // 2^63: no calendar fields
  // The date held 2024 before the call, so a failed conversion clears it.
  EXPECT_TRUE(date.IsZero());
}

TEST(OVDateTimeVariant, DatesAreTakenOthersConverted) {
  VARIANT variant;
  VariantInit(&variant);
  variant.vt = VT_DATE;
  variant.date = 36585.5;
  OVDateTime date;
  EXPECT_TRUE(date.FromVariant(variant));
  EXPECT_DOUBLE_EQ(date.GetValue(), 36585.5);
  variant.vt = VT_R8;
  variant.dblVal = 25569.25;
  EXPECT_TRUE(date.FromVariant(variant));
  EXPECT_DOUBLE_EQ(date.GetValue(), 25569.25);
  variant.vt = VT_I4;
  variant.lVal = 2;
  EXPECT_TRUE(date.FromVariant(variant));
  EXPECT_DOUBLE_EQ(date.GetValue(), 2.0);
  variant.vt = VT_I4;
  variant.lVal = 0;
  // The number converts, but 0 is the unset value, so the call reports that there is no date.
  EXPECT_FALSE(date.FromVariant(variant));
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(L"no date at all");
  // Gives the date a value first, so the failed conversion is seen to clear it.
  date.SetValue(5.0);
  EXPECT_FALSE(date.FromVariant(text));
  EXPECT_TRUE(date.IsZero());
  // Frees the string allocated above. The other variant holds only plain numbers and needs no
  // clearing.
  VariantClear(&text);
}

// ---- Now ----

DWORD g_fakeTick = 0;
// Kept global because the clock functions below take no context. SetUp gives both globals their
// values before each test.
SYSTEMTIME g_fakeClock{};
DWORD FakeNowTick() { return g_fakeTick; }
void FakeNowClock(SYSTEMTIME* time) { *time = g_fakeClock; }

class OVDateTimeNow : public testing::Test {
 protected:
  void SetUp() override {
    // 512 milliseconds below the wrap, so the first test crosses it while the reading is still
    // cached.
    g_fakeTick = 0xFFFFFE00u;  // close to the wrap of the 32-bit tick count
    g_fakeClock = SYSTEMTIME{2024, 3, 2, 5, 10, 0, 0, 0};
    OVDateTime::SetClockForTesting(FakeNowTick, FakeNowClock);
  }
  // Null for both functions brings the system's clock back for the tests that follow.
  void TearDown() override { OVDateTime::SetClockForTesting(nullptr, nullptr); }
};

TEST_F(OVDateTimeNow, AdvancesByTheTickWithinASecondAndRereadsAfter) {
  // The first call reads the clock and fixes the tick from which the next calls count.
  const double first = OVDateTime::Now().GetValue();
  EXPECT_NEAR(first, Compose(2024, 3, 5, 10, 0, 0), kDayTolerance);
  g_fakeClock.wHour = 11;  // only a re-read can see this
  g_fakeTick += 400;       // wraps through zero
  // Near 45356 neighbouring doubles lie about 7.3e-12 apart, so a tolerance of 1e-12 asks for an
  // exact match.
  EXPECT_NEAR(OVDateTime::Now().GetValue(), first + 400 / 86400000.0, 1e-12);
  // The tick goes from 0xFFFFFF90 past zero to 488. Unsigned subtraction of the start tick still
  // gives 488 + 512 = 1000, while a signed or widened difference would not.
  g_fakeTick += 600;  // 1000 ms since the read: still cached
  EXPECT_NEAR(OVDateTime::Now().GetValue(), first + 1000 / 86400000.0, 1e-12);
  g_fakeTick += 1;  // 1001 ms: read again
  EXPECT_NEAR(OVDateTime::Now().GetValue(), Compose(2024, 3, 5, 11, 0, 0), kDayTolerance);
  // Counts from the second reading: only the new 10 milliseconds are added, not the 1001 before
  // it.
  g_fakeTick += 10;
  EXPECT_NEAR(OVDateTime::Now().GetValue(), Compose(2024, 3, 5, 11, 0, 0) + 10 / 86400000.0,
              1e-12);
}

TEST_F(OVDateTimeNow, DerivedReadingsUseNow) {
  g_fakeClock.wMilliseconds = 999;  // dropped by the whole-second read
  EXPECT_NEAR(OVDateTime::GetLocalNow().GetValue(), Compose(2024, 3, 5, 10, 0, 0), kDayTolerance);
  EXPECT_NEAR(OVDateTime(OVDateTime::kStartAtNow).GetValue(), Compose(2024, 3, 5, 10, 0, 0),
              kDayTolerance);
  EXPECT_TRUE(OVDateTime(2024, 3, 6, 0, 0, 0).IsFuture());
  EXPECT_TRUE(OVDateTime(2024, 3, 4, 0, 0, 0).IsPast());
  // Positive for a past date, and negative for a future one as in the hours below. The argument 0
  // is only the answer for an unset date.
  EXPECT_NEAR(OVDateTime(2024, 3, 4, 10, 0, 0).GetDaysSince(0), 1.0, 1e-9);
  EXPECT_NEAR(OVDateTime(2024, 3, 5, 8, 30, 0).GetHoursSince(0), 1.5, 1e-6);
  EXPECT_NEAR(OVDateTime(2024, 3, 5, 11, 0, 0).GetHoursSince(0), -1.0, 1e-6);
  EXPECT_NEAR(OVDateTime(2024, 3, 7, 10, 0, 0).GetDaysUntil(0), 2.0, 1e-9);
  OVDateTime raised(2024, 1, 1, 0, 0, 0);
  // Moves an earlier date up to now and leaves a later one alone.
  raised.RaiseToNow();
  EXPECT_NEAR(raised.GetValue(), Compose(2024, 3, 5, 10, 0, 0), kDayTolerance);
  OVDateTime later(2025, 1, 1, 0, 0, 0);
  later.RaiseToNow();
  EXPECT_NEAR(later.GetValue(), Compose(2025, 1, 1), kDayTolerance);
  // The two-digit window follows the clock's year unless pinned.
  g_fakeClock.wYear = 2090;
  // The tick has not moved since the earlier calls, so the year is taken from the clock itself and
  // not from the reading cached for Now.
  EXPECT_EQ(OVDateTime::ExpandTwoDigitYear(10), 2110);
}

}  // namespace
