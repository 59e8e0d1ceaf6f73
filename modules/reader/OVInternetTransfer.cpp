/*
 * Runs one http or https request on its own thread and hands the body to a reading thread through
 * a bounded queue of blocks. Start creates the thread; Run opens the session, SendRequest follows
 * redirects until a final answer is accepted or refused, and ReadBody fills the queue that Read
 * empties. State, queue and error text are shared under one lock, with one condition variable for
 * every change. The response is filled in before the head is announced, so callers wait for the
 * head first. Abort sets a flag that both sides check and does not wait for the thread.
 */
#include "modules/reader/OVInternetTransfer.h"

#include <wininet.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <utility>

#include "core/OVBoundary.h"
#include "core/OVHandle.h"
#include "modules/reader/OVReaderRequest.h"

namespace ovreader {
namespace {

// WinINet reports a failed open with a null handle, so null is the empty value here and not
// INVALID_HANDLE_VALUE.
struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return InternetCloseHandle(handle) != FALSE; }
};
using InternetHandle = OVOwnedHandle<InternetHandleTraits>;

constexpr wchar_t kDefaultUserAgent[] = L"Orvane Internet Reader/2.0";
// Bytes asked of WinINet at a time, at most.
constexpr DWORD kBlockSize = 256 * 1024;
// A source counts as fast while a read of at least kFastPieceBytes arrives at 20 MB/s or
// more (a block then fills within about 13 ms).
constexpr DWORD kFastPieceBytes = 4096;
constexpr int64_t kFastBytesPerMicrosecond = 20;

int64_t MicrosecondsNow() {
  static const int64_t frequency = [] {
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    // The fallback of 1 keeps the divisions below from dividing by zero.
    return value.QuadPart > 0 ? value.QuadPart : 1;
  }();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Whole seconds and the remainder are converted separately, because multiplying the full counter
  // by 1000000 could overflow. At a frequency of 10000000, a counter of 25000000 gives 2000000 +
  // 500000 microseconds.
  return counter.QuadPart / frequency * 1000000 + counter.QuadPart % frequency * 1000000 / frequency;
}

// Transfer threads still running, aborted ones included.
LONG g_runningThreads = 0;

// Passed to the new thread on the heap. The shared_ptr keeps the transfer alive while it runs,
// even when its reader has already let it go, and module is the reference that keeps this code
// loaded.
struct ThreadStart {
  std::shared_ptr<InternetTransfer> transfer;
  HMODULE module;
};

bool IsRedirect(int status) {
  // Other 3xx codes, such as 304, are not followed and go through the normal status check.
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A decimal number at the start of text; -1 when there is none.
int64_t ParseDecimal(const std::wstring& text, size_t* end = nullptr) {
  size_t at = 0;
  int64_t value = 0;
  while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
    // Stops before the next digit could overflow, so an absurdly long number reads as -1, the same
    // as no number. In that case end is not written.
    if (value > (INT64_MAX - 9) / 10) return -1;
    value = value * 10 + (text[at] - L'0');
    ++at;
  }
  if (end != nullptr) *end = at;
  return at == 0 ? -1 : value;
}

std::wstring QueryText(HINTERNET request, DWORD what) {
  DWORD size = 0;
  // The first call has no buffer and is expected to fail with the needed size in bytes. Any other
  // outcome, such as a header that is not there, gives an empty string.
  HttpQueryInfoW(request, what, nullptr, &size, nullptr);
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) return std::wstring();
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(request, what, text.data(), &size, nullptr)) return std::wstring();
  // On success the size is in bytes and leaves out the terminator, so this cuts off the spare
  // characters.
  text.resize(size / sizeof(wchar_t));
  return text;
}

// Turns "A\r\nB\r\n\r\n" into "A\nB": carriage returns go, and so do the empty lines that end a
// header block.
std::wstring WithLineFeeds(const std::wstring& crlfText) {
  std::wstring text;
  text.reserve(crlfText.size());
  for (wchar_t c : crlfText) {
    if (c != L'\r') text += c;
  }
  while (!text.empty() && text.back() == L'\n') text.pop_back();
  return text;
}

