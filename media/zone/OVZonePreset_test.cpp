// Zone presets: the file of a preset name stays inside the presets folder whatever the
// name holds (checked against Windows's own resolution of the path), and the preset
// dialog's OK step with its questions answered by the tools module's dialog automation
// and the file written through its settings export, in a data folder of this process.

#include "media/zone/OVZonePreset.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/OVStringSink.h"
#include "media/plugins/OVPluginTestSupport.h"
#include "system/modules/OVBridges.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

namespace {

// Windows's full path of path: "..", "." and separators resolved the way a file call
// would resolve them.
std::wstring Resolved(const std::wstring& path) {
  wchar_t full[1024];
  DWORD length = GetFullPathNameW(path.c_str(), 1024, full, nullptr);
  // GetFullPathNameW returns 0 on failure and the size it needs when the buffer is too small, so
  // both mean no result. The empty string then fails the folder comparison in the test.
  return length > 0 && length < 1024 ? std::wstring(full, length) : std::wstring();
}

TEST(OVZonePresetPath, EveryNameStaysInsideThePresetsFolder) {
  const std::wstring folder = L"C:\\Data\\Orvane\\Generic\\Zone Settings\\";
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;  // the file name in the folder; null: only the rules are checked
  };
  // Case keeps a bare pointer to this text, so the string has to outlive the table. With ".ini" it
  // has 304 characters, over the limit of 255 for a name; the 37-character folder then leaves room
  // for 222 within a path of 259.
  const std::wstring longName(300, L'a');
  const Case cases[] = {
      {L"Living Room", L"Living Room.ini"},
      {L"Jazz (Evening) 2", L"Jazz (Evening) 2.ini"},
      {L"K\u00fcche", L"K\u00fcche.ini"},
      {L"  Padded  ", L"Padded.ini"},
      {L"..\\..\\x", L".._.._x.ini"},
      {L"../../x", L".._.._x.ini"},
      {L"..", nullptr},
      {L".", nullptr},
      {L"...\\", nullptr},
      {L"a\\b\\c", L"a_b_c.ini"},
      {L"C:\\Windows\\win", L"C__Windows_win.ini"},
      {L"\\\\server\\share\\x", L"__server_share_x.ini"},
      {L"\\x", L"_x.ini"},
      {L"x:stream", L"x_stream.ini"},
      {L"What? <Now> \"|*", nullptr},
      {L"tab\there", nullptr},
      {L"CON", nullptr},
      {L"nul", nullptr},
      {L"trailing dots...", nullptr},
      {longName.c_str(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("name " + ovmodtest::Narrow(std::wstring(c.name)).substr(0, 40));
    const std::wstring path = ovtest::Wide(GetZonePresetPath(OVString(c.name), OVString(folder.c_str())));
    // An empty path ends the test here. The substr calls below rely on the path being longer than
    // the folder.
    ASSERT_GT(path.size(), folder.size());
    ASSERT_EQ(path.compare(0, folder.size(), folder), 0) << "joined to the folder";
    const std::wstring file = path.substr(folder.size());
    if (c.expected != nullptr) {
      EXPECT_EQ(file, c.expected);
    }
    // A colon counts too: in "x:stream" it would name a stream of the file x, and in "C:" a drive.
    EXPECT_EQ(file.find_first_of(L"\\/:*?\"<>|"), std::wstring::npos) << "one plain file name";
    // Characters below the blank are control characters, such as the tab in one of the names.
    for (wchar_t unit : file) EXPECT_GE(unit, L' ');
    // 5 is one character and the four of ".ini", so a file called just ".ini" fails.
    EXPECT_GE(file.size(), 5u) << "a name before the extension";
    EXPECT_EQ(file.substr(file.size() - 4), L".ini");
    EXPECT_LE(file.size(), 255u);
    EXPECT_LE(path.size(), static_cast<size_t>(MAX_PATH - 1));
    // Windows resolves it to a file directly in the folder, not to a device.
    const std::wstring resolved = Resolved(path);
    // Windows can resolve a reserved name such as CON to a device path that begins with "\\.\",
    // which would not start with the folder.
    ASSERT_EQ(resolved.compare(0, folder.size(), folder), 0) << ovmodtest::Narrow(resolved);
    // No further separator after the folder means that the file lies directly in it and not in a
    // subfolder.
    EXPECT_EQ(resolved.find(L'\\', folder.size()), std::wstring::npos);
    EXPECT_NE(resolved.substr(0, 4), L"\\\\.\\");
  }
}

TEST(OVZonePresetPath, EmptyNamesLongFoldersAndTheNodePath) {
  const OVString folder(L"C:\\Presets");
  EXPECT_TRUE(GetZonePresetPath(OVString(), folder).IsEmpty());
  EXPECT_TRUE(GetZonePresetPath(OVString(L"   "), folder).IsEmpty());
  EXPECT_TRUE(GetZonePresetPath(OVString(L"Kitchen"), OVString()).IsEmpty());
  // The folder was given without its closing '\', which is added in the joining.
  EXPECT_EQ(ovtest::Wide(GetZonePresetPath(OVString(L"Kitchen"), folder)), L"C:\\Presets\\Kitchen.ini");

  // A deep folder leaves less room: the name is cut, the extension stays.
  std::wstring deep = L"C:\\" + std::wstring(200, L'd') + L"\\";
  // The folder has 204 characters and the name with its extension 104, together 308. That is 49
  // over the limit of 259, so 51 of the 100 letters remain.
  std::wstring path = ovtest::Wide(GetZonePresetPath(OVString(std::wstring(100, L'n').c_str()), OVString(deep.c_str())));
  EXPECT_EQ(path.size(), static_cast<size_t>(MAX_PATH - 1));
  EXPECT_EQ(path.substr(path.size() - 4), L".ini");
  EXPECT_EQ(path.compare(0, deep.size(), deep), 0);

  EXPECT_EQ(ovtest::Wide(GetZonePresetNodePath(3)), L"Zones\\3");
  // A negative zone number goes into the path as plain decimal, sign included.
  EXPECT_EQ(ovtest::Wide(GetZonePresetNodePath(-10000)), L"Zones\\-10000");
}

// A data folder of this process, named to the tools module in its product data; the
// dialog service's automation answers every box.
class OVZonePresetSave : public ::testing::Test {
 protected:
  // A static inside a function is made on first use and then lasts for the process, so the tests
  // of this fixture share one modules folder. While it is empty, SetUp knows that it still has to
  // be built.
  static std::wstring& Modules() {
    static std::wstring folder;
    return folder;
  }
  static std::wstring& Data() {
    static std::wstring folder;
    return folder;
  }
  void SetUp() override {
    if (Modules().empty()) {
      Data() = ovmodtest::MakeScratchFolder();
      Modules() = ovmodtest::MakeModulesFolder(ovmediatest::ProductKey(),
                                               {{"DataFolder", ovmodtest::Narrow(Data() + L"Data")}});
    }
    // The modules are unloaded before the folder and the settings change, so what the test loads
    // afterwards starts from this folder and an empty settings key.
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(Modules().c_str()));
    RegDeleteTreeW(HKEY_CURRENT_USER, ovmediatest::ProductKey().c_str());
    dialogs = GetDialogService(true);
    ASSERT_NE(dialogs, nullptr);
    // Switched on before the test can raise a box, since a real one would wait for a person to
    // answer.
    dialogs->SetAutomation(true);
    presets = Data() + L"Data\\Zone Settings\\";
    // A preset left by an earlier test would bring up the overwrite question and upset the box
    // counts.
    ovfilestest::RemoveTree(Data() + L"Data\\");  // each test starts without presets
  }
  void TearDown() override {
    GetModuleLoader().UnloadAll(false);
    RegDeleteTreeW(HKEY_CURRENT_USER, ovmediatest::ProductKey().c_str());
  }

  // One box as the dialog service recorded it. style holds the MB_ flags it was shown with.
  struct Box {
    std::wstring text;
    std::wstring caption;
    int style = 0;
  };
  int BoxCount() { return dialogs->GetAutomationRecordCount(); }
  // The answer needs a sink for the call but is dropped, since the tests check results through the
  // return value of the save.
  Box BoxAt(int index) {
    OVString text, caption, answer;
    OVStringSink textSink(&text), captionSink(&caption), answerSink(&answer);
    Box box;
    EXPECT_TRUE(dialogs->GetAutomationRecord(index, &textSink, &captionSink, &box.style, &answerSink));
    box.text = ovtest::Wide(text);
    box.caption = ovtest::Wide(caption);
    return box;
  }
  // The preset file's text (UTF-16 with a byte-order mark); empty when it is missing.
  static std::wstring ReadPreset(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::wstring();
    // The size in bytes is halved to get UTF-16 units. The byte-order mark stays as the first one,
    // so the tests search the text or compare two whole readings, and don't expect a section at
    // position 0.
    std::wstring text(::GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    return text;
  }
  static OVStringArray Types(std::initializer_list<const wchar_t*> names) {
    OVStringArray types;
    for (const wchar_t* name : names) types.Add(OVString(name));
    return types;
  }

  OVDialogService* dialogs = nullptr;
  std::wstring presets;
};

TEST_F(OVZonePresetSave, WritesTheChosenSectionsOfTheZone) {
  ASSERT_TRUE(OVSettings(L"Zones\\3", 1).SetInt(L"Volume", 40));
  ASSERT_TRUE(OVSettings(L"Zones\\3\\Mixer", 1).SetInt(L"Balance", 5));
  ASSERT_TRUE(OVSettings(L"Zones\\3\\Visuals", 1).SetInt(L"Mode", 2));
  OVStringArray offered = GetZoneSettingTypes(3);
  // The zone's own value Volume is no sub-node, so just Mixer and Visuals are offered.
  ASSERT_EQ(offered.GetCount(), 2);
  EXPECT_TRUE(offered.Find(OVString(L"Mixer")) >= 0);
  EXPECT_TRUE(offered.Find(OVString(L"Visuals")) >= 0);
  EXPECT_EQ(GetZoneSettingTypes(4).GetCount(), 0);

  // The folder is made on the first save; "" stands for the zone's node itself.
  EXPECT_EQ(SaveZonePreset(3, OVString(L"Kitchen"), Types({L"", L"Mixer"})), OVZonePresetResult::kSaved);
  EXPECT_EQ(BoxCount(), 0);
  const std::wstring text = ReadPreset(presets + L"Kitchen.ini");
  // The closing bracket matters: without it the search would also find "[Zones\3\Mixer]" and prove
  // nothing about the node's own section.
  EXPECT_NE(text.find(L"[Zones\\3]"), std::wstring::npos) << ovmodtest::Narrow(text);
  EXPECT_NE(text.find(L"[Zones\\3\\Mixer]"), std::wstring::npos);
  EXPECT_NE(text.find(L"Balance"), std::wstring::npos);
  EXPECT_EQ(text.find(L"Visuals"), std::wstring::npos) << "a section not chosen";
}

TEST_F(OVZonePresetSave, NoNameOrNoTypeSavesNothing) {
  EXPECT_EQ(SaveZonePreset(3, OVString(), Types({L"Mixer"})), OVZonePresetResult::kNoName);
  // Two blanks pass the first test of the save and are refused by the empty path that comes of
  // them. No box appears, because a section was chosen.
  EXPECT_EQ(SaveZonePreset(3, OVString(L"  "), Types({L"Mixer"})), OVZonePresetResult::kNoName);
  EXPECT_EQ(BoxCount(), 0);

  EXPECT_EQ(SaveZonePreset(3, OVString(L"Kitchen"), OVStringArray()), OVZonePresetResult::kNoType);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_EQ(BoxAt(0).text, L"Please select at least one type.");
  EXPECT_EQ(BoxAt(0).caption, L"Information");
  // The name was usable here, so the missing file shows that the save stopped before writing.
  EXPECT_EQ(GetFileAttributesW((presets + L"Kitchen.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OVZonePresetSave, AnExistingPresetIsReplacedOnlyAfterYes) {
  ASSERT_TRUE(OVSettings(L"Zones\\5\\Mixer", 1).SetInt(L"Balance", 1));
  ASSERT_EQ(SaveZonePreset(5, OVString(L"Night"), Types({L"Mixer"})), OVZonePresetResult::kSaved);
  const std::wstring path = presets + L"Night.ini";
  const std::wstring first = ReadPreset(path);
  ASSERT_FALSE(first.empty());
  // Added after the first save, so a second write would change the file. That makes the comparison
  // after "No" meaningful and gives the one after "Yes" a section to look for.
  ASSERT_TRUE(OVSettings(L"Zones\\5\\Extra", 1).SetInt(L"Added", 1));

  dialogs->QueueAutomationAnswer(L"No", nullptr);
  EXPECT_EQ(SaveZonePreset(5, OVString(L"Night"), Types({L"Mixer", L"Extra"})), OVZonePresetResult::kKept);
  ASSERT_EQ(BoxCount(), 1);
  Box question = BoxAt(0);
  EXPECT_EQ(question.caption, L"Confirm Overwrite");
  EXPECT_EQ(question.text, L"There is already a preset by the name 'Night'.\r\n\r\nWould you like to overwrite it?");
  // The low four bits of the style hold the kind of buttons; icon and default-button flags lie
  // above them and are masked off.
  EXPECT_EQ(question.style & 0xF, MB_YESNO);
  EXPECT_EQ(ReadPreset(path), first) << "nothing written";

  dialogs->QueueAutomationAnswer(L"Yes", nullptr);
  EXPECT_EQ(SaveZonePreset(5, OVString(L"Night"), Types({L"Mixer", L"Extra"})), OVZonePresetResult::kSaved);
  // The count runs on from the refused attempt: one question for "No", one for "Yes", and no box
  // for the success itself.
  EXPECT_EQ(BoxCount(), 2);
  EXPECT_NE(ReadPreset(path).find(L"[Zones\\5\\Extra]"), std::wstring::npos);
}

TEST_F(OVZonePresetSave, AHostileNameIsSavedInsideThePresetsFolder) {
  ASSERT_TRUE(OVSettings(L"Zones\\2\\Mixer", 1).SetInt(L"Balance", 1));
  EXPECT_EQ(SaveZonePreset(2, OVString(L"..\\..\\x"), Types({L"Mixer"})), OVZonePresetResult::kSaved);
  EXPECT_FALSE(ReadPreset(presets + L".._.._x.ini").empty());
  // The presets folder lies two levels below Data(), so an uncleaned "..\..\x" would land here.
  // The next check covers a climb of one level.
  EXPECT_EQ(GetFileAttributesW((Data() + L"x.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((Data() + L"Data\\x.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OVZonePresetSave, AFailedWriteIsReportedAndNotTakenForSuccess) {
  ASSERT_TRUE(OVSettings(L"Zones\\6\\Mixer", 1).SetInt(L"Balance", 1));
  // A folder where the preset file would go: it can be neither deleted nor written.
  CreateDirectoryW((Data() + L"Data").c_str(), nullptr);
  // CreateDirectoryW makes one level at a time, so the data folder has to be there before this
  // one.
  CreateDirectoryW(presets.c_str(), nullptr);
  ASSERT_TRUE(CreateDirectoryW((presets + L"Blocked.ini").c_str(), nullptr));
  EXPECT_EQ(SaveZonePreset(6, OVString(L"Blocked"), Types({L"Mixer"})), OVZonePresetResult::kFailed);
  // One box means that no overwrite question came first: a folder of that name isn't taken for an
  // existing preset, and the failure is found by the export.
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_EQ(BoxAt(0).text, L"The preset 'Blocked' could not be saved.");
  RemoveDirectoryW((presets + L"Blocked.ini").c_str());
}

}  // namespace
