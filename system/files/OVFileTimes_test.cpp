// File times round trip through OVDateTime, checked against the system's own reading of
// the directory entry.

#include "system/files/OVFileTimes.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/OVHandle.h"
#include "system/modules/OVModuleTestSupport.h"

namespace {

// Gives each test two small files of its own. The tests change the times of both, so fresh files
// keep one test's dates out of the next.
class OVFileTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = ovmodtest::MakeScratchFolder();
    source_ = folder_ + L"source.txt";
    target_ = folder_ + L"target.txt";
    ovmodtest::WriteTextFile(source_, "source");
    ovmodtest::WriteTextFile(target_, "target");
  }
  void TearDown() override {
    DeleteFileW(source_.c_str());
    DeleteFileW(target_.c_str());
    // RemoveDirectoryW removes only an empty folder, so both files have to go first.
    RemoveDirectoryW(folder_.c_str());
  }
  // The local time of the entry's last write as the system converts it.
  static SYSTEMTIME LocalLastWrite(const std::wstring& path) {
    // Reads the entry without OVFile or OVDateTime, so an error in their conversion cannot hide
    // itself. FileTimeToLocalFileTime applies the offset in force now, not the one of the date. In
    // a zone with summer time, the hours of the June and January rows can both match only if
    // OVDateTime converts the same way.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    FILETIME local;
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    SYSTEMTIME fields = {};
    FileTimeToSystemTime(&local, &fields);
    return fields;
  }

  std::wstring folder_;
  std::wstring source_;
  std::wstring target_;
};

TEST_F(OVFileTimes, ModifiedTimeRoundTripsInLocalTime) {
  struct Case {
    int year, month, day, hour, minute, second;
  } cases[] = {
      {2021, 6, 15, 13, 45, 30},  // summer
      {2019, 1, 2, 3, 4, 5},      // winter
      {1999, 12, 31, 23, 59, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    const OVDateTime time(c.year, c.month, c.day, c.hour, c.minute, c.second);
    ASSERT_TRUE(SetFileModifiedTime(OVString(source_.c_str()), time));
    const SYSTEMTIME fields = LocalLastWrite(source_);
    EXPECT_EQ(fields.wYear, c.year);
    EXPECT_EQ(fields.wHour, c.hour);
    EXPECT_EQ(fields.wSecond, c.second);
    // The way back is checked as well; the tolerance absorbs rounding in the floating-point value.
    EXPECT_NEAR(GetFileModifiedTime(OVString(source_.c_str())).GetValue(), time.GetValue(), 1e-9);
  }
}

TEST_F(OVFileTimes, MissingFilesAndUnsetDates) {
  const OVString missing((folder_ + L"missing.txt").c_str());
  EXPECT_TRUE(GetFileModifiedTime(missing).IsZero());
  // An empty path counts as a missing file.
  EXPECT_TRUE(GetFileModifiedTime(OVString()).IsZero());
  EXPECT_FALSE(SetFileModifiedTime(missing, OVDateTime(2020, 1, 1, 0, 0, 0)));
  // Here the file exists, so the failure comes from the unset date alone.
  EXPECT_FALSE(SetFileModifiedTime(OVString(source_.c_str()), OVDateTime()));
  EXPECT_FALSE(CopyFileTimes(missing, OVString(target_.c_str()), true, true, true));
  EXPECT_FALSE(CopyFileTimes(OVString(source_.c_str()), missing, true, true, true));
}

TEST_F(OVFileTimes, CopyFileTimesSetsOnlyTheChosenTimes) {
  const OVDateTime sourceTime(2010, 5, 6, 7, 8, 9);
  const OVDateTime targetTime(2015, 1, 1, 0, 0, 0);
  ASSERT_TRUE(SetFileModifiedTime(OVString(source_.c_str()), sourceTime));
  ASSERT_TRUE(SetFileModifiedTime(OVString(target_.c_str()), targetTime));
  // Copying only the creation time must leave the last write at 2015; the next call then moves it
  // to 2010.
  EXPECT_TRUE(CopyFileTimes(OVString(source_.c_str()), OVString(target_.c_str()), true, false, false));
  EXPECT_NEAR(GetFileModifiedTime(OVString(target_.c_str())).GetValue(), targetTime.GetValue(), 1e-9);
  EXPECT_TRUE(CopyFileTimes(OVString(source_.c_str()), OVString(target_.c_str()), false, false, true));
  EXPECT_NEAR(GetFileModifiedTime(OVString(target_.c_str())).GetValue(), sourceTime.GetValue(), 1e-9);

  // GetFileTime needs a handle with read access. The handle closes when the test body ends, before
  // TearDown deletes the file.
  OVFileHandle file(CreateFileW(target_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  OVFileTimeSet times = {};
  ASSERT_TRUE(GetFileTimes(file.Get(), &times));
  OVDateTime lastWrite;
  // The stored time is UTC, so it is converted before it is compared with the local sourceTime.
  lastWrite.FromFileTime(times.lastWrite);
  EXPECT_NEAR(lastWrite.GetValue(), sourceTime.GetValue(), 1e-9);
  EXPECT_FALSE(GetFileTimes(file.Get(), nullptr));
}

}  // namespace
