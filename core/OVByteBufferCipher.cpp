// OVByteBuffer's SHA-1 and encipherment, and DeriveCipherKey (core/OVByteBuffer.h): a
// file of their own, so that a program that never enciphers or hashes does not link
// Crypto++ (and the C++ streams and locales Crypto++ brings) with the byte buffer.

#include "core/OVByteBuffer.h"

#include <cryptopp/modes.h>
#include <cryptopp/sha.h>
#include <cryptopp/twofish.h>

#include <algorithm>
#include <cstring>

#include "core/OVEncoding.h"
#include "core/OVStringManager.h"

namespace {

constexpr int kCipherUnit = 32;  // two Twofish blocks: the padding and decipher unit
constexpr int kCipherKeyBytes = 16;

// Holds the key bytes only as long as a call needs them.
struct CipherKey {
  uint8_t bytes[kCipherKeyBytes] = {};
  ~CipherKey() { SecureZeroMemory(bytes, sizeof(bytes)); }
};

// Runs Twofish-ECB over count bytes in place (count a multiple of the block size).
// Crypto++ reports misuse by exceptions; none may leave this module.
bool TwofishInPlace(const uint8_t key[kCipherKeyBytes], uint8_t* data, size_t count, bool encrypt) {
  try {
    if (encrypt) {
      CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption cipher(key, kCipherKeyBytes);
      cipher.ProcessData(data, data, count);
    } else {
      CryptoPP::ECB_Mode<CryptoPP::Twofish>::Decryption cipher(key, kCipherKeyBytes);
      cipher.ProcessData(data, data, count);
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

void OVByteBuffer::GetSha1(uint8_t digest[20]) const {
  CryptoPP::SHA1 hash;
  hash.CalculateDigest(digest, data_, static_cast<size_t>(std::max(length_, 0)));
}

bool OVByteBuffer::Encrypt(const OVString& keyText) {
  CipherKey key;
  if (!DeriveCipherKey(keyText, key.bytes)) return false;
  if (length_ <= 0) return true;
  const int remainder = length_ % kCipherUnit;
  if (remainder != 0) AppendSpace(kCipherUnit - remainder, true, 0, true);
  return TwofishInPlace(key.bytes, data_, static_cast<size_t>(length_), true);
}

bool OVByteBuffer::Decrypt(const OVString& keyText) {
  CipherKey key;
  const int whole = length_ - length_ % kCipherUnit;
  if (!DeriveCipherKey(keyText, key.bytes) || whole <= 0) {
    Free();
    return false;
  }
  length_ = whole;
  if (!TwofishInPlace(key.bytes, data_, static_cast<size_t>(whole), false)) {
    Free();
    return false;
  }
  return true;
}

bool DeriveCipherKey(const OVString& keyText, uint8_t key[16]) {
  std::memset(key, 0, kCipherKeyBytes);
  if (keyText.IsEmpty()) {
    const OVString defaultKey = ovcore::GetDefaultCipherKey();
    if (defaultKey.GetLength() != 2 * kCipherKeyBytes) return false;
    return DecodeHex(defaultKey.GetText(), defaultKey.GetLength(), key) == kCipherKeyBytes;
  }
  uint32_t hash = 0;
  for (int i = 0; i < keyText.GetLength(); ++i) {
    hash = hash * 33u + static_cast<uint16_t>(OVStringManager::FoldChar(keyText[i]));
  }
  // The hash is the seed as it is: a hash of 0xFFFFFFFF (-1) must not fall back to a
  // tick-count seed, or what it enciphered could never be deciphered again.
  OVRandomGenerator generator(0);
  generator.SetSeed(hash);
  for (int i = 0; i < kCipherKeyBytes; ++i) {
    generator.Next();
    key[i] = static_cast<uint8_t>(generator.GetState() >> 16);
  }
  return true;
}
