// The file-type table: reading the description file, the plug-in types and the product
// settings once, and the queries over the lists and the MIME entries.

#include "system/filetypes/OVFileTypeTable.h"

#include <windows.h>

#include <atomic>

#include "core/OVBStr.h"
#include "core/OVByteBuffer.h"
#include "core/OVCriticalSection.h"
#include "core/OVOwnedPtr.h"
#include "core/OVXMLDoc.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/filetypes/OVPluginRegistry.h"
#include "system/info/OVDataFiles.h"
#include "system/modules/OVBridges.h"
#include "system/process/OVCoreGlobals.h"
#include "system/process/OVProcessInfo.h"

namespace {

constexpr wchar_t kDescriptionFileName[] = L"FileAssociations.xml";
// The data-file kind of the installation's resources: "Data\Custom Resources\" first,
// then "Data\Default Resources\".
constexpr int kResourceFiles = 0;
// A description file is a few kilobytes; a larger one is read only this far (and then
// fails to parse) rather than held whole in memory.
constexpr int kMaxDescriptionBytes = 4 * 1024 * 1024;

// The element each list is read from ("/*/" + name); null for the lists the file does
// not fill (0 is made of 1..6, 8 of 7 and a setting).
constexpr const wchar_t* kListElements[kFileTypeListCount] = {
    nullptr,
    L"/*/DescriptionTypes/Audio",
    L"/*/DescriptionTypes/Image",
    L"/*/DescriptionTypes/Video",
    L"/*/DescriptionTypes/Data",
    L"/*/DescriptionTypes/Playlist",
    L"/*/DescriptionTypes/Unknown",
    L"/*/DefaultFileTypes",
    nullptr,
    L"/*/QZTypes",
    L"/*/IMGTypes",
    L"/*/DXTypes",
    L"/*/RPTypes",
    L"/*/QTTypes",
    L"/*/OTTypes",
};

// The lists whose extensions make a description entry known, in the order tried.
constexpr int kKnownLists[] = {kFileTypesQZ, kFileTypesIMG, kFileTypesDX, kFileTypesRP, kFileTypesQT, kFileTypesOT};

// Input plug-ins that never become file types of their own: the maker's playlist
// plug-in and the test-tone source.
constexpr const wchar_t* kUnlistedInputPlugins[] = {L"MPP", L"AUDIOTEST"};

// Items no list keeps.
constexpr const wchar_t* kDroppedItems[] = {L"", L"dat", L"mpp"};

std::atomic<OVFileTypeTable*> g_table{nullptr};
OVString g_descriptionFile;  // set before the table is made, read while making it

// Never deleted: a query or Destroy from another module's exit code, after this
// module's static objects are gone, still finds a lock.
OVCriticalSection& CreationLock() {
  static OVCriticalSection* lock = new OVCriticalSection;
  return *lock;
}

// Frees the table when the process ends; the table's own destructor is private. Where
// the core globals were started, their exit destroys the table in its place among the
// other process-wide objects (system/process/OVCoreGlobals.h) instead.
struct TableExitHandler {
  ~TableExitHandler() {
    if (!ovsystem::AreCoreGlobalsStarted()) OVFileTypeTable::Destroy();
  }
};
TableExitHandler g_exitHandler;

// Appends the ';'-separated items of text as written: nothing trimmed, no item for an
// empty text or after a final ';', an empty item between two adjacent ';'.
void AppendItems(OVStringArray& list, const OVString& text) {
  OVStringArray items;
  items.Split(text, L";", false, true);
  list.Append(items);
}

// A product setting "/*/Section/Key" of the settings service, or the empty text.
OVString GetProductSetting(const wchar_t* path) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString();
  OVBStr value;
  settings->GetValue(value.Receive(), path, L"", 0, 0);
  return OVString(value);
}

// An extension without its leading point.
const wchar_t* BareExtension(const wchar_t* extension) {
  if (extension == nullptr) return L"";
  return *extension == L'.' ? extension + 1 : extension;
}

