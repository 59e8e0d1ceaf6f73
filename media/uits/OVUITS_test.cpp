// The UITS record: the media hash against sha256sum over the same byte ranges, the Media
// element, signatures against openssl's over the same bytes with the same key (PKCS #1
// v1.5 signatures are deterministic, so equal bytes mean a signature openssl verifies),
// the signing key from the settings, and record bytes read back. The fixtures are made
// natively by testdata/gen_uits.py, with a key of this build's own.

#include "media/uits/OVUITS.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/plugins/OVPluginTestSupport.h"
#include "media/uits/OVUITSTestSupport.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovmediatest::FileReader;
using ovmediatest::VirtualReader;
using ovmodtest::Narrow;

namespace {

std::wstring MediaFile() { return ovtest::FixturePath(L"uits_media.bin"); }

OVByteBuffer ReadKey(const wchar_t* name) {
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(name));
  OVByteBuffer key;
  key.SetData(bytes.data(), static_cast<int>(bytes.size()));
  return key;
}

OVString ReadUtf8(const std::wstring& name) {
  return OVString(ovtest::ReadUtf8File(ovtest::FixturePath(name)).c_str());
}

// ranges goes to HashUITSByteRanges as it stands, except that a leading "VIRTUAL " picks the 5 GiB
// virtual reader and is cut off first. hash is compared as text, so its letter case counts.
struct HashCase {
  std::wstring ranges;
  std::wstring hash;
};

// uits_hashes.txt: "ranges|hash" per line.
std::vector<HashCase> ReadHashCases() {
  std::vector<HashCase> cases;
  std::wistringstream lines(ovtest::ReadUtf8File(ovtest::FixturePath(L"uits_hashes.txt")));
  std::wstring line;
  // A line without a bar is skipped, so a blank line makes no case. The split is at the first bar:
  // "0-100|ab" gives the ranges "0-100" and the hash "ab", and a line that starts with the bar
  // gives empty ranges, which ask for the whole file.
  while (std::getline(lines, line)) {
    const size_t bar = line.find(L'|');
    if (bar != std::wstring::npos) cases.push_back({line.substr(0, bar), line.substr(bar + 1)});
  }
  return cases;
}

// The 32 bytes of a SHA-256 value make 64 hex digits. Capital digits are refused, because the
// expected hashes are compared exactly.
bool IsHashText(const OVString& text) {
  if (text.GetLength() != 64) return false;
  for (int i = 0; i < 64; ++i) {
    const wchar_t c = text[i];
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
  }
  return true;
}

// ---- Media hash ----

TEST(OVUITSHash, HashUITSByteRanges_MatchesSha256sumOverTheSameRanges) {
  const std::vector<HashCase> cases = ReadHashCases();
  // Without this lower bound a missing or emptied fixture would leave the loop with nothing to
  // check, and the test would pass.
  ASSERT_GE(cases.size(), 10u);
  for (const HashCase& c : cases) {
    SCOPED_TRACE(Narrow(c.ranges));
    // rfind with start position 0 can match at the very beginning only, so this is a prefix test
    // that doesn't search the rest of the line.
    if (c.ranges.rfind(L"VIRTUAL ", 0) == 0) {
      // Offsets beyond 4 GiB.
      VirtualReader reader(int64_t{5} << 30, int64_t{5} << 30);
      // substr(8) drops the eight characters of the prefix: "VIRTUAL 10-20" is hashed as "10-20".
      EXPECT_EQ(ovtest::Wide(HashUITSByteRanges(&reader, c.ranges.substr(8).c_str())), c.hash);
      continue;
    }
    // Each list is hashed twice, each time with a fresh reader, under a limit of 1 << 30 and one
    // of 1000. The expected hash is the same, so a result that depended on how the reads are split
    // would fail one of the passes.
    for (int maxRead : {1 << 30, 1000}) {
      SCOPED_TRACE(maxRead);
      FileReader reader(MediaFile(), maxRead);
      ASSERT_TRUE(reader.Open());
      EXPECT_EQ(ovtest::Wide(HashUITSByteRanges(&reader, c.ranges.c_str())), c.hash);
    }
  }
}

