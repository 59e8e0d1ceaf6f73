// Windows version table, error texts, counts and small process functions.

#include "system/info/OVSystemInfo.h"

#include <tlhelp32.h>

#include <atomic>
#include <cstdlib>
#include <iterator>

#include "core/OVBStr.h"
#include "core/OVCriticalSection.h"
#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "core/OVNumeric.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVDataFiles.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"

namespace {

// -1: the real version; otherwise the code GetWindowsVersion answers.
std::atomic<int> g_versionForTesting{-1};
// The library asked about the network in place of the system's, for tests; null for
// the system's.
std::atomic<const wchar_t*> g_networkLibraryForTesting{nullptr};

// The code is the index, so the order must follow OVWindowsVersion. kWindowsNew has no entry
// because its name carries the version numbers and is formatted by ClassifyWindowsVersion.
const wchar_t* NameOfCode(int code) {
  static const wchar_t* const kNames[] = {
      L"",
      L"Microsoft Windows 95",
      L"Microsoft Windows 98",
      L"Microsoft Windows 98",
      L"Microsoft Windows ME",
      L"Microsoft Windows NT",
      L"Microsoft Windows 2000",
      L"Microsoft Windows XP",
      L"Microsoft Windows Server 2003",
      L"Microsoft Windows Vista",
      L"Microsoft Windows 7",
      L"Microsoft Windows 8",
  };
  return code >= 0 && code < static_cast<int>(std::size(kNames)) ? kNames[code] : L"";
}

// A version record that ClassifyWindowsVersion turns into code.
OSVERSIONINFOW RecordOfCode(int code) {
  // The index is again the code, and each record must classify back to it. Code 3 gives 4.10 with
  // " A", whose second character makes it Windows 98 SE; code 12 gives 10.0, which is named
  // "Microsoft Windows New (10.0)".
  struct Version {
    DWORD platform, major, minor;
    const wchar_t* servicePack;
  } static const kRecords[] = {
      {0, 0, 0, L""}, {1, 4, 0, L""}, {1, 4, 10, L""}, {1, 4, 10, L" A"}, {1, 4, 90, L""},
      {2, 4, 0, L""}, {2, 5, 0, L""}, {2, 5, 1, L""},  {2, 5, 2, L""},    {2, 6, 0, L""},
      {2, 6, 1, L""}, {2, 6, 2, L""}, {2, 10, 0, L""},
  };
  OSVERSIONINFOW record = {};
  record.dwOSVersionInfoSize = sizeof(record);
  // A code outside the table takes record 0, whose platform 0 classifies as unknown.
  const Version& version = kRecords[code >= 0 && code < static_cast<int>(std::size(kRecords)) ? code : 0];
  record.dwPlatformId = version.platform;
  record.dwMajorVersion = version.major;
  record.dwMinorVersion = version.minor;
  wcscpy_s(record.szCSDVersion, version.servicePack);
  return record;
}

// A minimum version of the settings service as one number; fallback when the setting
// is empty or the service is missing.
uint64_t MinimumVersion(const wchar_t* path, const wchar_t* fallback) {
  OVString text;
  if (OVSettingsService* settings = GetSettingsService(true)) {
    OVBStr value;
    settings->GetValue(value.Receive(), path, fallback, 0, 0);
    text = OVString(value);
  }
  // Needed besides the default handed to GetValue: it also covers a missing service and a setting
  // that is present but empty.
  if (text.IsEmpty()) text = fallback;
  return ParseVersion64(text);
}

// The Windows Media plug-in, loaded on first use; guarded by its lock.
OVCriticalSection& WmaPluginLock() {
  // A local static is built on first use, so the lock does not depend on the order in which
  // globals are initialized.
  static OVCriticalSection lock;
  return lock;
}

OVLibrary& WmaPlugin() {
  // Use it only while holding WmaPluginLock, since loading changes the shared object.
  static OVLibrary library;
  return library;
}

}  // namespace

