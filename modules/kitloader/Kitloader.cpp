// Kitloader: registers or unregisters the COM library named on its command line.
//   Kitloader.exe /RegDLL <path>      DllRegisterServer of the library
//   Kitloader.exe /UnRegDLL <path>    DllUnregisterServer of the library
// The switch ignores letter case. The path is the rest of the command line after the
// switch (it may hold blanks; one pair of surrounding quotation marks is removed) and
// must be a full path: the library's folder is made current and the library is loaded
// with its own folder first in the search for its dependencies. The name "Shell Extensions"
// (any letter case) stands for the product's shell-extension library, "OVShellExt.dll"
// beside this program: the installer and the settings register it by that name. Exit
// code 0 on success, 1 for a command line it does not understand, 2 when the library
// could not be loaded or refused. Nothing is shown.

#include <windows.h>

#include <ole2.h>

#include "core/OVBoundary.h"
#include "core/OVLibrary.h"
#include "core/OVString.h"

namespace {

constexpr int kSucceeded = 0;
constexpr int kUsage = 1;
constexpr int kFailed = 2;

constexpr const wchar_t* kShellExtensionsName = L"Shell Extensions";
constexpr const wchar_t* kShellExtensionFile = L"OVShellExt.dll";

// The folder of this program, with a trailing backslash; empty when unknown.
OVString ProgramFolder() {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return OVString();
  const OVString path(buffer, static_cast<int>(length));
  const int separator = path.ReverseFindOneOf(L"\\/");
  return separator < 0 ? OVString() : path.Left(separator + 1);
}

// The command line after the program's own name (quoted or up to the first blank).
OVString ArgumentText() {
  OVString line(GetCommandLineW());
  int end = -1;
  if (line.FirstCharIs(L'"')) {
    end = line.FindChar(L'"', 1);
  } else {
    end = line.FindChar(L' ');
  }
  OVString arguments = end < 0 ? OVString() : line.MidToEnd(end + 1);
  arguments.Trim();
  return arguments;
}

bool CallServerEntry(const OVString& path, bool doRegister) {
  if (!OVLibrary::IsFullPath(path)) return false;
  // Libraries name their type library or data files without a folder while they
  // register; this program was started in whatever folder its caller had.
  const int separator = path.ReverseFindOneOf(L"\\/");
  if (separator > 0) SetCurrentDirectoryW(path.Left(separator + 1));
  OVLibrary library;
  if (!library.Load(path, LOAD_WITH_ALTERED_SEARCH_PATH)) return false;
  using ServerEntry = HRESULT(STDAPICALLTYPE*)();
  FARPROC address = library.GetProcAddress(doRegister ? "DllRegisterServer" : "DllUnregisterServer");
  if (address == nullptr) return false;
  return SUCCEEDED(reinterpret_cast<ServerEntry>(reinterpret_cast<void*>(address))());
}

int Run() {
  const OVString arguments = ArgumentText();
  OVString path;
  bool doRegister = true;
  if (arguments.BeginsWith(L"/RegDLL ", true)) {
    path = arguments.MidToEnd(8);
  } else if (arguments.BeginsWith(L"/UnRegDLL ", true)) {
    path = arguments.MidToEnd(10);
    doRegister = false;
  } else {
    return kUsage;
  }
  path.Trim();
  if (path.GetLength() >= 2 && path.FirstCharIs(L'"') && path.EndsWithChar(L'"')) {
    path = path.Mid(1, path.GetLength() - 2);
  }
  if (path.IsEmpty()) return kUsage;
  if (path.CompareNoCase(kShellExtensionsName) == 0) {
    const OVString folder = ProgramFolder();
    if (folder.IsEmpty()) return kFailed;
    path = folder + kShellExtensionFile;
  }
  // As RegSvr32 does, so that libraries that use COM while registering find it ready.
  const HRESULT ole = OleInitialize(nullptr);
  const bool done = CallServerEntry(path, doRegister);
  if (SUCCEEDED(ole)) OleUninitialize();
  return done ? kSucceeded : kFailed;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ovcore::InstallOutOfMemoryHandler("Kitloader.exe");
  return ovcore::RunAtBoundary("Kitloader.exe wWinMain", Run);
}
