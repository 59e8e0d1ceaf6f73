/*
 * Supplies tests with file paths, child processes, message pumping and small text helpers. Folders
 * come from environment variables holding host paths, which are turned into drive Z: paths before
 * any Windows call uses them. Child programs go through RunProcess, which waits for them and
 * retries failed starts; RunSelf and InOwnProcess build on it to run this test program again.
 * RunNative starts a host program instead and learns its result from a marker file.
 */
#include "testing/OVTestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/OVHandle.h"

namespace ovtest {
namespace {

// Turns a host folder in UTF-8 into a Windows one that ends in a backslash, so callers can append
// a name directly: "/home/t/fix" becomes "Z:\home\t\fix\". An unset or empty variable fails the
// test and yields an empty text, which leaves callers with the bare name.
std::wstring UnixFolderToWindows(const char* variable) {
  const char* value = getenv(variable);
  if (value == nullptr || *value == 0) {
    ADD_FAILURE() << variable << " is not set; run the tests through ctest";
    return L"";
  }
  std::string text(value);
  // The length is passed explicitly, so count covers no terminating NUL and the wide string gets
  // exactly the converted units.
  int count = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(count, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), count);
  // Wine maps the host's root folder to drive Z:.
  if (!wide.empty() && wide[0] == L'/') wide = L"Z:" + wide;
  for (wchar_t& c : wide) {
    if (c == L'/') c = L'\\';
  }
  if (!wide.empty() && wide.back() != L'\\') wide += L'\\';
  return wide;
}

}  // namespace

std::wstring FixturePath(const std::wstring& name) { return UnixFolderToWindows("OV_FIXTURES") + name; }

std::wstring OutputPath(const std::wstring& name) { return UnixFolderToWindows("OV_OUTPUT") + name; }

std::wstring SourcePath(const std::wstring& name) { return UnixFolderToWindows("OV_SOURCE") + name; }

// Returns the host path unconverted and, unlike FixturePath, reports no test failure when the
// variable is unset.
std::string UnixFixtureFolder() {
  const char* folder = getenv("OV_FIXTURES");
  return folder != nullptr ? folder : "";
}

std::wstring WindowsPath(const std::string& unixPath) {
  std::wstring path = L"Z:";
  // The cast through unsigned char keeps bytes above 0x7F from being sign-extended. Bytes are
  // widened one by one, not decoded as UTF-8.
  for (char c : unixPath) path.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return path;
}

std::wstring ArtifactPath(const std::wstring& name) {
  // The search below starts at index 3 to skip the root "Z:\". For "Z:\a\b\" it makes "Z:\a" and
  // then "Z:\a\b"; a level that already exists just makes its call fail, which is ignored.
  std::wstring folder = UnixFolderToWindows("OV_ARTIFACTS");
  // Each missing level is made in turn; CreateDirectoryW makes one at a time.
  for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  }
  return folder + name;
}

std::wstring ModuleFolder() { return UnixFolderToWindows("OV_MODULES"); }

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
  std::vector<uint8_t> bytes;
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) {
    ADD_FAILURE() << "cannot open fixture";
    return bytes;
  }
  LARGE_INTEGER size{};
  GetFileSizeEx(file.Get(), &size);
  bytes.resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  // A short read counts as a failure too, so callers get either the whole file or nothing. An
  // empty file skips the read and returns no bytes without failing the test.
  if (!bytes.empty() && (!ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                         read != bytes.size())) {
    ADD_FAILURE() << "cannot read fixture";
    bytes.clear();
  }
  return bytes;
}

std::wstring ReadUtf8File(const std::wstring& path) {
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  if (bytes.empty()) return L"";
  int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()),
                                  static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(count, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                      text.data(), count);
  return text;
}

int RunSelf(const std::wstring& arguments, const std::vector<std::wstring>& environment, unsigned timeoutMs) {
  wchar_t self[MAX_PATH * 4];
  if (GetModuleFileNameW(nullptr, self, MAX_PATH * 4) == 0) return -1;

  // The child's environment: ours, then the extra assignments.
  std::wstring block;
  // An environment block is a run of NUL-terminated "NAME=value" entries closed by one more NUL.
  // The loop steps over each entry and its NUL until it meets the empty entry at the end.
  if (wchar_t* current = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = current; *entry != 0; entry += wcslen(entry) + 1) {
      block.append(entry);
      block.push_back(L'\0');
    }
    FreeEnvironmentStringsW(current);
  }
  for (const std::wstring& assignment : environment) {
    block.append(assignment);
    block.push_back(L'\0');
  }
  block.push_back(L'\0');

  // The quotes keep a program path with spaces together as the child's first argument.
  return RunProcess(self, L"\"" + std::wstring(self) + L"\" " + arguments, block.data(), timeoutMs);
}

