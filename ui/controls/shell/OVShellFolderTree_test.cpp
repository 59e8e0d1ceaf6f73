// OVShellFolderTree under Wine's shell, over a folder tree made for each test at the
// system drive's root: selecting a path (expanding the way there) and reading it back, the
// lazy listing in the shell's order, folders that lose their expand button, collapsing,
// hidden and virtual folders, the shared icons, and the tree on screen, kept as a
// screenshot.

#include "ui/controls/shell/OVShellFolderTree.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "testing/OVScreenshot.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/framework/OVFrameworkTestSupport.h"
#include "ui/framework/dispatch/OVDispatchTestSupport.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/windows/OVWindowTestSupport.h"
#include "ui/lists/report/OVReportTestSupport.h"
#include "ui/lists/view/OVListViewTestSupport.h"

namespace {

// Runs the folder tree against the real shell and a real folder tree on disk. The fixture makes
// the folders, puts its own image list in place of the shared one, and refreshes a tree inside a
// test parent. The tests then act through SetPath, SelectItem and SetItemExpanded, and read the
// outcome back from paths, child texts and item flags. Paths are compared in lower case, so the
// letter case the shell reports does not matter. The screenshot test builds its own host and
// folders, with an image list that really draws. Disk folders, image list and COM state outlive
// the fixture, so they are undone by hand.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
  return text;
}

// The shared image list with the icons themselves: what a person looks at on screen.
class IconImageList final : public OVImageListService {
 public:
  // The handles are this list's own copies, made in AddIcon, so destroying them leaves the
  // callers' icons alone.
  ~IconImageList() {
    for (HICON icon : icons_) ::DestroyIcon(icon);
  }
  bool Draw(HDC dc, int index, int x, int y, int width, int height, int) override {
    if (index < 0 || index >= static_cast<int>(icons_.size())) return false;
    return ::DrawIconEx(dc, x, y, icons_[index], width, height, 0, nullptr, DI_NORMAL) != FALSE;
  }
  HIMAGELIST GetHandle() override { return nullptr; }
  // Searches from the front. A null name matches nothing and gives -1, the same answer as an
  // unknown name.
  int IndexOf(const wchar_t* name) override {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (name != nullptr && names_[i] == name) return static_cast<int>(i);
    }
    return -1;
  }
  int AddIcon(const wchar_t* name, HICON icon) override {
    // A copy is needed because a tree row destroys its cached icon together with itself, while the
    // list must go on drawing the image.
    HICON copy = icon != nullptr ? ::CopyIcon(icon) : nullptr;
    if (name == nullptr || copy == nullptr) return -1;
    // Names and icons are pushed together, so one index fits both vectors: the first icon gets 0,
    // the second 1. A failed copy returned before this point and leaves both unchanged.
    names_.push_back(name);
    icons_.push_back(copy);
    return static_cast<int>(icons_.size()) - 1;
  }

 private:
  std::vector<std::wstring> names_;
  std::vector<HICON> icons_;
};

using TreeHost = ovliststest::ReportHost;

