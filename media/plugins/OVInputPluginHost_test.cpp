// The input plug-in host: registration lookup, binding the exports of the test plug-ins
// (media/plugins/testdata), the answers of their objects and their configuration.

#include "media/plugins/OVInputPluginHost.h"

#include <gtest/gtest.h>

#include <string>

#include "core/OVStringSink.h"
#include "interfaces/OVMessageBoxRequest.h"
#include "media/plugins/OVPluginLibrary.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

using ovmediatest::BuiltPlugin;
using ovmediatest::PluginTest;
using ovmediatest::SetScript;
using ovmodtest::CountEntries;
using ovmodtest::Narrow;
using ovplugintest::kInputPluginScript;
using ovplugintest::kWinampPluginScript;

namespace {

// These are bare file names, and BuiltPlugin puts the folder of the built modules before them,
// since LoadPath refuses anything but a full path. Each library exports a different set: the
// creators of a native plug-in, winampGetInModule2 alone, or neither.
constexpr wchar_t kNativePlugin[] = L"OVTestInputPlugin.dll";
constexpr wchar_t kWinampPlugin[] = L"OVTestWinampPlugin.dll";
constexpr wchar_t kNoExports[] = L"OVTestNoExports.dll";
// A registration without "IVersion".
constexpr int kNoVersion = -1;

// Writes the node that FindInputPluginPath reads. The extension is used as given, without the dot
// removal and aliases of the lookup, so callers pass the final name: "flac", not ".fla". A failed
// ASSERT here returns from this helper only; the calling test runs on.
void RegisterInputPlugin(const std::wstring& extension, const std::wstring& path, int version) {
  // The second argument 1 opens the node with creation, where the lookup passes 0.
  OVSettings node((L"Plugins\\Input\\" + extension).c_str(), 1);
  ASSERT_TRUE(node.SetString(L"Path", OVString(path.c_str())));
  if (version != kNoVersion) {
    ASSERT_TRUE(node.SetInt(L"IVersion", version));
  }
}

// The journal entries that begin with prefix ("winamp:"), in order.
std::wstring JournalOf(const std::wstring& prefix) {
  const std::wstring journal = ovjournal::Read();
  std::wstring kept;
  size_t start = 0;
  // An entry counts only once its ";" is found, so text after the last one is dropped. With
  // "winamp:Init;plugin:X;" the first end is 11, the entry is the 12 characters up to and
  // including ";", and the next search starts at 12.
  for (size_t end = journal.find(L';'); end != std::wstring::npos; end = journal.find(L';', start)) {
    const std::wstring entry = journal.substr(start, end - start + 1);
    // rfind from position 0 can match only at the start, so a prefix further inside an entry does
    // not count.
    if (entry.rfind(prefix, 0) == 0) kept += entry;
    start = end + 1;
  }
  return kept;
}

// Asks the registry directly, not through OVSettings: RegOpenKeyExW never creates a key, so the
// check cannot produce the node it looks for.
bool RegistrationNodeExists(const std::wstring& extension) {
  OVRegKeyHandle key;
  const std::wstring path = ovmediatest::ProductKey() + L"\\Plugins\\Input\\" + extension;
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
}

// ---- Registration lookup ----

using OVInputPluginHostLookup = PluginTest;

TEST_F(OVInputPluginHostLookup, ExtensionsAndAliasesFindTheirRegistration) {
  const std::wstring plugin = BuiltPlugin(kNativePlugin);
  RegisterInputPlugin(L"flac", plugin, 4);
  RegisterInputPlugin(L"wma", plugin, 4);
  RegisterInputPlugin(L"wav", plugin, 4);
  // Each spelling is reduced before the lookup: "w.a.v" loses its dots and becomes "wav", "WMV"
  // becomes "wmv" and then "wma", ".fla" becomes "fla" and then "flac".
  const wchar_t* finding[] = {L"flac", L".FLAC", L"Flac", L"fla", L".fla", L"wma", L"WMV", L"asf", L"wav", L"w.a.v"};
  for (const wchar_t* extension : finding) {
    SCOPED_TRACE(Narrow(extension));
    EXPECT_EQ(ovtest::Wide(FindInputPluginPath(extension)), plugin);
  }
  // "" and "." both leave an empty key, which names the parent node; that has no "IVersion", so
  // the default 1 refuses it. "flacc" shows that the whole extension is compared, not its
  // beginning.
  const wchar_t* notFinding[] = {L"mp3", L"", L".", L"flacc", L"aif"};
  for (const wchar_t* extension : notFinding) {
    SCOPED_TRACE(Narrow(extension));
    EXPECT_EQ(FindInputPluginPath(extension), L"");
  }
}

TEST_F(OVInputPluginHostLookup, RefusesOtherInterfaceVersionsAndMissingFiles) {
  struct Case {
    const wchar_t* extension;
    std::wstring path;
    int version;
    bool found;
  } cases[] = {
      {L"ape", BuiltPlugin(kNativePlugin), 4, true},
      {L"ogg", BuiltPlugin(kNativePlugin), 3, false},
      {L"mpc", BuiltPlugin(kNativePlugin), 5, false},
      {L"wv", BuiltPlugin(kNativePlugin), kNoVersion, false},  // the default version is 1
      {L"tta", BuiltPlugin(L"OVNoSuchPlugin.dll"), 4, false},
      {L"ofr", L"", 4, false},
  };
  // Every case has an extension of its own, so no registration from an earlier round can answer
  // for a later one. The files of "ogg", "mpc" and "wv" are the same as that of "ape", which
  // leaves the version as the only reason for their refusal.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.extension));
    RegisterInputPlugin(c.extension, c.path, c.version);
    EXPECT_EQ(ovtest::Wide(FindInputPluginPath(c.extension)), c.found ? c.path : L"");
  }
}

