/*
 * Checks the XMLPH text from both sides: the exact characters that ToXML writes, and what FromXML
 * makes of its own output, of a fixture file and of text it must refuse. Most tests fill one hash,
 * write it and read the text into a second hash, so a loss on either side shows as a difference.
 * The versioned helpers are then tested directly on OVXMLDoc, the last time in a child process
 * because the locale has to change before the decimal separator is first read.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/OVNumbers.h"
#include "core/OVPropertyHash.h"
#include "core/OVXMLDoc.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

}  // namespace

TEST(OVPropertyHash, ToXML_WritesItemsInMapOrderWithLineEnds) {
  OVPropertyHash hash;
  // Text is stored first but expected second, because the output follows the buckets and not the
  // order of storing.
  hash.SetString(L"Text", OVString(L"Downloading"));
  hash.SetInt(L"ProgressPercentage", 42);
  // Bucket of ProgressPercentage: 0, of Text: 6 (h = h * 65599 + folded unit, 7 buckets).
  EXPECT_EQ(Wide(hash.ToXML()),
            L"<XMLPH version=\"1.0\"><Item Name=\"ProgressPercentage\">42</Item>\r\n"
            L"<Item Name=\"Text\">Downloading</Item>\r\n</XMLPH>");

  OVPropertyHash read(hash.ToXML().GetText());
  EXPECT_EQ(read.GetCount(), 2);
  EXPECT_EQ(Wide(read.GetString(L"Text")), L"Downloading");
  EXPECT_EQ(read.GetInt(L"ProgressPercentage", -1), 42);
  // The defaults here differ from 0 and from empty text, so a getter that ignored its default
  // argument would be noticed.
  EXPECT_EQ(read.GetInt(L"Missing", -1), -1);
  EXPECT_EQ(read.GetInt64(L"Missing", -7), -7);
  EXPECT_EQ(Wide(read.GetString(L"Missing", OVString(L"dflt"))), L"dflt");
}

TEST(OVPropertyHash, ToXML_EscapesNamesAndValues) {
  struct Case {
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* expected;
  };
  // The two positions escape differently: in the Name attribute both kinds of quote become
  // entities, while in element text they stay as they are. An empty value is written as a
  // self-closing Item and must still be read back as an entry.
  const Case cases[] = {
      {L"A&B\"q", L"x<y", L"<XMLPH version=\"1.0\"><Item Name=\"A&amp;B&quot;q\">x&lt;y</Item>\r\n</XMLPH>"},
      {L"it's", L"a > b & c", L"<XMLPH version=\"1.0\"><Item Name=\"it&apos;s\">a &gt; b &amp; c</Item>\r\n</XMLPH>"},
      {L"empty", L"", L"<XMLPH version=\"1.0\"><Item Name=\"empty\"/>\r\n</XMLPH>"},
      {L"q", L"\"'", L"<XMLPH version=\"1.0\"><Item Name=\"q\">\"'</Item>\r\n</XMLPH>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    OVPropertyHash hash;
    hash.SetString(c.name, OVString(c.value));
    EXPECT_EQ(Wide(hash.ToXML()), c.expected);
    OVPropertyHash read;
    EXPECT_TRUE(read.FromXML(hash.ToXML()));
    EXPECT_EQ(read.GetCount(), 1);
    EXPECT_TRUE(read.Contains(c.name));
    // The default "absent" separates a stored empty value from a missing name; with an empty
    // default the row "empty" would pass either way.
    EXPECT_EQ(Wide(read.GetString(c.name, OVString(L"absent"))), c.value);
  }
}

TEST(OVPropertyHash, RoundTrip_KeepsEveryValue) {
  // Each value is one that XML handling can easily damage: characters that take two UTF-16 units,
  // text that already looks like markup or contains "]]>", a CR LF that XML readers normally
  // reduce to LF, outer spaces, a control character that XML 1.0 does not allow, and the largest
  // 64-bit integer.
  const std::vector<std::pair<std::wstring, std::wstring>> pairs = {
      {L"Text", L"Downloading"},
      {L"Music \U0001F3B5", L"\U0001F3B5\U0001D11E \u20AC"},
      {L"Markup", L"<a href=\"x\">&amp;</a> ]]> done"},
      {L"Lines", L"one\r\ntwo\tthree"},
      {L"Spaces", L"  padded  "},
      {L"Reference", L"\x01"},
      {L"Empty", L""},
      {L"Big", L"9223372036854775807"},
  };
  OVPropertyHash hash;
  for (const auto& [name, value] : pairs) hash.SetString(name.c_str(), OVString(value.c_str()));
  for (int i = 0; i < 40; ++i) {  // enough to make the map grow its buckets
    hash.SetInt((L"N" + std::to_wstring(i)).c_str(), i * 1000);
  }
  const OVString xml = hash.ToXML();
  OVXMLDoc doc(xml.GetText());
  // FromXML reads on past parse problems, so a successful read alone would not prove the text well
  // formed; this check does.
  EXPECT_TRUE(doc.IsWellFormed()) << Wide(doc.GetErrorText());

  OVPropertyHash read;
  ASSERT_TRUE(read.FromXML(xml));
  // Eight pairs and forty numbers make 48 entries. The count also covers N0, whose value 0 equals
  // the default of GetInt and would look the same if it were missing.
  EXPECT_EQ(read.GetCount(), hash.GetCount());
  for (const auto& [name, value] : pairs) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(Wide(read.GetString(name.c_str(), OVString(L"absent"))), value);
  }
  for (int i = 0; i < 40; ++i) EXPECT_EQ(read.GetInt((L"N" + std::to_wstring(i)).c_str()), i * 1000);
  EXPECT_EQ(read.GetInt64(L"Big", 0), INT64_C(9223372036854775807));
}

TEST(OVPropertyHash, FromXML_ReadsWhatPythonWrote) {
  const std::wstring xml = ovtest::ReadUtf8File(ovtest::FixturePath(L"xmlph_python.xml"));
  const std::wstring pairs = ovtest::ReadUtf8File(ovtest::FixturePath(L"xmlph_python_pairs.txt"));
  OVPropertyHash hash;
  ASSERT_TRUE(hash.FromXML(xml.c_str()));
  int count = 0;
  size_t lineStart = 0;
  // The pairs file has one entry per line: name, the unit separator 0x1F, value. Every line, the
  // last one included, must end in a newline, because the next start is taken as lineEnd + 1.
  while (lineStart < pairs.size()) {
    const size_t lineEnd = pairs.find(L'\n', lineStart);
    const std::wstring line = pairs.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    const size_t split = line.find(L'\x1f');
    const std::wstring name = line.substr(0, split);
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(Wide(hash.GetString(name.c_str(), OVString(L"absent"))), line.substr(split + 1));
    ++count;
  }
  // Holds only while the names in the pairs file differ by more than letter case, since names that
  // fold together share one entry.
  EXPECT_EQ(hash.GetCount(), count);
}

TEST(OVPropertyHash, FromXML_RefusesForeignText) {
  struct Case {
    const char* name;
    const wchar_t* text;
  };
  // Each row fails at a different step of FromXML. "1.00" equals 1.0 as a number but not as text,
  // and the last XMLPH rows pass the root and version checks and fail only because no Item is
  // found.
  const Case cases[] = {
      {"version 1.00", L"<XMLPH version=\"1.00\"><Item Name=\"a\">1</Item></XMLPH>"},
      {"no version", L"<XMLPH><Item Name=\"a\">1</Item></XMLPH>"},
      {"other root", L"<Props version=\"1.0\"><Item Name=\"a\">1</Item></Props>"},
      {"no items", L"<XMLPH version=\"1.0\"></XMLPH>"},
      {"items of another name", L"<XMLPH version=\"1.0\"><Entry Name=\"a\">1</Entry></XMLPH>"},
      {"empty text", L""},
      {"null text", nullptr},
      {"not XML", L"Downloading 42%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVPropertyHash hash;
    // An entry stored beforehand shows that a refused text still empties the hash instead of
    // leaving the old values in place.
    hash.SetString(L"old", OVString(L"value"));
    EXPECT_FALSE(hash.FromXML(c.text));
    EXPECT_EQ(hash.GetCount(), 0);
  }
}

TEST(OVPropertyHash, FromXML_ReadsDespiteParseProblemsAndLaterDuplicatesWin) {
  OVPropertyHash hash;
  // Three Items give two entries: the second spells its attribute "name" and its value "A", both
  // matched ignoring case, so it replaces "1" with "2". The stray end tag inside the third does
  // not stop the reading; only the presence of "b" is checked, not its text.
  EXPECT_TRUE(hash.FromXML(L"<XMLPH version=\"1.0\"><Item Name=\"a\">1</Item><Item name=\"A\">2</Item>"
                           L"<Item Name=\"b\">x</bad></Item></XMLPH>"));
  EXPECT_EQ(hash.GetCount(), 2);
  EXPECT_EQ(Wide(hash.GetString(L"a")), L"2");
  EXPECT_TRUE(hash.Contains(L"b"));
}

TEST(OVPropertyHash, NamesDifferingInCaseAreOneEntry) {
  OVPropertyHash hash;
  hash.SetString(L"Text", OVString(L"one"));
  hash.SetString(L"TEXT", OVString(L"two"));
  // The value does not fit in 32 bits, so cutting it to an int on the way in or out would change
  // it.
  hash.SetInt64(L"text", INT64_C(-5000000000));
  EXPECT_EQ(hash.GetCount(), 1);
  EXPECT_EQ(hash.GetInt64(L"tExT", 0), INT64_C(-5000000000));
  hash.SetString(L"Empty", OVString());
  EXPECT_TRUE(hash.Contains(L"EMPTY"));
  EXPECT_EQ(hash.GetInt(L"Empty", 9), 9);  // an empty text reads as the default
  EXPECT_TRUE(hash.RemoveAll());
  EXPECT_EQ(hash.GetCount(), 0);
  // An empty hash still writes its root element, yet FromXML returns false for that text because
  // it holds no Item.
  EXPECT_EQ(Wide(hash.ToXML()), L"<XMLPH version=\"1.0\"></XMLPH>");
}

TEST(OVPropertyHash, ToXML_IsRecognisedAsXMLPHText) {
  OVPropertyHash hash;
  hash.SetInt(L"ProgressPercentage", 5);
  EXPECT_TRUE(IsXMLPHText(hash.ToXML()));
}

// ---- Versioned XML ----

TEST(OVPropertyHashVersionedXML, FormatVersionedXML_WritesRootVersionAndItems) {
  // The document serves only to build escaped Item lines; its text goes into the third row as the
  // items argument.
  OVXMLDoc doc;
  ovcore::AddXMLItem(doc, L"Volume", L"0.5");
  ovcore::AddXMLItem(doc, L"Path", L"C:\\Music & More");
  struct Case {
    const wchar_t* root;
    double version;
    OVString items;
    const wchar_t* expected;
  };
  // 2.25 is exact in binary and lies halfway between 2.2 and 2.3, so this row fixes the rounding
  // of halves: up to "2.3", not to the even digit. Without items the line break after the root's
  // start tag remains.
  const Case cases[] = {
      {L"XMLPH", 1.0, OVString(), L"<XMLPH version=\"1.0\">\r\n</XMLPH>"},
      {L"Settings", 2.25, OVString(), L"<Settings version=\"2.3\">\r\n</Settings>"},
      {L"Settings", 3, doc.GetText(),
       L"<Settings version=\"3.0\">\r\n<Item Name=\"Volume\">0.5</Item>\r\n"
       L"<Item Name=\"Path\">C:\\Music &amp; More</Item>\r\n</Settings>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.expected)));
    EXPECT_EQ(Wide(ovcore::FormatVersionedXML(OVString(c.root), c.version, c.items)), c.expected);
  }
}

TEST(OVPropertyHashVersionedXML, EnterVersionedRoot_ChecksRootAndVersion) {
  struct Case {
    const wchar_t* text;
    double version;
    bool entered;
  };
  // The version is matched as a number, so "1,0" and "1" pass for 1.0, and the root name is
  // matched ignoring case. A missing attribute reads as 0: the same text is refused for 1.0 and
  // accepted for 0.0.
  const Case cases[] = {
      {L"<Settings version=\"1.0\"><Item Name=\"a\">1</Item></Settings>", 1.0, true},
      {L"<Settings version=\"1,0\"><Item Name=\"a\">1</Item></Settings>", 1.0, true},
      {L"<settings version=\"1\"><Item Name=\"a\">1</Item></settings>", 1.0, true},
      {L"<Settings version=\"2.0\"><Item Name=\"a\">1</Item></Settings>", 1.0, false},
      {L"<Settings><Item Name=\"a\">1</Item></Settings>", 1.0, false},
      {L"<Settings><Item Name=\"a\">1</Item></Settings>", 0.0, true},
      {L"<Other version=\"1.0\"/>", 1.0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    OVXMLDoc doc(c.text);
    ASSERT_EQ(ovcore::EnterVersionedRoot(doc, OVString(L"Settings"), c.version), c.entered);
    if (c.entered) {
      // Finding the Item straight away shows that the document was left inside the root, not
      // merely positioned on it.
      ASSERT_TRUE(doc.FindElement(L"Item"));
      EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"Name")), L"a");
    }
  }
}

// The version number is read by peers as "1.0"; a comma locale must not turn it into
// "1,0". The decimal separator is found once per process, so this runs in a child.
TEST(OVPropertyHashVersionedXML, VersionUsesPointUnderCommaLocale_ChildProcess) {
  // Only the child goes past this line. The locale switch must come before anything that reads the
  // separator, since the first value found stays for the whole process.
  if (!ovtest::InOwnProcess("OV_VERSIONED_XML_COMMA_CHILD")) return;
  ASSERT_TRUE(ovtest::SwitchToCommaLocale()) << "no comma locale available";
  // Makes sure the comma is really in effect; otherwise the checks below would pass without
  // testing anything.
  ASSERT_EQ(GetDecimalSeparator(), L',');

  const OVString xml = ovcore::FormatVersionedXML(OVString(L"XMLPH"), 1.0, OVString());
  EXPECT_EQ(Wide(xml), L"<XMLPH version=\"1.0\">\r\n</XMLPH>");
  OVXMLDoc doc(xml.GetText());
  EXPECT_TRUE(ovcore::EnterVersionedRoot(doc, OVString(L"XMLPH"), 1.0));
  // The hash's own text keeps its fixed version too, and reads back.
  OVPropertyHash hash;
  // "1,5" is stored as text and never parsed or formatted as a number, so its comma must come back
  // unchanged.
  hash.SetString(L"Ratio", OVString(L"1,5"));
  OVPropertyHash read(hash.ToXML().GetText());
  EXPECT_EQ(Wide(read.GetString(L"Ratio")), L"1,5");
}
