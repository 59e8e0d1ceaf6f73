/*
 * Checks the folder, path-text, drive and adapter functions against the machine the tests run on.
 * Since such answers differ from one machine to the next, most expected values are taken at run
 * time from Win32 calls or from another function of the same header, and fixed texts serve only
 * where a function works on the text alone. Folder results first pass a shared check of their
 * form. Parts that depend on a readable volume, a short path name or a network adapter are skipped
 * where the machine has none.
 */
#include "system/paths/OVSpecialFolders.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>

#include "system/process/OVProcessInfo.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

// INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so a missing path would
// count as a folder without the first test.
bool IsFolderOnDisk(const OVString& path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder result is empty or ends in exactly one '\'.
void ExpectFolderForm(const OVString& folder, const char* what) {
  // An empty text has no last characters to read, so this fatal check leaves the helper first. It
  // ends only the helper: the calling loop goes on with the same case.
  ASSERT_FALSE(folder.IsEmpty()) << what;
  EXPECT_EQ(folder.GetLastChar(), L'\\') << what;
  EXPECT_NE(folder[folder.GetLength() - 2], L'\\') << what;
}

TEST(OVSpecialFolders, ShellAndSystemFoldersResolveInThePrefix) {
  struct Case {
    const char* what;
    OVString folder;
    // False where the system may name a folder that has not been created; then only the form of
    // the text is checked.
    bool mustExist;
  } cases[] = {
      {"documents", GetDocumentsFolder(), true},
      {"music", GetMyMusicFolder(), false},
      {"pictures", GetMyPicturesFolder(), false},
      {"videos", GetMyVideosFolder(), false},
      {"desktop", GetDesktopFolder(false), true},
      {"common desktop", GetDesktopFolder(true), false},
      {"roaming application data", GetRoamingAppDataFolder(), true},
      {"common application data", GetCommonAppDataFolder(), true},
      {"programs menu", GetProgramsMenuFolder(), false},
      {"system", GetSystemFolder(), true},
      {"windows", GetWindowsFolder(), true},
      {"system temp", GetSystemTempFolder(), true},
      {"current", GetCurrentFolder(), true},
      {"program files", GetProgramFilesFolder(), true},
      {"executable", GetExeFolder(), true},
      {"module", GetModuleFolder(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFolderForm(c.folder, c.what);
    if (c.mustExist) {
      EXPECT_TRUE(IsFolderOnDisk(c.folder)) << Wide(c.folder);
    }
  }
  EXPECT_EQ(Wide(GetSpecialFolder(CSIDL_PERSONAL)), Wide(GetDocumentsFolder()));
  EXPECT_TRUE(GetSpecialFolder(0x7FFF).IsEmpty()) << "a CSIDL the system does not know";
  // The comparison is exact, so the record's own text must already end in the same single '\'.
  EXPECT_EQ(Wide(GetAppDataFolder()), Wide(GetProcessInfo(true)->GetAppDataFolder()));
  EXPECT_EQ(Wide(GetProgramFolder()), Wide(GetProcessInfo(true)->GetProgramFolder()));
  EXPECT_EQ(Wide(GetExePath()), Wide(GetModuleFilePath())) << "no application object: the executable";
  EXPECT_FALSE(GetComputerNameText().IsEmpty());
}

TEST(OVSpecialFolders, FallbackAppendsTheNameUnlessMentioned) {
  OVString documents = GetDocumentsFolder();
  ASSERT_FALSE(documents.IsEmpty());
  // The unknown CSIDL forces the step to Documents: "C:\Users\me\Documents\" becomes
  // "C:\Users\me\Documents\My Music\".
  EXPECT_EQ(Wide(GetSpecialFolderWithFallback(0x7FFF, L"My Music")), Wide(documents) + L"My Music\\");
  // A shell folder the system knows comes back as it is, even though it does not mention the name;
  // only a fallback folder is extended.
  EXPECT_EQ(Wide(GetSpecialFolderWithFallback(CSIDL_PERSONAL, L"My Music")), Wide(documents));
  // A Documents path that mentions the name already gets nothing appended.
  OVString tail = documents.Left(documents.GetLength() - 1);
  // The trailing '\' had to go first, or the last separator would be the final character and tail
  // would be empty. "C:\Users\me\Documents" gives "Documents".
  tail = tail.MidToEnd(tail.ReverseFind(L'\\') + 1);
  EXPECT_EQ(Wide(GetSpecialFolderWithFallback(0x7FFF, tail)), Wide(documents));
}

TEST(OVSpecialFolders, NormalizeCollapseAndDriveTexts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } normalize[] = {
      {L"", L""}, {L"C:\\Music\\\\", L"C:\\Music\\"}, {L"C:\\Nowhere\\At\\All", L"C:\\Nowhere\\At\\All\\"}};
  // The last path is expected to have no long form because it is not on disk, so only the added
  // '\' shows.
  for (const Case& c : normalize) {
    OVString text(c.text);
    NormalizeFolder(text);
    EXPECT_EQ(Wide(text), c.expected);
  }
  // An existing short name becomes the long one.
  OVString windows = GetWindowsFolder();
  wchar_t shortName[MAX_PATH];
  DWORD length = GetShortPathNameW(GetSystemFolder(), shortName, MAX_PATH);
  // GetShortPathNameW returns 0 on failure and the needed size when the buffer is too small, so
  // only a length in between means that shortName was filled.
  if (length > 0 && length < MAX_PATH) {
    OVString text(shortName);
    NormalizeFolder(text);
    EXPECT_EQ(Wide(text), Wide(GetSystemFolder()));
  }

  // One pass from left to right: four separators become two.
  Case collapse[] = {{L"C:\\a\\\\b", L"C:\\a\\b\\"},
                     {L"\\\\server\\\\share", L"\\\\server\\share\\"},
                     {L"C:\\a\\\\\\\\b\\\\", L"C:\\a\\\\b\\"}};
  for (const Case& c : collapse) {
    OVString text(c.text);
    CollapseSeparators(text);
    EXPECT_EQ(Wide(text), c.expected) << Wide(c.text);
  }
  Case drives[] = {{L"c:\\x", L"C:"}, {L"d", L"D:"}, {L"", L""}, {L"e:", L"E:"}};
  for (const Case& c : drives) {
    OVString text(c.text);
    EXPECT_EQ(Wide(GetDriveOfPath(text)), c.expected);
    // The argument is checked as well as the result, because callers may rely on the text being
    // changed in place.
    EXPECT_EQ(Wide(text), c.expected);
  }
}

TEST(OVSpecialFolders, DrivesVolumesAndSpace) {
  OVStringArray all;
  EXPECT_TRUE(ListDrives(all, L'A', -1));
  ASSERT_GT(all.GetCount(), 0);
  DWORD drives = GetLogicalDrives();
  int expected = 0;
  // Bit 0 stands for A:, so bits 2 to 25 are C: to Z:. A mask of 0x0200000C (C:, D: and Z:) gives
  // 3.
  for (int bit = 2; bit < 26; ++bit) expected += (drives >> bit) & 1;
  OVStringArray fromC;
  ListDrives(fromC, L'c', -1);
  EXPECT_EQ(fromC.GetCount(), expected) << "from the first letter on, in any case";
  OVStringArray fixed;
  ListDrives(fixed, L'A', DRIVE_FIXED);
  for (int i = 0; i < fixed.GetCount(); ++i) {
    EXPECT_EQ(GetDriveTypeOfRoot(fixed.GetAt(i)), static_cast<UINT>(DRIVE_FIXED));
    EXPECT_EQ(fixed.GetAt(i).GetLength(), 3);
  }
  OVStringArray remembered;
  EXPECT_TRUE(ListRememberedNetworkDrives(remembered));

  OVString label;
  // Starts at 1 so that the 0 expected below must have been written by the failing call.
  DWORD serial = 1;
  EXPECT_FALSE(GetVolumeLabel(OVString(L"\\\\server\\share"), label, serial));
  EXPECT_EQ(serial, 0u);
  OVString windows = GetWindowsFolder();
  if (GetVolumeLabel(windows, label, serial)) {
    OVString serialText, iniPath;
    ASSERT_TRUE(GetCdPlayerIniInfo(windows.Left(3), serialText, iniPath));
    OVString expectedSerial;
    expectedSerial.FromHex(serial, false);
    // The serial is upper-case hexadecimal without leading zeros: 0x0A1B2C3D reads "A1B2C3D".
    EXPECT_EQ(Wide(serialText), Wide(expectedSerial));
    EXPECT_EQ(Wide(iniPath), Wide(windows) + L"cdplayer.ini");
  }

  // A destination that does not exist yet is answered for its nearest parent.
  uint64_t free = 0, total = 0, callerFree = 0;
  OVString deeper = GetSystemTempFolder() + L"New\\Deeper\\";
  EXPECT_TRUE(GetDiskSpace(deeper, callerFree, total, free));
  EXPECT_GT(total, 0u);
  uint64_t onlyFree = 0, onlyTotal = 0;
  EXPECT_TRUE(GetFreeDiskSpace(deeper, onlyFree));
  EXPECT_TRUE(GetDiskTotalSize(deeper, onlyTotal));
  // Only the totals are compared; the free space can change between two calls while other programs
  // write.
  EXPECT_EQ(onlyTotal, total);
  // Looks for an unused drive letter from Y downwards, stopping at G at the latest. With Y: and X:
  // taken it ends at W:.
  wchar_t letter = L'Y';
  while (letter > L'G' && (drives & (1u << (letter - L'A'))) != 0) --letter;
  OVString missing;
  missing.Format(L"%s:\\New\\", OVString(letter));
  EXPECT_FALSE(GetDiskSpace(missing, callerFree, total, free));
  // Both variables still held the values of the successful call above, so the zeros show that a
  // failure clears them.
  EXPECT_EQ(total, 0u);
  EXPECT_EQ(free, 0u);

  OVStringArray addresses;
  if (GetAdapterAddresses(addresses)) {
    OVString first = addresses.GetAt(0);
    EXPECT_EQ(Wide(GetFirstAdapterAddress()), Wide(first));
    for (int i = 0; i < first.GetLength(); ++i) {
      wchar_t c = first[i];
      EXPECT_TRUE((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || c == L'-') << Wide(first);
    }
  }
}

}  // namespace
