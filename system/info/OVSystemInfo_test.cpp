// The Windows version table, error texts, counts and the small process functions.

#include "system/info/OVSystemInfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "system/files/OVFolders.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovmodtest::Narrow;

namespace {

// Checks how Windows versions are classified, how error and count texts are put together, and how
// the process, reference-count and player-window functions answer. Table tests put the input of
// each case into SCOPED_TRACE, so a failure names its row. The Windows version override, the
// process record's main window and the installation module folder are state shared across the
// process. A test or fixture that sets the override takes it back with -1, and one that changes
// the main window stores the old handle first and sets it again at its end.
OSVERSIONINFOW VersionRecord(DWORD platform, DWORD major, DWORD minor, const wchar_t* servicePack = L"") {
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
      {VersionRecord(1, 4, 0), kWindows95, L"Microsoft Windows 95"},
      {VersionRecord(1, 4, 10), kWindows98, L"Microsoft Windows 98"},
      {VersionRecord(1, 4, 10, L" A "), kWindows98SE, L"Microsoft Windows 98"},
      {VersionRecord(1, 4, 90), kWindowsME, L"Microsoft Windows ME"},
      {VersionRecord(1, 4, 50), kWindowsUnknown, L""},
      {VersionRecord(2, 3, 51), kWindowsNT, L"Microsoft Windows NT"},
      {VersionRecord(2, 4, 0), kWindowsNT, L"Microsoft Windows NT"},
      {VersionRecord(2, 5, 0), kWindows2000, L"Microsoft Windows 2000"},
      {VersionRecord(2, 5, 1), kWindowsXP, L"Microsoft Windows XP"},
      {VersionRecord(2, 5, 2), kWindowsServer2003, L"Microsoft Windows Server 2003"},
      {VersionRecord(2, 5, 3), kWindowsUnknown, L""},
      {VersionRecord(2, 6, 0), kWindowsVista, L"Microsoft Windows Vista"},
      {VersionRecord(2, 6, 1), kWindows7, L"Microsoft Windows 7"},
      {VersionRecord(2, 6, 2), kWindows8, L"Microsoft Windows 8"},
      {VersionRecord(2, 6, 3), kWindowsNew, L"Microsoft Windows New (6.3)"},
      {VersionRecord(2, 10, 0), kWindowsNew, L"Microsoft Windows New (10.0)"},
      {VersionRecord(3, 10, 0), kWindowsUnknown, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.record.dwPlatformId) + ": " + std::to_string(c.record.dwMajorVersion) + "." +
                 std::to_string(c.record.dwMinorVersion));
    // Starts non-empty, so the unknown versions show that the name is cleared and not merely left
    // alone.
    OVString name(L"stale");
    EXPECT_EQ(ovsystem::ClassifyWindowsVersion(c.record, &name), c.code);
    EXPECT_EQ(name, c.name);
    // The name is optional, and leaving it out must not change the code.
    EXPECT_EQ(ovsystem::ClassifyWindowsVersion(c.record, nullptr), c.code);
  }
}

TEST(OVWindowsVersion, RunningVersionAndTheTestOverride) {
  OVString name;
  const int code = GetWindowsVersion(&name);
  EXPECT_GE(code, kWindows2000);  // the prefix reports an NT version
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_FALSE(IsWindows9x());
  // The override replaces both the code and the name, and IsWindows9x follows it too.
  ovsystem::SetWindowsVersionForTesting(kWindows98SE);
  EXPECT_EQ(GetWindowsVersion(&name), kWindows98SE);
  EXPECT_EQ(name, L"Microsoft Windows 98");
  EXPECT_TRUE(IsWindows9x());
  // -1 takes the override away. Without this step later tests in the same process would still see
  // Windows 98 SE.
  ovsystem::SetWindowsVersionForTesting(-1);
  EXPECT_EQ(GetWindowsVersion(nullptr), code);
}

// The expected texts are built from GetSystemErrorText and not spelled out, because the system's
// message differs with its language.
TEST(OVSystemInfo, ErrorTextsNameTheContextAndTheSystemsText) {
  const OVString text = ovsystem::GetSystemErrorText(ERROR_FILE_NOT_FOUND);
  // Stops here on an empty text, since the comparisons below would then no longer show that the
  // system's message is included.
  ASSERT_FALSE(text.IsEmpty());
  EXPECT_EQ(FormatWin32Error(L"Opening the file", ERROR_FILE_NOT_FOUND),
            OVString(L"Opening the file\r\nError: ") + text);
  EXPECT_EQ(FormatFunctionError(L"CreateFileW", ERROR_FILE_NOT_FOUND),
            OVString(L"Function CreateFileW returned error 0x2: ") + text);
  // A code with its top bit set must print as unsigned hexadecimal, 0x80004005. The small code
  // above prints as 0x2, without padding zeros.
  EXPECT_EQ(FormatFunctionError(L"f", 0x80004005),
            OVString(L"Function f returned error 0x80004005: ") + ovsystem::GetSystemErrorText(0x80004005));
}

