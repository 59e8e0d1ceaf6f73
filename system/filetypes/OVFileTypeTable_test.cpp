// The file-type table read from a sample description file, the registered input
// plug-ins and the product settings of this process's own product data; description
// files generated with what Python's XML reader reads from them
// (testdata/gen_filetypes.py); the refused description files, each in a fresh process
// (the table ends the program); and the description-entry functions.

#include "system/filetypes/OVFileTypeTable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/dialogs/OVMessageBox.h"
#include "system/filetypes/OVPluginRegistry.h"
#include "system/filetypes/OVFileTypeTestSupport.h"
#include "system/modules/OVModuleLoader.h"
#include "system/settings/OVSettings.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

using ovtest::Wide;

namespace {

// Turning the table's array into a vector of standard strings lets gtest compare whole lists with
// == and print both sides when they differ.
std::vector<std::wstring> Items(const OVStringArray& array) {
  std::vector<std::wstring> items;
  for (int i = 0; i < array.GetCount(); ++i) items.push_back(Wide(array[i]));
  return items;
}

// The array starts with a leftover item, so each comparison made through List also checks that
// GetList empties its target, even for an index outside the table, where nothing is copied in
// afterwards.
std::vector<std::wstring> List(int list) {
  OVStringArray items;
  items.Add(L"left over");
  OVFileTypeTable::GetList(list, items);
  return Items(items);
}

OVStringArray Array(const std::vector<std::wstring>& items) {
  OVStringArray array;
  for (const std::wstring& item : items) array.Add(OVString(item.c_str()));
  return array;
}

void WriteUtf8(const std::wstring& path, const std::string& text) { ovmodtest::WriteTextFile(path, text); }

// Each test works with this process's product data (its settings key and the two
// default-type settings) and the sample description file, with input plug-ins
// registered as the test says; afterwards the table is given the product's file again.
class OVFileTypeTableLists : public ovmodtest::ModuleTest {
 protected:
  // The product settings of the default types: none, the offered ones, or both.
  enum ProductTypes { kNoProductTypes, kOfferedProductTypes, kBothProductTypes };

  // Each settings combination gets its own modules folder, built on first request and kept for the
  // rest of the process; an empty string marks one not built yet. The "mpp" in the offered types
  // is there to be dropped: list 7 gains "Extra Type (ext)" from this setting and nothing else.
  static std::wstring ModulesFolder(ProductTypes productTypes) {
    // The enumerators 0 to 2 index this array directly, so another ProductTypes value needs
    // another slot.
    static std::wstring folders[3];
    std::wstring& folder = folders[productTypes];
    if (folder.empty()) {
      std::vector<std::pair<std::string, std::string>> values;
      if (productTypes != kNoProductTypes) values.push_back({"DefaultFileTypes", "Extra Type (ext);mpp"});
      if (productTypes == kBothProductTypes) values.push_back({"DefaultAssocFileTypes", "Assoc Only (aso)"});
      folder = ovfiletypetest::ProductModulesFolder(L"filetypes", values);
    }
    return folder;
  }

  // Both product settings are in force unless a test calls UseModules again. No query runs here,
  // so the test can still register plug-ins before its first query creates the table.
  void SetUp() override {
    ModuleTest::SetUp();
    UseModules(kBothProductTypes);
  }
  // The description file and the loaded modules are put back before the base class tears down, and
  // the settings key is deleted so that no plug-in registered by one test is seen by the next.
  void TearDown() override {
    ovfiletypetest::UseDescriptionFile(ovfiletypetest::ProductDescriptionFile());
    GetModuleLoader().UnloadAll(false);
    RegDeleteTreeW(HKEY_CURRENT_USER, ovfiletypetest::ProcessProductKey(L"filetypes").c_str());
    ModuleTest::TearDown();
  }

  // Loaded modules are dropped first, since the folder they came from is about to change. Deleting
  // the settings key gives the test a clean start, so RegisterInputPlugin has to be called after
  // this method, not before it. The table itself is read only at the next query.
  void UseModules(ProductTypes productTypes) {
    GetModuleLoader().UnloadAll(false);
    SetInstallationModuleFolder(OVString(ModulesFolder(productTypes).c_str()));
    RegDeleteTreeW(HKEY_CURRENT_USER, ovfiletypetest::ProcessProductKey(L"filetypes").c_str());
    ovfiletypetest::UseDescriptionFile(ovtest::SourcePath(L"filetypes\\testdata\\FileAssociationsSample.xml"));
  }

