// The encoder list over encoders registered with the test encoder library, each under a
// name and an encoder number whose answers the script sets ("<index>:key=value").

#include "media/encoding/CEncoderList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVStringSink.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

namespace {

using ovmediatest::BuiltPlugin;
using ovmediatest::SetScript;
using ovplugintest::kEncoderScript;

// Tests that need stored settings use this node. KeepsFormat needs one too, because it answers
// false for a list without a node.
constexpr wchar_t kNode[] = L"Conversion Test";

// Gives each test its own encoder registrations and a dialog service in automation mode, so that
// message boxes are recorded and can be read back with Boxes.
class CEncoderListFixture : public ovmediatest::PluginTest {
 protected:
  void SetUp() override {
    ovmediatest::PluginTest::SetUp();
    SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", L"1");
    dialogs = GetDialogService(true);
    // A fatal check, because the next line uses the pointer.
    ASSERT_NE(dialogs, nullptr);
    dialogs->SetAutomation(true);
  }
  void TearDown() override {
    // A null value removes the variable from the process, so tests that run later without this
    // fixture do not inherit it.
    SetEnvironmentVariableW(L"OV_TRANSLATOR_AUTOMATION", nullptr);
    ovmediatest::PluginTest::TearDown();
  }

  // Registers the test encoder library as encoder number index under name.
  void Register(const wchar_t* name, int index) {
    // One library serves every name. The index tells the registrations apart, and a script entry
    // that starts with "2:" speaks to the encoder registered with index 2.
    OVSettings node((std::wstring(L"Plugins\\Encoders\\") + name).c_str(), 1);
    ASSERT_TRUE(node.SetString(L"Path", OVString(BuiltPlugin(L"OVTestEncoder.dll").c_str())));
    ASSERT_TRUE(node.SetInt(L"Index", index));
    // The constructor of the list passes this same version when it opens the node.
    ASSERT_TRUE(node.SetInt(L"IVersion", kOVEncoderInterfaceVersion));
  }

