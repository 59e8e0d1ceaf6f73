/*
 * Checks the name, size, temporary-file and single-file functions against fixed expected results.
 * The cleaning and size cases are tables of texts, and a failure prints the row it came from. The
 * single-file cases run in a scratch folder that is made before each test and removed after it,
 * with plain Win32 calls or test helpers setting up and inspecting the files. The temporary-folder
 * cases need a loaded tools module with its own settings key as well, because their steps build on
 * each other: what one call stores or deletes is what the next one reads back.
 */
#include "system/files/OVFileNames.h"

#include <gtest/gtest.h>

#include <string>

#include "core/OVHandle.h"
#include "system/files/OVFilesTestSupport.h"
#include "system/modules/OVModuleTestSupport.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/registry/OVRegKey.h"
#include "system/settings/OVSettings.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

using ovfilestest::Exists;
using ovfilestest::ReadBytes;
using ovfilestest::RemoveTree;
using ovfilestest::WriteBytes;

// The user's decimal separator in place of '.'.
std::wstring Localized(std::wstring text) {
  // The text is a copy, so the tables keep their '.' form. It must contain no other dot than the
  // decimal one: with a comma as the user's separator "1.5 KB" becomes "1,5 KB", while "100 KB"
  // passes through unchanged.
  for (wchar_t& c : text) {
    if (c == L'.') c = OVString::GetDecimalSeparator();
  }
  return text;
}

// One row for CleanFilename, shared by the plain and the hostile table. The replacement character
// is not a column: both loops pass '_', so each expected text is written with it.
struct Clean {
  const char* what;
  const wchar_t* text;
  bool isPath;
  bool limit;
  const wchar_t* expected;
};

// The rows run from repairs to texts that must come back unchanged. For the row of forbidden
// characters, '<' gives one '_', then '>', '|' and the quote give three after the a, and the
// quote, '*' and '?' give three after the b: replacements are one for one and are not merged. In
// the row with dot folders each ".." stands before a separator, so its dots are dropped and the
// doubled separators collapse. The result stays in C:\Music instead of climbing to the root.
TEST(OVFileNamesClean, CleanFilename_MakesNamesAndPathsWindowsAccepts) {
  const Clean cases[] = {
      {"path with blanks and forbidden characters", L" C:\\Music\\AC/DC \\ Live? \\01-Intro.flac ", true, false,
       L"C:\\Music\\AC_DC\\Live_\\01-Intro.flac"},
      {"name with separators", L"a\\b:c", false, false, L"a_b_c"},
      {"control characters become blanks", L"a\tb\nc", false, false, L"a b c"},
      {"UNC keeps its pair", L"\\\\server\\share\\\\x", true, false, L"\\\\server\\share\\x"},
      {"drive alone", L"C:", true, false, L"C:\\"},
      {"drive-relative", L"D:folder", true, false, L"D:\\folder"},
      {"dots before separators", L"C:\\a...\\b. .\\c", true, false, L"C:\\a\\b\\c"},
      {"dot folders fold away", L"C:\\Music\\..\\..\\x.mp3", true, false, L"C:\\Music\\x.mp3"},
      {"every forbidden character", L"<a>|\"b\"*?", false, false, L"_a___b___"},
      {"an ordinary name stays", L"01 - Song (Live).flac", false, false, L"01 - Song (Live).flac"},
      {"an ordinary path stays", L"C:\\Music\\Artist\\Album\\01 - Song.flac", true, false,
       L"C:\\Music\\Artist\\Album\\01 - Song.flac"},
  };
  for (const Clean& c : cases) {
    SCOPED_TRACE(c.what);
    // CleanFilename rewrites its argument in place, so each row works on a fresh OVString.
    OVString text(c.text);
    CleanFilename(text, c.isPath, L'_', c.limit);
    EXPECT_EQ(Wide(text), c.expected);
  }
}

