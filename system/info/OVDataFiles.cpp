#include "system/info/OVDataFiles.h"

#include "core/OVBStr.h"
#include "core/OVLibrary.h"
#include "system/files/OVFileNames.h"
#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"

namespace {

// The translator's language, or "" when there is no translator.
OVString LanguageName() {
  OVTranslator* translator = GetTranslator(1, false);
  if (translator == nullptr) return OVString();
  OVBStr name;
  if (!translator->GetLanguageName(name.Receive())) return OVString();
  return OVString(name);
}

// The web-page folder of a root for the language, or the English one when the
// language has none.
OVString WebPageFolder(const OVString& dataFolder, const wchar_t* root, const OVString& language) {
  const OVString folder = dataFolder + root + language + L"\\";
  if (!language.IsEmpty() && FolderExists(folder)) return folder;
  return dataFolder + root + L"English\\";
}

}  // namespace

OVString FindDataFile(const OVString& name, int kind) {
  const OVProcessInfo* info = GetProcessInfo(true);
  const OVString dataFolder = info != nullptr ? info->GetDataFolder() : OVString();
  if (dataFolder.IsEmpty()) return OVString();
  const OVString language = LanguageName();

  OVStringArray folders;
  const bool custom = kind == kDataResources || kind == kDataArt || kind == kDataWebPages ||
                      kind == kDataCustomResources || kind == kDataCustomArt || kind == kDataCustomWebPages;
  const bool standard = kind == kDataResources || kind == kDataArt || kind == kDataWebPages ||
                        kind == kDataDefaultResources || kind == kDataDefaultArt || kind == kDataDefaultWebPages;
  if (kind >= kDataResources && kind <= kDataCustomResources) {
    if (custom) folders.Add(dataFolder + L"Data\\Custom Resources\\");
    if (standard) folders.Add(dataFolder + L"Data\\Default Resources\\");
  } else if (kind >= kDataArt && kind <= kDataCustomArt) {
    if (custom) folders.Add(dataFolder + L"Data\\Custom Art\\");
    if (standard) folders.Add(dataFolder + L"Data\\Default Art\\");
  } else if (kind >= kDataWebPages && kind <= kDataCustomWebPages) {
    if (custom) folders.Add(WebPageFolder(dataFolder, L"Data\\Custom Webpages\\", language));
    if (standard) folders.Add(WebPageFolder(dataFolder, L"Data\\Default Webpages\\", language));
  }

  static const wchar_t* const kImageExtensions[] = {L".png", L".jpg", L".gif", L".bmp", L".tif"};
  const bool image = name.BeginsWith(L"image:");
  const OVString bareName = image ? name.MidToEnd(6) : name;
  for (int i = 0; i < folders.GetCount(); ++i) {
    if (!image) {
      const OVString path = folders[i] + bareName;
      if (FileExists(path, false)) return path;
      continue;
    }
    for (const wchar_t* extension : kImageExtensions) {
      if (!language.IsEmpty()) {
        const OVString localized = folders[i] + bareName + L" - " + language + extension;
        if (FileExists(localized, false)) return localized;
      }
      const OVString path = folders[i] + bareName + extension;
      if (FileExists(path, false)) return path;
    }
  }
  return OVString();
}

bool ReplaceUrlWhenOffline(OVString& url) {
  if (!IsNetworkConnected()) url = FindDataFile(L"index.htm", kDataWebPages);
  return true;
}

int GetWmaPluginVersionInfo(int code) {
  // Loaded on first use and kept until exit: its holder's clean-up is registered now,
  // after the start-up objects', so it runs before theirs.
  static OVLibrary plugin((GetProgramFolder() + L"Plugins\\wmaplug.dll").GetText());
  using GetVersionInfo = int (*)(int);
  const auto get = ovsystem::ExportAs<GetVersionInfo>(plugin.GetProcAddress("GetVersionInfo"));
  return get != nullptr ? get(code) : 0;
}