// The folders every test finds under its root, made in an order the shell's sort must
// change: "charlie\" (with "deep\inner\"), "Alpha\", "bravo\" (no subfolders) and a hidden
// "hidden-one\".
class ShellFolderTreeFixture : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // S_FALSE, COM already initialised on this thread, counts as success and must be balanced too.
    // A failed call must not be, hence the flag that TearDown checks.
    comInitialised_ = SUCCEEDED(::CoInitialize(nullptr));
    // Replaced before the tree exists, so the icons of its first rows already land in images_. The
    // list returned here is put back in TearDown.
    previousImages_ = ovlists::SetSharedImageListOverride(&images_);
    root_ = ovctrltest::MakeDriveRootScratchFolder(L"ovfoldertree");
    // CreateDirectoryW makes just the last level of a path, so kFolders has to name a parent
    // before its children.
    for (const wchar_t* folder : kFolders) ASSERT_TRUE(::CreateDirectoryW((root_ + folder).c_str(), nullptr)) << folder;
    ASSERT_TRUE(::SetFileAttributesW((root_ + L"hidden-one").c_str(), FILE_ATTRIBUTE_HIDDEN));
    parent_.Create(nullptr);
    parent_.rect = RECT{0, 0, 400, 300};
    tree_ = new OVShellFolderTree();
    ASSERT_TRUE(tree_->Create(OVWndRef(&parent_), RECT{0, 0, 300, 260}, 1));
    parent_.AddChild(OVWndRef(tree_), true);
    // Lists the Desktop and its children, which the tests look up through GetFirstItem without a
    // further refresh.
    tree_->Refresh();
  }
  void TearDown() override {
    // The tree goes first, while the image list and COM that it works with are still in place.
    parent_.RemoveAllChildren();
    // Backwards, because RemoveDirectoryW refuses a folder that is not empty: "charlie\deep\inner"
    // (index 2) has to go before "charlie\deep" (1) and "charlie" (0).
    for (int i = static_cast<int>(std::size(kFolders)) - 1; i >= 0; --i) {
      ::SetFileAttributesW((root_ + kFolders[i]).c_str(), FILE_ATTRIBUTE_NORMAL);
      ::RemoveDirectoryW((root_ + kFolders[i]).c_str());
    }
    ::RemoveDirectoryW(root_.c_str());
    ovlists::SetSharedImageListOverride(previousImages_);
    if (comInitialised_) ::CoUninitialize();
    ovuitest::ModulesTest::TearDown();
  }

  // The cast relies on the tree making its rows as OVShellFolderItem in CreateItem. Without a
  // selection the result is null.
  OVShellFolderItem* Selected() { return static_cast<OVShellFolderItem*>(tree_->GetSelectedItem(false)); }
  std::wstring SelectedPath() { return Lower(tree_->GetPath().GetPath().GetText()); }
  // The tree's item of a folder under the root (after it was listed).
  OVListItem* ItemOf(const std::wstring& relative) {
    // Turns the path into display names and walks those down the tree. The names lead to the
    // deepest existing folder, so a misspelt folder yields its parent's item, not null. An empty
    // relative path gives the root itself.
    OVStringArray parts;
    if (!tree_->GetPathComponents(tree_->GetFirstItem(), OVString((root_ + relative).c_str()), parts)) return nullptr;
    return tree_->FindItemByPath(parts, false, true);
  }
  // Keeps the tree's order, so comparing the result with a list checks sorting as well as content.
  std::vector<std::wstring> ChildTexts(OVListItem* item) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < tree_->GetChildCount(item); ++i) {
      texts.push_back(tree_->GetItemText(tree_->GetChildAt(item, i), 0).GetText());
    }
    return texts;
  }

  static constexpr const wchar_t* kFolders[] = {L"charlie", L"charlie\\deep", L"charlie\\deep\\inner", L"Alpha", L"bravo",
                                                L"hidden-one"};
  std::wstring root_;
  ovliststest::RecordingImageList images_;
  OVImageListService* previousImages_ = nullptr;
  ovuitest::TestWnd parent_;
  OVShellFolderTree* tree_ = nullptr;
  bool comInitialised_ = false;
};

using OVShellFolderTreePaths = ShellFolderTreeFixture;
using OVShellFolderTreeListing = ShellFolderTreeFixture;

TEST_F(OVShellFolderTreePaths, SetPath_SelectsTheDeepestExistingFolderAndGetPathReadsItBack) {
  struct Case {
    std::wstring path;
    std::wstring selected;  // relative to the root
  };
  // Expected paths are relative to root_, so the empty one in the last case means root_ itself:
  // "missing" does not exist, and its parent is the deepest folder that does.
  const Case cases[] = {
      {root_ + L"charlie\\deep\\inner", L"charlie\\deep\\inner\\"},
      {root_ + L"charlie\\deep\\", L"charlie\\deep\\"},
      {root_ + L"Alpha", L"alpha\\"},
      // The last two folders do not exist.
      {root_ + L"charlie\\deep\\missing\\more", L"charlie\\deep\\"},
      {root_ + L"missing", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.path.begin(), c.path.end()));
    EXPECT_TRUE(tree_->SetPath(OVFilename(c.path.c_str())));
    EXPECT_EQ(SelectedPath(), Lower(root_ + c.selected));
    // The cases share one tree, so a selection left over from the case before would make this 2.
    EXPECT_EQ(tree_->GetSelectedCount(false), 1);
    // The way there is expanded, so the selection shows.
    for (OVListItem* up = Selected() != nullptr ? Selected()->GetParent() : nullptr; up != nullptr && up != tree_->GetRoot();
         up = up->GetParent()) {
      EXPECT_TRUE(up->HasFlag(kOVItemExpanded));
    }
  }
}

