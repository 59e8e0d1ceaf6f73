#pragma once
// CPluginRegistrar: registers a library a plug-in package installed, as whatever kind it
// proves to be: the product's own input plug-ins (nodes below "Plugins\Input", one per
// file extension), VST 2.x effects and Winamp 2 DSP modules (below "Plugins\DSP"),
// Winamp 2 input modules (below "Plugins\Input"); Winamp visualisation modules are
// refused. The kind is found by the library's exports and by trying it, never by the
// package's word for it. Every node written adds a "K" record (its path) to the
// package's uninstall records, which are then written below "Plugins\Uninstall\<name>";
// a running player is told with a posted message.
//
// The library is loaded by its full path; the caller has checked its signature first
// (IsTrustedPackageCode, installer/packages/CPluginPackage.h).
//
// Threading: the UI thread.

#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVSettings;

class CPluginRegistrar {
 public:
  // name: the package's name ("" lets the plug-in's own description name it);
  // records: the list to append to, null for a list of the registrar's own.
  CPluginRegistrar(const OVString& name, OVStringArray* records);

  // Registers path; quiet: no message boxes. True when the library was registered, and
  // also for a refused Winamp visualisation module.
  bool RegisterPluginLibrary(const OVString& path, bool quiet);
  // One node below "Plugins\Input" for each ';'-separated extension. Always true.
  bool RegisterInputPluginExtension(const OVString& extensions, const OVString& pluginDescription,
                                    const OVString& fileDescription, const OVString& path, int version);
  OVString GetName() const { return name_; }

 private:
  bool RegisterInputPlugin(const OVString& path, bool quiet);
  bool RegisterVstEffect(const OVString& path);
  bool RegisterWinampInput(const OVString& path);
  bool RegisterWinampDsp(const OVString& path);
  void AddNodeRecord(OVSettings& node);
  void Finish();

  OVString name_;
  OVStringArray ownRecords_;
  OVStringArray* records_;
};

namespace ovsetup {
// The message a running player is posted after a registration, and its wParam.
constexpr unsigned kPluginsChangedMessage = 0x8000 + 1000;  // WM_APP + 1000
constexpr unsigned kPluginsChangedCode = 33011;
// The largest Winamp extension list read (pairs of texts, ended by an empty one).
constexpr int kMaxWinampListLength = 65536;
}  // namespace ovsetup
