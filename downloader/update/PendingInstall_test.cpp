// The pending install: its record and states, the retry question, the start with
// "/Upgrade", and the checks an installer passes before it runs (a valid Authenticode
// signature chaining to a trusted root, by the release publisher when the product data
// names one, and the digest taken when it was recorded). The signed forms of the
// stand-in installer and the tests' certificate authority are made by
// update/testdata/sign_installer.py at build time.

#include "downloader/update/PendingInstall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "downloader/DownloaderTestSupport.h"
#include "downloader/update/ReleaseChannelSettings.h"
#include "core/OVStringSink.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

class PendingInstallTest : public ovdltest::DownloaderTest {
 protected:
  void SetUp() override {
    DownloaderTest::SetUp();
    folder_ = ovmodtest::MakeScratchFolder();
    installer_ = folder_ + L"QuaveraDownloader90001.exe";
    ASSERT_TRUE(CopyFileW((ovtest::ModuleFolder() + L"OVTestInstallerTrusted.exe").c_str(), installer_.c_str(), FALSE));
    record_ = folder_ + L"started.txt";
    SetEnvironmentVariableW(L"OV_TEST_INSTALLER_RECORD", record_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"OV_TEST_INSTALLER_RECORD", nullptr);
    DownloaderTest::TearDown();
  }
  // Records the installer (its digest is taken now).
  void Record() { SetPendingInstall(installer_.c_str(), L"9.0.1"); }
  // Puts a copy of a file of <build>/bin at the installer's place.
  void Place(const wchar_t* builtName) {
    ASSERT_TRUE(CopyFileW((ovtest::ModuleFolder() + builtName).c_str(), installer_.c_str(), FALSE));
  }
  // The product data names publisher as the release publisher (empty: none).
  void UsePublisher(const std::string& publisher) {
    GetModuleLoader().UnloadAll(false);
    ovdltest::WriteProductData(publisher.empty() ? std::string() : ovdltest::ReleasePublisherProductData(publisher));
  }
  void SetInstallCount(int count) { OVSettings(L"Installer", 1).SetInt(kInstallCountValue, count); }
  int RunCount() { return OVSettings(L"Installer", 0).GetInt(kPendingInstallRunCountValue, 0); }
  // The command lines the installer was started with, once it wrote them.
  std::wstring WaitForStarts(size_t lines) {
    std::wstring text;
    for (int i = 0; i < 2000; ++i) {
      std::vector<uint8_t> bytes;
      OVFileHandle file(CreateFileW(record_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
      if (file) {
        wchar_t buffer[4096];
        DWORD read = 0;
        ReadFile(file.Get(), buffer, sizeof(buffer), &read, nullptr);
        text.assign(buffer, read / sizeof(wchar_t));
        if (static_cast<size_t>(std::count(text.begin(), text.end(), L'\n')) >= lines) return text;
      }
      Sleep(10);
    }
    return text;
  }
  // The dialog service answers from this queue and records each box.
  OVDialogService* Dialogs() {
    OVDialogService* dialogs = GetDialogService(true);
    dialogs->SetAutomation(true);
    return dialogs;
  }

  std::wstring folder_;
  std::wstring installer_;
  std::wstring record_;
  // The tests' certificate authority is trusted for every test of the fixture that
  // starts the installer.
  std::unique_ptr<ovdltest::TrustedTestRoot> root_ = std::make_unique<ovdltest::TrustedTestRoot>();
};

using PendingInstallRecord = PendingInstallTest;

TEST_F(PendingInstallRecord, InstallerFileName) {
  const uint64_t v127 = (uint64_t{1} << 48) | (uint64_t{2} << 32) | (uint64_t{7} << 16) | 9;
  EXPECT_EQ(Wide(MakeInstallerFileName(L"Quavera Downloader", v127)), L"QuaveraDownloader12007.exe");
  const uint64_t v10 = (uint64_t{10} << 48) | (uint64_t{0} << 32) | (uint64_t{1234} << 16);
  EXPECT_EQ(Wide(MakeInstallerFileName(L" A B ", v10)), L"AB1001234.exe");
}

TEST_F(PendingInstallRecord, StatesOfTheRecord) {
  EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
  Record();
  OVString path;
  OVString version;
  ASSERT_TRUE(GetPendingInstall(&path, &version));  // downloaded, never started
  EXPECT_EQ(Wide(path), installer_);
  EXPECT_EQ(Wide(version), L"9.0.1");

  // Started, the installer's count unchanged: still pending.
  SetInstallCount(4);
  OVSettings(L"Installer", 0).SetInt(kPendingInstallInstallCountValue, 4);
  EXPECT_TRUE(GetPendingInstall(nullptr, nullptr));
  // The installer completed an install: stale, cleared.
  SetInstallCount(5);
  EXPECT_FALSE(GetPendingInstall(&path, &version));
  EXPECT_EQ(Wide(path), L"");
  OVString stored;
  OVSettings(L"Installer", 0).GetString(stored, kPendingInstallValue, L"absent");
  EXPECT_EQ(Wide(stored), L"");

  // A record whose file is gone is cleared too.
  Record();
  DeleteFileW(installer_.c_str());
  EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
}

TEST_F(PendingInstallRecord, FirstStartRunsTheInstallerWithUpgrade) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  Record();
  SetInstallCount(3);
  EXPECT_TRUE(RunPendingInstall(true));
  const std::wstring started = WaitForStarts(1);
  const std::wstring expected = L"/Upgrade \"" + installFolder_ + L"\"";
  ASSERT_GE(started.size(), expected.size() + 1);
  EXPECT_EQ(started.substr(started.size() - expected.size() - 1), expected + L"\n") << ovmodtest::Narrow(started);
  EXPECT_EQ(RunCount(), 1);
  EXPECT_EQ(OVSettings(L"Installer", 0).GetInt(kPendingInstallInstallCountValue, -1), 3);
}

TEST_F(PendingInstallRecord, AStartThatDidNotCompleteAsksToRetryOrCancel) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  Record();
  EXPECT_TRUE(RunPendingInstall(true));
  WaitForStarts(1);

