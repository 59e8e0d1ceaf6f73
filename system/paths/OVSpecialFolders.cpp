/*
 * Asks Windows, the process record and the settings service where folders, drives and volumes are,
 * and returns the answers mostly as texts. Folders usually pass through NormalizeFolder, which
 * gives long names and one backslash at the end, so a name can be appended directly. A folder
 * getter that finds nothing returns an empty text, and callers must test for that before they
 * build a path on it. GetSpecialFolder is the base of the shell folder getters. The rest lists
 * drives, measures disk space and reads the computer name and adapter addresses.
 */
#include "system/paths/OVSpecialFolders.h"

#include <iphlpapi.h>
#include <shlobj.h>
#include <winnetwk.h>

#include <cstdlib>
#include <vector>

#include "core/OVBStr.h"
#include "core/OVLibrary.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/process/OVApplication.h"
#include "system/process/OVProcessInfo.h"
#include "system/registry/OVRegKey.h"

namespace {

// The drive and folder of a module's file ("C:\Program Files\Quavera\"), normalised.
OVString FolderOfModule(HMODULE module) {
  wchar_t path[1024];
  // GetModuleFileNameW returns the buffer size when the path does not fit, so a length of 1024
  // means a cut path and is rejected. A null module names the running program.
  DWORD length = GetModuleFileNameW(module, path, 1024);
  if (length == 0 || length >= 1024) return OVString();
  wchar_t drive[_MAX_DRIVE], folder[1024];
  if (_wsplitpath_s(path, drive, _MAX_DRIVE, folder, 1024, nullptr, 0, nullptr, 0) != 0) return OVString();
  OVString result;
  result.Format(L"%s%s", drive, folder);
  NormalizeFolder(result);
  return result;
}

OVString PathOfModule(HMODULE module) {
  wchar_t path[1024];
  DWORD length = GetModuleFileNameW(module, path, 1024);
  if (length == 0 || length >= 1024) return OVString();
  return OVString(path, static_cast<int>(length));
}

// A folder the system writes into a buffer (GetSystemDirectoryW and its kind).
template <typename Function>
OVString SystemFolder(Function function) {
  wchar_t buffer[1024];
  // These functions return the size they need when the buffer is too small, so the result is the
  // length of a written text only below 1024.
  UINT length = function(buffer, 1024);
  if (length == 0 || length >= 1024) return OVString();
  OVString folder(buffer, static_cast<int>(length));
  NormalizeFolder(folder);
  return folder;
}

// The root of a path that begins with a drive letter ("C:\"); empty otherwise.
OVString DriveRootOf(const OVString& path) {
  // A share such as \\nas\music has a backslash at index 1 and gives an empty text.
  if (path.GetLength() < 2 || path[1] != L':') return OVString();
  OVString root(path.Left(2));
  root.AppendChar(L'\\');
  return root;
}

}  // namespace

// ---- Folder texts ----

void NormalizeFolder(OVString& folder) {
  if (folder.IsEmpty()) return;
  // GetLongPath returns an empty text for a path that does not exist. The given text is then kept
  // and only gets its backslash, so a folder that is yet to be created can be normalised too.
  OVString longForm = GetLongPath(folder);
  if (!longForm.IsEmpty() && longForm != folder) folder = longForm;
  NormalizeTrailingBackslash(folder);
}

OVString GetSpecialFolder(int csidl) {
  LPITEMIDLIST items = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, csidl, &items)) || items == nullptr) return OVString();
  wchar_t path[1024] = {};
  BOOL found = SHGetPathFromIDListW(items, path);
  // The item list belongs to the caller and goes back through the shell's allocator. This happens
  // before the result is tested, so the list is released when no path was found as well.
  IMalloc* allocator = nullptr;
  if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator != nullptr) {
    allocator->Free(items);
    allocator->Release();
  }
  if (!found || path[0] == 0) return OVString();
  OVString folder(path);
  NormalizeTrailingBackslash(folder);
  NormalizeFolder(folder);
  return folder;
}

