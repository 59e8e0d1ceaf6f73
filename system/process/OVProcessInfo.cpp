/*
 * Lets the modules of one process agree on a set of facts by mapping a record named after the
 * process id. The first accessor to claim the record's filled byte writes the facts in a fixed
 * order, and a later one waits for that byte before it reads. Getters copy fields out of the
 * mapping and setters write straight into it, so a change made through one accessor shows through
 * the others. GetProcessInfo hands out this module's accessor under a lock, and DestroyProcessInfo
 * takes it away again. The installation folder comes from a marker file beside the executable or
 * from a registry search.
 */
#include "system/process/OVProcessInfo.h"

#include <atomic>
#include <memory>

#include "core/OVCriticalSection.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVApplication.h"
#include "system/process/OVCoreGlobals.h"
#include "system/registry/OVRegKey.h"

namespace {

constexpr wchar_t kInstallationsKey[] = L"Software\\Orvane\\Vireo\\Installations";
constexpr wchar_t kPortableMarker[] = L"Portable.dat";

// The byte goes from unfilled to filling to filled, and nothing here moves it back. A claim
// succeeds on unfilled alone, so a new mapping must read as zero here.
constexpr uint8_t kUnfilled = 0;
constexpr uint8_t kFilled = 1;
constexpr uint8_t kFilling = 2;

// How long a module waits for another module of the process to finish filling the
// record before it reads what is there.
constexpr DWORD kFillWaitMs = 5000;

// A text field of the record, read without trusting another module to have ended it.
OVString ReadField(const wchar_t* field, int capacity) {
  // Counting stops at the terminator or at capacity, whichever comes first, so a field without a
  // terminator is not read past its end.
  int length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return OVString(field, length);
}

// Cuts text that is too long without telling the caller. For a path field (capacity 261, maxLength
// 259) a text of 300 characters is cut to 259 and its terminator lands at index 259.
void WriteField(wchar_t* field, int capacity, const OVString& text, int maxLength) {
  int length = text.GetLength();
  if (length > maxLength) length = maxLength;
  if (length > capacity - 1) length = capacity - 1;
  wmemcpy(field, text.GetText(), static_cast<size_t>(length));
  field[length] = 0;
}

// Works on a copy, so the caller's text is left alone; an empty path stays empty and does not turn
// into a root folder.
OVString WithTrailingBackslash(const OVString& path) {
  OVString fixed(path);
  NormalizeTrailingBackslash(fixed);
  return fixed;
}

// A null module gives the path of the program's executable.
OVString ModuleFilePath(HMODULE module) {
  wchar_t path[1024];
  DWORD length = GetModuleFileNameW(module, path, 1024);
  // GetModuleFileNameW returns the buffer size when the path does not fit, so 1024 means a cut
  // path; that counts as no path, because its folder could be a wrong one.
  if (length == 0 || length >= 1024) return OVString();
  return OVString(path, static_cast<int>(length));
}

}  // namespace

OVString OVProcessInfo::GetRecordName(DWORD processId) {
  OVString name;
  name.Format(L"Orvane Process Info v2 (%d)", processId);
  return name;
}

OVProcessInfo::OVProcessInfo() {
  // When this fails record_ stays null, and the null tests in the getters and setters turn them
  // into defaults and no-ops.
  if (!memory_.Create(GetRecordName(GetCurrentProcessId()), static_cast<int>(sizeof(OVProcessRecord)),
                      OVSharedMemory::kCurrentUserOnly)) {
    return;
  }
  record_ = static_cast<OVProcessRecord*>(memory_.GetView());

  std::atomic_ref<uint8_t> filled(record_->filled);
  uint8_t state = kUnfilled;
  // One atomic step both tests and claims the byte, so of two modules arriving together one sees
  // kUnfilled and fills, while the other falls through to the wait.
  if (filled.compare_exchange_strong(state, kFilling, std::memory_order_acq_rel)) {
    created_ = true;
    Fill();
    // Release order makes the fields written by Fill visible to a module whose acquire load below
    // sees kFilled.
    filled.store(kFilled, std::memory_order_release);
    return;
  }
  // Another module of the process is filling it; on this very thread (filling led back
  // here) it is read as it stands.
  DWORD start = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
  // 32 ms. After kFillWaitMs the accessor goes on with whatever the record holds.
  while (filled.load(std::memory_order_acquire) == kFilling && record_->mainThreadId != GetCurrentThreadId() &&
         GetTickCount() - start < kFillWaitMs) {
    Sleep(1);
  }
}

