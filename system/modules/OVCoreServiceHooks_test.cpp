// The core's service hooks, connected to our tools module by the module loader and
// restored to their fallbacks when it unloads.

#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVByteBuffer.h"
#include "core/OVCoreLog.h"
#include "core/OVDateTime.h"
#include "core/OVStringArray.h"
#include "core/OVStringEdit.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/transfers/OVTransferTestSupport.h"
#include "testing/OVMutations.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

class OVCoreServiceHooks : public ModuleTest {
 protected:
  void LoadTools() {
    ASSERT_TRUE(GetModuleLoader().LoadToolsModule(OVString(ovtest::ModuleFolder().c_str())));
    ASSERT_NE(GetModuleLoader().toolsServices, nullptr);
  }
};

// The default key as the shipped product data holds it, read from the file itself.
std::string ProductDataCipherKey() {
  std::ifstream file(Narrow(ovtest::ModuleFolder() + L"ProductData.ini"));
  const std::string prefix = "DefaultCipherKey=";
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.compare(0, prefix.size(), prefix) == 0) return line.substr(prefix.size());
  }
  return std::string();
}

std::vector<uint8_t> HexBytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// The bytes of a text, padded with zeros to the 32-byte unit of the encipherment.
OVByteBuffer SampleData() {
  OVByteBuffer data;
  data.FromWideText(L"Account password: correct horse battery staple");
  return data;
}

std::vector<uint8_t> PaddedSample() {
  std::vector<uint8_t> bytes = ovtransfertest::BytesOf(SampleData());
  bytes.resize((bytes.size() + 31) / 32 * 32, 0);
  return bytes;
}

// Twofish-ECB by Crypto++ directly, under the given key bytes.
std::vector<uint8_t> TwofishEncipher(const std::vector<uint8_t>& key, std::vector<uint8_t> data) {
  CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption cipher(key.data(), key.size());
  cipher.ProcessData(data.data(), data.data(), data.size());
  return data;
}

double VariantTimeOf(const SYSTEMTIME& time) {
  double value = 0.0;
  SystemTimeToVariantTime(const_cast<SYSTEMTIME*>(&time), &value);
  return value;
}

SYSTEMTIME MakeSystemTime(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME time = {};
  time.wYear = static_cast<WORD>(year);
  time.wMonth = static_cast<WORD>(month);
  time.wDay = static_cast<WORD>(day);
  time.wHour = static_cast<WORD>(hour);
  time.wMinute = static_cast<WORD>(minute);
  time.wSecond = static_cast<WORD>(second);
  return time;
}

// The local time of a UTC time, by the system's conversion.
double LocalValueOfUtc(int year, int month, int day, int hour, int minute, int second) {
  SYSTEMTIME utc = MakeSystemTime(year, month, day, hour, minute, second);
  SYSTEMTIME local = {};
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return VariantTimeOf(local);
}

std::vector<std::wstring> Texts(const OVStringArray& array) {
  std::vector<std::wstring> texts;
  for (int i = 0; i < array.GetCount(); ++i) texts.emplace_back(array.GetAt(i).GetText());
  return texts;
}

OVStringArray MakeArray(std::initializer_list<const wchar_t*> texts) {
  OVStringArray array;
  for (const wchar_t* text : texts) array.Add(text);
  return array;
}

constexpr const wchar_t* kDayNames[7] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                         L"Thursday", L"Friday", L"Saturday"};
constexpr const wchar_t* kShortDayNames[7] = {L"Sun", L"Mon", L"Tue", L"Wed",
                                              L"Thu", L"Fri", L"Sat"};
constexpr const wchar_t* kMonthNames[12] = {
    L"January", L"February", L"March",     L"April",   L"May",      L"June",
    L"July",    L"August",   L"September", L"October", L"November", L"December"};
constexpr const wchar_t* kShortMonthNames[12] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                 L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// ---- Default cipher key ----