OVString GetSpecialFolderWithFallback(int csidl, const wchar_t* name) {
  OVString folder = GetSpecialFolder(csidl);
  if (!folder.IsEmpty()) return folder;
  folder = GetSpecialFolder(CSIDL_PERSONAL);
  if (folder.IsEmpty()) {
    // The last resort is the program's drive. GetRootPart gives "C:" without a backslash, so one
    // is added before the name: "C:\" and "My Music" end as "C:\My Music\".
    folder = OVFilename(GetProgramFolder()).GetRootPart();
    if (folder.IsEmpty()) return folder;
    NormalizeTrailingBackslash(folder);
  }
  if (folder.FindNoCase(name) < 0) folder.AppendText(name);
  NormalizeFolder(folder);
  return folder;
}

OVString GetMyMusicFolder() {
  return GetSpecialFolderWithFallback(CSIDL_MYMUSIC, L"My Music");
}
OVString GetMyPicturesFolder() {
  return GetSpecialFolderWithFallback(CSIDL_MYPICTURES, L"My Pictures");
}
OVString GetMyVideosFolder() {
  return GetSpecialFolderWithFallback(CSIDL_MYVIDEO, L"My Videos");
}
OVString GetDocumentsFolder() {
  return GetSpecialFolder(CSIDL_PERSONAL);
}

OVString GetDesktopFolder(bool common) {
  return GetSpecialFolder(common && !IsWindows9x() ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY);
}

OVString GetRoamingAppDataFolder() {
  return GetSpecialFolder(CSIDL_APPDATA);
}

OVString GetCommonAppDataFolder() {
  return GetSpecialFolder(IsWindows9x() ? CSIDL_APPDATA : CSIDL_COMMON_APPDATA);
}

OVString GetProgramsMenuFolder() {
  return GetSpecialFolder(IsWindows9x() ? CSIDL_PROGRAMS : CSIDL_COMMON_PROGRAMS);
}

OVString GetAppDataFolder() {
  OVProcessInfo* info = GetProcessInfo(true);
  return info != nullptr ? info->GetAppDataFolder() : OVString();
}

OVString GetProgramFolder() {
  OVProcessInfo* info = GetProcessInfo(true);
  return info != nullptr ? info->GetProgramFolder() : OVString();
}

OVString GetOrvaneDataFolder() {
  OVString folder;
  // The settings service has the first say; when it is absent or gives no folder, the path is
  // built from the application data folder and ends in \Orvane\Generic\.
  if (OVSettingsService* settings = GetSettingsService(false)) {
    OVBStr text;
    if (settings->GetDataFolder(text.Receive())) folder.FromBSTR(text.Get(), false);
  }
  if (folder.IsEmpty()) {
    // Without an application data folder there is no answer: "Orvane\Generic\" alone
    // would be a folder relative to whatever the current folder is.
    folder = GetAppDataFolder();
    if (folder.IsEmpty()) return folder;
    AppendPathComponent(folder, OVString(L"Orvane"));
    AppendPathComponent(folder, OVString(L"Generic"));
  }
  NormalizeFolder(folder);
  return folder;
}

OVString GetModuleFolder() {
  return FolderOfModule(OVApplication::GetInstanceHandle());
}

OVString GetExeFolder() {
  return FolderOfModule(nullptr);
}

OVString GetSystemFolder() {
  return SystemFolder(GetSystemDirectoryW);
}

OVString GetWindowsFolder() {
  return SystemFolder(GetWindowsDirectoryW);
}

OVString GetSystemTempFolder() {
  // GetTempPathW takes the size before the buffer, the reverse of the other two, so the lambda
  // swaps the arguments.
  return SystemFolder([](wchar_t* buffer, UINT size) { return static_cast<UINT>(GetTempPathW(size, buffer)); });
}

OVString GetCurrentFolder() {
  wchar_t buffer[1024];
  if (_wgetcwd(buffer, 1024) == nullptr) return OVString();
  OVString folder(buffer);
  NormalizeFolder(folder);
  return folder;
}

