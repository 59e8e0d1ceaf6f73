/*
 * Tests the module bridges against modules that cannot be found, modules that load, and a
 * translator that marks its texts. The main evidence is the journal: modules write entries such as
 * tools:Initialize into it, ovjournal::Read returns them as text and CountEntries counts one of
 * them, while an empty journal shows that no module has reported anything.
 * SetInstallationModuleFolder decides where the loader looks, so tests that need other modules
 * change the folder before the first load or unload everything before the next call.
 */
#include "system/modules/OVBridges.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "core/OVBStr.h"
#include "system/modules/OVModuleTestSupport.h"

using ovmodtest::CountEntries;
using ovmodtest::ModuleTest;

namespace {

// Points the loader at a new scratch folder into which no module is copied, so each attempt to
// load one fails. The folder is set after the base set-up, so it is the one in force when the test
// body runs.
class OVBridgesMissingModules : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  }
};

// Both values of load are tried because they reach null by different routes: false skips the
// loader, true asks it and fails. The journal check at the end covers all the attempts together.
TEST_F(OVBridgesMissingModules, EveryBridgeFallsBackQuietly) {
  for (bool load : {false, true}) {
    SCOPED_TRACE(load);
    EXPECT_EQ(GetTextService(load), nullptr);
    EXPECT_EQ(GetTranslator(1, load), nullptr);
    EXPECT_EQ(GetSkinService(load), nullptr);
    EXPECT_EQ(GetSettingsService(load), nullptr);
    EXPECT_EQ(GetLogService(load), nullptr);
    EXPECT_EQ(GetDialogService(load), nullptr);
    EXPECT_EQ(GetSkinImageList(load), nullptr);
    EXPECT_EQ(GetPluginHost(load), nullptr);
    EXPECT_EQ(GetThreadEventDispatcher(load), nullptr);
    EXPECT_EQ(GetLocaleService(load), nullptr);
    EXPECT_EQ(GetDriveService(load), nullptr);
  }
  EXPECT_FALSE(SetToolsStartupMode(7));
  EXPECT_EQ(OpenPropertyStore(L"Properties", 0), nullptr);
  EXPECT_EQ(OpenRegistryPropertyStore(HKEY_CURRENT_USER, L"Software"), nullptr);
  EXPECT_EQ(CreateDecompressor(), nullptr);
  EXPECT_EQ(CreateEditHelper(), nullptr);
  EXPECT_FALSE(ExportSettingsToFolder(0, L"C:\\x\\"));
  EXPECT_FALSE(ExportSettingsToFile(0, L"C:\\x\\a.xml", L"Zone", nullptr, 0));

  EXPECT_EQ(GetLocalizedString(L"Check For New Downloads"), L"Check For New Downloads");
  OVString text(L"Cancel");
  LocalizeStringInPlace(text);
  EXPECT_EQ(text, L"Cancel");
  LocalizeStringInContext(text, 12);
  EXPECT_EQ(text, L"Cancel");
  EXPECT_EQ(GetSkinColor(0, nullptr), 0u);
  EXPECT_EQ(GetProductString(8), L"");
  // There is no result to check; the test shows only that the call returns normally without the
  // module.
  NotifyToolsInstallPathChanged();

  EXPECT_EQ(CreateImage(), nullptr);
  EXPECT_EQ(LoadImageFile(L"C:\\a.png"), nullptr);
  EXPECT_EQ(GetTextMeasurer(), nullptr);
  EXPECT_EQ(CreateFileAnalyzer(), nullptr);
  EXPECT_EQ(CreateFileConverter(), nullptr);
  EXPECT_EQ(ovjournal::Read(), L"");
}

using OVBridges = ModuleTest;

// The order of the calls matters. The first one must run before anything is loaded, to show that
// false does not load. GetLogService(true) then finds the interface in place, and the last call
// shows that false still gives access to a loaded module. One Initialize entry for all of this
// proves a single load.
TEST_F(OVBridges, Getter_WithoutLoadNeverLoadsAndWithLoadLoadsOnce) {
  EXPECT_EQ(GetTextService(false), nullptr);
  EXPECT_EQ(GetModuleLoader().toolsServices, nullptr);
  EXPECT_NE(GetTextService(true), nullptr);
  EXPECT_NE(GetLogService(true), nullptr);
  EXPECT_NE(GetTextService(false), nullptr);
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"tools:Initialize"), 1);
}

