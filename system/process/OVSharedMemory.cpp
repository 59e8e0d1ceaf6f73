#include "system/process/OVSharedMemory.h"

#include <aclapi.h>

#include <atomic>
#include <vector>

#include "system/modules/OVSystemFunctions.h"

namespace {

// The SID of the user this process runs as, copied out of the process token.
class CurrentUserSid {
 public:
  CurrentUserSid() {
    OVKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Receive())) return;
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    if (size > 0) {
      buffer_.resize(size);
      if (!GetTokenInformation(token.Get(), TokenUser, buffer_.data(), size, &size)) buffer_.clear();
    }
  }
  PSID Get() const { return buffer_.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid; }

 private:
  std::vector<BYTE> buffer_;
};

// A security descriptor that names the current user as owner and grants that user
// alone full access.
class CurrentUserOnlySecurity {
 public:
  explicit CurrentUserOnlySecurity(PSID user) {
    if (user == nullptr || !IsValidSid(user)) return;
    DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user);
    acl_.resize(aclSize);
    PACL acl = reinterpret_cast<PACL>(acl_.data());
    if (!InitializeAcl(acl, aclSize, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, GENERIC_ALL, user) ||
        !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorOwner(&descriptor_, user, FALSE) ||
        !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE)) {
      return;
    }
    attributes_.nLength = sizeof(attributes_);
    attributes_.lpSecurityDescriptor = &descriptor_;
    attributes_.bInheritHandle = FALSE;
    valid_ = true;
  }
  SECURITY_ATTRIBUTES* Get() { return valid_ ? &attributes_ : nullptr; }

 private:
  std::vector<BYTE> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool valid_ = false;
};

bool IsOwnedBy(HANDLE object, PSID user) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                      &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool same = owner != nullptr && EqualSid(owner, user);
  LocalFree(descriptor);
  return same;
}

// -1 until the system has been asked, then 0 or 1.
std::atomic<int> g_isWow64{-1};

}  // namespace

bool OVSharedMemory::Create(const wchar_t* name, int size, Access access) {
  Close();
  if (size < 1 || name == nullptr || name[0] == 0) return false;

  CurrentUserSid user;
  CurrentUserOnlySecurity security(user.Get());
  SECURITY_ATTRIBUTES* attributes = nullptr;
  if (access == kCurrentUserOnly) {
    attributes = security.Get();
    if (attributes == nullptr) return false;
  }

  mapping_.Reset(
      CreateFileMappingW(INVALID_HANDLE_VALUE, attributes, PAGE_READWRITE, 0, static_cast<DWORD>(size), name));
  if (!mapping_) return false;
  createdHere_ = GetLastError() != ERROR_ALREADY_EXISTS;
  // A mapping of this name that another user made first (to read or steer what this
  // process keeps in it) is refused.
  if (!createdHere_ && access == kCurrentUserOnly && !IsOwnedBy(mapping_.Get(), user.Get())) {
    Close();
    return false;
  }
  // Exactly size bytes: an existing mapping that is smaller fails here instead of
  // letting the caller read past its end.
  view_ = MapViewOfFile(mapping_.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, static_cast<SIZE_T>(size));
  if (view_ == nullptr) {
    Close();
    return false;
  }
  return true;
}

bool OVSharedMemory::Close() {
  if (view_ != nullptr) {
    UnmapViewOfFile(view_);
    view_ = nullptr;
  }
  createdHere_ = false;
  if (!mapping_) return false;
  return mapping_.Close();
}

bool DetectWow64() {
  OVSystemApi api;
  return api.IsWow64();
}

bool IsWow64() {
  int known = g_isWow64.load(std::memory_order_acquire);
  if (known < 0) {
    known = DetectWow64() ? 1 : 0;
    g_isWow64.store(known, std::memory_order_release);
  }
  return known != 0;
}
