// Tests of the help launcher: which address each topic opens (through OpenUrl and the
// recorder registered as the browser), the topic tables and the local help file.

#include "system/help/OVHelp.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/process/OVProcessInfo.h"
#include "system/web/OVWebTestSupport.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

// Drives the launcher with product data written for each test and reads back what recorder_,
// acting as the browser, was started with.
class OVHelp : public ovmodtest::ModuleTest {
 protected:
  // Loads a tools module whose product data holds the given lines below [Product].
  void LoadProductData(const std::string& productLines, const std::string& stringLines,
                       const std::string& featureLines) {
    const std::wstring folder = ovmodtest::MakeScratchFolder();
    ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
    // The pieces are joined as they are, so each non-empty argument must end in "\r\n"; without it
    // the next section header would stick to the last value. "Help Test" is also the product name
    // that the local help file is named after.
    ovmodtest::WriteTextFile(folder + L"ProductData.ini", "[Product]\r\nName=Help Test\r\n" + productLines +
                                                              "[ProductStrings]\r\n" + stringLines +
                                                              "[SpecialFeatures]\r\n" + featureLines);
    // The folder has to be set before the settings service is asked for, since that request is
    // what loads the module from it.
    SetInstallationModuleFolder(OVString(folder.c_str()));
    ASSERT_NE(GetSettingsService(true), nullptr);
  }
  // The address the recorder was started with, without its quotes.
  std::wstring Opened() {
    const std::wstring commandLine = recorder_.WaitForCommandLine();
    // The command line has the form "program" "address". The match starts at the program's closing
    // quote, so skipping 3 characters lands just behind the address's opening quote.
    const size_t argument = commandLine.find(L"\" \"");
    if (argument == std::wstring::npos) return L"<nothing opened>";
    std::wstring address = commandLine.substr(argument + 3);
    if (!address.empty() && address.back() == L'"') address.pop_back();
    // Cleared so that the next call waits for a new start and does not read this address again.
    recorder_.Clear();
    return address;
  }

  ovwebtest::UrlRecorder recorder_;
};

TEST_F(OVHelp, OnlineHelp_ProductText8WithTheTopicsPage) {
  ASSERT_TRUE(recorder_.IsReady());
  // An empty text 43 lets the launcher go on to text 8 and the topic's page.
  LoadProductData("", "8=https://help.quavera.example/?product=dl\r\n43=\r\n", "TembrelStyle=0\r\n");
  recorder_.Clear();
  ASSERT_TRUE(ShowHelpTopic(0));
  EXPECT_EQ(Opened(), L"https://help.quavera.example/?product=dl&command=");
  ASSERT_TRUE(ShowHelpTopic(5));
  EXPECT_EQ(Opened(), L"https://help.quavera.example/?product=dl&command=Adding_Files");
  ASSERT_TRUE(ShowHelpForContext(L"playlists"));
  EXPECT_EQ(Opened(), L"https://help.quavera.example/?product=dl&command=Playlists");
  EXPECT_FALSE(ShowHelpTopic(13)) << "a topic without a page opens nothing";
  EXPECT_FALSE(ShowHelpForContext(L"NoSuchView"));
  // The browser runs as its own process and would report late, so the test waits before concluding
  // that nothing was opened.
  Sleep(300);
  EXPECT_FALSE(recorder_.HasOutput());
}

TEST_F(OVHelp, OnlineHelp_ProductText43OpensForEveryTopic) {
  ASSERT_TRUE(recorder_.IsReady());
  LoadProductData("", "8=https://help.quavera.example/?x=1\r\n43=https://fixed.quavera.example/help\r\n",
                  "TembrelStyle=0\r\n");
  // Topic 13 has no page, yet it opens as well, because text 43 is used before any page is looked
  // up.
  for (int topic : {0, 5, 13}) {
    SCOPED_TRACE(topic);
    recorder_.Clear();
    ASSERT_TRUE(ShowHelpTopic(topic));
    EXPECT_EQ(Opened(), L"https://fixed.quavera.example/help");
  }
}

