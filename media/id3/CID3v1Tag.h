#pragma once
// CID3v1Tag: the 128-byte ID3v1 tag at the end of an MP3 file, in the version 1.1
// layout: "TAG", title, artist and album (30 bytes each), year (4), comment (bytes 97
// to 125, read 29 bytes wide), track number (byte 126 unless it is 0, or a space after
// a non-zero byte 125; written only for 1-255, with byte 125 cleared) and genre (byte 127, an index into media/id3/ID3Genres.h, 255 for none). Texts are in
// the system's ANSI code page, padded with zero bytes.
//
// Fields: "Name", "Artist", "Album", "Year", "Comment", "Track #", "Genre".
//
// Threading: a tag is used by one thread at a time.

#include <cstdint>

#include "core/OVPropertySet.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "media/id3/CID3Tag.h"

class CID3v1Tag : public CID3Tag {
 public:
  static constexpr int kTagLength = 128;

  CID3v1Tag();
  ~CID3v1Tag() override;

  // Not present, not modified, 128 zero bytes with "TAG" in front and the genre byte
  // 255 (none): a zero there would be the genre "Blues" in every reader of the file.
  void Clear();
  // Reads the last 128 bytes of source (leaving its position as it was); true when
  // they are a tag. A source of 128 bytes or less has none.
  bool Read(OVReader* source);
  // The field's text as "Value"; false (out cleared) when the tag is not present or
  // the field is empty or not one of the seven.
  bool GetField(const wchar_t* name, OVPropertySet& out, int flags) override;
  // Stores a field in the 128 bytes (texts cut at their width in bytes). False for a
  // name the tag cannot hold.
  bool SetField(const wchar_t* name, const OVString& value);
  // Writes the 128 bytes at the end of the file, replacing a tag that is there, or with
  // remove cuts an existing tag off (a file without one is left alone). False when the
  // file cannot be opened or a step fails.
  bool WriteToFile(const wchar_t* path, bool remove);

  bool IsPresent() const { return present_; }
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  int GetGenreByte() const { return tag_[127]; }
  const uint8_t* GetBytes() const { return tag_; }

  // The text of a fixed field: bytes up to the first zero, from the code page, white
  // space trimmed.
  OVString ReadFixedField(int offset, int width) const;
  // Zero-fills the field, then copies the text in the code page, cut at width bytes.
  void WriteFixedField(int offset, int width, const OVString& text);

 private:
  bool present_;
  bool modified_;
  uint8_t tag_[kTagLength];
};
