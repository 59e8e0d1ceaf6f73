#pragma once
// OVSharedMemory: a named block of memory backed by the paging file that several
// processes (or several modules of one process) open by name. The process-information
// record keeps its data in one.
//
// IsWow64 answers, once per process, whether the program runs as a 32-bit process on
// 64-bit Windows; the shell-integration code asks it before writing registry views.
//
// Threading: a block object belongs to one thread; the memory it maps is shared and
// its users agree on their own locking. IsWow64 may be called from any thread.

#include <windows.h>

#include "core/OVHandle.h"

class OVSharedMemory {
 public:
  // Who may open a block created by Create.
  enum Access {
    kDefaultAccess,    // the default security of the creating process
    kCurrentUserOnly,  // only the current user; a block of that name made by anyone
                       // else is refused
  };

  OVSharedMemory() = default;
  virtual ~OVSharedMemory() { Close(); }
  OVSharedMemory(const OVSharedMemory&) = delete;
  OVSharedMemory& operator=(const OVSharedMemory&) = delete;

  // Closes any open block, then creates (or opens, when it exists) a read/write
  // mapping of the paging file of size bytes under name and maps a view of size
  // bytes. False (and closed) for a size below 1, a null or empty name, a mapping that
  // cannot be made or mapped (an existing one smaller than size among them), and with
  // kCurrentUserOnly for an existing mapping whose owner is not the current user.
  bool Create(const wchar_t* name, int size, Access access = kDefaultAccess);
  // Unmaps the view and closes the mapping, each when present; the result of closing
  // the handle (false when there was none).
  bool Close();

  // The mapped view, null when closed.
  void* GetView() const { return view_; }
  HANDLE GetHandle() const { return mapping_.Get(); }
  // True when the last Create made the mapping rather than opening an existing one.
  bool WasCreatedHere() const { return createdHere_; }

 private:
  OVKernelHandle mapping_;
  void* view_ = nullptr;
  bool createdHere_ = false;
};

// Whether this process is a 32-bit process on 64-bit Windows; the system is asked on
// the first call only and the answer kept for the process.
bool IsWow64();
// Asks the system (IsWow64Process, looked up at run time); false when it lacks the
// function.
bool DetectWow64();