TEST_F(OVCoreServiceHooks, DefaultKey_IsTheProductDataValueAndEnciphersAsItsBytes) {
  const std::string keyText = ProductDataCipherKey();
  ASSERT_EQ(keyText.size(), 32u);
  LoadTools();

  EXPECT_EQ(Narrow(ovcore::GetDefaultCipherKey().GetText()), keyText);

  OVByteBuffer enciphered = SampleData();
  ASSERT_TRUE(enciphered.Encrypt(OVString()));
  // The default key is used as the 16 bytes its text spells, not derived from the text.
  EXPECT_EQ(ovtransfertest::BytesOf(enciphered), TwofishEncipher(HexBytes(keyText), PaddedSample()));
  EXPECT_NE(ovtransfertest::BytesOf(enciphered), PaddedSample());

  // A key text given explicitly is always derived, even when it is the same text, so it
  // enciphers differently; the empty key text is what selects the configured key.
  OVByteBuffer explicitKey = SampleData();
  ASSERT_TRUE(explicitKey.Encrypt(OVString(std::wstring(keyText.begin(), keyText.end()).c_str())));
  EXPECT_NE(ovtransfertest::BytesOf(explicitKey), ovtransfertest::BytesOf(enciphered));

  ASSERT_TRUE(enciphered.Decrypt(OVString()));
  EXPECT_EQ(ovtransfertest::BytesOf(enciphered), PaddedSample());
}

TEST_F(OVCoreServiceHooks, DefaultKey_IsGoneAfterUnloading) {
  LoadTools();
  ASSERT_FALSE(ovcore::GetDefaultCipherKey().IsEmpty());
  GetModuleLoader().UnloadToolsModule();

  EXPECT_TRUE(ovcore::GetDefaultCipherKey().IsEmpty());
  OVByteBuffer data = SampleData();
  EXPECT_FALSE(data.Encrypt(OVString()));
  EXPECT_EQ(ovtransfertest::BytesOf(data), ovtransfertest::BytesOf(SampleData()));
}

// ---- Sorting by the text service's modes ----

TEST_F(OVCoreServiceHooks, Sort_UsesTheTextServiceModesWhileLoadedAndThePlainOrderAfter) {
  struct Case {
    const char* name;
    int mode;
    bool plain;  // SortPlain (flag 0) instead of Sort (flag 1)
    std::vector<std::wstring> loaded;
    std::vector<std::wstring> fallback;
  } cases[] = {
      // Mode 4 is natural order; flag 1 ignores case.
      {"natural", 4, false, {L"A1", L"a2", L"a10", L"b"}, {L"A1", L"a10", L"a2", L"b"}},
      // Mode 1 is the plain comparison, ignoring case with flag 1.
      {"plain no case", 1, false, {L"A1", L"a10", L"a2", L"b"}, {L"A1", L"a10", L"a2", L"b"}},
      {"plain with case", 1, true, {L"A1", L"a10", L"a2", L"b"}, {L"A1", L"a10", L"a2", L"b"}},
      {"natural with case", 4, true, {L"A1", L"a2", L"a10", L"b"}, {L"A1", L"a10", L"a2", L"b"}},
  };
  auto sorted = [](int mode, bool plain) {
    OVStringArray array = MakeArray({L"a10", L"b", L"a2", L"A1"});
    if (plain) {
      array.SortPlain(mode);
    } else {
      array.Sort(mode);
    }
    return Texts(array);
  };

  EXPECT_EQ(ovcore::GetTextModeCompare(), nullptr);
  LoadTools();
  EXPECT_NE(ovcore::GetTextModeCompare(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sorted(c.mode, c.plain), c.loaded);
  }
  // Case ignored only with flag 1: "B" and "a" swap places between the two.
  OVStringArray mixed = MakeArray({L"B", L"a"});
  mixed.Sort(1);
  EXPECT_EQ(Texts(mixed), (std::vector<std::wstring>{L"a", L"B"}));
  mixed.SortPlain(1);
  EXPECT_EQ(Texts(mixed), (std::vector<std::wstring>{L"B", L"a"}));

  GetModuleLoader().UnloadToolsModule();
  EXPECT_EQ(ovcore::GetTextModeCompare(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " after unloading");
    EXPECT_EQ(sorted(c.mode, c.plain), c.fallback);
  }
  mixed.Sort(1);
  EXPECT_EQ(Texts(mixed), (std::vector<std::wstring>{L"B", L"a"}));
}

// ---- Case-insensitive search ----

