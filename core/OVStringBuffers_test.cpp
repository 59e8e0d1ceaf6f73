/*
 * Checks the exchange of bytes between OVString and OVByteBuffer: decoding by encoding code,
 * base64, hexadecimal and persisted COM objects. Expected values come from the Windows converters,
 * small encoders written here, standard vectors or literals. One table of decode cases feeds two
 * tests, one for the resulting text and one for the untouched buffer. Targets are often filled
 * with old contents first, so that a call which appends or leaves a remainder fails. The COM tests
 * run in a fixture that must register its class factory before an object can be loaded back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVEncoding.h"
#include "core/OVString.h"
#include "testing/OVTestStrings.h"

namespace {

using Bytes = std::vector<uint8_t>;
using ovtest::Contents;
using ovtest::MakeBuffer;

// Text with a character outside the Basic Multilingual Plane (U+1F600, a surrogate pair
// in UTF-16), one from the CJK block and two from Latin-1.
const wchar_t kMixedText[] = L"Gr\u00FC\u00DFe \U0001F600 \u4E2D!";

// Takes the first part by value and extends that copy, so the shared byte order marks can be
// passed in unchanged.
Bytes Concat(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Encodings produced by the system's own converters or by hand, never by the code under
// test, so that a fault in our codecs cannot agree with itself.
Bytes ThroughCodePage(const std::wstring& text, UINT codePage) {
  // The first call has no output and only answers the size needed; the second fills the buffer.
  // Passing the length explicitly keeps a terminator out of the result.
  const int size = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                       nullptr, nullptr);
  Bytes bytes(static_cast<size_t>(size));
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                      reinterpret_cast<char*>(bytes.data()), size, nullptr, nullptr);
  return bytes;
}

// Reads the bytes in the machine's own ANSI code page. A byte such as 0xE9 means different
// characters on different systems, so a fixed literal would hold only on some of them.
std::wstring AnsiReading(const Bytes& bytes) {
  const char* text = reinterpret_cast<const char*>(bytes.data());
  const int size = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, text, size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, size, wide.data(), units);
  return wide;
}

// Splits each 16-bit unit into two bytes: 0x4E2D becomes 2D 4E, or 4E 2D when bigEndian. A
// surrogate pair needs no special care, as it stays two units in UTF-16.
Bytes Utf16(const std::wstring& text, bool bigEndian) {
  Bytes bytes;
  for (wchar_t c : text) {
    const uint8_t low = static_cast<uint8_t>(c & 0xFF), high = static_cast<uint8_t>((c >> 8) & 0xFF);
    bytes.push_back(bigEndian ? high : low);
    bytes.push_back(bigEndian ? low : high);
  }
  return bytes;
}

Bytes Utf32(const std::wstring& text, bool bigEndian) {
  Bytes bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t value = static_cast<uint16_t>(text[i]);
    // A high surrogate is joined with the unit after it, so the text passed in must hold
    // well-formed pairs.
    if (value >= 0xD800 && value <= 0xDBFF && i + 1 < text.size()) {
      // U+1F600 is stored as D83D DE00: 0x3D shifted left by 10 is 0xF400, the low half adds
      // 0x200, and with 0x10000 the sum is 0x1F600.
      value = 0x10000 + ((value - 0xD800) << 10) + (static_cast<uint16_t>(text[i + 1]) - 0xDC00);
      // The low half is already part of the value and must not be written again as a character.
      ++i;
    }
    for (int b = 0; b < 4; ++b) {
      // The top byte goes first when bigEndian, the lowest byte otherwise: 0x1F600 becomes 00 01
      // F6 00 or 00 F6 01 00.
      const int shift = bigEndian ? 24 - 8 * b : 8 * b;
      bytes.push_back(static_cast<uint8_t>((value >> shift) & 0xFF));
    }
  }
  return bytes;
}

const Bytes kUtf16Mark = {0xFF, 0xFE};
const Bytes kUtf16SwappedMark = {0xFE, 0xFF};
const Bytes kUtf8Mark = {0xEF, 0xBB, 0xBF};
// Starts with the same two bytes as the UTF-16 mark, so detection has to look at all four before
// it settles on UTF-16.
const Bytes kUtf32Mark = {0xFF, 0xFE, 0x00, 0x00};
const Bytes kUtf32SwappedMark = {0x00, 0x00, 0xFE, 0xFF};

struct DecodeCase {
  const char* name;
  int encoding;
  Bytes bytes;
  std::wstring expected;
};

// The ANSI cases use only the Latin text and take their expected value by reading the encoded
// bytes back. A character the code page lacks is thus lost on both sides, and the cases hold on
// any system.
std::vector<DecodeCase> DecodeCases() {
  const std::wstring text = kMixedText;
  const std::wstring latin = L"Gr\u00FC\u00DFe";
  const Bytes ansi = ThroughCodePage(latin, CP_ACP);
  const Bytes utf8 = ThroughCodePage(text, CP_UTF8);
  // C3 A9 is a complete UTF-8 pair: 3 shifted left by 6, plus 0x29, is 0xE9. A lone E9 opens a
  // three-byte sequence that never continues, so detection has to turn to ANSI.
  return {
      {"detect UTF-16 by FF FE", kEncodingAutomatic, Concat(kUtf16Mark, Utf16(text, false)), text},
      {"detect UTF-16 by FE FF", kEncodingAutomatic, Concat(kUtf16SwappedMark, Utf16(text, true)), text},
      {"detect UTF-8 by its mark", kEncodingAutomatic, Concat(kUtf8Mark, utf8), text},
      {"detect unmarked UTF-8", kEncodingAutomatic, utf8, text},
      {"detect UTF-32 by its mark", kEncodingAutomatic, Concat(kUtf32Mark, Utf32(text, false)), text},
      {"detect unmarked UTF-16 by a zero byte", kEncodingAutomatic, {0x41, 0x00, 0x42, 0x00}, L"AB"},
      {"detect unmarked UTF-32 by zero bytes", kEncodingAutomatic, {0x41, 0, 0, 0, 0x42, 0, 0, 0}, L"AB"},
      {"detect: trailing zeros are not scanned", kEncodingAutomatic, {0x41, 0, 0, 0}, L"A"},
      {"detect: two-byte UTF-8", kEncodingAutomatic, {0xC3, 0xA9}, L"\u00E9"},
      {"detect: invalid UTF-8 is ANSI", kEncodingAutomatic, {0xE9}, AnsiReading({0xE9})},
      {"ANSI code page", kEncodingAnsi, ansi, AnsiReading(ansi)},
      {"UTF-8", kEncodingUtf8, utf8, text},
      {"UTF-8 keeps a mark as a character", kEncodingUtf8, Concat(kUtf8Mark, {0x41}), L"\uFEFFA"},
      {"UTF-16 with mark", kEncodingUtf16, Concat(kUtf16Mark, Utf16(text, false)), text},
      {"UTF-16 without mark", kEncodingUtf16, Utf16(text, false), text},
      {"UTF-16 with swapped mark", kEncodingUtf16, Concat(kUtf16SwappedMark, Utf16(text, true)), text},
      {"UTF-16 without mark loads as ANSI", kEncodingUtf16NoMark, ansi, AnsiReading(ansi)},
      {"UTF-8 with mark skips it", kEncodingUtf8WithMark, Concat(kUtf8Mark, utf8), text},
      {"UTF-8 with mark accepts no mark", kEncodingUtf8WithMark, utf8, text},
      {"UTF-32 with mark", kEncodingUtf32, Concat(kUtf32Mark, Utf32(text, false)), text},
      {"UTF-32 without mark", kEncodingUtf32, Utf32(text, false), text},
      {"UTF-32 with swapped mark", kEncodingUtf32, Concat(kUtf32SwappedMark, Utf32(text, true)), text},
      {"unknown code loads as ANSI", 9, ansi, AnsiReading(ansi)},
  };
}

TEST(OVStringBuffers, FromBuffer_DecodesEveryEncodingCodeWithOrWithoutCopy) {
  for (const DecodeCase& c : DecodeCases()) {
    // No 8-bit case in the table has a zero byte inside, so both ways of reading must agree on the
    // expected text.
    for (bool copyFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (copyFirst ? " (copy)" : ""));
      const OVByteBuffer buffer = MakeBuffer(c.bytes);
      OVString text(L"previous");
      EXPECT_TRUE(text.FromBuffer(buffer, c.encoding, copyFirst));
      EXPECT_EQ(ovtest::Wide(text), c.expected);
    }
  }
}

TEST(OVStringBuffers, FromBuffer_LeavesTheBufferAsItFoundIt) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    OVByteBuffer buffer = MakeBuffer(c.bytes);
    const int capacity = buffer.GetCapacity();
    OVString text;
    text.FromBuffer(buffer, c.encoding, false);
    EXPECT_EQ(buffer.GetLength(), static_cast<int>(c.bytes.size()));
    // The capacity is compared as well as the length, because zero bytes appended as a stop and
    // then taken off again could leave the buffer larger.
    EXPECT_EQ(buffer.GetCapacity(), capacity);
    EXPECT_EQ(Contents(buffer), c.bytes);
  }
}

// No bytes is a success and not a failure: the call answers true, and the old text must still go.
TEST(OVStringBuffers, FromBuffer_EmptyBufferEmptiesTheString) {
  const OVByteBuffer empty;
  for (int encoding = 0; encoding <= 6; ++encoding) {
    SCOPED_TRACE(encoding);
    OVString text(L"previous");
    EXPECT_TRUE(text.FromBuffer(empty, encoding, false));
    EXPECT_TRUE(text.IsEmpty());
  }
}

// Without a copy the first zero ends the text. With one the zeros are dropped, so the bytes 41 00
// 42 00 43 give "ABC".
TEST(OVStringBuffers, FromBuffer_EightBitTextStopsAtZeroUnlessCopied) {
  const OVByteBuffer buffer = MakeBuffer({0x41, 0x00, 0x42, 0x00, 0x43});
  struct {
    int encoding;
    bool copyFirst;
    const wchar_t* expected;
  } const cases[] = {
      {kEncodingAnsi, false, L"A"},       {kEncodingAnsi, true, L"ABC"},
      {kEncodingUtf8, false, L"A"},       {kEncodingUtf8, true, L"ABC"},
      {kEncodingUtf16NoMark, false, L"A"}, {kEncodingUtf16NoMark, true, L"ABC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.encoding << (c.copyFirst ? " copy" : ""));
    OVString text;
    text.FromBuffer(buffer, c.encoding, c.copyFirst);
    EXPECT_STREQ(text.GetText(), c.expected);
  }
}

TEST(OVStringBuffers, FromBuffer_ReadsTheBuffersOwnWideTextForm) {
  // FromWideText stores UTF-16 LE with its terminator and no mark: both the explicit code
  // and detection read it back, the terminator ending the text.
  OVByteBuffer buffer;
  buffer.FromWideText(kMixedText);
  for (int encoding : {kEncodingUtf16, kEncodingAutomatic}) {
    SCOPED_TRACE(encoding);
    OVString text;
    text.FromBuffer(buffer, encoding, false);
    // The comparison stops at the first zero unit, so it holds whether or not the stored
    // terminator is counted in the string's length.
    EXPECT_STREQ(text.GetText(), kMixedText);
  }
}

// ---- Base64 ----

struct Base64Case {
  // Measured with strlen, so a vector cannot contain a zero byte.
  const char* bytes;
  const wchar_t* text;
};

// RFC 4648, section 10.
const Base64Case kRfc4648Vectors[] = {
    {"", L""},         {"f", L"Zg=="},         {"fo", L"Zm8="},         {"foo", L"Zm9v"},
    {"foob", L"Zm9vYg=="}, {"fooba", L"Zm9vYmE="}, {"foobar", L"Zm9vYmFy"},
};

TEST(OVStringBuffers, Base64_MatchesTheStandardVectorsBothWays) {
  for (const Base64Case& c : kRfc4648Vectors) {
    SCOPED_TRACE(c.bytes);
    const Bytes bytes(c.bytes, c.bytes + std::strlen(c.bytes));
    OVString text(L"previous");
    text.FromBytesBase64(MakeBuffer(bytes));
    EXPECT_STREQ(text.GetText(), c.text);

    // Nine old bytes are more than the longest vector's six, so a decoder that kept the old length
    // would be caught.
    OVByteBuffer out = MakeBuffer({1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_TRUE(OVString(c.text).ToBytesBase64(out));
    EXPECT_EQ(Contents(out), bytes);
  }
}

// The length is four characters for every three bytes begun, plus the line feeds. 49 bytes make 17
// groups, 68 characters and one feed, hence 69. 48 bytes fill one line exactly and get no feed, as
// none follows the last line.
TEST(OVStringBuffers, Base64_BreaksLinesAfterEvery64CharactersAndReadsThemBack) {
  struct {
    int byteCount;
    int textLength;
    int lineFeeds;
  } const cases[] = {{48, 64, 0}, {49, 69, 1}, {96, 129, 1}, {97, 134, 2}, {300, 406, 6}, {384, 519, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.byteCount);
    Bytes bytes(static_cast<size_t>(c.byteCount));
    // The cast keeps the low eight bits. As 37 is odd, no value repeats within 256 consecutive
    // bytes, so misplaced bytes show up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    OVString text;
    text.FromBytesBase64(MakeBuffer(bytes));
    ASSERT_EQ(text.GetLength(), c.textLength);
    int lineFeeds = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
      if (text[i] != L'\n') continue;
      ++lineFeeds;
      // A full line and its feed take 65 places, which puts the feeds at 64, 129, 194 and so on.
      EXPECT_EQ(i % 65, 64) << "line feed at " << i;
    }
    EXPECT_EQ(lineFeeds, c.lineFeeds);

    OVByteBuffer out;
    EXPECT_TRUE(text.ToBytesBase64(out));
    EXPECT_EQ(Contents(out), bytes);
  }
}

// In "Z*==" the Z is 25, which shifted left by 2 gives 0x64, and the star adds nothing. The two
// equals signs take two bytes off the group of three, leaving one.
TEST(OVStringBuffers, ToBytesBase64_IsLenient) {
  struct {
    const wchar_t* text;
    Bytes expected;
  } const cases[] = {
      // A group cut short reads as if zeros followed; nothing is taken off without '='.
      {L"Zm9vYg", {'f', 'o', 'o', 'b', 0, 0}},
      {L"Zm9v\r\nYmFy", {'f', 'o', 'o', 'b', 'a', 'r'}},
      // Characters outside the alphabet count as value 0.
      {L"Z*==", {0x64}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<const void*>(c.text));
    OVByteBuffer out = MakeBuffer({0xAA});
    EXPECT_TRUE(OVString(c.text).ToBytesBase64(out));
    EXPECT_EQ(Contents(out), c.expected);
  }
}

// ---- Hexadecimal ----

TEST(OVStringBuffers, FromByteBufferHex_WritesTwoUpperCaseDigitsPerByte) {
  OVString text(L"previous");
  text.FromByteBufferHex(MakeBuffer({0x00, 0x0F, 0xA5, 0xFF, 0x10}));
  EXPECT_STREQ(text.GetText(), L"000FA5FF10");
  // The text still holds the ten digits written above, so this also shows that an empty buffer
  // clears it.
  text.FromByteBufferHex(OVByteBuffer());
  EXPECT_TRUE(text.IsEmpty());
}

// In "12G456" the pair "G4" ends the reading, so the valid "56" behind it is not taken. The old
// bytes in out must go even when no pair can be read.
TEST(OVStringBuffers, ToBytesHex_ReadsPairsUntilTheFirstNonHexPair) {
  struct {
    const wchar_t* text;
    Bytes expected;
  } const cases[] = {
      {L"000fa5FF", {0x00, 0x0F, 0xA5, 0xFF}},
      {L"ABC", {0x0A, 0xBC}},  // odd length: as if a '0' stood in front
      {L"12G456", {0x12}},
      {L"G1", {}},
      {L"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<const void*>(c.text));
    OVByteBuffer out = MakeBuffer({0xAA, 0xBB});
    OVString(c.text).ToBytesHex(out);
    EXPECT_EQ(Contents(out), c.expected);
  }
}

// The bytes run from 255 down to 0, so each value occurs once and the text has 256 * 2 = 512
// digits.
TEST(OVStringBuffers, Hex_RoundTripsEveryByteValue) {
  Bytes bytes(256);
  for (int i = 0; i < 256; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
  OVString text;
  text.FromByteBufferHex(MakeBuffer(bytes));
  ASSERT_EQ(text.GetLength(), 512);
  OVByteBuffer out;
  text.ToBytesHex(out);
  EXPECT_EQ(Contents(out), bytes);
}

// ---- Persisted COM objects ----

// {6F1D2C3B-4A59-4E68-9786-A5B4C3D2E1F0}: a class known only to this test process.
const CLSID kTestClsid = {0x6F1D2C3B, 0x4A59, 0x4E68, {0x97, 0x86, 0xA5, 0xB4, 0xC3, 0xD2, 0xE1, 0xF0}};

// A persistable object whose stream form is a 32-bit character count and the UTF-16 text.
class TextObject : public IPersistStream {
 public:
  explicit TextObject(std::wstring text = L"") : text_(std::move(text)) {}
  const std::wstring& text() const { return text_; }

  // A successful query hands out a counted reference that the caller must release. For any other
  // interface the output is set to null.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == IID_IUnknown || id == IID_IPersist || id == IID_IPersistStream) {
      *out = static_cast<IPersistStream*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The new count is kept in a local because the member no longer exists after the delete.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    *id = kTestClsid;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_OK; }
  // The stored text is replaced only when both reads have delivered everything, so a failed load
  // leaves the object as it was.
  HRESULT STDMETHODCALLTYPE Load(IStream* stream) override {
    uint32_t count = 0;
    ULONG read = 0;
    // A stream may report success and still deliver fewer bytes at its end, hence the check of the
    // number read.
    if (FAILED(stream->Read(&count, sizeof(count), &read)) || read != sizeof(count)) return E_FAIL;
    std::wstring text(count, L'\0');
    const ULONG size = count * sizeof(wchar_t);
    if (FAILED(stream->Read(text.data(), size, &read)) || read != size) return E_FAIL;
    text_ = text;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Save(IStream* stream, BOOL) override {
    const uint32_t count = static_cast<uint32_t>(text_.size());
    if (FAILED(stream->Write(&count, sizeof(count), nullptr))) return E_FAIL;
    return stream->Write(text_.data(), count * sizeof(wchar_t), nullptr);
  }
  // Must agree with what Save writes: four bytes of count and two for each UTF-16 unit. The class
  // id is not part of it.
  HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override {
    size->QuadPart = sizeof(uint32_t) + text_.size() * sizeof(wchar_t);
    return S_OK;
  }

 private:
  // Private, so that the object can live only on the heap and end only through Release.
  virtual ~TextObject() = default;
  std::wstring text_;
  // The creator owns the first reference and must give it up with Release.
  ULONG references_ = 1;
};

class TextObjectFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (id == IID_IUnknown || id == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives on the test's stack, outliving its registration.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    TextObject* object = new TextObject();
    // A successful query raises the count to 2, and the Release below leaves the caller's one. If
    // the query fails, that same Release deletes the object.
    const HRESULT result = object->QueryInterface(id, out);
    object->Release();
    return result;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

// Initialises COM on this thread and registers the test class for in-process creation.
class OVStringOleObject : public testing::Test {
 protected:
  void SetUp() override {
    // A thread already initialised in the same mode also counts as success, and that call too must
    // be balanced by CoUninitialize.
    initialized_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ASSERT_TRUE(initialized_);
    ASSERT_HRESULT_SUCCEEDED(
        CoRegisterClassObject(kTestClsid, &factory_, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_));
  }
  // Runs even when SetUp stopped at an assertion, so each step is undone only if it was done. The
  // class is revoked while COM is still initialised.
  void TearDown() override {
    if (cookie_) CoRevokeClassObject(cookie_);
    if (initialized_) CoUninitialize();
  }

  TextObjectFactory factory_;
  DWORD cookie_ = 0;
  bool initialized_ = false;
};

TEST_F(OVStringOleObject, OleObject_RoundTripsThroughBase64Text) {
  const std::wstring state = L"state \U0001F600 \u00E9";
  TextObject* original = new TextObject(state);
  OVString text;
  EXPECT_TRUE(text.FromOleObject(original));
  // Released before loading, so the state checked below can only come from the text.
  original->Release();

  // The text is base64 of what OleSaveToStream wrote: the class id, then the object's data.
  OVByteBuffer saved;
  text.ToBytesBase64(saved);
  // The state has 10 UTF-16 units, as the character outside the basic plane takes two: 16 + 4 + 20
  // = 40 bytes.
  ASSERT_EQ(saved.GetLength(), static_cast<int>(sizeof(CLSID) + sizeof(uint32_t) + state.size() * sizeof(wchar_t)));
  EXPECT_EQ(std::memcmp(saved.GetData(), &kTestClsid, sizeof(CLSID)), 0);

  IPersistStream* loaded = nullptr;
  ASSERT_TRUE(text.ToOleObject(IID_IPersistStream, reinterpret_cast<void**>(&loaded)));
  ASSERT_NE(loaded, nullptr);
  // The cast relies on COM returning the object itself and not a proxy, which holds for a class
  // registered in process and created on the same thread.
  EXPECT_EQ(static_cast<TextObject*>(loaded)->text(), state);
  loaded->Release();
}

// A null object must also clear the old text, and an empty string holds no class id to load from.
TEST_F(OVStringOleObject, OleObject_FailuresReportFalse) {
  OVString text(L"previous");
  EXPECT_FALSE(text.FromOleObject(nullptr));
  EXPECT_TRUE(text.IsEmpty());

  IUnknown* object = nullptr;
  EXPECT_FALSE(OVString().ToOleObject(IID_IUnknown, reinterpret_cast<void**>(&object)));
  // A class id that nothing registered.
  OVByteBuffer unknownClass(20);
  unknownClass.GetData()[0] = 0x01;
  OVString unknownText;
  unknownText.FromBytesBase64(unknownClass);
  EXPECT_FALSE(unknownText.ToOleObject(IID_IUnknown, reinterpret_cast<void**>(&object)));
}

}  // namespace