TEST(OVUITSHash, HashUITSByteRanges_MalformedOrUnreadableRangesGiveNoHash) {
  // One bad part refuses the whole list: "0-100,300-200" starts with a good range, and a hash of
  // that range alone would pass for the hash of the list. The end in "0-99999999999999999999" is
  // about 10^20, more than 64 bits hold, so a parser that wraps around could turn it into a
  // readable range.
  const wchar_t* refused[] = {
      L"100-100", L"300-200", L"100", L"0-100,,200-300", L"a-100", L"0-b", L"-5-10", L"+1-5",
      L"0-100-200", L"0x10-20", L"1 0-20", L"0-200001", L"199999-200001", L"0-100,300-200",
      L"0-99999999999999999999", L"-", L",",
      // Separators and blanks out of place: no trimming, no empty last part dropped.
      L"10-20-", L"10-20,", L"10 - 20", L"10-20 ", L" 10-20", L"10-20\u00A0", L"\u00A010-20", L"10-20\t",
      L"10-20,\u00A0", L"10-20, 30-40",
  };
  for (const wchar_t* ranges : refused) {
    SCOPED_TRACE(Narrow(ranges));
    FileReader reader(MediaFile());
    // The reader is known to be open before the call, so the empty result comes from the range
    // text and not from the reader.
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(HashUITSByteRanges(&reader, ranges), L"");
  }
}

TEST(OVUITSHash, HashUITSByteRanges_NeedsAnOpenReaderAndBytes) {
  EXPECT_EQ(HashUITSByteRanges(nullptr, L"0-10"), L"");
  ovmediatest::ClosedReader closed;
  EXPECT_EQ(HashUITSByteRanges(&closed, L"0-10"), L"");
  // A reader that would open is asked whether it is open, and never opened here.
  FileReader unopened(MediaFile());
  EXPECT_EQ(HashUITSByteRanges(&unopened, L"0-10"), L"");
  EXPECT_FALSE(unopened.IsOpen());
  EXPECT_EQ(HashUITSByteRanges(&closed, L""), L"");
  VirtualReader empty(0, 0);
  // SHA-256 does define a value for zero bytes, so the empty result is a rule of
  // HashUITSByteRanges and doesn't follow from the algorithm.
  EXPECT_EQ(HashUITSByteRanges(&empty, L""), L"") << "an empty file has no hash";
  // The range 10-20 lies well inside the 1000 bytes, which leaves the misplaced seek as the reason
  // for the refusal.
  VirtualReader skewed(1000, 1000, 1);
  EXPECT_EQ(HashUITSByteRanges(&skewed, L"10-20"), L"") << "a seek that lands elsewhere";
}

TEST(OVUITSHash, HashUITSByteRanges_WholeFileOf4GiBAndMoreKeepsItsSize) {
  // GetSize reports 4 GiB + 100 bytes, but only 100 bytes can be read: the whole-file
  // range must ask for all of it (and fail), not for a size cut to 32 bits (100 bytes).
  VirtualReader reader((int64_t{1} << 32) + 100, 100);
  EXPECT_EQ(HashUITSByteRanges(&reader, L""), L"");
  // The size modulo 2^32 is 100, so a size cut to 32 bits would never ask for more than 100 bytes.
  // A largest request of 65536 bytes shows that the full size drove the reads, and that they are
  // made in blocks of 64 KiB.
  EXPECT_EQ(reader.largestRequest, 64 * 1024);
}

TEST(OVUITSHash, HashUITSByteRanges_MutatedRangeListsNeitherCrashNorHashPartly) {
  // The last range crosses offset 65536, and the three ranges give the mutations several numbers
  // and separators to damage.
  const std::wstring good = L"0-100,200-300,65530-70000";
  ovtest::ForEachMutation(good, [](const std::wstring& ranges) {
    FileReader reader(MediaFile());
    ASSERT_TRUE(reader.Open());
    const OVString hash = HashUITSByteRanges(&reader, ranges.c_str());
    // A changed digit can still leave a valid list, so a hash is allowed here. What is ruled out
    // is anything between the two results, such as a shortened hash.
    EXPECT_TRUE(hash.IsEmpty() || IsHashText(hash)) << ovtest::Wide(hash).size();
  });
}

