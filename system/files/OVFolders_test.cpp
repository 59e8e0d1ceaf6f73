// Folder creation with and without the write test, emptiness, deletion of trees that
// hold links, pruning by count and size, and the Explorer parameters. Each test works in
// a scratch folder of this process; the trees with links are made natively before the
// run (system/testdata/reparse_trees.py).

#include "system/files/OVFolders.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVDateTime.h"
#include "system/files/OVFileTimes.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

using ovmodtest::Narrow;

namespace {

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsFile(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Removes a scratch tree the tests made (no links in it).
void DeleteScratchTree(const std::wstring& folder) {
  DeleteFolderTree(OVString(folder.c_str()), nullptr);
}

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = ovmodtest::MakeScratchFolder(); }
  void TearDown() override {
    ovsystem::SetFolderOpenProbeForTesting(nullptr);
    DeleteScratchTree(root_);
  }
  // Writes the file, making its folders first.
  void MakeFile(const std::wstring& relative, const std::string& bytes = "x") {
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1)) {
      CreateDirectoryW((root_ + relative.substr(0, slash)).c_str(), nullptr);
    }
    ovmodtest::WriteTextFile(root_ + relative, bytes);
  }
  void MakeFolder(const std::wstring& relative) { CreateDirectoryW((root_ + relative).c_str(), nullptr); }
  // Entries of a folder of the scratch tree, "." and ".." left out.
  std::vector<std::wstring> Entries(const std::wstring& relative) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((root_ + relative + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (wcscmp(entry.cFileName, L".") != 0 && wcscmp(entry.cFileName, L"..") != 0) names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
  }

  std::wstring root_;
};

using OVEnsureDirectoryExists = FoldersTest;
using OVFolderEmpty = FoldersTest;
using OVDeleteFolderTree = FoldersTest;
using OVLimitFolderFiles = FoldersTest;

TEST_F(OVEnsureDirectoryExists, CreatesEveryMissingParent) {
  MakeFolder(L"A");
  EXPECT_TRUE(EnsureDirectoryExists(OVString((root_ + L"A\\B\\C").c_str()), false));
  EXPECT_TRUE(IsFolder(root_ + L"A\\B\\C"));
  EXPECT_TRUE(EnsureDirectoryExists(OVString((root_ + L"A\\B\\C\\").c_str()), true));
  EXPECT_TRUE(Entries(L"A\\B\\C\\").empty());  // the write test leaves no file behind
  EXPECT_TRUE(EnsureDirectoryExists(OVString((root_ + L"New \x00E9\\Deeper\\").c_str()), true));
  EXPECT_TRUE(IsFolder(root_ + L"New \x00E9\\Deeper"));
  EXPECT_TRUE(Entries(L"New \x00E9\\Deeper\\").empty());

  MakeFile(L"Blocking file");
  EXPECT_FALSE(EnsureDirectoryExists(OVString((root_ + L"Blocking file\\Below").c_str()), false));
  EXPECT_FALSE(EnsureDirectoryExists(OVString(), false));
}