// Why a WinINet call failed, in words for a log or a message.
std::wstring DescribeError(DWORD code) {
  switch (code) {
    case ERROR_INTERNET_INVALID_CA:
      return L"The server's certificate was issued by an authority that is not trusted";
    case ERROR_INTERNET_SEC_CERT_REV_FAILED:
      return L"The server's certificate could not be verified: its authority is not trusted or its "
             L"revocation could not be checked";
    case ERROR_INTERNET_SEC_CERT_CN_INVALID:
      return L"The server's certificate was issued for another name";
    case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
      return L"The server's certificate has expired or is not yet valid";
    case ERROR_INTERNET_SEC_INVALID_CERT:
    case ERROR_INTERNET_SEC_CERT_ERRORS:
      return L"The server's certificate is not valid";
    case ERROR_INTERNET_TIMEOUT:
      return L"The server did not answer in time";
    case ERROR_INTERNET_CANNOT_CONNECT:
      return L"The server cannot be reached";
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
      return L"The server's name cannot be resolved";
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_INTERNET_CONNECTION_ABORTED:
      return L"The connection was closed before the transfer ended";
    default:
      break;
  }
  wchar_t text[512] = {};
  // The texts for WinINet's own codes are in the message table of wininet.dll; the system table
  // serves the other codes. Inserts are ignored because no arguments are passed for them.
  HMODULE wininet = GetModuleHandleW(L"wininet.dll");
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                wininet, code, 0, text, 512, nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L'.')) --length;
  return length > 0 ? std::wstring(text, length) : L"The transfer failed";
}

// Callers fetch GetLastError into a variable first, since building the description makes further
// system calls that can change it.
std::wstring Failure(const std::wstring& what, DWORD code) {
  return what + L" (error " + std::to_wstring(code) + L")";
}

struct UrlParts {
  INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
  std::wstring host;
  INTERNET_PORT port = 0;
  std::wstring user;
  std::wstring password;
  std::wstring pathAndQuery;
};

// Splits url into its parts and returns false for anything without a host or with a scheme other
// than http and https. SendRequest relies on that to recognise a redirect it must not follow.
bool CrackUrl(const std::wstring& url, UrlParts* parts) {
  URL_COMPONENTSW components{};
  components.dwStructSize = sizeof(components);
  // A non-zero length with a null pointer asks WinINet to point into url instead of copying. The
  // parts are therefore not terminated and have to be copied with their lengths.
  components.dwHostNameLength = 1;
  components.dwUserNameLength = 1;
  components.dwPasswordLength = 1;
  components.dwUrlPathLength = 1;
  components.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &components)) return false;
  parts->scheme = components.nScheme;
  parts->host.assign(components.lpszHostName, components.dwHostNameLength);
  parts->port = components.nPort;
  if (components.lpszUserName != nullptr) parts->user.assign(components.lpszUserName, components.dwUserNameLength);
  if (components.lpszPassword != nullptr) parts->password.assign(components.lpszPassword, components.dwPasswordLength);
  if (components.lpszUrlPath != nullptr) parts->pathAndQuery.assign(components.lpszUrlPath, components.dwUrlPathLength);
  if (components.lpszExtraInfo != nullptr) {
    parts->pathAndQuery.append(components.lpszExtraInfo, components.dwExtraInfoLength);
  }
  // The fragment never goes to the server.
  const size_t hash = parts->pathAndQuery.find(L'#');
  // "/a?b=1#c" becomes "/a?b=1".
  if (hash != std::wstring::npos) parts->pathAndQuery.resize(hash);
  if (parts->pathAndQuery.empty()) parts->pathAndQuery = L"/";
  return !parts->host.empty() && (parts->scheme == INTERNET_SCHEME_HTTP || parts->scheme == INTERNET_SCHEME_HTTPS);
}

std::wstring CombineUrl(const std::wstring& base, const std::wstring& relative) {
  DWORD size = 0;
  // This call only measures: it fails for lack of a buffer and leaves the needed size. If the size
  // stays 0, the addresses cannot be combined.
  InternetCombineUrlW(base.c_str(), relative.c_str(), nullptr, &size, ICU_NO_ENCODE);
  if (size == 0) return std::wstring();
  std::wstring combined(size + 1, L'\0');
  size = static_cast<DWORD>(combined.size());
  if (!InternetCombineUrlW(base.c_str(), relative.c_str(), combined.data(), &size, ICU_NO_ENCODE)) return std::wstring();
  combined.resize(size);
  return combined;
}