TEST_F(OVBridges, NeverLoadingBridges_LeaveTheToolsModuleUnloaded) {
  EXPECT_EQ(GetLocalizedString(L"Yes"), L"Yes");
  EXPECT_EQ(GetProductString(8), L"");
  EXPECT_EQ(GetSkinColor(0, nullptr), 0u);
  NotifyToolsInstallPathChanged();
  // The pointer shows that the interface is still missing, and the empty journal adds that no
  // module was started on the way and dropped again.
  EXPECT_EQ(GetModuleLoader().toolsServices, nullptr);
  EXPECT_EQ(ovjournal::Read(), L"");
}

TEST_F(OVBridges, Localization_KeepsTextsAndReachesTheTranslator) {
  // Called for its side effect: the localization bridges never load the tools module, so an
  // operation that does has to come first.
  ASSERT_TRUE(SetToolsStartupMode(7));
  // An unchanged text would also come back without any translator, so the language name check at
  // the end is what shows that a translator is present.
  EXPECT_EQ(GetLocalizedString(L"Retrieving download list..."), L"Retrieving download list...");
  EXPECT_EQ(GetLocalizedString(L""), L"");
  EXPECT_EQ(GetLocalizedString(nullptr), L"");
  OVString empty;
  LocalizeStringInContext(empty, 3);
  EXPECT_TRUE(empty.IsEmpty());
  OVBStr language;
  // Has to be an ASSERT, because the next line calls through the pointer.
  ASSERT_NE(GetTranslator(1, false), nullptr);
  EXPECT_TRUE(GetTranslator(1, false)->GetLanguageName(language.Receive()));
  EXPECT_EQ(OVString(language), L"English");
}

// The tools module's translator marks each text it is asked for ("[[text]]",
// "[[id:text]]"), so these tests see which texts reach it and that its answer is used.
class OVBridgesTranslation : public ModuleTest {
 protected:
  void SetUp() override {
    // The variable is set before the base set-up and removed after the base tear-down, so it
    // covers the whole time in which the fixture may have modules loaded.
    SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", L"1");
    ModuleTest::SetUp();
  }
  void TearDown() override {
    ModuleTest::TearDown();
    // A null value deletes the variable, which keeps the marking out of tests that run later in
    // the same process.
    SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", nullptr);
  }
};

TEST_F(OVBridgesTranslation, LocalizationBridges_AskTheTranslatorAndUseItsAnswer) {
  // These bridges never load the module: without it texts stay as they are.
  EXPECT_EQ(GetLocalizedString(L"Yes"), L"Yes");
  ASSERT_TRUE(SetToolsStartupMode(7));

  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; each one builds its
    // own text and returns it.
    OVString (*run)();
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"copy", [] { return GetLocalizedString(L"Retrieving download list..."); },
       L"[[Retrieving download list...]]"},
      {"empty copy is not asked for", [] { return GetLocalizedString(L""); }, L""},
      {"null copy", [] { return GetLocalizedString(nullptr); }, L""},
      {"in place", [] {
         OVString text(L"Cancel");
         LocalizeStringInPlace(text);
         return text;
       }, L"[[Cancel]]"},
      {"empty in place is not asked for", [] {
         OVString text;
         LocalizeStringInPlace(text);
         return text;
       }, L""},
      {"with context", [] {
         OVString text(L"OK");
         LocalizeStringInContext(text, 3);
         return text;
       }, L"[[3:OK]]"},
      {"empty with context is asked for", [] {
         // The in-place form leaves an empty text without marks because it stops before the
         // translator. The context form has no such test, so an empty text with id 7 comes back as
         // the id and an empty rest, [[7:]].
         OVString text;
         LocalizeStringInContext(text, 7);
         return text;
       }, L"[[7:]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(), c.expected);
  }
}

