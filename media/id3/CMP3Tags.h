#pragma once
// CMP3Tags: the ID3v1 and ID3v2 tags of one MP3 file handled together. A field is
// asked of the ID3v2 tag first and of the ID3v1 tag second, and set in both as far as
// each can hold it. The owner (the MP3 plug-in's file-information object) reads each
// tag, saves each with its own WriteToFile, and clears both after saving.
//
// Threading: used by one thread at a time.

#include "core/OVPropertySet.h"
#include "core/OVString.h"
#include "media/id3/CID3v1Tag.h"
#include "media/id3/CID3v2Tag.h"

class CMP3Tags {
 public:
  // Both tags empty; the ID3v1 tag is cleared by its owner's Read or Clear.
  CMP3Tags();
  virtual ~CMP3Tags();
  CMP3Tags(const CMP3Tags&) = delete;
  CMP3Tags& operator=(const CMP3Tags&) = delete;

  CID3v1Tag& GetID3v1Tag() { return id3v1_; }
  CID3v2Tag& GetID3v2Tag() { return id3v2_; }

  // The field from the ID3v2 tag (converted), else from the ID3v1 tag; out is left
  // empty when neither holds the field. Always true.
  bool GetField(const wchar_t* name, OVPropertySet& out, int flags);
  // Sets the field in the ID3v2 tag and, where it has room for it, in the ID3v1 tag.
  // Always true.
  bool SetField(const wchar_t* name, const OVString& value);

 private:
  CID3v1Tag id3v1_;
  CID3v2Tag id3v2_;
};