// True when the ';'-separated list holds item as a whole item, letter case ignored.
bool ListHolds(const OVString& list, const wchar_t* item) {
  const int itemLength = static_cast<int>(wcslen(item));
  int start = 0;
  const int length = list.GetLength();
  while (start <= length) {
    int end = list.FindChar(L';', start);
    if (end < 0) end = length;
    if (end - start == itemLength && _wcsnicmp(list.GetText() + start, item, itemLength) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The major-type wildcard of a MIME type: "audio/mpeg" -> "audio/*", "x" -> "x/*".
OVString MajorTypeWildcard(const OVString& type) {
  const int slash = type.FindChar(L'/');
  if (slash < 0) return type + L"/*";
  return type.Left(slash + 1) + L"*";
}

// The message of a refused description file, each part translated on its own.
void ReportFatalDescriptionFile(const OVString& path, const OVString& versionText) {
  OVString format = GetLocalizedString(L"Failed to load file associations file.  ");
  format += GetLocalizedString(L"This is a fatal error, so the program must close.\r\n\r\n");
  format += GetLocalizedString(L"Please reinstall the latest version of the program to fix this problem.\r\n\r\n");
  format += GetLocalizedString(L"Path: %s\r\nVersion: %s");
  OVString text;
  text.Format(format.GetText(), path, versionText);
  ShowMessageBox(text.GetText(), GetLocalizedString(L"Information").GetText());
}

OVString DataFolder() {
  OVProcessInfo* info = GetProcessInfo(true);
  return info != nullptr ? info->GetDataFolder() : OVString();
}

// Where the description file is looked for when no installation holds one: shown in
// the message, so that the person knows what is missing.
OVString ExpectedDescriptionPath() { return DataFolder() + L"Data\\Default Resources\\" + kDescriptionFileName; }

}  // namespace

// ---- MimeList ----

int OVFileTypeTable::MimeList::Add(const MimeEntry& entry) {
  if (count_ == capacity_) {
    const int capacity = capacity_ < 16 ? 16 : capacity_ * 2;
    MimeEntry* entries = new MimeEntry[capacity];
    for (int i = 0; i < count_; ++i) entries[i] = entries_[i];
    delete[] entries_;
    entries_ = entries;
    capacity_ = capacity;
  }
  entries_[count_] = entry;
  return count_++;
}

void OVFileTypeTable::MimeList::SetAt(int index, const MimeEntry& entry) {
  if (index >= 0 && index < count_) entries_[index] = entry;
}

void OVFileTypeTable::MimeList::Clear() {
  delete[] entries_;
  entries_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

const OVFileTypeTable::MimeEntry* OVFileTypeTable::MimeList::GetAt(int index) const {
  return index >= 0 && index < count_ ? &entries_[index] : nullptr;
}

// ---- The shared table ----

OVFileTypeTable* OVFileTypeTable::Instance(bool create) {
  OVFileTypeTable* table = g_table.load(std::memory_order_acquire);
  if (table != nullptr || !create) return table;
  OVLock lock(CreationLock());
  table = g_table.load(std::memory_order_acquire);
  if (table != nullptr) return table;

  const OVString path = !g_descriptionFile.IsEmpty() ? g_descriptionFile : FindDataFile(kDescriptionFileName, kResourceFiles);
  OVFileTypeTable* made = new OVFileTypeTable();
  OVString versionText;
  if (!made->Load(path, versionText)) {
    // Without the description file the product can associate nothing and tell no
    // stream's type; it says so and ends, as a reinstallation is the only remedy.
    ReportFatalDescriptionFile(path.IsEmpty() ? ExpectedDescriptionPath() : path, versionText);
    ExitProcess(0);
  }
  g_table.store(made, std::memory_order_release);
  return made;
}

void OVFileTypeTable::Destroy() {
  OVLock lock(CreationLock());
  OVFileTypeTable* table = g_table.exchange(nullptr, std::memory_order_acq_rel);
  if (table == nullptr) return;
  table->mimeList_.Clear();
  delete table;
}

void OVFileTypeTable::SetDescriptionFile(const OVString& path) {
  OVLock lock(CreationLock());
  g_descriptionFile = path;
}

int ovsystem::CheckFileTypeDescription(const OVString& text, OVString* versionText) {
  OVFileTypeTable table;
  OVString version;
  const bool accepted = table.ReadDescription(text, version, false);
  if (versionText != nullptr) *versionText = version;
  if (!accepted) return -1;
  int items = table.mimeList_.GetCount();
  for (const OVStringArray& list : table.lists_) items += list.GetCount();
  return items;
}

bool OVFileTypeTable::Load(const OVString& path, OVString& versionText) {
  versionText = L"Unknown";
  // Read directly, not through the reader module: the table must be there before the
  // outside modules are (the installer's checks, the URL probe of a bare process).
  OVByteBuffer bytes;
  if (path.IsEmpty() || !bytes.FromFile(path, kMaxDescriptionBytes, false)) return false;
  OVString text;
  text.FromBuffer(bytes);
  return ReadDescription(text, versionText, true);
}

bool OVFileTypeTable::ReadDescription(const OVString& text, OVString& versionText, bool withProductData) {
  versionText = L"Unknown";
  OVXMLDoc document;
  if (!document.ParseString(text)) return false;
  if (!document.FindElement(L"QZFA")) return false;
  versionText = document.GetCurrentAttribute(L"version");
  // Written as "not at least 1": a version reading "nan" is no number at all and must
  // not pass as a new enough file.
  if (!(OVString::ParseDouble(versionText.GetText(), nullptr, true) >= 1.0)) return false;

  for (int list = kFileTypesAudio; list < kFileTypeListCount; ++list) {
    if (kListElements[list] != nullptr) AppendItems(lists_[list], document.FindElementText(kListElements[list]));
    if (list == kFileTypesQZ && withProductData) AddInputPluginTypes();
  }

  if (withProductData) AppendItems(lists_[kFileTypesDefault], GetProductSetting(L"/*/Product/DefaultFileTypes"));
  lists_[kFileTypesDefaultAssociated].Copy(lists_[kFileTypesDefault]);
  if (withProductData) {
    AppendItems(lists_[kFileTypesDefaultAssociated], GetProductSetting(L"/*/Product/DefaultAssocFileTypes"));
  }

  for (OVStringArray& list : lists_) {
    for (const wchar_t* dropped : kDroppedItems) list.RemoveString(dropped, false);
  }
  for (int list = kFileTypesAudio; list <= kFileTypesUnknown; ++list) lists_[kFileTypesAll].Append(lists_[list]);

  if (document.FindElement(L"/*/MimeAssociations")) {
    for (bool category = document.FindChild(nullptr, true); category; category = document.FindChild(nullptr, false)) {
      document.EnterElement();
      const OVString categoryName = document.GetTagName(document.GetCurrentElement());
      for (bool entry = document.FindChild(nullptr, true); entry; entry = document.FindChild(nullptr, false)) {
        const int element = document.GetCurrentChild();
        mimeList_.Add(MimeEntry{document.GetAttribute(element, L"Name"), document.GetElementText(element), categoryName});
      }
      document.LeaveElement();
    }
  }
  return true;
}

void OVFileTypeTable::AddInputPluginTypes() {
  OVStringArray& qzTypes = lists_[kFileTypesQZ];
  OVStringArray names;
  ListRegisteredPlugins(L"Input", names, false);
  for (int i = 0; i < names.GetCount(); ++i) {
    const OVString& name = names[i];
    if (qzTypes.Find(name.GetText(), false, true) >= 0) continue;
    OVOwnedPtr<OVSettings> node(OpenPluginSettings(L"Input", name, 4, 4), false, true);
    if (!node) continue;
    bool unlisted = false;
    for (const wchar_t* plugin : kUnlistedInputPlugins) unlisted = unlisted || name.CompareNoCase(plugin) == 0;
    if (unlisted) continue;
    OVString lower = name;
    lower.MakeLower();
    lists_[kFileTypesAudio].Add(name + L" (" + lower + L")");
    qzTypes.Add(lower);
  }
}

const OVStringArray* OVFileTypeTable::List(int list) const {
  return list >= 0 && list < kFileTypeListCount ? &lists_[list] : nullptr;
}

// ---- Lists ----

void OVFileTypeTable::GetList(int list, OVStringArray& out) {
  out.RemoveAll();
  const OVStringArray* items = Instance(true)->List(list);
  if (items != nullptr) out.Copy(*items);
}

OVString& OVFileTypeTable::GetListItem(OVString& out, int list, int item) {
  const OVStringArray* items = Instance(true)->List(list);
  out = items != nullptr ? items->Get(item) : OVString();
  return out;
}

int OVFileTypeTable::FindInList(int list, const wchar_t* text, bool wholeMatch) {
  const OVStringArray* items = Instance(true)->List(list);
  return items != nullptr ? items->Find(text, false, wholeMatch) : -1;
}

int OVFileTypeTable::FindFirstListed(int list, const OVStringArray& texts, bool wholeMatch) {
  for (int i = 0; i < texts.GetCount(); ++i) {
    const int found = FindInList(list, texts[i].GetText(), wholeMatch);
    if (found >= 0) return found;
  }
  return -1;
}

void OVFileTypeTable::GetAllTypes(OVStringArray& out) { GetList(kFileTypesAll, out); }

void OVFileTypeTable::FilterKnownTypes(OVStringArray& out) {
  GetList(kFileTypesAll, out);
  OVStringArray extensions;
  for (int i = out.GetCount() - 1; i >= 0; --i) {
    ParseFileTypeList(out[i], extensions);
    bool known = false;
    for (int list : kKnownLists) {
      if (FindFirstListed(list, extensions, true) >= 0) {
        known = true;
        break;
      }
    }
    if (!known) out.RemoveAt(i);
  }
}

void OVFileTypeTable::GetKnownExtensions(OVStringArray& out) {
  OVStringArray known;
  FilterKnownTypes(known);
  CollectExtensions(known, out, true);
}

void OVFileTypeTable::GetAllExtensions(OVStringArray& out) {
  OVStringArray all;
  GetAllTypes(all);
  CollectExtensions(all, out, true);
}

void OVFileTypeTable::GetDefaultTypes(OVStringArray& out, bool associated) {
  GetList(associated ? kFileTypesDefaultAssociated : kFileTypesDefault, out);
}

// ---- MIME types ----

const OVFileTypeTable::MimeEntry* OVFileTypeTable::FindMimeEntry(const wchar_t* mimeType) {
  if (mimeType == nullptr || *mimeType == L'\0') return nullptr;
  const MimeList& list = Instance(true)->mimeList_;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (ListHolds(list.GetAt(i)->types, mimeType)) return list.GetAt(i);
  }
  return nullptr;
}

const OVFileTypeTable::MimeEntry* OVFileTypeTable::FindMimeEntryByName(const wchar_t* extension) {
  extension = BareExtension(extension);
  if (*extension == L'\0') return nullptr;
  const MimeList& list = Instance(true)->mimeList_;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.GetAt(i)->name.CompareNoCase(extension) == 0) return list.GetAt(i);
  }
  return nullptr;
}

