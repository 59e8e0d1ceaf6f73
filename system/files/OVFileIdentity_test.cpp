// Path classes, long forms and network forms.

#include "system/files/OVFileIdentity.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/modules/OVModuleTestSupport.h"

using ovmodtest::Narrow;

namespace {

// The pairs that differ in one character mark the limits: three backslashes, or two alone, are UNC
// but not absolute, a digit may start a server name but not a drive, and a forward slash after the
// colon does not count. Null is tested after the loop because the trace needs a text.
TEST(OVFileIdentity, UncAndAbsolutePaths) {
  struct Case {
    const wchar_t* text;
    bool unc;
    bool absolute;
  } cases[] = {
      {L"C:\\x", false, true}, {L"z:\\", false, true},   {L"\\\\srv\\x", true, true}, {L"\\\\1srv\\x", true, true},
      {L"C:x", false, false},  {L"\\x", false, false},   {L"\\\\\\x", true, false},   {L"\\\\", true, false},
      {L"", false, false},     {L"1:\\x", false, false}, {L"C:/x", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    EXPECT_EQ(IsUNCPath(c.text), c.unc);
    EXPECT_EQ(IsAbsolutePath(c.text), c.absolute);
  }
  EXPECT_FALSE(IsUNCPath(nullptr));
  EXPECT_FALSE(IsAbsolutePath(nullptr));
}

// Where the volume keeps no short names, GetShortPathNameW returns the long path itself and the
// comparison still holds.
TEST(OVFileIdentity, LongPathOfShortNames) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring file = folder + L"A rather long file name.text";
  ovmodtest::WriteTextFile(file, "x");
  wchar_t shortPath[MAX_PATH] = {};
  GetShortPathNameW(file.c_str(), shortPath, MAX_PATH);
  EXPECT_EQ(GetLongPathOrSelf(shortPath, false).CompareNoCase(file.c_str()), 0)
      << Narrow(GetLongPathOrSelf(shortPath, false).GetText());
  const OVString missing((folder + L"missing.txt").c_str());
  // The long form can be found only for an existing file. The same missing path therefore comes
  // back unchanged or empty, depending on keepEmpty alone.
  EXPECT_EQ(GetLongPathOrSelf(missing, false), missing);
  EXPECT_TRUE(GetLongPathOrSelf(missing, true).IsEmpty());
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

// Covers the ways to leave a path alone: a drive without a connection, a server that does not
// answer, a second character that is not ':', and a text too short to hold a drive. The path is
// compared afterwards because it is an in-out argument. C: is taken to be a local drive.
TEST(OVFileIdentity, LocalPathsHaveNoNetworkForm) {
  for (const wchar_t* text :
       {L"C:\\music\\a.flac", L"\\\\nonexistent-server-for-tests\\share\\a.flac", L"relative\\a.flac", L""}) {
    SCOPED_TRACE(Narrow(text));
    OVString path(text);
    EXPECT_FALSE(ResolveNetworkPath(path, true));
    EXPECT_EQ(path, text);
  }
}

// Gives each test a scratch folder of its own and removes it afterwards. Files made through Make
// are recorded in made_, so a test must use Make for whatever it wants cleaned up.
class IdentityTest : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    folder_ = ovmodtest::MakeScratchFolder();
  }
  void TearDown() override {
    for (const std::wstring& path : made_) {
      // DeleteFileW refuses read-only files, so the attribute is taken off first. The files go
      // before the folders, since RemoveDirectoryW removes only empty ones.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      DeleteFileW(path.c_str());
    }
    // Only one test makes this sub-folder. Creating it here does nothing when it exists and
    // otherwise gives the next line something to remove.
    CreateDirectoryW((folder_ + L"B").c_str(), nullptr);
    RemoveDirectoryW((folder_ + L"B").c_str());
    RemoveDirectoryW(folder_.c_str());
    ModuleTest::TearDown();
  }
  // The path is recorded before the file is written, so a test that stops early still has it
  // cleaned up. A sub-folder named in the argument must exist already.
  OVString Make(const std::wstring& name, const std::string& bytes) {
    made_.push_back(folder_ + name);
    ovmodtest::WriteTextFile(folder_ + name, bytes);
    return OVString((folder_ + name).c_str());
  }

  std::wstring folder_;
  std::vector<std::wstring> made_;
};

using OVCanOpen = IdentityTest;
using OVSameFile = IdentityTest;

