#pragma once
// Test helpers of the file and folder tests: writing and reading small files, and
// removing a scratch tree without ever walking into a link inside it.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/OVHandle.h"

namespace ovfilestest {

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file.IsValid()) << "cannot write a test file";
  DWORD written = 0;
  if (!bytes.empty()) {
    ASSERT_TRUE(WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
}

inline std::string ReadBytes(const std::wstring& path) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  char buffer[256];
  DWORD read = 0;
  ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr);
  return std::string(buffer, read);
}

inline bool Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool IsLink(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removes folder (ending in '\') and everything below it; a link inside is removed as
// the link, and what it points to stays.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  OVFindHandle search(FindFirstFileW((folder + L"*").c_str(), &entry));
  if (search) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring path = folder + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        OVFileHandle link(CreateFileW(
            path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
            FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(search.Get(), &entry));
  }
  RemoveDirectoryW(folder.c_str());
}

}  // namespace ovfilestest
