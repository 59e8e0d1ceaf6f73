/*
 * Resolves a field name to the frames that hold it in two steps: from the name to map entries,
 * then from the entries to the tag's frames. Entries form one numbered sequence, the fixed table
 * shared by every tag first and then those a tag adds for names the table lacks. FindMapping steps
 * through a name's entries with a cursor; CollectFrames runs it to the end and tests the frames
 * against each entry. Position is also rank, so a lower entry answers before a higher one.
 * AddMapping must be the way in for added entries, since it keeps a tag's list and its name index
 * in step.
 */
#include <cstring>

#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FrameCodec.h"

// The owner string the UITS specification assigns to its ID3v2 private frame.
const wchar_t kUITSOwnerIdentifier[] = L"mailto:uits-info@umusic.com";

namespace {

// SetField selects the entries to write by one of these bits. A row with neither is still found
// when a field is read, and its frames are removed when the field is set, but no frame is built
// from it: "Rating" is read from POPM or TXXX "RATING" and written as POPM only.
constexpr uint32_t k23 = kID3MapWrittenIn23;
constexpr uint32_t k24 = kID3MapWrittenIn24;
constexpr uint32_t kBoth = k23 | k24;

struct TableRow {
  // Five bytes, so that a four-letter literal fits with its terminator; the entry made from the
  // row takes only the first four.
  char frameId[5];
  const wchar_t* description;
  const wchar_t* fieldName;
  // Rows leave out kID3MapBuiltIn and kID3MapList; GetBuiltInMap adds them.
  uint32_t flags;
  int pictureType;
};

// The fixed field map, in the order that decides which frame answers a field first and
// the order in which frames are written.
const TableRow kTable[CID3v2Tag::kBuiltInMappingCount] = {
    {"TIT2", L"", L"Name", kBoth, -1},
    {"TPE1", L"", L"Artist", kBoth, -1},
    {"TPE2", L"", L"Album Artist", kBoth, -1},
    {"TXXX", L"OV/Band", L"Band", kBoth, -1},
    {"TALB", L"", L"Album", kBoth, -1},
    {"TRCK", L"", L"Track #", kBoth | kID3MapCount, -1},
    {"TPOS", L"", L"Disc #", kBoth | kID3MapCount, -1},
    {"TDRC", L"", L"Date", k24 | kID3MapDate, -1},
    {"TXXX", L"OV/Date", L"Date", k23, -1},
    {"TYER", L"", L"Year", k23, -1},
    {"TDRL", L"", L"Date", kID3MapDate, -1},
    {"TCON", L"", L"Genre", kBoth | kID3MapGenre, -1},
    {"POPM", L"", L"Rating", kBoth, -1},
    {"TXXX", L"RATING", L"Rating", 0, -1},
    {"TCOM", L"", L"Composer", kBoth, -1},
    {"TPE3", L"", L"Conductor", kBoth, -1},
    {"TCOP", L"", L"Copyright", kBoth, -1},
    {"TSSE", L"", L"Encoding Settings", kBoth, -1},
    {"TBPM", L"", L"BPM", kBoth, -1},
    {"TXXX", L"replaygain_track_peak", L"Peak Level", kBoth | kID3MapPeak, -1},
    {"TXXX", L"replaygain_track_gain", L"Replay Gain", kBoth | kID3MapGain, -1},
    {"TXXX", L"Episode URL", L"Episode URL", kBoth, -1},
    {"TXXX", L"Feed URL", L"Feed URL", kBoth, -1},
    {"COMM", L"", L"Comment", kBoth, -1},
    {"TXXX", L"Notes", L"Notes", kBoth, -1},
    {"QZGN", L"", L"Notes", 0, -1},
    {"USLT", L"", L"Lyrics", kBoth | kID3MapAnyDescription, -1},
    {"TXXX", L"UNSYNCED LYRICS", L"Lyrics", 0, -1},
    {"APIC", L"", L"Image File", kBoth, 3},
    {"APIC", L"", L"Image File", 0, 0},
    {"APIC", L"", L"Image File", kID3MapKeptOnSet, -1},
    {"COMM", L"MusicMatch_Tempo", L"Tempo", kBoth, -1},
    {"TMOO", L"", L"Mood", k24, -1},
    {"TXXX", L"Mood", L"Mood", k23, -1},
    {"COMM", L"MusicMatch_Mood", L"Mood", 0, -1},
    {"COMM", L"MusicMatch_Situation", L"Situation", kBoth, -1},
    {"COMM", L"MusicMatch_Bio", L"Bios", kBoth, -1},
    {"COMM", L"MusicMatch_Preference", L"Preference", kBoth, -1},
    {"TEXT", L"", L"Lyricist", kBoth, -1},
    {"TOLY", L"", L"Original Lyricist", kBoth, -1},
    {"TOPE", L"", L"Original Artist", kBoth, -1},
    {"TKEY", L"", L"Initial Key", kBoth, -1},
    {"TIT3", L"", L"Subtitle", kBoth, -1},
    {"TIT1", L"", L"Grouping", kBoth, -1},
    {"TPUB", L"", L"Publisher", kBoth, -1},
    {"TXXX", L"Soloists", L"Soloists", kBoth, -1},
    {"COMM", L"MusicMatch_ClassicalInstrument", L"Instruments", kBoth, -1},
    {"COMM", L"MusicMatch_ClassicalFeaturedPerformers", L"Featured Performers", kBoth, -1},
    {"COMM", L"MusicMatch_ClassicalGenre", L"Classical Genre", kBoth, -1},
    {"COMM", L"MusicMatch_TrackArtist", L"Track Artist", kBoth, -1},
    {"TSOA", L"", L"Album Sort", kBoth, -1},
    {"TSOP", L"", L"Artist Sort", kBoth, -1},
    {"PRIV", kUITSOwnerIdentifier, L"UITS Payload", kBoth | kID3MapBytes, -1},
    {"WCOM", L"", L"Commercial URL", kBoth, -1},
    {"WCOP", L"", L"Copyright URL", kBoth, -1},
    {"WOAF", L"", L"File URL", kBoth, -1},
    {"WOAR", L"", L"Artist URL", kBoth, -1},
    {"WOAS", L"", L"Source URL", kBoth, -1},
    {"WORS", L"", L"Radio Station URL", kBoth, -1},
    {"WPAY", L"", L"Payment URL", kBoth, -1},
    {"WPUB", L"", L"Publisher URL", kBoth, -1},
    {"TCMP", L"", L"iTunes Compilation", kBoth, -1},
    {"COMM", L"iTunSMPB", L"iTunes Gapless", kBoth, -1},
    {"PCST", L"", L"!@#$% iTunes Podcast Flag !@#$%", kBoth | kID3MapCount | kID3MapGain, -1},
    {"TGID", L"", L"Episode URL", 0, -1},
    {"TGID", L"", L"!@#$% iTunes Podcast Episode URL !@#$%", kBoth, -1},
    {"WFED", L"", L"Feed URL", 0, -1},
    {"WFED", L"", L"!@#$% iTunes Podcast Feed URL !@#$%", kBoth, -1},
    {"TDES", L"", L"Comment", 0, -1},
    {"TDES", L"", L"!@#$% iTunes Podcast Description !@#$%", kBoth, -1},
    {"TDRL", L"", L"!@#$% iTunes Podcast Date !@#$%", kBoth | kID3MapDate, -1},
    {"TXXX", L"Album Artist", L"Album Artist", kBoth, -1},
    {"COMM", L"Auralith: Album Artist", L"Album Artist", 0, -1},
    {"COMM", L"Auralith: Peak Level", L"Peak Level", 0, -1},
    {"COMM", L"Auralith: Replay Gain", L"Replay Gain", 0, -1},
    {"COMM", L"Auralith: Publisher", L"Publisher", 0, -1},
    {"TXXX", L"Band", L"Band", 0, -1},
    {"TXXX", L"Date", L"Date", 0, -1},
    {"TXXX", L"Lyrics", L"Lyrics", 0, -1},
};

// Field names whose values are lists (one frame string per ";"-separated part).
const wchar_t* const kListFields[] = {
    L"Artist", L"Genre", L"Keywords", L"People", L"Places", L"Events", L"Country", L"Producer",
    L"Language", L"Composer", L"Conductor", L"Soloists", L"Director", L"Screenwriter", L"Actors",
    L"Studios", L"Credits", L"Cinematographer", L"Editor", L"Distributor", L"Prequel", L"Sequel",
    L"Music By", L"Author",
};

bool IsListField(const wchar_t* name) {
  if (name == nullptr || *name == 0) return false;
  for (const wchar_t* listField : kListFields) {
    if (OVStringManager::CompareNoCase(listField, name) == 0) return true;
  }
  return false;
}

}  // namespace

