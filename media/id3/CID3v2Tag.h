#pragma once
// CID3v2Tag: one ID3v2 tag of an audio file: its header and its frames, each frame with
// its stored bytes and its decoded parts. Callers speak of fields by name ("Artist",
// "Track #", "Image File", "UITS Payload"); the field map says which frames hold a
// field, which are written in version 2.3 and 2.4, and how values convert.
//
// The tag does no file input: its caller reads the tag's bytes and hands them over
// with the file offset they stood at (ReadFromBuffer). It writes them back itself
// (WriteToFile), in place when the new tag has the old length, else by rewriting the
// file through a temporary copy.
//
// Reading limits: versions 2.2, 2.3 and 2.4; at most kMaxFrames frames (the list ends
// there); a tag size is what its synchsafe header field can hold (256 MiB); a
// compressed frame inflates to at most 64 MiB (media/id3/ID3FrameInflate.h). A damaged
// frame list keeps the frames before the damage.
//
// Threading: a tag is used by one thread at a time; it shares nothing with other tags
// but the fixed field table, which is built once and never changed.
//
// Members by file:
//   CID3v2TagRead.cpp      construction, Clear, ReadFromBuffer (ParseHeader,
//                          SkipExtendedHeader, ParseFrames), state
//   CID3v2TagFieldMap.cpp  the field map and frame lookup by field name
//   CID3v2TagFields.cpp    GetField, GetFieldValue, GetFieldText, SetField, DescribeFrame
//   CID3v2TagWrite.cpp     Render, CompareFrames, WriteToFile

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVByteBuffer.h"
#include "core/OVHashTable.h"
#include "core/OVPropertySet.h"
#include "core/OVString.h"
#include "core/OVStringSink.h"
#include "media/id3/CID3Tag.h"
#include "media/id3/CID3v2Frame.h"
#include "media/sort/OVParallelSort.h"

// The tag header and the footer of version 2.4: "ID3" (or "3DI"), version, revision,
// flags and the synchsafe size.
constexpr int kID3v2HeaderLength = 10;

// Flag bits of a field-map entry.
enum ID3FieldMapFlags : uint32_t {
  kID3MapCount = 0x1,             // a number, optionally "/" and a total (track, disc)
  kID3MapGenre = 0x2,             // may be a genre code: a number in parentheses
  kID3MapGain = 0x4,              // replay gain in dB
  kID3MapPeak = 0x8,              // replay-gain peak
  kID3MapList = 0x10,             // one string per ";"-separated part
  kID3MapDate = 0x20,             // a date (a day number for callers)
  kID3MapBytes = 0x40,            // text stored as UTF-8 bytes
  kID3MapBuiltIn = 0x100,         // entry of the fixed table
  kID3MapKeptOnSet = 0x200,       // frames found through it survive setting the field
  kID3MapWrittenIn23 = 0x400,     // written when the tag is written as version 2.3
  kID3MapWrittenIn24 = 0x800,     // written when the tag is written as version 2.4
  kID3MapAnyDescription = 0x1000, // matches a frame whatever its description
};

// One entry of the field map.
struct CID3v2FieldMapping {
  char frameId[4];
  OVString fieldName;
  OVString description;  // TXXX and comment-like frames: the frame's description; PRIV: the owner
  uint32_t flags;
  int pictureType;       // APIC: the picture type a frame must have, -1 for any
};

// The owner identifier of the UITS purchase record's private frame.
extern const wchar_t kUITSOwnerIdentifier[];

class CID3v2Tag : public CID3Tag, public OVSortComparer {
 public:
  static constexpr int kMaxFrames = 65536;
  // Fixed-table entries (positions 0 .. kBuiltInMappingCount - 1).
  static constexpr int kBuiltInMappingCount = 79;

  // ---- Object and reading (CID3v2TagRead.cpp) ----
  CID3v2Tag();
  ~CID3v2Tag() override;
  CID3v2Tag(const CID3v2Tag&) = delete;
  CID3v2Tag& operator=(const CID3v2Tag&) = delete;

  // Forgets the tag that was read and every frame; the field map stays.
  void Clear();
  // Replaces the whole state by the tag in bytes, which stood at offset in its file:
  // header, extended header, footer, tag-level unsynchronisation, frames. bytes must be
  // the tag exactly (10 + size bytes, 20 + size with a footer). Returns whether a tag
  // was read; a tag whose header passed is valid even when no frame could be read.
  bool ReadFromBuffer(const OVByteBuffer& bytes, int64_t offset);
  bool ReadFromBytes(const uint8_t* bytes, int length, int64_t offset);

  bool IsValid() const { return valid_; }
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // The version byte, revision and flags of the header read (0 before any read; after a
  // refused header, whatever its bytes held).
  int GetMajorVersion() const { return header_[3]; }
  int GetRevision() const { return header_[4]; }
  int GetHeaderFlags() const { return header_[5]; }
  // The size field of the header read (tag bytes after the header, without a footer).
  uint32_t GetTagSize() const { return tagSize_; }
  // Length of the bytes last handed to ReadFromBuffer (0 when none) and their offset.
  int GetRawTagLength() const { return rawLength_; }
  int64_t GetTagOffset() const { return tagOffset_; }
  // The version a render writes: 4 for a tag read valid as 2.4, else 3.
  int GetWriteVersion() const;

  int GetFrameCount() const { return frames_.GetCount(); }
  CID3v2Frame* GetFrame(int index) const;  // null outside the list

