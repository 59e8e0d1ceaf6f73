// Version resources of a test library built with its own resource script
// (system/testdata/versioned), also from a folder whose name no code page holds, and the
// 64-bit version numbers.

#include "system/info/OVVersionInfo.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "system/modules/OVModuleTestSupport.h"

using ovmodtest::Narrow;

namespace {

// Reads the version resource of a built test library and checks the packing, parsing, formatting
// and comparing of version numbers. The library is read both from its own path and from a copy
// under a folder and file name in several scripts, and both must give the same values.
// WidePathCopy makes that copy and removes it when the test ends. Variables are often filled with
// a stale value before a call, to show whether a failure clears them or leaves them alone.
std::wstring VersionedLibrary() {
  return ovtest::ModuleFolder() + L"OVVersioned.dll";
}

// A copy of the test library in a folder named with characters of several scripts.
class WidePathCopy {
 public:
  // ASSERT macros cannot be used in a constructor, so the outcome is kept in copied_ for the test
  // to assert on.
  WidePathCopy() {
    // A \x escape takes in every hexadecimal digit that follows it, so the character after each
    // one must not be such a digit; here the "o" ends \x00ED. The closing backslash lets the file
    // name be appended directly.
    folder_ = ovmodtest::MakeScratchFolder() + L"Vers\x00EDon \x266A \x4E2D\x6587\\";
    CreateDirectoryW(folder_.c_str(), nullptr);
    path_ = folder_ + L"\x0411\x0438\x0431\x043B\x0438\x043E.dll";
    copied_ = CopyFileW(VersionedLibrary().c_str(), path_.c_str(), FALSE) != FALSE;
  }
  ~WidePathCopy() {
    // The file has to go before its folder, since only an empty folder can be removed.
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(folder_.c_str());
  }
  bool Copied() const { return copied_; }
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring folder_;
  std::wstring path_;
  bool copied_ = false;
};

TEST(OVVersionInfo, ReadsFixedVersionAndStringsFromPlainAndWidePaths) {
  WidePathCopy copy;
  ASSERT_TRUE(copy.Copied());
  for (const std::wstring& path : {VersionedLibrary(), copy.Path()}) {
    SCOPED_TRACE(Narrow(path));
    OVVersionInfo info(OVString(path.c_str()));
    ASSERT_TRUE(info.IsLibraryLoaded());
    EXPECT_EQ(info.GetPath(), path.c_str());
    OVString text;
    ASSERT_EQ(info.GetFileVersionText(text, true), S_OK);
    EXPECT_EQ(text, L"5.1.2600.5512");
    ASSERT_EQ(info.GetFileVersionText(text, false), S_OK);
    EXPECT_EQ(text, L"5.1.2600");
    uint64_t version = 0;
    ASSERT_EQ(info.GetFileVersion64(&version), S_OK);
    EXPECT_EQ(version, MakeVersion64(5, 1, 2600, 5512));

    // The getters share one signature, so a table of member pointers can run them all on the same
    // object.
    struct Value {
      HRESULT (OVVersionInfo::*get)(OVString&);
      const wchar_t* expected;
    } values[] = {
        {&OVVersionInfo::GetCompanyName, L"Orvane \x00D6sterreich \x266A"},
        {&OVVersionInfo::GetFileDescription, L"Versioned test library \x4E2D\x6587"},
        {&OVVersionInfo::GetLegalCopyright, L"\x00A9 Orvane"},
        {&OVVersionInfo::GetProductName, L"Quavera Test"},
        {&OVVersionInfo::GetProductVersionText, L"2,5"},
    };
    for (const Value& value : values) {
      SCOPED_TRACE(Narrow(value.expected));
      EXPECT_EQ((info.*value.get)(text), S_OK);
      EXPECT_EQ(text, value.expected);
    }
    // The test library has no Comments value. text still holds the product version from the loop
    // above, so the next check shows that a failed query empties it.
    EXPECT_EQ(info.GetStringValue(text, L"\\StringFileInfo\\%04x%04x\\Comments"), E_FAIL);
    EXPECT_TRUE(text.IsEmpty());
    ASSERT_EQ(info.GetProductVersion64(&version), S_OK);
    // The product version text is "2,5" with a comma and only two parts, so its comma is read as a
    // dot and the missing parts become 0.
    EXPECT_EQ(version, MakeVersion64(2, 5, 0, 0));

    EXPECT_EQ(ReadFileVersion64(OVString(path.c_str())), MakeVersion64(5, 1, 2600, 5512));
    EXPECT_EQ(GetFileVersionText(OVString(path.c_str()), false), L"5.1.2600");
  }
}

TEST(OVVersionInfo, FilesWithoutAResourceFailAndHoldNoPath) {
  const std::wstring withoutResource = ovtest::ModuleFolder() + L"OVNullEntry.dll";
  // Three ways to fail: a library without a version resource, a file that does not exist, and an
  // empty path.
  for (const std::wstring& path : {withoutResource, ovtest::ModuleFolder() + L"Missing.dll", std::wstring()}) {
    SCOPED_TRACE(Narrow(path));
    OVVersionInfo info;
    EXPECT_EQ(info.Load(OVString(path.c_str())), E_FAIL);
    // The path is given up along with the file, so a non-empty path means that a resource is held.
    EXPECT_TRUE(info.GetPath().IsEmpty());
    OVString text(L"stale");
    EXPECT_EQ(info.GetFileVersionText(text, true), E_FAIL);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(info.GetCompanyName(text), E_FAIL);
    // 99 makes it visible that a failure writes 0 instead of leaving the number alone.
    uint64_t version = 99;
    EXPECT_EQ(info.GetFileVersion64(&version), E_FAIL);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(ReadFileVersion64(OVString(path.c_str())), 0u);
    EXPECT_TRUE(GetFileVersionText(OVString(path.c_str()), true).IsEmpty());
  }
}

TEST(OVVersionInfo, FileVersionNumberRefusesNullArguments) {
  uint64_t version = 123;
  EXPECT_EQ(GetFileVersionNumber(nullptr, &version), E_INVALIDARG);
  // Refused arguments leave the output untouched, unlike the failed reads above, which set it to
  // 0.
  EXPECT_EQ(version, 123u);
  EXPECT_EQ(GetFileVersionNumber(VersionedLibrary().c_str(), nullptr), E_INVALIDARG);
  EXPECT_EQ(GetFileVersionNumber(VersionedLibrary().c_str(), &version), S_OK);
  EXPECT_EQ(version, MakeVersion64(5, 1, 2600, 5512));
  ReadFileVersion64To(OVString(VersionedLibrary().c_str()), &version);
  EXPECT_EQ(version, MakeVersion64(5, 1, 2600, 5512));
}

TEST(OVVersionInfo, ModuleVersionTextIsTheTestProgramsOwn) {
  // The test program has no version resource.
  EXPECT_TRUE(GetModuleVersionText(true).IsEmpty());
}

// The rows cover missing parts, commas with and without spaces, a fifth part and a part that is
// too large: 70000 is cut to 16 bits and becomes 70000 - 65536 = 4464. The hexadecimal row shows
// the layout directly: 11 is 0x000B, 0 is 0x0000, 5721 is 0x1659 and 5145 is 0x1419.
TEST(OVVersion64, ParseFormatAndCompare) {
  struct Case {
    const wchar_t* text;
    uint64_t expected;
  } parses[] = {
      {L"1.2.3.4", MakeVersion64(1, 2, 3, 4)},
      {L"10.0", MakeVersion64(10, 0, 0, 0)},
      {L"2,5", MakeVersion64(2, 5, 0, 0)},
      {L"1, 2, 3, 4", MakeVersion64(1, 2, 3, 4)},
      {L"", 0},
      {L"70000.1", MakeVersion64(4464, 1, 0, 0)},
      {L"1.2.3.4.5", MakeVersion64(1, 2, 3, 4)},
      {L"11.0.5721.5145", 0x000B000016591419ull},
  };
  for (const Case& c : parses) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(ParseVersion64(c.text), c.expected);
  }
  // The outermost parts are cut as well: 0x12345 keeps 0x2345, and 0x10001 keeps 1 without adding
  // to the build.
  EXPECT_EQ(MakeVersion64(0x12345, 0, 0, 0x10001), MakeVersion64(0x2345, 0, 0, 1));
  EXPECT_EQ(FormatVersion64(MakeVersion64(1, 2, 3, 0)), L"1.2.3");
  EXPECT_EQ(FormatVersion64(MakeVersion64(1, 2, 3, 4)), L"1.2.3.4");
  // With the largest major and revision the top bit of the number is set, and the parts must still
  // come out as positive values.
  EXPECT_EQ(FormatVersion64(MakeVersion64(65535, 0, 0, 65535)), L"65535.0.0.65535");

  // The first two rows would come out the other way round if the texts were compared character by
  // character, since "1" sorts before "9".
  struct Comparison {
    const wchar_t* a;
    const wchar_t* b;
    int expected;
  } comparisons[] = {
      {L"1.10", L"1.9", 1},
      {L"1.9", L"1.10", -1},
      {L"2.0", L"2.0.0.0", 0},
      {L"2,5", L"2.5", 0},
  };
  for (const Comparison& c : comparisons) {
    SCOPED_TRACE(Narrow(c.a) + " vs " + Narrow(c.b));
    EXPECT_EQ(CompareVersionTexts(c.a, c.b), c.expected);
  }
}

}  // namespace
