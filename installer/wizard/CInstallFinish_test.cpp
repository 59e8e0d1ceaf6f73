/*
 * Checks the end of an installation against real files and registry values, with the Windows
 * restart replaced by a counter. The fixture prepares a destination folder and options naming
 * Quavera.exe as the product's program. The tests then call FinalizeInstall, ChooseFinalAction or
 * ConfirmFinish and look at the registry, the recorded program starts, the message boxes and the
 * marker file. The table-driven tests share one options object and one folder across their cases,
 * so each case first resets what the previous one may have left.
 */
#include "installer/wizard/CInstallFinish.h"

#include <gtest/gtest.h>

#include "installer/engine/CFinalizeList.h"
#include "installer/engine/OVPowerApi.h"
#include "installer/options/CSetupOptions.h"
#include "installer/options/CSetupTestSupport.h"

namespace {

using namespace ovsetuptest;

// The replacement is a plain function without access to the fixture, so it reports through these
// globals.
int g_exitWindowsCalls = 0;
UINT g_exitWindowsFlags = 0;
// Returns TRUE so that the caller sees a successful restart while Windows keeps running.
BOOL WINAPI CountExitWindows(UINT flags, DWORD) {
  ++g_exitWindowsCalls;
  g_exitWindowsFlags = flags;
  return TRUE;
}

class CInstallFinish : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    SetProductData({{"ProgramFileName", "Quavera.exe"}});
    options_.SetInstallerFolder(installerFolder_.c_str());
    options_.SetDestinationFolder(destination_.c_str());
    // ConfirmFinish reads and changes this folder's attributes, and the tests place the programs
    // in it.
    CreateDirectoryW(destination_.c_str(), nullptr);
    g_exitWindowsCalls = 0;
    // Installed before any test body runs, so a confirmed restart reaches the counter and not
    // Windows.
    ovsetup::SetPowerFunctionsForTesting(&CountExitWindows, nullptr, true);
  }
  void TearDown() override {
    ovsetup::SetPowerFunctionsForTesting(nullptr, nullptr, false);
    // ConfirmFinish leaves the folder read-only, and Windows refuses to remove a directory with
    // that attribute. It is cleared before the base TearDown.
    SetFileAttributesW(destination_.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetupTest::TearDown();
  }
  std::wstring Finalize(const wchar_t* name) {
    return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize"), name);
  }
  std::wstring RunOnce() { return ReadRegistryString(user_.Get(), ovsetup::kRunOnceKey, ovsetup::kRunOnceValue); }

  CSetupOptions options_;
};

// The file and register lists persisted with their own counters and the run-once entry;
// a staged install entry asks for a restart; the file list is emptied afterwards.
TEST_F(CInstallFinish, FinalizeInstall_PersistsTheListsAndDecidesTheRestart) {
  // The delete entry stands between two install entries to show that each kind is numbered by
  // itself: b.dll becomes "Install File (1)", although it is the third entry of the list.
  options_.finalizeList.Add(L"C:\\Dest\\Setup\\a.dll|C:\\Dest\\a.dll");
  options_.finalizeList.Add(L"C:\\Dest\\old.dll|_DELETEFILE");
  options_.finalizeList.Add(L"C:\\Dest\\Setup\\b.dll|C:\\Dest\\b.dll");
  options_.registerAtFinish.Add(L"C:\\Dest\\c.dll|_REGISTERFILE");
  const ovsetup::CFinishState state = ovsetup::FinalizeInstall(options_);
  EXPECT_EQ(Finalize(L"Install File (0)"), L"C:\\Dest\\Setup\\a.dll|C:\\Dest\\a.dll");
  EXPECT_EQ(Finalize(L"Delete File (0)"), L"C:\\Dest\\old.dll|_DELETEFILE");
  EXPECT_EQ(Finalize(L"Install File (1)"), L"C:\\Dest\\Setup\\b.dll|C:\\Dest\\b.dll");
  EXPECT_EQ(Finalize(L"Register File (0)"), L"C:\\Dest\\c.dll|_REGISTERFILE");
  EXPECT_EQ(RunOnce(), L"\"" + destination_ + L"Kitloader.exe\" \"/FinishInstall\"");
  // The test never sets restartNeeded itself; the staged files alone lead to the restart.
  EXPECT_TRUE(state.restartNeeded);
  EXPECT_EQ(state.finalAction, ovsetup::kFinishRestart);
  EXPECT_EQ(options_.finalizeList.GetCount(), 0);
  EXPECT_EQ(options_.registerAtFinish.GetCount(), 1);
}

