// The finalize list's persisted form, the run-once entry and the run marker.

#include "installer/engine/CFinalizeList.h"

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupProduct.h"
#include "installer/options/CSetupRegistry.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"

namespace ovsetup {

namespace {

// The byte form of OVString::SaveToFile: UTF-16 little-endian with its byte-order mark.
constexpr int kUtf16WithMark = 3;

}  // namespace

bool IsDeleteEntry(const OVString& entry) { return entry.Find(kDeleteFileMark) >= 0; }

OVString MakeFinishCommandLine(const OVString& destinationFolder) {
  // Both parts in double quotes: a blank in the destination must not split the path
  // (a folder name cannot hold a double quote).
  return OVString(L"\"%sKitloader.exe\" \"/FinishInstall\"", destinationFolder);
}

bool PersistFinalizeList(const CSetupOptions& options) {
  if (options.finalizeList.GetCount() == 0 && options.registerAtFinish.GetCount() == 0) return false;
  OVSettings finalize(L"Installer\\Finalize", 1);
  int installCount = 0;
  int deleteCount = 0;
  for (int i = 0; i < options.finalizeList.GetCount(); ++i) {
    const OVString entry = options.finalizeList.Get(i);
    if (IsDeleteEntry(entry)) {
      finalize.SetString(OVString(L"Delete File (%d)", OVFormatArg(deleteCount++)), entry);
    } else {
      finalize.SetString(OVString(L"Install File (%d)", OVFormatArg(installCount++)), entry);
    }
  }
  {
    OVRegKey runOnce;
    if (runOnce.Create(UserRoot(), kRunOnceKey, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE, nullptr,
                       nullptr) == ERROR_SUCCESS) {
      runOnce.SetString(kRunOnceValue, MakeFinishCommandLine(options.GetDestinationFolder()));
    }
  }
  for (int i = 0; i < options.registerAtFinish.GetCount(); ++i) {
    finalize.SetString(OVString(L"Register File (%d)", OVFormatArg(i)), options.registerAtFinish.Get(i));
  }
  return true;
}

bool WriteRunMarker(const CSetupOptions& options) {
  const OVString program = options.GetDestinationFolder() + GetProgramFileName();
  const OVString text = OVString(L"OVFI0001\r\n") + program;
  return text.SaveToFile(options.GetInstallerFolder() + L"Finish.txt", kUtf16WithMark);
}

}  // namespace ovsetup