OVString GetProgramFilesFolder() {
  OVString folder;
  {
    OVRegKey key(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", false, KEY_READ);
    folder = key.GetString(L"ProgramFilesDir", L"");
  }
  if (folder.IsEmpty()) folder = L"C:\\Program Files\\";
  NormalizeFolder(folder);
  return folder;
}

// ---- Folder and drive texts ----

void CollapseSeparators(OVString& folder) {
  // The Replace below also halves the pair that begins a share, so "\\nas\\music" becomes
  // "\nas\music"; one backslash in front restores it.
  bool network = folder.BeginsWith(L"\\\\");
  folder.Replace(L"\\\\", L"\\");
  if (network) folder.Prepend(OVString(L"\\"));
  NormalizeTrailingBackslash(folder);
}

OVString& GetDriveOfPath(OVString& path) {
  if (path.IsEmpty()) return path;
  if (path.GetLength() == 1) {
    path.AppendChar(L':');
  } else if (path.GetLength() > 2) {
    path = path.Left(2);
  }
  path.MakeUpper();
  return path;
}

// ---- Paths that are not normalised ----

OVString GetModuleFilePath() {
  return PathOfModule(OVApplication::GetInstanceHandle());
}

OVString GetExePath() {
  return PathOfModule(nullptr);
}

OVString GetInternetExplorerPath() {
  OVRegKey key(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", false,
               KEY_READ);
  if (!key.IsOpen()) return OVString();
  OVString path = key.GetString(nullptr, L"");
  NormalizeFolder(path);
  return path;
}

// ---- Drives, volumes and space ----

bool ListDrives(OVStringArray& out, wchar_t firstLetter, int driveType) {
  out.RemoveAll();
  DWORD drives = GetLogicalDrives();
  wchar_t first = static_cast<wchar_t>(towupper(firstLetter));
  for (int bit = 0; bit < 26; ++bit) {
    wchar_t letter = static_cast<wchar_t>(L'A' + bit);
    if ((drives & (1u << bit)) == 0 || letter < first) continue;
    wchar_t root[] = {letter, L':', L'\\', 0};
    if (driveType == -1 || static_cast<UINT>(driveType) == GetDriveTypeW(root)) out.Add(OVString(root));
  }
  return true;
}

bool ListRememberedNetworkDrives(OVStringArray& out) {
  out.RemoveAll();
  // Network enumeration lives in mpr.dll, loaded only when it is needed.
  OVLibrary mpr(L"mpr.dll");
  auto open =
      reinterpret_cast<decltype(&WNetOpenEnumW)>(reinterpret_cast<void (*)()>(mpr.GetProcAddress("WNetOpenEnumW")));
  auto next = reinterpret_cast<decltype(&WNetEnumResourceW)>(
      reinterpret_cast<void (*)()>(mpr.GetProcAddress("WNetEnumResourceW")));
  auto close =
      reinterpret_cast<decltype(&WNetCloseEnum)>(reinterpret_cast<void (*)()>(mpr.GetProcAddress("WNetCloseEnum")));
  // Without these functions the list stays empty and the result is still true, so callers see no
  // remembered drives rather than an error.
  if (open == nullptr || next == nullptr || close == nullptr) return true;
  HANDLE enumeration = nullptr;
  if (open(RESOURCE_REMEMBERED, RESOURCETYPE_DISK, 0, nullptr, &enumeration) != NO_ERROR) return true;
  std::vector<BYTE> buffer(16384);
  for (;;) {
    // The call writes to both values, so they are set again every time round. One entry is asked
    // for per call, and the end of the list and an error both leave the loop.
    DWORD count = 1;
    DWORD size = static_cast<DWORD>(buffer.size());
    if (next(enumeration, &count, buffer.data(), &size) != NO_ERROR || count != 1) break;
    const NETRESOURCEW* resource = reinterpret_cast<const NETRESOURCEW*>(buffer.data());
    if (resource->lpLocalName != nullptr) out.Add(OVString(resource->lpLocalName));
  }
  close(enumeration);
  return true;
}

UINT GetDriveTypeOfRoot(const wchar_t* root) {
  return GetDriveTypeW(root);
}

bool GetVolumeLabel(const OVString& path, OVString& label, DWORD& serial) {
  // Both outputs are cleared first, so a failure leaves an empty label and serial 0;
  // GetVolumeLabelText relies on that when it ignores the result.
  label.Empty();
  serial = 0;
  OVString root = DriveRootOf(path);
  if (root.IsEmpty()) return false;
  wchar_t name[MAX_PATH + 1];
  DWORD volumeSerial = 0;
  if (!GetVolumeInformationW(root, name, MAX_PATH + 1, &volumeSerial, nullptr, nullptr, nullptr, 0)) return false;
  label = name;
  serial = volumeSerial;
  return true;
}

OVString GetVolumeLabelText(const OVString& path) {
  OVString label;
  DWORD serial = 0;
  GetVolumeLabel(path, label, serial);
  return label;
}

bool GetCdPlayerIniInfo(const wchar_t* root, OVString& serialText, OVString& filePath) {
  DWORD serial = 0;
  if (!GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0)) return false;
  serialText.FromHex(serial, false);
  filePath.Format(L"%scdplayer.ini", GetWindowsFolder());
  return true;
}

