#pragma once
// OVPrivilegeScope: one privilege of the process token enabled for the scope's lifetime
// ("SeShutdownPrivilege" around a restart). advapi32's functions are looked up by name;
// without them nothing is enabled and the scope does nothing.
//
// Threading: the thread that built it.

#include <windows.h>

#include "core/OVHandle.h"
#include "core/OVLibrary.h"

class OVPrivilegeScope {
 public:
  explicit OVPrivilegeScope(const wchar_t* privilegeName);
  // Gives every privilege of the token back (AdjustTokenPrivileges, disable all).
  ~OVPrivilegeScope();
  OVPrivilegeScope(const OVPrivilegeScope&) = delete;
  OVPrivilegeScope& operator=(const OVPrivilegeScope&) = delete;

  // True when the system took the request (it may still have refused the privilege).
  bool IsEnabled() const { return enabled_; }

 private:
  using AdjustFunction = BOOL(WINAPI*)(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD);
  using OpenTokenFunction = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
  using LookupFunction = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, PLUID);

  OVLibrary advapi32_;
  AdjustFunction adjust_ = nullptr;
  OpenTokenFunction openToken_ = nullptr;
  LookupFunction lookup_ = nullptr;
  OVKernelHandle token_;
  TOKEN_PRIVILEGES privileges_{};
  bool enabled_ = false;
};