TEST_F(OVCoreServiceHooks, FindNoCase_GoesThroughTheTextServiceWithinTheCountedRange) {
  LoadTools();
  ASSERT_NE(ovcore::GetTextFind(), nullptr);
  OVTextService* service = GetTextService(false);
  ASSERT_NE(service, nullptr);

  struct Case {
    const wchar_t* text;
    int length;
    int start;
    const wchar_t* pattern;
    int expected;
  } cases[] = {
      {L"Hello World", 11, 0, L"WORLD", 6},
      {L"Hello World", 11, 7, L"world", -1},
      {L"abcabc", 6, 1, L"ABC", 3},
      {L"xAbC", 4, 0, L"aBc", 1},
      // The range ends at its length, not at a NUL: no match may reach past it.
      {L"abcXYZ", 3, 0, L"cx", -1},
      {L"abcXYZ", 3, 0, L"C", 2},
      // NUL units inside the range do not end the search.
      {L"ab\0CD", 5, 0, L"cd", 3},
      {L"ab\0CD\0ef", 8, 1, L"EF", 6},
      {L"ab\0CD", 5, 0, L"bc", -1},
      // The range checks stay with ovcore::FindInText.
      {L"abc", 3, 3, L"", 3},
      {L"abc", 3, 4, L"a", -1},
      {L"abc", 3, 0, L"abcd", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(std::wstring(c.text, c.length)) + " / " + Narrow(c.pattern));
    EXPECT_EQ(ovcore::FindInText(c.text, c.length, c.start, c.pattern, kFindIgnoreCase), c.expected);
    EXPECT_EQ(ovcore::FindInTextFallback(c.text, c.length, c.start, c.pattern, kFindIgnoreCase),
              c.expected);
  }
  // What the hook returns for a whole NUL-terminated text is the service's own answer.
  EXPECT_EQ(ovcore::GetTextFind()(L"xxHeLLo", 7, 0, L"hello", kFindIgnoreCase),
            service->Find(L"xxHeLLo", L"hello", kFindIgnoreCase));
  EXPECT_EQ(OVString(L"Quavera Downloader").FindNoCase(L"DOWN", 0, false), 8);
  // Exact search never leaves the core.
  EXPECT_EQ(OVString(L"Quavera Downloader").Find(L"DOWN"), -1);

  GetModuleLoader().UnloadToolsModule();
  EXPECT_EQ(ovcore::GetTextFind(), nullptr);
  EXPECT_EQ(OVString(L"Quavera Downloader").FindNoCase(L"DOWN", 0, false), 8);
}

// ---- Locale texts ----

TEST_F(OVCoreServiceHooks, EnglishNames_AreExactlyTheFixedNames) {
  LoadTools();
  OVLocaleService* locale = GetLocaleService(false);
  ASSERT_NE(locale, nullptr);
  for (int weekday = 1; weekday <= 7; ++weekday) {
    SCOPED_TRACE(weekday);
    EXPECT_STREQ(locale->GetDayName(weekday, false), kDayNames[weekday - 1]);
    EXPECT_STREQ(locale->GetShortDayName(weekday, false), kShortDayNames[weekday - 1]);
    EXPECT_STREQ(OVDateTime::GetWeekdayName(weekday, false, true).GetText(), kDayNames[weekday - 1]);
    EXPECT_STREQ(OVDateTime::GetWeekdayName(weekday, true, true).GetText(),
                 kShortDayNames[weekday - 1]);
  }
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    EXPECT_STREQ(locale->GetMonthName(month, false), kMonthNames[month - 1]);
    EXPECT_STREQ(locale->GetShortMonthName(month, false), kShortMonthNames[month - 1]);
    const OVDateTime date(2024, month, 15, 10, 0, 0);
    EXPECT_STREQ(date.GetMonthName(false, true).GetText(), kMonthNames[month - 1]);
    EXPECT_STREQ(date.GetMonthName(true, true).GetText(), kShortMonthNames[month - 1]);
  }
  struct HourCase {
    int hour;
    const wchar_t* designator;
    const wchar_t* shortDesignator;
  } hours[] = {{0, L"AM", L"A"}, {11, L"AM", L"A"}, {12, L"PM", L"P"}, {23, L"PM", L"P"},
               {-1, L"", L""},   {24, L"", L""}};
  for (const HourCase& c : hours) {
    SCOPED_TRACE(c.hour);
    EXPECT_STREQ(locale->GetAmPm(c.hour, false), c.designator);
    EXPECT_STREQ(locale->GetShortAmPm(c.hour, false), c.shortDesignator);
    if (c.designator[0] == L'\0') {
      EXPECT_STREQ(locale->GetAmPm(c.hour, true), L"");
      EXPECT_STREQ(locale->GetShortAmPm(c.hour, true), L"");
    }
  }
  // Out of range, in either language, a name is empty.
  for (bool localized : {false, true}) {
    SCOPED_TRACE(localized);
    for (int weekday : {-1, 0, 8, 100}) {
      SCOPED_TRACE(weekday);
      EXPECT_STREQ(locale->GetDayName(weekday, localized), L"");
      EXPECT_STREQ(locale->GetShortDayName(weekday, localized), L"");
    }
    for (int month : {-1, 0, 13, 100}) {
      SCOPED_TRACE(month);
      EXPECT_STREQ(locale->GetMonthName(month, localized), L"");
      EXPECT_STREQ(locale->GetShortMonthName(month, localized), L"");
    }
  }
}

