/*
 * Checks the path, URL and folder helpers against tables of inputs and exact expected texts.
 * Functions that rewrite their argument mostly run through ExpectRewrites, while other tests loop
 * over local tables and name the failing input. The install drive tests share the process-wide
 * record behind GetProcessInfo; their fixture swaps its program folder before each test and puts
 * it back afterwards. One test also asks Windows for the real temp folder, so its expected text is
 * built at run time.
 */
#include "system/paths/OVPaths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "system/paths/OVFilename.h"
#include "system/process/OVProcessInfo.h"
#include "testing/OVTestStrings.h"

namespace {

using ovtest::Wide;

// Runs a rewriting function over a table of texts.
struct Rewrite {
  const wchar_t* text;
  const wchar_t* expected;
};

// Each row gets its own OVString, so no row sees the result of an earlier one. EXPECT_EQ lets the
// rest of the table run after a mismatch.
void ExpectRewrites(const std::function<void(OVString&)>& rewrite, std::initializer_list<Rewrite> cases) {
  for (const Rewrite& c : cases) {
    OVString text(c.text);
    rewrite(text);
    EXPECT_EQ(Wide(text), c.expected) << "from " << testing::PrintToString(Wide(c.text));
  }
}

TEST(OVPathsForms, CanonicalizePath_GivesTheFormFileCallsGet) {
  // In the .ogg row the six escapes are the UTF-8 bytes of two characters, E6 97 A5 for U+65E5 and
  // E6 9C AC for U+672C, so they must be decoded together rather than one by one. The http row
  // keeps its slashes.
  struct Case {
    const wchar_t* text;
    const wchar_t* expected;
  } cases[] = {
      {L"file:///C:/My%20Music/a.mp3", L"C:\\My Music\\a.mp3"},
      {L"FILE:///C:/a+b.mp3", L"C:\\a+b.mp3"},  // '+' stays a plus
      // A file URL that names a server is its UNC path, never a path relative to the
      // current folder; "localhost" is this machine.
      {L"file://server/share/a.mp3", L"\\\\server\\share\\a.mp3"},
      {L"file:////server/share/a%20b.mp3", L"\\\\server\\share\\a b.mp3"},
      {L"FILE://LOCALHOST/C:/a.mp3", L"C:\\a.mp3"},
      {L"file://C:/a.mp3", L"C:\\a.mp3"},
      {L"file:///C:/%E6%97%A5%E6%9C%AC.ogg", L"C:\\\u65E5\u672C.ogg"},
      {L"C:/Music/a.mp3", L"C:\\Music\\a.mp3"},
      {L"//server/share/a.mp3", L"\\\\server\\share\\a.mp3"},
      {L"http://host/a/b.mp3?x=/y", L"http://host/a/b.mp3?x=/y"},
      {L"C:\\Music\\a.mp3", L"C:\\Music\\a.mp3"},
      {L"\\\\?\\C:\\very\\long", L"\\\\?\\C:\\very\\long"},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(Wide(CanonicalizePath(OVString(c.text))), c.expected) << Wide(c.text);
}

TEST(OVPathsForms, ConvertPathForm_ConvertsOnlyThePairsItKnows) {
  struct Case {
    const wchar_t* text;
    int from;
    int to;
    const wchar_t* expected;
  } cases[] = {
      {L"a/b\\c", kPathFormMixed, kPathFormBackslash, L"a\\b\\c"},
      {L"a/b\\c", kPathFormMixed, kPathFormSlash, L"a/b/c"},
      {L"a/b", kPathFormDetect, kPathFormLocal, L"a\\b"},
      {L"a\\b", kPathFormDetect, kPathFormSlash, L"a/b"},
      {L"a\\b", kPathFormLocal, kPathFormBackslash, L"a\\b"},  // local is the backslash form
      {L"file:///C:/x%20y/z", kPathFormFileUrl, kPathFormSlash, L"/C:/x y/z"},
      {L"http://h/x", kPathFormFileUrl, kPathFormLocal, L"http://h/x"},  // not a file URL
      {L"a/b", kPathFormSlash, kPathFormFileUrl, L"a/b"},                // no such conversion
  };
  for (const Case& c : cases) {
    OVString text(c.text);
    ConvertPathForm(text, c.from, c.to);
    EXPECT_EQ(Wide(text), c.expected) << Wide(c.text) << " " << c.from << "->" << c.to;
  }
  EXPECT_EQ(DetectPathForm(OVString(L"a/b")), kPathFormSlash);
  EXPECT_EQ(DetectPathForm(OVString(L"a\\b")), kPathFormBackslash);
}

// The alias stands for the program folder's drive: the test gives its process record a
// program folder for the duration of one test.
class OVPathsAlias : public ::testing::Test {
 protected:
  void SetUp() override {
    info_ = GetProcessInfo(true);
    ASSERT_NE(info_, nullptr);
    ASSERT_TRUE(info_->HasRecord());
    // Both values must be read before SetInstallPath replaces the folder, because TearDown writes
    // them back. Otherwise later tests in this process would resolve the alias to Q:.
    savedFolder_ = info_->GetProgramFolder();
    savedPortable_ = info_->IsPortable();
    info_->SetInstallPath(OVString(L"Q:\\Programs\\Quavera\\"), false, false);
  }
  void TearDown() override {
    info_->SetInstallPath(savedFolder_, false, false);
    info_->SetPortable(savedPortable_);
  }
  OVProcessInfo* info_ = nullptr;
  OVString savedFolder_;
  bool savedPortable_ = false;
};

// The alias counts only when the text begins with it, whatever its letter case. Once it does,
// later ones are replaced too: in the second row both parts of the list become Q:. The colon after
// the bracket is already in the text, so only the letter takes the alias's place.
TEST_F(OVPathsAlias, ResolveInstallDriveAlias_OnlyAtTheStart) {
  ExpectRewrites([](OVString& s) { ResolveInstallDriveAlias(s); },
                 {
                     {L"(Install Drive):\\Music\\a.mp3", L"Q:\\Music\\a.mp3"},
                     {L"(install drive):\\a;(INSTALL DRIVE):\\b", L"Q:\\a;Q:\\b"},
                     {L"C:\\x\\(Install Drive):\\a.mp3", L"C:\\x\\(Install Drive):\\a.mp3"},
                 });
  EXPECT_EQ(Wide(CanonicalizePath(OVString(L"(Install Drive):/Music/a.mp3"))), L"Q:\\Music\\a.mp3");
  OVFilename name(L"(Install Drive):\\M\\a.MP3");
  EXPECT_EQ(Wide(name.GetRootPart()), L"Q:");
  EXPECT_TRUE(name.ResolveInstallDrive());
  EXPECT_EQ(Wide(name.GetPath()), L"Q:\\M\\a.MP3");
  EXPECT_FALSE(name.ResolveInstallDrive());
}

TEST_F(OVPathsAlias, ToInstallDriveAlias_OnlyForTheProgramsDrive) {
  info_->SetPortable(false);
  OVString text(L"q:\\Music\\A.MP3");
  // With true as the second argument the alias is written only when the program is portable; with
  // false it is written here although the program is not. The drive is compared without regard to
  // case, and the extension comes back in lower case, so "A.MP3" ends as "A.mp3".
  ToInstallDriveAlias(text, true);
  EXPECT_EQ(Wide(text), L"q:\\Music\\A.MP3") << "not portable: unchanged";
  ToInstallDriveAlias(text, false);
  EXPECT_EQ(Wide(text), L"(Install Drive):\\Music\\A.mp3");

  info_->SetPortable(true);
  ExpectRewrites([](OVString& s) { ToInstallDriveAlias(s, true); },
                 {
                     {L"Q:\\a.mp3", L"(Install Drive):\\a.mp3"},
                     {L"C:\\a.mp3", L"C:\\a.mp3"},
                     {L"Music\\a.mp3", L"Music\\a.mp3"},  // a relative path has no drive to replace
                     {L"http://q/a.mp3", L"http://q/a.mp3"},
                 });
  EXPECT_EQ(Wide(OVFilename(L"Q:\\x\\b.mp3;4").ToStoredText()), L"(Install Drive):\\x\\b.mp3;4");
}

TEST(OVPathsClassifiers, PathAndUrlClassifiers) {
  EXPECT_TRUE(IsFullLocalPath(L"C:\\x"));
  EXPECT_TRUE(IsFullLocalPath(L"\\\\s\\x"));
  EXPECT_FALSE(IsFullLocalPath(L"C:/x"));
  EXPECT_FALSE(IsFullLocalPath(L"C:"));
  EXPECT_FALSE(IsFullLocalPath(nullptr));

  EXPECT_TRUE(IsVolumeSerialPath(L"(0x1234ABCD):\\Music\\a.mp3"));
  // Only the shape is tested, not the digits: eight z's pass, while a missing backslash after the
  // colon or a wrong character before the x fails.
  EXPECT_TRUE(IsVolumeSerialPath(L"(0xzzzzzzzz):\\"));
  EXPECT_FALSE(IsVolumeSerialPath(L"(0x1234ABCD):"));
  EXPECT_FALSE(IsVolumeSerialPath(L"(1x1234ABCD):\\a"));

  // The extensions match inside the text too, as "y.tvgd/z" shows, but ".TVLB" in capitals does
  // not. An opening bracket counts only at the start and with a digit after it.
  for (const wchar_t* special : {L"C:\\a.tvlb", L"x.ovtv", L"y.tvgd/z", L"(12:abc", L"<xmlph version=\"1\">"}) {
    EXPECT_TRUE(IsSpecialItemPath(special)) << Wide(special);
  }
  for (const wchar_t* plain : {L"C:\\a.TVLB", L"(ab:c", L"C:\\(1):x", L""}) {
    EXPECT_FALSE(IsSpecialItemPath(plain)) << Wide(plain);
  }

  EXPECT_FALSE(IsPlainFilePath(L"", false, false, false, false));
  EXPECT_TRUE(IsPlainFilePath(L"", true, false, false, false));
  EXPECT_FALSE(IsPlainFilePath(L"http://h/a", false, false, false, false));
  EXPECT_TRUE(IsPlainFilePath(L"http://h/a", false, false, true, false));
  EXPECT_FALSE(IsPlainFilePath(L"(0x12345678):\\a", false, false, false, false));
  EXPECT_TRUE(IsPlainFilePath(L"C:\\a.mp3", false, false, false, false));

  EXPECT_TRUE(IsKTWSURL(L"https://h/ktws/Service"));
  EXPECT_FALSE(IsKTWSURL(L"C:\\KTWS\\x"));
  EXPECT_TRUE(IsRTMPURL(L"RTMPE://h/x"));
  EXPECT_FALSE(IsRTMPURL(L"rtmpx://h/x"));
  EXPECT_TRUE(IsXMLFNText(L"<xmlfn VERSION=\"1.0\">"));
  EXPECT_TRUE(IsXMLFNEnd(L"</xmlfn>rest"));
  EXPECT_TRUE(ContainsPathNoCase(L"C:\\Music/Album\\x", L"music\\ALBUM/", false));
  EXPECT_TRUE(ContainsPathNoCase(L"x", L"", true));
  EXPECT_TRUE(ContainsText(OVString(L"Hello"), L"ELL", false));
  EXPECT_FALSE(ContainsText(OVString(L"Hello"), L"ELL", true));
}

TEST(OVPathsClassifiers, IsValidURL) {
  struct Case {
    const wchar_t* url;
    bool valid;
  } cases[] = {
      {L"http://www.example-1.com:8080/path?q", true},
      {L"https://example.com", true},
      {L"example.com/x", true},
      {L"http://user:pw@host.com/x", true},
      {L"http://user@host.com", false},  // a user part with no path after it
      {L"https://store.example@elsewhere.example", false},
      {L"http://a@b@host.com/x", false},  // only the first '@' ends the user part
      {L"http://h\u00E9llo.de/", true},  // letters beyond ASCII
      {L"abcdefghijklmnop://h/", true},
      {L"abcdefghijklmnopq://h/", false},  // a scheme of 17 letters
      {L"http://host:123456/", false},
      {L"http://host:80a/", false},
      {L"http://host:/", false},
      {L"http://ho_st/", false},
      {L"http://ho st/", false},
      {L"ht-tp://host/", false},
      {L"http:///path", false},
      {L"", false},
      {L"://host/", false},  // "://" at the very start is no scheme; ':' is left in the host
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidURL(OVString(c.url)), c.valid) << Wide(c.url);
  // These two lines pin the longest host: 512 characters pass and 513 fail, not counting the
  // scheme.
  EXPECT_TRUE(IsValidURL(OVString((L"http://" + std::wstring(512, L'a')).c_str())));
  EXPECT_FALSE(IsValidURL(OVString((L"http://" + std::wstring(513, L'a')).c_str())));
}

TEST(OVPathsUrls, SplitAndCaretEscape) {
  // The starting text shows that a URL without a query leaves this output alone, so a caller must
  // not expect it to be emptied.
  OVString head, path, query(L"untouched");
  EXPECT_TRUE(SplitURL(OVString(L"http://host/a/b.mp3"), head, path, query));
  EXPECT_EQ(Wide(head), L"http://host/");
  EXPECT_EQ(Wide(path), L"a/b.mp3");
  EXPECT_EQ(Wide(query), L"untouched");
  EXPECT_TRUE(SplitURL(OVString(L"https://h/p?x=1?y"), head, path, query));
  EXPECT_EQ(Wide(path), L"p");
  EXPECT_EQ(Wide(query), L"?x=1?y");
  // No slash follows the host, so the split fails and clears all three outputs, including the
  // query left from the call before.
  EXPECT_FALSE(SplitURL(OVString(L"http://host"), head, path, query));
  EXPECT_TRUE(head.IsEmpty() && path.IsEmpty() && query.IsEmpty());

  // Only the path after the host is escaped, byte by byte in UTF-8: U+00E4 becomes ^C3^A4, and the
  // slash inside the path becomes ^2F. The query stays as it is. A caret is written as ^5E,
  // because decoding would otherwise take it for the start of an escape.
  ExpectRewrites(EncodeURLPathCaret,
                 {
                     {L"http://h/My Song/\u00E4.mp3?q=a b", L"http://h/My^20Song^2F^C3^A4.mp3?q=a b"},
                     {L"http://h/a^b~c", L"http://h/a^5Eb~c"},
                     {L"http://h", L"http://h"},
                 });
  // Decoding must undo encoding exactly, also for a "^1" in the query, a character that takes two
  // wchar_t units on Windows, and an empty path.
  for (const wchar_t* url : {L"http://h/My Song/\u00E4\u65E5.mp3?x=^1", L"http://h/\U0001F3B5/a^b+c", L"http://h/"}) {
    OVString text(url);
    EncodeURLPathCaret(text);
    DecodeURLPathCaret(text);
    EXPECT_EQ(Wide(text), url);
  }
}

TEST(OVPathsUrls, SchemeAndQueryBuilders) {
  OVString url(L"M01P://host/x");
  EXPECT_TRUE(ConvertM01pToHttp(url));
  EXPECT_EQ(Wide(url), L"http://host/x");
  EXPECT_FALSE(ConvertM01pToHttp(url));
  OVString bare(L"//cdn/x");
  EXPECT_TRUE(AddHttpScheme(bare));
  EXPECT_EQ(Wide(bare), L"http://cdn/x");
  OVString empty;
  EXPECT_FALSE(AddHttpScheme(empty));
  OVString query(L"http://h/x");
  AppendQueryParameter(query, OVString(L"a=1"));
  AppendQueryParameter(query, OVString(L"b=2"));
  EXPECT_EQ(Wide(query), L"http://h/x?a=1&b=2");
}

TEST(OVPathsUrls, MaskURLSecrets_HidesUserPartQueryValuesAndFragment) {
  // Parameter names stay readable and their values become ***; a part without '=' is hidden whole,
  // since it may be the secret itself. Empty values and empty parts stay empty. An '@' inside the
  // path marks no user part, and a text without a scheme is returned unchanged even with '?' and
  // '=' in it.
  ExpectRewrites([](OVString& s) { s = MaskURLSecrets(s); },
                 {
                     {L"https://cdn.example/t/12.flac?token=Sesame42&Expires=99&sig=a%2Fb",
                      L"https://cdn.example/t/12.flac?token=***&Expires=***&sig=***"},
                     {L"https://user:pw@host:8443/p?bare", L"https://***@host:8443/p?***"},
                     {L"https://u@h", L"https://***@h"},
                     {L"http://host/p?a=&b&&c=1", L"http://host/p?a=&***&&c=***"},
                     {L"http://host/p?a=1#state=xyz", L"http://host/p?a=***#***"},
                     {L"https://host?x=1", L"https://host?x=***"},
                     {L"http://host/mail@box/c?", L"http://host/mail@box/c?"},
                     {L"https://host/path/only", L"https://host/path/only"},
                     {L"C:\\Music\\a?b=c.flac", L"C:\\Music\\a?b=c.flac"},
                     {L"", L""},
                 });
}

TEST(OVPathsBuilders, TrailingBackslashFolderAndNumbers) {
  // A run of backslashes at the end shrinks to one, but a text made only of backslashes stays, as
  // does an empty one.
  ExpectRewrites(NormalizeTrailingBackslash, {{L"C:\\Music", L"C:\\Music\\"},
                                              {L"C:\\Music\\\\\\", L"C:\\Music\\"},
                                              {L"C:\\Music\\", L"C:\\Music\\"},
                                              {L"\\\\", L"\\\\"},
                                              {L"\\", L"\\"},
                                              {L"", L""}});
  OVString data(L"C:\\Data\\");
  AppendPathComponent(data, OVString(L"Orvane"));
  EXPECT_EQ(Wide(data), L"C:\\Data\\Orvane\\");
  OVString member(L"C:\\Data\\");
  member.AddFolder(OVString(L"A"));
  member.AddFolder(OVString(L"B"));
  EXPECT_EQ(Wide(member), L"C:\\Data\\A\\B\\");
  OVString fixed(L"C:\\x\\\\");
  fixed.FixTrailingBackslash();
  EXPECT_EQ(Wide(fixed), L"C:\\x\\");

  // Without a number, " (1)" goes in before the extension; with one, the number rises by one. The
  // extension is lowered on the way, so "Song.MP3" gives "Song (1).mp3".
  ExpectRewrites([](OVString& s) { IncrementFilenameNumber(s, false); },
                 {{L"C:\\A\\Song.MP3", L"C:\\A\\Song (1).mp3"},
                  {L"C:\\A\\Song (1).mp3", L"C:\\A\\Song (2).mp3"},
                  {L"C:\\A\\Song", L"C:\\A\\Song (1)"},
                  {L"Song.mp3", L"Song (1).mp3"}});
  OVString reset(L"C:\\A\\Song (5).mp3");
  reset.IncrementFileNumber(true);
  EXPECT_EQ(Wide(reset), L"C:\\A\\Song (1).mp3");
}

TEST(OVPathsBuilders, RelativeAndAbsolutePaths) {
  struct Relative {
    const wchar_t* path;
    const wchar_t* base;
    bool dot;
    bool changed;
    const wchar_t* expected;
  } relatives[] = {
      {L"C:\\Music\\Album\\a.mp3", L"C:\\Music\\", false, true, L"Album\\a.mp3"},
      {L"C:\\Music\\Album\\a.mp3", L"C:\\Music\\", true, true, L".\\Album\\a.mp3"},
      {L"C:\\Music\\Album\\a.mp3", L"c:\\music\\", false, true, L"Album\\a.mp3"},
      // One level up from C:\Other\ leads to C:\, where Music\Album\a.mp3 lies.
      {L"C:\\Music\\Album\\a.mp3", L"C:\\Other\\", false, true, L"..\\Music\\Album\\a.mp3"},
      {L"C:\\Music\\a.mp3", L"D:\\Music\\", false, false, L"C:\\Music\\a.mp3"},
      {L"a.mp3", L"C:\\", false, false, L"a.mp3"},
  };
  for (const Relative& c : relatives) {
    OVString path(c.path);
    EXPECT_EQ(MakeRelativePath(path, OVString(c.base), c.dot), c.changed) << Wide(c.path);
    EXPECT_EQ(Wide(path), c.expected) << Wide(c.path);
  }

  struct Absolute {
    const wchar_t* path;
    const wchar_t* base;
    bool changed;
    const wchar_t* expected;
  } absolutes[] = {
      {L"..\\b\\c.mp3", L"C:\\M\\x\\", true, L"C:\\M\\b\\c.mp3"},
      {L".\\a.mp3", L"C:\\M\\list.m3u", true, L"C:\\M\\a.mp3"},       // the base's file name is dropped
      {L"a\\..\\..\\..\\..\\b.mp3", L"C:\\M\\", true, L"C:\\b.mp3"},  // never above the drive
      {L"..\\..\\..\\b.mp3", L"\\\\s\\share\\M\\", true, L"\\\\s\\share\\b.mp3"},  // nor off the share
      {L"Album/a.mp3", L"C:\\M\\", true, L"C:\\M\\Album\\a.mp3"},
      {L"Album\\\\a.mp3", L"C:\\M\\", true, L"C:\\M\\Album\\a.mp3"},
      {L"\\a.mp3", L"C:\\M\\", false, L"\\a.mp3"},  // rooted: already absolute
      {L"C:\\a.mp3", L"D:\\", false, L"C:\\a.mp3"},
      {L"\\\\s\\a.mp3", L"D:\\", false, L"\\\\s\\a.mp3"},
      {L"http://h/a", L"D:\\", false, L"http://h/a"},
      {L"x.tvlb", L"D:\\", false, L"x.tvlb"},
      {L"a.mp3", L"", false, L"a.mp3"},
  };
  // In the third row "a" and its ".." cancel, the next ".." removes M, and the remaining two have
  // nothing left to remove, which gives C:\b.mp3. On a share the root is server and share
  // together. An empty base or a special item such as x.tvlb returns false.
  for (const Absolute& c : absolutes) {
    OVString path(c.path);
    EXPECT_EQ(MakeAbsolutePath(path, OVString(c.base)), c.changed) << Wide(c.path);
    EXPECT_EQ(Wide(path), c.expected) << Wide(c.path);
  }
}

// A folder named in a file (an installer's Install.xml) against the file's folder: full
// paths, shares and URLs as they are; ".." leads out of the folder but never off its root.
TEST(OVPathsBuilders, ResolveRelativePath_KeepsFullPathsAndFoldsDotParts) {
  struct Case {
    const wchar_t* path;
    const wchar_t* base;
    const wchar_t* expected;
  } cases[] = {
      {L"Support", L"C:\\Setup\\", L"C:\\Setup\\Support"},
      {L"Support\\Packages\\", L"C:\\Setup\\", L"C:\\Setup\\Support\\Packages\\"},
      {L"Support/Packages", L"C:\\Setup\\", L"C:\\Setup\\Support\\Packages"},
      {L"..\\Support", L"C:\\Setup\\Disc\\", L"C:\\Setup\\Support"},
      {L"..\\..\\..\\Support", L"C:\\Setup\\", L"C:\\Support"},  // never above the drive
      {L".\\Support\\.\\Media\\..\\Art", L"C:\\Setup\\", L"C:\\Setup\\Support\\Art"},
      {L"a\\\\b", L"C:\\Setup\\", L"C:\\Setup\\a\\b"},
      {L".", L"C:\\Setup\\", L"C:\\Setup"},
      {L"Support", L"C:\\Setup\\Install.xml", L"C:\\Setup\\Support"},  // a file's name is dropped
      {L"..\\..\\Support", L"\\\\server\\share\\Setup\\", L"\\\\server\\share\\Support"},
      {L"D:\\Support", L"C:\\Setup\\", L"D:\\Support"},
      {L"D:/Support/Packages", L"C:\\Setup\\", L"D:\\Support\\Packages"},
      {L"D:\\Support\\..\\Other", L"C:\\Setup\\", L"D:\\Support\\..\\Other"},
      {L"\\Support", L"C:\\Setup\\", L"\\Support"},
      {L"\\\\server\\share\\Support", L"C:\\Setup\\", L"\\\\server\\share\\Support"},
      {L"http://example.com/support/", L"C:\\Setup\\", L"http://example.com/support/"},
      {L"file:///C:/Support", L"C:\\Setup\\", L"file:///C:/Support"},
      {L"Support", L"", L"Support"},
  };
  // Full paths get backslashes but keep their dot parts, as the D:\Support\..\Other row shows. A
  // backslash at the end is kept when the path brings one and not added otherwise. The base needs
  // its own final backslash, because its last part is otherwise dropped as a file name.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << Wide(c.path) << " in " << Wide(c.base));
    EXPECT_EQ(Wide(ResolveRelativePath(OVString(c.path), OVString(c.base))), c.expected);
  }
}

TEST(OVPathsBuilders, PartGettersAndSystemForms) {
  // In this XML form the path getters read the Filename item, but the file type comes from the
  // FileType item, so "flac" wins over the extension mp3. The name getter also lowers the
  // extension.
  OVString text(
      L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\M\\a.MP3</Item>"
      L"<Item Name=\"FileType\">flac</Item></XMLFN>");
  EXPECT_EQ(Wide(GetRootOfPath(text)), L"C:");
  EXPECT_EQ(Wide(GetFolderOfPath(text)), L"C:\\M\\");
  EXPECT_EQ(Wide(GetFileNameOfPath(text)), L"a.mp3");
  EXPECT_EQ(Wide(GetBaseNameOfPath(text)), L"a");
  EXPECT_EQ(Wide(RemoveExtensionOfPath(text)), L"C:\\M\\a");
  EXPECT_EQ(Wide(GetFileTypeOfPath(text)), L"flac");

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  OVString full = GetFullPath(OVString(temp) + L"a\\..\\b.txt");
  EXPECT_EQ(Wide(full), std::wstring(temp) + L"b.txt");
  EXPECT_FALSE(GetLongPath(OVString(temp)).IsEmpty());
  // An empty result is how GetLongPath reports a missing path, and NormalizeFolder depends on it.
  EXPECT_TRUE(GetLongPath(OVString(L"C:\\surely\\not\\here")).IsEmpty());
  // The last argument sets the direction: 2 against 1 gives 1 when it is true and -1 when it is
  // false, and equal values give 0.
  EXPECT_EQ(CompareDoubles(2, 1, true), 1);
  EXPECT_EQ(CompareDoubles(2, 1, false), -1);
  EXPECT_EQ(CompareDoubles(1, 1, true), 0);
  EXPECT_EQ(MinInt64(-5, 3), -5);
  // 2^40 has zeros in its low 32 bits, so a comparison cut to 32 bits would return 0 instead of 7.
  EXPECT_EQ(MinInt64(int64_t{1} << 40, 7), 7);
}

}  // namespace
