// Path classes, long forms and network forms.

#include "system/files/OVFileIdentity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVModuleTestSupport.h"

using ovmodtest::Narrow;

namespace {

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

TEST(OVFileIdentity, LongPathOfShortNames) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring file = folder + L"A rather long file name.text";
  ovmodtest::WriteTextFile(file, "x");
  wchar_t shortPath[MAX_PATH] = {};
  GetShortPathNameW(file.c_str(), shortPath, MAX_PATH);
  EXPECT_EQ(GetLongPathOrSelf(shortPath, false).CompareNoCase(file.c_str()), 0)
      << Narrow(GetLongPathOrSelf(shortPath, false).GetText());
  const OVString missing((folder + L"missing.txt").c_str());
  EXPECT_EQ(GetLongPathOrSelf(missing, false), missing);
  EXPECT_TRUE(GetLongPathOrSelf(missing, true).IsEmpty());
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST(OVFileIdentity, LocalPathsHaveNoNetworkForm) {
  for (const wchar_t* text :
       {L"C:\\music\\a.flac", L"\\\\nonexistent-server-for-tests\\share\\a.flac", L"relative\\a.flac", L""}) {
    SCOPED_TRACE(Narrow(text));
    OVString path(text);
    EXPECT_FALSE(ResolveNetworkPath(path, true));
    EXPECT_EQ(path, text);
  }
}

}  // namespace