// ---- The Media element ----

TEST(OVUITSMediaElement, InsertUITSMediaElement_PlacesAndReplaces) {
  // The rows fix the order of places: after the end tag of TID or UID, whichever comes last; after
  // the one that is there when the other is missing; otherwise just before the end tag of
  // metadata. So TID, UID puts the element after UID, and UID, TID puts it after TID. Names match
  // in any letter case.
  struct Case {
    const wchar_t* metadata;
    const wchar_t* expected;  // # stands for the new Media element
    // The expected return value. Where it is false the metadata must come back unchanged, so
    // expected repeats the input and has no #.
    bool inserted;
  } cases[] = {
      {L"<metadata><TID>1</TID><UID>2</UID></metadata>", L"<metadata><TID>1</TID><UID>2</UID>#</metadata>", true},
      {L"<metadata><UID>2</UID><TID>1</TID></metadata>", L"<metadata><UID>2</UID><TID>1</TID>#</metadata>", true},
      {L"<metadata><TID a=\"1\">1</TID ><x/></metadata>", L"<metadata><TID a=\"1\">1</TID >#<x/></metadata>", true},
      {L"<metadata><uid>2</uid><x/></metadata>", L"<metadata><uid>2</uid>#<x/></metadata>", true},
      {L"<metadata><x/></metadata>", L"<metadata><x/>#</metadata>", true},
      {L"<Metadata><x/></METADATA>", L"<Metadata><x/>#</METADATA>", true},
      // Every old Media element goes, in any letter case.
      {L"<metadata><MEDIA>a</media><TID>1</TID><media x='1'>b</Media></metadata>",
       L"<metadata><TID>1</TID>#</metadata>", true},
      // An end tag without its ">" is no place; an unclosed Media element is no element.
      {L"<metadata><UID>2</UID></metadata><TID>1</TID", L"<metadata><UID>2</UID>#</metadata><TID>1</TID", true},
      {L"<metadata><Media>open<TID>1</TID></metadata>", L"<metadata><Media>open<TID>1</TID>#</metadata>", true},
      // Only Media elements: another element whose name begins alike stays.
      {L"<metadata><MediaType>a</MediaType><TID>1</TID></metadata>",
       L"<metadata><MediaType>a</MediaType><TID>1</TID>#</metadata>", true},
      // Nowhere to insert: nothing changes, the old Media element stays.
      {L"<root><x/></root>", L"<root><x/></root>", false},
      {L"<root><Media algorithm=\"SHA256\">old</Media></root>", L"<root><Media algorithm=\"SHA256\">old</Media></root>",
       false},
      {L"", L"", false},
  };
  // 64 letters "a" have the shape of a hash, so no media file is needed. The same text goes into
  // the call below and into the expected element.
  const std::wstring element = L"<Media algorithm=\"SHA256\">" + std::wstring(64, L'a') + L"</Media>";
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.metadata));
    OVString metadata(c.metadata);
    // The call edits metadata in place and returns whether it found a place, so both the return
    // value and the text are checked.
    EXPECT_EQ(InsertUITSMediaElement(metadata, OVString(std::wstring(64, L'a').c_str())), c.inserted);
    std::wstring expected = c.expected;
    const size_t at = expected.find(L'#');
    // One replacement is enough, since no row has more than one #.
    if (at != std::wstring::npos) expected.replace(at, 1, element);
    EXPECT_EQ(ovtest::Wide(metadata), expected);
  }
}

// ---- Signatures and the record ----

