// The encoder host over the test encoder (media/plugins/testdata/encoder), which answers
// from a scripted property table and writes every call to the module journal.

#include "media/plugins/CEncoderPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "media/plugins/OVPluginTestSupport.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

using ovmediatest::BuiltPlugin;
using ovmediatest::SetScript;
using ovmodtest::CountEntries;
using ovmodtest::Narrow;
using ovplugintest::kEncoderScript;

namespace {

// Drives CEncoderPlugin against a test encoder library and compares the calls that reach it with
// exact journal texts. A test registers the encoder in the settings, scripts the encoder's
// answers, acts on a wrapper and reads the journal through EncoderJournal. Registration must come
// before the wrapper is constructed, since only the constructor reads path and index. Restarting
// the journal marks the point from which calls count.
constexpr wchar_t kFlacEncoderName[] = L"FLAC Encoder";
constexpr wchar_t kVariant[] = L"File Conversion";

// The encoder's journal entries ("encoder:..."), in order.
std::wstring EncoderJournal() {
  const std::wstring journal = ovjournal::Read();
  std::wstring kept;
  size_t start = 0;
  // An entry runs up to and including its semicolon, so text after the last semicolon is dropped.
  // For example "reader:Open;encoder:Destroy;" is cut into two entries and gives "Destroy;".
  for (size_t end = journal.find(L';'); end != std::wstring::npos; end = journal.find(L';', start)) {
    const std::wstring entry = journal.substr(start, end - start + 1);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The prefix "encoder:" is 8 characters long.
    if (entry.rfind(L"encoder:", 0) == 0) kept += entry.substr(8);
    start = end + 1;
  }
  return kept;
}

class EncoderFixture : public ovmediatest::PluginTest {
 protected:
  // The default index is not 0, the value a wrapper has without a registration, so "CreateEncoder
  // 2" in a journal proves that the registered number reached the library.
  void Register(const std::wstring& path, int index = 2, int version = kOVEncoderInterfaceVersion) {
    OVSettings node((std::wstring(L"Plugins\\Encoders\\") + kFlacEncoderName).c_str(), 1);
    ASSERT_TRUE(node.SetString(L"Path", OVString(path.c_str())));
    ASSERT_TRUE(node.SetInt(L"Index", index));
    ASSERT_TRUE(node.SetInt(L"IVersion", version));
  }
  void RegisterTestEncoder() { Register(BuiltPlugin(L"OVTestEncoder.dll")); }

