// Exits with the library's answer to its first argument.

#include "core/OVBoundary.h"
#include "smoke/OVSmokeDeliverable.h"

int wmain(int argc, wchar_t** argv) {
  ovcore::InstallOutOfMemoryHandler("OVSmokeProgram.exe");
  return ovcore::RunAtBoundary("wmain", [&] { return OVSmokeAnswer(argc > 1 ? argv[1] : nullptr); });
}
