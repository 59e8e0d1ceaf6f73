/*
 * Computes MD5 digests as text from a byte range, a string or the whole content of a reader. The
 * free functions share one path: a local MD5Digest is fed through Update and ended by GetText,
 * which spends the context. An empty text is the only sign of failure, so a caller cannot tell
 * missing input from an unknown mode or an incomplete read.
 */
#include "downloader/store/MD5Digest.h"

#include <cstring>
#include <vector>

#include "core/OVOwnedPtr.h"
#include "interfaces/OVReader.h"
#include "system/modules/OVModuleLoader.h"

namespace {

constexpr int kReaderBlock = 16384;
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

}  // namespace

void MD5Digest::Reset() {
  std::memset(&context_, 0, sizeof(context_));
  MD5Init(&context_);
  count_ = 0;
}

void MD5Digest::Update(const void* bytes, int length) {
  if (bytes == nullptr || length <= 0) return;
  MD5Update(&context_, bytes, static_cast<unsigned>(length));
  count_ += length;
}

void MD5Digest::Finish(uint8_t digest[16]) { MD5Final(digest, &context_); }

OVString MD5Digest::GetText(int mode) {
  uint8_t digest[16];
  Finish(digest);
  OVString text;
  if (mode == kMD5Hex) {
    // 16 bytes give 32 digits, plus the closing zero. The high half of a byte comes first, so 0x3C
    // becomes "3", then "C".
    wchar_t digits[33];
    for (int i = 0; i < 16; ++i) {
      digits[2 * i] = kHexDigits[digest[i] >> 4];
      digits[2 * i + 1] = kHexDigits[digest[i] & 0x0F];
    }
    digits[32] = L'\0';
    text = digits;
  } else if (mode == kMD5Base64) {
    text.FromBytesBase64(digest, 16);
  }
  return text;
}

OVString MD5OfBytes(const void* bytes, int length, int mode) {
  if (bytes == nullptr || length <= 0) return OVString();
  MD5Digest digest;
  digest.Update(bytes, length);
  return digest.GetText(mode);
}

OVString MD5OfString(const OVString& text, int mode) {
  OVOwnedChars utf8;
  text.ToUTF8(utf8);
  const char* bytes = utf8.Get();
  if (bytes == nullptr) return OVString();
  return MD5OfBytes(bytes, static_cast<int>(std::strlen(bytes)), mode);
}

OVString MD5OfReader(OVReader* reader) {
  if (reader == nullptr || !reader->Open()) return OVString();
  const int64_t position = reader->GetPosition();
  const int64_t size = reader->GetSize();
  OVString text;
  if (reader->Seek(0, 0) == 0) {
    MD5Digest digest;
    std::vector<uint8_t> block(kReaderBlock);
    for (;;) {
      const int read = reader->Read(block.data(), kReaderBlock);
      if (read > 0) digest.Update(block.data(), read);
      // A short read ends the loop, as does 0 or a negative result. Whether it was the real end
      // shows only when the count is compared with the size below.
      if (read < kReaderBlock) break;
    }
    const int64_t total = digest.GetCount();
    OVString digestText = digest.GetText(kMD5Base64);
    if (total == size) text = digestText;
  }
  // Also runs when the seek to 0 failed or the sizes differed.
  reader->Seek(position, 0);
  return text;
}

OVString MD5OfFile(const OVString& path) {
  OVOwnedPtr<OVReader> reader(CreateGenericReaderDLL(path.GetText()), false, true);
  if (!reader) return OVString();
  return MD5OfReader(reader.Get());
}