TEST_F(OVInputPluginHostLookup, LookingUpLeavesNoRegistrationBehind) {
  EXPECT_EQ(FindInputPluginPath(L"xyz"), L"");
  EXPECT_FALSE(RegistrationNodeExists(L"xyz"));
}

// ---- The library holder ----

using OVPluginLibraryExports = PluginTest;

TEST_F(OVPluginLibraryExports, LoadPath_LoadsOnlyByFullPath) {
  OVPluginLibrary library;
  // This load gives the loop below something to free: only its first path, the empty one, meets a
  // loaded library, and later rounds start with an empty holder.
  EXPECT_TRUE(library.LoadPath(OVString(BuiltPlugin(kNativePlugin).c_str())));
  EXPECT_TRUE(library.IsLoaded());
  // The first three fail the full-path test before any load is tried; the last is a full path and
  // fails in the load itself.
  const wchar_t* refused[] = {L"", L"OVTestInputPlugin.dll", L"..\\bin\\OVTestInputPlugin.dll",
                              L"C:\\no such folder\\OVTestInputPlugin.dll"};
  for (const wchar_t* path : refused) {
    SCOPED_TRACE(Narrow(path));
    EXPECT_FALSE(library.LoadPath(path));
    EXPECT_FALSE(library.IsLoaded()) << "the earlier library is freed first";
  }
}