// The added index of a tag (CID3v2Tag::DynamicIndex) is one of these, so the class is
// outside the unnamed namespace.
namespace ovid3_impl {

// Field name to the positions of its entries, in map order; owns the position lists.
class PositionIndex {
 public:
  // The map holds plain pointers, so the lists must be deleted here, before the map itself goes.
  ~PositionIndex() {
    OVHashPosition position = map_.GetFirst();
    while (auto* node = map_.GetNext(position)) delete node->value;
  }
  // Appends without sorting. FindMapping returns the first position at or after its cursor, so
  // positions must be added in ascending order, as both callers do.
  void Add(const wchar_t* name, int index) {
    bool added = false;
    auto* node = map_.FindOrAdd(name, &added);
    if (added) node->value = new OVIntArray();
    node->value->Add(index);
  }
  // Null means the name has no entry at all, which FindMapping tells apart from a name whose
  // entries fail the mask. The list stays owned by the index.
  const OVIntArray* Find(const wchar_t* name) const {
    OVIntArray* positions = nullptr;
    return map_.Lookup(name, positions) ? positions : nullptr;
  }

 private:
  OVHashMap<OVString, OVIntArray*, OVTextKeyNoCaseTraits> map_;
};

}  // namespace ovid3_impl

namespace {

// The fixed table as entries, made once and kept for the life of the process (tags
// are created and destroyed often; the table never changes).
struct BuiltInMap {
  // The array subscript is the entry's position in the map, the same number the index stores.
  CID3v2FieldMapping entries[CID3v2Tag::kBuiltInMappingCount];
  ovid3_impl::PositionIndex index;
};

// The initialiser of a local static runs once even when several threads arrive together, so tags
// on different threads can share the result. The object is never deleted, so a tag destroyed late
// in process exit still finds it intact.
const BuiltInMap& GetBuiltInMap() {
  static const BuiltInMap* map = [] {
    BuiltInMap* built = new BuiltInMap();
    for (int i = 0; i < CID3v2Tag::kBuiltInMappingCount; ++i) {
      const TableRow& row = kTable[i];
      CID3v2FieldMapping& entry = built->entries[i];
      // No terminator is copied, so frame ids must be compared over four bytes and not as C
      // strings.
      std::memcpy(entry.frameId, row.frameId, 4);
      entry.fieldName = row.fieldName;
      entry.description = row.description;
      entry.flags = row.flags | kID3MapBuiltIn | (IsListField(row.fieldName) ? kID3MapList : 0u);
      entry.pictureType = row.pictureType;
      built->index.Add(row.fieldName, i);
    }
    return built;
  }();
  return *map;
}

// The test for -1 is more than a shortcut: the comment entry FindMapping creates has flags 0,
// which shares no bit even with a mask of all ones, and would otherwise not be found by reads.
bool SharesMask(uint32_t flags, int mask) { return mask == -1 || (flags & static_cast<uint32_t>(mask)) != 0; }

}  // namespace

