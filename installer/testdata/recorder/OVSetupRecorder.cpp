// The program the installer tests start in place of Kitloader, the service program, a
// redistributable's setup and the player. It appends one line to the file named by the
// environment variable OV_SETUP_RECORD: its own file name, a tab and its whole command
// line, in UTF-8. It then exits with the code OV_SETUP_RECORD_EXIT names (0 without),
// after sleeping OV_SETUP_RECORD_SLEEP milliseconds when that is set.

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return length > 0 && length < 1024 ? std::wstring(value, length) : std::wstring();
}

void Record() {
  const std::wstring output = Variable(L"OV_SETUP_RECORD");
  if (output.empty()) return;
  wchar_t self[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring name(self, length);
  name = name.substr(name.find_last_of(L'\\') + 1);
  const std::wstring line = name + L"\t" + GetCommandLineW() + L"\n";
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0, nullptr,
                                        nullptr);
  std::string utf8(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8.data(), bytes, nullptr, nullptr);
  // Several starts may append at once: retried while another holds the file.
  for (int attempt = 0; attempt < 200; ++attempt) {
    HANDLE file = CreateFileW(output.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DWORD written = 0;
      WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
      CloseHandle(file);
      return;
    }
    Sleep(10);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  Record();
  const std::wstring sleep = Variable(L"OV_SETUP_RECORD_SLEEP");
  if (!sleep.empty()) Sleep(static_cast<DWORD>(_wtoi(sleep.c_str())));
  const std::wstring exitCode = Variable(L"OV_SETUP_RECORD_EXIT");
  return exitCode.empty() ? 0 : _wtoi(exitCode.c_str());
}
