#pragma once
// CSetupStarter: the work of Setup.exe, the program a person runs to install the
// product from its package. It runs Setupwright.exe beside it with its own command line
// and waits for it; when the installation asked to run the installed program ("Run
// installed program now" on the Install Complete page), Setupwright has left the run
// marker "Finish.txt" beside itself (installer/engine/CFinalizeList.h): the starter
// reads it, removes it and starts the program it names. What reads the marker lies
// outside the installer; this program stands in for it.
//
// A marker an earlier run left is removed before Setupwright starts, so only this run's
// choice counts. The marker is outside input: only "OVFI0001" followed by the full
// local path of an existing program file (".exe") is started, in its own folder,
// without arguments.
//
// Exit code: Setupwright's; 2 when it could not be started.
//
// Threading: the program's one thread.

#include "core/OVString.h"

namespace ovkit {

// The program a run marker's text names; "" when the text is no marker or names no
// existing program file.
OVString ParseRunMarker(const OVString& text);

}  // namespace ovkit

class CSetupStarter {
 public:
  static constexpr int kNotStarted = 2;

  // folder: the package's folder (the starter's own), with its trailing backslash.
  explicit CSetupStarter(const OVString& folder) : folder_(folder) {}

  // Runs Setupwright with arguments, then the program its marker names; an exit code.
  int Run(const OVString& arguments);
  // The program the marker beside Setupwright names, the marker removed; "" without one.
  OVString TakeRunMarker();

 private:
  OVString folder_;
};
