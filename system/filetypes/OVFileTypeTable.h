#pragma once
// OVFileTypeTable: the process-wide catalogue of the media file types the product knows:
// which types exist, how they are grouped and described for the user, which ones are
// offered and associated by default, and which MIME types belong to which extension.
// It is read once, on first use, from the description file "FileAssociations.xml" (the
// installation's resources: "Data\Custom Resources\" first, then "Data\Default
// Resources\"), the registered input plug-ins and two product settings, and is then
// only queried. The shell integration (shell/), the installer's file-associations page
// and the URL type probe of this layer read it; it lives here, below them all, because
// the probe cannot reach up into shell/.
//
// The table holds fifteen lists of texts, addressed by index (the indexes are part of
// the interface, see OVFileTypeList), and one MIME entry list:
//   0      all description entries: lists 1 to 6 in that order
//   1..6   description entries of audio, image, video, data, playlist, other types
//          ("DescriptionTypes/Audio" ... "/Unknown"; list 1 also gets one entry per
//          registered input plug-in of interface version 4)
//   7      types offered by default: "DefaultFileTypes", then the setting
//          "/*/Product/DefaultFileTypes"
//   8      types associated by default: list 7, then "/*/Product/DefaultAssocFileTypes"
//          (the file's own "DefaultAssocFileTypes" is part of the format but unused)
//   9..14  bare extensions: "QZTypes" (plus each registered input plug-in's lower-case
//          name), "IMGTypes", "DXTypes", "RPTypes", "QTTypes", "OTTypes"; together the
//          "known" types
// The empty text, "dat" and "mpp" (any case) are never list items.
//
// A description entry reads "<description> (<ext>,<ext>;...)": its extensions are the
// text between the first " (" and the next ")", commas read as ';', split at ';'. When a
// marker is missing or nothing stands between them the whole entry is the extension
// list ("wav"). Extensions carry no point and are compared ignoring case everywhere.
//
// The description file is refused (see Failure below) unless its root is "QZFA" with a
// "version" of at least 1. Every list element is found by "/*/" + its name; its text is
// split at every ';' as written (nothing trimmed, an empty text gives no item, no empty
// item after a final ';'). Entries of "MimeAssociations" are its grandchildren:
// <MimeAssociations><Audio><e Name="mp3">audio/mpeg;audio/x-mpeg</e></Audio>...
//
// Failure: a description file that is missing, unreadable, not XML, without the root
// "QZFA" or with a version below 1 cannot be worked around (the product would associate
// nothing and recognise no MIME type), so the first use of the table shows a message
// box ("Information": "Failed to load file associations file. ..." with the path and
// the version) and ends the process with exit code 0, in whichever program uses it.
//
// Limits: the file is read directly (not through the reader module), at most 4 MB of
// it; a file the XML reader refuses is a failure as above. The table holds what the
// file holds.
//
// Threading: created on first use by whichever thread asks first, under the table's
// creation lock, and never changed afterwards, so every query reads it without a lock.
// Destroy frees it at process exit (the exit of the core globals, system/process/
// OVCoreGlobals.h, where they were started); nothing may use the table after that.

#include "core/OVString.h"
#include "core/OVStringArray.h"

// The list indexes callers pass.
enum OVFileTypeList : int {
  kFileTypesAll = 0,
  kFileTypesAudio = 1,
  kFileTypesImage = 2,
  kFileTypesVideo = 3,
  kFileTypesData = 4,
  kFileTypesPlaylist = 5,
  kFileTypesUnknown = 6,
  kFileTypesDefault = 7,
  kFileTypesDefaultAssociated = 8,
  kFileTypesQZ = 9,
  kFileTypesIMG = 10,
  kFileTypesDX = 11,
  kFileTypesRP = 12,
  kFileTypesQT = 13,
  kFileTypesOT = 14,
  kFileTypeListCount = 15,
};

class OVFileTypeTable;
namespace ovsystem {
// Reads a description text as the table reads its file, without the plug-in types and
// the product settings, into a table of its own that is dropped again: the number of
// list items and MIME entries read, or -1 when the text is refused. versionText (may be
// null) receives the version the fatal message would show. For the tests of the reader.
int CheckFileTypeDescription(const OVString& text, OVString* versionText);
}  // namespace ovsystem

class OVFileTypeTable {
 public:
  struct MimeEntry {
    OVString name;      // the file type: an extension without point ("Name" attribute)
    OVString types;     // MIME types separated by ';' (the element's text)
    OVString category;  // the name of the enclosing element ("Audio", "Video", ...)
  };

  // A growable array of MIME entries; Clear destroys every entry and frees the block.
  class MimeList {
   public:
    MimeList() = default;
    ~MimeList() { Clear(); }
    MimeList(const MimeList&) = delete;
    MimeList& operator=(const MimeList&) = delete;