// A folder named with '/' separators or as a "file://" URL is the folder its canonical
// form names: it is made, never answered as made while nothing was created.
TEST_F(OVEnsureDirectoryExists, CanonicalFormsAreCreated) {
  std::wstring slashed = root_;
  for (wchar_t& c : slashed) {
    if (c == L'\\') c = L'/';
  }
  struct Case {
    const char* what;
    std::wstring text;
    const wchar_t* made;
    bool writeTest;
  } cases[] = {
      {"slashes", slashed + L"Slashed/Deeper/", L"Slashed\\Deeper", false},
      {"slashes with the write test", slashed + L"Tested/Deeper", L"Tested\\Deeper", true},
      {"file URL", L"file:///" + slashed + L"From%20Url/Deeper/", L"From Url\\Deeper", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(EnsureDirectoryExists(OVString(c.text.c_str()), c.writeTest));
    EXPECT_TRUE(IsFolder(root_ + c.made));
    EXPECT_TRUE(Entries(std::wstring(c.made) + L"\\").empty());
  }
}

TEST_F(OVEnsureDirectoryExists, RelativePathsCreateNothing) {
  wchar_t before[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, before);
  SetCurrentDirectoryW(root_.c_str());
  EXPECT_TRUE(EnsureDirectoryExists(L"Relative\\Folder", false));
  EXPECT_FALSE(EnsureDirectoryExists(L"Relative\\Folder", true));
  EXPECT_TRUE(Entries(L"").empty());
  SetCurrentDirectoryW(before);
}

TEST_F(OVEnsureDirectoryExists, WriteTestRefusesAFolderThatRefusesFiles) {
  // Wine lets the root user the tests run as write into any folder and open any file,
  // so the first probe (opening the folder for adding files) is made to fail, and the
  // second (creating its test file) fails for real: a folder of that name is in the way.
  ovsystem::SetFolderOpenProbeForTesting([](const OVString&) { return false; });
  const std::wstring blocker = L"Directory Write Test (" + std::to_wstring(GetCurrentThreadId()) + L").tmp";
  MakeFolder(L"Existing");
  MakeFolder(L"Existing\\" + blocker);
  EXPECT_TRUE(EnsureDirectoryExists(OVString((root_ + L"Existing").c_str()), false));
  EXPECT_FALSE(EnsureDirectoryExists(OVString((root_ + L"Existing").c_str()), true));

  // Without the blocker the second probe writes, and removes, its test file.
  RemoveDirectoryW((root_ + L"Existing\\" + blocker).c_str());
  EXPECT_TRUE(EnsureDirectoryExists(OVString((root_ + L"Existing").c_str()), true));
  EXPECT_TRUE(Entries(L"Existing\\").empty());

  // A folder made by the call that then fails the test stays made.
  ovsystem::SetFolderOpenProbeForTesting([](const OVString& folder) {
    CreateDirectoryW((std::wstring(folder.GetText()) + L"\\Directory Write Test (" +
                      std::to_wstring(GetCurrentThreadId()) + L").tmp")
                         .c_str(),
                     nullptr);
    return false;
  });
  EXPECT_FALSE(EnsureDirectoryExists(OVString((root_ + L"Made\\Here").c_str()), true));
  EXPECT_TRUE(IsFolder(root_ + L"Made\\Here"));
}

TEST_F(OVEnsureDirectoryExists, CreateOneFolderAnswersTrueOnFailure) {
  EXPECT_FALSE(CreateOneFolder(OVString((root_ + L"One").c_str())));
  EXPECT_TRUE(CreateOneFolder(OVString((root_ + L"One").c_str())));
  EXPECT_TRUE(CreateOneFolder(OVString((root_ + L"Missing\\Two").c_str())));
}

TEST_F(OVFolderEmpty, ThumbsAndSubfolders) {
  MakeFolder(L"Thumbs only");
  MakeFile(L"Thumbs only\\THUMBS.DB");
  MakeFolder(L"With sub");
  MakeFolder(L"With sub\\Empty");
  MakeFolder(L"With sub\\Empty\\Emptier");
  MakeFolder(L"With deep file");
  MakeFolder(L"With deep file\\Sub");
  MakeFile(L"With deep file\\Sub\\song.mp3");
  MakeFolder(L"With file");
  MakeFile(L"With file\\a.txt");
  MakeFolder(L"Empty");
  struct Case {
    const wchar_t* folder;
    bool recurse;
    bool countSubfolders;
    bool expected;
  } cases[] = {
      {L"Thumbs only", false, true, true},     {L"Empty", false, true, true},
      {L"With sub", false, false, true},       {L"With sub", false, true, false},
      {L"With sub", true, true, true},         {L"With deep file", true, true, false},
      {L"With deep file", false, false, true}, {L"With file", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.folder) + (c.recurse ? " recurse" : "") + (c.countSubfolders ? " count" : ""));
    EXPECT_EQ(IsFolderEmpty(OVString((root_ + c.folder + L"\\").c_str()), false, c.recurse, c.countSubfolders),
              c.expected);
    EXPECT_EQ(IsFolderEmpty(OVString((root_ + c.folder).c_str()), false, c.recurse, c.countSubfolders), c.expected);
  }
  for (bool whenUnlistable : {true, false}) {
    EXPECT_EQ(IsFolderEmpty(OVString((root_ + L"Missing\\").c_str()), whenUnlistable, true, true), whenUnlistable);
  }
}