TEST_F(OVCoreServiceHooks, LocalizedNames_AreTheUserLocalesNames) {
  LoadTools();
  OVLocaleService* locale = GetLocaleService(false);
  ASSERT_NE(locale, nullptr);
  auto system = [](LCTYPE type) {
    wchar_t buffer[128] = {};
    GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, buffer, 128);
    return std::wstring(buffer);
  };
  // The system lists days from Monday; the service counts from Sunday.
  EXPECT_EQ(locale->GetDayName(1, true), system(LOCALE_SDAYNAME7));
  EXPECT_EQ(locale->GetShortDayName(1, true), system(LOCALE_SABBREVDAYNAME7));
  EXPECT_EQ(locale->GetDayName(2, true), system(LOCALE_SDAYNAME1));
  EXPECT_EQ(locale->GetShortDayName(7, true), system(LOCALE_SABBREVDAYNAME6));
  EXPECT_EQ(locale->GetMonthName(1, true), system(LOCALE_SMONTHNAME1));
  EXPECT_EQ(locale->GetShortMonthName(12, true), system(LOCALE_SABBREVMONTHNAME12));
  EXPECT_EQ(locale->GetAmPm(9, true), system(LOCALE_S1159));
  EXPECT_EQ(locale->GetAmPm(21, true), system(LOCALE_S2359));
  EXPECT_EQ(locale->GetShortAmPm(21, true), system(LOCALE_S2359).substr(0, 1));
  // Localized month names read back as their months.
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    EXPECT_EQ(locale->ParseMonthName(locale->GetMonthName(month, true)), month);
    EXPECT_EQ(OVDateTime::ParseMonthName(OVString(kMonthNames[month - 1])), month);
  }
  int day = -1;
  int month = -1;
  int year = -1;
  locale->GetDateOrder(&day, &month, &year);
  EXPECT_EQ((1 << day) | (1 << month) | (1 << year), 7);  // a permutation of 0, 1, 2
  EXPECT_STREQ(locale->GetAgoText(), L" ago");
}

