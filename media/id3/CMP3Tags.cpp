/*
 * Answers a lookup from the ID3v2 tag or else the ID3v1 tag, emptying the result when both fail,
 * and passes new values to both.
 */
#include "media/id3/CMP3Tags.h"

CMP3Tags::CMP3Tags() = default;

CMP3Tags::~CMP3Tags() = default;

bool CMP3Tags::GetField(const wchar_t* name, OVPropertySet& out, int) {
  out.Clear();
  if (id3v2_.GetField(name, out, 0)) return true;
  if (!id3v1_.GetField(name, out, 0)) out.Clear();
  return true;
}

bool CMP3Tags::SetField(const wchar_t* name, const OVString& value) {
  id3v2_.SetField(name, value);
  id3v1_.SetField(name, value);
  return true;
}