class OVSystemInfoTexts : public ovmodtest::ModuleTest {};

// Only a count of exactly 1 goes without the suffix, so 0 and -1 give "0 files" and "-1 files".
// The bare flag drops the number for a count of 1 alone: 1 gives "file", but 2 still gives "2
// files".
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
  // Appending an empty text counts as success and leaves the file's contents as they were.
  EXPECT_TRUE(AppendTextToFile(path, L""));
  // Comparing raw bytes also shows that no byte order mark is written, that these characters take
  // one byte each and that the line end is kept as given.
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(path.GetText());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\nsecond");
  // A missing folder is not created on the way; the call answers false.
  EXPECT_FALSE(AppendTextToFile(OVString((folder + L"no folder\\log.txt").c_str()), L"x"));
  // The file goes first, because RemoveDirectoryW removes only an empty folder.
  DeleteFileW(path);
  RemoveDirectoryW(folder.c_str());
}

// The size counts characters with the terminator included. "0123456789" in 4 keeps "012", "abc" in
// 4 fits exactly, and a size of 1 leaves room for the terminator alone. A null source is copied as
// an empty text.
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
    // The '#' filling makes each character that the call wrote, or left alone, visible afterwards.
    wmemset(buffer, L'#', 8);
    CopyTextTruncated(buffer, c.source, c.size);
    EXPECT_EQ(std::wstring(buffer), c.expected);
    // For "ab" in 4 the text ends at index 2, yet index 3 must be zero as well, so the rest of the
    // given size is zero-filled and does not keep its '#'.
    EXPECT_EQ(buffer[c.size - 1], L'\0');
    // The first character past the size must be untouched. The largest size in the table is 4, so
    // this index stays inside the 8 characters of the buffer.
    EXPECT_EQ(buffer[c.size], L'#');
  }
  wmemset(buffer, L'#', 8);
  // A null buffer is ignored, and so is a size of 0, where not even a terminator fits.
  CopyTextTruncated(nullptr, L"x", 4);
  CopyTextTruncated(buffer, L"x", 0);
  EXPECT_EQ(buffer[0], L'#');
}

TEST(OVSystemInfo, ProcessFunctions) {
  // HWND_MESSAGE makes a message-only window: it is never shown, but it belongs to this process,
  // which is all the name lookup needs.
  HWND window = CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // The result is the bare file name without its folder, compared without regard to case.
  EXPECT_EQ(GetWindowProcessName(window).CompareNoCase(L"system_test.exe"), 0)
      << Narrow(GetWindowProcessName(window).GetText());
  DestroyWindow(window);
  EXPECT_TRUE(GetWindowProcessName(nullptr).IsEmpty());

  EXPECT_GE(GetProcessorCount(), 1);
  EXPECT_EQ(GetApplicationModuleHandle(), GetModuleHandleW(nullptr));
  const uint32_t first = GetProcessRandomNumber();
  EXPECT_EQ(GetProcessRandomNumber(), first);  // seeded with the process id each time
  // The number is expected to be odd.
  EXPECT_EQ(first & 1u, 1u);
  EXPECT_EQ(GetComRefCount(nullptr), 0u);
}

TEST(OVSystemInfo, ComRefCountIsTheCountAfterTheProbe) {
  // Lives on the stack, so Release only counts and deletes nothing, even at zero.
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
  // AddRef has raised the count from 1 to 2, and 2 is the answer expected. Returning the value
  // seen while a probing reference is held would give 3. The next check shows that the probe
  // leaves no reference behind.
  EXPECT_EQ(GetComRefCount(&object), 2u);
  EXPECT_EQ(object.count, 2u);
}