// Works on the record alone, so a forced test version and the real one go through the same
// decisions. Combinations not listed, such as 5.3 on the NT platform, stay kWindowsUnknown with an
// empty name.
int ovsystem::ClassifyWindowsVersion(const OSVERSIONINFOW& version, OVString* name) {
  if (name != nullptr) name->Empty();
  int code = kWindowsUnknown;
  const DWORD major = version.dwMajorVersion;
  const DWORD minor = version.dwMinorVersion;
  if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && major == 4) {
    if (minor == 0) code = kWindows95;
    // Only the second character is looked at, so " A" gives the second edition and an empty
    // service-pack text the first.
    if (minor == 10) code = version.szCSDVersion[1] == L'A' ? kWindows98SE : kWindows98;
    if (minor == 90) code = kWindowsME;
  } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
    if (major <= 4) {
      code = kWindowsNT;
    } else if (major == 5) {
      if (minor == 0) code = kWindows2000;
      if (minor == 1) code = kWindowsXP;
      if (minor == 2) code = kWindowsServer2003;
    } else if (major == 6 && minor <= 2) {
      code = minor == 0 ? kWindowsVista : (minor == 1 ? kWindows7 : kWindows8);
    } else {
      // Reached by 6.3 and by major versions from 7 up, so 10.0 ends here too.
      code = kWindowsNew;
    }
  }
  if (name != nullptr) {
    if (code == kWindowsNew) {
      name->Format(L"Microsoft Windows New (%d.%d)", static_cast<int>(major), static_cast<int>(minor));
    } else {
      *name = NameOfCode(code);
    }
  }
  return code;
}

int GetWindowsVersion(OVString* name) {
  const int forced = g_versionForTesting.load();
  if (forced >= 0) return ovsystem::ClassifyWindowsVersion(RecordOfCode(forced), name);
  OSVERSIONINFOW version = {};
  // GetVersionExW fails unless the size is set first.
  version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  // From Windows 8.1 on the answer depends on the executable's manifest: without an entry for the
  // newer system it is 6.2, which then classifies as kWindows8.
  const BOOL known = GetVersionExW(&version);
#pragma GCC diagnostic pop
  if (!known) {
    if (name != nullptr) name->Empty();
    return kWindowsUnknown;
  }
  return ovsystem::ClassifyWindowsVersion(version, name);
}

bool IsWindows9x() {
  const int code = GetWindowsVersion(nullptr);
  // Relies on the four codes being consecutive, 1 to 4; kWindowsUnknown is 0 and falls outside.
  return code >= kWindows95 && code <= kWindowsME;
}

void ovsystem::SetWindowsVersionForTesting(int code) {
  g_versionForTesting.store(code < 0 ? -1 : code);
}

int GetWindowsMediaFormatVersion() {
  // The levels are tested from highest to lowest and the first match wins. With the built-in
  // minimums, 10.0.0.3802 on Windows XP misses 11.0.5721.5145 and gives kWindowsMedia95.
  const uint64_t version = ReadFileVersion64(GetSystemFolder() + L"WMVCore.DLL");
  const int code = GetWindowsVersion(nullptr);
  if (code >= kWindowsXP) {
    if (version >= MinimumVersion(L"/*/SpecialFeatures/MinWMF110Version", L"11.0.5721.5145")) return kWindowsMedia11;
    if (version >= MinimumVersion(L"/*/SpecialFeatures/MinWMF95Version", L"10.0.0.3802")) return kWindowsMedia95;
  }
  // Windows 2000 skips the block above, so even a version 10 file gives this level there. With the
  // built-in minimums, 9.0.0.3000 misses 9.0.0.3287 but passes 9.0.0.2980 below and gives
  // kWindowsMedia9.
  if (code == kWindows2000 && version >= MinimumVersion(L"/*/SpecialFeatures/MinWMF902kVersion", L"9.0.0.3287")) {
    return kWindowsMedia9For2000;
  }
  if (code >= kWindows95 && version >= MinimumVersion(L"/*/SpecialFeatures/MinWMF90Version", L"9.0.0.2980")) {
    return kWindowsMedia9;
  }
  return 0;
}