  // version -1: no "IVersion".
  static void RegisterInputPlugin(const wchar_t* name, int version) {
    // The registration must be in place before the first query, because the table reads the
    // plug-ins once, when it is created. A failing ASSERT leaves only this helper; the calling
    // test carries on.
    OVSettings node((std::wstring(L"Plugins\\Input\\") + name).c_str(), 1);
    ASSERT_TRUE(node.SetString(L"Path", OVString(L"C:\\Plugins\\in.dll")));
    if (version >= 0) {
      ASSERT_TRUE(node.SetInt(L"IVersion", version));
    }
  }
};

// Six plug-ins are registered and one, "ABC", leaves a trace. "Wav" is rejected because its
// lower-case name is already in list 9, the others because of their name or interface version. The
// first List call creates the table, so all registrations stand before it.
TEST_F(OVFileTypeTableLists, Lists_ReadFromTheFilePluginsAndSettingsWithoutEmptyDatOrMpp) {
  RegisterInputPlugin(L"ABC", 4);
  RegisterInputPlugin(L"Wav", 4);        // listed in QZTypes already
  RegisterInputPlugin(L"MPP", 4);        // never a type of its own
  RegisterInputPlugin(L"audiotest", 4);  // never a type of its own
  RegisterInputPlugin(L"DEF", 3);        // another interface version
  RegisterInputPlugin(L"GHI", -1);       // no version

  // "Data File (dat)" stays although "dat" is never a list item: the exclusion looks at a whole
  // item, not at the extensions inside a description. The plug-in's entry follows those of the
  // file and keeps the registered spelling as description, with the lower-case name as extension.
  const std::vector<std::wstring> audio = {L"Monkey's Audio (ape)", L"Multi Types (a,b,c)", L"wav",
                                           L"MP3 Audio (MP3)",      L"Data File (dat)",     L"Rock & Roll Audio (rnr)",
                                           L"Broken (x",            L"ABC (abc)"};
  EXPECT_EQ(List(kFileTypesAudio), audio);
  EXPECT_EQ(List(kFileTypesImage), std::vector<std::wstring>{L"Bitmap (bmp)"});
  EXPECT_EQ(List(kFileTypesVideo), std::vector<std::wstring>{L"MPEG Video (mpg,mpeg)"});
  EXPECT_EQ(List(kFileTypesData), std::vector<std::wstring>{L"Podcast Feed (rss,xml)"});
  EXPECT_EQ(List(kFileTypesPlaylist), std::vector<std::wstring>{L"M3U Playlist (m3u)"});
  EXPECT_EQ(List(kFileTypesUnknown), std::vector<std::wstring>{L"Unlisted Thing (zzz)"});
  // List 0 carries the plug-in's entry at the end of its audio part, ahead of the image entry, and
  // not at the end of the whole list.
  std::vector<std::wstring> all = audio;
  for (const wchar_t* entry : {L"Bitmap (bmp)", L"MPEG Video (mpg,mpeg)", L"Podcast Feed (rss,xml)",
                               L"M3U Playlist (m3u)", L"Unlisted Thing (zzz)"}) {
    all.push_back(entry);
  }
  EXPECT_EQ(List(kFileTypesAll), all);

  // The first two items come from the description file and the third from the product setting,
  // whose "mpp" is gone.
  EXPECT_EQ(List(kFileTypesDefault), (std::vector<std::wstring>{L"MP3 Audio (MP3)", L"ape", L"Extra Type (ext)"}));
  EXPECT_EQ(List(kFileTypesDefaultAssociated),
            (std::vector<std::wstring>{L"MP3 Audio (MP3)", L"ape", L"Extra Type (ext)", L"Assoc Only (aso)"}))
      << "list 7 and the setting; the file's own DefaultAssocFileTypes is not used";
  // "abc" is the plug-in's lower-case name, added after the file's own five; "wav" appears once
  // although a plug-in of that name is registered.
  EXPECT_EQ(List(kFileTypesQZ), (std::vector<std::wstring>{L"mp3", L"ape", L"wav", L"a", L"abd", L"abc"}));
  EXPECT_EQ(List(kFileTypesIMG), std::vector<std::wstring>{L"bmp"});
  EXPECT_EQ(List(kFileTypesDX), std::vector<std::wstring>{L"mpeg"});
  EXPECT_EQ(List(kFileTypesRP), std::vector<std::wstring>{}) << "an empty element";
  EXPECT_EQ(List(kFileTypesQT), std::vector<std::wstring>{}) << "a missing element";
  EXPECT_EQ(List(kFileTypesOT), (std::vector<std::wstring>{L"rss", L"m3u"}));
  EXPECT_EQ(List(kFileTypeListCount), std::vector<std::wstring>{}) << "an index outside the table";
  EXPECT_EQ(List(-1), std::vector<std::wstring>{});

  // One array serves both calls, so the second also shows that the earlier content is replaced:
  // appending would give seven items (three and four) instead of four.
  OVStringArray defaults;
  OVFileTypeTable::GetDefaultTypes(defaults, false);
  EXPECT_EQ(Items(defaults), List(kFileTypesDefault));
  OVFileTypeTable::GetDefaultTypes(defaults, true);
  EXPECT_EQ(Items(defaults), List(kFileTypesDefaultAssociated));
}

// The earlier product's machine-wide registrations (below HKEY_LOCAL_MACHINE, which
// every run shares: the names carry this process's id, and the keys go again at the end).
class EarlierInputPlugins {
 public:
  // Running in the destructor, the cleanup also happens when a failed ASSERT leaves the test
  // early. Deleting a key that was never created just returns an error, which is ignored.
  ~EarlierInputPlugins() {
    for (const std::wstring& name : names_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, Key(name).c_str());
  }
  void Register(const std::wstring& name, int version) {
    // The name is noted before the key is created, so the destructor also removes a key whose
    // value could not be written.
    names_.push_back(name);
    OVRegKeyHandle key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Key(name).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              key.Receive(), nullptr),
              ERROR_SUCCESS);
    const DWORD value = static_cast<DWORD>(version);
    ASSERT_EQ(RegSetValueExW(key.Get(), L"IVersion", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                             sizeof(value)),
              ERROR_SUCCESS);
  }

 private:
  // Creation and deletion both build the path here, so the destructor removes exactly the keys
  // that Register made.
  static std::wstring Key(const std::wstring& name) {
    return std::wstring(kOVEarlierPluginsKey) + L"\\Input\\" + name;
  }
  std::vector<std::wstring> names_;
};

