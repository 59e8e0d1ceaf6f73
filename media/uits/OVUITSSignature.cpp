// Signing the UITS metadata, and the signing key: stored text, settings, key files.

#include "media/uits/OVUITS.h"

#include <windows.h>

#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <exception>
#include <string>

#include "core/OVHandle.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr unsigned kKeyBits = 2048;
// Key check level of Crypto++: 2 runs the mathematical tests of the key.
constexpr unsigned kKeyCheckLevel = 2;
// OVByteBuffer::Decrypt works on whole units of this many bytes.
constexpr int kCipherUnitBytes = 32;
constexpr int kKeyIdDigits = 40;

bool IsBase64Character(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
         c == L'+' || c == L'/';
}

// Strict base64: the alphabet, then at most two '=' at the end, in groups of four
// characters; line breaks and blanks between them are allowed.
bool IsBase64Text(const OVString& text) {
  int characters = 0;
  int padding = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n' || c == L' ' || c == L'\t') continue;
    if (c == L'=') {
      ++padding;
    } else if (!IsBase64Character(c) || padding > 0) {
      return false;
    }
    ++characters;
  }
  return characters > 0 && characters % 4 == 0 && padding <= 2;
}

bool IsKeyId(const OVString& text) {
  if (text.GetLength() != kKeyIdDigits) return false;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'))) {
      return false;
    }
  }
  return true;
}

// The whole file, up to kOVUITSMaxKeyFileBytes; false when it cannot be read, is empty
// or is larger.
bool ReadKeyFile(const OVString& path, OVByteBuffer& bytes) {
  bytes.Free();
  OVFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 ||
      size.QuadPart > kOVUITSMaxKeyFileBytes) {
    return false;
  }
  const int count = static_cast<int>(size.QuadPart);
  bytes.SetSize(count, false);
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.GetData(), static_cast<DWORD>(count), &read, nullptr) ||
      read != static_cast<DWORD>(count)) {
    bytes.Free();
    return false;
  }
  return true;
}

// Key material leaves no copy behind in freed memory.
void Wipe(OVByteBuffer& bytes) {
  if (bytes.GetData() != nullptr) SecureZeroMemory(bytes.GetData(), static_cast<size_t>(bytes.GetCapacity()));
  bytes.Free();
}

OVString GetSeedText() {
  OVString seed;
  OVSettings(kOVUITSSettingsNode, 0).GetString(seed, kOVUITSSeedTextValue, OVString(), 0,
                                              kOVUITSSeedSecretKeyText);
  return seed;
}

OVString OneLine(OVString text) {
  text.RemoveChar(L'\r');
  text.RemoveChar(L'\n');
  return text;
}

}  // namespace

OVString SignUITSMetadata(const OVString& metadata, const OVByteBuffer& key) {
  const OVString utf8 = metadata.ToUTF8String();
  if (utf8.IsEmpty() || key.GetLength() <= 0) return OVString();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(utf8.GetLength()));
  for (int i = 0; i < utf8.GetLength(); ++i) bytes.push_back(static_cast<char>(utf8[i]));

  // Crypto++ reports a malformed key or a failed signing by exception.
  try {
    CryptoPP::RSA::PrivateKey privateKey;
    CryptoPP::ArraySource source(key.GetData(), static_cast<size_t>(key.GetLength()), true);
    privateKey.Load(source);
    // The record names its algorithm "RSA2048": a key of another size would make it lie.
    if (privateKey.GetModulus().BitCount() != kKeyBits) return OVString();
    // Seeded with 32 bytes of the system's cryptographic generator; the key check and
    // the signing draw on it.
    CryptoPP::AutoSeededRandomPool random;
    if (!privateKey.Validate(random, kKeyCheckLevel)) return OVString();

    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Signer signer(privateKey);
    OVByteBuffer signature(static_cast<int>(signer.MaxSignatureLength()));
    const size_t length = signer.SignMessage(random, reinterpret_cast<const CryptoPP::byte*>(bytes.data()),
                                             bytes.size(), signature.GetData());
    signature.SetSize(static_cast<int>(length), false);
    return OneLine(signature.ToBase64());
  } catch (const std::exception&) {
    return OVString();
  }
}

bool DecryptUITSSigningKeyWithSeed(const OVString& storedKeyText, const OVString& seedText,
                                   OVByteBuffer& key) {
  key.Free();
  // An empty key text would mean the product's default cipher key: never the seed.
  if (seedText.IsEmpty() || !IsBase64Text(storedKeyText)) return false;
  key.FromBase64(storedKeyText);
  if (key.GetLength() <= 0 || key.GetLength() % kCipherUnitBytes != 0) {
    Wipe(key);
    return false;
  }
  if (!key.Decrypt(seedText)) {
    Wipe(key);
    return false;
  }
  return true;
}

bool DecryptUITSSigningKey(const OVString& storedKeyText, OVByteBuffer& key) {
  return DecryptUITSSigningKeyWithSeed(storedKeyText, GetSeedText(), key);
}

bool LoadUITSSigningKey(OVByteBuffer& key, OVString& keyId) {
  key.Free();
  OVSettings node(kOVUITSSettingsNode, 0);
  node.GetString(keyId, kOVUITSKeyIdValue);
  keyId.MakeLower();
  if (!IsKeyId(keyId)) return false;

  OVString stored;
  node.GetString(stored, kOVUITSSigningKeyValue);
  if (stored.IsEmpty()) {
    OVString keyFile;
    node.GetString(keyFile, kOVUITSSigningKeyFileValue);
    OVByteBuffer text;
    if (keyFile.IsEmpty() || !ReadKeyFile(keyFile, text)) return false;
    stored = text.ToTextRange(0, text.GetLength(), true);
  }
  return DecryptUITSSigningKey(stored, key);
}

bool MakeUITSKeyText(const OVFilename& keyFile, OVString& keyText) {
  keyText.Empty();
  const OVString seed = GetSeedText();
  OVByteBuffer bytes;
  if (seed.IsEmpty() || !ReadKeyFile(keyFile.GetPath(), bytes)) return false;
  const bool enciphered = bytes.Encrypt(seed);
  if (enciphered) keyText = OneLine(bytes.ToBase64());
  Wipe(bytes);
  return enciphered;
}
