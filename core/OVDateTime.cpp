#include "core/OVDateTime.h"

#include <atomic>
#include <cmath>

namespace {

constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Days from 1970-01-01 back to the day the value counts from (1899-12-30).
constexpr int64_t kUnixEpochDay = 25569;
// Splitting refuses values this far from the epoch (beyond any year an int can hold).
constexpr double kLargestDayNumber = 1.0e11;

int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

// Leap years from year 1 (or backwards through year 0) up to and including year.
int64_t LeapYearsThrough(int64_t year) {
  return FloorDiv(year, 4) - FloorDiv(year, 100) + FloorDiv(year, 400);
}

int64_t CountLeaps(int64_t first, int64_t last) {
  if (last < first) return 0;
  return LeapYearsThrough(last) - LeapYearsThrough(first - 1);
}

bool IsLeap(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The day number (1899-12-30 = 0) of day 1 of the year.
int64_t DayNumberOfYearStart(int64_t year) {
  int64_t days = 0;
  if (year > 1900) {
    days = (year - 1900) * 365 + CountLeaps(1900, year - 1);
  } else if (year < 1900) {
    days = -((1900 - year) * 365 + CountLeaps(year, 1899));
  }
  return days + 2;
}

// A day number and a time of day (0 <= time < 1) as a value: days before the epoch
// count backwards and carry the time as a negative fraction.
double ValueOf(int64_t day, double time) {
  const double d = static_cast<double>(day);
  return day >= 0 ? d + time : d - time;
}

// The composition rule of every value made from fields. The day is not compared with
// the month's length, so 31 April runs on to 1 May.
double Compose(int64_t year, int month, int day, int hour, int minute, int second) {
  if (year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
      minute < 0 || minute > 59 || second < 0 || second > 59) {
    return 0.0;
  }
  int64_t f = DayNumberOfYearStart(year) + kDaysBeforeMonth[month - 1] +
              ((month > 2 && IsLeap(year)) ? 1 : 0) + day - 1;
  const double t = hour / 24.0 + minute / 1440.0 + second / 86400.0;
  return f >= 0 ? static_cast<double>(f) + t : static_cast<double>(f) - t;
}

// The proleptic Gregorian date of a day number (exact for every day, including the
// last day of a 400-year cycle).
void DateOfDayNumber(int64_t dayNumber, int64_t* year, int* month, int* day) {
  int64_t z = dayNumber - kUnixEpochDay + 719468;  // days from 0000-03-01
  const int64_t era = FloorDiv(z, 146097);
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;  // 0 = March
  *day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
  *month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
  *year = yearOfEra + era * 400 + (*month <= 2 ? 1 : 0);
}

// The split of a value with a signed year (the calendar record holds 16-bit fields).
struct Fields {
  bool valid = false;
  int64_t year = 0;
  int month = 0;
  int dayOfWeek = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

Fields Split(double value, bool roundToSecond, bool withTime, bool withDate) {
  Fields f;
  if (value == 0.0 || !std::isfinite(value) || std::fabs(value) > kLargestDayNumber) {
    f.month = f.day = f.hour = f.minute = f.second = 65535;
    return f;
  }
  const double whole = std::trunc(value);
  int64_t dayNumber = static_cast<int64_t>(whole);
  if (withTime) {
    int64_t ms = static_cast<int64_t>(std::fabs(value - whole) * 86400000.0 + 0.5);
    if (roundToSecond) ms = (ms + 500) / 1000 * 1000;
    // A time that rounds up to a whole day is midnight of the next day when the date is
    // split too; alone it reads as hour 24.
    if (withDate && ms >= 86400000) {
      ms -= 86400000;
      ++dayNumber;
    }
    f.hour = static_cast<int>(ms / 3600000);
    f.minute = static_cast<int>(ms / 60000 % 60);
    f.second = static_cast<int>(ms / 1000 % 60);
    f.milliseconds = static_cast<int>(ms % 1000);
  }
  if (withDate) {
    DateOfDayNumber(dayNumber, &f.year, &f.month, &f.day);
    f.dayOfWeek =
        OVDateTime::GetDayOfWeek(static_cast<int>(f.year), f.month, f.day) - 1;
  }
  f.valid = true;
  return f;
}

double DayPart(double value) { return std::trunc(value); }

// Values before 1899-12-30 carry their time of day as a negative fraction, so they do
// not lie on one straight line with the rest: -1.25 is 1899-12-29 06:00. Shifting by
// hours or reading a count of seconds is done on the straight-line day count and the
// result turned back.
double LinearOf(double value) {
  const double day = std::trunc(value);
  return day + std::fabs(value - day);
}

double ValueOfLinear(double linear) {
  const double day = std::floor(linear);
  const double time = linear - day;
  return day >= 0.0 ? linear : day - time;
}
double TimePart(double value) { return std::fabs(value - std::trunc(value)); }
bool Near(double a, double b) { return std::fabs(a - b) < OVDateTime::kTolerance; }

// ---- Clock sources and the cache of Now ----

std::atomic<DWORD (*)()> g_tickSource{nullptr};
std::atomic<void (*)(SYSTEMTIME*)> g_localTimeSource{nullptr};
std::atomic<int> g_currentYearOverride{0};
// The last value read from the clock and the tick count at that read. 0 = empty.
std::atomic<double> g_cachedNow{0.0};
std::atomic<uint32_t> g_cachedTick{0};

uint32_t ReadTickCount() {
  DWORD (*source)() = g_tickSource.load(std::memory_order_relaxed);
  return static_cast<uint32_t>(source != nullptr ? source() : ::GetTickCount());
}

void ReadLocalTime(SYSTEMTIME* time) {
  void (*source)(SYSTEMTIME*) = g_localTimeSource.load(std::memory_order_relaxed);
  if (source != nullptr) {
    source(time);
  } else {
    ::GetLocalTime(time);
  }
}

int CurrentYear() {
  const int year = g_currentYearOverride.load(std::memory_order_relaxed);
  if (year != 0) return year;
  SYSTEMTIME now{};
  ReadLocalTime(&now);
  return now.wYear;
}

bool ReadSystemZone(TIME_ZONE_INFORMATION* zone) {
  *zone = TIME_ZONE_INFORMATION{};
  return ::GetTimeZoneInformation(zone) != TIME_ZONE_ID_INVALID;
}

// The moment of a transition of the zone record in the given year: the n-th weekday of
// the month at the record's time of day.
double TransitionIn(int year, const SYSTEMTIME& rule) {
  const double day =
      DayPart(OVDateTime::GetNthWeekdayOfMonth(year, rule.wMonth, rule.wDayOfWeek + 1, rule.wDay)
                  .GetValue());
  return day + (rule.wHour * 3600 + rule.wMinute * 60 + rule.wSecond) / 86400.0;
}

bool WithinSeason(double start, double end, double value) {
  if (start <= end) return start <= value && value <= end;
  return value >= start || value <= end;  // seasons that span the new year
}

int ClassifyWithTolerance(double start, double end, double from, double to, double tolerance,
                          double* overlapDays) {
  int result;
  double overlap;
  if (to <= start - tolerance) {
    result = 1;
    overlap = 0.0;
  } else if (from >= end + tolerance) {
    result = 2;
    overlap = 0.0;
  } else if (to >= end + tolerance) {
    result = 4;
    overlap = end - from;
  } else if (from > start - tolerance) {
    result = 5;
    overlap = to - from;
  } else {
    result = 3;
    overlap = to - start;
  }
  *overlapDays = overlap;
  return result;
}

}  // namespace

// ---- OVDateParts ----

OVDateParts::OVDateParts(int year, int month, int day, int hour, int minute, int second)
    : valid_(true) {
  time_.wYear = static_cast<WORD>(year);
  time_.wMonth = static_cast<WORD>(month);
  time_.wDay = static_cast<WORD>(day);
  time_.wHour = static_cast<WORD>(hour);
  time_.wMinute = static_cast<WORD>(minute);
  time_.wSecond = static_cast<WORD>(second);
}

double OVDateParts::ToDate() const {
  return Compose(time_.wYear, time_.wMonth, time_.wDay, time_.wHour, time_.wMinute,
                 time_.wSecond);
}

void OVDateParts::SetFromDate(double date, bool roundToSecond, bool withTime, bool withDate) {
  const Fields f = Split(date, roundToSecond, withTime, withDate);
  valid_ = f.valid;
  time_.wYear = static_cast<WORD>(f.year);
  time_.wMonth = static_cast<WORD>(f.month);
  time_.wDayOfWeek = static_cast<WORD>(f.dayOfWeek);
  time_.wDay = static_cast<WORD>(f.day);
  time_.wHour = static_cast<WORD>(f.hour);
  time_.wMinute = static_cast<WORD>(f.minute);
  time_.wSecond = static_cast<WORD>(f.second);
  time_.wMilliseconds = static_cast<WORD>(f.milliseconds);
}

// ---- Calendar functions ----

bool OVDateTime::IsLeapYear(int year) { return IsLeap(year); }

int OVDateTime::DaysInYear(int year) { return IsLeap(year) ? 366 : 365; }

int OVDateTime::GetDaysInMonth(int month, int year) {
  if (month < 1 || month > 12) return 0;
  return (month == 2 && IsLeap(year)) ? 29 : kMonthDays[month - 1];
}

int OVDateTime::DayOfYear(int year, int month, int day) {
  if (month < 1 || month > 12) return day;
  return day + kDaysBeforeMonth[month - 1] + ((month > 2 && IsLeap(year)) ? 1 : 0);
}

int OVDateTime::CountLeapYears(int first, int last) {
  return static_cast<int>(CountLeaps(first, last));
}

int OVDateTime::DaysInDecade(int year) {
  const int64_t start = FloorDiv(year, 10) * 10;
  return static_cast<int>(3650 + CountLeaps(start, start + 9));
}

int OVDateTime::DaysInYears(int first, int last) {
  if (last < first) return 0;
  return static_cast<int>((static_cast<int64_t>(last) - first + 1) * 365 + CountLeaps(first, last));
}

int OVDateTime::GetDayOfWeek(int year, int month, int day) {
  // Conway's doomsday rule; floor division keeps it right for years before year 0.
  static constexpr int kCenturyAnchor[4] = {2, 0, 5, 3};
  const int anchor = kCenturyAnchor[FloorMod(FloorDiv(year, 100), 4)];
  const int64_t yy = FloorMod(year, 100);
  const int64_t doomsday = (yy + yy / 4 + anchor) % 7;
  const int64_t offset = FloorMod(DayOfYear(year, month, day) - (IsLeap(year) ? 1 : 0) - 59, 7);
  return static_cast<int>((doomsday + offset) % 7 + 1);
}

OVDateTime OVDateTime::GetNthWeekdayOfMonth(int year, int month, int weekday, int n) {
  if (n < 1 || month < 1 || month > 12) return OVDateTime();
  int day = weekday - GetDayOfWeek(year, month, 1) + 1;
  if (day <= 0) day += 7;
  day += 7 * (n - 1);
  const int length = GetDaysInMonth(month, year);
  while (day > length && day > 7) day -= 7;
  return OVDateTime(Compose(year, month, day, 0, 0, 0));
}

OVDateTime OVDateTime::GetLastWeekdayOfMonth(int year, int month, int weekday) {
  for (int n = 5; n >= 1; --n) {
    OVDateTime date = GetNthWeekdayOfMonth(year, month, weekday, n);
    if (!date.IsZero()) return date;
  }
  return OVDateTime();
}

int OVDateTime::ExpandTwoDigitYear(int year) {
  if (year < 1 || year > 99) return year;
  // The latest year with these last two digits that is at most 20 years ahead.
  const int64_t windowEnd = static_cast<int64_t>(CurrentYear()) + 20;
  return static_cast<int>(year + 100 * FloorDiv(windowEnd - year, 100));
}

int OVDateTime::MaxDaysInMonthRun(int n) {
  static constexpr int kLongestMonths[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (n <= 0) return 0;
  const int rest = n % 12;
  int best = 0;
  for (int start = 0; start < 12 && rest > 0; ++start) {
    int sum = 0;
    for (int k = 0; k < rest; ++k) sum += kLongestMonths[(start + k) % 12];
    if (sum > best) best = sum;
  }
  return n / 12 * 366 + best;
}

double OVDateTime::GetTimeZoneOffset(int kind) {
  TIME_ZONE_INFORMATION zone{};
  const DWORD inForce = ::GetTimeZoneInformation(&zone);
  if (inForce == TIME_ZONE_ID_INVALID) return 0.0;
  if (kind == 0) {
    kind = inForce == TIME_ZONE_ID_DAYLIGHT ? 2 : (inForce == TIME_ZONE_ID_STANDARD ? 1 : 0);
  }
  const LONG extra = kind == 1 ? zone.StandardBias : (kind == 2 ? zone.DaylightBias : 0);
  return -static_cast<double>(zone.Bias + extra) / 1440.0;
}

bool OVDateTime::IsWithinInterval(double start, double end, double t, double toleranceSeconds) {
  const double tolerance = toleranceSeconds / 86400.0;
  return start - tolerance < t && t < end + tolerance;
}

int OVDateTime::ClassifyOverlap(double start, double end, double from, double to,
                                double* overlapSeconds, double toleranceSeconds) {
  double overlap = 0.0;
  const int result =
      ClassifyWithTolerance(start, end, from, to, toleranceSeconds / 86400.0, &overlap);
  if (overlapSeconds != nullptr) *overlapSeconds = overlap * 86400.0;
  return result;
}

bool OVDateTime::OverlapCounts(double start, double end, double from, double to,
                               double* overlapSeconds, double toleranceSeconds,
                               bool countPartial) {
  const int result = ClassifyOverlap(start, end, from, to, overlapSeconds, toleranceSeconds);
  if (result == 5) return true;
  if (result == 3 || result == 4) return countPartial;
  return false;
}

int OVDateTime::ClassifyRange(double start, double end, double from, double to, double* overlap,
                              double tolerance) {
  double result = 0.0;
  const int kind = ClassifyWithTolerance(start, end, from, to, tolerance, &result);
  if (overlap != nullptr) *overlap = result;
  return kind;
}

int64_t OVDateTime::DivideRounded(int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  return numerator >= 0 ? (numerator + denominator / 2) / denominator
                        : (numerator - denominator / 2) / denominator;
}

// ---- Construction and setting ----

OVDateTime::OVDateTime(StartAt) : value_(Now().value_) {}

OVDateTime::OVDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

OVDateTime::OVDateTime(int64_t unixSeconds) { FromUnixTime(unixSeconds, 0, true, true); }

OVDateTime::OVDateTime(double days, double hours, double minutes, double seconds) {
  SetSpan(days, hours, minutes, seconds);
}

void OVDateTime::SetToNow() { value_ = Now().value_; }

void OVDateTime::SetSpan(double days, double hours, double minutes, double seconds) {
  value_ = days + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
}

bool OVDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  value_ = Compose(ExpandTwoDigitYear(year), month, day, hour, minute, second);
  return true;
}

namespace {

// The shared step of SetDay and SetMonth: composes year, month and day, carries the
// time of day over unchanged when the value had one (so the explicit-midnight marker
// survives and a time just before midnight never rounds into an invalid hour 24), and
// marks a result that would read as a bare year.
void ComposeKeepingTime(OVDateTime& date, int year, int month, int day, bool hadTime, double time,
                        bool keepPlain) {
  date.SetDateTime(year, month, day, 0, 0, 0);
  if (date.IsZero()) return;
  if (hadTime) date.SetValue(ValueOf(static_cast<int64_t>(DayPart(date.GetValue())), time));
  if (!keepPlain && date.IsYearOnly()) {
    date.SetValue(DayPart(date.GetValue()) + OVDateTime::kFullDateMarker);
  }
}

}  // namespace

void OVDateTime::SetDay(int day, bool keepPlain) {
  if (day == 0) {
    if (!IsZero()) SetDateTime(GetYear(), 1, 1, 0, 0, 0);
    return;
  }
  const bool unset = IsZero();
  const bool plainYear = !unset && IsYearOnly();
  const Fields f = Split(value_, false, false, true);
  const int month = (unset || plainYear) ? 1 : f.month;
  const int year = unset ? Now().GetYear() : static_cast<int>(f.year);
  ComposeKeepingTime(*this, year, month, day, !unset && HasTime(), TimePart(value_), keepPlain);
}

void OVDateTime::SetMonth(int month, bool keepPlain) {
  if (month == 0) {
    if (!IsZero()) SetDateTime(GetYear(), 1, 1, 0, 0, 0);
    return;
  }
  const bool unset = IsZero();
  const bool plainYear = !unset && IsYearOnly();
  const Fields f = Split(value_, false, false, true);
  const int day = (unset || plainYear) ? 1 : f.day;
  const int year = unset ? Now().GetYear() : static_cast<int>(f.year);
  ComposeKeepingTime(*this, year, month, day, !unset && HasTime(), TimePart(value_), keepPlain);
}

void OVDateTime::SetYear(int year, bool forceYearOnly) {
  if (year == 0) {
    value_ = 0.0;
    return;
  }
  if (forceYearOnly || IsZero() || IsYearOnly()) {
    SetDateTime(year, 1, 1, 0, 0, 0);
    return;
  }
  // Month, day and time of day stay; the time is carried over unchanged rather than
  // re-split, so 23:59:59.6 cannot round into an invalid hour 24.
  const Fields f = Split(value_, false, false, true);
  const double time = TimePart(value_);
  SetDateTime(year, f.month, f.day, 0, 0, 0);
  if (!IsZero()) value_ = ValueOf(static_cast<int64_t>(DayPart(value_)), time);
}

void OVDateTime::SetTimeOfDay(int hour, int minute, int second) {
  const double time = (second + 60.0 * minute + 3600.0 * hour) / 86400.0;
  value_ = ValueOf(static_cast<int64_t>(DayPart(value_)), time);
}

void OVDateTime::SetTimeFraction(double fraction) {
  value_ = ValueOf(static_cast<int64_t>(DayPart(value_)), fraction);
}

void OVDateTime::RemoveTime() { value_ = DayPart(value_); }

OVDateTime OVDateTime::GetDatePart() const { return OVDateTime(DayPart(value_)); }

void OVDateTime::RoundToMinute() {
  const double x = value_ * 1440.0;
  const double whole = std::trunc(x);
  value_ = (x >= whole + 0.5 ? whole + 1.0 : whole) / 1440.0;
}

void OVDateTime::RaiseToNow() {
  const double now = Now().value_;
  if (now > value_) value_ = now;
}

int OVDateTime::MoveToStartOfWeek() {
  if (IsZero()) return -1;
  const int index = GetWeekday() - 1;
  // Day and time apart, so a week that straddles 1899-12-30 keeps its time of day.
  value_ = ValueOf(static_cast<int64_t>(DayPart(value_)) - index, TimePart(value_));
  return index;
}

// ---- Reading ----

bool OVDateTime::IsSameDay(const OVDateTime& other) const {
  return DayPart(value_) == DayPart(other.value_);
}

bool OVDateTime::IsSameTimeOfDay(const OVDateTime& other) const {
  const Fields a = Split(value_, true, true, false);
  const Fields b = Split(other.value_, true, true, false);
  return a.hour == b.hour && a.minute == b.minute && a.second == b.second;
}

int OVDateTime::GetYear() const { return static_cast<int>(Split(value_, false, false, true).year); }
int OVDateTime::GetMonth() const { return Split(value_, false, false, true).month; }
int OVDateTime::GetDay() const { return Split(value_, false, false, true).day; }
int OVDateTime::GetHour() const { return Split(value_, true, true, false).hour; }
int OVDateTime::GetMinute() const { return Split(value_, true, true, false).minute; }
int OVDateTime::GetSecond() const { return Split(value_, true, true, false).second; }

int OVDateTime::GetHour12() const {
  const int hour = GetHour();
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

int OVDateTime::GetWeekday() const {
  if (IsZero()) return -1;
  return Split(value_, false, false, true).dayOfWeek + 1;
}

int OVDateTime::GetDayOfYear() const {
  if (IsZero()) return -1;
  const Fields f = Split(value_, false, false, true);
  return DayOfYear(static_cast<int>(f.year), f.month, f.day);
}

int OVDateTime::GetWeekOfYear(bool mondayFirst) const {
  if (IsZero()) return -1;
  // Counted in whole days: before 1899-12-30 the time of day lies below the day number,
  // so the value itself would put a Sunday afternoon into the week before.
  const double day = DayPart(value_);
  const double first = GetNthWeekdayOfMonth(GetYear(), 1, mondayFirst ? 2 : 1, 1).value_;
  if (day < first) return 0;
  return static_cast<int>(std::trunc((day - first) / 7.0)) + 1;
}

double OVDateTime::GetDaysIntoWeek() const {
  if (IsZero()) return -1.0;
  return (GetWeekday() - 1) + TimePart(value_);
}

double OVDateTime::GetTimeOfDay() const { return TimePart(value_); }

int OVDateTime::GetSecondsOfDay() const {
  return static_cast<int>(std::floor(TimePart(value_) * 86400.0 + 0.5));
}

bool OVDateTime::HasTime() const {
  const double time = TimePart(value_);
  return time != 0.0 && (time > kOneSecond || Near(time, kExplicitTimeMarker));
}

bool OVDateTime::IsYearOnly() const {
  if (IsZero() || HasTime() || Near(TimePart(value_), kFullDateMarker)) return false;
  return IsFirstOfYear();
}

bool OVDateTime::IsFirstOfYear() const {
  const Fields f = Split(value_, false, false, true);
  return f.valid && f.month == 1 && f.day == 1;
}

bool OVDateTime::IsWeekday() const {
  if (IsZero()) return true;
  const int weekday = GetWeekday();
  return weekday >= 2 && weekday <= 6;
}

bool OVDateTime::IsWeekend() const {
  if (IsZero()) return false;
  const int weekday = GetWeekday();
  return weekday == 1 || weekday == 7;
}

bool OVDateTime::IsFuture() const { return value_ > Now().value_; }
bool OVDateTime::IsPast() const { return Now().value_ > value_; }

double OVDateTime::GetDaysSince(double defaultDays) const {
  return IsZero() ? defaultDays : Now().value_ - value_;
}

double OVDateTime::GetHoursSince(double defaultHours) const {
  return IsZero() ? defaultHours : (Now().value_ - value_) * 24.0;
}

double OVDateTime::GetDaysUntil(double defaultDays) const {
  return IsZero() ? defaultDays : value_ - Now().value_;
}

double OVDateTime::GetDayNumberFrom1900() const { return IsZero() ? 0.0 : value_ - 1.0; }
double OVDateTime::GetDayNumberFrom1970() const { return IsZero() ? 0.0 : value_ - 25568.0; }

// ---- Daylight saving and time zones ----

bool OVDateTime::IsDaylightSaving(int rule) const {
  if (IsZero()) return false;
  const int year = GetYear();
  double start = 0.0;
  double end = 0.0;
  switch (rule) {
    case 0: {
      TIME_ZONE_INFORMATION zone;
      return ReadSystemZone(&zone) && IsDaylightSavingIn(zone);
    }
    case 1:
      start = GetNthWeekdayOfMonth(year, 3, 1, 2).value_ + 2.0 / 24.0;
      end = GetNthWeekdayOfMonth(year, 11, 1, 1).value_ + 1.0 / 24.0;
      break;
    case 2:
      start = GetLastWeekdayOfMonth(year, 3, 1).value_ + 2.0 / 24.0;
      end = GetLastWeekdayOfMonth(year, 10, 1).value_ + 1.0 / 24.0;
      break;
    default:
      return false;
  }
  return WithinSeason(start, end, value_);
}

bool OVDateTime::IsDaylightSavingIn(const TIME_ZONE_INFORMATION& zone) const {
  if (IsZero()) return false;
  const int year = GetYear();
  // A zone without daylight saving has month 0 in its transitions. The rest of those
  // records need not be 0: a time of day left in them would make a season of the first
  // hours of day 0 that every later value falls into.
  if (zone.DaylightDate.wMonth == 0 || zone.StandardDate.wMonth == 0) return false;
  return WithinSeason(TransitionIn(year, zone.DaylightDate), TransitionIn(year, zone.StandardDate),
                      value_);
}

void OVDateTime::ToLocalTime(const TIME_ZONE_INFORMATION& zone) {
  if (IsZero()) return;
  value_ = ValueOfLinear(LinearOf(value_) - (zone.Bias + zone.StandardBias) / 1440.0);
  if (IsDaylightSavingIn(zone)) value_ = ValueOfLinear(LinearOf(value_) + 1.0 / 24.0);
}

void OVDateTime::ToUTC(const TIME_ZONE_INFORMATION& zone) {
  if (IsZero()) return;
  const bool daylight = IsDaylightSavingIn(zone);
  double linear = LinearOf(value_) + (zone.Bias + zone.StandardBias) / 1440.0;
  if (daylight) linear -= 1.0 / 24.0;
  value_ = ValueOfLinear(linear);
}

void OVDateTime::ToLocalTime() {
  TIME_ZONE_INFORMATION zone;
  if (ReadSystemZone(&zone)) ToLocalTime(zone);
}

void OVDateTime::ToUTC() {
  TIME_ZONE_INFORMATION zone;
  if (ReadSystemZone(&zone)) ToUTC(zone);
}

// ---- Now ----

OVDateTime OVDateTime::GetLocalNow() {
  SYSTEMTIME now{};
  ReadLocalTime(&now);
  return OVDateTime(Compose(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond));
}

OVDateTime OVDateTime::Now() {
  const uint32_t tick = ReadTickCount();
  const double cached = g_cachedNow.load(std::memory_order_relaxed);
  const int32_t elapsed =
      static_cast<int32_t>(tick - g_cachedTick.load(std::memory_order_relaxed));
  // A negative difference can only come from another thread's refresh in between;
  // reading the clock again is the safe answer.
  if (cached != 0.0 && elapsed >= 0 && elapsed <= 1000) {
    return OVDateTime(cached + elapsed / 86400000.0);
  }
  const OVDateTime now = GetLocalNow();
  g_cachedTick.store(tick, std::memory_order_relaxed);
  g_cachedNow.store(now.value_, std::memory_order_relaxed);
  return now;
}

void OVDateTime::SetClockForTesting(DWORD (*tickCount)(), void (*localTime)(SYSTEMTIME*)) {
  g_tickSource.store(tickCount);
  g_localTimeSource.store(localTime);
  g_cachedNow.store(0.0);
}

void OVDateTime::SetCurrentYearForTesting(int year) { g_currentYearOverride.store(year); }

// ---- File times, Unix times, variants ----

bool OVDateTime::FromFileTime(const FILETIME& fileTime) {
  FILETIME local{};
  SYSTEMTIME fields{};
  // File times of 2^63 and above have no calendar fields: they give the unset value.
  if (!::FileTimeToLocalFileTime(&fileTime, &local) || !::FileTimeToSystemTime(&local, &fields)) {
    value_ = 0.0;
    return false;
  }
  value_ = Compose(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                   fields.wSecond);
  return true;
}

bool OVDateTime::ToFileTime(FILETIME* fileTime) const {
  if (fileTime == nullptr) return false;
  *fileTime = FILETIME{};
  if (IsZero()) return false;
  OVDateParts parts;
  parts.SetFromDate(value_, false, true, true);
  const Fields f = Split(value_, false, false, true);
  if (!parts.IsValid() || f.year < 1601 || f.year > 30827) return false;
  FILETIME local{};
  FILETIME utc{};
  if (!::SystemTimeToFileTime(parts.GetSystemTime(), &local) ||
      !::LocalFileTimeToFileTime(&local, &utc)) {
    return false;
  }
  *fileTime = utc;
  return true;
}

void OVDateTime::FromUnixTime(int64_t seconds, int64_t offsetSeconds, bool toLocal,
                              bool zeroIsUnset) {
  if (seconds == 0 && zeroIsUnset) {
    value_ = 0.0;
    return;
  }
  value_ = ValueOfLinear(static_cast<double>(seconds - offsetSeconds) / 86400.0 + kUnixEpoch);
  if (toLocal) ToLocalTime();
}

int64_t OVDateTime::ToUnixTime(int64_t offsetSeconds, bool fromLocal) const {
  if (IsZero()) return 0;
  OVDateTime utc(value_);
  if (fromLocal) utc.ToUTC();
  const double seconds =
      (LinearOf(utc.value_) - kUnixEpoch) * 86400.0 + static_cast<double>(offsetSeconds);
  if (!(seconds > 0.0)) return 0;
  if (seconds >= 9.2e18) return INT64_MAX;
  return static_cast<int64_t>(std::floor(seconds + 0.5));
}

bool OVDateTime::FromVariant(const VARIANT& variant) {
  if (variant.vt == VT_DATE) {
    value_ = variant.date;
  } else {
    VARIANT converted;
    ::VariantInit(&converted);
    if (SUCCEEDED(::VariantChangeType(&converted, const_cast<VARIANT*>(&variant), 0, VT_DATE))) {
      value_ = converted.date;
    } else {
      value_ = 0.0;
    }
    ::VariantClear(&converted);
  }
  return value_ != 0.0;
}
