/*
 * Keeps a path text and a property set together, and turns the pair into text and back. Text
 * enters through the constructors or Set, and ParseText moves what is not path into properties_.
 * The split itself is not stored: the part getters go through GetParts, which prepares a copy of
 * path_ and hands it to SplitUrl or SplitLocal, so a changed path_ needs no refresh. ToXMLFN
 * writes the form that ParseText reads, while ToStoredText keeps less.
 */
#include "system/paths/OVFilename.h"

#include "core/OVEncoding.h"
#include "core/OVXMLDoc.h"
#include "system/paths/OVPaths.h"

namespace {

constexpr wchar_t kXMLFNPrefix[] = L"<XMLFN version=";
constexpr int kXMLFNPrefixLength = 15;

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Path, names and values: & < > " and the control characters that XML cannot carry as they
// are; apostrophes, tabs and line breaks stay.
void AppendEscaped(OVString& out, const OVString& text) {
  OVString escaped(text);
  escaped.EncodeXML(kXMLEscapeQuote | kXMLEscapeControls);
  out.Append(escaped);
}

// Splits a text that names a URL. The query and fragment are cut first: neither is
// part of the name, and a '?' or '#' left in would end up in the extension.
void SplitUrl(const OVString& text, OVString* root, OVString* folder, OVString* baseName, OVString* extension) {
  int cut = text.FindOneOf(L"?#");
  OVString url = cut >= 0 ? text.Left(cut) : text;
  int start = url.Find(L"://") + 3;
  int last = url.GetLength() - 1;
  int separator = url.ReverseFindOneOf(L"/\\");
  if (separator < start) separator = last;
  if (root != nullptr) *root = url.Left(start);
  if (folder != nullptr) *folder = url.Mid(start, separator - start + 1);
  OVString name = url.MidToEnd(separator + 1);
  int dot = name.ReverseFind(L'.');
  if (dot >= 0) {
    if (baseName != nullptr) *baseName = name.Left(dot);
    if (extension != nullptr) *extension = name.MidToEnd(dot + 1);
  } else {
    if (baseName != nullptr) *baseName = name;
    if (extension != nullptr) extension->Empty();
  }
}

// Splits a local text by scanning it from its end (the rules of the class comment).
void SplitLocal(const OVString& text, bool lowerCaseExtension, OVString* rootOut, OVString* folderOut,
                OVString* baseOut, OVString* extensionOut) {
  const int length = text.GetLength();
  int extensionLength = 0;  // the extension with its dot
  int baseLength = 0;
  bool dotFound = false;
  bool separatorFound = false;
  bool rootFound = false;
  OVString root, folder, base, extension;
  // A part can be found and still be empty, so these flags, not IsEmpty, decide what is written
  // out at the end.
  bool folderSet = false, baseSet = false, extensionSet = false;

  // Lengths counted from the end place the cuts. C:\Music\Album\Song.MP3 has 23 characters: the
  // dot at 19 gives extensionLength 4, the separator at 14 gives baseLength 23 - 14 - 1 - 4 = 4,
  // and the colon at 1 leaves a folder of 13 characters from index 2.
  for (int i = length - 1; i >= 0; --i) {
    wchar_t c = text[i];
    // Only the last dot of the name counts. Past a separator a dot belongs to a folder, so
    // My.Music\Song has no extension.
    if (c == L'.' && !dotFound && !separatorFound) {
      dotFound = true;
      extensionLength = length - i;
      extension = text.MidToEnd(i + 1);
      extensionSet = true;
    } else if (IsSeparator(c)) {
      if (i == 1 && IsSeparator(text[0])) {
        // A UNC path: the root is the two separators and the server name.
        int share = text.FindOneOf(L"\\/", 2);
        if (share < 0) {
          // Only a server name: a dot in it starts no extension.
          share = length;
          extensionSet = false;
          extensionLength = 0;
        }
        root = text.Left(share);
        rootFound = true;
        // For \\server\share\a.b.flac, share is 8 and end is 23 - 3 - 5 = 15, so the folder is the
        // 7 characters \share\.
        int end = length - baseLength - extensionLength;
        folder = end > share ? text.Mid(share, end - share) : OVString();
        folderSet = true;
        break;
      }
      if (!separatorFound) {
        separatorFound = true;
        baseLength = length - i - 1 - extensionLength;
        base = text.Mid(i + 1, baseLength);
        baseSet = true;
      }
    } else if (c == L':' && i == 1) {
      root = text.Left(2);
      rootFound = true;
      // A drive-relative text (C:name.mp3) is read from the drive's root.
      if (!separatorFound && length > 2) {
        baseLength = length - 2 - extensionLength;
        base = text.Mid(2, baseLength);
        baseSet = true;
      }
      int end = length - baseLength - extensionLength;
      folder = end > 2 ? text.Mid(2, end - 2) : OVString();
      folderSet = true;
      break;
    }
  }

  if (rootFound) {
    // A root without a folder, as in C:name.mp3 or \\server, still gets "\", so that root + folder
    // names a place.
    if (folder.IsEmpty()) folder = L"\\";
  } else if (separatorFound) {
    folder = text.Left(length - baseLength - extensionLength);
    folderSet = true;
  } else {
    base = text.Left(length - extensionLength);
    baseSet = true;
  }
  if (lowerCaseExtension) extension.MakeLower();

  // A part that was not found leaves the caller's string unchanged, which is why the getters that
  // return a value start from empty strings.
  if (rootOut != nullptr && rootFound) *rootOut = root;
  if (folderOut != nullptr && (folderSet || rootFound)) *folderOut = folder;
  if (baseOut != nullptr && baseSet) *baseOut = base;
  if (extensionOut != nullptr && extensionSet) *extensionOut = extension;
}

}  // namespace

