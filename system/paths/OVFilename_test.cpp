/*
 * Checks how an OVFilename turns a text into a path with properties and gives them back. Tables of
 * inputs run through the split into root, folder, base name and extension, then through the
 * getters that join those parts again. The text tests follow values in and out of XMLFN, which
 * ToXMLFN writes and the constructor reads. The property tests show what survives storing, copying
 * and clearing. The last group asks the disk, so its fixture creates a real file before the test
 * and deletes it afterwards.
 */
#include "system/paths/OVFilename.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

// What GetParts leaves in outs that start as "?" (an out the rules do not assign keeps
// its value).
struct Split {
  const wchar_t* text;
  const wchar_t* root;
  const wchar_t* folder;
  const wchar_t* base;
  const wchar_t* extension;
  bool isUrl;
};

const Split kSplits[] = {
    {L"C:\\Music\\Album\\Song.MP3", L"C:", L"\\Music\\Album\\", L"Song", L"mp3", false},
    {L"C:\\Music\\", L"C:", L"\\Music\\", L"", L"?", false},
    {L"C:", L"C:", L"\\", L"?", L"?", false},
    {L"C:\\dir.x\\file", L"C:", L"\\dir.x\\", L"file", L"?", false},
    {L"\\\\server\\share\\a.b.flac", L"\\\\server", L"\\share\\", L"a.b", L"flac", false},
    {L"\\\\server", L"\\\\server", L"\\", L"?", L"?", false},
    // Only a server name: its dot starts no extension.
    {L"\\\\media.local", L"\\\\media.local", L"\\", L"?", L"?", false},
    // Mixed separators after the server name still split at the share.
    {L"\\\\server/share/a.mp3", L"\\\\server", L"/share/", L"a", L"mp3", false},
    {L"Music\\Song.mp3", L"?", L"Music\\", L"Song", L"mp3", false},
    {L"Song", L"?", L"?", L"Song", L"?", false},
    {L".hidden", L"?", L"?", L"", L"hidden", false},
    {L"C:/Music/a.Flac", L"C:", L"/Music/", L"a", L"flac", false},
    // A drive-relative text is read from the drive's root.
    {L"C:name.mp3", L"C:", L"\\", L"name", L"mp3", false},
    {L"D:\\M\u00FCsik\\\u65E5\u672C.Ogg", L"D:", L"\\M\u00FCsik\\", L"\u65E5\u672C", L"ogg", false},
    // A "file://" URL is split as the local path it names.
    {L"file:///C:/My%20Music/a.mp3", L"C:", L"\\My Music\\", L"a", L"mp3", false},
    {L"file://server/share/a.mp3", L"\\\\server", L"\\share\\", L"a", L"mp3", false},
    {L"http://host/dir/file.MP3?x=1/2&y=a.b", L"http://", L"host/dir/", L"file", L"MP3", true},
    // Neither the fragment nor a '?' inside the query reaches the name.
    {L"https://host/a/track.flac#t=10", L"https://", L"host/a/", L"track", L"flac", true},
    {L"http://host/x.mp3?q=?v.w", L"http://", L"host/", L"x", L"mp3", true},
    {L"http://host", L"http://", L"host", L"", L"", true},
    {L"http://host/", L"http://", L"host/", L"", L"", true},
    {L"http://h\u00F6st/\u00E4/\u00DF.ogg", L"http://", L"h\u00F6st/\u00E4/", L"\u00DF", L"ogg", true},
};