TEST_F(OVShellFolderTreePaths, SetPath_WithoutAnExistingPartOrEmptyClearsTheSelection) {
  ASSERT_TRUE(tree_->SetPath(OVFilename((root_ + L"Alpha").c_str())));
  // The process id makes it very unlikely that the name exists. It is also relative, so no drive
  // or parent folder can serve as a partial match.
  const std::wstring nowhere = L"ovfoldertree-nowhere-" + std::to_wstring(::GetCurrentProcessId()) + L"\\x";
  for (const std::wstring& path : {nowhere, std::wstring()}) {
    SCOPED_TRACE(testing::Message() << std::string(path.begin(), path.end()));
    EXPECT_FALSE(tree_->SetPath(OVFilename(path.c_str())));
    EXPECT_EQ(tree_->GetSelectedItem(false), nullptr);
    EXPECT_TRUE(tree_->GetPath().GetPath().IsEmpty());
    // Selects something again, so that the next path also has a selection to clear.
    ASSERT_TRUE(tree_->SetPath(OVFilename((root_ + L"Alpha").c_str())));
  }
}

TEST_F(OVShellFolderTreePaths, SetPath_OfAFileSelectsItsFolder) {
  const std::wstring file = root_ + L"bravo\\song.mp3";
  // The file has to be gone by the end of the test, or TearDown could not remove "bravo".
  HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  ::CloseHandle(handle);
  EXPECT_TRUE(tree_->SetPath(OVFilename(file.c_str())));
  EXPECT_EQ(SelectedPath(), Lower(root_ + L"bravo\\"));
  ::DeleteFileW(file.c_str());
}

TEST_F(OVShellFolderTreePaths, GetPath_VirtualFoldersHaveNone) {
  OVListItem* desktop = tree_->GetFirstItem();
  ASSERT_NE(desktop, nullptr);
  OVItemIdList drives;
  LPITEMIDLIST found = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &found)));
  // The shell allocated this list; once attached it belongs to drives, and the test does not free
  // it.
  drives.Attach(found);
  OVListItem* myComputer = nullptr;
  for (int i = 0; i < tree_->GetChildCount(desktop); ++i) {
    auto* child = static_cast<OVShellFolderItem*>(tree_->GetChildAt(desktop, i));
    // Found by id list, not by display name, because the name depends on the Windows language and
    // can be changed by the user.
    if (child->GetIdList() == drives) myComputer = child;
  }
  ASSERT_NE(myComputer, nullptr);
  tree_->SelectItem(myComputer, false, 1, false, 0);
  EXPECT_TRUE(tree_->GetPath().GetPath().IsEmpty());
  // The Desktop itself is a folder of the file system.
  tree_->SelectItem(desktop, false, 1, false, 0);
  EXPECT_FALSE(tree_->GetPath().GetPath().IsEmpty());
  tree_->ClearSelection();
  EXPECT_TRUE(tree_->GetPath().GetPath().IsEmpty());
}

TEST_F(OVShellFolderTreeListing, Refresh_ListsOnlyTheDesktopsChildrenAndFiltersVirtualOnes) {
  ASSERT_EQ(tree_->GetChildCount(tree_->GetRoot()), 1);
  OVListItem* desktop = tree_->GetFirstItem();
  EXPECT_TRUE(desktop->HasFlag(kOVItemExpanded));
  ASSERT_GT(tree_->GetChildCount(desktop), 0);
  OVItemIdList drives;
  OVItemIdList network;
  LPITEMIDLIST found = nullptr;
  if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &found))) drives.Attach(found);
  // The first list now belongs to drives, so the pointer is reset before it is used for the second
  // request.
  found = nullptr;
  if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_NETWORK, &found))) network.Attach(found);
  for (int i = 0; i < tree_->GetChildCount(desktop); ++i) {
    auto* child = static_cast<OVShellFolderItem*>(tree_->GetChildAt(desktop, i));
    SCOPED_TRACE(testing::Message() << i);
    // The filter's rule seen from outside: a child has a file-system path or is one of the two
    // virtual folders.
    EXPECT_TRUE(!child->GetIdList().GetPath(true).IsEmpty() || child->GetIdList() == drives ||
                child->GetIdList() == network);
    // Nothing below the Desktop's children is listed yet; they all offer to expand.
    EXPECT_EQ(tree_->GetChildCount(child), 0);
    EXPECT_TRUE(child->HasFlag(kOVItemExpandable));
    EXPECT_FALSE(tree_->GetItemText(child, 0).IsEmpty());
  }
}

