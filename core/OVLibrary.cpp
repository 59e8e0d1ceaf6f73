/*
 * Sorts a name into bare, full or neither, and hands nothing but full paths to LoadLibraryExW. A
 * bare name is first joined to the system folder, and any other relative form is refused before
 * Windows sees it. The module handle is the one piece of state: loading replaces it, freeing or
 * detaching clears it, and lookups answer null while it is empty.
 */
#include "core/OVLibrary.h"

#include "core/OVOwnedPtr.h"

#include <string>

namespace {

bool IsPathSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The system folder followed by one backslash and name, or empty when the system
// folder cannot be read.
std::wstring SystemLibraryPath(const wchar_t* name) {
  std::wstring folder(MAX_PATH, L'\0');
  UINT length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  // On success the return value leaves out the terminator, so it is below the buffer size. A value
  // at or above that size means the buffer was too small and gives the size needed, which the
  // second call uses.
  if (length >= folder.size()) {
    folder.resize(length);
    length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (length == 0 || length >= folder.size()) return std::wstring();
  folder.resize(length);
  if (!IsPathSeparator(folder.back())) folder.push_back(L'\\');
  return folder + name;
}

}  // namespace

OVLibrary::OVLibrary(const wchar_t* name) : module_(nullptr) {
  if (name != nullptr) Load(name, 0);
}

OVLibrary::~OVLibrary() { Free(); }

bool OVLibrary::IsBareName(const wchar_t* name) {
  if (name == nullptr || name[0] == L'\0') return false;
  for (const wchar_t* p = name; *p != L'\0'; ++p) {
    // The colon counts as well as the separators, because "C:x.dll" names a drive although it has
    // no folder part.
    if (IsPathSeparator(*p) || *p == L':') return false;
  }
  return true;
}

bool OVLibrary::IsFullPath(const wchar_t* name) {
  if (name == nullptr) return false;
  if (IsPathSeparator(name[0]) && IsPathSeparator(name[1])) return true;
  wchar_t drive = name[0];
  bool isLetter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
  // The tests run left to right and stop at the first mismatch, so a short name is not read past
  // its terminator: for "C", name[1] is the terminator and name[2] is not looked at.
  return isLetter && name[1] == L':' && IsPathSeparator(name[2]);
}

bool OVLibrary::Load(const wchar_t* name, DWORD flags) {
  Free();
  if (name == nullptr || name[0] == L'\0') return false;
  if (IsBareName(name)) {
    // The standard search would try the program folder, the current folder and the
    // PATH; a bare name here always means a library of the system itself.
    std::wstring path = SystemLibraryPath(name);
    if (path.empty()) return false;
    module_ = LoadLibraryExW(path.c_str(), nullptr, flags);
  } else if (IsFullPath(name)) {
    module_ = LoadLibraryExW(name, nullptr, flags);
  } else {
    return false;
  }
  return module_ != nullptr;
}

FARPROC OVLibrary::GetProcAddress(const char* name) const {
  if (module_ == nullptr || name == nullptr) return nullptr;
  // The leading :: reaches the Windows function; without it the name would find this one-argument
  // member.
  return ::GetProcAddress(module_, name);
}

FARPROC OVLibrary::GetProcAddressW(const wchar_t* name) const {
  if (module_ == nullptr || name == nullptr) return nullptr;
  // Length -1 makes the call count the terminator too, so the converted text ends in a zero.
  int size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return nullptr;
  OVOwnedChars ansiName(new char[size], true, true);
  if (WideCharToMultiByte(CP_ACP, 0, name, -1, ansiName.Get(), size, nullptr, nullptr) <= 0) {
    return nullptr;
  }
  return ::GetProcAddress(module_, ansiName.Get());
}

void OVLibrary::Free() {
  if (module_ == nullptr) return;
  FreeLibrary(module_);
  module_ = nullptr;
}

HMODULE OVLibrary::Detach() {
  HMODULE module = module_;
  module_ = nullptr;
  return module;
}
