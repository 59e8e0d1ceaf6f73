#pragma once
// What the player module needs around it: the tools module beside it (its settings nodes
// hold the plug-ins' registrations, its host object goes to input plug-ins), the
// registration of a plug-in, and the plug-in libraries themselves, loaded by the full
// path their registration names and never by a bare name.
//
// The tools module is the one in this module's own folder, loaded by full path when the
// product has not loaded it yet (and initialised then, as the product's loader does);
// ReleaseTools lets it go again.
//
// Threading: any thread; a lock guards the tools module's handle.

#include <windows.h>

#include <string>

#include "interfaces/OVToolsServices.h"

namespace ovplayer {

// The tools module's services, or null when it is missing.
OVToolsServices* ToolsServices();
// Lets the tools module go (uninitialising it when this module initialised it).
void ReleaseTools();

// A plug-in's registration: the settings node "Plugins\<kind>\<name>".
struct Registration {
  std::wstring path;
  int index = 0;
  int version = 0;
  std::wstring settings;  // the value asked for (ReadRegistration's settingsValue)
};
// False when the node does not exist or names no full path. settingsValue: a string
// value to read as well (empty: none).
bool ReadRegistration(const std::wstring& node, const std::wstring& settingsValue, Registration* out);

// A plug-in library loaded by its full path, freed when the holder goes.
class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary();
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool Load(const std::wstring& fullPath);
  void Free();
  // The export as the function type it has; null when missing.
  template <typename Function>
  Function Export(const char* name) const {
    return module_ != nullptr ? reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)))
                              : nullptr;
  }

 private:
  HMODULE module_ = nullptr;
};

// The path and the "FileType" of a path or XMLFN text (the type is the extension, in
// lower case, when the text names none).
struct FileText {
  std::wstring path;
  std::wstring type;
};
FileText ReadFileText(const wchar_t* text);

}  // namespace ovplayer
