#pragma once
// The files and folders below a folder, as tests compare them: paths relative to the
// folder (given with its trailing backslash), a folder's with a trailing backslash of
// its own, sorted.

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ovtest {

inline void AppendTree(const std::wstring& folder, const std::wstring& prefix, std::vector<std::wstring>& out) {
  WIN32_FIND_DATAW found{};
  HANDLE search = FindFirstFileW((folder + prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      out.push_back(prefix + name + L"\\");
      AppendTree(folder, prefix + name + L"\\", out);
    } else {
      out.push_back(prefix + name);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// Every file and folder below folder; empty for a folder that does not exist.
inline std::vector<std::wstring> ListTree(const std::wstring& folder) {
  std::vector<std::wstring> entries;
  AppendTree(folder, L"", entries);
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The files of ListTree (the folders left out).
inline std::vector<std::wstring> ListTreeFiles(const std::wstring& folder) {
  std::vector<std::wstring> files = ListTree(folder);
  files.erase(
      std::remove_if(files.begin(), files.end(), [](const std::wstring& entry) { return entry.back() == L'\\'; }),
      files.end());
  return files;
}

}  // namespace ovtest