  static std::vector<std::wstring> Names(const CEncoderList& list) {
    std::vector<std::wstring> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(ovtest::Wide(list.GetAt(i)->GetName()));
    // Sorting makes the comparison independent of the order in which the registry lists the names.
    // It goes by character code, so "MP3 Encoder" comes before "Monkey's Audio (APE)": a capital P
    // is lower than a small o.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Joins every recorded box as "caption: text;" in order. An empty result therefore means that no
  // box was asked for since recording began.
  std::wstring Boxes() {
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

  OVDialogService* dialogs = nullptr;
};

using CEncoderListBuild = CEncoderListFixture;
using CEncoderListSettings = CEncoderListFixture;
using CEncoderListChoice = CEncoderListFixture;

TEST_F(CEncoderListBuild, Encoders_HidesTheVbrFaceAndFiltersByNameAndStreaming) {
  Register(L"FLAC Encoder", 1);
  Register(L"Monkey's Audio (APE)", 2);
  Register(L"MP3 Encoder VBR", 3);
  Register(L"MP3 Encoder", 4);
  // The first entry makes every encoder streaming and the second takes that back for index 2, the
  // APE encoder.
  SetScript(kEncoderScript, L"prop:Streaming=1|2:prop:Streaming=0");
  {
    CEncoderList all(L"", 0, L"", nullptr, false);
    EXPECT_EQ(Names(all), (std::vector<std::wstring>{L"FLAC Encoder", L"MP3 Encoder", L"Monkey's Audio (APE)"}));
  }
  OVStringArray allowed;
  allowed.Add(L"FLAC Encoder");
  allowed.Add(L"Monkey's Audio (APE)");
  {
    CEncoderList some(L"", 0, L"", &allowed, false);
    EXPECT_EQ(Names(some), (std::vector<std::wstring>{L"FLAC Encoder", L"Monkey's Audio (APE)"}));
  }
  {
    // Both filters apply at once: the APE encoder is allowed but does not stream, the MP3 encoder
    // streams but is not allowed, and only FLAC passes both.
    CEncoderList streaming(L"", 0, L"", &allowed, true);
    EXPECT_EQ(Names(streaming), std::vector<std::wstring>{L"FLAC Encoder"});
  }
  // A name that differs from the hidden one only in case is listed.
  RegDeleteTreeW(HKEY_CURRENT_USER, (ovmediatest::ProductKey() + L"\\Plugins\\Encoders\\MP3 Encoder VBR").c_str());
  // Registry key names ignore case, so the old key had to be deleted first; otherwise this call
  // would write into it and its old spelling would remain.
  Register(L"mp3 encoder vbr", 5);
  CEncoderList cased(L"", 0, L"", nullptr, false);
  // The three encoders listed before, plus the one in small letters.
  EXPECT_EQ(Names(cased).size(), 4u);
}

TEST_F(CEncoderListSettings, WithoutNode_DefaultsAndNothingIsSaved) {
  Register(L"FLAC Encoder", 1);
  Register(L"Monkey's Audio (APE)", 2);
  // The empty default name selects kFallbackEncoderName, which is why the APE encoder is the
  // chosen one below.
  CEncoderList list(L"", 2, L"", nullptr, false);
  EXPECT_EQ(list.GetNormalizationLevel(), 95);
  EXPECT_EQ(list.GetConvertMode(), 2);
  EXPECT_TRUE(list.GetDeleteWaveFiles());
  EXPECT_TRUE(list.GetEncodeOnTheFly());
  EXPECT_FALSE(list.GetEnableNormalization());
  ASSERT_NE(list.GetSelected(), nullptr);
  EXPECT_EQ(ovtest::Wide(list.GetSelectedName()), L"Monkey's Audio (APE)");
  // Nothing converts "as kept" without a node.
  EXPECT_FALSE(list.KeepsFormat(L"ape"));
}

TEST_F(CEncoderListSettings, Node_RoundTripsAndKeepsTheNameWhenNoneIsChosen) {
  Register(L"FLAC Encoder", 1);
  {
    OVSettings node(kNode, 1);
    // Only the name is stored, so the other values of the first list come from its defaults, among
    // them convert mode 1 from the constructor.
    ASSERT_TRUE(node.SetString(L"Encoder Name", L"Gone Encoder"));
  }
  {
    CEncoderList list(L"FLAC Encoder", 1, kNode, nullptr, false);
    // The stored name names no encoder: none is chosen, and saving keeps the name.
    EXPECT_EQ(list.GetSelected(), nullptr);
    // The default name is reported although that encoder, which is registered, was not chosen.
    EXPECT_EQ(ovtest::Wide(list.GetSelectedName()), L"FLAC Encoder");
    EXPECT_EQ(list.GetConvertMode(), 1);
    // Each value set here differs from what the list loaded, so a setting that SaveSettings forgot
    // would show up below.
    list.SetConvertMode(3);
    list.SetNormalizationLevel(80);
    list.SetEnableNormalization(true);
    list.SetDeleteWaveFiles(false);
    list.SetEncodeOnTheFly(false);
    list.SaveSettings();
  }
  OVSettings node(kNode, 0);
  OVString name;
  EXPECT_EQ(ovtest::Wide(node.GetString(name, L"Encoder Name")), L"Gone Encoder");
  // The default of -1 is a value the list never stored here, which tells a missing entry from a
  // stored 0.
  EXPECT_EQ(node.GetInt(L"Convert Mode", -1), 3);
  EXPECT_EQ(node.GetInt(L"Encoder Normalization Level", -1), 80);
  EXPECT_EQ(node.GetInt(L"Encoder Enable Normalization", -1), 1);
  EXPECT_EQ(node.GetInt(L"Delete Wave Files", -1), 0);
  EXPECT_EQ(node.GetInt(L"Encode On The Fly", -1), 0);
  // The stored mode 3 must win over the default mode 0 given here.
  CEncoderList again(L"", 0, kNode, nullptr, false);
  EXPECT_EQ(again.GetConvertMode(), 3);
  EXPECT_FALSE(again.GetDeleteWaveFiles());
  // With a real choice made, saving now replaces the name that was kept before.
  again.SelectByName(L"FLAC Encoder");
  again.SaveSettings();
  EXPECT_EQ(ovtest::Wide(OVSettings(kNode, 0).GetString(name, L"Encoder Name")), L"FLAC Encoder");
}

TEST_F(CEncoderListChoice, KeepsFormat_TheEncodersOwnExtensionInItsOwnLetters) {
  Register(L"FLAC Encoder", 1);
  SetScript(kEncoderScript, L"prop:Extension=flac");
  struct Case {
    int mode;
    const wchar_t* extension;
    bool kept;
  };
  // Modes 2 and 3 keep only "flac" in exactly these letters, mode 1 converts even that, and mode 0
  // keeps a foreign "wav".
  const Case cases[] = {
      {2, L"flac", true}, {2, L"FLAC", false}, {3, L"Flac", false}, {3, L"flac", true}, {2, L"wav", false},
      {1, L"flac", false}, {0, L"wav", true},
  };
  CEncoderList list(L"FLAC Encoder", 0, kNode, nullptr, false);
  // Without a chosen encoder modes 2 and 3 would answer false for every extension, and the cases
  // expecting false would prove nothing.
  ASSERT_NE(list.GetSelected(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(ovtest::Wide(c.extension) + L" " + std::to_wstring(c.mode));
    list.SetConvertMode(c.mode);
    EXPECT_EQ(list.KeepsFormat(c.extension), c.kept);
  }
}

TEST_F(CEncoderListChoice, EnsureUsableEncoder_FallsBackOnlyToAnAvailableEncoder) {
  struct Case {
    const char* what;
    bool registerFallback;
    const wchar_t* script;
    bool usable;
    const wchar_t* chosen;
  };
  // The number in a script is the encoder's index: 1 is the FLAC encoder that the list chooses, 2
  // the fallback. In the second case only index 2 is available, so the choice moves; in the last
  // two it has nowhere to go and stays on FLAC.
  const Case cases[] = {
      {"the chosen one runs", true, L"1:available=1", true, L"FLAC Encoder"},
      {"the fallback runs", true, L"2:available=1", true, L"Monkey's Audio (APE)"},
      {"the fallback does not run", true, L"", false, L"FLAC Encoder"},
      {"no fallback registered", false, L"2:available=1", false, L"FLAC Encoder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the registrations of the previous case. Without this the last case would still find
    // the fallback encoder.
    RegDeleteTreeW(HKEY_CURRENT_USER, ovmediatest::ProductKey().c_str());
    Register(L"FLAC Encoder", 1);
    if (c.registerFallback) Register(L"Monkey's Audio (APE)", 2);
    SetScript(kEncoderScript, c.script);
    CEncoderList list(L"FLAC Encoder", 0, L"", nullptr, false);
    EXPECT_EQ(list.EnsureUsableEncoder(true), c.usable);
    EXPECT_EQ(ovtest::Wide(list.GetSelectedName()), c.chosen);
    // Asked again without falling back: the choice made stands.
    EXPECT_EQ(list.EnsureUsableEncoder(false), c.usable);
  }
}

TEST_F(CEncoderListChoice, Questions_AnswerForTheChosenEncoderOrTheDefault) {
  Register(L"FLAC Encoder", 1);
  SetScript(kEncoderScript, L"prop:Buffer Input=0|prop:Uncompressed WAV Output=1|prop:Settings=-8");
  // "Other" is not registered, so the list starts with an encoder in it but none chosen.
  CEncoderList list(L"Other", 0, L"", nullptr, false);
  EXPECT_EQ(list.GetSelected(), nullptr);
  EXPECT_TRUE(list.SelectedUsesBufferInput());
  EXPECT_FALSE(list.SelectedWritesUncompressedWav());
  // With none chosen the plain setting decides, and it is on by default.
  EXPECT_TRUE(list.CanEncodeOnTheFly());
  EXPECT_EQ(ovtest::Wide(list.GetSelectedSettings()), L"");
  // The list holds one encoder, so index 5 is ignored and does not become the choice.
  list.SetSelectedIndex(5);
  EXPECT_EQ(list.GetSelected(), nullptr);
  list.SetSelectedIndex(0);
  ASSERT_NE(list.GetSelected(), nullptr);
  EXPECT_EQ(list.FindByName(L"FLAC Encoder"), list.GetSelected());
  EXPECT_FALSE(list.SelectedUsesBufferInput());
  EXPECT_TRUE(list.SelectedWritesUncompressedWav());
  // The setting is still on; the encoder's missing buffer input overrules it.
  EXPECT_FALSE(list.CanEncodeOnTheFly());
}

TEST_F(CEncoderListChoice, ConfigureSelected_ConfiguresAndTellsTheOwnerOrSaysItCannot) {
  Register(L"FLAC Encoder", 1);
  // A message-only window of this thread stands for the owner.
  HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  {
    // The script lets configuring succeed and hand back "-5" as the new settings, which the last
    // check of this block looks for.
    SetScript(kEncoderScript, L"prop:Configurable=1|configure=1|configured=-5");
    CEncoderList list(L"FLAC Encoder", 0, kNode, nullptr, false);
    list.SetOwner(owner);
    list.ConfigureSelected();
    MSG message;
    // Posted to a window of this thread, the message is already in the queue, so no waiting is
    // needed. Equal filter bounds let nothing else through, and removing it keeps it from being
    // seen by the second block.
    ASSERT_TRUE(PeekMessageW(&message, owner, kEncoderConfiguredMessage, kEncoderConfiguredMessage, PM_REMOVE));
    EXPECT_EQ(message.wParam, kEncoderConfiguredCode);
    EXPECT_EQ(message.lParam, 0);
    EXPECT_EQ(Boxes(), L"");
    OVString stored;
    // The result is stored in the encoder's own node under a value named after the settings node,
    // here "Settings (Conversion Test)", so each user of an encoder can have settings of its own.
    EXPECT_EQ(ovtest::Wide(OVSettings(L"Plugins\\Encoders\\FLAC Encoder", 0)
                               .GetString(stored, (std::wstring(L"Settings (") + kNode + L")").c_str())),
              L"-5");
  }
  {
    SetScript(kEncoderScript, L"prop:Configurable=0");
    CEncoderList list(L"FLAC Encoder", 0, kNode, nullptr, false);
    list.SetOwner(owner);
    list.ConfigureSelected();
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, owner, kEncoderConfiguredMessage, kEncoderConfiguredMessage, PM_REMOVE));
    // The first block recorded no box, so this one is the whole record. The brackets mark texts
    // that were looked up under the fixture's automation; the test of the mode names, which runs
    // without the fixture, sees them plain.
    EXPECT_EQ(Boxes(), L"[[Information]]: [[The current encoder is not configurable.]];");
  }
  DestroyWindow(owner);
}

TEST(CEncoderListNames, FillConvertModeNames_ThreeOrFourModes) {
  OVStringArray names;
  FillConvertModeNames(names, false);
  ASSERT_EQ(names.GetCount(), 3);
  EXPECT_EQ(ovtest::Wide(names[2]), L"Convert unsupported formats");
  // The function appends, so the four texts follow the three already there: 3 + 4 = 7, with mode 3
  // at index 6.
  FillConvertModeNames(names, true);
  ASSERT_EQ(names.GetCount(), 7);
  EXPECT_EQ(ovtest::Wide(names[6]), L"Convert unsupported formats and high bitrates");
}

}  // namespace