TEST_F(OVHelp, PartnerBuild_OpensThePartnerAddressInTheTranslatorsLanguage) {
  ASSERT_TRUE(recorder_.IsReady());
  LoadProductData("Language=English\r\n", "8=https://help.quavera.example/?x=1\r\n", "TembrelStyle=1\r\n");
  recorder_.Clear();
  ASSERT_TRUE(ShowHelpTopic(5));
  EXPECT_EQ(Opened(), kPartnerHelpAddress);
  // Drops the module that holds the English data, so that the next load reads the Spanish one.
  GetModuleLoader().UnloadAll(false);
  // The lower-case name checks that the language is compared ignoring case.
  LoadProductData("Language=spanish\r\n", "", "TembrelStyle=1\r\n");
  ASSERT_TRUE(ShowHelpTopic(5));
  EXPECT_EQ(Opened(), L"https://help.tembrel.example/quavera/help.aspx");
}

TEST(OVHelpTopics, Tables_FortySevenTopicsWithPagesAndTopicZeroIsTheStartPage) {
  OVString page(L"stale");
  EXPECT_TRUE(GetHelpFileTopic(0, page));
  EXPECT_EQ(Wide(page), L"");
  EXPECT_TRUE(GetOnlineHelpTopic(0, page));
  EXPECT_EQ(Wide(page), L"");
  int withPages = 0;
  std::set<std::wstring> pages;
  // Runs past the last topic, 55, so that numbers beyond the table are seen to fail too.
  for (int topic = 1; topic <= 60; ++topic) {
    OVString file;
    OVString online;
    const bool hasFile = GetHelpFileTopic(topic, file);
    EXPECT_EQ(GetOnlineHelpTopic(topic, online), hasFile);
    if (!hasFile) {
      EXPECT_EQ(Wide(file), L"");
      continue;
    }
    ++withPages;
    EXPECT_EQ(Wide(file), Wide(online) + L".htm");
    pages.insert(Wide(online));
  }
  EXPECT_EQ(withPages, 47);
  // Topics 2 and 3, 5 and 6, and 42 and 43 share a page, which leaves 44 different names.
  EXPECT_LT(pages.size(), 47u) << "some topics share a page";
}

TEST_F(OVHelp, LocalHelp_WithoutAHelpFileLoadsNothing) {
  LoadProductData("", "", "");
  OVProcessInfo* info = GetProcessInfo(true);
  ASSERT_NE(info, nullptr);
  const OVString savedData = info->GetDataFolder();
  // The process info is shared by the whole program, so the old folder is put back at the end. The
  // checks in between are EXPECTs, which do not leave the test early.
  info->SetDataFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  EXPECT_FALSE(ShowLocalHelp(5));
  EXPECT_FALSE(ShowLocalHelp(0));
  EXPECT_FALSE(ShowLocalHelp(13));
  // Holds only while nothing in this process has loaded the library. ShowLocalHelp keeps it until
  // exit, so this test must run before the next one.
  EXPECT_EQ(GetModuleHandleW(L"hhctrl.ocx"), nullptr) << "the help library was loaded";
  info->SetDataFolder(savedData);
}

TEST_F(OVHelp, LocalHelp_HandsTheTopicOfTheInstalledHelpFileToTheHelpViewer) {
  LoadProductData("", "", "");
  OVProcessInfo* info = GetProcessInfo(true);
  ASSERT_NE(info, nullptr);
  const OVString savedData = info->GetDataFolder();
  const std::wstring data = ovmodtest::MakeScratchFolder();
  info->SetDataFolder(OVString(data.c_str()));
  // A scratch help file under the product's second name: the viewer is asked all the same.
  CreateDirectoryW((data + L"Data").c_str(), nullptr);
  // CreateDirectoryW makes only the last level of a path, hence one call per level.
  CreateDirectoryW((data + L"Data\\Default Resources").c_str(), nullptr);
  // "Help Test.chm" does not exist, so the search goes on to "Help Test Help.chm". The content is
  // no real help file, which is enough because ShowLocalHelp reports only that the viewer was
  // called.
  ovmodtest::WriteTextFile(data + L"Data\\Default Resources\\Help Test Help.chm", "ITSF scratch");
  EXPECT_FALSE(ShowLocalHelp(13)) << "a topic without a page opens nothing";
  EXPECT_TRUE(ShowLocalHelp(5));
  EXPECT_NE(GetModuleHandleW(L"hhctrl.ocx"), nullptr) << "the help library was not loaded";
  EXPECT_TRUE(ShowLocalHelp(0)) << "the start page";
  info->SetDataFolder(savedData);
}

}  // namespace