// A method is one token of letters: anything else could rewrite the request line.
bool IsValidMethod(const std::wstring& method) {
  // SendRequest converts the method to upper case before this check, so "get" passes, while a
  // space or line break inside the text is refused.
  if (method.empty() || method.size() > 16) return false;
  for (wchar_t c : method) {
    if (c < L'A' || c > L'Z') return false;
  }
  return true;
}

}  // namespace

InternetTransfer::InternetTransfer(TransferRequest request) : request_(std::move(request)) {
  InitializeConditionVariable(&changed_);
}

std::shared_ptr<InternetTransfer> InternetTransfer::Start(TransferRequest request) {
  std::shared_ptr<InternetTransfer> transfer(new InternetTransfer(std::move(request)));
  // The module reference is taken before the thread exists, so the library cannot be unloaded
  // between the start of the thread and its first instruction.
  auto* start = new ThreadStart{transfer, AddModuleReference()};
  // Counted before CreateThread, so WaitForAllThreads cannot see zero while a thread is about to
  // run.
  InterlockedIncrement(&g_runningThreads);
  HANDLE thread = CreateThread(nullptr, 0, &InternetTransfer::ThreadProcedure, start, 0, nullptr);
  // No thread will release these, so the count, the module reference and the start block are given
  // back here.
  if (thread == nullptr) {
    InterlockedDecrement(&g_runningThreads);
    if (start->module != nullptr) FreeLibrary(start->module);
    delete start;
    return nullptr;
  }
  // Closing the handle does not stop the thread. Its end is tracked through g_runningThreads.
  CloseHandle(thread);
  return transfer;
}

DWORD WINAPI InternetTransfer::ThreadProcedure(void* parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  // Copied out because start is deleted inside the boundary call, before the module reference is
  // released.
  HMODULE module = start->module;
  ovcore::RunAtBoundary("OVReader transfer", [&] {
    start->transfer->Run();
    delete start;
  });
  InterlockedDecrement(&g_runningThreads);
  // Frees the module and ends the thread in one system call. After a plain FreeLibrary the thread
  // might return into code that is no longer mapped.
  if (module != nullptr) FreeLibraryAndExitThread(module, 0);
  return 0;
}

void InternetTransfer::Fail(const std::wstring& text) {
  OVLock lock(lock_);
  // The first error is kept, so the cancel text set by Abort is not replaced by a failure that
  // follows from it.
  if (errorText_.empty()) errorText_ = text;
  state_ = State::Failed;
  // Set on failure too, otherwise WaitForHead would sleep on. opened_ is left alone, and that is
  // how WaitForHead tells success from failure.
  head_ = true;
  WakeAllConditionVariable(&changed_);
}

void InternetTransfer::Finish(State state) {
  OVLock lock(lock_);
  state_ = state;
  head_ = true;
  WakeAllConditionVariable(&changed_);
}

// Each handle gets the time-outs: some WinINet builds take them only from the connection
// or request handle, not from the session they were made from.
void InternetTransfer::SetTimeouts(void* handle) {
  // Zero or a negative time-out falls back to 30 seconds.
  DWORD timeout = static_cast<DWORD>(request_.timeoutMs > 0 ? request_.timeoutMs : 30000);
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionW(static_cast<HINTERNET>(handle), option, &timeout, sizeof(timeout));
  }
}

