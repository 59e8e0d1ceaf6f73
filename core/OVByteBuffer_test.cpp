/*
 * Exercises the byte buffer, the sink that lets outside code fill it, the random generator and the
 * cipher key derivation, comparing results with fixed numbers, fixture digests and small reference
 * versions written here. Tests build a buffer, call one operation and compare its contents, often
 * checking length, capacity or block pointer as well, since an emptied buffer and a freed one hold
 * the same bytes. Cipher tests with an empty key text depend on the process-wide default key
 * provider, so ProviderScope must be alive around the calls. The expected ciphertexts come from
 * Crypto++ called directly and from known answers, so an error in the buffer's own padding or key
 * derivation cannot hide in both sides of a comparison.
 */
#include "core/OVByteBuffer.h"
#include "core/OVByteSink.h"

#include <gtest/gtest.h>
#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

// Member functions are called with the this pointer in ECX on 32-bit x86 only.
#if defined(__i386__)
#define OV_THISCALL __thiscall
#else
#define OV_THISCALL
#endif

using Bytes = std::vector<uint8_t>;
using ovtest::Contents;
using ovtest::MakeBuffer;

// Takes two digits at a time, so "6B45" gives 0x6B, 0x45, and a lone last digit is dropped. The
// test of hex[i] comes first so that hex[i + 1] is not read past the terminator.
Bytes HexBytes(const char* hex) {
  Bytes bytes;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  }
  return bytes;
}

// The high half of each byte comes first and letters are upper case. The results are compared as
// text, so expected strings and fixture digests must use the same form.
std::string ToHexText(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return text;
}

// One random buffer with its digests, written by Python (crcmod, hashlib).
struct DigestCase {
  // Offset and length select a slice of the shared data file, so the cases may overlap in it.
  size_t offset;
  size_t length;
  // Compared as text: 16 upper-case hex digits with leading zeros.
  std::string crc64;
  std::string md5;
  std::string sha1;
};

// Fills *data with the bytes and returns the slices to check. The columns are read in file order,
// so a new column must be added to the fixture and to the read loop together.
std::vector<DigestCase> ReadDigestCases(Bytes* data) {
  *data = ovtest::ReadFileBytes(ovtest::FixturePath(L"digests_data.bin"));
  const Bytes index = ovtest::ReadFileBytes(ovtest::FixturePath(L"digests.txt"));
  std::istringstream lines(std::string(index.begin(), index.end()));
  std::vector<DigestCase> cases;
  DigestCase c;
  while (lines >> c.offset >> c.length >> c.crc64 >> c.md5 >> c.sha1) cases.push_back(c);
  // Reading stops silently at the first line that does not parse, and a loop over no cases would
  // pass, so the count is checked here. EXPECT is used because ASSERT needs a function returning
  // void.
  EXPECT_GT(cases.size(), 200u);
  return cases;
}

// The key derivation written out from its definition, as the independent reference:
// hash = hash * 33 + lower-case character, seeded as is, bits 16-23 after each step.
Bytes ReferenceKey(const std::wstring& lowerCaseText) {
  // The caller passes text that is already lower case, as no folding happens here. Both
  // calculations wrap at 32 bits. For "a" the hash is 97, the first state is 97 * 214013 + 2531011
  // = 23290272, and shifting it right by 16 gives 355, of which the cast keeps 99 (0x63) as the
  // first key byte.
  uint32_t hash = 0;
  for (wchar_t c : lowerCaseText) hash = hash * 33u + static_cast<uint16_t>(c);
  uint32_t state = hash;
  Bytes key;
  for (int i = 0; i < 16; ++i) {
    state = state * 214013u + 2531011u;
    key.push_back(static_cast<uint8_t>(state >> 16));
  }
  return key;
}

// Adds no padding, so plain must be a multiple of 16 bytes long; tests that compare with Encrypt
// pad their plaintext themselves.
Bytes TwofishEcb(const Bytes& key, const Bytes& plain) {
  CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption cipher(key.data(), key.size());
  Bytes out(plain.size());
  cipher.ProcessData(out.data(), plain.data(), plain.size());
  return out;
}

// A default key has to be 32 hex digits, which decode to the 16 key bytes.
OVString ProviderZeroKey() { return OVString(L"00000000000000000000000000000000"); }
OVString ProviderPaperKey() { return OVString(L"BCA724A54533C6987E14AA827952F921"); }
// Nine characters instead of 32: DeriveCipherKey refuses it by length before decoding anything.
OVString ProviderBadKey() { return OVString(L"not a key"); }

// Restores "no provider" when a test ends.
struct ProviderScope {
  // The provider is global state, so a scope must outlive the Encrypt and Decrypt calls that
  // depend on it.
  explicit ProviderScope(OVCipherKeyProvider provider) { ovcore::SetDefaultCipherKeyProvider(provider); }
  // Sets no provider instead of the previous one, so scopes must not be nested: the end of the
  // inner one would leave the outer without its provider.
  ~ProviderScope() { ovcore::SetDefaultCipherKeyProvider(nullptr); }
};

// ---- Construction and growth ----

TEST(OVByteBuffer, Constructor_NonPositiveSizeHoldsNoBlock) {
  for (int n : {0, -5}) {
    SCOPED_TRACE(n);
    OVByteBuffer buffer(n);
    EXPECT_EQ(buffer.GetLength(), 0);
    EXPECT_EQ(buffer.GetCapacity(), 0);
    EXPECT_EQ(buffer.GetData(), nullptr);
  }
  // A positive size gives zeroed bytes; the cipher tests use this to get a zero plaintext.
  OVByteBuffer zeros(5);
  EXPECT_EQ(Contents(zeros), Bytes(5, 0));
}

