#pragma once
// Test helpers of the web tests: a recorder that stands in for the browser and mail
// program.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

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
// A start the shell cannot make (Wine now and then fails to start a process under load)
// shows the shell's own error box, which nobody would ever close: while the recorder
// lives, such a box of this process is closed and fails the test, with its text.
class UrlRecorder {
 public:
  UrlRecorder() : lock_(ovtest::kUrlHandlersLock), boxCloser_([this] { CloseErrorBoxes(); }) {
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
    closing_ = true;
    boxCloser_.join();
    for (const std::wstring& text : boxTexts_) {
      ADD_FAILURE() << "the shell showed an error box instead of starting the handler: " << ovmodtest::Narrow(text);
    }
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

  // Until the recorder goes: every visible dialog box of this process (the shell's
  // message boxes are) has its texts kept and is answered with OK.
  void CloseErrorBoxes() {
    while (!closing_) {
      EnumWindows(
          [](HWND window, LPARAM self) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            wchar_t className[16] = {};
            GetClassNameW(window, className, 16);
            if (process != GetCurrentProcessId() || !IsWindowVisible(window) || wcscmp(className, L"#32770") != 0) {
              return TRUE;
            }
            std::wstring text;
            EnumChildWindows(
                window,
                [](HWND child, LPARAM texts) -> BOOL {
                  wchar_t part[512] = {};
                  GetWindowTextW(child, part, 512);
                  auto* all = reinterpret_cast<std::wstring*>(texts);
                  if (part[0] != 0) *all += (all->empty() ? L"" : L" | ") + std::wstring(part);
                  return TRUE;
                },
                reinterpret_cast<LPARAM>(&text));
            auto* recorder = reinterpret_cast<UrlRecorder*>(self);
            if (recorder->boxTexts_.size() < 8) recorder->boxTexts_.push_back(text);
            PostMessageW(window, WM_COMMAND, IDOK, 0);
            return TRUE;
          },
          reinterpret_cast<LPARAM>(this));
      Sleep(200);
    }
  }

  ovtest::SharedLock lock_;
  std::wstring output_;
  std::atomic<bool> closing_{false};
  std::vector<std::wstring> boxTexts_;  // written by the closer thread until it is joined
  std::thread boxCloser_;
};

}  // namespace ovwebtest
