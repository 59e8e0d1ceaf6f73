// CSetupApp: the installer's start-up, its single-instance rule and the run of the wizard.

#include "installer/app/CSetupApp.h"

#include <commctrl.h>

#include "core/OVStringArray.h"
#include "installer/checks/CSystemChecks.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupPayload.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "installer/wizard/CSetupWizard.h"
#include "installer/wizard/CSkinSelection.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/process/OVProcessInfo.h"
#include "system/registry/OVRegKey.h"
#include "ui/controls/factory/OVControlsSetup.h"

namespace {

// Where registry virtualisation keeps per-user copies of machine keys.
constexpr const wchar_t* kVirtualStoreKeys[] = {
    L"Software\\Classes\\VirtualStore\\Machine\\Software",
    L"Software\\Classes\\VirtualStore\\Machine\\Software\\Wow6432Node",
};

// The payload's Standard View skins, below the payload folder.
constexpr const wchar_t* kStandardSkins = L"Skins\\Standard View\\";
constexpr const wchar_t* kAlwaysOverwrite = L"System\\Always Overwrite\\";

// A Standard View skin by the Appearance page's rules.
bool IsStandardViewSkin(const OVString& path) {
  OVString folder = path;
  folder.FixTrailingBackslash();
  return CSkinSelection().IsValidSkin(CSkinSelection::kStandardView, folder);
}

}  // namespace

OVString ovsetup::ChooseSkinFile(const OVString& skinFolder, const OVString& settingName,
                                 const OVString& currentSkinPath, bool (*isValidSkin)(const OVString& path)) {
  OVString name = settingName;
  OVStringArray parts;
  parts.SplitPath(currentSkinPath);
  if (parts.GetCount() >= 2) {
    const OVString last = parts[parts.GetCount() - 1];
    if (isValidSkin != nullptr && isValidSkin(skinFolder + last)) name = last;
  }
  return skinFolder + name;
}

CSetupApp::CSetupApp(CSetupOptions& options) : options_(options) {}

CSetupApp::CSetupApp() : CSetupApp(GetSetupOptions()) {}

CSetupApp::~CSetupApp() { mutex_.reset(); }

bool CSetupApp::RequestExit() { return true; }

bool CSetupApp::ExitInstance() {
  GetModuleLoader().UnloadAll(true);
  return OVGuiApplication::ExitInstance();
}

void CSetupApp::RemoveVirtualStoreCopies() {
  for (const wchar_t* path : kVirtualStoreKeys) {
    OVRegKey store(ovsetup::UserRoot(), path, false, KEY_READ | KEY_WRITE);
    // With everything below it: a copy always holds the product keys below the maker's
    // key, and Windows deletes no key that still has sub-keys.
    if (store.IsOpen()) store.DeleteKeyTree(L"Orvane");
  }
}

void CSetupApp::PrepareProcess() {
  OVGuiApplication::InitInstance();
  ::InitCommonControls();
  // The factory's buttons, texts and pictures are the controls layer's.
  ovui::ConnectControls();

  mutex_ = std::make_unique<OVMutex>();
  mutex_->Create(mutexName_);

  RemoveVirtualStoreCopies();

  const OVString payload = options_.GetPayloadFolder();
  if (OVProcessInfo* info = GetProcessInfo(true)) {
    info->SetInstallerFlag(true);
    // The outside modules and the data come from the payload from now on.
    info->SetModuleFolder(payload);
    info->SetDataFolder(payload);
    info->DetectInstallPath(ovsetup::GetInstallationName(), false, true);
  }

  options_.ReadInstallXml();
  OVString arguments;
  GetCommandLine().JoinArguments(arguments, 0);
  options_.ParseSwitches(arguments);

  ChooseSkin();

  if (ovsetup::GetServiceInt(L"/*/Installer/ShowLanguageSelection", 0) != 0) {
    if (OVTranslator* translator = GetTranslator(1, true)) translator->ShowLanguageSelection();
  }
}

void CSetupApp::ChooseSkin() {
  OVSkinService* skin = GetSkinService(true);
  if (skin == nullptr) return;
  titlebarIcon_.Reset(skin->LoadIcon(L"Titlebar Icon", 0));
  const OVString folder = options_.GetPayloadFolder() + kStandardSkins;
  const OVString name = ovsetup::GetServiceValue(L"/*/General/DoveZoza", L"");
  // The skin the person chose for the installed product, when it is still valid. No
  // default is stored here: a run that is cancelled leaves the stored choice as it was.
  const OVString current = CSkinSelection().GetSkin(CSkinSelection::kStandardView, false, false);
  const OVString file = ovsetup::ChooseSkinFile(folder, name, current, &IsStandardViewSkin);
  skin->SetSkinFile(file.GetText());
}

bool CSetupApp::ChecksSkippedByKeys() const {
  KeyStateFunction state = keyState_ != nullptr ? keyState_ : &::GetKeyState;
  return state(VK_CONTROL) < 0 && state(VK_SHIFT) < 0 && state('F') < 0;
}

bool CSetupApp::CheckSystem() {
  CSystemFacts machine;
  return ::CheckSystem(options_, facts_ != nullptr ? *facts_ : machine);
}

void CSetupApp::RenameLauncher() {
  // The name comes from the product data; it only ever names a file in that folder.
  const OVString launcher = ovsetup::GetLauncherName();
  if (!ovsetup::IsSafeNamePart(launcher)) return;
  const OVString folder = options_.GetInstallerFolder() + kAlwaysOverwrite;
  ::MoveFileW((folder + kPayloadLauncher).GetText(), (folder + launcher).GetText());
}

bool CSetupApp::InitInstance() {
  PrepareProcess();

  // Another installer runs, or its mutex belongs to a user who refused us.
  if (mutex_->AlreadyExists()) {
    ShowMessageBox(GetLocalizedString(L"Another instance of the Orvane installer is already running on this system.\r\n\r\n") +
                       GetLocalizedString(L"Please finish any other Orvane installations and try again."),
                   L"Orvane Installer");
    return false;
  }
  // Without its package there is nothing to install: say what is missing instead of
  // opening a wizard that names no product and fails in the middle of the copy.
  const OVString missing = ovsetup::FindMissingPackageFile(options_);
  if (!missing.IsEmpty()) {
    ShowMessageBox(OVString(GetLocalizedString(L"Setupwright cannot find the files it installs: \"%s\" is missing "
                                               L"beside it.\r\n\r\nPlease run Setupwright from its complete "
                                               L"installation package."),
                            options_.GetInstallerFolder() + missing),
                   L"Setupwright");
    SetExitCode(kExitIncompletePackage);
    return false;
  }
  if (!ChecksSkippedByKeys() && !CheckSystem()) return false;

  RenameLauncher();

  CSetupWizard wizard(options_);
  if (wizard.CreatePopup(OVWndRef(), 0, 0, true, true)) wizard.RunModalLoop();
  wizard.Destroy();
  return false;
}
