/*
 * Copies small built plug-in libraries into a scratch folder, passes them to the registrar, the
 * remote-control plug-in and the effect host, and compares what lands in the registry of the
 * current user with the expected nodes. Which kind a library is comes from the source module that
 * is copied, while the test picks the file name, because effect names are taken from it. Message
 * boxes are recorded under automation and checked by count and text. The effect host tests add a
 * log file, named through an environment variable, in which the test effect notes the opcodes it
 * receives. Node keys are deleted wherever leftovers of an earlier case could satisfy a check.
 */
#include "installer/packages/CPluginRegistrar.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/options/CSetupTestSupport.h"
#include "installer/packages/CRemoteControlPlugin.h"
#include "installer/packages/CVstHost.h"
#include "system/settings/OVSettings.h"

namespace {

using namespace ovsetuptest;

class PluginRegistration : public SetupTest {
 protected:
  void SetUp() override {
    // The base set-up comes first; the scratch folder is then made anew for each test, since gtest
    // builds a fresh fixture per test.
    SetupTest::SetUp();
    folder_ = ovmodtest::MakeScratchFolder();
  }
  // The built test library of a kind, copied into the scratch folder as name.
  std::wstring Place(const std::wstring& kind, const std::wstring& name) {
    // Place(L"Vst24", L"Reverb.dll") copies OVSetupPluginVst24.dll to folder_ + L"Reverb.dll". The
    // name is appended directly, so folder_ has to end with a separator.
    ovmodtest::CopyModule(L"OVSetupPlugin" + kind + L".dll", folder_, name);
    return folder_ + name;
  }
  std::wstring Value(const std::wstring& node, const wchar_t* name) {
    return ReadRegistryString(HKEY_CURRENT_USER, NodeKey(node), name);
  }
  DWORD Number(const std::wstring& node, const wchar_t* name) {
    // The fallback 0xFFFFFFFF differs from every number expected in these tests, so an absent
    // value cannot pass for a written one.
    return ReadRegistryDword(HKEY_CURRENT_USER, NodeKey(node), name, 0xFFFFFFFF);
  }