TEST(OVUITSSignature, SignUITSMetadata_EqualsOpensslsSignatureOverTheSameBytes) {
  const OVByteBuffer key = ReadKey(L"uits_key.der");
  for (int number = 0; number < 3; ++number) {
    SCOPED_TRACE(number);
    // The number picks a pair of fixtures: 1 reads uits_sign_1.xml and the signature openssl made
    // over it, uits_sign_1.sig.
    const std::wstring name = L"uits_sign_" + std::to_wstring(number);
    const OVString metadata = ReadUtf8(name + L".xml");
    const OVString expected = ReadUtf8(name + L".sig");
    const OVString signature = SignUITSMetadata(metadata, key);
    EXPECT_EQ(signature, expected);
    // A 2048-bit key gives 256 signature bytes. Base64 turns them into 86 groups of four
    // characters, the last one padded, which is 344; a line break anywhere would make the text
    // longer.
    EXPECT_EQ(signature.GetLength(), 344) << "256 bytes as one line of base64";
  }
}

TEST(OVUITSSignature, SignUITSMetadata_RefusesWhatIsNoUsableKey) {
  const OVByteBuffer key = ReadKey(L"uits_key.der");
  EXPECT_EQ(SignUITSMetadata(L"", key), L"");
  EXPECT_EQ(SignUITSMetadata(L"<metadata/>", OVByteBuffer()), L"");
  // A 1024-bit key can sign, but with 128 bytes, which would contradict the algorithm name written
  // into the record.
  EXPECT_EQ(SignUITSMetadata(L"<metadata/>", ReadKey(L"uits_key1024.der")), L"") << "the record says RSA2048";
  OVByteBuffer garbage;
  // 16 is the length of the text without its closing NUL.
  garbage.SetData("not a key at all", 16);
  EXPECT_EQ(SignUITSMetadata(L"<metadata/>", garbage), L"");
}

