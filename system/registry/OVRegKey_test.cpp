/*
 * Checks the key owner and the two tree functions against the real registry. Values are often
 * written or read back with plain Win32 calls (WriteRaw, ReadRaw), so a mistake in the class
 * cannot cancel itself out by appearing on both sides. SetUp only chooses a path for the test; the
 * key itself comes into being when the test writes a raw value or creates it through the class,
 * and TearDown deletes whatever is there. The aliases of the fixture give each group of tests its
 * own suite name. The view test works under HKEY_LOCAL_MACHINE without the fixture and deletes its
 * key itself.
 */
#include "system/registry/OVRegKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/OVHandle.h"

namespace {

// A key of this test process's own under HKEY_CURRENT_USER\Software (the Wine prefix
// is shared by concurrent runs), removed with everything below it after each test.
class OVRegKeyFixture : public ::testing::Test {
 protected:
  // The process id separates programs running at the same time, the counter separates the tests
  // inside one. No key is created here, which lets a test check that an operation created none.
  void SetUp() override {
    static int counter = 0;
    path_ = L"Software\\QuaveraTests\\OVRegKey-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(++counter);
  }
  // The objects of the test body are destroyed before this runs, so their handles no longer delay
  // the deletion. For a test that made no key the call finds nothing, and its result is ignored.
  void TearDown() override {
    // The shared parent stays: deleted "when empty" here, it was marked deleted under
    // another test program creating its own key below it at that moment.
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
  }

  // Writes a raw value below the test key (sub may name a sub-key path or be empty).
  void WriteRaw(const std::wstring& sub, const wchar_t* name, DWORD type, const void* data, DWORD size) {
    OVRegKeyHandle key;
    std::wstring path = sub.empty() ? path_ : path_ + L"\\" + sub;
    // Missing keys along the path are created too, so "tree\a\b\c" takes one call. A failed ASSERT
    // leaves only this helper; the test itself goes on and usually fails at its next check.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Receive(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }

  // The type and bytes of a value as the system reads them; type 0 when it is missing.
  std::vector<BYTE> ReadRaw(const std::wstring& path, const wchar_t* name, DWORD* type) {
    // Larger than any value these tests store (the largest has 20000 bytes). A value that did not
    // fit would be reported as missing.
    std::vector<BYTE> data(70000);
    DWORD size = static_cast<DWORD>(data.size());
    *type = 0;
    OVRegKeyHandle key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) return {};
    LONG status = RegQueryValueExW(key.Get(), name, nullptr, type, data.data(), &size);
    // The failed call may already have stored a type, for instance with ERROR_MORE_DATA, so it is
    // put back to 0 and the caller can rely on 0 for a value that was not read.
    if (status != ERROR_SUCCESS) {
      *type = 0;
      return {};
    }
    data.resize(size);
    return data;
  }

  bool KeyExists(const std::wstring& path) {
    // The handle closes on return, so asking does not keep a key alive that is being deleted.
    OVRegKeyHandle key;
    return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, key.Receive()) == ERROR_SUCCESS;
  }

  std::wstring path_;
};

using OVRegKeyOpen = OVRegKeyFixture;