// The three names separate two questions: which plug-ins are considered, and which version counts.
// Only the product's own list supplies names, so the first is absent despite version 4. For a
// listed name, version 4 in the earlier registration is enough, so the second is accepted although
// its own version is 3. The third has 3 in both places and fails.
TEST_F(OVFileTypeTableLists, InputPlugins_TheProductsOwnListNamesThemAnEarlierRegistrationMayAcceptOne) {
  const std::wstring id = std::to_wstring(GetCurrentProcessId());
  const std::wstring onlyEarlier = L"Earlier" + id;  // registered by the earlier product alone
  const std::wstring upgraded = L"Upgraded" + id;    // own registration of version 3, earlier one of 4
  const std::wstring refused = L"Refused" + id;      // version 3 in both places
  EarlierInputPlugins earlier;
  earlier.Register(onlyEarlier, 4);
  earlier.Register(upgraded, 4);
  earlier.Register(refused, 3);
  RegisterInputPlugin(upgraded.c_str(), 3);
  RegisterInputPlugin(refused.c_str(), 3);

  // The table uses the lower-case name as the extension, so for process id 1234 the expected entry
  // is "Upgraded1234 (upgraded1234)".
  std::wstring lowerUpgraded = upgraded;
  for (wchar_t& c : lowerUpgraded) c = towlower(c);
  const std::vector<std::wstring> audio = List(kFileTypesAudio);
  // Calling back() on an empty vector is undefined, so the test stops here if the audio list could
  // not be read.
  ASSERT_FALSE(audio.empty());
  EXPECT_EQ(audio.back(), upgraded + L" (" + lowerUpgraded + L")");
  const std::vector<std::wstring> qzTypes = List(kFileTypesQZ);
  EXPECT_EQ(qzTypes, (std::vector<std::wstring>{L"mp3", L"ape", L"wav", L"a", L"abd", lowerUpgraded}))
      << "neither the plug-in only the earlier product registered nor the refused one";
}

// SetUp has already chosen the folder with both settings; the second UseModules replaces it before
// any query has read the table. The equality alone would also hold for two empty lists, so the
// next check pins the content as well.
TEST_F(OVFileTypeTableLists, DefaultAssociatedTypes_WithoutTheSettingEqualTheOfferedTypes) {
  UseModules(kOfferedProductTypes);
  EXPECT_EQ(List(kFileTypesDefaultAssociated), List(kFileTypesDefault));
  EXPECT_EQ(List(kFileTypesDefault), (std::vector<std::wstring>{L"MP3 Audio (MP3)", L"ape", L"Extra Type (ext)"}));
}

// One listed extension makes the whole entry known. "Multi Types (a,b,c)" passes through "a"
// alone, and "MPEG Video (mpg,mpeg)" through "mpeg" in list 11. The entries for dat, rnr and zzz
// and the broken one have no extension in lists 9 to 14 and drop out.
TEST_F(OVFileTypeTableLists, KnownTypesAndExtensions_NeedAnExtensionInTheExtensionLists) {
  RegisterInputPlugin(L"ABC", 4);
  OVStringArray known;
  known.Add(L"left over");
  OVFileTypeTable::FilterKnownTypes(known);
  EXPECT_EQ(Items(known), (std::vector<std::wstring>{L"Monkey's Audio (ape)", L"Multi Types (a,b,c)", L"wav",
                                                     L"MP3 Audio (MP3)", L"ABC (abc)", L"Bitmap (bmp)",
                                                     L"MPEG Video (mpg,mpeg)", L"Podcast Feed (rss,xml)",
                                                     L"M3U Playlist (m3u)"}));
  // Extensions are collected from the known entries in the order of list 0, so "b", "c" and "mpg"
  // appear although no extension list names them, and "MP3" keeps the spelling of its description.
  OVStringArray extensions;
  OVFileTypeTable::GetKnownExtensions(extensions);
  EXPECT_EQ(Items(extensions), (std::vector<std::wstring>{L"ape", L"a", L"b", L"c", L"wav", L"MP3", L"abc", L"bmp",
                                                          L"mpg", L"mpeg", L"rss", L"xml", L"m3u"}));
  // Without the filter the result also holds "dat", "rnr", "zzz" and the unterminated "Broken (x",
  // which counts as its own extension. Reusing the array shows that the known extensions are
  // replaced, not added to.
  OVFileTypeTable::GetAllExtensions(extensions);
  EXPECT_EQ(Items(extensions),
            (std::vector<std::wstring>{L"ape", L"a", L"b", L"c", L"wav", L"MP3", L"dat", L"rnr", L"Broken (x", L"abc",
                                       L"bmp", L"mpg", L"mpeg", L"rss", L"xml", L"m3u", L"zzz"}));
}