// The header only declares this class, so creating and deleting an index both happen here, where
// the type is complete and its destructor is known.
class CID3v2Tag::DynamicIndex : public ovid3_impl::PositionIndex {};

CID3v2Tag::DynamicIndex* CID3v2Tag::CreateAddedIndex() { return new DynamicIndex(); }

void CID3v2Tag::DestroyAddedIndex(DynamicIndex* index) { delete index; }

void CID3v2Tag::AddMapping(CID3v2FieldMapping* entry) {
  if (entry == nullptr) return;
  // Taken before the entry is added, so the first added entry gets position 79, right behind the
  // table.
  const int position = kBuiltInMappingCount + addedMappings_.GetCount();
  addedMappings_.Add(entry);
  addedIndex_->Add(entry->fieldName, position);
}

int CID3v2Tag::GetMappingCount() const { return kBuiltInMappingCount + addedMappings_.GetCount(); }

// Positions past the table are rebased into the added list: 80 becomes 1. A negative position
// fails both range tests and gives null.
const CID3v2FieldMapping* CID3v2Tag::GetMapping(int position) const {
  if (position >= 0 && position < kBuiltInMappingCount) return &GetBuiltInMap().entries[position];
  position -= kBuiltInMappingCount;
  return position >= 0 && position < addedMappings_.GetCount() ? addedMappings_[position] : nullptr;
}

