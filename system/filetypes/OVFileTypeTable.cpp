// The file-type table: the MIME entry list and its look-ups.

#include "system/filetypes/OVFileTypeTable.h"

#include <atomic>

#include "core/OVCriticalSection.h"
#include "system/process/OVCoreGlobals.h"

namespace {

// The types the system recognises by their MIME types, in look-up order: the first entry
// that lists a MIME type wins, so a type served under several names (video/x-ms-asf for
// .asf and .asx alike) belongs to the first; the URL probe tells an asx playlist by its
// body.
struct BuiltInEntry {
  const wchar_t* name;
  const wchar_t* types;
  const wchar_t* category;
};
constexpr BuiltInEntry kBuiltInEntries[] = {
    {L"mp3", L"audio/mpeg;audio/mp3;audio/mpeg3;audio/x-mpeg;audio/x-mp3;audio/x-mpeg3;audio/mpg;audio/x-mpg", L"Audio"},
    {L"wma", L"audio/x-ms-wma", L"Audio"},
    {L"aac", L"audio/aac;audio/aacp;audio/x-aac", L"Audio"},
    {L"m4a", L"audio/mp4;audio/x-m4a;audio/m4a", L"Audio"},
    {L"flac", L"audio/flac;audio/x-flac", L"Audio"},
    {L"ogg", L"audio/ogg;application/ogg;audio/x-ogg;audio/vorbis", L"Audio"},
    {L"wav", L"audio/wav;audio/x-wav;audio/wave;audio/vnd.wave", L"Audio"},
    {L"aiff", L"audio/aiff;audio/x-aiff", L"Audio"},
    {L"ra", L"audio/vnd.rn-realaudio;audio/x-realaudio", L"Audio"},
    {L"ram", L"audio/x-pn-realaudio", L"Playlist"},
    {L"asf", L"video/x-ms-asf;application/vnd.ms-asf;video/x-ms-asf-plugin;application/x-mms-framed", L"Video"},
    {L"wmv", L"video/x-ms-wmv", L"Video"},
    {L"asx", L"video/x-ms-asx;audio/x-ms-asx", L"Playlist"},
    {L"wax", L"audio/x-ms-wax", L"Playlist"},
    {L"wvx", L"video/x-ms-wvx", L"Playlist"},
    {L"m3u", L"audio/x-mpegurl;audio/mpegurl;application/x-mpegurl;application/vnd.apple.mpegurl", L"Playlist"},
    {L"pls", L"audio/x-scpls;audio/scpls;application/pls+xml", L"Playlist"},
    {L"xspf", L"application/xspf+xml", L"Playlist"},
    {L"wpl", L"application/vnd.ms-wpl", L"Playlist"},
    {L"rm", L"application/vnd.rn-realmedia", L"Video"},
    {L"mp4", L"video/mp4", L"Video"},
    {L"flv", L"video/x-flv;video/flv", L"Video"},
    {L"mkv", L"video/x-matroska", L"Video"},
    {L"avi", L"video/x-msvideo;video/avi;video/msvideo", L"Video"},
    {L"mpg", L"video/mpeg", L"Video"},
    {L"mov", L"video/quicktime", L"Video"},
    {L"htm", L"text/html", L"Data"},
};

std::atomic<OVFileTypeTable*> g_table{nullptr};

// Never deleted: a call during exit still finds a lock.
OVCriticalSection* CreationLock() {
  static OVCriticalSection* lock = new OVCriticalSection;
  return lock;
}

// The exit of the core globals destroys the table in its place among the other
// process-wide objects (system/process/OVCoreGlobals.h); where they were never started,
// it goes with this module's static objects.
struct TableReaper {
  ~TableReaper() {
    if (!ovsystem::AreCoreGlobalsStarted()) OVFileTypeTable::DestroyInstance();
  }
} g_tableReaper;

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

// ---- The table ----

OVFileTypeTable::OVFileTypeTable() {
  for (const BuiltInEntry& entry : kBuiltInEntries) {
    mimeList_.Add(MimeEntry{OVString(entry.name), OVString(entry.types), OVString(entry.category)});
  }
}

OVFileTypeTable* OVFileTypeTable::Instance(bool create) {
  OVFileTypeTable* table = g_table.load(std::memory_order_acquire);
  if (table != nullptr || !create) return table;
  OVLock hold(CreationLock());
  table = g_table.load(std::memory_order_acquire);
  if (table == nullptr) {
    table = new OVFileTypeTable;
    g_table.store(table, std::memory_order_release);
  }
  return table;
}

bool OVFileTypeTable::DestroyInstance() {
  OVFileTypeTable* table = g_table.exchange(nullptr);
  if (table == nullptr) return false;
  table->mimeList_.Clear();
  delete table;
  return true;
}

const OVFileTypeTable::MimeEntry* OVFileTypeTable::FindMimeEntry(const wchar_t* mimeType) {
  if (mimeType == nullptr || *mimeType == L'\0') return nullptr;
  const MimeList& list = Instance(true)->mimeList_;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (ListHolds(list.GetAt(i)->types, mimeType)) return list.GetAt(i);
  }
  return nullptr;
}

const OVFileTypeTable::MimeEntry* OVFileTypeTable::FindMimeEntryByName(const wchar_t* extension) {
  if (extension == nullptr) return nullptr;
  if (*extension == L'.') ++extension;
  if (*extension == L'\0') return nullptr;
  const MimeList& list = Instance(true)->mimeList_;
  for (int i = 0; i < list.GetCount(); ++i) {
    if (list.GetAt(i)->name.CompareNoCase(extension) == 0) return list.GetAt(i);
  }
  return nullptr;
}