  // Retry: started again, counted.
  OVDialogService* dialogs = Dialogs();
  dialogs->QueueAutomationAnswer(L"Retry Update", nullptr);
  EXPECT_TRUE(RunPendingInstall(true));
  WaitForStarts(2);
  EXPECT_EQ(RunCount(), 2);
  ASSERT_EQ(dialogs->GetAutomationRecordCount(), 1);
  OVString text;
  OVString caption;
  OVString answer;
  OVStringSink textSink(&text);
  OVStringSink captionSink(&caption);
  OVStringSink answerSink(&answer);
  int style = 0;
  ASSERT_TRUE(dialogs->GetAutomationRecord(0, &textSink, &captionSink, &style, &answerSink));
  EXPECT_EQ(Wide(text), L"There was a problem installing an update.\r\n\r\nPlease retry the update and ensure that "
                        L"you give it UAC permission when prompted.");
  EXPECT_EQ(Wide(caption), L"Update");

  // Without asking it just starts again.
  EXPECT_TRUE(RunPendingInstall(false));
  WaitForStarts(3);

  // Cancel: the file goes and the record is cleared; nothing starts.
  dialogs->QueueAutomationAnswer(L"Cancel Update", nullptr);
  EXPECT_FALSE(RunPendingInstall(true));
  EXPECT_EQ(GetFileAttributesW(installer_.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
}

TEST_F(PendingInstallRecord, OnlyATrustworthilySignedUnchangedInstallerRuns) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  ASSERT_TRUE(root_->Added());
  const std::string other = "Someone Else";
  const struct {
    const char* name;
    const wchar_t* built;           // the file of <build>/bin at the installer's place
    std::string publisher;          // the release publisher of the product data
    InstallerSignature signature;   // what the Authenticode check finds
    bool runs;
  } cases[] = {
      {"signed by the trusted authority", L"OVTestInstallerTrusted.exe", "", InstallerSignature::kTrusted, true},
      {"the publisher pinned and matching", L"OVTestInstallerTrusted.exe", ovdltest::kTestPublisher,
       InstallerSignature::kTrusted, true},
      {"the publisher pinned to another", L"OVTestInstallerTrusted.exe", other, InstallerSignature::kWrongPublisher,
       false},
      {"unsigned", L"OVTestInstaller.exe", "", InstallerSignature::kUnsigned, false},
      {"signed by a key nobody trusts", L"OVTestInstallerSigned.exe", "", InstallerSignature::kUntrusted, false},
      {"trusted, then a byte of its code changed", L"OVTestInstallerTampered.exe", "", InstallerSignature::kUntrusted,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UsePublisher(c.publisher);
    DeleteFileW(record_.c_str());
    Place(c.built);
    EXPECT_EQ(CheckInstallerSignature(installer_.c_str(), GetReleasePublisher()), c.signature);
    Record();
    EXPECT_EQ(RunPendingInstall(true), c.runs);
    if (c.runs) {
      EXPECT_NE(WaitForStarts(1).find(L"/Upgrade"), std::wstring::npos);
      EXPECT_EQ(RunCount(), 1);
    } else {
      EXPECT_EQ(GetFileAttributesW(installer_.c_str()), INVALID_FILE_ATTRIBUTES);
      EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
      EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES);
    }
  }
}

TEST_F(PendingInstallRecord, AnInstallerChangedAfterItWasRecordedNeverRuns) {
  if (!ovdltest::InProcessTrustingTheTestRoot()) return;
  ASSERT_TRUE(root_->Added());
  const struct {
    const char* name;
    const wchar_t* recorded;  // the file recorded
    const wchar_t* found;     // the file at its place when it is to run, or null
    bool withDigest;
  } cases[] = {
      // The file that replaces it is itself trustworthily signed: only the digest stops it.
      {"replaced by another signed file", L"OVTestInstallerSigned.exe", L"OVTestInstallerTrusted.exe", true},
      {"a byte appended", L"OVTestInstallerTrusted.exe", nullptr, true},
      {"no digest in the record", L"OVTestInstallerTrusted.exe", L"OVTestInstallerTrusted.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.recorded);
    Record();
    if (!c.withDigest) OVSettings(L"Installer", 0).DeleteValue(kPendingInstallSha256Value);
    if (c.found != nullptr) {
      Place(c.found);
    } else {
      OVFileHandle file(CreateFileW(installer_.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      DWORD written = 0;
      WriteFile(file.Get(), "x", 1, &written, nullptr);
    }
    EXPECT_FALSE(RunPendingInstall(true));
    EXPECT_EQ(GetFileAttributesW(installer_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
    EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES);
  }
}

TEST_F(PendingInstallRecord, TheRecordKeepsTheDigestOfTheFileAsRecorded) {
  Record();
  OVString recorded;
  OVSettings(L"Installer", 0).GetString(recorded, kPendingInstallSha256Value);
  // Windows' SHA-256 agrees with the test helpers' own.
  EXPECT_EQ(ovmodtest::Narrow(Wide(recorded)), ovtest::Sha256Hex(ovtest::ReadFileBytes(installer_)));
  EXPECT_EQ(Wide(Sha256OfFile((folder_ + L"missing.exe").c_str())), L"");
  EXPECT_FALSE(VerifyInstaller((folder_ + L"missing.exe").c_str(), recorded));
  // Clearing the record clears the digest too.
  SetPendingInstall(OVString(), OVString());
  OVSettings(L"Installer", 0).GetString(recorded, kPendingInstallSha256Value, L"absent");
  EXPECT_EQ(Wide(recorded), L"");
}

TEST(PendingInstallSignature, TheTestAuthorityIsTrustedOnlyWhileHeld) {
  // The prefix is shared: the authority must not stay trusted after a test. (A process's
  // chains keep seeing the roots they first read, so this looks at the store itself.)
  ASSERT_FALSE(ovdltest::TrustedTestRoot::IsTrusted());
  {
    ovdltest::TrustedTestRoot root;
    ASSERT_TRUE(root.Added());
    EXPECT_TRUE(ovdltest::TrustedTestRoot::IsTrusted());
  }
  EXPECT_FALSE(ovdltest::TrustedTestRoot::IsTrusted());
}

}  // namespace
