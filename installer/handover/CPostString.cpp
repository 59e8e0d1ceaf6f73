/*
 * Hands text to another process through a ring buffer in shared memory and announces each text by
 * a window message whose two parameters repeat tags stored in the record. The owner of a channel
 * writes the mark and resets the indices; other senders are refused until both are in place. A
 * named mutex for each channel keeps writers apart. On top of this, a command line is delivered to
 * the product's window, or the product is started first, under a second lock that lets one sender
 * at a time through.
 */
#include "installer/handover/CPostString.h"

#include <cstring>

#include "core/OVEncoding.h"
#include "installer/options/CSetupProduct.h"
#include "system/diagnostics/OVStopwatch.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/programs/OVRunProgram.h"

namespace {

constexpr DWORD kMutexRetryMs = 20;
constexpr DWORD kMinimumWaitMs = 10;
constexpr char kMagic[4] = {'O', 'V', 'P', 'S'};
constexpr int kReadIndexOffset = 4;
constexpr int kWriteIndexOffset = 8;
constexpr uint8_t kKindText = 0;
constexpr uint8_t kKindFile = 1;

int32_t ReadInt32(const uint8_t* at) {
  int32_t value = 0;
  std::memcpy(&value, at, sizeof(value));
  return value;
}
void WriteInt32(uint8_t* at, int32_t value) {
  std::memcpy(at, &value, sizeof(value));
}

// Writes the lowest byte first whatever the machine's byte order: 0x0012AB34 becomes 34 AB 12 00.
void PutUint32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// ---- CNamedMutexLock ----

bool CNamedMutexLock::Lock(const OVString& name, int timeoutMs, HANDLE other) {
  // A lock still held by this object is released first, so calls do not nest.
  Unlock();
  const DWORD start = GetTickCount();
  // Unsigned subtraction gives the right span even when the tick count wraps round to zero in
  // between.
  auto elapsed = [start] { return GetTickCount() - start; };
  for (;;) {
    // Opens the mutex if it exists already. A failure is tried again until the timeout is used up,
    // and without end for a negative timeout.
    mutex_.Reset(CreateMutexW(nullptr, FALSE, name));
    if (mutex_.IsValid()) break;
    if (timeoutMs >= 0 && elapsed() >= static_cast<DWORD>(timeoutMs)) return false;
    Sleep(kMutexRetryMs);
  }
  DWORD waitMs = INFINITE;
  if (timeoutMs >= 0) {
    const DWORD used = elapsed();
    waitMs = used < static_cast<DWORD>(timeoutMs) ? static_cast<DWORD>(timeoutMs) - used : 0;
    // The wait never drops below 10 ms: with a timeout of 100 and 95 already used, 5 would remain
    // and is raised to 10.
    if (waitMs < kMinimumWaitMs) waitMs = kMinimumWaitMs;
  }
  HANDLE handles[2] = {mutex_.Get(), other};
  // If the other handle is signalled first, the result is WAIT_OBJECT_0 + 1 and the lock counts as
  // not taken; if both are signalled, the mutex wins by its lower index.
  const DWORD result = WaitForMultipleObjects(other != nullptr ? 2 : 1, handles, FALSE, waitMs);
  // A mutex left by a process that ended is ours all the same.
  if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0) return true;
  mutex_.Close();
  return false;
}

void CNamedMutexLock::Unlock() {
  if (!mutex_.IsValid()) return;
  ReleaseMutex(mutex_.Get());
  mutex_.Close();
}

// ---- CPostString ----

CPostString::CPostString(const OVString& channelName, bool owner)
    : lockName_(OVString(L"Post String Lock - ") + channelName), owner_(owner) {
  if (!memory_.Create(channelName, kMemorySize, OVSharedMemory::kCurrentUserOnly)) return;
  if (owner_) {
    // The reset happens under the lock, so that no sender appends while mark and indices are half
    // written.
    lock_.Lock(lockName_, -1);
    uint8_t* view = GetView();
    std::memcpy(view, kMagic, sizeof(kMagic));
    WriteInt32(view + kReadIndexOffset, 0);
    WriteInt32(view + kWriteIndexOffset, 0);
    lock_.Unlock();
  }
}