TEST_F(OVShellFolderTreeListing, Expanding_ListsOnDemandInTheShellsOrderWithoutHiddenFolders) {
  OVListItem* desktop = tree_->GetFirstItem();
  int drivesListed = 0;
  // Adds up the grandchildren of the Desktop. A sum of 0 proves that none of its children was
  // listed ahead of time.
  for (int i = 0; i < tree_->GetChildCount(desktop); ++i) drivesListed += tree_->GetChildCount(tree_->GetChildAt(desktop, i));
  EXPECT_EQ(drivesListed, 0);
  // Selecting the root lists the way there and, as selection expands, the root's own
  // folders; theirs wait for their expansion.
  ASSERT_TRUE(tree_->SetPath(OVFilename(root_.c_str())));
  OVListItem* root = Selected();
  ASSERT_NE(root, nullptr);
  // Comparing the whole list checks three things at once: "hidden-one" is missing, nothing else
  // slipped in, and "charlie", though made first, is sorted last.
  EXPECT_EQ(ChildTexts(root), (std::vector<std::wstring>{L"Alpha", L"bravo", L"charlie"}));
  OVListItem* charlie = tree_->GetChildAt(root, 2);
  EXPECT_EQ(tree_->GetChildCount(charlie), 0);
  EXPECT_TRUE(charlie->HasFlag(kOVItemExpandable));

  // A folder without subfolders loses its expand button when it is first expanded.
  OVListItem* bravo = tree_->GetChildAt(root, 1);
  tree_->SetItemExpanded(bravo, 1, false);
  EXPECT_EQ(tree_->GetChildCount(bravo), 0);
  // Expandable is a guess until the folder is first read. Finding no subfolders takes the flag
  // back, and the item does not stay marked as expanded either.
  EXPECT_FALSE(bravo->HasFlag(kOVItemExpandable));
  EXPECT_FALSE(bravo->HasFlag(kOVItemExpanded));
  EXPECT_FALSE(tree_->HasChildren(bravo));
}

TEST_F(OVShellFolderTreeListing, Collapsing_DropsTheChildrenUnlessTheSelectionIsInside) {
  ASSERT_TRUE(tree_->SetPath(OVFilename((root_ + L"charlie\\deep\\inner").c_str())));
  OVListItem* charlie = ItemOf(L"charlie");
  ASSERT_NE(charlie, nullptr);
  ASSERT_EQ(tree_->GetChildCount(charlie), 1);

  // The selection inside moves to the folder; its children stay.
  ASSERT_TRUE(tree_->SetItemExpanded(charlie, 0, false));
  EXPECT_EQ(Selected(), charlie);
  EXPECT_EQ(SelectedPath(), Lower(root_ + L"charlie\\"));
  EXPECT_EQ(tree_->GetChildCount(charlie), 1);

  // Without the selection inside they go, and the next expansion lists them afresh.
  OVListItem* root = charlie->GetParent();
  // Moves the selection out of "charlie" altogether, so that the next collapse is free to drop the
  // children.
  tree_->SelectItem(root, false, 1, false, 0);
  ASSERT_TRUE(tree_->SetItemExpanded(charlie, 1, false));
  EXPECT_EQ(tree_->GetChildCount(charlie), 1);
  ASSERT_TRUE(tree_->SetItemExpanded(charlie, 0, false));
  EXPECT_EQ(tree_->GetChildCount(charlie), 0);
  // Having no rows after a collapse must not look like having no subfolders, or the folder could
  // not be opened again.
  EXPECT_TRUE(charlie->HasFlag(kOVItemExpandable));
  // Made while "charlie" is collapsed, so it can show up only if the expansion reads the disk
  // again. It is removed at the end because TearDown does not know of it.
  ASSERT_TRUE(::CreateDirectoryW((root_ + L"charlie\\added").c_str(), nullptr));
  ASSERT_TRUE(tree_->SetItemExpanded(charlie, 1, false));
  EXPECT_EQ(ChildTexts(charlie), (std::vector<std::wstring>{L"added", L"deep"}));
  ::RemoveDirectoryW((root_ + L"charlie\\added").c_str());
}