OVFilename::OVFilename() = default;

OVFilename::OVFilename(const OVString& text) : path_(text) {
  ParseText(false);
}

OVFilename::OVFilename(const wchar_t* text) : path_(text) {
  ParseText(false);
}

OVFilename::OVFilename(const OVFilename& source)
    : path_(source.path_), lowerCaseExtension_(source.lowerCaseExtension_) {
  properties_.Assign(source.properties_);
}

OVFilename& OVFilename::operator=(const OVFilename& source) {
  if (this == &source) return *this;
  path_ = source.path_;
  properties_.Assign(source.properties_);
  lowerCaseExtension_ = source.lowerCaseExtension_;
  return *this;
}

OVFilename::~OVFilename() = default;

// The flag counts because it changes what GetParts returns: for the same Song.MP3 one value
// answers mp3, the other MP3.
bool OVFilename::operator==(const OVFilename& other) const {
  return path_ == other.path_ && properties_.IsEqual(other.properties_) &&
         lowerCaseExtension_ == other.lowerCaseExtension_;
}

// With clearProperties false the old properties stay and those read from the text join them. The
// flag does not alter path_ here; GetParts applies it later.
void OVFilename::Set(const OVString& text, bool clearProperties, bool lowerCaseExtension) {
  path_ = text;
  lowerCaseExtension_ = lowerCaseExtension;
  ParseText(clearProperties);
}

void OVFilename::Clear(bool clearPath) {
  if (clearPath) path_.Empty();
  properties_.Clear();
}