TEST_F(OVPluginLibraryExports, KindsAndCreatorsFollowTheExports) {
  struct Case {
    const wchar_t* plugin;
    int kind;
    bool fileInfo;
    bool inputSource;
    bool winampModule;
  } cases[] = {
      {kNativePlugin, kOVNativeInputPlugin, true, true, false},
      {kWinampPlugin, kOVWinampInputPlugin, false, false, true},
      {kNoExports, kOVNoInputPlugin, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.plugin));
    OVPluginLibrary library;
    ASSERT_TRUE(library.LoadPath(OVString(BuiltPlugin(c.plugin).c_str())));
    EXPECT_EQ(library.GetInputPluginKind(), c.kind);
    OVFileInfo* info = library.CreateFileInfo();
    EXPECT_EQ(info != nullptr, c.fileInfo);
    // The objects go before the holder leaves scope at the end of the round, because their code
    // lives in the library. The Winamp structure belongs to the plug-in and is not destroyed.
    if (info != nullptr) info->Destroy(1);
    OVInputSource* source = library.CreateInputSource();
    EXPECT_EQ(source != nullptr, c.inputSource);
    if (source != nullptr) source->Destroy(1);
    EXPECT_EQ(library.GetWinampModule() != nullptr, c.winampModule);
  }
  // With no library loaded each export lookup finds nothing, so the creators return null without
  // calling anything.
  OVPluginLibrary empty;
  EXPECT_EQ(empty.GetInputPluginKind(), kOVNoInputPlugin);
  EXPECT_EQ(empty.CreateFileInfo(), nullptr);
  EXPECT_EQ(empty.CreateInputSource(), nullptr);
  EXPECT_EQ(empty.GetWinampModule(), nullptr);
}

TEST_F(OVPluginLibraryExports, CreatorsHandOverTheToolsModulesHostAndTakeNullObjects) {
  OVPluginLibrary library;
  ASSERT_TRUE(library.LoadPath(OVString(BuiltPlugin(kNativePlugin).c_str())));
  // The tools module beside the test program hands out its host object.
  ASSERT_NE(GetPluginHost(true), nullptr);
  // The script can be set after the load because the plug-ins read it anew at every call.
  SetScript(kInputPluginScript, L"fileinfo=null|source=null");
  EXPECT_EQ(library.CreateFileInfo(), nullptr);
  EXPECT_EQ(library.CreateInputSource(), nullptr);
  const std::wstring journal = ovjournal::Read();
  // One entry each proves that the exports were called, so the nulls above come from the plug-in
  // and not from a failed lookup.
  EXPECT_EQ(CountEntries(journal, L"plugin:GetFileInfo host"), 1) << Narrow(journal);
  EXPECT_EQ(CountEntries(journal, L"plugin:GetInputSource host"), 1) << Narrow(journal);
}

// ---- Answers of the plug-in's objects ----

class OVInputPluginHostAnswers : public PluginTest {
 protected:
  // The base runs first because it unloads the modules and clears the scripts. If an ASSERT fails
  // here, the test body is skipped but TearDown still runs, which is why that checks both pointers
  // for null.
  void SetUp() override {
    PluginTest::SetUp();
    ASSERT_TRUE(library.LoadPath(OVString(BuiltPlugin(kNativePlugin).c_str())));
    info = library.CreateFileInfo();
    source = library.CreateInputSource();
    ASSERT_NE(info, nullptr);
    ASSERT_NE(source, nullptr);
  }
  void TearDown() override {
    if (info != nullptr) info->Destroy(1);
    if (source != nullptr) source->Destroy(1);
    // Freed by hand after its objects and before the base unloads the modules, since the plug-in
    // was given the tools module's host object. The member's own destructor would run only after
    // TearDown.
    library.Free();
    PluginTest::TearDown();
  }

  OVPluginLibrary library;
  OVFileInfo* info = nullptr;
  OVInputSource* source = nullptr;
};

TEST_F(OVInputPluginHostAnswers, GetFileInfoValue_DefaultUnlessThePluginAnswered) {
  // "get:Genre=" has an equals sign, so ReadScript keeps it with an empty text; "Composer" has no
  // entry at all. The two must stay distinct: an empty answer is not replaced by the default.
  SetScript(kInputPluginScript, L"get:Artist=The Band|getfalse:Album=written but refused|get:Genre=");
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  } cases[] = {
      {L"Artist", L"The Band"},
      {L"Album", L"fallback"},  // a text written with false is dropped
      {L"Genre", L""},          // answered with an empty text
      {L"Composer", L"fallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    EXPECT_EQ(GetFileInfoValue(info, c.name, L"fallback"), c.expected);
  }
}

