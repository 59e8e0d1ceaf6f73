/*
 * Writes a start line when a scope opens and a finish line with its duration when it closes,
 * shortens URLs for the log, and collects lines for listeners. Each write asks for the log service
 * anew and does nothing when there is none, so a scope may outlive the service. Argument records
 * pass through ArgPointers, which turns them into the pointer array the service takes.
 */
#include "system/diagnostics/OVTraceScope.h"

#include <atomic>

#include "system/modules/OVBridges.h"

namespace {

DWORD SystemTickCount() { return GetTickCount(); }

// Atomic because scopes on other threads may read it during a swap. Relaxed loads suffice, as no
// other data is published with it.
std::atomic<OVTraceScope::TickSource> g_tickSource{&SystemTickCount};

DWORD Now() { return g_tickSource.load(std::memory_order_relaxed)(); }

// Milliseconds between two tick counts. The unsigned difference stays right across
// the 32-bit counter's wrap after 49.7 days.
int ElapsedBetween(DWORD from, DWORD to) { return static_cast<int>(to - from); }

// The argument array as the log service takes it: count pointers to the records.
struct ArgPointers {
  // Points into the caller's records, which must outlive it. The count must not exceed
  // kOVLogLongArgCount; places beyond it are null.
  const OVFormatArg* pointers[kOVLogLongArgCount];
  ArgPointers(const OVFormatArg* values, int count) {
    for (int i = 0; i < kOVLogLongArgCount; ++i) pointers[i] = i < count ? &values[i] : nullptr;
  }
};

}  // namespace

OVTraceScope::TickSource OVTraceScope::SetTickSource(TickSource source) {
  // The previous source is returned so that a caller can put it back; null selects the system's
  // tick count.
  return g_tickSource.exchange(source != nullptr ? source : &SystemTickCount);
}

OVTraceScope::OVTraceScope(int channel, const wchar_t* tag, bool enabled)
    : OVTraceScope(channel, OVString(tag), enabled) {}

// The clock is read even for a disabled scope, so GetElapsedMs works there too.
OVTraceScope::OVTraceScope(int channel, const OVString& tag, bool enabled)
    : channel_(channel),
      tag_(tag),
      enabled_(enabled),
      startTick_(Now()),
      markTick_(startTick_),
      result_(kNoResult) {
  if (enabled_) WriteNarrow("Start", nullptr, 0);
}

OVTraceScope::~OVTraceScope() {
  if (!enabled_) return;
  // Counted from startTick_, which GetElapsedMs(true) leaves alone, so the finish line covers the
  // scope's whole life.
  int elapsed = ElapsedBetween(startTick_, Now());
  if (result_ == kNoResult) {
    // Places without an initialiser become empty records, so the array is full whatever the format
    // uses.
    const OVFormatArg values[kOVLogShortArgCount] = {OVFormatArg(elapsed)};
    WriteNarrow("Finish (%d ms)", values, kOVLogShortArgCount);
  } else {
    const OVFormatArg values[kOVLogShortArgCount] = {OVFormatArg(static_cast<int>(result_)),
                                                     OVFormatArg(elapsed)};
    WriteNarrow("Finish (result: %d) (%d ms)", values, kOVLogShortArgCount);
  }
}

int OVTraceScope::GetElapsedMs(bool restart) {
  DWORD now = Now();
  int elapsed = ElapsedBetween(markTick_, now);
  if (restart) markTick_ = now;
  return elapsed;
}

void OVTraceScope::WriteNarrow(const char* format, const OVFormatArg* values, int count) {
  OVLogService* log = GetLogService(false);
  if (log == nullptr) return;
  // The start line has no arguments but still hands over four empty records.
  const OVFormatArg empty[kOVLogShortArgCount];
  if (values == nullptr) {
    values = empty;
    count = kOVLogShortArgCount;
  }
  ArgPointers args(values, count);
  log->WriteA(channel_, tag_.GetText(), format, args.pointers, count);
}

void OVTraceScope::WriteWide(const wchar_t* format, const OVFormatArg* values, int count) {
  ovsystem::WriteTraceLine(channel_, tag_, format, values, count);
}

// A null tag becomes an empty one before it is widened.
OVTraceScopeAnsi::OVTraceScopeAnsi(int channel, const char* tag, bool enabled)
    : OVTraceScope(channel, OVString().AppendNarrow(tag != nullptr ? tag : ""), enabled) {}

void ovsystem::WriteTraceLine(int channel, const OVString& tag, const wchar_t* format,
                    const OVFormatArg* values, int count) {
  OVLogService* log = GetLogService(false);
  if (log == nullptr) return;
  // With a count of 0 the values are not touched and may be null.
  ArgPointers args(values, count);
  log->WriteW(channel, tag.GetText(), format, args.pointers, count);
}

OVString ovsystem::UrlForLog(const OVString& text) {
  const int scheme = text.Find(L"://");
  if (scheme < 0) return text;
  const int authority = scheme + 3;
  // Cut before the login is looked for, so an @ inside a query is not mistaken for its end.
  const int cut = text.FindOneOf(L"?#", authority);
  OVString kept = cut < 0 ? text : text.Left(cut);
  int authorityEnd = kept.FindOneOf(L"/\\", authority);
  if (authorityEnd < 0) authorityEnd = kept.GetLength();
  // Only the part before the first slash is searched, so an @ in the path stays. The last @
  // counts, because a login may contain one itself.
  const int at = kept.Left(authorityEnd).ReverseFind(L'@');
  if (at >= authority) kept = kept.Left(authority) + kept.MidToEnd(at + 1);
  // The mark shows that something was removed, for a fragment as well as a query.
  if (cut >= 0) kept.AppendText(L"?...");
  return kept;
}

// Registers only with a service that is already there; a listener made earlier receives no lines
// from it.
OVLogListener::OVLogListener(int channelMask) : channelMask_(channelMask) {
  if (OVLogService* log = GetLogService(false)) log->AddListener(this);
}

OVLogListener::~OVLogListener() {
  // Unregisters so the service is not left holding a pointer to a destroyed listener.
  if (OVLogService* log = GetLogService(false)) log->RemoveListener(this);
}

void OVLogListener::ReceiveLine(int channelBits, const wchar_t* text, int length) {
  // One shared bit is enough: mask 5 accepts a line with bits 4 and drops one with bits 2.
  if ((channelBits & channelMask_) == 0) return;
  lines_.Add(OVString(text, length));
}
