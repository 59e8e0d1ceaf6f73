#pragma once
// OVDateTime: the one date-and-time type of the system. A single double counting days
// from 1899-12-30 00:00 (the OLE automation date: 1900-01-01 is 2.0, 1970-01-01 is
// 25569.0) with the time of day as the fraction; 0.0 means "not set". Values carry
// local time unless a caller converted them. For a value below zero the integer part
// counts days backwards and the time of day is the absolute value of the fraction.
//
// Markers in the time of day (compared with a tolerance of 0.01 second):
//   - a fraction of 0.2 second marks a time given explicitly as midnight (has a time);
//   - a value on 1 January without a time stands for a bare year (year-only), unless
//     its fraction is 0.1 second, which marks a full date on 1 January.
//
// Threading: the value type is not locked; one object is used by one thread at a time.
// The cache behind Now() is process-wide and unlocked (its two fields are atomics, so a
// race costs at most one extra read of the clock). The text hooks are set when the
// tools module is loaded (normally during start-up, before workers run) and cleared
// before it is unloaded.
//
// Members are grouped by the source file that implements them.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>

#include "core/OVString.h"

// The broken-down form: a validity flag and the system's calendar record.
class OVDateParts {
 public:
  OVDateParts() = default;  // valid false, every field 0
  // valid true, milliseconds 0, day of week left 0.
  OVDateParts(int year, int month, int day, int hour, int minute, int second);

  // ---- Fields and composition (OVDateTime.cpp) ----
  bool IsValid() const { return valid_; }
  void SetValid(bool valid) { valid_ = valid; }
  int GetYear() const { return time_.wYear; }
  void SetYear(int year) { time_.wYear = static_cast<WORD>(year); }
  int GetMonth() const { return time_.wMonth; }
  void SetMonth(int month) { time_.wMonth = static_cast<WORD>(month); }
  int GetDayOfWeek() const { return time_.wDayOfWeek; }  // 0-6, 0 = Sunday
  void SetDayOfWeek(int dayOfWeek) { time_.wDayOfWeek = static_cast<WORD>(dayOfWeek); }
  int GetDay() const { return time_.wDay; }
  void SetDay(int day) { time_.wDay = static_cast<WORD>(day); }
  int GetHour() const { return time_.wHour; }
  void SetHour(int hour) { time_.wHour = static_cast<WORD>(hour); }
  int GetMinute() const { return time_.wMinute; }
  void SetMinute(int minute) { time_.wMinute = static_cast<WORD>(minute); }
  int GetSecond() const { return time_.wSecond; }
  void SetSecond(int second) { time_.wSecond = static_cast<WORD>(second); }
  int GetMilliseconds() const { return time_.wMilliseconds; }
  void SetMilliseconds(int milliseconds) { time_.wMilliseconds = static_cast<WORD>(milliseconds); }
  // The calendar record for the system's date and time functions.
  SYSTEMTIME* GetSystemTime() { return &time_; }
  const SYSTEMTIME* GetSystemTime() const { return &time_; }

  // The value of the record's fields (milliseconds unused); 0 for an invalid field.
  double ToDate() const;
  // Splits date into the record. An unset date leaves valid false, year, day of week
  // and milliseconds 0 and the other fields 65535. With roundToSecond the time is
  // rounded to the second: 23:59:59.6 reads as 00:00:00 of the next day, or as hour 24
  // without withDate. Without withTime the time fields are 0; without withDate the date
  // fields are 0.
  void SetFromDate(double date, bool roundToSecond, bool withTime, bool withDate);

  // ---- System-format texts (OVDateTimeText.cpp) ----
  // The operating system's short date of the record for the user's default locale.
  OVString GetShortDateText() const;
  // The system's time without seconds; withMarker false leaves out AM/PM too.
  OVString GetTimeText(bool withMarker) const;

 private:
  bool valid_ = false;
  SYSTEMTIME time_{};
};