OVProcessInfo::~OVProcessInfo() = default;

// Runs while the filled byte says kFilling. The order matters: DetectInstallPath needs the module
// path to find the executable's folder, and SetDefaultAppDataFolder needs the portable flag and
// program folder that DetectInstallPath stores.
void OVProcessInfo::Fill() {
  // Everything but the filled byte, which the claim set.
  memset(reinterpret_cast<uint8_t*>(record_) + 1, 0, sizeof(OVProcessRecord) - 1);
  // Set before the calls below, since the constructor's wait compares it to tell a re-entry on
  // this thread from another module; otherwise such a re-entry would sit out the whole wait.
  record_->mainThreadId = GetCurrentThreadId();
  WriteField(record_->modulePath, OVProcessRecord::kPathCharacters, ModuleFilePath(nullptr),
             OVProcessRecord::kMaxPathLength);
  DetectInstallPath(OVString(), true, false);
  SetUserRegistryRoot(HKEY_CURRENT_USER);
  SetDefaultAppDataFolder();
  record_->value64 = -1;
  // NextSequence adds before it returns, so the first number handed out is 100.
  record_->sequence = 99;
}

// ---- Getters ----

OVString OVProcessInfo::GetModulePath() const {
  return record_ ? ReadField(record_->modulePath, OVProcessRecord::kPathCharacters) : OVString();
}

OVString OVProcessInfo::GetProgramFolder() const {
  return record_ ? ReadField(record_->programFolder, OVProcessRecord::kPathCharacters) : OVString();
}

OVString OVProcessInfo::GetDataFolder() const {
  return record_ ? ReadField(record_->dataFolder, OVProcessRecord::kPathCharacters) : OVString();
}

OVString OVProcessInfo::GetModuleFolder() const {
  return record_ ? ReadField(record_->moduleFolder, OVProcessRecord::kPathCharacters) : OVString();
}

OVString OVProcessInfo::GetAppDataFolder() const {
  return record_ ? ReadField(record_->appDataFolder, OVProcessRecord::kPathCharacters) : OVString();
}

OVString OVProcessInfo::GetExecutableFolder() const {
  OVString path = GetModulePath();
  // An empty path is returned as it is, which lets DetectInstallPath recognise that there is no
  // folder to search with.
  if (path.IsEmpty()) return path;
  return WithTrailingBackslash(OVFilename(path).GetFolder());
}

bool OVProcessInfo::IsPortable() const {
  return record_ && record_->portable != 0;
}

bool OVProcessInfo::IsInstallerProcess() const {
  return record_ && record_->installer != 0;
}

DWORD OVProcessInfo::GetMainThreadId() const {
  return record_ ? record_->mainThreadId : 0;
}

HWND OVProcessInfo::GetMainWindow() const {
  return record_ ? record_->mainWindow : nullptr;
}

void* OVProcessInfo::GetMessageFilter() const {
  return record_ ? record_->messageFilter : nullptr;
}

// Reverses the narrowing of SetUserRegistryRoot. HKEY_CURRENT_USER is stored as 0x80000001 and
// comes back as 0xFFFFFFFF80000001 in a 64-bit build; without the signed step the upper half would
// be zero and the handle would not compare equal.
HKEY OVProcessInfo::GetUserRegistryRoot() const {
  if (!record_) return HKEY_CURRENT_USER;
  // Predefined roots are 32-bit values, sign-extended in a 64-bit HKEY.
  return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(record_->userRegistryRoot)));
}

// A result of -1 can also be the value Fill stored, so HasRecord is what tells a missing record
// apart.
int64_t OVProcessInfo::GetValue64() const {
  return record_ ? record_->value64 : -1;
}

bool OVProcessInfo::VerifyCheckText(const OVString& text) const {
  if (!record_) return false;
  return ReadField(record_->checkText, OVProcessRecord::kCheckCharacters) == text &&
         record_->checkValue == CheckValueOf(text, GetCurrentProcessId());
}

// ---- Setters ----