// HKEY_CURRENT_USER\Software is shared by both registry views, so the key created through the
// 64-bit view can be opened through the 32-bit one. What differs is the view bits each owner
// remembers.
TEST_F(OVRegKeyOpen, CreateOpenClose_HoldKeyAndViewBits) {
  OVRegKey created(HKEY_CURRENT_USER, path_.c_str(), true, KEY_ALL_ACCESS | KEY_WOW64_64KEY);
  ASSERT_TRUE(created.IsOpen());
  EXPECT_EQ(created.GetView(), static_cast<REGSAM>(KEY_WOW64_64KEY));
  EXPECT_TRUE(created != nullptr);

  OVRegKey opened;
  EXPECT_EQ(opened.Open(HKEY_CURRENT_USER, path_.c_str(), KEY_READ | KEY_WOW64_32KEY), ERROR_SUCCESS);
  EXPECT_EQ(opened.GetView(), static_cast<REGSAM>(KEY_WOW64_32KEY));
  // Kept to show below that the failed open left this very handle in place, not merely some open
  // key.
  HKEY held = opened.GetHandle();

  // A failed open keeps the key held before.
  EXPECT_EQ(opened.Open(HKEY_CURRENT_USER, (path_ + L"\\missing").c_str(), KEY_READ), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(opened == held);
  EXPECT_EQ(opened.GetView(), static_cast<REGSAM>(KEY_WOW64_32KEY));

  EXPECT_EQ(opened.CloseWithStatus(), ERROR_SUCCESS);
  EXPECT_FALSE(opened.IsOpen());
  // Closing also clears the view bits, so a closed owner does not pass on the view of its former
  // key.
  EXPECT_EQ(opened.GetView(), 0u);
  EXPECT_EQ(opened.CloseWithStatus(), ERROR_SUCCESS);  // nothing held
}

TEST_F(OVRegKeyOpen, CreateReportsDisposition) {
  OVRegKey key;
  DWORD disposition = 0;
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, path_.c_str(), nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // The second call on the same object opens the key again, then closes the handle held from the
  // first; ERROR_SUCCESS here covers that close as well.
  ASSERT_EQ(key.Create(HKEY_CURRENT_USER, path_.c_str(), nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
}

TEST_F(OVRegKeyOpen, WithoutKey_EveryOperationAnswers13) {
  // Opening a missing key with create false leaves the object without a key, which is the state
  // all the calls below start from.
  OVRegKey none(HKEY_CURRENT_USER, (path_ + L"\\missing").c_str(), false, KEY_READ);
  EXPECT_FALSE(none.IsOpen());
  DWORD type = 0, size = 0;
  int length = 10;
  wchar_t buffer[10];
  EXPECT_EQ(none.DeleteValue(L"x"), 13);
  EXPECT_EQ(none.DeleteSubKey(L"x"), 13);
  EXPECT_EQ(none.QueryValue(L"x", &type, nullptr, &size), 13);
  EXPECT_EQ(none.SetValue(L"x", REG_DWORD, &size, 4), 13);
  EXPECT_EQ(none.QueryString(L"x", buffer, &length), 13);
  EXPECT_EQ(none.SetString(L"x", L"y"), 13);
  // The reading calls with a default have no status to return, so a missing key shows as the
  // default.
  EXPECT_STREQ(none.GetString(L"x", L"fallback").GetText(), L"fallback");
  EXPECT_EQ(none.GetInt(L"x", -5), -5);
  EXPECT_FALSE(none.HasStringValue(L"x"));
  // Neither the failed open nor the refused writes may have created the key.
  EXPECT_FALSE(KeyExists(path_));
}

// Registry views: a key made in the 32-bit view of the machine's software key is not
// seen through the 64-bit view.
TEST(OVRegKeyView, ThirtyTwoBitViewIsSeparateFromSixtyFourBitView) {
  std::wstring path = L"Software\\QuaveraTests-View-" + std::to_wstring(GetCurrentProcessId());
  {
    // The block closes this handle before the key is opened through both views and finally
    // deleted.
    OVRegKey key;
    LONG status = key.Create(HKEY_LOCAL_MACHINE, path.c_str(), nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr, nullptr);
    // Writing under HKEY_LOCAL_MACHINE needs elevated rights; without them the test is skipped
    // rather than failed.
    if (status == ERROR_ACCESS_DENIED) GTEST_SKIP() << "the machine key is not writable here";
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(key.SetString(L"Marker", L"32"), ERROR_SUCCESS);
  }
  OVRegKey in32(HKEY_LOCAL_MACHINE, path.c_str(), false, KEY_READ | KEY_WOW64_32KEY);
  OVRegKey in64(HKEY_LOCAL_MACHINE, path.c_str(), false, KEY_READ | KEY_WOW64_64KEY);
  EXPECT_STREQ(in32.GetString(L"Marker", L"").GetText(), L"32");
  // The 64-bit path was not created, so the open fails and nothing is held.
  EXPECT_FALSE(in64.IsOpen());
  // Closed first, so the deletion takes effect at once instead of waiting for this handle. The
  // deletion must name the 32-bit view again, since the key exists only there.
  in32.Close();
  EXPECT_EQ(RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0), ERROR_SUCCESS);
}

using OVRegKeyValues = OVRegKeyFixture;

TEST_F(OVRegKeyValues, QueryString_TypeTerminatorAndLengthRules) {
  DWORD number = 42;
  const wchar_t unterminated[] = {L'a', L'b', L'c'};
  // Five bytes: two whole characters and half of a third, which QueryString must refuse when it
  // fills a buffer.
  const BYTE odd[] = {'a', 0, 'b', 0, 0};
  WriteRaw(L"", L"dword", REG_DWORD, &number, 4);
  WriteRaw(L"", L"unterminated", REG_SZ, unterminated, sizeof(unterminated));
  WriteRaw(L"", L"odd", REG_SZ, odd, sizeof(odd));
  WriteRaw(L"", L"empty", REG_SZ, nullptr, 0);
  // Sizes are in bytes with the terminator: "hello" is 6 characters, 12 bytes; "%TEMP%" below is 7
  // characters, 14 bytes.
  WriteRaw(L"", L"text", REG_SZ, L"hello", 12);
  WriteRaw(L"", L"expand", REG_EXPAND_SZ, L"%TEMP%", 14);

  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), false, KEY_READ);
  ASSERT_TRUE(key.IsOpen());
  struct Case {
    const wchar_t* name;
    LONG status;
    int length;
    const wchar_t* text;
  } cases[] = {
      {L"dword", 13, 0, nullptr},
      {L"unterminated", 13, 0, nullptr},
      {L"odd", 13, 0, nullptr},
      {L"empty", 0, 0, L""},
      {L"text", 0, 6, L"hello"},
      {L"expand", 0, 7, L"%TEMP%"},
      {L"missing", ERROR_FILE_NOT_FOUND, 0, nullptr},
  };
  // Wine terminates REG_SZ data when it stores it, so there the unterminated case
  // cannot be made.
  DWORD rawType = 0;
  // Found out by reading the value back: 6 bytes mean the three characters were stored as given, 8
  // bytes mean a terminator was added.
  bool storedUnterminated = ReadRaw(path_, L"unterminated", &rawType).size() == sizeof(unterminated);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    if (!storedUnterminated && wcscmp(c.name, L"unterminated") == 0) continue;
    wchar_t buffer[32];
    // The filling shows whether a terminator was really written. For the value of 0 bytes the
    // system stores nothing, so an untouched buffer would still begin with "#".
    wmemset(buffer, L'#', 32);
    int length = 32;
    EXPECT_EQ(key.QueryString(c.name, buffer, &length), c.status);
    // Every failing case expects 0, so the capacity of 32 passed in must not survive an error.
    EXPECT_EQ(length, c.length);
    if (c.text != nullptr) {
      EXPECT_STREQ(buffer, c.text);
    }
  }

  // Without a buffer the call measures; a buffer too small reports ERROR_MORE_DATA.
  int length = 0;
  EXPECT_EQ(key.QueryString(L"text", nullptr, &length), ERROR_SUCCESS);
  EXPECT_EQ(length, 6);
  wchar_t small[3];
  // Three characters are 6 bytes, too few for the 12 stored; the length must come back as 0, not
  // as the size needed.
  length = 3;
  EXPECT_EQ(key.QueryString(L"text", small, &length), ERROR_MORE_DATA);
  EXPECT_EQ(length, 0);
}

