#pragma once
// The product texts and installation files the shell integration reads: the tools
// module's settings service (loaded first when needed) and the installation's art
// files. Shared by the files of the association context.
//
// Threading: any thread.

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"

namespace ovshell {

// One text of the settings service; empty without the tools module.
OVString GetSettingsText(bool (OVSettingsService::*getter)(BSTR* out));
// The full path of an art file of the installation (FindDataFile: "Data\Custom Art\"
// first, then "Data\Default Art\"); empty when neither holds it.
OVString FindArtFile(const OVString& name);

}  // namespace ovshell
