// The helper of the whole program's run (downloader_program, run_program.py): a console
// program the driver starts once in the run's Wine prefix and talks to through its
// standard input and the answer file named by its one argument (tools/wine-run keeps a
// program's piped output until it ends), one command a line, one answer a line ("ok ..."
// or "error ..."; the listing commands answer several lines and then "end").
//
//   setup INSTALL DOWNLOADS KEYFILE KEYID   the settings an installation and the person
//       would leave: the input plug-in for "wav" and "aiff" and the two encoders of
//       INSTALL, "Download Folder" DOWNLOADS, two downloads at once, the folder opened when
//       all are done, and the tests' UITS signing key (KEYFILE, PKCS #8 DER) with its id
//   settings                      "Username", whether "Password" is set, and the folder
//                                 (as the program reads them, with setup's INSTALL)
//   windows                       every visible top-level window: hwnd pid exe
//                                 style class|title (style: "sizable" or "fixed")
//   foreground                    the foreground window and the window with the focus
//   owner HWND                    the window's owner (0 for none)
//   above HWND OTHER              "ok yes" when HWND stands above OTHER, "ok no" when not
//   texts HWND                    the texts of a window's child windows (message boxes)
//   click HWND ID                 presses the child button ID of a message box
//   type TEXT                     types TEXT on the keyboard (SendInput): it goes where
//                                 the system sends the keyboard, the foreground window's focus
//   key VK                        presses and releases a virtual key on the keyboard
//   close HWND                    posts WM_CLOSE
//   shot HWND NAME                the window's own pixels as the artifact NAME
//   screen NAME                   the whole screen as the artifact NAME
//   quit
//
// Paths are Windows paths; a text argument runs to the end of its line.

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVString.h"
#include "downloader/items/testdata/OurAudioPlugins.h"
#include "downloader/settings/CDownloaderSettings.h"
#include "media/uits/OVUITS.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/settings/OVSettings.h"
#include "testing/OVKeyboard.h"
#include "testing/OVScreenshot.h"
#include "testing/OVTestSupport.h"

namespace {

std::wstring Utf16(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

FILE* g_answers = nullptr;  // the answer file

void Answer(const std::string& line) {
  if (g_answers == nullptr) return;
  std::fputs((line + "\n").c_str(), g_answers);
  std::fflush(g_answers);
}

HWND ParseWindow(const std::string& text) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(text, nullptr, 0)));
}

std::string WindowText(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  std::string line = Utf8(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

std::string ProcessName(DWORD pid) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return "?";
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  const bool named = QueryFullProcessImageNameW(process, 0, path, &size) != FALSE;
  CloseHandle(process);
  if (!named) return "?";
  const std::wstring full(path, size);
  return Utf8(full.substr(full.find_last_of(L"\\/") + 1));
}

std::wstring g_install;  // setup's INSTALL

bool Setup(const std::vector<std::string>& words) {
  if (words.size() != 5) return false;
  const std::wstring install = Utf16(words[1]);
  g_install = install;
  SetInstallationModuleFolder(OVString(install.c_str()));
  GetModuleLoader().LoadCoreModules(OVString());
  bool ok = ovdltest::RegisterOurAudioPlugins(install);
  {
    CDownloaderSettings settings;
    settings.SetDownloadFolder(OVFilename(Utf16(words[2]).c_str()));
    settings.SetMaximumDownloads(2);
    settings.SetOpenFolderWhenComplete(true);
    ok = settings.Save() && ok;
  }
  {
    OVSettings uits(kOVUITSSettingsNode, 1);
    ok = uits.SetString(kOVUITSSeedTextValue, L"seed of the program's run", 0, kOVUITSSeedSecretKeyText) && ok;
    OVString keyText;
    ok = MakeUITSKeyText(OVFilename(Utf16(words[3]).c_str()), keyText) && ok;
    ok = uits.SetString(kOVUITSSigningKeyValue, keyText) && ok;
    std::wstring keyId = ovtest::ReadUtf8File(Utf16(words[4]));
    while (!keyId.empty() && (keyId.back() == L'\n' || keyId.back() == L'\r')) keyId.pop_back();
    ok = uits.SetString(kOVUITSKeyIdValue, OVString(keyId.c_str())) && ok;
  }
  // Every node is closed: the tools module goes.
  GetModuleLoader().UnloadAll(false);
  return ok;
}

void ListWindows() {
  EnumWindows(
      [](HWND window, LPARAM) -> BOOL {
        if (!IsWindowVisible(window)) return TRUE;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        wchar_t className[256] = {};
        GetClassNameW(window, className, 256);
        const LONG style = GetWindowLongW(window, GWL_STYLE);
        std::ostringstream line;
        line << reinterpret_cast<uintptr_t>(window) << " " << pid << " " << ProcessName(pid) << " "
             << ((style & WS_THICKFRAME) != 0 ? "sizable" : "fixed") << " " << Utf8(className) << "|"
             << WindowText(window);
        Answer(line.str());
        return TRUE;
      },
      0);
  Answer("end");
}

void ListTexts(HWND parent) {
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM) -> BOOL {
        Answer(std::to_string(GetDlgCtrlID(child)) + " " + WindowText(child));
        return TRUE;
      },
      0);
  Answer("end");
}