TEST_F(OVRegKeyValues, SetString_WritesTextAndTerminator) {
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), true, KEY_ALL_ACCESS);
  EXPECT_EQ(key.SetString(L"three", L"abc"), ERROR_SUCCESS);
  EXPECT_EQ(key.SetString(L"expand", L"%x%", REG_EXPAND_SZ), ERROR_SUCCESS);
  EXPECT_EQ(key.SetString(L"null", nullptr), 13);
  DWORD type = 0;
  std::vector<BYTE> data = ReadRaw(path_, L"three", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Three characters and the terminator, 4 x 2 bytes.
  EXPECT_EQ(data.size(), 8u);
  ReadRaw(path_, L"expand", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
  // Type 0 from ReadRaw means that the refused null text left no value behind.
  ReadRaw(path_, L"null", &type);
  EXPECT_EQ(type, 0u);
}

// SetString stores the text with its terminator, (length + 1) x 2 bytes, and the value
// reads back alike through QueryString and GetString: the empty text (which the system
// would not terminate on its own), a short one, one above U+FFFF, one longer than a
// first guess of a buffer, under both string types.
TEST_F(OVRegKeyValues, SetString_StoresTheTerminatorAndReadsBackBothWays) {
  struct Case {
    const wchar_t* name;
    std::wstring text;
    DWORD type;
  };
  // In UTF-16 the character above U+FFFF takes two units, so the "wide" text has 7 units and is
  // stored as 8 x 2 = 16 bytes. The "long" text is stored as 5001 x 2 = 10002 bytes.
  const Case cases[] = {
      {L"empty", L"", REG_SZ},
      {L"short", L"abc", REG_SZ},
      {L"wide", L"caf\u00e9 \U0001F600", REG_SZ},
      {L"long", std::wstring(5000, L'q'), REG_SZ},
      {L"expand", L"%TEMP%\\x", REG_EXPAND_SZ},
  };
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), true, KEY_ALL_ACCESS);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    ASSERT_EQ(key.SetString(c.name, c.text.c_str(), c.type), ERROR_SUCCESS);
    DWORD type = 0;
    const std::vector<BYTE> data = ReadRaw(path_, c.name, &type);
    EXPECT_EQ(type, c.type);
    const size_t units = c.text.size() + 1;
    ASSERT_EQ(data.size(), units * sizeof(wchar_t));
    // Built with an explicit length, so the stored terminator takes part in the comparison instead
    // of ending the text.
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(data.data()), units), c.text + L'\0');

    int length = 0;
    EXPECT_EQ(key.QueryString(c.name, nullptr, &length), ERROR_SUCCESS);
    EXPECT_EQ(length, static_cast<int>(units));
    // Exactly as many characters as the measuring call reported, which shows that its count leaves
    // room for the terminator and needs nothing extra.
    std::vector<wchar_t> buffer(units, L'#');
    length = static_cast<int>(units);
    EXPECT_EQ(key.QueryString(c.name, buffer.data(), &length), ERROR_SUCCESS);
    EXPECT_EQ(length, static_cast<int>(units));
    EXPECT_EQ(std::wstring(buffer.data()), c.text);
    EXPECT_EQ(std::wstring(key.GetString(c.name, L"(none)").GetText()), c.text);
  }
}

