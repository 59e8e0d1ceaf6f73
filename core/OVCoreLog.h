#pragma once
// Lines the core writes to the product's log, such as a search it gave up. The core sits
// below the log service, so the system layer installs a sink while the tools module is
// loaded (system/modules/OVCoreServiceHooks.h); without one a line goes to the debugger
// output.
//
// Threading: the sink is an atomic pointer, read on every line from any thread.

namespace ovcore {

// Receives one line under the tag of the operation that wrote it.
using LogSink = void (*)(const wchar_t* tag, const wchar_t* text);
void SetLogSink(LogSink sink);  // null restores the debugger output
LogSink GetLogSink();           // the installed sink or null
void WriteLogLine(const wchar_t* tag, const wchar_t* text);

}  // namespace ovcore
