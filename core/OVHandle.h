#pragma once
// Owners of Win32 handles. OVOwnedHandle<Traits> closes the handle it holds when it is
// reset, given a new handle, moved over or destroyed; OVBorrowedHandle<Traits> names a
// handle that someone else closes (one passed in by a caller, a predefined registry root,
// a stock GDI object). Keeping them apart in the type means a borrowed handle can never
// be closed by mistake, and an owned one never leaks past its owner.
//
// The traits say what the handle is, which value means "none" and how it is closed:
//   struct Traits {
//     using Handle = ...;
//     static Handle Invalid() noexcept;   // the value meaning "no handle"
//     static bool Close(Handle) noexcept; // called once per valid handle
//   };
// Traits for kernel objects, files, find handles, registry keys, GDI objects, memory
// device contexts, global memory blocks and icons follow the template; the aliases
// below them are the names to use.
//
// Threading: an owner is used by one thread at a time; the handle itself may be used from
// whichever threads its own rules allow.

#include <windows.h>

template <typename Traits>
class OVBorrowedHandle;

template <typename Traits>
class OVOwnedHandle {
 public:
  using Handle = typename Traits::Handle;
  using Borrowed = OVBorrowedHandle<Traits>;

  OVOwnedHandle() noexcept = default;
  explicit OVOwnedHandle(Handle handle) noexcept : handle_(handle) {}
  ~OVOwnedHandle() { Close(); }
  OVOwnedHandle(const OVOwnedHandle&) = delete;
  OVOwnedHandle& operator=(const OVOwnedHandle&) = delete;
  OVOwnedHandle(OVOwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OVOwnedHandle& operator=(OVOwnedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }

  Handle Get() const noexcept { return handle_; }
  bool IsValid() const noexcept { return handle_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return IsValid(); }
  Borrowed Borrow() const noexcept { return Borrowed(handle_); }

  // Closes the handle held and holds handle instead; giving it the handle it already
  // holds changes nothing (closing first would leave it holding a closed handle).
  void Reset(Handle handle = Traits::Invalid()) noexcept {
    if (handle == handle_) return;
    Close();
    handle_ = handle;
  }
  // Gives the handle up without closing it; the owner is left empty.
  Handle Release() noexcept {
    Handle handle = handle_;
    handle_ = Traits::Invalid();
    return handle;
  }
  // Closes now. True when there was nothing to close or the close succeeded (a file's
  // close can be the first report of a failed write).
  bool Close() noexcept {
    Handle handle = Release();
    return handle == Traits::Invalid() || Traits::Close(handle);
  }
  // For functions that return a new handle through a pointer (RegOpenKeyExW): closes
  // the handle held and gives the address of the empty field.
  Handle* Receive() noexcept {
    Close();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

template <typename Traits>
class OVBorrowedHandle {
 public:
  using Handle = typename Traits::Handle;

  OVBorrowedHandle() noexcept = default;
  OVBorrowedHandle(Handle handle) noexcept : handle_(handle) {}  // NOLINT: implicit by design
  OVBorrowedHandle(const OVOwnedHandle<Traits>& owner) noexcept  // NOLINT: implicit by design
      : handle_(owner.Get()) {}

  Handle Get() const noexcept { return handle_; }
  bool IsValid() const noexcept { return handle_ != Traits::Invalid(); }
  explicit operator bool() const noexcept { return IsValid(); }

 private:
  Handle handle_ = Traits::Invalid();
};

// Kernel objects whose creation reports failure as null: events, mutexes, threads,
// processes, file mappings, waitable timers.
struct OVKernelHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return CloseHandle(handle) != FALSE; }
};

// Handles whose creation reports failure as INVALID_HANDLE_VALUE: files, pipes and
// devices from CreateFileW, tool-help snapshots.
struct OVFileHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle handle) noexcept { return CloseHandle(handle) != FALSE; }
};

// Folder searches from FindFirstFileW / FindFirstFileExW.
struct OVFindHandleTraits {
  using Handle = HANDLE;
  static Handle Invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle handle) noexcept { return FindClose(handle) != FALSE; }
};

// Registry keys from RegOpenKeyExW / RegCreateKeyExW. The predefined roots
// (HKEY_CURRENT_USER, ...) are borrowed, never owned.
struct OVRegKeyTraits {
  using Handle = HKEY;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return RegCloseKey(handle) == ERROR_SUCCESS; }
};

// GDI objects made by the program (fonts, brushes, pens, bitmaps, regions); the user
// links gdi32. A stock object is borrowed. An object must be selected out of every
// device context before its owner closes it, or DeleteObject fails and it leaks.
template <typename T>
struct OVGdiObjectTraits {
  using Handle = T;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return DeleteObject(handle) != FALSE; }
};

// Memory device contexts from CreateCompatibleDC. Whatever was selected into one (a
// bitmap, a font) is selected back out before its owner closes it.
struct OVMemoryDCTraits {
  using Handle = HDC;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return DeleteDC(handle) != FALSE; }
};

// Global memory blocks from GlobalAlloc (clipboard data, drop lists). A block handed
// to the clipboard belongs to the clipboard: Release it from its owner on success.
struct OVGlobalMemoryTraits {
  using Handle = HGLOBAL;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return GlobalFree(handle) == nullptr; }
};

// Icons and cursors made by the program (CreateIconIndirect, LoadImageW, CopyIcon); the
// user links user32. A shared icon (LoadIconW of a resource, LR_SHARED) is borrowed.
struct OVIconTraits {
  using Handle = HICON;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return DestroyIcon(handle) != FALSE; }
};

using OVKernelHandle = OVOwnedHandle<OVKernelHandleTraits>;
using OVGlobalMemory = OVOwnedHandle<OVGlobalMemoryTraits>;
using OVFileHandle = OVOwnedHandle<OVFileHandleTraits>;
using OVFindHandle = OVOwnedHandle<OVFindHandleTraits>;
using OVRegKeyHandle = OVOwnedHandle<OVRegKeyTraits>;
template <typename T>
using OVGdiObjectHandle = OVOwnedHandle<OVGdiObjectTraits<T>>;
using OVMemoryDC = OVOwnedHandle<OVMemoryDCTraits>;
using OVIconHandle = OVOwnedHandle<OVIconTraits>;

using OVBorrowedKernelHandle = OVBorrowedHandle<OVKernelHandleTraits>;
using OVBorrowedGlobalMemory = OVBorrowedHandle<OVGlobalMemoryTraits>;
using OVBorrowedFileHandle = OVBorrowedHandle<OVFileHandleTraits>;
using OVBorrowedRegKey = OVBorrowedHandle<OVRegKeyTraits>;
template <typename T>
using OVBorrowedGdiObject = OVBorrowedHandle<OVGdiObjectTraits<T>>;
