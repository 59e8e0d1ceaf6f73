#pragma once
// CID3Tag: what the ID3v1 and ID3v2 tags have in common for their callers: a field
// read by name ("Artist", "Track #", ...) into a property set whose "Value" holds the
// field's text.
//
// Threading: a tag is used by one thread at a time.

#include "core/OVPropertySet.h"

class CID3Tag {
 public:
  virtual ~CID3Tag() = default;
  // True with out holding the field's parts; false with out cleared when the tag does
  // not hold the field. Flag bit 0x1 asks for the stored text unconverted.
  virtual bool GetField(const wchar_t* name, OVPropertySet& out, int flags) = 0;
};

// GetField flag: the value as stored, without the field's conversions.
constexpr int kID3FieldRaw = 0x1;