// Start with cursor 0 and pass it back untouched to walk a name's entries. "Date" with mask -1
// gives positions 7, 8, 10 and 77, then null; with kID3MapWrittenIn24 it gives only 7. The cursor
// stays as it was when null is returned.
const CID3v2FieldMapping* CID3v2Tag::FindMapping(const wchar_t* name, int& cursor, bool create, int mask) {
  if (name == nullptr) name = L"";
  // The second round exists only to find the entries the first one has just created, so the lists
  // are looked up again in each round. Table positions are all below added ones, which lets one
  // cursor serve both lists.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const OVIntArray* lists[2] = {GetBuiltInMap().index.Find(name), addedIndex_->Find(name)};
    for (const OVIntArray* positions : lists) {
      for (int i = 0; positions != nullptr && i < positions->GetCount(); ++i) {
        const int position = (*positions)[i];
        const CID3v2FieldMapping* entry = GetMapping(position);
        if (position >= cursor && entry != nullptr && SharesMask(entry->flags, mask)) {
          cursor = position + 1;
          return entry;
        }
      }
    }
    // Only a (non-empty) name the map knows nothing about gets entries of its own;
    // "Year" is kept out so that it is never written where the table does not write it.
    const bool unknownName = lists[0] == nullptr && lists[1] == nullptr;
    if (attempt > 0 || !create || cursor != 0 || !unknownName || *name == 0 ||
        OVStringManager::CompareNoCase(name, L"Year") == 0) {
      break;
    }
    // The TXXX entry goes in first, so it outranks the comment entry. The comment entry has flags
    // 0: old frames are read and replaced through it, but none are written. GetField passes create
    // as true, so merely reading an unknown name adds this pair to the tag's map.
    CID3v2FieldMapping* text = new CID3v2FieldMapping{{'T', 'X', 'X', 'X'}, name, name, kBoth, -1};
    AddMapping(text);
    CID3v2FieldMapping* comment =
        new CID3v2FieldMapping{{'C', 'O', 'M', 'M'}, name, OVString(L"Auralith: ") + name, 0, -1};
    AddMapping(comment);
  }
  return nullptr;
}

// Scans the whole map, because the index knows only field names. Where rows share an id and
// description the lowest wins: TDRL with an empty description gives 10 ("Date"), not 70.
int CID3v2Tag::FindMappingIndex(const char frameId[4], const wchar_t* description, int mask) const {
  if (description == nullptr) description = L"";
  const int count = GetMappingCount();
  for (int position = 0; position < count; ++position) {
    const CID3v2FieldMapping* entry = GetMapping(position);
    if (std::memcmp(entry->frameId, frameId, 4) == 0 && SharesMask(entry->flags, mask) &&
        OVStringManager::CompareNoCase(entry->description, description) == 0) {
      return position;
    }
  }
  return -1;
}

// Undecodable frames are included where the id alone identifies them, such as an encrypted TIT2.
bool CID3v2Tag::FindFrames(const wchar_t* name, OVPtrArray& entries, OVPtrArray& frames, bool create) {
  return CollectFrames(name, entries, frames, create, false);
}

// Entries form the outer loop, so map order beats file order: a front cover (type 3) comes before
// a type 0 picture that stands earlier in the file. One frame can appear twice; that cover matches
// both position 28 and the any-type row 30. Callers that remove frames must allow for such
// repeats, as SetField does by skipping kept-on-set entries.
bool CID3v2Tag::CollectFrames(const wchar_t* name, OVPtrArray& entries, OVPtrArray& frames, bool create,
                              bool decodableOnly) {
  entries.RemoveAll(true);
  frames.RemoveAll(true);
  int cursor = 0;
  while (const CID3v2FieldMapping* entry = FindMapping(name, cursor, create, -1)) {
    for (int i = 0; i < frames_.GetCount(); ++i) {
      CID3v2Frame* frame = frames_[i];
      if (!frame->HasId(entry->frameId)) continue;
      const int kind = frame->GetKind();
      // Frames told apart by their description (private frames by their owner, so that
      // another program's private data is never taken for the UITS record) or picture
      // type can only be matched when their contents decode; the others by id alone.
      const bool byDescription = kind == kID3KindUserText || kind == kID3KindComment || kind == kID3KindPrivate;
      // Must come before the description and type tests, which mean nothing for a frame without
      // parts. HasParts may decode the frame on first use.
      if ((decodableOnly || byDescription || kind == kID3KindPicture) && !frame->HasParts()) continue;
      if (byDescription && (entry->flags & kID3MapAnyDescription) == 0 &&
          OVStringManager::CompareNoCase(frame->GetPart(kID3PartDescription), entry->description) != 0) {
        continue;
      }
      // A picture without a readable type yields -1, which equals neither 3 nor 0, so it matches
      // only the any-type entry.
      if (kind == kID3KindPicture && entry->pictureType != -1 &&
          frame->GetPartInt(kID3PartPictureType, -1) != entry->pictureType) {
        continue;
      }
      // The cast is there only because the array holds untyped pointers. Table entries are shared
      // by all tags and must not be changed through it.
      entries.Add(const_cast<CID3v2FieldMapping*>(entry));
      frames.Add(frame);
    }
  }
  return frames.GetCount() > 0;
}
