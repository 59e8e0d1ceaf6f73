#pragma once
// CInstallCounters: the installation counted in the product's settings, which the
// installed program reads. Update runs before the installed programs register
// themselves, Finish after:
//   "Properties": "Install - First Install" (1 first installation, 0 update), on a
//     first installation "Install - First Install Date" (now, as text) and "Install -
//     Number Runs Total" (0), on an update "File Associations - Set" (1); Finish sets
//     "Install - Number Runs After Last Install" to 0.
//   "Installer": "Install - Install Count" raised by one; unless the installation was
//     started with Upgrade, the release channel's pending install is cleared
//     (ClearPendingInstall), so that a manual installation cancels an update the
//     downloader had staged.
//
// Threading: the UI thread.

#include "core/OVString.h"

class CInstallCounters {
 public:
  // update: this installation replaces an existing, non-portable one; upgrade: the
  // Upgrade switch.
  CInstallCounters(bool update, bool upgrade) : update_(update), upgrade_(upgrade) {}

  void Update();
  void Finish();

 private:
  bool update_;
  bool upgrade_;
};

// "Release Channel - Pending Install" = name and "... Pending Install Version" =
// version in "Installer"; its run and install counters removed.
void ClearPendingInstall(const OVString& name, const OVString& version);
