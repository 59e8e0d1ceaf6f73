// The starter: the run marker read as Setupwright writes it, and the run through a
// Setupwright that leaves one.

#include "kit/CSetupStarter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "installer/engine/CFinalizeList.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"

namespace {

using namespace ovsetuptest;

class CSetupStarterWork : public SetupTest {};

// The marker is outside input: only the header and the full path of an existing
// program file are taken.
TEST_F(CSetupStarterWork, ParseRunMarker_TakesOnlyAnExistingProgramByItsFullPath) {
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  WriteFileBytes(folder + L"Quavera.exe", "program");
  WriteFileBytes(folder + L"Notes.txt", "text");
  const std::wstring program = folder + L"Quavera.exe";
  struct Case {
    const char* name;
    std::wstring text;
    std::wstring expected;
  } cases[] = {
      {"the marker", L"OVFI0001\r\n" + program, program},
      {"another header", L"OVFI0002\r\n" + program, L""},
      {"no line end after the header", L"OVFI0001" + program, L""},
      {"a line end after the path", L"OVFI0001\r\n" + program + L"\r\n", L""},
      {"a relative path", L"OVFI0001\r\nQuavera.exe", L""},
      {"no program file", L"OVFI0001\r\n" + folder + L"Notes.txt", L""},
      {"a missing program", L"OVFI0001\r\n" + folder + L"Missing.exe", L""},
      {"arguments behind the path", L"OVFI0001\r\n\"" + program + L"\" /evil", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::wstring(ovkit::ParseRunMarker(OVString(c.text.c_str())).GetText()), c.expected);
  }
}

// A Setupwright (here the recorder) that leaves the marker while it runs: the starter
// passes its command line on, removes an earlier run's marker first, and after
// Setupwright ended starts the program this run's marker names and removes the marker.
TEST_F(CSetupStarterWork, Run_StartsTheProgramSetupwrightNamed) {
  const std::wstring package = ovmodtest::MakeScratchFolder();
  PlaceRecorder(package, L"Setupwright.exe");
  CreateDirectoryW(destination_.c_str(), nullptr);
  PlaceRecorder(destination_, L"Quavera.exe");
  SetProductData({{"ProgramFileName", "Quavera.exe"}});
  CSetupOptions options;
  options.SetInstallerFolder(package.c_str());
  options.SetDestinationFolder(destination_.c_str());
  ASSERT_TRUE(ovsetup::WriteRunMarker(options));  // an earlier run's: must not count
  SetEnvironmentVariableW(L"OV_SETUP_RECORD_SLEEP", L"1500");
  SetEnvironmentVariableW(L"OV_SETUP_RECORD_EXIT", L"3");

  int result = -1;
  bool markerGoneAtStart = false;
  std::thread starter([&] { result = CSetupStarter(OVString(package.c_str())).Run(L"/Silent /NoRun"); });
  // Once Setupwright runs, it leaves this run's marker.
  const std::string started = RecordedStartsOnceThere();
  markerGoneAtStart = !PathExists(package + L"Finish.txt");
  ovsetup::WriteRunMarker(options);
  starter.join();
  SetEnvironmentVariableW(L"OV_SETUP_RECORD_SLEEP", nullptr);
  SetEnvironmentVariableW(L"OV_SETUP_RECORD_EXIT", nullptr);

  EXPECT_TRUE(markerGoneAtStart);
  EXPECT_EQ(result, 3) << "Setupwright's exit code";
  EXPECT_FALSE(PathExists(package + L"Finish.txt"));
  EXPECT_EQ(started.substr(0, started.find('\t')), "Setupwright.exe");
  EXPECT_NE(started.find(" /Silent /NoRun"), std::string::npos) << started;
  ovtest::PumpUntil([&] { return RecordedStarts().find("Quavera.exe\t") != std::string::npos; }, 5000);
  EXPECT_NE(RecordedStarts().find("Quavera.exe\t"), std::string::npos) << RecordedStarts();
}

}  // namespace
