/*
 * Looks up three advapi32 functions, opens the process token and enables one privilege in it,
 * giving up at the first step that fails; the destructor undoes this if the token was opened.
 */
#include "installer/engine/OVPrivilegeScope.h"

#include "system/modules/OVModuleLoader.h"

OVPrivilegeScope::OVPrivilegeScope(const wchar_t* privilegeName) : advapi32_(L"advapi32.dll") {
  adjust_ = ovsystem::ExportAs<AdjustFunction>(advapi32_.GetProcAddress("AdjustTokenPrivileges"));
  openToken_ = ovsystem::ExportAs<OpenTokenFunction>(advapi32_.GetProcAddress("OpenProcessToken"));
  lookup_ = ovsystem::ExportAs<LookupFunction>(advapi32_.GetProcAddress("LookupPrivilegeValueW"));
  if (adjust_ == nullptr || openToken_ == nullptr || lookup_ == nullptr) return;
  HANDLE token = nullptr;
  if (!openToken_(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  token_.Reset(token);
  if (!lookup_(nullptr, privilegeName, &privileges_.Privileges[0].Luid)) return;
  privileges_.PrivilegeCount = 1;
  privileges_.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  enabled_ = adjust_(token_.Get(), FALSE, &privileges_, 0, nullptr, nullptr) != FALSE;
}

OVPrivilegeScope::~OVPrivilegeScope() {
  // The condition is the open token, not enabled_, so this also runs after a failed privilege
  // lookup.
  if (adjust_ != nullptr && token_) adjust_(token_.Get(), TRUE, nullptr, 0, nullptr, nullptr);
}
