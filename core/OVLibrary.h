#pragma once
// OVLibrary owns one loaded dynamic library and looks up its exports by name. It is
// either empty or holds exactly one module; the destructor frees it.
//
// Where libraries come from: a bare file name ("version.dll") is loaded from the
// system folder only, never from the current folder or the PATH, so that a file
// planted beside a document cannot stand in for a system library. Every other
// library is loaded by its full path; a relative path is refused for the same reason.
//
// Threading: not locked. Owners load and free it under their own lock or on one thread.

#include <windows.h>

class OVLibrary {
 public:
  // Loads name with flags 0 when name is not null; a failed load leaves the object
  // empty (lookups then return null).
  explicit OVLibrary(const wchar_t* name = nullptr);
  ~OVLibrary();
  OVLibrary(const OVLibrary&) = delete;
  OVLibrary& operator=(const OVLibrary&) = delete;

  // Frees any held library first, then loads name (LoadLibraryExW flags as given).
  // False for a null or empty name, a relative path, or a failed load.
  bool Load(const wchar_t* name, DWORD flags = 0);

  // Export address, or null when nothing is loaded or the export is missing.
  FARPROC GetProcAddress(const char* name) const;
  // Same, with the name given as wide text (converted to the ANSI code page).
  FARPROC GetProcAddressW(const wchar_t* name) const;

  // Frees the held library; safe to call any number of times.
  void Free();
  // Hands the handle out and forgets it without freeing the library.
  HMODULE Detach();

  HMODULE GetHandle() const { return module_; }
  bool IsLoaded() const { return module_ != nullptr; }

  // True for a name without any folder part or drive ("kernel32.dll").
  static bool IsBareName(const wchar_t* name);
  // True for "X:\..." and "\\server\..." (also with forward slashes).
  static bool IsFullPath(const wchar_t* name);

 private:
  HMODULE module_;
};