TEST_F(OVBridges, ProductTextsAndColorsComeFromTheProductData) {
  std::wstring folder = ovmodtest::MakeScratchFolder();
  ovmodtest::CopyModule(L"OVTools.dll", folder, L"OVTools.dll");
  // The data are UTF-8 with a byte order mark (EF BB BF) in front. The two bytes C3 A9 are one
  // letter, which the product name check at the end expects as the single character 00E9.
  ovmodtest::WriteTextFile(folder + L"ProductData.ini",
                           "\xEF\xBB\xBF[Product]\r\nName=Test Product \xC3\xA9\r\n"
                           "[ProductStrings]\r\n8=https://help.example/\r\n"
                           "[Colors]\r\nGeneral.3=FF8000\r\nList.3=102030\r\n");
  // The module and its data file are both in the folder by now; the next line is the first to load
  // the tools module and so finds them there.
  SetInstallationModuleFolder(OVString(folder.c_str()));
  ASSERT_TRUE(SetToolsStartupMode(7));
  EXPECT_EQ(GetProductString(8), L"https://help.example/");
  // The file has no string 9, so the text is empty even though the service is present.
  EXPECT_EQ(GetProductString(9), L"");
  // The file writes colours as RRGGBB, while a COLORREF keeps red in the lowest byte: FF8000 is
  // red FF, green 80, blue 00 and becomes 0x000080FF. A null section gives the General entry.
  EXPECT_EQ(GetSkinColor(3, nullptr), 0x000080FFu);
  // The same index 3 in another section: List.3 is 102030, which turns round to 0x00302010.
  EXPECT_EQ(GetSkinColor(3, L"List"), 0x00302010u);
  EXPECT_EQ(GetSkinColor(4, nullptr), 0u);
  OVBStr name;
  GetSettingsService(false)->GetProductName(name.Receive());
  EXPECT_EQ(OVString(name), L"Test Product \x00E9");
}

TEST_F(OVBridges, NotifyInstallPathChanged_ReachesALoadedToolsModule) {
  // Needed only to load the module, since the notification does not load it and would otherwise
  // leave no entry.
  ASSERT_NE(GetTextService(true), nullptr);
  NotifyToolsInstallPathChanged();
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"tools:OnInstallPathChanged"), 1);
}

TEST_F(OVBridges, LoadImageFile_EmptyPathLoadsNothing) {
  EXPECT_EQ(LoadImageFile(L""), nullptr);
  EXPECT_EQ(LoadImageFile(nullptr), nullptr);
  // The path is tested before CreateImage is reached, so the image module must not have been
  // loaded by either call.
  EXPECT_EQ(ovjournal::Read(), L"");
}

TEST_F(OVBridges, LoadImageFile_UnloadablePathLeavesNoPictureBehind) {
  EXPECT_EQ(LoadImageFile(L"C:\\no such folder\\a.png"), nullptr);
  // The entry proves that LoadImageFile destroyed the picture whose load had failed. It is counted
  // before the second picture exists, so the Destroy at the end of the test does not disturb the
  // count.
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"image:picture destroyed"), 1);
  // A 1 x 1 BMP: file header, info header, one blue pixel padded to four bytes.
  std::wstring existing = ovmodtest::MakeScratchFolder() + L"pixel.bmp";
  // The length is given explicitly because the data contain zero bytes, at which a string built
  // from the literal alone would end. It is 14 bytes of file header, 40 of info header and 4 of
  // pixel data, 58 in all.
  ovmodtest::WriteTextFile(existing,
                           std::string("BM\x3A\0\0\0\0\0\0\0\x36\0\0\0"
                                       "\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x18\0\0\0\0\0"
                                       "\x04\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                                       "\xFF\0\0\0",
                                       58));
  OVPicture* picture = LoadImageFile(existing.c_str());
  ASSERT_NE(picture, nullptr);
  // On success the picture belongs to the caller, who has to destroy it.
  picture->Destroy(1);
}

TEST_F(OVBridges, ImageModuleWithoutEntryPoint_CreateImageIsNullAndRetried) {
  std::wstring folder = ovmodtest::MakeScratchFolder();
  // Another module under the image module's file name: the library loads and writes its own entry,
  // but yields no image interface.
  ovmodtest::CopyModule(L"OVReader.dll", folder, L"OVImage.dll");
  SetInstallationModuleFolder(OVString(folder.c_str()));
  EXPECT_EQ(CreateImage(), nullptr);
  EXPECT_EQ(CreateImage(), nullptr);
  // Two calls give two entries, so a failed load is not remembered and LoadedImage goes through
  // the whole attempt again.
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"reader:loaded"), 2);
}

