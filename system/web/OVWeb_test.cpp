// Tests of OpenUrl (against a recorder registered for http, https and mailto), the
// browser lookups and WinINet's cookies in the test prefix.

#include "system/web/OVWeb.h"

#include <windows.h>
#include <wininet.h>

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVModuleTestSupport.h"
#include "system/registry/OVRegKey.h"
#include "system/web/OVWebTestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

// ---- Addresses ----

TEST(OVWebUrls, MakeOpenableUrl_OnlyWebAndMailAddresses) {
  // The rows run from addresses that are completed, kept, trimmed or encoded to those refused. A
  // null address stands for two expectations: the call returns false and the output ends up empty.
  struct Case {
    const wchar_t* url;
    const wchar_t* address;  // null: refused
  } cases[] = {
      {L"www.example.com/shop", L"http://www.example.com/shop"},
      {L"HTTPS://Example.com/a?b=c&d", L"HTTPS://Example.com/a?b=c&d"},
      {L"http://example.com", L"http://example.com"},
      {L"  http://example.com/ \r\n", L"http://example.com/"},
      {L"mailto:someone@example.com", L"mailto:someone@example.com"},
      {L"MailTo:a@b.example?subject=Hi there", L"MailTo:a@b.example?subject=Hi%20there"},
      {L"http://example.com/x\" --new-window \"file:///c:/", L"http://example.com/x%22%20--new-window%20%22file:///c:/"},
      {L"http://a.example/\ttab", L"http://a.example/%09tab"},
      {L"javascript:alert(1)", L"http://javascript:alert(1)"},  // no scheme separator: a host
      {L"file:///C:/Windows/notepad.exe", nullptr},
      {L"ftp://example.com/file", nullptr},
      {L"ms-settings://display", nullptr},
      {L"quavera://check", nullptr},
      {L"http://", nullptr},
      {L"", nullptr},
      {L"   ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Starts with old text so that a refusal that forgot to clear the output would show up.
    OVString address(L"stale");
    EXPECT_EQ(ovsystem::MakeOpenableUrl(c.url, address), c.address != nullptr);
    EXPECT_EQ(Wide(address), c.address != nullptr ? c.address : L"");
  }
}

TEST(OVWebUrls, OpenUrl_StartsTheRegisteredHandlerForWebAndMailAddressesOnly) {
  ovwebtest::UrlRecorder recorder;
  // Stops here without the machine-wide lock, as another run could then be changing the same
  // handler registrations.
  ASSERT_TRUE(recorder.IsReady());
  struct Case {
    const wchar_t* url;
    const wchar_t* argument;
  } opened[] = {
      {L"www.example.com/page", L"\"http://www.example.com/page\""},
      {L"https://example.com/a?b=1", L"\"https://example.com/a?b=1\""},
      {L"mailto:someone@example.com", L"\"mailto:someone@example.com\""},
      {L"http://example.com/x\" --evil \"y", L"\"http://example.com/x%22%20--evil%20%22y\""},
  };
  for (const Case& c : opened) {
    SCOPED_TRACE(c.url);
    // Removes the previous round's output; otherwise WaitForCommandLine could return the address
    // opened before.
    recorder.Clear();
    // OpenUrl does not wait for the handler, so true only means that the start was accepted; the
    // recorder's file shows what really arrived.
    ASSERT_TRUE(OpenUrl(c.url));
    const std::wstring commandLine = recorder.WaitForCommandLine();
    ASSERT_FALSE(commandLine.empty()) << "the handler did not start";
    // The program, then the address as one quoted argument and nothing after it.
    const size_t argument = commandLine.find(L"\" \"");
    ASSERT_NE(argument, std::wstring::npos) << commandLine;
    // The match begins at the quote closing the program, so adding 2 skips that quote and the
    // blank and lands on the address's opening quote. Comparing through to the end makes any extra
    // argument fail.
    EXPECT_EQ(commandLine.substr(argument + 2), c.argument);
  }
  // Cleared once more, so that output found after the loop points to a refused address and not to
  // the last opened one.
  recorder.Clear();
  for (const wchar_t* url : {L"file:///C:/windows/system32/notepad.exe", L"quavera://check", L"ftp://example.com/"}) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(OpenUrl(url));
  }
  // A program that should not start cannot be waited for, so this allows half a second for one to
  // write its output.
  Sleep(500);
  EXPECT_FALSE(recorder.HasOutput()) << "a refused address started a program";
}

