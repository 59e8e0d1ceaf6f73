// Date and time values as text and text as values: the template formatter, the
// system-format texts, relative dates, ISO 8601 and RFC 1123, durations and the parsers.
// Names, AM/PM designators, the date order and free-text dates come from the tools
// module's locale service through the hooks the system layer installs.
#include <atomic>
#include <climits>
#include <cmath>
#include <cwctype>

#include "core/OVDateTime.h"
#include "core/OVNumbers.h"
#include "core/OVStringManager.h"

namespace {

std::atomic<OVDateLocale* (*)()> g_getLocale{nullptr};
std::atomic<OVString (*)(const wchar_t*)> g_translate{nullptr};

OVDateLocale* Locale() {
  OVDateLocale* (*getter)() = g_getLocale.load(std::memory_order_acquire);
  return getter != nullptr ? getter() : nullptr;
}

// The translator's text for a fixed word or format; the text itself without one.
OVString Localized(const wchar_t* text) {
  OVString copy(text);
  if (copy.IsEmpty()) return copy;
  OVString (*translate)(const wchar_t*) = g_translate.load(std::memory_order_acquire);
  return translate != nullptr ? translate(copy) : copy;
}

// English names for localized = false when no locale service answers: the RFC 1123
// texts must come out right whether or not the tools module is loaded.
constexpr const wchar_t* kDayNames[7] = {L"Sunday", L"Monday", L"Tuesday", L"Wednesday",
                                         L"Thursday", L"Friday", L"Saturday"};
constexpr const wchar_t* kShortDayNames[7] = {L"Sun", L"Mon", L"Tue", L"Wed",
                                              L"Thu", L"Fri", L"Sat"};
constexpr const wchar_t* kMonthNames[12] = {
    L"January", L"February", L"March",     L"April",   L"May",      L"June",
    L"July",    L"August",   L"September", L"October", L"November", L"December"};
constexpr const wchar_t* kShortMonthNames[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

OVString DayNameOf(int weekday, bool shortName, bool localized) {
  if (OVDateLocale* locale = Locale()) {
    return shortName ? locale->GetShortDayName(weekday, localized)
                     : locale->GetDayName(weekday, localized);
  }
  if (localized) return OVString();
  return OVString(GetEnglishDayName(weekday, shortName));
}

OVString MonthNameOf(int month, bool shortName, bool localized) {
  if (OVDateLocale* locale = Locale()) {
    return shortName ? locale->GetShortMonthName(month, localized)
                     : locale->GetMonthName(month, localized);
  }
  if (localized) return OVString();
  return OVString(GetEnglishMonthName(month, shortName));
}

OVString AmPmOf(int hour, bool shortName, bool localized) {
  if (OVDateLocale* locale = Locale()) {
    return shortName ? locale->GetShortAmPm(hour, localized) : locale->GetAmPm(hour, localized);
  }
  if (localized) return OVString();
  return OVString(GetEnglishAmPm(hour, shortName));
}

OVString Digits(int64_t value, int minDigits) { return OVString(value, minDigits); }

// Gathers the template formatter's output in a work area and hands it to the string in
// pieces: digits, separators and literal characters then cost no string operation each.
class TemplateOutput {
 public:
  explicit TemplateOutput(OVString& out) : out_(out) {}
  ~TemplateOutput() { Flush(); }
  TemplateOutput(const TemplateOutput&) = delete;
  TemplateOutput& operator=(const TemplateOutput&) = delete;

  void PutChar(wchar_t c) {
    if (count_ == kCells) Flush();
    cells_[count_++] = c;
  }
  void PutChars(const wchar_t* text, int length) {
    if (count_ + length > kCells) {
      Flush();
      if (length > kCells) {
        out_.AppendChars(text, length, nullptr, 0);
        return;
      }
    }
    for (int i = 0; i < length; ++i) cells_[count_ + i] = text[i];
    count_ += length;
  }
  void PutString(const OVString& text) { PutChars(text.GetText(), text.GetLength()); }
  // At least minDigits digits, as FormatInteger writes them.
  void PutNumber(int64_t value, int minDigits) {
    if (count_ + 48 > kCells) Flush();
    if (value >= 0 && value < 100 && minDigits <= 2) {
      // The fields of a date: one or two digits.
      if (value >= 10 || minDigits == 2) cells_[count_++] = static_cast<wchar_t>(L'0' + value / 10);
      cells_[count_++] = static_cast<wchar_t>(L'0' + value % 10);
      return;
    }
    FormatInteger(cells_, kCells, &count_, value, minDigits, 10, 0);
  }
  // The string itself, for the pieces that format into it directly.
  OVString& Flushed() {
    Flush();
    return out_;
  }

 private:
  static constexpr int kCells = 160;

  void Flush() {
    if (count_ > 0) out_.AppendChars(cells_, count_, nullptr, 0);
    count_ = 0;
  }

  OVString& out_;
  wchar_t cells_[kCells];
  int count_ = 0;
};

// Whether text points into the string's own buffer (it would move as the string grows).
bool PointsInto(const wchar_t* text, const OVString& string) {
  return text != nullptr && text >= string.GetText() && text < string.GetText() + string.GetCapacity();
}

// Named words begin with one of these letters (in either case); any other character
// skips the word table.
bool MayStartNamedWord(wchar_t c) {
  switch (c | 0x20) {
    case L'y': case L'm': case L'd': case L'h': case L's': case L'f': case L'e': case L't':
      return c < 0x80;
    default:
      return false;
  }
}

// "%d %s" of the count and the translated noun with its plural ending.
OVString FormatCount(int64_t count, const wchar_t* noun) {
  OVString word(noun);
  if (count != 1) word.AppendText(L"s");
  OVString text = Digits(count, 0);
  text.AppendChar(L' ');
  text.Append(Localized(word));
  return text;
}

// Splits once for a whole template: date and time, rounded to the second.
struct TemplateFields {
  OVDateParts parts;
  int year;
  int hour12;
};

int Hour12Of(int hour) {
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

struct NamedWord {
  const wchar_t* word;
  int length;
  int id;
};

enum WordId {
  kWordYear,
  kWordMonth,
  kWordDayOrdinal,
  kWordDayName,
  kWordDay,
  kWordHour,
  kWordMinute,
  kWordSecond,
  kWordFileName,
  kWordElapsedAgo,
  kWordElapsed,
  kWordShortDateTime,
  kWordShortDate,
  kWordDateTime,
  kWordDate,
  kWordTime,
  kWordDecade,
};

// Tried in this order, so the longer words win over their beginnings.
constexpr NamedWord kNamedWords[] = {
    {L"year", 4, kWordYear},
    {L"month", 5, kWordMonth},
    {L"dayordinal", 10, kWordDayOrdinal},
    {L"dayname", 7, kWordDayName},
    {L"day", 3, kWordDay},
    {L"hour", 4, kWordHour},
    {L"minute", 6, kWordMinute},
    {L"second", 6, kWordSecond},
    {L"filename", 8, kWordFileName},
    {L"elapsedago", 10, kWordElapsedAgo},
    {L"elapsed", 7, kWordElapsed},
    {L"shortdatetime", 13, kWordShortDateTime},
    {L"shortdate", 9, kWordShortDate},
    {L"datetime", 8, kWordDateTime},
    {L"date", 4, kWordDate},
    {L"time", 4, kWordTime},
    {L"decade", 6, kWordDecade},
};

// The longest run of a picture letter that the table knows, or 0 for other letters.
int PictureRunLength(wchar_t letter, int run) {
  switch (letter) {
    case L'd':
    case L'M':
      return run;
    case L'y':
      return run >= 4 ? 4 : (run >= 2 ? 2 : 1);
    case L'h':
    case L'H':
    case L'm':
    case L's':
    case L't':
      return run >= 2 ? 2 : 1;
    default:
      return 0;
  }
}

// The year of a split with the time of day, which may have carried 31 December into the
// next year: the record's own where its 16-bit field holds the year (1-9999 before the
// carry), else worked out from the value's year.
int YearOfSplit(const OVDateParts& parts, const OVDateTime& date) {
  const double value = date.GetValue();
  if (value > -693594.0 && value < 2958466.0) return parts.GetYear();
  const bool carried = parts.GetMonth() == 1 && parts.GetDay() == 1 && date.GetMonth() == 12;
  return date.GetYear() + (carried ? 1 : 0);
}

// Weeks of the year as strftime counts them (%U from Sunday, %W from Monday): the days
// before the year's first such weekday are week 0. From the split's fields, so the week
// follows a time that rounded into the next day.
int WeekOfYear(int dayOfYear, int dayOfWeek, bool mondayFirst) {
  const int weekdayIndex = mondayFirst ? (dayOfWeek + 6) % 7 : dayOfWeek;
  return (dayOfYear - 1 + 7 - weekdayIndex) / 7;
}

int64_t ElapsedSeconds(double value) {
  return static_cast<int64_t>(std::trunc((OVDateTime::Now().GetValue() - value) * 86400.0));
}

}  // namespace

const wchar_t* GetEnglishDayName(int weekday, bool shortName) {
  if (weekday < 1 || weekday > 7) return nullptr;
  return shortName ? kShortDayNames[weekday - 1] : kDayNames[weekday - 1];
}

const wchar_t* GetEnglishMonthName(int month, bool shortName) {
  if (month < 1 || month > 12) return nullptr;
  return shortName ? kShortMonthNames[month - 1] : kMonthNames[month - 1];
}

const wchar_t* GetEnglishAmPm(int hour, bool shortName) {
  if (hour < 0 || hour > 23) return nullptr;
  if (shortName) return hour < 12 ? L"A" : L"P";
  return hour < 12 ? L"AM" : L"PM";
}

void SetDateTextHooks(const OVDateTextHooks& hooks) {
  g_getLocale.store(hooks.getLocale, std::memory_order_release);
  g_translate.store(hooks.translate, std::memory_order_release);
}

// ---- System-format texts ----

OVString OVDateParts::GetShortDateText() const {
  wchar_t buffer[255];
  const int written = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &time_, nullptr,
                                       buffer, 255);
  return written > 0 ? OVString(buffer) : OVString();
}

OVString OVDateParts::GetTimeText(bool withMarker) const {
  wchar_t buffer[255];
  const DWORD flags = TIME_NOSECONDS | (withMarker ? 0 : TIME_NOTIMEMARKER);
  const int written = ::GetTimeFormatW(LOCALE_USER_DEFAULT, flags, &time_, nullptr, buffer, 255);
  return written > 0 ? OVString(buffer) : OVString();
}

OVString OVDateTime::GetTimeText(bool withMarker) const {
  OVDateParts parts;
  parts.SetFromDate(value_, true, true, true);
  if (!parts.IsValid()) return OVString();
  return parts.GetTimeText(withMarker);
}

OVString OVDateTime::GetSpokenTimeText() const {
  OVDateParts parts;
  // With the date, so a time that rounds up to the next day reads as its midnight.
  parts.SetFromDate(value_, true, true, true);
  if (parts.IsValid() && parts.GetMinute() == 0 && parts.GetSecond() == 0) {
    if (parts.GetHour() == 0) return Localized(L"Midnight");
    if (parts.GetHour() == 12) return Localized(L"Noon");
  }
  return GetTimeText(true);
}

OVString OVDateTime::GetDateText(bool withTime, const wchar_t* defaultText) const {
  if (IsZero()) return OVString(defaultText);
  if (IsYearOnly()) return GetYearText();
  OVDateParts parts;
  parts.SetFromDate(value_, true, true, true);
  OVString text = parts.GetShortDateText();
  if (withTime && HasTime()) {
    text.AppendChar(L' ');
    text.Append(GetTimeText(true));
  }
  return text;
}

OVString OVDateTime::GetRelativeDateText(bool withTime) const {
  if (IsZero()) return OVString();
  if (IsYearOnly()) return GetYearText();
  int dayPosition = 1;
  int monthPosition = 0;
  int yearPosition = 2;
  if (OVDateLocale* locale = Locale()) {
    locale->GetDateOrder(&dayPosition, &monthPosition, &yearPosition);
  }
  const bool thisYear = GetYear() == Now().GetYear();
  const wchar_t* templateText;
  if (dayPosition == 0 && monthPosition == 1 && yearPosition == 2) {
    templateText = thisYear ? L"d MMM" : L"d MMM yyyy";
  } else if (dayPosition == 2 && monthPosition == 1 && yearPosition == 0) {
    templateText = thisYear ? L"MMM d" : L"yyyy MMM d";
  } else {
    templateText = thisYear ? L"MMM d" : L"MMM d yyyy";
  }
  OVString text = Format(templateText, 0, L"");
  if (withTime && HasTime()) {
    OVString time = GetSpokenTimeText();
    time.Replace(L"AM", L"am");
    time.Replace(L"PM", L"pm");
    text.AppendChar(L' ');
    text.Append(time);
  }
  return text;
}

// ---- Names and parts ----

OVString OVDateTime::GetDayName(bool shortName, bool english) const {
  return DayNameOf(GetWeekday(), shortName, !english);
}

OVString OVDateTime::GetMonthName(bool shortName, bool english) const {
  return MonthNameOf(GetMonth(), shortName, !english);
}

OVString OVDateTime::GetAmPmText(bool shortName, bool english) const {
  return AmPmOf(GetHour(), shortName, !english);
}

OVString OVDateTime::GetWeekdayName(int weekday, bool shortName, bool english) {
  if (weekday < 1 || weekday > 7) return OVString();
  // 7 January 2007 was a Sunday.
  return OVDateTime(2007, 1, 6 + weekday, 0, 0, 0).GetDayName(shortName, english);
}

OVString OVDateTime::GetDayText() const { return Digits(GetDay(), 0); }

OVString OVDateTime::GetYearText() const {
  if (IsZero()) return OVString();
  return Digits(GetYear(), 0);
}

OVString OVDateTime::ToNumberText() const {
  if (IsZero()) return OVString();
  return OVString(value_, 16, false, 0, 0);
}

// ---- Template formatting ----

OVString OVDateTime::Format(const wchar_t* templateText, int flags,
                            const wchar_t* defaultText) const {
  OVString out;
  FormatTo(out, templateText, flags, defaultText);
  return out;
}

void OVDateTime::FormatTo(OVString& out, const wchar_t* templateText, int flags,
                          const wchar_t* defaultText) const {
  // The template or the default may be out's own text: those are copied first.
  const OVString patternCopy(PointsInto(templateText, out) ? templateText : nullptr);
  if (IsZero()) {
    const OVString fallback(defaultText);
    out.Empty();
    out.Append(fallback);
    return;
  }
  const wchar_t* pattern = PointsInto(templateText, out) ? patternCopy.GetText()
                                                         : (templateText != nullptr ? templateText : L"");
  out.Empty();
  TemplateOutput put(out);
  const bool localized = (flags & kEnglishNames) == 0;
  OVDateParts parts;
  parts.SetFromDate(value_, true, true, true);
  // The record holds 16-bit years; the rare value outside years 1-9999 asks again.
  const int year = YearOfSplit(parts, *this);
  const int month = parts.GetMonth();
  const int day = parts.GetDay();
  const int hour = parts.GetHour();
  const int minute = parts.GetMinute();
  const int second = parts.GetSecond();
  const int weekday = parts.GetDayOfWeek() + 1;
  const int dayOfYear = DayOfYear(year, month, day);
  wchar_t yearText[40];
  int yearLength = 0;
  FormatInteger(yearText, 40, &yearLength, year, 0, 10, 0);

  const wchar_t* p = pattern;
  while (*p != L'\0') {
    // 1. Quoted text, with "" for one quote.
    if (*p == L'"') {
      if (p[1] == L'"') {
        put.PutChar(L'"');
        p += 2;
        continue;
      }
      ++p;
      while (*p != L'\0' && *p != L'"') put.PutChar(*p++);
      if (*p == L'"') ++p;
      continue;
    }

    // 2. Named words, in any case.
    if ((flags & kNoNamedWords) == 0 && MayStartNamedWord(*p)) {
      const NamedWord* found = nullptr;
      // Only the words with these first two letters are compared in full. (The first is
      // an ASCII letter here; a second beyond ASCII is left to the full comparison.)
      const wchar_t firstLetter = static_cast<wchar_t>(*p | 0x20);
      const wchar_t secondLetter = p[1] < 0x80 ? static_cast<wchar_t>(p[1] | 0x20) : 0;
      for (const NamedWord& word : kNamedWords) {
        if (word.word[0] == firstLetter && (secondLetter == 0 || word.word[1] == secondLetter) &&
            OVStringManager::CompareNoCaseN(p, word.word, word.length) == 0) {
          found = &word;
          break;
        }
      }
      if (found != nullptr) {
        switch (found->id) {
          case kWordYear: put.PutChars(yearText, yearLength); break;
          case kWordMonth: put.PutString(MonthNameOf(month, false, localized)); break;
          case kWordDayOrdinal:
            // The number writer's suffix follows the last digit alone (11st); the days
            // 11 to 13 take "th" in English.
            if (day >= 11 && day <= 13) {
              put.PutNumber(day, 0);
              put.PutChars(L"th", 2);
            } else {
              put.PutString(OVString(day, 0, 10, kNumberOrdinal));
            }
            break;
          case kWordDayName: put.PutString(DayNameOf(weekday, false, localized)); break;
          case kWordDay: put.PutNumber(day, 0); break;
          case kWordHour: put.PutNumber(hour, 0); break;
          case kWordMinute: put.PutNumber(minute, 0); break;
          case kWordSecond: put.PutNumber(second, 0); break;
          case kWordFileName:
            put.Flushed().AppendFormatMany(L"%04d%02d%02d-%02d%02d%02d", year, month, day, hour,
                                           minute, second);
            break;
          case kWordElapsedAgo: {
            put.PutString(FormatDuration(ElapsedSeconds(value_), 0));
            if (OVDateLocale* locale = Locale()) put.PutString(locale->GetAgoText());
            break;
          }
          case kWordElapsed: put.PutString(FormatDuration(ElapsedSeconds(value_), 0)); break;
          case kWordShortDateTime: put.PutString(GetRelativeDateText(true)); break;
          case kWordShortDate: put.PutString(GetRelativeDateText(false)); break;
          case kWordDateTime: put.PutString(GetDateText(true, L"")); break;
          case kWordDate: put.PutString(GetDateText(false, L"")); break;
          case kWordTime: put.PutString(GetTimeText(true)); break;
          case kWordDecade:
            if (year > 0) put.Flushed().AppendFormat(L"%d's", year - year % 10);
            break;
        }
        p += found->length;
        continue;
      }
    }

    // 3. Picture letters, with case: the longest known run of up to four.
    if ((flags & kNoPictureLetters) == 0) {
      int run = 1;
      while (run < 4 && p[run] == *p) ++run;
      const int length = PictureRunLength(*p, run);
      if (length > 0) {
        const wchar_t letter = *p;
        switch (letter) {
          case L'd':
            if (length >= 3) {
              put.PutString(DayNameOf(weekday, length == 3, localized));
            } else {
              put.PutNumber(day, length);
            }
            break;
          case L'M':
            if (length >= 3) {
              put.PutString(MonthNameOf(month, length == 3, localized));
            } else {
              put.PutNumber(month, length);
            }
            break;
          case L'y': {
            // yy and y: the last two or the last one character of the year's digits.
            const int count = (length == 4 || length > yearLength) ? yearLength : length;
            put.PutChars(yearText + yearLength - count, count);
            break;
          }
          case L'h': put.PutNumber(Hour12Of(hour), length); break;
          case L'H': put.PutNumber(hour, length); break;
          case L'm': put.PutNumber(minute, length); break;
          case L's': put.PutNumber(second, length); break;
          case L't': put.PutString(AmPmOf(hour, length == 1, localized)); break;
          default: break;
        }
        p += length;
        continue;
      }
    }

    // 4. Percent codes.
    if ((flags & kNoPercentCodes) == 0 && *p == L'%' && p[1] != L'\0') {
      const wchar_t code = p[1];
      switch (code) {
        case L'%': put.PutChar(L'%'); break;
        case L'A': put.PutString(DayNameOf(weekday, false, localized)); break;
        case L'a': put.PutString(DayNameOf(weekday, true, localized)); break;
        case L'B': put.PutString(MonthNameOf(month, false, localized)); break;
        case L'b': put.PutString(MonthNameOf(month, true, localized)); break;
        case L'c': put.PutString(GetDateText(true, L"")); break;
        case L'x': put.PutString(GetDateText(false, L"")); break;
        case L'X': put.PutString(GetTimeText(true)); break;
        case L'd': put.PutNumber(day, 2); break;
        case L'H': put.PutNumber(hour, 2); break;
        case L'I': put.PutNumber(Hour12Of(hour), 2); break;
        case L'j': put.PutNumber(dayOfYear, 3); break;
        case L'm': put.PutNumber(month, 2); break;
        case L'M': put.PutNumber(minute, 2); break;
        case L'S': put.PutNumber(second, 2); break;
        case L'p': put.PutString(AmPmOf(hour, false, localized)); break;
        case L'U': put.PutNumber(WeekOfYear(dayOfYear, weekday - 1, false), 2); break;
        case L'W': put.PutNumber(WeekOfYear(dayOfYear, weekday - 1, true), 2); break;
        case L'w': put.PutNumber(weekday - 1, 0); break;
        case L'Y': put.PutNumber(year, 4); break;
        case L'y': put.PutNumber(((year % 100) + 100) % 100, 2); break;
        default:
          put.PutChar(L'%');
          put.PutChar(code);
          break;
      }
      p += 2;
      continue;
    }

    // 5. Anything else is copied.
    put.PutChar(*p++);
  }
}

// ---- Standard forms ----

OVString OVDateTime::FormatISO8601(bool appendZ, bool dateOnlyWhenNoTime) const {
  if (IsZero()) return OVString();
  OVDateParts parts;
  parts.SetFromDate(value_, true, true, true);
  const int year = YearOfSplit(parts, *this);
  if (dateOnlyWhenNoTime && !HasTime()) {
    if (IsYearOnly()) return GetYearText();
    return OVString(L"%04d-%02d-%02d", year, parts.GetMonth(), parts.GetDay());
  }
  OVString text;
  text.FormatMany(L"%04d-%02d-%02dT%02d:%02d:%02d%s", year, parts.GetMonth(), parts.GetDay(),
                  parts.GetHour(), parts.GetMinute(), parts.GetSecond(), appendZ ? L"Z" : L"");
  return text;
}

OVString OVDateTime::FormatRFC1123() const {
  if (IsZero()) return OVString();
  OVDateParts parts;
  parts.SetFromDate(value_, true, true, true);
  const OVString dayName = DayNameOf(parts.GetDayOfWeek() + 1, true, false);
  const OVString monthName = MonthNameOf(parts.GetMonth(), true, false);
  OVString text;
  text.FormatMany(L"%s, %d %s %d %02d:%02d:%02d GMT", dayName, parts.GetDay(), monthName,
                  YearOfSplit(parts, *this), parts.GetHour(), parts.GetMinute(),
                  parts.GetSecond());
  return text;
}

OVString OVDateTime::FormatRFC1123Now() {
  OVDateTime now = Now();
  now.ToUTC();
  OVDateParts parts;
  parts.SetFromDate(now.value_, true, true, true);
  OVString text;
  text.FormatMany(L"%s, %d %s %d %02d:%02d:%02d GMT", kShortDayNames[parts.GetDayOfWeek() % 7],
                  parts.GetDay(), kShortMonthNames[(parts.GetMonth() + 11) % 12], parts.GetYear(),
                  parts.GetHour(), parts.GetMinute(), parts.GetSecond());
  return text;
}

// ---- Durations ----

OVString OVDateTime::FormatDuration(int64_t seconds, int style) {
  if (style < 1 || style > 3) {
    if (seconds < 86400) return FormatClockSeconds(seconds);
    if (seconds >= (int64_t{1} << 32) || seconds > 31535999) {
      return OVString(Localized(L"%.2f years"), OVFormatArg::Double(seconds / 31536000.0));
    }
    if (seconds > 172799) {
      return OVString(Localized(L"%.1f days"), OVFormatArg::Double(seconds / 86400.0));
    }
    return OVString(Localized(L"%.1f hours"), OVFormatArg::Double(seconds / 3600.0));
  }
  const int64_t minutes = seconds >= 0 ? (seconds + 30) / 60 : (seconds - 30) / 60;
  if (minutes >= 60) {
    const int64_t hours = minutes / 60;
    const int64_t rest = minutes % 60;
    if (style == 2) {
      if (rest <= 3) return FormatCount(hours, L"hour");
      return OVString(Localized(L"%.1f hours"),
                      OVFormatArg::Double(static_cast<double>(hours) + rest / 60.0));
    }
    OVString text = FormatCount(hours, L"hour");
    if ((style == 1 && rest > 0) || (style == 3 && rest >= 6)) {
      text.AppendChar(L' ');
      text.Append(FormatCount(rest, L"minute"));
    }
    return text;
  }
  if (minutes >= 1) return FormatCount(minutes, L"minute");
  return FormatCount(seconds, L"second");
}

OVString OVDateTime::FormatClockTime(double seconds, int minHours, int decimals,
                                     bool twoDigitHours) {
  // Beyond this many seconds the whole part no longer fits a 64-bit count.
  constexpr double kLargest = 9.0e18;
  if (!std::isfinite(seconds)) seconds = 0.0;
  if (seconds > kLargest) seconds = kLargest;
  if (seconds < -kLargest) seconds = -kLargest;
  const double whole = std::trunc(seconds);
  const bool negative = whole < 0.0;
  double x = std::fabs(seconds);
  int64_t s = static_cast<int64_t>(std::fabs(whole));
  // A last second that the decimals round up to a whole one would be written as 60 after
  // the minutes (0:60); it is carried into the minute instead (1:00).
  if (decimals >= 0 && s % 60 == 59 &&
      x - static_cast<double>(s) >= 1.0 - 0.5 * std::pow(10.0, -decimals)) {
    ++s;
    x = static_cast<double>(s);
  }
  OVString hoursText;
  if (minHours >= 0 && s / 3600 >= minHours) {
    const int64_t hours = s / 3600;
    hoursText.Format(twoDigitHours ? L"%02d:" : L"%d:", OVFormatArg::Int64(hours));
    s %= 3600;
    x -= static_cast<double>(hours) * 3600.0;
  }
  const int64_t minutes = s / 60;
  const OVString secondsText(x - 60.0 * static_cast<double>(minutes), decimals, decimals != -1, 2);
  OVString text;
  if (!hoursText.IsEmpty()) {
    text.Format(negative ? L"-%s%02d:%s" : L"%s%02d:%s", hoursText, OVFormatArg::Int64(minutes),
                secondsText);
  } else {
    text.Format(negative ? L"-%d:%s" : L"%d:%s", OVFormatArg::Int64(minutes), secondsText);
  }
  return text;
}

OVString OVDateTime::FormatClockSeconds(int64_t seconds) {
  return FormatClockTime(static_cast<double>(seconds), 1, 0, false);
}

double OVDateTime::ParseDurationSecondsExact(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return 0.0;
  // Parts between colons, as the string array splits them: a colon that ends the text
  // opens no further part. A fourth and later parts are ignored.
  double values[3] = {0.0, 0.0, 0.0};
  int count = 0;
  const wchar_t* start = text;
  for (const wchar_t* p = text;; ++p) {
    if (*p == L':' || *p == L'\0') {
      if (count < 3) values[count] = ::ParseDouble(OVString(start, static_cast<int>(p - start)));
      ++count;
      if (*p == L'\0' || p[1] == L'\0') break;
      start = p + 1;
    }
  }
  if (count >= 3) return values[0] * 3600.0 + values[1] * 60.0 + values[2];
  if (count == 2) return values[0] * 60.0 + values[1];
  return values[0];
}

int OVDateTime::ParseDurationSeconds(const wchar_t* text) {
  const double seconds = ParseDurationSecondsExact(text);
  const double rounded = seconds >= 0.0 ? std::floor(seconds + 0.5) : std::ceil(seconds - 0.5);
  if (!(rounded > INT_MIN)) return rounded < 0.0 ? INT_MIN : 0;  // also NaN
  if (rounded >= INT_MAX) return INT_MAX;
  return static_cast<int>(rounded);
}

// ---- Parsing ----

bool OVDateTime::FromText(const wchar_t* text, int flags) {
  value_ = 0.0;
  if (text == nullptr || *text == L'\0') return false;
  OVDateLocale* locale = Locale();
  if (locale == nullptr) return false;
  value_ = locale->ParseDate(text, flags);
  return value_ != 0.0;
}

int OVDateTime::ParseYearText(const wchar_t* text) {
  if (text == nullptr) return 0;
  int length = 0;
  for (const wchar_t* p = text; *p != L'\0'; ++p, ++length) {
    if (length >= 4) return 0;
    const bool digit = *p <= 0xFF ? OVStringManager::IsDigit(*p) : std::iswdigit(*p) != 0;
    if (!digit) return 0;
  }
  if (length != 2 && length != 4) return 0;
  return ExpandTwoDigitYear(::ParseInt(text));
}

void OVDateTime::SetYearFromText(const wchar_t* text, bool forceYearOnly) {
  SetYear(ParseYearText(text), forceYearOnly);
}

int OVDateTime::ParseMonthName(const wchar_t* text) {
  OVDateLocale* locale = Locale();
  return locale != nullptr ? locale->ParseMonthName(OVString(text)) : 0;
}

void OVDateTime::SetMonthFromText(const wchar_t* text, bool keepPlain) {
  int month = ParseMonthName(text);
  if (month == 0) month = ::ParseInt(OVString(text));
  SetMonth(month, keepPlain);
}

OVString OVDateTime::DateNumberTextFromUnixText(const wchar_t* text) {
  const int64_t seconds = ::ParseInt64(OVString(text));
  if (seconds == 0) return OVString();
  OVDateTime date;
  date.FromUnixTime(seconds, 0, true, false);
  return date.ToNumberText();
}

OVString OVDateTime::UnixTextFromDateNumberText(const wchar_t* text) {
  OVDateTime date(::ParseDouble(OVString(text)));
  if (date.IsZero()) return OVString(L"0");
  date.ToUTC();
  const double seconds = (date.value_ - kUnixEpoch) * 86400.0;
  if (!(seconds > 0.0)) return OVString(L"0");
  if (seconds >= 9.2e18) return OVString(INT64_MAX);
  return OVString(static_cast<int64_t>(std::floor(seconds + 0.5)));
}