  void StoreSettings(const wchar_t* valueName, const wchar_t* text) {
    ASSERT_TRUE(OVSettings((std::wstring(L"Plugins\\Encoders\\") + kFlacEncoderName).c_str(), 1)
                    .SetString(valueName, text));
  }
  OVString StoredSettings(const wchar_t* valueName) {
    OVString text;
    // The default "(none)" tells a value that was never stored from one stored as empty text.
    OVSettings((std::wstring(L"Plugins\\Encoders\\") + kFlacEncoderName).c_str(), 0)
        .GetString(text, valueName, L"(none)");
    return text;
  }
};

using CEncoderPluginLoad = EncoderFixture;
using CEncoderPluginSettings = EncoderFixture;
using CEncoderPluginProperties = EncoderFixture;
using CEncoderPluginRegistration = EncoderFixture;

// A listener that only has to exist.
class NullListener final : public OVEncoderListener {
 public:
  void Finished(OVEncoder*) override {}
  void Error(OVEncoder*, int, const wchar_t*) override {}
  void Progress(OVEncoder*, int) override {}
};

TEST_F(CEncoderPluginLoad, DownloaderUse_LoadsAndReadsTheExtension) {
  RegisterTestEncoder();
  SetScript(kEncoderScript, L"prop:Extension=flac");
  {
    CEncoderPlugin plugin(kFlacEncoderName, kVariant);
    ASSERT_TRUE(plugin.Load(nullptr, true));
    EXPECT_EQ(plugin.GetExtension(), L"flac");
    EXPECT_EQ(plugin.GetName(), kFlacEncoderName);
  }
  // The wrapper's scope has ended by now, so the journal also holds the Destroy from its
  // destructor. The settings are empty because nothing is stored for the variant.
  EXPECT_EQ(EncoderJournal(),
            L"CreateEncoder 2 no listener;SetProperty Settings=;GetProperty Extension 1;Destroy;");
}

TEST_F(CEncoderPluginSettings, Settings_VariantValueOverrideAndTheirOrder) {
  RegisterTestEncoder();
  StoreSettings(L"Settings", L"plain");
  // Stored values stay from row to row. The row that expects empty text for the variant must
  // therefore stand before the first row that stores "-8 -V".
  struct Case {
    const wchar_t* variant;
    const wchar_t* variantValue;  // "Settings (<variant>)", null: none
    const wchar_t* override;      // set before loading, null: none
    const wchar_t* handed;
  } cases[] = {
      {L"", nullptr, nullptr, L"plain"},
      {kVariant, nullptr, nullptr, L""},  // no fall-back to the plain value
      {kVariant, L"-8 -V", nullptr, L"-8 -V"},
      {kVariant, L"-8 -V", L"-5", L"-5"},
      {L"", nullptr, L"-0", L"-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.variant) + " / " + (c.override != nullptr ? Narrow(c.override) : "no override"));
    if (c.variantValue != nullptr) StoreSettings((std::wstring(L"Settings (") + kVariant + L")").c_str(), c.variantValue);
    // Drops the Destroy entry that the previous row's wrapper wrote when it went out of scope, so
    // each row compares only its own calls.
    ovjournal::Start();
    CEncoderPlugin plugin(kFlacEncoderName, c.variant);
    if (c.override != nullptr) plugin.SetSettingsOverride(c.override);
    EXPECT_EQ(EncoderJournal(), L"") << "an override before loading loads nothing";
    ASSERT_TRUE(plugin.Load(nullptr, true));
    EXPECT_EQ(EncoderJournal(), L"CreateEncoder 2 no listener;SetProperty Settings=" + std::wstring(c.handed) + L";");
    // Asked after the journal comparison, because this question adds a GetProperty entry of its
    // own.
    EXPECT_EQ(plugin.GetSettings(), c.handed);
  }
}

TEST_F(CEncoderPluginSettings, SettingsOverride_AfterLoadingReachesTheEncoderAtOnce) {
  RegisterTestEncoder();
  CEncoderPlugin plugin(kFlacEncoderName, kVariant);
  ASSERT_TRUE(plugin.Load(nullptr, true));
  ovjournal::Start();
  plugin.SetSettingsOverride(L"-3");
  EXPECT_EQ(EncoderJournal(), L"SetProperty Settings=-3;");
  EXPECT_TRUE(plugin.Load(nullptr, true));
  // The journal was not restarted, so the entry from the override itself still stands first. The
  // last entry shows that the override is kept and handed to the replacement object too.
  EXPECT_EQ(EncoderJournal(), L"SetProperty Settings=-3;Destroy;CreateEncoder 2 no listener;SetProperty Settings=-3;");
}

TEST_F(CEncoderPluginLoad, Load_WithoutForceKeepsTheEncoderWithForceRecreatesIt) {
  RegisterTestEncoder();
  NullListener listener;
  CEncoderPlugin plugin(kFlacEncoderName, L"");
  ASSERT_TRUE(plugin.Load(&listener, false));
  ovjournal::Start();
  // False here does not mean that no encoder exists: the call is refused because one does, and the
  // empty journal shows that it was left alone.
  EXPECT_FALSE(plugin.Load(nullptr, false));
  EXPECT_EQ(EncoderJournal(), L"");
  EXPECT_TRUE(plugin.Load(&listener, true));
  EXPECT_EQ(EncoderJournal(), L"Destroy;CreateEncoder 2 listener;SetProperty Settings=;");
  plugin.Unload();
  // Counted since the restart above: one Destroy from the forced reload and one from Unload.
  EXPECT_EQ(CountEntries(ovjournal::Read(), L"encoder:Destroy"), 2);
}

TEST_F(CEncoderPluginLoad, ImplicitLoad_ByQuestionsButNotBySetProperty) {
  RegisterTestEncoder();
  SetScript(kEncoderScript, L"available=1|prop:Configurable=1");
  // Each row names one call on a wrapper that has not loaded yet and the full list of encoder
  // calls it must cause. The script has no "configure" entry, so the dialog reports no change and
  // Configure stops before it reads the settings back.
  struct Case {
    const char* what;
    void (*ask)(CEncoderPlugin&);
    const wchar_t* journal;
  } cases[] = {
      {"SetProperty", [](CEncoderPlugin& p) { p.SetProperty(L"Source Filename", L"a.wav"); }, L""},
      {"GetProperty",
       [](CEncoderPlugin& p) { EXPECT_EQ(p.GetProperty(L"Missing"), L""); },
       L"CreateEncoder 2 no listener;SetProperty Settings=;GetProperty Missing 1;"},
      {"IsAvailable", [](CEncoderPlugin& p) { EXPECT_TRUE(p.IsAvailable()); },
       L"CreateEncoder 2 no listener;SetProperty Settings=;IsAvailable;"},
      {"IsConfigurable", [](CEncoderPlugin& p) { EXPECT_TRUE(p.IsConfigurable()); },
       L"CreateEncoder 2 no listener;SetProperty Settings=;GetProperty Configurable 1;"},
      {"Configure", [](CEncoderPlugin& p) { p.Configure(); },
       L"CreateEncoder 2 no listener;SetProperty Settings=;ShowConfiguration;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ovjournal::Start();
    {
      // A fresh wrapper for each row, or a load caused by one question would hide whether the next
      // one loads. The journal is compared inside the scope, before the destructor adds Destroy.
      CEncoderPlugin plugin(kFlacEncoderName, kVariant);
      c.ask(plugin);
      EXPECT_EQ(EncoderJournal(), c.journal);
    }
  }
}

TEST_F(CEncoderPluginProperties, YesNoProperties_OnlyNonZeroNumbersAreYes) {
  RegisterTestEncoder();
  // The properties are turned into numbers: 1 and 2 both count as yes, while "yes" is not a number
  // and gives 0, as a property missing from the script does.
  struct Case {
    const wchar_t* script;
    bool configurable;
    bool anyFormat;
  } cases[] = {
      {L"prop:Configurable=1|prop:Any Format File Input=2", true, true},
      {L"prop:Configurable=yes|prop:Any Format File Input=0", false, false},
      {L"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.script));
    SetScript(kEncoderScript, c.script);
    CEncoderPlugin plugin(kFlacEncoderName, L"");
    EXPECT_EQ(plugin.IsConfigurable(), c.configurable);
    EXPECT_EQ(plugin.AcceptsAnyFormatInput(), c.anyFormat);
  }
}

TEST_F(CEncoderPluginSettings, Configure_WritesTheNewSettingsBackOnlyWhenChanged) {
  RegisterTestEncoder();
  StoreSettings(L"Settings (File Conversion)", L"old");
  StoreSettings(L"Settings", L"plain");
  {
    // The dialog reports no change here, yet a new text is scripted. Were the answer not
    // respected, "ignored" would replace "old" in the settings.
    SetScript(kEncoderScript, L"configure=0|configured=ignored");
    CEncoderPlugin plugin(kFlacEncoderName, kVariant);
    plugin.Configure();
    EXPECT_EQ(StoredSettings(L"Settings (File Conversion)"), L"old") << "cancelled";
  }
  {
    SetScript(kEncoderScript, L"configure=1|configured=-8 --verify");
    CEncoderPlugin plugin(kFlacEncoderName, kVariant);
    plugin.Configure();
    EXPECT_EQ(StoredSettings(L"Settings (File Conversion)"), L"-8 --verify");
    EXPECT_EQ(StoredSettings(L"Settings"), L"plain") << "the variant writes only its own value";
  }
  {
    // Without a variant the value name is plain "Settings", so this time the value that the
    // previous block left untouched is the one replaced.
    SetScript(kEncoderScript, L"configure=1|configured=-1");
    CEncoderPlugin plugin(kFlacEncoderName, L"");
    plugin.Configure();
    EXPECT_EQ(StoredSettings(L"Settings"), L"-1");
  }
}

TEST_F(CEncoderPluginLoad, Failures_NothingLoadsAndEveryQuestionAnswersNo) {
  // The rows fail at successive steps of a load: no usable registration node, a library that does
  // not load, a library without the export, and an export that returns no object.
  struct Case {
    const char* why;
    std::wstring path;  // empty: not registered
    int version;
    const wchar_t* script;
  } cases[] = {
      {"not registered", L"", kOVEncoderInterfaceVersion, L""},
      {"interface version 4", BuiltPlugin(L"OVTestEncoder.dll"), 4, L""},
      {"missing library", BuiltPlugin(L"OVNoSuchEncoder.dll"), kOVEncoderInterfaceVersion, L""},
      {"relative path", L"OVTestEncoder.dll", kOVEncoderInterfaceVersion, L""},
      {"no CreateEncoder", BuiltPlugin(L"OVTestNoExports.dll"), kOVEncoderInterfaceVersion, L""},
      {"CreateEncoder makes none", BuiltPlugin(L"OVTestEncoder.dll"), kOVEncoderInterfaceVersion, L"create=null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Removes what the previous row registered. Otherwise the "not registered" state could not be
    // told from a leftover node, and a stored value could pass for one written by this row.
    RegDeleteTreeW(HKEY_CURRENT_USER, ovmediatest::ProductKey().c_str());
    if (!c.path.empty()) Register(c.path, 0, c.version);
    // The script would answer yes to each question, so a "no" below can come only from the missing
    // encoder object. The row's own script goes first, which lets the last row add "create=null".
    SetScript(kEncoderScript, std::wstring(c.script) + L"|available=1|prop:Configurable=1|configure=1");
    CEncoderPlugin plugin(kFlacEncoderName, kVariant);
    EXPECT_FALSE(plugin.Load(nullptr, true));
    EXPECT_EQ(plugin.GetExtension(), L"");
    EXPECT_FALSE(plugin.IsConfigurable());
    EXPECT_FALSE(plugin.IsAvailable());
    plugin.Configure();
    // Configure returned before the write, so the value does not even exist as empty text.
    EXPECT_EQ(StoredSettings(L"Settings (File Conversion)"), L"(none)");
  }
}

TEST_F(CEncoderPluginRegistration, OpenSettingsNode_OnlyForVersionFive) {
  RegisterTestEncoder();
  CEncoderPlugin plugin(kFlacEncoderName, L"");
  // The caller owns the node that OpenSettingsNode returns, so it goes straight into a unique_ptr.
  std::unique_ptr<OVSettings> node(plugin.OpenSettingsNode());
  ASSERT_NE(node, nullptr);
  OVString path;
  EXPECT_EQ(ovtest::Wide(node->GetString(path, L"Path")), BuiltPlugin(L"OVTestEncoder.dll"));
  // Rewrites the same node with a higher version. It is refused just as version 4 is in the
  // failure table, so the match is exact and not a minimum. The wrapper keeps only the name and
  // looks the node up again on each call.
  Register(BuiltPlugin(L"OVTestEncoder.dll"), 0, 6);
  EXPECT_EQ(std::unique_ptr<OVSettings>(plugin.OpenSettingsNode()), nullptr);
}

}  // namespace