bool OVFileTypeTable::GetMimeTypes(const wchar_t* extension, OVStringArray& out, bool wildcard) {
  out.RemoveAll();
  const MimeEntry* entry = FindMimeEntryByName(extension);
  if (entry == nullptr) return false;
  out.Split(entry->types, L";", false, true);
  if (wildcard) {
    for (int i = 0; i < out.GetCount(); ++i) out[i] = MajorTypeWildcard(out[i]);
  }
  return out.GetCount() > 0;
}

OVString OVFileTypeTable::GetFirstMimeType(const wchar_t* extension, const wchar_t* defaultText, bool wildcard) {
  OVStringArray types;
  return GetMimeTypes(extension, types, wildcard) ? types[0] : OVString(defaultText);
}

OVString OVFileTypeTable::GetCategoryOfExtension(const wchar_t* extension) {
  const MimeEntry* entry = FindMimeEntryByName(extension);
  return entry != nullptr ? entry->category : OVString(L"Unknown");
}

// ---- Description entries ----

void ParseFileTypeList(const OVString& entry, OVStringArray& out) {
  out.RemoveAll();
  OVString extensions;
  const int open = entry.Find(L" (");
  const int close = open >= 0 ? entry.FindChar(L')', open + 2) : -1;
  if (close > open + 2) {
    extensions = entry.Mid(open + 2, close - open - 2);
  } else {
    extensions = entry;
  }
  extensions.ReplaceChar(L',', L';');
  out.Split(extensions, L";", false, true);
}