TEST(OVUITSSignature, SignUITSMetadata_MutatedKeysNeitherCrashNorSign) {
  // The key parser's sweep runs over the smaller 1024-bit key, which the record refuses
  // whole; every mutation must be refused as well, and none may crash the parser.
  const std::vector<uint8_t> good = ovtest::ReadFileBytes(ovtest::FixturePath(L"uits_key1024.der"));
  // The lengths of the outer SEQUENCE, of the OCTET STRING that wraps the RSA key and of
  // the RSA key's SEQUENCE.
  const std::vector<ovtest::SizeField> sizes = {{2, 2, true, 0xFFFF}, {22, 2, true, 0xFFFF}, {26, 2, true, 0xFFFF}};
  ovtest::ForEachMutation(good, sizes, [](const std::vector<uint8_t>& bytes) {
    OVByteBuffer key;
    key.SetData(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(SignUITSMetadata(L"<metadata/>", key), L"");
  });
}

TEST(OVUITSPayload, BuildUITSPayload_WrapsMetadataAndSignature) {
  const OVByteBuffer key = ReadKey(L"uits_key.der");
  // The signature fixture was made over this metadata alone, so the expected record holds only if
  // the signature covers the metadata without the wrapper around it.
  const OVString metadata = ReadUtf8(L"uits_sign_1.xml");
  const OVString keyId(L"0123456789abcdef0123456789abcdef01234567");
  // The metadata stands in the record character for character. With canonicalization "none" a
  // checker takes the bytes as they are, so reformatting them here would break the signature.
  const std::wstring expected =
      L"<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      L"<uits:UITS xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      L"xmlns:uits=\"http://www.udirector.net/schemas/2009/uits/1.1\">" +
      ovtest::Wide(metadata) +
      L"<signature algorithm=\"RSA2048\" canonicalization=\"none\" "
      L"keyID=\"0123456789abcdef0123456789abcdef01234567\">" +
      ovtest::Wide(ReadUtf8(L"uits_sign_1.sig")) + L"</signature></uits:UITS>";
  EXPECT_EQ(ovtest::Wide(BuildUITSPayload(metadata, key, keyId)), expected);

  // When a part is missing or unusable the whole payload is empty; a record without its signature
  // or key id is never returned.
  EXPECT_EQ(BuildUITSPayload(L"", key, keyId), L"");
  EXPECT_EQ(BuildUITSPayload(metadata, OVByteBuffer(), keyId), L"");
  EXPECT_EQ(BuildUITSPayload(metadata, key, L""), L"");
  EXPECT_EQ(BuildUITSPayload(metadata, ReadKey(L"uits_key1024.der"), keyId), L"");
}

// ---- Reading record bytes back ----

TEST(OVUITSText, DecodeUITSText_TrailingZerosAreNoSignOfUtf16) {
  // The bytes are built with explicit lengths, because std::string would otherwise stop at the
  // first zero. The UTF-16 row has 12 bytes: the two of the byte-order mark, four characters of
  // two bytes each and a two-byte zero at the end.
  struct Case {
    std::string bytes;
    std::wstring text;
  } cases[] = {
      {std::string("<uits>caf\xC3\xA9</uits>\0", 19), L"<uits>caf\x00E9</uits>"},
      {std::string("<a/>\0\0\0", 7), L"<a/>"},
      {std::string("<a/>\0", 5), L"<a/>"},
      {std::string("<a/>", 4), L"<a/>"},
      {std::string("\xFF\xFE<\0a\0/\0>\0\0\0", 12), L"<a/>"},
      {std::string("\0\0", 2), L""},
      {std::string(), L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const OVString text = DecodeUITSText(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                         static_cast<int>(c.bytes.size()));
    EXPECT_EQ(ovtest::Wide(text), c.text);
  }
}

TEST(OVUITSText, DecodeUITSText_MutatedRecordsNeitherCrashNorKeepZeros) {
  // 59 counts 58 bytes of text and the closing zero. The three bytes E2 80 93 are one UTF-8
  // character, so a mutation there can leave a broken sequence for the decoder.
  const std::string record("<uits:UITS><metadata><TID>\xE2\x80\x93</TID></metadata></uits:UITS>\0", 59);
  ovtest::ForEachMutation(record, [](const std::string& bytes) {
    const OVString text = DecodeUITSText(reinterpret_cast<const uint8_t*>(bytes.data()),
                                         static_cast<int>(bytes.size()));
    // IsEmpty comes first, so the last character is asked for only when there is one.
    EXPECT_TRUE(text.IsEmpty() || text.GetLastChar() != 0);
  });
}

// ---- The signing key in the settings ----

class OVUITSKey : public ovmediatest::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    scratch = ovmodtest::MakeScratchFolder();
  }
  void TearDown() override {
    // RemoveDirectoryW removes an empty folder only, so the files written by the test have to go
    // first.
    for (const std::wstring& file : written) DeleteFileW(file.c_str());
    RemoveDirectoryW(scratch.c_str());
    PluginTest::TearDown();
  }

  // Stores the seed as a secret value. The ASSERT leaves this helper and not the calling test, so
  // a failed write shows up again in the steps that need the seed.
  void SetSeed(const wchar_t* seed) {
    ASSERT_TRUE(OVSettings(kOVUITSSettingsNode, 1)
                    .SetString(kOVUITSSeedTextValue, seed, 0, kOVUITSSeedSecretKeyText));
  }
  void SetValue(const wchar_t* name, const OVString& value) {
    ASSERT_TRUE(OVSettings(kOVUITSSettingsNode, 1).SetString(name, value));
  }
  // scratch and name are joined without a separator, so scratch has to end with one. The path is
  // remembered in written, which TearDown empties from the disk.
  std::wstring WriteFile(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = scratch + name;
    ovmodtest::WriteTextFile(path, bytes);
    written.push_back(path);
    return path;
  }
  // The seed must be in the settings before this is called, or no key text is made. EXPECT_TRUE is
  // used because ASSERT_TRUE can't return from a function that has a result.
  OVString MakeKeyText() {
    OVString keyText;
    EXPECT_TRUE(MakeUITSKeyText(OVString(ovtest::FixturePath(L"uits_key.der").c_str()), keyText));
    return keyText;
  }
  // The deciphered key signs exactly as openssl did.
  void ExpectSignsLikeOpenssl(const OVByteBuffer& key) {
    EXPECT_EQ(SignUITSMetadata(ReadUtf8(L"uits_sign_0.xml"), key), ReadUtf8(L"uits_sign_0.sig"));
  }

  std::wstring scratch;
  std::vector<std::wstring> written;
};

