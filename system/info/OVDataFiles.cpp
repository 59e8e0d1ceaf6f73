// The data-file lookup.

#include "system/info/OVDataFiles.h"

#include "core/OVBStr.h"
#include "core/OVLibrary.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVProcessInfo.h"

namespace {

// Turns a bare name and a kind into the path of an existing file below the process's data folder,
// or into an empty string. The kind gives one or two candidate folders in order of preference, and
// web-page folders are first resolved through the translator's language. The folders are then
// probed in turn until a file is found, a picture name with several extensions and a language
// variant. Nothing is cached here, so a call works with the files, language and data folder of
// that moment.
const wchar_t kImagePrefix[] = L"image:";
const wchar_t* const kImageExtensions[] = {L".png", L".jpg", L".gif", L".bmp", L".tif"};
const wchar_t kFallbackLanguage[] = L"English";

// The translator's current language; "" without a translator.
OVString CurrentLanguage() {
  OVTranslator* translator = GetTranslator(1, false);
  if (translator == nullptr) return OVString();
  OVBStr name;
  translator->GetLanguageName(name.Receive());
  return OVString(name);
}

// dataFolder + "Data\<kind> Webpages\<language>\", English when that folder is missing.
OVString WebpageFolder(const OVString& dataFolder, const wchar_t* which, const OVString& language) {
  OVString base = dataFolder + L"Data\\" + which + L" Webpages\\";
  OVString folder = base + language + L"\\";
  // The choice is made per folder, not per file: a language folder that exists but lacks the page
  // does not fall back to English.
  if (!language.IsEmpty() && FolderExists(folder)) return folder;
  return base + kFallbackLanguage + L"\\";
}

}  // namespace

OVString FindDataFile(const OVString& name, int kind) {
  OVProcessInfo* process = GetProcessInfo(true);
  OVString dataFolder = process != nullptr ? process->GetDataFolder() : OVString();
  // An unknown data folder is no folder: below an empty or relative one the lookup would
  // take whatever file of that name lies below the current folder (a help file, a
  // description the installer registers).
  if (!OVLibrary::IsFullPath(dataFolder)) return OVString();
  OVString language = CurrentLanguage();
  // Room for two entries; a kind with a third folder would need a larger array.
  OVString folders[2];
  int count = 0;
  auto add = [&](const wchar_t* folder) { folders[count++] = dataFolder + L"Data\\" + folder + L"\\"; };
  switch (kind) {
    case 0: add(L"Custom Resources"); add(L"Default Resources"); break;
    case 1: add(L"Default Resources"); break;
    case 2: add(L"Custom Resources"); break;
    case 3: add(L"Custom Art"); add(L"Default Art"); break;
    case 4: add(L"Default Art"); break;
    case 5: add(L"Custom Art"); break;
    case 6:
      folders[count++] = WebpageFolder(dataFolder, L"Custom", language);
      folders[count++] = WebpageFolder(dataFolder, L"Default", language);
      break;
    case 7: folders[count++] = WebpageFolder(dataFolder, L"Default", language); break;
    case 8: folders[count++] = WebpageFolder(dataFolder, L"Custom", language); break;
    default: return OVString();
  }
  // "image:" alone has exactly six characters and stays a plain name; "image:Logo" leaves the stem
  // "Logo".
  bool image = name.GetLength() > 6 && OVString(name.GetText(), 6) == kImagePrefix;
  OVString stem = image ? OVString(name.GetText() + 6) : name;
  for (int i = 0; i < count; ++i) {
    if (!image) {
      OVString path = folders[i] + stem;
      if (FileExists(path, true)) return path;
      continue;
    }
    // Folder outranks extension and extension outranks language, so "Logo.jpg" is found before
    // "Logo - English.gif" in the same folder.
    for (const wchar_t* extension : kImageExtensions) {
      if (!language.IsEmpty()) {
        OVString path = folders[i] + stem + L" - " + language + extension;
        if (FileExists(path, true)) return path;
      }
      OVString path = folders[i] + stem + extension;
      if (FileExists(path, true)) return path;
    }
  }
  return OVString();
}
