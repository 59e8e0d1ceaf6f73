// The association context: its names, values with backups, and the registration of
// single types (extensions, MIME types, URL protocols, disc play verbs).

#include "shell/associations/OVAssociationContext.h"

#include <shlobj.h>

#include <initializer_list>
#include <vector>

#include "shell/associations/OVShellProduct.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

constexpr wchar_t kFileExtsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\";
constexpr wchar_t kContentTypeKey[] = L"Mime\\Database\\Content Type";

// The feed types: an extension and a URL protocol each, opened with "/Subscribe".
constexpr const wchar_t* kFeedTypes[] = {L"feed", L"itpc", L"opml", L"pcast", L"podcast", L"rss", L"xml"};

// Access to a key whose values are read and written and below which keys are made.
constexpr REGSAM kWriteAccess = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;

// Registry value names are at most 16383 characters.
constexpr int kValueNameCharacters = 16384;

bool IsOneOf(const OVString& text, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* name : names) {
    if (text.CompareNoCase(name) == 0) return true;
  }
  return false;
}

bool IsFeedType(const OVString& type) {
  for (const wchar_t* feed : kFeedTypes) {
    if (type.CompareNoCase(feed) == 0) return true;
  }
  return false;
}

bool HasControlCharacter(const OVString& text) {
  for (int i = 0; i < text.GetLength(); ++i) {
    if (text[i] < L' ') return true;
  }
  return false;
}

// Opens a key to claim in it (created when missing) or to give back in it (only
// opened: giving back never leaves an empty key behind).
void OpenForWork(OVRegKey& key, HKEY root, const OVString& path, bool set) {
  if (set) {
    key.Create(root, path.GetText(), nullptr, REG_OPTION_NON_VOLATILE, kWriteAccess, nullptr, nullptr);
  } else {
    key.Open(root, path.GetText(), KEY_READ | KEY_SET_VALUE);
  }
}

// "." + extension unless it has its point already.
OVString WithPoint(const OVString& extension) {
  if (extension.IsEmpty() || extension[0] == L'.') return extension;
  return OVString(L".") + extension;
}

// The type of a text value, REG_SZ or REG_EXPAND_SZ; 0 when the value is missing or
// holds anything else. Other programs often write their commands as REG_EXPAND_SZ
// ("%ProgramFiles%\..."): such a value is kept like a plain text, and its backup keeps
// the type, so that the command given back still expands.
DWORD TextValueType(const OVRegKey& key, const wchar_t* name) {
  DWORD type = 0;
  if (key.QueryValue(name, &type, nullptr, nullptr) != ERROR_SUCCESS) return 0;
  return type == REG_SZ || type == REG_EXPAND_SZ ? type : 0;
}

// Writes text as a value of the given text type (REG_SZ for any other).
void WriteText(OVRegKey& key, const wchar_t* name, const OVString& text, DWORD type) {
  if (type != REG_EXPAND_SZ) {
    key.SetString(name, text.GetText());
    return;
  }
  key.SetValue(name, REG_EXPAND_SZ, text.GetText(), static_cast<DWORD>((text.GetLength() + 1) * sizeof(wchar_t)));
}

// The names of the sub-keys of root\path, collected before any of them changes.
OVStringArray SubKeyNames(HKEY root, const wchar_t* path) {
  OVStringArray names;
  OVRegKey key(root, path, false, KEY_READ);
  wchar_t name[256];
  for (int index = 0; key.GetSubKeyName(index, name, 256); ++index) names.Add(name);
  return names;
}

}  // namespace

bool IsSafeKeyName(const OVString& name) {
  return !name.IsEmpty() && name.GetLength() <= 255 && name.FindChar(L'\\') < 0 && !HasControlCharacter(name);
}

bool IsSafeCommandPath(const OVString& path) { return path.FindChar(L'"') < 0 && !HasControlCharacter(path); }

// ---- Construction and end ----