// Store texts (artist, album, title) are cleaned one by one as names and joined: none
// can add a folder level, name a device, or leave the download folder.
TEST(OVFileNamesClean, CleanFilename_HostileStoreTextsStayOneName) {
  // Dots are removed only at the end of a name, so the climbing title keeps its inner ones:
  // "..\..\x" turns into ".._.._x", which is harmless once its separators are gone. A name of dots
  // alone would become empty and so turns into "_" instead. A device name gets the '_' before its
  // extension, because Windows reads "nul.flac" as the device too, but COM10 and CONSOLE fall
  // outside the reserved list and stay.
  const Clean cases[] = {
      {"artist with a backslash", L"AC\\DC", false, false, L"AC_DC"},
      {"artist with a slash", L"AC/DC", false, false, L"AC_DC"},
      {"climbing title", L"..\\..\\x", false, false, L".._.._x"},
      {"dot-dot", L"..", false, false, L"_"},
      {"single dot", L".", false, false, L"_"},
      {"dots and blanks", L". . .", false, false, L"_"},
      {"trailing dots", L"Wait...", false, false, L"Wait"},
      {"trailing blanks and dots", L"Live .  ", false, false, L"Live"},
      {"device name", L"CON", false, false, L"CON_"},
      {"device name in any case with extension", L"nul.flac", false, false, L"nul_.flac"},
      {"numbered device", L"com1", false, false, L"com1_"},
      {"printer port with extension", L"LPT9.txt", false, false, L"LPT9_.txt"},
      {"device name with blanks before the extension", L"aux .mp3", false, false, L"aux_ .mp3"},
      {"longer names are no devices", L"CONSOLE", false, false, L"CONSOLE"},
      {"COM10 is no device", L"COM10", false, false, L"COM10"},
      {"drive in a name", L"C:\\Windows", false, false, L"C__Windows"},
      {"UNC in a name", L"\\\\server\\share", false, false, L"__server_share"},
      // The same rules for every component of a path.
      {"device folder in a path", L"C:\\Music\\CON\\aux.mp3", true, false, L"C:\\Music\\CON_\\aux_.mp3"},
      {"trailing dots of a path's name", L"C:\\Music\\Wait...", true, false, L"C:\\Music\\Wait"},
      {"climbing path end", L"C:\\Music\\..", true, false, L"C:\\Music\\_"},
  };
  for (const Clean& c : cases) {
    SCOPED_TRACE(c.what);
    OVString text(c.text);
    CleanFilename(text, c.isPath, L'_', c.limit);
    EXPECT_EQ(Wide(text), c.expected);
  }

  // A track path joined from cleaned components stays below its folder.
  OVString folder(L"C:\\Downloads\\");
  // Each part attacks the joined path differently: climbing with separators, a bare "..", a colon
  // that NTFS would read as a stream name, and a device name.
  const wchar_t* parts[] = {L"..\\..\\Windows", L"..", L"System32:evil", L"CON.flac"};
  OVString path(folder);
  for (const wchar_t* part : parts) {
    OVString name(part);
    // Cleaning comes before the join and in name mode. In path mode the backslashes inside the
    // first part would survive as folder levels.
    CleanFilename(name, false, L'_', true);
    path.Append(name);
    // This compares pointers, not texts: part is a copy of the array element, so it equals
    // parts[3] only in the last round. The separators are thus added here alone, and the file name
    // gets none.
    if (part != parts[3]) path.AppendChar(L'\\');
  }
  EXPECT_EQ(Wide(path), L"C:\\Downloads\\.._.._Windows\\_\\System32_evil\\CON_.flac");
  // The prefix is tested on the resolved path, because a ".." left in the joined text would still
  // begin with the folder and only climb out when resolved.
  OVString canonical = GetFullPath(path);
  EXPECT_TRUE(canonical.BeginsWith(folder, true)) << Wide(canonical);
}