void OVFilename::ParseText(bool clearProperties) {
  // Clearing comes first, so that the properties read below survive it.
  if (clearProperties) properties_.Clear();
  if (IsXMLFNText(path_)) {
    OVXMLDoc document(path_);
    // Emptied once the document is built from it, so that a wrong root or version, or a text
    // without a Filename item, leaves no XML behind as the path.
    path_.Empty();
    if (!document.FindElement(L"XMLFN") || document.GetCurrentAttribute(L"version") != L"1.0") return;
    document.EnterElement();
    // The path is one item among the others and may stand anywhere; if several are named Filename,
    // the last one wins.
    while (document.FindElement(L"Item")) {
      OVString name = document.GetCurrentAttribute(L"Name");
      OVString value = document.GetCurrentElementText();
      if (name.CompareNoCase(L"Filename") == 0) {
        path_ = value;
      } else {
        properties_.SetString(name, value, false);
      }
    }
    return;
  }

  if (path_.Find(L"://") >= 0 || path_.GetLastChar() == L'\\') return;
  int semicolon = path_.ReverseFind(L';');
  int dot = path_.ReverseFind(L'.');
  // In song.mp3;data the dot is at 4 and the semicolon at 8, so between is 3 and the text is
  // split. In a;b.mp3 the dot comes after the semicolon, which stays in the name.
  if (semicolon < 0 || dot < 0 || dot >= semicolon) return;
  int between = semicolon - dot - 1;
  if (between < 1 || between > 5) return;
  properties_.SetString(kPostExtensionData, path_.MidToEnd(semicolon + 1), false);
  path_ = path_.Left(semicolon);
}

OVString OVFilename::ToXMLFN() const {
  if (properties_.GetCount() == 0) return path_;
  OVString text(L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">");
  AppendEscaped(text, path_);
  text.AppendText(L"</Item>");
  OVHashPosition position = properties_.GetFirstPosition();
  OVString name, value;
  while (properties_.GetNextProperty(position, name, value)) {
    text.AppendText(L"<Item Name=\"");
    // Escaped like the values: a name read from an outside XMLFN text may hold a quote,
    // and written as it is, it would close its attribute and could open an item of its
    // own, a "Filename" that replaces the path when the text is read again.
    AppendEscaped(text, name);
    text.AppendText(L"\">");
    AppendEscaped(text, value);
    text.AppendText(L"</Item>");
  }
  text.AppendText(L"</XMLFN>");
  return text;
}

bool OVFilename::GetParts(OVString* root, OVString* folder, OVString* baseName, OVString* extension,
                          bool* isUrl) const {
  OVString prepared(path_);
  // Done before the URL test, so that a file URL no longer holds "://" and splits as a local path.
  // Working on a copy leaves path_ as it was given.
  ConvertPathForm(prepared, kPathFormFileUrl, kPathFormLocal);
  ResolveInstallDriveAlias(prepared);
  bool url = prepared.Find(L"://") >= 0;
  if (url) {
    SplitUrl(prepared, root, folder, baseName, extension);
  } else {
    SplitLocal(prepared, lowerCaseExtension_, root, folder, baseName, extension);
  }
  if (isUrl != nullptr) *isUrl = url;
  return true;
}

OVString OVFilename::GetRootPart() const {
  OVString out;
  GetRootPart(out);
  return out;
}

void OVFilename::GetRootPart(OVString& out) const {
  GetParts(&out, nullptr, nullptr, nullptr, nullptr);
}

OVString OVFilename::GetFolderPart() const {
  OVString out;
  GetFolderPart(out);
  return out;
}

void OVFilename::GetFolderPart(OVString& out) const {
  GetParts(nullptr, &out, nullptr, nullptr, nullptr);
}

OVString OVFilename::GetBaseName() const {
  OVString out;
  GetBaseName(out);
  return out;
}

void OVFilename::GetBaseName(OVString& out) const {
  GetParts(nullptr, nullptr, &out, nullptr, nullptr);
}

OVString OVFilename::GetFileName(bool withPostExtensionData) const {
  OVString base, extension;
  GetParts(nullptr, nullptr, &base, &extension, nullptr);
  if (!extension.IsEmpty()) {
    base.AppendChar(L'.');
    base.Append(extension);
  }
  if (withPostExtensionData) AppendPostExtensionData(base);
  return base;
}

OVString OVFilename::GetFolder() const {
  OVString root, folder;
  GetParts(&root, &folder, nullptr, nullptr, nullptr);
  return root + folder;
}

