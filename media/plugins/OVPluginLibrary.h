#pragma once
// OVPluginLibrary: the library holder of the plug-in hosts, an OVLibrary with the
// operations that bind a loaded input plug-in's exports (interfaces/OVInputPlugin.h).
// One holder serves one job: it loads the plug-in by full path, makes the objects the
// job needs, and frees the library when it goes out of scope, after the job has
// destroyed those objects. Exports are looked up by name each time they are needed.
//
// Threading: one holder per job and thread, no lock; several threads may hold the same
// plug-in at once, each with its own objects. ConfigureInputPlugin runs on the UI thread.

#include <windows.h>

#include "core/OVLibrary.h"
#include "core/OVString.h"
#include "interfaces/OVInputPlugin.h"

// Kinds GetInputPluginKind reports.
enum OVInputPluginKind {
  kOVNoInputPlugin = -1,
  kOVNativeInputPlugin = 0,   // exports GetInputSource
  kOVWinampInputPlugin = 1,   // exports winampGetInModule2 and not GetInputSource
};

class OVPluginLibrary : public OVLibrary {
 public:
  OVPluginLibrary() = default;

  // Frees any loaded library, then loads path. False for an empty or relative path
  // (a plug-in is never searched for) or a failed load.
  bool LoadPath(const OVString& path);

  // GetFileInfo with the tools module's host object (null when the module cannot be
  // had): the new object, owned by the caller; null without the export or when the
  // plug-in made none.
  OVFileInfo* CreateFileInfo() const;
  // GetInputSource with the tools module's host object; null without the export.
  OVInputSource* CreateInputSource() const;
  // winampGetInModule2's structure (the plug-in's; never freed); null without the export.
  OVWinampInputModule* GetWinampModule() const;
  // kOVNativeInputPlugin, kOVWinampInputPlugin or kOVNoInputPlugin.
  int GetInputPluginKind() const;

  // Shows the plug-in's configuration under parent: a Winamp module's Config (the skin
  // service in mode 0 meanwhile), or a native plug-in's options (Control code 1), or
  // the message that it has none. A library with neither export shows nothing. A C++
  // exception escaping the plug-in's code ends in the message that it performed an
  // illegal operation, with the skin mode put back and the input source destroyed; a
  // hardware fault inside the plug-in is not caught here (no state can be trusted after
  // it).
  void ConfigureInputPlugin(HWND parent, const OVString& pluginName);
};
