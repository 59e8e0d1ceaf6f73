// The pending install: its record and states, the retry question, the start with
// "/Upgrade", and the checks an installer passes before it runs (its SHA-256, its
// detached signature by the release key of the product data, and no broken Authenticode
// signature). The keys and signatures are the tests' own, made by
// update/testdata/sign_installer.py at build time.

#include "downloader/update/PendingInstall.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    ASSERT_TRUE(CopyFileW((ovmodtest::BinFolder() + L"OVTestInstaller.exe").c_str(), installer_.c_str(), FALSE));
    record_ = folder_ + L"started.txt";
    SetEnvironmentVariableW(L"OV_TEST_INSTALLER_RECORD", record_.c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"OV_TEST_INSTALLER_RECORD", nullptr);
    DownloaderTest::TearDown();
  }
  std::string ExtraProductData() override {
    return ovdltest::ReleaseKeyProductData(ovdltest::BinText(L"OVTestReleaseKey.txt"));
  }
  // The detached signature the build made for a file of <build>/bin.
  static OVString Signature(const wchar_t* name) {
    const std::string text = ovdltest::BinText(std::wstring(name) + L".sig");
    return OVString(std::wstring(text.begin(), text.end()).c_str());
  }
  // Records the installer with its digest and the signature of the built file it copies.
  void Record(const wchar_t* builtName = L"OVTestInstaller.exe") {
    SetPendingInstall(installer_.c_str(), L"9.0.1", Sha256OfFile(installer_.c_str()), Signature(builtName));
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

TEST_F(PendingInstallRecord, AnInstallerThatChangedOrLacksItsChecksNeverRuns) {
  const struct {
    const char* name;
    bool tamper;
    bool withDigest;
    const wchar_t* signature;  // the built file whose signature is recorded, or null
  } cases[] = {
      {"changed after the check", true, true, L"OVTestInstaller.exe"},
      {"no digest recorded", false, false, L"OVTestInstaller.exe"},
      {"no signature recorded", false, true, nullptr},
      {"the signature of another file", false, true, L"OVTestInstallerSigned.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(CopyFileW((ovmodtest::BinFolder() + L"OVTestInstaller.exe").c_str(), installer_.c_str(), FALSE));
    SetPendingInstall(installer_.c_str(), L"9.0.1", c.withDigest ? Sha256OfFile(installer_.c_str()) : OVString(),
                      c.signature != nullptr ? Signature(c.signature) : OVString());
    if (c.tamper) {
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

TEST_F(PendingInstallRecord, DigestAndSignatureOfAnInstaller) {
  const OVString digest = Sha256OfFile(installer_.c_str());
  const OVString signature = Signature(L"OVTestInstaller.exe");
  // Windows' own SHA-256 of the test helpers agrees.
  EXPECT_EQ(ovmodtest::Narrow(Wide(digest)), ovtest::Sha256Hex(ovtest::ReadFileBytes(installer_)));
  EXPECT_EQ(CheckInstallerSignature(installer_.c_str()), InstallerSignature::kUnsigned);
  EXPECT_TRUE(VerifyInstaller(installer_.c_str(), digest, signature));
  OVString upper = digest;
  upper.MakeUpper();
  EXPECT_TRUE(VerifyInstaller(installer_.c_str(), upper, signature));
  EXPECT_FALSE(VerifyInstaller(installer_.c_str(), OVString(), signature));
  EXPECT_FALSE(VerifyInstaller(installer_.c_str(), std::wstring(64, L'0').c_str(), signature));
  EXPECT_FALSE(VerifyInstaller(installer_.c_str(), digest, OVString()));
  EXPECT_FALSE(VerifyInstaller((folder_ + L"missing.exe").c_str(), digest, signature));
  EXPECT_EQ(Wide(Sha256OfFile((folder_ + L"missing.exe").c_str())), L"");
}

TEST_F(PendingInstallRecord, WithoutASigningKeyInTheProductDataNothingRuns) {
  GetModuleLoader().UnloadAll(false);
  ovdltest::WriteProductData();  // the tests' product data, no release key
  Record();
  EXPECT_FALSE(VerifyInstaller(installer_.c_str(), Sha256OfFile(installer_.c_str()), Signature(L"OVTestInstaller.exe")));
  EXPECT_FALSE(RunPendingInstall(true));
  EXPECT_EQ(GetFileAttributesW(installer_.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(PendingInstallRecord, BrokenSignaturesNeverRun) {
  // Signed by a key nobody trusts, and a signed file changed afterwards (both made at
  // build time by update/testdata/sign_installer.py): even with a matching digest and
  // detached signature in the record they are deleted, not started.
  for (const wchar_t* name : {L"OVTestInstallerSigned.exe", L"OVTestInstallerTampered.exe"}) {
    SCOPED_TRACE(ovmodtest::Narrow(name));
    const std::wstring built = ovmodtest::BinFolder() + name;
    EXPECT_EQ(CheckInstallerSignature(built.c_str()), InstallerSignature::kBroken);
    installer_ = folder_ + name;
    ASSERT_TRUE(CopyFileW(built.c_str(), installer_.c_str(), FALSE));
    Record(L"OVTestInstallerSigned.exe");
    EXPECT_FALSE(RunPendingInstall(true));
    EXPECT_EQ(GetFileAttributesW(installer_.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(GetPendingInstall(nullptr, nullptr));
  }
  EXPECT_EQ(GetFileAttributesW(record_.c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