TEST_F(OVDeleteFolderTree, KeepListHoldsOnlyTheTopFolder) {
  MakeFile(L"Album\\01.mp3");
  MakeFile(L"Album\\02.MP3");
  MakeFile(L"Album\\cover.jpg");
  MakeFile(L"Album\\Bonus\\03.mp3");
  MakeFile(L"Album\\Bonus\\Deeper\\04.mp3");
  SetFileAttributesW((root_ + L"Album\\cover.jpg").c_str(), FILE_ATTRIBUTE_READONLY);
  OVStringArray keep;
  keep.Add(L"mp3");
  EXPECT_TRUE(DeleteFolderTree(OVString((root_ + L"Album").c_str()), &keep));
  std::vector<std::wstring> left = Entries(L"Album\\");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::wstring>{L"01.mp3", L"02.MP3"}));

  EXPECT_TRUE(DeleteFolderTree(OVString((root_ + L"Album\\").c_str()), nullptr));
  EXPECT_FALSE(IsFolder(root_ + L"Album"));
  EXPECT_FALSE(DeleteFolderTree(OVString(), nullptr));
}

TEST_F(OVDeleteFolderTree, LinksAreRemovedAsLinksAndTheirTargetsStay) {
  const std::wstring reparse = ovtest::FixturePath(L"reparse\\");
  const std::wstring tree = reparse + L"delete-tree";
  ASSERT_TRUE(IsFolder(tree)) << "made by system/testdata/reparse_trees.py before the run";
  ASSERT_NE(GetFileAttributesW((tree + L"\\folder-link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
      << "Wine reports the Unix link as a reparse point";
  EXPECT_FALSE(IsFolderEmpty(OVString((reparse + L"chain\\outer\\inner").c_str()), true, true, true));

  // The target's own marks stay too: removing a link never clears them through it.
  const std::wstring target = reparse + L"target";
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN));
  const DWORD marked = GetFileAttributesW(target.c_str());
  EXPECT_TRUE(DeleteFolderTree(OVString(tree.c_str()), nullptr));
  EXPECT_EQ(GetFileAttributesW(target.c_str()), marked);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  // Everything but the links is gone, and the links' target is whole. (Windows removes a
  // junction with RemoveDirectoryW, and the tree with it; Wine 8 cannot remove a link to
  // a folder at all, so there the links, and the folders holding them, stay.)
  EXPECT_FALSE(IsFile(tree + L"\\a.txt"));
  EXPECT_FALSE(IsFile(tree + L"\\sub\\b.txt"));
  for (const std::wstring& folder : {tree + L"\\", tree + L"\\sub\\"}) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const bool dots = wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0;
      EXPECT_TRUE(dots || (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
                  wcscmp(entry.cFileName, L"sub") == 0)
          << Narrow(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  EXPECT_TRUE(IsFile(reparse + L"target\\keep.txt"));
  EXPECT_TRUE(IsFile(reparse + L"target\\inner\\deep.txt"));

  // A chain whose innermost folder holds only a link is not empty: nothing is removed.
  DeleteEmptyFolderChain(OVString((reparse + L"chain\\outer\\inner\\").c_str()), true);
  EXPECT_TRUE(IsFolder(reparse + L"chain\\outer\\inner"));
  EXPECT_TRUE(IsFile(reparse + L"target\\keep.txt"));
}

TEST_F(OVDeleteFolderTree, ATopFolderThatIsALinkIsRemovedAsTheLink) {
  const std::wstring reparse = ovtest::FixturePath(L"reparse\\");
  const std::wstring link = reparse + L"install\\Data";
  const DWORD linkAttributes = GetFileAttributesW(link.c_str());
  ASSERT_NE(linkAttributes, INVALID_FILE_ATTRIBUTES) << "made by system/testdata/reparse_trees.py before the run";
  ASSERT_EQ(linkAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY),
            static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY));

  OVStringArray keep;
  keep.Add(L"txt");
  for (const std::wstring& path : {link + L"\\", link}) {
    for (const OVStringArray* keepList : {static_cast<const OVStringArray*>(nullptr), static_cast<const OVStringArray*>(&keep)}) {
      SCOPED_TRACE(Narrow(path.c_str()) + (keepList != nullptr ? " keeping txt" : ""));
      EXPECT_TRUE(DeleteFolderTree(OVString(path.c_str()), keepList));
      // The folder the link points to is whole. (Windows removes the link itself; Wine 8
      // cannot remove a link to a folder, so there it stays.)
      EXPECT_TRUE(IsFile(reparse + L"data-target\\settings.xml"));
      EXPECT_TRUE(IsFile(reparse + L"data-target\\Skins\\skin.xml"));
      const DWORD after = GetFileAttributesW(link.c_str());
      EXPECT_TRUE(after == INVALID_FILE_ATTRIBUTES || (after & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
    }
  }
}

TEST_F(OVDeleteFolderTree, EmptyFolderChainStopsAtTheFirstFolderInUse) {
  MakeFile(L"Music\\keep.txt");
  MakeFolder(L"Music\\Artist");
  MakeFolder(L"Music\\Artist\\Album");
  MakeFile(L"Music\\Artist\\Album\\Thumbs.db");
  MakeFolder(L"Music\\Artist\\Album\\Empty");
  DeleteEmptyFolderChain(OVString((root_ + L"Music\\Artist\\Album\\").c_str()), true);
  EXPECT_FALSE(IsFolder(root_ + L"Music\\Artist"));
  EXPECT_TRUE(IsFile(root_ + L"Music\\keep.txt"));

  // Without recurse an empty sub-folder counts.
  MakeFolder(L"Music\\Other");
  MakeFolder(L"Music\\Other\\Empty");
  DeleteEmptyFolderChain(OVString((root_ + L"Music\\Other").c_str()), false);
  EXPECT_TRUE(IsFolder(root_ + L"Music\\Other\\Empty"));
  DeleteEmptyFolderChain(OVString((root_ + L"Music\\Other\\Empty").c_str()), false);
  EXPECT_FALSE(IsFolder(root_ + L"Music\\Other"));
  EXPECT_TRUE(IsFolder(root_ + L"Music"));
}

TEST_F(OVLimitFolderFiles, KeepsTheNewestByCountAndSize) {
  struct Case {
    int32_t maxCount;
    int64_t maxBytes;
    std::vector<std::wstring> kept;  // newest first
  } cases[] = {
      {3, -1, {L"e", L"d", L"c"}},
      {-1, 10 << 10, {L"e", L"d"}},  // 4 + 4 + 4 KiB: the third would exceed 10 KiB
      {-1, 12 << 10, {L"e", L"d", L"c"}},
      {1, 10 << 10, {L"e"}},
      {-1, -1, {L"e", L"d", L"c", L"b", L"a"}},
      {0, -1, {}},
      {10, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maxCount) + " / " + std::to_string(c.maxBytes));
    MakeFolder(L"Updates");
    const wchar_t* names[] = {L"a", L"b", L"c", L"d", L"e"};  // a oldest
    for (int i = 0; i < 5; ++i) {
      MakeFile(std::wstring(L"Updates\\") + names[i], std::string(4 << 10, 'x'));
      SetFileModifiedTime(OVString((root_ + L"Updates\\" + names[i]).c_str()), OVDateTime(2020, 1, i + 1, 0, 0, 0));
    }
    MakeFolder(L"Updates\\Sub");
    LimitFolderFiles(OVString((root_ + L"Updates").c_str()), c.maxCount, c.maxBytes);
    std::vector<std::wstring> kept;
    for (const wchar_t* name : {L"e", L"d", L"c", L"b", L"a"}) {
      if (IsFile(root_ + L"Updates\\" + name)) kept.push_back(name);
    }
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(IsFolder(root_ + L"Updates\\Sub"));
    DeleteScratchTree(root_ + L"Updates");
  }
}

TEST(OVOpenFolderInExplorer, ParametersNameTheCanonicalFolderInQuotes) {
  EXPECT_EQ(ovsystem::ExplorerParameters(L"C:\\Downloads\\"), L"/e,\"C:\\Downloads\\\"");
  EXPECT_EQ(ovsystem::ExplorerParameters(L"C:/Music/My Album/"), L"/e,\"C:\\Music\\My Album\\\"");
}

TEST(OVOpenFolderInExplorer, ExplorerIsTheWindowsFoldersOwnByFullPath) {
  // Never the bare name, which would find an explorer.exe in the current folder first.
  const OVString explorer = ovsystem::ExplorerProgram();
  wchar_t windows[MAX_PATH];
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  EXPECT_EQ(explorer.CompareNoCase(OVString(windows) + L"\\explorer.exe"), 0) << ovmodtest::Narrow(explorer.GetText());
  EXPECT_TRUE(IsFile(explorer.GetText()));
}

}  // namespace
