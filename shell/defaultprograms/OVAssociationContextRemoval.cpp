// The association context's Default Programs entry and the removal of the whole shell
// integration.

#include <windows.h>

#include <cwchar>

#include "shell/associations/OVAssociationContext.h"
#include "shell/associations/OVShellProduct.h"
#include "shell/regscript/OVRegistryScript.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/info/OVSystemInfo.h"
#include "system/process/OVSharedMemory.h"

namespace {

constexpr wchar_t kClientsKey[] = L"Software\\Clients\\Media";
constexpr wchar_t kRegisteredApplicationsKey[] = L"Software\\RegisteredApplications";
constexpr wchar_t kTrustedApplicationsKey[] = L"Software\\Netscape\\Netscape Navigator\\User Trusted External Applications";
constexpr wchar_t kMediaPlayersKey[] = L"SOFTWARE\\Microsoft\\Keyboard\\Native Media Players\\";

constexpr REGSAM kRemovalAccess = KEY_READ | KEY_WRITE;

// The product ProgIDs of the file types and of the AutoPlay actions, after the prefix.
constexpr const wchar_t* kFileTypeProgIDs[] = {L".File", L".Pack", L".Playlist", L".Subscribe", L".Mime"};
constexpr const wchar_t* kActionProgIDs[] = {L".BurnCD",       L".Rip",   L".PlayAudioCD", L".PlayDVDVideo",
                                             L".PlayBluray",   L".Start", L".PlayMedia"};
// The ProgIDs only a product with a launcher writes: the media types', the playlists'
// and the feeds'.
constexpr const wchar_t* kLauncherFileTypeProgIDs[] = {L".File", L".Playlist", L".Subscribe"};
constexpr const wchar_t* kProductMimeKeys[] = {
    L"Mime\\Database\\Content Type\\application/x-auralith-qzp",
    L"Mime\\Database\\Content Type\\application/x-auralith-mpl",
    L"Mime\\Database\\Content Type\\application/x-auralith-qza",
};

// The values the AutoPlay events name the product's handlers by.
struct EventHandlerValue {
  const wchar_t* event;
  const wchar_t* handler;
};
// The class that may cancel AutoPlay while the launcher works, written with the handlers.
constexpr EventHandlerValue kCancelAutoplayValue = {L"CancelAutoplay\\CLSID", L"084A52CD-F18B-449C-95B1-E50F5D0AB102"};
constexpr EventHandlerValue kEventHandlerValues[] = {
    {L"EventHandlers\\HandleCDBurningOnArrival", L"OVBurnCDOnArrival"},
    {L"EventHandlers\\PlayCDAudioOnArrival", L"OVCDAudioOnArrival"},
    {L"EventHandlers\\PlayCDAudioOnArrival", L"OVRipCDOnArrival"},
    {L"EventHandlers\\RipCDAudioOnArrival", L"OVRipCDOnArrival"},
    {L"EventHandlers\\PlayDVDMovieOnArrival", L"OVPlayDVDOnArrival"},
    {L"EventHandlers\\PlayBlurayOnArrival", L"OVPlayBlurayOnArrival"},
    {L"EventHandlers\\PlayMusicFilesOnArrival", L"OVPlayMediaOnArrival"},
    {L"EventHandlers\\ShowPicturesOnArrival", L"OVPlayMediaOnArrival"},
    {L"EventHandlers\\PlayVideoFilesOnArrival", L"OVPlayMediaOnArrival"},
    {L"EventHandlers\\MTPMediaPlayerArrival", L"OVMTPHandler"},
};
constexpr const wchar_t* kHandlerKeys[] = {L"OVBurnCDOnArrival",  L"OVCDAudioOnArrival",    L"OVRipCDOnArrival",
                                           L"OVPlayDVDOnArrival", L"OVPlayBlurayOnArrival", L"OVPlayMediaOnArrival",
                                           L"OVMTPHandler"};

// Creates root\path with read and write access.
void CreateKey(OVRegKey& key, HKEY root, const OVString& path) {
  key.Create(root, path.GetText(), nullptr, REG_OPTION_NON_VOLATILE, kRemovalAccess, nullptr, nullptr);
}

// The part of path before its last backslash (empty when there is none) and after it.
void SplitLastPart(const OVString& path, OVString& parent, OVString& leaf) {
  const int cut = path.ReverseFind(L'\\');
  parent = cut >= 0 ? path.Left(cut) : OVString();
  leaf = cut >= 0 ? path.MidToEnd(cut + 1) : path;
}

// The views a delete covers: the 64-bit one first for a 32-bit process on 64-bit
// Windows that asks for both, then the process's own.
int DeleteViews(bool bothViews, REGSAM views[2]) {
  int count = 0;
  if (bothViews && IsWow64()) views[count++] = KEY_WOW64_64KEY;
  views[count++] = 0;
  return count;
}

}  // namespace

