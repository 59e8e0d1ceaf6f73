// Tests of the clipboard functions under the virtual display. The clipboard is shared
// with every test program, so each test holds the machine-wide clipboard lock, and runs
// each placing with its reading as a clipboard round (testing/OVTestClipboard.h).

#include "system/web/OVClipboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/OVHandle.h"
#include "testing/OVMutations.h"
#include "testing/OVTestClipboard.h"
#include "testing/OVTestLocks.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

std::string AnsiOf(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  // The measured size includes the terminator, as -1 asks for the whole text with its zero: "abc"
  // measures 4 and makes a string of 3. The second call writes its zero onto the string's own
  // terminator.
  std::string bytes(static_cast<size_t>(size > 0 ? size - 1 : 0), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

std::string Utf8Of(const std::wstring& text) {
  // With the length given, no terminator is counted, so the size is used as it is.
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                       nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// The bytes of a format on the clipboard (up to the first zero byte with untilZero).
std::string RawClipboard(HWND window, UINT format, bool untilZero) {
  std::string bytes;
  // The text stands in for the bytes, so a failed open shows up in the comparison that follows.
  if (!OpenClipboard(window)) return "<not opened>";
  OVByteBuffer data;
  if (ReadClipboardData(format, data)) bytes.assign(reinterpret_cast<const char*>(data.GetData()), data.GetLength());
  CloseClipboard();
  // The block carries a terminator and may be longer than its data. Without any zero byte the
  // whole string is kept.
  if (untilZero) bytes = bytes.substr(0, bytes.find('\0'));
  return bytes;
}

// The number after name in an "HTML Format" header.
long HeaderNumber(const std::string& document, const char* name) {
  const size_t at = document.find(name);
  // Takes the eight digits that BuildClipboardHtml writes; stol throws if there is no number,
  // which fails the test.
  return at == std::string::npos ? -1 : std::stol(document.substr(at + strlen(name), 8));
}

class OVClipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lock is a member, so it is held from before SetUp until after TearDown, including the
    // final clearing.
    ASSERT_TRUE(lock_.IsHeld());
    // A message-only window: it is never shown and serves just to open and own the clipboard.
    window_ = CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    // Clears while the window still exists, as the clipboard is opened for it, and leaves no
    // content behind for the next test.
    ClearClipboard(window_);
    DestroyWindow(window_);
  }

  ovtest::SharedLock lock_{ovtest::kClipboardLock};
  // Starts as null because TearDown runs even when SetUp stops at the lock.
  HWND window_ = nullptr;
};

TEST_F(OVClipboard, Text_PlacedAsUtf16AndAnsiAndReadBack) {
  // The literal is split after \x00DF because the "e" that follows would be read as one more hex
  // digit.
  const std::wstring text = L"Gr\x00FC\x00DF" L"e caf\x00E9 \x20AC 5 \x266B";
  ovtest::ClipboardRound([&] {
    // An ASSERT inside the lambda leaves the lambda, not the whole test, so the second round runs
    // even if this one fails.
    ASSERT_TRUE(SetClipboardText(text.c_str(), window_, false));
    OVString read;
    ASSERT_TRUE(GetClipboardText(read, window_));
    EXPECT_EQ(Wide(read), text);
    // The 8-bit copy is the text in the ANSI code page, not its units cut to bytes.
    EXPECT_EQ(RawClipboard(window_, CF_TEXT, true), AnsiOf(text));
  });
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(SetClipboardText(L"", window_, false));
    // The old content proves that reading an empty text counts as success and replaces what was
    // there. An empty text is still placed, as a lone terminator.
    OVString read(L"stale");
    EXPECT_TRUE(GetClipboardText(read, window_));
    EXPECT_EQ(Wide(read), L"");
    EXPECT_EQ(RawClipboard(window_, CF_TEXT, true), "");
  });
}

TEST_F(OVClipboard, Text_TooLongIsRefusedWithoutTouchingTheClipboard) {
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(SetClipboardText(L"kept", window_, false));
    // One character over the limit. Although keepOther is false, "kept" must survive, since the
    // length is checked before anything is opened or emptied.
    std::wstring huge(kMaxClipboardTextLength + 1, L'x');
    EXPECT_FALSE(SetClipboardText(huge.c_str(), window_, false));
    OVString read;
    ASSERT_TRUE(GetClipboardText(read, window_));
    EXPECT_EQ(Wide(read), L"kept");
  });
}