TEST_F(OVUITSKey, MakeUITSKeyText_GivesTheStoredFormThatDeciphersToTheKey) {
  SetSeed(L"twenty-four characters!!");
  const OVString keyText = MakeKeyText();
  // A fresh key's DER is 1216 to 1219 bytes long; it is enciphered in 32-byte units.
  const std::vector<uint8_t> der = ovtest::ReadFileBytes(ovtest::FixturePath(L"uits_key.der"));
  // Rounds up to whole units: 1216 bytes stay 1216, while 1217 to 1219 become 1248. In base64,
  // 1248 bytes make 416 groups, or 1664 characters.
  const int cipherBytes = static_cast<int>((der.size() + 31) / 32 * 32);
  EXPECT_EQ(keyText.GetLength(), (cipherBytes + 2) / 3 * 4) << der.size() << " key bytes as base64";
  EXPECT_LT(keyText.FindOneOf(L"\r\n"), 0);

  OVByteBuffer key;
  ASSERT_TRUE(DecryptUITSSigningKey(keyText, key));
  // The deciphered key keeps the padded length, not that of the DER. The comparison below
  // therefore covers the first der.size() bytes, and signing has to cope with the bytes after
  // them.
  ASSERT_EQ(key.GetLength(), cipherBytes);
  EXPECT_EQ(std::vector<uint8_t>(key.GetData(), key.GetData() + der.size()), der);
  ExpectSignsLikeOpenssl(key);

  OVByteBuffer wrongSeed;
  // Deciphering with a wrong seed still succeeds, since it gives whole units of meaningless bytes.
  // The mistake comes to light at signing, where those bytes are no key.
  ASSERT_TRUE(DecryptUITSSigningKeyWithSeed(keyText, L"another seed", wrongSeed));
  EXPECT_EQ(SignUITSMetadata(L"<metadata/>", wrongSeed), L"");
}