TEST_F(OVFileTypeTableLists, ProductFile_DefaultTypesAreKnownExtensions) {
  // The installer stores the default types as the chosen extensions and checks a type
  // row when one of its extensions is listed: so each must be a bare extension the
  // product can play.
  UseModules(kNoProductTypes);
  // UseModules has just selected the sample file, so the product's file must be chosen after it.
  // With neither product setting present, the defaults checked below come from this file alone.
  ovfiletypetest::UseDescriptionFile(ovfiletypetest::ProductDescriptionFile());
  OVStringArray known;
  OVFileTypeTable::GetKnownExtensions(known);
  for (int list : {kFileTypesDefault, kFileTypesDefaultAssociated}) {
    const std::vector<std::wstring> defaults = List(list);
    EXPECT_FALSE(defaults.empty());
    for (const std::wstring& type : defaults) {
      // The item is looked up as it stands, without ParseFileTypeList. A description such as "MP3
      // Audio (MP3)" would therefore fail here even though its extension is known.
      EXPECT_GE(known.Find(type.c_str(), false, true), 0) << ovmodtest::Narrow(type);
    }
  }
  EXPECT_EQ(List(kFileTypesDefault), List(kFileTypesDefaultAssociated));
}

// No plug-in is registered, so list 9 is mp3, ape, wav, a, abd. "MP" equals none of them but is
// contained in item 0, and "bd" is contained only in item 4. An empty text finds nothing as a
// whole match because no list item is empty.
TEST_F(OVFileTypeTableLists, ListQueries_IgnoreCaseAndAnswerEmptyOutsideTheTable) {
  struct Case {
    int list;
    const wchar_t* text;
    bool whole;
    int index;
  } cases[] = {
      {kFileTypesQZ, L"WAV", true, 2},  {kFileTypesQZ, L"MP", true, -1},   {kFileTypesQZ, L"MP", false, 0},
      {kFileTypesQZ, L"", true, -1},    {kFileTypesQZ, L"bd", false, 4},  {kFileTypeListCount, L"mp3", true, -1},
      {-3, L"mp3", false, -1},          {kFileTypesAudio, L"(ape)", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.list) + " " + ovmodtest::Narrow(c.text));
    EXPECT_EQ(OVFileTypeTable::FindInList(c.list, c.text, c.whole), c.index);
  }
  // The order of the texts decides, not the order of the list: "zzz" is absent, "Ape" is found at
  // index 1, and "wav" at index 2 is no longer tried.
  EXPECT_EQ(OVFileTypeTable::FindFirstListed(kFileTypesQZ, Array({L"zzz", L"Ape", L"wav"}), true), 1);
  EXPECT_EQ(OVFileTypeTable::FindFirstListed(kFileTypesQZ, Array({L"zzz", L"q"}), true), -1);
  EXPECT_EQ(OVFileTypeTable::FindFirstListed(kFileTypesQZ, OVStringArray(), true), -1);

  // The same variable goes through every call, so after "ape" has been read the failing queries
  // must really clear it. The last check looks at the variable itself, not at the returned
  // reference.
  OVString item(L"left over");
  EXPECT_EQ(Wide(OVFileTypeTable::GetListItem(item, kFileTypesQZ, 1)), L"ape");
  EXPECT_EQ(Wide(OVFileTypeTable::GetListItem(item, kFileTypesQZ, -1)), L"");
  EXPECT_EQ(Wide(OVFileTypeTable::GetListItem(item, kFileTypesQZ, 99)), L"");
  EXPECT_EQ(Wide(OVFileTypeTable::GetListItem(item, kFileTypeListCount, 0)), L"");
  EXPECT_EQ(Wide(item), L"");
}