  std::wstring folder_;
};

// Runs one library of each kind through a registrar without a package name, so the name found
// afterwards shows what the library itself supplied.
TEST_F(PluginRegistration, RegisterPluginLibrary_EachKindWritesItsNodes) {
  struct Case {
    const wchar_t* kind;
    bool registered;
    const wchar_t* name;              // the registrar's name afterwards
    std::vector<std::wstring> nodes;  // "K" records, below the product key
    const wchar_t* message;           // the box shown, "" none
  };
  // The return value and the nodes are separate outcomes: WinampVis answers true but writes
  // nothing. InputNoTypes is refused, yet the registrar has already taken its description as the
  // name. WinampInput lists "WTA;WTB" and "WTC", which gives three nodes from two entries.
  const Case cases[] = {
      {L"InputV4", true, L"Test Input Plugin", {L"Plugins\\Input\\TST", L"Plugins\\Input\\TS2"}, L""},
      {L"WinampInput",
       true,
       L"Winamp Test Input",
       {L"Plugins\\Input\\WTA", L"Plugins\\Input\\WTB", L"Plugins\\Input\\WTC"},
       L""},
      {L"WinampDsp", true, L"Winamp Test DSP", {L"Plugins\\DSP\\Winamp Test DSP"}, L""},
      {L"Vst24", true, L"effect", {L"Plugins\\DSP\\effect"}, L""},
      {L"Vst25", false, L"", {}, L"Unsupported plugin type.  The plugin can not be installed."},
      {L"WinampVis", true, L"", {}, L"Winamp 2.x visualization plug-ins are not supported."},
      {L"Plain", false, L"", {}, L"Unsupported plugin type.  The plugin can not be installed."},
      {L"InputNoTypes", false, L"Test Input Plugin", {}, L"Unsupported plugin type.  The plugin can not be installed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.kind));
    // Nodes of the previous case go first; otherwise they could satisfy the value checks below.
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Plugins").c_str());
    // Switching automation on again also restarts the message count, so MessageCount() covers this
    // case alone.
    GetDialogService(true)->SetAutomation(true);
    // All kinds share one file name, so the name gives no hint of the kind. Each copy replaces the
    // library before it, which Windows allows only once that library is unloaded.
    const std::wstring path = Place(c.kind, L"effect.dll");
    OVStringArray records;
    CPluginRegistrar registrar(OVString(), &records);
    EXPECT_EQ(registrar.RegisterPluginLibrary(OVString(path.c_str()), false), c.registered);
    EXPECT_EQ(std::wstring(registrar.GetName().GetText()), c.name);
    // A wrong count ends the test here, before the loop reads records by index.
    ASSERT_EQ(records.GetCount(), static_cast<int>(c.nodes.size()));
    for (size_t i = 0; i < c.nodes.size(); ++i) {
      EXPECT_EQ(std::wstring(records.Get(static_cast<int>(i)).GetText()), L"K" + c.nodes[i]);
      EXPECT_EQ(Value(c.nodes[i], L"Path"), path);
      // Nodes below "Plugins\DSP" carry interface version 1 and those below "Plugins\Input" carry
      // 4; the node path decides which is expected.
      EXPECT_EQ(Number(c.nodes[i], L"IVersion"), c.nodes[i].find(L"DSP") != std::wstring::npos ? 1u : 4u);
    }
    if (!c.nodes.empty()) {
      // The records are kept for an uninstall, the last one as "0".
      EXPECT_EQ(Value(std::wstring(L"Plugins\\Uninstall\\") + c.name, L"0"), L"K" + c.nodes.back());
    }
    if (*c.message == L'\0') {
      EXPECT_EQ(MessageCount(), 0);
    } else {
      ASSERT_GE(MessageCount(), 1);
      // Only the last box is compared, so a kind may show others before its final answer.
      EXPECT_EQ(MessageText(MessageCount() - 1), c.message);
    }
  }
}

// Covers the descriptive values of each node, then the boxes for a wrong interface version, for
// quiet mode and for a file that is absent.
TEST_F(PluginRegistration, RegisterPluginLibrary_DescriptionsAndVersionMessage) {
  const std::wstring input = Place(L"InputV4", L"input.dll");
  CPluginRegistrar registrar(OVString(L"Package"), nullptr);
  ASSERT_TRUE(registrar.RegisterPluginLibrary(OVString(input.c_str()), false));
  // The list "TST; Test Audio File (*.TST);TS2" is cut at the semicolons without trimming, so the
  // description keeps its leading space.
  EXPECT_EQ(Value(L"Plugins\\Input\\TST", L"File Description"), L" Test Audio File (*.TST)");
  EXPECT_EQ(Value(L"Plugins\\Input\\TST", L"Plugin Description"), L"Test Input Plugin");
  // A given package name goes into "Name", while "Plugin Description" still holds the library's
  // own text.
  EXPECT_EQ(Value(L"Plugins\\Input\\TST", L"Name"), L"Package");
  // The last extension without a description gets an empty one.
  EXPECT_EQ(Value(L"Plugins\\Input\\TS2", L"File Description"), L"");

  const std::wstring winamp = Place(L"WinampInput", L"winamp.dll");
  CPluginRegistrar winampRegistrar(OVString(L"Package"), nullptr);
  ASSERT_TRUE(winampRegistrar.RegisterPluginLibrary(OVString(winamp.c_str()), false));
  // Extensions of one Winamp entry share its description: "WTA;WTB" is followed by a single text,
  // which WTB gets as well.
  EXPECT_EQ(Value(L"Plugins\\Input\\WTB", L"File Description"), L"Winamp Test Files (*.WTA;*.WTB)");
  EXPECT_EQ(Value(L"Plugins\\Input\\WTC", L"File Description"), L"Third Kind");

  const std::wstring vst = Place(L"Vst24", L"Reverb.dll");
  CPluginRegistrar vstRegistrar(OVString(L"Package"), nullptr);
  ASSERT_TRUE(vstRegistrar.RegisterPluginLibrary(OVString(vst.c_str()), true));
  // The node is called after the file, Reverb.dll, even though the registrar was given the name
  // "Package".
  EXPECT_EQ(Value(L"Plugins\\DSP\\Reverb", L"Description"), L"Reverb (VST Plugin)");

  // Interface 3: the version box, then (tried as every other kind) the unsupported one.
  RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Plugins").c_str());
  GetDialogService(true)->SetAutomation(true);
  const std::wstring old = Place(L"InputV3", L"old.dll");
  CPluginRegistrar oldRegistrar(OVString(), nullptr);
  EXPECT_FALSE(oldRegistrar.RegisterPluginLibrary(OVString(old.c_str()), false));
  ASSERT_EQ(MessageCount(), 2);
  EXPECT_EQ(MessageText(0),
            L"The input plugin 'Test Input Plugin' is not the correct version.\r\n\r\nPlugin version: "
            L"3\r\nRequired version: 4");
  // A refusal must leave nothing behind: not even the parent node of the input plug-ins exists.
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Plugins\\Input")));
  // Quiet: no boxes.
  GetDialogService(true)->SetAutomation(true);
  EXPECT_FALSE(oldRegistrar.RegisterPluginLibrary(OVString(old.c_str()), true));
  EXPECT_EQ(MessageCount(), 0);
  // A library that does not load.
  EXPECT_FALSE(oldRegistrar.RegisterPluginLibrary(OVString((folder_ + L"missing.dll").c_str()), false));
  // The quiet attempt added no box, so this one has index 0.
  EXPECT_EQ(MessageText(0), L"Cannot load plug-in.\r\n\r\n" + folder_ + L"missing.dll");
}

// Uses the real MP3 module instead of a test library; one file has to yield a node for each of its
// two extensions.
TEST_F(PluginRegistration, ProductsMp3PluginRegistersBothTypes) {
  ovmodtest::CopyModule(L"mpaplug.dll", folder_, L"mpaplug.dll");
  CPluginRegistrar registrar(OVString(L"MP3"), nullptr);
  ASSERT_TRUE(registrar.RegisterPluginLibrary(OVString((folder_ + L"mpaplug.dll").c_str()), false));
  EXPECT_EQ(Value(L"Plugins\\Input\\MP3", L"File Description"), L" MP3 Audio File (*.MP3)");
  EXPECT_EQ(Value(L"Plugins\\Input\\MPGA", L"File Description"), L" MPEG Audio File (*.MPGA)");
  EXPECT_EQ(Number(L"Plugins\\Input\\MP3", L"IVersion"), 4u);
  EXPECT_EQ(Number(L"Plugins\\Input\\MPGA", L"IVersion"), 4u);
}

TEST_F(PluginRegistration, RemoteControlPluginRegistersItsNode) {
  const std::wstring path = Place(L"Girder", L"remote.dll");
  // Register needs no registrar: it loads the library, reads its texts and writes the node by
  // itself.
  CRemoteControlPlugin plugin;
  ASSERT_TRUE(plugin.Register(OVString(path.c_str())));
  const std::wstring node = L"Plugins\\RemoteControl\\Test Remote";
  EXPECT_EQ(Number(node, L"GirderPlugin"), 1u);
  EXPECT_EQ(Number(node, L"IVersion"), 2u);
  EXPECT_EQ(Value(node, L"Company"), L"Girder");
  EXPECT_EQ(Value(node, L"Version"), L"1.2.3");
  EXPECT_EQ(Value(node, L"Copyright"), L"Plugin Author");
  EXPECT_EQ(Value(node, L"Filename"), path);
  EXPECT_EQ(Number(node, L"Configurable"), 1u);
  // Libraries of other kinds are no remote-control plug-ins.
  CRemoteControlPlugin other;
  // The plain library lacks the gir_ exports, so Load already fails and no node is written.
  EXPECT_FALSE(other.Register(OVString(Place(L"Plain", L"plain.dll").c_str())));
}

// ---- The effect host ----

class VstHost : public PluginRegistration {
 protected:
  void SetUp() override {
    PluginRegistration::SetUp();
    log_ = folder_ + L"vst.log";
    // Set before a test loads an effect; the test library looks the variable up each time it logs
    // a call.
    SetEnvironmentVariableW(L"OV_VST_LOG", log_.c_str());
  }
  void TearDown() override {
    // A null value deletes the variable, so effects loaded by later tests write no log.
    SetEnvironmentVariableW(L"OV_VST_LOG", nullptr);
    PluginRegistration::TearDown();
  }
  std::wstring log_;
};

TEST_F(VstHost, Load_AcceptsVersion24AndNamesPrograms) {
  CVstHost host;
  // The effect answers 2500 to the version question, above the 2400 the host supports. One host
  // object is used throughout, which also shows that it stays usable after a refusal.
  EXPECT_FALSE(host.Load(OVString(Place(L"Vst25", L"New.dll").c_str()), true));
  EXPECT_FALSE(host.IsLoaded());
  EXPECT_FALSE(host.Load(OVString(Place(L"Plain", L"Plain.dll").c_str()), true));
  ASSERT_TRUE(host.Load(OVString(Place(L"Vst24", L"Chorus.dll").c_str()), true));
  EXPECT_EQ(std::wstring(host.GetName().GetText()), L"Chorus");
  ASSERT_EQ(host.GetProgramNames().GetCount(), 3);
  EXPECT_EQ(std::wstring(host.GetProgramNames().Get(0).GetText()), L"Warm");
  // Program 1 returns an empty name; the replacement shows the index counted from 0, not the
  // position in the list.
  EXPECT_EQ(std::wstring(host.GetProgramNames().Get(1).GetText()), L"Unnamed Slot (1)");
  EXPECT_EQ(std::wstring(host.GetProgramNames().Get(2).GetText()), L"Bright");
  // Without force, a loaded effect stays.
  EXPECT_TRUE(host.Load(OVString((folder_ + L"missing.dll").c_str()), false));
  EXPECT_EQ(std::wstring(host.GetName().GetText()), L"Chorus");
  // Naming the programs selects each of them in turn; 0 shows that the original selection was put
  // back afterwards.
  EXPECT_EQ(host.Dispatch(kVstGetProgram, 0, 0, nullptr, 0.0f), 0);
  host.Close();
  EXPECT_EQ(host.Dispatch(kVstGetProgram, 0, 0, nullptr, 0.0f), -1);
  // Closed without an editor: nothing written.
  EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, NodeKey(L"Plugins\\DSP\\Chorus")));
}

