// The file-writing members of the core types: exact bytes per encoding code, folders made
// on the way, cleaned names, and refusals that leave no file behind.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVEncoding.h"
#include "core/OVStringArray.h"
#include "core/OVXMLDoc.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

namespace {

// Each test works in a scratch folder of its own, which TearDown deletes with everything in it.
class OVCoreFileMembers : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = ovmodtest::MakeScratchFolder(); }
  void TearDown() override { DeleteFolderTree(OVString(folder_.c_str()), nullptr); }
  // Built from the iterators, so zero bytes survive and UTF-16 content compares in full.
  std::string Bytes(const std::wstring& relative) {
    const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(folder_ + relative);
    return std::string(bytes.begin(), bytes.end());
  }
  bool Exists(const std::wstring& relative) {
    return GetFileAttributesW((folder_ + relative).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // Relative names are appended without a separator, so this must end in one.
  std::wstring folder_;
};

// The three characters take 3 bytes in ANSI, 2 + 3 + 1 = 6 in UTF-8 and 6 in UTF-16, plus 3 or 2
// for a mark. Literals are split before "a" because it would otherwise be read as another hex
// digit of the escape.
TEST_F(OVCoreFileMembers, StringSaveToFile_EveryEncodingCode) {
  const OVString text(
      L"\x00E9\x20AC"
      L"a");
  struct Case {
    int encoding;
    bool saved;
    std::string bytes;
  } cases[] = {
      {kEncodingAnsi, true,
       "\xE9\x80"
       "a"},  // the prefix's ANSI code page is 1252
      {kEncodingUtf8, true,
       "\xC3\xA9\xE2\x82\xAC"
       "a"},
      {kEncodingUtf16, true,
       std::string("\xFF\xFE\xE9\x00\xAC\x20"
                   "a\x00",
                   8)},
      {kEncodingUtf16NoMark, true,
       std::string("\xE9\x00\xAC\x20"
                   "a\x00",
                   6)},
      {kEncodingUtf8WithMark, true,
       "\xEF\xBB\xBF\xC3\xA9\xE2\x82\xAC"
       "a"},
      {kEncodingAutomatic, false, ""},
      {kEncodingUtf32, false, ""},
      {9, false, ""},
  };
  // The code is part of the name, so each case has its own file and a refused code can be shown to
  // leave none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::wstring name = L"Sub folder\\text " + std::to_wstring(c.encoding) + L".txt";
    EXPECT_EQ(text.SaveToFile(OVString((folder_ + name).c_str()), c.encoding), c.saved);
    EXPECT_EQ(Exists(name), c.saved);
    if (c.saved) {
      EXPECT_EQ(Bytes(name), c.bytes);
    }
  }
  // An empty text writes the mark alone.
  EXPECT_TRUE(OVString().SaveToFile(OVString((folder_ + L"empty.txt").c_str()), kEncodingUtf16));
  EXPECT_EQ(Bytes(L"empty.txt"), "\xFF\xFE");
  // Zero converted bytes count as a failure only for a text that is not empty.
  EXPECT_TRUE(OVString().SaveToFile(OVString((folder_ + L"empty ansi.txt").c_str()), kEncodingAnsi));
  EXPECT_EQ(Bytes(L"empty ansi.txt"), "");
}

// Both '?' and '*' become '_', so the second save reaches the first one's file. Its text is
// shorter on purpose: without truncation, the tail of "first, longer" would remain.
TEST_F(OVCoreFileMembers, StringSaveToFile_CleansTheNameAndReplacesTheFile) {
  ASSERT_TRUE(OVString(L"first, longer").SaveToFile(OVString((folder_ + L"a?b*.txt").c_str()), kEncodingUtf8));
  EXPECT_EQ(Bytes(L"a_b_.txt"), "first, longer");
  ASSERT_TRUE(OVString(L"second").SaveToFile(OVString((folder_ + L"a_b_.txt").c_str()), kEncodingUtf8));
  EXPECT_EQ(Bytes(L"a_b_.txt"), "second");
}

// Covers n below, at and above the 10 bytes held, then zero and negative. The folders Deep\er do
// not exist beforehand, so the first case also needs them made.
TEST_F(OVCoreFileMembers, ByteBufferWritesItsFirstBytes) {
  OVByteBuffer buffer;
  buffer.Append("0123456789", 10);
  struct Case {
    int n;
    bool saved;
    std::string bytes;
  } cases[] = {{4, true, "0123"}, {10, true, "0123456789"}, {99, true, "0123456789"}, {0, false, ""}, {-1, false, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::wstring name = L"Deep\\er\\bytes " + std::to_wstring(c.n) + L".bin";
    EXPECT_EQ(buffer.SaveToFile(OVString((folder_ + name).c_str()), c.n), c.saved);
    EXPECT_EQ(Exists(name), c.saved);
    if (c.saved) {
      EXPECT_EQ(Bytes(name), c.bytes);
    }
  }
  // A null pointer is refused even with a positive count; the empty buffer below is refused
  // because its 4 is capped to 0.
  EXPECT_FALSE(OVByteBuffer::WriteBytesToFile(OVString((folder_ + L"null.bin").c_str()), nullptr, 4));
  EXPECT_FALSE(OVByteBuffer().SaveToFile(OVString((folder_ + L"empty.bin").c_str()), 4));
  EXPECT_FALSE(Exists(L"null.bin"));
  EXPECT_FALSE(Exists(L"empty.bin"));
}

// The separator goes between elements only: the trailing line break in the expected bytes comes
// from the empty third element.
TEST_F(OVCoreFileMembers, StringArrayAndXmlDocument) {
  OVStringArray lines;
  lines.Add(L"one");
  lines.Add(L"tw\x00F6");
  lines.Add(L"");
  ASSERT_TRUE(lines.SaveToFile(OVString((folder_ + L"lines.txt").c_str()), kEncodingUtf8, L"\r\n"));
  EXPECT_EQ(Bytes(L"lines.txt"), "one\r\ntw\xC3\xB6\r\n");

  OVXMLDoc document;
  // The declaration, the line break and the short form of the empty element must come back as
  // parsed; only the accented letter changes, into two UTF-8 bytes without a mark.
  ASSERT_TRUE(document.ParseText(L"<?xml version=\"1.0\"?>\r\n<a b=\"\x00E9\"><c/></a>"));
  ASSERT_TRUE(document.SaveFile((folder_ + L"doc.xml").c_str()));
  EXPECT_EQ(Bytes(L"doc.xml"), "<?xml version=\"1.0\"?>\r\n<a b=\"\xC3\xA9\"><c/></a>");
}

}  // namespace