TEST(OVByteBuffer, CopyConstructor_CopiesBytesIntoOwnBlock) {
  OVByteBuffer source = MakeBuffer({1, 2, 3});
  // Reserves room without committing it, so capacity exceeds the length. The copy's capacity of 3
  // then shows that it is sized by length.
  source.AppendSpace(100, false, 0, false);
  OVByteBuffer copy(source);
  EXPECT_EQ(Contents(copy), Bytes({1, 2, 3}));
  EXPECT_EQ(copy.GetCapacity(), 3);
  EXPECT_NE(copy.GetData(), source.GetData());
  OVByteBuffer assigned;
  assigned = source;
  EXPECT_EQ(Contents(assigned), Bytes({1, 2, 3}));
  EXPECT_NE(assigned.GetData(), source.GetData());
}

TEST(OVByteBuffer, AppendSpace_GrowsByExtraAndKeepsBytes) {
  OVByteBuffer buffer;
  buffer.Append("ab", 2, 16384);
  // The growth argument is not added on top of the two bytes: the capacity is 16384, not 16386.
  EXPECT_EQ(buffer.GetCapacity(), 16384);
  uint8_t* space = buffer.AppendSpace(3, true, 0, true);
  // The returned pointer addresses the first new byte, here behind the two existing ones. It
  // points into the block, so a later growth can invalidate it.
  EXPECT_EQ(space, buffer.GetData() + 2);
  EXPECT_EQ(Contents(buffer), Bytes({'a', 'b', 0, 0, 0}));
  // A negative count is ignored even with commit set; it does not shorten the buffer.
  buffer.AppendSpace(-4, true, 0, true);
  EXPECT_EQ(buffer.GetLength(), 5);
  // Without commit the length stays.
  buffer.AppendSpace(20000, false, 0, false);
  EXPECT_EQ(buffer.GetLength(), 5);
  EXPECT_GE(buffer.GetCapacity(), 20005);
}

TEST(OVByteBuffer, Append_OwnBytesSurviveTheGrowth) {
  OVByteBuffer buffer = MakeBuffer({1, 2, 3, 4});
  // The source lies inside the block that growth may replace, so Append has to copy these bytes
  // before the old block is released.
  buffer.Append(buffer.GetData() + 1, 3);
  EXPECT_EQ(Contents(buffer), Bytes({1, 2, 3, 4, 2, 3, 4}));
}

TEST(OVByteBuffer, SetSize_GrowsZeroedAndNeverShrinksTheBlock) {
  OVByteBuffer buffer = MakeBuffer({9, 9});
  EXPECT_TRUE(buffer.SetSize(4, true));
  EXPECT_EQ(Contents(buffer), Bytes({9, 9, 0, 0}));
  const int capacity = buffer.GetCapacity();
  buffer.SetSize(1, false);
  EXPECT_EQ(Contents(buffer), Bytes({9}));
  EXPECT_EQ(buffer.GetCapacity(), capacity);
  // A negative size counts as 0.
  buffer.SetSize(-1, false);
  EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(OVByteBuffer, PadToMultiple_Cases) {
  struct Case {
    int length;
    int multiple;
    int expected;
  } cases[] = {{17, 16, 32}, {16, 16, 16}, {0, 16, 0}, {5, 0, 5}, {1, 3, 3}};
  // 17 rounds up to 32, while 16 is already a multiple and gets no extra unit. A multiple of 0
  // must leave the length alone instead of dividing by it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    OVByteBuffer buffer(c.length);
    buffer.PadToMultiple(c.multiple, 0xEE);
    EXPECT_EQ(buffer.GetLength(), c.expected);
    // The fill value can only be seen where bytes were added.
    if (c.expected > c.length) {
      EXPECT_EQ(buffer.GetData()[c.expected - 1], 0xEE);
    }
  }
}

TEST(OVByteBuffer, Compact_ShrinksToLengthOrFrees) {
  OVByteBuffer buffer = MakeBuffer({1, 2});
  buffer.AppendSpace(10, false, 0, false);
  buffer.Compact(20);  // slack 10 is below the minimum
  EXPECT_EQ(buffer.GetCapacity(), 12);
  // With a minimum of 0 the slack of 10 is given up, and capacity drops from 12 to the length of
  // 2.
  buffer.Compact(0);
  EXPECT_EQ(buffer.GetCapacity(), 2);
  EXPECT_EQ(Contents(buffer), Bytes({1, 2}));
  buffer.SetSize(0, false);
  // Length 0 in a block of 2 leaves a slack of 2, above the minimum of 1. With no bytes to keep,
  // the block itself goes.
  buffer.Compact(1);
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(buffer.GetCapacity(), 0);
}

TEST(OVByteBuffer, RemoveStartEndAndReverse) {
  OVByteBuffer buffer = MakeBuffer({1, 2, 3, 4, 5});
  // The result tells whether anything was removed, so 0 gives false. Asking for more than is held
  // empties the buffer and still gives true.
  EXPECT_FALSE(buffer.RemoveStart(0));
  EXPECT_TRUE(buffer.RemoveStart(2));
  EXPECT_EQ(Contents(buffer), Bytes({3, 4, 5}));
  EXPECT_FALSE(buffer.RemoveEnd(0));
  EXPECT_TRUE(buffer.RemoveEnd(1));
  EXPECT_EQ(Contents(buffer), Bytes({3, 4}));
  buffer.Reverse();
  EXPECT_EQ(Contents(buffer), Bytes({4, 3}));
  EXPECT_TRUE(buffer.RemoveEnd(10));
  EXPECT_EQ(buffer.GetLength(), 0);
  OVByteBuffer other = MakeBuffer({1, 2});
  EXPECT_TRUE(other.RemoveStart(7));
  EXPECT_EQ(other.GetLength(), 0);
}

