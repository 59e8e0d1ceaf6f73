#pragma once
// Test helpers of the web tests: a recorder that stands in for the browser and mail
// program.

#include <windows.h>

#include <string>

#include "core/OVHandle.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/registry/OVRegKey.h"
#include "testing/OVTestLocks.h"

namespace ovwebtest {

// Registers OVChildProgram as the handler of http, https and mailto while it lives, under
// the machine-wide lock, and puts back what was registered before. The value a run
// replaced is kept beside it until it is put back, so a run that died half-way is
// repaired by the next one. The recorder writes its command line to OV_CHILD_OUTPUT,
// which this process names (the shell starts the handler with its environment).
class UrlRecorder {
 public:
  UrlRecorder() : lock_(ovtest::kUrlHandlersLock) {
    const std::wstring command = L"\"" + ovtest::ModuleFolder() + L"OVChildProgram.exe\" \"%1\"";
    for (const wchar_t* scheme : kSchemes) {
      OVRegKey key(HKEY_CLASSES_ROOT, CommandKey(scheme).c_str(), true, KEY_READ | KEY_WRITE);
      if (!key.IsOpen()) continue;
      if (!key.HasStringValue(kSaved)) key.SetString(kSaved, key.GetString(nullptr, L""));
      key.SetString(nullptr, command.c_str());
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    output_ = std::wstring(temp) + L"OVUrl" + std::to_wstring(GetCurrentProcessId()) + L".txt";
    SetEnvironmentVariableW(L"OV_CHILD_OUTPUT", output_.c_str());
  }
  ~UrlRecorder() {
    SetEnvironmentVariableW(L"OV_CHILD_OUTPUT", nullptr);
    DeleteFileW(output_.c_str());
    for (const wchar_t* scheme : kSchemes) {
      OVRegKey key(HKEY_CLASSES_ROOT, CommandKey(scheme).c_str(), false, KEY_READ | KEY_WRITE);
      if (!key.IsOpen() || !key.HasStringValue(kSaved)) continue;
      key.SetString(nullptr, key.GetString(kSaved, L""));
      key.DeleteValue(kSaved);
    }
  }
  bool IsReady() const { return lock_.IsHeld(); }
  void Clear() { DeleteFileW(output_.c_str()); }
  // The command line the recorder was started with, once it has written it (empty
  // after the time-out).
  std::wstring WaitForCommandLine(DWORD timeoutMs = 20000) const {
    for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
      OVFileHandle file(CreateFileW(output_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      DWORD size = file.IsValid() ? GetFileSize(file.Get(), nullptr) : 0;
      if (size > 0 && size != INVALID_FILE_SIZE) {
        std::wstring text(size / sizeof(wchar_t), L'\0');
        DWORD read = 0;
        ReadFile(file.Get(), text.data(), size, &read, nullptr);
        return text;
      }
      Sleep(50);
    }
    return std::wstring();
  }
  bool HasOutput() const { return GetFileAttributesW(output_.c_str()) != INVALID_FILE_ATTRIBUTES; }

 private:
  static constexpr const wchar_t* kSchemes[] = {L"http", L"https", L"mailto"};
  static constexpr const wchar_t* kSaved = L"QuaveraTestSaved";
  static std::wstring CommandKey(const wchar_t* scheme) { return std::wstring(scheme) + L"\\shell\\open\\command"; }

  ovtest::SharedLock lock_;
  std::wstring output_;
};

}  // namespace ovwebtest