void OVProcessInfo::SetInstallPath(const OVString& path, bool updateFolders, bool onlyIfCreator) {
  // created_ belongs to the accessor and not to the module, so a second accessor in the creating
  // module is turned away here too.
  if (!record_ || (onlyIfCreator && !created_)) return;
  OVString folder = WithTrailingBackslash(path);
  WriteField(record_->programFolder, OVProcessRecord::kPathCharacters, folder, OVProcessRecord::kMaxPathLength);
  if (updateFolders) {
    WriteField(record_->dataFolder, OVProcessRecord::kPathCharacters, folder, OVProcessRecord::kMaxPathLength);
    WriteField(record_->moduleFolder, OVProcessRecord::kPathCharacters, folder, OVProcessRecord::kMaxPathLength);
  }
  // Comes after the fields are written, so the new folders can already be read from the record
  // when the tools module is told.
  NotifyToolsInstallPathChanged();
  OVString line;
  // The folder is read back from the record, so the debug line shows the normalised and possibly
  // cut text.
  line.Format(L"Orvane install path (process: %d): %s\r\n", GetCurrentProcessId(), GetProgramFolder());
  OutputDebugStringW(line);
}

void OVProcessInfo::DetectInstallPath(const OVString& wantedName, bool updateFolders, bool onlyIfCreator) {
  OVString exeFolder = GetExecutableFolder();
  OVString instanceFolder = GetFolderOfPath(ModuleFilePath(OVApplication::GetInstanceHandle()));
  OVString path;
  // Without the test for an empty folder the marker would be looked up as a bare file name,
  // relative to the current folder.
  if (!exeFolder.IsEmpty() && FileExists(exeFolder + kPortableMarker, true)) {
    path = exeFolder;
    SetPortable(true);
  } else {
    path = ovsystem::FindInstallationPath(HKEY_LOCAL_MACHINE, kInstallationsKey, wantedName, exeFolder, instanceFolder);
  }
  // When the search finds nothing path is empty, and the empty text is stored over the earlier
  // folder.
  SetInstallPath(path, updateFolders, onlyIfCreator);
}

void OVProcessInfo::SetDataFolder(const OVString& path) {
  if (record_) {
    WriteField(record_->dataFolder, OVProcessRecord::kPathCharacters, WithTrailingBackslash(path),
               OVProcessRecord::kMaxPathLength);
  }
}

void OVProcessInfo::SetModuleFolder(const OVString& path) {
  if (record_) {
    WriteField(record_->moduleFolder, OVProcessRecord::kPathCharacters, WithTrailingBackslash(path),
               OVProcessRecord::kMaxPathLength);
  }
}

void OVProcessInfo::SetAppDataFolder(const OVString& path) {
  if (record_) {
    WriteField(record_->appDataFolder, OVProcessRecord::kPathCharacters, WithTrailingBackslash(path),
               OVProcessRecord::kMaxPathLength);
  }
}

// Computed from the record as it stands at the call; SetInstallPath does not repeat it, so moving
// a portable installation later leaves this folder where it was. The program folder already ends
// in a backslash: "D:\Q\" gives "D:\Q\Application Data\".
void OVProcessInfo::SetDefaultAppDataFolder() {
  if (!record_) return;
  if (IsPortable()) {
    SetAppDataFolder(GetProgramFolder() + L"Application Data\\");
  } else {
    SetAppDataFolder(GetRoamingAppDataFolder());
  }
}

void OVProcessInfo::SetInstallerFlag(bool installer) {
  if (record_) record_->installer = installer ? 1 : 0;
}

void OVProcessInfo::SetPortable(bool portable) {
  if (record_) record_->portable = portable ? 1 : 0;
}

// The handle is stored as a plain value; the record does not own the window, and the same holds
// for the message filter below.
void OVProcessInfo::SetMainWindow(HWND window) {
  if (record_) record_->mainWindow = window;
}

void OVProcessInfo::SetMessageFilter(void* filter) {
  if (record_) record_->messageFilter = filter;
}

void OVProcessInfo::SetUserRegistryRoot(HKEY root) {
  // Meant for predefined roots: a handle with other upper bits would lose them here.
  if (record_) record_->userRegistryRoot = static_cast<uint32_t>(reinterpret_cast<ULONG_PTR>(root));
}

void OVProcessInfo::SetValue64(int64_t value) {
  if (record_) record_->value64 = value;
}

void OVProcessInfo::SetCheckText(const OVString& text) {
  if (!record_) return;
  WriteField(record_->checkText, OVProcessRecord::kCheckCharacters, text, OVProcessRecord::kMaxCheckLength);
  // Hashes the text as stored, after the cut, because VerifyCheckText compares with the stored
  // text. A text of 300 characters therefore verifies by its first 255.
  record_->checkValue =
      CheckValueOf(ReadField(record_->checkText, OVProcessRecord::kCheckCharacters), GetCurrentProcessId());
}