TEST(OVByteBuffer, AppendAnsiText_WithAndWithoutTerminator) {
  OVByteBuffer buffer;
  // The terminator is written on request only, so text can be joined from pieces and closed by the
  // last one.
  buffer.AppendAnsiText(OVString(L"Hi"), false);
  buffer.AppendAnsiText(OVString(L"!"), true);
  EXPECT_EQ(Contents(buffer), Bytes({'H', 'i', '!', 0}));
}

// ---- Copying in and out ----

TEST(OVByteBuffer, SetData_FailureFreesTheBlock) {
  OVByteBuffer buffer = MakeBuffer({1, 2, 3});
  // A failed SetData does not keep the old contents; callers that need them must hold a copy.
  EXPECT_FALSE(buffer.SetData(nullptr, 3));
  EXPECT_EQ(buffer.GetData(), nullptr);
  buffer = MakeBuffer({1, 2, 3});
  EXPECT_FALSE(buffer.SetData("x", 0));
  EXPECT_EQ(buffer.GetLength(), 0);
  // A part of its own block.
  buffer = MakeBuffer({1, 2, 3, 4});
  EXPECT_TRUE(buffer.SetData(buffer.GetData() + 1, 2));
  EXPECT_EQ(Contents(buffer), Bytes({2, 3}));
}

TEST(OVByteBuffer, AssignPart_Cases) {
  Bytes twelve;
  for (uint8_t i = 0; i < 12; ++i) twelve.push_back(i);
  const OVByteBuffer source = MakeBuffer(twelve);
  struct Case {
    int count;
    int offset;
    bool result;
    Bytes expected;
  } cases[] = {
      {10, 5, false, {}},                      // reaches beyond: empty, not shorter
      {-1, 5, true, {5, 6, 7, 8, 9, 10, 11}},  // to the end
      {2, -3, true, {0, 1}},                   // negative offset counts as 0
      {0, 0, false, {}},
      {-1, 12, false, {}},
      {12, 0, true, twelve},
  };
  // A count of -1 means up to the end: from offset 5 of 12 that is 7 bytes. 10 from offset 5 would
  // end at 15, so the call fails and does not deliver the 7 that exist.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " at " << c.offset);
    // Starts with one byte, so a failure that left the target untouched would be noticed.
    OVByteBuffer target = MakeBuffer({42});
    EXPECT_EQ(target.AssignPart(source, c.count, c.offset), c.result);
    EXPECT_EQ(Contents(target), c.expected);
    if (!c.result) {
      EXPECT_EQ(target.GetData(), nullptr);
    }
  }
}

TEST(OVByteBuffer, FromWideText_KeepsTheTerminator) {
  OVByteBuffer buffer;
  EXPECT_TRUE(buffer.FromWideText(L"A\x20AC"));
  // Each character takes two bytes, low byte first, so 0x20AC is stored as AC 20. The last two
  // zeros are the terminator, which counts in the length.
  EXPECT_EQ(Contents(buffer), Bytes({0x41, 0, 0xAC, 0x20, 0, 0}));
  // Null is read as empty text, which leaves the terminator alone: two bytes, not an empty buffer.
  EXPECT_TRUE(buffer.FromWideText(nullptr));
  EXPECT_EQ(Contents(buffer), Bytes({0, 0}));
}

TEST(OVByteBuffer, CopyOutCopyToAndDetachCopy) {
  const OVByteBuffer buffer = MakeBuffer({1, 2, 3, 4});
  uint8_t out[4] = {};
  EXPECT_TRUE(buffer.CopyOut(1, 3, out));
  EXPECT_EQ(Bytes(out, out + 3), Bytes({2, 3, 4}));
  // 2 + 3 = 5 goes past the 4 bytes held, so the range is refused whole.
  EXPECT_FALSE(buffer.CopyOut(2, 3, out));
  EXPECT_FALSE(buffer.CopyOut(-1, 1, out));
  EXPECT_FALSE(buffer.CopyOut(0, -1, out));
  // Cleared so that the last two zeros prove that CopyTo wrote no more than the two bytes asked
  // for.
  std::memset(out, 0, sizeof(out));
  EXPECT_TRUE(buffer.CopyTo(out, 2));
  EXPECT_EQ(Bytes(out, out + 4), Bytes({1, 2, 0, 0}));
  EXPECT_FALSE(buffer.CopyTo(out, -1));
  int length = 0;
  // The caller owns the copy and releases it with delete[].
  uint8_t* copy = buffer.DetachCopy(&length);
  ASSERT_EQ(length, 4);
  EXPECT_EQ(Bytes(copy, copy + 4), Contents(buffer));
  delete[] copy;
}

