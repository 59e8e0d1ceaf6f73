#pragma once
// Zone presets: a file that holds chosen sections of one player zone's settings, saved
// by the zone preset dialog into "<data folder>\Zone Settings\<name>.ini". This unit
// holds everything of that save that needs no window: where a preset's file is, which
// sections a zone offers, and the dialog's OK step with its two questions.
//
// The preset name comes from the person typing it, so it is cleaned as one file name
// before it is joined to the folder: no separator, "..", drive, device name or
// trailing dot in it can leave the presets folder.
//
// Threading: the UI thread (the save asks through message boxes).

#include "core/OVString.h"
#include "core/OVStringArray.h"

// The presets folder, with one trailing '\': the maker's data folder + "Zone Settings\".
// Empty when there is no data folder.
OVString GetZonePresetFolder();
// The preset file of presetName in folder (a trailing '\' is added when missing): the
// name cleaned as one file name ('_' for what a name may not hold, at most 255
// characters with ".ini"), then ".ini"; a path over 259 characters has its name
// shortened. Empty when the name has nothing left once cleaned, or folder is empty.
OVString GetZonePresetPath(const OVString& presetName, const OVString& folder);
// The same in GetZonePresetFolder().
OVString GetZonePresetPath(const OVString& presetName);

// The settings node whose sections a preset of zone holds: "Zones\<zone number>" (the
// number also for the global zone).
OVString GetZonePresetNodePath(int zone);
// The sections a preset of zone may hold: the sub-node names of that node, in the
// store's order; empty when it has none.
OVStringArray GetZoneSettingTypes(int zone);

// What the preset dialog's OK step came to.
enum class OVZonePresetResult {
  kNoName,    // the name is empty (or nothing once cleaned): nothing asked, nothing saved
  kNoType,    // no section chosen: told so, nothing saved
  kKept,      // the preset exists and the person chose not to overwrite it
  kFailed,    // the file could not be written: told so
  kSaved,     // the preset file holds the chosen sections
};

// The preset dialog's OK step: with a name and at least one section ("" stands for the
// zone's node itself), asks before replacing an existing preset ("Confirm Overwrite",
// Yes/No), then writes the sections of GetZonePresetNodePath (zone) into the preset
// file through the tools module, creating the presets folder when missing. The boxes
// go through the message-box service (system/dialogs/OVMessageBox.h) with localised
// texts; a failed write is reported in a box too, so the dialog stays open and the
// person knows the preset was not saved.
OVZonePresetResult SaveZonePreset(int zone, const OVString& presetName, const OVStringArray& types);
