// The Windows version table, error texts, counts and the small process functions.

#include "system/info/OVSystemInfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

using ovmodtest::Narrow;

namespace {

OSVERSIONINFOW Record(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePack = L"") {
  OSVERSIONINFOW record = {};
  record.dwOSVersionInfoSize = sizeof(record);
  record.dwPlatformId = platform;
  record.dwMajorVersion = major;
  record.dwMinorVersion = minor;
  wcscpy_s(record.szCSDVersion, servicePack);
  return record;
}

TEST(OVWindowsVersion, TableOfVersionRecords) {
  struct Case {
    OSVERSIONINFOW record;
    int code;
    const wchar_t* name;
  } cases[] = {
      {Record(1, 4, 0), kWindows95, L"Microsoft Windows 95"},
      {Record(1, 4, 10), kWindows98, L"Microsoft Windows 98"},
      {Record(1, 4, 10, L" A "), kWindows98SE, L"Microsoft Windows 98"},
      {Record(1, 4, 90), kWindowsME, L"Microsoft Windows ME"},
      {Record(1, 4, 50), kWindowsUnknown, L""},
      {Record(2, 3, 51), kWindowsNT, L"Microsoft Windows NT"},
      {Record(2, 4, 0), kWindowsNT, L"Microsoft Windows NT"},
      {Record(2, 5, 0), kWindows2000, L"Microsoft Windows 2000"},
      {Record(2, 5, 1), kWindowsXP, L"Microsoft Windows XP"},
      {Record(2, 5, 2), kWindowsServer2003, L"Microsoft Windows Server 2003"},
      {Record(2, 5, 3), kWindowsUnknown, L""},
      {Record(2, 6, 0), kWindowsVista, L"Microsoft Windows Vista"},
      {Record(2, 6, 1), kWindows7, L"Microsoft Windows 7"},
      {Record(2, 6, 2), kWindows8, L"Microsoft Windows 8"},
      {Record(2, 6, 3), kWindowsNew, L"Microsoft Windows New (6.3)"},
      {Record(2, 10, 0), kWindowsNew, L"Microsoft Windows New (10.0)"},
      {Record(3, 10, 0), kWindowsUnknown, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.record.dwPlatformId) + ": " + std::to_string(c.record.dwMajorVersion) + "." +
                 std::to_string(c.record.dwMinorVersion));
    OVString name(L"stale");
    EXPECT_EQ(ovsystem::ClassifyWindowsVersion(c.record, &name), c.code);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(ovsystem::ClassifyWindowsVersion(c.record, nullptr), c.code);
  }
}

TEST(OVWindowsVersion, RunningVersionAndTheTestOverride) {
  OVString name;
  const int code = GetWindowsVersion(&name);
  EXPECT_GE(code, kWindows2000);  // the prefix reports an NT version
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_FALSE(IsWindows9x());
  ovsystem::SetWindowsVersionForTesting(kWindows98SE);
  EXPECT_EQ(GetWindowsVersion(&name), kWindows98SE);
  EXPECT_EQ(name, L"Microsoft Windows 98");
  EXPECT_TRUE(IsWindows9x());
  ovsystem::SetWindowsVersionForTesting(-1);
  EXPECT_EQ(GetWindowsVersion(nullptr), code);
}

TEST(OVSystemInfo, ErrorTextsNameTheContextAndTheSystemsText) {
  const OVString text = ovsystem::GetSystemErrorText(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_EQ(FormatWin32Error(L"Opening the file", ERROR_FILE_NOT_FOUND),
            OVString(L"Opening the file\r\nError: ") + text);
  EXPECT_EQ(FormatFunctionError(L"CreateFileW", ERROR_FILE_NOT_FOUND),
            OVString(L"Function CreateFileW returned error 0x2: ") + text);
  EXPECT_EQ(FormatFunctionError(L"f", 0x80004005),
            OVString(L"Function f returned error 0x80004005: ") + ovsystem::GetSystemErrorText(0x80004005));
}

class OVSystemInfoTexts : public ovmodtest::ModuleTest {};

TEST_F(OVSystemInfoTexts, FormatCountAndFormatUnknown) {
  struct Case {
    int count;
    bool bare;
    const wchar_t* expected;
  } cases[] = {
      {1, false, L"1 file"}, {2, false, L"2 files"}, {0, false, L"0 files"},
      {1, true, L"file"},    {2, true, L"2 files"},  {-1, false, L"-1 files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + (c.bare ? " bare" : ""));
    EXPECT_EQ(FormatCount(c.count, L"file", L"s", c.bare), c.expected);
  }
  EXPECT_EQ(FormatUnknown(L"Artist", false), L"Unknown Artist");
  EXPECT_EQ(FormatUnknown(L"Artist", true), L"Unknown Artist");
}

TEST(OVSystemInfo, AppendTextToFileCreatesThenAppends) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const OVString path((folder + L"log.txt").c_str());
  EXPECT_TRUE(AppendTextToFile(path, L"first\r\n"));
  EXPECT_TRUE(AppendTextToFile(path, L"second"));
  EXPECT_TRUE(AppendTextToFile(path, L""));
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(path.GetText());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\nsecond");
  EXPECT_FALSE(AppendTextToFile(OVString((folder + L"no folder\\log.txt").c_str()), L"x"));
  DeleteFileW(path);
  RemoveDirectoryW(folder.c_str());
}

TEST(OVSystemInfo, CopyTextTruncatedAlwaysTerminates) {
  wchar_t buffer[8];
  struct Case {
    const wchar_t* source;
    int size;
    const wchar_t* expected;
  } cases[] = {
      {L"0123456789", 4, L"012"}, {L"ab", 4, L"ab"}, {L"abc", 4, L"abc"}, {L"", 4, L""},
      {nullptr, 4, L""},          {L"x", 1, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.source ? c.source : L"(null)") + " in " + std::to_string(c.size));
    wmemset(buffer, L'#', 8);
    CopyTextTruncated(buffer, c.source, c.size);
    EXPECT_EQ(std::wstring(buffer), c.expected);
    EXPECT_EQ(buffer[c.size - 1], L'\0');
    EXPECT_EQ(buffer[c.size], L'#');
  }
  wmemset(buffer, L'#', 8);
  CopyTextTruncated(nullptr, L"x", 4);
  CopyTextTruncated(buffer, L"x", 0);
  EXPECT_EQ(buffer[0], L'#');
}

TEST(OVSystemInfo, ProcessFunctions) {
  HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetWindowProcessName(window).CompareNoCase(L"system_test.exe"), 0)
      << Narrow(GetWindowProcessName(window).GetText());
  DestroyWindow(window);
  EXPECT_TRUE(GetWindowProcessName(nullptr).IsEmpty());

  EXPECT_GE(GetProcessorCount(), 1);
  EXPECT_EQ(GetApplicationModuleHandle(), GetModuleHandleW(nullptr));
  const uint32_t first = GetProcessRandomNumber();
  EXPECT_EQ(GetProcessRandomNumber(), first);  // seeded with the process id each time
  EXPECT_EQ(first & 1u, 1u);
  EXPECT_EQ(GetComRefCount(nullptr), 0u);
}

TEST(OVSystemInfo, ComRefCountIsTheCountAfterTheProbe) {
  struct Counted : IUnknown {
    ULONG count = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
  } object;
  object.AddRef();
  EXPECT_EQ(GetComRefCount(&object), 2u);
  EXPECT_EQ(object.count, 2u);
}

}  // namespace
