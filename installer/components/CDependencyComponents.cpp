// The dependency components.

#include "installer/components/CDependencyComponents.h"

#include <objbase.h>

#include "core/OVHandle.h"
#include "installer/components/CDependencyInstaller.h"
#include "installer/engine/CInstallEngine.h"
#include "installer/engine/CStaging.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVSystemInfo.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVBridges.h"
#include "system/programs/OVRunProgram.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"
#include "system/threads/OVMessagePump.h"

namespace ovsetup {

// The switches begin with a space because they are put directly behind the closing quote of the
// path, giving "...\dotnetfx.exe" /q:a and so on. The %d in the third text takes the Windows error
// code.
const SetupTexts kDotNetSetupTexts = {
    L" /q:a /c:\"install /l /q\"",
    L"Installing .NET Framework redistribution ...",
    L"Failed to execute (CreateProcess) .NET Framework Setup Program. Error code %d",
    L"Installation of .NET Framework was aborted due to time-out",
    L"Installation of .NET Framework was canceled",
};

const SetupTexts kWmfSetupTexts = {
    L" /Q:A",
    L"Installing Windows Media Format redistribution...",
    L"Failed to execute (CreateProcess) Windows Media Format Setup Program. Error code %d",
    L"Installation of Windows Media Format was aborted due to time-out",
    L"Installation of Windows Media Format was canceled",
};

// Starts the setup program and stays until it has ended, was cancelled or ran out of time. True
// means just that it ended by itself; whether it succeeded is for the caller to judge. On false
// the error text of the installer is set and exitCode is left untouched.
bool RunComponentSetup(CDependencyInstaller& installer, const OVString& path, const SetupTexts& texts,
                       DWORD* exitCode) {
  constexpr DWORD kRoundMs = 250;
  constexpr int kProgressCeiling = 65;
  constexpr UINT kEndedExitCode = 0x80004005;  // E_FAIL
  installer.SetProgressRange(0, 100);
  installer.SetProgressPos(0);
  installer.SetStatus(GetLocalizedString(texts.installing));

  // The quotes keep a path with spaces together as the first argument of the started program.
  OVString commandLine = OVString(L"\"") + path + L"\"" + texts.switches;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION created = {};
  // CreateProcessW may write into the command line it is given, so it gets the string's own
  // writable buffer.
  wchar_t* buffer = commandLine.LockBuffer();
  const BOOL started = CreateProcessW(path, buffer, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &created);
  // Read at once, before ReleaseBuffer or the texts below can make another system call that
  // replaces the error code.
  const DWORD startError = GetLastError();
  commandLine.ReleaseBuffer();
  if (!started) {
    installer.SetErrorText(OVString(GetLocalizedString(texts.startFailure), OVFormatArg(static_cast<int>(startError))));
    return false;
  }
  OVKernelHandle process(created.hProcess);
  OVKernelHandle thread(created.hThread);

  bool timedOut = false;
  int position = 0;
  int64_t waitedMs = 0;
  while (!installer.IsCancelled()) {
    // Handles the waiting messages of this thread once per round, so the window can repaint and a
    // cancel can arrive while the setup runs.
    PumpPendingMessages(nullptr, 0, 0xFFFFFFFF);
    if (WaitForSingleObject(process.Get(), kRoundMs) != WAIT_TIMEOUT) break;
    // The real progress is unknown, so the bar moves one step per round and stops at 65, after
    // about 16 seconds (65 rounds of 250 ms). The rest is filled when the program has ended.
    if (position < kProgressCeiling) installer.SetProgressPos(++position);
    // The time is compared before the current round is added. With a limit of 1000 ms, the sixth
    // round is the first to see more (1250), so the program is ended after about 1500 ms.
    if (waitedMs > installer.GetSetupTimeLimitMs()) {
      TerminateProcess(process.Get(), kEndedExitCode);
      timedOut = true;
      break;
    }
    waitedMs += kRoundMs;
  }
  if (installer.IsCancelled() && !timedOut) TerminateProcess(process.Get(), kEndedExitCode);
  DWORD code = kEndedExitCode;
  // TerminateProcess returns before the process is gone, so this wait is needed on that path as
  // well; the exit code is final only after it.
  WaitForSingleObject(process.Get(), INFINITE);
  GetExitCodeProcess(process.Get(), &code);
  installer.SetProgressPos(100);
  if (timedOut) {
    installer.SetErrorText(GetLocalizedString(texts.timeOut));
    return false;
  }
  // A cancel wins even if the program ended in the same round: the result is then reported as
  // cancelled, whatever its exit code.
  if (installer.IsCancelled()) {
    installer.SetErrorText(GetLocalizedString(texts.cancelled));
    return false;
  }
  if (exitCode != nullptr) *exitCode = code;
  return true;
}

}  // namespace ovsetup