TEST_F(OVInputPluginHostAnswers, GetInputSourceInfo_ReturnCodeDecides) {
  SetScript(kInputPluginScript,
            L"info:24=4|info:3=refused text|inforesult:3=-1|inforesult:7=0|info:9=1234|"
            L"info:10=12345678901|info:11=a word");
  struct Case {
    int code;
    const wchar_t* text;
    int64_t number;
  } cases[] = {
      {24, L"4", 4},
      {3, L"fallback", -5},  // text written, but -1 answered
      {7, L"", 0},          // 0 answered without a text
      {9, L"1234", 1234},
      {10, L"12345678901", 12345678901},
      {11, L"a word", 0},
      {99, L"fallback", -5},  // not answered: the default, also for the number
  };
  // The number is read from the text answer, and its default takes the same way: -5 becomes "-5"
  // and is parsed back. Code 11 therefore gives 0 and not -5, because it was answered, and code 10
  // needs more than 32 bits.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(GetInputSourceInfoText(source, c.code, L"fallback"), c.text);
    // Starts with a text so that a leftover would show: code 7 answers 0 and writes nothing, and
    // the result must still be empty.
    OVString into(L"old");
    GetInputSourceInfoInto(source, c.code, into, L"fallback");
    EXPECT_EQ(into, c.text);
    EXPECT_EQ(GetInputSourceInfoNumber(source, c.code, -5), c.number);
  }
  OVString same(L"itself");
  // Output and default are one string here. The function empties the output before asking, so
  // without its earlier copy the default would be lost and the result would be "".
  GetInputSourceInfoInto(source, 99, same, same);
  EXPECT_EQ(same, L"itself");
}

TEST_F(OVInputPluginHostAnswers, GetInputSourceInfo_WithoutSourceIsTheDefault) {
  EXPECT_EQ(GetInputSourceInfoText(nullptr, 24, L"fallback"), L"fallback");
  EXPECT_EQ(GetInputSourceInfoNumber(nullptr, 24, 0), 0);
  // A second default other than 0 is needed, as 0 is also what an unreadable text gives.
  EXPECT_EQ(GetInputSourceInfoNumber(nullptr, 24, 77), 77);
}

// ---- Configuration ----

class OVPluginLibraryConfigure : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    // Texts reach the translator, which marks them: "[[text]]".
    SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", L"1");
    // Fetched after the base has unloaded the modules, so the pointer belongs to the instance this
    // test uses.
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(true);
  }
  void TearDown() override {
    // A null value removes the variable, so later tests in this process do not inherit it.
    SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", nullptr);
    PluginTest::TearDown();
  }

  // Configures the built plug-in under a stand-in parent window handle.
  void Configure(const wchar_t* plugin) {
    // The holder is local, so the plug-in is already freed when the test reads the boxes and the
    // journal.
    OVPluginLibrary library;
    ASSERT_TRUE(library.LoadPath(OVString(BuiltPlugin(plugin).c_str())));
    library.ConfigureInputPlugin(kParent, L"Test");
  }

  // The texts of the boxes shown, "caption: text" each.
  std::wstring Boxes() {
    // Every box adds a part ending in ";", so no box gives the empty string and an unexpected
    // second box breaks the comparison. The style and answer are received but not compared.
    std::wstring boxes;
    for (int i = 0; i < dialogs->GetAutomationRecordCount(); ++i) {
      OVString text, caption, answer;
      OVStringSink textSink(&text), captionSink(&caption), answerSink(&answer);
      int style = 0;
      dialogs->GetAutomationRecord(i, &textSink, &captionSink, &style, &answerSink);
      boxes += ovtest::Wide(caption) + L": " + ovtest::Wide(text) + L";";
    }
    return boxes;
  }

  const HWND kParent = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
  OVDialogService* dialogs = nullptr;
};