TEST(OVByteBuffer, GetInt32At_Cases) {
  const OVByteBuffer buffer = MakeBuffer({0x01, 0x02, 0x03, 0x04, 0x05});
  EXPECT_EQ(buffer.GetInt32At(0, -1, false), 0x04030201);
  EXPECT_EQ(buffer.GetInt32At(0, -1, true), 0x01020304);
  EXPECT_EQ(buffer.GetInt32At(1, -1, false), 0x05040302);
  // Four bytes from offset 2 would end at 6, past the 5 held, so the second argument comes back. A
  // stored value may equal that fallback, so callers must pick one that cannot occur in their
  // data.
  EXPECT_EQ(buffer.GetInt32At(2, -1, false), -1);
  EXPECT_EQ(buffer.GetInt32At(-1, 7, false), 7);
  EXPECT_EQ(MakeBuffer({1, 2, 3}).GetInt32At(0, -1, false), -1);
}

// ---- Search and bits ----

TEST(OVByteBuffer, FindBytes_Cases) {
  const OVByteBuffer buffer = MakeBuffer({0, 7, 8, 7, 8, 7, 8});
  const uint8_t pattern[] = {7, 8};
  struct Case {
    const uint8_t* pattern;
    int count;
    int start;
    int step;
    int expected;
  } cases[] = {
      {pattern, 2, 0, 1, 1},  {pattern, 2, 2, 1, 3},  {pattern, 2, 0, 2, -1},  // odd offsets only
      {pattern, 2, -4, 1, 1}, {pattern, 2, 6, 1, -1}, {nullptr, 2, 0, 1, -1},
      {pattern, 0, 0, 1, -1}, {pattern, 2, 0, 0, -1}, {pattern, 2, 1, 2, 1},
  };
  // The pattern sits at 1, 3 and 5. Step 2 from 0 looks at 0, 2 and 4 and misses it, while from 1
  // it hits at once. At 6 only one byte remains, so two cannot match. A step of 0 must be refused,
  // as the search would never advance.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.start << " step " << c.step);
    EXPECT_EQ(buffer.FindBytes(c.pattern, c.count, c.start, c.step), c.expected);
  }
}

TEST(OVByteBuffer, FindTextAndFindByte) {
  OVByteBuffer buffer;
  buffer.Append("xxHeLLo hello", 13);
  // The third argument asks for an exact-case match, which skips "HeLLo" at 2 and finds the text
  // at 8.
  EXPECT_EQ(buffer.FindText("hello", 0, true), 8);
  EXPECT_EQ(buffer.FindText("hello", 0, false), 2);
  EXPECT_EQ(buffer.FindText("hello", 3, false), 8);
  EXPECT_EQ(buffer.FindText("hello", -2, false), 2);
  EXPECT_EQ(buffer.FindText("absent", 0, false), -1);
  // An empty search text is not found, instead of matching at the start.
  EXPECT_EQ(buffer.FindText("", 0, false), -1);
  EXPECT_EQ(buffer.FindByte('L', 0), 4);
  EXPECT_EQ(buffer.FindByte('L', 5), 5);
  EXPECT_EQ(buffer.FindByte('l', 11), 11);
  // A negative start counts as 0. Bytes are matched exactly, so 'l' passes over the 'L' at 4 and
  // 5.
  EXPECT_EQ(buffer.FindByte('l', -1), 10);
  EXPECT_EQ(buffer.FindByte('z', 0), -1);
  EXPECT_EQ(buffer.FindByte('x', 99), -1);
}

TEST(OVByteBuffer, GetBits_Cases) {
  const OVByteBuffer buffer = MakeBuffer({0xAB, 0xCD});
  struct Case {
    int offset;
    int count;
    uint32_t expected;
  } cases[] = {{4, 8, 0xBC}, {12, 8, 0}, {0, 16, 0xABCD}, {0, 1, 1}, {1, 1, 0},
               {12, 4, 0xD}, {-1, 4, 0}, {0, 0, 0}, {0, 33, 0}};
  // Bits are numbered from the highest bit of the first byte, so 8 bits from offset 4 of AB CD are
  // BC. 12 + 8 = 20 exceeds the 16 bits held and gives 0, as does a count above 32. Since 0 is
  // also a valid value, callers must check the range themselves.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << "," << c.count);
    EXPECT_EQ(buffer.GetBits(c.offset, c.count), c.expected);
  }
  const OVByteBuffer five = MakeBuffer({0x12, 0x34, 0x56, 0x78, 0x9A});
  // 32 bits from offset 4 touch five bytes, more than a 32-bit intermediate value can hold.
  EXPECT_EQ(five.GetBits(4, 32), 0x23456789u);
}

// ---- Text forms ----

TEST(OVByteBuffer, Base64AndHex_RoundTrip) {
  Bytes bytes;
  for (int i = 0; i < 49; ++i) bytes.push_back(static_cast<uint8_t>(i * 37));
  const OVByteBuffer buffer = MakeBuffer(bytes);
  const OVString base64 = buffer.ToBase64();
  // 48 of the 49 bytes fill the first 64 characters, and the last byte takes a padded group of 4.
  EXPECT_EQ(base64.GetLength(), 64 + 1 + 4);  // a line feed after 64 characters
  EXPECT_EQ(base64[64], L'\n');
  OVByteBuffer decoded;
  decoded.FromBase64(base64);
  EXPECT_EQ(Contents(decoded), bytes);

  EXPECT_EQ(MakeBuffer({0x00, 0xAB, 0x7F}).ToHex(), L"00AB7F");
  OVByteBuffer hex;
  EXPECT_TRUE(hex.FromHex(OVString(L"0aBc")));
  EXPECT_EQ(Contents(hex), Bytes({0x0A, 0xBC}));
  EXPECT_TRUE(hex.FromHex(OVString(L"abc")));  // odd length: a leading zero digit
  EXPECT_EQ(Contents(hex), Bytes({0x0A, 0xBC}));
  // The result is true even though reading stopped early, so callers cannot learn from it that the
  // text was malformed.
  EXPECT_TRUE(hex.FromHex(OVString(L"12zz34")));  // stops at the first bad pair
  EXPECT_EQ(Contents(hex), Bytes({0x12}));
}

