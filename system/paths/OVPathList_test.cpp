// Tests of OVPathList: list texts with XMLFN items, DROPFILES blocks read back by the
// shell's DragQueryFileW, drops of folders gathered into their files (never through a
// link), CF_TEXT through the ANSI code page, the clipboard, and missing files.

#include "system/paths/OVPathList.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVMutations.h"
#include "testing/OVTestClipboard.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

std::vector<std::wstring> PathItems(const OVStringArray& list) {
  std::vector<std::wstring> items;
  for (int i = 0; i < list.GetCount(); ++i) items.push_back(Wide(list[i]));
  return items;
}

// The '|' inside the file name is the point: the text stays one item only if separators within
// XMLFN are ignored.
const wchar_t kXmlfn[] =
    L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\a|b.mp3</Item><Item Name=\"FileType\">mp3</Item></XMLFN>";

// Each row gives a text and the items it must yield. The XMLFN rows put each separator inside the
// element and again behind it, so both the skipping and the return to normal splitting are tested,
// the latter in lower case as well.
TEST(OVPathList, SetFromText_SeparatorsQuotesAndWholeXmlfnItems) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> items;
  } cases[] = {
      {L"x||y", {L"x", L"y"}},
      {L"\"C:\\My Music\\a.mp3\" \"C:\\b.mp3\"", {L"C:\\My Music\\a.mp3", L"C:\\b.mp3"}},
      {L" a | \"b\" |", {L"a", L"\"b\""}},  // quotes are trimmed before the blanks
      {L"single", {L"single"}},
      {L"", {}},
      {L"x|y|" L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\a|b.mp3</Item></XMLFN>|z",
       {L"x", L"y", L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\a|b.mp3</Item></XMLFN>", L"z"}},
      {L"<xmlfn VERSION=\"1.0\">p\" \"q</xmlfn>\" \"r", {L"<xmlfn VERSION=\"1.0\">p\" \"q</xmlfn>", L"r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVPathList list;
    // An item from before the call must not survive it, even when the text is empty.
    list.Add(L"stale");
    EXPECT_EQ(list.SetFromText(c.text), static_cast<int>(c.items.size()));
    EXPECT_EQ(PathItems(list), c.items);
  }
  OVPathList list;
  list.Add(L"stale");
  EXPECT_EQ(list.SetFromText(nullptr), 0);
  list.SetFromText((std::wstring(L"a|") + kXmlfn + L"|b").c_str());
  OVString text;
  list.ToText(text);
  // Joining gives the same text back because its items were divided by '|' and had no quotes or
  // blanks to trim.
  EXPECT_EQ(Wide(text), std::wstring(L"a|") + kXmlfn + L"|b");
}

TEST(OVPathList, ToDropFiles_HeaderAndNamesReadBackByTheShell) {
  OVPathList empty;
  OVGlobalMemory block(empty.ToDropFiles());
  ASSERT_TRUE(block.IsValid());
  // GlobalSize may be larger than what was asked for, so this is a lower limit.
  EXPECT_GE(GlobalSize(block.Get()), 22u);
  {
    const uint8_t* bytes = static_cast<const uint8_t*>(GlobalLock(block.Get()));
    const DROPFILES* header = reinterpret_cast<const DROPFILES*>(bytes);
    // The header is 4 + 8 + 4 + 4 = 20 bytes, and the names start directly behind it.
    EXPECT_EQ(header->pFiles, 20u);
    EXPECT_EQ(header->pt.x, 0);
    EXPECT_EQ(header->pt.y, 0);
    EXPECT_FALSE(header->fNC);
    EXPECT_TRUE(header->fWide);
    // With no names, these two bytes are the single wide terminator that makes up the list.
    EXPECT_EQ(bytes[20], 0);
    EXPECT_EQ(bytes[21], 0);
    GlobalUnlock(block.Get());
  }
  OVPathList none;
  none.Add(L"stale");
  // An empty list is a valid block: the call returns true with no items, which differs from a
  // refused block.
  EXPECT_TRUE(none.SetFromClipboardData(block.Get(), CF_HDROP, nullptr, nullptr, nullptr));
  EXPECT_EQ(none.GetCount(), 0);

  OVPathList list;
  const std::vector<std::wstring> names = {L"C:\\Music\\Caf\x00E9 \x266B.flac", L"D:\\x.mp3", kXmlfn};
  for (const std::wstring& name : names) list.Add(name.c_str());
  OVGlobalMemory filled(list.ToDropFiles());
  ASSERT_TRUE(filled.IsValid());
  // 20 for the header and 2 for the closing terminator; the loop adds each name with its own
  // terminator at two bytes a character.
  size_t expectedSize = 22;
  for (const std::wstring& name : names) expectedSize += 2 * (name.size() + 1);
  EXPECT_GE(GlobalSize(filled.Get()), expectedSize);
  HDROP drop = static_cast<HDROP>(filled.Get());
  // The index 0xFFFFFFFF asks the shell for the number of names.
  ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 3u);
  for (UINT i = 0; i < 3; ++i) {
    wchar_t name[1024];
    DragQueryFileW(drop, i, name, 1024);
    EXPECT_EQ(std::wstring(name), names[i]);
  }
  OVPathList back;
  ASSERT_TRUE(back.SetFromClipboardData(filled.Get(), CF_HDROP, nullptr, nullptr, nullptr));
  EXPECT_EQ(PathItems(back), names);
}

// Keeps the texts in the order they arrive, so a test can look at the last one.
class ProgressRecorder : public OVStatusReceiver {
 public:
  void SetStatusText(const OVString& text) override { texts.push_back(Wide(text)); }
  std::vector<std::wstring> texts;
};

TEST(OVPathList, DropOfAFolder_GathersItsTreeWithRelativeFolders) {
  const std::wstring root = ovmodtest::MakeScratchFolder();
  const std::wstring album = root + L"Album\\";
  CreateDirectoryW(album.c_str(), nullptr);
  CreateDirectoryW((album + L"CD1").c_str(), nullptr);
  ovmodtest::WriteTextFile(album + L"cover.jpg", "c");
  ovmodtest::WriteTextFile(album + L"CD1\\01.flac", "1");
  ovmodtest::WriteTextFile(root + L"loose.mp3", "l");

  OVPathList dropped;
  // The folder comes first and the loose file second; the order is checked further down.
  dropped.Add((root + L"Album").c_str());
  dropped.Add((root + L"loose.mp3").c_str());
  OVGlobalMemory block(dropped.ToDropFiles());

  OVPathList list;
  OVStringArray folders;
  OVStringArray relative;
  ProgressRecorder progress;
  ASSERT_TRUE(list.SetFromClipboardData(block.Get(), CF_HDROP, &progress, &folders, &relative));
  ASSERT_EQ(list.GetCount(), 3);
  ASSERT_EQ(relative.GetCount(), 3);
  // The file system's order inside the folder; pair each file with its relative folder.
  std::vector<std::wstring> pairs;
  // The file system's order is unknown, so the list has to be sorted. Joining each file with its
  // relative folder first keeps the two together; sorting the arrays apart would lose which
  // belongs to which.
  for (int i = 0; i < list.GetCount(); ++i) pairs.push_back(Wide(list[i]) + L" <- " + Wide(relative[i]));
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs, (std::vector<std::wstring>{album + L"CD1\\01.flac <- Album\\CD1\\", album + L"cover.jpg <- Album\\",
                                              root + L"loose.mp3 <- "}));
  // Just the sub-folder is listed: the dropped Album appears as the prefix, not as an entry.
  EXPECT_EQ(PathItems(folders), (std::vector<std::wstring>{L"Album\\CD1\\"}));
  // The two files of Album take indexes 0 and 1 in either order, so the file dropped after it must
  // be at 2.
  EXPECT_EQ(Wide(list[2]), root + L"loose.mp3") << "dropped names keep their order";
  ASSERT_FALSE(progress.texts.empty());
  // The counts run 1 and 2 for the gathered files, 2 again after the dropped folder, then 3 after
  // the loose file.
  EXPECT_EQ(progress.texts.back(), L"Gathering files (3 found)");

  OVPathList trailing;
  // The folder is given without a final backslash and without receiver or arrays, which are
  // optional.
  trailing.AddFolderFiles((root + L"Album").c_str(), L"X\\", nullptr, nullptr, nullptr);
  EXPECT_EQ(trailing.GetCount(), 2) << "the folder gets its backslash";
}

TEST(OVPathList, AddFolderFiles_NeverEntersOrListsAFolderLink) {
  // Made natively before the run (system/testdata/reparse_trees.py): a link out of the
  // tree and a link back to an ancestor.
  const std::wstring walk = ovtest::FixturePath(L"reparse\\walk\\");
  // If the link were an ordinary folder here, the test would say nothing about links.
  ASSERT_NE(GetFileAttributesW((walk + L"outside-link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  OVPathList list;
  OVStringArray folders;
  list.AddFolderFiles(walk.c_str(), OVString(), nullptr, &folders, nullptr);
  std::vector<std::wstring> files = PathItems(list);
  std::sort(files.begin(), files.end());
  // Five files, all from real folders. A followed link would add paths with the link's name in
  // them, and one back to an ancestor would repeat the tree.
  EXPECT_EQ(files, (std::vector<std::wstring>{walk + L"a.flac", walk + L"b.FLAC", walk + L"c.mp3",
                                              walk + L"sub\\deeper\\y.flac", walk + L"sub\\x.txt"}));
  std::vector<std::wstring> subfolders = PathItems(folders);
  std::sort(subfolders.begin(), subfolders.end());
  // The prefix passed in is empty, so these paths are relative to the walked folder itself. The
  // links are missing here too, not just from the files.
  EXPECT_EQ(subfolders, (std::vector<std::wstring>{L"sub\\", L"sub\\deeper\\"}));
}

TEST(OVPathList, TextBlock_DecodedThroughTheAnsiCodePageAndBoundedByTheBlock) {
  // The euro sign lies above 0xFF, so no single byte widened as it stands can produce it.
  const std::wstring text = L"C:\\caf\x00E9.mp3|\"D:\\x \x20AC.mp3\"";
  // A length of -1 makes the size include the terminator, which is taken off again below.
  const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), size, nullptr, nullptr);
  ansi.pop_back();  // no terminator: the block's end bounds the text
  OVGlobalMemory block(GlobalAlloc(GMEM_MOVEABLE, ansi.size()));
  memcpy(GlobalLock(block.Get()), ansi.data(), ansi.size());
  GlobalUnlock(block.Get());
  OVPathList list;
  ASSERT_TRUE(list.SetFromClipboardData(block.Get(), CF_TEXT, nullptr, nullptr, nullptr));
  // The expected items go through the same conversion, so the comparison holds under whatever ANSI
  // code page the machine uses, even one without these characters.
  OVString expected;
  expected.FromAnsi(ansi.c_str(), static_cast<int>(ansi.size()), true);
  OVPathList fromText;
  fromText.SetFromText(expected);
  EXPECT_EQ(PathItems(list), PathItems(fromText));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_NE(Wide(list[0]).find(L'\x00E9'), std::wstring::npos) << "bytes were widened one by one";

  list.Add(L"stale");
  // The block is readable, but its format is not one the list knows. The call must still drop the
  // old item.
  EXPECT_FALSE(list.SetFromClipboardData(block.Get(), CF_BITMAP, nullptr, nullptr, nullptr));
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(OVPathList, DropBlockFromOutside_RefusedWhenItsListDoesNotFitAndSurvivesEveryMutation) {
  OVPathList source;
  source.Add(L"C:\\a.mp3");
  source.Add(L"D:\\b c.flac");
  OVGlobalMemory block(source.ToDropFiles());
  // The names have 8 and 11 characters, 9 and 12 with their terminators: 22 + 42 = 64 bytes. The
  // string is cut to this size because the allocation may be larger.
  const size_t size = 22 + 2 * (9 + 12);
  std::string bytes(static_cast<const char*>(GlobalLock(block.Get())), size);
  GlobalUnlock(block.Get());
  ASSERT_EQ(ovsystem::CountDropFiles(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 2);
  // One byte less leaves 43 behind the header, which is 21 whole characters and not 22. The
  // closing terminator is lost and the count refused.
  EXPECT_EQ(ovsystem::CountDropFiles(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() - 1), -1);

  // With fWide cleared the wide names read as one-character names, among them "\\" and
  // ".", which are folders the list walks: the root of the current drive and the current
  // folder. From an empty folder of the prefix's own drive that walk stays small; from a
  // folder on Z: it would cover the whole machine.
  wchar_t previous[MAX_PATH];
  ASSERT_NE(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(ovmodtest::MakeScratchFolder().c_str()));
  // Offsets 0 and 16 hold pFiles and fWide, four bytes each: where the names start and how wide
  // they are.
  const std::vector<ovtest::SizeField> fields = {{0, 4}, {16, 4}};
  ovtest::ForEachMutation(bytes, fields, [](const std::string& mutated) {
    // Judged on the mutated bytes alone, before the copy gets its extra byte.
    const bool valid =
        ovsystem::CountDropFiles(reinterpret_cast<const uint8_t*>(mutated.data()), mutated.size()) >= 0;
    OVGlobalMemory copy(GlobalAlloc(GMEM_MOVEABLE, mutated.size() + 1));
    uint8_t* target = static_cast<uint8_t*>(GlobalLock(copy.Get()));
    memcpy(target, mutated.data(), mutated.size());
    target[mutated.size()] = 0x41;  // no free terminator after the block
    GlobalUnlock(copy.Get());
    OVPathList list;
    const bool read = list.SetFromClipboardData(copy.Get(), CF_HDROP, nullptr, nullptr, nullptr);
    // The copy may be a byte longer than the input, which can only make a list fit.
    if (valid) {
      EXPECT_TRUE(read);
    }
    // A refusal must not leave names that were read before the fault was found.
    if (!read) {
      EXPECT_EQ(list.GetCount(), 0);
    }
  });
  // The current folder belongs to the whole process, so later tests would otherwise run from the
  // scratch folder.
  SetCurrentDirectoryW(previous);
}

TEST(OVPathList, Clipboard_FileListsRoundTrip) {
  // A message-only window is never shown; it serves as the owner for opening the clipboard.
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  OVPathList list;
  list.Add(L"C:\\Music\\a.mp3");
  list.Add(L"C:\\Music\\b \x00E9.flac");
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    // Once SetClipboardData succeeds, the memory belongs to the system and must not be freed here.
    const bool placed = SetClipboardData(CF_HDROP, list.ToDropFiles()) != nullptr;
    CloseClipboard();
    // Checked after CloseClipboard, so a failure does not leave the clipboard open.
    // GetFromClipboard also needs it closed, as it opens the clipboard itself.
    ASSERT_TRUE(placed);
    OVPathList back;
    ASSERT_TRUE(back.GetFromClipboard(window));
    EXPECT_EQ(PathItems(back), PathItems(list));
  });
  ovtest::ClipboardRound([&] {
    ASSERT_TRUE(OpenClipboard(window));
    EmptyClipboard();
    // The clipboard is now empty: the call must report false and also drop the item the list held
    // before.
    CloseClipboard();
    OVPathList back;
    back.Add(L"C:\\Music\\stale.mp3");
    EXPECT_FALSE(back.GetFromClipboard(window));
    EXPECT_EQ(back.GetCount(), 0);
  });
  DestroyWindow(window);
}

TEST(OVPathList, RemoveMissingFiles_KeepsExistingFilesAndXmlfnItems) {
  const std::wstring root = ovmodtest::MakeScratchFolder();
  ovmodtest::WriteTextFile(root + L"here.mp3", "h");
  CreateDirectoryW((root + L"folder").c_str(), nullptr);
  OVPathList list;
  list.Add((root + L"here.mp3").c_str());
  list.Add((root + L"gone.mp3").c_str());
  // Exists on disk but is no file, so it has to go like the missing one.
  list.Add((root + L"folder").c_str());
  const std::wstring xmlfn = L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">" + root +
                             L"here.mp3</Item><Item Name=\"FileType\">mp3</Item></XMLFN>";
  // Stays because the path inside the XMLFN text is what is looked up; the text as a whole names
  // no file.
  list.Add(xmlfn.c_str());
  EXPECT_TRUE(list.RemoveMissingFiles());
  // The two removed items lay between the two kept ones, whose order is unchanged.
  EXPECT_EQ(PathItems(list), (std::vector<std::wstring>{root + L"here.mp3", xmlfn}));
}

}  // namespace
