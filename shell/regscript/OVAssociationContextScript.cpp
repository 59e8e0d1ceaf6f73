// The association context's registry script: the interpreter and the product's one
// built-in script (its ProgIDs with verbs and icons, its own extensions and MIME
// types, the AutoPlay handlers and the media-key registration).

#include <windows.h>

#include "shell/associations/OVAssociationContext.h"
#include "shell/associations/OVShellProduct.h"
#include "shell/regscript/OVRegistryScript.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVSharedMemory.h"

namespace {

constexpr REGSAM kEntryAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Applies one expanded entry below root in the given registry view.
void ApplyScriptEntry(HKEY root, const OVStringArray& fields, REGSAM view) {
  OVRegKey key;
  if (key.Create(root, fields[ovshell::kScriptKey].GetText(), nullptr, REG_OPTION_NON_VOLATILE, kEntryAccess | view,
                 nullptr, nullptr) != ERROR_SUCCESS) {
    return;
  }
  const OVString& valueField = fields[ovshell::kScriptValue];
  const wchar_t* name = valueField == L"Default" ? nullptr : valueField.GetText();
  const OVString& data = fields[ovshell::kScriptData];
  const bool isString = fields[ovshell::kScriptType] == L"STRING";
  const OVString& action = fields[ovshell::kScriptAction];
  if (action == L"DELETE") {
    key.DeleteValue(name);
    return;
  }
  if (action == L"CREATE") {
    if (isString) {
      int length = 0;  // characters with the terminator
      if (key.QueryString(name, nullptr, &length) == ERROR_SUCCESS && length > 1) return;
    } else {
      DWORD value = 0;
      if (key.GetDWORD(name, &value) == ERROR_SUCCESS) return;
    }
  }
  if (isString) {
    key.SetString(name, data.GetText());
  } else {
    key.SetDWORD(name, static_cast<DWORD>(OVString::ParseInt(data.GetText())));
  }
}

// A translated AutoPlay action text; the English text when the translation holds a
// field separator or a control character, which would change the line it stands in.
OVString ActionText(const wchar_t* english) {
  const OVString translated = GetLocalizedString(english);
  for (int i = 0; i < translated.GetLength(); ++i) {
    const wchar_t c = translated[i];
    if (c == L'|' || c < L' ') return OVString(english);
  }
  return translated;
}

// The lines of one AutoPlay handler: its action text, icon, and what it invokes.
void AddHandler(OVStringArray& script, const wchar_t* handler, const wchar_t* action, const wchar_t* progIdSuffix,
                const wchar_t* verb) {
  const OVString key = OVString(L"[AUTOPLAYKEY]Handlers\\") + handler;
  script.Add(key + L"|Action|" + ActionText(action) + L"|STRING|MODIFY");
  script.Add(key + L"|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY");
  script.Add(key + L"|InvokeProgID|[PRODUCTWITHVERSION]." + progIdSuffix + L"|STRING|MODIFY");
  script.Add(key + L"|InvokeVerb|" + verb + L"|STRING|MODIFY");
  script.Add(key + L"|Provider|[PRODUCTNAME]|STRING|MODIFY");
}

// The lines of an action ProgID: the program's icon and the launcher's command.
void AddActionProgID(OVStringArray& script, const wchar_t* suffix, const wchar_t* verb, const wchar_t* command) {
  const OVString key = OVString(L"[PRODUCTWITHVERSION].") + suffix;
  script.Add(key + L"\\DefaultIcon|Default|\"[EXEPATH]\",1|STRING|MODIFY");
  script.Add(key + L"\\shell\\" + verb + L"\\command|Default|\"[LAUNCHERPATH]\" " + command + L"|STRING|MODIFY");
}

}  // namespace

void OVAssociationContext::RunRegistryScript(const OVStringArray& lines) {
  ovshell::ScriptMacros macros;
  macros.installFolder = GetProgramFolder();
  macros.systemFolder = GetSystemFolder();
  macros.currentFolder = GetExeFolder();
  macros.productName = ovshell::GetSettingsText(&OVSettingsService::GetProductName);
  macros.progIdPrefix = progIdPrefix_;
  macros.productNameWithVersion = ovshell::GetSettingsText(&OVSettingsService::GetProductNameWithVersion);
  macros.programPath = programPath_;
  // The script's commands start the launcher; a product without one is started
  // directly, so that no command runs an empty program path.
  macros.launcherPath = GetCommandTarget();
  macros.launcherName = launcherName_;
  macros.findArtFile = &ovshell::FindArtFile;

  HKEY root = HKEY_CLASSES_ROOT;
  OVStringArray fields;
  for (int i = 0; i < lines.GetCount(); ++i) {
    const OVString& line = lines[i];
    if (line.IsEmpty()) continue;
    if (HKEY named = ovshell::ScriptRootOfLine(line)) {
      root = named;
      continue;
    }
    // A 32-bit process on 64-bit Windows writes the AutoPlay entries into both views:
    // the shell of either kind reads them.
    const bool bothViews = line.Find(L"[AUTOPLAYKEY]") >= 0 && IsWow64();
    if (!ovshell::PrepareScriptEntry(line, macros, fields)) continue;
    ApplyScriptEntry(root, fields, 0);
    if (bothViews) ApplyScriptEntry(root, fields, KEY_WOW64_64KEY);
  }
}