TEST_F(OVFileTypeTableLists, MimeEntries_ByNameByTypeWithWildcardsAndCategories) {
  // The reference points into the shared table and is valid only while that table exists, so
  // nothing in this test may destroy or replace it.
  const OVFileTypeTable::MimeList& entries = OVFileTypeTable::Instance(true)->GetMimeList();
  // GetAt returns null outside the list, so the count is asserted before entry 3 is dereferenced.
  ASSERT_EQ(entries.GetCount(), 6);
  EXPECT_EQ(Wide(entries.GetAt(3)->name), L"rss");
  EXPECT_EQ(Wide(entries.GetAt(3)->types), L"application/rss+xml;text/xml");
  EXPECT_EQ(Wide(entries.GetAt(3)->category), L"Data") << "the enclosing element, whatever the entry is called";

  // Addresses are compared: both lookups hand out the table's own entry, so finding it by type and
  // by name must lead to the same object.
  EXPECT_EQ(OVFileTypeTable::FindMimeEntry(L"AUDIO/X-MPEG"), OVFileTypeTable::FindMimeEntryByName(L"mp3"));
  EXPECT_EQ(Wide(OVFileTypeTable::FindMimeEntry(L"text/xml")->name), L"rss") << "the first entry listing it";
  EXPECT_EQ(OVFileTypeTable::FindMimeEntry(L"audio/x"), nullptr) << "whole items only";
  // With its leading point removed, "." leaves an empty name, which matches no entry.
  EXPECT_EQ(OVFileTypeTable::FindMimeEntryByName(L"."), nullptr);
  EXPECT_EQ(OVFileTypeTable::FindMimeEntryByName(L"zzz"), nullptr);

  struct Case {
    const wchar_t* extension;
    bool wildcard;
    std::vector<std::wstring> types;
  } cases[] = {
      {L".MP3", false, {L"audio/mpeg", L"audio/x-mpeg"}},
      {L".MP3", true, {L"audio/*", L"audio/*"}},
      {L"rss", true, {L"application/*", L"text/*"}},
      {L"bare", true, {L"nodivider/*"}},
      {L"zzz", false, {}},
      {L"", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.extension) + (c.wildcard ? " wildcard" : ""));
    OVStringArray types;
    types.Add(L"left over");
    EXPECT_EQ(OVFileTypeTable::GetMimeTypes(c.extension, types, c.wildcard), !c.types.empty());
    EXPECT_EQ(Items(types), c.types);
  }
  EXPECT_EQ(Wide(OVFileTypeTable::GetFirstMimeType(L"ape", L"x/y", false)), L"audio/x-ape");
  EXPECT_EQ(Wide(OVFileTypeTable::GetFirstMimeType(L"ape", L"x/y", true)), L"audio/*");
  EXPECT_EQ(Wide(OVFileTypeTable::GetFirstMimeType(L"zzz", L"x/y", true)), L"x/y");

  EXPECT_EQ(Wide(OVFileTypeTable::GetCategoryOfExtension(L".M3U")), L"Playlist");
  EXPECT_EQ(Wide(OVFileTypeTable::GetCategoryOfExtension(L"zzz")), L"Unknown");
  EXPECT_TRUE(ListHasCategory(Array({L"zzz", L"m3u"}), L"Playlist"));
  EXPECT_FALSE(ListHasCategory(Array({L"zzz", L"m3u"}), L"playlist")) << "the category compares with case";
  // An extension without an entry falls into "Unknown", so that category can be matched by it. An
  // empty list has no extension to ask about and matches no category, not even this one.
  EXPECT_TRUE(ListHasCategory(Array({L"zzz"}), L"Unknown"));
  EXPECT_FALSE(ListHasCategory(OVStringArray(), L"Unknown"));
}

// The first check holds only while no query has run since SetUp, so nothing that reads the table
// may be placed before it.
TEST_F(OVFileTypeTableLists, Instance_IsCreatedOnceAndFreedByDestroy) {
  EXPECT_EQ(OVFileTypeTable::Instance(false), nullptr) << "no query ran yet";
  OVFileTypeTable* table = OVFileTypeTable::Instance(true);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(OVFileTypeTable::Instance(false), table);
  EXPECT_EQ(OVFileTypeTable::Instance(true), table);
  // From here on the pointer held in table is dangling; the remaining checks ask Instance again
  // and do not touch it.
  OVFileTypeTable::Destroy();
  EXPECT_EQ(OVFileTypeTable::Instance(false), nullptr);
  OVFileTypeTable::Destroy();  // twice is harmless
}

// Each round writes its own file and selects it before the first query, so every version is read
// by a new table. A version wrongly refused would not fail an expectation: the table would show
// its fatal message and end the test program.
TEST_F(OVFileTypeTableLists, Version_OneOrMoreIsAccepted) {
  for (const char* version : {"1", "1.0", "2.5"}) {
    SCOPED_TRACE(version);
    const std::wstring path = ovmodtest::MakeScratchFolder() + L"FileAssociations.xml";
    WriteUtf8(path, std::string("<QZFA version=\"") + version + "\"><QZTypes>mp3;ogg</QZTypes></QZFA>");
    ovfiletypetest::UseDescriptionFile(path);
    EXPECT_EQ(List(kFileTypesQZ), (std::vector<std::wstring>{L"mp3", L"ogg"}));
    EXPECT_EQ(List(kFileTypesAudio), std::vector<std::wstring>{}) << "missing elements give empty lists";
    EXPECT_EQ(OVFileTypeTable::FindMimeEntry(L"audio/mpeg"), nullptr) << "no MIME entries";
  }
}

// ---- Description files read by Python's xml.etree (testdata/gen_filetypes.py) ----

