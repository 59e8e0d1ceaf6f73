#pragma once
// CPostString: the sending side of the one-way channel through which the installer
// hands texts (command lines) to the running player. The channel is a named block of
// shared memory holding a ring of bytes, guarded by a named mutex; after a record is
// written the sender posts a window message whose parameters (two tags) let the
// receiver match it with its record. The player owns the receiving side: it creates the
// block, marks it ready and advances the read index past each record it takes.
//
// Block layout (16396 bytes): "OVPS" (4 ASCII bytes, written by the owner), the read
// index (int32, the receiver's), the write index (int32, the sender's), a ring of 16384
// bytes. Free space is (read - write - 1) mod 16384. A record: kind (1 byte: 0 the text
// follows, 1 the path of a file holding the text follows), 3 unused bytes, the message
// (uint32), the wParam tag (uint32), the lParam tag (uint32), the byte count n of what
// follows (uint32: 2 x characters + 2), then n bytes of UTF-16LE with its NUL. Every
// field is little-endian and wraps at the ring's end.
//
// Texts over 128 characters, and texts whose record does not fit the free space, go
// through a new "PostMessage*.pmd" temporary file (UTF-8, no mark) whose path is sent
// with kind 1; the receiver reads and removes it.
//
// The block is outside input: one whose read or write index lies outside the ring is
// treated as not ready, so that nothing is ever written outside the ring. A block of the
// channel's name made by another user is refused.
//
// Threading: one object per hand-over, on one thread; the mutex serialises the ring
// between processes.

#include <windows.h>

#include <cstdint>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "system/process/OVSharedMemory.h"

// A named mutex taken for a while.
class CNamedMutexLock {
 public:
  CNamedMutexLock() = default;
  ~CNamedMutexLock() { Unlock(); }
  CNamedMutexLock(const CNamedMutexLock&) = delete;
  CNamedMutexLock& operator=(const CNamedMutexLock&) = delete;

  // Creates (or opens) the mutex, retrying every 20 ms, and waits for it; timeoutMs -1
  // waits without end, otherwise both together last at most timeoutMs (the wait at
  // least 10 ms). With other, the wait also ends when other is signalled, which counts
  // as failure. False (nothing held) on failure.
  bool Lock(const OVString& name, int timeoutMs, HANDLE other = nullptr);
  void Unlock();
  bool IsLocked() const { return mutex_.IsValid(); }

 private:
  OVKernelHandle mutex_;
};

class CPostString {
 public:
  static constexpr int kRingSize = 16384;
  static constexpr int kHeaderSize = 12;
  static constexpr int kMemorySize = kHeaderSize + kRingSize;
  static constexpr int kRecordHeaderSize = 20;
  // Longer texts always go through a file.
  static constexpr int kDirectTextLimit = 128;

  // Opens (or creates) the block named channelName; the owner marks it ready with both
  // indexes 0.
  CPostString(const OVString& channelName, bool owner);
  ~CPostString();
  CPostString(const CPostString&) = delete;
  CPostString& operator=(const CPostString&) = delete;

  // Writes text's record and then posts message to window with the record's tags.
  // False (nothing posted) without a window, when the receiver has not made the block
  // ready, or when not even a file's path fits; otherwise PostMessageW's result.
  bool Post(HWND window, UINT message, const OVString& text);

  // The wParam tag: the sending thread's id (low byte) in bits 16-23, the process id
  // (low byte) in bits 0-7.
  static uint32_t MakeWParamTag(DWORD threadId, DWORD processId);
  // The block's view, null when it could not be made (tests look into it).
  uint8_t* GetView() const { return static_cast<uint8_t*>(memory_.GetView()); }

 private:
  // Under the lock: the block exists, is marked and its indexes lie inside the ring.
  bool IsReady() const;
  int FreeSpace() const;
  void Append(const uint8_t* bytes, int count);
  void AppendRecord(uint8_t kind, UINT message, uint32_t wParamTag, uint32_t lParamTag, const OVString& text);

  OVString lockName_;
  CNamedMutexLock lock_;
  OVSharedMemory memory_;
  bool owner_;
};

// The hand-over of a command line to the player: started with it when it does not run,
// otherwise sent over the channel "<installation name> File Command IPC" with message
// 34768. Hand-overs of several processes queue on the mutex "Orvane File Command Lock".
class CKTCommandLine {
 public:
  static constexpr UINT kCommandMessage = WM_APP + 2000;

  // True when the command lock was obtained (whatever became of the text); false
  // without the settings service or when the lock stayed taken for 10 seconds.
  static bool Execute(const OVString& commandLine);
  // The channel's name for an installation name.
  static OVString GetChannelName(const OVString& installationName);
};
