// Zone presets: the file of a preset name, the sections a zone offers, and the save.

#include "media/zone/OVZonePreset.h"

#include <windows.h>

#include <vector>

#include "system/dialogs/OVMessageBox.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr wchar_t kPresetExtension[] = L".ini";
// The longest path the plain (not "\\?\") file functions accept, without its NUL.
constexpr int kMaxPresetPathLength = MAX_PATH - 1;

}  // namespace

OVString GetZonePresetFolder() {
  OVString folder = GetOrvaneDataFolder();
  if (folder.IsEmpty()) return folder;
  // The data folder is accepted with or without a closing '\', so the separator is neither doubled
  // nor missing.
  if (folder[folder.GetLength() - 1] != L'\\') folder.AppendChar(L'\\');
  folder += L"Zone Settings\\";
  return folder;
}

OVString GetZonePresetPath(const OVString& presetName, const OVString& folder) {
  OVString name = presetName;
  // Trimmed and tested before the extension is added; afterwards a blank name would be ".ini" and
  // no longer look empty.
  name.Trim();
  if (name.IsEmpty() || folder.IsEmpty()) return OVString();
  // Cleaned as one name together with its extension, so the length limit cuts the
  // name and keeps ".ini", and a device name ("CON") is caught with it.
  name += kPresetExtension;
  CleanFilename(name, false, L'_', true);
  OVString path = folder;
  if (path[path.GetLength() - 1] != L'\\') path.AppendChar(L'\\');
  path += name;
  // Only the excess is cut: a 37-character folder with a 255-character file name gives 292, so the
  // name loses 33. When it can't be shortened that far, there is no path at all.
  if (path.GetLength() > kMaxPresetPathLength && !ShortenFileName(path, path.GetLength() - kMaxPresetPathLength)) {
    return OVString();
  }
  return path;
}

OVString GetZonePresetPath(const OVString& presetName) {
  return GetZonePresetPath(presetName, GetZonePresetFolder());
}

OVString GetZonePresetNodePath(int zone) {
  OVString path;
  path.Format(L"%s\\%d", L"Zones", zone);
  return path;
}

OVStringArray GetZoneSettingTypes(int zone) {
  OVStringArray types;
  OVSettings node(GetZonePresetNodePath(zone), 0);
  node.GetSubNodeNames(types, true);
  return types;
}

OVZonePresetResult SaveZonePreset(int zone, const OVString& presetName, const OVStringArray& types) {
  // A name of blanks passes this test and is caught below by its empty path. With no section
  // chosen either, it therefore ends as kNoType, after the box.
  if (presetName.IsEmpty()) return OVZonePresetResult::kNoName;
  if (types.GetCount() == 0) {
    ShowMessageBox(GetLocalizedString(L"Please select at least one type."), GetLocalizedString(L"Information"));
    return OVZonePresetResult::kNoType;
  }
  const OVString path = GetZonePresetPath(presetName);
  if (path.IsEmpty()) return OVZonePresetResult::kNoName;

  if (IsExistingFile(path)) {
    OVString question;
    question.Format(GetLocalizedString(
                        L"There is already a preset by the name '%s'.\r\n\r\nWould you like to overwrite it?"),
                    presetName);
    if (ShowMessageBoxEx(question, GetLocalizedString(L"Confirm Overwrite"), MB_YESNO, IDYES,
                         IDNO) != IDYES) {
      return OVZonePresetResult::kKept;
    }
  }

  // Deleted only once the question is settled, so the new file starts empty and keeps no section
  // of the old preset. The export below decides whether the save succeeded.
  DeleteFileForced(path);
  EnsureDirectoryExists(GetZonePresetFolder(), false);
  std::vector<const wchar_t*> names;
  // names holds bare pointers and no copies, so the strings must stay alive and unchanged until
  // the export returns.
  for (int i = 0; i < types.GetCount(); ++i) names.push_back(types[i]);
  if (!ExportSettingsToFile(1, path, GetZonePresetNodePath(zone), names.data(), static_cast<int>(names.size()))) {
    OVString message;
    message.Format(GetLocalizedString(L"The preset '%s' could not be saved."), presetName);
    ShowMessageBox(message, GetLocalizedString(L"Information"));
    return OVZonePresetResult::kFailed;
  }
  return OVZonePresetResult::kSaved;
}
