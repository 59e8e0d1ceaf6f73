/*
 * Holds an ID3v1 tag as the very 128 bytes that lie in the file, so fields are decoded and encoded
 * in place and saving is one write of the buffer. Read fills the buffer and marks the tag present;
 * GetField needs that mark, while SetField edits the bytes and sets the modified mark without
 * making the tag present. WriteToFile consults neither mark and stores the buffer as it stands.
 * Texts go through a table of offsets and widths; track number and genre are single bytes with
 * their own branches.
 */
#include "media/id3/CID3v1Tag.h"

#include <windows.h>

#include <cstring>

#include "core/OVStringManager.h"
#include "core/OVTextHolders.h"
#include "media/id3/ID3Genres.h"
#include "system/files/OVFile.h"

namespace {

struct TextField {
  const wchar_t* name;
  int offset;
  int width;
};

// The comment runs to byte 125; byte 125 is the zero of version 1.1 when a track
// number is stored.
constexpr int kCommentOffset = 97;
constexpr int kCommentWidth = 29;
constexpr int kTrackByte = 126;
constexpr int kGenreByte = 127;

// Comment ends at 97 + 29 = 126, exactly where the track byte starts, so clearing or filling it
// cannot touch the track.
constexpr TextField kTextFields[] = {
    {L"Name", 3, 30}, {L"Artist", 33, 30}, {L"Album", 63, 30}, {L"Year", 93, 4}, {L"Comment", kCommentOffset, kCommentWidth},
};

const TextField* FindTextField(const wchar_t* name) {
  for (const TextField& field : kTextFields) {
    if (OVStringManager::CompareNoCase(field.name, name) == 0) return &field;
  }
  return nullptr;
}

bool IsName(const wchar_t* name, const wchar_t* expected) { return OVStringManager::CompareNoCase(name, expected) == 0; }

}  // namespace

CID3v1Tag::CID3v1Tag() : present_(false), modified_(false), tag_{} { Clear(); }

CID3v1Tag::~CID3v1Tag() = default;

void CID3v1Tag::Clear() {
  present_ = false;
  modified_ = false;
  std::memset(tag_, 0, sizeof(tag_));
  std::memcpy(tag_, "TAG", 3);
  tag_[kGenreByte] = 255;
}

bool CID3v1Tag::Read(OVReader* source) {
  if (source == nullptr) return false;
  Clear();
  const int64_t size = source->GetSize();
  if (size > kTagLength) {
    const int64_t position = source->GetPosition();
    if (source->Seek(size - kTagLength, 0) == size - kTagLength && source->Read(tag_, kTagLength) == kTagLength &&
        std::memcmp(tag_, "TAG", 3) == 0) {
      present_ = true;
    }
    // Runs after a failed seek or read too, so the caller's position survives every outcome.
    source->Seek(position, 0);
  }
  // The read puts bytes into tag_ before "TAG" has been checked; without this, audio data would
  // stay in the buffer and a later WriteToFile would store it.
  if (!present_) Clear();
  return present_;
}

OVString CID3v1Tag::ReadFixedField(int offset, int width) const {
  OVString text;
  text.FromAnsi(reinterpret_cast<const char*>(tag_ + offset), width, true);
  text.Trim();
  return text;
}

void CID3v1Tag::WriteFixedField(int offset, int width, const OVString& text) {
  std::memset(tag_ + offset, 0, static_cast<size_t>(width));
  OVCodePageHolder bytes(text, CP_ACP);
  const char* data = bytes.Get();
  const size_t length = data != nullptr ? std::strlen(data) : 0;
  // Text that fills the field gets no closing zero: a 30-byte title uses all 30 bytes, which is
  // why ReadFixedField passes the width along.
  std::memcpy(tag_ + offset, data, length < static_cast<size_t>(width) ? length : static_cast<size_t>(width));
}

// The flags are ignored, so kID3FieldRaw changes nothing for this tag.
bool CID3v1Tag::GetField(const wchar_t* name, OVPropertySet& out, int) {
  out.Clear();
  if (!present_ || name == nullptr) return false;
  OVString text;
  if (const TextField* field = FindTextField(name)) {
    text = ReadFixedField(field->offset, field->width);
  } else if (IsName(name, L"Track #")) {
    // A space after a 29-byte comment is the padding of a 30-byte version 1.0 comment,
    // not a track (how other readers, mutagen among them, take it).
    const uint8_t track = tag_[kTrackByte];
    if (track != 0 && (track != ' ' || tag_[kTrackByte - 1] == 0)) text.FromInt(track);
  } else if (IsName(name, L"Genre")) {
    if (const wchar_t* genre = GetGenreName(tag_[kGenreByte])) text = genre;
  }
  if (text.IsEmpty()) return false;
  out.SetString(L"Value", text, false);
  return true;
}

bool CID3v1Tag::SetField(const wchar_t* name, const OVString& value) {
  if (name == nullptr) return false;
  const bool hasTrack = tag_[kTrackByte] != 0;
  if (const TextField* field = FindTextField(name)) {
    // With a track number the comment keeps byte 125 as the version 1.1 zero.
    const int width = field->offset == kCommentOffset && hasTrack ? kCommentWidth - 1 : field->width;
    // Clears all 29 bytes of a comment first. Beside a track the next call covers just 28, and an
    // old character in byte 125 would otherwise remain there.
    WriteFixedField(field->offset, field->width, OVString());
    WriteFixedField(field->offset, width, value);
  } else if (IsName(name, L"Track #")) {
    // Other readers take byte 126 as a track only when byte 125 is zero; a number
    // outside 1-255 cannot be stored and is left out.
    const int track = value.ToInt();
    tag_[kTrackByte] = static_cast<uint8_t>(track >= 1 && track <= 255 ? track : 0);
    if (tag_[kTrackByte] != 0) tag_[kTrackByte - 1] = 0;
  } else if (IsName(name, L"Genre")) {
    const int index = FindGenreIndex(value);
    tag_[kGenreByte] = static_cast<uint8_t>(index >= 0 ? index : 255);
  } else {
    return false;
  }
  modified_ = true;
  return true;
}

bool CID3v1Tag::WriteToFile(const wchar_t* path, bool remove) {
  OVFile file(OVString(path), OVFile::kRead | OVFile::kWrite, OVFile::kShareRead | OVFile::kShareWrite,
              OVFile::kOpenExisting);
  if (!file.Open()) return false;
  const int64_t size = file.GetSize();
  if (size < 0) return false;
  bool hadTag = false;
  if (size > kTagLength) {
    uint8_t last[kTagLength];
    int read = 0;
    if (file.Seek(size - kTagLength, FILE_BEGIN) != size - kTagLength || !file.Read(last, kTagLength, &read)) return false;
    hadTag = read == kTagLength && std::memcmp(last, "TAG", 3) == 0;
  }
  // With a tag, a file of 1128 bytes gives 1000, so the write covers the old tag and ends at the
  // old end; without one, the tag is appended at the size.
  const int64_t target = hadTag ? size - kTagLength : size;
  if (file.Seek(target, FILE_BEGIN) != target) return false;
  // SetEnd cuts at the position just sought, so the seek has to come first.
  if (remove) return !hadTag || file.SetEnd();
  return file.WriteAll(tag_, kTagLength);
}