TEST(OVWebUrls, DefaultBrowserCommand_IsTheRegisteredProgram) {
  ovwebtest::UrlRecorder recorder;
  ASSERT_TRUE(recorder.IsReady());
  // The recorder registers a quoted program followed by a quoted "%1"; the lookup must return the
  // program without quotes or argument.
  EXPECT_EQ(Wide(GetDefaultBrowserCommand()), ovtest::ModuleFolder() + L"OVChildProgram.exe");
}

// In the "-nohome" row the last '\' is at index 6 and the next blank at 14, so Left(14) keeps the
// path and drops the arguments. The unclosed quote row yields everything after the quote.
TEST(OVWebBrowsers, ProgramOfCommand_QuotedPartOrTextBeforeTheArguments) {
  struct Case {
    const wchar_t* command;
    const wchar_t* program;
  } cases[] = {
      {L"\"C:\\Program Files\\Web\\web.exe\" -url \"%1\"", L"C:\\Program Files\\Web\\web.exe"},
      {L"C:\\Web\\web.exe -nohome %1", L"C:\\Web\\web.exe"},
      {L"C:\\Web\\web.exe", L"C:\\Web\\web.exe"},
      {L"web.exe %1", L"web.exe %1"},  // no folder: the whole value
      {L"\"C:\\unclosed.exe", L"C:\\unclosed.exe"},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Wide(ovsystem::ProgramOfCommand(c.command)), c.program);
  }
}

TEST(OVWebBrowsers, MozillaPluginsFolder_FromTheVersionsExtensionsKey) {
  // A product name of this process alone under the machine's Mozilla key.
  const std::wstring product = L"Quavera Test " + std::to_wstring(GetCurrentProcessId());
  // The version's key is named after the product plus " 3.6" and sits beside the product's key,
  // not below it, which is why two trees are deleted at the end.
  const std::wstring productKey = L"SOFTWARE\\Mozilla\\" + product;
  {
    // Both keys live only inside this block, so neither object is still in use when the lookup and
    // the deletions run.
    OVRegKey key(HKEY_LOCAL_MACHINE, productKey.c_str(), true, KEY_READ | KEY_WRITE);
    ASSERT_TRUE(key.IsOpen());
    key.SetString(L"CurrentVersion", L"3.6 (en-US)");
    OVRegKey extensions(HKEY_LOCAL_MACHINE, (productKey + L" 3.6\\Extensions").c_str(), true, KEY_READ | KEY_WRITE);
    ASSERT_TRUE(extensions.IsOpen());
    // Written without a trailing '\' to show that the lookup adds it.
    extensions.SetString(L"Plugins", L"C:\\Mozilla\\plugins");
  }
  // EXPECT rather than ASSERT from here on, so a mismatch still reaches the deletions that clean
  // the registry.
  EXPECT_EQ(Wide(GetMozillaPluginsFolder(product.c_str())), L"C:\\Mozilla\\plugins\\");
  // Takes away only the version's key. CurrentVersion still reads "3.6 (en-US)", so the next
  // lookup gets as far as its last step and must come back empty there.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (productKey + L" 3.6").c_str());
  EXPECT_EQ(Wide(GetMozillaPluginsFolder(product.c_str())), L"");
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, productKey.c_str());
}

