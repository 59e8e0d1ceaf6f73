// The downloader's start-up, its single-instance rule and the run of its main window.

#include "downloader/app/CQuaveraDownloader.h"

#include "downloader/app/CMainWnd.h"
#include "downloader/update/PendingInstall.h"
#include "system/diagnostics/OVTraceScope.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"
#include "ui/controls/factory/OVControlsSetup.h"
#include "ui/framework/windows/OVWindowUtilities.h"

CQuaveraDownloader::CQuaveraDownloader() = default;

CQuaveraDownloader::~CQuaveraDownloader() {
  DestroyMainWindow();
  mutex_.reset();
}

bool CQuaveraDownloader::InitInstance() {
  // Nothing is registered by this program: a registration run ends at once, before
  // any module, mutex or window.
  const OVCommandLine& commandLine = GetCommandLine();
  if (commandLine.GetSwitch(L"/register") || commandLine.GetSwitch(L"/unregister")) return false;

  if (OVProcessInfo* info = GetProcessInfo(true)) info->SetInstallPath(GetModuleFolder(), true, true);
  if (!OVGuiApplication::InitInstance()) return false;
  // The factory's buttons, texts and pictures are the controls layer's.
  ovui::ConnectControls();

  // A module that fails to load is left to the bridges' own fallbacks.
  GetModuleLoader().LoadCoreModules(OVString());
  SetToolsStartupMode(7);
  if (OVLogService* log = GetLogService(false)) log->SetLevel(0x7FFFFFFF, 0, true);
  OVTraceScope scope(1, L"CQuaveraDownloader::InitInstance");

  OVSkinService* skin = GetSkinService(true);
  if (skin == nullptr) return false;
  titlebarIcon_.Reset(skin->LoadIcon(L"Titlebar Icon", 0));
  skin->Load();

  mutex_ = std::make_unique<OVMutex>();
  mutex_->Create(kInstanceName);
  if (mutex_->AlreadyExists()) {
    TellRunningInstance(commandLine);
    return false;
  }
  // A pending self-update that starts its installer ends this process.
  return !RunPendingInstall(true);
}

bool CQuaveraDownloader::TellRunningInstance(const OVCommandLine& commandLine) {
  // "/Protocol" counts only with an argument after it: the last argument is not
  // searched.
  OVCommandLineSwitch protocol;
  if (commandLine.GetSwitch(L"/Protocol", &protocol, 1) && protocol.values.GetCount() > 0 &&
      protocol.values[0].FindNoCase(kProtocolCommand) >= 0) {
    const HWND running = FindWindowByClassName(nullptr, kInstanceName, 1, OVWndRef(), 0, nullptr);
    if (running != nullptr && ::IsWindow(running) &&
        ::PostMessageW(running, kCheckForDownloadsMessage, 0, 0) != FALSE) {
      return true;
    }
  }
  ShowMessageBox(GetLocalizedString(L"Another instance of the Quavera Downloader is already running on this system."),
                 GetLocalizedString(L"Already Running"), L"");
  return false;
}

void CQuaveraDownloader::RunMessageLoop() {
  DestroyMainWindow();
  mainWindow_ = std::make_unique<CMainWnd>();
  mainWindow_->DoModal(OVWndRef(), 0, 0);
  DestroyMainWindow();
}

bool CQuaveraDownloader::OnCommandLine(const wchar_t* commandLine) {
  if (!mainWindow_ || !mainWindow_->IsWindow()) return false;
  if (commandLine == nullptr || OVString(commandLine).FindNoCase(kProtocolCommand) < 0) return false;
  mainWindow_->CheckForNewDownloads();
  return true;
}

bool CQuaveraDownloader::RequestExit() {
  if (!mainWindow_ || !mainWindow_->IsWindow()) return true;
  mainWindow_->EndModal(2, false);
  return false;
}

void CQuaveraDownloader::DestroyMainWindow() {
  if (!mainWindow_) return;
  mainWindow_->Destroy();
  mainWindow_.reset();
}
