// Folder links made by a test: Windows' own kinds, else a Unix link under Wine.

#include "testing/OVFolderLink.h"

#include <windows.h>
#include <winioctl.h>

#include <vector>

#include "core/OVHandle.h"

namespace ovtest {

namespace {

bool IsReparsePoint(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// The identity of the folder path leads to (every link followed): false when it cannot
// be opened.
bool FolderIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& identity) {
  OVFileHandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return folder && GetFileInformationByHandle(folder.Get(), &identity);
}

// The link is in place: a reparse point that leads to target's own folder.
bool LeadsTo(const std::wstring& link, const std::wstring& target) {
  BY_HANDLE_FILE_INFORMATION fromLink{};
  BY_HANDLE_FILE_INFORMATION fromTarget{};
  return IsReparsePoint(link) && FolderIdentity(link, fromLink) && FolderIdentity(target, fromTarget) &&
         fromLink.dwVolumeSerialNumber == fromTarget.dwVolumeSerialNumber &&
         fromLink.nFileIndexHigh == fromTarget.nFileIndexHigh && fromLink.nFileIndexLow == fromTarget.nFileIndexLow;
}

// A mount point (junction) at link, set through its reparse data.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
  if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
  const std::wstring substitute = L"\\??\\" + target;
  std::vector<BYTE> buffer(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  auto* header = reinterpret_cast<DWORD*>(buffer.data());
  header[0] = IO_REPARSE_TAG_MOUNT_POINT;
  WORD* fields = reinterpret_cast<WORD*>(buffer.data() + 8);
  const WORD substituteBytes = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
  const WORD printBytes = static_cast<WORD>(target.size() * sizeof(wchar_t));
  fields[0] = 0;                                  // substitute name offset
  fields[1] = substituteBytes;                    // its length
  fields[2] = substituteBytes + sizeof(wchar_t);  // print name offset
  fields[3] = printBytes;                         // its length
  wchar_t* names = reinterpret_cast<wchar_t*>(buffer.data() + 16);
  wmemcpy(names, substitute.c_str(), substitute.size() + 1);
  wmemcpy(names + substitute.size() + 1, target.c_str(), target.size() + 1);
  const WORD dataBytes = static_cast<WORD>(8 + substituteBytes + printBytes + 2 * sizeof(wchar_t));
  reinterpret_cast<WORD*>(buffer.data() + 4)[0] = dataBytes;
  DWORD returned = 0;
  OVFileHandle folder(CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  const bool set = folder && DeviceIoControl(folder.Get(), FSCTL_SET_REPARSE_POINT, buffer.data(), 8u + dataBytes,
                                             nullptr, 0, &returned, nullptr);
  folder.Close();
  if (set) return true;
  RemoveDirectoryW(link.c_str());
  return false;
}

// The host's name of a path under Wine ("" elsewhere, or when Wine cannot say).
std::string UnixPath(const std::wstring& path) {
  using GetUnixFileName = char*(CDECL*)(const wchar_t*);
  const auto convert = reinterpret_cast<GetUnixFileName>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (convert == nullptr) return std::string();
  char* unixPath = convert(path.c_str());
  if (unixPath == nullptr) return std::string();
  std::string result(unixPath);
  HeapFree(GetProcessHeap(), 0, unixPath);
  return result;
}

// Runs a host program under Wine on two host paths: "<program> <options> -- first
// second" (second may be empty), each path quoted. Wine starts a host program as it
// starts a Windows one, but gives back no handle to wait for it with, so the caller
// awaits what the program does. False when it could not be started.
bool StartHostProgram(const std::string& program, const std::string& options, const std::string& first,
                      const std::string& second) {
  std::string command = program + " " + options + " --";
  for (const std::string& path : {first, second}) {
    if (path.empty()) continue;
    if (path.find('"') != std::string::npos) return false;
    command += " \"" + path + "\"";
  }
  std::wstring line(command.size(), L'\0');
  line.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, command.data(), static_cast<int>(command.size()),
                                                      line.data(), static_cast<int>(line.size()))));
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // For a host program Wine fills in no real handles (the process handle is null, the
  // thread's a stray value that may name another handle of this process), so none is
  // closed.
  return CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) != 0;
}

// Waits up to five seconds for done to hold; whether it does.
template <typename Done>
bool AwaitHostProgram(Done done) {
  for (int wait = 0; wait < 200 && !done(); ++wait) Sleep(25);
  return done();
}

// A Unix symbolic link at link, made by the host's ln.
bool MakeUnixLink(const std::wstring& link, const std::wstring& target) {
  const size_t separator = link.find_last_of(L'\\');
  if (separator == std::wstring::npos) return false;
  const std::string linkFolder = UnixPath(link.substr(0, separator));
  const std::string targetPath = UnixPath(target);
  if (linkFolder.empty() || targetPath.empty()) return false;
  const std::string unixLink = linkFolder + "/" + std::string(link.begin() + separator + 1, link.end());
  return StartHostProgram("/bin/ln", "-s", targetPath, unixLink) &&
         AwaitHostProgram([&] { return IsReparsePoint(link); });
}

}  // namespace

bool MakeWindowsFolderLink(const std::wstring& link, const std::wstring& target) {
  // What stands at link already is not the test's to replace.
  if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  if (CreateSymbolicLinkW(link.c_str(), target.c_str(),
                          SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
      LeadsTo(link, target)) {
    return true;
  }
  if (MakeJunction(link, target) && LeadsTo(link, target)) return true;
  RemoveDirectoryW(link.c_str());
  return false;
}

bool MakeFolderLink(const std::wstring& link, const std::wstring& target) {
  if (GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  if (MakeWindowsFolderLink(link, target)) return true;
  if (MakeUnixLink(link, target) && LeadsTo(link, target)) return true;
  RemoveFolderLink(link);
  return false;
}

bool RemoveFolderLink(const std::wstring& link) {
  const auto gone = [&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; };
  if (!IsReparsePoint(link)) return gone();
  // Under Wine the link is a Unix one, which Wine cannot remove: the host's rm does,
  // and never what it leads to (no -r).
  const std::string unixLink = UnixPath(link);
  if (!unixLink.empty()) return StartHostProgram("/bin/rm", "-f", unixLink, std::string()) && AwaitHostProgram(gone);
  if (!RemoveDirectoryW(link.c_str())) DeleteFileW(link.c_str());
  return gone();
}

}  // namespace ovtest
