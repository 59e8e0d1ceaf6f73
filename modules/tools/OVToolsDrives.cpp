// The drive service of the tools module.

#include "modules/tools/OVToolsDrives.h"

#include <string>

#include "core/OVBoundary.h"

namespace {

bool IsUrl(const std::wstring& path) {
  return path.find(L"://") != std::wstring::npos;
}

// An empty path gets the same answer as a missing one; FileExists relies on this, having no empty
// test of its own.
DWORD AttributesOf(const std::wstring& path) {
  return path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
}

bool IsFolderAt(const std::wstring& path) {
  DWORD attributes = AttributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The root of a drive-letter or UNC path with its trailing '\' ("C:\",
// "\\server\share\"); empty for any other text.
std::wstring RootOf(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2) + L"\\";
  if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\') {
    size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return std::wstring();
    // For "\\server\share\a" the separators are found at 8 and 14, so the first 15 characters,
    // "\\server\share\", are the root.
    size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path + L"\\" : path.substr(0, share + 1);
  }
  return std::wstring();
}

// A std::wstring must not be built from a null pointer, so null becomes empty text here and the
// callers answer false for it.
std::wstring Text(const wchar_t* path) {
  return path != nullptr ? std::wstring(path) : std::wstring();
}

}  // namespace

bool DriveService::IsFolderPath(const wchar_t* path, int) {
  return ovcore::RunAtBoundary("DriveService::IsFolderPath", [&] {
    std::wstring text = Text(path);
    if (text.empty() || IsUrl(text)) return false;
    std::wstring root = RootOf(text);
    if (root.empty()) return false;
    UINT type = GetDriveTypeW(root.c_str());
    // The drive type alone is not enough: a removable drive with no medium in it still has a type,
    // but its root has no attributes to read.
    return type != DRIVE_UNKNOWN && type != DRIVE_NO_ROOT_DIR && type != DRIVE_CDROM && IsFolderAt(root);
  });
}

bool DriveService::FolderExists(const wchar_t* path, int) {
  return ovcore::RunAtBoundary("DriveService::FolderExists", [&] {
    std::wstring text = Text(path);
    if (text.empty() || IsUrl(text)) return false;
    if (text.back() != L'\\' && text.back() != L'/') {
      size_t separator = text.find_last_of(L"\\/");
      if (separator == std::wstring::npos) return true;  // a name in the current folder
      // The separator is kept so that "C:\a.mp3" becomes "C:\"; a bare "C:" would mean the current
      // folder of that drive.
      text.resize(separator + 1);
    }
    return IsFolderAt(text);
  });
}

bool DriveService::FileExists(const wchar_t* path, int) {
  return ovcore::RunAtBoundary("DriveService::FileExists", [&] {
    std::wstring text = Text(path);
    if (IsUrl(text)) return false;
    DWORD attributes = AttributesOf(text);
    // A folder has valid attributes too, so it is ruled out by its directory bit.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  });
}

bool DriveService::IsBufferablePath(const wchar_t* path, int flags) {
  // Whatever the file system can open may be read into memory; URLs never.
  return FileExists(path, flags);
}