// ---- .NET Framework ----

uint64_t CDotNetComponent::GetInstalledVersion() {
  // Goes through the subkeys, one per version, and keeps the highest that is marked as installed;
  // 0 means none. Install compares it with the minimum, and JudgeResult uses it as proof that the
  // setup left something behind.
  OVRegKey setup;
  if (setup.Open(ovsetup::MachineRoot(), ovsetup::kDotNetKey, KEY_READ) != ERROR_SUCCESS) return 0;
  uint64_t highest = 0;
  // A registry key name has at most 255 characters, so 256 leaves room for the ending null.
  wchar_t name[256];
  for (int index = 0; setup.GetSubKeyName(index, name, 256); ++index) {
    OVRegKey entry;
    if (entry.Open(setup.GetHandle(), name, KEY_READ) != ERROR_SUCCESS) continue;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    // Just a DWORD of exactly 1 counts as installed. Subkeys without the value, or with another
    // type, are passed over and the search goes on.
    if (entry.QueryValue(L"Install", &type, &value, &size) != ERROR_SUCCESS || type != REG_DWORD || value != 1) {
      continue;
    }
    // "v4.0.30319": the name without its leading "v".
    const uint64_t version = ParseVersion64(OVString(name).MidToEnd(1));
    if (version > highest) highest = version;
  }
  return highest;
}

OVString CDotNetComponent::ExitCodeText(DWORD exitCode) {
  struct Entry {
    DWORD code;
    const wchar_t* text;
  };
  static const Entry kTexts[] = {
      {0, L""},
      {3010, L""},
      {4096, L"Invalid parameters"},
      {4097,
       L"You do not have the permissions required to install or uninstall this application. Please contact your "
       L"administrator."},
      {4098, L"Installation of Windows Installer components failed."},
      {4099, L"Windows Installer is not installed properly on computer."},
      {4100, L"CreateMutex failed."},
      {4101, L"Another instance of setup is already running."},
      {4102, L"Cannot open MSI Database"},
      {4103, L"Cannot read from MSI Database"},
      {4111, L"Cannot get Temporary directory."},
      {4113,
       L"A beta version of the .NET Framework was detected on the computer. You must uninstall any beta versions "
       L"before attempting to install Dotnetfx.exe."},
      {4115, L"Temporary directory too long."},
      {4116, L"Source directory too long."},
      {4118, L"Cannot write to log."},
      {4119, L"The Darwin service is hung and requires a reboot in order to continue."},
      {4120, L"An internal error occurred while trying to initialize the Darwin Service."},
  };
  for (const Entry& entry : kTexts) {
    if (entry.code == exitCode) return OVString(entry.text);
  }
  return OVString(L"Setup Failure\u2014unknown reason.");
}

// Success needs both a good exit code and a version found in the registry. 3010 is the Windows
// code for success that needs a restart, so it counts as good and sets restartNeeded. A code of
// 4101 gives "Error 4101: Another instance of setup is already running."
bool CDotNetComponent::JudgeResult(DWORD exitCode) {
  if (GetInstalledVersion() != 0 && (exitCode == 0 || exitCode == 3010)) {
    if (exitCode == 3010) installer_.GetOptions().restartNeeded = true;
    return true;
  }
  installer_.SetErrorText(OVString(GetLocalizedString(L".NET Framework Setup failed.\r\nError %d: %s"),
                                   OVFormatArg(static_cast<int>(exitCode)),
                                   GetLocalizedString(ExitCodeText(exitCode))));
  return false;
}

