#pragma once
// The one guard at every boundary an exception must not cross: each export of a module
// or plug-in, each thread procedure and each window procedure runs its body through
// RunAtBoundary. The policy behind it is written in core/README.md: code reports
// failures as results; running out of memory ends the process; an exception that reaches
// a boundary is a fault and ends the process the same way, with a code that says which.
//
// Threading: any thread.

#include <new>

namespace ovcore {

// Exit codes of a process ended at a boundary.
constexpr unsigned kExitOutOfMemory = 8;              // ERROR_NOT_ENOUGH_MEMORY
constexpr unsigned kExitUnexpectedException = 574;  // ERROR_UNHANDLED_EXCEPTION

// Writes one line naming the boundary to the debugger output, then ends the process at
// once (nothing more runs in it: after a failed allocation or a broken invariant no
// state can be trusted, and unwinding further would cross Windows' or a host's frames).
[[noreturn]] void EndProcessAtBoundary(const char* boundary, bool outOfMemory) noexcept;

// Makes a failed allocation anywhere in the calling module (operator new of this .exe
// or .dll, which carries its own run time) end the process as above instead of
// throwing, so that slot functions called through a table never throw either. Every
// module and program calls it once at its start; moduleName names it in the report.
void InstallOutOfMemoryHandler(const char* moduleName) noexcept;

// Runs body and returns what it returns. boundary names the export or procedure in the
// report, e.g. "GetOVToolsDLL" or "OVThread".
template <typename Body>
auto RunAtBoundary(const char* boundary, Body&& body) noexcept -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    EndProcessAtBoundary(boundary, true);
  } catch (...) {
    EndProcessAtBoundary(boundary, false);
  }
}

}  // namespace ovcore
