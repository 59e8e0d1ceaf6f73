// Shell item id lists under Wine's shell: parsing display names, paths, splitting,
// combining and comparing whole lists.

#include "ui/framework/shell/OVItemIdList.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <string>

#include "testing/OVTestStrings.h"
#include "ui/framework/shell/OVShellDesktop.h"

namespace {

class ItemIdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    comInitialised_ = SUCCEEDED(::CoInitialize(nullptr));
    // A folder's item holds its last-write time, and the temporary folder is written by
    // every test program of a run: a path through it parsed twice could differ in that
    // item. A folder of the drive's root is written by this program alone (the drive's
    // own item holds no time).
    root_ = L"C:\\ovitemid-" + std::to_wstring(::GetCurrentProcessId()) + L"\\";
    ::CreateDirectoryW(root_.c_str(), nullptr);
    ::CreateDirectoryW((root_ + L"first").c_str(), nullptr);
    ::CreateDirectoryW((root_ + L"second").c_str(), nullptr);
    desktop_ = GetShellDesktop();
    ASSERT_NE(desktop_->GetFolder(), nullptr);
    ASSERT_NE(desktop_->GetMalloc(), nullptr);
  }
  void TearDown() override {
    ::RemoveDirectoryW((root_ + L"first").c_str());
    ::RemoveDirectoryW((root_ + L"second").c_str());
    ::RemoveDirectoryW(root_.c_str());
    if (comInitialised_) ::CoUninitialize();
  }
  OVItemIdList Parse(const std::wstring& path) {
    OVItemIdList list;
    list.ParseDisplayName(path.c_str(), desktop_->GetFolder());
    return list;
  }
  static std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(::towlower(c));
    return text;
  }

  std::wstring root_;
  OVShellDesktop* desktop_ = nullptr;

 private:
  bool comInitialised_ = false;
};

using OVItemIdListShell = ItemIdFixture;

TEST_F(OVItemIdListShell, PathsOfFoldersEndInOneBackslash) {
  OVItemIdList first = Parse(root_ + L"first");
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_EQ(Lower(ovtest::Wide(first.GetPath(true))), Lower(root_ + L"first\\"));
  EXPECT_EQ(first.GetSize(), [&] {
    int size = 2;
    const BYTE* item = reinterpret_cast<const BYTE*>(first.Get());
    for (USHORT cb = *reinterpret_cast<const USHORT*>(item); cb != 0; cb = *reinterpret_cast<const USHORT*>(item)) {
      size += cb;
      item += cb;
    }
    return size;
  }());
  OVItemIdList bad = Parse(root_ + L"no such folder\\deeper");
  EXPECT_TRUE(bad.IsEmpty());
  EXPECT_EQ(bad.GetItemCount(), 0);
  EXPECT_EQ(bad.GetSize(), 0);
  EXPECT_TRUE(bad.GetPath(false).IsEmpty());
}

TEST_F(OVItemIdListShell, VirtualFoldersHaveADisplayNameButNoPath) {
  LPITEMIDLIST drives = nullptr;
  ASSERT_TRUE(SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)));
  OVItemIdList computer;
  computer.Attach(drives);
  EXPECT_TRUE(computer.GetPath(true).IsEmpty());
  std::wstring name = ovtest::Wide(computer.GetPath(false));
  ASSERT_GE(name.size(), 2u);
  EXPECT_EQ(name.back(), L'\\');
  EXPECT_NE(name[name.size() - 2], L'\\');
}

TEST_F(OVItemIdListShell, SplitCombineAndTrim) {
  OVItemIdList first = Parse(root_ + L"first");
  int count = first.GetItemCount();
  ASSERT_GE(count, 3);

  OVItemIdList parent;
  OVItemIdList last;
  first.SplitLast(parent, last);
  EXPECT_EQ(parent.GetItemCount(), count - 1);
  EXPECT_EQ(last.GetItemCount(), 1);
  EXPECT_EQ(Lower(ovtest::Wide(parent.GetPath(true))), Lower(root_));
  EXPECT_TRUE(parent.Combine(last) == first);
  OVItemIdList combined;
  CombineItemIdLists(parent, last, combined);
  EXPECT_TRUE(combined == first);
  EXPECT_TRUE(first.GetLastItem() == last);

  // Empty lists combine to a copy of the other, or to nothing.
  OVItemIdList empty;
  CombineItemIdLists(empty, last, combined);
  EXPECT_TRUE(combined == last);
  CombineItemIdLists(parent, empty, combined);
  EXPECT_TRUE(combined == parent);
  CombineItemIdLists(empty, empty, combined);
  EXPECT_TRUE(combined.IsEmpty());

  OVItemIdList trimmed(first);
  trimmed.RemoveLastItem();
  EXPECT_TRUE(trimmed == parent);
  OVItemIdList kept;
  kept = first;
  kept.KeepLastItem();
  EXPECT_TRUE(kept == last);
  // A one-item list loses its item and keeps its terminator.
  kept.RemoveLastItem();
  EXPECT_FALSE(kept.IsEmpty());
  EXPECT_EQ(kept.GetItemCount(), 0);
  EXPECT_EQ(kept.GetSize(), 2);
  OVItemIdList noParent;
  OVItemIdList noLast;
  kept.SplitLast(noParent, noLast);
  EXPECT_EQ(noParent.GetSize(), 2);
  EXPECT_EQ(noLast.GetSize(), 2);
}

TEST_F(OVItemIdListShell, ComparisonCoversWholeLists) {
  OVItemIdList first = Parse(root_ + L"first");
  OVItemIdList again = Parse(root_ + L"first");
  OVItemIdList second = Parse(root_ + L"second");
  ASSERT_FALSE(second.IsEmpty());
  EXPECT_TRUE(first == again);
  // The same leading items, different last items: not equal.
  EXPECT_TRUE(first != second);
  OVItemIdList parentOfFirst(first);
  parentOfFirst.RemoveLastItem();
  EXPECT_FALSE(first == parentOfFirst);
  EXPECT_FALSE(parentOfFirst == first);

  OVItemIdList empty;
  OVItemIdList otherEmpty;
  EXPECT_TRUE(empty == otherEmpty);
  EXPECT_FALSE(empty == first);
  EXPECT_FALSE(first == empty);
  OVItemIdList clone;
  clone.AssignClone(second);
  EXPECT_TRUE(clone == second);
  clone.Free();
  EXPECT_TRUE(clone.IsEmpty());
}

TEST_F(OVItemIdListShell, UIObjectOfTheLastItem) {
  OVItemIdList first = Parse(root_ + L"first");
  IDataObject* data = nullptr;
  HRESULT result = first.GetUIObject(desktop_->GetFolder(), IID_IDataObject, reinterpret_cast<void**>(&data), nullptr);
  EXPECT_TRUE(SUCCEEDED(result)) << std::hex << result;
  if (data != nullptr) data->Release();
}

}  // namespace