// The path limit is 252 characters and the name limit 255, and both cuts come out of the base,
// before the extension.
TEST(OVFileNamesClean, LengthLimits) {
  // A 300-character path: only the file name is shortened and it keeps its extension.
  std::wstring folder = L"C:\\" + std::wstring(40, L'f') + L"\\";
  // The folder has 3 + 40 + 1 = 44 characters and the extension 5, which leaves 251 for the base.
  // Cleaning must remove 300 - 252 = 48 of them, so 203 remain.
  std::wstring name = std::wstring(300 - folder.size() - 5, L'n') + L".flac";
  OVString path((folder + name).c_str());
  ASSERT_EQ(path.GetLength(), 300);
  CleanFilename(path, true, L'_', true);
  EXPECT_EQ(path.GetLength(), 252);
  EXPECT_TRUE(path.BeginsWith(folder.c_str()));
  EXPECT_TRUE(path.EndsWith(L".flac"));

  // Without the limit the track path stays long; a 300-character title cleaned as a name
  // with the limit fits one folder entry.
  OVString unlimited((folder + name).c_str());
  CleanFilename(unlimited, true, L'_', false);
  EXPECT_EQ(unlimited.GetLength(), 300);
  // The title has 304 characters, so 49 go and 251 stay before ".mp3".
  OVString title((std::wstring(300, L't') + L".mp3").c_str());
  CleanFilename(title, false, L'_', true);
  EXPECT_EQ(title.GetLength(), 255);
  EXPECT_TRUE(title.EndsWith(L".mp3"));

  // A name too short to absorb the excess is left as it is.
  std::wstring deep = L"C:\\" + std::wstring(262, L'd') + L"\\" + std::wstring(40, L'n') + L".mp3";
  OVString unchanged(deep.c_str());
  CleanFilename(unchanged, true, L'_', true);
  EXPECT_EQ(Wide(unchanged), deep);

  // The dot in "dir.x" must not be taken for the start of the extension. Cutting 2 of the 4
  // characters in "name" leaves "na", the shortest base allowed, so one more is refused and the
  // path keeps its text.
  OVString shorten(L"C:\\dir.x\\name.flac");
  EXPECT_TRUE(ShortenFileName(shorten, 2));
  EXPECT_EQ(Wide(shorten), L"C:\\dir.x\\na.flac");
  EXPECT_FALSE(ShortenFileName(shorten, 1));
  EXPECT_EQ(Wide(shorten), L"C:\\dir.x\\na.flac");
}

// The formatting rows sit on the edges: 1023 is the last count shown in bytes, and 102400 is
// exactly 100 KB, where the decimal disappears. INT64_MIN has no positive counterpart in int64_t,
// so a plain negation would overflow; its size is 2^63 / 2^50 = 8192 PB.
TEST(OVFileNamesSizes, FormatSizeAndParseSizeText) {
  struct Format {
    int64_t bytes;
    const wchar_t* text;
  } formats[] = {
      {0, L"0 bytes"},        {1023, L"1023 bytes"},  {1024, L"1.0 KB"},        {1536, L"1.5 KB"},
      {-2048, L"-2.0 KB"},    {102400, L"100 KB"},    {150ll << 20, L"150 MB"}, {5ll << 30, L"5.0 GB"},
      {3ll << 40, L"3.0 TB"}, {2ll << 50, L"2.0 PB"}, {INT64_MIN, L"-8192 PB"},
  };
  for (const Format& c : formats) EXPECT_EQ(Wide(FormatSize(c.bytes)), Localized(c.text)) << c.bytes;

  // Point and comma both count as the decimal separator whatever the user's setting is, so these
  // texts are not passed through Localized. A product beyond the range stops at the maximum
  // instead of wrapping: 99999999 PB is about 1.1e23 bytes, while INT64_MAX is about 9.2e18.
  struct Parse {
    const wchar_t* text;
    int64_t bytes;
  } parses[] = {
      {L"2 MB", 2097152},
      {L"2mb", 2097152},
      {L"12", 12},
      {L"1.5 GB", 1610612736},
      {L"1,5 GB", 1610612736},
      {L"0.5 kb", 512},
      {L"3 TB", 3ll << 40},
      {L"1 PB", 1ll << 50},
      {L"99999999 PB", INT64_MAX},
      {L"-1 KB", -1024},
      {L"", 0},
  };
  for (const Parse& c : parses) EXPECT_EQ(ParseSizeText(OVString(c.text)), c.bytes) << Wide(c.text);
  // The last dot belongs to the folder "a.b", so the cut takes the file name with it. This fixes
  // the rule that RemoveExtension works on the text and does not look for separators.
  EXPECT_EQ(Wide(RemoveExtension(OVString(L"C:\\a.b\\c"))), L"C:\\a");
  EXPECT_EQ(Wide(RemoveExtension(OVString(L"name"))), L"name");
}