// Makes a full round trip for both forms of state text, parameters as a property set and programs
// as chunks.
TEST_F(VstHost, StateIsSavedWithAnEditorAndRestoredOnLoad) {
  for (const wchar_t* kind : {L"Vst24", L"VstChunks"}) {
    SCOPED_TRACE(ovmodtest::Narrow(kind));
    RegDeleteTreeW(HKEY_CURRENT_USER, NodeKey(L"Plugins").c_str());
    const std::wstring path = Place(kind, std::wstring(kind) + L"Effect.dll");
    CVstHost host;
    ASSERT_TRUE(host.Load(OVString(path.c_str()), true));
    // Program 2 is chosen because a fresh effect starts at 0, which would not prove that anything
    // was restored.
    host.Dispatch(kVstSetProgram, 0, 2, nullptr, 0.0f);
    const OVString state = host.GetState();
    EXPECT_FALSE(state.IsEmpty());
    // Close saves only while an editor counts as open, so the flag has to be set before it.
    host.SetEditorOpenForTesting(true);
    host.Close();
    const std::wstring node = std::wstring(L"Plugins\\DSP\\") + kind + L"Effect";
    EXPECT_EQ(Number(node, L"Last Program Index"), 2u);
    EXPECT_EQ(Value(node, L"Last Program Data"), std::wstring(state.GetText()));
    if (std::wstring(kind) == L"VstChunks") {
      // Base64 of 100 bytes: 136 characters, a line feed after the first 64 and 128.
      EXPECT_EQ(Value(node, L"Last Program Data").find(L'\n'), 64u);
    } else {
      EXPECT_NE(Value(node, L"Last Program Data").find(L"XMLPH"), std::wstring::npos);
    }
    // The next load selects the kept program and hands the state back.
    DeleteFileW(log_.c_str());
    CVstHost again;
    ASSERT_TRUE(again.Load(OVString(path.c_str()), true));
    EXPECT_EQ(again.Dispatch(kVstGetProgram, 0, 0, nullptr, 0.0f), 2);
    const std::string log = ReadFileText(log_);
    EXPECT_NE(log.find("67 0\n"), std::string::npos) << log;  // begin set program
    // Log lines hold an opcode and a number. "24 100" is the chunk call with its 100 bytes; "1000
    // 25" is parameter 0 (1000 + 0) set to 0.25, logged times 100.
    EXPECT_NE(log.find(std::wstring(kind) == L"VstChunks" ? "24 100\n" : "1000 25\n"), std::string::npos) << log;
    EXPECT_NE(log.find("68 0\n"), std::string::npos) << log;
  }
}

// Restoring takes both an index and data; each variant lacks one of them and must leave program 0
// selected.
TEST_F(VstHost, MissingOrEmptySettingsLeaveTheEffectsProgram) {
  const std::wstring path = Place(L"Vst24", L"Keep.dll");
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    // As a signed number 0xFFFFFFFF is -1, the host's mark for no index. The second variant has
    // the valid index 2 but empty data.
    WriteRegistryDword(HKEY_CURRENT_USER, NodeKey(L"Plugins\\DSP\\Keep"), L"Last Program Index",
                       variant == 0 ? 0xFFFFFFFF : 2);
    WriteRegistryString(HKEY_CURRENT_USER, NodeKey(L"Plugins\\DSP\\Keep"), L"Last Program Data",
                        variant == 0 ? L"x" : L"");
    CVstHost host;
    ASSERT_TRUE(host.Load(OVString(path.c_str()), true));
    EXPECT_EQ(host.Dispatch(kVstGetProgram, 0, 0, nullptr, 0.0f), 0);
  }
}

}  // namespace
