#pragma once
// Trace scopes and log lines over the tools module's log service.
//
// OVTraceScope is a stack object for a traced function: it writes "Start" when the
// function begins and "Finish (%d ms)" (or "Finish (result: %d) (%d ms)") when it
// ends, tagged with the function's qualified name, and it is the context for log lines
// written in between. TraceLog and TraceLogIf write one line without a scope, and
// OVLogListener collects the lines of chosen channels. The product logs on channel 1.
//
// The log service is always asked without loading the tools module: while the module
// is not loaded nothing is written, nothing fails and nothing gets loaded.
//
// Threading: a scope belongs to the thread whose function it traces. A listener's
// lines are appended on whatever thread logs (the log service serialises its
// deliveries); read them only while no other thread is logging.

#include <windows.h>

#include <cstdint>

#include "core/OVFormat.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVToolsServices.h"

// How many argument pointers the short and the long forms hand the log service.
constexpr int kOVLogShortArgCount = 4;
constexpr int kOVLogLongArgCount = 20;

class OVTraceScope {
 public:
  // The result value that marks "no result set".
  static constexpr int32_t kNoResult = static_cast<int32_t>(0x8A33F231u);

  OVTraceScope(int channel, const wchar_t* tag, bool enabled = true);
  OVTraceScope(int channel, const OVString& tag, bool enabled = true);
  ~OVTraceScope();
  OVTraceScope(const OVTraceScope&) = delete;
  OVTraceScope& operator=(const OVTraceScope&) = delete;

  // The result the finish line reports.
  void SetResult(int result) { result_ = result; }
  // Milliseconds since construction or the last restart; restart moves the mark to now.
  int GetElapsedMs(bool restart);

  // One line with an 8-bit format and up to 4 (Log) or 20 (LogMany) arguments.
  template <typename... Args>
  void Log(const char* format, const Args&... args) {
    static_assert(sizeof...(Args) <= kOVLogShortArgCount, "Log takes up to 4 arguments");
    const OVFormatArg values[kOVLogShortArgCount] = {OVFormatArg(args)...};
    WriteNarrow(format, values, kOVLogShortArgCount);
  }
  template <typename... Args>
  void LogMany(const char* format, const Args&... args) {
    static_assert(sizeof...(Args) <= kOVLogLongArgCount, "LogMany takes up to 20 arguments");
    const OVFormatArg values[kOVLogLongArgCount] = {OVFormatArg(args)...};
    WriteNarrow(format, values, kOVLogLongArgCount);
  }
  // The same with a wide format.
  template <typename... Args>
  void LogW(const wchar_t* format, const Args&... args) {
    static_assert(sizeof...(Args) <= kOVLogShortArgCount, "LogW takes up to 4 arguments");
    const OVFormatArg values[kOVLogShortArgCount] = {OVFormatArg(args)...};
    WriteWide(format, values, kOVLogShortArgCount);
  }
  template <typename... Args>
  void LogManyW(const wchar_t* format, const Args&... args) {
    static_assert(sizeof...(Args) <= kOVLogLongArgCount, "LogManyW takes up to 20 arguments");
    const OVFormatArg values[kOVLogLongArgCount] = {OVFormatArg(args)...};
    WriteWide(format, values, kOVLogLongArgCount);
  }
  // LogManyW when condition holds.
  template <typename... Args>
  void LogIfW(bool condition, const wchar_t* format, const Args&... args) {
    if (condition) LogManyW(format, args...);
  }

  int GetChannel() const { return channel_; }
  const OVString& GetTag() const { return tag_; }
  bool IsEnabled() const { return enabled_; }

  // The tick source of every scope (GetTickCount unless replaced); tests replace it
  // to see elapsed times without waiting. Returns the previous source; null restores
  // GetTickCount.
  using TickSource = DWORD (*)();
  static TickSource SetTickSource(TickSource source);

 private:
  void Begin();
  void WriteNarrow(const char* format, const OVFormatArg* values, int count);
  void WriteWide(const wchar_t* format, const OVFormatArg* values, int count);

  int32_t channel_;
  OVString tag_;
  bool enabled_;
  DWORD startTick_;
  DWORD markTick_;
  int32_t result_;
};

// A trace scope whose tag is 8-bit text (one character per byte), such as __func__.
class OVTraceScopeAnsi : public OVTraceScope {
 public:
  OVTraceScopeAnsi(int channel, const char* tag, bool enabled = true);
};

// Hands one formatted line to the log service (when it exists) with count argument
// pointers; the building block of the functions below.
namespace ovsystem {
void WriteTraceLine(int channel, const OVString& tag, const wchar_t* format,
                    const OVFormatArg* values, int count);

// An address as a log line may show it: a URL (a text holding "://") loses the user name
// and password before its host and everything from its query or fragment on ("?..."
// stands in their place), where sign-in data and access tokens travel. Any other text
// comes back as it is.
OVString UrlForLog(const OVString& text);
}  // namespace ovsystem

// One line without a scope: the wide format with up to 20 arguments.
template <typename... Args>
void TraceLog(int channel, const OVString& tag, const wchar_t* format, const Args&... args) {
  static_assert(sizeof...(Args) <= kOVLogLongArgCount, "TraceLog takes up to 20 arguments");
  const OVFormatArg values[kOVLogLongArgCount] = {OVFormatArg(args)...};
  ovsystem::WriteTraceLine(channel, tag, format, values, kOVLogLongArgCount);
}

template <typename... Args>
void TraceLogIf(bool condition, int channel, const OVString& tag, const wchar_t* format,
                const Args&... args) {
  if (condition) TraceLog(channel, tag, format, args...);
}

// Collects the log lines whose channel shares a bit with its mask. It registers with
// the log service when that exists at construction and unregisters on destruction.
class OVLogListener : public OVLogLineTarget {
 public:
  explicit OVLogListener(int channelMask);
  virtual ~OVLogListener();
  OVLogListener(const OVLogListener&) = delete;
  OVLogListener& operator=(const OVLogListener&) = delete;

  // Called by the log service: text holds length units, not NUL-terminated.
  void ReceiveLine(int channelBits, const wchar_t* text, int length) override;

  int GetChannelMask() const { return channelMask_; }
  const OVStringArray& GetLines() const { return lines_; }

 private:
  int32_t channelMask_;
  OVStringArray lines_;
};
