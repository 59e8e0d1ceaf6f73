#pragma once
// OVFileTypeTable: the process-wide catalogue of the media file types the product knows
// and the MIME types that belong to each. This folder holds the part of it that the
// system layer needs today: the MIME entry list with its look-ups, filled from a
// built-in list of the audio, video and playlist types that the URL probe
// (OVFilename::DetectUrlFileType) must recognise. The type lists, the description file
// and the association work of the shell integration are added to this same class, here,
// when they are built; callers keep using the functions below.
//
// A MIME entry is a file type (an extension without point, such as mp3), a ';'-separated
// list of MIME types, and the category it belongs to ("Audio", "Video", "Playlist").
//
// Threading: created on first use by whichever thread asks first (the creation is
// serialised) and never changed afterwards, so every query reads it without a lock. It
// lives until the exit of the core globals destroys it (system/process/OVCoreGlobals.h).

#include "core/OVString.h"

class OVFileTypeTable {
 public:
  struct MimeEntry {
    OVString name;      // the file type: an extension without point
    OVString types;     // MIME types separated by ';'
    OVString category;  // "Audio", "Video", "Playlist", ...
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

  // The shared table; created first when absent and create is set (else null when absent).
  static OVFileTypeTable* Instance(bool create = true);
  // Empties the MIME list and frees the table when it was created; true when it was.
  static bool DestroyInstance();
  // The first entry whose MIME list holds mimeType (a whole item, compared without
  // regard to case); null when none or for an empty type. The table keeps the entry.
  static const MimeEntry* FindMimeEntry(const wchar_t* mimeType);
  // The entry named after the extension (a leading '.' is ignored; case ignored); null
  // when none.
  static const MimeEntry* FindMimeEntryByName(const wchar_t* extension);

  const MimeList& GetMimeList() const { return mimeList_; }

 private:
  OVFileTypeTable();
  ~OVFileTypeTable() = default;
  OVFileTypeTable(const OVFileTypeTable&) = delete;
  OVFileTypeTable& operator=(const OVFileTypeTable&) = delete;

  MimeList mimeList_;
};