OVStringArray OVAssociationContext::BuildBuiltInScript() const {
  OVStringArray script;
  auto add = [&script](const wchar_t* line) { script.Add(line); };

  add(L"HKEY_CLASSES_ROOT");
  // The media types' ProgID and the launcher's entry: without a launcher the program
  // would be named for media files it ignores, and no media type is claimed.
  if (OpensMediaFiles()) {
    add(L"[PRODUCTWITHVERSION].File|Default|[PRODUCTNAME] file|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].File\\shell|Default|Play|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].File\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].File\\shell\\Play|Default|&Play in [PRODUCTNAME]|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].File\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].File\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY");
    add(L"Applications\\[LAUNCHERNAME]|Default|[PRODUCTNAME] file|STRING|MODIFY");
    add(L"Applications\\[LAUNCHERNAME]\\shell|Default|Play|STRING|MODIFY");
    add(L"Applications\\[LAUNCHERNAME]\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY");
    add(L"Applications\\[LAUNCHERNAME]\\shell\\Play|Default|&Play in [PRODUCTNAME]|STRING|MODIFY");
    add(L"Applications\\[LAUNCHERNAME]\\shell\\Play\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY");
  }

  add(L"[PRODUCTWITHVERSION].Pack|Default|[PRODUCTWITHVERSION].Pack|STRING|MODIFY");
  add(L"[PRODUCTWITHVERSION].Pack|BrowserFlags|8|DWORD|MODIFY");
  add(L"[PRODUCTWITHVERSION].Pack|EditFlags|65536|DWORD|MODIFY");
  add(L"[PRODUCTWITHVERSION].Pack|Content Type|application/x-auralith-qzp|STRING|MODIFY");
  add(L"[PRODUCTWITHVERSION].Pack\\shell\\open\\command|Default|\"[INSTALLDIR]Kitloader.exe\" /Install \"%L\"|STRING|MODIFY");
  add(L"[PRODUCTWITHVERSION].Pack\\DefaultIcon|Default|\"[INSTALLDIR]Kitloader.exe\",1|STRING|MODIFY");

  // Playlists and feeds, too, open in the launcher only: the program plays no
  // playlist.
  if (OpensMediaFiles()) {
    add(L"[PRODUCTWITHVERSION].Playlist|Default|[PRODUCTWITHVERSION].Playlist|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].Playlist|BrowserFlags|8|DWORD|MODIFY");
    add(L"[PRODUCTWITHVERSION].Playlist|EditFlags|65536|DWORD|MODIFY");
    add(L"[PRODUCTWITHVERSION].Playlist|Content Type|application/x-auralith-mpl|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].Playlist\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Play \"%L\"|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].Playlist\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].Subscribe|Default|[PRODUCTWITHVERSION].Subscribe|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].Subscribe|BrowserFlags|8|DWORD|MODIFY");
    add(L"[PRODUCTWITHVERSION].Subscribe|EditFlags|65536|DWORD|MODIFY");
    add(L"[PRODUCTWITHVERSION].Subscribe\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Subscribe \"%L\"|STRING|MODIFY");
    add(L"[PRODUCTWITHVERSION].Subscribe\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY");
  }

  add(L"[PRODUCTWITHVERSION].Mime|Default|[PRODUCTWITHVERSION].Mime|STRING|MODIFY");
  add(L"[PRODUCTWITHVERSION].Mime|BrowserFlags|8|DWORD|MODIFY");
  add(L"[PRODUCTWITHVERSION].Mime|EditFlags|65536|DWORD|MODIFY");
  add(L"[PRODUCTWITHVERSION].Mime\\shell\\open\\command|Default|\"[LAUNCHERPATH]\" /Mime \"%L\"|STRING|MODIFY");
  add(L"[PRODUCTWITHVERSION].Mime\\DefaultIcon|Default|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY");

  add(L"MIME\\Database\\Content Type\\application/podcast+xml|Extension|.podcast|STRING|MODIFY");
  add(L"MIME\\Database\\Content Type\\application/rss+xml|Extension|.rss|STRING|MODIFY");
  add(L".qzp|Default|[PRODUCTWITHVERSION].Pack|STRING|MODIFY");
  // The playlists' extension goes with their ProgID.
  if (OpensMediaFiles()) add(L".mpl|Default|[PRODUCTWITHVERSION].Playlist|STRING|MODIFY");
  add(L".qzs|Default|[PRODUCTWITHVERSION].Pack|STRING|MODIFY");
  add(L"Mime\\Database\\Content Type\\application/x-auralith-qzp|Extension|.qzp|STRING|MODIFY");
  add(L"Mime\\Database\\Content Type\\application/x-auralith-mpl|Extension|.mpl|STRING|MODIFY");
  add(L"Mime\\Database\\Content Type\\application/x-auralith-qza|Extension|.qza|STRING|MODIFY");

  add(L"HKEY_CURRENT_USER");
  add(L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications|[LAUNCHERPATH]|Yes|STRING|MODIFY");

  // AutoPlay and the actions its handlers invoke: the launcher's work on a disc, a
  // device or the media on them. Without a launcher every one of them would offer the
  // program, which does none of it (the portable-device handler starts the program
  // itself, and it synchronises no device).
  if (OpensMediaFiles()) {
    add(L"HKEY_LOCAL_MACHINE");
    add(L"[AUTOPLAYKEY]CancelAutoplay\\CLSID|084A52CD-F18B-449C-95B1-E50F5D0AB102||STRING|MODIFY");
    add(L"[AUTOPLAYKEY]EventHandlers\\MTPMediaPlayerArrival|OVMTPHandler||STRING|MODIFY");
    script.Add(OVString(L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|Action|") +
               ActionText(L"Synchronize media files to this device") + L"|STRING|MODIFY");
    add(L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|DefaultIcon|\"[CUSTOMART]fileimage.ico\"|STRING|MODIFY");
    add(L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|ProgID|Shell.HWEventHandlerShellExecute|STRING|MODIFY");
    add(L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|InvokeVerb|Start|STRING|MODIFY");
    add(L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|Provider|[PRODUCTNAME]|STRING|MODIFY");
    add(L"[AUTOPLAYKEY]Handlers\\OVMTPHandler|InitCmdLine|\"[EXEPATH]\"|STRING|MODIFY");
    add(L"[AUTOPLAYKEY]EventHandlers\\HandleCDBurningOnArrival|OVBurnCDOnArrival||STRING|MODIFY");
    AddHandler(script, L"OVBurnCDOnArrival", L"Burn a CD or DVD", L"BurnCD", L"Burn");
    add(L"[AUTOPLAYKEY]EventHandlers\\PlayCDAudioOnArrival|OVCDAudioOnArrival||STRING|MODIFY");
    AddHandler(script, L"OVCDAudioOnArrival", L"Play an audio CD", L"PlayAudioCD", L"Play");
    add(L"[AUTOPLAYKEY]EventHandlers\\PlayCDAudioOnArrival|OVRipCDOnArrival||STRING|MODIFY");
    AddHandler(script, L"OVRipCDOnArrival", L"Rip an audio CD", L"Rip", L"Start");
    add(L"[AUTOPLAYKEY]EventHandlers\\PlayDVDMovieOnArrival|OVPlayDVDOnArrival||STRING|MODIFY");
    AddHandler(script, L"OVPlayDVDOnArrival", L"Play DVD Video", L"PlayDVDVideo", L"Play");
    add(L"[AUTOPLAYKEY]EventHandlers\\PlayBluRayOnArrival|OVPlayBlurayOnArrival||STRING|MODIFY");
    AddHandler(script, L"OVPlayBlurayOnArrival", L"Play Blu-ray", L"PlayBluray", L"Play");
    add(L"[AUTOPLAYKEY]EventHandlers\\PlayMusicFilesOnArrival|OVPlayMediaOnArrival||STRING|MODIFY");
    add(L"[AUTOPLAYKEY]EventHandlers\\ShowPicturesOnArrival|OVPlayMediaOnArrival||STRING|MODIFY");
    add(L"[AUTOPLAYKEY]EventHandlers\\PlayVideoFilesOnArrival|OVPlayMediaOnArrival||STRING|MODIFY");
    AddHandler(script, L"OVPlayMediaOnArrival", L"Play Media", L"PlayMedia", L"Play");

    add(L"HKEY_CLASSES_ROOT");
    AddActionProgID(script, L"BurnCD", L"Burn", L"/Burn \"%L\"");
    AddActionProgID(script, L"Rip", L"Start", L"/Rip \"%L\"");
    AddActionProgID(script, L"PlayAudioCD", L"Play", L"/AudioCD \"%L\"");
    AddActionProgID(script, L"PlayDVDVideo", L"Play", L"/DVDVideo \"%L\"");
    AddActionProgID(script, L"PlayBluray", L"Play", L"/Bluray \"%L\"");
    AddActionProgID(script, L"Start", L"Start", L"/Start");
    AddActionProgID(script, L"PlayMedia", L"Start", L"/Play \"%L\"");
  }

  // The keyboard's Media key starts the registered program to play: without a
  // launcher the product has nothing to play, and the key would start the program
  // for nothing.
  if (OpensMediaFiles()) {
    add(L"HKEY_CURRENT_USER");
    add(L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\[PRODUCTNAME]|AppName|[PRODUCTNAME]|STRING|MODIFY");
    add(L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\[PRODUCTNAME]|ExePath|[EXEPATH]|STRING|MODIFY");
  }
  return script;
}

void OVAssociationContext::RunBuiltInScript() {
  RunRegistryScript(BuildBuiltInScript());
  if (!OpensMediaFiles()) RemoveLauncherEntries();
  RegisterOwnTypes(true);
  RegisterDefaultPrograms(true);
}
