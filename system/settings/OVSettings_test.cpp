// Settings nodes through OVSettings and the tools module, stored in the registry of the
// test prefix. Every test works below a node (and a key) named after this process, so
// that concurrent runs in the shared prefix never meet, and deletes it again.

#include "system/settings/OVSettings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVByteSink.h"
#include "core/OVDateTime.h"
#include "core/OVHandle.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVTestSupport.h"

using ovmodtest::Narrow;

namespace {

// The product settings key of the test module's ProductData.ini.
constexpr wchar_t kProductKey[] = L"Software\\Orvane\\Quavera Downloader";

std::wstring ProcessTag() {
  return std::to_wstring(GetCurrentProcessId());
}

// The registry promises no useful order of enumeration, so name lists are sorted before they are
// compared.
std::vector<std::wstring> SortedStrings(const OVStringArray& array) {
  std::vector<std::wstring> names;
  for (int i = 0; i < array.GetCount(); ++i) names.emplace_back(array[i].GetText());
  std::sort(names.begin(), names.end());
  return names;
}

// Reads a value straight from the registry: its type and bytes; false when missing.
bool ReadRaw(const std::wstring& keyPath, const wchar_t* name, DWORD* type, std::vector<uint8_t>* bytes) {
  OVRegKeyHandle key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  DWORD size = 0;
  // The first query passes no buffer and only learns the type and the size in bytes. The second
  // one fills a buffer of exactly that size.
  LONG result = RegQueryValueExW(key.Get(), name, nullptr, type, nullptr, &size);
  if (result == ERROR_SUCCESS) {
    bytes->assign(size, 0);
    result = RegQueryValueExW(key.Get(), name, nullptr, type, bytes->data(), &size);
  }
  return result == ERROR_SUCCESS;
}

// Writes past OVSettings, creating the key when it is missing, so that a test can plant a value in
// a form SetString would not produce. The size includes the terminator: "abc" is stored as (3 + 1)
// * 2 = 8 bytes.
bool WriteRawString(const std::wstring& keyPath, const wchar_t* name, const std::wstring& text) {
  OVRegKeyHandle key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.Receive(), nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  return RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Sizes are in bytes, so a caller looking for UTF-16 text passes its length times 2. An empty
// needle counts as not found, whereas std::search would report a match at the start.
bool Contains(const std::vector<uint8_t>& haystack, const void* needle, size_t size) {
  if (size == 0 || haystack.size() < size) return false;
  const auto* bytes = static_cast<const uint8_t*>(needle);
  return std::search(haystack.begin(), haystack.end(), bytes, bytes + size) != haystack.end();
}

// Each test gets the node "OVSettings test <pid>" below the product key, deleted again
// at the end together with anything the test left in it.
class SettingsTest : public ovmodtest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    root_ = L"OVSettings test " + ProcessTag();
  }
  void TearDown() override {
    // Deleted before the base class tears down, in the reverse order of SetUp, because the
    // deletion itself goes through OVSettings. A node the test never created does no harm here, as
    // the result is ignored.
    OVSettings(L"", 0).DeleteSubNode(root_.c_str());
    ModuleTest::TearDown();
  }
  // The node path of a node below this test's root.
  OVString Node(const std::wstring& below = std::wstring()) const {
    // An empty argument gives the root itself, without a trailing backslash.
    return OVString((below.empty() ? root_ : root_ + L"\\" + below).c_str());
  }
  // The same node as a registry path below HKEY_CURRENT_USER, for ReadRaw and WriteRawString,
  // which know nothing of the product key.
  std::wstring KeyOf(const std::wstring& below = std::wstring()) const {
    return std::wstring(kProductKey) + L"\\" + Node(below).GetText();
  }

  // Relative to the product key, as OVSettings expects its node paths.
  std::wstring root_;
};

using OVSettingsValues = SettingsTest;
using OVSettingsSecrets = SettingsTest;
using OVSettingsNames = SettingsTest;
using OVSettingsMove = SettingsTest;
using OVSettingsExport = SettingsTest;
using OVSettingsInterval = SettingsTest;
using OVSettingsWithoutModule = ovmodtest::ModuleTest;