TEST_F(OVClipboard, Text_OnlyAnsiOnTheClipboardIsDecodedThroughTheCodePage) {
  const std::wstring text = L"caf\x00E9 \x20AC";
  const std::string ansi = AnsiOf(text);
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    // The extra byte is the terminator, already zero through GMEM_ZEROINIT.
    OVGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ansi.size() + 1));
    memcpy(GlobalLock(block.Get()), ansi.data(), ansi.size());
    GlobalUnlock(block.Get());
    // The result is kept until the clipboard is closed; an ASSERT before that would leave the
    // lambda with the clipboard still open.
    const bool put = PutClipboardMemory(CF_TEXT, block);
    CloseClipboard();
    ASSERT_TRUE(put);
    EXPECT_FALSE(block.IsValid()) << "the clipboard owns the block";
    OVString read;
    ASSERT_TRUE(GetClipboardText(read, window_));
    OVString expected;
    // The expected text is decoded from the same ANSI bytes instead of taken from text, because
    // the code page may lack one of its characters.
    expected.FromAnsi(ansi.c_str(), -1, true);
    EXPECT_EQ(Wide(read), Wide(expected));
  });
}

TEST_F(OVClipboard, Html_WrittenAsUtf8WithByteOffsetsAndReadBack) {
  // Characters of two, three and four UTF-8 bytes, the last written as a surrogate pair, make byte
  // counts differ from UTF-16 counts, so offsets counted in characters would fail below.
  const std::wstring html = L"<b>Gr\x00FC\x00DF" L"e \x266B</b> \xD83C\xDFB5";
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(SetClipboardHtml(html.c_str(), window_, false));
    // Cut at the first zero byte, which drops the terminator that SetClipboardHtml adds.
    const std::string document = RawClipboard(window_, RegisterClipboardFormatW(L"HTML Format"), true);
    ASSERT_EQ(document.rfind("Version:0.9\r\n", 0), 0u) << document;
    const long startHtml = HeaderNumber(document, "StartHTML:");
    const long endHtml = HeaderNumber(document, "EndHTML:");
    const long startFragment = HeaderNumber(document, "StartFragment:");
    const long endFragment = HeaderNumber(document, "EndFragment:");
    // Byte offsets into the UTF-8 data, as readers of the format take them.
    EXPECT_EQ(document.substr(static_cast<size_t>(startHtml) - 6, 6), "<html>");
    EXPECT_EQ(document.substr(static_cast<size_t>(endHtml), 7), "</html>");
    // 21 is the length of the start comment: the fragment begins right behind it, so its first two
    // bytes are the line break.
    EXPECT_EQ(document.substr(static_cast<size_t>(startFragment) - 21, 21), "<!--StartFragment -->");
    EXPECT_EQ(document.substr(static_cast<size_t>(endFragment), 19), "<!--EndFragment -->");
    EXPECT_EQ(document.substr(static_cast<size_t>(startFragment), static_cast<size_t>(endFragment - startFragment)),
              "\r\n" + Utf8Of(html) + "\r\n");
    OVString fragment;
    ASSERT_TRUE(GetClipboardHtml(fragment, window_));
    EXPECT_EQ(Wide(fragment), html);
  });
  ovtest::ClipboardRound([&] {
    // A fragment of one byte: the offsets 134 and 139 enclose "b" with a line break on each side,
    // and the reader trims both.
    ASSERT_TRUE(SetClipboardHtml(L"b", window_, false));
    OVString fragment;
    ASSERT_TRUE(GetClipboardHtml(fragment, window_));
    EXPECT_EQ(Wide(fragment), L"b");
  });
}

TEST_F(OVClipboard, Html_MarkupInsideTheFragmentMovesNoOffset) {
  // The markup holds its own closing tag and end comment. A reader that searched for the comment
  // would stop after "</html>"; the offsets lead to the real end.
  const std::wstring html = L"<p>a</p></html><!--EndFragment --><html>z";
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(SetClipboardHtml(html.c_str(), window_, false));
    OVString fragment;
    ASSERT_TRUE(GetClipboardHtml(fragment, window_));
    EXPECT_EQ(Wide(fragment), html);
  });
}