bool GetDiskSpace(const OVString& path, uint64_t& freeToCaller, uint64_t& total, uint64_t& totalFree) {
  OVString folder(path);
  NormalizeTrailingBackslash(folder);
  ULARGE_INTEGER caller{}, size{}, free{};
  while (!GetDiskFreeSpaceExW(folder, &caller, &size, &free)) {
    // Ask the parent: the installer checks a destination it has not created yet.
    folder.TrimRightChar(L'\\');
    int separator = folder.ReverseFind(L'\\');
    if (separator <= 1) {
      freeToCaller = total = totalFree = 0;
      return false;
    }
    folder = folder.Left(separator + 1);
  }
  freeToCaller = caller.QuadPart;
  total = size.QuadPart;
  totalFree = free.QuadPart;
  return true;
}

bool GetFreeDiskSpace(const OVString& path, uint64_t& bytes) {
  uint64_t caller = 0, total = 0;
  // The fourth output is the free space of the whole volume; the first, which a quota can make
  // smaller, is thrown away.
  return GetDiskSpace(path, caller, total, bytes);
}

bool GetDiskTotalSize(const OVString& path, uint64_t& bytes) {
  uint64_t caller = 0, free = 0;
  return GetDiskSpace(path, caller, bytes, free);
}

// ---- Machine identity ----

OVString GetComputerNameText() {
  wchar_t name[16];
  // Going in, the size counts the terminating zero: 15 characters and the zero. Coming out it
  // counts only the characters, so it serves as the length.
  DWORD size = 16;
  if (!GetComputerNameW(name, &size)) return OVString();
  return OVString(name, static_cast<int>(size));
}

bool GetAdapterAddresses(OVStringArray& out) {
  out.RemoveAll();
  OVLibrary helper(L"Iphlpapi.dll");
  using GetAdaptersInfoFunction = ULONG(WINAPI*)(PIP_ADAPTER_INFO, PULONG);
  auto getAdaptersInfo =
      reinterpret_cast<GetAdaptersInfoFunction>(reinterpret_cast<void (*)()>(helper.GetProcAddress("GetAdaptersInfo")));
  if (getAdaptersInfo == nullptr) return false;
  std::vector<BYTE> buffer(640);
  ULONG size = static_cast<ULONG>(buffer.size());
  ULONG status = getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
  // The first call has written the needed size into size, so the buffer grows to it and the call
  // is repeated once.
  if (status == ERROR_BUFFER_OVERFLOW) {
    buffer.resize(size);
    status = getAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size);
  }
  if (status != ERROR_SUCCESS) return false;
  // These pointers must be taken after the resize, which can move the buffer.
  const BYTE* begin = buffer.data();
  const BYTE* end = begin + buffer.size();
  // Every record must lie inside the buffer; a list that points elsewhere ends here.
  for (const IP_ADAPTER_INFO* adapter = reinterpret_cast<const IP_ADAPTER_INFO*>(begin);
       adapter != nullptr && reinterpret_cast<const BYTE*>(adapter) >= begin &&
       reinterpret_cast<const BYTE*>(adapter) + sizeof(IP_ADAPTER_INFO) <= end;
       adapter = adapter->Next) {
    UINT length =
        adapter->AddressLength < MAX_ADAPTER_ADDRESS_LENGTH ? adapter->AddressLength : MAX_ADAPTER_ADDRESS_LENGTH;
    OVString text;
    for (UINT i = 0; i < length; ++i) {
      if (i > 0) text.AppendChar(L'-');
      // Each byte gives two lower-case digits: 00 1A 2B becomes "00-1a-2b".
      text.AppendFormat(L"%.2x", static_cast<int>(adapter->Address[i]));
    }
    out.Add(text);
  }
  return out.GetCount() > 0;
}

OVString GetFirstAdapterAddress() {
  OVStringArray addresses;
  // The result can be ignored, because the list is emptied first and stays empty on failure.
  GetAdapterAddresses(addresses);
  return addresses.GetCount() > 0 ? addresses.GetAt(0) : OVString();
}
