// The path members of OVString (declared in core/OVString.h): forwards to the path
// functions of this layer.

#include "core/OVString.h"
#include "system/paths/OVPaths.h"

void OVString::AddFolder(const OVString& folder) {
  AppendPathComponent(*this, folder);
}

void OVString::FixTrailingBackslash() {
  NormalizeTrailingBackslash(*this);
}

void OVString::IncrementFileNumber(bool resetToOne) {
  IncrementFilenameNumber(*this, resetToOne);
}
