// The tools module's host object for input plug-ins, reached through the bridge as the
// product hands it to a plug-in: readers from the reader module beside the tools module,
// the installation folder and temporary names in buffers of the interface's size.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVReader.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

using ovmodtest::CountEntries;
using ovmodtest::Narrow;

namespace {

// Destroys a reader through its own first slot.
struct ReaderDeleter {
  void operator()(OVReader* reader) const { reader->Destroy(1); }
};
using ReaderHolder = std::unique_ptr<OVReader, ReaderDeleter>;

// The tools module from a scratch folder of its own (with or without the reader module
// beside it), so that where the host finds the reader module is seen.
class OVToolsPluginHost : public ovmodtest::ModuleTest {
 protected:
  void UseModulesFolder(bool withReader) {
    folder = ovmodtest::MakeModulesFolder(L"Software\\Orvane\\Quavera plugin host test " +
                                          std::to_wstring(GetCurrentProcessId()));
    if (!withReader) {
      ASSERT_TRUE(DeleteFileW((folder + L"OVReader.dll").c_str()));
    }
    SetInstallationModuleFolder(OVString(folder.c_str()));
  }
  void TearDown() override {
    ovmodtest::ModuleTest::TearDown();
    RegDeleteTreeW(HKEY_CURRENT_USER,
                   (L"Software\\Orvane\\Quavera plugin host test " + std::to_wstring(GetCurrentProcessId())).c_str());
    SetInstallationModuleFolder(OVString(ovtest::ModuleFolder().c_str()));
  }

  std::wstring folder;
};

TEST_F(OVToolsPluginHost, OpenReader_ReadsAFileThroughTheReaderModuleBesideTheToolsModule) {
  UseModulesFolder(true);
  OVPluginHost* host = GetPluginHost(true);
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(GetPluginHost(false), host) << "one host object, owned by the module";

  const std::wstring file = ovmodtest::MakeScratchFolder() + L"track.mp3";
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  ovmodtest::WriteTextFile(file, bytes);
  for (bool buffered : {false, true}) {
    SCOPED_TRACE(buffered);
    ReaderHolder reader(host->OpenReader(file.c_str(), buffered));
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(reader->GetSize(), static_cast<int64_t>(bytes.size()));
    std::string read(bytes.size() + 10, '\0');
    EXPECT_EQ(reader->Read(read.data(), static_cast<int>(read.size())), static_cast<int>(bytes.size()));
    read.resize(bytes.size());
    EXPECT_TRUE(read == bytes);
  }

  // The module that made the readers is the one beside the tools module, loaded once,
  // initialised by the host (nothing else had loaded it) and let go with the tools module.
  wchar_t loaded[MAX_PATH] = {};
  HMODULE reader = GetModuleHandleW((folder + L"OVReader.dll").c_str());
  ASSERT_NE(reader, nullptr);
  GetModuleFileNameW(reader, loaded, MAX_PATH);
  EXPECT_EQ(std::wstring(loaded), folder + L"OVReader.dll");
  std::wstring journal = ovjournal::Read();
  EXPECT_EQ(CountEntries(journal, L"reader:loaded"), 1) << Narrow(journal);
  EXPECT_EQ(CountEntries(journal, L"reader:OVReaderInitialize 0"), 1) << Narrow(journal);
  EXPECT_EQ(CountEntries(journal, L"reader:CreateGenericReaderDLL " + file), 2) << Narrow(journal);
  GetModuleLoader().UnloadAll(false);
  journal = ovjournal::Read();
  EXPECT_EQ(CountEntries(journal, L"reader:OVReaderUninitialize 0"), 1) << Narrow(journal);
  EXPECT_EQ(CountEntries(journal, L"reader:unloaded"), 1) << Narrow(journal);
  EXPECT_EQ(GetModuleHandleW((folder + L"OVReader.dll").c_str()), nullptr);
}

TEST_F(OVToolsPluginHost, OpenReader_MissingFileOrMissingReaderModuleGivesNoReadableReader) {
  UseModulesFolder(true);
  OVPluginHost* host = GetPluginHost(true);
  ASSERT_NE(host, nullptr);
  // As the product's own host: the reader module's answer, a reader that fails to open.
  const std::wstring missing = ovmodtest::MakeScratchFolder() + L"missing.mp3";
  ReaderHolder reader(host->OpenReader(missing.c_str(), false));
  EXPECT_TRUE(reader == nullptr || !reader->Open());
  reader.reset();
  EXPECT_EQ(host->OpenReader(nullptr, false), nullptr);
  GetModuleLoader().UnloadAll(false);
  ovjournal::Start();

  // Without a reader module beside the tools module there is no reader, even though the
  // program's own folder holds one: the module is never looked for by bare name.
  UseModulesFolder(false);
  host = GetPluginHost(true);
  ASSERT_NE(host, nullptr);
  const std::wstring file = ovmodtest::MakeScratchFolder() + L"there.mp3";
  ovmodtest::WriteTextFile(file, "abc");
  EXPECT_EQ(host->OpenReader(file.c_str(), false), nullptr);
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"reader:loaded"), 0);
}

