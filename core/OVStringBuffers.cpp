// OVString's members that exchange bytes through an OVByteBuffer: decoding by an
// encoding code, base64 and hexadecimal both ways, and persisted COM objects as base64.
// Each is a short bridge between the string's raw-pointer codecs and the buffer's own.

#include "core/OVByteBuffer.h"
#include "core/OVString.h"

bool OVString::FromBuffer(const OVByteBuffer& bytes, int encoding, bool copyFirst) {
  // FromBytes never reads past the length it is given, so the buffer needs no zero
  // bytes appended as a stop and is left exactly as it was.
  return FromBytes(bytes.GetData(), bytes.GetLength(), encoding, copyFirst);
}

void OVString::FromBytesBase64(const OVByteBuffer& bytes) {
  FromBytesBase64(bytes.GetData(), bytes.GetLength());
}

bool OVString::ToBytesBase64(OVByteBuffer& out) const {
  out.FromBase64(*this);
  return true;
}

void OVString::FromByteBufferHex(const OVByteBuffer& bytes) {
  FromBytesHex(bytes.GetData(), bytes.GetLength());
}

void OVString::ToBytesHex(OVByteBuffer& out) const { out.FromHex(*this); }

bool OVString::FromOleObject(IPersistStream* object) {
  OVByteBuffer saved;
  if (!saved.FromOleObject(object)) {
    // A stale text here would later load as some other object.
    Empty();
    return false;
  }
  FromBytesBase64(saved);
  return true;
}

bool OVString::ToOleObject(REFIID interfaceId, void** object) const {
  OVByteBuffer saved;
  saved.FromBase64(*this);
  return saved.LoadOleObject(interfaceId, object);
}