TEST_F(OVBridges, ImageAndPlayerBridges_ReachTheirModules) {
  OVTextMeasurer* measurer = GetTextMeasurer();
  ASSERT_NE(measurer, nullptr);
  SIZE size{};
  // The size comes back both through the pointer and as the return value; the checks below want a
  // real width and the same one in both.
  SIZE answer = measurer->MeasureText(&size, L"abc", nullptr, 0, 0x7fffffff);
  EXPECT_GT(size.cx, 0);
  EXPECT_EQ(answer.cx, size.cx);
  OVFileAnalyzer* analyzer = CreateFileAnalyzer();
  ASSERT_NE(analyzer, nullptr);
  OVFileConverter* converter = CreateFileConverter();
  ASSERT_NE(converter, nullptr);
  analyzer->Destroy(1);
  converter->Destroy(1);
  // Two objects were created but the module was initialized once, because PlayerInterface finds
  // the interface present on the second call.
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"player:Initialize"), 1);
}

// The forwarders to the slots the product does not call. Our modules journal each such
// call with its arguments and answer nothing, so each case names the entry its forwarder
// must cause. A forwarder that loads its module loads it; one that never loads reaches
// its slot only once the tools module is there; without the modules each gives its
// fallback and loads nothing.
TEST_F(OVBridges, SlotForwarders_ReachTheirSlotWithTheCallersValuesOrFallBack) {
  // Static, so a lambda without captures can name it. Its address, written as a decimal number in
  // outText, is what the journal entry for CallImageSlot9 must contain, which proves that the
  // pointer arrives unchanged.
  static int scratch = 0;
  const std::wstring outText = std::to_wstring(reinterpret_cast<uintptr_t>(&scratch));
  struct Case {
    const char* name;
    int kind;                    // the module whose interface the forwarder reaches
    bool loads;                  // the forwarder loads that module when it is missing
    std::function<bool()> call;  // true when the answer is null, false, 0 or empty
    std::wstring entry;
  };
  const Case cases[] = {
      {"GetToolsSlot14Service load", kOVToolsModule, true, [] { return GetToolsSlot14Service(true) == nullptr; },
       L"tools:Unused14 1"},
      {"GetToolsSlot14Service", kOVToolsModule, false, [] { return GetToolsSlot14Service(false) == nullptr; },
       L"tools:Unused14 0"},
      {"GetToolsSlot17Service load", kOVToolsModule, true, [] { return GetToolsSlot17Service(true) == nullptr; },
       L"tools:Unused17 1"},
      {"GetToolsSlot17Service", kOVToolsModule, false, [] { return GetToolsSlot17Service(false) == nullptr; },
       L"tools:Unused17 0"},
      {"CallToolsSlot19", kOVToolsModule, true, [] { return CallToolsSlot19() == nullptr; }, L"tools:Unused19"},
      {"CallToolsSlot23", kOVToolsModule, true, [] { return CallToolsSlot23() == nullptr; }, L"tools:Unused23"},
      {"CallToolsSlot25", kOVToolsModule, true, [] { return CallToolsSlot25() == nullptr; }, L"tools:Unused25"},
      {"CallToolsSlot26", kOVToolsModule, true, [] { return CallToolsSlot26() == nullptr; }, L"tools:Unused26"},
      {"CallToolsSlot31", kOVToolsModule, true, [] { return CallToolsSlot31() == nullptr; }, L"tools:Unused31"},
      {"CallToolsSlot32", kOVToolsModule, true, [] { return CallToolsSlot32() == nullptr; }, L"tools:Unused32"},
      {"CallToolsSlot33", kOVToolsModule, true, [] { return CallToolsSlot33() == nullptr; }, L"tools:Unused33"},
      {"GetSettingsSlot5Text", kOVToolsModule, false, [] { return GetSettingsSlot5Text(3, -4).IsEmpty(); },
       L"tools:settings Unused5 3 -4"},
      {"GetSettingsSlot6Text", kOVToolsModule, false, [] { return GetSettingsSlot6Text(70000, 6).IsEmpty(); },
       L"tools:settings Unused6 70000 6"},
      {"CallImageSlot4", kOVImageModule, true, [] { return CallImageSlot4() == nullptr; }, L"image:Unused4"},
      {"CallImageSlot5", kOVImageModule, true, [] { return CallImageSlot5() == nullptr; }, L"image:Unused5"},
      {"CallImageSlot6", kOVImageModule, true, [] { return CallImageSlot6() == nullptr; }, L"image:Unused6"},
      {"CallImageSlot8", kOVImageModule, true, [] { return !CallImageSlot8(-8); }, L"image:Unused8 -8"},
      {"CallImageSlot9", kOVImageModule, true, [] { return CallImageSlot9(&scratch, 9) == 0; },
       L"image:Unused9 " + outText + L" 9"},
      {"CallImageSlot10", kOVImageModule, true, [] { return !CallImageSlot10(10, 11); }, L"image:Unused10 10 11"},
      {"CallPlayerSlot3", kOVPlayerModule, true, [] { return CallPlayerSlot3() == nullptr; }, L"player:Unused3"},
      {"CallPlayerSlot4", kOVPlayerModule, true, [] { return CallPlayerSlot4() == nullptr; }, L"player:Unused4"},
      {"CallPlayerSlot5", kOVPlayerModule, true, [] { return CallPlayerSlot5() == nullptr; }, L"player:Unused5"},
      {"CallPlayerSlot6", kOVPlayerModule, true, [] { return CallPlayerSlot6() == nullptr; }, L"player:Unused6"},
      {"CallPlayerSlot7", kOVPlayerModule, true, [] { return CallPlayerSlot7() == nullptr; }, L"player:Unused7"},
      {"CallPlayerSlot8", kOVPlayerModule, true, [] { return CallPlayerSlot8() == nullptr; }, L"player:Unused8"},
      {"CallPlayerSlot10", kOVPlayerModule, true, [] { return CallPlayerSlot10() == nullptr; }, L"player:Unused10"},
      {"CallPlayerSlot12", kOVPlayerModule, true, [] { return CallPlayerSlot12() == nullptr; }, L"player:Unused12"},
      {"CallPlayerSlot13", kOVPlayerModule, true, [] { return CallPlayerSlot13() == nullptr; }, L"player:Unused13"},
      {"CallPlayerSlot14", kOVPlayerModule, true, [] { return CallPlayerSlot14() == nullptr; }, L"player:Unused14"},
  };
  OVModuleLoader& loader = GetModuleLoader();
  // Kinds other than tools and image count as the player module, which fits the three kinds used
  // in the table. A new kind would need its own line here.
  auto isLoaded = [&loader](int kind) {
    if (kind == kOVToolsModule) return loader.toolsServices != nullptr;
    if (kind == kOVImageModule) return loader.imageServices != nullptr;
    return loader.playerServices != nullptr;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with nothing loaded and a new journal, so the loaded state and the entries
    // found below come from this case alone.
    loader.UnloadAll(false);
    ovjournal::Start();
    EXPECT_TRUE(c.call());
    EXPECT_EQ(isLoaded(c.kind), c.loads);
    // A forwarder that does not load must have left no trace so far. The module is then loaded by
    // hand, the journal is restarted to drop the entries of that load, and the call is repeated:
    // GetSettingsSlot5Text(3, -4) now has to cause "tools:settings Unused5 3 -4".
    if (!c.loads) {
      EXPECT_EQ(ovjournal::Read(), L"");
      ASSERT_TRUE(loader.LoadToolsModule(OVString()));
      ovjournal::Start();
      EXPECT_TRUE(c.call());
    }
    const std::wstring journal = ovjournal::Read();
    // The entry is counted rather than the whole journal compared, because for a loading forwarder
    // the journal also holds what the module wrote while it was being loaded.
    EXPECT_EQ(CountEntries(journal, c.entry), 1) << ovmodtest::Narrow(journal);
  }
  // The second pass runs the same table with a folder that holds no modules.
  SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a module left over from the first pass or the previous case would answer in
    // place of the fallback.
    loader.UnloadAll(false);
    ovjournal::Start();
    EXPECT_TRUE(c.call());
    EXPECT_EQ(ovjournal::Read(), L"");
  }
}

}  // namespace