bool Run(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  if (words.empty()) return true;
  const std::string& command = words[0];
  const std::string rest = line.size() > command.size() + 1 ? line.substr(command.size() + 1) : std::string();
  if (command == "quit") return false;
  if (command == "setup") {
    // The paths may hold blanks: they come as one argument each, separated by tabs.
    std::vector<std::string> parts{command};
    for (size_t start = 0; start <= rest.size();) {
      size_t end = rest.find('\t', start);
      if (end == std::string::npos) end = rest.size();
      parts.push_back(rest.substr(start, end - start));
      start = end + 1;
    }
    Answer(Setup(parts) ? "ok" : "error setup");
  } else if (command == "settings") {
    SetInstallationModuleFolder(OVString(g_install.c_str()));
    {
      CDownloaderSettings settings;
      Answer("ok " + Utf8(settings.GetUserName().GetText()) + "|" + (settings.GetPassword().IsEmpty() ? "no" : "yes") +
             "|" + Utf8(settings.GetDownloadFolder().GetPath().GetText()));
    }
    GetModuleLoader().UnloadAll(false);
  } else if (command == "windows") {
    ListWindows();
  } else if (command == "foreground") {
    HWND foreground = GetForegroundWindow();
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &info);
    Answer("ok " + std::to_string(reinterpret_cast<uintptr_t>(foreground)) + " " +
           std::to_string(reinterpret_cast<uintptr_t>(info.hwndActive)) + " " +
           std::to_string(reinterpret_cast<uintptr_t>(info.hwndFocus)));
  } else if (command == "owner" && words.size() == 2) {
    Answer("ok " + std::to_string(reinterpret_cast<uintptr_t>(GetWindow(ParseWindow(words[1]), GW_OWNER))));
  } else if (command == "above" && words.size() == 3) {
    const HWND other = ParseWindow(words[2]);
    bool above = false;
    for (HWND below = GetWindow(ParseWindow(words[1]), GW_HWNDNEXT); below != nullptr && !above;
         below = GetWindow(below, GW_HWNDNEXT)) {
      above = below == other;
    }
    Answer(above ? "ok yes" : "ok no");
  } else if (command == "texts" && words.size() == 2) {
    ListTexts(ParseWindow(words[1]));
  } else if (command == "click" && words.size() == 3) {
    HWND button = GetDlgItem(ParseWindow(words[1]), std::stoi(words[2]));
    if (button == nullptr) {
      Answer("error no such button");
    } else {
      PostMessageW(button, BM_CLICK, 0, 0);
      Answer("ok");
    }
  } else if (command == "type" && words.size() >= 2) {
    Answer(ovtest::TypeOnKeyboard(Utf16(rest)) ? "ok" : "error type");
  } else if (command == "key" && words.size() == 2) {
    Answer(ovtest::PressOnKeyboard(static_cast<UINT>(std::stoi(words[1], nullptr, 0))) ? "ok" : "error key");
  } else if (command == "close" && words.size() == 2) {
    Answer(PostMessageW(ParseWindow(words[1]), WM_CLOSE, 0, 0) ? "ok" : "error close");
  } else if (command == "shot" && words.size() == 3) {
    const std::wstring path = ovtest::SaveWindowScreenshot(ParseWindow(words[1]), Utf16(words[2]));
    Answer(path.empty() ? "error shot" : "ok " + Utf8(path));
  } else if (command == "screen" && words.size() == 2) {
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const std::vector<uint32_t> pixels = ovtest::CaptureScreen(screen);
    const std::wstring path = ovtest::ArtifactPath(Utf16(words[1]));
    const bool written = !pixels.empty() && ovtest::WritePng(path, pixels, screen.right, screen.bottom);
    Answer(written ? "ok " + Utf8(path) : "error screen");
  } else {
    Answer("error unknown command " + command);
  }
  return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2 || (g_answers = _wfopen(argv[1], L"wb")) == nullptr) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (std::string line; std::getline(std::cin, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    try {
      if (!Run(line)) break;
    } catch (const std::exception& error) {
      Answer(std::string("error ") + error.what());
    }
  }
  CoUninitialize();
  std::fclose(g_answers);
  return 0;
}