LONG OVProcessInfo::NextSequence() {
  return record_ ? InterlockedIncrement(&record_->sequence) : 0;
}

uint64_t OVProcessInfo::CheckValueOf(const wchar_t* text, DWORD processId) {
  // FNV-1a over a fixed prefix, the text's units and the process id.
  uint64_t hash = 0xcbf29ce484222325ull;
  // Feeds the low byte first, so the character 0x0041 goes in as 0x41 and then 0x00.
  auto mix = [&hash](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      hash ^= (value >> (8 * i)) & 0xFF;
      hash *= 0x100000001b3ull;
    }
  };
  for (const wchar_t* prefix = L"OVPI"; *prefix != 0; ++prefix) mix(*prefix, 2);
  for (; *text != 0; ++text) mix(*text, 2);
  // Ties the value to one process: the same text gives another value under another process id.
  mix(processId, 4);
  return hash;
}

// ---- The module's accessor ----

namespace {

// Never deleted: a call during exit, after the accessor has gone, still finds a lock.
OVCriticalSection* AccessorLock() {
  static OVCriticalSection* lock = new OVCriticalSection;
  return lock;
}

// Initialised as a constant, before dynamic initialisers run, so an accessor made by one of those
// is not overwritten.
OVProcessInfo* g_accessor = nullptr;  // guarded by AccessorLock()

// The exit of the core globals destroys the accessor in its place among the other
// process-wide objects (system/process/OVCoreGlobals.h). Where they were never started
// (a plug-in inside a host, a test program), it goes with this module's static objects.
struct AccessorReaper {
  ~AccessorReaper() {
    if (!ovsystem::AreCoreGlobalsStarted()) ovsystem::DestroyProcessInfo();
  }
} g_accessorReaper;

}  // namespace

// The lock is held while the constructor runs, so two threads cannot make two accessors. The
// caller does not own the result, which is valid until DestroyProcessInfo runs.
OVProcessInfo* GetProcessInfo(bool create) {
  OVLock hold(AccessorLock());
  if (g_accessor == nullptr && create) g_accessor = new OVProcessInfo;
  return g_accessor;
}

bool ovsystem::DestroyProcessInfo() {
  OVProcessInfo* accessor = nullptr;
  {
    // The pointer is taken and cleared under the lock, so a second call finds null and returns
    // false; the delete itself runs after the lock is released.
    OVLock hold(AccessorLock());
    accessor = g_accessor;
    g_accessor = nullptr;
  }
  delete accessor;
  return accessor != nullptr;
}

namespace ovsystem {

OVString FindInstallationPath(HKEY root, const wchar_t* keyPath, const OVString& wantedName, const OVString& exeFolder,
                              const OVString& instanceFolder) {
  // A key that is absent or cannot be opened gives an empty path, the same result as a search
  // without a match.
  OVRegKey installations(root, keyPath, false, KEY_READ);
  if (!installations.IsOpen()) return OVString();
  OVString defaultName = installations.GetString(nullptr, L"");
  OVString remembered;
  wchar_t name[256];
  for (int index = 0; installations.GetSubKeyName(index, name, 256); ++index) {
    OVString entryPath;
    entryPath.Format(L"%s\\%s", keyPath, name);
    OVRegKey entry(root, entryPath, false, KEY_READ);
    OVString path = entry.GetString(L"Path", L"");
    // Entries without a path are passed over before the name is tested, so neither a wanted name
    // nor the default can select one.
    if (path.IsEmpty()) continue;
    if (!wantedName.IsEmpty()) {
      // The name must match exactly, letter case included. While a name is wanted, the folder and
      // default rules below are not reached.
      if (wantedName == name) return path;
      continue;
    }
    // Compared as folders, so "C:\Q\" does not claim an executable in "C:\Quavera\".
    OVString folder = WithTrailingBackslash(path);
    if ((!exeFolder.IsEmpty() && exeFolder.BeginsWith(folder, true)) ||
        (!instanceFolder.IsEmpty() && instanceFolder.BeginsWith(folder, true))) {
      return path;
    }
    // Only noted, since a later sub-key may still hold the program and takes precedence over the
    // default.
    if (defaultName == name) remembered = path;
  }
  return remembered;
}

}  // namespace ovsystem
