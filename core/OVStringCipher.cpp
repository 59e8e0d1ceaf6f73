// OVString's enciphered-text members: the text's UTF-16 bytes through the byte
// buffer's Twofish, and back.

#include <cstring>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"

namespace {

// Clears a buffer that held clear text before it is freed.
void Wipe(OVByteBuffer& bytes) {
  // Covers the whole capacity, since clear text may also lie beyond the current length.
  if (bytes.GetData() != nullptr) SecureZeroMemory(bytes.GetData(), static_cast<size_t>(bytes.GetCapacity()));
}

// The buffer first takes the clear UTF-16 bytes and is then enciphered in place. After a failure
// it may still hold them, so it is wiped before it is freed.
bool EncipherText(const OVString& text, const OVString& keyText, OVByteBuffer& out) {
  out.FromWideText(text);
  if (out.Encrypt(keyText)) return true;
  Wipe(out);
  out.Free();
  return false;
}

}  // namespace

bool OVString::Encrypt(const OVString& keyText) {
  OVByteBuffer bytes;
  if (!EncipherText(*this, keyText, bytes)) {
    // Emptied so that the clear text cannot pass for the enciphered result.
    Empty();
    return false;
  }
  FromBytesBase64(bytes);
  return true;
}

uint8_t* OVString::EncryptToBytes(int* outLength, const OVString& keyText) const {
  if (outLength == nullptr) return nullptr;
  *outLength = 0;
  OVByteBuffer bytes;
  if (!EncipherText(*this, keyText, bytes)) return nullptr;
  return bytes.DetachCopy(outLength);
}

// Expects the base64 text that Encrypt leaves; the encoding must suit the UTF-16 bytes enciphered
// there.
bool OVString::Decrypt(const OVString& keyText, int encoding) {
  OVByteBuffer bytes;
  ToBytesBase64(bytes);
  return DecryptBuffer(bytes, keyText, encoding);
}

bool OVString::DecryptBytes(const uint8_t* data, int length, const OVString& keyText, int encoding) {
  OVByteBuffer bytes;
  if (data == nullptr || length <= 0 || !bytes.SetData(data, length)) {
    Empty();
    return false;
  }
  return DecryptBuffer(bytes, keyText, encoding);
}

bool OVString::DecryptBuffer(const OVByteBuffer& bytes, const OVString& keyText, int encoding) {
  // Decrypt changes its buffer, so a copy is used.
  OVByteBuffer work(bytes);
  if (!work.Decrypt(keyText)) {
    Empty();
    return false;
  }
  FromBuffer(work, encoding);
  // Only after FromBuffer has read the clear bytes.
  Wipe(work);
  return true;
}
