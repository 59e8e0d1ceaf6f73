/*
 * Checks the digest code against published and precomputed MD5 values, then looks inside the
 * context for what a digest alone would not show. Most digest checks go through one helper that
 * can cut the input into pieces, so the same expected text covers both whole and split updates.
 * The remaining tests drive the context directly for the carry of the bit count, the wipe at the
 * end and blocks at odd addresses.
 */
#include "core/OVMD5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testing/OVTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the high half of each byte first and in lower case; the expected strings must have the
// same form, as they are compared as text.
std::string DigestHex(const unsigned char digest[16]) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  for (int i = 0; i < 16; ++i) {
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 15]);
  }
  return text;
}

// Hashes the input handed over in pieces of pieceSize bytes (0: all at once).
std::string HashInPieces(const uint8_t* data, size_t length, size_t pieceSize) {
  MD5Context context;
  std::memset(&context, 0, sizeof(context));
  MD5Init(&context);
  // A step of 0 would never advance the loop, so it becomes the whole length. For empty input the
  // loop does not run at all, and the digest comes from the padding alone.
  if (pieceSize == 0) pieceSize = length > 0 ? length : 1;
  for (size_t done = 0; done < length; done += pieceSize) {
    // The last piece may be shorter: 130 bytes in pieces of 64 are handed over as 64, 64 and 2.
    const size_t piece = std::min(pieceSize, length - done);
    MD5Update(&context, data + done, static_cast<unsigned>(piece));
  }
  unsigned char digest[16];
  MD5Final(digest, &context);
  return DigestHex(digest);
}

std::string HashText(const char* text) {
  return HashInPieces(reinterpret_cast<const uint8_t*>(text), std::strlen(text), 0);
}

TEST(OVMD5, Rfc1321TestSuite) {
  struct Case {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  // The 62-byte input leaves no room for the count in its first block, and the 80-byte one fills a
  // block and starts a second.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(HashText(c.input), c.digest);
  }
}

TEST(OVMD5, MatchesHashlibOnRandomBuffersInAnyPieces) {
  const Bytes data = ovtest::ReadFileBytes(ovtest::FixturePath(L"digests_data.bin"));
  const Bytes index = ovtest::ReadFileBytes(ovtest::FixturePath(L"digests.txt"));
  std::istringstream lines(std::string(index.begin(), index.end()));
  size_t offset = 0;
  size_t length = 0;
  std::string crc64, md5, sha1;
  int count = 0;
  // Each record is offset, length and three digests; crc64 and sha1 are read only to step over
  // them. A missing or malformed field ends the loop silently, which is why the number of records
  // is checked afterwards.
  while (lines >> offset >> length >> crc64 >> md5 >> sha1) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    // Stops the test here, because hashing a range beyond the data would read out of bounds.
    ASSERT_LE(offset + length, data.size());
    // DigestHex writes lower case. The inner cast is needed because tolower is undefined for
    // negative char values.
    for (char& c : md5) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Whole, then in pieces that cross the 64-byte block boundary in every way.
    for (size_t piece : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}}) {
      if (piece == 1 && length > 5000) continue;  // byte by byte only on small inputs
      SCOPED_TRACE(testing::Message() << "pieces of " << piece);
      EXPECT_EQ(HashInPieces(data.data() + offset, length, piece), md5);
    }
    ++count;
  }
  EXPECT_GT(count, 200);
}

TEST(OVMD5, PaddingLengthsAroundTheCountField) {
  // 55 bytes pad with one byte, 56 with 64, 64 with 56.
  struct Case {
    size_t length;
    const char* digest;  // hashlib.md5(b"a" * length)
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},
      {56, "3b0c8ac703f828b04c6c197006d17218"},
      {64, "014842d480b571495a4a0363793f7367"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string input(c.length, 'a');
    EXPECT_EQ(HashInPieces(reinterpret_cast<const uint8_t*>(input.data()), input.size(), 0), c.digest);
  }
}

TEST(OVMD5, FinalClearsTheContextAndCountCarriesIntoHighWord) {
  MD5Context context;
  // Fills the record with a non-zero pattern, so the checks below see values that MD5Init itself
  // has set.
  std::memset(&context, 0xAB, sizeof(context));
  MD5Init(&context);
  EXPECT_EQ(context.count[0], 0u);
  EXPECT_EQ(context.state[0], 0x67452301u);
  // 0x20000000 bytes are 2^32 bits: the low word wraps to 0 and the high word gets 1.
  // Fake the count instead of hashing half a gigabyte.
  context.count[0] = 0xFFFFFFF8u;
  // The faked count also says that 63 bytes are waiting, so this byte fills the block and runs a
  // transform. Adding 8 bits to 0xFFFFFFF8 wraps to 0 and carries 1.
  MD5Update(&context, "x", 1);
  EXPECT_EQ(context.count[0], 0u);
  EXPECT_EQ(context.count[1], 1u);
  unsigned char digest[16];
  MD5Final(digest, &context);
  const MD5Context zero = {};
  EXPECT_EQ(std::memcmp(&context, &zero, sizeof(context)), 0);
}

TEST(OVMD5, TransformAcceptsUnalignedBlocks) {
  // The array starts on a multiple of 8, so storage + 1 is an odd address; 129 bytes leave two
  // whole blocks after it.
  alignas(8) uint8_t storage[129] = {};
  for (int i = 0; i < 129; ++i) storage[i] = static_cast<uint8_t>(i * 7);
  MD5Context aligned = {};
  MD5Context unaligned = {};
  MD5Init(&aligned);
  MD5Init(&unaligned);
  uint8_t copy[128];
  std::memcpy(copy, storage + 1, 128);
  MD5Transform(&aligned, copy, 2);
  MD5Transform(&unaligned, storage + 1, 2);
  // Both runs start from the same words and hash the same bytes, so the states must agree;
  // MD5Transform changes nothing else.
  EXPECT_EQ(std::memcmp(aligned.state, unaligned.state, sizeof(aligned.state)), 0);
}

}  // namespace