TEST_F(OVToolsPluginHost, BuffersGetTheFolderAndTemporaryNamesOnlyWhenTheyFit) {
  UseModulesFolder(true);
  OVPluginHost* host = GetPluginHost(true);
  ASSERT_NE(host, nullptr);
  wchar_t buffer[kOVPluginHostBufferChars + 8];

  ASSERT_TRUE(host->GetProgramFolder(buffer));
  EXPECT_EQ(std::wstring(buffer), folder);
  EXPECT_FALSE(host->GetProgramFolder(nullptr));

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring base = L"ovhost" + std::to_wstring(GetCurrentProcessId());
  const std::wstring thread = std::to_wstring(GetCurrentThreadId());
  struct Case {
    const wchar_t* extension;
    bool addThreadId;
    std::wstring expected;
  } cases[] = {
      {L"mp3", false, std::wstring(temp) + base + L".mp3"},
      {L"wav", true, std::wstring(temp) + base + L" - " + thread + L".wav"},
      {L"", false, std::wstring(temp) + base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.expected));
    ASSERT_TRUE(host->GetTempFilename(buffer, base.c_str(), c.extension, c.addThreadId));
    EXPECT_EQ(std::wstring(buffer), c.expected);
  }
  // A name that is taken gets the next free counter.
  const std::wstring taken = std::wstring(temp) + base + L".mp3";
  ovmodtest::WriteTextFile(taken, "x");
  ASSERT_TRUE(host->GetTempFilename(buffer, base.c_str(), L"mp3", false));
  EXPECT_EQ(std::wstring(buffer), std::wstring(temp) + base + L" (1).mp3");
  DeleteFileW(taken.c_str());

  // Past the interface's size the buffer stays as it was: the last unit that may be
  // written and one beyond are both checked.
  for (size_t extra : {size_t{0}, size_t{1}}) {
    const size_t fits = kOVPluginHostBufferChars - 1 - wcslen(temp) - 4;  // ".mp3"
    const std::wstring name(fits + extra, L'n');
    SCOPED_TRACE(extra);
    wmemset(buffer, L'#', kOVPluginHostBufferChars + 8);
    const bool filled = host->GetTempFilename(buffer, name.c_str(), L"mp3", false);
    EXPECT_EQ(filled, extra == 0);
    if (filled) {
      EXPECT_EQ(wcslen(buffer), static_cast<size_t>(kOVPluginHostBufferChars - 1));
    } else {
      EXPECT_EQ(buffer[0], L'#');
    }
    EXPECT_EQ(buffer[kOVPluginHostBufferChars], L'#');
  }
  EXPECT_FALSE(host->GetTempFilename(nullptr, base.c_str(), L"mp3", false));
}

}  // namespace