TEST(OVFilenameParts, GetParts_SplitsEveryKindOfPath) {
  // Long paths split like short ones.
  std::wstring longFolder = L"\\" + std::wstring(300, L'f') + L"\\";
  // 2 + 302 + 10 = 314 characters, well past MAX_PATH (260), so a fixed buffer of that size inside
  // the split would show up here.
  std::wstring longPath = L"E:" + longFolder + L"Track.FLAC";
  // 9 + 2000 + 7 + 500 = 2516 characters; the 500 after the '?' must not reach the name or the
  // extension.
  std::wstring longUrl = L"http://h/" + std::wstring(2000, L'u') + L"/t.mp3?" + std::wstring(500, L'q');
  // The rows hold bare pointers, so the strings whose c_str() is pushed below must stay alive and
  // unchanged until the loop has ended.
  std::vector<Split> splits(std::begin(kSplits), std::end(kSplits));
  splits.push_back({longPath.c_str(), L"E:", longFolder.c_str(), L"Track", L"flac", false});
  std::wstring longUrlFolder = L"h/" + std::wstring(2000, L'u') + L"/";
  splits.push_back({longUrl.c_str(), L"http://", longUrlFolder.c_str(), L"t", L"mp3", true});
  // The extended-length prefix reads as a root of its own.
  splits.push_back({L"\\\\?\\C:\\x\\a.mp3", L"\\\\?", L"\\C:\\x\\", L"a", L"mp3", false});
  for (const Split& c : splits) {
    OVFilename name(c.text);
    OVString root(L"?"), folder(L"?"), base(L"?"), extension(L"?");
    // Starts as the opposite of the expected value, so a flag that GetParts leaves unset fails the
    // comparison.
    bool isUrl = !c.isUrl;
    EXPECT_TRUE(name.GetParts(&root, &folder, &base, &extension, &isUrl));
    EXPECT_EQ(Wide(root), c.root) << Wide(c.text);
    EXPECT_EQ(Wide(folder), c.folder) << Wide(c.text);
    EXPECT_EQ(Wide(base), c.base) << Wide(c.text);
    EXPECT_EQ(Wide(extension), c.extension) << Wide(c.text);
    EXPECT_EQ(isUrl, c.isUrl) << Wide(c.text);
  }
}

// The parts joined here are those of the split, so a local extension comes back in lower case
// ("Song.MP3" as "Song.mp3"), and neither a URL's query nor the data after ';' appears in a joined
// name.
TEST(OVFilenameParts, Getters_JoinTheParts) {
  struct Case {
    const wchar_t* text;
    const wchar_t* fileName;
    const wchar_t* folder;
    const wchar_t* withoutExtension;
    const wchar_t* withoutRoot;
  } cases[] = {
      {L"C:\\Music\\Album\\Song.MP3", L"Song.mp3", L"C:\\Music\\Album\\", L"C:\\Music\\Album\\Song",
       L"\\Music\\Album\\Song.mp3"},
      {L"\\\\nas\\share\\a.b.flac", L"a.b.flac", L"\\\\nas\\share\\", L"\\\\nas\\share\\a.b", L"\\share\\a.b.flac"},
      {L"http://host/d/x.MP3?a=b", L"x.MP3", L"http://host/d/", L"http://host/d/x", L"host/d/x.MP3"},
      {L"C:\\a.mp3;7", L"a.mp3", L"C:\\", L"C:\\a", L"\\a.mp3"},
  };
  for (const Case& c : cases) {
    OVFilename name(c.text);
    EXPECT_EQ(Wide(name.GetFileName()), c.fileName) << Wide(c.text);
    EXPECT_EQ(Wide(name.GetFolder()), c.folder) << Wide(c.text);
    EXPECT_EQ(Wide(name.GetPathWithoutExtension()), c.withoutExtension) << Wide(c.text);
    EXPECT_EQ(Wide(name.GetPathWithoutRoot()), c.withoutRoot) << Wide(c.text);
  }
  // With true the data after the extension is put back behind its ';'. The table above calls the
  // same getter without an argument and gets "a.mp3".
  EXPECT_EQ(Wide(OVFilename(L"C:\\a.mp3;7").GetFileName(true)), L"a.mp3;7");
  // The extension becomes part of the sidecar's name, so a.flac and a.mp3 in one folder do not
  // share a sidecar.
  EXPECT_EQ(Wide(OVFilename(L"C:\\M\\a.flac").GetSidecarFileName()), L"C:\\M\\a_flac_OVSidecar.xml");
}