// What the date texts need of the tools module's locale service. Names are returned as
// strings the caller keeps; weekdays count 1-7 with 1 = Sunday, months 1-12, hours 0-23.
// localized false asks for the fixed English names that RFC 1123 dates use.
class OVDateLocale {
 public:
  virtual double ParseDate(const wchar_t* text, int flags) = 0;  // 0: not a date
  virtual int ParseMonthName(const wchar_t* text) = 0;            // 1-12, 0: unknown
  virtual OVString GetDayName(int weekday, bool localized) = 0;
  virtual OVString GetShortDayName(int weekday, bool localized) = 0;
  virtual OVString GetMonthName(int month, bool localized) = 0;
  virtual OVString GetShortMonthName(int month, bool localized) = 0;
  virtual OVString GetAmPm(int hour, bool localized) = 0;
  virtual OVString GetShortAmPm(int hour, bool localized) = 0;
  virtual OVString GetAgoText() = 0;  // follows an elapsed time in the past
  // Positions 0-2 of day, month and year in the user's short date; a service that
  // does not know leaves the outputs as they are.
  virtual void GetDateOrder(int* dayPosition, int* monthPosition, int* yearPosition) = 0;

 protected:
  OVDateLocale() = default;
  ~OVDateLocale() = default;
};

// How the core reaches the tools module from below the system layer: the system layer
// installs these once the module loader exists. getLocale returns the locale service
// (loading the module when needed) or null when it is absent; translate is the
// translator (the text unchanged when there is none). A null hook means "absent": names
// are then empty when localized and English otherwise, the date order keeps its
// defaults, free text is never parsed and fixed words stay untranslated.
struct OVDateTextHooks {
  OVDateLocale* (*getLocale)() = nullptr;
  OVString (*translate)(const wchar_t* text) = nullptr;
};
void SetDateTextHooks(const OVDateTextHooks& hooks);

// English names, the same on every machine (RFC 1123 and HTTP dates depend on them):
// weekday 1-7 from Sunday, month 1-12, hour 0-23; null outside the range.
const wchar_t* GetEnglishDayName(int weekday, bool shortName);
const wchar_t* GetEnglishMonthName(int month, bool shortName);
const wchar_t* GetEnglishAmPm(int hour, bool shortName);

class OVDateTime {
 public:
  // Days of one second, of the 0.01-second comparison tolerance and of the markers.
  static constexpr double kOneSecond = 1.1574074074074073e-05;
  static constexpr double kTolerance = 1.1574074074074073e-07;
  static constexpr double kExplicitTimeMarker = 2.3148148148148148e-06;  // 0.2 second
  static constexpr double kFullDateMarker = 1.1574074074074074e-06;      // 0.1 second
  static constexpr double kUnixEpoch = 25569.0;                          // 1970-01-01

  // Template flags of Format / FormatTo.
  static constexpr int kNoPictureLetters = 1;
  static constexpr int kNoPercentCodes = 2;
  static constexpr int kNoNamedWords = 4;
  static constexpr int kEnglishNames = 8;

  enum StartAt { kStartAtNow };

  // ---- Value, calendar, conversions (OVDateTime.cpp) ----
  OVDateTime() = default;                     // unset
  explicit OVDateTime(double value) : value_(value) {}
  explicit OVDateTime(StartAt);               // Now()
  OVDateTime(int year, int month, int day, int hour, int minute, int second);  // SetDateTime
  explicit OVDateTime(int64_t unixSeconds);   // local time of a Unix time; 0 gives unset
  OVDateTime(double days, double hours, double minutes, double seconds);  // SetSpan

  double GetValue() const { return value_; }
  void SetValue(double value) { value_ = value; }

