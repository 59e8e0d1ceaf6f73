// OVString's enciphered-text members over the byte buffer's Twofish.

#include <gtest/gtest.h>

#include <string>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"

namespace {

// Serves both as the provider given to DefaultKeyScope and as a plain key text, so the last test
// can feed the same characters through both routes.
OVString PaperKey() {
  return OVString(L"BCA724A54533C6987E14AA827952F921");
}

// The provider is process-wide state. The destructor clears it even when a failed ASSERT leaves
// the test early, so later tests start without a default key; it does not bring back an earlier
// provider.
struct DefaultKeyScope {
  explicit DefaultKeyScope(OVCipherKeyProvider provider) { ovcore::SetDefaultCipherKeyProvider(provider); }
  ~DefaultKeyScope() { ovcore::SetDefaultCipherKeyProvider(nullptr); }
};

TEST(OVStringCipher, EncryptDecrypt_RoundTripsTextsOfEveryLength) {
  const wchar_t* texts[] = {
      L"", L"a", L"Password with blanks", L"\x00E9t\x00E9 \x4E2D\x6587", L"fifteen chars!!", L"sixteen chars!!!"};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    OVString secret(text);
    ASSERT_TRUE(secret.Encrypt(L"Q7 key"));
    EXPECT_NE(secret, text);
    // Base64 of whole 32-byte units: the text's units, its terminator, zero padding.
    const int units = ((static_cast<int>(wcslen(text)) + 1) * 2 + 31) / 32;
    const int base64 = 4 * ((units * 32 + 2) / 3);
    // "a" fills one unit: 32 bytes give 44 characters and no line feed. "sixteen chars!!!" needs
    // 34 bytes, so two units: 64 bytes give 88 characters plus one line feed, 89.
    EXPECT_EQ(secret.GetLength(), base64 + (base64 - 1) / 64);  // a line feed per 64
    ASSERT_TRUE(secret.Decrypt(L"q7 KEY", 3));                  // the key ignores letter case
    EXPECT_EQ(secret, text);
  }
}

TEST(OVStringCipher, Decrypt_WrongKeyDoesNotGiveTheText) {
  OVString secret(L"the clear text");
  ASSERT_TRUE(secret.Encrypt(L"right"));
  // Success is expected under the wrong key too, so the result does not tell whether the key
  // matched.
  ASSERT_TRUE(secret.Decrypt(L"wrong", 3));
  EXPECT_NE(secret, L"the clear text");
}

TEST(OVStringCipher, Decrypt_FailsAndEmptiesWithoutAWholeUnit) {
  for (const wchar_t* text : {L"", L"QUJD", L"not base64 at all"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    OVString value(text);
    EXPECT_FALSE(value.Decrypt(L"key"));
    EXPECT_TRUE(value.IsEmpty());
  }
  // Starts with text so that the emptiness checked below can only come from the failed call.
  OVString fromBytes(L"stale");
  const uint8_t shortBytes[31] = {};
  EXPECT_FALSE(fromBytes.DecryptBytes(shortBytes, 31, L"key"));
  EXPECT_TRUE(fromBytes.IsEmpty());
  EXPECT_FALSE(fromBytes.DecryptBytes(nullptr, 32, L"key"));
}

TEST(OVStringCipher, EncryptToBytes_MatchesTheBase64FormAndDeciphersFromBytes) {
  const OVString text(L"sixteen units...");  // 17 units with the terminator: 34 bytes
  int length = -1;
  uint8_t* raw = text.EncryptToBytes(&length, L"key");
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(length, 64);
  OVString base64(text);
  ASSERT_TRUE(base64.Encrypt(L"key"));
  OVString expected;
  expected.FromBytesBase64(raw, length);
  EXPECT_EQ(base64, expected);

  OVString back;
  ASSERT_TRUE(back.DecryptBytes(raw, length, L"key", 3));
  EXPECT_EQ(back, text);
  OVByteBuffer buffer;
  buffer.SetData(raw, length);
  ASSERT_TRUE(back.DecryptBuffer(buffer, L"key"));  // detection finds UTF-16
  EXPECT_EQ(back, text);
  EXPECT_EQ(buffer.GetLength(), 64);  // the caller's bytes stay enciphered
  // The array returned by EncryptToBytes belongs to the caller and is released with delete[].
  delete[] raw;
  EXPECT_EQ(text.EncryptToBytes(nullptr, L"key"), nullptr);
}

TEST(OVStringCipher, EmptyKeyText_UsesTheDefaultKeyOnlyWhenOneIsSet) {
  OVString value(L"text");
  // Has to run before the scope below installs a provider; with no default key, an empty key text
  // fails and empties the value.
  EXPECT_FALSE(value.Encrypt(L""));
  EXPECT_TRUE(value.IsEmpty());

  DefaultKeyScope scope(PaperKey);
  OVString secret(L"text");
  ASSERT_TRUE(secret.Encrypt(L""));
  OVString withKeyText(L"text");
  ASSERT_TRUE(withKeyText.Encrypt(PaperKey()));
  EXPECT_NE(secret, withKeyText);  // the default key is the key bytes, not a key text
  ASSERT_TRUE(secret.Decrypt(L"", 3));
  EXPECT_EQ(secret, L"text");
}

}  // namespace