TEST_F(OVSettingsValues, EveryTypeRoundTripsAndMissingValuesGiveTheDefault) {
  OVSettings node(Node(), 0);
  ASSERT_TRUE(node.IsOpen());
  EXPECT_EQ(node.GetPath(), Node());

  // With its terminator this takes 20001 * 2 = 40002 bytes, so a read through a small fixed buffer
  // would show up as a cut string.
  const std::wstring longText(20000, L'x');
  // Covers the empty string, which must come back as empty and not as the default, then accented
  // and Chinese letters, a surrogate pair and a line break.
  const wchar_t* strings[] = {L"", L"plain", L"\x00E9t\x00E9 \x4E2D\x6587 \xD83C\xDFB5", L"two\r\nlines",
                              longText.c_str()};
  for (size_t i = 0; i < std::size(strings); ++i) {
    SCOPED_TRACE(i);
    const std::wstring name = L"String " + std::to_wstring(i);
    ASSERT_TRUE(node.SetString(name.c_str(), strings[i]));
    OVString back;
    EXPECT_EQ(node.GetString(back, name.c_str(), L"default"), strings[i]);
  }
  // The default 12345 is not among the values, so a failed read cannot pass for a good one.
  for (int value : {0, 1, -1, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(node.SetInt(L"Int", value));
    EXPECT_EQ(node.GetInt(L"Int", 12345), value);
  }
  for (int size : {0, 1, 1000}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // The cast keeps the low eight bits, so the pattern wraps: i = 37 gives 259, stored as 3.
    for (int i = 0; i < size; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7);
    ASSERT_TRUE(node.SetBinary(L"Binary", bytes.data(), size));
    std::vector<uint8_t> back(1000, 0xEE);
    // Goes in as the buffer's capacity and comes back as the number of bytes read. A stored value
    // of length 0 still counts as found, unlike a missing one, for which GetBinary answers false.
    int backSize = 1000;
    ASSERT_TRUE(node.GetBinary(L"Binary", back.data(), &backSize));
    EXPECT_EQ(backSize, size);
    // Cuts off the unused 0xEE filler so that the comparison covers only the bytes the call
    // reported.
    back.resize(static_cast<size_t>(backSize));
    EXPECT_EQ(back, bytes);
  }
  GUID id;
  CoCreateGuid(&id);
  ASSERT_TRUE(node.SetGuid(L"Guid", &id));
  GUID back = {};
  EXPECT_TRUE(node.GetGuid(L"Guid", &back));
  EXPECT_TRUE(IsEqualGUID(back, id));
  OVString guidText;
  // A GUID can be read back as text: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  node.GetString(guidText, L"Guid");
  EXPECT_EQ(guidText.GetLength(), 38);  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}

  OVString missing;
  EXPECT_EQ(node.GetString(missing, L"Missing", L"fallback"), L"fallback");
  EXPECT_EQ(node.GetInt(L"Missing", -7), -7);
  uint8_t buffer[4];
  int bufferSize = 4;
  EXPECT_FALSE(node.GetBinary(L"Missing", buffer, &bufferSize));
  EXPECT_FALSE(node.GetGuid(L"Missing", &back));
}

// Numbers and strings convert into each other on reading. Text that holds no number gives the
// caller's default, here 5, and not 0.
TEST_F(OVSettingsValues, ReadsAcrossTypesAndRefusesBinaryThatDoesNotFit) {
  OVSettings node(Node(), 0);
  ASSERT_TRUE(node.SetInt(L"Number", 42));
  OVString text;
  EXPECT_EQ(node.GetString(text, L"Number"), L"42");
  ASSERT_TRUE(node.SetString(L"Text number", L"-17"));
  EXPECT_EQ(node.GetInt(L"Text number", 0), -17);
  ASSERT_TRUE(node.SetString(L"Word", L"none"));
  EXPECT_EQ(node.GetInt(L"Word", 5), 5);

  const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(node.SetBinary(L"Eight", bytes, 8));
  // One byte too small on purpose: 8 stored bytes against a capacity of 7. The call must fail and
  // leave the size at 7, so a caller cannot learn the needed size from it.
  uint8_t small[7] = {};
  int size = 7;
  EXPECT_FALSE(node.GetBinary(L"Eight", small, &size));
  EXPECT_EQ(size, 7);
  // The sink adds to what the buffer already holds: 2 bytes of "ab" and 8 stored bytes make 10,
  // with the last stored byte, 8, at index 9.
  OVByteBuffer appended;
  appended.Append("ab", 2);
  OVByteSink sink(&appended);
  ASSERT_TRUE(node.GetBinaryInto(L"Eight", &sink));
  ASSERT_EQ(appended.GetLength(), 10);
  EXPECT_EQ(appended.GetData()[0], 'a');
  EXPECT_EQ(appended.GetData()[9], 8);
}