bool FileTypeListContains(const OVString& entry, const wchar_t* extension) {
  OVStringArray extensions;
  ParseFileTypeList(entry, extensions);
  return extensions.Find(extension, false, true) >= 0;
}

void CollectExtensions(const OVStringArray& entries, OVStringArray& out, bool replace) {
  if (replace) out.RemoveAll();
  OVStringArray extensions;
  for (int i = 0; i < entries.GetCount(); ++i) {
    ParseFileTypeList(entries[i], extensions);
    for (int j = 0; j < extensions.GetCount(); ++j) {
      if (out.Find(extensions[j].GetText(), false, true) < 0) out.Add(extensions[j]);
    }
  }
}

bool DescriptionListContains(const OVStringArray& entries, const wchar_t* extension) {
  OVStringArray extensions;
  CollectExtensions(entries, extensions, true);
  return extensions.Find(extension, false, true) >= 0;
}

bool ListHasCategory(const OVStringArray& extensions, const wchar_t* category) {
  for (int i = 0; i < extensions.GetCount(); ++i) {
    if (OVFileTypeTable::GetCategoryOfExtension(extensions[i].GetText()) == category) return true;
  }
  return false;
}

bool IsTextLikeType(const wchar_t* text) {
  const OVString type(text);
  return type.FindNoCase(L"xml") >= 0 || type.FindNoCase(L"txt") >= 0;
}