// A ';' starts data only when it follows a short extension. "Song.mp3;12" has three characters
// between the last '.' and the ';' and is split; zero or seven characters, a '.' after the ';', or
// a URL leave the whole text as the path.
TEST(OVFilenameText, ParseText_KeepsDataAfterTheExtension) {
  struct Case {
    const wchar_t* text;
    const wchar_t* path;
    const wchar_t* data;  // null: no property
  } cases[] = {
      {L"C:\\Music\\Song.mp3;12", L"C:\\Music\\Song.mp3", L"12"},
      {L"C:\\Music\\Song.mp3;", L"C:\\Music\\Song.mp3", L""},
      {L"C:\\Music\\My;Song.flac", L"C:\\Music\\My;Song.flac", nullptr},  // last '.' after the ';'
      {L"C:\\Music\\Song.mp3;1.5", L"C:\\Music\\Song.mp3;1.5", nullptr},
      {L"C:\\Music\\Song.longext;1", L"C:\\Music\\Song.longext;1", nullptr},  // 7 characters between
      {L"C:\\Music\\Song.;1", L"C:\\Music\\Song.;1", nullptr},                // none between
      {L"http://h/a.mp3;5", L"http://h/a.mp3;5", nullptr},
      {L"C:\\a.b;c\\", L"C:\\a.b;c\\", nullptr},
  };
  for (const Case& c : cases) {
    OVFilename name(c.text);
    EXPECT_EQ(Wide(name.GetPath()), c.path) << Wide(c.text);
    // The presence of the property is tested apart from its value, because "Song.mp3;" does carry
    // the property, with an empty text.
    EXPECT_EQ(name.HasProperty(OVFilename::kPostExtensionData), c.data != nullptr) << Wide(c.text);
    if (c.data != nullptr) {
      EXPECT_EQ(Wide(name.GetPostExtensionData()), c.data);
    }
  }
}

// The bare path is not escaped: '&' and '<' stay as they are, since no XML is written around them.
// One property is enough to change that, as the next test shows.
TEST(OVFilenameText, ToXMLFN_WithoutPropertiesIsThePathItself) {
  OVFilename name(L"C:\\A&B\\<x>.mp3");
  EXPECT_EQ(Wide(name.ToXMLFN()), L"C:\\A&B\\<x>.mp3");
}

TEST(OVFilenameText, ToXMLFN_EscapesPathAndValues) {
  OVFilename name(L"C:\\A&B\\x.mp3");
  name.SetFileType(OVString(L"mp3"));
  EXPECT_EQ(Wide(name.ToXMLFN()),
            L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\A&amp;B\\x.mp3</Item>"
            L"<Item Name=\"FileType\">mp3</Item></XMLFN>");

  OVFilename odd(L"x");
  // Covers each kind of character in one value. The quote, angle brackets and ampersand become
  // named entities; the apostrophe, tab, line feed and carriage return stay; the control
  // characters 1 and 31 become &#x1; and &#x1f;.
  odd.SetProperty(L"V", OVString(L"a\"<>&'\t\n\r\x01\x1f"));
  EXPECT_EQ(Wide(odd.ToXMLFN()),
            L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">x</Item>"
            L"<Item Name=\"V\">a&quot;&lt;&gt;&amp;'\t\n\r&#x1;&#x1f;</Item></XMLFN>");
}

TEST(OVFilenameText, XMLFN_RoundTripsPathAndProperties) {
  OVFilename name(L"\\\\srv\\a&b\\\u00E9t\u00E9 \"1\".flac");
  name.SetProperty(L"FileType", OVString(L"flac"));
  name.SetProperty(L"TVChannel", OVString(L"<7> & \"8\""));
  // An empty value set through SetProperty is still a property and has to come back as one, unlike
  // SetFileType with an empty text, which removes the property.
  name.SetProperty(L"Empty", OVString());
  // The escape ends after 02 because 'z' is no hexadecimal digit; a letter from a to f there would
  // be read as part of the number.
  name.SetProperty(L"Control", OVString(L"a\x02z"));
  OVFilename back(name.ToXMLFN());
  EXPECT_EQ(Wide(back.GetPath()), Wide(name.GetPath()));
  EXPECT_TRUE(back == name);
  // FileType, TVChannel, Empty and Control. The Filename item becomes the path and is not counted.
  EXPECT_EQ(back.GetProperties().GetCount(), 4);
  EXPECT_TRUE(back.HasProperty(L"Empty"));

  // Names differing only in letter case come back as one property.
  OVFilename cased(
      L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">p</Item><Item Name=\"A\">1</Item>"
      L"<Item Name=\"a\">2</Item></XMLFN>");
  EXPECT_EQ(cased.GetProperties().GetCount(), 1);
  // The later item replaces the value of the earlier one.
  EXPECT_EQ(Wide(cased.GetProperty(L"A")), L"2");

  // A name from an outside text that holds XML's own characters is written back as one
  // name: it never closes its item and names another path.
  OVFilename hostile(
      L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\Music\\a.mp3</Item>"
      L"<Item Name=\"x&quot;&gt;&lt;/Item&gt;&lt;Item Name=&quot;Filename\">C:\\elsewhere.exe</Item></XMLFN>");
  // The attribute decodes to a name that itself contains a quote, a closing tag and a second
  // Filename item. Read as one name it must leave the path alone; the ASSERT stops here if it does
  // not, as the steps below build on it.
  ASSERT_EQ(Wide(hostile.GetPath()), L"C:\\Music\\a.mp3");
  OVFilename again(hostile.ToXMLFN());
  EXPECT_EQ(Wide(again.GetPath()), L"C:\\Music\\a.mp3");
  // Equality also covers the properties, so the odd name has to survive the second trip whole, not
  // merely be kept away from the path.
  EXPECT_TRUE(again == hostile);
}

