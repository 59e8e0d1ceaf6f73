/*
 * Runs the listing, searching and tree-copying code on real files and checks the names, byte
 * totals and what is left on disk. Each fixture builds a small tree in a scratch folder before a
 * test and removes it afterwards, so tests do not depend on each other's scratch files. File sizes
 * are small and chosen so that a total tells which files were counted. Listing tests compare names
 * relative to the root, while copy and move tests look at both the source and the target
 * afterwards. The link tests use links made on the spot if possible, and otherwise a tree prepared
 * before the run.
 */
#include "system/files/OVFileList.h"

#include <gtest/gtest.h>
#include <winioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/files/OVCopyPlan.h"
#include "system/files/OVFileFinder.h"
#include "system/files/OVFilesTestSupport.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVFolderLink.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

using ovfilestest::Exists;
using ovfilestest::IsLink;
using ovfilestest::RemoveTree;

// Only the length matters to the tests, which add up sizes; the content is filler.
void WriteFileOfSize(const std::wstring& path, size_t count) {
  ovfilestest::WriteBytes(path, std::string(count, 'x'));
}

// Strips the root from each name and reports a name that lies outside it. Pass the root with its
// trailing backslash, so that the rest reads like S\x.txt and not \S\x.txt.
std::vector<std::wstring> Names(OVStringArray& names, const std::wstring& below) {
  std::vector<std::wstring> result;
  for (int i = 0; i < names.GetCount(); ++i) {
    std::wstring name = Wide(names.GetAt(i));
    EXPECT_EQ(name.compare(0, below.size(), below), 0) << name;
    result.push_back(name.substr(below.size()));
  }
  return result;
}