CPostString::~CPostString() = default;

// Thread 0x1234 and process 0xABCD give 0x003400CD.
uint32_t CPostString::MakeWParamTag(DWORD threadId, DWORD processId) {
  return ((threadId & 0xFF) << 16) | (processId & 0xFF);
}

bool CPostString::IsReady() const {
  const uint8_t* view = GetView();
  if (view == nullptr || std::memcmp(view, kMagic, sizeof(kMagic)) != 0) return false;
  const int32_t read = ReadInt32(view + kReadIndexOffset);
  const int32_t write = ReadInt32(view + kWriteIndexOffset);
  // Both indices are used directly as positions in the ring, so a value outside it must not get
  // past this check.
  return read >= 0 && read < kRingSize && write >= 0 && write < kRingSize;
}

int CPostString::FreeSpace() const {
  const uint8_t* view = GetView();
  const int32_t read = ReadInt32(view + kReadIndexOffset);
  const int32_t write = ReadInt32(view + kWriteIndexOffset);
  // One byte always stays free, so that equal indices can only mean empty. With read 10 and write
  // 4 there are 5 free bytes. Adding the ring size corrects the negative remainder when write is
  // at or beyond read.
  return ((read - write - 1) % kRingSize + kRingSize) % kRingSize;
}

// Does not check for room: the caller compares with FreeSpace first, or unread bytes would be
// overwritten.
void CPostString::Append(const uint8_t* bytes, int count) {
  uint8_t* view = GetView();
  uint8_t* ring = view + kHeaderSize;
  int32_t write = ReadInt32(view + kWriteIndexOffset);
  for (int i = 0; i < count; ++i) {
    ring[write] = bytes[i];
    write = (write + 1) % kRingSize;
  }
  WriteInt32(view + kWriteIndexOffset, write);
}

void CPostString::AppendRecord(uint8_t kind, UINT message, uint32_t wParamTag, uint32_t lParamTag,
                               const OVString& text) {
  const int characters = text.GetLength();
  // Counts the closing null as well: "abc" takes 3 * 2 + 2 = 8 bytes.
  const uint32_t byteCount = static_cast<uint32_t>(characters) * 2 + 2;
  uint8_t header[kRecordHeaderSize] = {};
  header[0] = kind;
  PutUint32(header + 4, message);
  PutUint32(header + 8, wParamTag);
  PutUint32(header + 12, lParamTag);
  PutUint32(header + 16, byteCount);
  Append(header, kRecordHeaderSize);
  const wchar_t* units = text.GetText();
  for (int i = 0; i <= characters; ++i) {
    const wchar_t unit = i < characters ? units[i] : L'\0';
    const uint8_t bytes[2] = {static_cast<uint8_t>(unit & 0xFF), static_cast<uint8_t>((unit >> 8) & 0xFF)};
    Append(bytes, 2);
  }
}

bool CPostString::Post(HWND window, UINT message, const OVString& text) {
  OVTraceScope scope(1, L"CPostString::Post");
  scope.LogW(L"Sending <%s>, type %d to %x", text, static_cast<int>(message),
             static_cast<int>(reinterpret_cast<uintptr_t>(window)));
  if (window == nullptr || GetView() == nullptr) return false;
  lock_.Lock(lockName_, -1);
  if (!owner_ && !IsReady()) {
    lock_.Unlock();
    return false;
  }
  const uint32_t wParamTag = MakeWParamTag(GetCurrentThreadId(), GetCurrentProcessId());
  const uint32_t lParamTag = GetTickCount() ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this));
  const auto recordSize = [](const OVString& body) { return body.GetLength() * 2 + 2 + kRecordHeaderSize; };
  if (text.GetLength() <= kDirectTextLimit && recordSize(text) <= FreeSpace()) {
    AppendRecord(kKindText, message, wParamTag, lParamTag, text);
  } else {
    scope.Log("Using file to send string");
    const OVString file = MakeTempFilename(OVString(L"PostMessage"), OVString(L"pmd"), false, true, OVString());
    // The record now holds only the file's path. Its room is tested first, so the text is not
    // saved when the path would not fit.
    if (recordSize(file) > FreeSpace() || !text.SaveToFile(file, kEncodingUtf8)) {
      lock_.Unlock();
      return false;
    }
    AppendRecord(kKindFile, message, wParamTag, lParamTag, file);
  }
  lock_.Unlock();
  scope.LogW(L"Actual message, type %d, WParam %x, LParam %x, Window %x", static_cast<int>(message),
             static_cast<int>(wParamTag), static_cast<int>(lParamTag),
             static_cast<int>(reinterpret_cast<uintptr_t>(window)));
  return PostMessageW(window, message, static_cast<WPARAM>(wParamTag), static_cast<LPARAM>(lParamTag)) != FALSE;
}