TEST_F(OVUITSKey, DecryptUITSSigningKey_RefusesBadTextAndMissingSeed) {
  SetSeed(L"seed");
  OVByteBuffer unit(32);
  const OVString oneUnit = unit.ToBase64();
  OVByteBuffer odd(40);
  struct Case {
    OVString text;
    const char* why;
  } cases[] = {
      {L"", "empty"},
      {L"abc!", "not base64"},
      {L"QUJD", "3 bytes: no whole cipher unit"},
      {odd.ToBase64(), "40 bytes"},
      {L"QU=JD", "padding inside"},
      {L"QUJDR", "not groups of four"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The buffer starts with 8 bytes, so a length of 0 afterwards shows that the failed call
    // emptied it.
    OVByteBuffer key(8);
    EXPECT_FALSE(DecryptUITSSigningKey(c.text, key));
    EXPECT_EQ(key.GetLength(), 0);
  }
  OVByteBuffer key;
  // One whole unit is accepted although it holds no key: this step checks the form of the text,
  // not what it deciphers to.
  EXPECT_TRUE(DecryptUITSSigningKey(oneUnit, key));
  EXPECT_EQ(key.GetLength(), 32);
  EXPECT_FALSE(DecryptUITSSigningKeyWithSeed(oneUnit, L"", key)) << "never the default cipher key";
}

TEST_F(OVUITSKey, DecryptUITSSigningKey_WithoutSeedInTheSettingsFails) {
  // No seed is set in this test. The text is one whole unit, which deciphers when there is a seed,
  // so the missing seed is what makes the call fail.
  OVByteBuffer key;
  EXPECT_FALSE(DecryptUITSSigningKey(OVByteBuffer(32).ToBase64(), key));
  OVString keyText;
  EXPECT_FALSE(MakeUITSKeyText(OVString(ovtest::FixturePath(L"uits_key.der").c_str()), keyText));
  EXPECT_EQ(keyText, L"");
}

TEST_F(OVUITSKey, SeedTextIsASecretOfTheSettingsStore) {
  // Written plainly, it is not taken: the store keeps it enciphered for this user.
  SetValue(kOVUITSSeedTextValue, L"plain seed");
  OVByteBuffer key;
  EXPECT_FALSE(DecryptUITSSigningKey(OVByteBuffer(32).ToBase64(), key));
}

TEST_F(OVUITSKey, LoadUITSSigningKey_FromTheTextOrTheFileTheSettingsName) {
  SetSeed(L"seed for the key file");
  const OVString keyText = MakeKeyText();
  // The file ends in a line break that the stored text doesn't have, so loading from a file has to
  // accept it.
  const std::wstring keyFile = WriteFile(L"signing key.txt", Narrow(ovtest::Wide(keyText)) + "\r\n");
  // The "text first" row names a file that doesn't exist and still loads, which shows that stored
  // text wins over the file. The "not hex" row has 39 digits and a quote, 40 characters in all, so
  // a length check alone would let it through and the quote would end the keyID attribute early.
  struct Case {
    const wchar_t* keyId;
    OVString text;
    std::wstring file;
    bool loaded;
    const char* why;
  } cases[] = {
      {L"0123456789abcdef0123456789abcdef01234567", keyText, L"", true, "stored text"},
      {L"0123456789ABCDEF0123456789ABCDEF01234567", L"", keyFile, true, "key file"},
      {L"0123456789abcdef0123456789abcdef01234567", keyText, scratch + L"missing.txt", true, "text first"},
      {L"0123456789abcdef0123456789abcdef01234567", L"", scratch + L"missing.txt", false, "missing file"},
      {L"0123456789abcdef0123456789abcdef01234567", L"", L"", false, "no key"},
      {L"", keyText, L"", false, "no key id"},
      {L"0123456789abcdef0123456789abcdef0123456", keyText, L"", false, "39 digits"},
      {L"0123456789abcdef0123456789abcdef0123456\"", keyText, L"", false, "not hex"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // All three values are written in every round, so nothing set by an earlier row can help a
    // later one to load.
    SetValue(kOVUITSKeyIdValue, c.keyId);
    SetValue(kOVUITSSigningKeyValue, c.text);
    SetValue(kOVUITSSigningKeyFileValue, OVString(c.file.c_str()));
    OVByteBuffer key;
    OVString keyId;
    EXPECT_EQ(LoadUITSSigningKey(key, keyId), c.loaded);
    if (!c.loaded) continue;
    // The "key file" row gives the id in capitals, yet the same lower-case text is expected: the
    // id is normalised on loading.
    EXPECT_EQ(keyId, L"0123456789abcdef0123456789abcdef01234567");
    ExpectSignsLikeOpenssl(key);
  }
}

TEST_F(OVUITSKey, DecryptUITSSigningKey_MutatedStoredTextsNeitherCrashNorOverrun) {
  SetSeed(L"seed");
  // 64 bytes are two whole cipher units, so the mutations can cut the text both inside a unit and
  // between the two.
  OVByteBuffer bytes(64);
  for (int i = 0; i < 64; ++i) bytes.GetData()[i] = static_cast<uint8_t>(i * 7);
  bytes.Encrypt(L"seed");
  const OVString good = bytes.ToBase64();
  ovtest::ForEachMutation(ovtest::Wide(good), [](const std::wstring& text) {
    OVByteBuffer key;
    // A mutated text may still be well-formed base64 of whole units, so success is allowed. It
    // must then give a multiple of 32 bytes, and failure must leave the buffer empty.
    if (DecryptUITSSigningKeyWithSeed(text.c_str(), L"seed", key)) {
      EXPECT_GT(key.GetLength(), 0);
      EXPECT_EQ(key.GetLength() % 32, 0);
    } else {
      EXPECT_EQ(key.GetLength(), 0);
    }
  });
}

}  // namespace