// Default answers are chosen opposite to the expected result, so falling back to the default would
// fail the test.
TEST_F(OVCanOpen, ReadOnlyHeldOpenAndUrls) {
  const OVString plain = Make(L"plain.txt", "x");
  const OVString readOnly = Make(L"read-only.txt", "x");
  SetFileAttributesW(readOnly, FILE_ATTRIBUTE_READONLY);
  // Starts as true to show that the call clears it.
  bool isReadOnly = true;
  EXPECT_TRUE(CanOpenForWriting(plain, false, &isReadOnly));
  EXPECT_FALSE(isReadOnly);
  EXPECT_FALSE(CanOpenForWriting(readOnly, true, &isReadOnly));
  EXPECT_TRUE(isReadOnly);
  EXPECT_TRUE(CanOpenForReading(readOnly, false));
  {
    // Another handle writes the file: neither test passes.
    OVFileHandle writer(CreateFileW(plain, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(writer.IsValid());
    // The writer shares both reading and writing, so the refusals come from the probes' own
    // sharing, which does not allow another writer. The flag is true from the check above and must
    // be cleared: a file in use is not reported as read-only.
    EXPECT_FALSE(CanOpenForWriting(plain, true, &isReadOnly));
    EXPECT_FALSE(isReadOnly);
    EXPECT_FALSE(CanOpenForReading(plain, true));
  }
  {
    // Another handle only reads it: reading still passes, writing does not.
    OVFileHandle reader(
        CreateFileW(plain, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(CanOpenForReading(plain, false));
    EXPECT_FALSE(CanOpenForWriting(plain, true, nullptr));
  }
  // Both answers are tried, since a single one could match a fixed result. The URL is not a plain
  // file path, so it is never opened and no server has to listen.
  for (bool answer : {true, false}) {
    EXPECT_EQ(CanOpenForReading(L"http://127.0.0.1/file.mp3", answer), answer);
    EXPECT_EQ(CanOpenForWriting(L"http://127.0.0.1/file.mp3", answer, &isReadOnly), answer);
    EXPECT_EQ(CanOpenForReading(OVString((folder_ + L"missing.txt").c_str()), answer), answer);
    EXPECT_EQ(CanOpenForWriting(OVString((folder_ + L"missing.txt").c_str()), answer, nullptr), answer);
  }
}

// The upper-case form matches on the text alone; the short form needs the long-path step.
TEST_F(OVSameFile, NamesLongFormsAndFolders) {
  const OVString file = Make(L"A long file name.txt", "x");
  CreateDirectoryW((folder_ + L"B").c_str(), nullptr);
  // Same name and same content in another folder: for local files, neither may make two paths
  // count as one file.
  const OVString other = Make(L"B\\A long file name.txt", "x");
  wchar_t shortPath[MAX_PATH] = {};
  GetShortPathNameW(file, shortPath, MAX_PATH);
  OVString upper(file);
  upper.MakeUpper();
  EXPECT_TRUE(IsSameFile(file, upper));
  EXPECT_TRUE(IsSameFile(file, shortPath));
  EXPECT_FALSE(IsSameFile(file, other));  // local files in two folders
  EXPECT_FALSE(IsSameFile(file, OVString((folder_ + L"another.txt").c_str())));
}

// The sizes sit around the block of 65536 bytes: one pair is exactly one block against one byte
// more. 200000 bytes need a fourth, partial block, and the changed last byte lies in it, so a
// comparison that skipped the remainder would miss it.
TEST_F(OVSameFile, ContentComparedInBlocksThroughTheReaderModule) {
  const std::string big(200000, 'q');
  std::string changedAtEnd = big;
  changedAtEnd.back() = 'r';
  struct Case {
    std::string a;
    std::string b;
    bool expected;
  } cases[] = {
      {"", "", true},        {std::string(65536, 'x'), std::string(65537, 'x'), false},
      {big, big, true},      {big, changedAtEnd, false},
      {"abc", "abd", false},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    const OVString a = Make(L"a" + std::to_wstring(index) + L".bin", c.a);
    const OVString b = Make(L"b" + std::to_wstring(index) + L".bin", c.b);
    // The default is the opposite of the expected result, so a reader that failed to open would
    // show up as a failure.
    EXPECT_EQ(FilesHaveSameContent(a, b, !c.expected), c.expected);
    ++index;
  }
  const OVString existing = Make(L"existing.bin", "x");
  const OVString missing((folder_ + L"missing.bin").c_str());
  for (bool answer : {true, false}) {
    EXPECT_EQ(FilesHaveSameContent(missing, existing, answer), answer);
    // The same missing path twice takes the equal-text branch, which must still give the default
    // answer and not true.
    EXPECT_EQ(FilesHaveSameContent(missing, missing, answer), answer);
    EXPECT_TRUE(FilesHaveSameContent(existing, existing, answer));
  }
}

}  // namespace