TEST_F(OVShellFolderTreeListing, Icons_EachShellIconIsAddedOnceAndShared) {
  ASSERT_TRUE(tree_->SetPath(OVFilename((root_ + L"charlie\\deep\\inner").c_str())));
  OVListItem* root = ItemOf(L"");
  ASSERT_NE(root, nullptr);
  tree_->SetItemExpanded(root, 1, false);
  ASSERT_FALSE(images_.added.empty());
  for (size_t i = 0; i < images_.added.size(); ++i) {
    // rfind with position 0 can match only at the start, so a result of 0 means that the name
    // begins with this prefix.
    EXPECT_EQ(images_.added[i].rfind(L"My Computer Icon: ", 0), 0u) << i;
    // Compares each name with those after it, which covers each pair once. A repeat would mean
    // that an icon was added again instead of being found by its name.
    for (size_t j = i + 1; j < images_.added.size(); ++j) EXPECT_NE(images_.added[i], images_.added[j]);
  }
  // The plain folders all show the one folder icon.
  const int image = tree_->GetItemImage(tree_->GetChildAt(root, 0));
  EXPECT_GE(image, 3);
  for (int i = 0; i < tree_->GetChildCount(root); ++i) EXPECT_EQ(tree_->GetItemImage(tree_->GetChildAt(root, i)), image);
}

using OVShellFolderTreeWindow = ovuitest::ModulesTest;

TEST_F(OVShellFolderTreeWindow, Window_ShowsThePathWithTheShellsIcons) {
  const bool com = SUCCEEDED(::CoInitialize(nullptr));
  // Declared outside the inner block, so the icons outlive the host and tree that draw with them.
  IconImageList icons;
  OVImageListService* previous = ovlists::SetSharedImageListOverride(&icons);
  std::wstring root = ovctrltest::MakeDriveRootScratchFolder(L"ovfoldertree-shot");
  // Drops the trailing backslash, since the paths below add their own.
  root.pop_back();
  const std::vector<std::wstring> folders = {root, root + L"\\Music", root + L"\\Music\\Albums", root + L"\\Podcasts"};
  // Starts at 1 because entry 0, the root, already exists. The removal at the end runs backwards
  // through entry 0 as well.
  for (size_t i = 1; i < folders.size(); ++i) ::CreateDirectoryW(folders[i].c_str(), nullptr);
  {
    TreeHost host;
    ASSERT_TRUE(host.CreatePopup(RECT{40, 40, 360, 400}));
    auto* tree = new OVShellFolderTree();
    ASSERT_TRUE(tree->Create(OVWndRef(&host), RECT{10, 10, 310, 350}, 1));
    host.AddChild(OVWndRef(tree), true);
    tree->Refresh();
    EXPECT_TRUE(tree->SetPath(OVFilename((root + L"\\Music\\Albums").c_str())));
    // Two parents up from "Albums" is the root, past "Music". Expanding it brings "Podcasts" into
    // the picture too.
    tree->SetItemExpanded(tree->GetSelectedItem(false)->GetParent()->GetParent(), 1, false);
    // Straight to the selection, without the animation.
    const RECT selected = tree->GetItemRect(tree->GetSelectedItem(false), false);
    // Leaves 200 pixels of rows above the selection: a top of 500 scrolls to 300, while a top of
    // 150 stays at 0 so as not to scroll above the start.
    tree->ScrollTo(-1, selected.top > 200 ? selected.top - 200 : 0, false);
    ::UpdateWindow(host.GetHwnd());
    // Handles the messages still waiting, so the screenshot shows a finished window.
    ovuitest::PumpMessages();
    std::wstring path = ovtest::SaveWindowScreenshot(host.GetHwnd(), L"shell_folder_tree.png");
    EXPECT_FALSE(path.empty());
    host.Destroy();
    ovuitest::PumpMessages();
  }
  for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) ::RemoveDirectoryW(folder->c_str());
  ovlists::SetSharedImageListOverride(previous);
  if (com) ::CoUninitialize();
}

}  // namespace
