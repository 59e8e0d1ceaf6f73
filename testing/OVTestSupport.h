#pragma once
// Helpers shared by the test executables.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ovtest {

// Full Windows path of a fixture generated for this test executable's folder
// (the build writes them natively; the test reads them under Wine through drive Z:).
std::wstring FixturePath(const std::wstring& name);

// Full Windows path of a file in the folder where this test executable leaves what it
// writes for a check that runs natively after it (OV_OUTPUT, set by the build for
// executables that have such a check).
std::wstring OutputPath(const std::wstring& name);

// Full Windows path of a file in the source folder of this test executable.
std::wstring SourcePath(const std::wstring& name);

// The fixture folder as the host names it (OV_FIXTURES as set, empty when unset), for
// the benchmarks' native peers; and a host path as this program opens it under Wine
// (drive Z:, backslashes, each byte one unit).
std::string UnixFixtureFolder();
std::wstring WindowsPath(const std::string& unixPath);

// Full Windows path of a test artifact kept in the build folder (screenshots of the
// windows under test): <build>/artifacts/<test folder>/name; the folder is made.
std::wstring ArtifactPath(const std::wstring& name);

// The folder holding the built run-time modules (<build>/bin), with a trailing
// backslash.
std::wstring ModuleFolder();

// Whole file as bytes; fails the calling test (and returns empty) when unreadable.
std::vector<uint8_t> ReadFileBytes(const std::wstring& path);

// Whole UTF-8 file as UTF-16 text.
std::wstring ReadUtf8File(const std::wstring& path);

// The longest a test waits for a thread or a process that ends unless the code under
// test hangs: past it the wait gives up and the test fails, naming itself, instead of
// holding up the run until the test command's time-out ends the whole program.
constexpr unsigned kHangTimeoutMs = 180000;

// Starts commandLine (application: the program, or null to take it from the command
// line; environment: a CREATE_UNICODE_ENVIRONMENT block, or null for ours), waits for it
// and returns its exit code; -1 when it cannot be started, kRunSelfTimedOut when it still
// runs after timeoutMs (it is ended, and stderr says so). A start that Wine loses on a
// loaded machine (ERROR_INTERNAL_ERROR from CreateProcessW, or STATUS_DLL_INIT_FAILED
// from the system libraries' start before any of the program's code ran) is tried again,
// up to three starts, and stderr says so; any other result is the program's.
int RunProcess(const wchar_t* application, const std::wstring& commandLine, void* environment, unsigned timeoutMs);

// Runs this test executable again with the given extra arguments and environment
// assignments ("NAME=value"), waits for it and returns its exit code (-1 on failure
// to start). For cases that need a fresh process (per-process caches, locale). A child
// still running after timeoutMs is ended, said on stderr, and kRunSelfTimedOut returned
// (a test must fail, not hold up the run).
constexpr int kRunSelfTimedOut = -2;
int RunSelf(const std::wstring& arguments, const std::vector<std::wstring>& environment = {},
            unsigned timeoutMs = kHangTimeoutMs);

// For a test that needs a fresh process: true in the child process this runs it in, with
// the environment variable `variable` set. In the test program itself it runs the
// running test alone in such a child, expects it to pass, and returns false (the test
// then returns). The child's filter is the running test's own name, so a renamed test
// can never run nothing in its child and pass.
bool InOwnProcess(const char* variable);

// Runs a Linux program natively, outside Wine, and waits up to timeoutMs for it to end.
// commandLine is the program's Unix path and its arguments ("/usr/bin/curl -s URL").
// Wine starts a program named by its Unix path but gives the Windows side nothing to
// wait on, so testing/server/run_native.py runs it and leaves its exit code in a marker
// file. Returns the exit code, or -1 when it cannot be started (OV_TEST_SERVER_FOLDER is
// set by the test and benchmark commands) or has not ended in time.
int RunNative(const std::wstring& commandLine, unsigned timeoutMs);

// Handles every message queued for this thread.
void PumpMessages();

// Pumps this thread's messages until done() holds or timeoutMs passes (a safety net, so
// that a fault hangs no test run; no test measures time); whether done() holds.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs = 30000);

// Text as an ASCII JSON string literal (quotes, backslashes and non-ASCII escaped), for
// expectations a native check reads.
std::string JsonQuote(const std::wstring& text);

// Switches the C run time of this process to a locale whose decimal separator is a
// comma; false when none is available.
bool SwitchToCommaLocale();

}  // namespace ovtest