TEST_F(OVPluginLibraryConfigure, NativePlugin_ControlCodeOneAndTheNoticeWhenItRefuses) {
  struct Case {
    const wchar_t* script;
    const wchar_t* boxes;
  } cases[] = {
      {L"control=0", L""},
      {L"control=-1", L"[[Information]]: [['Test' plug-in doesn't have any configuration.]];"},
      {L"control=1", L"[[Information]]: [['Test' plug-in doesn't have any configuration.]];"},
      {L"control=throw", L"[[Information]]: [['Test' plug-in performed illegal operation.]];"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.script));
    dialogs->SetAutomation(true);  // clears the records
    // Restarted in each round, otherwise the counts of one expected below would grow with every
    // case.
    ovjournal::Start();
    SetScript(kInputPluginScript, c.script);
    Configure(kNativePlugin);
    EXPECT_EQ(Boxes(), c.boxes);
    const std::wstring journal = ovjournal::Read();
    EXPECT_EQ(CountEntries(journal, L"plugin:Control 1 parent"), 1) << Narrow(journal);
    // Destroyed on every path, a source whose configuration raised among them.
    EXPECT_EQ(CountEntries(journal, L"plugin:InputSource destroyed"), 1) << Narrow(journal);
  }
}

TEST_F(OVPluginLibraryConfigure, NativePlugin_WithoutSourceShowsNothing) {
  // The export exists but yields no object, so configuration returns before Control, and without
  // the notice that a refusing source gets.
  SetScript(kInputPluginScript, L"source=null");
  Configure(kNativePlugin);
  EXPECT_EQ(Boxes(), L"");
}

TEST_F(OVPluginLibraryConfigure, LibraryWithoutExports_ShowsNothing) {
  Configure(kNoExports);
  EXPECT_EQ(Boxes(), L"");
  // Filtering by the two plug-in prefixes keeps entries of other modules out of the comparison.
  EXPECT_EQ(JournalOf(L"plugin:") + JournalOf(L"winamp:"), L"");
}

TEST_F(OVPluginLibraryConfigure, WinampModule_InitConfigQuitUnderTheSkinGuard) {
  OVSkinService* skin = GetSkinService(false);
  // Any mode other than the 0 set during Config would do; it makes a missing restore visible at
  // the end of the round.
  if (skin != nullptr) skin->SetMode(3);
  const std::wstring mode = skin != nullptr ? L"0" : L"none";
  struct Case {
    const wchar_t* script;
    const wchar_t* journal;
    const wchar_t* boxes;
  } cases[] = {
      {L"", L"winamp:Init own instance;winamp:Config parent skin %;winamp:Quit;", L""},
      {L"config=throw", L"winamp:Init own instance;winamp:Config parent skin %;",
       L"[[Information]]: [['Test' plug-in performed illegal operation.]];"},
      {L"module=null", L"", L""},
      {L"functions=none", L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.script));
    dialogs->SetAutomation(true);
    ovjournal::Start();
    SetScript(kWinampPluginScript, c.script);
    Configure(kWinampPlugin);
    // Expected in every case, "module=null" included, because the export is called before its
    // result is tested. With "config=throw" the exception skips Quit, so no Quit entry follows.
    std::wstring expected = L"winamp:winampGetInModule2;";
    expected += c.journal;
    const size_t at = expected.find(L'%');
    // Fills in the mode the module should see: "Config parent skin %" becomes "Config parent skin
    // 0", or "skin none" without a skin service. Cases without the mark stay as they are.
    if (at != std::wstring::npos) expected.replace(at, 1, mode);
    EXPECT_EQ(JournalOf(L"winamp:"), expected);
    EXPECT_EQ(Boxes(), c.boxes);
    if (skin != nullptr) {
      EXPECT_EQ(skin->GetMode(), 3) << "the mode is put back";
    }
  }
}

}  // namespace