TEST_F(OVSettingsValues, IndexedValuesAreStoredUnderTheResolvedName) {
  OVSettings node(Node(), 0);
  EXPECT_EQ(node.ResolveValueName(L"Volume", 0), L"Volume");
  // Index 0 is the bare name and any other index tested is put in brackets after it. The index is
  // thus only part of the name, and GetInt(L"Volume (3)") finds the value that was written with
  // index 3.
  EXPECT_EQ(node.ResolveValueName(L"Volume", 3), L"Volume (3)");
  ASSERT_TRUE(node.SetInt(L"Volume", 30, 3));
  ASSERT_TRUE(node.SetInt(L"Volume", 10));
  EXPECT_EQ(node.GetInt(L"Volume", 0, 3), 30);
  EXPECT_EQ(node.GetInt(L"Volume", 0), 10);
  EXPECT_EQ(node.GetInt(L"Volume (3)", 0), 30);
  // A missing index gives the default -1 and does not fall back to the value 10 under the bare
  // name.
  EXPECT_EQ(node.GetInt(L"Volume", -1, 4), -1);
}

TEST_F(OVSettingsValues, OpenFlagOneCreatesTheNodeAtOnce) {
  // With flag 0 the constructor creates nothing and reads answer their defaults; the first write
  // makes the node. Flag 1 makes it in the constructor, before any value is written.
  OVSettings lazy(Node(L"Lazy"), 0);
  EXPECT_FALSE(lazy.Exists());
  OVString text;
  EXPECT_EQ(lazy.GetString(text, L"Anything", L"d"), L"d");
  ASSERT_TRUE(lazy.SetInt(L"First", 1));
  EXPECT_TRUE(lazy.Exists());

  OVSettings eager(Node(L"Eager"), 1);
  EXPECT_TRUE(eager.Exists());
}

TEST_F(OVSettingsValues, RegistryNodeWorksOnAnyKey) {
  // This key lies outside the product key, where TearDown does not reach, so the test has to
  // delete it itself.
  const std::wstring keyPath = L"Software\\Quavera Tests\\OVSettings " + ProcessTag();
  {
    OVSettings node(HKEY_CURRENT_USER, keyPath.c_str());
    ASSERT_TRUE(node.IsOpen());
    EXPECT_EQ(node.GetPath(), keyPath.c_str());
    ASSERT_TRUE(node.SetString(L"Name", L"value"));
    DWORD type = 0;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadRaw(keyPath, L"Name", &type, &bytes));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // A second object on the same key sees the value while the first is still open, so the write
    // does not wait for the node to be closed.
    OVSettings again(HKEY_CURRENT_USER, keyPath.c_str());
    OVString text;
    EXPECT_EQ(again.GetString(text, L"Name"), L"value");
  }
  // Runs after the inner block has closed both nodes. Only the key named after this process goes;
  // the parent stays, since concurrent runs may have their own keys in it.
  OVSettings(HKEY_CURRENT_USER, L"Software\\Quavera Tests").DeleteSubNode((L"OVSettings " + ProcessTag()).c_str());
  EXPECT_FALSE(OVSettings(HKEY_CURRENT_USER, keyPath.c_str()).Exists());
}