// The lines of a generated text file.
std::vector<std::string> FixtureLines(const std::wstring& name) {
  // Only a line feed ends a line, so a carriage return would stay in the text and spoil the
  // comparison. "a\nb" and "a\nb\n" both give two lines, while blank lines in between are kept.
  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(name));
  std::vector<std::string> lines;
  std::string line;
  for (uint8_t byte : bytes) {
    if (byte == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(byte);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A text the generator wrote as UTF-16 units in hexadecimal ("-" is the empty text).
std::wstring FromHexUnits(const std::string& hex) {
  std::wstring text;
  if (hex == "-") return text;
  // Four digits make one UTF-16 unit, so "006d0070" gives "mp", and a character outside the basic
  // plane simply arrives as two units. Fewer than four digits at the end are ignored.
  for (size_t at = 0; at + 4 <= hex.size(); at += 4) {
    text += static_cast<wchar_t>(std::stoul(hex.substr(at, 4), nullptr, 16));
  }
  return text;
}

// What the table holds, written as the generator writes its expectations.
std::vector<std::string> TableAsLines() {
  // This is the reverse of FromHexUnits: "mp3" becomes "006d00700033". The cast to 16 bits
  // guarantees exactly four digits per unit, which fit the buffer with their terminator.
  auto hex = [](const OVString& text) {
    std::string out;
    char unit[8];
    for (int i = 0; i < text.GetLength(); ++i) {
      snprintf(unit, sizeof(unit), "%04x", static_cast<unsigned>(static_cast<uint16_t>(text[i])));
      out += unit;
    }
    // An empty text would leave two blanks in a row and make the fields of a line hard to tell
    // apart; the dash keeps its place.
    return out.empty() ? std::string("-") : out;
  };
  // The expectations are compared line by line, so the order of the groups (lists, MIME entries,
  // known extensions, all extensions) is part of the format and must change together with the
  // generator.
  std::vector<std::string> lines;
  OVStringArray items;
  for (int list = 0; list < kFileTypeListCount; ++list) {
    OVFileTypeTable::GetList(list, items);
    for (int i = 0; i < items.GetCount(); ++i) lines.push_back("L " + std::to_string(list) + " " + hex(items[i]));
  }
  const OVFileTypeTable::MimeList& mime = OVFileTypeTable::Instance(true)->GetMimeList();
  for (int i = 0; i < mime.GetCount(); ++i) {
    const OVFileTypeTable::MimeEntry* entry = mime.GetAt(i);
    lines.push_back("M " + hex(entry->name) + " " + hex(entry->types) + " " + hex(entry->category));
  }
  OVFileTypeTable::GetKnownExtensions(items);
  for (int i = 0; i < items.GetCount(); ++i) lines.push_back("K " + hex(items[i]));
  OVFileTypeTable::GetAllExtensions(items);
  for (int i = 0; i < items.GetCount(); ++i) lines.push_back("X " + hex(items[i]));
  return lines;
}

// A line as a person reads it: the hexadecimal texts decoded.
std::string Readable(const std::string& line) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string field = line.substr(at, end - at);
    // List numbers such as "9" or "14" are shorter than four digits and so are not mistaken for
    // encoded text. The leading letter of a line is kept through the test for position 0 below.
    const bool isHex = field == "-" || (field.size() >= 4 && field.size() % 4 == 0 &&
                                        field.find_first_not_of("0123456789abcdef") == std::string::npos);
    out += (at == 0 || !isHex) ? field : ::testing::PrintToString(OVString(FromHexUnits(field).c_str()));
    if (end < line.size()) out += ' ';
    // After the last field this lies one past the end of the line, which ends the loop.
    at = end + 1;
  }
  return out;
}

TEST_F(OVFileTypeTableLists, GeneratedDescriptions_ReadAsPythonsXmlReaderReadsThem) {
  // Without product settings and plug-ins the table holds only what the description file supplies,
  // which is all the generator knows about.
  UseModules(kNoProductTypes);
  const std::vector<std::string> names = FixtureLines(L"filetypes_index.txt");
  // An empty or truncated index would let the loop pass without checking much, so a minimum number
  // of cases is required.
  ASSERT_GE(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Characters are widened one by one, which is right only for ASCII names in the index.
    const std::wstring wideName(name.begin(), name.end());
    ovfiletypetest::UseDescriptionFile(ovtest::FixturePath(wideName + L".xml"));
    const std::vector<std::string> expected = FixtureLines(wideName + L".expected.txt");
    const std::vector<std::string> actual = TableAsLines();
    ASSERT_FALSE(expected.empty());
    // Running to the end of the longer side makes a missing or surplus line count as a difference,
    // with "(nothing)" standing for the absent one. Only the first difference per file is
    // reported, since one extra line would shift all that follow; the next file is still checked.
    for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
      const std::string want = i < expected.size() ? expected[i] : "(nothing)";
      const std::string got = i < actual.size() ? actual[i] : "(nothing)";
      if (want != got) {
        ADD_FAILURE() << "line " << i << "\n  Python: " << Readable(want) << "\n  table:  " << Readable(got);
        break;
      }
    }
  }
}

// The texts go through CheckFileTypeDescription because a refused file read by the shared table
// would end the test program.
TEST(OVFileTypeTableReader, GeneratedVersions_AcceptedFromOneOn) {
  const std::vector<std::string> cases = FixtureLines(L"filetypes_versions.txt");
  ASSERT_GE(cases.size(), 10u);
  for (const std::string& line : cases) {
    SCOPED_TRACE(line);
    // Each line holds the expected verdict in its first character ('1' for accepted), one
    // separator, and then the file name.
    const std::string file = line.substr(2);
    const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(std::wstring(file.begin(), file.end())));
    const std::wstring text(bytes.begin(), bytes.end());  // ASCII
    // Zero is a valid answer for an accepted text with no items; only -1 means refused.
    EXPECT_EQ(ovsystem::CheckFileTypeDescription(OVString(text.c_str()), nullptr) >= 0, line[0] == '1');
  }
}

// ---- Refused description files end the program ----

constexpr wchar_t kChildFileVariable[] = L"OV_FILETYPES_CHILD_FILE";
// Parent and child are separate processes, so the paths travel in environment variables: the
// parent sets both for the run, and the child reads this one when the box is shown.
constexpr wchar_t kChildMessageVariable[] = L"OV_FILETYPES_CHILD_MESSAGE";

