// OVFile over text and binary files in a folder of this process: line readers with every
// line-ending form, positions around the read-ahead, text writers, dispositions and names.

#include "system/files/OVFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovmodtest::Narrow;
using ovtest::Wide;

namespace {

// The tests run OVFile on real files in a scratch folder that is made for each test and removed
// after it. Path records each name it hands out, and Write goes through it, so TearDown knows what
// to delete. The expected contents are raw bytes, with Utf16 turning wide text into the bytes a
// file should hold. Many tests mix line reading with positions, plain reads and writes, because
// all of them must agree on one logical file position. The three aliases only group the tests by
// subject.
class OVFileTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = ovmodtest::MakeScratchFolder(); }
  void TearDown() override {
    // The files go first because RemoveDirectoryW refuses a folder that is not empty. A name that
    // was never created, or was recorded twice, only makes a DeleteFileW call fail, and that
    // result is ignored.
    for (const std::wstring& path : made_) DeleteFileW(path.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  // The name is appended directly, so folder_ has to end with a backslash.
  std::wstring Path(const std::wstring& name) {
    made_.push_back(folder_ + name);
    return folder_ + name;
  }
  std::wstring Write(const std::wstring& name, const std::string& bytes) {
    const std::wstring path = Path(name);
    ovmodtest::WriteTextFile(path, bytes);
    return path;
  }
  static std::string Utf16(const std::wstring& text) {
    // Copies the units as they lie in memory, two bytes each with the low byte first, without a
    // byte order mark or a terminating zero.
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  }
  static std::string Bytes(const std::wstring& path) {
    const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  std::wstring folder_;
  std::vector<std::wstring> made_;
};

using OVFileLines = OVFileTest;
using OVFileText = OVFileTest;
using OVFileOpen = OVFileTest;

// The table fixes what ends a line: a line feed or a zero unit, neither of which is returned. A
// carriage return is ordinary text, so "a\r\nb" gives "a\r" and "b".
TEST_F(OVFileLines, ReadLine_EveryLineEndingForm) {
  struct Case {
    const wchar_t* name;
    std::wstring text;
    std::vector<std::wstring> lines;
  } cases[] = {
      {L"crlf", std::wstring(L"a\r\nb"), {L"a\r", L"b"}},
      {L"lf with last", std::wstring(L"a\nb\n"), {L"a", L"b"}},
      {L"empty middle", std::wstring(L"a\n\nb"), {L"a", L"", L"b"}},
      {L"cr only", std::wstring(L"a\rb"), {L"a\rb"}},
      {L"zero unit", std::wstring(L"a\0b", 3), {L"a", L"b"}},
      {L"empty file", std::wstring(), {}},
      // An empty line at the very end reads as the end.
      {L"only a feed", std::wstring(L"\n"), {}},
      {L"two feeds at the end", std::wstring(L"a\n\n"), {L"a"}},
      {L"non-ASCII", std::wstring(L"\x00E9t\x00E9\n\x4E2D\xD83C\xDFB5"), {L"\x00E9t\x00E9", L"\x4E2D\xD83C\xDFB5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    OVFile file(OVString(Write(std::wstring(c.name) + L".txt", Utf16(c.text)).c_str()), OVFile::kRead,
                OVFile::kShareRead, OVFile::kOpenExisting);
    ASSERT_TRUE(file.Open());
    // The reading loop stops at ten lines, so a reader that never reports the end fails the
    // comparison instead of hanging the test.
    std::vector<std::wstring> lines;
    OVString line;
    while (file.ReadLine(line) && lines.size() < 10) lines.push_back(Wide(line));
    EXPECT_EQ(lines, c.lines);
    EXPECT_TRUE(file.IsAtEnd());
  }
}

TEST_F(OVFileLines, ReadLine_NeverChangesAStringThatSharesTheLine) {
  OVFile file(OVString(Write(L"shared.txt", Utf16(L"first line\nsecond\n\n")).c_str()), OVFile::kRead, 0,
              OVFile::kOpenExisting);
  ASSERT_TRUE(file.Open());
  OVString line;
  ASSERT_TRUE(file.ReadLine(line));
  // This copy may share its text with line, so the next ReadLine must not write into that shared
  // text.
  const OVString kept = line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(Wide(kept), L"first line");
  EXPECT_EQ(Wide(line), L"second");
  const OVString second = line;
  // Only an empty last line is left, which reads as the end. The failed call also empties line,
  // and the copy in second must keep its text.
  EXPECT_FALSE(file.ReadLine(line));
  EXPECT_EQ(Wide(line), L"");
  EXPECT_EQ(Wide(second), L"second");
}

TEST_F(OVFileLines, LongLinesAcrossBlocksAndAnOddStart) {
  // One byte before the text puts every unit across the read-ahead's block edges.
  const std::wstring longLine(100000, L'\x00E9');
  OVFile file(OVString(Write(L"long.txt", "X" + Utf16(longLine + L"\nnext\r\n")).c_str()), OVFile::kRead, 0,
              OVFile::kOpenExisting);
  ASSERT_TRUE(file.Open());
  char first = 0;
  int read = 0;
  // Reading the single "X" moves the position to 1, so every following unit starts at an odd
  // offset.
  ASSERT_TRUE(file.Read(&first, 1, &read));
  ASSERT_EQ(read, 1);
  EXPECT_EQ(Wide(file.ReadLineWide()), longLine);
  // One byte for the "X", then 100000 units and the line feed at two bytes each, gives 200003. The
  // position counts what was consumed, not what was read ahead.
  EXPECT_EQ(file.GetPosition(), 1 + 2 * 100001);
  EXPECT_EQ(Wide(file.ReadLineWide()), L"next\r");
  EXPECT_TRUE(file.IsAtEnd());
}

TEST_F(OVFileLines, OtherOperationsSeeThePositionAfterTheLine) {
  const std::wstring path = Write(L"mixed.txt", Utf16(L"one\ntwo\nthree\n"));
  OVFile file(OVString(path.c_str()), OVFile::kRead | OVFile::kWrite, 0, OVFile::kOpenExisting);
  ASSERT_TRUE(file.Open());
  EXPECT_EQ(Wide(file.ReadLineWide()), L"one");
  // "one" and its line feed are four units, so the next line starts at byte 8.
  EXPECT_EQ(file.GetPosition(), 8);
  wchar_t unit = 0;
  int read = 0;
  // Takes the "t" of "two" from bytes 8 and 9; the line reader must then go on at byte 10 and
  // return only "wo".
  ASSERT_TRUE(file.Read(&unit, 2, &read));
  EXPECT_EQ(unit, L't');
  EXPECT_EQ(Wide(file.ReadLineWide()), L"wo");
  // The write has to land at byte 16, where the third line starts. Its five units fill bytes 16 to
  // 25 and leave the line feed at 26 in place.
  ASSERT_TRUE(file.WriteText(L"THREE"));  // overwrites the third line in place
  EXPECT_EQ(file.Seek(0, FILE_BEGIN), 0);
  EXPECT_EQ(Wide(file.ReadLineWide()), L"one");
  // A move by zero from the current position reports the position after the line, 8, even if more
  // of the file has been read ahead.
  EXPECT_EQ(file.Seek(0, FILE_CURRENT), 8);
  EXPECT_EQ(Wide(file.ReadLineWide()), L"two");
  EXPECT_EQ(Wide(file.ReadLineWide()), L"THREE");
  // The file was opened without sharing, so it is closed before Bytes opens it again.
  file.Close();
  EXPECT_EQ(Bytes(path), Utf16(L"one\ntwo\nTHREE\n"));
}

TEST_F(OVFileLines, ReadLineUtf8_DecodesUpToEachLineFeed) {
  OVFile file(OVString(Write(L"utf8.txt", "h\xC3\xA9llo\r\nw\xC3\xB6rld\n\nend").c_str()), OVFile::kRead, 0,
              OVFile::kOpenExisting);
  ASSERT_TRUE(file.Open());
  EXPECT_EQ(Wide(file.ReadLineUtf8()), L"h\x00E9llo\r");
  EXPECT_EQ(Wide(file.ReadLineUtf8()), L"w\x00F6rld");
  // An empty line in the middle gives the same empty text as the call at the end below; IsAtEnd
  // tells the two apart.
  EXPECT_EQ(Wide(file.ReadLineUtf8()), L"");
  // Byte count, not characters: the first line takes 8 bytes with its two-byte letter and both
  // line-end characters, the second 7, the empty one 1.
  EXPECT_EQ(file.GetPosition(), 16);
  EXPECT_EQ(Wide(file.ReadLineUtf8()), L"end");
  EXPECT_TRUE(file.IsAtEnd());
  EXPECT_EQ(Wide(file.ReadLineUtf8()), L"");
}

TEST_F(OVFileText, WritersProduceExactBytes) {
  struct Case {
    const char* name;
    // A member pointer lets one loop run all three writers, which share this signature.
    bool (OVFile::*write)(const OVString&);
    OVString text;
    // The UTF-16 row gives its length explicitly, since a string built from the bare literal would
    // stop at the first zero byte.
    std::string bytes;
  } cases[] = {
      {"utf16", &OVFile::WriteText, L"ab", std::string("a\0b\0", 4)},
      {"utf16 empty", &OVFile::WriteText, L"", ""},
      {"utf8", &OVFile::WriteTextUtf8, L"\x00E9", "\xC3\xA9"},
      {"utf8 three bytes", &OVFile::WriteTextUtf8, L"\x20AC!", "\xE2\x82\xAC!"},
      {"utf8 empty", &OVFile::WriteTextUtf8, L"", ""},
      {"ansi", &OVFile::WriteTextAnsi, L"abc", "abc"},
      {"ansi empty", &OVFile::WriteTextAnsi, L"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = Path(std::wstring(c.name, c.name + strlen(c.name)) + L".bin");
    OVFile file(OVString(path.c_str()), OVFile::kWrite, 0, OVFile::kCreateAlways);
    ASSERT_TRUE(file.Open());
    // Writing an empty text must succeed too and leave a file of zero bytes.
    EXPECT_TRUE((file.*c.write)(c.text));
    file.Close();
    EXPECT_EQ(Bytes(path), c.bytes);
  }
}

TEST_F(OVFileText, WritersReportAFailedWrite) {
  const std::wstring path = Write(L"readonly.txt", "x");
  // The writes fail because the file is opened for reading only; the file itself carries no
  // read-only attribute.
  OVFile file(OVString(path.c_str()), OVFile::kRead, OVFile::kShareRead, OVFile::kOpenExisting);
  ASSERT_TRUE(file.Open());
  EXPECT_FALSE(file.WriteTextAnsi(L"abc"));
  EXPECT_FALSE(file.WriteText(L"abc"));
  EXPECT_FALSE(file.WriteTextUtf8(L"abc"));
  EXPECT_FALSE(file.WriteAll("abc", 3));
  EXPECT_TRUE(file.IsOpen());  // a failed write leaves the file open
}

TEST_F(OVFileOpen, DispositionsAndClosedFiles) {
  const std::wstring existing = Write(L"existing.txt", "12345");
  const std::wstring missing = Path(L"missing.txt");
  struct Case {
    // The value 9 stands for a number outside the named dispositions; its rows expect the same
    // results as kOpenExisting.
    int disposition;
    bool onExisting;
    bool opens;
    // The -1 rows are those that must not open, and their size is not compared.
    int64_t size;  // after opening
  } cases[] = {
      {OVFile::kCreateAlways, true, true, 0},        {OVFile::kCreateNew, true, false, -1},
      {OVFile::kOpenAlways, true, true, 5},          {OVFile::kOpenExisting, true, true, 5},
      {OVFile::kTruncateExisting, true, true, 0},    {9, true, true, 5},
      {OVFile::kCreateNew, false, true, 0},          {OVFile::kOpenExisting, false, false, -1},
      {OVFile::kTruncateExisting, false, false, -1}, {9, false, false, -1},
      {OVFile::kOpenAlways, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.disposition) + (c.onExisting ? " on existing" : " on missing"));
    // Both files are reset for each row, because earlier rows empty the existing file or create
    // the missing one.
    Write(L"existing.txt", "12345");
    DeleteFileW(missing.c_str());
    // Write access is needed in the truncating rows, as Windows truncates an existing file only
    // through a handle opened for writing.
    OVFile file(OVString((c.onExisting ? existing : missing).c_str()), OVFile::kRead | OVFile::kWrite, 0,
                c.disposition);
    EXPECT_EQ(file.Open(), c.opens);
    if (c.opens) {
      EXPECT_EQ(file.GetSize(), c.size);
    }
  }
  // Never opened: position and seek answer -1, while Close still reports success.
  OVFile closed(OVString(existing.c_str()), OVFile::kRead, 0, OVFile::kOpenExisting);
  EXPECT_EQ(closed.GetPosition(), -1);
  EXPECT_EQ(closed.Seek(0, FILE_BEGIN), -1);
  EXPECT_TRUE(closed.Close());
  EXPECT_EQ(closed.GetSize(), 5);  // the size of the file the name names
  EXPECT_FALSE(closed.IsAtEnd());
  // The last row of the table created this file, so it has to go before the size of a missing file
  // can be asked for.
  DeleteFileW(missing.c_str());
  closed.SetName(OVString(missing.c_str()));
  EXPECT_EQ(closed.GetSize(), -1);
}

TEST_F(OVFileOpen, NamesWithForwardSlashesAndFileUrls) {
  const std::wstring path = Write(L"named file.txt", "named");
  std::wstring slashed = path;
  for (wchar_t& c : slashed) {
    if (c == L'\\') c = L'/';
  }
  std::wstring url = L"file:///" + slashed;
  // Replaces the ten characters of "named file" with the escaped form, so the URL opens the file
  // only if %20 is decoded to a space.
  url.replace(url.find(L"named file"), 10, L"named%20file");
  for (const std::wstring& name : {slashed, url}) {
    SCOPED_TRACE(Narrow(name));
    OVFile file(OVString(name.c_str()), OVFile::kRead, OVFile::kShareRead, OVFile::kOpenExisting);
    ASSERT_TRUE(file.Open());
    EXPECT_EQ(file.GetSize(), 5);
  }
}

TEST_F(OVFileOpen, SharingAndDeleteOnClose) {
  const std::wstring path = Write(L"shared.txt", "x");
  OVFile exclusive(OVString(path.c_str()), OVFile::kRead, 0, OVFile::kOpenExisting);
  ASSERT_TRUE(exclusive.Open());
  // Fails although it offers to share reading, because the first handle allows no sharing at all.
  // The same object opens once that handle is closed.
  OVFile second(OVString(path.c_str()), OVFile::kRead, OVFile::kShareRead, OVFile::kOpenExisting);
  EXPECT_FALSE(second.Open());
  exclusive.Close();
  EXPECT_TRUE(second.Open());
  second.Close();

  const std::wstring temporary = Path(L"temporary.txt");
  OVFile scratch(OVString(temporary.c_str()), OVFile::kWrite, OVFile::kShareDelete, OVFile::kCreateAlways);
  // Set before Open, so the file exists while it is open and is gone after Close.
  scratch.SetDeleteOnClose(true);
  ASSERT_TRUE(scratch.Open());
  EXPECT_NE(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);
  scratch.Close();
  EXPECT_EQ(GetFileAttributesW(temporary.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
