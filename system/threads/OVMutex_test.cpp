// The single-instance mutex: a second holder of the same name sees the first, the name
// is global from Windows 2000 on, and closing the first frees the name.

#include "system/threads/OVMutex.h"

#include <gtest/gtest.h>

#include <string>

#include "system/info/OVSystemInfo.h"

namespace {

OVString UniqueMutexName(const wchar_t* base) {
  return OVString((std::wstring(base) + L" " + std::to_wstring(GetCurrentProcessId())).c_str());
}

class OVMutexVersion : public ::testing::Test {
 protected:
  void TearDown() override { ovsystem::SetWindowsVersionForTesting(-1); }
};

TEST(OVMutex, SecondHolderSeesTheFirstUntilItCloses) {
  const OVString name = UniqueMutexName(L"OVMutex test");
  OVMutex first;
  ASSERT_TRUE(first.Create(name));
  EXPECT_FALSE(first.AlreadyExists());

  OVMutex second;
  ASSERT_TRUE(second.Create(name));
  EXPECT_TRUE(second.AlreadyExists());
  EXPECT_EQ(second.GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));

  second.Close();
  EXPECT_EQ(second.GetLastError(), 0u);
  EXPECT_FALSE(second.AlreadyExists());
  first.Close();

  // With every handle closed the name is gone.
  OVMutex third;
  ASSERT_TRUE(third.Create(name));
  EXPECT_FALSE(third.AlreadyExists());
}

TEST(OVMutex, CreatingAgainReplacesTheHandle) {
  const OVString name = UniqueMutexName(L"OVMutex again");
  OVMutex holder;
  ASSERT_TRUE(holder.Create(name));
  // The holder's own earlier handle is closed first, so the name is new again.
  ASSERT_TRUE(holder.Create(name));
  EXPECT_FALSE(holder.AlreadyExists());
}

TEST_F(OVMutexVersion, NameIsGlobalFromWindows2000On) {
  const OVString name = UniqueMutexName(L"OVMutex namespace");
  const struct {
    int version;
    const wchar_t* openedAs;  // the name another process would open
  } cases[] = {{kWindowsNT, L"Local\\"}, {kWindows2000, L"Global\\"}, {kWindowsXP, L"Global\\"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ovsystem::SetWindowsVersionForTesting(c.version);
    OVMutex holder;
    ASSERT_TRUE(holder.Create(name));
    const std::wstring full = std::wstring(c.openedAs) + name.GetText();
    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, full.c_str());
    EXPECT_NE(opened, nullptr);
    if (opened != nullptr) CloseHandle(opened);
  }
}

}  // namespace