std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  // On success the call returns the length without the terminator, for a missing variable 0, and
  // for a buffer that is too small the size it needs. The last two both give an empty text here,
  // so values of up to 1023 characters can be read.
  const DWORD length = GetEnvironmentVariableW(name, value, 1024);
  return std::wstring(value, length < 1024 ? length : 0);
}

// The box the child shows goes to this file: caption, a line feed, the text.
int WINAPI RecordBoxToFile(HWND, LPCWSTR text, LPCWSTR caption, UINT) {
  // The record is stored as raw UTF-16 units without a byte order mark or terminator, the form in
  // which the parent reads it back. Nothing is displayed and IDOK is returned at once, so the
  // child does not wait for a user.
  const std::wstring record = std::wstring(caption) + L"\n" + text;
  OVFileHandle file(CreateFileW(Variable(kChildMessageVariable).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  WriteFile(file.Get(), record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)), &written, nullptr);
  return IDOK;
}

// Having no dialog service makes the fatal message take the system message box, where
// RecordBoxToFile catches it.
OVDialogService* NoDialogService(bool) { return nullptr; }

// Run only as the child of the test below: reaching the end means the table accepted
// what it must refuse.
TEST(OVFileTypeTableRefusal, DISABLED_Child) {
  // Both replacements and the file must be in place before Instance, because that call shows the
  // message and does not return.
  ovsystem::SetDialogServiceSource(&NoDialogService);
  ovsystem::SetSystemMessageBoxFunction(&RecordBoxToFile);
  ovfiletypetest::UseDescriptionFile(Variable(kChildFileVariable));
  OVFileTypeTable::Instance(true);
  // A recorded failure makes gtest's result non-zero, which the parent notices as a wrong exit
  // code.
  ADD_FAILURE() << "the table was made";
}

