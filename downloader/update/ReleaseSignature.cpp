/*
 * Checks an RSA signature over the bytes of a whole file. Key and signature are decoded into
 * bounded buffers first, so unusable texts are refused before the file is opened. The key must
 * then load completely and be long enough before the file is hashed block by block. A failure at
 * any step gives a plain false, and the release variant differs only in taking its key from the
 * product data.
 */
#include "downloader/update/ReleaseSignature.h"

#include <windows.h>

#include <cryptopp/queue.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <exception>
#include <memory>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVHandle.h"
#include "downloader/settings/DownloaderProductValues.h"

namespace {

// The bytes of a base64 text of at most maxBytes (a text longer than twice that, line
// breaks included, is not decoded at all); empty for anything else.
OVByteBuffer DecodeLimited(const OVString& text, int maxBytes) {
  OVByteBuffer bytes;
  // Base64 needs 4 characters for 3 bytes, so 2048 bytes take 2732 characters; the limit of 4096
  // leaves room for line breaks.
  if (text.IsEmpty() || text.GetLength() > maxBytes * 2) return bytes;
  text.ToBytesBase64(bytes);
  if (bytes.GetLength() > maxBytes) bytes.Free();
  return bytes;
}

}  // namespace

bool VerifyFileSignature(const OVString& path, const OVString& signature, const OVString& publicKey) {
  const OVByteBuffer key = DecodeLimited(publicKey, kReleaseKeyMaxBytes);
  const OVByteBuffer signatureBytes = DecodeLimited(signature, kReleaseSignatureMaxBytes);
  if (key.GetLength() <= 0 || signatureBytes.GetLength() <= 0) return false;
  OVFileHandle file(CreateFileW(path.GetText(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  // Crypto++ reports a malformed key by exception; none leaves this function.
  try {
    CryptoPP::RSA::PublicKey rsaKey;
    CryptoPP::ByteQueue queue;
    queue.Put(key.GetData(), static_cast<size_t>(key.GetLength()));
    queue.MessageEnd();
    rsaKey.Load(queue);
    if (queue.CurrentSize() != 0) return false;  // bytes after the key
    if (rsaKey.GetModulus().BitCount() < static_cast<unsigned>(kReleaseKeyMinBits)) return false;
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier verifier(rsaKey);
    // An RSA signature is as long as the modulus: 256 bytes for a 2048-bit key.
    if (static_cast<size_t>(signatureBytes.GetLength()) != verifier.SignatureLength()) return false;
    std::unique_ptr<CryptoPP::PK_MessageAccumulator> accumulator(verifier.NewVerificationAccumulator());
    std::vector<BYTE> block(65536);
    for (;;) {
      DWORD read = 0;
      if (!ReadFile(file.Get(), block.data(), static_cast<DWORD>(block.size()), &read, nullptr)) return false;
      // At the end of the file ReadFile succeeds with zero bytes. A read error returns false
      // above, so a partly read file is never judged.
      if (read == 0) break;
      accumulator->Update(block.data(), read);
    }
    verifier.InputSignature(*accumulator, signatureBytes.GetData(), static_cast<size_t>(signatureBytes.GetLength()));
    return verifier.VerifyAndRestart(*accumulator);
  } catch (const std::exception&) {
    return false;
  }
}

bool VerifyReleaseSignature(const OVString& path, const OVString& signature) {
  return VerifyFileSignature(path, signature, GetDownloaderProductValue(kReleaseSigningKeyPath));
}
