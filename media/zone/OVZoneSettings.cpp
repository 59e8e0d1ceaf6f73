// Zone settings over the zone's node and a shared root node, and the DSP plug-in state.

#include "media/zone/OVZoneSettings.h"

namespace {

// Reads and writes the settings of one zone across two nodes, with the zone's node taking
// precedence over a shared root node. A read fetches the root's value first and hands it to the
// zone's node as the default, while binary reads try the zone first. Writes go through
// DeleteRootValue and then store in the zone's node. The DSP functions at the end keep no object
// and open their nodes anew on each call.
constexpr wchar_t kZonesNode[] = L"Zones";

OVString ZoneNodePath(int zone) {
  // The global zone's number is a marker and not a path part here: zone 3 gives Zones\3,
  // kGlobalZone gives Zones\Global.
  if (zone == OVZoneSettings::kGlobalZone) return OVString(L"%s\\Global", kZonesNode);
  return OVString(L"%s\\%d", kZonesNode, zone);
}

// The zone number goes in as it is, with no Global case, so kGlobalZone gives Zones\-10000\Echo
// for a plug-in named Echo.
OVString DSPZoneNodePath(int zone, const OVString& pluginName) {
  return OVString(L"%s\\%d\\%s", kZonesNode, zone, pluginName);
}

}  // namespace

OVZoneSettings::OVZoneSettings(int zone, const OVString& section, const OVString& rootNodeName,
                               const OVString& prefix)
    : zone_(zone), prefix_(prefix) {
  OVString path = ZoneNodePath(zone);
  if (!section.IsEmpty()) path += OVString(L"\\") + section;
  zoneNode_.Assign(new OVSettings(path, 0), false, true);
  // With no root name rootNode_ stays empty, which is why the other methods test it before use.
  if (!rootNodeName.IsEmpty()) rootNode_.Assign(new OVSettings(rootNodeName, 0), false, true);
}

OVZoneSettings::~OVZoneSettings() = default;

OVString OVZoneSettings::GetRootValueName(const OVString& name) const {
  return prefix_.IsEmpty() ? name : prefix_ + name;
}

int OVZoneSettings::GetInt(const OVString& name, int defaultValue) {
  int value = defaultValue;
  // The root's answer, or defaultValue when it has none, becomes the default of the zone's read.
  // Root values are stored per zone index, zone values at index 0.
  if (rootNode_) value = rootNode_->GetInt(GetRootValueName(name), defaultValue, GetZoneIndex());
  return zoneNode_->GetInt(name, value, 0);
}

OVString OVZoneSettings::GetString(const OVString& name, const OVString& defaultValue) {
  OVString value = defaultValue;
  if (rootNode_) rootNode_->GetString(value, GetRootValueName(name), defaultValue, GetZoneIndex());
  OVString result;
  zoneNode_->GetString(result, name, value, 0);
  return result;
}

bool OVZoneSettings::GetBinary(const wchar_t* name, int size, void* buffer) {
  int length = size;
  if (zoneNode_->GetBinary(name, buffer, &length, 0)) return true;
  if (!rootNode_) return false;
  // The length is passed by pointer and the first read may have changed it, so it is set back to
  // the buffer's size.
  length = size;
  return rootNode_->GetBinary(GetRootValueName(name), buffer, &length, GetZoneIndex());
}

void OVZoneSettings::DeleteRootValue(const OVString& name) {
  if (!rootNode_) return;
  // DeleteValue takes a name without an index, so the name and the zone index are first resolved
  // to one value name.
  rootNode_->DeleteValue(rootNode_->ResolveValueName(GetRootValueName(name), GetZoneIndex()));
}

bool OVZoneSettings::SetInt(const OVString& name, int value) {
  DeleteRootValue(name);
  return zoneNode_->SetInt(name, value, 0);
}

bool OVZoneSettings::SetString(const OVString& name, const OVString& value) {
  DeleteRootValue(name);
  return zoneNode_->SetString(name, value, 0);
}

bool OVZoneSettings::SetBinary(const wchar_t* name, const void* data, int size) {
  DeleteRootValue(name);
  return zoneNode_->SetBinary(name, data, size, 0);
}

bool OVZoneSettings::DeleteValue(const OVString& name) {
  DeleteRootValue(name);
  return zoneNode_->DeleteValue(name);
}

bool OVZoneSettings::ClearValues() {
  if (rootNode_) rootNode_->ClearValues();
  return zoneNode_->ClearValues();
}

bool OVZoneSettings::Exists() {
  if (zoneNode_->Exists()) return true;
  return rootNode_ && rootNode_->Exists();
}

bool OVZoneSettings::GetValueNames(OVStringArray& names, bool clearFirst) {
  if (clearFirst) names.RemoveAll();
  zoneNode_->GetValueNames(names, false);
  if (rootNode_) rootNode_->GetValueNames(names, false);
  // This runs over the whole array, so names the caller left in it take part too when clearFirst
  // is false.
  names.RemoveDuplicates();
  return true;
}

bool IsDSPPluginEnabled(const OVString& pluginName, int index, int zone) {
  const int enabled = OVSettings(DSPZoneNodePath(zone, pluginName), 0).GetInt(L"Enabled", -1);
  // The default -1 stands for no value of the zone's own; 0 or 1 decides here and the Active list
  // is not read.
  if (enabled != -1) return enabled != 0;

  OVString active;
  OVSettings(OVString(L"Plugins\\DSP\\") + pluginName, 0).GetString(active, L"Active", OVString(), zone);
  OVStringArray states;
  states.Split(active, L";");
  // With "1;0;1", index 1 finds "0" and is off, index 2 finds "1" and is on, and index 3 is past
  // the end.
  if (index < 0 || index >= states.GetCount()) return false;
  return states[index].ToInt() != 0;
}

void SetDSPPluginEnabled(bool enabled, const OVString& pluginName, int zone) {
  OVSettings(DSPZoneNodePath(zone, pluginName), 0).SetInt(L"Enabled", enabled ? 1 : 0);
}