// Which browsers are installed differs between machines, so the test checks what must hold for
// each folder returned, not a fixed list.
TEST(OVWebBrowsers, PluginFoldersAndProtectedMode_AnswerWithoutFailing) {
  OVStringArray folders;
  // Should this entry come back out, the check for a trailing '\' would catch it.
  folders.Add(L"stale");
  EXPECT_TRUE(ListBrowserPluginFolders(folders));
  for (int i = 0; i < folders.GetCount(); ++i) {
    SCOPED_TRACE(Wide(folders[i]));
    EXPECT_EQ(folders[i].GetLastChar(), L'\\');
    EXPECT_NE(GetFileAttributesW(folders[i]), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_EQ(Wide(GetMozillaPluginsFolder(L"No Such Browser")), L"");
  EXPECT_FALSE(IsProtectedModeProcess());
  // Follows from the line before: outside protected mode the predefined key is returned, and there
  // is nothing to close.
  EXPECT_EQ(GetWriteableUserKey(), HKEY_CURRENT_USER);
}

// ---- Cookies ----

// The seconds between an RFC 1123 date that WinINet reads and now + days in UTC.
double SecondsFromNowPlusDays(const std::wstring& date, int days) {
  SYSTEMTIME parsed = {};
  // An unreadable date gives a difference far beyond the caller's tolerance, so the test fails
  // without a separate error path.
  if (!InternetTimeToSystemTimeW(date.c_str(), &parsed, 0)) return 1e9;
  SYSTEMTIME now = {};
  GetSystemTime(&now);
  FILETIME a;
  FILETIME b;
  SystemTimeToFileTime(&parsed, &a);
  SystemTimeToFileTime(&now, &b);
  // Joins the two halves into one 64-bit count of 100-nanosecond ticks. A double rounds counts of
  // this size by a few ticks, which is nothing against a tolerance in seconds.
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  // 1e7 ticks make a second. For 30 days 2,592,000 seconds are taken off, so an exact expiry gives
  // about 0.
  return (ticks(a) - ticks(b)) / 1e7 - days * 86400.0;
}

TEST(OVWebCookies, CookieData_ExpiresInUtcOrIn1970) {
  EXPECT_EQ(Wide(ovsystem::BuildCookieData(L"v", 0)), L"v;expires=Thu, 01-Jan-70 00:00:01 GMT");
  EXPECT_EQ(Wide(ovsystem::BuildCookieData(L"v", -5)), L"v;expires=Thu, 01-Jan-70 00:00:01 GMT");
  EXPECT_EQ(Wide(ovsystem::BuildCookieData(L"", 30)), L"");
  const std::wstring data = Wide(ovsystem::BuildCookieData(L"v=1", 30));
  ASSERT_EQ(data.rfind(L"v=1;expires=", 0), 0u) << data;
  // "v=1;expires=" is 12 characters long, so the date starts at index 12.
  const std::wstring date = data.substr(12);
  EXPECT_EQ(date.substr(date.size() - 4), L" GMT");
  // Five seconds cover the date's whole-second precision and the time between the two clock
  // readings, yet not a local time passed off as GMT in a zone away from UTC.
  EXPECT_LT(std::abs(SecondsFromNowPlusDays(date, 30)), 5.0) << date;
}

TEST(OVWebCookies, SetAndRead_ThroughWinINetAndDeletedByAnExpiredDate) {
  // A host of this process alone: the prefix's cookie store is shared by every run.
  const OVString url = OVString(L"http://run") + OVString(static_cast<int>(GetCurrentProcessId())) +
                       L".cookies.quavera.test/";
  OVString text;
  // Nothing has been stored for this host yet, so the read must fail; the three calls after it are
  // refused for an empty url or name.
  EXPECT_FALSE(GetInternetCookie(url, text));
  EXPECT_FALSE(GetInternetCookie(L"", text));
  EXPECT_FALSE(SetCookieData(L"", L"name", L"value"));
  EXPECT_FALSE(SetCookieData(url, L"", L"value"));

  ASSERT_TRUE(SetInternetCookie(url, L"Session", L"abc123", 30));
  // Goes through the OVString member, which stores with a fixed 365 days, so both ways of writing
  // are covered.
  ASSERT_TRUE(OVString(L"xyz").ToInternetCookie(url, L"Other"));
  ASSERT_TRUE(GetInternetCookie(url, text));
  // Both cookies come back in one text, so each is searched for and their order does not matter.
  EXPECT_NE(Wide(text).find(L"Session=abc123"), std::wstring::npos) << Wide(text);
  OVString member;
  ASSERT_TRUE(member.FromInternetCookie(url));
  EXPECT_NE(Wide(member).find(L"Other=xyz"), std::wstring::npos) << Wide(member);

  // The value must not be empty, or no expiry date would be written; with 0 days the 1970 date
  // makes WinINet drop the cookie.
  EXPECT_TRUE(SetInternetCookie(url, L"Session", L"gone", 0));
  EXPECT_TRUE(SetInternetCookie(url, L"Other", L"gone", 0));
  // Either outcome is accepted: no cookies at all, or a text in which neither name appears.
  const bool any = GetInternetCookie(url, text);
  EXPECT_TRUE(!any || Wide(text).find(L"Session") == std::wstring::npos) << Wide(text);
  EXPECT_TRUE(!any || Wide(text).find(L"Other") == std::wstring::npos) << Wide(text);
}

}  // namespace