TEST_F(OVClipboard, ClearAndPicture_AndTheStringMembers) {
  ovtest::ClipboardRound([&] {
    // The string members need no window from the caller; their text must come back whole.
    ASSERT_TRUE(OVString(L"member text").ToClipboard());
    OVString read;
    ASSERT_TRUE(read.FromClipboard());
    EXPECT_EQ(Wide(read), L"member text");
    EXPECT_FALSE(ClipboardHasPicture(window_));
  });
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(OpenClipboard(window_));
    EmptyClipboard();
    // The smallest picture that will do: one pixel of 32 bits without compression, hence the 4
    // bytes after the header.
    BITMAPINFOHEADER header = {sizeof(BITMAPINFOHEADER), 1, 1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    OVGlobalMemory dib(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(header) + 4));
    memcpy(GlobalLock(dib.Get()), &header, sizeof(header));
    GlobalUnlock(dib.Get());
    const bool put = PutClipboardMemory(CF_DIB, dib);
    CloseClipboard();
    ASSERT_TRUE(put);
    EXPECT_TRUE(ClipboardHasPicture(window_));
  });
  ovtest::ClipboardRound([&] {
    EXPECT_TRUE(ClearClipboard(window_));
    EXPECT_FALSE(ClipboardHasPicture(window_));
    // After clearing, neither text format is there, so the getter gives false and leaves the text
    // empty.
    OVString read;
    EXPECT_FALSE(GetClipboardText(read, window_));
    EXPECT_EQ(Wide(read), L"");
    EXPECT_FALSE(GetClipboardHtml(read, window_));
  });
}

// ---- The "HTML Format" reader over outside bytes ----

TEST(OVClipboardHtml, Parse_RefusesHeadersThatDoNotFitTheData) {
  // In the first case the lines before "<p>" take 13 + 18 + 16 = 47 bytes, so "abc" lies at 50 to
  // 53, and 53 is also the length, which is still accepted. The second has blanks around its
  // number, which moves "abc" to 52. The last but one encloses two line breaks, and trimming
  // leaves nothing.
  struct Case {
    const char* document;
    bool parsed;
    const wchar_t* fragment;
  } cases[] = {
      {"Version:1.0\r\nStartFragment:50\r\nEndFragment:53\r\n<p>abc", true, L"abc"},
      {"version:0.9\r\nStartFragment: 52 \r\nEndFragment:55\r\n<p>abc", true, L"abc"},
      {"Version:2.0\r\nStartFragment:40\r\nEndFragment:43\r\n<p>abc", false, L""},
      {"Version:1.0\r\nStartFragment:40\r\nEndFragment:99999999\r\n<p>abc", false, L""},
      {"Version:1.0\r\nStartFragment:43\r\nEndFragment:40\r\n<p>abc", false, L""},
      {"Version:1.0\r\nStartFragment:-1\r\nEndFragment:43\r\n<p>abc", false, L""},
      {"Version:1.0\r\nStartFragment:x\r\nEndFragment:43\r\n<p>abc", false, L""},
      {"Version:1.0\r\nEndFragment:43\r\n<p>abc", false, L""},
      {"Version:1.0\r\nStartFragment:47\r\nEndFragment:51\r\n\r\n\r\n\r\n\r\n", false, L""},
      {"", false, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    // The old content shows that a refused document also empties the fragment.
    OVString fragment(L"stale");
    EXPECT_EQ(ovsystem::ParseClipboardHtml(reinterpret_cast<const uint8_t*>(c.document),
                                           static_cast<int>(strlen(c.document)), fragment),
              c.parsed);
    EXPECT_EQ(Wide(fragment), c.fragment);
  }
}

TEST(OVClipboardHtml, Parse_SurvivesEveryMutation) {
  OVByteBuffer built;
  ASSERT_TRUE(ovsystem::BuildClipboardHtml(L"<i>\x00E9t\x00E9</i>", built));
  const std::string document(reinterpret_cast<const char*>(built.GetData()), built.GetLength());
  ovtest::ForEachMutation(document, [](const std::string& bytes) {
    OVString fragment;
    // The result is not checked, since a changed document may or may not still parse; the test
    // asks that the parser returns whatever the bytes are.
    ovsystem::ParseClipboardHtml(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                 fragment);
  });
}

}  // namespace