// The media runtime's level against minimum versions set in a tools module of the test's
// own (a copy of the built module beside product data written here).
class OVWindowsMediaVersion : public ovmodtest::ModuleTest {
 protected:
  // The folders are deleted only after the base teardown, because Windows does not delete a DLL
  // that is still loaded.
  void TearDown() override {
    ovsystem::SetWindowsVersionForTesting(-1);
    ModuleTest::TearDown();
    for (const std::wstring& folder : folders_) DeleteFolderTree(OVString(folder.c_str()), nullptr);
  }
  // Each call makes a new folder with its own module copy and product data, then points the loader
  // at it. Modules are unloaded first, so that the next use loads the copy beside the new minimums
  // instead of going on with the one loaded earlier.
  void UseMinimums(const std::string& v11, const std::string& v95, const std::string& v902k, const std::string& v90) {
    GetModuleLoader().UnloadAll(false);
    const std::wstring folder = ovmodtest::MakeScratchFolder();
    ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
    ovmodtest::WriteTextFile(folder + L"ProductData.ini",
                             "[SpecialFeatures]\r\nMinWMF110Version=" + v11 + "\r\nMinWMF95Version=" + v95 +
                                 "\r\nMinWMF902kVersion=" + v902k + "\r\nMinWMF90Version=" + v90 + "\r\n");
    SetInstallationModuleFolder(OVString(folder.c_str()));
    folders_.push_back(folder);
  }

  std::vector<std::wstring> folders_;
};

// The minimums are set relative to the installed WMVCore.DLL, so the test does not depend on which
// version that is: "same" is a minimum just met, "above" one just missed.
TEST_F(OVWindowsMediaVersion, LevelsByWindowsVersionAndMinimums) {
  wchar_t system[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  const uint64_t installed = ReadFileVersion64(OVString((std::wstring(system) + L"\\WMVCore.DLL").c_str()));
  // Without an installed version, no minimum could be called met or missed.
  if (installed == 0) GTEST_SKIP() << "the prefix's WMVCore.DLL has no version resource";
  const std::string same = Narrow(FormatVersion64(installed).GetText());
  // Adding 1 raises the revision, the lowest 16 bits, which gives the smallest version the
  // installed file does not reach.
  const std::string above = Narrow(FormatVersion64(installed + 1).GetText());
  // The highest level that the Windows version allows and whose minimum is met wins: Windows 7
  // with the first two minimums missed falls to kWindowsMedia9. Windows 2000 does not get level 11
  // even when every minimum is met; v902k decides there between kWindowsMedia9For2000 and
  // kWindowsMedia9. An unknown Windows gives 0 whatever the minimums are.
  struct Case {
    int windows;
    std::string v11, v95, v902k, v90;
    int expected;
  } cases[] = {
      {kWindowsXP, same, same, same, same, kWindowsMedia11},
      {kWindowsNew, above, same, same, same, kWindowsMedia95},
      {kWindows7, above, above, same, same, kWindowsMedia9},
      {kWindowsXP, above, above, above, above, 0},
      {kWindows2000, same, same, same, same, kWindowsMedia9For2000},
      {kWindows2000, same, same, above, same, kWindowsMedia9},
      {kWindows98, same, same, same, same, kWindowsMedia9},
      {kWindowsUnknown, same, same, same, same, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.windows) + " " + c.v11 + " " + c.v95 + " " + c.v902k + " " + c.v90);
    UseMinimums(c.v11, c.v95, c.v902k, c.v90);
    ovsystem::SetWindowsVersionForTesting(c.windows);
    EXPECT_EQ(GetWindowsMediaFormatVersion(), c.expected);
  }
}

