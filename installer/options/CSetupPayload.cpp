#include "installer/options/CSetupPayload.h"

#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupPaths.h"
#include "installer/options/CSetupProduct.h"
#include "system/files/OVFileNames.h"

namespace ovsetup {

namespace {

constexpr const wchar_t* kPayloadFolderName = L"Auralith\\";

}  // namespace

OVStringArray ListRequiredPackageFiles() {
  OVStringArray files;
  // The product data names the program; a name that is no plain file name names nothing
  // the package could hold.
  const OVString program = GetProgramFileName();
  if (IsSafeNamePart(program)) files.Add(kPayloadFolderName + program);
  for (const wchar_t* name : kRequiredPayloadFiles) files.Add(OVString(kPayloadFolderName) + name);
  for (const wchar_t* name : kRequiredInstallerFiles) files.Add(name);
  return files;
}

OVString FindMissingPackageFile(const CSetupOptions& options) {
  const OVString folder = options.GetInstallerFolder();
  const OVStringArray files = ListRequiredPackageFiles();
  for (int i = 0; i < files.GetCount(); ++i) {
    if (!IsExistingFile(folder + files[i])) return files[i];
  }
  return OVString();
}

}  // namespace ovsetup
