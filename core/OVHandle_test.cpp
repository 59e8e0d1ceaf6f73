/*
 * Exercises the owning and borrowing handle wrappers in two ways. Fake integer handles log their
 * closes in g_closed, so a test can compare the exact sequence of closes with the one it expects;
 * the tests that read this log clear it first. The other tests wrap files, an event, a registry
 * key and a brush, and use Windows calls to see that closing took effect.
 */
#include "core/OVHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Handles are small integers; -1 is "none"; every close is recorded.
std::vector<int> g_closed;
struct CountedTraits {
  using Handle = int;
  static Handle Invalid() noexcept { return -1; }
  static bool Close(Handle handle) noexcept {
    // Logged whatever the result, so the failing close of 13 counts as an attempt too.
    g_closed.push_back(handle);
    return handle != 13;  // 13 reports a failed close
  }
};
using CountedHandle = OVOwnedHandle<CountedTraits>;

TEST(OVOwnedHandle, ClosesEachHandleOnceWhateverEndsItsOwnership) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to this plain function pointer, so a case reports back only
    // through g_closed and its own expectations.
    void (*run)();
    std::vector<int> closed;
  };
  const Case cases[] = {
      {"destroyed", [] { CountedHandle owner(1); }, {1}},
      {"empty destroyed", [] { CountedHandle owner; }, {}},
      {"reset to another", [] {
         CountedHandle owner(1);
         owner.Reset(2);
       }, {1, 2}},
      {"reset to the same handle", [] {
         CountedHandle owner(1);
         // Closing here would leave the owner holding a dead handle and log 1 a second time when
         // the scope ends.
         owner.Reset(1);
         EXPECT_EQ(owner.Get(), 1);
       }, {1}},
      {"released", [] {
         CountedHandle owner(1);
         EXPECT_EQ(owner.Release(), 1);
         EXPECT_FALSE(owner.IsValid());
       }, {}},
      {"moved from", [] {
         CountedHandle from(1);
         CountedHandle to(std::move(from));
         EXPECT_FALSE(from.IsValid());
         EXPECT_EQ(to.Get(), 1);
       }, {1}},
      {"moved over a held handle", [] {
         CountedHandle from(1), to(2);
         // The assignment closes the 2 that would otherwise be lost; 1 follows when the scope
         // ends, and the emptied source logs nothing, hence {2, 1}.
         to = std::move(from);
         EXPECT_EQ(to.Get(), 1);
       }, {2, 1}},
      {"moved onto itself", [] {
         CountedHandle owner(1);
         CountedHandle& alias = owner;
         // Source and target are one object, so emptying the source after taking its handle would
         // lose 1.
         owner = std::move(alias);
         EXPECT_EQ(owner.Get(), 1);
       }, {1}},
      {"received into", [] {
         CountedHandle owner(1);
         *owner.Receive() = 2;
       }, {1, 2}},
      {"borrowed", [] {
         CountedHandle owner(1);
         // Neither borrower may log a close: the expected list holds only the owner's 1, and never
         // the 5 below.
         CountedHandle::Borrowed borrowed = owner;
         EXPECT_EQ(borrowed.Get(), 1);
         { OVBorrowedHandle<CountedTraits> other(5); }
       }, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_closed.clear();
    c.run();
    // Compared after run has returned, when the case's local owners are already destroyed.
    EXPECT_EQ(g_closed, c.closed);
  }
}

TEST(OVOwnedHandle, CloseReportsTheCloseResult) {
  g_closed.clear();
  CountedHandle empty;
  EXPECT_TRUE(empty.Close());
  CountedHandle failing(13);
  EXPECT_FALSE(failing.Close());
  // A failed close still empties the owner, so neither the next Close nor the destructor tries 13
  // again.
  EXPECT_FALSE(failing.IsValid());
  EXPECT_TRUE(failing.Close());  // nothing left to close
  EXPECT_EQ(g_closed, std::vector<int>{13});
}

std::wstring TempName(const wchar_t* stem) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  // GetTempPathW ends the folder with a backslash, so the stem follows directly; the process id
  // keeps concurrent runs apart.
  return std::wstring(folder) + stem + std::to_wstring(GetCurrentProcessId());
}

TEST(OVOwnedHandle, FileAndFindHandlesAreClosedByTheirOwners) {
  const std::wstring path = TempName(L"ov-handle-");
  {
    OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.IsValid());
    // Opened without sharing: a second open fails while the owner lives.
    OVFileHandle second(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(second);
  }
  // The same open that failed above now succeeds, which shows that the scope's end closed the
  // exclusive handle.
  OVFileHandle reopened(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(reopened.IsValid());
  EXPECT_TRUE(reopened.Close());

  WIN32_FIND_DATAW found{};
  OVFindHandle search(FindFirstFileW(path.c_str(), &found));
  ASSERT_TRUE(search.IsValid());
  EXPECT_TRUE(search.Close());
  EXPECT_TRUE(DeleteFileW(path.c_str()));
  // With the file deleted the search fails and returns INVALID_HANDLE_VALUE, which the owner must
  // treat as empty.
  OVFindHandle none(FindFirstFileW(path.c_str(), &found));
  EXPECT_FALSE(none.IsValid());
}

TEST(OVOwnedHandle, KernelHandleNullMeansNone) {
  OVKernelHandle failed;
  EXPECT_FALSE(failed.IsValid());
  // CreateEventW reports failure with null, unlike CreateFileW, so this owner needs a different
  // empty value.
  OVKernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(event.IsValid());
  HANDLE raw = event.Get();
  DWORD flags = 0;
  EXPECT_TRUE(GetHandleInformation(raw, &flags));
  EXPECT_TRUE(event.Close());
  EXPECT_FALSE(GetHandleInformation(raw, &flags));
}

TEST(OVOwnedHandle, RegistryKeyOwnedButRootBorrowed) {
  const std::wstring path = L"Software\\Quavera-test-handle-" + std::to_wstring(GetCurrentProcessId());
  OVBorrowedRegKey root = HKEY_CURRENT_USER;
  OVRegKeyHandle key;
  ASSERT_EQ(RegCreateKeyExW(root.Get(), path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(),
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_TRUE(key.IsValid());
  DWORD value = 7;
  EXPECT_EQ(RegSetValueExW(key.Get(), L"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)),
            ERROR_SUCCESS);
  // Copied before Close, because the emptied owner can no longer supply the handle for the query
  // below.
  HKEY raw = key.Get();
  EXPECT_TRUE(key.Close());
  DWORD type = 0;
  EXPECT_NE(RegQueryValueExW(raw, L"v", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(root.Get(), path.c_str()), ERROR_SUCCESS);
}

TEST(OVOwnedHandle, GdiObjectDeletedByItsOwner) {
  HBRUSH raw = nullptr;
  {
    OVGdiObjectHandle<HBRUSH> brush(CreateSolidBrush(RGB(1, 2, 3)));
    ASSERT_TRUE(brush.IsValid());
    raw = brush.Get();
    EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_BRUSH));
    OVBorrowedGdiObject<HBRUSH> borrowed = brush;
    EXPECT_EQ(borrowed.Get(), raw);
  }
  // GetObjectType returns 0 for a handle that is no longer a GDI object.
  EXPECT_EQ(GetObjectType(raw), 0u);
  // A stock object is only ever borrowed.
  OVBorrowedGdiObject<HBRUSH> stock = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(stock.IsValid());
}

}  // namespace
