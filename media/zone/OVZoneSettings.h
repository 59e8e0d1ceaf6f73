#pragma once
// OVZoneSettings: one section of a player zone's settings. A player plays in zones, and
// many settings exist once per zone with a common value behind them: a read asks the
// zone's own node ("Zones\<zone>\<section>", "Zones\Global\<section>" for the global
// zone) and takes the root node's value (a node the caller names, such as "Player Core",
// with an optional name prefix and the zone's index) as the default. A write moves the
// value into the zone's node: the root's value for this zone is deleted first.
//
// Nothing is cached: every read goes to the settings store. Nodes that do not exist read
// as absent (defaults, Exists false); a failed write answers false.
//
// Threading: an instance belongs to one thread; instances may be used on any thread (a
// player reads them on its decoding thread).

#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "system/settings/OVSettings.h"

class OVZoneSettings {
 public:
  // The zone number of the global zone.
  static constexpr int kGlobalZone = -10000;

  // Opens the zone's node (with section below it when section is not empty) and, when
  // rootNodeName is not empty, the root node.
  OVZoneSettings(int zone, const OVString& section, const OVString& rootNodeName,
                 const OVString& prefix);
  ~OVZoneSettings();
  OVZoneSettings(const OVZoneSettings&) = delete;
  OVZoneSettings& operator=(const OVZoneSettings&) = delete;

  // ---- Reading: the zone's value, else the root's value for the zone, else the default ----
  int GetInt(const OVString& name, int defaultValue);
  OVString GetString(const OVString& name, const OVString& defaultValue);
  // The zone's value when it exists and fits size bytes, else the root's; false when
  // neither delivers.
  bool GetBinary(const wchar_t* name, int size, void* buffer);

  // ---- Writing into the zone's node ----
  bool SetInt(const OVString& name, int value);
  bool SetString(const OVString& name, const OVString& value);
  bool SetBinary(const wchar_t* name, const void* data, int size);
  // Deletes the value from both nodes; the zone node's answer.
  bool DeleteValue(const OVString& name);
  // Clears the root node (every zone's values in it) and then the zone's node; the zone
  // node's answer.
  bool ClearValues();

  // The zone's node exists, or else the root node does.
  bool Exists();
  // The value names of both nodes, each once (ignoring case); emptied first when asked.
  bool GetValueNames(OVStringArray& names, bool clearFirst);

  // The root node's index of the zone: its number, 0 for the global zone.
  int GetZoneIndex() const { return zone_ == kGlobalZone ? 0 : zone_; }
  // prefix + name (name when there is no prefix).
  OVString GetRootValueName(const OVString& name) const;

 private:
  // Deletes the root node's value of name for this zone, when there is a root node.
  void DeleteRootValue(const OVString& name);

  int zone_;
  OVOwnedPtr<OVSettings> zoneNode_;
  OVOwnedPtr<OVSettings> rootNode_;
  OVString prefix_;
};

// Whether the DSP plug-in is on in the zone: the zone's own "Enabled" value of the node
// "Zones\<zone>\<plug-in>", else position index of the ";"-separated "Active" list of
// "Plugins\DSP\<plug-in>" (read with the zone number as the value's index); a position
// outside the list is off.
bool IsDSPPluginEnabled(const OVString& pluginName, int index, int zone);
// Stores the zone's own "Enabled" value (1 or 0).
void SetDSPPluginEnabled(bool enabled, const OVString& pluginName, int zone);