TEST(OVByteBuffer, ToText_HonoursMarksFromStart) {
  struct Case {
    Bytes bytes;
    int start;
    const wchar_t* expected;
  } cases[] = {
      {{0xFF, 0xFE, 0x41, 0x00}, 0, L"A"},
      {{0xEF, 0xBB, 0xBF, 0x41}, 0, L"A"},
      {{0x41, 0x00, 0x42, 0x00}, 0, L"AB"},
      {{0x78, 0x78, 0x43, 0x44}, 2, L"CD"},
      {{0x78, 0x78, 0x43, 0x44}, -3, L"xxCD"},
      {{0x78}, 1, L""},
      {{}, 0, L""},
  };
  // Marks are not part of the text. The bytes 41 00 42 00 have none and are still read as two-byte
  // characters. A negative start counts as 0, and a start at the end gives empty text.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start);
    EXPECT_EQ(MakeBuffer(c.bytes).ToText(c.start), c.expected);
  }
}

TEST(OVByteBuffer, ToTextRange_Cases) {
  const OVByteBuffer buffer = MakeBuffer({'a', 'b', 0, 'c', 0xE9, 'd'});
  struct Case {
    int start;
    int count;
    bool byteWise;
    // One expected text is written as two adjacent literals because a hex escape takes every hex
    // digit after it, and the 'd' would join it.
    const wchar_t* expected;
  } cases[] = {
      {0, -1, true, L"ab"},   {1, 1, true, L"b"},      {3, 2, true, L"c\x00E9"},
      {3, -1, true, L""},     {4, 3, true, L""},       {-1, 2, true, L""},
      {3, 3, true, L"c\x00E9" L"d"}, {0, 0, true, L""},
  };
  // A count of -1 reads up to a zero byte: from 0 that gives "ab", but from 3 no zero follows and
  // the result is empty. 3 from offset 4 would end at 7, past the 6 bytes held, and gives nothing
  // instead of a shorter text. Read byte by byte, E9 becomes the character 0x00E9.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << "," << c.count);
    EXPECT_EQ(buffer.ToTextRange(c.start, c.count, c.byteWise), c.expected);
  }
  // Through the ANSI code page plain ASCII reads the same.
  EXPECT_EQ(buffer.ToTextRange(0, 2, false), L"ab");
}

// ---- System objects ----

TEST(OVByteBuffer, FromHGlobal_CopiesTheLockedMemory) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 3);
  ASSERT_NE(memory, nullptr);
  std::memcpy(GlobalLock(memory), "xyz", 3);
  GlobalUnlock(memory);
  OVByteBuffer buffer = MakeBuffer({1});
  EXPECT_TRUE(buffer.FromHGlobal(memory));
  EXPECT_EQ(Contents(buffer), Bytes({'x', 'y', 'z'}));
  // The handle stays the test's to free; FromHGlobal takes a copy only.
  GlobalFree(memory);
  EXPECT_FALSE(buffer.FromHGlobal(nullptr));
  EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(OVByteBuffer, Variant_RoundTripThroughSafeArray) {
  const OVByteBuffer buffer = MakeBuffer({5, 6, 7});
  VARIANT value;
  VariantInit(&value);
  ASSERT_TRUE(buffer.ToVariant(&value));
  EXPECT_EQ(value.vt, VT_ARRAY | VT_UI1);
  LONG lower = -1;
  LONG upper = -1;
  SafeArrayGetLBound(value.parray, 1, &lower);
  SafeArrayGetUBound(value.parray, 1, &upper);
  EXPECT_EQ(lower, 0);
  // Upper bounds are inclusive, so three bytes run from 0 to 2.
  EXPECT_EQ(upper, 2);
  // Longer than the array, so bytes left over from the old contents would show.
  OVByteBuffer back = MakeBuffer({9, 9, 9, 9});
  EXPECT_TRUE(back.FromVariant(value));
  EXPECT_EQ(Contents(back), Bytes({5, 6, 7}));
  VariantClear(&value);

  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 5;
  // A variant that holds no array is refused, and the buffer is emptied all the same.
  EXPECT_FALSE(back.FromVariant(number));
  EXPECT_EQ(back.GetLength(), 0);
}

TEST(OVByteBuffer, Variant_CountsElementSize) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  ASSERT_NE(array, nullptr);
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_I4;
  // The variant owns the array from here on, and VariantClear destroys it; a separate
  // SafeArrayDestroy would free it twice.
  value.parray = array;
  OVByteBuffer buffer;
  EXPECT_TRUE(buffer.FromVariant(value));
  // Two elements of four bytes each: the length counts bytes, not elements.
  EXPECT_EQ(buffer.GetLength(), 8);
  VariantClear(&value);
}

// ---- Sink ----

TEST(OVByteSink, Resize_GrowsExactlyAndKeepsBytes) {
  OVByteBuffer buffer = MakeBuffer({1, 2});
  OVByteSink sink(&buffer);
  sink.Resize(5);
  EXPECT_EQ(sink.GetLength(), 5);
  EXPECT_EQ(buffer.GetCapacity(), 5);
  EXPECT_EQ(sink.GetData(), buffer.GetData());
  // Only the first two bytes are checked, because Resize leaves the three new ones unset.
  EXPECT_EQ(sink.GetData()[0], 1);
  EXPECT_EQ(sink.GetData()[1], 2);
  sink.Resize(1);
  EXPECT_EQ(Contents(buffer), Bytes({1}));
  sink.Resize(-3);
  EXPECT_EQ(buffer.GetLength(), 0);
}