bool OVAssociationContext::DeleteRegistryKey(HKEY root, const OVString& path, bool bothViews) {
  OVString parentPath;
  OVString leaf;
  SplitLastPart(path, parentPath, leaf);
  if (leaf.IsEmpty()) return true;  // an empty last part would name the parent itself
  REGSAM views[2];
  const int count = DeleteViews(bothViews, views);
  for (int i = 0; i < count; ++i) {
    OVRegKey parent(root, parentPath.GetText(), false, kRemovalAccess | views[i]);
    parent.DeleteKeyTree(leaf.GetText());
  }
  return true;
}

bool OVAssociationContext::DeleteRegistryValue(HKEY root, const OVString& path, const wchar_t* valueName,
                                               bool bothViews) {
  REGSAM views[2];
  const int count = DeleteViews(bothViews, views);
  for (int i = 0; i < count; ++i) {
    OVRegKey key(root, path.GetText(), false, kRemovalAccess | views[i]);
    key.DeleteValue(valueName);
  }
  return true;
}

void OVAssociationContext::RegisterDefaultPrograms(bool set) {
  const OVString name = ovshell::GetSettingsText(&OVSettingsService::GetProductNameWithVersion);
  // The name becomes a key below the clients key; one that is empty or holds a
  // backslash would name (or delete) another key.
  if (!IsSafeKeyName(name)) return;
  const OVString clientPath = OVString(kClientsKey) + L"\\" + name;

  if (!set) {
    OVRegKey clients(HKEY_LOCAL_MACHINE, kClientsKey, false, kRemovalAccess);
    clients.DeleteKeyTree(name.GetText());
    OVRegKey registered(HKEY_LOCAL_MACHINE, kRegisteredApplicationsKey, false, kRemovalAccess);
    registered.DeleteValue(name.GetText());
    return;
  }

  if (GetWindowsVersion(nullptr) < kWindowsVista) return;
  OVRegKey client;
  CreateKey(client, HKEY_LOCAL_MACHINE, clientPath);
  if (client.IsOpen()) {
    client.SetString(nullptr, name.GetText());
    {
      // Quoted: an installation folder with a blank ("C:\Program Files\...") read
      // unquoted would start "C:\Program.exe" when one exists.
      OVRegKey command;
      CreateKey(command, HKEY_LOCAL_MACHINE, clientPath + L"\\shell\\open\\command");
      if (IsSafeCommandPath(programPath_)) {
        command.SetString(nullptr, (OVString(L"\"") + programPath_ + L"\"").GetText());
      }
    }
    {
      OVRegKey icon;
      CreateKey(icon, HKEY_LOCAL_MACHINE, clientPath + L"\\DefaultIcon");
      icon.SetString(nullptr, ovshell::FindArtFile(L"Application.ico").GetText());
    }
    OVRegKey capabilities;
    CreateKey(capabilities, HKEY_LOCAL_MACHINE, clientPath + L"\\Capabilities");
    capabilities.SetString(L"ApplicationName", name.GetText());
    capabilities.SetString(L"ApplicationDescription", name.GetText());
    // The list is rebuilt from the current types: a type the description file no
    // longer names disappears from it.
    capabilities.DeleteSubKey(L"FileAssociations");
    {
      OVRegKey associations;
      CreateKey(associations, HKEY_LOCAL_MACHINE, clientPath + L"\\Capabilities\\FileAssociations");
      OVStringArray extensions;
      OVFileTypeTable::GetKnownExtensions(extensions);
      for (int i = 0; i < extensions.GetCount(); ++i) {
        const OVString extension = OVString(L".") + extensions[i];
        if (!CanClaimExtension(extension)) continue;  // no ProgID of ours would open it
        associations.SetString(extension.GetText(), GetProgIDForExtension(extension).GetText());
      }
    }
    OVRegKey urls;
    CreateKey(urls, HKEY_LOCAL_MACHINE, clientPath + L"\\Capabilities\\URLAssociations");
    OVRegKey mimeTypes;
    CreateKey(mimeTypes, HKEY_LOCAL_MACHINE, clientPath + L"\\Capabilities\\MimeAssociations");
  }
  OVRegKey registered;
  CreateKey(registered, HKEY_LOCAL_MACHINE, kRegisteredApplicationsKey);
  registered.SetString(name.GetText(), (clientPath + L"\\Capabilities").GetText());
}

void OVAssociationContext::RemoveLauncherEntries() {
  // The prefix comes from the product name; one holding a backslash would name keys
  // that are not the product's.
  if (IsSafeKeyName(progIdPrefix_)) {
    for (const wchar_t* suffix : kLauncherFileTypeProgIDs) {
      DeleteRegistryKey(HKEY_CLASSES_ROOT, progIdPrefix_ + suffix, false);
    }
    for (const wchar_t* suffix : kActionProgIDs) DeleteRegistryKey(HKEY_CLASSES_ROOT, progIdPrefix_ + suffix, false);
  }
  // An earlier script named the playlist ProgID for ".mpl": the extension is given back
  // where it still names one of ours, so that it names no ProgID that is gone.
  RegisterExtension(L".mpl", false, OVString());
  RemoveOwnAutoplayHandlers();
  RemoveOwnMediaPlayerEntry();
}