// A window the process record names as its main window; it answers the player's
// automation message with a counted object.
struct CountedDispatch : IDispatch {
  // The 1 stands for the global object itself, so a count of 2 means exactly one holder outside.
  ULONG count = 1;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
  // Deletes nothing, since the object is a global.
  ULONG STDMETHODCALLTYPE Release() override { return --count; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
};
CountedDispatch g_automation;

// RegisterWindowMessageW returns the same number for the same string throughout a session, so the
// message is recognised only if the sender registers exactly this string.
LRESULT CALLBACK PlayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == RegisterWindowMessageW(L"Auralith get automation interface")) {
    // The reference added here goes with the returned pointer, and the receiver has to release it.
    g_automation.AddRef();
    // An LRESULT carries only a number, so the cast to IDispatch comes first to fix which
    // interface pointer the receiver reads back.
    return reinterpret_cast<LRESULT>(static_cast<IDispatch*>(&g_automation));
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(OVPlayerWindow, StoredMainWindowAndTheAutomationObject) {
  OVProcessInfo* info = GetProcessInfo(true);
  ASSERT_NE(info, nullptr);
  const HWND oldMain = info->GetMainWindow();
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = PlayerWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QZFrame";
  RegisterClassW(&windowClass);
  HWND player = CreateWindowW(L"QZFrame", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(player, nullptr);

  // Clears the stored window, so that the next lookups cannot be answered from it.
  info->SetMainWindow(nullptr);
  EXPECT_EQ(FindQZFrameWindow(false, false), nullptr);
  EXPECT_EQ(FindQZFrameWindow(false, true), player);  // searched by its class
  // A window of the right class exists, yet no object is returned until that window is stored:
  // this function does not fall back on the class search.
  EXPECT_EQ(GetPlayerAutomationInterface(), nullptr);

  info->SetMainWindow(player);
  EXPECT_EQ(FindQZFrameWindow(false, false), player);
  IDispatch* holder = nullptr;
  ASSERT_TRUE(AttachPlayerAutomationInterface(&holder));
  EXPECT_EQ(holder, &g_automation);
  EXPECT_EQ(g_automation.count, 2u);
  ASSERT_TRUE(AttachPlayerAutomationInterface(&holder));  // the previous object released first
  // Releasing the old object takes the count from 2 to 1, and the new reference brings it back to
  // 2. A leaked reference would show as 3.
  EXPECT_EQ(g_automation.count, 2u);
  holder->Release();

  info->SetMainWindow(oldMain);
  DestroyWindow(player);
  // A class can be unregistered only once its windows are gone. It has to go, because another test
  // registers the same class name with a different window procedure.
  UnregisterClassW(L"QZFrame", GetModuleHandleW(nullptr));
}

// The search for a running player, with the tools module's settings service naming
// the program file (product data of a module copy of the test's own) or missing.
class OVPlayerWindowSearch : public ovmodtest::ModuleTest {
 protected:
  void TearDown() override {
    ModuleTest::TearDown();
    for (const std::wstring& folder : folders_) DeleteFolderTree(OVString(folder.c_str()), nullptr);
  }
  // Works like the media fixture's helper, but also loads the tools module at once and checks that
  // its settings service answers, so that the following search has a program name to compare with.
  void UseProgramFileName(const std::string& name) {
    GetModuleLoader().UnloadAll(false);
    const std::wstring folder = ovmodtest::MakeScratchFolder();
    ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
    ovmodtest::WriteTextFile(folder + L"ProductData.ini", "[Product]\r\nProgramFileName=" + name + "\r\n");
    SetInstallationModuleFolder(OVString(folder.c_str()));
    ASSERT_TRUE(GetModuleLoader().LoadToolsModule(OVString()));
    ASSERT_NE(GetSettingsService(false), nullptr);
    folders_.push_back(folder);
  }
  std::vector<std::wstring> folders_;
};

// The window class alone does not make a match: the executable owning the window must also bear
// the name in the settings, compared without regard to case. With "OtherPlayer.exe" in the
// settings this test's window is refused, unless any program is asked for. Without a settings
// service, or with an empty name, nothing is filtered out.
TEST_F(OVPlayerWindowSearch, OnlyAPlayerOfTheProgramTheSettingsNameIsFound) {
  OVProcessInfo* info = GetProcessInfo(true);
  ASSERT_NE(info, nullptr);
  const HWND oldMain = info->GetMainWindow();
  info->SetMainWindow(nullptr);
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"QZFrame";
  RegisterClassW(&windowClass);
  HWND player = CreateWindowW(L"QZFrame", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(player, nullptr);
  // This test program plays the player: its executable's name is the one to match.
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  const wchar_t* slash = wcsrchr(path, L'\\');
  // Takes what follows the last backslash, or the whole text if there is none.
  const std::string ownName = Narrow(slash != nullptr ? slash + 1 : path);
  std::string upperName = ownName;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold.
  for (char& c : upperName) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));

  struct Case {
    const char* name;
    bool useModule;
    std::string programFileName;
    bool anyProgram;
    bool found;
  } cases[] = {
      {"no settings service: any player", false, "", false, true},
      {"the program's own player", true, ownName, false, true},
      {"the program name in other case", true, upperName, false, true},
      {"another program's player", true, "OtherPlayer.exe", false, false},
      {"another program, any program asked", true, "OtherPlayer.exe", true, true},
      {"no program file named", true, "", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Matters for the case without a module: a settings service left loaded would go on filtering
    // by its program name.
    GetModuleLoader().UnloadAll(false);
    if (c.useModule) UseProgramFileName(c.programFileName);
    EXPECT_EQ(FindQZFrameWindow(c.anyProgram, true), c.found ? player : nullptr);
    if (!c.anyProgram) {
      // Called without arguments, the function must answer as it does for (false, true).
      EXPECT_EQ(FindQZFrameWindow(), c.found ? player : nullptr);
    }
    EXPECT_EQ(FindQZFrameWindow(c.anyProgram, false), nullptr);  // no search, no stored window
  }

  info->SetMainWindow(oldMain);
  DestroyWindow(player);
  UnregisterClassW(L"QZFrame", GetModuleHandleW(nullptr));
}

TEST(OVSystemInfo, WmaPluginMissingAnswersZero) {
  EXPECT_EQ(GetWmaPluginVersionInfo(1), 0);
}

}  // namespace