TEST(OVByteSink, SlotsKeepTheirOrder) {
  // Outside modules call the sink through its table: Resize, GetData, GetLength.
  struct Table {
    // These entries mirror the virtual functions in declaration order, each with the object as an
    // explicit first argument.
    void(OV_THISCALL* resize)(OVByteSink*, int);
    uint8_t*(OV_THISCALL* getData)(OVByteSink*);
    int(OV_THISCALL* getLength)(OVByteSink*);
  };
  OVByteBuffer buffer;
  OVByteSink sink(&buffer);
  // The object begins with the pointer to its function table. Calling through positions instead of
  // names makes a reordered or inserted virtual function fail here, although it would still
  // compile.
  const Table* table = *reinterpret_cast<Table* const*>(&sink);
  table->resize(&sink, 3);
  EXPECT_EQ(buffer.GetLength(), 3);
  EXPECT_EQ(table->getLength(&sink), 3);
  EXPECT_EQ(table->getData(&sink), buffer.GetData());
}

// A producer that is ready or not, writes its bytes through the sink, and then
// reports success or failure.
class ScriptedProducer final : public OVByteProducer {
 public:
  ScriptedProducer(bool ready, Bytes bytes, bool succeeds) : ready_(ready), bytes_(bytes), succeeds_(succeeds) {}
  bool IsReady() override { return ready_; }
  bool WriteTo(OVByteSink* sink) override {
    // Counted before anything else, so a test can tell a refused producer from one whose write
    // failed.
    ++writes;
    // Resize has to come before GetData, as growing may move the block.
    sink->Resize(static_cast<int>(bytes_.size()));
    // An empty vector and an empty buffer may both give null, which memcpy must not receive even
    // for zero bytes.
    if (!bytes_.empty()) memcpy(sink->GetData(), bytes_.data(), bytes_.size());
    // A failure is reported after the bytes are already in the buffer, so FillFromProducer has to
    // discard them.
    return succeeds_;
  }
  int writes = 0;

 private:
  bool ready_;
  Bytes bytes_;
  bool succeeds_;
};

TEST(OVByteBuffer, FillFromProducer_KeepsBytesOnlyWhenReadyAndWritten) {
  struct Case {
    const char* name;
    bool ready;
    bool succeeds;
    bool result;
    Bytes expected;
    int writes;
  };
  const Case cases[] = {
      {"written", true, true, true, {7, 8, 9}, 1},
      {"not ready: never asked to write", false, true, false, {}, 0},
      {"write fails after writing", true, false, false, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVByteBuffer buffer = MakeBuffer({1, 2, 3, 4, 5});  // what was there goes in any case
    ScriptedProducer producer(c.ready, {7, 8, 9}, c.succeeds);
    EXPECT_EQ(buffer.FillFromProducer(&producer), c.result);
    EXPECT_EQ(Contents(buffer), c.expected);
    EXPECT_EQ(producer.writes, c.writes);
  }
  OVByteBuffer buffer = MakeBuffer({1});
  EXPECT_FALSE(buffer.FillFromProducer(nullptr));
  EXPECT_EQ(buffer.GetLength(), 0);
}

// ---- Checksums ----

TEST(OVByteBuffer, GetCrc64_CheckValueAndEmpty) {
  OVByteBuffer buffer;
  buffer.Append("123456789", 9);
  EXPECT_EQ(buffer.GetCrc64(), 0x46A5A9388A5BEFFEull);
  EXPECT_EQ(OVByteBuffer().GetCrc64(), 0u);
  // Continuing over pieces gives the CRC of the whole.
  EXPECT_EQ(ovcore::ComputeCrc64("56789", 5, ovcore::ComputeCrc64("1234", 4)), 0x46A5A9388A5BEFFEull);
}

TEST(OVByteBuffer, GetCrc64AndSha1_MatchPythonOnRandomBuffers) {
  Bytes data;
  const std::vector<DigestCase> cases = ReadDigestCases(&data);
  for (const DigestCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length);
    // Stops the test, as a slice beyond the data would make Append read outside the vector.
    ASSERT_LE(c.offset + c.length, data.size());
    OVByteBuffer buffer;
    buffer.Append(data.data() + c.offset, static_cast<int>(c.length));
    // 16 digits and the terminator.
    char crc[17];
    snprintf(crc, sizeof(crc), "%016llX", static_cast<unsigned long long>(buffer.GetCrc64()));
    EXPECT_EQ(crc, c.crc64);
    uint8_t sha1[20];
    buffer.GetSha1(sha1);
    EXPECT_EQ(ToHexText(sha1, 20), c.sha1);
  }
}

TEST(OVByteBuffer, FillRandom_FillsEveryByte) {
  OVByteBuffer buffer(4096);
  EXPECT_TRUE(buffer.FillRandom());
  int histogram[256] = {};
  for (int i = 0; i < buffer.GetLength(); ++i) ++histogram[buffer.GetData()[i]];
  int distinct = 0;
  for (int count : histogram) distinct += count > 0;
  // A buffer left at its initial zeros would give one distinct value. With 4096 draws each value
  // is expected about 16 times, and the limit below 256 leaves room for chance.
  EXPECT_GT(distinct, 200);  // 4096 draws leave almost no byte value unseen
}