TEST(OVFilenameText, XMLFN_ReadingRules) {
  struct Case {
    const char* what;
    const wchar_t* text;
    const wchar_t* path;
    // The number of properties besides the path, so an item called Filename, in whatever letter
    // case, adds nothing to it.
    int properties;
  } cases[] = {
      {"another version", L"<XMLFN version=\"1.00\"><Item Name=\"Filename\">p</Item><Item Name=\"X\">1</Item></XMLFN>",
       L"", 0},
      {"no Filename item", L"<XMLFN version=\"1.0\"><Item Name=\"A\">1</Item><Item Name=\"B\">2</Item></XMLFN>", L"",
       2},
      {"a later Filename wins",
       L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">a</Item><Item Name=\"FILENAME\">b</Item></XMLFN>", L"b", 0},
      // The prefix test ignores case; the element is then found by the document's rules,
      // which compare element names ignoring case too.
      {"lower-case prefix", L"<xmlfn version=\"1.0\"><Item Name=\"Filename\">p</Item></xmlfn>", L"p", 0},
      {"entities decoded", L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">a&amp;b&#x41;&lt;</Item></XMLFN>", L"a&bA<",
       0},
      {"malformed", L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">p", L"", 0},
      // An XMLPH text does not begin with the XMLFN prefix: it stays a plain path text.
      {"XMLPH", L"<XMLPH version=\"1.0\"></XMLPH>", L"<XMLPH version=\"1.0\"></XMLPH>", 0},
  };
  // A text recognised as XMLFN but refused, for its version or for being malformed, gives an empty
  // path, not the text itself. Just the XMLPH row, which lacks the prefix, falls back to being a
  // plain path.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVFilename name(c.text);
    EXPECT_EQ(Wide(name.GetPath()), c.path);
    EXPECT_EQ(name.GetProperties().GetCount(), c.properties);
  }
}

