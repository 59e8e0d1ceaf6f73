// Tests of the data-file search: folder order per kind, picture names with the
// language, and the English web pages when the language has none.

#include "system/info/OVDataFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

class OVDataFiles : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    const std::wstring modules = ovmodtest::MakeScratchFolder();
    ovmodtest::CopyModule(L"OVTools.dll", modules, L"OVTools.dll");
    ovmodtest::WriteTextFile(modules + L"ProductData.ini", "[Product]\r\nLanguage=German\r\n");
    SetInstallationModuleFolder(OVString(modules.c_str()));
    ASSERT_NE(GetTranslator(1, true), nullptr);
    data_ = ovmodtest::MakeScratchFolder();
    info_ = GetProcessInfo(true);
    ASSERT_NE(info_, nullptr);
    saved_ = info_->GetDataFolder();
    info_->SetDataFolder(OVString(data_.c_str()));
  }
  void TearDown() override {
    info_->SetDataFolder(saved_);
    ModuleTest::TearDown();
  }
  // Makes data_ + relative (folders included).
  void Make(const std::wstring& relative) {
    for (size_t slash = relative.find(L'\\'); slash != std::wstring::npos; slash = relative.find(L'\\', slash + 1)) {
      CreateDirectoryW((data_ + relative.substr(0, slash)).c_str(), nullptr);
    }
    ovmodtest::WriteTextFile(data_ + relative, "x");
  }
  std::wstring Found(const wchar_t* name, int kind) { return Wide(FindDataFile(name, kind)); }

  std::wstring data_;
  OVProcessInfo* info_ = nullptr;
  OVString saved_;
};

TEST_F(OVDataFiles, Resources_CustomBeforeDefaultAndEachKindItsFolders) {
  EXPECT_EQ(Found(L"a.xml", kDataResources), L"");
  Make(L"Data\\Default Resources\\a.xml");
  EXPECT_EQ(Found(L"a.xml", kDataResources), data_ + L"Data\\Default Resources\\a.xml");
  EXPECT_EQ(Found(L"a.xml", kDataCustomResources), L"");
  Make(L"Data\\Custom Resources\\a.xml");
  EXPECT_EQ(Found(L"a.xml", kDataResources), data_ + L"Data\\Custom Resources\\a.xml");
  EXPECT_EQ(Found(L"a.xml", kDataDefaultResources), data_ + L"Data\\Default Resources\\a.xml");
  EXPECT_EQ(Found(L"a.xml", kDataArt), L"");
}

TEST_F(OVDataFiles, Pictures_LanguageFirstThenPlainPerExtensionThenTheNextFolder) {
  Make(L"Data\\Default Art\\Logo.png");
  EXPECT_EQ(Found(L"image:Logo", kDataArt), data_ + L"Data\\Default Art\\Logo.png");
  Make(L"Data\\Custom Art\\Logo.gif");
  EXPECT_EQ(Found(L"image:Logo", kDataArt), data_ + L"Data\\Custom Art\\Logo.gif");
  Make(L"Data\\Custom Art\\Logo.jpg");
  EXPECT_EQ(Found(L"image:Logo", kDataArt), data_ + L"Data\\Custom Art\\Logo.jpg");
  Make(L"Data\\Custom Art\\Logo - German.jpg");
  EXPECT_EQ(Found(L"image:Logo", kDataArt), data_ + L"Data\\Custom Art\\Logo - German.jpg");
  EXPECT_EQ(Found(L"image:Logo", kDataDefaultArt), data_ + L"Data\\Default Art\\Logo.png");
}

TEST_F(OVDataFiles, WebPages_TheLanguagesFolderElseEnglish) {
  Make(L"Data\\Default Webpages\\English\\index.htm");
  EXPECT_EQ(Found(L"index.htm", kDataWebPages), data_ + L"Data\\Default Webpages\\English\\index.htm");
  Make(L"Data\\Default Webpages\\German\\index.htm");
  EXPECT_EQ(Found(L"index.htm", kDataWebPages), data_ + L"Data\\Default Webpages\\German\\index.htm");
  EXPECT_EQ(Found(L"index.htm", kDataCustomWebPages), L"");
}

TEST(OVDataFilesProbe, WmaPluginVersion_ZeroWithoutThePlugin) { EXPECT_EQ(GetWmaPluginVersionInfo(1), 0); }

}  // namespace