TEST_F(OVRegKeyValues, SetStringData_MultiNeedsACount) {
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), true, KEY_ALL_ACCESS);
  const wchar_t multi[] = L"one\0two\0";  // two texts and the closing terminator
  EXPECT_EQ(key.SetStringData(multi, L"refused", true, -1), ERROR_INVALID_PARAMETER);
  // Nine characters: "one" and "two" with a terminator each make 8, and the literal's own zero
  // closes the list. That gives the 18 bytes expected below.
  EXPECT_EQ(key.SetStringData(multi, L"multi", true, 9), ERROR_SUCCESS);
  // With -1 the length is measured: 5 characters and the terminator, 12 bytes.
  EXPECT_EQ(key.SetStringData(L"plain", L"sz", false, -1), ERROR_SUCCESS);
  EXPECT_EQ(key.SetStringData(nullptr, L"null", false, -1), ERROR_INVALID_PARAMETER);

  DWORD type = 0;
  ReadRaw(path_, L"refused", &type);
  EXPECT_EQ(type, 0u) << "a refused value is not written";
  std::vector<BYTE> data = ReadRaw(path_, L"multi", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(data.size(), 18u);
  data = ReadRaw(path_, L"sz", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(data.size(), 12u);
}

TEST_F(OVRegKeyValues, GetStringAndGetInt_ConvertByType) {
  DWORD number = 42;
  const wchar_t unterminated[] = {L'x', L'y'};
  // Four bytes, the size of a DWORD, so that only the type can tell GetInt and GetString not to
  // convert them.
  const BYTE binary[] = {1, 2, 3, 4};
  WriteRaw(L"", L"dword", REG_DWORD, &number, 4);
  WriteRaw(L"", L"unterminated", REG_SZ, unterminated, sizeof(unterminated));
  WriteRaw(L"", L"number", REG_SZ, L"-17", 8);
  WriteRaw(L"", L"empty", REG_SZ, L"", 2);
  WriteRaw(L"", L"binary", REG_BINARY, binary, 4);
  WriteRaw(L"", L"expand", REG_EXPAND_SZ, L"%A%", 8);

  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), false, KEY_READ);
  // The number column uses 99 as the default. The text "xy" expects 0 instead, because the default
  // stands in for an empty text and not for one without digits.
  struct Case {
    const wchar_t* name;
    const wchar_t* text;
    int number;
    bool isString;
  } cases[] = {
      {L"dword", L"42", 42, false},        {L"unterminated", L"xy", 0, true},
      {L"number", L"-17", -17, true},      {L"empty", L"", 99, true},       // an empty text gives the default number
      {L"binary", L"default", 99, false},  {L"expand", L"%A%", 99, false},  // GetInt reads REG_SZ only
      {L"missing", L"default", 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    EXPECT_STREQ(key.GetString(c.name, L"default").GetText(), c.text);
    EXPECT_EQ(key.GetInt(c.name, 99), c.number);
    EXPECT_EQ(key.HasStringValue(c.name), c.isString);
  }
}