TEST_F(OVSettingsSecrets, KeyedStringIsNeverStoredInTheClearAndNeedsTheSameKey) {
  const std::wstring secret = L"s3cret p\x00E4ssword";
  OVSettings node(Node(), 0);
  ASSERT_TRUE(node.SetString(L"Password", secret.c_str(), 0, L"Q7 key"));

  DWORD type = 0;
  std::vector<uint8_t> stored;
  // Read past OVSettings to see what is really stored: binary data instead of a REG_SZ string.
  ASSERT_TRUE(ReadRaw(KeyOf(), L"Password", &type, &stored));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  // The secret is searched for in both encodings, because a store that narrowed the text first
  // would pass the UTF-16 check alone.
  EXPECT_FALSE(Contains(stored, secret.data(), secret.size() * 2)) << "UTF-16 clear text";
  EXPECT_FALSE(Contains(stored, "s3cret", 6)) << "8-bit clear text";

  struct Case {
    const wchar_t* keyText;
    const wchar_t* expected;
  } cases[] = {
      {L"Q7 key", secret.c_str()},
      {L"Q7 KEY", L"default"},  // DPAPI's extra entropy is the exact key text
      {L"other", L"default"},
      {L"", L"default"},
  };
  // Only the exact key text opens the value. Another letter case, another text or an empty one
  // gives the default, so a caller cannot tell a wrong key from a missing value.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.keyText));
    OVString back;
    EXPECT_EQ(node.GetString(back, L"Password", L"default", 0, c.keyText), c.expected);
  }
}

TEST_F(OVSettingsSecrets, OldTwofishValuesAreStillRead) {
  // The old form: base64 text of the enciphered UTF-16 text with its terminator, under
  // the key text's key or the product's default key.
  // The node first: it loads the tools module, which sets the default key.
  OVSettings node(Node(), 0);
  OVString underKeyText(L"old secret");
  ASSERT_TRUE(underKeyText.Encrypt(L"Q7 key"));
  OVString underDefaultKey(L"older secret");
  ASSERT_TRUE(underDefaultKey.Encrypt(L""));
  // Planted through the registry, because SetString with a key text would write the new form.
  ASSERT_TRUE(WriteRawString(KeyOf(), L"Key text", underKeyText.GetText()));
  ASSERT_TRUE(WriteRawString(KeyOf(), L"Default key", underDefaultKey.GetText()));
  ASSERT_TRUE(WriteRawString(KeyOf(), L"Not enciphered", L"plain words"));

  struct Case {
    const wchar_t* name;
    const wchar_t* keyText;
    const wchar_t* expected;
  } cases[] = {
      {L"Key text", L"Q7 key", L"old secret"},
      {L"Key text", L"q7 KEY", L"old secret"},  // the old key ignored letter case
      {L"Key text", L"wrong", L"default"},
      {L"Default key", L"any key text", L"older secret"},
      {L"Not enciphered", L"Q7 key", L"default"},
  };
  // A value under the default key opens whatever key text the caller passes. Text that was never
  // enciphered is not handed back as it stands but gives the default.
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name) + " / " + Narrow(c.keyText));
    OVString back;
    EXPECT_EQ(node.GetString(back, c.name, L"default", 0, c.keyText), c.expected);
  }
  // Rewritten, the value takes the new form.
  ASSERT_TRUE(node.SetString(L"Key text", L"old secret", 0, L"Q7 key"));
  // The type shows the change of form: the old value was planted as REG_SZ, and after SetString
  // the same name holds REG_BINARY.
  DWORD type = 0;
  std::vector<uint8_t> stored;
  ASSERT_TRUE(ReadRaw(KeyOf(), L"Key text", &type, &stored));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
}