OVAssociationContext::OVAssociationContext(const OVString& callerText) : callerText_(callerText) {
  OVString name = ovshell::GetSettingsText(&OVSettingsService::GetProductName);
  name.RemoveChar(L' ');
  progIdPrefix_ = name + L"." + ovshell::GetSettingsText(&OVSettingsService::GetProgIDVersion);
  launcherPath_ = ovshell::GetSettingsText(&OVSettingsService::GetLauncherPath);
  launcherName_ = ovshell::GetSettingsText(&OVSettingsService::GetLauncherName);
  programPath_ = GetProgramFolder() + ovshell::GetSettingsText(&OVSettingsService::GetProgramFileName);
  productExtension_ = ovshell::GetSettingsText(&OVSettingsService::GetProductFileExtension);
  if (productExtension_.IsEmpty() || productExtension_[0] != L'.') productExtension_ = OVString(L".") + productExtension_;
}

OVAssociationContext::~OVAssociationContext() {
  if (runScript_) RunBuiltInScript();
  if (notifyShell_) SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

void OVAssociationContext::SetPendingFlags() {
  runScript_ = true;
  notifyShell_ = true;
}

// ---- Names ----

OVString OVAssociationContext::GetCommandTarget() const { return launcherPath_.IsEmpty() ? programPath_ : launcherPath_; }

OVString OVAssociationContext::GetProgIDForExtension(const OVString& extension) const {
  if (extension.CompareNoCase(L".mpl") == 0) return progIdPrefix_ + L".Playlist";
  if (extension.CompareNoCase(L".wsz") == 0) return progIdPrefix_ + L".Pack";
  if (IsOneOf(extension, {L".feed", L".itpc", L".opml", L".pcast", L".podcast", L".rss", L".xml"})) {
    return progIdPrefix_ + L".Subscribe";
  }
  if (extension.CompareNoCase(productExtension_.GetText()) == 0) return progIdPrefix_ + L".Mime";
  return progIdPrefix_ + L".File";
}

bool OVAssociationContext::CanClaimExtension(const OVString& extension) const {
  if (OpensMediaFiles()) return true;
  const OVString progId = GetProgIDForExtension(WithPoint(extension));
  for (const wchar_t* suffix : {L".File", L".Playlist", L".Subscribe"}) {
    if (progId.CompareNoCase((progIdPrefix_ + suffix).GetText()) == 0) return false;
  }
  return true;
}

bool OVAssociationContext::IsOwnProgID(const OVString& progId) const {
  const int point = progId.ReverseFind(L'.');
  const OVString owner = point >= 0 ? progId.Left(point) : progId;
  return owner.CompareNoCase(progIdPrefix_.GetText()) == 0;
}

OVString OVAssociationContext::GetBackupValueName(const wchar_t* valueName) const {
  const bool unnamed = valueName == nullptr || *valueName == L'\0';
  OVString name = progIdPrefix_ + L"." + (unnamed ? L"Default" : valueName) + L".BAK";
  name.RemoveChar(L' ');
  return name;
}

// MakeCommand: the target in double quotes, the switch, and the placeholder in double
// quotes, so that neither a blank in the target nor one in the file name splits them.
OVString OVAssociationContext::MakeCommand(const OVString& target, const wchar_t* commandSwitch) {
  return OVString(L"\"") + target + L"\" " + commandSwitch + L" \"%L\"";
}

// ---- Values with backups ----

void OVAssociationContext::SetValueWithBackup(OVRegKey& key, const wchar_t* valueName, const wchar_t* text,
                                              bool backup) {
  if (!key.IsOpen()) return;
  const DWORD type = backup ? TextValueType(key, valueName) : 0;
  if (type != 0) {
    const OVString old = key.GetString(valueName, L"");
    if (text != nullptr && old == text) return;
    const OVString backupName = GetBackupValueName(valueName);
    if (TextValueType(key, backupName.GetText()) == 0) WriteText(key, backupName.GetText(), old, type);
  }
  if (text != nullptr) {
    key.SetString(valueName, text);
  } else {
    key.DeleteValue(valueName);
  }
}

void OVAssociationContext::RestoreValue(OVRegKey& key, const wchar_t* valueName, bool deleteWhenNoBackup) {
  if (!key.IsOpen()) return;
  const OVString backupName = GetBackupValueName(valueName);
  const DWORD type = TextValueType(key, backupName.GetText());
  if (type != 0) {
    WriteText(key, valueName, key.GetString(backupName.GetText(), L""), type);
    key.DeleteValue(backupName.GetText());
  } else if (deleteWhenNoBackup) {
    key.DeleteValue(valueName);
  }
}

void OVAssociationContext::RemoveBackupValues(OVRegKey& key) {
  if (!key.IsOpen()) return;
  OVStringArray names;
  std::vector<wchar_t> name(kValueNameCharacters);
  for (int index = 0;; ++index) {
    const LONG status = key.EnumValueName(index, name.data(), kValueNameCharacters);
    if (status == ERROR_NO_MORE_ITEMS || (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)) break;
    if (status == ERROR_SUCCESS && OVString(name.data()).BeginsWith(progIdPrefix_.GetText(), true)) {
      names.Add(name.data());
    }
  }
  for (int i = 0; i < names.GetCount(); ++i) key.DeleteValue(names[i].GetText());
}

// ---- Types ----

bool OVAssociationContext::RegisterType(const OVString& type, bool set, const OVString& progId) {
  if (IsFeedType(type)) {
    RegisterExtension(type, set, progId);
    // The feed's protocol opens where its extension does: not in a program without a
    // launcher.
    if (!set || CanClaimExtension(type)) RegisterUrlProtocol(type, set, L"/Subscribe");
  } else if (IsOneOf(type, {L"cdaudiodisc", L"dvdvideodisc"})) {
    RegisterDiscPlayer(type, &set, nullptr);
  } else if (type.FindChar(L'/') >= 0) {
    RegisterMimeType(type, set, OVString());
  } else {
    RegisterExtension(type, set, progId);
  }
  return true;
}

bool OVAssociationContext::RegisterExtension(const OVString& extension, bool set, const OVString& progId) {
  const OVString ext = WithPoint(extension);
  // "." alone would claim the key named "." itself; a backslash would reach another key.
  if (ext.GetLength() < 2 || !IsSafeKeyName(ext)) return false;
  if (set && !CanClaimExtension(ext)) return false;

  OVStringArray mimeTypes;
  OVFileTypeTable::GetMimeTypes(ext.GetText(), mimeTypes, false);
  for (int i = 0; i < mimeTypes.GetCount(); ++i) RegisterMimeType(mimeTypes[i], set, ext);
  if (set && ext.CompareNoCase(L".dat") == 0) return false;

  const OVString id = progId.IsEmpty() ? GetProgIDForExtension(ext) : progId;
  {
    OVRegKey key;
    OpenForWork(key, HKEY_CLASSES_ROOT, ext, set);
    if (key.IsOpen()) {
      const bool own = IsOwnProgID(key.GetString(nullptr, L""));
      if (set) {
        SetValueWithBackup(key, nullptr, id.GetText(), !own);
        SetValueWithBackup(key, L"PerceivedType", L"", !own);
        SetValueWithBackup(key, L"Content Type", L"", !own);
      } else {
        if (own) {
          RestoreValue(key, nullptr, true);
          RestoreValue(key, L"PerceivedType", true);
          RestoreValue(key, L"Content Type", true);
        }
        RemoveBackupValues(key);
      }
    }
  }
  {
    // The user's own choice in Explorer; never created here.
    OVRegKey key(HKEY_CURRENT_USER, (OVString(kFileExtsKey) + ext).GetText(), false, KEY_READ | KEY_WRITE);
    if (key.IsOpen()) {
      const bool own = IsOwnProgID(key.GetString(L"Progid", L""));
      if (set) {
        SetValueWithBackup(key, L"Progid", id.GetText(), !own);
      } else {
        if (own) RestoreValue(key, L"Progid", true);
        RemoveBackupValues(key);
      }
    }
  }
  if (set) runScript_ = true;
  notifyShell_ = true;
  return true;
}

bool OVAssociationContext::RegisterMimeType(const OVString& mimeType, bool set, const OVString& extension) {
  if (mimeType.FindChar(L'/') < 0 || !IsSafeKeyName(mimeType)) return false;
  OVString ext = extension.IsEmpty() ? productExtension_ : extension;
  ext.MakeLower();
  // A product without an extension of its own has nothing to name here.
  if (ext.GetLength() < 2) return false;
  OVRegKey key;
  OpenForWork(key, HKEY_CLASSES_ROOT, OVString(kContentTypeKey) + L"\\" + mimeType, set);
  if (set) {
    SetValueWithBackup(key, L"Extension", ext.GetText(), true);
    SetValueWithBackup(key, L"CLSID", nullptr, true);
  } else {
    RestoreValue(key, L"Extension", false);
    RestoreValue(key, L"CLSID", false);
    RemoveBackupValues(key);
  }
  return true;
}

bool OVAssociationContext::RegisterUrlProtocol(const OVString& protocol, bool set, const wchar_t* commandSwitch) {
  OVString name = protocol;
  const int scheme = name.Find(L"://");
  if (scheme >= 0) name = name.Left(scheme);
  const OVString target = GetCommandTarget();
  if (!IsSafeKeyName(name) || !IsSafeCommandPath(target)) return false;

  const OVString description = OVString(L"URL: ") + name + L" Protocol";
  const OVString command = MakeCommand(target, commandSwitch);
  const OVString commandPath = name + L"\\shell\\open\\command";
  OVRegKey protocolKey;
  OVRegKey commandKey;
  if (set) {
    protocolKey.Create(HKEY_CLASSES_ROOT, name.GetText(), nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                       nullptr, nullptr);
    commandKey.Create(HKEY_CLASSES_ROOT, commandPath.GetText(), nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, nullptr);
  } else {
    protocolKey.Open(HKEY_CLASSES_ROOT, name.GetText(), KEY_READ | KEY_WRITE);
    commandKey.Open(HKEY_CLASSES_ROOT, commandPath.GetText(), KEY_READ | KEY_WRITE);
  }
  const bool ours = protocolKey.IsOpen() && protocolKey.HasStringValue(L"URL Protocol") &&
                    protocolKey.GetString(nullptr, L"").CompareNoCase(description.GetText()) == 0 &&
                    protocolKey.GetString(L"URL Protocol", L"").IsEmpty() &&
                    commandKey.GetString(nullptr, L"").CompareNoCase(command.GetText()) == 0;
  if (set) {
    if (!ours) {
      SetValueWithBackup(protocolKey, nullptr, description.GetText(), true);
      SetValueWithBackup(protocolKey, L"URL Protocol", L"", true);
      SetValueWithBackup(commandKey, nullptr, command.GetText(), true);
    }
    return true;
  }
  if (!ours) return true;  // another program's now: left as it is
  // "URL Protocol" is empty for every protocol, so claiming one of another program's
  // kept no backup of it; that program's marker must stay when its description comes
  // back.
  const bool hadOwner = TextValueType(protocolKey, GetBackupValueName(nullptr).GetText()) != 0;
  RestoreValue(protocolKey, nullptr, true);
  RestoreValue(protocolKey, L"URL Protocol", !hadOwner);
  RestoreValue(commandKey, nullptr, true);
  const bool commandLeft = TextValueType(commandKey, nullptr) != 0;
  commandKey.Close();
  if (!commandLeft) protocolKey.DeleteKeyTree(L"shell");
  const bool valuesLeft = protocolKey.QueryValue(nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS ||
                          protocolKey.QueryValue(L"URL Protocol", nullptr, nullptr, nullptr) == ERROR_SUCCESS;
  protocolKey.Close();
  if (!valuesLeft) DeleteRegistryKey(HKEY_CLASSES_ROOT, name, false);
  return true;
}

bool OVAssociationContext::RegisterDiscPlayer(const OVString& discType, const bool* setFlag, bool* result) {
  if (result != nullptr) *result = false;
  if (launcherPath_.IsEmpty()) return false;
  const wchar_t* discClass = nullptr;
  const wchar_t* commandSwitch = nullptr;
  if (discType.CompareNoCase(L"dvdvideodisc") == 0) {
    discClass = L"DVD";
    commandSwitch = L"/DVDVideo";
  } else if (discType.CompareNoCase(L"bluraydisc") == 0) {
    discClass = L"Bluray";
    commandSwitch = L"/Bluray";
  } else if (discType.CompareNoCase(L"cdaudiodisc") == 0) {
    discClass = L"AudioCD";
    commandSwitch = L"/AudioCD";
  } else {
    return false;
  }

  // Only claiming creates the verb: asking whether it is ours, or giving it back,
  // leaves no key behind.
  OVRegKey key;
  const OVString path = OVString(discClass) + L"\\shell\\play\\command";
  if (setFlag == nullptr) {
    key.Open(HKEY_CLASSES_ROOT, path.GetText(), KEY_READ);
  } else {
    OpenForWork(key, HKEY_CLASSES_ROOT, path, *setFlag);
  }
  const OVString current = key.GetString(nullptr, L"");
  const bool ours = key.IsOpen() && current.FindNoCase(launcherPath_.GetText()) >= 0;
  if (result != nullptr) *result = ours;
  if (setFlag == nullptr) return true;

  const OVString backupName = progIdPrefix_ + L"FileAssoc.BAK";
  if (*setFlag) {
    if (key.IsOpen() && IsSafeCommandPath(launcherPath_)) {
      if (!ours) WriteText(key, backupName.GetText(), current, TextValueType(key, nullptr));
      key.SetString(nullptr, MakeCommand(launcherPath_, commandSwitch).GetText());
    }
    runScript_ = true;
  } else if (ours) {
    // Only a verb that still runs the launcher is given back: one another program
    // has taken since keeps its command.
    WriteText(key, nullptr, key.GetString(backupName.GetText(), L""), TextValueType(key, backupName.GetText()));
  }
  notifyShell_ = true;
  return true;
}

void OVAssociationContext::RegisterOwnTypes(bool set) {
  RegisterExtension(productExtension_, set, OVString());
  OVStringArray items;
  items.Split(ovshell::GetSettingsText(&OVSettingsService::GetProductMimeTypes), L";", false, true);
  for (int i = 0; i < items.GetCount(); ++i) RegisterMimeType(items[i], set, OVString());
  items.Split(ovshell::GetSettingsText(&OVSettingsService::GetUrlProtocols), L";", false, true);
  for (int i = 0; i < items.GetCount(); ++i) RegisterUrlProtocol(items[i], set, L"/Protocol");
}

void OVAssociationContext::UnregisterAllTypes() {
  const OVStringArray classes = SubKeyNames(HKEY_CLASSES_ROOT, L"");
  for (int i = 0; i < classes.GetCount(); ++i) {
    if (classes[i].BeginsWith(L".")) RegisterType(classes[i], false, OVString());
  }
  const OVStringArray mimeTypes = SubKeyNames(HKEY_CLASSES_ROOT, kContentTypeKey);
  for (int i = 0; i < mimeTypes.GetCount(); ++i) {
    if (mimeTypes[i].FindChar(L'/') >= 0) RegisterType(mimeTypes[i], false, OVString());
  }
  const bool clear = false;
  RegisterDiscPlayer(L"cdaudiodisc", &clear, nullptr);
  RegisterDiscPlayer(L"dvdvideodisc", &clear, nullptr);
}

bool OVAssociationContext::IsFileTypeAssociated(const OVString& type) {
  if (IsOneOf(type, {L"cdaudiodisc", L"dvdvideodisc"})) {
    bool ours = false;
    RegisterDiscPlayer(type, nullptr, &ours);
    return ours;
  }
  const OVString ext = WithPoint(type);
  if (ext.GetLength() < 2 || !IsSafeKeyName(ext)) return false;
  OVRegKey key(HKEY_CLASSES_ROOT, ext.GetText(), false, KEY_READ);
  if (IsOwnProgID(key.GetString(nullptr, L""))) return true;
  OVRegKey choice(HKEY_CURRENT_USER, (OVString(kFileExtsKey) + ext).GetText(), false, KEY_READ);
  return IsOwnProgID(choice.GetString(L"Progid", L""));
}
