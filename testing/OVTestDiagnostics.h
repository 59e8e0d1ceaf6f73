#pragma once
// What a test program leaves behind when it dies in the middle of a test. The C run time
// buffers stdout fully when it is a file (tools/wine-run sends it to one), so a crash
// would lose everything GoogleTest had printed, and with it the name of the test that
// was running. Every test program's main (testing/main/) installs this first.

#include <windows.h>

#include <cstddef>

namespace ovtest {

// Makes stdout unbuffered, so that what was printed survives a crash; records the name
// of the running test (a GoogleTest listener); reports on stderr, with that name:
// - an unhandled exception ("[  CRASH   ]") and std::terminate, before the process ends,
//   handing them on to the handlers that were there before;
// - every fault as it is raised ("[  FAULT   ]"), handled or not: Wine swallows a fault
//   in a window procedure that the system sends a message to, so a FAULT line without a
//   CRASH line after it is such a fault (or one a test caused on purpose);
// - debug output (OutputDebugString), where the boundary guard says why it ends the
//   process.
// With OV_RUNNING_TEST_FILE naming a file (tools/wine-run sets it), every test start is
// appended to it as "Suite.Test (process N)", so that a hung program's run can name the
// test it was in when it was stopped.
// Call once, before InitGoogleTest.
void InstallTestDiagnostics();

// The line reported for an exception, without its line break, into line[0..size)
// (always terminated; cut to fit), label first:
//   [  CRASH   ] exception 0xC0000005 (writing 0x10) at OVImage.dll+0x1A2B in thread 0x2C during Suite.Test
// The address is given as module+offset; an address in no loaded module (the code of a
// module that was unloaded, a wild jump) is given as it is, marked "in no module".
// testName may be null or empty: "outside any test". Takes no lock (safe while another
// thread holds the loader's or the C run time's).
void FormatCrashLine(const char* label, const EXCEPTION_RECORD& record, DWORD threadId, const char* testName,
                     char* line, size_t size);

}  // namespace ovtest