// Returns the child's exit code, kRunSelfTimedOut after ending a child that ran too long, or -1
// when it could not be started. Two passing start failures are retried, up to three starts in all:
// an internal error from CreateProcessW, and a child that exits with kSystemLibraryFailed. On the
// third start either result is final.
int RunProcess(const wchar_t* application, const std::wstring& commandLine, void* environment, unsigned timeoutMs) {
  constexpr int kStarts = 3;
  constexpr DWORD kSystemLibraryFailed = 0xC0000142;  // STATUS_DLL_INIT_FAILED
  for (int attempt = 1;; ++attempt) {
    // CreateProcessW may write into the command line it is given, so each attempt gets a fresh
    // copy.
    std::wstring line = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application, line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, environment,
                        nullptr, &startup, &process)) {
      const DWORD error = GetLastError();
      if (error == ERROR_INTERNAL_ERROR && attempt < kStarts) {
        fprintf(stderr, "RunProcess: the child did not start (error %lu); trying again\n", error);
        continue;
      }
      // Said here, since -1 can also be a child's own exit code; as a failure of the test
      // too, since the excerpt of a failed test that the test command keeps shows only the
      // lines after each failure.
      fprintf(stderr, "RunProcess: the child did not start (error %lu)\n", error);
      ADD_FAILURE() << "RunProcess: the child did not start (error " << error << ")";
      return -1;
    }
    OVKernelHandle thread(process.hThread), child(process.hProcess);
    if (WaitForSingleObject(child.Get(), timeoutMs) != WAIT_OBJECT_0) {
      TerminateProcess(child.Get(), 1);
      // TerminateProcess only requests the end; waiting makes sure the child is gone before the
      // caller goes on.
      WaitForSingleObject(child.Get(), INFINITE);
      fwprintf(stderr, L"RunProcess: the child (%ls) was still running after %u ms and was ended\n",
               commandLine.c_str(), timeoutMs);
      return kRunSelfTimedOut;
    }
    DWORD exitCode = static_cast<DWORD>(-1);
    GetExitCodeProcess(child.Get(), &exitCode);
    if (exitCode != kSystemLibraryFailed || attempt == kStarts) return static_cast<int>(exitCode);
    fprintf(stderr, "RunProcess: the child ended before its own code ran (0x%lX); trying again\n", exitCode);
  }
}

// Lets a test run its body in a fresh process. In the parent the variable is unset, so this runs
// the same test again with it set, expects exit code 0 and returns false, telling the caller to
// skip the body. In the child it returns true at once. It needs a running test, whose name forms
// the filter.
bool InOwnProcess(const char* variable) {
  if (std::getenv(variable) != nullptr) return true;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test->test_suite_name()) + "." + test->name();
  EXPECT_EQ(RunSelf(L"--gtest_filter=" + std::wstring(name.begin(), name.end()),
                    {std::wstring(variable, variable + std::strlen(variable)) + L"=1"}),
            0)
      << name << " failed in its own process";
  return false;
}

int RunNative(const std::wstring& commandLine, unsigned timeoutMs) {
  const char* server = getenv("OV_TEST_SERVER_FOLDER");
  if (server == nullptr || *server == 0) return -1;
  // With the process id this keeps marker names apart, both between threads here and between test
  // programs running at once.
  static std::atomic<int> sequence{0};
  const std::wstring marker = L"/tmp/ov-native-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(sequence++) + L".done";
  const std::wstring markerPath = L"Z:" + marker;
  std::wstring command = L"/usr/bin/python3 ";
  for (const char* c = server; *c != 0; ++c) command += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  command += L"/run_native.py " + marker + L" " + commandLine;

  // A marker left by an earlier process with the same id would otherwise look like this command's
  // result.
  DeleteFileW(markerPath.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  // The marker's appearance is the only sign of completion; the handles of the started process are
  // already closed and are not waited on.
  while (GetFileAttributesW(markerPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount64() >= deadline) return -1;
    Sleep(1);
  }
  char code[16] = {};
  DWORD got = 0;
  OVFileHandle file(CreateFileW(markerPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (file) ReadFile(file.Get(), code, sizeof(code) - 1, &got, nullptr);
  file.Close();
  DeleteFileW(markerPath.c_str());
  // The marker's text is read as the decimal exit code. An unreadable or empty marker gives -1,
  // the same value as a failed start or a time-out.
  return got > 0 ? atoi(code) : -1;
}

void PumpMessages() {
  MSG message;
  // Handles what is queued and returns without waiting. WM_QUIT is removed like any other message
  // and does not end the loop.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// Checks done before the time, so a condition that already holds succeeds even with a time-out of
// 0. Messages are dispatched on the calling thread between checks.
bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
  const ULONGLONG start = GetTickCount64();
  while (!done()) {
    if (GetTickCount64() - start > timeoutMs) return false;
    // Wakes early for input, but after 10 ms at the latest, so a condition changed by another
    // thread without a message is still noticed.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpMessages();
  }
  return true;
}

std::string JsonQuote(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text) {
    if (c == L'"' || c == L'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out + "\"";
}

// Tries several spellings because the accepted locale names depend on the C run time. The first
// accepted one stays in force for the whole process until the caller sets another; false means
// none was accepted and the locale is unchanged.
bool SwitchToCommaLocale() {
  const char* names[] = {"German_Germany.1252", "German", "de-DE", "de_DE", "French_France.1252"};
  for (const char* name : names) {
    if (std::setlocale(LC_ALL, name) != nullptr) return true;
  }
  return false;
}

}  // namespace ovtest