TEST_F(OVSettingsNames, ListsDeletesAndClears) {
  OVSettings node(Node(), 0);
  for (const wchar_t* name : {L"b", L"a", L"c \x00E9"}) ASSERT_TRUE(node.SetInt(name, 1));
  for (const wchar_t* child : {L"Child 1", L"Child 2"}) {
    // Writing to the grandchild creates the nodes above it as well, so each child exists without a
    // value of its own.
    ASSERT_TRUE(OVSettings((Node(child) + L"\\Grandchild").GetText(), 0).SetInt(L"v", 1));
  }
  OVStringArray names;
  names.Add(L"kept");
  // The last argument says whether the array is emptied first. With false the names are added
  // behind "kept"; with true, as in the next call, the earlier content is gone.
  ASSERT_TRUE(node.GetValueNames(names, false));
  EXPECT_EQ(SortedStrings(names), (std::vector<std::wstring>{L"a", L"b", L"c \x00E9", L"kept"}));
  ASSERT_TRUE(node.GetSubNodeNames(names, true));
  EXPECT_EQ(SortedStrings(names), (std::vector<std::wstring>{L"Child 1", L"Child 2"}));

  EXPECT_TRUE(node.DeleteValue(L"a"));
  // The second deletion answers false because the value no longer exists.
  EXPECT_FALSE(node.DeleteValue(L"a"));
  // Takes the whole subtree along, which the check on the grandchild confirms.
  EXPECT_TRUE(node.DeleteSubNode(L"Child 1"));
  EXPECT_FALSE(OVSettings(Node(L"Child 1\\Grandchild"), 0).Exists());
  EXPECT_FALSE(node.DeleteSubNode(L""));  // never the node itself
  EXPECT_TRUE(node.Exists());

  // Values and subnodes are cleared by separate calls, and the node itself outlives both.
  EXPECT_TRUE(node.ClearValues());
  ASSERT_TRUE(node.GetValueNames(names, true));
  EXPECT_EQ(names.GetCount(), 0);
  EXPECT_TRUE(node.ClearSubNodes());
  ASSERT_TRUE(node.GetSubNodeNames(names, true));
  EXPECT_EQ(names.GetCount(), 0);
  EXPECT_TRUE(node.Exists());
}

TEST_F(OVSettingsNames, NodeDeletedUnderAnOpenHandleIsMadeAgainOnWrite) {
  OVSettings node(Node(L"Volatile"), 1);
  ASSERT_TRUE(node.SetInt(L"v", 1));
  // The deletion goes through another object, so the first node still holds its handle to a key
  // that is gone.
  ASSERT_TRUE(OVSettings(Node(), 0).DeleteSubNode(L"Volatile"));
  EXPECT_FALSE(node.Exists());
  // A read on the deleted node gives the default and must not fail in any other way.
  EXPECT_EQ(node.GetInt(L"v", -1), -1);
  ASSERT_TRUE(node.SetInt(L"v", 2));
  // Read through a fresh object: the value must have reached a key made anew under the same path,
  // not just the old handle.
  EXPECT_EQ(OVSettings(Node(L"Volatile"), 0).GetInt(L"v", -1), 2);
}

TEST_F(OVSettingsMove, MovesTheWholeTreeAndRemovesTheSource) {
  {
    // The block closes all nodes below the source and the target before the move starts.
    OVSettings source(Node(L"Old"), 0);
    ASSERT_TRUE(source.SetInt(L"Top", 1));
    ASSERT_TRUE(source.SetString(L"Secret", L"hidden", 0, L"k"));
    ASSERT_TRUE(OVSettings(Node(L"Old\\A"), 0).SetString(L"Mid", L"m"));
    ASSERT_TRUE(OVSettings(Node(L"Old\\A\\B"), 0).SetInt(L"Deep", 3));
    // The target has a value of its own; the move overwrites what it brings.
    OVSettings target(Node(L"New\\Place"), 0);
    ASSERT_TRUE(target.SetInt(L"Top", 99));
    ASSERT_TRUE(target.SetInt(L"Own", 7));
  }
  EXPECT_TRUE(MoveSettingsNode(Node(L"Old"), Node(L"New\\Place")));

  EXPECT_FALSE(OVSettings(Node(L"Old"), 0).Exists());
  OVSettings moved(Node(L"New\\Place"), 0);
  // The two values show a merge: "Top" comes from the source and replaces 99, while "Own", which
  // the source lacks, stays 7.
  EXPECT_EQ(moved.GetInt(L"Top", 0), 1);
  EXPECT_EQ(moved.GetInt(L"Own", 0), 7);
  OVString text;
  // The enciphered value must still open with its key text after the move.
  EXPECT_EQ(moved.GetString(text, L"Secret", L"", 0, L"k"), L"hidden");
  EXPECT_EQ(OVSettings(Node(L"New\\Place\\A"), 0).GetString(text, L"Mid"), L"m");
  EXPECT_EQ(OVSettings(Node(L"New\\Place\\A\\B"), 0).GetInt(L"Deep", 0), 3);
}