// A scratch folder of this process below the temporary folder.
class OVFileNamesFiles : public ::testing::Test {
 protected:
  // The scratch path ends with a separator, so the tests append file names to it directly.
  void SetUp() override { folder_ = ovmodtest::MakeScratchFolder(); }
  void TearDown() override { RemoveTree(folder_); }
  std::wstring folder_;
};

// With "a.mp3" and "a (1).mp3" both taken, the counter has to pass 1 and stop at 2.
TEST_F(OVFileNamesFiles, UniqueNames) {
  WriteBytes(folder_ + L"a.mp3", "x");
  WriteBytes(folder_ + L"a (1).mp3", "x");
  OVString free((folder_ + L"a.mp3").c_str());
  MakeUniqueFilename(free);
  EXPECT_EQ(Wide(free), folder_ + L"a (2).mp3");
  OVString untouched((folder_ + L"b.MP3").c_str());
  MakeUniqueFilename(untouched);
  EXPECT_EQ(Wide(untouched), folder_ + L"b.MP3") << "a free name is left as it is";

  CreateDirectoryW((folder_ + L"New").c_str(), nullptr);
  // Two trailing separators go in and one comes out. They must be off before the counter is added,
  // or it would land behind the separator instead of after "New".
  OVString newFolder((folder_ + L"New\\\\").c_str());
  MakeUniqueFolderName(newFolder);
  EXPECT_EQ(Wide(newFolder), folder_ + L"New (1)\\");
  // A bare name is tested against the current folder, so this row relies on there being no
  // "NoSeparator" in it.
  OVString bare(L"NoSeparator\\\\");
  MakeUniqueFolderName(bare);
  EXPECT_EQ(Wide(bare), L"NoSeparator\\");
}

TEST_F(OVFileNamesFiles, TemporaryNames) {
  // A folder given without its final separator gets one, and an empty extension adds no dot. C:\T
  // need not exist, because without makeUnique the result is only a text.
  EXPECT_EQ(Wide(MakeTempFilename(OVString(L"track"), OVString(), false, false, OVString(L"C:\\T"))), L"C:\\T\\track");
  OVString withThread = MakeTempFilename(OVString(L"track"), OVString(L"part"), true, false, OVString(L"C:\\T\\"));
  EXPECT_EQ(Wide(withThread), L"C:\\T\\track - " + std::to_wstring(GetCurrentThreadId()) + L".part");
  // The name wanted has to be taken first, or makeUnique would have nothing to avoid and would
  // return "dl.tmp".
  WriteBytes(folder_ + L"dl.tmp", "x");
  EXPECT_EQ(Wide(MakeTempFilename(OVString(L"dl"), OVString(L"tmp"), false, true, OVString(folder_.c_str()))),
            folder_ + L"dl (1).tmp");
  EXPECT_FALSE(Exists(folder_ + L"dl (1).tmp")) << "the file itself is not made";
}

TEST_F(OVFileNamesFiles, SingleFiles) {
  std::wstring file = folder_ + L"ro.txt";
  WriteBytes(file, "12345");
  // The read-only attribute is set early so that the delete below has something to clear: plain
  // DeleteFileW refuses a read-only file.
  SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(FileExists(OVString(file.c_str()), false));
  EXPECT_TRUE(IsExistingFile(OVString(file.c_str())));
  EXPECT_FALSE(IsExistingFile(OVString(folder_.c_str())));
  EXPECT_EQ(GetFileSize(OVString(file.c_str()), false), 5);
  EXPECT_TRUE(FolderExists(OVString(folder_.c_str())));
  // The same folder without its final separator must give the same answer.
  EXPECT_TRUE(FolderExists(OVString(folder_.substr(0, folder_.size() - 1).c_str())));
  EXPECT_FALSE(FolderExists(OVString((folder_ + L"missing").c_str())));

  EXPECT_TRUE(DeleteFileForced(OVString(file.c_str()))) << "read-only files go too";
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(DeleteFileForced(OVString()));
  // The file is gone by now, so a second delete reports false; a missing file does not count as
  // deleted.
  EXPECT_FALSE(DeleteFileForced(OVString(file.c_str())));
}