// Empty lists write nothing; the final action follows the restart flag and NoRun; the
// installed program and the service program register themselves when they exist.
TEST_F(CInstallFinish, FinalizeInstall_FinalActionAndRegistrations) {
  struct Case {
    const char* name;
    bool restart, noRun, programs;
    int action;
  } const cases[] = {
      {"run", false, false, true, ovsetup::kFinishRun},
      {"no run", false, true, false, ovsetup::kFinishNothing},
      {"restart", true, true, true, ovsetup::kFinishRestart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts recorded by the previous case and programs it placed would otherwise count for this
    // one.
    DeleteFileW(record_.c_str());
    DeleteFileW((destination_ + L"Quavera.exe").c_str());
    DeleteFileW((destination_ + L"OVService.exe").c_str());
    if (c.programs) {
      PlaceRecorder(destination_, L"Quavera.exe");
      PlaceRecorder(destination_, L"OVService.exe");
    }
    // The lists are empty here, so the flag is the only reason for a restart.
    options_.restartNeeded = c.restart;
    options_.noRun = c.noRun;
    const ovsetup::CFinishState state = ovsetup::FinalizeInstall(options_);
    EXPECT_EQ(state.finalAction, c.action);
    EXPECT_EQ(state.restartNeeded, c.restart);
    // Even the restart case writes no key and no run-once entry, because there is nothing to
    // persist.
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Installer\\Finalize")));
    EXPECT_EQ(RunOnce(), L"<missing>");
    const std::string starts = RecordedStarts();
    EXPECT_EQ(starts.find("Quavera.exe") != std::string::npos && starts.find("OVService.exe") != std::string::npos,
              c.programs)
        << starts;
    if (c.programs) {
      EXPECT_NE(starts.find("/Register"), std::string::npos);
    }
    // The last argument differs from the expected 0, so a value that was never written does not
    // pass for a reset counter.
    EXPECT_EQ(ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Properties"), L"Install - Number Runs After Last Install",
                                9),
              0u);
  }
}

// Both boxes ticked cannot come from the page, which creates one at most; the first line fixes the
// precedence for other callers.
TEST_F(CInstallFinish, ChooseFinalAction_RestartBeforeRun) {
  EXPECT_EQ(ovsetup::ChooseFinalAction(true, true), ovsetup::kFinishRestart);
  EXPECT_EQ(ovsetup::ChooseFinalAction(false, true), ovsetup::kFinishRun);
  EXPECT_EQ(ovsetup::ChooseFinalAction(false, false), ovsetup::kFinishNothing);
}

// Finish: the restart only after "Restart" was chosen, the marker only for an existing
// program, nothing of either with Silent.
TEST_F(CInstallFinish, ConfirmFinish_RestartsOrLeavesTheMarker) {
  // The marker belongs to the installer folder, not to the destination.
  const std::wstring marker = installerFolder_ + L"Finish.txt";
  struct Case {
    const char* name;
    bool silent;
    int action;
    bool program;
    const wchar_t* answer;  // null: no box
    bool result;
    int restarts;
    bool markerWritten;
  } const cases[] = {
      {"restart confirmed", false, ovsetup::kFinishRestart, true, L"Restart", true, 1, false},
      {"restart refused", false, ovsetup::kFinishRestart, true, L"Cancel", false, 0, false},
      {"run", false, ovsetup::kFinishRun, true, nullptr, true, 0, true},
      {"run without the program", false, ovsetup::kFinishRun, false, nullptr, true, 0, false},
      {"nothing", false, ovsetup::kFinishNothing, true, nullptr, true, 0, false},
      {"silent restart", true, ovsetup::kFinishRestart, true, nullptr, true, 0, false},
      {"silent run", true, ovsetup::kFinishRun, true, nullptr, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GetDialogService(true)->SetAutomation(true);
    g_exitWindowsCalls = 0;
    DeleteFileW(marker.c_str());
    DeleteFileW((destination_ + L"Quavera.exe").c_str());
    // Any content will do: ConfirmFinish only asks whether the file exists and does not start it.
    if (c.program) WriteFileBytes(destination_ + L"Quavera.exe", "program");
    options_.silent = c.silent;
    // The answer must be waiting before the call, because ConfirmFinish does not return until its
    // box is answered.
    if (c.answer != nullptr) QueueAnswer(c.answer);
    EXPECT_EQ(ovsetup::ConfirmFinish(options_, c.action), c.result);
    // An exact count also proves that the silent restart case asks nothing.
    EXPECT_EQ(MessageCount(), c.answer != nullptr ? 1 : 0);
    if (c.answer != nullptr) {
      std::wstring caption;
      EXPECT_NE(MessageText(0, &caption).find(L"Then click 'Restart' to restart your computer"), std::wstring::npos);
      EXPECT_EQ(caption, L"Confirm Restart");
    }
    EXPECT_EQ(g_exitWindowsCalls, c.restarts);
    if (c.restarts > 0) {
      // Only the reboot bit is tested, as other flags may be combined with it.
      EXPECT_NE(g_exitWindowsFlags & EWX_REBOOT, 0u);
    }
    EXPECT_EQ(PathExists(marker), c.markerWritten);
    if (c.markerWritten) {
      // The marker is UTF-16 text: a byte order mark, a header line ended by CR LF, then the
      // program's full path without a line end. The escape stops at the letter O, which is no
      // hexadecimal digit. The file is compared byte by byte, hence the size in bytes.
      const std::wstring expected = L"\xFEFFOVFI0001\r\n" + destination_ + L"Quavera.exe";
      EXPECT_EQ(ReadFileText(marker), std::string(reinterpret_cast<const char*>(expected.c_str()),
                                                   expected.size() * sizeof(wchar_t)));
    }
  }
}

}  // namespace