TEST_F(OVCoreServiceHooks, ParseMonthName_ReadsEnglishNamesAndAbbreviations) {
  LoadTools();
  struct Case {
    const wchar_t* text;
    int expected;
  } cases[] = {{L"Nov", 11},  {L"november", 11}, {L"SEPT", 9},  {L" Jan ", 1},
               {L"Dec.", 12}, {L"Ju", 0},        {L"xyz", 0},   {L"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(OVDateTime::ParseMonthName(c.text), c.expected);
  }
}

TEST_F(OVCoreServiceHooks, FromText_ParsesProtocolAndNamedDates) {
  LoadTools();
  const double nov6 = VariantTimeOf(MakeSystemTime(1994, 11, 6, 8, 49, 37));
  const double nov6Utc = LocalValueOfUtc(1994, 11, 6, 8, 49, 37);
  struct Case {
    const wchar_t* text;
    double expected;  // 0: no date
  } cases[] = {
      // Zoned times are converted to local time.
      {L"Sun, 06 Nov 1994 08:49:37 GMT", nov6Utc},
      {L"Sunday, 06-Nov-94 08:49:37 GMT", nov6Utc},
      {L"1994-11-06T08:49:37Z", nov6Utc},
      {L"1994-11-06T10:49:37+02:00", nov6Utc},
      {L"1994-11-06T03:49:37 -0500", nov6Utc},
      // One zone offset, and a date that stays within the years a date may have after
      // the shift to local time.
      {L"1994-11-06T03:49:37-0500-0500", 0.0},
      {L"9999-12-31T23:59:59-3-3-3-3-3-3", 0.0},
      {L"9999-12-31T23:59-1400", 0.0},
      {L"0100-01-01T00:00+1400", 0.0},
      // Before 1899-12-30 the shift still goes the right way.
      {L"1800-01-02T03:00+0400", LocalValueOfUtc(1800, 1, 1, 23, 0, 0)},
      // Without a zone the time is taken as written.
      {L"Sun Nov  6 08:49:37 1994", nov6},
      {L"1994-11-06 08:49:37", nov6},
      {L"November 6th, 1994 8:49:37 AM", nov6},
      {L"6 Nov 1994 8:49:37 pm", nov6 + 0.5},
      {L"1994-11-06", VariantTimeOf(MakeSystemTime(1994, 11, 6, 0, 0, 0))},
      // Two-digit years as Python's email.utils reads them, 00 included.
      {L"Monday, 06-Nov-00 08:49:37 GMT", LocalValueOfUtc(2000, 11, 6, 8, 49, 37)},
      {L"Mon, 06 Nov 00 08:49:37 GMT", LocalValueOfUtc(2000, 11, 6, 8, 49, 37)},
      // ISO 8601 (and ID3v2.4) timestamps cut down to the hour or to the month.
      {L"2024-03-05T07", VariantTimeOf(MakeSystemTime(2024, 3, 5, 7, 0, 0))},
      {L"2024-03-05T07Z", LocalValueOfUtc(2024, 3, 5, 7, 0, 0)},
      {L"2024-03", VariantTimeOf(MakeSystemTime(2024, 3, 1, 0, 0, 0))},
      {L"2024-13", 0.0},
      {L"2024-03-05T25", 0.0},
      {L"2024/02/29", VariantTimeOf(MakeSystemTime(2024, 2, 29, 0, 0, 0))},
      {L"Not a date 1994", 0.0},
      {L"31 Feb 2024", 0.0},
      {L"2024-13-01", 0.0},
      {L"6 Nov 1994 25:00", 0.0},
      {L"6 Nov 1994 13:00 PM", 0.0},
      {L"12:30", 0.0},
      {L"1 2", 0.0},
      {L"", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    OVDateTime date;
    EXPECT_EQ(date.FromText(c.text, 0), c.expected != 0.0);
    EXPECT_NEAR(date.GetValue(), c.expected, OVDateTime::kTolerance);
  }
}

// Mutated date texts parse as no date or as a date of the years a date may have.
TEST_F(OVCoreServiceHooks, FromText_MutationSweep) {
  LoadTools();
  const std::wstring text = L"Sun, 06 Nov 1994 08:49:37 +02:30 9999-12-31T23:59Z";
  ovtest::ForEachMutation(text, [](const std::wstring& mutated) {
    OVDateTime date;
    if (!date.FromText(mutated.c_str(), 0)) return;
    EXPECT_GE(date.GetYear(), 100);
    EXPECT_LE(date.GetYear(), 9999);
  });
}

TEST_F(OVCoreServiceHooks, FromText_KeepsTheMarkersOfYearsFullDatesAndMidnight) {
  LoadTools();
  OVDateTime year;
  ASSERT_TRUE(year.FromText(L"1999", 0));
  EXPECT_TRUE(year.IsYearOnly());
  EXPECT_EQ(year.GetYear(), 1999);

  OVDateTime newYear;
  ASSERT_TRUE(newYear.FromText(L"1 Jan 2024", 0));
  EXPECT_FALSE(newYear.IsYearOnly());
  EXPECT_FALSE(newYear.HasTime());
  EXPECT_EQ(newYear.FormatISO8601(false, true).GetText(), std::wstring(L"2024-01-01"));

  OVDateTime midnight;
  ASSERT_TRUE(midnight.FromText(L"2024-03-05T00:00:00", 0));
  EXPECT_TRUE(midnight.HasTime());
  EXPECT_EQ(midnight.FormatISO8601(false, true).GetText(), std::wstring(L"2024-03-05T00:00:00"));
}

TEST_F(OVCoreServiceHooks, Rfc1123_IsEnglishWithTheModuleAndAfterIt) {
  const OVDateTime date(1994, 11, 6, 8, 49, 37);
  LoadTools();
  EXPECT_EQ(std::wstring(date.FormatRFC1123().GetText()), L"Sun, 6 Nov 1994 08:49:37 GMT");
  EXPECT_EQ(std::wstring(OVDateTime(2024, 2, 29, 23, 5, 0).FormatRFC1123().GetText()),
            L"Thu, 29 Feb 2024 23:05:00 GMT");
  EXPECT_EQ(std::wstring(date.Format(L"dddd MMMM", 8, L"").GetText()), L"Sunday November");
  GetModuleLoader().UnloadToolsModule();
  EXPECT_EQ(std::wstring(date.FormatRFC1123().GetText()), L"Sun, 6 Nov 1994 08:49:37 GMT");
}

// ---- Unloading ----

// The core's log lines reach the log service while the tools module is loaded.
TEST_F(OVCoreServiceHooks, CoreLogLines_GoToTheLogService) {
  LoadTools();
  EXPECT_NE(ovcore::GetLogSink(), nullptr);
  {
    OVLogListener listener(1);
    ovcore::WriteLogLine(L"RegexSearch", L"Gave up");
    ASSERT_EQ(listener.GetLines().GetCount(), 1);
    EXPECT_EQ(std::wstring(listener.GetLines()[0].GetText()), L"RegexSearch: Gave up");
  }
  GetModuleLoader().UnloadToolsModule();
  EXPECT_EQ(ovcore::GetLogSink(), nullptr);
}

TEST_F(OVCoreServiceHooks, AfterUnloading_EveryHookIsBackToItsFallback) {
  LoadTools();
  OVDateTime parsed;
  EXPECT_TRUE(parsed.FromText(L"6 Nov 1994", 0));
  EXPECT_FALSE(OVDateTime::GetWeekdayName(1, false, false).IsEmpty());

  GetModuleLoader().UnloadToolsModule();
  EXPECT_TRUE(ovcore::GetDefaultCipherKey().IsEmpty());
  EXPECT_EQ(ovcore::GetTextModeCompare(), nullptr);
  EXPECT_EQ(ovcore::GetTextFind(), nullptr);
  // Without the locale service free text is never parsed, localized names are empty, the
  // English ones come from the core's own tables and the ago text is left off.
  EXPECT_FALSE(parsed.FromText(L"6 Nov 1994", 0));
  EXPECT_EQ(OVDateTime::ParseMonthName(L"Nov"), 0);
  EXPECT_TRUE(OVDateTime::GetWeekdayName(1, false, false).IsEmpty());
  EXPECT_EQ(std::wstring(OVDateTime::GetWeekdayName(1, true, true).GetText()), L"Sun");
  const std::wstring elapsed =
      OVDateTime(1994, 11, 6, 8, 0, 0).Format(L"elapsedago", 0, L"").GetText();
  EXPECT_EQ(elapsed.find(L"ago"), std::wstring::npos);

  // Loading again connects them again.
  LoadTools();
  EXPECT_NE(ovcore::GetTextModeCompare(), nullptr);
  EXPECT_TRUE(parsed.FromText(L"6 Nov 1994", 0));
}

TEST_F(OVCoreServiceHooks, ElapsedAgo_EndsWithTheAgoTextWhileLoaded) {
  LoadTools();
  const std::wstring elapsed =
      OVDateTime(1994, 11, 6, 8, 0, 0).Format(L"elapsedago", 0, L"").GetText();
  ASSERT_GE(elapsed.size(), 4u);
  EXPECT_EQ(elapsed.substr(elapsed.size() - 4), L" ago");
}

}  // namespace
