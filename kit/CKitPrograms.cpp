/*
 * Cuts the program's name off the raw command line and records the running program's folder as
 * install path.
 */
#include "kit/CKitPrograms.h"

#include <windows.h>

#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"

namespace ovkit {

OVString GetArgumentText() {
  const OVString line(GetCommandLineW());
  int end = -1;
  if (line.FirstCharIs(L'"')) {
    end = line.FindChar(L'"', 1);
  } else {
    end = line.FindChar(L' ');
  }
  // Without a closing quote or blank, end stays -1 and there are no arguments.
  OVString arguments = end < 0 ? OVString() : line.MidToEnd(end + 1);
  arguments.Trim();
  return arguments;
}

OVString TakeOwnFolderAsInstallation() {
  const OVString folder = GetExeFolder();
  if (folder.IsEmpty()) return folder;
  // When no process information is available, the folder is still returned, only not recorded.
  if (OVProcessInfo* info = GetProcessInfo(true)) info->SetInstallPath(folder, true, false);
  return folder;
}

}  // namespace ovkit