// XMLFN texts written by Python's own XML escaping (testdata/gen_xmlfn.py, which checks
// each with ElementTree) read back to the same path and properties, and a value with one
// property writes exactly Python's text.
TEST(OVFilenameText, XMLFN_AgreesWithPythonsXML) {
  std::vector<uint8_t> bytes = ovtest::ReadFileBytes(ovtest::FixturePath(L"xmlfn_cases.txt"));
  ASSERT_FALSE(bytes.empty());
  // Four hexadecimal digits make one wchar_t: "00410042" gives "AB". A lone "-" stands for the
  // empty text, so that an empty field still takes up a place on its line.
  auto fromHex = [](const std::string& hex) {
    std::wstring text;
    if (hex == "-") return text;
    for (size_t i = 0; i + 4 <= hex.size(); i += 4)
      text.push_back(static_cast<wchar_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
    return text;
  };
  std::string all(bytes.begin(), bytes.end());
  size_t start = 0;
  int cases = 0;
  std::wstring path, xmlfn;
  std::vector<std::pair<std::wstring, std::wstring>> properties;
  while (start < all.size()) {
    // The last line may lack its line feed; end then becomes the size of the text and start moves
    // past it, which ends the loop.
    size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    std::string line = all.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    char kind = line[0];
    // A line is a kind letter, one separating character and then the data, so the data starts at
    // index 2.
    std::string rest = line.substr(2);
    // A 'P' line opens a case and forgets the properties of the one before. The 'N' lines that
    // follow add to it, and the 'X' line closes it and runs the checks, so the order of the lines
    // in the fixture matters.
    if (kind == 'P') {
      path = fromHex(rest);
      properties.clear();
    } else if (kind == 'N') {
      // The first blank divides name from value; the hexadecimal form of either holds no blank of
      // its own.
      size_t blank = rest.find(' ');
      properties.emplace_back(fromHex(rest.substr(0, blank)), fromHex(rest.substr(blank + 1)));
    } else if (kind == 'X') {
      xmlfn = fromHex(rest);
      ++cases;
      SCOPED_TRACE(testing::Message() << "case " << cases);
      OVFilename read(xmlfn.c_str());
      EXPECT_EQ(Wide(read.GetPath()), path);
      // The count is compared as well as the values, since the loop below would not notice a
      // property too many.
      EXPECT_EQ(read.GetProperties().GetCount(), static_cast<int>(properties.size()));
      for (const auto& [name, value] : properties) EXPECT_EQ(Wide(read.GetProperty(name.c_str())), value);
      if (properties.size() == 1) {
        OVFilename written(path.c_str());
        // Keeps the path, as CopyCompareAndClear checks. The text compared below must hold no
        // property but the one set next.
        written.Clear(false);
        written.SetProperty(properties[0].first.c_str(), OVString(properties[0].second.c_str()));
        EXPECT_EQ(Wide(written.ToXMLFN()), xmlfn);
      }
    }
  }
  // Without a lower limit, a fixture whose lines held no 'X' would pass without having compared
  // anything.
  EXPECT_GE(cases, 10);
}

TEST(OVFilenameProperties, FileTypeAndStoredText) {
  OVFilename url(L"http://host/stream.mp3");
  url.SetFileType(OVString(L"asf"));
  // The stored type wins over the extension, which suits a URL whose name says mp3 while the
  // stream is asf. Passing false asks for the extension alone.
  EXPECT_EQ(Wide(url.GetFileType()), L"asf");
  EXPECT_EQ(Wide(url.GetFileType(false)), L"mp3");
  url.SetFileType(OVString());
  EXPECT_FALSE(url.HasProperty(OVFilename::kFileType));

  // A channel is the only property a stored text keeps; without one the data after the
  // extension stays.
  OVFilename tv(L"C:\\TV\\show.ovtv;3");
  tv.SetProperty(OVFilename::kTVChannel, OVString(L"7"));
  tv.SetProperty(L"Other", OVString(L"x"));
  // Both "Other" and the "3" after the ';' are gone: once a channel forces the XMLFN form, just
  // the path and the channel are written.
  EXPECT_EQ(Wide(tv.ToStoredText()),
            L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">C:\\TV\\show.ovtv</Item>"
            L"<Item Name=\"TVChannel\">7</Item></XMLFN>");
  EXPECT_EQ(Wide(OVFilename(L"C:\\a.mp3;9").ToStoredText()), L"C:\\a.mp3;9");
  EXPECT_EQ(Wide(OVFilename(L"C:\\a.mp3").ToStoredText()), L"C:\\a.mp3");

  OVPropertySet info;
  OVFilename played(L"C:\\a.mp3");
  OVPropertySet inner;
  // Playback info is a property set within a property: the inner set is serialized to one text,
  // stored under kPlaybackInfo, and parsed again by GetPlaybackInfo.
  inner.SetString(L"Position", OVString(L"12"), false);
  OVString serial;
  inner.Serialize(serial, true);
  played.SetProperty(OVFilename::kPlaybackInfo, serial);
  EXPECT_TRUE(played.GetPlaybackInfo(info));
  EXPECT_EQ(Wide(info.GetString(L"Position", nullptr)), L"12");
  // Without the property the call reports false, even though info still holds the values read just
  // before.
  EXPECT_FALSE(OVFilename(L"C:\\a.mp3").GetPlaybackInfo(info));
}

TEST(OVFilenameProperties, CopyCompareAndClear) {
  OVFilename a(L"C:\\x.mp3;1");
  OVFilename b(a);
  EXPECT_TRUE(a == b);
  b.SetProperty(L"K", OVString(L"v"));
  EXPECT_TRUE(a != b);
  b = a;
  EXPECT_TRUE(a == b);
  // Assigning an object to itself must not clear the source before it is copied.
  b = b;
  EXPECT_TRUE(a == b);
  // At this point b still holds the "1" that came after the extension. The count of zero below
  // shows that Set drops old properties along with the old path.
  b.Set(OVString(L"C:\\X.MP3"), true, false);
  EXPECT_EQ(Wide(b.GetFileType()), L"MP3") << "the extension keeps its case when asked";
  EXPECT_EQ(b.GetProperties().GetCount(), 0);
  // With false the path stays; the call without an argument further down empties it too.
  b.Clear(false);
  EXPECT_EQ(Wide(b.GetPath()), L"C:\\X.MP3");
  b.Clear();
  EXPECT_TRUE(b.GetPath().IsEmpty());
}

TEST(OVFilenameProperties, IsLongUrlOfOtherType) {
  // 12 + 250 = 262 characters, 266 with the extension. The four checks change one condition at a
  // time: a long URL of another type is true; a long one ending in .MKV, a short URL and a long
  // local path are false.
  std::wstring longUrl = L"http://host/" + std::wstring(250, L'a');
  EXPECT_TRUE(OVFilename((longUrl + L".mp3").c_str()).IsLongUrlOfOtherType());
  EXPECT_FALSE(OVFilename((longUrl + L".MKV").c_str()).IsLongUrlOfOtherType());
  EXPECT_FALSE(OVFilename(L"http://host/a.mp3").IsLongUrlOfOtherType());
  EXPECT_FALSE(OVFilename((L"C:\\" + std::wstring(260, L'a') + L".mp3").c_str()).IsLongUrlOfOtherType());
}

// A file of its own in the temporary folder, removed at the end.
class OVFilenameFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps two runs at the same time from using, and deleting, each other's file.
    path_ = std::wstring(temp) + L"ovfilename-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
    OVFileHandle file(CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.IsValid());
    DWORD written = 0;
    // Ten bytes, the size the test below expects from GetFileSize.
    ASSERT_TRUE(WriteFile(file.Get(), "0123456789", 10, &written, nullptr));
  }
  // Runs even when an ASSERT in SetUp has failed; deleting a file that is not there just fails
  // without effect.
  void TearDown() override { DeleteFileW(path_.c_str()); }
  std::wstring path_;
};