TEST_F(OVSettingsMove, MoveIntoItselfChangesNothing) {
  ASSERT_TRUE(OVSettings(Node(L"Self"), 0).SetInt(L"v", 1));
  // The three targets are the node itself, a node inside it, and the node again in other letters
  // with a trailing backslash. Registry names ignore case, so a plain text comparison of the paths
  // would take the last one for a different node, and removing the source afterwards would lose
  // the data.
  for (const wchar_t* target : {L"Self", L"Self\\Inner", L"self\\"}) {
    SCOPED_TRACE(Narrow(target));
    // The result is left unchecked on purpose of scope: this test fixes only that the data
    // survives, not what the call answers.
    MoveSettingsNode(Node(L"Self"), Node(target));
    EXPECT_EQ(OVSettings(Node(L"Self"), 0).GetInt(L"v", 0), 1);
  }
}

TEST_F(OVSettingsMove, SourceStaysWhenTheTargetCannotBeWritten) {
  {
    OVSettings source(Node(L"Kept"), 0);
    ASSERT_TRUE(source.SetInt(L"Top", 1));
    ASSERT_TRUE(OVSettings(Node(L"Kept\\A"), 0).SetInt(L"Deep", 2));
  }
  // A registry key name is at most 255 characters: this target can never be created.
  const std::wstring unwritable(300, L'x');
  EXPECT_FALSE(MoveSettingsNode(Node(L"Kept"), Node(unwritable)));
  // Both levels are checked, since a source removed after a failed copy would lose the only data
  // there is.
  EXPECT_EQ(OVSettings(Node(L"Kept"), 0).GetInt(L"Top", 0), 1);
  EXPECT_EQ(OVSettings(Node(L"Kept\\A"), 0).GetInt(L"Deep", 0), 2);
}

