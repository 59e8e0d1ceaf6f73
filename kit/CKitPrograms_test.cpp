// The kit's programs as a whole: each entry file starts the process-wide objects of the
// core and system layers before every other initialiser of the program and its
// libraries, so that they go last at exit.

#include "kit/CKitPrograms.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/CKitloader.h"
#include "kit/CUninstaller.h"
#include "system/process/OVCoreGlobalsTestSupport.h"
#include "system/modules/OVModuleTestSupport.h"

namespace {

// Each program started with a command line it ends at once with: the process
// information its start made goes at exit among the core globals.
TEST(CKitProgramsGlobals, StartedBeforeEveryOtherObjectAndGoneAtExit) {
  struct Case {
    const wchar_t* program;
    const wchar_t* arguments;
    int exitCode;
  } const cases[] = {
      {L"OVTestKitloaderGlobals.exe", L"/Nothing", CKitloader::kUsage},
      {L"OVTestUninstallerGlobals.exe", L"/Remove C:\\NoSuchInstallation", CUninstaller::kFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.program));
    const ovglobalstest::ProbeRun run = ovglobalstest::RunGlobalsProbe(c.program, c.arguments);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(c.exitCode));
    EXPECT_EQ(run.lines, L"started first\nsingleton lock\nprocess information\n");
  }
}

}  // namespace