// ---- Encipherment ----

TEST(OVByteBuffer, Twofish_PaperKnownAnswersThroughCryptoPP) {
  // 128-bit keys, ECB: the first entry and the 49th of the iterated table, where each
  // step's key is the previous plaintext and its plaintext the previous ciphertext.
  Bytes key(16, 0);
  Bytes plain(16, 0);
  Bytes cipher = TwofishEcb(key, plain);
  EXPECT_EQ(ToHexText(cipher.data(), 16), "9F589F5CF6122C32B6BFEC2F2AE8C35A");
  // i is the number of the table entry, the first having been computed above. The key must take
  // the old plaintext before the plaintext takes the ciphertext. After the loop key and plain are
  // still the inputs of entry 49, as checked below.
  for (int i = 2; i <= 49; ++i) {
    key = plain;
    plain = cipher;
    cipher = TwofishEcb(key, plain);
    if (i == 2) {
      EXPECT_EQ(ToHexText(cipher.data(), 16), "D491DB16E7B1C39E86CB086B789F5419");
    }
  }
  EXPECT_EQ(ToHexText(key.data(), 16), "BCA724A54533C6987E14AA827952F921");
  EXPECT_EQ(ToHexText(plain.data(), 16), "6B459286F3FFD28D49F15B1581B08E42");
  EXPECT_EQ(ToHexText(cipher.data(), 16), "5D9D4EEFFA9151575524F115815A12E0");
}

TEST(OVByteBuffer, Encrypt_DefaultKeyGivesThePaperAnswers) {
  {
    ProviderScope scope(&ProviderZeroKey);
    OVByteBuffer buffer(16);  // zero plaintext; the padding adds a second zero block
    ASSERT_TRUE(buffer.Encrypt(OVString()));
    ASSERT_EQ(buffer.GetLength(), 32);
    EXPECT_EQ(ToHexText(buffer.GetData(), 16), "9F589F5CF6122C32B6BFEC2F2AE8C35A");
    // ECB enciphers each block by itself, so equal plaintext blocks give equal ciphertext blocks.
    EXPECT_EQ(ToHexText(buffer.GetData() + 16, 16), "9F589F5CF6122C32B6BFEC2F2AE8C35A");
  }
  {
    ProviderScope scope(&ProviderPaperKey);
    OVByteBuffer buffer = MakeBuffer(HexBytes("6B459286F3FFD28D49F15B1581B08E42"));
    ASSERT_TRUE(buffer.Encrypt(OVString()));
    EXPECT_EQ(ToHexText(buffer.GetData(), 16), "5D9D4EEFFA9151575524F115815A12E0");
    // Decrypt does not remove the padding: the buffer stays at 32 bytes, and only the first 16 are
    // compared.
    ASSERT_TRUE(buffer.Decrypt(OVString()));
    EXPECT_EQ(ToHexText(buffer.GetData(), 16), "6B459286F3FFD28D49F15B1581B08E42");
  }
}

TEST(OVByteBuffer, Encrypt_WithoutDefaultKeyRefusesTheEmptyKeyText) {
  for (OVCipherKeyProvider provider : {static_cast<OVCipherKeyProvider>(nullptr), &ProviderBadKey}) {
    ProviderScope scope(provider);
    OVByteBuffer buffer = MakeBuffer({1, 2, 3});
    EXPECT_FALSE(buffer.Encrypt(OVString()));
    // Encrypt derives the key before it pads, so a missing key changes nothing. Decrypt frees the
    // buffer on the same failure, so that ciphertext cannot be taken for plaintext.
    EXPECT_EQ(Contents(buffer), Bytes({1, 2, 3}));  // left as it was
    OVByteBuffer enciphered(32);
    EXPECT_FALSE(enciphered.Decrypt(OVString()));
    EXPECT_EQ(enciphered.GetData(), nullptr);
  }
  // Each ProviderScope has ended by now, so no provider is set and the default key is empty text.
  EXPECT_EQ(ovcore::GetDefaultCipherKey(), L"");
}

TEST(OVByteBuffer, DeriveCipherKey_MatchesTheDefinitionAndIgnoresCase) {
  struct Case {
    const wchar_t* text;
    const wchar_t* lowerCase;
  } cases[] = {
      {L"a", L"a"},
      {L"Secret Key", L"secret key"},
      {L"MiXeD 123", L"mixed 123"},
      // Hashes to 0xFFFFFFFF: it seeds the generator as is, like every other hash.
      {L"jxsva\x9ED3", L"jxsva\x9ED3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lowerCase);
    uint8_t key[16];
    ASSERT_TRUE(DeriveCipherKey(OVString(c.text), key));
    // The reference gets the text already lowered, so a match shows both the folding and the
    // arithmetic.
    EXPECT_EQ(Bytes(key, key + 16), ReferenceKey(c.lowerCase));
    uint8_t lower[16];
    ASSERT_TRUE(DeriveCipherKey(OVString(c.lowerCase), lower));
    EXPECT_EQ(Bytes(lower, lower + 16), Bytes(key, key + 16));
  }
}

TEST(OVByteBuffer, Encrypt_KeyHashingToAllOnesStillDeciphers) {
  const OVString key(L"jxsva\x9ED3");
  OVByteBuffer buffer;
  buffer.FromWideText(L"payload");
  const Bytes original = Contents(buffer);
  ASSERT_TRUE(buffer.Encrypt(key));
  ASSERT_TRUE(buffer.Decrypt(key));
  // "payload" and its terminator make 16 bytes, which Encrypt pads to 32. Decrypt keeps the
  // padding, so only the original length is compared.
  EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + original.size()), original);
}