// A delete that fails (the file is open elsewhere) leaves the file as it was: still
// read-only, and the error of the delete is the one reported.
TEST_F(OVFileNamesFiles, DeleteFileForced_AFailedDeleteKeepsTheAttributes) {
  const std::wstring file = folder_ + L"held.txt";
  WriteBytes(file, "12345");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  {
    // The handle shares reading but not deletion, so the delete fails with a sharing violation.
    // Attributes can still be changed while it is open, which lets the function clear read-only
    // before the delete and forces it to put the attribute back afterwards.
    OVFileHandle held(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    EXPECT_FALSE(DeleteFileForced(OVString(file.c_str())));
    // The error is read right after the call, since further system calls could overwrite it. It
    // also shows that restoring the attributes did not replace the delete's error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  }
  // The block above has closed the handle, so the same call now succeeds. This ties the earlier
  // failure to the open handle alone.
  EXPECT_TRUE(DeleteFileForced(OVString(file.c_str())));
  EXPECT_FALSE(Exists(file));
}

// The steps share one pair of files and depend on their order: each begins with what the last one
// left, and source is written again whenever it was moved or deleted.
TEST_F(OVFileNamesFiles, ReplaceFileSafely_NeverLosesTheTarget) {
  std::wstring target = folder_ + L"song.flac";
  std::wstring source = folder_ + L"song.part";
  OVString targetText(target.c_str()), sourceText(source.c_str());

  // A source below the minimum size fails and leaves both files.
  WriteBytes(target, "old");
  // An empty source has 0 bytes and misses the minimum of 1, so the target must not be moved aside
  // at all.
  WriteBytes(source, "");
  EXPECT_FALSE(ReplaceFileSafely(targetText, sourceText, 1, false));
  EXPECT_EQ(ReadBytes(target), "old");
  EXPECT_TRUE(Exists(source));
  // With deleteSourceOnFailure the source goes.
  EXPECT_FALSE(ReplaceFileSafely(targetText, sourceText, 1, true));
  EXPECT_FALSE(Exists(source));
  EXPECT_EQ(ReadBytes(target), "old");

  // An existing target is replaced and its backup removed.
  WriteBytes(source, "new");
  EXPECT_TRUE(ReplaceFileSafely(targetText, sourceText, 1, false));
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_FALSE(Exists(source));
  // This is the name MakeUniqueFilename would give beside the target, so a backup left behind
  // under it would show here.
  EXPECT_FALSE(Exists(folder_ + L"song (1).flac"));

  // A missing target is simply moved into place.
  DeleteFileW(target.c_str());
  WriteBytes(source, "third");
  // "third" has exactly 5 bytes, so a source that just reaches the minimum is accepted.
  EXPECT_TRUE(ReplaceFileSafely(targetText, sourceText, 5, false));
  EXPECT_EQ(ReadBytes(target), "third");

  // A missing source fails and the target stays.
  EXPECT_FALSE(ReplaceFileSafely(targetText, sourceText, 0, true));
  EXPECT_EQ(ReadBytes(target), "third");
}

// The temporary folder setting, through a tools module of this test's own whose product
// data names its own registry key and data folder (the Wine prefix is shared).
class OVFileNamesTempFolder : public ovmodtest::ModuleTest {
 protected:
  // The order matters: the DLL and ProductData.ini must lie together in the module folder, and
  // that folder must be announced, before the tools module is loaded. The process id in the key
  // keeps test processes running at the same time from sharing a setting.
  void SetUp() override {
    ModuleTest::SetUp();
    modules_ = ovmodtest::MakeScratchFolder();
    data_ = ovmodtest::MakeScratchFolder();
    key_ = L"Software\\QuaveraTests\\TempFolder-" + std::to_wstring(GetCurrentProcessId());
    ovmodtest::CopyModule(L"OVTools.dll", modules_, L"OVTools.dll");
    std::string ini = "[Product]\r\nName=Test\r\nDataFolder=" + ovmodtest::Narrow(data_) +
                      "\r\n[Settings]\r\nRegistryKey=" + ovmodtest::Narrow(key_) + "\r\n";
    ovmodtest::WriteTextFile(modules_ + L"ProductData.ini", ini);
    SetInstallationModuleFolder(OVString(modules_.c_str()));
    ASSERT_TRUE(GetModuleLoader().LoadToolsModule(OVString()));
  }
  void TearDown() override {
    // The base class is torn down before the folders are removed, since Windows does not delete a
    // DLL that is still loaded.
    ModuleTest::TearDown();
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
    RemoveTree(modules_);
    RemoveTree(data_);
  }
  std::wstring modules_, data_, key_;
};

TEST_F(OVFileNamesTempFolder, SettingIsUsedCreatedRepairedAndNeverStoresTheDefault) {
  // Nothing is stored yet, so the default answers. It is the data folder plus "Temp\" without
  // "Orvane\", even though addMakerFolder is true.
  OVString defaultFolder = GetTempFolder(true, true);
  EXPECT_EQ(Wide(defaultFolder), data_ + L"Temp\\");
  EXPECT_TRUE(Exists(data_ + L"Temp"));

  std::wstring chosen = data_ + L"Chosen";
  // The folder is passed without its final separator and is read back with one.
  SetTempFolder(OVString(chosen.c_str()));
  OVString stored;
  OVSettings(L"Properties", 0).GetString(stored, L"File Location - Temp Location");
  EXPECT_EQ(Wide(stored), chosen + L"\\");
  EXPECT_EQ(Wide(GetTempFolder(true, true)), chosen + L"\\Orvane\\");
  EXPECT_TRUE(Exists(chosen + L"\\Orvane"));
  EXPECT_EQ(Wide(GetTempFolder(true, false)), chosen + L"\\");
  // An empty folder means the temporary folder with the maker folder appended, so the name lands
  // below "Orvane\".
  OVString temp = MakeTempFilename(OVString(L"t"), OVString(L"x"), false, false, OVString());
  EXPECT_EQ(Wide(temp), chosen + L"\\Orvane\\t.x");

  // The default is never stored.
  SetTempFolder(defaultFolder);
  // The text "none" is returned only when no value exists, which tells a deleted setting from one
  // stored empty. Storing the default has therefore also removed the earlier choice.
  OVSettings(L"Properties", 0).GetString(stored, L"File Location - Temp Location", OVString(L"none"));
  EXPECT_EQ(Wide(stored), L"none");

  // A stored folder that cannot be made (on a drive that does not exist) is forgotten.
  DWORD drives = GetLogicalDrives();
  // The search goes down from Y to H. Bit 0 of the mask is drive A, so Y is bit 24; reaching G
  // means that all of them are in use and the test cannot go on.
  wchar_t letter = L'Y';
  while (letter > L'G' && (drives & (1u << (letter - L'A'))) != 0) --letter;
  ASSERT_GT(letter, L'G') << "no free drive letter";
  std::wstring missing = std::wstring(1, letter) + L":\\NoSuchDrive\\";
  // The value is written through OVSettings directly, so that GetTempFolder meets a bad folder
  // already stored.
  OVSettings(L"Properties", 0).SetString(L"File Location - Temp Location", OVString(missing.c_str()));
  EXPECT_EQ(Wide(GetTempFolder(true, true)), data_ + L"Temp\\");
  OVSettings(L"Properties", 0).GetString(stored, L"File Location - Temp Location", OVString(L"none"));
  EXPECT_EQ(Wide(stored), L"none");

  // A stored folder without a drive or server names no place: temporary files would go
  // below whatever folder the process stands in. It is forgotten like one that cannot be
  // made, and nothing is created below the current folder.
  const wchar_t* relatives[] = {L"RelativeTemp", L"RelativeTemp\\Below\\", L"\\RootedTemp\\", L"C:DriveRelative"};
  // The last two texts look anchored but are not: "\RootedTemp\" depends on the current drive, and
  // "C:DriveRelative" has a letter but no root, so Windows resolves it from the current folder of
  // C.
  for (const wchar_t* relative : relatives) {
    SCOPED_TRACE(Wide(OVString(relative)));
    // The setting is stored anew in each round, because the GetTempFolder call below deletes it.
    OVSettings(L"Properties", 0).SetString(L"File Location - Temp Location", OVString(relative));
    EXPECT_EQ(Wide(GetTempFolder(true, true)), data_ + L"Temp\\");
    OVSettings(L"Properties", 0).GetString(stored, L"File Location - Temp Location", OVString(L"none"));
    EXPECT_EQ(Wide(stored), L"none");
    EXPECT_EQ(Wide(MakeTempFilename(OVString(L"t"), OVString(L"x"), false, false, OVString())), data_ + L"Temp\\t.x");
  }
}

}  // namespace