TEST_F(OVFilenameFiles, ExistsAndSize) {
  OVFilename file(path_.c_str());
  EXPECT_TRUE(file.Exists(false));
  EXPECT_TRUE(file.Exists(true));
  EXPECT_EQ(file.GetFileSize(false), 10);
  // The same file spelled with forward slashes.
  std::wstring slashed = path_;
  for (wchar_t& c : slashed) {
    if (c == L'\\') c = L'/';
  }
  EXPECT_EQ(OVFilename(slashed.c_str()).GetFileSize(false), 10) << "the canonical form is asked";

  // The temporary folder itself, which surely exists, so a false answer can only come from its
  // being a folder.
  std::wstring folder = path_.substr(0, path_.find_last_of(L'\\'));
  EXPECT_FALSE(OVFilename(folder.c_str()).Exists(false)) << "a folder is no file";
  EXPECT_FALSE(OVFilename(L"").Exists(false));
  // A missing file gives -1, which keeps it apart from an existing file of size zero.
  EXPECT_EQ(OVFilename((path_ + L".missing").c_str()).GetFileSize(false), -1);
  EXPECT_EQ(OVFilename(L"http://127.0.0.1:1/a.mp3").GetFileSize(false), -1);
  EXPECT_FALSE(OVFilename(L"C:\\a.mp3").IsNetworkPath());
  EXPECT_TRUE(OVFilename(L"\\\\server\\share\\a.mp3").IsNetworkPath());
  // The text starts with '<', not with two backslashes, so the answer depends on the Filename item
  // being read first.
  EXPECT_TRUE(IsNetworkPathText(L"<XMLFN version=\"1.0\"><Item Name=\"Filename\">\\\\s\\x</Item></XMLFN>"));
}

}  // namespace