bool CDotNetComponent::Install() {
  const uint64_t required = ParseVersion64(ovsetup::GetServiceValue(L"/*/SpecialFeatures/MinDotNetVersion", L""));
  // With no framework installed the left side is 0, so a required version of 0 is met and nothing
  // is installed.
  if (GetInstalledVersion() >= required) return true;
  installer_.SetProgressPos(0);
  installer_.SetProgressRange(0, 100);
  CSetupOptions& options = installer_.GetOptions();
  OVString path = options.FindSupportFile(OVString(L"dotnetfx.exe"), true);
  if (path.IsEmpty()) {
    // Reached when no dotnetfx.exe was found beside the setup. The second search, with false,
    // gives the path under which the download is saved; if that or the address is empty, the
    // component fails without a text of its own and OnFailure supplies a general one.
    const OVString address = GetProductString(16);
    path = options.FindSupportFile(OVString(L"dotnetfx.exe"), false);
    if (address.IsEmpty() || path.IsEmpty()) return false;
    installer_.SetStatus(GetLocalizedString(L"Downloading .NET Framework redistribution from server..."));
    // The order matters: a downloaded file is started only after VerifyDownloadedSetup has
    // accepted it.
    if (!installer_.Download(address, path) || !installer_.VerifyDownloadedSetup(path)) return false;
  }
  // Cancelling is switched off while the framework's setup runs and on again below, whether it
  // succeeded or not.
  installer_.SetCancelAllowed(false);
  DWORD exitCode = 0;
  bool ok = ovsetup::RunComponentSetup(installer_, path, ovsetup::kDotNetSetupTexts, &exitCode);
  if (ok) ok = JudgeResult(exitCode);
  installer_.SetCancelAllowed(true);
  return ok;
}

// A cancel by the user gives false without a message. Any other failure is shown, with the text
// left by Install where there is one, and gives true.
bool CDotNetComponent::OnFailure() {
  if (installer_.IsCancelled()) return false;
  OVString text = installer_.GetErrorText();
  if (text.IsEmpty()) text = GetLocalizedString(L"Installation of .NET Framework failed.");
  ShowMessageBox(text, GetLocalizedString(L"Information"));
  return true;
}

// ---- MSXML 4 ----

bool CMsxml4Component::Install() {
  installer_.SetProgressRange(0, 100);
  installer_.SetProgressPos(0);
  installer_.SetStatus(GetLocalizedString(L"Installing MSXML4 ..."));
  CSetupOptions& options = installer_.GetOptions();
  const OVString systemFolder = installer_.GetSystemFolder();
  static const wchar_t* const kFiles[] = {L"MSXML4A.DLL", L"MSXML4R.DLL", L"MSXML4.DLL"};
  int progress = 0;
  for (const wchar_t* name : kFiles) {
    const OVString source = options.FindSupportFile(OVString(name), true);
    const OVString target = systemFolder + name;
    // Copied only when the supplied file is newer, so an equal or later version in the system
    // folder stays as it is. A file that was not supplied is skipped.
    if (!source.IsEmpty() && ReadFileVersion64(source) > ReadFileVersion64(target)) {
      SetFileAttributesW(source, FILE_ATTRIBUTE_NORMAL);
      // CopyFileW refuses to overwrite a read-only or hidden file, so those attributes are cleared
      // on the target first.
      SetFileAttributesW(target, FILE_ATTRIBUTE_NORMAL);
      if (!CopyFileW(source, target, FALSE)) {
        // A copy fails, for example, when the library is in use. Then the replacement is put off
        // to the next restart, and if that can not be arranged the file is staged for the final
        // step of the installation.
        if (ovsetup::ReplaceAtRestart(options, source, target)) {
          options.restartNeeded = true;
        } else {
          ovsetup::StageForFinalize(options, source, target, false);
        }
      }
    }
    progress += 25;
    installer_.SetProgressPos(progress);
  }
  // Registered after the loop, when the two companion files have had their turn as well.
  RegisterDllInProcess(systemFolder + L"MSXML4.DLL", true);
  installer_.SetProgressPos(100);
  return true;
}

bool CMsxml4Component::OnFailure() {
  return !installer_.IsCancelled();
}

// ---- DirectX ----

bool CDirectXComponent::Install() {
  // Nothing to do on Windows 2000 and earlier, or when the library this package brings is already
  // in the system folder.
  if (GetWindowsVersion(nullptr) <= kWindows2000 ||
      GetFileAttributesW(installer_.GetSystemFolder() + L"d3dx9_43.dll") != INVALID_FILE_ATTRIBUTES) {
    return true;
  }
  // The outcome is not looked at: a failed DirectX setup does not fail the component.
  installer_.RunSetup(OVString(L"d3dx943.exe"), OVString(), GetLocalizedString(L"DirectX components"), 15);
  return true;
}

// ---- Windows Media Format ----