OVString ovsystem::GetSystemErrorText(DWORD code) {
  // FormatMessageW allocates the buffer itself and stores its address here, which is why the
  // address of the pointer is passed as if it were the buffer. Inserts are ignored because no
  // arguments are supplied for placeholders in a message.
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  OVString result;
  if (length > 0 && text != nullptr) result = OVString(text, static_cast<int>(length));
  // The buffer comes from the system's local heap and must go back through LocalFree, after its
  // text was copied into result.
  if (text != nullptr) LocalFree(text);
  return result;
}

OVString FormatWin32Error(const OVString& context, DWORD code) {
  return OVString(L"%s\r\nError: %s", context, ovsystem::GetSystemErrorText(code));
}

OVString FormatFunctionError(const OVString& functionName, DWORD code) {
  // The code appears in hexadecimal and again as text; code 5 starts the message with "returned
  // error 0x5: ".
  return OVString(L"Function %s returned error 0x%lx: %s", functionName, OVFormatArg(code),
                  ovsystem::GetSystemErrorText(code));
}

OVString FormatCount(int count, const wchar_t* noun, const wchar_t* pluralEnding, bool bareWhenOne) {
  OVString word(noun);
  if (bareWhenOne && count == 1) return GetLocalizedString(word);
  // The ending is added before translation, so the translator is asked for the whole plural word.
  // Untranslated, "track" with "s" gives "0 tracks", "1 track" and "2 tracks".
  if (count != 1) word.AppendText(pluralEnding);
  return OVString(L"%d %s", count, GetLocalizedString(word));
}

OVString FormatUnknown(const OVString& name, bool translate) {
  // The pattern is translated before name is inserted, so name itself stays untranslated and a
  // translation must keep its "%s".
  const OVString pattern = translate ? GetLocalizedString(L"Unknown %s") : OVString(L"Unknown %s");
  return OVString(pattern, name);
}

bool AppendTextToFile(const OVString& path, const OVString& text) {
  OVFile file(path, OVFile::kWrite, 0, OVFile::kOpenAlways);
  // An existing file is opened with its content kept, so without the move to the end the new text
  // would overwrite its beginning.
  if (!file.Open() || file.Seek(0, FILE_END) < 0) return false;
  return file.WriteTextAnsi(text);
}

void CopyTextTruncated(wchar_t* destination, const wchar_t* source, int size) {
  if (destination == nullptr || size < 1) return;
  int copied = 0;
  // Stops one short of size to leave room for the zero: size 4 and "abcdef" store "abc". A null
  // source copies nothing and leaves an empty string.
  while (source != nullptr && copied < size - 1 && source[copied] != L'\0') {
    destination[copied] = source[copied];
    ++copied;
  }
  destination[copied] = L'\0';
  // For a short source this is a second zero: size 8 and "ab" set indexes 2 and 7, and the
  // characters between them keep their old values.
  destination[size - 1] = L'\0';
}

OVString GetWindowProcessName(HWND window) {
  DWORD processId = 0;
  // A thread id of 0 means that the window no longer exists or never did.
  if (window == nullptr || GetWindowThreadProcessId(window, &processId) == 0) return OVString();
  OVFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return OVString();
  // The wide entries: a name outside the ANSI code page stays readable.
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless the structure's size is set.
  entry.dwSize = sizeof(entry);
  OVString name;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
    if (entry.th32ProcessID == processId) {
      // The entry holds the file name without a folder, which is the form ProcessNameMatches
      // compares.
      name = entry.szExeFile;
      break;
    }
  }
  return name;
}

