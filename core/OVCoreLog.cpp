/*
 * Passes each log line to whichever sink is stored at that moment, with null tag or text made
 * empty.
 */
#include "core/OVCoreLog.h"

#include <windows.h>

#include <atomic>
#include <string>

namespace {

std::atomic<ovcore::LogSink> g_logSink{nullptr};

}  // namespace

void ovcore::SetLogSink(LogSink sink) {
  g_logSink.store(sink);
}

ovcore::LogSink ovcore::GetLogSink() {
  return g_logSink.load();
}

void ovcore::WriteLogLine(const wchar_t* tag, const wchar_t* text) {
  if (tag == nullptr) tag = L"";
  if (text == nullptr) text = L"";
  // Loaded once, so a concurrent SetLogSink(nullptr) cannot turn this into a null call.
  if (LogSink sink = g_logSink.load()) {
    sink(tag, text);
    return;
  }
  const std::wstring line = std::wstring(tag) + L": " + text + L"\r\n";
  OutputDebugStringW(line.c_str());
}