TEST_F(OVRegKeyValues, GetSubKeyName_EnumeratesUntilTheEnd) {
  {
    // Creating the sub-key also creates the test key above it. Both handles close at the end of
    // the block, before the enumeration.
    OVRegKey make(HKEY_CURRENT_USER, (path_ + L"\\first").c_str(), true, KEY_ALL_ACCESS);
    OVRegKey make2(HKEY_CURRENT_USER, (path_ + L"\\second").c_str(), true, KEY_ALL_ACCESS);
  }
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), false, KEY_READ);
  std::vector<std::wstring> names;
  wchar_t name[256];
  for (int index = 0; key.GetSubKeyName(index, name, 256); ++index) names.push_back(name);
  ASSERT_EQ(names.size(), 2u);
  // The order of enumeration is not promised, so both orders are accepted.
  EXPECT_TRUE((names[0] == L"first" && names[1] == L"second") || (names[0] == L"second" && names[1] == L"first"));
  EXPECT_FALSE(key.GetSubKeyName(0, name, 15)) << "fewer than 16 characters are refused";
  EXPECT_FALSE(key.GetSubKeyName(-1, name, 256));
}

TEST_F(OVRegKeyValues, EnumValueName_NamesEveryValueThenNoMoreItems) {
  WriteRaw(L"", L"alpha", REG_SZ, L"x", 4);
  WriteRaw(L"", L"", REG_SZ, L"d", 4);
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), false, KEY_READ);
  std::vector<std::wstring> names;
  wchar_t name[1024];
  for (int index = 0; key.EnumValueName(index, name, 1024) == ERROR_SUCCESS; ++index) names.push_back(name);
  // Sorted because the values may be enumerated in any order; the empty name sorts first.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"", L"alpha"})) << "the default value has the empty name";
  // Two values occupy the indexes 0 and 1, so 2 is the first one past the end.
  EXPECT_EQ(key.EnumValueName(2, name, 1024), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(key.EnumValueName(0, name, 15), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(key.EnumValueName(-1, name, 1024), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(OVRegKey().EnumValueName(0, name, 1024), OVRegKey::kNoKey);
}

TEST_F(OVRegKeyValues, GetDWORDAndSetDWORD_OnlyFourByteDwords) {
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), true, KEY_ALL_ACCESS);
  ASSERT_EQ(key.SetDWORD(L"flags", 65536), ERROR_SUCCESS);
  DWORD type = 0;
  std::vector<BYTE> data = ReadRaw(path_, L"flags", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  // 65536 is 0x00010000, stored with the lowest byte first, hence 0, 0, 1, 0.
  EXPECT_EQ(data, (std::vector<BYTE>{0, 0, 1, 0}));
  DWORD value = 7;
  EXPECT_EQ(key.GetDWORD(L"flags", &value), ERROR_SUCCESS);
  EXPECT_EQ(value, 65536u);

  // The text takes 6 bytes and the REG_QWORD 8, so neither fits the four bytes GetDWORD offers.
  // Both must come back as ERROR_INVALID_DATA, not as ERROR_MORE_DATA.
  WriteRaw(L"", L"text", REG_SZ, L"12", 6);
  const uint64_t wide = 5;
  WriteRaw(L"", L"qword", REG_QWORD, &wide, 8);
  // Set to a known number again, so the check after the three failing reads shows that none of
  // them stored anything.
  value = 7;
  EXPECT_EQ(key.GetDWORD(L"text", &value), ERROR_INVALID_DATA);
  EXPECT_EQ(key.GetDWORD(L"qword", &value), ERROR_INVALID_DATA);
  EXPECT_EQ(key.GetDWORD(L"missing", &value), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(value, 7u) << "untouched on failure";
  EXPECT_EQ(OVRegKey().GetDWORD(L"flags", &value), OVRegKey::kNoKey);
  EXPECT_EQ(OVRegKey().SetDWORD(L"flags", 1), OVRegKey::kNoKey);
}

using OVRegKeyTree = OVRegKeyFixture;

TEST_F(OVRegKeyTree, DeleteKeyTree_DeletesTheSubKeyWithEverythingBelowIt) {
  WriteRaw(L"tree", L"", REG_SZ, L"x", 4);
  // One branch three levels deep and one of a single level, so the delete has to go down and come
  // back up to reach the second.
  WriteRaw(L"tree\\a\\b\\c", L"v", REG_SZ, L"x", 4);
  WriteRaw(L"tree\\d", L"v", REG_SZ, L"x", 4);
  WriteRaw(L"tree2", L"v", REG_SZ, L"x", 4);
  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), false, KEY_ALL_ACCESS);
  EXPECT_EQ(key.DeleteKeyTree(L"tree"), ERROR_SUCCESS);
  EXPECT_FALSE(KeyExists(path_ + L"\\tree"));
  EXPECT_TRUE(KeyExists(path_ + L"\\tree2")) << "a sibling whose name starts alike stays";
  // A second delete finds no key to open and passes that error on.
  EXPECT_EQ(key.DeleteKeyTree(L"tree"), ERROR_FILE_NOT_FOUND);

  WriteRaw(L"x\\y\\z", L"v", REG_SZ, L"x", 4);
  // Of a path with several parts only the last key and what is below it goes; "x" has to remain.
  EXPECT_EQ(key.DeleteKeyTree(L"x\\y"), ERROR_SUCCESS) << "a path below the key";
  EXPECT_FALSE(KeyExists(path_ + L"\\x\\y"));
  EXPECT_TRUE(KeyExists(path_ + L"\\x"));

  EXPECT_EQ(key.DeleteKeyTree(L""), ERROR_INVALID_PARAMETER) << "the key itself is never named by an empty path";
  EXPECT_EQ(key.DeleteKeyTree(nullptr), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(KeyExists(path_ + L"\\tree2"));
  EXPECT_EQ(OVRegKey().DeleteKeyTree(L"tree2"), OVRegKey::kNoKey);
}

TEST_F(OVRegKeyTree, CopyRegistryTree_CopiesKeysAndValuesOfAnySize) {
  std::vector<BYTE> large(20000);
  // Changing bytes reveal data that is cut short or shifted, which a block of equal bytes would
  // hide: index 36 holds 252, index 37 holds 259 - 256 = 3.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<BYTE>(i * 7);
  // Longer than the 255 characters a key name may have, so a name buffer sized for keys would fail
  // on this value.
  std::wstring longName(300, L'n');
  DWORD number = 7;
  WriteRaw(L"source", L"", REG_SZ, L"top", 8);
  WriteRaw(L"source", L"large", REG_BINARY, large.data(), static_cast<DWORD>(large.size()));
  WriteRaw(L"source", longName.c_str(), REG_DWORD, &number, 4);
  WriteRaw(L"source\\a\\deep", L"leaf", REG_SZ, L"x", 4);
  // A value without data still has to arrive with its name and type.
  WriteRaw(L"source\\b", L"empty", REG_BINARY, nullptr, 0);

  OVString source((path_ + L"\\source").c_str());
  OVString target((path_ + L"\\target").c_str());
  EXPECT_TRUE(CopyRegistryTree(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, target));

  DWORD type = 0;
  EXPECT_EQ(ReadRaw(path_ + L"\\target", L"large", &type), large);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  std::vector<BYTE> data = ReadRaw(path_ + L"\\target", longName.c_str(), &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  ASSERT_EQ(data.size(), 4u);
  EXPECT_EQ(data[0], 7);
  OVRegKey top(HKEY_CURRENT_USER, target, false, KEY_READ);
  // A null name reads the default value, which WriteRaw stored under the empty name.
  EXPECT_STREQ(top.GetString(nullptr, L"").GetText(), L"top");
  OVRegKey leaf(HKEY_CURRENT_USER, (path_ + L"\\target\\a\\deep").c_str(), false, KEY_READ);
  EXPECT_STREQ(leaf.GetString(L"leaf", L"").GetText(), L"x");
  // The data is empty whether the value was copied or is missing, so the type is what proves the
  // copy.
  ReadRaw(path_ + L"\\target\\b", L"empty", &type);
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
}

TEST_F(OVRegKeyTree, CopyRegistryTree_MissingSourceStillCreatesTheDestination) {
  OVString source((path_ + L"\\nothing").c_str());
  OVString target((path_ + L"\\made").c_str());
  EXPECT_TRUE(CopyRegistryTree(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, target));
  // The copy creates the destination before it opens the source, so the key exists although there
  // was nothing to copy.
  EXPECT_TRUE(KeyExists(path_ + L"\\made"));
}

TEST_F(OVRegKeyTree, CopyRegistryTree_RefusesADestinationInsideTheSource) {
  WriteRaw(L"source\\a", L"v", REG_SZ, L"x", 4);
  OVString source((path_ + L"\\source").c_str());
  // The upper-case spelling names the same key, as registry paths ignore case. The source as its
  // own destination is refused as well.
  EXPECT_FALSE(
      CopyRegistryTree(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, OVString((path_ + L"\\SOURCE\\a\\copy").c_str())));
  EXPECT_FALSE(CopyRegistryTree(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, source));
  // The refusal comes before any key is created, so nothing is left behind.
  EXPECT_FALSE(KeyExists(path_ + L"\\source\\a\\copy"));
  // A sibling whose name merely starts like the source is fine.
  EXPECT_TRUE(CopyRegistryTree(HKEY_CURRENT_USER, source, HKEY_CURRENT_USER, OVString((path_ + L"\\source2").c_str())));
}

TEST_F(OVRegKeyTree, DeleteRegistryTreeContents_EmptiesTheKeyAndKeepsIt) {
  // 300 characters again exceed the key name limit, this time for the loop that deletes the
  // values.
  std::wstring longName(300, L'v');
  WriteRaw(L"", L"a", REG_SZ, L"x", 4);
  WriteRaw(L"", longName.c_str(), REG_SZ, L"x", 4);
  // Nested keys make the function empty "two" and "one" from the inside out, since a key with
  // sub-keys cannot be deleted.
  WriteRaw(L"one\\two\\three", L"b", REG_SZ, L"x", 4);
  WriteRaw(L"four", L"c", REG_SZ, L"x", 4);

  OVRegKey key(HKEY_CURRENT_USER, path_.c_str(), false, KEY_ALL_ACCESS);
  EXPECT_FALSE(DeleteRegistryTreeContents(key.GetHandle()));  // false: emptied
  // Both start at 99, so a 0 below must come from the query itself.
  DWORD subKeys = 99, values = 99;
  ASSERT_EQ(RegQueryInfoKeyW(key.GetHandle(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 0u);
  EXPECT_EQ(values, 0u);
  EXPECT_TRUE(KeyExists(path_));
  // A null handle makes the first enumeration fail with something other than the end of the list,
  // which counts as an error.
  EXPECT_TRUE(DeleteRegistryTreeContents(nullptr));  // true: an error stopped it
}

}  // namespace