TEST(OVByteBuffer, Encrypt_LayoutIsTwofishEcbOverZeroPaddedUnits) {
  OVByteBuffer buffer = MakeBuffer({1, 2, 3});
  ASSERT_TRUE(buffer.Encrypt(OVString(L"Key")));
  Bytes plain = {1, 2, 3};
  // Three bytes and 29 zeros. The whole buffer is compared, so the padding value is part of the
  // stored format, and changing it would break this test.
  plain.resize(32, 0);
  EXPECT_EQ(Contents(buffer), TwofishEcb(ReferenceKey(L"key"), plain));
}

TEST(OVByteBuffer, Encrypt_LengthsRoundUpToUnitsOf32) {
  struct Case {
    int length;
    int enciphered;
  } cases[] = {{0, 0}, {1, 32}, {32, 32}, {33, 64}, {100, 128}};
  // 33 leaves a remainder of 1 and gains 31 bytes, 100 leaves 4 and gains 28. An empty buffer
  // succeeds and stays empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    OVByteBuffer buffer(c.length);
    EXPECT_TRUE(buffer.Encrypt(OVString(L"k")));
    EXPECT_EQ(buffer.GetLength(), c.enciphered);
  }
}

TEST(OVByteBuffer, Decrypt_DropsPartialUnitsAndFailsWhenNoneIsWhole) {
  OVByteBuffer plain(64);
  for (int i = 0; i < 64; ++i) plain.GetData()[i] = static_cast<uint8_t>(i);
  OVByteBuffer buffer(plain);
  ASSERT_TRUE(buffer.Encrypt(OVString(L"k")));
  // 40 bytes hold one whole unit and 8 left over. The first unit still deciphers correctly because
  // no ECB block depends on another.
  buffer.SetSize(40, false);
  EXPECT_TRUE(buffer.Decrypt(OVString(L"k")));
  ASSERT_EQ(buffer.GetLength(), 32);
  EXPECT_EQ(Contents(buffer), Bytes(plain.GetData(), plain.GetData() + 32));

  // One byte short of a unit leaves nothing to decipher, and the buffer is freed.
  OVByteBuffer short_buffer(31);
  EXPECT_FALSE(short_buffer.Decrypt(OVString(L"k")));
  EXPECT_EQ(short_buffer.GetLength(), 0);
  EXPECT_EQ(short_buffer.GetData(), nullptr);
}

TEST(OVByteBuffer, EncryptDecrypt_WideTextRoundTripWithCaseInsensitiveKey) {
  // With its terminator the empty text is 2 bytes and becomes one unit, while the last one is 34
  // bytes and becomes two.
  const wchar_t* texts[] = {L"", L"a", L"Password with \x00E9 and \x4E2D\x6587", L"0123456789ABCDEF"};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(testing::Message() << wcslen(text));
    OVByteBuffer buffer;
    buffer.FromWideText(text);
    const Bytes original = Contents(buffer);
    ASSERT_TRUE(buffer.Encrypt(OVString(L"My Key")));
    EXPECT_EQ(buffer.GetLength() % 32, 0);
    EXPECT_NE(Contents(buffer), Bytes(original.begin(), original.end()));
    ASSERT_TRUE(buffer.Decrypt(OVString(L"mY kEY")));
    const Bytes result = Contents(buffer);
    ASSERT_GE(result.size(), original.size());
    EXPECT_EQ(Bytes(result.begin(), result.begin() + static_cast<std::ptrdiff_t>(original.size())), original);
    // Nothing records the original length, so the zero padding stays behind the text.
    for (size_t i = original.size(); i < result.size(); ++i) EXPECT_EQ(result[i], 0);
    // Reading stops at the terminator that FromWideText stored, which is why wide text survives
    // the padding without a stored length.
    EXPECT_EQ(OVString(reinterpret_cast<const wchar_t*>(buffer.GetData())), text);
  }
}

TEST(OVByteBuffer, Decrypt_WrongKeyDoesNotGiveThePlaintext) {
  OVByteBuffer buffer;
  buffer.FromWideText(L"secret");
  const Bytes original = Contents(buffer);
  ASSERT_TRUE(buffer.Encrypt(OVString(L"right")));
  // Decrypt succeeds with a wrong key too: its result says that whole units were processed, not
  // that the key matched. Callers must recognise valid plaintext themselves.
  ASSERT_TRUE(buffer.Decrypt(OVString(L"wrong")));
  EXPECT_NE(Bytes(buffer.GetData(), buffer.GetData() + original.size()), original);
}

TEST(OVRandomGenerator, FollowsTheRunTimeSequence) {
  // The C run time's rand() after srand(1) starts 41, 18467, 6334.
  OVRandomGenerator generator(1);
  // From seed 1 the state becomes 214013 + 2531011 = 2745024, and shifted right by 16 that is 41.
  EXPECT_EQ(generator.Next(), 41);
  EXPECT_EQ(generator.Next(), 18467);
  EXPECT_EQ(generator.Next(), 6334);
  generator.SetSeed(0xFFFFFFFFu);
  // Read before any step, the state is the seed itself. DeriveCipherKey depends on this value
  // being kept unchanged, and takes its key bytes from the state, not from what Next returns.
  EXPECT_EQ(generator.GetState(), 0xFFFFFFFFu);
}

}  // namespace

#undef OV_THISCALL
