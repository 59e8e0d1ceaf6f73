// The program's own host object: the "Play From Memory" buffer table, when a reader is
// buffered (seen in the reader module's journal), and the path buffers that never
// overflow.

#include "media/plugins/OVDefaultPluginHost.h"

#include <gtest/gtest.h>

#include <string>

#include "interfaces/OVReader.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

using ovmodtest::CountEntries;
using ovmodtest::Narrow;

namespace {

// Checks the buffer size table as plain arithmetic, then the host's decisions and path buffers
// through real calls. The reader tests work on a scratch file and tell a buffered open from a
// plain one by the entry that creating a buffered reader leaves in the journal. Whether buffering
// can happen at all depends on the drive service, so those tests ask for it first and adapt.
constexpr int64_t kMiB = 1024 * 1024;

TEST(OVDefaultPluginHostBuffer, GetPlayFromMemoryBufferSize_FollowsTheTable) {
  // Rows with no free memory show that it plays no part up to 256 MiB. In the row with 501 MiB +
  // 3, that is 525336579 bytes, a fifth is 105067315 with 4 left over; 4 * 105067315 + 16 / 5
  // gives 420269263, the expected sum.
  struct Case {
    int64_t fileSize;
    int64_t freeMemory;
    int64_t buffer;
  } cases[] = {
      {500 * 1024, 4096 * kMiB, 1 * kMiB},
      {0, 0, 1 * kMiB},
      {1 * kMiB, 0, 1 * kMiB},
      {100 * kMiB, 0, 100 * kMiB},
      {256 * kMiB, 0, 256 * kMiB},
      {300 * kMiB, 4096 * kMiB, 300 * kMiB},
      {2048 * kMiB, 4096 * kMiB, 1024 * kMiB},
      {2048 * kMiB, 500 * kMiB, 400 * kMiB},   // 80 % of the free memory
      {2048 * kMiB, 300 * kMiB, 256 * kMiB},   // 80 % is 240 MiB: the floor
      {2048 * kMiB, 501 * kMiB + 3, 400 * kMiB + 819 * 1024 + 207},  // truncated to whole bytes
      {int64_t{16} << 30, int64_t{64} << 30, 1024 * kMiB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fileSize) + " / " + std::to_string(c.freeMemory));
    EXPECT_EQ(GetPlayFromMemoryBufferSize(c.fileSize, c.freeMemory), c.buffer);
  }
  EXPECT_GT(GetFreePhysicalMemory(), 0);
}

class OVDefaultPluginHostReaders : public ovmediatest::PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    folder = ovmodtest::MakeScratchFolder();
    file = folder + L"song.ovtest";
    ovmodtest::WriteTextFile(file, std::string(4096, 'x'));
  }
  void TearDown() override {
    // The file goes first, since RemoveDirectoryW removes only an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
    PluginTest::TearDown();
  }

  void SetPlayFromMemory(int value) {
    ASSERT_TRUE(OVSettings(L"Zones\\Global\\Audio Settings", 1).SetInt(L"Play From Memory", value));
  }

  // Opens path through the host and reports whether the reader was buffered.
  bool OpensBuffered(const std::wstring& path, bool buffered) {
    ovjournal::Start();
    OVDefaultPluginHost host;
    OVReader* reader = host.OpenReader(path.c_str(), buffered);
    EXPECT_NE(reader, nullptr);
    // One call is enough in both cases, because a buffered reader owns the plain one it wraps.
    if (reader != nullptr) reader->Destroy(1);
    return CountEntries(ovjournal::Read(), L"reader:CreateBufferedReaderDLL source") == 1;
  }

  std::wstring folder;
  std::wstring file;
};

TEST_F(OVDefaultPluginHostReaders, OpenReader_BuffersOnlyWhenEverythingAllowsIt) {
  EXPECT_FALSE(OpensBuffered(file, true)) << "Play From Memory is off by default";
  SetPlayFromMemory(1);
  EXPECT_FALSE(OpensBuffered(file, false)) << "the plug-in did not ask";
  const bool drives = GetDriveService(true) != nullptr;
  // Without a drive service no path is bufferable, so the expected answer is then false.
  EXPECT_EQ(OpensBuffered(file, true), drives) << "the drive service decides the path";
  // A missing file still gives a reader object, as the helper checks; it is the size that rules
  // out buffering.
  EXPECT_FALSE(OpensBuffered(folder + L"missing.ovtest", true)) << "no size";
  ovmodtest::WriteTextFile(folder + L"empty.ovtest", "");
  EXPECT_FALSE(OpensBuffered(folder + L"empty.ovtest", true)) << "size 0";
  DeleteFileW((folder + L"empty.ovtest").c_str());
  SetPlayFromMemory(0);
  EXPECT_FALSE(OpensBuffered(file, true));
}

TEST_F(OVDefaultPluginHostReaders, OpenReader_TheBufferedReaderReadsTheFile) {
  SetPlayFromMemory(1);
  if (GetDriveService(true) == nullptr) GTEST_SKIP() << "no drive service";
  OVDefaultPluginHost host;
  OVReader* reader = host.OpenReader(file.c_str(), true);
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->Open());
  char bytes[4096] = {};
  int total = 0;
  // The starting value 1 only lets the loop begin. Each pass asks for what is still missing, so
  // short reads add up, and the loop ends at 4096 bytes or at a read that brings nothing.
  for (int read = 1; read > 0 && total < 4096; total += read) read = reader->Read(bytes + total, 4096 - total);
  EXPECT_EQ(total, 4096);
  EXPECT_EQ(std::string(bytes, 4096), std::string(4096, 'x'));
  reader->Destroy(1);
}

TEST(OVDefaultPluginHostPaths, BuffersAreFilledOnlyWhenThePathFits) {
  OVDefaultPluginHost host;
  // The 8 extra characters lie beyond the size the host may use, so a write past the limit would
  // show up in them.
  wchar_t buffer[kOVPluginHostBufferChars + 8];
  ASSERT_TRUE(host.GetProgramFolder(buffer));
  EXPECT_EQ(std::wstring(buffer), ovtest::Wide(GetProgramFolder()));

  ASSERT_TRUE(host.GetTempFilename(buffer, L"plugin scratch", L"tmp", false));
  const std::wstring name = buffer;
  // "plugin scratch" has 14 characters and ".tmp" has 4, so the match at size - 18 means that the
  // path ends in exactly this name, with nothing added.
  EXPECT_EQ(name.rfind(L"plugin scratch"), name.size() - 18);
  EXPECT_EQ(name.find(L"\\"), 2u);
  ASSERT_TRUE(host.GetTempFilename(buffer, L"plugin scratch", L"tmp", true));
  EXPECT_NE(std::wstring(buffer).find(L"plugin scratch - " + std::to_wstring(GetCurrentThreadId()) + L".tmp"),
            std::wstring::npos);

  // A name that does not fit leaves the caller's buffer as it was.
  const std::wstring longName(kOVPluginHostBufferChars, L'n');
  for (wchar_t& c : buffer) c = L'#';
  EXPECT_FALSE(host.GetTempFilename(buffer, longName.c_str(), L"tmp", false));
  for (const wchar_t c : buffer) ASSERT_EQ(c, L'#');
  EXPECT_FALSE(host.GetProgramFolder(nullptr));
}

}  // namespace
