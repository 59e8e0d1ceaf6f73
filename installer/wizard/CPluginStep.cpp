// The Installing page's plug-in step: the shell extension and the plug-in packages.

#include <windows.h>

#include "installer/engine/CStaging.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/packages/CPluginPackage.h"
#include "installer/wizard/CInstallSequence.h"
#include "installer/wizard/CSettingsHelper.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVProcessInfo.h"
#include "system/process/OVSharedMemory.h"
#include "system/programs/OVRunProgram.h"
#include "system/settings/OVSettings.h"

void CPluginStep::InstallPluginPackages(CSetupOptions& options, CInstallProgress* page) const {
  // The product now lives in the destination folder. At start-up the process named the
  // folder of an earlier installation as its program folder (none on a first
  // installation); the packages' copies and registry paths, Kitloader and the skins and
  // file types chosen on the pages that follow belong to the product just installed.
  if (OVProcessInfo* info = GetProcessInfo(true)) info->SetInstallPath(options.GetDestinationFolder(), false, false);
  page->SetHeader(GetLocalizedString(L"Installing Plugins"),
                  GetLocalizedString(L"Please wait while Setupwright installs and registers plug-ins."), false);
  page->SetProgressRange(0, 5);
  page->SetProgressPos(0);
  page->SetStatus(GetLocalizedString(L"Initializing..."));

  OVStringArray packages;
  options.CollectPackages(packages);
  page->SetProgressRange(0, packages.GetCount() + 1);
  page->SetProgressPos(0);
  page->SetStatus(OVString(GetLocalizedString(L"Installing %s Shell Integration"), ovsetup::GetProgramName()));
  // The shell extension's library waits for a restart when it was in use; it is
  // registered then.
  if (GetSettingInt(CSettingsHelper::kShellIntegration) != 0 && options.shellExtensionInPlace) {
    RegisterDllWithKitloader(L"Shell Extensions", true);
  }
  page->SetProgressPos(1);

  for (int i = 0; i < packages.GetCount(); ++i) {
    const OVString file = packages.Get(i);
    CPluginPackage package(false, false, true);
    if (package.Open(file)) {
      page->SetStatus(OVString(GetLocalizedString(L"Installing plug-in '%s'"), package.GetName()));
      // The package raises the flag when its installation fails.
      OVSharedMemory errorFlag;
      if (errorFlag.Create(ovsetup::kInstallPackageErrorName, 4)) *static_cast<volatile LONG*>(errorFlag.GetView()) = 0;
      if (package.Install(false)) {
        package.Cleanup();
      } else {
        // The package is tried again with the finalize list at the next logon.
        ovsetup::StageForFinalize(options, file, OVString(), false);
      }
      OVSettings system(L"Plugins\\System", 1);
      system.SetString(package.GetName(), L"installed");
    }
    page->SetStatus(OVString());
    page->SetProgressPos(i + 2);
  }
  page->ScheduleNextStep();
}