void OVAssociationContext::RemoveOwnAutoplayHandlers() {
  // The handlers' names are the same for every product built on this code: a handler
  // goes, with the events' values naming it, only where it invokes a ProgID of this
  // product or starts this program. The script wrote them into both views.
  const OVString autoplay(ovshell::kAutoplayHandlersKey);
  const OVString ownCommandLine = OVString(L"\"") + programPath_ + L"\"";
  REGSAM views[2];
  const int count = DeleteViews(true, views);
  for (int view = 0; view < count; ++view) {
    OVRegKey handlers(HKEY_LOCAL_MACHINE, (autoplay + L"Handlers").GetText(), false, kRemovalAccess | views[view]);
    for (const wchar_t* handler : kHandlerKeys) {
      {
        OVRegKey key(HKEY_LOCAL_MACHINE, (autoplay + L"Handlers\\" + handler).GetText(), false, KEY_READ | views[view]);
        if (!key.IsOpen()) continue;
        const bool ours = IsOwnProgID(key.GetString(L"InvokeProgID", L"")) ||
                          key.GetString(L"InitCmdLine", L"").CompareNoCase(ownCommandLine.GetText()) == 0;
        if (!ours) continue;
      }
      handlers.DeleteKeyTree(handler);
      for (const EventHandlerValue& value : kEventHandlerValues) {
        if (wcscmp(value.handler, handler) != 0) continue;
        OVRegKey event(HKEY_LOCAL_MACHINE, (autoplay + value.event).GetText(), false, kRemovalAccess | views[view]);
        event.DeleteValue(handler);
      }
    }
    // The cancelling class is the same for every product built on this code: it goes
    // with the last of the handlers, so that another product's that remain keep it.
    bool handlerRemains = false;
    for (const wchar_t* handler : kHandlerKeys) {
      OVRegKey key(HKEY_LOCAL_MACHINE, (autoplay + L"Handlers\\" + handler).GetText(), false, KEY_READ | views[view]);
      handlerRemains = handlerRemains || key.IsOpen();
    }
    if (!handlerRemains) {
      OVRegKey cancel(HKEY_LOCAL_MACHINE, (autoplay + kCancelAutoplayValue.event).GetText(), false,
                      kRemovalAccess | views[view]);
      cancel.DeleteValue(kCancelAutoplayValue.handler);
    }
  }
}

void OVAssociationContext::RemoveOwnMediaPlayerEntry() {
  // The media-key entry is named after the product alone: it goes only where it starts
  // this program, so that another installation's of the same name stays.
  const OVString productName = ovshell::GetSettingsText(&OVSettingsService::GetProductName);
  if (!IsSafeKeyName(productName) || programPath_.IsEmpty()) return;
  const OVString mediaPlayer = OVString(kMediaPlayersKey) + productName;
  {
    OVRegKey key(HKEY_CURRENT_USER, mediaPlayer.GetText(), false, KEY_READ);
    if (!key.IsOpen() || key.GetString(L"ExePath", L"").CompareNoCase(programPath_.GetText()) != 0) return;
  }
  DeleteRegistryKey(HKEY_CURRENT_USER, mediaPlayer, false);
}

void OVAssociationContext::RemoveShellIntegration(bool removeProductMimeKeys, bool giveBackAllTypes) {
  RegisterOwnTypes(false);
  RegisterDefaultPrograms(false);
  if (giveBackAllTypes) UnregisterAllTypes();
  // The prefix comes from the product name; one holding a backslash would name keys
  // that are not the product's.
  const bool prefixIsSafe = IsSafeKeyName(progIdPrefix_);
  for (const wchar_t* suffix : kFileTypeProgIDs) {
    if (prefixIsSafe) DeleteRegistryKey(HKEY_CLASSES_ROOT, progIdPrefix_ + suffix, false);
  }
  if (removeProductMimeKeys) {
    for (const wchar_t* key : kProductMimeKeys) DeleteRegistryKey(HKEY_CLASSES_ROOT, key, false);
  }
  DeleteRegistryValue(HKEY_CURRENT_USER, kTrustedApplicationsKey, GetCommandTarget().GetText(), false);
  // The handlers, the cancelling class and the media-key entry are named alike by every
  // product built on this code: only ours go, as when the script takes them away.
  RemoveOwnAutoplayHandlers();
  for (const wchar_t* suffix : kActionProgIDs) {
    if (prefixIsSafe) DeleteRegistryKey(HKEY_CLASSES_ROOT, progIdPrefix_ + suffix, false);
  }
  RemoveOwnMediaPlayerEntry();
}