// The version shown depends on how far the reading got. Until a root "QZFA" has been found it is
// "Unknown", even if another root carries version 1.0. After that it is the attribute's own text,
// which is empty when the attribute is missing.
TEST(OVFileTypeTableRefusal, RefusedFile_ShowsTheFatalMessageAndEndsWithExitCodeZero) {
  struct Case {
    const char* name;
    const char* content;  // null: no file
    const wchar_t* version;
  } cases[] = {
      {"missing", nullptr, L"Unknown"},
      {"not XML", "QZFA version=1", L"Unknown"},
      {"another root", "<QZFB version=\"1.0\"><QZTypes>mp3</QZTypes></QZFB>", L"Unknown"},
      {"no version", "<QZFA><QZTypes>mp3</QZTypes></QZFA>", L""},
      {"version 0.9", "<QZFA version=\"0.9\"><QZTypes>mp3</QZTypes></QZFA>", L"0.9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder per case ensures that the "missing" file really does not exist and that no
    // message from an earlier case can be read by mistake.
    const std::wstring folder = ovmodtest::MakeScratchFolder();
    const std::wstring path = folder + L"FileAssociations.xml";
    const std::wstring message = folder + L"message.txt";
    if (c.content != nullptr) WriteUtf8(path, c.content);
    // The child is disabled to keep it out of normal runs, so the first option is needed to run it
    // at all. By default gtest also ends with 0 when a filter matches nothing; the exit code alone
    // is therefore no proof, and the recorded message below supplies it. Renaming the child means
    // changing this filter too.
    const int exitCode = ovtest::RunSelf(L"--gtest_also_run_disabled_tests --gtest_filter=OVFileTypeTableRefusal.DISABLED_Child",
                                         {std::wstring(kChildFileVariable) + L"=" + path,
                                          std::wstring(kChildMessageVariable) + L"=" + message});
    EXPECT_EQ(exitCode, 0);
    const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(message);
    const std::wstring record(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(record, L"Information\nFailed to load file associations file.  This is a fatal error, so the program "
                      L"must close.\r\n\r\nPlease reinstall the latest version of the program to fix this "
                      L"problem.\r\n\r\nPath: " + path + L"\r\nVersion: " + c.version);
  }
}

// ---- The reader over mutated and refused texts ----

TEST(OVFileTypeTableReader, CheckFileTypeDescription_CountsAcceptedTextsAndNamesTheVersionOfRefusedOnes) {
  // In the first text "a" and "b" survive while the empty item, "dat" and "MPP" are dropped; with
  // one MIME entry that makes 3. Version 0.99 is not rounded up to 1. The text with the unclosed
  // element has the right root and version, yet reports "Unknown" because it is not well-formed.
  struct Case {
    const wchar_t* text;
    int items;
    const wchar_t* version;
  } cases[] = {
      {L"<QZFA version=\"1\"><QZTypes>a;b;;dat;MPP</QZTypes><MimeAssociations><A><e Name=\"a\">x/y</e></A>"
       L"</MimeAssociations></QZFA>",
       3, L"1"},
      {L"<QZFA version=\"1.0\"/>", 0, L"1.0"},
      {L"<QZFA version=\"0.99\"/>", -1, L"0.99"},
      {L"<QZFA version=\"x\"/>", -1, L"x"},
      {L"<QZFA/>", -1, L""},
      {L"<QZFB version=\"3\"/>", -1, L"Unknown"},
      {L"<QZFA version=\"1\"><a></QZFA>", -1, L"Unknown"},
      {L"", -1, L"Unknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.text));
    OVString version;
    EXPECT_EQ(ovsystem::CheckFileTypeDescription(c.text, &version), c.items);
    EXPECT_EQ(Wide(version), c.version);
  }
}

TEST(OVFileTypeTableReader, MutatedDescriptions_NeitherCrashNorHang) {
  const std::wstring description =
      L"<QZFA version=\"1.0\"><DescriptionTypes><Audio>MP3 (mp3);Wave (wav,wave)</Audio><Video>V (mp4)</Video>"
      L"</DescriptionTypes><DefaultFileTypes>MP3 (mp3)</DefaultFileTypes><QZTypes>mp3;wav</QZTypes>"
      L"<OTTypes>mp4</OTTypes><MimeAssociations><Audio><T Name=\"mp3\">audio/mpeg;audio/x-mpeg</T></Audio>"
      L"<Video><T Name=\"mp4\">video/mp4</T></Video></MimeAssociations></QZFA>";
  // Derived lists are counted too: three description entries plus their copies in list 0 make 6,
  // the default type in lists 7 and 8 makes 8, the extensions in lists 9 and 14 make 11, and two
  // MIME entries make 13.
  ASSERT_EQ(ovsystem::CheckFileTypeDescription(OVString(description.c_str()), nullptr), 13);
  int accepted = 0;
  ovtest::ForEachMutation(description, [&](const std::wstring& text) {
    // The length is passed explicitly so that a mutation containing a null character is still
    // handed over whole.
    const int items = ovsystem::CheckFileTypeDescription(OVString(text.data(), static_cast<int>(text.size())), nullptr);
    EXPECT_LE(items, static_cast<int>(text.size()));
    if (items >= 0) ++accepted;
  });
  // At least one mutation has to be accepted; otherwise every text would have stopped at the early
  // checks and the list reading would not have been exercised.
  EXPECT_GT(accepted, 0);
}

// ---- Description entries ----

TEST(OVFileTypeEntries, ParseFileTypeList_TakesTheTextBetweenTheMarkersOrTheWholeEntry) {
  // An entry whose markers do not work is not rejected but becomes its own single extension. An
  // empty item between two separators is kept here, unlike in the table's lists; only the one
  // after a final separator disappears.
  struct Case {
    const wchar_t* entry;
    std::vector<std::wstring> extensions;
  } cases[] = {
      {L"Monkey's Audio (ape)", {L"ape"}},
      {L"Multi (a,b;c)", {L"a", L"b", L"c"}},
      {L"wav", {L"wav"}},
      {L"Broken (x", {L"Broken (x"}},      // no closing marker
      {L"Nothing ()", {L"Nothing ()"}},    // nothing between the markers
      {L"NoBlank(ogg)", {L"NoBlank(ogg)"}},  // "(" without the blank before it
      {L"Two (a) (b)", {L"a"}},            // the first markers
      {L"Trailing (a,)", {L"a"}},          // no empty last item
      {L"Inner (a,,b)", {L"a", L"", L"b"}},
      {L"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ovmodtest::Narrow(c.entry));
    OVStringArray out;
    out.Add(L"left over");
    ParseFileTypeList(c.entry, out);
    EXPECT_EQ(Items(out), c.extensions);
  }
  EXPECT_TRUE(FileTypeListContains(L"Multi (a,B;c)", L"b"));
  // The description in front of the markers is not searched: it would count as an extension only
  // if the markers were missing.
  EXPECT_FALSE(FileTypeListContains(L"Multi (a,B;c)", L"Multi"));
}

// The first spelling wins. When appending, "mp3" is skipped because "MP3" is already there, and
// "OGG" because "ogg" was added just before. With replace the old content is gone before the
// comparison, so "mp3" now enters in the spelling of the entry and "ape" disappears.
TEST(OVFileTypeEntries, CollectExtensions_AppendsEachOnceReplacingWhenAsked) {
  const OVStringArray entries = Array({L"A (mp3,ogg)", L"B (OGG;wav)", L"flac"});
  OVStringArray out = Array({L"MP3", L"ape"});
  CollectExtensions(entries, out, false);
  EXPECT_EQ(Items(out), (std::vector<std::wstring>{L"MP3", L"ape", L"ogg", L"wav", L"flac"}));
  CollectExtensions(entries, out, true);
  EXPECT_EQ(Items(out), (std::vector<std::wstring>{L"mp3", L"ogg", L"wav", L"flac"}));
  EXPECT_TRUE(DescriptionListContains(entries, L"WAV"));
  EXPECT_FALSE(DescriptionListContains(entries, L"B"));
  EXPECT_FALSE(DescriptionListContains(OVStringArray(), L"mp3"));
}

// The letters must stand together but may be anywhere, so "application/rss+xml" qualifies although
// its major type is not text, while "tx t" and "x-m-l" do not.
TEST(OVFileTypeEntries, IsTextLikeType_FindsXmlOrTxtAnywhere) {
  for (const wchar_t* text : {L"text/XML", L"TXT", L"application/rss+xml", L"notes.txt"}) {
    EXPECT_TRUE(IsTextLikeType(text)) << ovmodtest::Narrow(text);
  }
  for (const wchar_t* text : {L"audio/mpeg", L"", L"tx t", L"x-m-l"}) {
    EXPECT_FALSE(IsTextLikeType(text)) << ovmodtest::Narrow(text);
  }
}

}  // namespace
