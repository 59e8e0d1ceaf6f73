/*
 * Exercises named memory blocks on real Windows mappings: several objects of one process on the
 * same name, a second process, and a mapping made directly with CreateFileMappingW. Each test
 * takes a fresh name from UniqueMappingName, so no test opens a block that belongs to another. The
 * cross-process check needs two tests: the parent hands the block's name to the child through an
 * environment variable, and the child writes a byte back that the parent then reads. Without that
 * variable the child test skips itself.
 */
#include "system/process/OVSharedMemory.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <cstdlib>
#include <string>

#include "core/OVHandle.h"
#include "testing/OVTestSupport.h"

namespace {

// The process id keeps apart two test programs running at once, and the counter keeps apart the
// calls within one: in process 1234 a first call with "share" gives "QuaveraTest share 1234-1".
std::wstring UniqueMappingName(const wchar_t* what) {
  static int counter = 0;
  return std::wstring(L"QuaveraTest ") + what + L" " + std::to_wstring(GetCurrentProcessId()) + L"-" +
         std::to_wstring(++counter);
}

TEST(OVSharedMemory, Create_RefusesNoSizeOrNoNameAndClosesWhatWasOpen) {
  std::wstring name = UniqueMappingName(L"refuse");
  struct Case {
    const char* what;
    const wchar_t* name;
    int size;
  } cases[] = {{"size 0", name.c_str(), 0},
               {"negative size", name.c_str(), -4},
               {"empty name", L"", 16},
               {"null name", nullptr, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVSharedMemory block;
    // A block is open before each bad call, so the null view and handle afterwards show that
    // Create closes before it checks its arguments.
    ASSERT_TRUE(block.Create(name.c_str(), 64));
    EXPECT_FALSE(block.Create(c.name, c.size));
    EXPECT_EQ(block.GetView(), nullptr);
    EXPECT_EQ(block.GetHandle(), nullptr);
    EXPECT_FALSE(block.Close()) << "nothing left to close";
  }
}

TEST(OVSharedMemory, TwoObjectsOfOneNameShareTheirBytes) {
  std::wstring name = UniqueMappingName(L"share");
  OVSharedMemory first, second;
  ASSERT_TRUE(first.Create(name.c_str(), 4096));
  EXPECT_TRUE(first.WasCreatedHere());
  ASSERT_TRUE(second.Create(name.c_str(), 4096));
  EXPECT_FALSE(second.WasCreatedHere());
  EXPECT_EQ(static_cast<unsigned char*>(second.GetView())[100], 0) << "a new block is zero-filled";
  static_cast<unsigned char*>(first.GetView())[100] = 0x5A;
  EXPECT_EQ(static_cast<unsigned char*>(second.GetView())[100], 0x5A);
  EXPECT_TRUE(first.Close());
}

TEST(OVSharedMemory, AnExistingSmallerBlockIsNotMappedLarger) {
  std::wstring name = UniqueMappingName(L"small");
  OVSharedMemory small, large;
  ASSERT_TRUE(small.Create(name.c_str(), 4096));
  // Opening by name works whatever size is asked, so the refusal comes from mapping a view of
  // 1048576 bytes onto a 4096-byte block. The small block has to stay open: without it the name
  // would be gone and this call would make a new, large one.
  EXPECT_FALSE(large.Create(name.c_str(), 1 << 20));
  EXPECT_EQ(large.GetView(), nullptr);
}

// The child half of the next test: writes 0x42 at offset 8 of the block named in the
// environment after checking the parent's 0x17 at offset 0.
TEST(OVSharedMemoryChild, WritesIntoTheParentsBlock) {
  const char* name = getenv("OV_SHARED_MEMORY_CHILD");
  if (name == nullptr) GTEST_SKIP() << "runs as the child of a cross-process test";
  // Copies each byte into one wide character, which is enough because the names made here are
  // plain ASCII.
  std::wstring wide(name, name + strlen(name));
  OVSharedMemory block;
  ASSERT_TRUE(block.Create(wide.c_str(), 4096, OVSharedMemory::kCurrentUserOnly));
  EXPECT_FALSE(block.WasCreatedHere());
  unsigned char* bytes = static_cast<unsigned char*>(block.GetView());
  ASSERT_EQ(bytes[0], 0x17);
  bytes[8] = 0x42;
}

TEST(OVSharedMemory, ProcessesSeeEachOthersWrites) {
  std::wstring name = UniqueMappingName(L"cross");
  OVSharedMemory block;
  ASSERT_TRUE(block.Create(name.c_str(), 4096, OVSharedMemory::kCurrentUserOnly));
  // Written before the child starts, because the child stops at its first check unless it finds
  // this byte. The block also stays open throughout, since the name lasts only while a handle or
  // view holds the mapping.
  static_cast<unsigned char*>(block.GetView())[0] = 0x17;
  ASSERT_EQ(ovtest::RunSelf(L"--gtest_filter=OVSharedMemoryChild.*", {L"OV_SHARED_MEMORY_CHILD=" + name}), 0);
  EXPECT_EQ(static_cast<unsigned char*>(block.GetView())[8], 0x42);
}

// A block of the process record's kind that someone else made first is refused. The
// squatter is simulated with a mapping whose owner is another account; where the
// system will not make one, the test has nothing to show.
TEST(OVSharedMemory, CurrentUserOnly_RefusesABlockOwnedByAnotherAccount) {
  std::wstring name = UniqueMappingName(L"squat");
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // Owner: the Local System account; anyone may open it.
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:SYD:(A;;GA;;;WD)", SDDL_REVISION_1, &descriptor,
                                                                   nullptr));
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
  OVKernelHandle squatter(CreateFileMappingW(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE, 0, 4096, name.c_str()));
  // The mapping keeps its own copy of the security data, so the descriptor can go before the
  // handle is tested, and the skip below leaks nothing.
  LocalFree(descriptor);
  if (!squatter) GTEST_SKIP() << "a mapping owned by another account cannot be made here";

  OVSharedMemory block;
  EXPECT_FALSE(block.Create(name.c_str(), 4096, OVSharedMemory::kCurrentUserOnly));
  EXPECT_EQ(block.GetView(), nullptr);
  EXPECT_TRUE(block.Create(name.c_str(), 4096)) << "default access opens whatever exists";
}

TEST(OVSharedMemory, IsWow64_AgreesWithTheSystemAndStays) {
  bool first = IsWow64();
  EXPECT_EQ(first, DetectWow64());
  EXPECT_EQ(IsWow64(), first);
#ifdef _WIN64
  EXPECT_FALSE(first) << "a 64-bit process is never a 32-bit process on 64-bit Windows";
#endif
}

}  // namespace
