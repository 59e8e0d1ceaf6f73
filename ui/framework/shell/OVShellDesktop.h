#pragma once
// OVShellDesktop: the shell's desktop folder and the shell allocator, which every item
// id list is allocated and freed with. One process-wide instance is made on first use
// (GetShellDesktop) and released at process exit; local instances release both
// interfaces when they go.
//
// Threading: the process-wide instance is created under the static creation lock; the
// interfaces are used by the thread that initialised COM for them.

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

class OVShellDesktop {
 public:
  // SHGetDesktopFolder and SHGetMalloc; either may be null on failure.
  OVShellDesktop();
  ~OVShellDesktop();
  OVShellDesktop(const OVShellDesktop&) = delete;
  OVShellDesktop& operator=(const OVShellDesktop&) = delete;

  IShellFolder* GetFolder() const { return folder_; }
  IMalloc* GetMalloc() const { return malloc_; }

 private:
  IShellFolder* folder_ = nullptr;
  IMalloc* malloc_ = nullptr;
};

// The process-wide desktop, made on first use.
OVShellDesktop* GetShellDesktop();