  // Calendar functions. Years are proleptic Gregorian; a weekday counts 1-7 with
  // 1 = Sunday.
  static bool IsLeapYear(int year);
  static int DaysInYear(int year);
  static int GetDaysInMonth(int month, int year);  // 0 outside 1-12
  static int DayOfYear(int year, int month, int day);
  static int CountLeapYears(int first, int last);  // both included
  static int DaysInDecade(int year);
  static int DaysInYears(int first, int last);
  static int GetDayOfWeek(int year, int month, int day);  // 1-7
  // The n-th (1-5, 5 = the last) weekday of the month at 00:00; 0 when n < 1 or the
  // month is invalid.
  static OVDateTime GetNthWeekdayOfMonth(int year, int month, int weekday, int n);
  static OVDateTime GetLastWeekdayOfMonth(int year, int month, int weekday);
  // Years 1-99 land in the 100-year window that ends 20 years after the current year
  // (in 2026: 7 is 2007, 46 is 2046, 47 is 1947); other years are returned unchanged.
  static int ExpandTwoDigitYear(int year);
  static int MaxDaysInMonthRun(int n);
  // Local offset from UTC in days; kind 1 standard, 2 daylight, 0 the one in force.
  static double GetTimeZoneOffset(int kind);
  static bool IsWithinInterval(double start, double end, double t, double toleranceSeconds);
  // Compares from..to with start..end: 1 before, 2 after, 3 overlapping the start,
  // 4 overlapping the end, 5 inside. overlapSeconds (may be null) receives the overlap.
  static int ClassifyOverlap(double start, double end, double from, double to,
                             double* overlapSeconds, double toleranceSeconds);
  // True for "inside"; countPartial for overlaps at either end; false otherwise.
  static bool OverlapCounts(double start, double end, double from, double to,
                            double* overlapSeconds, double toleranceSeconds, bool countPartial);
  // ClassifyOverlap with tolerance and overlap in the values' own unit.
  static int ClassifyRange(double start, double end, double from, double to, double* overlap,
                           double tolerance);
  // Rounds half away from zero for a positive denominator; 0 for a zero denominator.
  static int64_t DivideRounded(int64_t numerator, int64_t denominator);

  // Construction and setting.
  void Clear() { value_ = 0.0; }
  void SetToNow();
  void SetSpan(double days, double hours, double minutes, double seconds);
  bool SetDateTime(int year, int month, int day, int hour, int minute, int second);  // always true
  // Setters that keep the markers: 0 reduces the value to its year; without keepPlain
  // a result on 1 January gets the full-date marker.
  void SetDay(int day, bool keepPlain);
  void SetMonth(int month, bool keepPlain);
  void SetYear(int year, bool forceYearOnly);
  void SetTimeOfDay(int hour, int minute, int second);
  void SetTimeFraction(double fraction);
  void RemoveTime();
  OVDateTime GetDatePart() const;
  void RoundToMinute();
  void Add(double days) { value_ += days; }
  void Subtract(double days) { value_ -= days; }
  void RaiseToNow();
  // Moves a set value to the Sunday of its week at the same time of day and returns the
  // day-of-week index it had (0-6); an unset value stays unset and gives -1.
  int MoveToStartOfWeek();

  // Reading.
  bool IsZero() const { return value_ == 0.0; }
  bool IsBefore(const OVDateTime& other) const { return value_ < other.value_; }
  bool IsSameDay(const OVDateTime& other) const;
  bool IsSameTimeOfDay(const OVDateTime& other) const;
  int GetYear() const;    // 0 when unset
  int GetMonth() const;   // 65535 when unset, as the other field getters
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetHour12() const;
  int GetWeekday() const;    // 1-7, -1 when unset
  int GetDayOfYear() const;  // -1 when unset
  int GetWeekOfYear(bool mondayFirst) const;
  double GetDaysIntoWeek() const;  // -1 when unset
  double GetTimeOfDay() const;
  int GetSecondsOfDay() const;
  bool HasTime() const;
  bool IsYearOnly() const;
  bool HasFullDate() const { return !IsYearOnly(); }
  bool IsFirstOfYear() const;
  bool IsWeekday() const;
  bool IsWeekend() const;
  bool IsFuture() const;
  bool IsPast() const;
  // Days (hours) from this value to Now(); the default when unset. Negative for a
  // value in the future.
  double GetDaysSince(double defaultDays) const;
  double GetHoursSince(double defaultHours) const;
  double GetDaysUntil(double defaultDays) const;
  double GetDayNumberFrom1900() const;
  double GetDayNumberFrom1970() const;