OVString OVFilename::GetPathWithoutExtension() const {
  OVString root, folder, base;
  // The extension's dot goes with it: C:\Music\Song.mp3 gives C:\Music\Song. A URL loses its query
  // and fragment too.
  GetParts(&root, &folder, &base, nullptr, nullptr);
  OVString result;
  result.AssignConcat(root, folder, base);
  return result;
}

OVString OVFilename::GetPathWithoutRoot() const {
  OVString folder, base, extension;
  GetParts(nullptr, &folder, &base, &extension, nullptr);
  OVString result = folder + base;
  if (!extension.IsEmpty()) {
    result.AppendChar(L'.');
    result.Append(extension);
  }
  return result;
}

OVString OVFilename::GetFileType(bool useProperty) const {
  if (useProperty) {
    // A stored type goes before the extension, so a URL whose name does not tell its type can
    // still answer. An empty one counts as not set.
    OVString type = properties_.GetString(kFileType, nullptr);
    if (!type.IsEmpty()) return type;
  }
  OVString extension;
  GetParts(nullptr, nullptr, nullptr, &extension, nullptr);
  return extension;
}

void OVFilename::SetFileType(const OVString& type) {
  properties_.SetString(kFileType, type, true);
}

OVString OVFilename::GetProperty(const wchar_t* name, const wchar_t* defaultValue) const {
  return properties_.GetString(name, defaultValue);
}

int OVFilename::GetPropertyInt(const wchar_t* name, int defaultValue) const {
  return properties_.GetInt(name, defaultValue);
}

void OVFilename::SetProperty(const wchar_t* name, const OVString& value) {
  properties_.SetString(name, value, false);
}

void OVFilename::SetPropertyInt(const wchar_t* name, int value) {
  properties_.SetInt(name, value);
}

bool OVFilename::HasProperty(const wchar_t* name) const {
  return properties_.Contains(name);
}

OVString OVFilename::GetPostExtensionData() const {
  return properties_.GetString(kPostExtensionData, nullptr);
}

void OVFilename::AppendPostExtensionData(OVString& text) const {
  if (properties_.GetCount() == 0) return;
  OVString data = GetPostExtensionData();
  // Keeps a lone ';' from being appended. Otherwise the result, such as Song.mp3;data, is what
  // ParseText takes apart.
  if (data.IsEmpty()) return;
  text.AppendChar(L';');
  text.Append(data);
}

bool OVFilename::GetPlaybackInfo(OVPropertySet& out) const {
  out.Deserialize(properties_.GetString(kPlaybackInfo, nullptr));
  return out.GetCount() > 0;
}

bool OVFilename::ResolveInstallDrive() {
  if (!path_.BeginsWith(kInstallDriveAlias, true)) return false;
  ResolveInstallDriveAlias(path_);
  // Turned on even if Set had turned it off. The properties stay, and ParseText may add
  // PostExtensionData from the resolved text.
  lowerCaseExtension_ = true;
  ParseText(false);
  return true;
}

OVString OVFilename::ToStoredText() const {
  OVString text(path_);
  ToInstallDriveAlias(text, true);
  if (properties_.GetCount() == 0) return text;
  OVString channel = properties_.GetString(kTVChannel, nullptr);
  if (channel.IsEmpty()) {
    // Without a channel only the data after the name is kept; other properties, such as FileType,
    // are left out.
    AppendPostExtensionData(text);
    return text;
  }
  OVFilename stored(text);
  // The constructor has parsed text and may have set properties of its own; clearing them leaves
  // TVChannel as the single one. With one property present, ToXMLFN writes the XML form instead of
  // the bare path.
  stored.properties_.Clear();
  stored.SetProperty(kTVChannel, channel);
  return stored.ToXMLFN();
}

OVString OVFilename::GetSidecarFileName() const {
  // The type is part of the name so that Song.mp3 and Song.flac in one folder get separate files:
  // the first gives Song_mp3_OVSidecar.xml. A FileType property replaces the extension here.
  OVString name = GetPathWithoutExtension();
  name.AppendChar(L'_');
  name.Append(GetFileType());
  name.AppendText(L"_OVSidecar.xml");
  return name;
}
