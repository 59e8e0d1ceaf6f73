/*
 * Checks the text side of OVDateTime: templates, names, system formats, ISO and HTTP dates,
 * durations and parsers. The hooks, clock and pinned year are shared static state, so the base
 * fixture sets them before each test and takes them out afterwards. The derived fixture adds a
 * fake locale service, which OVDateTime reaches through a plain function and a global pointer.
 * Expected texts come from worked tables, the C run time, the Windows format functions, or
 * tab-separated fixture files holding Python's results. Those files are turned into date values
 * first and then compared field by field and text by text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <cwchar>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVDateTime.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

// A locale service with recognisable names: localized names are German, English ones
// are what RFC 1123 needs. It records the last weekday, month and hour it was asked for.
class FakeLocale : public OVDateLocale {
 public:
  // Only "gestern" gives a date. The 0.0 for other texts is what FromText reports as a failure,
  // leaving the date zero. The flags are kept so that a test can see them arrive unchanged.
  double ParseDate(const wchar_t* text, int flags) override {
    lastParseFlags = flags;
    return std::wstring(text) == L"gestern" ? 45000.25 : 0.0;
  }
  int ParseMonthName(const wchar_t* text) override {
    const std::wstring t(text);
    if (t == L"März" || t == L"March") return 3;
    return 0;
  }
  // The weekday is stored before the lookup, so a request outside 1 to 7 is still recorded even
  // though the text comes back empty.
  OVString GetDayName(int weekday, bool localized) override {
    lastWeekday = weekday;
    return Pick(weekday, 1, localized ? kGermanDays : kEnglishDays);
  }
  OVString GetShortDayName(int weekday, bool localized) override {
    lastWeekday = weekday;
    return Pick(weekday, 1, localized ? kGermanShortDays : kEnglishShortDays);
  }
  OVString GetMonthName(int month, bool localized) override {
    return Pick(month, 1, localized ? kGermanMonths : kEnglishMonths);
  }
  OVString GetShortMonthName(int month, bool localized) override {
    return Pick(month, 1, localized ? kGermanShortMonths : kEnglishShortMonths);
  }
  // Takes the hour on the 24-hour scale: 0 to 11 is morning, 12 and later is afternoon, so 23
  // gives "nachm.".
  OVString GetAmPm(int hour, bool localized) override {
    lastHour = hour;
    return OVString(localized ? (hour < 12 ? L"vorm." : L"nachm.") : (hour < 12 ? L"AM" : L"PM"));
  }
  OVString GetShortAmPm(int hour, bool localized) override {
    lastHour = hour;
    return OVString(localized ? (hour < 12 ? L"v" : L"n") : (hour < 12 ? L"A" : L"P"));
  }
  OVString GetAgoText() override { return OVString(L" her"); }
  // While orderKnown is false the three outputs stay untouched, so whatever order the caller put
  // there beforehand remains in force.
  void GetDateOrder(int* day, int* month, int* year) override {
    if (orderKnown) {
      *day = dayPosition;
      *month = monthPosition;
      *year = yearPosition;
    }
  }

  bool orderKnown = false;
  // Each number is the zero-based place of that part in the written date: month 0, day 1, year 2
  // reads "March 5 2024".
  int dayPosition = 1, monthPosition = 0, yearPosition = 2;
  // The start values differ from what the tests look for, so a match shows that the service really
  // was asked. In particular lastWeekday starts at 0 because an unset date asks with -1.
  int lastWeekday = 0, lastHour = -1, lastParseFlags = -1;

 private:
  // Maps a number counted from `first` to an entry, so weekday 3 with first 1 reads entry 2,
  // "Dienstag". The length is found from the closing nullptr, which each table therefore must
  // keep. A number outside the table, such as -1 (entry -2), gives an empty text.
  static OVString Pick(int index, int first, const wchar_t* const* names) {
    const int i = index - first;
    int count = 0;
    while (names[count] != nullptr) ++count;
    return (i >= 0 && i < count) ? OVString(names[i]) : OVString();
  }
  // Sunday stands first because weekday 1 is Sunday. The four weekday tables must keep this same
  // order.
  static constexpr const wchar_t* kGermanDays[] = {L"Sonntag", L"Montag", L"Dienstag",
                                                   L"Mittwoch", L"Donnerstag", L"Freitag",
                                                   L"Samstag", nullptr};
  static constexpr const wchar_t* kGermanShortDays[] = {L"So", L"Mo", L"Di", L"Mi",
                                                        L"Do", L"Fr", L"Sa", nullptr};
  static constexpr const wchar_t* kEnglishDays[] = {L"Sunday", L"Monday", L"Tuesday",
                                                    L"Wednesday", L"Thursday", L"Friday",
                                                    L"Saturday", nullptr};
  static constexpr const wchar_t* kEnglishShortDays[] = {L"Sun", L"Mon", L"Tue", L"Wed",
                                                         L"Thu", L"Fri", L"Sat", nullptr};
  static constexpr const wchar_t* kGermanMonths[] = {
      L"Januar", L"Februar", L"März",     L"April",   L"Mai",      L"Juni",
      L"Juli",   L"August",  L"September", L"Oktober", L"November", L"Dezember", nullptr};
  static constexpr const wchar_t* kGermanShortMonths[] = {
      L"Jan", L"Feb", L"Mär", L"Apr", L"Mai", L"Jun", L"Jul", L"Aug", L"Sep", L"Okt", L"Nov",
      L"Dez", nullptr};
  static constexpr const wchar_t* kEnglishMonths[] = {
      L"January", L"February", L"March",     L"April",   L"May",      L"June",
      L"July",    L"August",   L"September", L"October", L"November", L"December", nullptr};
  static constexpr const wchar_t* kEnglishShortMonths[] = {
      L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun", L"Jul", L"Aug", L"Sep", L"Oct", L"Nov",
      L"Dec", nullptr};
};

// Not an owner. The hook is a plain function that carries no state of its own, so the object has
// to be handed over through this global. Whoever sets it must clear it before the object dies.
FakeLocale* g_locale = nullptr;
OVDateLocale* GetFakeLocale() { return g_locale; }

// A translator that knows a few of the fixed words.
OVString FakeTranslate(const wchar_t* text) {
  // The keys must match the source texts exactly, format specifiers included. A text that isn't
  // listed comes back as it was, so a missing entry shows up as English in the result.
  static const std::map<std::wstring, std::wstring> words = {
      {L"Midnight", L"Mitternacht"}, {L"Noon", L"Mittag"},
      {L"%.1f hours", L"%.1f Stunden"}, {L"hours", L"Stunden"},
      {L"hour", L"Stunde"}, {L"minutes", L"Minuten"}, {L"minute", L"Minute"},
  };
  auto found = words.find(text);
  return OVString(found != words.end() ? found->second.c_str() : text);
}

// Nothing in these tests advances the tick or the clock during a test, so two readings of the time
// agree.
DWORD g_tick = 0;
// SYSTEMTIME puts the weekday between month and day: the first 6 is June, the second is Saturday
// (Sunday is 0), and the 1 is the day.
SYSTEMTIME g_clock{2024, 6, 6, 1, 12, 0, 0, 0};
DWORD FakeTick() { return g_tick; }
void FakeClock(SYSTEMTIME* time) { *time = g_clock; }

// Every test runs with the clock at 2024-06-01 12:00 and the two-digit window pinned to
// 2026; the fixture with a locale installs the fake service and translator.
class OVDateTimeText : public testing::Test {
 protected:
  void SetUp() override {
    // Set again for each test so that a test that changed the clock can't affect the next one.
    g_clock = SYSTEMTIME{2024, 6, 6, 1, 12, 0, 0, 0};
    OVDateTime::SetClockForTesting(FakeTick, FakeClock);
    // Two-digit years are resolved against this year. With 2026, "46" becomes 2046 and "47"
    // becomes 1947; without the pin those expectations would shift as real years pass.
    OVDateTime::SetCurrentYearForTesting(2026);
    // Empty hooks mean no locale service and no translator, the state in which localized names are
    // empty and fixed words stay English.
    SetDateTextHooks(OVDateTextHooks{});
  }
  void TearDown() override {
    SetDateTextHooks(OVDateTextHooks{});
    OVDateTime::SetCurrentYearForTesting(0);
    OVDateTime::SetClockForTesting(nullptr, nullptr);
  }
};

class OVDateTimeTextWithLocale : public OVDateTimeText {
 protected:
  void SetUp() override {
    // Has to come first: the base clears the hooks, so installing the fakes before it would lose
    // them again.
    OVDateTimeText::SetUp();
    g_locale = &locale_;
    OVDateTextHooks hooks;
    hooks.getLocale = GetFakeLocale;
    hooks.translate = FakeTranslate;
    SetDateTextHooks(hooks);
  }
  void TearDown() override {
    // The hooks go before the pointer and the pointer before locale_ itself, so no step leaves a
    // hook that leads to a destroyed object.
    OVDateTimeText::TearDown();
    g_locale = nullptr;
  }
  FakeLocale locale_;
};

// Month, day, hour, minute and second are all different single digits, so a swapped field or a
// missing leading zero shows in the text.
const OVDateTime kSample(2024, 3, 5, 7, 8, 9);  // a Tuesday

// ---- Template formatting ----

TEST_F(OVDateTimeText, Format_WorkedExamples) {
  // The rows pin how a template is read. Named words match in either case and inside other text:
  // "Today" is "To" plus the word "day", giving "To5". Runs of a letter take the longest form
  // first: "yyy" is "yy" then "y", giving "244", and "ddddd" is "dddd" then "d". With named words
  // off, "year" is the letter y and a literal "ear", giving "4ear". Quoted text is literal, a
  // doubled quote inside it is one quote, and an unclosed quote runs to the end. Unknown percent
  // codes stay as written.
  struct Case {
    OVDateTime date;
    const wchar_t* templateText;
    int flags;
    const wchar_t* expected;
  } cases[] = {
      {kSample, L"yyyy-MM-dd HH:mm:ss", 0, L"2024-03-05 07:08:09"},
      {kSample, L"filename", 0, L"20240305-070809"},
      {kSample, L"d.M.yy", 0, L"5.3.24"},
      {kSample, L"\"Today\"", 0, L"Today"},
      {kSample, L"Today", 0, L"To5"},
      {kSample, L"\"\"\"hi\"\"\"", 0, L"\"hi\""},
      {kSample, L"\"unclosed d", 0, L"unclosed d"},
      {OVDateTime(999, 6, 1, 0, 0, 0), L"%Y", 0, L"0999"},
      {OVDateTime(2005, 6, 1, 0, 0, 0), L"%y", 0, L"05"},
      {OVDateTime(2024, 2, 1, 0, 0, 0), L"%j", 0, L"032"},
      {OVDateTime(1987, 6, 1, 0, 0, 0), L"decade", 0, L"1980's"},
      {OVDateTime(2024, 3, 22, 0, 0, 0), L"dayordinal", 0, L"22nd"},
      {OVDateTime(2024, 3, 1, 0, 0, 0), L"dayordinal", 0, L"1st"},
      {OVDateTime(2024, 3, 3, 0, 0, 0), L"dayordinal", 0, L"3rd"},
      // The teens take "th" in English: the 11th, not the 11st.
      {OVDateTime(2024, 3, 11, 0, 0, 0), L"dayordinal", 0, L"11th"},
      {OVDateTime(2024, 3, 12, 0, 0, 0), L"dayordinal", 0, L"12th"},
      {OVDateTime(2024, 3, 13, 0, 0, 0), L"dayordinal", 0, L"13th"},
      {OVDateTime(2024, 3, 31, 0, 0, 0), L"dayordinal", 0, L"31st"},
      {OVDateTime(2024, 3, 1, 0, 0, 0), L"DayOrdinal", 0, L"1st"},
      {kSample, L"YEAR month day hour:minute:second", OVDateTime::kEnglishNames, L"2024 March 5 7:8:9"},
      {kSample, L"dayname", OVDateTime::kEnglishNames, L"Tuesday"},
      {kSample, L"yyy", 0, L"244"},
      {kSample, L"y", 0, L"4"},
      {kSample, L"dddd ddd dd d", OVDateTime::kEnglishNames, L"Tuesday Tue 05 5"},
      {kSample, L"ddddd", OVDateTime::kEnglishNames, L"Tuesday5"},
      {kSample, L"MMMM MMM MM M", OVDateTime::kEnglishNames, L"March Mar 03 3"},
      {kSample, L"hh h HH H mm m ss s", 0, L"07 7 07 7 08 8 09 9"},
      {OVDateTime(2024, 3, 5, 13, 0, 0), L"hh:mm tt t", OVDateTime::kEnglishNames, L"01:00 PM P"},
      {OVDateTime(2024, 3, 5, 0, 30, 0), L"h:mm tt", OVDateTime::kEnglishNames, L"12:30 AM"},
      {kSample, L"%d/%m/%Y %H:%M:%S %%", 0, L"05/03/2024 07:08:09 %"},
      {kSample, L"%A %a %B %b", OVDateTime::kEnglishNames, L"Tuesday Tue March Mar"},
      {OVDateTime(2024, 3, 5, 15, 0, 0), L"%I %p", OVDateTime::kEnglishNames, L"03 PM"},
      {kSample, L"%w %U %W %q", 0, L"2 09 10 %q"},
      {kSample, L"%", 0, L"%"},
      {kSample, L"yyyy", OVDateTime::kNoPictureLetters, L"yyyy"},
      {kSample, L"%Y", OVDateTime::kNoPercentCodes, L"%Y"},
      {kSample, L"year", OVDateTime::kNoNamedWords | OVDateTime::kNoPictureLetters, L"year"},
      {kSample, L"year", OVDateTime::kNoNamedWords, L"4ear"},
      {OVDateTime(-3.0), L"decade", 0, L"1890's"},
      {kSample, L"DAYNAME", OVDateTime::kEnglishNames, L"Tuesday"},
      {kSample, L"dat", OVDateTime::kEnglishNames, L"5aA"},
      {kSample, L"d\u00e9", 0, L"5\u00e9"},
      {kSample, L"%j-%Y", 0, L"065-2024"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "template " << testing::PrintToString(std::wstring(c.templateText)));
    // The "-" is the text for an unset date. These dates are all set, so it must not appear as a
    // whole result.
    EXPECT_EQ(Wide(c.date.Format(c.templateText, c.flags, L"-")), c.expected);
  }
}

// The C run time's wcsftime over gmtime writes the same digits for the same instants:
// picture letters and percent codes against it over random instants of 1970-2037.
TEST_F(OVDateTimeText, Format_AgreesWithStrftimeOnRandomInstants) {
  // The fixed seed gives the same instants on every run, so a failure can be repeated.
  std::mt19937_64 random(4242);
  OVString out;
  wchar_t expected[64];
  for (int k = 0; k < 100000; ++k) {
    // Runs from 1970-01-01 00:00:01 to 2037-01-01 00:00:00, both included.
    const time_t seconds = static_cast<time_t>(1 + random() % 2114380800ull);
    // gmtime returns storage it shares between calls, so the fields are used up before the next
    // round.
    const tm* fields = gmtime(&seconds);
    ASSERT_NE(fields, nullptr);
    // wcsftime returns 0 when the text doesn't fit. This one has 23 characters, well within the
    // 64.
    ASSERT_GT(wcsftime(expected, 64, L"%Y-%m-%d %H:%M:%S %j", fields), 0u);
    OVDateTime date;
    date.FromUnixTime(seconds, 0, false, true);
    // Odd rounds use picture letters, even rounds percent codes, against the same expected text.
    // Reusing `out` also shows that each call replaces the earlier text instead of adding to it.
    date.FormatTo(out, (k % 2) ? L"yyyy-MM-dd HH:mm:ss %j" : L"%Y-%m-%d %H:%M:%S %j", 0, L"");
    ASSERT_EQ(Wide(out), std::wstring(expected)) << seconds;
  }
}

TEST_F(OVDateTimeText, Format_UnsetGivesDefaultAndOutputMayBeTheTemplate) {
  EXPECT_EQ(Wide(OVDateTime().Format(L"yyyy", 0, L"never")), L"never");
  EXPECT_EQ(Wide(OVDateTime().Format(L"yyyy", 0, nullptr)), L"");
  // From here on the output is also the template or the fallback. The result must be complete
  // before the output's old text is given up, otherwise the source would vanish while it is being
  // read.
  OVString inPlace(L"yyyy-MM-dd");
  kSample.FormatTo(inPlace, inPlace, 0, L"");
  EXPECT_EQ(Wide(inPlace), L"2024-03-05");
  OVString fallback(L"keep me");
  OVDateTime().FormatTo(fallback, L"yyyy", 0, fallback);
  EXPECT_EQ(Wide(fallback), L"keep me");
  // A template inside the output's text, and an output longer than any work area.
  OVString tail(L"ignored yyyy");
  // Skips the eight characters of "ignored ", so the template starts in the middle of the buffer
  // that is about to be overwritten.
  kSample.FormatTo(tail, tail.GetText() + 8, 0, L"");
  EXPECT_EQ(Wide(tail), L"2024");
  std::wstring longTemplate;
  std::wstring expected;
  // 150 repeats of 29 template characters, 4350 in all, give a result of 4050 characters.
  for (int k = 0; k < 150; ++k) {
    longTemplate += L"yyyy-MM-dd \"literal\" dayname ";
    expected += L"2024-03-05 literal Tuesday ";
  }
  OVString out(L"old text");
  kSample.FormatTo(out, longTemplate.c_str(), OVDateTime::kEnglishNames, L"");
  EXPECT_EQ(Wide(out), expected);
}

TEST_F(OVDateTimeText, Names_WithoutLocaleServiceAreEmptyUnlessEnglish) {
  // Both names are empty but the separators stay: nothing, then ", ", nothing, a blank and the 5.
  EXPECT_EQ(Wide(kSample.Format(L"dddd, MMMM d", 0, L"")), L",  5");
  EXPECT_EQ(Wide(kSample.GetDayName(false, false)), L"");
  EXPECT_EQ(Wide(kSample.GetDayName(true, true)), L"Tue");
  EXPECT_EQ(Wide(kSample.GetMonthName(false, true)), L"March");
  EXPECT_EQ(Wide(kSample.GetAmPmText(false, true)), L"AM");
  EXPECT_EQ(Wide(kSample.GetAmPmText(true, true)), L"A");
  // The first argument is the weekday, 1 for Sunday to 7 for Saturday. 0 and 8 lie just outside
  // and give an empty text, not a neighbouring name.
  EXPECT_EQ(Wide(OVDateTime::GetWeekdayName(1, true, true)), L"Sun");
  EXPECT_EQ(Wide(OVDateTime::GetWeekdayName(7, false, true)), L"Saturday");
  EXPECT_EQ(Wide(OVDateTime::GetWeekdayName(0, false, true)), L"");
  EXPECT_EQ(Wide(OVDateTime::GetWeekdayName(8, false, true)), L"");
  EXPECT_EQ(Wide(OVDateTime().GetDayName(false, true)), L"");
}

TEST_F(OVDateTimeTextWithLocale, Names_ComeFromTheLocaleService) {
  EXPECT_EQ(Wide(kSample.Format(L"dddd, d. MMMM yyyy", 0, L"")), L"Dienstag, 5. März 2024");
  EXPECT_EQ(Wide(kSample.Format(L"ddd MMM tt t", 0, L"")), L"Di Mär vorm. v");
  // kEnglishNames gives the English names even though the service could supply German ones.
  EXPECT_EQ(Wide(kSample.Format(L"dddd MMMM tt", OVDateTime::kEnglishNames, L"")),
            L"Tuesday March AM");
  EXPECT_EQ(Wide(OVDateTime::GetWeekdayName(2, false, false)), L"Montag");
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 23, 59, 59).GetAmPmText(false, false)), L"nachm.");
  // The service receives the full 24-hour value, not the 11 that a 12-hour clock would show.
  EXPECT_EQ(locale_.lastHour, 23);
  (void)OVDateTime().GetDayName(false, false);
  EXPECT_EQ(locale_.lastWeekday, -1);  // an unset value asks with -1
}

TEST_F(OVDateTimeTextWithLocale, Elapsed_UsesNowAndTheAgoText) {
  // The clock reads 2024-06-01 12:00; one day and two hours earlier.
  const OVDateTime earlier(2024, 5, 31, 10, 0, 0);
  const std::wstring elapsed = Wide(earlier.Format(L"elapsed", 0, L""));
  // 26 hours is past one day but short of two, so it is written in hours with one decimal, using
  // the translated format.
  EXPECT_EQ(elapsed, L"26.0 Stunden");
  // The ago text brings its own leading blank; the formatter adds none.
  EXPECT_EQ(Wide(earlier.Format(L"elapsedago", 0, L"")), elapsed + L" her");
  // One minute before the fixed clock gives 60 seconds, written as clock time.
  EXPECT_EQ(Wide(OVDateTime(2024, 6, 1, 11, 59, 0).Format(L"elapsed", 0, L"")), L"1:00");
}

// ---- System-format and relative texts ----

std::wstring SystemShortDate(int year, int month, int day) {
  // The weekday may stay 0, since GetDateFormatW works out the right one from the date.
  SYSTEMTIME time{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                  0, 0, 0, 0};
  wchar_t buffer[255];
  const int n = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time, nullptr, buffer, 255);
  // The count includes the terminator and is 0 on failure. The empty string then returned is
  // caught by the caller's check that the text isn't empty, so two failures can't pass as a match.
  return n > 0 ? std::wstring(buffer) : std::wstring();
}

std::wstring SystemTime(int hour, int minute, DWORD flags) {
  // The seconds are 0 although kSample has 9. That makes no difference because the callers pass
  // TIME_NOSECONDS.
  SYSTEMTIME time{2024, 3, 2, 5, static_cast<WORD>(hour), static_cast<WORD>(minute), 0, 0};
  wchar_t buffer[255];
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time, nullptr, buffer, 255);
  return n > 0 ? std::wstring(buffer) : std::wstring();
}

TEST_F(OVDateTimeText, SystemFormats_FollowTheUsersLocale) {
  // The expected texts come from Windows itself, so the test holds whatever regional settings the
  // user has.
  const std::wstring date = SystemShortDate(2024, 3, 5);
  ASSERT_FALSE(date.empty());
  const std::wstring time = SystemTime(7, 8, TIME_NOSECONDS);
  ASSERT_FALSE(time.empty());
  EXPECT_EQ(Wide(kSample.GetDateText(false, L"")), date);
  EXPECT_EQ(Wide(kSample.GetDateText(true, L"")), date + L" " + time);
  EXPECT_EQ(Wide(kSample.GetTimeText(true)), time);
  EXPECT_EQ(Wide(kSample.GetTimeText(false)), SystemTime(7, 8, TIME_NOSECONDS | TIME_NOTIMEMARKER));
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 0, 0, 0).GetDateText(true, L"")), date);  // no time
  EXPECT_EQ(Wide(OVDateTime().GetDateText(true, L"unknown")), L"unknown");
  // 1 January at exactly midnight stands for a year alone, so no day, month or time is written.
  EXPECT_EQ(Wide(OVDateTime(1999, 1, 1, 0, 0, 0).GetDateText(true, L"")), L"1999");
  EXPECT_EQ(Wide(kSample.Format(L"%x|date|%X", 0, L"")), date + L"|" + date + L"|" + time);
  OVDateParts parts(2024, 3, 5, 7, 8, 9);
  EXPECT_EQ(Wide(parts.GetShortDateText()), date);
}

TEST_F(OVDateTimeText, SpokenTime_MidnightAndNoonAreWords) {
  // Only exact midnight and noon turn into words here; 07:08 falls back to the system's time
  // format.
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 0, 0, 0).GetSpokenTimeText()), L"Midnight");
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 12, 0, 0).GetSpokenTimeText()), L"Noon");
  EXPECT_EQ(Wide(kSample.GetSpokenTimeText()), SystemTime(7, 8, TIME_NOSECONDS));
}

TEST_F(OVDateTimeTextWithLocale, SpokenTime_IsTranslated) {
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 0, 0, 0).GetSpokenTimeText()), L"Mitternacht");
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 12, 0, 0).GetSpokenTimeText()), L"Mittag");
}

TEST_F(OVDateTimeTextWithLocale, RelativeDate_TemplateFollowsDateOrderAndYear) {
  // The three numbers are the positions the fake service reports, zero-based. The year is left out
  // when it is the clock's year, 2024; the 2026 pinned for two-digit years plays no part. So
  // year-month-day order gives "2023 Mär 5" but only "Mär 5" for 2024. A time is added only if the
  // date has one.
  struct Case {
    bool orderKnown;
    int day, month, year;
    OVDateTime date;
    const wchar_t* expected;
  } cases[] = {
      {false, 0, 0, 0, OVDateTime(2024, 3, 5, 0, 0, 0), L"Mär 5"},       // default order 1 0 2
      {false, 0, 0, 0, OVDateTime(2023, 3, 5, 0, 0, 0), L"Mär 5 2023"},
      {true, 0, 1, 2, OVDateTime(2024, 3, 5, 0, 0, 0), L"5 Mär"},
      {true, 0, 1, 2, OVDateTime(2023, 3, 5, 0, 0, 0), L"5 Mär 2023"},
      {true, 2, 1, 0, OVDateTime(2024, 3, 5, 0, 0, 0), L"Mär 5"},
      {true, 2, 1, 0, OVDateTime(2023, 3, 5, 0, 0, 0), L"2023 Mär 5"},
      {true, 1, 0, 2, OVDateTime(2023, 3, 5, 0, 0, 0), L"Mär 5 2023"},
      {true, 0, 1, 2, OVDateTime(1999, 1, 1, 0, 0, 0), L"1999"},  // year-only
      {true, 0, 1, 2, OVDateTime(2024, 3, 5, 12, 0, 0), L"5 Mär Mittag"},
      {true, 0, 1, 2, OVDateTime(), L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
    // The order must be in place before the call, since the service is asked while the text is
    // built.
    locale_.orderKnown = c.orderKnown;
    locale_.dayPosition = c.day;
    locale_.monthPosition = c.month;
    locale_.yearPosition = c.year;
    EXPECT_EQ(Wide(c.date.GetRelativeDateText(true)), c.expected);
  }
  // Goes back to the default order, so the last checks don't depend on the final row of the table.
  // The false argument drops the time, as "shortdate" does beside "shortdatetime".
  locale_.orderKnown = false;
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 12, 0, 0).GetRelativeDateText(false)), L"Mär 5");
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 12, 0, 0).Format(L"shortdatetime|shortdate", 0, L"")),
            L"Mär 5 Mittag|Mär 5");
}

TEST_F(OVDateTimeText, RelativeDate_LowerCasesTheMarker) {
  std::wstring time = SystemTime(19, 30, TIME_NOSECONDS);
  // Applies the same change to the system's text that the class is expected to make. A locale
  // whose time has no AM or PM leaves the text as it is, and the comparison still holds.
  for (const wchar_t* pair : {L"AM", L"PM"}) {
    const size_t at = time.find(pair);
    if (at != std::wstring::npos) {
      time[at] = static_cast<wchar_t>(towlower(time[at]));
      time[at + 1] = static_cast<wchar_t>(towlower(time[at + 1]));
    }
  }
  // Without the locale service the month name is empty: only the day and the time.
  EXPECT_EQ(Wide(OVDateTime(2024, 3, 5, 19, 30, 0).GetRelativeDateText(true)), L" 5 " + time);
}

// ---- ISO 8601 and RFC 1123 ----

TEST_F(OVDateTimeText, ISO8601_WorkedExamples) {
  const OVDateTime midnight(2024, 3, 5, 0, 0, 0);
  EXPECT_EQ(Wide(midnight.FormatISO8601(true, true)), L"2024-03-05");
  // A whole day number reads as a date without a time. Adding the marker says that midnight is
  // meant, so the time part appears.
  EXPECT_EQ(Wide(OVDateTime(midnight.GetValue() + OVDateTime::kExplicitTimeMarker).FormatISO8601(true, true)),
            L"2024-03-05T00:00:00Z");
  EXPECT_EQ(Wide(OVDateTime(1999, 1, 1, 0, 0, 0).FormatISO8601(true, true)), L"1999");
  // With both arguments false the full date and time are written even at a bare midnight, and
  // without the Z.
  EXPECT_EQ(Wide(midnight.FormatISO8601(false, false)), L"2024-03-05T00:00:00");
  EXPECT_EQ(Wide(kSample.FormatISO8601(true, true)), L"2024-03-05T07:08:09Z");
  EXPECT_EQ(Wide(OVDateTime().FormatISO8601(true, true)), L"");
}

TEST_F(OVDateTimeText, RFC1123_WorkedExampleWithoutAndWithLocaleService) {
  const OVDateTime date(1994, 11, 6, 8, 49, 37);
  EXPECT_EQ(Wide(date.FormatRFC1123()), L"Sun, 6 Nov 1994 08:49:37 GMT");
  // Installed by hand because this test needs both states. The names must stay English although
  // the service could give German ones.
  FakeLocale locale;
  g_locale = &locale;
  OVDateTextHooks hooks;
  hooks.getLocale = GetFakeLocale;
  SetDateTextHooks(hooks);
  EXPECT_EQ(Wide(date.FormatRFC1123()), L"Sun, 6 Nov 1994 08:49:37 GMT");
  // The hook stays in place until TearDown. From here GetFakeLocale returns null, so nothing
  // reaches the local object once it is gone.
  g_locale = nullptr;
  EXPECT_EQ(Wide(OVDateTime().FormatRFC1123()), L"");
}

TEST_F(OVDateTimeText, RFC1123Now_IsNowInUTC) {
  // The comparison relies on the fixed clock; with a running one a second could pass between the
  // two readings.
  OVDateTime utc = OVDateTime::Now();
  utc.ToUTC();
  EXPECT_EQ(Wide(OVDateTime::FormatRFC1123Now()), Wide(utc.FormatRFC1123()));
}

// One fixture line. The weekday and day of the year are compared as they stand, so the file has to
// use OVDateTime's own numbering.
struct Instant {
  int64_t seconds;
  std::wstring iso, rfc, dateIso;
  int year, month, day, hour, minute, second, weekday, yday;
};

std::vector<Instant> ReadInstants() {
  std::vector<Instant> instants;
  std::wstringstream stream(ovtest::ReadUtf8File(ovtest::FixturePath(L"dates_instants.txt")));
  std::wstring line;
  while (std::getline(stream, line)) {
    std::vector<std::wstring> f;
    size_t start = 0;
    // Splits at each tab and keeps empty fields: "a", tab, tab, "b" gives "a", "" and "b". The
    // text after the last tab is added once the loop ends, or the last column would be lost.
    for (size_t tab; (tab = line.find(L'\t', start)) != std::wstring::npos; start = tab + 1) {
      f.push_back(line.substr(start, tab - start));
    }
    f.push_back(line.substr(start));
    // Lines with another number of columns, such as a blank one at the end, are passed over. The
    // count check after the loop notices if too few remain.
    if (f.size() != 12) continue;
    Instant i;
    i.seconds = std::stoll(f[0]);
    i.iso = f[1];
    i.rfc = f[2];
    i.year = std::stoi(f[3]);
    i.month = std::stoi(f[4]);
    i.day = std::stoi(f[5]);
    i.hour = std::stoi(f[6]);
    i.minute = std::stoi(f[7]);
    i.second = std::stoi(f[8]);
    i.weekday = std::stoi(f[9]);
    i.yday = std::stoi(f[10]);
    // The date-only text is the last column, although the struct declares it beside the other
    // texts.
    i.dateIso = f[11];
    instants.push_back(i);
  }
  // An ASSERT can't be used here, because it needs a function that returns void.
  EXPECT_GT(instants.size(), 1000u) << "fixture missing or short";
  return instants;
}

// Python writes the day of the month and the year with leading zeros ("Sun, 06 Nov
// 1994", "0999"); our form writes both as plain numbers.
std::wstring WithoutLeadingZeros(const std::wstring& rfc) {
  // "Sun, 06 Nov 0999 08:49:37 GMT" splits into "Sun,", "06", "Nov" and "0999". The two numbers
  // become 6 and 999, and the rest of the line keeps its leading blank, which is why none is added
  // after the year.
  std::wstringstream in(rfc);
  std::wstring dayName, day, month, year, rest;
  in >> dayName >> day >> month >> year;
  std::getline(in, rest);
  return dayName + L" " + std::to_wstring(std::stoi(day)) + L" " + month + L" " +
         std::to_wstring(std::stoi(year)) + rest;
}

TEST_F(OVDateTimeText, StandardForms_MatchPythonOverYears1To9999) {
  for (const Instant& i : ReadInstants()) {
    SCOPED_TRACE(i.seconds);
    OVDateTime date;
    date.FromUnixTime(i.seconds, 0, false, false);
    // These two stop at the first mismatch, so one wrong rule doesn't repeat its failure over the
    // whole fixture.
    ASSERT_EQ(Wide(date.FormatISO8601(false, false)), i.iso);
    ASSERT_EQ(Wide(date.FormatRFC1123()), WithoutLeadingZeros(i.rfc));
    EXPECT_EQ(date.GetYear(), i.year);
    EXPECT_EQ(date.GetMonth(), i.month);
    EXPECT_EQ(date.GetDay(), i.day);
    EXPECT_EQ(date.GetHour(), i.hour);
    EXPECT_EQ(date.GetMinute(), i.minute);
    EXPECT_EQ(date.GetSecond(), i.second);
    EXPECT_EQ(date.GetWeekday(), i.weekday);
    EXPECT_EQ(date.GetDayOfYear(), i.yday);
    EXPECT_EQ(OVDateTime::GetDayOfWeek(i.year, i.month, i.day), i.weekday);
    OVDateTime day = date.GetDatePart();
    // 1899-12-30 is day 0, so without its time it can't be told from an unset date.
    if (day.IsZero()) continue;
    // 1 January without a time reads as a year alone and would give "1999" where the fixture holds
    // a full date.
    if (!day.IsYearOnly()) {
      EXPECT_EQ(Wide(day.FormatISO8601(true, true)), i.dateIso);
    }
    // Only instants after the start of 1970 are converted back to seconds.
    if (i.seconds > 0) {
      EXPECT_EQ(date.ToUnixTime(0, false), i.seconds);
    }
  }
}

// The fields of one tab-separated fixture line.
std::vector<std::wstring> TabFields(const std::wstring& line) {
  // Gives one field more than there are tabs, so an empty line yields a single empty field, not
  // none.
  std::vector<std::wstring> f;
  size_t start = 0;
  for (size_t tab; (tab = line.find(L'\t', start)) != std::wstring::npos; start = tab + 1) {
    f.push_back(line.substr(start, tab - start));
  }
  f.push_back(line.substr(start));
  return f;
}

// The value of an instant given in milliseconds since 1970: before 1899-12-30 the day
// counts backwards and the time of day is the fraction's absolute value.
double ValueOfUnixMilliseconds(int64_t ms) {
  // Milliseconds become days on a scale that runs evenly through day 0; the next lines turn that
  // into the stored form.
  const double linear = static_cast<double>(ms) / 86400000.0 + OVDateTime::kUnixEpoch;
  const double day = std::floor(linear);
  // On the even scale -1.75 is day -2 at 06:00: the floor is -2 and the remainder 0.25, so the
  // value becomes -2.25. From day 0 on both forms are the same number.
  return day >= 0.0 ? linear : day - (linear - day);
}

// Texts round the time to the whole second; from 23:59:59.5 on that is 00:00:00 of the
// next day (never an hour 24, which no reader of HTTP or ISO dates accepts). Weeks of
// the year, also before 1899-12-30 where the time of day counts backwards.
TEST_F(OVDateTimeText, RoundedTextsAndWeeks_MatchPythonForInstantsWithMilliseconds) {
  std::wstringstream stream(ovtest::ReadUtf8File(ovtest::FixturePath(L"dates_fractions.txt")));
  std::wstring line;
  int checked = 0;
  while (std::getline(stream, line)) {
    const std::vector<std::wstring> f = TabFields(line);
    // Stricter than ReadInstants: a line that doesn't have exactly eight fields, a blank one
    // included, ends the test.
    ASSERT_EQ(f.size(), 8u) << "fixture line: " << testing::PrintToString(line);
    SCOPED_TRACE(testing::Message() << "ms " << testing::PrintToString(f[0]));
    const OVDateTime date(ValueOfUnixMilliseconds(std::stoll(f[0])));
    ASSERT_FALSE(date.IsZero());
    EXPECT_EQ(Wide(date.FormatISO8601(false, false)), f[1]);
    EXPECT_EQ(Wide(date.FormatRFC1123()), WithoutLeadingZeros(f[2]));
    // With picture letters and named words off only the percent codes act, so the first part must
    // equal the ISO text in the second column.
    const int flags = OVDateTime::kNoPictureLetters | OVDateTime::kNoNamedWords;
    EXPECT_EQ(Wide(date.Format(L"%Y-%m-%dT%H:%M:%S %j %U %W", flags, L"")),
              f[1] + L" " + f[3] + L" " + f[4] + L" " + f[5]);
    EXPECT_EQ(date.GetWeekOfYear(false), std::stoi(f[6]));
    EXPECT_EQ(date.GetWeekOfYear(true), std::stoi(f[7]));
    ++checked;
  }
  // Without this count an empty fixture would skip the loop and pass.
  EXPECT_GT(checked, 1000) << "fixture missing or short";
}

TEST_F(OVDateTimeText, TimeText_HalfASecondBeforeMidnightIsMidnight) {
  // 23:59:59.6 on New Year's Eve rounds up to midnight, which has to carry through day, month and
  // year to 2025-01-01.
  const double late = OVDateTime(2024, 12, 31, 0, 0, 0).GetValue() + 86399.6 / 86400.0;
  // Without the marker this value would read as the year 2025 alone instead of a moment at
  // midnight.
  const OVDateTime midnight(OVDateTime(2025, 1, 1, 0, 0, 0).GetValue() +
                            OVDateTime::kExplicitTimeMarker);
  EXPECT_EQ(Wide(OVDateTime(late).GetTimeText(true)), Wide(midnight.GetTimeText(true)));
  EXPECT_EQ(Wide(OVDateTime(late).Format(L"filename", 0, L"")), L"20250101-000000");
  EXPECT_EQ(Wide(OVDateTime(late).GetSpokenTimeText()), L"Midnight");
}

// ---- Durations ----

TEST_F(OVDateTimeText, FormatDuration_WorkedExamples) {
  // Style 0 picks its unit from the exact seconds and rounds afterwards: clock form below one day,
  // hours below two, days below 365, then years of 365 days. So 172799 is still in hours and
  // rounds to "48.0 hours", while one second more gives "2.0 days". Style 1 rounds to whole
  // minutes from 30 seconds on: 3659 seconds is 61 minutes, "1 hour 1 minute". Style 3 drops the 5
  // minutes after an hour but keeps 12. The row with 2 to the power 32 needs more than 32 bits.
  // Style 7 gives the clock form, like style 0.
  struct Case {
    int64_t seconds;
    int style;
    const wchar_t* expected;
  } cases[] = {
      {86399, 0, L"23:59:59"},
      {90000, 0, L"25.0 hours"},
      {259200, 0, L"3.0 days"},
      {63072000, 0, L"2.00 years"},
      {-5, 0, L"-0:05"},
      {59, 0, L"0:59"},
      {3661, 0, L"1:01:01"},
      {-90, 0, L"-1:30"},
      {172799, 0, L"48.0 hours"},
      {172800, 0, L"2.0 days"},
      {31535999, 0, L"365.0 days"},
      {31536000, 0, L"1.00 years"},
      {int64_t{1} << 32, 0, L"136.19 years"},
      {99, 7, L"1:39"},
      {3659, 1, L"1 hour 1 minute"},
      {3929, 1, L"1 hour 5 minutes"},
      {3929, 3, L"1 hour"},
      {4320, 3, L"1 hour 12 minutes"},
      {3600, 1, L"1 hour"},
      {29, 1, L"29 seconds"},
      {30, 1, L"1 minute"},
      {1, 1, L"1 second"},
      {0, 1, L"0 seconds"},
      {-10, 1, L"-10 seconds"},
      {7380, 2, L"2 hours"},
      {7560, 2, L"2.1 hours"},
      {150, 2, L"3 minutes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " style " << c.style);
    EXPECT_EQ(Wide(OVDateTime::FormatDuration(c.seconds, c.style)), c.expected);
  }
}

TEST_F(OVDateTimeTextWithLocale, FormatDuration_TranslatesFormatsAndNouns) {
  EXPECT_EQ(Wide(OVDateTime::FormatDuration(90000, 0)), L"25.0 Stunden");
  // 7260 seconds is 121 minutes. Hours and minutes choose singular or plural separately, and each
  // form is translated as its own word.
  EXPECT_EQ(Wide(OVDateTime::FormatDuration(7260, 1)), L"2 Stunden 1 Minute");
  EXPECT_EQ(Wide(OVDateTime::FormatDuration(3900, 1)), L"1 Stunde 5 Minuten");
}

TEST_F(OVDateTimeText, FormatClockTime_Forms) {
  // minHours is the number of hours from which an hour part is written: 0 shows it even for 59
  // seconds, 3 leaves two hours as "120:00", and -1 leaves it out of 3661 seconds. Decimals of -1
  // keep the fraction that is there, so 90.25 ends in ".25". Rounding happens before the split
  // into parts: 3599.96 with one decimal is 3600.0 and gains an hour, while 119.94 becomes 119.9
  // and stays below two minutes.
  struct Case {
    double seconds;
    int minHours, decimals;
    bool twoDigitHours;
    const wchar_t* expected;
  } cases[] = {
      {3661, 1, 0, false, L"1:01:01"},
      {59, 1, 0, false, L"0:59"},
      {-90, 1, 0, false, L"-1:30"},
      {59, 0, 0, false, L"0:00:59"},
      {3661, 1, 0, true, L"01:01:01"},
      {3661, -1, 0, false, L"61:01"},
      {90.5, 1, 1, false, L"1:30.5"},
      {90.25, 1, -1, false, L"1:30.25"},
      {7200, 3, 0, false, L"120:00"},
      // Seconds that round up to 60 carry into the minute and the hour.
      {59.7, 1, 0, false, L"1:00"},
      {59.5, 1, 0, false, L"1:00"},
      {-59.7, 1, 0, false, L"-1:00"},
      {3599.96, 1, 1, false, L"1:00:00.0"},
      {119.94, 1, 1, false, L"1:59.9"},
      {58.7, 1, 0, false, L"0:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(Wide(OVDateTime::FormatClockTime(c.seconds, c.minHours, c.decimals, c.twoDigitHours)),
              c.expected);
  }
  EXPECT_EQ(Wide(OVDateTime::FormatClockSeconds(3661)), L"1:01:01");
}

TEST_F(OVDateTimeText, ParseDuration_Forms) {
  // Each further part multiplies the sum by 60, and a fourth part is ignored. The sign belongs to
  // its own part only: "-1:30" is -60 plus 30, so -30. Halves round away from zero, giving 3 and
  // -3 for 2.5 and -2.5. The huge row stays exact as a double, but its rounded form stops at the
  // largest int. "1::30" counts the empty part as zero minutes: 3600 plus 30.
  struct Case {
    const wchar_t* text;
    double exact;
    int rounded;
  } cases[] = {
      {L"4:05", 245, 245},       {L"1:02:03", 3723, 3723}, {L"90", 90, 90},
      {L"", 0, 0},               {nullptr, 0, 0},          {L"1:30.5", 90.5, 91},
      {L"1:02:03:04", 3723, 3723}, {L"x:y", 0, 0},         {L"-1:30", -30, -30},
      {L"2.5", 2.5, 3},          {L"-2.5", -2.5, -3},      {L"999999999:00:00", 3599999996400.0, 2147483647},
      // The parts are those of the string array's split: a colon at the very end opens
      // no further part, an empty part inside counts.
      {L"5:", 5, 5},             {L"1:30:", 90, 90},       {L"1::30", 3630, 3630},
      {L"1:2::", 3720, 3720},    {L":", 0, 0},             {L":30", 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text == nullptr ? "null" : testing::PrintToString(std::wstring(c.text)));
    EXPECT_DOUBLE_EQ(OVDateTime::ParseDurationSecondsExact(c.text), c.exact);
    EXPECT_EQ(OVDateTime::ParseDurationSeconds(c.text), c.rounded);
  }
}

// ---- Parsers ----

TEST_F(OVDateTimeText, ParseYearText_Forms) {
  // Exactly two or four digits are accepted, and a blank counts as a character, so " 85" fails.
  // "0007" goes through the two-digit window like "07". "00" gives 0, the value for no year, and
  // not 2000. The last row spells 1985 in Arabic-Indic digits.
  struct Case {
    const wchar_t* text;
    int year;
  } cases[] = {
      {L"85", 1985}, {L"2024", 2024}, {L"123", 0},  {L"20x4", 0}, {L"07", 2007},
      {L"0007", 2007}, {L"00", 0},    {L"46", 2046}, {L"47", 1947}, {L"26", 2026},
      {L"", 0},      {nullptr, 0},    {L"12345", 0}, {L" 85", 0},  {L"\x0661\x0669\x0668\x0665", 1985},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    EXPECT_EQ(OVDateTime::ParseYearText(c.text), c.year);
  }
  OVDateTime date(2024, 3, 5, 7, 8, 9);
  // A valid year replaces only the year and keeps the month; a text without one clears the whole
  // date.
  date.SetYearFromText(L"99", false);
  EXPECT_EQ(date.GetYear(), 1999);
  EXPECT_EQ(date.GetMonth(), 3);
  date.SetYearFromText(L"abc", false);
  EXPECT_TRUE(date.IsZero());
}

TEST_F(OVDateTimeText, Parsers_WithoutLocaleService) {
  OVDateTime date(2024, 3, 5, 0, 0, 0);
  // A failed parse also clears the earlier value, so the old date can't be taken for the result.
  EXPECT_FALSE(date.FromText(L"gestern", 0));
  EXPECT_TRUE(date.IsZero());
  EXPECT_EQ(OVDateTime::ParseMonthName(L"March"), 0);
  OVDateTime month(2024, 3, 5, 0, 0, 0);
  month.SetMonthFromText(L"March", false);  // no service: the number of "March" is 0
  EXPECT_TRUE(month.IsYearOnly());
  OVDateTime numbered(2024, 3, 5, 0, 0, 0);
  // Digits are read without the locale service, and the day is kept.
  numbered.SetMonthFromText(L"7", false);
  EXPECT_EQ(numbered.GetMonth(), 7);
  EXPECT_EQ(numbered.GetDay(), 5);
}

TEST_F(OVDateTimeTextWithLocale, Parsers_UseTheLocaleService) {
  OVDateTime date;
  EXPECT_TRUE(date.FromText(L"gestern", 3));
  EXPECT_DOUBLE_EQ(date.GetValue(), 45000.25);
  EXPECT_EQ(locale_.lastParseFlags, 3);
  // The earlier successful result must not survive this failure.
  EXPECT_FALSE(date.FromText(L"irgendwann", 0));
  EXPECT_TRUE(date.IsZero());
  EXPECT_FALSE(date.FromText(L"", 0));
  EXPECT_FALSE(date.FromText(nullptr, 0));
  EXPECT_EQ(OVDateTime::ParseMonthName(L"März"), 3);
  OVDateTime month(2024, 6, 5, 0, 0, 0);
  month.SetMonthFromText(L"März", false);
  EXPECT_EQ(month.GetMonth(), 3);
  // A month given as a number works beside the names, although the fake service doesn't know the
  // text "11".
  month.SetMonthFromText(L"11", false);
  EXPECT_EQ(month.GetMonth(), 11);
}

TEST_F(OVDateTimeText, NumberTexts) {
  EXPECT_EQ(Wide(OVDateTime(25569.5).ToNumberText()), L"25569.5");
  EXPECT_EQ(Wide(OVDateTime(36585.25).ToNumberText()), L"36585.25");
  EXPECT_EQ(Wide(OVDateTime().ToNumberText()), L"");
  EXPECT_EQ(Wide(OVDateTime(1999, 1, 1, 0, 0, 0).GetYearText()), L"1999");
  EXPECT_EQ(Wide(OVDateTime().GetYearText()), L"");
  EXPECT_EQ(Wide(kSample.GetDayText()), L"5");

  // Zero and empty both stand for no date, so neither turns into 1970.
  EXPECT_EQ(Wide(OVDateTime::DateNumberTextFromUnixText(L"0")), L"");
  EXPECT_EQ(Wide(OVDateTime::DateNumberTextFromUnixText(L"")), L"");
  OVDateTime local;
  local.FromUnixTime(784111777, 0, true, false);
  // Compared with a value converted here instead of a fixed number, because local time depends on
  // the machine's time zone.
  EXPECT_EQ(Wide(OVDateTime::DateNumberTextFromUnixText(L"784111777")), Wide(local.ToNumberText()));
  const OVString number = OVDateTime::DateNumberTextFromUnixText(L"784111777");
  // Going there and back must return the same second, so the number text needs enough digits for
  // the time of day.
  EXPECT_EQ(Wide(OVDateTime::UnixTextFromDateNumberText(number)), L"784111777");
  EXPECT_EQ(Wide(OVDateTime::UnixTextFromDateNumberText(L"0")), L"0");
  EXPECT_EQ(Wide(OVDateTime::UnixTextFromDateNumberText(L"")), L"0");
  // Day 100 is 1900-04-09, which has no positive Unix time and gives "0", as an empty text does.
  EXPECT_EQ(Wide(OVDateTime::UnixTextFromDateNumberText(L"100")), L"0");  // before 1970
}

}  // namespace
