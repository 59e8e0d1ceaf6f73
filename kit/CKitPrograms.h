#pragma once
// What the kit's programs share at their start: the text of their command line and the
// installation they belong to.
//
// Threading: the program's start, on its one thread.

#include "core/OVString.h"

namespace ovkit {

// The command line after the program's own name (quoted or up to the first blank),
// trimmed.
OVString GetArgumentText();

// The folder of the running program (with its trailing backslash), which becomes the
// process's installation folder, data folder and module folder, as the product's own
// programs take theirs: the program lives in the installation it works on. "" when
// the system does not say.
OVString TakeOwnFolderAsInstallation();

}  // namespace ovkit
