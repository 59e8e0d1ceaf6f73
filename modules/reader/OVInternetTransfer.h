#pragma once
// One HTTP or HTTPS request over WinINet, run on a thread of its own: the thread sends
// the request, follows redirects, records the response head and then reads the body
// ahead into a bounded queue that the reader's Read takes from.
//
// Why a thread: WinINet's synchronous read cannot be interrupted (closing its handle
// from another thread does not end a blocked read), so the reader never blocks inside
// WinINet itself. Abort wakes every waiter at once; the thread notices the abort when
// its current WinINet call returns (at the latest after the receive time-out), closes
// its handles itself (a handle closed under a running call could be reused by another
// request) and ends. It holds a reference to the module so that unloading the module
// never pulls the code from under it.
//
// Limits: at most kMaxRedirects redirects; at most kMaxQueuedBytes read ahead; header
// texts as WinINet delivers them.
//
// Threading: Start, WaitForHead, Read and the response accessors are for the reader's
// thread; Abort and IsRunning for any thread. A lock guards state_, blocks_, freeBlocks_,
// queuedBytes_ and errorText_; the response head is written once before head_ is set
// and only read afterwards.

#include <windows.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/OVCriticalSection.h"

namespace ovreader {

struct TransferRequest {
  std::wstring url;
  std::wstring method;  // "GET" when empty
  std::wstring headers;  // "\r\n"-separated lines
  std::vector<uint8_t> body;
  std::wstring userAgent;
  bool useCache = false;
  bool succeedOnError = false;
  bool acceptUnknownAuthority = false;
  int64_t rangeStart = 0;  // sent as "Range: bytes=N-" when above 0
  int timeoutMs = 30000;
};

struct TransferResponse {
  int statusCode = 0;
  std::wstring statusText;
  std::wstring headers;   // lines separated by "\n", the status line first
  std::wstring finalUrl;  // after redirects
  int64_t contentLength = -1;  // Content-Length as announced (for HEAD: the GET's); -1 when none
  int64_t bodyLength = -1;     // bytes the body must have to be whole; -1 when unknown
  int64_t rangeFirst = -1;     // Content-Range of a 206: first byte and whole size
  int64_t rangeTotal = -1;
};

class InternetTransfer {
 public:
  static constexpr int kMaxRedirects = 10;
  static constexpr size_t kMaxQueuedBytes = 4 << 20;

  // Starts the thread; null when it cannot be started.
  static std::shared_ptr<InternetTransfer> Start(TransferRequest request);

  // Waits until the response head arrived: true when the request opened (a success
  // status, or any status with succeedOnError). False on failure or abort.
  bool WaitForHead();
  // Valid after WaitForHead returned (whatever it returned).
  const TransferResponse& Response() const { return response_; }
  bool HasResponse() const { return hasResponse_; }

  // Fills out from the body: bytes (fewer only at the end), 0 at the end, -1 on
  // failure or abort. Blocks until data, the end, a failure or an abort.
  int Read(uint8_t* out, int bytes);

  // Waits up to ms for the threads of every transfer (also of aborted ones that still wait
  // for WinINet) to end; true when none is left. The module calls it before it unloads.
  static bool WaitForAllThreads(DWORD ms);

  // From any thread: ends every wait at once; the transfer counts as failed.
  void Abort();
  // True while the request or the body is still under way.
  bool IsRunning();
  std::wstring ErrorText();

 private:
  enum class State { Connecting, Streaming, Ended, Failed };

  explicit InternetTransfer(TransferRequest request);
  static DWORD WINAPI ThreadProcedure(void* parameter);
  void Run();
  // Sends the request and follows redirects; leaves the open request handle in *request.
  bool SendRequest(void* session, void** connection, void** request);
  void ReadBody(void* request);
  void SetTimeouts(void* handle);
  void Fail(const std::wstring& text);
  void Finish(State state);

  TransferRequest request_;
  TransferResponse response_;
  bool hasResponse_ = false;

  OVCriticalSection lock_;
  CONDITION_VARIABLE changed_;
  State state_ = State::Connecting;
  bool head_ = false;
  bool opened_ = false;  // the head arrived and opened the request (set once, with head_)
  bool aborted_ = false;
  std::deque<std::vector<uint8_t>> blocks_;
  // Emptied blocks kept for the next reads, so that a long body does not allocate per read.
  static constexpr size_t kFreeBlocksKept = 4;
  std::vector<std::vector<uint8_t>> freeBlocks_;
  size_t frontOffset_ = 0;  // bytes of blocks_.front() already taken
  size_t queuedBytes_ = 0;
  std::wstring errorText_;
};

}  // namespace ovreader