    int Add(const MimeEntry& entry);  // the new index
    void SetAt(int index, const MimeEntry& entry);  // nothing outside the list
    void Clear();
    int GetCount() const { return count_; }
    int GetCapacity() const { return capacity_; }
    const MimeEntry* GetAt(int index) const;  // null outside the list

   private:
    MimeEntry* entries_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
  };

  // ---- The shared table ----
  // The table; created first when absent and create is set (else null when absent).
  // Creating it may end the process (see Failure above).
  static OVFileTypeTable* Instance(bool create = true);
  // Frees the table (at process exit); a later Instance(true) would read it again.
  static void Destroy();
  // The description file to read instead of the installation's, for a program or a
  // test that brings its own; an empty path restores the search. Only before the
  // table is created: it is read once.
  static void SetDescriptionFile(const OVString& path);

  // ---- Lists (every query creates the table first when needed) ----
  // out is emptied and receives a copy of the list; empty for an index outside 0..14.
  static void GetList(int list, OVStringArray& out);
  // The item, or an empty text when list or item lies outside the table. Returns out.
  static OVString& GetListItem(OVString& out, int list, int item);
  // The first item equal to text (wholeMatch) or containing it, ignoring case; -1 when
  // none or for an index outside the table.
  static int FindInList(int list, const wchar_t* text, bool wholeMatch);
  // For the texts in order, the first FindInList result that is not -1; -1 when none.
  static int FindFirstListed(int list, const OVStringArray& texts, bool wholeMatch);
  // A copy of list 0.
  static void GetAllTypes(OVStringArray& out);
  // List 0 reduced to the known entries: those with an extension in list 9, 10, 11, 12,
  // 13 or 14. out's previous content is discarded.
  static void FilterKnownTypes(OVStringArray& out);
  // The distinct extensions of the known entries, in first-seen order (replacing out).
  static void GetKnownExtensions(OVStringArray& out);
  // The distinct extensions of all entries of list 0 (replacing out).
  static void GetAllExtensions(OVStringArray& out);
  // A copy of list 8 when associated, else of list 7.
  static void GetDefaultTypes(OVStringArray& out, bool associated);

  // ---- MIME types ----
  // The entry named after the extension (a leading '.' is ignored; case ignored); null
  // when none. The table keeps the entry.
  static const MimeEntry* FindMimeEntryByName(const wchar_t* extension);
  // The first entry whose MIME list holds mimeType as a whole item, ignoring case; null
  // when none or for an empty type. The table keeps the entry.
  static const MimeEntry* FindMimeEntry(const wchar_t* mimeType);
  // out is emptied and receives the MIME types of the entry named after the extension
  // (a leading '.' is ignored), split at ';'; with wildcard each becomes its major
  // type's wildcard ("audio/mpeg" -> "audio/*", "x" -> "x/*"). True when out is not
  // empty.
  static bool GetMimeTypes(const wchar_t* extension, OVStringArray& out, bool wildcard);
  // The first of GetMimeTypes, or defaultText when there is none.
  static OVString GetFirstMimeType(const wchar_t* extension, const wchar_t* defaultText, bool wildcard);
  // The category of the entry named after the extension, or "Unknown".
  static OVString GetCategoryOfExtension(const wchar_t* extension);

  const MimeList& GetMimeList() const { return mimeList_; }

 private:
  OVFileTypeTable() = default;
  ~OVFileTypeTable() = default;
  OVFileTypeTable(const OVFileTypeTable&) = delete;
  OVFileTypeTable& operator=(const OVFileTypeTable&) = delete;

  friend int ovsystem::CheckFileTypeDescription(const OVString& text, OVString* versionText);

  // Reads the description file at path, the plug-ins and the settings. False when the
  // file is refused; versionText then holds what the message shows.
  bool Load(const OVString& path, OVString& versionText);
  // Load's work on the file's text; the plug-in types and the product settings only
  // withProductData.
  bool ReadDescription(const OVString& text, OVString& versionText, bool withProductData);
  // Appends the registered input plug-ins of interface version 4 that list 9 lacks.
  void AddInputPluginTypes();
  const OVStringArray* List(int list) const;

  OVStringArray lists_[kFileTypeListCount];
  MimeList mimeList_;
};

// ---- Description entries ----
// out is emptied and receives the entry's extensions.
void ParseFileTypeList(const OVString& entry, OVStringArray& out);
// True when the entry's extensions hold extension (ignoring case).
bool FileTypeListContains(const OVString& entry, const wchar_t* extension);
// Appends each extension of each entry that out does not yet hold (ignoring case);
// with replace, out is emptied first.
void CollectExtensions(const OVStringArray& entries, OVStringArray& out, bool replace);
// True when the collected extensions of the entries hold extension.
bool DescriptionListContains(const OVStringArray& entries, const wchar_t* extension);
// True when GetCategoryOfExtension of any extension equals category exactly (case
// counts).
bool ListHasCategory(const OVStringArray& extensions, const wchar_t* category);
// True when text contains "xml" or "txt", ignoring case.
bool IsTextLikeType(const wchar_t* text);