// The order of entries within a folder is up to the file system, so tests that check only the set
// of names sort first. The order is by character code: S\x.txt comes before c.mp3.
std::vector<std::wstring> SortedNames(std::vector<std::wstring> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// A tree of this process's own: a.flac, b.FLAC, c.mp3, S\x.txt, S\deeper\y.flac.
class OVFileListTree : public ::testing::Test {
 protected:
  // The sizes give distinct totals: 2 + 3 + 1 = 6 at the top level, 4 + 5 = 9 below S, and 15 for
  // the whole tree.
  void SetUp() override {
    root_ = ovmodtest::MakeScratchFolder();
    WriteFileOfSize(root_ + L"a.flac", 2);
    WriteFileOfSize(root_ + L"b.FLAC", 3);
    WriteFileOfSize(root_ + L"c.mp3", 1);
    CreateDirectoryW((root_ + L"S").c_str(), nullptr);
    CreateDirectoryW((root_ + L"S\\deeper").c_str(), nullptr);
    WriteFileOfSize(root_ + L"S\\x.txt", 4);
    WriteFileOfSize(root_ + L"S\\deeper\\y.flac", 5);
  }
  void TearDown() override { RemoveTree(root_); }
  OVString Root() const { return OVString(root_.c_str()); }
  std::wstring root_;
};

TEST_F(OVFileListTree, FilterByExtensionIgnoringCase) {
  OVFileList list(Root(), OVString(L"flac"), false);
  EXPECT_EQ(list.GetCount(), 2);
  OVStringArray names;
  list.CopyTo(names);
  EXPECT_EQ(SortedNames(Names(names, root_)), (std::vector<std::wstring>{L"a.flac", L"b.FLAC"}));
  // The total covers only the files that passed the filter, 2 + 3. Entering S would have added the
  // 5 bytes of y.flac and made it 10.
  EXPECT_EQ(list.GetTotalSize(), 5u);

  // An extension text with ';' is one extension and matches nothing.
  EXPECT_EQ(OVFileList(Root(), OVString(L"mp3;flac"), false).GetCount(), 0);
  OVStringArray both;
  both.Add(OVString(L"MP3"));
  // An empty entry among several extensions is no wildcard, or all five files would be found, and
  // it does not hide the txt that follows it.
  both.Add(OVString());
  both.Add(OVString(L"txt"));
  OVStringArray found;
  EXPECT_EQ(ListFiles(Root(), found, true, both), 2);
  EXPECT_EQ(SortedNames(Names(found, root_)), (std::vector<std::wstring>{L"S\\x.txt", L"c.mp3"}));
}

TEST_F(OVFileListTree, FoldersComeBeforeTheirContent) {
  OVFileList list(Root(), OVString(), true);
  list.SetIncludeFolders(true);
  OVStringArray names;
  list.CopyTo(names);
  std::vector<std::wstring> order = Names(names, root_);
  // Gives the position of a name in the listing, or 7, the size of the list, for a name that is
  // not there.
  auto at = [&order](const wchar_t* name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
  // Five files plus the folders S and S\deeper. Folders add names but no bytes, so the total below
  // stays at 15.
  ASSERT_EQ(order.size(), 7u);
  EXPECT_LT(at(L"S"), at(L"S\\x.txt"));
  EXPECT_LT(at(L"S"), at(L"S\\deeper"));
  EXPECT_LT(at(L"S\\deeper"), at(L"S\\deeper\\y.flac"));
  EXPECT_EQ(list.GetTotalSize(), 15u);

  OVStringArray filesOnly;
  EXPECT_EQ(ListFiles(Root(), filesOnly, true, OVString(L"txt")), 1);
  EXPECT_EQ(Wide(filesOnly.GetAt(0)), root_ + L"S\\x.txt");
  OVStringArray folders;
  EXPECT_EQ(ListSubfolders(Root(), folders, true), 2);
  OVStringArray topFolders;
  EXPECT_EQ(ListSubfolders(Root(), topFolders, false), 1);
  EXPECT_EQ(GetFolderSize(Root(), true), 15u);
  EXPECT_EQ(GetFolderSize(Root(), false), 6u);
}

TEST_F(OVFileListTree, SettersAbortSkipAndClamping) {
  OVFileList list(Root(), OVString(), true);
  bool abort = true;
  // The list holds the address of the flag and reads it when it scans, so the variable has to
  // outlive any scan that may use it.
  list.SetAbortFlag(&abort);
  EXPECT_EQ(list.GetCount(), 0) << "an abort before the scan gives an empty list";
  // With no last name to fall back on, an index into an empty list gives an empty text.
  EXPECT_TRUE(list.GetAt(3).IsEmpty());
  abort = false;
  EXPECT_EQ(list.GetCount(), 0) << "the listing is kept until a setter asks for a new one";
  // Calling the setter drops the kept listing, and a null flag means that nothing can abort. The
  // next GetCount therefore scans again and finds all five files.
  list.SetAbortFlag(nullptr);
  EXPECT_EQ(list.GetCount(), 5);
  EXPECT_EQ(Wide(list.GetAt(99)), Wide(list.GetAt(4))) << "an index past the end gives the last name";

  SetFileAttributesW((root_ + L"c.mp3").c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Files with any skipped attribute drop out, here the hidden c.mp3: 5 - 1 = 4. Clearing the mask
  // and the recursion below leaves the three top-level files, the hidden one included.
  list.SetSkipAttributes(FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(list.GetCount(), 4);
  list.SetSkipAttributes(0);
  list.SetRecurse(false);
  EXPECT_EQ(list.GetCount(), 3);

  OVStringArray own;
  own.Add(OVString(L"kept"));
  // The count is then that of the caller's array: the one name already there plus three files. The
  // array must stay alive while the list uses it.
  list.SetResultArray(&own);
  EXPECT_EQ(list.GetCount(), 4) << "names are appended to the caller's array";
  // Unlike SetResultArray, a rescan empties the array first, so "kept" is gone and only the new
  // match remains. The folder is given without its trailing backslash, and the names still come
  // out with one.
  list.Rescan(Root() + L"S", OVString(L"flac"), true);
  EXPECT_EQ(own.GetCount(), 1);
  EXPECT_EQ(Wide(own.GetAt(0)), root_ + L"S\\deeper\\y.flac");
  EXPECT_EQ(list.GetTotalSize(), 5u);
  SetFileAttributesW((root_ + L"c.mp3").c_str(), FILE_ATTRIBUTE_NORMAL);

  OVFileList nothing(OVString(), OVString(), true);
  EXPECT_EQ(nothing.GetCount(), 0) << "an empty folder is no folder (never the drive's root)";
  EXPECT_EQ(OVFileList(Root() + L"missing", OVString(), true).GetCount(), 0);
}

TEST_F(OVFileListTree, FinderAndFindData) {
  OVFileFinder finder;
  OVFindData entry;
  int count = 0;
  // The first call opens the search and later calls advance it. The call that finds nothing more
  // returns false, closes the search and leaves ERROR_NO_MORE_FILES, which tells a normal end from
  // a failure.
  while (finder.FindNext(entry, Root() + L"*.flac")) {
    EXPECT_EQ(Wide(entry.GetFolder()), root_);
    EXPECT_EQ(Wide(entry.GetPath()), root_ + Wide(entry.GetName()));
    ++count;
  }
  EXPECT_EQ(count, 2);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_FALSE(finder.IsOpen());

  OVFileFinder longPattern;
  // The pattern has 3 + 257 = 260 characters, which is MAX_PATH with no room left for the
  // terminating zero, so it is refused.
  EXPECT_FALSE(longPattern.FindNext(entry, (L"C:\\" + std::wstring(257, L'x')).c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
  OVFileFinder empty;
  EXPECT_FALSE(empty.FindNext(entry, L""));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_NAME));
  EXPECT_FALSE(entry.IsValid());
  OVFileFinder missing;
  EXPECT_FALSE(missing.FindNext(entry, (Root() + L"nowhere\\*.*").GetText()));

  OVFindData file(Root() + L"S\\deeper\\y.flac");
  ASSERT_TRUE(file.IsValid());
  EXPECT_EQ(file.GetSize(), 5);
  EXPECT_EQ(Wide(file.GetFolder()), root_ + L"S\\deeper\\");
  EXPECT_FALSE(file.IsFolder());
  EXPECT_FALSE(file.IsReadOnly());
  EXPECT_GT(file.GetLastWriteTime().GetValue(), 40000.0);
  OVFindData folder(Root() + L"S");
  EXPECT_TRUE(folder.IsFolder());
  EXPECT_FALSE(folder.IsDotEntry());
  OVFindData none(Root() + L"none.txt");
  EXPECT_FALSE(none.IsValid());
  // A missing file has size -1, which keeps it apart from an existing empty file of size 0.
  EXPECT_EQ(none.GetSize(), -1);
}

TEST(OVFileListSizes, TotalsAreSixtyFourBitsWide) {
  std::wstring root = ovmodtest::MakeScratchFolder();
  // Five files of 1 GiB each, made sparse by moving their end (nothing is written).
  for (int i = 0; i < 5; ++i) {
    OVFileHandle file(CreateFileW((root + L"big" + std::to_wstring(i) + L".bin").c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.IsValid());
    DWORD ignored = 0;
    // The result is not checked: without sparse support the files have the same sizes and merely
    // take up disk space. The call needs the address of ignored because it passes no OVERLAPPED.
    DeviceIoControl(file.Get(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = 1ll << 30;
    // SetEndOfFile puts the end at the current file position, so the position has to be moved
    // first.
    ASSERT_TRUE(SetFilePointerEx(file.Get(), end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file.Get()));
  }
  // 5 x 1,073,741,824 is more than 32 bits hold, though each single size fits. A 32-bit sum would
  // wrap to 1,073,741,824, the size of one file.
  EXPECT_EQ(GetFolderSize(OVString(root.c_str()), false), 5368709120ull);
  RemoveTree(root);
}

// Junctions and symbolic links: a listing shows the link and never walks into it, so
// neither a link out of the tree nor a link back to an ancestor (a cycle) is followed.
// Where the system lets this process make links they are made here; under Wine, which
// cannot, the tree comes from testdata/reparse_trees.py, made natively before the run
// (Wine reports a Unix symbolic link as a reparse point).
class OVFileListLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = ovmodtest::MakeScratchFolder();
    std::wstring made = scratch_ + L"walk\\";
    CreateDirectoryW(made.c_str(), nullptr);
    CreateDirectoryW((scratch_ + L"target").c_str(), nullptr);
    // The target lies beside the walked tree and its file has 11 bytes, so a walk that entered
    // outside-link would report 26 bytes instead of 15.
    WriteFileOfSize(scratch_ + L"target\\keep.txt", 11);
    WriteFileOfSize(made + L"a.flac", 2);
    WriteFileOfSize(made + L"b.FLAC", 3);
    WriteFileOfSize(made + L"c.mp3", 1);
    CreateDirectoryW((made + L"sub").c_str(), nullptr);
    CreateDirectoryW((made + L"sub\\deeper").c_str(), nullptr);
    WriteFileOfSize(made + L"sub\\x.txt", 4);
    WriteFileOfSize(made + L"sub\\deeper\\y.flac", 5);
    // Both links are needed. If either cannot be made, the half-built tree is left unused and the
    // prepared one is walked instead.
    if (ovtest::MakeWindowsFolderLink(made + L"outside-link", scratch_ + L"target") &&
        ovtest::MakeWindowsFolderLink(made + L"sub\\cycle", made)) {
      walk_ = made;
      madeHere_ = true;
      RecordProperty("links", "made by the test");
    } else {
      RecordProperty("links", "made natively before the run");
      walk_ = ovtest::FixturePath(L"reparse\\walk\\");
      // A fatal failure in SetUp skips the test body, but TearDown still runs and removes the
      // scratch folder.
      ASSERT_TRUE(IsLink(walk_ + L"outside-link")) << "the link tree of reparse_trees.py is missing";
    }
  }
  void TearDown() override { RemoveTree(scratch_); }
  std::wstring scratch_;
  std::wstring walk_;
  bool madeHere_ = false;
};

TEST_F(OVFileListLinks, ListingsShowLinksAndNeverEnterThem) {
  OVFileList list(OVString(walk_.c_str()), OVString(), true);
  list.SetIncludeFolders(true);
  OVStringArray names;
  list.CopyTo(names);
  // Both links appear as plain names, and nothing below them does: no outside-link\keep.txt and no
  // sub\cycle\a.flac.
  EXPECT_EQ(SortedNames(Names(names, walk_)),
            (std::vector<std::wstring>{L"a.flac", L"b.FLAC", L"c.mp3", L"outside-link", L"sub", L"sub\\cycle",
                                       L"sub\\deeper", L"sub\\deeper\\y.flac", L"sub\\x.txt"}))
      << (madeHere_ ? "links made here" : "links made natively");
  EXPECT_EQ(list.GetTotalSize(), 15u);
  EXPECT_EQ(GetFolderSize(OVString(walk_.c_str()), true), 15u);
  OVStringArray flac;
  EXPECT_EQ(ListFiles(OVString(walk_.c_str()), flac, true, OVString(L"flac")), 3);
}

// Copying and moving a tree that holds a folder link: the link travels as a link or
// not at all, and the files it points to are never copied or deleted.
class OVCopyPlanTree : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = ovmodtest::MakeScratchFolder();
    source_ = scratch_ + L"Music\\Artist\\Album\\";
    target_ = scratch_ + L"Copy\\Album\\";
    // CreateDirectoryW makes one level at a time, so parents come first. The Copy folder is
    // deliberately absent here, which leaves the parent of target_ for the code under test to
    // create.
    CreateDirectoryW((scratch_ + L"Music").c_str(), nullptr);
    CreateDirectoryW((scratch_ + L"Music\\Artist").c_str(), nullptr);
    CreateDirectoryW(source_.c_str(), nullptr);
    CreateDirectoryW((source_ + L"CD2").c_str(), nullptr);
    WriteFileOfSize(source_ + L"01.flac", 10);
    WriteFileOfSize(source_ + L"CD2\\02.flac", 20);
  }
  void TearDown() override { RemoveTree(scratch_); }
  std::wstring scratch_, source_, target_;
};

TEST_F(OVCopyPlanTree, PlanOrderCopyAndSecondExecute) {
  OVCopyPlan plan(OVString(source_.c_str()), OVString(target_.c_str()), true);
  // Two folders and two files. The folder entries lead, so the targets exist by the time files are
  // copied into them.
  ASSERT_EQ(plan.GetCount(), 4);
  EXPECT_EQ(plan.GetAt(0).kind, OVCopyPlanEntry::kFolder);
  EXPECT_EQ(Wide(plan.GetAt(0).source), source_);
  EXPECT_EQ(plan.GetAt(1).kind, OVCopyPlanEntry::kFolder);
  EXPECT_EQ(Wide(plan.GetAt(1).target), target_ + L"CD2\\");
  EXPECT_EQ(Wide(plan.GetAt(2).source), source_ + L"CD2\\02.flac") << "a sub-folder's tree comes first";
  EXPECT_EQ(Wide(plan.GetAt(3).source), source_ + L"01.flac");

  EXPECT_TRUE(plan.Execute(false));
  EXPECT_EQ(GetFolderSize(OVString(target_.c_str()), true), 30u);
  EXPECT_EQ(GetFolderSize(OVString(source_.c_str()), true), 30u);
  EXPECT_FALSE(plan.Execute(false)) << "a plan runs once";

  OVCopyPlan flat(OVString(source_.c_str()), OVString((scratch_ + L"Flat").c_str()), false);
  // Without recursion the plan holds just the top folder and 01.flac. The target is given without
  // a trailing backslash, which the plan accepts.
  EXPECT_EQ(flat.GetCount(), 2);
  EXPECT_TRUE(flat.Execute(false));
  EXPECT_FALSE(Exists(scratch_ + L"Flat\\CD2"));
}

TEST_F(OVCopyPlanTree, MoveRemovesSourcesAndEmptiedParents) {
  EXPECT_TRUE(MoveFolder(OVString(source_.c_str()), OVString(target_.c_str()), true));
  EXPECT_EQ(GetFolderSize(OVString(target_.c_str()), true), 30u);
  EXPECT_FALSE(Exists(source_));
  EXPECT_FALSE(Exists(scratch_ + L"Music")) << "parents the move leaves empty go too";
  // This folder is not empty after the move, as it now holds Copy, so the removal of emptied
  // parents ends below it.
  EXPECT_TRUE(Exists(scratch_));
}

TEST_F(OVCopyPlanTree, AFailedCopyKeepsItsSourceOnMove) {
  // A folder where the copy of 01.flac should go: that copy cannot be made.
  CreateDirectoryW((scratch_ + L"Copy").c_str(), nullptr);
  CreateDirectoryW(target_.c_str(), nullptr);
  CreateDirectoryW((target_ + L"01.flac").c_str(), nullptr);
  // One failed entry makes the whole move report failure, but does not stop the remaining entries.
  EXPECT_FALSE(MoveFolder(OVString(source_.c_str()), OVString(target_.c_str()), true));
  EXPECT_TRUE(Exists(source_ + L"01.flac"));
  EXPECT_TRUE(Exists(source_)) << "its folder stays with it";
  EXPECT_FALSE(Exists(source_ + L"CD2\\02.flac")) << "the entries that succeeded were moved";
  EXPECT_TRUE(Exists(target_ + L"CD2\\02.flac"));
}

// A sub-folder the plan cannot list (here: its path is too long to search, while its
// copy's path is not) makes the copy or move report failure, and its files stay.
TEST_F(OVCopyPlanTree, ASubFolderThatCannotBeListedIsNoSuccess) {
  for (bool move : {false, true}) {
    SCOPED_TRACE(move);
    const std::wstring source = scratch_ + std::wstring(30, L's') + L"\\";
    const std::wstring target = scratch_ + L"T\\";
    // The name is sized so that the target folder has 240 characters, within the limit. The source
    // root is 29 characters longer (31 against 2 after the scratch folder), so its sub-folder has
    // 269, whatever the length of the scratch path.
    const std::wstring deepName(240 - target.size(), L'd');
    const std::wstring deepFile = L"\\\\?\\" + source + deepName + L"\\kept.txt";
    // Guards the premise of the test: the folder plus the four characters of \*.* must not fit
    // into MAX_PATH.
    ASSERT_GE(source.size() + deepName.size() + 4, static_cast<size_t>(MAX_PATH));
    ASSERT_TRUE(CreateDirectoryW(source.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + source + deepName).c_str(), nullptr));
    WriteFileOfSize(deepFile, 5);
    WriteFileOfSize(source + L"near.txt", 3);

    EXPECT_FALSE(CopyFolderTree(OVString(source.c_str()), OVString(target.c_str()), move, true));
    EXPECT_TRUE(Exists(target + L"near.txt")) << "what could be listed is copied";
    EXPECT_TRUE(Exists(deepFile)) << "what could not stays";
    EXPECT_TRUE(Exists(source)) << "and so does its folder";

    // The deep part is removed through its prefixed path before the ordinary clean-up. Both trees
    // must be gone before the second round, which asserts that it can create the source folder
    // again.
    DeleteFileW(deepFile.c_str());
    RemoveDirectoryW((L"\\\\?\\" + source + deepName).c_str());
    RemoveTree(source);
    RemoveTree(target);
  }
}

TEST_F(OVCopyPlanTree, OverlappingTreesNeverLoseFiles) {
  // Onto itself: every source is also a target, so nothing is deleted.
  MoveFolder(OVString(source_.c_str()), OVString(source_.c_str()), true);
  EXPECT_TRUE(Exists(source_ + L"01.flac"));
  EXPECT_TRUE(Exists(source_ + L"CD2\\02.flac"));
  // Into a folder of its own: the copies stay, the old places are emptied.
  std::wstring inner = source_ + L"Inner\\";
  // The source folder itself has to remain, since it now contains Inner; only its former content
  // goes.
  EXPECT_TRUE(MoveFolder(OVString(source_.c_str()), OVString(inner.c_str()), true));
  EXPECT_TRUE(Exists(inner + L"01.flac"));
  EXPECT_TRUE(Exists(inner + L"CD2\\02.flac"));
  EXPECT_FALSE(Exists(source_ + L"01.flac"));
  EXPECT_FALSE(Exists(source_ + L"CD2"));
}

TEST_F(OVFileListLinks, CopyPlanCopiesALinkAsALinkOrNotAtAll) {
  std::wstring source;
  if (madeHere_) {
    source = scratch_ + L"move-tree\\";
    CreateDirectoryW(source.c_str(), nullptr);
    CreateDirectoryW((source + L"s").c_str(), nullptr);
    WriteFileOfSize(source + L"f.txt", 1);
    WriteFileOfSize(source + L"s\\g.txt", 2);
    ASSERT_TRUE(ovtest::MakeWindowsFolderLink(source + L"s\\link", scratch_ + L"target"));
  } else {
    // Here the move works on the prepared tree itself and takes f.txt out of it, so that tree has
    // to be made anew before another run.
    source = ovtest::FixturePath(L"reparse\\move-tree\\");
    ASSERT_TRUE(IsLink(source + L"s\\link"));
  }
  std::wstring target = scratch_ + L"moved\\";
  OVCopyPlan plan(OVString(source.c_str()), OVString(target.c_str()), true);
  int links = 0;
  for (int i = 0; i < plan.GetCount(); ++i) links += plan.GetAt(i).kind == OVCopyPlanEntry::kLink;
  EXPECT_EQ(links, 1);
  bool complete = plan.Execute(true);

  // The link's target is never copied as files and never loses its own.
  EXPECT_FALSE(Exists(target + L"s\\link\\keep.txt") && !IsLink(target + L"s\\link"));
  EXPECT_TRUE(Exists(target + L"f.txt"));
  EXPECT_TRUE(Exists(target + L"s\\g.txt"));
  std::wstring linkTarget =
      madeHere_ ? scratch_ + L"target\\keep.txt" : ovtest::FixturePath(L"reparse\\target\\keep.txt");
  EXPECT_TRUE(Exists(linkTarget));
  bool linkCopied = IsLink(target + L"s\\link");
  // The link is the only entry that may fail here, so the plan reports success exactly when the
  // link arrived.
  EXPECT_EQ(complete, linkCopied);
  if (linkCopied) {
    EXPECT_FALSE(Exists(source + L"s\\link")) << "a moved link is removed as a link";
  } else {
    EXPECT_TRUE(IsLink(source + L"s\\link")) << "a link that could not be copied stays";
    EXPECT_TRUE(Exists(source + L"s")) << "and so does its folder";
  }
  EXPECT_FALSE(Exists(source + L"f.txt"));
}

}  // namespace
