#pragma once
// Where plug-ins are registered: one settings node per plug-in below "Plugins\<kind>"
// ("Plugins\Input\flac", "Plugins\Encoders\FLAC Encoder") in the product's settings,
// each with its interface version "IVersion". The earlier product registered its
// plug-ins machine-wide below HKEY_LOCAL_MACHINE\SOFTWARE\Orvane\Auralith\Plugins; a
// plug-in found only there still counts.
//
// These lists belong to the shell integration's catalogue of file types (the table adds
// a type per registered input plug-in), and the plug-in hosts of the media layer find
// their plug-ins through them; both sit on this layer, so the lists live here too.
//
// Threading: any thread; every call opens its own nodes.

#include "core/OVStringArray.h"
#include "core/OVString.h"
#include "system/settings/OVSettings.h"

// The earlier product's registrations, below HKEY_LOCAL_MACHINE.
constexpr wchar_t kOVEarlierPluginsKey[] = L"SOFTWARE\\Orvane\\Auralith\\Plugins";

// Empties names and fills it with the plug-ins registered for kind ("Input",
// "Encoders"). With includeEarlier, the names registered only by the earlier product
// follow, each once (compared ignoring case). Always true.
bool ListRegisteredPlugins(const OVString& kind, OVStringArray& names, bool includeEarlier);

// A new settings node (the caller owns and deletes it; keep it in an
// OVOwnedPtr<OVSettings>) of the plug-in's registration, when its "IVersion" lies in
// lowestVersion..highestVersion: the product's own node first, else the earlier
// product's. Null when neither registration is accepted; a missing "IVersion" reads -1.
OVSettings* OpenPluginSettings(const OVString& kind, const OVString& name, int lowestVersion,
                               int highestVersion);

// One kind of plug-in ("Input", "Encoders") as an object, for a caller that works with
// one kind throughout: the same lookup with the kind bound.
class OVPluginKind {
 public:
  explicit OVPluginKind(const OVString& kind) : kind_(kind) {}

  const OVString& GetKind() const { return kind_; }
  // ::OpenPluginSettings for this kind.
  OVSettings* OpenPluginSettings(const OVString& name, int lowestVersion, int highestVersion) const {
    return ::OpenPluginSettings(kind_, name, lowestVersion, highestVersion);
  }

 private:
  OVString kind_;
};