  // ---- Field map (CID3v2TagFieldMap.cpp) ----
  // Appends an entry (the tag takes ownership) and indexes it under its field name.
  void AddMapping(CID3v2FieldMapping* entry);
  int GetMappingCount() const;
  const CID3v2FieldMapping* GetMapping(int position) const;  // null outside the map
  // The first entry for name at or after cursor whose flags share a bit with mask (-1:
  // any); cursor moves past it. With create, a name that has no entry at all (other
  // than "Year") gets a TXXX entry described by the name and a read-only comment entry
  // "Auralith: " + name first.
  const CID3v2FieldMapping* FindMapping(const wchar_t* name, int& cursor, bool create, int mask);
  // Position of the first entry with this frame id, a description equal ignoring case
  // (null reads as empty) and flags sharing a bit with mask (-1: any); -1 when none.
  int FindMappingIndex(const char frameId[4], const wchar_t* description, int mask) const;
  // Every (entry, frame) pair that holds the field: entries in map order, frames in
  // file order; entries receives CID3v2FieldMapping pointers, frames CID3v2Frame
  // pointers at the same indexes. True when there is at least one pair.
  bool FindFrames(const wchar_t* name, OVPtrArray& entries, OVPtrArray& frames, bool create);

  // ---- Field values (CID3v2TagFields.cpp) ----
  // The parts of the first frame that holds the field, its "Value" converted for the
  // caller unless flags has kID3FieldRaw. Frames whose contents cannot be decoded hold
  // no value here.
  bool GetField(const wchar_t* name, OVPropertySet& out, int flags) override;
  OVString GetFieldValue(const wchar_t* name, bool raw);
  // GetField's "Value" into the sink; for "Image File" the picture is written to a new
  // temporary file (GetPictureFile). handled is set when the sink was given a text.
  bool GetFieldText(const wchar_t* name, OVStringSink* text, bool* handled);
  // Writes the picture of "Image File" to a new temporary file named after "MP3 Image"
  // with an extension from its MIME type and gives its path to the sink. False (and
  // done clear) when there is no picture or it could not be written.
  bool GetPictureFile(OVStringSink* text, bool* done);
  // Replaces the frames of the field by frames built from value; an empty value
  // removes the field. True when a frame was added. A picture that cannot be loaded
  // leaves the old pictures in place and answers false. "Year" in a version 2.4 tag
  // (which has no year frame) sets the year of the recording time TDRC, keeping the
  // month, day and time a full one held; an empty year there removes only a TYER frame.
  bool SetField(const wchar_t* name, const OVString& value);
  // The display line of frame index: id, description, picture type and value.
  OVString DescribeFrame(int index);

  // ---- Rendering and saving (CID3v2TagWrite.cpp) ----
  // The whole tag to write into out: podcast frames filled from the ordinary fields,
  // frames in the library's order, a version 2.3 or 2.4 header and padding that keeps
  // the old length where no more than slack bytes (<= 0: any) would be left unused,
  // else up to the next multiple of 4096 bytes. False (out empty) when the tag that
  // was read could not be parsed, so that it is never replaced by a guess, or when the
  // frames are too large for a tag.
  bool Render(OVByteBuffer& out, int slack);
  // Writes the rendered tag where the old one stood (removeOnly: no tag). False when
  // the file could not be written; the file is then as it was unless an in-place write
  // failed part way.
  bool WriteToFile(const wchar_t* path, bool removeOnly);
  // Frame order: ordinary frames in field-map order, then COMM by description, then
  // TXXX by description, then frames this library does not decode, by id. Frames these
  // rules hold equal (frames outside the field map among them) go by id, description
  // and then their list positions (CID3v2Frame::GetListPosition, set by Render): a total
  // order, 0 only for a frame with itself.
  int CompareFrames(CID3v2Frame* a, CID3v2Frame* b);
  int Compare(void* const* a, void* const* b) override;

 private:
  class DynamicIndex;
  static DynamicIndex* CreateAddedIndex();
  static void DestroyAddedIndex(DynamicIndex* index);

  // Frames holding the field; decodableOnly leaves out frames without parts.
  bool CollectFrames(const wchar_t* name, OVPtrArray& entries, OVPtrArray& frames, bool create,
                     bool decodableOnly);
  // Stores the 10 header bytes of a tag of length bytes and checks them: "ID3", version
  // 2.2 to 2.4, not experimental (nor compressed, in version 2.2), the size (with the
  // footer) the length. tagSize_ holds the size when it is read.
  bool ParseHeader(const uint8_t* bytes, int length);
  // The position behind the extended header at position, when the header flags announce
  // one (else position); at most length.
  int SkipExtendedHeader(const uint8_t* bytes, int length, int position) const;
  void ParseFrames(const uint8_t* bytes, int length, int position);
  void ConvertValueForCaller(const CID3v2FieldMapping& entry, OVString& value) const;
  bool ConvertValueForFrame(const CID3v2FieldMapping& entry, const OVString& old, OVString& value) const;
  int RemoveFrame(CID3v2Frame* frame);

  // Entries added for field names outside the fixed table, with their index.
  OVObjArray<CID3v2FieldMapping> addedMappings_;
  DynamicIndex* addedIndex_;
  bool valid_;
  bool modified_;
  int rawLength_;
  int64_t tagOffset_;
  uint8_t header_[10];
  uint32_t tagSize_;
  OVObjArray<CID3v2Frame> frames_;
};
