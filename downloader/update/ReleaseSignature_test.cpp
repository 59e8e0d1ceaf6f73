// Detached signatures of installers, made by openssl at build time
// (update/testdata/sign_installer.py) with the tests' own keys, checked by the downloader.

#include "downloader/update/ReleaseSignature.h"

#include <gtest/gtest.h>

#include <string>

#include "core/OVByteBuffer.h"
#include "downloader/DownloaderTestSupport.h"

namespace {

// Widens each character by itself, which is right only for ASCII such as base64 text.
OVString Text(const std::string& ascii) { return OVString(std::wstring(ascii.begin(), ascii.end()).c_str()); }

// The key text with one byte more after the DER structure.
OVString WithTrailingByte(const OVString& key) {
  OVByteBuffer bytes;
  key.ToBytesBase64(bytes);
  const int length = bytes.GetLength();
  bytes.SetSize(length + 1, true);
  // A DER structure carries its own length, so the key still loads and the added byte stays in the
  // queue, where VerifyFileSignature finds it.
  bytes.GetData()[length] = 0;
  OVString text;
  text.FromBytesBase64(bytes);
  return text;
}

TEST(ReleaseSignature, OnlyTheReleaseKeysSignatureOfTheseBytesVerifies) {
  const std::wstring bin = ovmodtest::BinFolder();
  const std::wstring installer = bin + L"OVTestInstaller.exe";
  const OVString key = Text(ovdltest::BinText(L"OVTestReleaseKey.txt"));
  const OVString signature = Text(ovdltest::BinText(L"OVTestInstaller.exe.sig"));
  // With an empty key or signature the refusing rows below would pass for the wrong reason.
  ASSERT_FALSE(key.IsEmpty());
  ASSERT_FALSE(signature.IsEmpty());
  OVByteBuffer signatureBytes;
  signature.ToBytesBase64(signatureBytes);
  OVString wrapped;  // base64 with a line feed after every 64 characters
  wrapped.FromBytesBase64(signatureBytes);
  // 100 characters decode to at most 75 bytes, well short of the 256 that a 2048-bit key calls
  // for.
  const OVString truncated = signature.Left(100);

  // The first two rows show that line breaks in the base64 text do not matter. In the 1024-bit row
  // signature and key belong together, so only the minimum key size can refuse it. The row that
  // passes the signature as the key gets through base64 decoding and fails when the key is loaded.
  const struct {
    const char* name;
    std::wstring file;
    OVString signature;
    OVString key;
    bool verifies;
  } cases[] = {
      {"the release key's signature of the file", installer, signature, key, true},
      {"the same in lines of 64 characters", installer, wrapped, key, true},
      {"checked with another key", installer, signature, Text(ovdltest::BinText(L"OVTestReleaseKeyOther.txt")),
       false},
      {"a signature of other bytes", bin + L"OVTestInstallerSigned.exe", signature, key, false},
      {"a valid signature by a 1024-bit key", installer, Text(ovdltest::BinText(L"OVTestInstaller.exe.weak.sig")),
       Text(ovdltest::BinText(L"OVTestReleaseKeyWeak.txt")), false},
      {"no signature", installer, OVString(), key, false},
      {"no key", installer, signature, OVString(), false},
      {"a truncated signature", installer, truncated, key, false},
      {"a signature that is no base64", installer, L"not a signature at all!", key, false},
      {"a key with a byte after it", installer, signature, WithTrailingByte(key), false},
      {"a key that is no key", installer, signature, signature, false},
      {"a missing file", bin + L"no such installer.exe", signature, key, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The key is handed in with each case, so no product data has to be set up.
    EXPECT_EQ(VerifyFileSignature(c.file.c_str(), c.signature, c.key), c.verifies);
  }
}

}  // namespace
