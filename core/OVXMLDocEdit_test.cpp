/*
 * Checks that edits to an OVXMLDoc leave its text exactly as expected and its element records in
 * step with that text, and that text files survive writing, reading and UTF-8 conversion. A
 * typical document test parses or builds a document, moves the cursor with the find and enter
 * calls, edits, compares the whole text with a literal, and passes the document to
 * MatchesFreshParse. That helper parses the edited text again and walks both record trees
 * together, so a stale offset or link fails even when the text is right. Table-driven tests give
 * each row its own document, so no state passes from one row to the next. The sweep at the end
 * applies the same check after each step of pseudo-random edit sequences, which a sequence number
 * is enough to replay.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVXMLDoc.h"
#include "core/OVXMLTextFile.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

// Returning a std::wstring makes EXPECT_EQ against a wide literal compare characters, not
// pointers.
std::wstring Text(const OVXMLDoc& doc) { return Wide(doc.GetText()); }

// The edited document's records must be exactly those a fresh parse of its text
// builds: same offsets, tag lengths, nesting and order, and every start at a '<'. No
// live record may be left outside the tree, and the cursor must stand on live records
// nested as its rules say, with any current node inside the text.
testing::AssertionResult MatchesFreshParse(const OVXMLDoc& edited) {
  // The result of the parse is not looked at, because ill-formed texts are compared as well: what
  // counts is that both documents hold the same records for the same text.
  OVXMLDoc parsed;
  parsed.ParseString(edited.GetText());
  const std::wstring text = Text(edited);
  const int size = static_cast<int>(text.size());
  // Record 0 stands for the whole document. Its length is checked here because the walk below
  // compares fields only for the records beneath it.
  if (edited.GetElementRecord(0).length != size) {
    return testing::AssertionFailure() << "record 0 length " << edited.GetElementRecord(0).length
                                       << ", text length " << size;
  }
  // Counts the records met by following links from record 0. It is compared later with the number
  // of records not marked released, which shows up any record that was unlinked but never
  // released.
  int reached = 0;
  // Holds pairs of an index in the edited document and the index of its counterpart in the fresh
  // parse. The two numbers may differ, since edits create records in the order they are made while
  // the parse creates them in its own, so position in the tree is what pairs them.
  std::vector<std::pair<int, int>> pending = {{0, 0}};
  while (!pending.empty()) {
    const auto [a, b] = pending.back();
    pending.pop_back();
    const OVXMLElement& x = edited.GetElementRecord(a);
    const OVXMLElement& y = parsed.GetElementRecord(b);
    if (a != 0) {
      ++reached;
      // Builds the failure text for the first field that differs. The long long parameters take
      // the int fields and the bool flags alike.
      auto differ = [&](const char* what, long long mine, long long fresh) {
        return testing::AssertionFailure() << "record " << a << " at " << x.start << ": " << what
                                           << " " << mine << ", fresh parse " << fresh;
      };
      // The range is tested before the character is read, so a stale offset is reported as a
      // failure instead of indexing outside the text.
      if (x.start < 0 || x.start >= size || text[static_cast<size_t>(x.start)] != L'<') {
        return differ("start not at '<'", x.start, y.start);
      }
      if (x.start != y.start) return differ("start", x.start, y.start);
      if (x.length != y.length) return differ("length", x.length, y.length);
      if (x.StartTagLength() != y.StartTagLength()) {
        return differ("start tag", x.StartTagLength(), y.StartTagLength());
      }
      if (x.EndTagLength() != y.EndTagLength()) return differ("end tag", x.EndTagLength(), y.EndTagLength());
      if (x.Level() != y.Level()) return differ("level", x.Level(), y.Level());
      if (x.HasFlag(OVXMLElement::kNotEnded) != y.HasFlag(OVXMLElement::kNotEnded)) {
        return differ("not ended", x.HasFlag(OVXMLElement::kNotEnded), y.HasFlag(OVXMLElement::kNotEnded));
      }
    }
    // Both child lists are followed in step until one of them ends. If the other still has a child
    // at that point, the counts differ and the check after the loop says which side has more.
    int ca = x.firstChild;
    int cb = y.firstChild;
    int lastA = 0;
    while (ca != 0 && cb != 0) {
      const OVXMLElement& child = edited.GetElementRecord(ca);
      // A linked child must name this record as its parent, must not be released, and must carry
      // kFirstChild exactly when the parent's firstChild points to it. An insertion before the
      // first child has to move that flag to the new record.
      if (child.parent != a || child.HasFlag(OVXMLElement::kFirstChild) != (ca == x.firstChild) ||
          child.HasFlag(OVXMLElement::kReleased)) {
        return testing::AssertionFailure() << "links of record " << ca << " under " << a;
      }
      pending.push_back({ca, cb});
      lastA = ca;
      ca = child.nextSibling;
      cb = parsed.GetElementRecord(cb).nextSibling;
    }
    if (ca != 0 || cb != 0) {
      return testing::AssertionFailure() << "record " << a << " has "
                                         << (ca != 0 ? "more" : "fewer") << " children than the fresh parse";
    }
    // The first child's prevSibling holds the last child, which gives the end of the list without
    // a walk. With children 2 and 4, record 2 must point back to 4; an only child must point to
    // itself.
    if (x.firstChild != 0 && edited.GetElementRecord(x.firstChild).prevSibling != lastA) {
      return testing::AssertionFailure() << "last-child link of record " << a;
    }
  }
  // GetElementCount also covers released records, so those are left out of the count. The linked
  // ones were already found not to be released, so the two numbers agree only when nothing live
  // was dropped from the tree.
  int live = 0;
  for (int i = 1; i < edited.GetElementCount(); ++i) {
    if (!edited.GetElementRecord(i).HasFlag(OVXMLElement::kReleased)) ++live;
  }
  if (live != reached) {
    return testing::AssertionFailure() << live - reached << " live records outside the tree";
  }
  // Index 0 is accepted for all three cursor parts: as the parent it means the document itself, as
  // the element or child it means that none is current. Other indexes must be in range and not
  // released.
  auto usable = [&](int index) {
    return index == 0 || (index > 0 && index < edited.GetElementCount() &&
                          !edited.GetElementRecord(index).HasFlag(OVXMLElement::kReleased));
  };
  const int parent = edited.GetCurrentParent();
  const int element = edited.GetCurrentElement();
  const int child = edited.GetCurrentChild();
  // The range checks come first because the nesting checks look the records up by these indexes. A
  // child needs a current element to belong to, so a cursor such as 1/0/3 is refused even if
  // record 3 is live.
  if (!usable(parent) || !usable(element) || !usable(child) ||
      (element != 0 && edited.GetElementRecord(element).parent != parent) ||
      (child != 0 && (element == 0 || edited.GetElementRecord(child).parent != element))) {
    return testing::AssertionFailure() << "cursor " << parent << "/" << element << "/" << child;
  }
  // A node length of 0 means that no stretch of text is held as the current node, which is also
  // the case when the current node is an element, so the offset is judged only for a non-zero
  // length.
  if (edited.GetNodeLength() != 0 &&
      (edited.GetNodeOffset() < 0 || edited.GetNodeOffset() + edited.GetNodeLength() > size)) {
    return testing::AssertionFailure() << "node " << edited.GetNodeOffset() << "+"
                                       << edited.GetNodeLength() << " outside the text";
  }
  return testing::AssertionSuccess();
}

// Reports a mismatch and lets the test go on. Where later steps depend on the records being right,
// a test asserts MatchesFreshParse directly.
void ExpectSameTreeAsParse(const OVXMLDoc& edited) { EXPECT_TRUE(MatchesFreshParse(edited)); }

// One row of a markup table: edit starts from an empty document, calling ParseText itself when it
// needs content, and expected is the complete text afterwards, line ends included.
struct DocEditCase {
  const char* name;
  std::function<void(OVXMLDoc&)> edit;
  const wchar_t* expected;
};

void RunDocEditCases(const DocEditCase* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // Puts the row's name into any failure below it, including those raised by EXPECT calls inside
    // the edit function.
    SCOPED_TRACE(cases[i].name);
    OVXMLDoc doc;
    cases[i].edit(doc);
    EXPECT_EQ(Text(doc), cases[i].expected);
    ExpectSameTreeAsParse(doc);
  }
}

}  // namespace

// ---- Markup written by the adding operations ----

TEST(OVXMLDocEdit, AddElement_WritesExactMarkup) {
  // The rows show what the flag bits do: 0x1 writes the value as CDATA, 0x2 leaves out the line
  // end, 0x4 puts a space before "/>", 0x10 writes a start tag alone, 0x100 escapes quotes, 0x1000
  // replaces the parent's content, 0x2000 inserts before the current element and 0x4000 adds a
  // child. In the control character row, U+0001 becomes a character reference, U+0007 a question
  // mark, and the tab stays.
  const DocEditCase cases[] = {
      {"item with value and name",
       [](OVXMLDoc& d) {
         EXPECT_TRUE(d.AddElement(L"Item", L"1", 0));
         EXPECT_TRUE(d.SetAttribute(d.GetCurrentElement(), L"Name", L"a"));
       },
       L"<Item Name=\"a\">1</Item>\r\n"},
      {"three at document level",
       [](OVXMLDoc& d) {
         // Each new element becomes the current one, and the next is put after it. That is why the
         // calls give a, b, c in this order with no cursor moves between them.
         d.AddElement(L"a", nullptr);
         d.AddElement(L"b", nullptr);
         d.AddElement(L"c", nullptr);
       },
       L"<a/>\r\n<b/>\r\n<c/>\r\n"},
      {"empty value is an empty element", [](OVXMLDoc& d) { d.AddElement(L"e", L"", 0); },
       L"<e/>\r\n"},
      {"spaced empty element", [](OVXMLDoc& d) { d.AddElement(L"e", nullptr, 0x4); },
       L"<e />\r\n"},
      {"start tag only", [](OVXMLDoc& d) { d.AddElement(L"br", nullptr, 0x10); }, L"<br>\r\n"},
      {"no line end",
       [](OVXMLDoc& d) {
         d.AddElement(L"a", nullptr, 0x2);
         d.AddElement(L"b", L"x", 0x2);
       },
       L"<a/><b>x</b>"},
      {"escaped value", [](OVXMLDoc& d) { d.AddElement(L"v", L"1 < 2 & 3 > 0", 0); },
       L"<v>1 &lt; 2 &amp; 3 &gt; 0</v>\r\n"},
      {"quotes stay in text, escaped under 0x100",
       [](OVXMLDoc& d) {
         d.AddElement(L"v", L"\"q' ", 0);
         d.AddElement(L"w", L"\"q'", 0x100);
       },
       L"<v>\"q' </v>\r\n<w>&quot;q&apos;</w>\r\n"},
      {"control characters", [](OVXMLDoc& d) { d.AddElement(L"v", L"a\x01\x07\tb", 0); },
       L"<v>a&#x1;?\tb</v>\r\n"},
      {"CDATA value split at ]]>", [](OVXMLDoc& d) { d.AddElement(L"v", L"x]]>y", 0x1); },
       L"<v><![CDATA[x]]]]><![CDATA[>y]]></v>\r\n"},
      {"child of an empty element gets its own line",
       [](OVXMLDoc& d) {
         // To take a child, "<x/>" has to be opened into "<x>" and "</x>". A line end is written
         // after the start tag as well as after the child, while the line end that already
         // followed x stays behind the new end tag.
         d.AddElement(L"x", nullptr);
         EXPECT_TRUE(d.AddElement(L"c", nullptr, 0x4000));
       },
       L"<x>\r\n<c/>\r\n</x>\r\n"},
      {"child of a start tag without end tag",
       [](OVXMLDoc& d) {
         // Flag 0x10 leaves x without an end tag. Adding a child has to supply one, otherwise c
         // would read back as a sibling of x and not as its child.
         d.AddElement(L"x", nullptr, 0x10);
         d.AddElement(L"c", L"1", 0x4000);
       },
       L"<x>\r\n<c>1</c>\r\n</x>\r\n"},
      {"child of a bare element",
       [](OVXMLDoc& d) {
         d.ParseText(L"<r><x></x></r>");
         d.FindElement(L"r");
         // FindElement searches below the current parent, so r has to be entered before x can be
         // found by its plain name.
         d.EnterElement();
         d.FindElement(L"x");
         d.AddElement(L"c", nullptr, 0x4000);
       },
       L"<r><x>\r\n<c/>\r\n</x></r>"},
      {"children appended in order",
       [](OVXMLDoc& d) {
         // With 0x4000, r stays current and the new element becomes its current child, so b lands
         // after a. EnterElement then moves the cursor down to the children, and c is added as a
         // sibling after b.
         d.AddElement(L"r", nullptr);
         d.AddElement(L"a", L"1", 0x4000);
         d.AddElement(L"b", L"2", 0x4000);
         d.EnterElement();
         d.AddElement(L"c", nullptr, 0);
       },
       L"<r>\r\n<a>1</a>\r\n<b>2</b>\r\n<c/>\r\n</r>\r\n"},
      {"nested three levels",
       [](OVXMLDoc& d) {
         d.AddElement(L"r", nullptr);
         d.EnterElement();
         d.AddElement(L"a", nullptr);
         d.EnterElement();
         d.AddElement(L"b", L"t");
         // Makes a the current element again, so c is written after "</a>". Without this step c
         // would follow b inside a.
         d.LeaveElement();
         d.AddElement(L"c", nullptr);
       },
       L"<r>\r\n<a>\r\n<b>t</b>\r\n</a>\r\n<c/>\r\n</r>\r\n"},
      {"before the reference element",
       [](OVXMLDoc& d) {
         d.AddElement(L"a", nullptr);
         d.AddElement(L"b", nullptr);
         // The current element is b, so z goes between a and b and brings its own line end.
         d.AddElement(L"z", nullptr, 0x2000);
       },
       L"<a/>\r\n<z/>\r\n<b/>\r\n"},
      {"before the first child",
       [](OVXMLDoc& d) {
         // Inserting ahead of the first child also changes the parent's firstChild link and the
         // kFirstChild flag, which the comparison with a fresh parse covers.
         d.ParseText(L"<r>\r\n<a/>\r\n</r>");
         d.FindElement(L"r");
         d.EnterElement();
         d.FindElement(L"a");
         d.AddElement(L"z", nullptr, 0x2000);
       },
       L"<r>\r\n<z/>\r\n<a/>\r\n</r>"},
      {"at the content start without reference",
       [](OVXMLDoc& d) {
         // Nothing is looked up after EnterElement, so there is no element to insert before, and
         // 0x2000 falls back to the start of the parent's content.
         d.ParseText(L"<r><a/></r>");
         d.FindElement(L"r");
         d.EnterElement();
         d.AddElement(L"z", nullptr, 0x2000);
       },
       L"<r><z/>\r\n<a/></r>"},
      {"replace the parent's content",
       [](OVXMLDoc& d) {
         // Although b alone is current, a goes as well: 0x1000 clears everything between the
         // parent's tags before z is written, and the records of both must be released.
         d.ParseText(L"<r><a>1</a><b/></r>");
         d.FindElement(L"r");
         d.EnterElement();
         d.FindElement(L"b");
         d.AddElement(L"z", L"2", 0x1000);
       },
       L"<r><z>2</z>\r\n</r>"},
      {"int value", [](OVXMLDoc& d) { d.AddElementInt(L"n", -42, 0); }, L"<n>-42</n>\r\n"},
  };
  RunDocEditCases(cases, std::size(cases));
}

TEST(OVXMLDocEdit, AddElement_NewElementBecomesCurrentAndReadsBack) {
  OVXMLDoc doc;
  ASSERT_TRUE(doc.AddElement(L"r", nullptr));
  ASSERT_TRUE(doc.AddElement(L"v", L"a<b & \"c\"", 0x4000));
  EXPECT_EQ(doc.GetCurrentChild() != 0, true);
  // In the text the value is stored with its "<" and "&" escaped. Reading it through the record
  // must undo that and give back the characters that were passed in.
  EXPECT_EQ(std::wstring(doc.GetElementText(doc.GetCurrentChild()).GetText()), L"a<b & \"c\"");
  // This value holds "]]>" twice, once at its very end, so it is split into three CDATA sections:
  // one ending in "x]]", one holding ">y]]" and one holding ">". Reading has to join them again
  // without a gap.
  ASSERT_TRUE(doc.AddElement(L"w", L"x]]>y]]>", 0x4000 | 0x1));
  EXPECT_EQ(std::wstring(doc.GetElementText(doc.GetCurrentChild()).GetText()), L"x]]>y]]>");
  // Parsing a copy of the text shows that the values are carried by the markup alone and do not
  // depend on records left over from the edits.
  OVXMLDoc parsed(doc.GetText().GetText());
  EXPECT_TRUE(parsed.IsWellFormed());
  EXPECT_TRUE(parsed.FindElement(L"r/w"));
  EXPECT_EQ(std::wstring(parsed.GetCurrentElementText().GetText()), L"x]]>y]]>");
  EXPECT_NE(doc.GetDocumentFlags() & OVXMLDoc::kChanged, 0);
}

TEST(OVXMLDocEdit, AddElement_RefusalsLeaveDocumentUnchanged) {
  OVXMLDoc doc(L"<r/>");
  // An element written as a start tag alone has no place for a value.
  EXPECT_FALSE(doc.AddElement(L"x", L"v", 0x10));              // value without end tag
  // Nothing has been found yet, so there is no element that could receive a child.
  EXPECT_FALSE(doc.AddElement(L"x", nullptr, 0x4000));         // no current element
  EXPECT_FALSE(doc.AddNode(OVXMLDoc::kCDATANode, L"a]]>b", 0));  // CDATA node with "]]>"
  EXPECT_FALSE(doc.AddNode(OVXMLDoc::kStrayEndTagNode, L"x", 0));
  EXPECT_EQ(Text(doc), L"<r/>");
  // Parsing the initial text does not set kChanged, and a refused edit must not set it either, so
  // the flag still tells whether the document differs from what was loaded.
  EXPECT_EQ(doc.GetDocumentFlags() & OVXMLDoc::kChanged, 0);
}

TEST(OVXMLDocEdit, AddNode_WritesEachKind) {
  const DocEditCase cases[] = {
      {"comment and instruction get line ends, text does not",
       [](OVXMLDoc& d) {
         // For an instruction, comment or CDATA node the caller passes only the inside and the
         // delimiters are added. An element node is given the inside of its tag, and a document
         // type is given whole.
         d.AddNode(OVXMLDoc::kProcessingInstructionNode, L"xml version=\"1.0\"", 0);
         d.AddNode(OVXMLDoc::kCommentNode, L" c ", 0);
         d.AddElement(L"r", nullptr);
       },
       L"<?xml version=\"1.0\"?>\r\n<!-- c -->\r\n<r/>\r\n"},
      {"text and CDATA inside an element",
       [](OVXMLDoc& d) {
         d.ParseText(L"<r><a/></r>");
         d.FindElement(L"r");
         d.EnterElement();
         d.FindElement(L"a");
         // Each added node becomes current, so the next one follows it. The same kind of character
         // is treated differently by type: "<" is escaped in a text node and kept as it is in a
         // CDATA node.
         d.AddNode(OVXMLDoc::kTextNode, L"x<y", 0);
         d.AddNode(OVXMLDoc::kCDATANode, L"<z>", 0);
         d.AddNode(OVXMLDoc::kElementNode, L"e k=\"1\"", 0);
       },
       L"<r><a/>x&lt;y<![CDATA[<z>]]><e k=\"1\"/></r>"},
      {"document type", [](OVXMLDoc& d) { d.AddNode(OVXMLDoc::kDocumentTypeNode, L"<!DOCTYPE r>", 0); },
       L"<!DOCTYPE r>\r\n"},
  };
  RunDocEditCases(cases, std::size(cases));
}

TEST(OVXMLDocEdit, AddNode_NodeBecomesCurrentAndCanBeRewritten) {
  OVXMLDoc doc(L"<r><a/><b/></r>");
  doc.FindElement(L"r");
  doc.EnterElement();
  doc.FindElement(L"a");
  // With 0x2 no line end is written, which would otherwise follow a comment and appear in front of
  // b.
  ASSERT_TRUE(doc.AddNode(OVXMLDoc::kCommentNode, L"one", 0x2));
  EXPECT_EQ(doc.GetNodeType(), OVXMLDoc::kCommentNode);
  EXPECT_EQ(Text(doc), L"<r><a/><!--one--><b/></r>");
  // While a comment is the current node, this call rewrites the comment's text and not that of an
  // element. Going from 3 to 11 characters moves b by 8, so its record has to shift too.
  ASSERT_TRUE(doc.SetElementText(doc.GetCurrentElement(), L"longer text", 0));
  EXPECT_EQ(Text(doc), L"<r><a/><!--longer text--><b/></r>");
  ExpectSameTreeAsParse(doc);
  EXPECT_EQ(std::wstring(doc.GetCurrentElementText().GetText()), L"longer text");
  // The next element after the node is still found.
  EXPECT_TRUE(doc.FindElement(nullptr));
  EXPECT_EQ(std::wstring(doc.GetTagName(doc.GetCurrentElement()).GetText()), L"b");
}

TEST(OVXMLDocEdit, SetAttribute_OnInstructionNode) {
  OVXMLDoc doc(L"<?xml version=\"1.0\"?><r/>");
  // FindNode returns the type of the node it found, so comparing the result with the type asked
  // for is the success test. The XML declaration counts as a processing instruction here.
  ASSERT_EQ(doc.FindNode(OVXMLDoc::kProcessingInstructionNode), OVXMLDoc::kProcessingInstructionNode);
  ASSERT_TRUE(doc.SetAttribute(doc.GetCurrentElement(), L"encoding", L"UTF-8"));
  EXPECT_EQ(Text(doc), L"<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>");
  ExpectSameTreeAsParse(doc);
  EXPECT_EQ(std::wstring(OVXMLDoc::GetDeclaredEncoding(doc.GetText()).GetText()), L"UTF-8");
  // The white space in front of the attribute goes with it, which leaves one space between "xml"
  // and "encoding" and not two.
  ASSERT_TRUE(doc.RemoveAttribute(doc.GetCurrentElement(), L"version"));
  EXPECT_EQ(Text(doc), L"<?xml encoding=\"UTF-8\"?><r/>");
  ExpectSameTreeAsParse(doc);
}

// ---- Attributes ----

TEST(OVXMLDocEdit, SetAttribute_AddsReplacesAndRemoves) {
  struct Case {
    const wchar_t* document;
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* value;  // null removes
    bool result;
    const wchar_t* expected;
  };
  // The rows fix several rules. A replaced value ends up in double quotes whatever quoting it had.
  // Names match regardless of case, and the spelling in the text is kept. A new attribute goes
  // after the last one, ahead of any white space before the tag's end. Removal takes the white
  // space in front of the attribute, even a line break. A name must match whole, so "a" is not
  // found in "ab".
  const Case cases[] = {
      {L"<r/>", L"r", L"a", L"1", true, L"<r a=\"1\"/>"},
      {L"<r />", L"r", L"a", L"1", true, L"<r a=\"1\" />"},
      {L"<r>t</r>", L"r", L"a", L"\"'<&", true, L"<r a=\"&quot;&apos;&lt;&amp;\">t</r>"},
      {L"<r a='1' b=\"2\"/>", L"r", L"a", L"long value", true, L"<r a=\"long value\" b=\"2\"/>"},
      {L"<r A=\"1\"/>", L"r", L"a", L"2", true, L"<r A=\"2\"/>"},
      {L"<r a=1 b=2>x</r>", L"r", L"b", L"3", true, L"<r a=1 b=\"3\">x</r>"},
      {L"<r flag/>", L"r", L"flag", L"on", true, L"<r flag=\"on\"/>"},
      {L"<r  a=\"1\"  />", L"r", L"b", L"2", true, L"<r  a=\"1\" b=\"2\"  />"},
      {L"<r a=\"1\" b=\"2\"/>", L"r", L"a", nullptr, true, L"<r b=\"2\"/>"},
      {L"<r a=\"1\"\r\n  b=\"2\">x</r>", L"r", L"b", nullptr, true, L"<r a=\"1\">x</r>"},
      {L"<r flag b=\"2\"/>", L"r", L"flag", nullptr, true, L"<r b=\"2\"/>"},
      {L"<r a=\"1\"/>", L"r", L"c", nullptr, false, L"<r a=\"1\"/>"},
      {L"<r ab=\"1\"/>", L"r", L"a", L"2", true, L"<r ab=\"1\" a=\"2\"/>"},
      // A quoted token not after '=' belongs to no name: the value goes after the name.
      {L"<r a \"x\"/>", L"r", L"a", L"1", true, L"<r a=\"1\" \"x\"/>"},
      // The token right after '=' is the value, even when it is '=' itself.
      {L"<r a= = b>x</r>", L"r", L"a", L"1", true, L"<r a= \"1\" b>x</r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "document " << testing::PrintToString(std::wstring(c.document))
                                    << " name " << testing::PrintToString(std::wstring(c.name)));
    OVXMLDoc doc(c.document);
    ASSERT_TRUE(doc.FindElement(c.path));
    // A null value in the table selects removal, so one loop serves both operations with the same
    // checks.
    const bool result = c.value != nullptr ? doc.SetAttribute(doc.GetCurrentElement(), c.name, c.value)
                                           : doc.RemoveAttribute(doc.GetCurrentElement(), c.name);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Text(doc), c.expected);
    ExpectSameTreeAsParse(doc);
    // Reading the value back shows that escaping is undone: the row that stores
    // &quot;&apos;&lt;&amp; must return the four plain characters.
    if (c.value != nullptr) {
      EXPECT_EQ(std::wstring(doc.GetCurrentAttribute(c.name).GetText()), c.value);
    }
  }
}

TEST(OVXMLDocEdit, SetAttribute_LongerValueShiftsChildrenAndFollowingElements) {
  OVXMLDoc doc(L"<root><e a=\"1\"><c1/><c2>t<g/></c2></e><f><h/></f></root>");
  ASSERT_TRUE(doc.FindElement(L"root/e"));
  // The index is kept across the edits that follow. Edits change the offsets inside records, but
  // an element keeps its index for as long as it lives.
  const int e = doc.GetCurrentElement();
  // The value grows from 1 to 19 characters, so c1, c2, g, f and h each start 18 later, and e and
  // root each grow by 18. Missing any of these would show up in the comparison with a fresh parse.
  ASSERT_TRUE(doc.SetAttribute(e, L"a", L"a much longer value"));
  ExpectSameTreeAsParse(doc);
  ASSERT_TRUE(doc.SetAttributeInt(e, L"n", 12345));
  ExpectSameTreeAsParse(doc);
  // The edit in the other direction: the value shrinks by 19 characters to an empty one, and the
  // attribute stays in the tag as a="".
  ASSERT_TRUE(doc.SetAttribute(e, L"a", L""));
  ExpectSameTreeAsParse(doc);
  EXPECT_EQ(Text(doc), L"<root><e a=\"\" n=\"12345\"><c1/><c2>t<g/></c2></e><f><h/></f></root>");
  // The leading slash makes the search start at the document, so it does not matter that e is
  // still current. Finding h needs right offsets in the part after the edited tag.
  EXPECT_TRUE(doc.FindElement(L"/root/f/h"));
}

TEST(OVXMLDocEdit, SetAttribute_RefusedWithoutElementOrInstruction) {
  OVXMLDoc doc(L"<r/>");
  EXPECT_FALSE(doc.SetAttribute(0, L"a", L"1"));  // nothing current
  doc.FindElement(L"r");
  // Index 0 is the document record, which has no tag to hold attributes. It is refused with an
  // element current too, and does not stand in for the current element.
  EXPECT_FALSE(doc.SetAttribute(0, L"a", L"1"));
  EXPECT_FALSE(doc.SetAttribute(doc.GetCurrentElement(), L"", L"1"));
  EXPECT_EQ(Text(doc), L"<r/>");
}

// ---- Element text and content ----

TEST(OVXMLDocEdit, SetElementText_WritesText) {
  struct Case {
    const wchar_t* document;
    const wchar_t* path;
    const wchar_t* text;
    int flags;
    bool result;
    const wchar_t* expected;
  };
  // An empty element is opened first, and a space before its slash stays, so "<x />" becomes "<x
  // >t</x>". Text can shrink as well: replacing "old text" with "n" moves y back by 7. An empty
  // text leaves both tags in place. An element with a child is refused, since setting its text
  // would destroy the child.
  const Case cases[] = {
      {L"<r><x/><y/></r>", L"r/x", L"t", 0, true, L"<r><x>t</x><y/></r>"},
      {L"<r><x /></r>", L"r/x", L"t", 0, true, L"<r><x >t</x></r>"},
      {L"<r><x></x></r>", L"r/x", L"a&b", 0, true, L"<r><x>a&amp;b</x></r>"},
      {L"<r><x>old text</x><y/></r>", L"r/x", L"n", 0, true, L"<r><x>n</x><y/></r>"},
      {L"<r><x>old</x></r>", L"r/x", L"", 0, true, L"<r><x></x></r>"},
      {L"<r><x>old</x></r>", L"r/x", L"]]>", 0x1, true, L"<r><x><![CDATA[]]]]><![CDATA[>]]></x></r>"},
      {L"<r><x><c/></x></r>", L"r/x", L"t", 0, false, L"<r><x><c/></x></r>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.document)));
    OVXMLDoc doc(c.document);
    ASSERT_TRUE(doc.FindElement(c.path));
    EXPECT_EQ(doc.SetElementText(doc.GetCurrentElement(), c.text, c.flags), c.result);
    EXPECT_EQ(Text(doc), c.expected);
    ExpectSameTreeAsParse(doc);
    // After a refusal the element does not hold the requested text, so reading back makes sense
    // only for the rows that succeed.
    if (c.result) {
      EXPECT_EQ(std::wstring(doc.GetCurrentElementText().GetText()), c.text);
    }
  }
}

TEST(OVXMLDocEdit, SetElementInt_WritesDecimalText) {
  struct Case {
    int value;
    const wchar_t* expected;
  };
  // INT_MIN is the edge case of a decimal conversion: its positive counterpart does not fit in an
  // int, so a conversion that simply negated the value would overflow.
  const Case cases[] = {{0, L"<r><x>0</x></r>"}, {-42, L"<r><x>-42</x></r>"}, {INT_MIN, L"<r><x>-2147483648</x></r>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    OVXMLDoc doc(L"<r><x>old</x></r>");
    ASSERT_TRUE(doc.FindElement(L"r/x"));
    EXPECT_TRUE(doc.SetElementInt(doc.GetCurrentElement(), c.value));
    EXPECT_EQ(Text(doc), c.expected);
    ExpectSameTreeAsParse(doc);
  }
  // An element with children takes no text, as with SetElementText.
  OVXMLDoc parent(L"<r><x><c/></x></r>");
  ASSERT_TRUE(parent.FindElement(L"r/x"));
  EXPECT_FALSE(parent.SetElementInt(parent.GetCurrentElement(), 5));
  EXPECT_EQ(Text(parent), L"<r><x><c/></x></r>");
}

TEST(OVXMLDocEdit, SetElementTextByName_FindsThenSets) {
  OVXMLDoc doc(L"<r><a/><b>1</b></r>");
  doc.FindElement(L"r");
  doc.EnterElement();
  // The cursor has just entered r and no child is current, so the search begins at the first
  // child, passes a and stops at b.
  EXPECT_TRUE(doc.SetElementTextByName(L"b", L"22", 0));
  // When no element of that name is found the call returns false and writes nothing; in particular
  // it does not create the element.
  EXPECT_FALSE(doc.SetElementTextByName(L"missing", L"x", 0));
  EXPECT_EQ(Text(doc), L"<r><a/><b>22</b></r>");
  ExpectSameTreeAsParse(doc);
}

TEST(OVXMLDocEdit, SetElementContent_ReplacesChildren) {
  OVXMLDoc doc(L"<r><x><old><deep/></old>text</x><y/></r>");
  ASSERT_TRUE(doc.FindElement(L"r/x"));
  // The records of old and deep must be released, and those of n, m and o linked under x in their
  // place. The loose text "tail" between them gets no element record.
  EXPECT_TRUE(doc.SetElementContent(L"<n a=\"1\"><m/></n>tail<o/>"));
  EXPECT_EQ(Text(doc), L"<r><x><n a=\"1\"><m/></n>tail<o/></x><y/></r>");
  EXPECT_TRUE(doc.GetErrorText().IsEmpty());
  ExpectSameTreeAsParse(doc);
  EXPECT_TRUE(doc.FindChild(L"o", true));

  doc.FindElement(L"/r/y");
  // The target here is "<y/>", which has to be opened into two tags before the content can go in.
  EXPECT_TRUE(doc.SetElementContent(L"<z/>"));
  EXPECT_EQ(Text(doc), L"<r><x><n a=\"1\"><m/></n>tail<o/></x><y><z/></y></r>");
  ExpectSameTreeAsParse(doc);

  doc.FindElement(L"/r/x");
  // False does not mean refused here. The content is written although b is never closed, and the
  // result together with the error text reports that it is ill-formed. Callers cannot take false
  // as proof that the document is unchanged.
  EXPECT_FALSE(doc.SetElementContent(L"<a><b></a>"));
  EXPECT_FALSE(doc.GetErrorText().IsEmpty());
  EXPECT_EQ(Text(doc), L"<r><x><a><b></a></x><y><z/></y></r>");
  ExpectSameTreeAsParse(doc);
}

// An empty element given content gets an end tag, "</" + name + ">", whose length the
// record holds in 10 bits (at most 1,023): a name of 1,020 characters is the longest
// that still fits. Every edit that opens an empty element must refuse a longer name
// before touching the text or the records.
TEST(OVXMLDocEdit, OpeningEmptyElement_RefusedWhenEndTagWouldNotFit) {
  struct Edit {
    const char* name;
    // The functions return the result of the edit itself. Where the edit works inside the element,
    // EnterElement comes first, which moves only the cursor.
    std::function<bool(OVXMLDoc&)> apply;  // runs with the long element current
  };
  const Edit edits[] = {
      {"SetElementText", [](OVXMLDoc& d) { return d.SetElementText(d.GetCurrentElement(), L"t"); }},
      {"SetElementText empty",
       [](OVXMLDoc& d) { return d.SetElementText(d.GetCurrentElement(), L""); }},
      {"SetElementText CDATA",
       [](OVXMLDoc& d) { return d.SetElementText(d.GetCurrentElement(), L"t", 0x1); }},
      {"SetElementContent", [](OVXMLDoc& d) { return d.SetElementContent(L"<c/>"); }},
      {"AddElement as child", [](OVXMLDoc& d) { return d.AddElement(L"c", L"1", 0x4000); }},
      {"AddElement inside", [](OVXMLDoc& d) { return d.EnterElement() && d.AddElement(L"c", nullptr); }},
      {"AddNode inside",
       [](OVXMLDoc& d) { return d.EnterElement() && d.AddNode(OVXMLDoc::kCommentNode, L"c"); }},
      {"AddSubDocument as child", [](OVXMLDoc& d) { return d.AddSubDocument(L"<c/>", 0x4000); }},
      {"AddSubDocument inside", [](OVXMLDoc& d) { return d.EnterElement() && d.AddSubDocument(L"<c/>"); }},
  };
  struct Shape {
    int nameLength;
    const wchar_t* close;  // how the empty element's start tag ends
    bool fits;
  };
  // A name of 1,020 characters gives an end tag of 2 + 1,020 + 1 = 1,023, the largest value 10
  // bits can hold; 1,021 gives 1,024. The three closings cover a tag with a slash, one with a
  // space and slash, and a start tag that has no end tag.
  const Shape shapes[] = {
      {1020, L"/>", true},  {1020, L" />", true}, {1020, L">", true},
      {1021, L"/>", false}, {1021, L" />", false}, {1021, L">", false},
      {2000, L"/>", false},
  };
  for (const Shape& shape : shapes) {
    const std::wstring name(static_cast<size_t>(shape.nameLength), L'n');
    // The neighbours a and b show whether text or records beside the edited element are disturbed,
    // either by a shift or by an edit that was only partly undone.
    const std::wstring document = L"<r><a/><" + name + shape.close + L"<b>x</b></r>";
    for (const Edit& edit : edits) {
      SCOPED_TRACE(testing::Message() << edit.name << ", name " << shape.nameLength << ", "
                                      << testing::PrintToString(std::wstring(shape.close)));
      OVXMLDoc doc(document.c_str());
      ASSERT_TRUE(doc.FindElement((L"r/" + name).c_str()));
      const int element = doc.GetCurrentElement();
      const std::wstring errorBefore = doc.GetErrorText().GetText();
      // Copies of all records before the edit, released ones included, for the byte comparison
      // after a refusal.
      std::vector<OVXMLElement> recordsBefore;
      for (int i = 0; i < doc.GetElementCount(); ++i) {
        recordsBefore.push_back(doc.GetElementRecord(i));
      }

      const bool done = edit.apply(doc);
      EXPECT_EQ(done, shape.fits);
      ExpectSameTreeAsParse(doc);
      if (shape.fits) {
        const OVXMLElement& record = doc.GetElementRecord(element);
        // The 3 is for "</" and ">". The record must describe the new end tag even when the text
        // that was set is empty.
        EXPECT_EQ(record.EndTagLength(), shape.nameLength + 3);
        EXPECT_FALSE(record.IsEmpty());
        // In all three shapes b must directly follow the new end tag. This matters for the ">"
        // shape, where the element had no end tag at all: b was its sibling before the edit and
        // must not end up inside it.
        EXPECT_EQ(Text(doc).substr(record.End() - shape.nameLength - 3), L"</" + name + L"><b>x</b></r>");
        continue;
      }
      EXPECT_EQ(Text(doc), document);
      EXPECT_EQ(doc.GetDocumentFlags() & OVXMLDoc::kChanged, 0);
      EXPECT_EQ(std::wstring(doc.GetErrorText().GetText()), errorBefore);
      // The loop below indexes the saved copies by the current count, so a differing count has to
      // stop the test here.
      ASSERT_EQ(doc.GetElementCount(), static_cast<int>(recordsBefore.size()));
      for (int i = 0; i < doc.GetElementCount(); ++i) {
        SCOPED_TRACE(testing::Message() << "record " << i);
        // Comparing the bytes takes in links, flags and lengths together, so a refusal that came
        // after some field had already been changed is caught.
        EXPECT_EQ(std::memcmp(&doc.GetElementRecord(i), &recordsBefore[static_cast<size_t>(i)],
                              sizeof(OVXMLElement)),
                  0);
      }
    }
  }
}

// ---- Sub-documents ----

TEST(OVXMLDocEdit, AddSubDocument_InsertsParsedElements) {
  OVXMLDoc doc;
  doc.AddElement(L"r", nullptr);
  // The blanks around the markup are dropped, and the line end that is written comes from the
  // insertion and not from the sub-document.
  EXPECT_TRUE(doc.AddSubDocument(L"  <s k=\"v\"><t>1</t></s>  ", 0x4000));
  EXPECT_TRUE(doc.GetErrorText().IsEmpty());
  EXPECT_EQ(Text(doc), L"<r>\r\n<s k=\"v\"><t>1</t></s>\r\n</r>\r\n");
  ExpectSameTreeAsParse(doc);
  EXPECT_EQ(std::wstring(doc.GetTagName(doc.GetCurrentChild()).GetText()), L"s");

  // Both elements go in as one piece after the current child s. They share a single line end, and
  // none is written between them.
  EXPECT_TRUE(doc.AddSubDocument(L"<u/><v/>", 0x4000));
  EXPECT_EQ(Text(doc), L"<r>\r\n<s k=\"v\"><t>1</t></s>\r\n<u/><v/>\r\n</r>\r\n");
  ExpectSameTreeAsParse(doc);

  // Ill-formed markup goes in whole and without a line end, after the current child.
  ASSERT_TRUE(doc.FindChild(L"v", true));
  EXPECT_FALSE(doc.AddSubDocument(L"<w>", 0x4000));
  EXPECT_FALSE(doc.GetErrorText().IsEmpty());
  EXPECT_EQ(Text(doc), L"<r>\r\n<s k=\"v\"><t>1</t></s>\r\n<u/><v/><w>\r\n</r>\r\n");
  ExpectSameTreeAsParse(doc);

  EXPECT_FALSE(doc.AddSubDocument(L"plain", 0x4000));
  ExpectSameTreeAsParse(doc);
}

// ---- Removing ----

TEST(OVXMLDocEdit, RemoveCurrentElement_NextFindContinuesAfterIt) {
  OVXMLDoc doc(L"<r>\r\n<a/>\r\n<b><c/></b>\r\n<d/>\r\n</r>");
  // Saved before anything is found, so this position refers to no element and must outlast the
  // removal below.
  doc.SavePosition(L"kept");
  ASSERT_TRUE(doc.FindElement(L"r"));
  doc.EnterElement();
  ASSERT_TRUE(doc.FindElement(L"b"));
  doc.EnterElement();
  doc.FindElement(L"c");
  // This position refers to c, which is released together with b when b is removed.
  doc.SavePosition(L"gone");
  // Moves back up so that b is the current element. Otherwise the removal would take c and leave b
  // standing.
  doc.LeaveElement();
  ASSERT_TRUE(doc.RemoveCurrentElement());
  // The line end after b goes with it, so no blank line is left between a and d.
  EXPECT_EQ(Text(doc), L"<r>\r\n<a/>\r\n<d/>\r\n</r>");
  ExpectSameTreeAsParse(doc);
  // The search goes on behind the place where b stood, so a loop that finds and removes elements
  // neither skips d nor returns to a.
  ASSERT_TRUE(doc.FindElement(nullptr));
  EXPECT_EQ(std::wstring(doc.GetTagName(doc.GetCurrentElement()).GetText()), L"d");
  EXPECT_FALSE(doc.RestorePosition(L"gone"));
  EXPECT_TRUE(doc.RestorePosition(L"kept"));
}

TEST(OVXMLDocEdit, RemoveCurrentElement_FirstAndLastChildKeepLinks) {
  OVXMLDoc doc(L"<r><a/><b/><c/></r>");
  doc.FindElement(L"r");
  doc.EnterElement();
  doc.FindElement(L"a");
  ASSERT_TRUE(doc.RemoveCurrentElement());
  // The first child has no sibling before it, so its removal leaves no element current. Removing a
  // later child makes the sibling before it current.
  EXPECT_EQ(doc.GetCurrentElement(), 0);
  ExpectSameTreeAsParse(doc);
  doc.FindElement(L"c");
  ASSERT_TRUE(doc.RemoveCurrentElement());
  ExpectSameTreeAsParse(doc);
  EXPECT_EQ(Text(doc), L"<r><b/></r>");
  // No find is needed: after c was removed, b became the current element. Once it is gone too, r
  // keeps its two tags and is not folded back to "<r/>".
  ASSERT_TRUE(doc.RemoveCurrentElement());
  EXPECT_EQ(Text(doc), L"<r></r>");
  ExpectSameTreeAsParse(doc);
  EXPECT_FALSE(doc.RemoveCurrentElement());
}

TEST(OVXMLDocEdit, RemoveCurrentChild_RemovesTheChild) {
  OVXMLDoc doc(L"<r><a/><b/></r>");
  // On a freshly parsed document the child is found below r without a FindElement call first.
  ASSERT_TRUE(doc.FindChild(L"b", true));
  ASSERT_TRUE(doc.RemoveCurrentChild());
  EXPECT_EQ(Text(doc), L"<r><a/></r>");
  ExpectSameTreeAsParse(doc);
}

TEST(OVXMLDocEdit, RemoveCurrentNode_RemovesNodesAndClearsIllData) {
  // The "</x>" closes nothing that is open. The parser keeps it as a stray end tag node and marks
  // r with kIllData.
  OVXMLDoc doc(L"<r><a/><!--c-->t</x><b/></r>");
  doc.FindElement(L"r");
  const int r = doc.GetCurrentElement();
  EXPECT_TRUE(doc.GetElementRecord(r).HasFlag(OVXMLElement::kIllData));
  doc.EnterElement();
  ASSERT_EQ(doc.FindNode(OVXMLDoc::kStrayEndTagNode), OVXMLDoc::kStrayEndTagNode);
  ASSERT_TRUE(doc.RemoveCurrentNode());
  EXPECT_EQ(Text(doc), L"<r><a/><!--c-->t<b/></r>");
  // The only stray end tag in r is gone, so the flag has to be cleared, as a fresh parse of the
  // new text would not set it.
  EXPECT_FALSE(doc.GetElementRecord(r).HasFlag(OVXMLElement::kIllData));
  EXPECT_EQ(doc.GetNodeType(), OVXMLDoc::kTextNode);  // the node before it
  // Each removal makes the node before the removed one current. Repeated calls therefore work
  // backwards through the text and the comment until the element a is reached.
  ASSERT_TRUE(doc.RemoveCurrentNode());
  EXPECT_EQ(doc.GetNodeType(), OVXMLDoc::kCommentNode);
  ASSERT_TRUE(doc.RemoveCurrentNode());
  EXPECT_EQ(Text(doc), L"<r><a/><b/></r>");
  EXPECT_EQ(std::wstring(doc.GetTagName(doc.GetCurrentElement()).GetText()), L"a");
  ExpectSameTreeAsParse(doc);
  // An element is the current node now: it goes too.
  ASSERT_TRUE(doc.RemoveCurrentNode());
  EXPECT_EQ(Text(doc), L"<r><b/></r>");
  ExpectSameTreeAsParse(doc);
  // Nothing stood before a, so there is no current node now. The call must fail and not take b,
  // which comes after.
  EXPECT_FALSE(doc.RemoveCurrentNode());
}

// ---- Longer edit sequences ----

TEST(OVXMLDocEdit, MixedEditSequence_TextAlwaysMatchesRecords) {
  OVXMLDoc doc;
  doc.AddNode(OVXMLDoc::kProcessingInstructionNode, L"xml version=\"1.0\" encoding=\"UTF-8\"", 0);
  doc.AddElement(L"List", nullptr);
  doc.SetCurrentAttribute(L"Count", L"3");
  for (int i = 0; i < 3; ++i) {
    doc.AddElement(L"Track", nullptr, 0x4000);
    const int track = doc.GetCurrentChild();
    doc.SetAttributeInt(track, L"Id", i);
    // Moves the cursor down a level: List becomes the parent and the Track just added becomes the
    // current element, so the two 0x4000 adds go inside it. The LeaveElement below makes List
    // current again; without it the next Track would be nested in this one.
    doc.EnterElement();
    doc.AddElement(L"Title", i == 1 ? L"Rock & Roll" : L"Song", 0x4000);
    // With the 16-bit wchar_t of Windows the note takes two units, a surrogate pair, so the
    // offsets of what follows must count units and not characters.
    doc.AddElement(L"Artist", L"\U0001F3B5 Band", 0x4000);
    doc.LeaveElement();
    ExpectSameTreeAsParse(doc);
  }
  // One more digit in the outermost start tag moves everything inside List by one, which makes the
  // small edit a check of all the nested records.
  doc.SetCurrentAttributeInt(L"Count", 30);
  EXPECT_EQ(Text(doc),
            L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            L"<List Count=\"30\">\r\n"
            L"<Track Id=\"0\">\r\n<Title>Song</Title>\r\n<Artist>\U0001F3B5 Band</Artist>\r\n</Track>\r\n"
            L"<Track Id=\"1\">\r\n<Title>Rock &amp; Roll</Title>\r\n<Artist>\U0001F3B5 Band</Artist>\r\n</Track>\r\n"
            L"<Track Id=\"2\">\r\n<Title>Song</Title>\r\n<Artist>\U0001F3B5 Band</Artist>\r\n</Track>\r\n"
            L"</List>\r\n");
  ExpectSameTreeAsParse(doc);
  OVXMLDoc parsed(doc.GetText().GetText());
  EXPECT_TRUE(parsed.IsWellFormed());
  // The index in a path counts from 1, so Track[2] is the one written with i == 1, whose title was
  // escaped.
  EXPECT_EQ(std::wstring(parsed.FindElementText(L"List/Track[2]/Title").GetText()), L"Rock & Roll");
}

TEST(OVXMLDocEdit, ManyElements_SpanSegmentsAndStayConsistent) {
  OVXMLDoc doc;
  doc.AddElement(L"r", nullptr);
  const OVString copy = doc.GetText();  // a copy taken mid-way must not change
  // Together with record 0 and r, 70,000 children take the record count past 65,536, so indexes no
  // longer fit in 16 bits.
  for (int i = 0; i < 70000; ++i) {
    ASSERT_TRUE(doc.AddElementInt(L"i", i, 0x4000));
  }
  EXPECT_EQ(std::wstring(copy.GetText()), L"<r/>\r\n");
  EXPECT_GT(doc.GetElementCount(), 65536);
  ExpectSameTreeAsParse(doc);
  doc.ResetPosition();
  // The path index counts from 1 and the values from 0, so item 69,999 holds 69998.
  EXPECT_EQ(std::wstring(doc.FindElementText(L"r/i[69999]").GetText()), L"69998");
}

// ---- Text files ----

namespace {

// The process id in the name keeps test runs that go on at the same time apart. GetTempPathW
// returns a path ending in a backslash, so the name can follow directly.
std::wstring TempFilePath(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return std::wstring(folder) + L"ovxmledit_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name;
}

// Holds characters of all four UTF-8 lengths: 26 ASCII characters, two of 2 bytes, one of 3 and
// one of 4, which gives 26 + 4 + 3 + 4 = 37 bytes. The last one is a pair in UTF-16, hence 31
// units for 30 characters.
const wchar_t kFileText[] = L"<r a=\"Gr\u00FC\u00DFe\">\U0001F3B5 \u20AC &amp; x</r>\r\n";

}  // namespace

TEST(OVXMLTextFile, WriteThenRead_EachByteOrderMark) {
  struct Case {
    const char* name;
    int flags;
    const wchar_t* fixture;  // the same text encoded by Python
    const wchar_t* writeResult;
    const wchar_t* readResult;
  };
  // kFileText: 31 UTF-16 units (the note is a pair), 37 UTF-8 bytes.
  const Case cases[] = {
      {"UTF-8", 0, L"xml_textfile_utf8.txt", L"31 wide chars to 37 bytes", L"37 bytes to 31 wide chars"},
      {"UTF-8 with mark", 0x4, L"xml_textfile_utf8_bom.txt", L"31 wide chars to UTF-8 BOM + 37 bytes",
       L"UTF-8 BOM + 37 bytes to 31 wide chars"},
      {"UTF-16 with mark", 0x1, L"xml_textfile_utf16_bom.txt", L"UTF-16LE BOM + 31 wide chars",
       L"UTF-16LE BOM + 31 wide chars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::wstring path = TempFilePath(L"write.txt");
    OVString result;
    // The function takes the flags by pointer, and the table row is const, so it gets a copy.
    int flags = c.flags;
    ASSERT_TRUE(OVXMLDoc::WriteTextFile(path.c_str(), OVString(kFileText), &result, &flags));
    EXPECT_EQ(std::wstring(result.GetText()), c.writeResult);
    // Comparing with bytes made by a separate encoder keeps an error shared by this writer and its
    // reader from cancelling out.
    EXPECT_EQ(ovtest::ReadFileBytes(path), ovtest::ReadFileBytes(ovtest::FixturePath(c.fixture)));

    OVString text;
    // The reader sets the bit of the mark it found and clears the other one.
    int readFlags = 0x5 & ~c.flags;
    // The mark bits start out as the opposite of the expected answer. For the file with a UTF-8
    // mark they begin as 0x1 and must come back as 0x4; for the file without a mark they begin as
    // 0x5 and must both be cleared.
    readFlags |= 0x100;              // other bits pass through
    ASSERT_TRUE(OVXMLDoc::ReadTextFile(ovtest::FixturePath(c.fixture).c_str(), text, &result, &readFlags));
    EXPECT_EQ(std::wstring(text.GetText()), kFileText);
    EXPECT_EQ(std::wstring(result.GetText()), c.readResult);
    EXPECT_EQ(readFlags & 0x5, c.flags);
    EXPECT_EQ(readFlags & 0x100, 0x100);
    DeleteFileW(path.c_str());
  }
}

TEST(OVXMLTextFile, ReadTextFile_MarkOnlyAndEmptyFiles) {
  // Starts with old content, to show that a successful read of an empty file replaces it and does
  // not leave it standing.
  OVString text(L"old");
  OVString result;
  int flags = 0;
  ASSERT_TRUE(OVXMLDoc::ReadTextFile(ovtest::FixturePath(L"xml_textfile_mark_only.txt").c_str(), text,
                                     &result, &flags));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(flags, 0x1);
  EXPECT_EQ(std::wstring(result.GetText()), L"UTF-16LE BOM + 0 wide chars");

  // Both mark bits are set on entry, so a result of 0 proves that the reader cleared them.
  flags = 0x5;
  ASSERT_TRUE(OVXMLDoc::ReadTextFile(ovtest::FixturePath(L"xml_textfile_empty.txt").c_str(), text,
                                     &result, &flags));
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(std::wstring(result.GetText()), L"0 bytes to 0 wide chars");
}

TEST(OVXMLTextFile, MissingFile_GivesRunTimeErrorText) {
  OVString text;
  OVString result;
  const std::wstring missing = TempFilePath(L"no\\such\\folder\\file.txt");
  // The flags pointer may be null for a caller who does not care about the byte-order mark.
  EXPECT_FALSE(OVXMLDoc::ReadTextFile(missing.c_str(), text, &result, nullptr));
  EXPECT_EQ(std::wstring(result.GetText()), _wcserror(ENOENT));
  EXPECT_FALSE(OVXMLDoc::WriteTextFile(missing.c_str(), OVString(L"x"), &result, nullptr));
  EXPECT_FALSE(result.IsEmpty());
}

// A write that fails on the way is reported as a failure with the run time's text, never
// as success: to the system's device that is always full (a full disk, as the Z: drive of
// the tests' Windows shows it), with each byte-order mark, for a text that the run time
// only buffers (the failure comes when it is flushed) and for one larger than its buffer.
TEST(OVXMLTextFile, WriteThatFailsOnTheWay_IsReportedAsFailure) {
  const wchar_t kFullDevice[] = L"Z:\\dev\\full";
  FILE* probe = _wfopen(kFullDevice, L"wb");
  // Without such a device the open fails, and the test is skipped because there is nothing to
  // provoke the error with.
  if (probe == nullptr) GTEST_SKIP() << "no device that is always full";
  fclose(probe);
  const OVString shortText(L"<r/>");
  const OVString longText(std::wstring(100000, L'x').c_str());
  for (const OVString* text : {&shortText, &longText}) {
    for (int flags : {0, 0x1, 0x4}) {
      SCOPED_TRACE(testing::Message() << "flags " << flags << ", " << text->GetLength() << " units");
      OVString result;
      // A fresh copy for each call, since the flags go in by pointer.
      int inOut = flags;
      EXPECT_FALSE(OVXMLDoc::WriteTextFile(kFullDevice, *text, &result, &inOut));
      EXPECT_EQ(std::wstring(result.GetText()), _wcserror(ENOSPC));
    }
  }
}

// A file larger than a text can count is refused with the run time's text for a file
// too large, not read as an empty text. The file is sparse: no 2 GB are written.
TEST(OVXMLTextFile, FileOver2GB_IsRefusedClearly) {
  const std::wstring path = TempFilePath(L"huge.txt");
  // A share mode of 0 keeps other opens out while the handle lives, so it has to be closed before
  // ReadTextFile is called.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD returned = 0;
  // The file has to be marked sparse before its size is set, so that the extended range takes up
  // no disk space.
  DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
  LARGE_INTEGER size;
  // That is 2^31 + 16 bytes, just past the 2,147,483,647 that an int can count.
  size.QuadPart = 0x80000000LL + 16;
  const bool sized = SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && SetEndOfFile(file);
  CloseHandle(file);
  if (sized) {
    OVString text(L"previous");
    OVString result;
    int flags = 0x4;
    EXPECT_FALSE(OVXMLDoc::ReadTextFile(path.c_str(), text, &result, &flags));
    EXPECT_EQ(std::wstring(result.GetText()), _wcserror(EFBIG));
    // A refused read must leave both the caller's text and the flags as they were.
    EXPECT_EQ(std::wstring(text.GetText()), L"previous");
    EXPECT_EQ(flags, 0x4);
  }
  DeleteFileW(path.c_str());
  // The assertion waits until the file has been deleted, since a failing ASSERT returns at once
  // and would leave it behind.
  ASSERT_TRUE(sized) << "no room for a sparse file of 2 GB";
}

// Mutated UTF-8 bytes decode without harm, to no more units than bytes, counted as
// the decoder writes them.
TEST(OVXMLTextFile, Utf8Decoder_MutationSweep) {
  // The literal is split before the "e" because a hexadecimal escape takes all the hex digits that
  // follow, so "\x9Fe" would be read as a single escape.
  const std::string bytes = "<r a=\"Gr\xC3\xBC\xC3\x9F" "e\">\xF0\x9F\x8E\xB5 \xE2\x82\xAC &amp;</r>\r\n";
  ovtest::ForEachMutation(bytes, [](const std::string& mutated) {
    const uint8_t* data = reinterpret_cast<const uint8_t*>(mutated.data());
    const int length = static_cast<int>(mutated.size());
    const OVString text = DecodeTextFileUtf8(data, length);
    // The counting function and the decoder must agree on damaged input as well, or a buffer sized
    // by the count would not match what is written.
    EXPECT_EQ(text.GetLength(), CountTextFileUtf8Units(data, length));
    // Holds because sequences of 1 to 3 bytes give one unit, those of 4 bytes give two, and a bad
    // sequence gives a single "?" for at least one byte.
    EXPECT_LE(text.GetLength(), length);
  });
}

TEST(OVXMLTextFile, Utf8Decoder_FollowsTheReaderRules) {
  struct Case {
    const char* bytes;
    const wchar_t* text;
  };
  // A bad sequence gives one "?" however many of its bytes were read: E2 82 followed by "A" gives
  // "?A", and the "A" is not swallowed. F8 80 gives two, because F8 stands alone and 80 then
  // starts a sequence of its own.
  const Case cases[] = {
      {"plain", L"plain"},
      {"\xC3\xA9", L"\u00E9"},
      {"\xE2\x82\xAC", L"\u20AC"},
      {"\xF0\x9F\x8E\xB5", L"\U0001F3B5"},
      {"\x80" "A", L"?A"},            // a stray continuation byte starts a sequence
      {"\xC3" "A", L"?A"},            // cut short: the byte that cut it comes next
      {"\xE2\x82" "A", L"?A"},
      {"\xF8\x80", L"??"},            // all three bits set; then a sequence cut by the end
      {"A\xC0\x80" "B", L"A"},        // a decoded NUL ends the text
      {"\xF4\x90\x80\x80", L"?"},     // beyond U+10FFFF
      {"x\xE2", L"x?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const auto* data = reinterpret_cast<const uint8_t*>(c.bytes);
    // Measuring with strlen works because no row contains a zero byte; the NUL in the C0 80 row
    // exists only after decoding.
    const int length = static_cast<int>(strlen(c.bytes));
    EXPECT_EQ(std::wstring(DecodeTextFileUtf8(data, length).GetText()), c.text);
    EXPECT_EQ(CountTextFileUtf8Units(data, length), static_cast<int>(wcslen(c.text)));
  }
}

TEST(OVXMLTextFile, Utf8Encoder_JoinsPairsOnly) {
  struct Case {
    std::wstring text;
    std::string bytes;
  };
  // The first two rows cover all four sequence lengths. In the others a surrogate half without its
  // partner becomes "?", and the character after it is still written, so the loss is limited to
  // the one unit.
  const Case cases[] = {
      {L"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
      {L"\U0001F3B5", "\xF0\x9F\x8E\xB5"},
      {std::wstring(1, wchar_t(0xD83C)), "?"},                   // a surrogate at the very end
      {std::wstring(L"\xD83C") + L"A", "?A"},                   // not followed by a low half
      {std::wstring(1, wchar_t(0xDFB5)) + L"A", "?A"},          // a lone low half
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeTextFileUtf8(c.text.c_str(), static_cast<int>(c.text.size())), c.bytes);
  }
}

// A start tag's length is held in 22 bits (at most 4,194,303 characters); an attribute
// that would grow it past that is refused before the text changes.
TEST(OVXMLDocEdit, SetAttribute_RefusedWhenStartTagWouldNotFit) {
  const int limit = OVXMLElement::kMaxStartTagLength;
  OVXMLDoc doc(L"<r><a x=\"1\"/></r>");
  ASSERT_TRUE(doc.FindElement(L"r/a"));
  const int element = doc.GetCurrentElement();
  const int startTag = doc.GetElementRecord(element).StartTagLength();  // <a x="1"/>

  // Room left in the field once the quotes and the new attribute's " y=" are written.
  const int fitting = limit - startTag - 5;
  // The tag <a x="1"/> has 10 characters, and y with its space, equals sign and two quotes takes 5
  // more, so the value has 4,194,303 - 10 - 5 = 4,194,288 characters and fills the field exactly.
  const std::wstring fits(static_cast<size_t>(fitting), L'v');
  ASSERT_TRUE(doc.SetAttribute(element, L"y", fits.c_str()));
  EXPECT_EQ(doc.GetElementRecord(element).StartTagLength(), limit);
  ExpectSameTreeAsParse(doc);

  const std::wstring before = Text(doc);
  // The tag is already at the limit, so a further attribute is too much, and so is a single extra
  // character in the value of y.
  EXPECT_FALSE(doc.SetAttribute(element, L"z", L"1"));
  EXPECT_FALSE(doc.SetAttribute(element, L"y", (fits + L"v").c_str()));
  EXPECT_EQ(Text(doc), before);
  EXPECT_EQ(doc.GetElementRecord(element).StartTagLength(), limit);
  // Replacing a value with one of the same length still works at the limit.
  EXPECT_TRUE(doc.SetAttribute(element, L"x", L"2"));
  ExpectSameTreeAsParse(doc);
}

// ---- Bookkeeping under edits: the reproductions of faults found by mutation ----

// An edit anywhere moves the current node with the text after it, or clears it when
// the edit replaced its text, so that removing it afterwards removes exactly it.
TEST(OVXMLDocEditBookkeeping, CurrentNode_FollowsEditsElsewhere) {
  struct Case {
    const char* name;
    std::function<void(OVXMLDoc&, int a)> edit;
  };
  // All the edits happen in front of the current comment. The first two go through the index of a
  // while the comment stays current; the last adds a text node, which becomes current itself, so
  // the comment has to be found again.
  const Case cases[] = {
      {"text of an element before it emptied",
       [](OVXMLDoc& d, int a) { EXPECT_TRUE(d.SetElementText(a, L"")); }},
      {"text of an element before it lengthened",
       [](OVXMLDoc& d, int a) { EXPECT_TRUE(d.SetElementText(a, std::wstring(200, L'y').c_str())); }},
      {"sub-document without element before it",
       [](OVXMLDoc& d, int) { EXPECT_FALSE(d.AddSubDocument(L"plain text", OVXMLDoc::kNodeBefore)); }},
      {"element put before it",
       [](OVXMLDoc& d, int) {
         EXPECT_TRUE(d.AddNode(OVXMLDoc::kTextNode, L"t", OVXMLDoc::kNodeBefore));
         EXPECT_EQ(d.FindNode(OVXMLDoc::kCommentNode), OVXMLDoc::kCommentNode);
       }},
  };
  // The comment starts at 3 + 3 + 60 + 4 + 4 = 74. Emptying a must move it to 14, and filling a
  // with 200 characters must move it to 214.
  const std::wstring document = L"<r><a>" + std::wstring(60, L'x') + L"</a><b/><!--c--></r>";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVXMLDoc doc(document.c_str());
    ASSERT_TRUE(doc.FindElement(L"r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"a"));
    // The index is taken now because FindNode moves the cursor on to the comment.
    const int a = doc.GetCurrentElement();
    ASSERT_EQ(doc.FindNode(OVXMLDoc::kCommentNode), OVXMLDoc::kCommentNode);
    c.edit(doc, a);
    ASSERT_TRUE(MatchesFreshParse(doc));
    ASSERT_EQ(doc.GetNodeType(), OVXMLDoc::kCommentNode);
    std::wstring expected = Text(doc);
    // Confirms that the stored offset really points at the comment before the expected text is
    // built from it; otherwise a wrong offset would spoil both sides of the comparison in the same
    // way.
    ASSERT_EQ(expected.substr(static_cast<size_t>(doc.GetNodeOffset()), 8), L"<!--c-->");
    expected.erase(static_cast<size_t>(doc.GetNodeOffset()), 8);
    ASSERT_TRUE(doc.RemoveCurrentNode());
    EXPECT_EQ(Text(doc), expected);
    EXPECT_TRUE(MatchesFreshParse(doc));
  }

  // A node inside replaced content is no longer current.
  OVXMLDoc doc(L"<r><a><!--c--></a></r>");
  ASSERT_TRUE(doc.FindElement(L"r/a"));
  const int a = doc.GetCurrentElement();
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_EQ(doc.FindNode(0), OVXMLDoc::kCommentNode);
  ASSERT_TRUE(doc.SetElementText(a, L"new"));
  // The comment no longer exists in the text, so its old offset would point into "new". With the
  // length at 0 the following removal has nothing to act on and must fail.
  EXPECT_EQ(doc.GetNodeLength(), 0);
  EXPECT_FALSE(doc.RemoveCurrentNode());
  EXPECT_EQ(Text(doc), L"<r><a>new</a></r>");
}

// On an ill-formed text the place an edit would write to can lie inside an unfinished
// construct, which the scanner would read the new markup into: such an edit is refused,
// and the document stays as it was.
TEST(OVXMLDocEditBookkeeping, NoMarkupIsWrittenIntoAnUnfinishedConstruct) {
  {
    OVXMLDoc doc(L"<a x=\"");
    EXPECT_FALSE(doc.AddElement(L"b", L"text"));
    EXPECT_EQ(Text(doc), L"<a x=\"");
    // Saved with no element current, so the position stays valid even when the whole text has been
    // removed.
    EXPECT_TRUE(doc.SavePosition(L"p"));
    doc.ResetPosition();
    // An argument of 0 accepts any node type. The unfinished tag is reported as kNodeError, but it
    // is still a current node and can be removed.
    ASSERT_EQ(doc.FindNode(0), OVXMLDoc::kNodeError);
    ASSERT_TRUE(doc.RemoveCurrentNode());
    EXPECT_EQ(Text(doc), L"");
    EXPECT_TRUE(doc.RestorePosition(L"p"));
    // The document is empty now, so index 1 names no live element and must be refused.
    EXPECT_FALSE(doc.SetElementText(1, L"0123456789"));
    EXPECT_TRUE(MatchesFreshParse(doc));
  }
  // Each text ends inside something still open: a tag, comment, CDATA section, instruction,
  // document type or end tag. Anything appended would be read as part of it.
  const wchar_t* const unfinished[] = {L"<", L"<r/><!-- c", L"<r/><![CDATA[x", L"<r/><?pi",
                                       L"<r/><!DOCTYPE r [", L"<r/></r", L"<r/><1 x"};
  for (const wchar_t* text : unfinished) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    OVXMLDoc doc(text);
    EXPECT_FALSE(doc.AddElement(L"e", nullptr));
    EXPECT_FALSE(doc.AddNode(OVXMLDoc::kCommentNode, L"x"));
    EXPECT_FALSE(doc.AddSubDocument(L"<e/>"));
    EXPECT_EQ(Text(doc), text);
    EXPECT_EQ(doc.GetDocumentFlags() & OVXMLDoc::kChanged, 0);
  }
  // After a finished construct, or inside text, markup goes in as usual.
  const wchar_t* const finished[] = {L"", L"text", L"<r/><!-- c -->", L"<r/>  ", L"<1 x>"};
  for (const wchar_t* text : finished) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    OVXMLDoc doc(text);
    EXPECT_TRUE(doc.AddElement(L"e", nullptr));
    EXPECT_TRUE(MatchesFreshParse(doc));
  }
}

// Markup that would not read back as what it claims to be is refused: a stray end tag
// or an unfinished construct in a sub-document, and node texts that hold markup of their
// own. An element left open must not meet a stray end tag of its name after it.
TEST(OVXMLDocEditBookkeeping, MarkupThatWouldReadOtherwiseIsRefused) {
  struct Case {
    const char* name;
    const wchar_t* document;
    std::function<bool(OVXMLDoc&)> edit;
  };
  // Inserting "<b>" after a would let the later "</b>" close it, so elements in between would
  // change their nesting. The row with "</B>" shows that this match ignores case. The content
  // "</r><r>" would close the surrounding r early, and a text ending in an open comment or quote
  // would swallow what follows it.
  const Case cases[] = {
      {"sub-document with a stray end tag", L"<r><a></a></r>",
       [](OVXMLDoc& d) { return d.FindChild(L"a", true) && d.AddSubDocument(L"<x/></r>", 0x4000); }},
      {"sub-document ending in an open comment", L"<r><a/></r>",
       [](OVXMLDoc& d) { return d.FindElement(L"r") && d.AddSubDocument(L"<x/><!--", 0x4000); }},
      {"content with a stray end tag", L"<r><a/></r>",
       [](OVXMLDoc& d) { return d.FindElement(L"r") && d.SetElementContent(L"</r><r>"); }},
      {"content ending in an open tag", L"<r><a/></r>",
       [](OVXMLDoc& d) { return d.FindElement(L"r") && d.SetElementContent(L"<x y='"); }},
      {"open element before a stray end tag of its name", L"<r><a/></b><c></b></c></r>",
       [](OVXMLDoc& d) { return d.FindChild(L"a", true) && d.AddElement(L"b", nullptr, 0x4000 | 0x10); }},
      {"open sub-document element before a stray end tag", L"<r><a/><c></B></c></r>",
       [](OVXMLDoc& d) { return d.FindChild(L"a", true) && d.AddSubDocument(L"<b>", 0x4000); }},
      {"comment text closing the comment", L"<r/>",
       [](OVXMLDoc& d) { return d.AddNode(OVXMLDoc::kCommentNode, L"--><b>"); }},
      {"instruction text closing the instruction", L"<r/>",
       [](OVXMLDoc& d) { return d.AddNode(OVXMLDoc::kProcessingInstructionNode, L"x?><b>"); }},
      {"element text holding more markup", L"<r/>",
       [](OVXMLDoc& d) { return d.AddNode(OVXMLDoc::kElementNode, L"b><c"); }},
      {"element text that is not a name", L"<r/>",
       [](OVXMLDoc& d) { return d.AddNode(OVXMLDoc::kElementNode, L" b"); }},
      {"document type with an element behind it", L"<r/>",
       [](OVXMLDoc& d) { return d.AddNode(OVXMLDoc::kDocumentTypeNode, L"<!DOCTYPE r><b/>"); }},
      {"empty text", L"<r/>", [](OVXMLDoc& d) { return d.AddNode(OVXMLDoc::kTextNode, L""); }},
      {"comment rewritten to close early", L"<r><!--c--></r>",
       [](OVXMLDoc& d) {
         // The rule for new comments holds for rewriting one too: a text that contains "-->" would
         // end the comment early and turn the rest into markup.
         return d.FindElement(L"r") && d.EnterElement() && d.FindNode(0) == OVXMLDoc::kCommentNode &&
                d.SetElementText(d.GetCurrentElement(), L"x--><b>");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVXMLDoc doc(c.document);
    EXPECT_FALSE(c.edit(doc));
    EXPECT_EQ(Text(doc), c.document);
    EXPECT_TRUE(MatchesFreshParse(doc));
  }
}

// Attribute scanning pairs quotes as the node scanner does and stops at the tag's end,
// so the editor writes inside the start tag the records describe.
TEST(OVXMLDocEditBookkeeping, Attributes_StayInsideTheStartTag) {
  struct Case {
    const wchar_t* document;
    const wchar_t* path;
    const wchar_t* name;
    const wchar_t* value;  // null removes
    bool result;
    const wchar_t* expected;
  };
  // In <a'''='> the four quotes form two pairs, so the ">" stands outside them and ends the tag,
  // and the new attribute goes in front of it. A slash belongs to the tag's end only directly
  // before ">": in "b=c/>" it stays when b is removed, while in "b=x/ c" it is part of the value.
  const Case cases[] = {
      {L"<r><a'''='></a'''><b/></r>", L"r/*", L"x", L"1", true, L"<r><a'''=' x=\"1\"></a'''><b/></r>"},
      {L"<a'''='></a>", L"*", L"x", L"1", true, L"<a'''=' x=\"1\"></a>"},
      // Quotes pair wherever they stand, as for the node scanner: c is inside b's value.
      {L"<r><a b=x'y c='z'' ></a></r>", L"r/a", L"c", L"2", true, L"<r><a b=x'y c='z'' c=\"2\" ></a></r>"},
      {L"<r b='1/'/>", L"r", L"b", L"2", true, L"<r b=\"2\"/>"},
      {L"<r b=c/>", L"r", L"b", nullptr, true, L"<r/>"},
      {L"<r b=x/ c>t</r>", L"r", L"c", nullptr, true, L"<r b=x/ >t</r>"},
      // The attribute reader would end the tag's own name at '?': the scanner would not.
      {L"<a?b></a?b>", L"a", L"x", L"1", false, L"<a?b></a?b>"},
      {L"<r/>", L"r", L"a b", L"1", false, L"<r/>"},
      {L"<r/>", L"r", L"a'", L"1", false, L"<r/>"},
      {L"<r/>", L"r", L"a>", L"1", false, L"<r/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.document)));
    OVXMLDoc doc(c.document);
    ASSERT_TRUE(doc.FindElement(c.path));
    const int element = doc.GetCurrentElement();
    // The element's index is used directly, so the outcome does not depend on the cursor once the
    // element has been found.
    const bool result = c.value != nullptr ? doc.SetAttribute(element, c.name, c.value)
                                           : doc.RemoveAttribute(element, c.name);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Text(doc), c.expected);
    EXPECT_TRUE(MatchesFreshParse(doc));
    if (result && c.value != nullptr) {
      EXPECT_EQ(Wide(doc.GetAttribute(element, c.name)), c.value);
    }
  }
  // A processing instruction keeps its "?>" when an attribute before a '>' goes.
  OVXMLDoc doc(L"<?pi a=? b=\"x\">y?><r/>");
  ASSERT_EQ(doc.FindNode(OVXMLDoc::kProcessingInstructionNode), OVXMLDoc::kProcessingInstructionNode);
  // Removal normally takes the space in front of the attribute. Here that would join "?" and ">"
  // and end the instruction before "y", so the space is kept.
  ASSERT_TRUE(doc.RemoveAttribute(doc.GetCurrentElement(), L"b"));
  EXPECT_EQ(Text(doc), L"<?pi a=? >y?><r/>");
  EXPECT_TRUE(MatchesFreshParse(doc));
  // Counts <?pi a=? >y?> to its last character, which shows that the node still reaches the
  // original end.
  EXPECT_EQ(doc.GetNodeLength(), 13);
}

// An element added as a node is current as an element: its text is read from its
// record, and its attributes edited through it.
TEST(OVXMLDocEditBookkeeping, AddNode_ElementBecomesCurrentElement) {
  OVXMLDoc doc(L"<r/>");
  ASSERT_TRUE(doc.AddNode(OVXMLDoc::kElementNode, L"b id='12345'"));
  const int b = doc.GetCurrentElement();
  EXPECT_EQ(doc.GetNodeType(), OVXMLDoc::kElementNode);
  // An element is described by its record and not by a stretch of node text, so the node length is
  // 0.
  EXPECT_EQ(doc.GetNodeLength(), 0);
  EXPECT_EQ(Wide(doc.GetElementText(b)), L"");
  // The attribute keeps the single quotes it was given and is found like one written by
  // SetAttribute.
  EXPECT_EQ(Wide(doc.GetAttribute(b, L"id")), L"12345");
  ASSERT_TRUE(doc.RemoveAttribute(b, L"id"));
  EXPECT_EQ(Text(doc), L"<r/><b/>");
  EXPECT_TRUE(MatchesFreshParse(doc));
  EXPECT_TRUE(doc.SetElementText(b, L"t"));
  EXPECT_EQ(Text(doc), L"<r/><b>t</b>");
  EXPECT_TRUE(MatchesFreshParse(doc));

  // The start tag must fit its 22-bit record field, as for AddElement.
  const std::wstring huge = L"c v='" + std::wstring(OVXMLElement::kMaxStartTagLength, L'v') + L"'";
  // The value alone has as many characters as the whole start tag may have, so with the name and
  // brackets around it the tag cannot fit.
  EXPECT_FALSE(doc.AddNode(OVXMLDoc::kElementNode, huge.c_str()));
  EXPECT_EQ(Text(doc), L"<r/><b>t</b>");
}

// A name the parser would not read back whole is refused, as the empty name is.
TEST(OVXMLDocEditBookkeeping, AddElement_NamesThatReadBack) {
  struct Case {
    const wchar_t* name;
    bool accepted;
  };
  // A refused name contains white space, a control character, a quote or a character the parser
  // treats as markup, or it begins with a digit or a hyphen. Digits and hyphens are accepted after
  // the first character, and so are letters outside ASCII.
  const Case cases[] = {
      {L"", false},     {L"a b", false},  {L"a\tb", false}, {L"a>", false},   {L"a\x01", false},
      {L"a\x7F", false}, {L"a\"", false},  {L"a'", false},   {L"a/b", false},  {L"a=b", false},
      {L"a?", false},   {L"a!", false},   {L"a\\b", false}, {L"a<b", false},  {L"1a", false},
      {L"-a", false},   {L"a-b.c:d_e", true}, {L"_x", true}, {L"\x00E9t\x00E9", true}, {L"A1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    OVXMLDoc doc;
    EXPECT_EQ(doc.AddElement(c.name, L"v"), c.accepted);
    EXPECT_TRUE(MatchesFreshParse(doc));
    if (c.accepted) {
      OVXMLDoc parsed(doc.GetText().GetText());
      EXPECT_TRUE(parsed.IsWellFormed());
      // Goes through the first child of record 0, so the name compared is the one the parser
      // delimited and not one the test searched for.
      EXPECT_EQ(Wide(parsed.GetTagName(parsed.GetElementRecord(0).firstChild)), c.name);
    } else {
      EXPECT_EQ(Text(doc), L"");
    }
  }
}

TEST(OVXMLDocEditBookkeeping, SetPositions_TakesOnlyLiveNestedRecords) {
  OVXMLDoc doc(L"<r><a><c/></a><b/></r>");
  // Records: 1 r, 2 a, 3 c, 4 b.
  EXPECT_TRUE(doc.SetPositions(1, 2, 3));
  EXPECT_EQ(doc.GetCurrentChild(), 3);
  // In order: c is not a child of r; a is not at document level; b is not a child of a; a child is
  // given without an element; then indexes below zero and beyond the table. The last is 5, one
  // past the highest record, since the count is 5 with record 0 included.
  const int refused[][3] = {{1, 3, 0}, {0, 2, 0}, {1, 2, 4}, {1, 0, 3}, {-1, 0, 0},
                            {0, 99, 0}, {0, 1, 1000000}, {5, 0, 0}};
  for (const auto& positions : refused) {
    SCOPED_TRACE(testing::Message() << positions[0] << "/" << positions[1] << "/" << positions[2]);
    EXPECT_FALSE(doc.SetPositions(positions[0], positions[1], positions[2]));
    // A refused call must leave the cursor as the last accepted call set it, not partly moved.
    EXPECT_EQ(doc.GetCurrentParent(), 1);
    EXPECT_EQ(doc.GetCurrentElement(), 2);
    EXPECT_EQ(doc.GetCurrentChild(), 3);
  }
  // A released record is not live.
  ASSERT_TRUE(doc.SetPositions(1, 4, 0));
  // Releases record 4. The index stays inside the table, so the next call must be refused because
  // of the released flag and not because of the range.
  ASSERT_TRUE(doc.RemoveCurrentElement());
  EXPECT_FALSE(doc.SetPositions(1, 4, 0));
  // Three zeros are valid and mean that nothing is current.
  EXPECT_TRUE(doc.SetPositions(0, 0, 0));
}

// ---- The edit sweep ----

// Random sequences of moves and edits on well-formed and ill-formed documents; after
// every step the records must be those of a fresh parse of the text. The count of
// sequences is OV_XML_EDIT_SWEEP when set (for long runs), 2,000 otherwise.
namespace {

// A small linear congruential generator. Its output depends on the seed alone, so the number of a
// failing sequence is enough to run it again.
class SweepRandom {
 public:
  explicit SweepRandom(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    // The multiplication wraps modulo 2^64, which is well defined for unsigned types and part of
    // how the generator works.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, because the low bits of a generator with a power-of-two modulus
    // repeat after short periods.
    return static_cast<uint32_t>(state_ >> 33);
  }
  // Gives 0 to n - 1; n must be greater than 0, as it is the divisor.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(static_cast<int>(N))]; }

 private:
  uint64_t state_;
};

const wchar_t* const kSweepDocuments[] = {
    L"",
    L"<r/>",
    L"<r><a>1</a><b x=\"1\"/><!--c--><c>t<d/>u</c></r>",
    L"<?xml version=\"1.0\"?>\r\n<r>\r\n<a k='v'>x &amp; y</a>\r\n<![CDATA[<z>]]>\r\n</r>\r\n",
    L"<r><a><b></a></r>",
    L"<r><a/></x><b>t</b></r>",
    L"<a><b><c>",
    L"<r><a'''='></a'''><b/></r>",
    L"<a x=\"",
    L"<",
    L"text <r/> more",
    L"<r/><r/>",
    L"<r><!-- unfinished",
    L"<r><1 bad>x</r>",
    L"<r><b></r></b><b></b>",
    L"<!DOCTYPE r [<!ELEMENT r ANY>]><r><?pi a='1'?></r>",
};
// Valid names are mixed with ones that AddElement must refuse, and "b" with "B" brings the
// case-insensitive matching into play.
const wchar_t* const kSweepNames[] = {L"a", L"b", L"r", L"x", L"B", L"k", L"a'''", L"n m", L"q>", L""};
const wchar_t* const kSweepTexts[] = {L"", L"t", L"a<b&c", L"-->", L"]]>", L"?>", L"x\"y'z", L"  ",
                                      L"<b/>", L"\x01\x07"};
const wchar_t* const kSweepMarkup[] = {L"<s/>", L"<s><t>1</t></s>", L"<u/><v/>", L"<w>", L"plain",
                                       L"</r>", L"<a>", L"x<!--", L"<b></b></b>", L"<c y='>'/>",
                                       L"<!--c--><d/>", L""};
const int kSweepFlags[] = {0, 0x2, 0x4, 0x10, 0x1, 0x100, 0x1000, 0x2000, 0x4000, 0x4000 | 0x2000,
                           0x4000 | 0x10, 0x4000 | 0x1000};
const int kSweepNodeTypes[] = {1, 2, 4, 8, 16, 32, 64, 128};

// One random step; returns a short description for the trace.
std::string SweepStep(OVXMLDoc& doc, SweepRandom& random) {
  // Either index can be 0 when nothing is current. The steps below pass it on as it is, so
  // refusals are exercised too.
  const int element = doc.GetCurrentElement();
  const int child = doc.GetCurrentChild();
  const wchar_t* name = random.Pick(kSweepNames);
  const wchar_t* text = random.Pick(kSweepTexts);
  const int flags = random.Pick(kSweepFlags);
  std::ostringstream step;
  // Values 8 and 9 both add an element, which makes that step twice as likely and keeps documents
  // from running empty under the removals. Value 21 is left to the default case.
  switch (random.Below(22)) {
    case 0: step << "FindElement " << doc.FindElement(random.Below(2) ? nullptr : name); break;
    case 1: step << "FindChild " << doc.FindChild(random.Below(2) ? nullptr : name, random.Below(2)); break;
    case 2: step << "EnterElement " << doc.EnterElement(); break;
    case 3: step << "LeaveElement " << doc.LeaveElement(); break;
    case 4: step << "FindNode " << doc.FindNode(random.Below(2) ? 0 : random.Pick(kSweepNodeTypes)); break;
    case 5: doc.ResetPosition(); step << "ResetPosition"; break;
    case 6: step << "SavePosition " << doc.SavePosition(random.Below(2) ? L"p" : L"q"); break;
    case 7: step << "RestorePosition " << doc.RestorePosition(random.Below(2) ? L"p" : L"q"); break;
    case 8:
    case 9: step << "AddElement " << flags << " " << doc.AddElement(name, random.Below(2) ? text : nullptr, flags); break;
    // The mask lets through only the insert-before and no-line-end bits; the bits that concern
    // element values are dropped.
    case 10: step << "AddNode " << doc.AddNode(random.Pick(kSweepNodeTypes), text, flags & 0x2002); break;
    case 11: step << "AddSubDocument " << doc.AddSubDocument(random.Pick(kSweepMarkup), flags & 0x7002); break;
    case 12: step << "SetAttribute " << doc.SetAttribute(random.Below(2) ? element : child, name, text); break;
    case 13: step << "RemoveAttribute " << doc.RemoveAttribute(random.Below(2) ? element : child, random.Below(2) ? name : L"x"); break;
    // Keeps the CDATA and quote-escaping bits, the two that affect how text is written.
    case 14: step << "SetElementText " << doc.SetElementText(random.Below(2) ? element : child, text, flags & 0x101); break;
    case 15: step << "SetElementContent " << doc.SetElementContent(random.Pick(kSweepMarkup)); break;
    case 16: step << "RemoveCurrentElement " << doc.RemoveCurrentElement(); break;
    case 17: step << "RemoveCurrentChild " << doc.RemoveCurrentChild(); break;
    case 18: step << "RemoveCurrentNode " << doc.RemoveCurrentNode(); break;
    case 19: {
      // With the 1 added, the highest index drawn is one past the last record, so out-of-range
      // positions occur beside released and wrongly nested ones.
      const int count = doc.GetElementCount() + 1;
      step << "SetPositions " << doc.SetPositions(random.Below(count), random.Below(count), random.Below(count));
      break;
    }
    case 20: step << "ResetChildPosition " << doc.ResetChildPosition(); break;
    default: step << "SetElementTextByName " << doc.SetElementTextByName(name, text, 0); break;
  }
  return step.str();
}

int SweepCount(int fallback) {
  const char* value = std::getenv("OV_XML_EDIT_SWEEP");
  // A value that is missing, not a number, zero or negative gives the fallback, since atoi returns
  // 0 for text that is not a number.
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

}  // namespace

TEST(OVXMLDocEditBookkeeping, RandomEditSequences_KeepRecordsMatchingTheText) {
  const int sequences = SweepCount(2000);
  for (int sequence = 0; sequence < sequences; ++sequence) {
    // A different seed for each sequence, computed from its number, so one sequence can be run
    // again without those before it.
    SweepRandom random(static_cast<uint64_t>(sequence) * 7919u + 1u);
    // Half the sequences start from a known document, half from random markup.
    std::wstring start = random.Pick(kSweepDocuments);
    if (random.Below(2) != 0) {
      // Listing "<" and ">" twice makes them twice as likely as the other characters, so the
      // random text contains more tags and broken tags.
      const wchar_t alphabet[] = L"<<>>/!?-[]CDATEab =\"'&;#x1\n";
      start.clear();
      for (int length = random.Below(48); length > 0; --length) {
        // The 1 is subtracted because std::size also counts the terminating NUL of the literal,
        // which must not get into the text.
        start += alphabet[random.Below(static_cast<int>(std::size(alphabet)) - 1)];
      }
    }
    OVXMLDoc doc(start.c_str());
    std::vector<std::string> steps;
    for (int i = 0; i < 40; ++i) {
      steps.push_back(SweepStep(doc, random));
      // Checked after each of the 40 steps, so a failure names the step that caused it and not a
      // later one that merely ran into the damage.
      const testing::AssertionResult result = MatchesFreshParse(doc);
      if (!result) {
        std::ostringstream history;
        for (const std::string& step : steps) history << "\n  " << step;
        // FAIL leaves the test at the first mismatch. Later steps would work on records already
        // known to be wrong, and their failures would say nothing new.
        FAIL() << "sequence " << sequence << " step " << i << ": " << result.message()
               << "\ntext: " << testing::PrintToString(Text(doc)) << history.str();
      }
    }
  }
}