void InternetTransfer::Run() {
  const std::wstring agent = request_.userAgent.empty() ? kDefaultUserAgent : request_.userAgent;
  // PRECONFIG takes the proxy settings from the system configuration.
  InternetHandle session(InternetOpenW(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) {
    Fail(Failure(L"The internet functions cannot be started", GetLastError()));
    return;
  }
  SetTimeouts(session.Get());
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  const bool sent = SendRequest(session.Get(), reinterpret_cast<void**>(&connection),
                                reinterpret_cast<void**>(&request));
  // Declared after session, so the handles close in the order request, connection, session when
  // Run ends. Both are null if SendRequest failed.
  InternetHandle connectionOwner(connection);
  InternetHandle requestOwner(request);
  if (sent) ReadBody(request);
}

// Sends the request and repeats it for each redirect, with a new connection per hop. Returns true
// with both handles passed to the caller once an answer is accepted; every false return follows a
// call to Fail or an abort.
bool InternetTransfer::SendRequest(void* sessionHandle, void** connectionOut, void** requestOut) {
  HINTERNET session = static_cast<HINTERNET>(sessionHandle);
  std::wstring method = request_.method.empty() ? L"GET" : request_.method;
  for (wchar_t& c : method) c = static_cast<wchar_t>(towupper(c));
  if (!IsValidMethod(method)) {
    Fail(L"The request type \"" + request_.method + L"\" is not valid");
    return false;
  }
  std::wstring url = request_.url;
  // A pointer, so that a redirect can switch to the empty body without copying the data.
  const std::vector<uint8_t>* body = &request_.body;
  const std::vector<uint8_t> noBody;
  // Stays true once any hop was https: going from http to https and back to http is refused, while
  // http to http is allowed.
  bool secureSoFar = false;
  // The loop has no bound of its own; it ends through a return or the kMaxRedirects check below.
  for (int hop = 0;; ++hop) {
    {
      OVLock lock(lock_);
      // Abort does not interrupt a WinINet call, so the flag is looked at before each new hop.
      if (aborted_) return false;
    }
    UrlParts parts;
    if (!CrackUrl(url, &parts)) {
      Fail(L"The address " + url + L" is not an http or https address");
      return false;
    }
    const bool secure = parts.scheme == INTERNET_SCHEME_HTTPS;
    if (hop > 0 && secureSoFar && !secure) {
      Fail(L"A redirect from a secure address to the insecure " + url + L" was refused");
      return false;
    }
    secureSoFar = secureSoFar || secure;

    InternetHandle connection(InternetConnectW(session, parts.host.c_str(), parts.port,
                                               parts.user.empty() ? nullptr : parts.user.c_str(),
                                               parts.password.empty() ? nullptr : parts.password.c_str(),
                                               INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection) {
      const DWORD code = GetLastError();
      Fail(Failure(DescribeError(code), code));
      return false;
    }
    SetTimeouts(connection.Get());
    // Redirects are followed here, not by WinINet, to bound them and to refuse a step
    // down from https to http.
    // A connection let past an unknown authority is never kept: WinINet hands kept
    // connections to any later request for the same server, which would then talk to that
    // server without its certificate being checked.
    const bool unchecked = secure && request_.acceptUnknownAuthority;
    DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_CACHE_WRITE;
    if (!unchecked) flags |= INTERNET_FLAG_KEEP_CONNECTION;
    // Without these flags WinINet may answer from its cache. The response is not written to the
    // cache in either case.
    if (!request_.useCache) flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE;
    if (secure) flags |= INTERNET_FLAG_SECURE;
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    InternetHandle request(HttpOpenRequestW(connection.Get(), method.c_str(), parts.pathAndQuery.c_str(), nullptr,
                                            nullptr, acceptTypes, flags, 0));
    if (!request) {
      const DWORD code = GetLastError();
      Fail(Failure(DescribeError(code), code));
      return false;
    }
    SetTimeouts(request.Get());
    if (unchecked) {
      // An unknown authority shows either as an untrusted root or, when the server sends
      // only its own certificate, as a chain WinINet reports with the revocation error.
      DWORD security = 0;
      DWORD size = sizeof(security);
      // The present flags are read first so that the two bits are added to them. Errors in the
      // certificate's name or date still fail the request.
      InternetQueryOptionW(request.Get(), INTERNET_OPTION_SECURITY_FLAGS, &security, &size);
      security |= SECURITY_FLAG_IGNORE_UNKNOWN_CA | SECURITY_FLAG_IGNORE_REVOCATION;
      InternetSetOptionW(request.Get(), INTERNET_OPTION_SECURITY_FLAGS, &security, sizeof(security));
    }
    std::wstring headers = request_.headers;
    // A start of 500 sends "Range: bytes=500-". A start of 0 sends no Range header, and a 206
    // answer to that is refused further down.
    if (request_.rangeStart > 0) {
      if (!headers.empty()) headers += L"\r\n";
      headers += L"Range: bytes=" + std::to_wstring(request_.rangeStart) + L"-";
    }
    if (unchecked) {
      if (!headers.empty()) headers += L"\r\n";
      headers += L"Connection: close";
    }
    if (!headers.empty()) headers += L"\r\n";
    // Returns once the response headers have arrived, so the status can be queried right after it.
    if (!HttpSendRequestW(request.Get(), headers.empty() ? nullptr : headers.c_str(),
                          static_cast<DWORD>(headers.size()),
                          body->empty() ? nullptr : const_cast<uint8_t*>(body->data()),
                          static_cast<DWORD>(body->size()))) {
      const DWORD code = GetLastError();
      Fail(L"The request to " + url + L" failed: " + Failure(DescribeError(code), code));
      return false;
    }

    // Stays 0 if the query fails, and 0 is then refused like any other status outside the accepted
    // ranges.
    DWORD status = 0;
    DWORD size = sizeof(status);
    HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    const std::wstring location = QueryText(request.Get(), HTTP_QUERY_LOCATION);
    // A redirect status without a Location header is not followed; it ends below as a refused
    // answer.
    if (IsRedirect(static_cast<int>(status)) && !location.empty()) {
      // hop equals the number of redirects already followed, so exactly kMaxRedirects of them are
      // allowed.
      if (hop >= kMaxRedirects) {
        Fail(L"The request to " + request_.url + L" was redirected too often");
        return false;
      }
      // A relative Location is resolved against the address of this hop, not against the one first
      // asked for.
      const std::wstring next = CombineUrl(url, location);
      if (next.empty()) {
        Fail(L"The redirect to " + location + L" cannot be followed");
        return false;
      }
      UrlParts nextParts;
      if (!CrackUrl(next, &nextParts)) {
        // Not followed (a streaming scheme, file:, ...), but reported: the caller may
        // tell the source's type by the address it was sent to ("Location").
        response_.statusCode = static_cast<int>(status);
        response_.statusText = QueryText(request.Get(), HTTP_QUERY_STATUS_TEXT);
        response_.headers = WithLineFeeds(QueryText(request.Get(), HTTP_QUERY_RAW_HEADERS_CRLF));
        response_.finalUrl = next;
        hasResponse_ = true;
        Fail(L"The request to " + url + L" was redirected to " + next + L", which is not an http or https address");
        return false;
      }
      // 303, and 301 or 302 after a POST, continue as a GET without the body, as browsers do.
      if (status == 303 || ((status == 301 || status == 302) && method == L"POST")) {
        // 307 and 308 do not come here, so they repeat the method and the body. A PUT answered
        // with 301 also stays a PUT.
        method = L"GET";
        body = &noBody;
      }
      url = next;
      continue;
    }

    response_.statusCode = static_cast<int>(status);
    response_.statusText = QueryText(request.Get(), HTTP_QUERY_STATUS_TEXT);
    response_.headers = WithLineFeeds(QueryText(request.Get(), HTTP_QUERY_RAW_HEADERS_CRLF));
    response_.finalUrl = url;
    const bool chunked = FindHeader(response_.headers, L"Transfer-Encoding").find(L"chunked") != std::wstring::npos;
    const std::wstring length = FindHeader(response_.headers, L"Content-Length");
    // -1 stands for an unknown length. With a chunked body, Content-Length is ignored even if the
    // server sends one.
    response_.contentLength = (chunked || length.empty()) ? -1 : ParseDecimal(length);
    // The body can be empty although a length is announced: a HEAD answer with Content-Length 5000
    // has contentLength 5000 and bodyLength 0. Without this, ReadBody would report it as cut
    // short.
    response_.bodyLength = (method == L"HEAD" || status == 204 || status == 304) ? 0 : response_.contentLength;
    if (status == 206) {
      // "bytes first-last/total", the total "*" when unknown.
      const std::wstring range = FindHeader(response_.headers, L"Content-Range");
      if (range.compare(0, 6, L"bytes ") == 0) {
        size_t end = 0;
        // "bytes 100-199/1000" gives a first byte of 100 and a total of 1000. For the total "*"
        // ParseDecimal returns -1.
        response_.rangeFirst = ParseDecimal(range.substr(6), &end);
        const size_t slash = range.find(L'/');
        if (slash != std::wstring::npos) response_.rangeTotal = ParseDecimal(range.substr(slash + 1));
      }
    }
    hasResponse_ = true;

    // With succeedOnError, a 404 page is delivered like a normal body. Statuses below 200 and from
    // 300 to 399 are refused either way.
    bool opened = (status >= 200 && status < 300) || (status >= 400 && request_.succeedOnError);
    std::wstring refusal;
    // The reader takes its position from the offset it asked for, so a part that starts elsewhere
    // would give it the wrong bytes. A full 200 answer to a range request is accepted, and the
    // reader skips forward in it.
    if (status == 206 && (request_.rangeStart <= 0 || response_.rangeFirst != request_.rangeStart)) {
      opened = false;
      refusal = L"The server answered with another part of " + url + L" than was asked for";
    } else if (!opened) {
      refusal = L"The server answered " + std::to_wstring(status) +
                (response_.statusText.empty() ? std::wstring() : L" " + response_.statusText) + L" for " + url;
    }
    if (!opened) {
      Fail(refusal);
      return false;
    }
    {
      // response_ is complete by now. The state, opened_ and head_ change under one lock, so a
      // woken WaitForHead sees them together.
      OVLock lock(lock_);
      state_ = State::Streaming;
      opened_ = true;
      head_ = true;
      WakeAllConditionVariable(&changed_);
    }
    *connectionOut = connection.Release();
    *requestOut = request.Release();
    // Released from their local owners, the two handles outlive this loop and are closed by Run.
    return true;
  }
}

// Moves the body from WinINet into the queue until it ends, fails or is aborted. WinINet is called
// without the lock, so Read can empty the queue meanwhile.
void InternetTransfer::ReadBody(void* requestHandle) {
  HINTERNET request = static_cast<HINTERNET>(requestHandle);
  int64_t received = 0;
  // A read of WinINet waits until its buffer is full. While the source is slow, each read
  // asks for what has arrived (a slow or live source then flows in small pieces, and a
  // stalled one never holds back bytes that are there); once it delivers fast, whole
  // blocks are read, which costs far less per byte.
  bool fastSource = false;
  int64_t lastRead = MicrosecondsNow();
  for (;;) {
    {
      OVLock lock(lock_);
      while (queuedBytes_ >= kMaxQueuedBytes && !aborted_) SleepConditionVariableCS(&changed_, lock_.Get(), INFINITE);
      // Also reached after a wait for space in the queue. That limit is checked before the read,
      // so the queue can exceed it by up to one block.
      if (aborted_) return;
    }
    DWORD want = kBlockSize;
    if (response_.bodyLength >= 0 && response_.bodyLength - received < static_cast<int64_t>(want)) {
      // Keeps the read within the announced length: for 300000 bytes, the first block may take
      // 262144 and the next at most 37856.
      want = static_cast<DWORD>(response_.bodyLength - received);
    }
    if (!fastSource || want == 0) {
      DWORD available = 0;
      // Waits until something has arrived. A count of 0 means the end of the body, and with want
      // at 0 this also confirms the end after the last announced byte.
      if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
        const DWORD code = GetLastError();
        Fail(Failure(DescribeError(code), code));
        return;
      }
      want = std::min(available, kBlockSize);
    }
    std::vector<uint8_t> block;
    {
      OVLock lock(lock_);
      // Blocks that Read has emptied are used again, which saves an allocation for most reads of a
      // long transfer.
      if (!freeBlocks_.empty()) {
        block = std::move(freeBlocks_.back());
        freeBlocks_.pop_back();
      }
    }
    DWORD got = 0;
    if (want > 0) {
      block.resize(want);
      if (!InternetReadFile(request, block.data(), want, &got)) {
        const DWORD code = GetLastError();
        Fail(Failure(DescribeError(code), code));
        return;
      }
    }
    if (got == 0) {
      // WinINet reports a connection that closed early as a plain end: a body shorter
      // than its announced length is a failure, never a complete download.
      if (response_.bodyLength >= 0 && received < response_.bodyLength) {
        Fail(L"The connection closed after " + std::to_wstring(received) + L" of " +
             std::to_wstring(response_.bodyLength) + L" bytes");
      } else {
        Finish(State::Ended);
      }
      return;
    }
    const int64_t now = MicrosecondsNow();
    // At least 1, since it is a divisor. The time runs from the previous read and includes any
    // wait for queue space, so a full queue can make one round count as slow.
    const int64_t elapsed = std::max<int64_t>(now - lastRead, 1);
    lastRead = now;
    // 262144 bytes in 10000 microseconds give 26 and count as fast; in 20000 they give 13, and the
    // next read asks for what is available.
    fastSource = got >= kFastPieceBytes && got / elapsed >= kFastBytesPerMicrosecond;
    // Read takes the block's size as its number of valid bytes, so the unfilled rest has to go.
    block.resize(got);
    received += got;
    OVLock lock(lock_);
    // Bytes that arrive after an abort are dropped.
    if (aborted_) return;
    queuedBytes_ += got;
    blocks_.push_back(std::move(block));
    WakeAllConditionVariable(&changed_);
  }
}

// Polls every 10 ms until no transfer thread is counted, and returns false once ms have passed.
// With 0 it checks once. It does not abort anything, so running transfers have to be aborted
// beforehand for a quick end.
bool InternetTransfer::WaitForAllThreads(DWORD ms) {
  const ULONGLONG deadline = GetTickCount64() + ms;
  // An exchange of 0 for 0 changes nothing and serves as an atomic read of the counter.
  while (InterlockedCompareExchange(&g_runningThreads, 0, 0) > 0) {
    if (GetTickCount64() >= deadline) return false;
    Sleep(10);
  }
  return true;
}

bool InternetTransfer::WaitForHead() {
  OVLock lock(lock_);
  while (!head_ && !aborted_) SleepConditionVariableCS(&changed_, lock_.Get(), INFINITE);
  // Whether the request opened, not the state now: a short body can have arrived and
  // broken off before this thread woke, and that is a failed read, not a failed open.
  return !aborted_ && opened_;
}

// Blocks until the buffer is full or the body ends, so a result smaller than bytes means the end
// of the source. InternetReader::Discard depends on this.
int InternetTransfer::Read(uint8_t* out, int bytes) {
  OVLock lock(lock_);
  int copied = 0;
  while (copied < bytes) {
    // Checked before the queue, so after an abort even blocks that have already arrived are not
    // delivered.
    if (aborted_) return -1;
    if (!blocks_.empty()) {
      std::vector<uint8_t>& front = blocks_.front();
      // With 200 bytes left in the front block and 500 wanted, this takes 200, and the next round
      // takes 300 from the following block.
      const size_t take = std::min(front.size() - frontOffset_, static_cast<size_t>(bytes - copied));
      std::memcpy(out + copied, front.data() + frontOffset_, take);
      copied += static_cast<int>(take);
      frontOffset_ += take;
      queuedBytes_ -= take;
      if (frontOffset_ == front.size()) {
        // The emptied block goes back to ReadBody for its next read, up to a fixed number, so that
        // a large backlog does not keep its memory.
        if (freeBlocks_.size() < kFreeBlocksKept) freeBlocks_.push_back(std::move(front));
        blocks_.pop_front();
        frontOffset_ = 0;
        // Wakes ReadBody, which may be waiting for space in the queue.
        WakeAllConditionVariable(&changed_);
      }
      continue;
    }
    // The state is looked at once the queue is empty, so data received before the end is still
    // delivered.
    if (state_ == State::Ended) break;
    // A failure discards the bytes of this call: a short read must always mean the end.
    if (state_ == State::Failed) return -1;
    SleepConditionVariableCS(&changed_, lock_.Get(), INFINITE);
  }
  return copied;
}

void InternetTransfer::Abort() {
  OVLock lock(lock_);
  // A transfer that has already ended or failed keeps its text; closing a reader after a complete
  // download does not leave an error behind.
  if (!aborted_ && (state_ == State::Connecting || state_ == State::Streaming) && errorText_.empty()) {
    errorText_ = L"The transfer was cancelled";
  }
  // state_ is left as it is, so the other methods test aborted_ besides it. The thread notices at
  // its next check, and a WinINet call in progress first runs until it returns or times out.
  aborted_ = true;
  WakeAllConditionVariable(&changed_);
}

bool InternetTransfer::IsRunning() {
  OVLock lock(lock_);
  // False right after Abort, although the thread may still be inside WinINet. WaitForAllThreads is
  // the call that covers such threads.
  return !aborted_ && (state_ == State::Connecting || state_ == State::Streaming);
}

std::wstring InternetTransfer::ErrorText() {
  OVLock lock(lock_);
  return errorText_;
}

}  // namespace ovreader
