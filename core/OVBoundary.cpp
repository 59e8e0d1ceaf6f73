#include "core/OVBoundary.h"

#include <windows.h>

#include <atomic>

namespace ovcore {
namespace {

std::atomic<const char*> g_moduleName{"?"};

void EndOnFailedAllocation() { EndProcessAtBoundary(g_moduleName.load(), true); }

}  // namespace

void EndProcessAtBoundary(const char* boundary, bool outOfMemory) noexcept {
  // Built in a fixed buffer: the heap may be what failed.
  char line[256];
  lstrcpynA(line, outOfMemory ? "Out of memory in " : "Unexpected exception in ", sizeof(line));
  const int used = lstrlenA(line);
  lstrcpynA(line + used, boundary != nullptr ? boundary : "?", static_cast<int>(sizeof(line)) - used - 2);
  lstrcatA(line, "\n");
  OutputDebugStringA(line);
  const unsigned code = outOfMemory ? kExitOutOfMemory : kExitUnexpectedException;
  TerminateProcess(GetCurrentProcess(), code);
  // TerminateProcess on the own process does not return; should it, end the hard way.
  for (;;) ExitProcess(code);
}

void InstallOutOfMemoryHandler(const char* moduleName) noexcept {
  if (moduleName != nullptr) g_moduleName.store(moduleName);
  std::set_new_handler(&EndOnFailedAllocation);
}

}  // namespace ovcore