TEST_F(OVSettingsExport, FileReadsBackThroughTheSystemIniReader) {
  const std::wstring secret = L"do not export me";
  {
    OVSettings zone(Node(L"Zone"), 0);
    ASSERT_TRUE(zone.SetInt(L"Volume", 80));
    ASSERT_TRUE(zone.SetString(L"Preset", L" Hall \x00E9 "));
    ASSERT_TRUE(zone.SetString(L"Secret", secret.c_str(), 0, L"k"));
    OVSettings audio(Node(L"Zone\\Audio"), 0);
    ASSERT_TRUE(audio.SetString(L"Notes", L"a\r\nb"));
    const uint8_t curve[3] = {1, 2, 0xFF};
    ASSERT_TRUE(audio.SetBinary(L"Curve", curve, 3));
    ASSERT_TRUE(OVSettings(Node(L"Zone\\Audio\\Deep"), 0).SetInt(L"Level", 2));
    ASSERT_TRUE(OVSettings(Node(L"Zone\\Video"), 0).SetInt(L"Skipped", 1));
  }
  const std::wstring folder = ovmodtest::MakeScratchFolder();
  const std::wstring file = folder + L"Preset.ini";
  const OVString nodePath = Node(L"Zone");

  // Kind 1 writes just the named nodes, with the empty name standing for the node itself, so
  // "Deep" and "Video" stay out. Kind 0 takes each named node with everything below it. A name
  // that does not exist is no error and gives a file without sections.
  struct Case {
    int kind;
    std::vector<const wchar_t*> names;
    std::vector<std::wstring> sections;  // node paths below the test root
  } cases[] = {
      {1, {L"", L"Audio"}, {L"Zone", L"Zone\\Audio"}},
      {0, {L"Audio"}, {L"Zone\\Audio", L"Zone\\Audio\\Deep"}},
      {1, {L"Missing"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The cases share one file, so the exact comparison below also requires each export to replace
    // the previous content. The last case expects no sections right after one that wrote two.
    ASSERT_TRUE(ExportSettingsToFile(c.kind, file.c_str(), nodePath, c.names.data(), static_cast<int>(c.names.size())));
    std::vector<wchar_t> sectionNames(4096);
    DWORD length = GetPrivateProfileSectionNamesW(sectionNames.data(), 4096, file.c_str());
    std::vector<std::wstring> found;
    // The reader returns the names one after another, each with its own terminator: "ab" and "c"
    // lie as ab, 0, c, 0, and the step from "ab" is 2 + 1 = 3 characters. The loop ends at the
    // returned length or at an empty name.
    for (const wchar_t* p = sectionNames.data(); p < sectionNames.data() + length && *p; p += wcslen(p) + 1) {
      found.emplace_back(p);
    }
    std::vector<std::wstring> expected;
    for (const std::wstring& section : c.sections) expected.push_back(root_ + L"\\" + section);
    // Compared without sorting, so the order of the sections counts too: a node comes before the
    // nodes below it.
    EXPECT_EQ(found, expected);
  }

  // No names with kind 0 means the whole tree, as the reads from "Deep" and "Video" below confirm.
  ASSERT_TRUE(ExportSettingsToFile(0, file.c_str(), nodePath, nullptr, 0));
  auto read = [&](const std::wstring& section, const wchar_t* name) {
    wchar_t value[512] = {};
    GetPrivateProfileStringW((root_ + L"\\" + section).c_str(), name, L"(missing)", value, 512, file.c_str());
    return std::wstring(value);
  };
  // Written in hex with eight digits: 80 is 5 * 16 + 0, so 00000050.
  EXPECT_EQ(read(L"Zone", L"Volume"), L"dword:00000050");
  // The system reader trims spaces around an unquoted value and removes a surrounding pair of
  // quotes, so the outer spaces survive only if the file holds the text in quotes.
  EXPECT_EQ(read(L"Zone", L"Preset"), L" Hall \x00E9 ");
  EXPECT_EQ(read(L"Zone\\Audio", L"Curve"), L"hex:01,02,ff");
  // A line break cannot stand in an INI line, so this text is written as its UTF-16 bytes, low
  // byte first: "a" is 61,00, the break 0d,00,0a,00, "b" 62,00, and 00,00 the terminator. The 1 in
  // brackets is the registry type REG_SZ.
  EXPECT_EQ(read(L"Zone\\Audio", L"Notes"), L"hex(1):61,00,0d,00,0a,00,62,00,00,00");
  EXPECT_EQ(read(L"Zone\\Audio\\Deep", L"Level"), L"dword:00000002");
  EXPECT_EQ(read(L"Zone\\Video", L"Skipped"), L"dword:00000001");
  // rfind with position 0 can only match at the start, so this tests for the prefix. The secret is
  // exported in its stored, enciphered bytes.
  EXPECT_EQ(read(L"Zone", L"Secret").rfind(L"hex:", 0), 0u);

  const std::vector<uint8_t> bytes = ovtest::ReadFileBytes(file);
  ASSERT_GE(bytes.size(), 2u);
  // FF FE is the UTF-16 little-endian byte order mark, by which the system's INI functions
  // recognise a Unicode file.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xFE);
  EXPECT_FALSE(Contains(bytes, secret.data(), secret.size() * 2));
  // The file goes first, because RemoveDirectoryW removes only an empty folder.
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
}

TEST_F(OVSettingsInterval, DueOnlyAfterTheDaysHavePassed) {
  // Static because the clock hooks are lambdas without captures, which can still reach a variable
  // of static storage.
  static SYSTEMTIME clock;
  clock = SYSTEMTIME{2024, 3, 0, 10, 12, 0, 0, 0};
  OVDateTime::SetClockForTesting(nullptr, [](SYSTEMTIME* now) { *now = clock; });
  OVSettings node(Node(), 0);

  // The steps depend on each other through the stored stamp. Day 10 stamps, and day 12 is 2 days
  // on and must not stamp again, or day 17 would count 5 days instead of 7. Day 17 is due at
  // exactly 7 and stamps. Day 18 is 1 day on, short of both 7 and 1.5, and day 19 is 2 days on,
  // past 1.5.
  struct Step {
    int day;
    double days;
    bool whenUnset;
    bool expected;
  } steps[] = {
      {10, 7, true, true},    // unset: stamps now, answers whenUnset
      {12, 7, true, false},   // two days later
      {17, 7, false, true},   // seven days after the stamp: due, stamps again
      {18, 7, false, false},  // one day after the new stamp
      {18, 1.5, false, false}, {19, 1.5, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.day);
    clock.wDay = static_cast<WORD>(step.day);
    OVDateTime::SetClockForTesting(nullptr, [](SYSTEMTIME* now) { *now = clock; });
    EXPECT_EQ(node.IsIntervalDue(L"Last Check", step.days, step.whenUnset), step.expected);
  }
  // The stamp is the time's day-number text, as every stored date is written.
  clock = SYSTEMTIME{2024, 3, 0, 30, 12, 34, 56, 789};
  // A tick count that stands still: Now() would otherwise move on by the milliseconds
  // between the stamp and the comparison.
  OVDateTime::SetClockForTesting([]() -> DWORD { return 5000; }, [](SYSTEMTIME* now) { *now = clock; });
  // The last stamp is from day 19, so day 30 is more than 7 days later: the call answers true and
  // writes the new stamp that is read next.
  EXPECT_TRUE(node.IsIntervalDue(L"Last Check", 7, false));
  OVString stamp;
  node.GetString(stamp, L"Last Check");
  EXPECT_EQ(Narrow(stamp.GetText()), Narrow(OVDateTime::Now().ToNumberText().GetText()));
  OVSettings fresh(Node(), 0);
  // Each value name has its own stamp: "Other" is still unset and answers the whenUnset argument,
  // although "Last Check" was stamped just before.
  EXPECT_FALSE(fresh.IsIntervalDue(L"Other", 1, false));
  // The hooks are not tied to this test's objects, so they are taken out again before other tests
  // ask for the time.
  OVDateTime::SetClockForTesting(nullptr, nullptr);
}

TEST_F(OVSettingsWithoutModule, EveryOperationAnswersItsDefault) {
  // Points the loader at a scratch folder without the tools module, so even a node opened with
  // flag 1 stays closed.
  SetInstallationModuleFolder(OVString(ovmodtest::MakeScratchFolder().c_str()));
  OVSettings node(L"Properties", 1);
  EXPECT_FALSE(node.IsOpen());
  OVString text;
  EXPECT_EQ(node.GetString(text, L"Name", L"d"), L"d");
  EXPECT_EQ(node.GetInt(L"Name", 3), 3);
  int size = 4;
  uint8_t bytes[4];
  EXPECT_FALSE(node.GetBinary(L"Name", bytes, &size));
  EXPECT_FALSE(node.SetString(L"Name", L"v"));
  EXPECT_FALSE(node.SetInt(L"Name", 1));
  EXPECT_FALSE(node.SetBinary(L"Name", bytes, 4));
  OVStringArray names;
  names.Add(L"x");
  // The call fails but still empties the array as asked, so the caller never takes the old entry
  // "x" for a value name.
  EXPECT_FALSE(node.GetValueNames(names, true));
  EXPECT_EQ(names.GetCount(), 0);
  EXPECT_FALSE(node.GetSubNodeNames(names, false));
  EXPECT_FALSE(node.DeleteValue(L"Name"));
  EXPECT_FALSE(node.ClearValues());
  EXPECT_FALSE(node.Exists());
  EXPECT_TRUE(node.GetPath().IsEmpty());
  // Without the module the index is not applied: the name comes back as it is, not as "Name (3)".
  EXPECT_EQ(node.ResolveValueName(L"Name", 3), L"Name");
  // False although whenUnset is true: with nowhere to keep a stamp, the interval is reported as
  // not due.
  EXPECT_FALSE(node.IsIntervalDue(L"Name", 1, true));
  EXPECT_EQ(node.Unused16(1), -1);
  EXPECT_FALSE(node.Unused17(L"x"));
  EXPECT_FALSE(node.Unused18(L"x"));
  EXPECT_FALSE(node.Unused19(1, L"x", 2, 3));
}

}  // namespace