CWmfComponent::CWmfComponent(CDependencyInstaller& installer) : CDependencyComponent(installer) {
  // Remembers whether this call succeeded, because each success must be balanced by one
  // CoUninitialize on the same thread. If the thread already uses another threading model the call
  // fails, and the destructor must then leave COM alone.
  comInitialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

CWmfComponent::~CWmfComponent() {
  if (comInitialized_) CoUninitialize();
}

int CWmfComponent::GetRequiredVersion() {
  // Worked out once and kept. 0 stands for a Windows that needs no package, and Install then ends
  // at once with success.
  if (required_ != 0) return required_;
  const int windows = GetWindowsVersion(nullptr);
  if (windows == kWindows2000) {
    required_ = kWindowsMedia9For2000;
  } else if (windows == kWindowsXP) {
    const bool wantEleven = OVString::ParseInt(ovsetup::GetServiceValue(L"/*/SpecialFeatures/InstallWMF110", L"")) != 0;
    OVRegKey ident;
    ident.Open(ovsetup::MachineRoot(), ovsetup::kIdentKey, KEY_READ);
    const OVString identText = ident.GetString(L"Ident", L"");
    // Version 11 needs both the product's switch and this check. An Ident of "3.1" gives 9.5 even
    // with the switch on; "4.0" or an empty Ident gives 11.
    const bool identPasses = identText.IsEmpty() || OVString::ParseDouble(identText, nullptr, true) >= 3.2;
    required_ = wantEleven && identPasses ? kWindowsMedia11 : kWindowsMedia95;
  }
  return required_;
}

// The first two codes are successes and have no text. Codes that are not listed, among them the
// 0x80004005 that JudgeResult uses for a missing result, give "Unknown error."
OVString CWmfComponent::ResultText(uint32_t value) {
  switch (value) {
    case 0xD2AF8:
    case 0xD2AF9:
      return OVString();
    case 0xC00D2AFA:
      return L"Installation was not successful and some file cleanup is not complete. For best results, restart your "
             L"computer.";
    case 0xC00D2AFB:
      return L"Installation was not successful. To continue, you must restart your computer.";
    case 0xC00D2AFC:
      return L"Installation was not successful.";
    case 0xC00D2AFD:
      return L"Setup cannot migrate the Windows Media Digital Rights Management (DRM) components.";
    case 0xC00D2AFE:
      return L"Some skin or playlist components cannot be installed.";
    case 0xC00D2AFF:
      return L"Setup cannot migrate the Windows Media Digital Rights Management (DRM) components. In addition, some "
             L"skin or playlist components cannot be installed.";
    case 0xC00D2B00:
      return L"Installation is blocked because your computer does not meet one or more of the setup "
             L"requirements.\r\nPlease visit Windows Update to download appropriate updates from Microsoft before "
             L"installing WMF.";
    default:
      return L"Unknown error.";
  }
}

// Judges by what the setup wrote in the user's part of the registry, not by its exit code, which
// Install does not ask for.
bool CWmfComponent::JudgeResult() {
  OVRegKey setup;
  DWORD value = 0x80004005;
  bool read = false;
  if (setup.Open(ovsetup::UserRoot(), ovsetup::kMediaPlayerSetupKey, KEY_READ) == ERROR_SUCCESS) {
    DWORD type = 0;
    DWORD size = sizeof(value);
    read = setup.QueryValue(L"InstallResult", &type, &value, &size) == ERROR_SUCCESS && type == REG_DWORD;
    // A value of the wrong type may already have overwritten part of the number, so the general
    // failure code is put back for the error text.
    if (!read) value = 0x80004005;
  }
  bool pendingRenames = false;
  {
    OVRegKey sessionManager;
    if (sessionManager.Open(ovsetup::MachineRoot(), ovsetup::kSessionManagerKey, KEY_READ) == ERROR_SUCCESS) {
      DWORD type = 0;
      DWORD size = 0;
      // Without a buffer the query just tells whether the value exists. Renames left waiting by
      // other programs count too, as any of them needs a restart.
      pendingRenames =
          sessionManager.QueryValue(L"PendingFileRenameOperations", &type, nullptr, &size) == ERROR_SUCCESS;
    }
  }
  // 0xD2AF9 is a success and 0xC00D2AFB a failure, yet both ask for a restart, so this is decided
  // before success is.
  if ((read && (value == 0xD2AF9 || value == 0xC00D2AFB)) || pendingRenames) {
    installer_.GetOptions().restartNeeded = true;
  }
  // The top bit marks a failure, as in an HRESULT: 0xD2AF8 is positive as a signed number and
  // succeeds, 0xC00D2AFC is negative and fails.
  const bool succeeded = read && static_cast<int32_t>(value) >= 0;
  if (!succeeded) {
    installer_.SetErrorText(
        OVString(GetLocalizedString(L"Windows Media Format Setup failed. Error Code 0x%x\r\n%s\r\n"),
                 OVFormatArg(static_cast<int>(value)), GetLocalizedString(ResultText(value))));
  }
  return succeeded;
}

bool CWmfComponent::Install() {
  installer_.SetProgressRange(0, 100);
  installer_.SetProgressPos(0);
  const int required = GetRequiredVersion();
  if (required == 0) {
    installer_.SetErrorText(
        GetLocalizedString(L"Windows Media Format is not required or not available for this operating system"));
    return true;
  }
  if (GetWindowsMediaFormatVersion() >= required) {
    installer_.SetProgressPos(100);
    return true;
  }
  // The choice for version 9.5; the branches below replace it for Windows 2000 and for version 11.
  // File name and product string number belong together, as the string holds the download address
  // of that same package.
  const wchar_t* setupName = L"WMFDist95.exe";
  int textNumber = 12;
  if (required == kWindowsMedia9For2000) {
    setupName = L"WMFDist902k.exe";
    textNumber = 11;
  } else if (required == kWindowsMedia11) {
    setupName = L"WMFDist110.exe";
    textNumber = 13;
  }
  CSetupOptions& options = installer_.GetOptions();
  OVString path = options.FindSupportFile(OVString(setupName), true);
  if (path.IsEmpty()) {
    const OVString address = GetProductString(textNumber);
    // The download is saved as WMFDist.exe whichever version it is; the versioned names are used
    // just for the search for a supplied file.
    path = options.FindSupportFile(OVString(L"WMFDist.exe"), false);
    if (address.IsEmpty() || path.IsEmpty()) return false;
    installer_.SetStatus(GetLocalizedString(L"Downloading Windows Media Format redistribution from server..."));
    if (!installer_.Download(address, path) || !installer_.VerifyDownloadedSetup(path)) return false;
  }
  installer_.SetCancelAllowed(false);
  if (!ovsetup::RunComponentSetup(installer_, path, ovsetup::kWmfSetupTexts, nullptr)) return false;
  return JudgeResult();
}

bool CWmfComponent::OnFailure() {
  // Shows a message after a cancel too, unlike the .NET component, and gives false in every case,
  // in line with its text that the installation can not continue.
  const OVString error = installer_.GetErrorText();
  const OVString text =
      error.IsEmpty()
          ? GetLocalizedString(L"Installation of Windows Media files failed. Can not continue with installation.")
          : error + GetLocalizedString(L" Can not continue with installation.");
  ShowMessageBox(text, GetLocalizedString(L"Information"));
  return false;
}

// ---- The rest ----

bool CEmptyComponent::OnFailure() {
  return !installer_.IsCancelled();
}

// Copies the supplied media into "Media\" below the destination folder, which must end with a
// backslash because the name is simply appended. Without a media folder there is nothing to do,
// and that is a success.
bool CStartupMediaComponent::Install() {
  CSetupOptions& options = installer_.GetOptions();
  const OVString folder = options.GetMediaFolder();
  if (folder.IsEmpty()) return true;
  installer_.SetProgressRange(0, 100);
  installer_.SetProgressPos(0);
  installer_.SetStatus(GetLocalizedString(L"Installing media..."));
  const OVString media = options.GetDestinationFolder() + L"Media\\";
  // Media files are copied, never registered: a library among them is only a file.
  OVStringArray notRegistered;
  CInstallEngine engine(options);
  engine.InstallFolder(folder, media, true, installer_.GetPage(), &notRegistered);
  const OVString playlist = media + L"Playlist.mpl";
  // The setting is written only when the playlist is really there after the copying, so it does
  // not point to a missing file.
  if (FileExists(playlist, false)) {
    OVSettings properties(L"Properties", 0);
    properties.SetString(L"Install - Startup Media", playlist);
  }
  return true;
}

// Runs both server setups one after the other. Neither result is looked at, so the second starts
// even if the first failed, and the component succeeds either way.
bool CMediaServerComponent::Install() {
  installer_.RunSetup(OVString(L"SqueezeboxServer.exe"), OVString(L"/silent"), GetLocalizedString(L"Squeezebox Server"),
                      -1);
  installer_.RunSetup(OVString(L"WhitebearMediaServerSetup.exe"), OVString(L"/silent"),
                      GetLocalizedString(L"Whitebear Media Server"), -1);
  return true;
}
