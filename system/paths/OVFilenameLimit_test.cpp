// OVFilename::LimitPathLength: folder names cut first, then the file name, each cut name
// ending in "..."; numbering only of shortened paths.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVModuleTestSupport.h"
#include "system/paths/OVFilename.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

std::wstring Repeat(wchar_t c, size_t count) { return std::wstring(count, c); }

// The downloader's arguments.
bool Limit(OVFilename& name, bool numberUntilFree = false) { return name.LimitPathLength(numberUntilFree, 50, 15, 30, 0); }

TEST(OVFilenameLimitPathLength, ShortPathsStayAsTheyAre) {
  struct Case {
    std::wstring path;
  } cases[] = {
      {L"C:\\" + Repeat(L'f', 189) + L"\\" + Repeat(L'n', 50) + L".mp3"},  // root and folder: 193, with name 243
      {L"C:\\Music\\Song.mp3"},
      {L"http://store.example/" + Repeat(L'u', 400) + L".mp3"},
      {L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    OVFilename name(c.path.c_str());
    EXPECT_FALSE(Limit(name));
    EXPECT_EQ(Wide(name.GetPath()), c.path);
  }
}

TEST(OVFilenameLimitPathLength, DeepFolderNamesAreCutFirstButNotBelowTheMinimum) {
  // Root and folder: 2 + 1 + 100 + 1 + 100 + 1 = 205, twelve too many.
  const std::wstring a = Repeat(L'a', 100), b = Repeat(L'b', 100);
  OVFilename name((L"C:\\" + a + L"\\" + b + L"\\Song.MP3").c_str());
  EXPECT_TRUE(Limit(name));
  EXPECT_EQ(Wide(name.GetPath()), L"C:\\" + a + L"\\" + Repeat(L'b', 85) + L"...\\Song.mp3");

  // Two hundred and thirteen too many: the two deepest names stop at 30, the next one
  // takes the rest.
  const std::wstring c = Repeat(L'c', 150), d = Repeat(L'd', 150), e = Repeat(L'e', 100);
  OVFilename deep((L"C:\\" + c + L"\\" + d + L"\\" + e + L"\\x.flac").c_str());
  EXPECT_TRUE(Limit(deep));
  const std::wstring path = Wide(deep.GetPath());
  EXPECT_EQ(path, L"C:\\" + Repeat(L'c', 124) + L"...\\" + Repeat(L'd', 27) + L"...\\" + Repeat(L'e', 27) + L"...\\x.flac");
  // Root and folder now fit the 193 the name and extension leave.
  EXPECT_LE(path.size() - std::wstring(L"x.flac").size(), 193u);
}

TEST(OVFilenameLimitPathLength, ALongFileNameIsCutToTheLimit) {
  const std::wstring folder = L"C:\\Music\\";
  OVFilename name((folder + Repeat(L'n', 300) + L".mp3").c_str());
  EXPECT_TRUE(Limit(name));
  const std::wstring base = Wide(name.GetBaseName());
  EXPECT_EQ(folder.size() + base.size() + 15, 258u) << "root, folder, base name and 15 for the extension";
  EXPECT_EQ(base.substr(base.size() - 3), L"...");
  EXPECT_EQ(Wide(name.GetPath()), folder + base + L".mp3");
}

TEST(OVFilenameLimitPathLength, OnlyShortenedPathsAreNumberedUntilFree) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring original = folder + Repeat(L's', 300) + L".mp3";
  OVFilename first(original.c_str());
  ASSERT_TRUE(Limit(first, true));
  const std::wstring cut = Wide(first.GetPath());
  EXPECT_EQ(cut.size() - 4 + 15, 253u) << "numbering keeps five characters free";
  ovmodtest::WriteTextFile(cut, "x");
  OVFilename second(original.c_str());
  ASSERT_TRUE(Limit(second, true));
  const std::wstring numbered = Wide(second.GetPath());
  EXPECT_EQ(numbered, cut.substr(0, cut.size() - 4) + L" (1).mp3");
  ovmodtest::WriteTextFile(numbered, "x");
  OVFilename third(original.c_str());
  ASSERT_TRUE(Limit(third, true));
  EXPECT_EQ(Wide(third.GetPath()), cut.substr(0, cut.size() - 4) + L" (2).mp3");

  // An existing path that needs no cut is not numbered.
  const std::wstring plain = folder + L"plain.mp3";
  ovmodtest::WriteTextFile(plain, "x");
  OVFilename unchanged(plain.c_str());
  EXPECT_FALSE(Limit(unchanged, true));
  EXPECT_EQ(Wide(unchanged.GetPath()), plain);
  for (const std::wstring& path : {cut, numbered, plain}) DeleteFileW(path.c_str());
  RemoveDirectoryW(folder.c_str());
}

}  // namespace
