// The locale service of the tools module: names of days and months, AM/PM designators,
// the user's date order and the parser of free-text dates.
//
// English names are fixed tables: RFC 1123 dates and HTTP headers must read the same on
// every machine. Localized names come from the user's default locale, read once when
// the module initialises.

#include <cwctype>

#include "core/OVDateTime.h"
#include "modules/tools/OVToolsModule.h"

namespace {

// Follows an elapsed time directly ("5 minutes" + " ago"), hence the leading blank.
constexpr wchar_t kAgoText[] = L" ago";

// One value of the user's default locale; fallback when the system has none.
std::wstring UserLocaleText(LCTYPE type, const wchar_t* fallback) {
  wchar_t buffer[128];
  int written = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
  if (written <= 1) return fallback;
  return std::wstring(buffer, static_cast<size_t>(written - 1));
}

bool SameTextNoCase(const std::wstring& a, const std::wstring& b) {
  if (a.empty() || b.empty()) return false;
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// A name as it is compared with words of a text: abbreviations such as "janv." lose
// their full stop, because the parser treats full stops as separators.
std::wstring WithoutFullStop(std::wstring name) {
  while (!name.empty() && name.back() == L'.') name.pop_back();
  return name;
}

// True when word is an English long name or its beginning of at least three letters
// ("Sept", "Thurs").
bool IsEnglishNameStart(const std::wstring& word, const wchar_t* name) {
  size_t nameLength = wcslen(name);
  if (word.size() < 3 || word.size() > nameLength) return false;
  return CompareStringOrdinal(word.c_str(), static_cast<int>(word.size()), name,
                              static_cast<int>(word.size()), TRUE) == CSTR_EQUAL;
}

bool IsSeparator(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L',' || c == L'/' ||
         c == L'-' || c == L'.' || c == 0x00A0;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A run of decimal digits at text[*i]; false (nothing consumed) when there is none or it
// is too long to be part of a date.
bool ReadNumber(const wchar_t* text, size_t* i, int* value, int* digits) {
  size_t start = *i;
  int result = 0;
  while (IsDigit(text[*i])) {
    if (*i - start >= 9) return false;
    result = result * 10 + (text[*i] - L'0');
    ++*i;
  }
  *value = result;
  *digits = static_cast<int>(*i - start);
  return *digits > 0;
}

struct DateNumber {
  int value;
  int digits;
};

// What the parser collected from a date text.
struct DateFields {
  DateNumber numbers[3] = {};
  int numberCount = 0;
  int month = 0;        // from a month name
  bool hasTime = false;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int dayHalf = -1;     // 0 AM, 1 PM, -1 none
  bool universal = false;
  bool offsetRead = false;  // a time has one zone offset
  int offsetMinutes = 0;    // east of UTC
};

// "h:mm[:ss[.fff]]" at text[*i], the hour already read.
bool ReadTime(const wchar_t* text, size_t* i, int hour, int hourDigits, DateFields* fields) {
  int minute = 0;
  int second = 0;
  int digits = 0;
  if (hourDigits > 2) return false;
  ++*i;  // ':'
  if (!ReadNumber(text, i, &minute, &digits) || digits > 2) return false;
  if (text[*i] == L':' && IsDigit(text[*i + 1])) {
    ++*i;
    if (!ReadNumber(text, i, &second, &digits) || digits > 2) return false;
    // Fractions of a second are accepted and dropped.
    if ((text[*i] == L'.' || text[*i] == L',') && IsDigit(text[*i + 1])) {
      ++*i;
      while (IsDigit(text[*i])) ++*i;
    }
  }
  fields->hasTime = true;
  fields->hour = hour;
  fields->minute = minute;
  fields->second = second;
  return true;
}

// "+hhmm", "+hh:mm" or "+hh" after a time, at the sign.
bool ReadZoneOffset(const wchar_t* text, size_t* i, DateFields* fields) {
  int sign = text[*i] == L'-' ? -1 : 1;
  ++*i;
  int value = 0;
  int digits = 0;
  if (!ReadNumber(text, i, &value, &digits)) return false;
  int hours = 0;
  int minutes = 0;
  if (digits == 4) {
    hours = value / 100;
    minutes = value % 100;
  } else if (digits <= 2) {
    hours = value;
    if (text[*i] == L':' && IsDigit(text[*i + 1])) {
      ++*i;
      if (!ReadNumber(text, i, &minutes, &digits) || digits != 2) return false;
    }
  } else {
    return false;
  }
  if (hours > 14 || minutes > 59 || fields->offsetRead) return false;
  fields->offsetRead = true;
  fields->universal = true;
  fields->offsetMinutes = sign * (hours * 60 + minutes);
  return true;
}

// The position of the first run of letter in picture that is not a name (a run of three
// or more d letters is the day's name, not its number); -1 when there is none. Text in
// single quotes is literal.
int FindPictureField(const std::wstring& picture, wchar_t letter) {
  bool quoted = false;
  for (size_t i = 0; i < picture.size(); ++i) {
    wchar_t c = picture[i];
    if (c == L'\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || c != letter) continue;
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == letter) ++run;
    if (letter != L'd' || run <= 2) return static_cast<int>(i);
    i += run - 1;
  }
  return -1;
}

// Adds a time of day to a date at midnight. Before 1899-12-30 the value counts days
// backwards and its time of day is the fraction's absolute value.
void AddTimeOfDay(OVDateTime& date, double fraction) {
  const double value = date.GetValue();
  date.SetValue(value < 0.0 ? value - fraction : value + fraction);
}

}  // namespace

void LocaleService::Load() {
  for (int i = 0; i < 7; ++i) {
    // The system's day lists start with Monday; ours start with Sunday.
    const int systemIndex = (i + 6) % 7;
    dayNames_[i] = UserLocaleText(LOCALE_SDAYNAME1 + systemIndex, GetEnglishDayName(i + 1, false));
    shortDayNames_[i] =
        UserLocaleText(LOCALE_SABBREVDAYNAME1 + systemIndex, GetEnglishDayName(i + 1, true));
  }
  for (int i = 0; i < 12; ++i) {
    monthNames_[i] = UserLocaleText(LOCALE_SMONTHNAME1 + i, GetEnglishMonthName(i + 1, false));
    shortMonthNames_[i] = UserLocaleText(LOCALE_SABBREVMONTHNAME1 + i, GetEnglishMonthName(i + 1, true));
  }
  amPm_[0] = UserLocaleText(LOCALE_S1159, GetEnglishAmPm(0, false));
  amPm_[1] = UserLocaleText(LOCALE_S2359, GetEnglishAmPm(12, false));
  // The short designator is the first character of the long one, as the system's "t"
  // picture writes it.
  for (int i = 0; i < 2; ++i) shortAmPm_[i] = amPm_[i].substr(0, 1);

  std::wstring picture = UserLocaleText(LOCALE_SSHORTDATE, L"");
  hasDateOrder_ = DateOrderOfPicture(picture, &dayPosition_, &monthPosition_, &yearPosition_);
}

bool LocaleService::DateOrderOfPicture(const std::wstring& picture, int* dayPosition,
                                       int* monthPosition, int* yearPosition) {
  const int day = FindPictureField(picture, L'd');
  const int month = FindPictureField(picture, L'M');
  const int year = FindPictureField(picture, L'y');
  if (day < 0 || month < 0 || year < 0) return false;
  // Each field's position is the number of fields that stand before it.
  *dayPosition = (month < day ? 1 : 0) + (year < day ? 1 : 0);
  *monthPosition = (day < month ? 1 : 0) + (year < month ? 1 : 0);
  *yearPosition = (day < year ? 1 : 0) + (month < year ? 1 : 0);
  return true;
}

const wchar_t* LocaleService::GetDayName(int weekday, bool localized) {
  if (weekday < 1 || weekday > 7) return L"";
  return localized ? dayNames_[weekday - 1].c_str() : GetEnglishDayName(weekday, false);
}

const wchar_t* LocaleService::GetShortDayName(int weekday, bool localized) {
  if (weekday < 1 || weekday > 7) return L"";
  return localized ? shortDayNames_[weekday - 1].c_str() : GetEnglishDayName(weekday, true);
}

const wchar_t* LocaleService::GetMonthName(int month, bool localized) {
  if (month < 1 || month > 12) return L"";
  return localized ? monthNames_[month - 1].c_str() : GetEnglishMonthName(month, false);
}

const wchar_t* LocaleService::GetShortMonthName(int month, bool localized) {
  if (month < 1 || month > 12) return L"";
  return localized ? shortMonthNames_[month - 1].c_str() : GetEnglishMonthName(month, true);
}

const wchar_t* LocaleService::GetAmPm(int hour, bool localized) {
  if (hour < 0 || hour > 23) return L"";
  const int half = hour < 12 ? 0 : 1;
  return localized ? amPm_[half].c_str() : GetEnglishAmPm(half * 12, false);
}

const wchar_t* LocaleService::GetShortAmPm(int hour, bool localized) {
  if (hour < 0 || hour > 23) return L"";
  const int half = hour < 12 ? 0 : 1;
  return localized ? shortAmPm_[half].c_str() : GetEnglishAmPm(half * 12, true);
}

const wchar_t* LocaleService::GetAgoText() { return kAgoText; }

void LocaleService::GetDateOrder(int* dayPosition, int* monthPosition, int* yearPosition) {
  if (!hasDateOrder_) return;
  if (dayPosition != nullptr) *dayPosition = dayPosition_;
  if (monthPosition != nullptr) *monthPosition = monthPosition_;
  if (yearPosition != nullptr) *yearPosition = yearPosition_;
}

int LocaleService::ParseMonthName(const wchar_t* text) {
  if (text == nullptr) return 0;
  std::wstring word(text);
  size_t first = word.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return 0;
  word = WithoutFullStop(word.substr(first, word.find_last_not_of(L" \t") - first + 1));
  for (int i = 0; i < 12; ++i) {
    if (SameTextNoCase(word, WithoutFullStop(monthNames_[i])) ||
        SameTextNoCase(word, WithoutFullStop(shortMonthNames_[i])) ||
        SameTextNoCase(word, GetEnglishMonthName(i + 1, true)) ||
        IsEnglishNameStart(word, GetEnglishMonthName(i + 1, false))) {
      return i + 1;
    }
  }
  return 0;
}

// Reads dates as people and protocols write them: RFC 1123 and RFC 850 ("Sun, 06 Nov
// 1994 08:49:37 GMT"), asctime ("Sun Nov  6 08:49:37 1994"), ISO 8601 ("1994-11-06",
// "1994-11-06T08:49:37Z", also cut down to "1994-11" or "1994-11-06T08"), month names in
// either order ("6 November 1994", "Nov 6, 1994"), three numbers in the user's date order
// ("06/11/1994"), and a bare four-digit year. Separators are blanks, commas, slashes, hyphens and full stops. A time with a
// zone (GMT, UTC, Z or an offset) is converted to local time, since dates are kept in
// local time. Any word that is not a day name, month name, designator, zone or ordinal
// ending makes the text no date (0), as does an impossible day, month or time.
// No flags are defined yet; flags is accepted and ignored.
double LocaleService::ParseDate(const wchar_t* text, int) {
  if (text == nullptr) return 0.0;
  DateFields fields;
  size_t i = 0;
  bool lastWasNumber = false;
  bool afterIsoT = false;  // the word T between an ISO 8601 date and its time
  while (text[i] != L'\0') {
    wchar_t c = text[i];
    if ((c == L'+' || c == L'-') && fields.hasTime && IsDigit(text[i + 1])) {
      if (!ReadZoneOffset(text, &i, &fields)) return 0.0;
      lastWasNumber = false;
      continue;
    }
    if (IsSeparator(c)) {
      ++i;
      lastWasNumber = false;
      continue;
    }
    if (IsDigit(c)) {
      int value = 0;
      int digits = 0;
      if (!ReadNumber(text, &i, &value, &digits)) return 0.0;
      const bool timeMayFollow = afterIsoT;
      afterIsoT = false;
      if (text[i] == L':' && IsDigit(text[i + 1])) {
        if (fields.hasTime || !ReadTime(text, &i, value, digits, &fields)) return 0.0;
        lastWasNumber = false;
        continue;
      }
      // ISO 8601 (and ID3v2.4) may cut the time down to its hour: "2024-03-05T07".
      if (timeMayFollow && fields.numberCount == 3 && !fields.hasTime && digits <= 2) {
        fields.hasTime = true;
        fields.hour = value;
        lastWasNumber = false;
        continue;
      }
      if (fields.numberCount == 3) return 0.0;
      fields.numbers[fields.numberCount++] = DateNumber{value, digits};
      lastWasNumber = true;
      continue;
    }
    if (!std::iswalpha(c)) return 0.0;
    size_t start = i;
    while (text[i] != L'\0' && std::iswalpha(text[i])) ++i;
    std::wstring word(text + start, i - start);
    const bool afterNumber = lastWasNumber;
    lastWasNumber = false;
    if (afterNumber && (SameTextNoCase(word, L"st") || SameTextNoCase(word, L"nd") ||
                        SameTextNoCase(word, L"rd") || SameTextNoCase(word, L"th"))) {
      continue;
    }
    if (SameTextNoCase(word, L"T")) {  // ISO 8601 between date and time
      afterIsoT = true;
      continue;
    }
    if (SameTextNoCase(word, L"Z") || SameTextNoCase(word, L"GMT") ||
        SameTextNoCase(word, L"UTC") || SameTextNoCase(word, L"UT")) {
      fields.universal = true;
      continue;
    }
    if (SameTextNoCase(word, GetEnglishAmPm(0, false)) || SameTextNoCase(word, amPm_[0])) {
      fields.dayHalf = 0;
      continue;
    }
    if (SameTextNoCase(word, GetEnglishAmPm(12, false)) || SameTextNoCase(word, amPm_[1])) {
      fields.dayHalf = 1;
      continue;
    }
    if (int month = ParseMonthName(word.c_str())) {
      if (fields.month != 0) return 0.0;
      fields.month = month;
      continue;
    }
    bool dayName = false;
    for (int d = 0; d < 7 && !dayName; ++d) {
      dayName = SameTextNoCase(word, WithoutFullStop(dayNames_[d])) ||
                SameTextNoCase(word, WithoutFullStop(shortDayNames_[d])) ||
                SameTextNoCase(word, GetEnglishDayName(d + 1, true)) ||
                IsEnglishNameStart(word, GetEnglishDayName(d + 1, false));
    }
    if (!dayName) return 0.0;
  }

  // Which number is which.
  int year = 0;
  int yearDigits = 0;
  int month = fields.month;
  int day = 0;
  bool yearOnly = false;
  const DateNumber* n = fields.numbers;
  auto isYear = [](const DateNumber& number) { return number.digits >= 3 || number.value > 31; };
  if (month != 0) {
    if (fields.numberCount == 2) {
      // "6 Nov 1994", "Nov 6, 1994", "1994 Nov 6"; two small numbers read day, year.
      const bool secondIsDay = isYear(n[0]) && !isYear(n[1]);
      day = secondIsDay ? n[1].value : n[0].value;
      year = secondIsDay ? n[0].value : n[1].value;
      yearDigits = secondIsDay ? n[0].digits : n[1].digits;
    } else if (fields.numberCount == 1 && isYear(n[0])) {
      year = n[0].value;  // "November 1994": the first of the month
      yearDigits = n[0].digits;
      day = 1;
    } else {
      return 0.0;
    }
  } else if (fields.numberCount == 3) {
    if (isYear(n[0])) {
      year = n[0].value;
      yearDigits = n[0].digits;
      month = n[1].value;
      day = n[2].value;
    } else {
      int dayPosition = 1;
      int monthPosition = 0;
      int yearPosition = 2;
      GetDateOrder(&dayPosition, &monthPosition, &yearPosition);
      day = n[dayPosition].value;
      month = n[monthPosition].value;
      year = n[yearPosition].value;
      yearDigits = n[yearPosition].digits;
    }
  } else if (fields.numberCount == 2 && n[0].digits == 4 && n[1].digits <= 2 &&
             !fields.hasTime) {
    // A year and a month ("2024-03", as ISO 8601 and ID3v2.4 cut a date down): the first
    // of the month.
    year = n[0].value;
    yearDigits = 4;
    month = n[1].value;
    day = 1;
  } else if (fields.numberCount == 1 && n[0].digits == 4 && !fields.hasTime) {
    year = n[0].value;
    yearDigits = 4;
    month = 1;
    day = 1;
    yearOnly = true;
  } else {
    return 0.0;
  }

  // A two-digit 00 is the year ending in 00 next to the one ending in 01, as e-mail and
  // RFC 850 dates read it ("06-Nov-00" is 2000); other two-digit years slide with the
  // current year.
  if (yearDigits <= 2 && year == 0) year = OVDateTime::ExpandTwoDigitYear(1) - 1;
  year = OVDateTime::ExpandTwoDigitYear(year);
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > OVDateTime::GetDaysInMonth(month, year)) {
    return 0.0;
  }
  int hour = fields.hour;
  if (fields.dayHalf >= 0) {
    if (!fields.hasTime || hour < 1 || hour > 12) return 0.0;
    hour = hour % 12 + (fields.dayHalf == 1 ? 12 : 0);
  }
  if (hour > 23 || fields.minute > 59 || fields.second > 59) return 0.0;

  OVDateTime date(year, month, day, hour, fields.minute, fields.second);
  if (date.IsZero()) return 0.0;
  if (fields.hasTime && fields.universal) {
    // The written offset as a zone of its own, so that the shift runs on the straight
    // day count (a plain subtraction would move a time before 1899-12-30 the wrong way).
    TIME_ZONE_INFORMATION written{};
    written.Bias = -fields.offsetMinutes;
    date.ToUTC(written);
    date.ToLocalTime();
  }
  // Keep the markers of the date's meaning: a time written as midnight is a time, and a
  // full date on 1 January is not a bare year.
  if (fields.hasTime && !date.HasTime()) {
    AddTimeOfDay(date, OVDateTime::kExplicitTimeMarker);
  } else if (!yearOnly && date.IsYearOnly()) {
    AddTimeOfDay(date, OVDateTime::kFullDateMarker);
  }
  // The shift can carry a date past the years a date may have.
  if (date.GetYear() < 100 || date.GetYear() > 9999) return 0.0;
  return date.GetValue();
}