  // Daylight saving of this local value. Rule 0: the system's zone; 1: North American
  // (second Sunday of March 02:00 to first Sunday of November 01:00); 2: European (last
  // Sunday of March 02:00 to last Sunday of October 01:00); others: never.
  bool IsDaylightSaving(int rule) const;
  // Rule 0 with the given zone record instead of the system's.
  bool IsDaylightSavingIn(const TIME_ZONE_INFORMATION& zone) const;

  // Conversions. The zone forms take a zone record instead of the system's; the
  // daylight shift is always one hour.
  static OVDateTime Now();       // cached; re-reads the clock at most once a second
  static OVDateTime GetLocalNow();  // the system's local time to whole seconds
  void ToLocalTime();
  void ToUTC();
  void ToLocalTime(const TIME_ZONE_INFORMATION& zone);
  void ToUTC(const TIME_ZONE_INFORMATION& zone);
  bool FromFileTime(const FILETIME& fileTime);   // UTC file time; false (unset) on failure
  bool ToFileTime(FILETIME* fileTime) const;     // UTC file time; false (0) on failure
  void FromUnixTime(int64_t seconds, int64_t offsetSeconds, bool toLocal, bool zeroIsUnset);
  int64_t ToUnixTime(int64_t offsetSeconds, bool fromLocal) const;  // 0 when unset or <= 0
  bool FromVariant(const VARIANT& variant);

  // Test seams. A null tick or clock source restores the system's; either call empties
  // the cache of Now(). A current year of 0 restores the clock's year.
  static void SetClockForTesting(DWORD (*tickCount)(), void (*localTime)(SYSTEMTIME*));
  static void SetCurrentYearForTesting(int year);

  // ---- Texts (OVDateTimeText.cpp) ----
  // Template formatting: named words, picture letters and percent codes (flags above);
  // an unset value gives defaultText.
  void FormatTo(OVString& out, const wchar_t* templateText, int flags,
                const wchar_t* defaultText) const;
  OVString Format(const wchar_t* templateText, int flags, const wchar_t* defaultText) const;

  OVString GetDayName(bool shortName, bool english) const;
  OVString GetMonthName(bool shortName, bool english) const;
  OVString GetAmPmText(bool shortName, bool english) const;
  static OVString GetWeekdayName(int weekday, bool shortName, bool english);
  OVString GetDayText() const;
  OVString GetYearText() const;  // empty when unset
  OVString ToNumberText() const;  // empty when unset

  OVString GetTimeText(bool withMarker) const;
  OVString GetSpokenTimeText() const;
  OVString GetDateText(bool withTime, const wchar_t* defaultText) const;
  OVString GetRelativeDateText(bool withTime) const;

  OVString FormatISO8601(bool appendZ, bool dateOnlyWhenNoTime) const;
  OVString FormatRFC1123() const;  // the value taken as UTC
  static OVString FormatRFC1123Now();

  static OVString FormatDuration(int64_t seconds, int style);
  static OVString FormatClockTime(double seconds, int minHours, int decimals, bool twoDigitHours);
  static OVString FormatClockSeconds(int64_t seconds);
  static double ParseDurationSecondsExact(const wchar_t* text);
  static int ParseDurationSeconds(const wchar_t* text);

  bool FromText(const wchar_t* text, int flags);
  static int ParseYearText(const wchar_t* text);
  void SetYearFromText(const wchar_t* text, bool forceYearOnly);
  static int ParseMonthName(const wchar_t* text);
  void SetMonthFromText(const wchar_t* text, bool keepPlain);
  static OVString DateNumberTextFromUnixText(const wchar_t* text);
  static OVString UnixTextFromDateNumberText(const wchar_t* text);

 private:
  double value_ = 0.0;
};