// ---- CKTCommandLine ----

namespace {

constexpr DWORD kCommandLockTimeoutMs = 10000;
constexpr double kStartWaitMs = 5000;
constexpr DWORD kStartPollMs = 20;
constexpr double kPostTimeoutMs = 10000;
constexpr DWORD kPostRetryMs = 100;
// Longer command lines are posted to a player started without them.
constexpr int kMaxStartCommandLine = 1024;

}  // namespace

OVString CKTCommandLine::GetChannelName(const OVString& installationName) {
  return installationName + L" File Command IPC";
}

bool CKTCommandLine::Execute(const OVString& commandLine) {
  OVTraceScope scope(1, L"CKTCommandLine::Execute");
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return false;
  scope.Log("Waiting on lock");
  CNamedMutexLock commandLock;
  if (!commandLock.Lock(OVString(L"Orvane File Command Lock"), kCommandLockTimeoutMs)) return false;
  scope.Log("Have lock");

  OVString text = commandLine;
  HWND window = settings->FindProductWindow();
  bool post = true;
  if (window == nullptr) {
    scope.Log("Vireo not running");
    // Cuts the six characters of "/Play " and puts the other switch in front: "/Play a.mp3"
    // becomes "/PlayReplace a.mp3".
    if (text.BeginsWith(L"/Play ", true)) text = OVString(L"/PlayReplace ") + text.MidToEnd(6);
    // Only from a program folder known as a full path: below an empty or relative one
    // the name would be looked for in the current folder and along the search path.
    const OVString program = GetProgramInFolder(GetProgramFolder(), ovsetup::GetProgramFileName());
    if (program.IsEmpty()) {
      post = false;
    } else if (text.GetLength() < kMaxStartCommandLine && text.FindNoCase(L"TREEPATH=") < 0) {
      // The new process gets the text as its own command line, so nothing is left to post.
      RunProgram(program, text, true, false, false, nullptr, NORMAL_PRIORITY_CLASS, true, 0, nullptr, OVString());
      post = false;
    } else {
      RunProgram(program, OVString(), true, false, false, nullptr, NORMAL_PRIORITY_CLASS, true, 0, nullptr, OVString());
    }
    OVStopwatch waited;
    // Also waits when the text went along at the start: the command lock stays held until the
    // window appears or 5 seconds pass, so the next sender can find it.
    while (!program.IsEmpty() && (window = settings->FindProductWindow()) == nullptr &&
           waited.GetElapsedMs(false) < kStartWaitMs) {
      Sleep(kStartPollMs);
    }
  }

  if (post) {
    const OVString channel = GetChannelName(ovsetup::GetInstallationName());
    scope.LogW(L"Posting: %s", text);
    scope.LogW(L"IPC Name: %s", channel);
    CPostString sender(channel, false);
    OVStopwatch trying;
    // Tried again for up to 10 seconds, as a player just started may not have its window or
    // channel ready. The window is looked up anew each time; a null one just makes Post fail.
    while (!sender.Post(window, kCommandMessage, text)) {
      if (trying.GetElapsedMs(false) >= kPostTimeoutMs) {
        scope.Log("Timeout");
        break;
      }
      Sleep(kPostRetryMs);
      window = FindQZFrameWindow(false, true);
    }
  }
  commandLock.Unlock();
  return true;
}
