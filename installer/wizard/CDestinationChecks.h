#pragma once
// The destination folder of an installation: the default the Destination page proposes
// and the checks a folder must pass before the installation may start. The checks run
// whenever the page is left forward and also when it passes itself, so that a bad
// default stops an express or silent run on that page with its message.
//
// A destination is refused when it is empty, not a full local or network path, the root
// of a drive or share, inside the Windows folder, the install folder of another of the
// maker's installed programs or a folder above one (OtherUninstallKeys), when it cannot
// be created, or when its drive has less than kMinimumFreeMiB MiB free (a drive whose
// free space cannot be read passes). The comparisons are made on the folder's full form
// (ovsetup::GetFullFolderForm: "." and ".." parts resolved, '/' read as '\', repeated
// separators made one), so that a spelling cannot walk past them. A refused destination
// stays as it was given; one that passes every check becomes its full form, the one
// spelling every later step records and compares.
//
// Threading: the UI thread.

#include "core/OVString.h"

class CSetupOptions;

namespace ovsetup {

// The free space a destination drive must offer, in MiB; the refusal names it.
constexpr int kMinimumFreeMiB = 20;

// The default destination, set into options: "" for a portable installation; else the
// folder of the installation found at start-up (an earlier installation), the
// "Install Directory" of the "Installer" node, the product's "/*/Product/InstallToPath",
// or Program Files + "Orvane\" + the installation name, the first that is not empty.
void ChooseDefaultDestination(CSetupOptions& options);

// The outcome of the checks: ok, or the caption and text of the one message that says
// why not (translated and filled in).
struct CDestinationCheck {
  bool ok = true;
  OVString caption;
  OVString text;
};

// Runs the checks in order on options' destination; the first that fails wins. Creates
// the folder (with its missing parents) when the checks before that pass, and adds each
// folder it made to options' createdFolders. When all pass, options' destination is set
// to its full form.
CDestinationCheck CheckDestination(CSetupOptions& options);

// CheckDestination, showing the refusal in a message box; false when refused.
bool ApplyDestination(CSetupOptions& options);

}  // namespace ovsetup