bool ReplaceUrlWhenOffline(OVString& url) {
  // Only a network the system reports down, and only for a page that is there: a
  // question that cannot be asked is no answer, and an empty address helps nobody.
  if (ovsystem::QueryNetworkConnection() != 0) return true;
  const OVString page = FindDataFile(L"index.htm", 6);  // the web pages of the language
  if (!page.IsEmpty()) url = page;
  return true;
}

int GetWmaPluginVersionInfo(int code) {
  using VersionFunction = int (*)(int);
  // Held through the load and the call, so two threads neither load the plug-in twice nor run its
  // export at the same time.
  OVLock lock(WmaPluginLock());
  OVLibrary& library = WmaPlugin();
  // A failed load is not remembered, so a later call tries again, for instance after the plug-in
  // has been installed.
  if (!library.IsLoaded()) library.Load(GetProgramFolder() + L"Plugins\\wmaplug.dll");
  const auto getVersionInfo = ovsystem::ExportAs<VersionFunction>(library.GetProcAddress("GetVersionInfo"));
  return getVersionInfo != nullptr ? getVersionInfo(code) : 0;
}

namespace {

constexpr wchar_t kPlayerWindowClass[] = L"QZFrame";
// Of a program's name, this many leading characters must occur in the executable's
// name; of a short (8.3) executable name only the first kShortNameMatch.
constexpr int kProcessNameMatch = 15;
// An 8.3 name keeps at most six leading characters before "~1" and five before "~10", so a longer
// comparison could miss a valid name.
constexpr int kShortNameMatch = 5;

// Cuts part to at most limit characters and looks for it anywhere in text, not only at the start.
// part must not be null; ProcessNameMatches checks that first.
bool ContainsPrefixNoCase(const OVString& text, const wchar_t* part, int limit) {
  int length = 0;
  while (length < limit && part[length] != L'\0') ++length;
  OVString haystack = text;
  haystack.MakeLower();
  OVString needle(part, length);
  needle.MakeLower();
  return haystack.Find(needle.GetText()) >= 0;
}

// Carries the search through the LPARAM of EnumWindows. program is borrowed and must stay valid
// during the enumeration; found stays null until a window matches.
struct PlayerSearch {
  const wchar_t* program;
  HWND found;
};

BOOL CALLBACK FindPlayerOfProgram(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<PlayerSearch*>(parameter);
  wchar_t className[64] = {};
  // TRUE continues the enumeration. The class is compared first because the process name costs a
  // snapshot of all processes for each window.
  if (GetClassNameW(window, className, 64) == 0 || lstrcmpiW(className, kPlayerWindowClass) != 0) return TRUE;
  if (!ProcessNameMatches(GetWindowProcessName(window), search->program)) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

bool ProcessNameMatches(const OVString& executable, const wchar_t* processName) {
  if (executable.IsEmpty() || processName == nullptr) return false;
  // For "LongPlayerName.exe" the executable must contain "longplayername.", its first 15
  // characters. "LONGPL~1.EXE" fails here but passes below, where its "~" allows a match on
  // "longp".
  if (ContainsPrefixNoCase(executable, processName, kProcessNameMatch)) return true;
  return executable.Find(L"~") >= 0 && ContainsPrefixNoCase(executable, processName, kShortNameMatch);
}

HWND FindQZFrameWindow(bool anyProgram, bool searchPlayer) {
  OVProcessInfo* info = GetProcessInfo(true);
  HWND window = info != nullptr ? info->GetMainWindow() : nullptr;
  // A window in this process's record wins whatever the flags say; only without one does
  // searchPlayer matter.
  if (window != nullptr || !searchPlayer) return window;
  OVString program;
  if (OVSettingsService* settings = anyProgram ? nullptr : GetSettingsService(false)) {
    BSTR name = nullptr;
    if (settings->GetProgramFileName(&name) && name != nullptr) program = name;
    // The name returned by the service is released here, after program has taken its text;
    // SysFreeString accepts null, so no check is needed.
    SysFreeString(name);
  }
  // Without a program name the class alone decides, and FindWindowW returns the first match it
  // meets.
  if (program.IsEmpty()) return FindWindowW(kPlayerWindowClass, nullptr);
  PlayerSearch search{program.GetText(), nullptr};
  // EnumWindows returns only when the enumeration is over, so program outlives the borrowed
  // pointer. Its result is ignored because it is FALSE also when the callback stops on a match.
  EnumWindows(FindPlayerOfProgram, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindQZFrameWindow() { return FindQZFrameWindow(false, true); }

IDispatch* GetPlayerAutomationInterface() {
  // Searches no other process: the reply is a plain pointer, which has a meaning only in the
  // address space that it came from.
  HWND window = FindQZFrameWindow(false, false);
  if (window == nullptr) return nullptr;
  const UINT message = RegisterWindowMessageW(L"Auralith get automation interface");
  // SendMessageW waits for the window to handle the message, so the calling thread stands still
  // until then. AttachPlayerAutomationInterface later releases the pointer, so the caller is
  // treated as owning a reference.
  return reinterpret_cast<IDispatch*>(SendMessageW(window, message, 0, 0));
}

bool AttachPlayerAutomationInterface(IDispatch** holder) {
  if (holder == nullptr) return false;
  // *holder must be null or a valid object on entry, so start it as null. When no new object comes
  // back it ends up null and not pointing at the released one.
  if (*holder != nullptr) (*holder)->Release();
  *holder = GetPlayerAutomationInterface();
  return *holder != nullptr;
}

int GetProcessorCount() {
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  // Counts logical processors of the current processor group, so it stays at 64 or below on larger
  // machines.
  return static_cast<int>(info.dwNumberOfProcessors);
}

HMODULE GetApplicationModuleHandle() {
  // Null names the executable that started the process, even when this code runs inside a DLL. The
  // handle adds no reference and must not be freed.
  return GetModuleHandleW(nullptr);
}

uint32_t GetProcessRandomNumber() {
  // The process id fixes both draws, so repeated calls in one process give the same number.
  srand(static_cast<unsigned>(GetCurrentProcessId()));
  const uint32_t a = static_cast<uint32_t>(rand());
  const uint32_t b = static_cast<uint32_t>(rand());
  SeedRandom();
  // rand gives 15 bits here, so a fills bits 15 to 29 and b the lower ones. The 1 makes the result
  // odd and so never 0: a = 2 and b = 4 give 65536 | 1 | 4 = 65541.
  return (a * 32768u) | 1u | b;
}

ULONG GetComRefCount(IUnknown* object) {
  if (object == nullptr) return 0;
  object->AddRef();
  // The pair leaves the count unchanged. With other threads using the object the number may be out
  // of date on return, so it suits diagnosis and not decisions about lifetime.
  return object->Release();
}

// Here -1 counts as not connected, while ReplaceUrlWhenOffline acts on 0 alone; the two are not
// opposites when the system cannot be asked.
bool IsNetworkConnected() { return ovsystem::QueryNetworkConnection() == 1; }

int ovsystem::QueryNetworkConnection() {
  const wchar_t* library = g_networkLibraryForTesting.load();
  // The library object lives to the end of the function and so outlasts the call through the
  // export's pointer below.
  OVLibrary sensapi(library != nullptr ? library : L"sensapi.dll");
  using IsNetworkAliveFunction = BOOL(WINAPI*)(LPDWORD);
  auto isNetworkAlive = ovsystem::ExportAs<IsNetworkAliveFunction>(sensapi.GetProcAddress("IsNetworkAlive"));
  if (isNetworkAlive == nullptr) return -1;
  // The function requires a place for the kind of connection, but only its yes or no is used.
  DWORD kinds = 0;
  return isNetworkAlive(&kinds) != FALSE ? 1 : 0;
}

void ovsystem::SetNetworkLibraryForTesting(const wchar_t* path) { g_networkLibraryForTesting.store(path); }
