/*
 * Parses literal XML texts and compares the record table, the error message and the text or
 * attributes read through navigation with expected values. A parse fills a table of records linked
 * by index; navigation then moves a parent, element and child position over those indexes, so the
 * tests find an element, enter it and only then search its children. Exact tables cover small
 * texts, while long, deep, mutated and random texts are held to general rules by a consistency
 * check and a full walk. The last test compares a walk of fixture files with stored reference
 * dumps. Each test builds its own documents.
 */
#include "core/OVXMLDoc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

constexpr uint32_t kFirst = OVXMLElement::kFirstChild;
constexpr uint32_t kNotEnded = OVXMLElement::kNotEnded;
constexpr uint32_t kIllData = OVXMLElement::kIllData;
constexpr uint32_t kIllFormed = OVXMLElement::kIllFormed;
// The field flagsAndLevel packs two values, and this mask keeps the upper 16 bits, where the flags
// lie. With the level masked out, a table row can leave its level unchecked with -1 and still have
// its flags compared exactly.
constexpr uint32_t kFlagMask = 0xFFFF0000u;

// Expected record; level -1 is not checked.
struct Record {
  int start, length, startTag, endTag, level;
  uint32_t flags;
  // Links are record indexes. Record 0 is the document, so 0 means "none" for a child or sibling
  // and "document level" for a parent. The prev links close into a ring while the next links do
  // not: with children 2, 3 and 4, record 2 has prev 4 and record 4 has next 0. A lone child has
  // itself as prev.
  int parent, firstChild, next, prev;
};

// The count is asserted first because the loop indexes both tables with the same number. A failed
// assertion leaves just this helper; the calling test goes on, so one wrong table doesn't hide the
// cases after it.
void ExpectRecords(const OVXMLDoc& doc, const std::vector<Record>& expected) {
  ASSERT_EQ(doc.GetElementCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "record " << i);
    const OVXMLElement& r = doc.GetElementRecord(static_cast<int>(i));
    const Record& e = expected[i];
    EXPECT_EQ(r.start, e.start);
    EXPECT_EQ(r.length, e.length);
    EXPECT_EQ(r.StartTagLength(), e.startTag);
    EXPECT_EQ(r.EndTagLength(), e.endTag);
    if (e.level >= 0) {
      EXPECT_EQ(r.Level(), e.level);
    }
    EXPECT_EQ(r.flagsAndLevel & kFlagMask, e.flags);
    EXPECT_EQ(r.parent, e.parent);
    EXPECT_EQ(r.firstChild, e.firstChild);
    EXPECT_EQ(r.nextSibling, e.next);
    EXPECT_EQ(r.prevSibling, e.prev);
  }
}

// Every live record points at a '<' inside the text and its tag lengths fit it.
void ExpectRecordsConsistent(const OVXMLDoc& doc) {
  const OVString& text = doc.GetText();
  // Starts at 1 because record 0 covers the whole document, whose text may be empty or begin with
  // something other than a tag. The two range checks stand before the character check so that the
  // index into the text is known to be in bounds. A negative content length would mean that the
  // two tags together claim more than the element's length.
  for (int i = 1; i < doc.GetElementCount(); ++i) {
    const OVXMLElement& r = doc.GetElementRecord(i);
    ASSERT_GE(r.start, 0);
    ASSERT_LE(r.End(), text.GetLength());
    ASSERT_EQ(text[r.start], L'<') << "record " << i;
    ASSERT_GE(r.ContentLength(), 0);
    ASSERT_LE(r.Level(), OVXMLElement::kMaxLevel);
    ASSERT_FALSE(r.HasFlag(OVXMLElement::kReleased));
  }
}

// Visits every node at every level with FindNode and reads what can be read.
void WalkAllNodes(OVXMLDoc& doc, int depthLimit = 64) {
  // The walk relies on three moves: FindNode steps to the next node on the current level,
  // EnterElement goes to the position before the first child, and LeaveElement makes the entered
  // element current again, so that the next FindNode continues behind it.
  doc.ResetPosition();
  int depth = 0;
  int steps = 0;
  for (;;) {
    // Turns an endless walk into a failure, for instance when a damaged sibling link leads back to
    // an earlier node.
    ASSERT_LT(++steps, 1000000);
    const int type = doc.FindNode(0);
    if (type != 0) {
      // The results are dropped on purpose: the point is that names, texts, attributes, paths and
      // markup can be asked for at whatever node the walk stands on, including text, comments and
      // bad nodes.
      doc.GetNodeName();
      doc.GetCurrentElementText();
      doc.GetAttributeName(0);
      if (type == 1) {
        doc.GetElementPath(doc.GetCurrentElement());
        doc.GetElementMarkup(doc.GetCurrentElement());
        // Elements below the depth limit are still visited but not entered. The counter rises only
        // after a successful enter, which keeps it equal to the number of LeaveElement calls still
        // owed.
        if (depth < depthLimit && doc.EnterElement()) ++depth;
      }
      continue;
    }
    // No node is left on this level. At depth 0 the whole document has been seen; otherwise the
    // walk climbs one level and carries on behind the element it had entered.
    if (depth == 0 || !doc.LeaveElement()) break;
    --depth;
  }
}

// An element's length runs from its '<' to the end of its end tag. The first a starts at 3 and has
// length 8: 3 for the start tag, 1 for the content, 4 for the end tag. The empty element b has a
// start tag as long as the whole element, 10, and an end tag length of 0.
TEST(OVXMLDocParse, ElementTable_RecordsOfWellFormedDocument) {
  OVXMLDoc doc(L"<r><a>1</a><b x=\"1\"/><a>2</a></r>");
  EXPECT_TRUE(doc.IsWellFormed());
  EXPECT_EQ(Wide(doc.GetErrorText()), L"");
  ExpectRecords(doc, {
                         {0, 33, 0, 0, 0, 0, 0, 1, 0, 0},
                         {0, 33, 3, 4, 0, kFirst, 0, 2, 0, 1},
                         {3, 8, 3, 4, 1, kFirst, 1, 0, 3, 4},
                         {11, 10, 10, 0, 1, 0, 1, 0, 4, 2},
                         {21, 8, 3, 4, 1, 0, 1, 0, 0, 3},
                     });
}

struct RecordCase {
  const wchar_t* text;
  const wchar_t* message;
  bool wellFormed;
  std::vector<Record> records;
};

// A not-ended element shrinks to its start tag, so its length equals its start tag length and its
// end tag length is 0. What followed it is linked behind it under its parent. In the third case
// both a and b lack an end tag, so b moves from level 1 up to level 0 and becomes the sibling of
// a. A second root makes the document not well-formed without setting the ill-formed flag on
// record 0.
TEST(OVXMLDocParse, ElementTable_IllFormedDocumentsKeepUsableRecords) {
  const RecordCase cases[] = {
      {L"<a><b></a>", L"End tag 'a' at offset 7 does not match start tag 'b' at offset 3", false,
       {{0, 10, 0, 0, 0, kIllFormed, 0, 1, 0, 0},
        {0, 10, 3, 4, 0, kFirst, 0, 2, 0, 1},
        {3, 3, 3, 0, 1, kFirst | kNotEnded, 1, 0, 0, 2}}},
      {L"<a>x</b></a>", L"No start tag for end tag 'b' at offset 4", false,
       {{0, 12, 0, 0, 0, kIllFormed, 0, 1, 0, 0}, {0, 12, 3, 4, 0, kFirst | kIllData, 0, 0, 0, 1}}},
      {L"<a><b>", L"Element 'b' at offset 3 not ended", false,
       {{0, 6, 0, 0, 0, kIllFormed, 0, 1, 0, 0},
        {0, 3, 3, 0, 0, kFirst | kNotEnded, 0, 0, 2, 2},
        {3, 3, 3, 0, 0, kNotEnded, 0, 0, 0, 1}}},
      // The children of a not-ended element follow it as siblings.
      {L"<a><b><c/><d></a>", L"End tag 'a' at offset 14 does not match start tag 'd' at offset 10", false,
       {{0, 17, 0, 0, 0, kIllFormed, 0, 1, 0, 0},
        {0, 17, 3, 4, 0, kFirst, 0, 2, 0, 1},
        {3, 3, 3, 0, 1, kFirst | kNotEnded, 1, 0, 3, 4},
        {6, 4, 4, 0, 1, 0, 1, 0, 4, 2},
        {10, 3, 3, 0, 1, kNotEnded, 1, 0, 0, 3}}},
      // A moved child brings its own children along; every level follows the new place.
      {L"<r><a><b><c/></b></r>", L"End tag 'r' at offset 18 does not match start tag 'a' at offset 3", false,
       {{0, 21, 0, 0, 0, kIllFormed, 0, 1, 0, 0},
        {0, 21, 3, 4, 0, kFirst, 0, 2, 0, 1},
        {3, 3, 3, 0, 1, kFirst | kNotEnded, 1, 0, 3, 3},
        {6, 11, 3, 4, 1, 0, 1, 4, 0, 2},
        {9, 4, 4, 0, 2, kFirst, 3, 0, 0, 4}}},
      // The ill-data flag of a not-ended element moves to its parent.
      {L"<a><b></x></a>", L"No start tag for end tag 'x' at offset 6", false,
       {{0, 14, 0, 0, 0, kIllFormed, 0, 1, 0, 0},
        {0, 14, 3, 4, 0, kFirst | kIllData, 0, 2, 0, 1},
        {3, 3, 3, 0, 1, kFirst | kNotEnded, 1, 0, 0, 2}}},
      {L"<a><1/></a>", L"Incorrect tag name character at offset 3", false,
       {{0, 11, 0, 0, 0, kIllFormed, 0, 1, 0, 0}, {0, 11, 3, 4, 0, kFirst | kIllData, 0, 0, 0, 1}}},
      {L"<a/><b/>", L"Root element has sibling", false,
       {{0, 8, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 4, 4, 0, 0, kFirst, 0, 0, 2, 2}, {4, 4, 4, 0, 0, 0, 0, 0, 0, 1}}},
      {L"<A></a>", L"", true, {{0, 7, 0, 0, 0, 0, 0, 1, 0, 0}, {0, 7, 3, 4, 0, kFirst, 0, 0, 0, 1}}},
  };
  // The return value of the parse and the later query have to agree, and the record table is
  // compared even when the parse reports failure, since navigation works on those same records.
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
    OVXMLDoc doc;
    EXPECT_EQ(doc.ParseText(c.text), c.wellFormed);
    EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
    EXPECT_EQ(Wide(doc.GetErrorText()), c.message);
    ExpectRecords(doc, c.records);
  }
}

// The message and the verdict are checked separately because they can differ: a markup declaration
// inside an element gives an empty message, yet the document doesn't count as well-formed.
struct MessageCase {
  const wchar_t* text;
  const wchar_t* message;
  bool wellFormed;
};

TEST(OVXMLDocParse, ParseDocument_GivesTheFirstProblemAsMessage) {
  // Offsets in the messages count from 0 and point at the '<' of the offending tag. For "1 < 2"
  // inside a, the start tag takes offsets 0 to 2, the digit 3 and the space 4, so the stray '<' is
  // reported at 5.
  const MessageCase cases[] = {
      {L"", L"Empty document", false},
      {L"   \r\n\t", L"No root element", false},
      {L"<!-- c --> <!-- d -->", L"No root element", false},
      {L"<a/><b/>", L"Root element has sibling", false},
      // The document-level messages come only when the builder found nothing wrong.
      {L"</x>", L"No start tag for end tag 'x' at offset 0", false},
      {L"<a/><b></a>", L"No start tag for end tag 'a' at offset 7", false},
      {L"<a><b></a>", L"End tag 'a' at offset 7 does not match start tag 'b' at offset 3", false},
      {L"<a>x</b></a>", L"No start tag for end tag 'b' at offset 4", false},
      {L"<a><b>", L"Element 'b' at offset 3 not ended", false},
      {L"<a><!-- x", L"Comment at offset 3 unterminated", false},
      {L"<a><1x/></a>", L"Incorrect tag name character at offset 3", false},
      {L"<a>1 < 2</a>", L"Incorrect tag name character at offset 5", false},
      {L"<a><!X></a>", L"Incorrect ! tag at offset 3", false},
      {L"<a><!-x></a>", L"Incorrect comment tag at offset 3", false},
      {L"<a><![X></a>", L"Incorrect tag at offset 3", false},
      {L"<a><![CDATA[x</a>", L"CDATA Section at offset 3 unterminated", false},
      {L"<a><?pi x</a>", L"Processing instruction at offset 3 unterminated", false},
      {L"<a b=\"x", L"Element tag at offset 0 unterminated", false},
      {L"<a></a", L"Element end tag at offset 3 unterminated", false},
      {L"<!DOCTYPE a [", L"Doctype at offset 0 unterminated", false},
      {L"<a><", L"tag at offset 3 unterminated", false},
      {L"<a>x<y", L"Element tag at offset 4 unterminated", false},
      {L"<1", L"tag at offset 0 unterminated", false},
      // Markup declarations outside a document type are skipped without a message.
      {L"<a><!ELEMENT x ANY></a>", L"", false},
      {L"<A></a>", L"", true},
      {L"<a b='>'/>", L"", true},
      {L"<a b=\"x > y\" c='\"'/>", L"", true},
      {L"<!DOCTYPE r [<!ELEMENT r ANY><!-- c -->]><r/>", L"", true},
      {L"<?xml version=\"1.0\"?>\r\n<r>&bogus; &#; &</r>", L"", true},
      // The first problem wins over later ones.
      {L"<a><1/></b><c>", L"Incorrect tag name character at offset 3", false},
  };
  // Besides the message, each text has to leave consistent records and survive a full walk, which
  // ties the error reporting to the promise that a faulty document can still be read.
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(std::wstring(c.text)));
    OVXMLDoc doc;
    EXPECT_EQ(doc.ParseText(c.text), c.wellFormed);
    EXPECT_EQ(Wide(doc.GetErrorText()), c.message);
    ExpectRecordsConsistent(doc);
    WalkAllNodes(doc);
  }
}

// A document that has not parsed anything reports the same message as one that parsed an empty
// text, and searches simply find nothing.
TEST(OVXMLDocParse, FreshDocument_IsEmptyAndSaysSo) {
  OVXMLDoc doc;
  EXPECT_FALSE(doc.IsWellFormed());
  EXPECT_EQ(Wide(doc.GetErrorText()), L"Empty document");
  EXPECT_FALSE(doc.FindElement(nullptr));
  EXPECT_EQ(doc.FindNode(0), 0);
}

TEST(OVXMLDocParse, ParseDocument_FirstProblemWinsAndDocumentStaysUsable) {
  OVXMLDoc doc(L"<r><a>one</x><b>two</b><c attr='v'>three</r>");
  EXPECT_FALSE(doc.IsWellFormed());
  EXPECT_EQ(Wide(doc.GetErrorText()), L"No start tag for end tag 'x' at offset 9");
  ASSERT_TRUE(doc.FindElement(L"r"));
  ASSERT_TRUE(doc.EnterElement());
  // The wrong end tag leaves a without an end, so b and c are its siblings rather than its
  // children. That is why b can be found straight after a on the same level. The missing end of c
  // is a later problem and doesn't replace the message about x at offset 9.
  ASSERT_TRUE(doc.FindElement(L"a"));
  EXPECT_TRUE(doc.FindElement(L"b"));
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"two");
  EXPECT_TRUE(doc.FindElement(L"c"));
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"attr")), L"v");
  // A new parse clears the message.
  EXPECT_TRUE(doc.ParseText(L"<ok/>"));
  EXPECT_EQ(Wide(doc.GetErrorText()), L"");
}

TEST(OVXMLDocParse, ScanNode_NodeKindsAtDocumentLevel) {
  OVXMLDoc doc(
      L"<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ELEMENT r ANY>]><!--c--><r>t<![CDATA[d]]></r>");
  EXPECT_TRUE(doc.IsWellFormed());
  struct Expected {
    int type;
    const wchar_t* name;
    const wchar_t* text;
  };
  // The rows are in document order, since each FindNode call moves on by one node. White space
  // between markup has its own kind, 4, apart from text, 2. Comments and processing instructions
  // give their inner text, a document type its whole markup, and an element its text and CDATA
  // joined, here "t" and "d".
  const Expected expected[] = {
      {16, L"xml", L"xml version=\"1.0\""},
      {4, L"#text", L"\n"},
      {64, L"r", L"<!DOCTYPE r [<!ELEMENT r ANY>]>"},
      {32, L"#comment", L"c"},
      {1, L"r", L"td"},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(doc.FindNode(0), e.type);
    EXPECT_EQ(Wide(doc.GetNodeName()), e.name);
    EXPECT_EQ(Wide(doc.GetCurrentElementText()), e.text);
  }
  // Running out of nodes returns 0 but leaves r current; the EnterElement call that follows
  // depends on that.
  EXPECT_EQ(doc.FindNode(0), 0);
  // Inside r: a text node and a CDATA section.
  ASSERT_TRUE(doc.EnterElement());
  EXPECT_EQ(doc.FindNode(0), 2);
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"t");
  EXPECT_EQ(doc.FindNode(0), 8);
  EXPECT_EQ(Wide(doc.GetNodeName()), L"#cdata-section");
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"d");
  EXPECT_EQ(doc.FindNode(0), 0);
}

TEST(OVXMLDocParse, FindNode_MaskSkipsOtherKindsAndReportsStrayEndTags) {
  OVXMLDoc doc(L"<r><a/>text<!--c--></x><b/><1></r>");
  ASSERT_TRUE(doc.FindElement(L"r"));
  ASSERT_TRUE(doc.EnterElement());
  // The mask 32 asks for comments, so the element a and the text are passed over. Passing a still
  // makes it the current element, which the check for index 2 shows. A mask of 0 accepts every
  // kind, including the stray end tag, 128, and the unreadable tag, 0x8000.
  EXPECT_EQ(doc.FindNode(32), 32);
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"c");
  EXPECT_EQ(doc.GetCurrentElement(), 2);  // the last element passed
  EXPECT_EQ(doc.FindNode(0), 128);
  EXPECT_EQ(Wide(doc.GetNodeName()), L"x");
  EXPECT_EQ(doc.FindNode(1), 1);
  EXPECT_EQ(Wide(doc.GetNodeName()), L"b");
  EXPECT_EQ(doc.FindNode(0), 0x8000);
  EXPECT_EQ(doc.FindNode(0), 0);
}

TEST(OVXMLDocParse, QuotedGreaterThan_DoesNotEndTheStartTag) {
  OVXMLDoc doc(L"<r><a x=\"1>2\" y='>'/><b/></r>");
  EXPECT_TRUE(doc.IsWellFormed());
  ASSERT_EQ(doc.GetElementCount(), 4);
  // The whole tag counts 18 characters, with both '>' characters inside quotes. Ending at the
  // first of them would cut the tag short and turn the rest into text.
  EXPECT_EQ(doc.GetElementRecord(2).length, 18);
  EXPECT_TRUE(doc.IsEmptyElement(2));
  doc.SetPositions(1, 2, 0);
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"x")), L"1>2");
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"y")), L">");
}

TEST(OVXMLDocParse, DoctypeWithInternalSubset_IsOneNodeWithoutMessage) {
  OVXMLDoc doc(L"<!DOCTYPE r [\n<!ELEMENT r (#PCDATA)>\n<!-- note > here -->\n]>\n<r>x</r>");
  EXPECT_TRUE(doc.IsWellFormed());
  EXPECT_EQ(Wide(doc.GetErrorText()), L"");
  EXPECT_EQ(doc.FindNode(0), 64);
  EXPECT_EQ(doc.GetNodeOffset(), 0);
  // The node reaches to the closing "]>": 14 characters for the first line with its line break, 23
  // for the declaration, 21 for the comment and 2 for the end make 60. The '>' characters of the
  // declaration and the comment don't end it.
  EXPECT_EQ(doc.GetNodeLength(), 60);
}

TEST(OVXMLDocParse, ManyElements_SpreadOverSegments) {
  // Record 0 is the document and record 1 is r, so record n from 2 on is the i element number n -
  // 2. Each is 4 characters long and the first starts at 3, which gives the start formula used
  // below: record 65535 starts at 3 + 65533 * 4 = 262135.
  std::wstring text = L"<r>";
  for (int i = 0; i < 70000; ++i) text += L"<i/>";
  text += L"</r>";
  OVXMLDoc doc(text.c_str());
  EXPECT_TRUE(doc.IsWellFormed());
  ASSERT_EQ(doc.GetElementCount(), 70002);
  const OVXMLElement& a = doc.GetElementRecord(65535);
  const OVXMLElement& b = doc.GetElementRecord(65536);
  // Neighbouring records in one segment would be neighbours in memory. Different segments mean
  // that code must go through the index to reach the next record, never through pointer
  // arithmetic; the sibling links checked below have to hold across that border.
  EXPECT_NE(&a + 1, &b) << "records 65,535 and 65,536 share a segment";
  EXPECT_EQ(a.start, 3 + (65535 - 2) * 4);
  EXPECT_EQ(b.start, 3 + (65536 - 2) * 4);
  EXPECT_EQ(a.nextSibling, 65536);
  EXPECT_EQ(b.prevSibling, 65535);
  ExpectRecordsConsistent(doc);
  // A copy carries every record.
  OVXMLDoc copy(doc);
  ASSERT_EQ(copy.GetElementCount(), 70002);
  EXPECT_EQ(copy.GetElementRecord(70001).start, doc.GetElementRecord(70001).start);
  ASSERT_TRUE(copy.FindElement(L"r/i[70000]"));
  EXPECT_EQ(copy.GetCurrentElement(), 70001);
}

// ---- Robustness ----

TEST(OVXMLDocRobustness, DeepNesting_HundredThousandLevels) {
  const int depth = 100000;
  std::wstring text;
  for (int i = 0; i < depth; ++i) text += L"<a>";
  // Copied before the end tags are added, because the bare start tags are needed again for the
  // unclosed and the stray cases.
  std::wstring closed = text;
  for (int i = 0; i < depth; ++i) closed += L"</a>";

  OVXMLDoc doc(closed.c_str());
  EXPECT_TRUE(doc.IsWellFormed());
  ASSERT_EQ(doc.GetElementCount(), depth + 1);
  // Levels beyond the field's range stay at its limit instead of reaching the flags.
  EXPECT_EQ(doc.GetElementRecord(depth).Level(), OVXMLElement::kMaxLevel);
  // The real level would be 99,999, which doesn't fit 16 bits. Any flag besides the first-child
  // flag here would be an overflow from the level.
  EXPECT_EQ(doc.GetElementRecord(depth).flagsAndLevel & kFlagMask, kFirst);
  EXPECT_EQ(doc.GetElementRecord(100).Level(), 99);
  ASSERT_TRUE(doc.FindElement(L"//a"));
  // Each step of the path is "/a", two characters, and no step needs an index because each element
  // is an only child.
  EXPECT_EQ(doc.GetElementPath(depth).GetLength(), depth * 2);

  // Unclosed: every element ends up at document level, innermost reported.
  OVXMLDoc open(text.c_str());
  EXPECT_FALSE(open.IsWellFormed());
  // Each start tag takes 3 characters, so the innermost of 100,000 starts at 99,999 * 3 = 299,997.
  // The records are moved up to document level as siblings, with parent and level both 0, and keep
  // their order.
  EXPECT_EQ(Wide(open.GetErrorText()), L"Element 'a' at offset 299997 not ended");
  EXPECT_EQ(open.GetElementRecord(depth).parent, 0);
  EXPECT_EQ(open.GetElementRecord(depth).Level(), 0);
  EXPECT_EQ(open.GetElementRecord(depth / 2).Level(), 0);
  EXPECT_EQ(open.GetElementRecord(1).nextSibling, 2);
  ExpectRecordsConsistent(open);

  // Stray end tags under deep nesting.
  std::wstring stray = text;
  for (int i = 0; i < depth; ++i) stray += L"</b>";
  OVXMLDoc strayDoc(stray.c_str());
  // None of the end tags matches an open element, so the first one, right behind the 300,000
  // characters of start tags, supplies the message. The elements left open are a later problem.
  EXPECT_EQ(Wide(strayDoc.GetErrorText()), L"No start tag for end tag 'b' at offset 300000");
}

TEST(OVXMLDocRobustness, TagLongerThanItsField_BecomesBadNode) {
  // Start tag: 22 bits.
  for (int length : {OVXMLElement::kMaxStartTagLength, OVXMLElement::kMaxStartTagLength + 1}) {
    SCOPED_TRACE(length);
    // The name part "<a" and the closing '>' take 3 characters, so padding with length - 3 spaces
    // gives a start tag of exactly the wanted length, once at the limit and once one above it.
    std::wstring text = L"<a" + std::wstring(length - 3, L' ') + L"></a>";
    OVXMLDoc doc(text.c_str());
    if (length <= OVXMLElement::kMaxStartTagLength) {
      EXPECT_TRUE(doc.IsWellFormed());
      ASSERT_EQ(doc.GetElementCount(), 2);
      EXPECT_EQ(doc.GetElementRecord(1).StartTagLength(), length);
      EXPECT_EQ(doc.GetElementRecord(1).EndTagLength(), 4);
    } else {
      EXPECT_FALSE(doc.IsWellFormed());
      EXPECT_EQ(Wide(doc.GetErrorText()), L"Incorrect tag at offset 0");
      // The oversized tag gets no record at all, which leaves just the document record. The end
      // tag behind it then has no partner, but the first message stays.
      EXPECT_EQ(doc.GetElementCount(), 1);
    }
  }
  // End tag: 10 bits.
  for (int nameLength : {1020, 1021}) {
    // An end tag is 3 characters longer than its name. With 1020 it is 1023 long, the largest
    // value 10 bits hold; with 1021 it is 1024 and becomes a bad node, so its element counts as
    // not ended while its start tag length and level stay intact.
    SCOPED_TRACE(nameLength);
    const std::wstring name(nameLength, L'n');
    const std::wstring text = L"<r><" + name + L">x</" + name + L"></r>";
    OVXMLDoc doc(text.c_str());
    ASSERT_EQ(doc.GetElementCount(), 3);
    const OVXMLElement& e = doc.GetElementRecord(2);
    EXPECT_EQ(e.start, 3);
    EXPECT_EQ(e.StartTagLength(), nameLength + 2);
    if (nameLength == 1020) {
      EXPECT_TRUE(doc.IsWellFormed());
      EXPECT_EQ(e.EndTagLength(), 1023);
      EXPECT_EQ(e.flagsAndLevel & kFlagMask, kFirst);
    } else {
      EXPECT_FALSE(doc.IsWellFormed());
      // The bad end tag begins behind the root's start tag, 3 characters, the element's start tag,
      // nameLength + 2, and the content x, 1. For 1021 that is offset 1027.
      EXPECT_EQ(Wide(doc.GetErrorText()),
                L"Incorrect tag at offset " + std::to_wstring(3 + nameLength + 3));
      EXPECT_EQ(e.EndTagLength(), 0);
      EXPECT_TRUE(e.HasFlag(OVXMLElement::kNotEnded));
      EXPECT_EQ(e.Level(), 1);
    }
  }
}

// A document's text ends at its first NUL, as it does for the scanner: text after it
// would be in the document without being in its records.
TEST(OVXMLDocRobustness, NulUnit_EndsTheDocumentText) {
  OVString text;
  const wchar_t source[] = L"<a>x\0y</a><b/>";
  // Filled through the buffer with an explicit length so that the NUL stays inside the string; the
  // length check below makes sure of it, since otherwise the document would never meet the case
  // under test.
  wchar_t* buffer = text.LockBuffer(15, true, false);
  for (int i = 0; i < 15; ++i) buffer[i] = source[i];
  text.ReleaseBuffer(15);
  ASSERT_EQ(text.GetLength(), 15);
  OVXMLDoc doc;
  EXPECT_FALSE(doc.ParseString(text));
  EXPECT_EQ(Wide(doc.GetText()), L"<a>x");
  EXPECT_EQ(Wide(doc.GetErrorText()), L"Element 'a' at offset 0 not ended");
  EXPECT_EQ(doc.GetElementRecord(0).length, 4);
  WalkAllNodes(doc);
  // An element added now is where a fresh parse of the text finds it.
  ASSERT_TRUE(doc.AddElement(L"c", L"1"));
  const int added = doc.GetCurrentElement();
  OVXMLDoc parsed(doc.GetText().GetText());
  ASSERT_TRUE(parsed.FindElement(L"c"));
  EXPECT_EQ(parsed.GetElementRecord(parsed.GetCurrentElement()).start,
            doc.GetElementRecord(added).start);
  // The NUL ends the text here as well, even though the given length of 5 reaches beyond it.
  EXPECT_EQ(Wide(OVXMLDoc::UnescapeText(L"ab\0cd", 5)), L"ab");
}

// A start-tag name holding many '=', '[' or ']' (each a place where an end tag's name may
// end) parses in time proportional to its length.
TEST(OVXMLDocRobustness, NameWithManyCutCharacters_ParsesInLinearTime) {
  for (wchar_t cut : {L'=', L'[', L']'}) {
    SCOPED_TRACE(testing::Message() << static_cast<char>(cut));
    // The end tag names just a, while the start tag's name runs on through 100,000 cut characters.
    // The two still have to match, so the document is well-formed.
    const std::wstring text = L"<a" + std::wstring(100000, cut) + L">x</a>";
    OVXMLDoc doc(text.c_str());
    EXPECT_TRUE(doc.IsWellFormed());
    ASSERT_TRUE(doc.FindElement(nullptr));
    EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"x");
  }
}

TEST(OVXMLDocRobustness, EveryMutationOfADocument_ParsesWithoutHarm) {
  const std::wstring full =
      L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r [<!ELEMENT r ANY><!-- x -->]>\n"
      L"<r a=\"1 &amp; 2\" b='x>y'>\n  <i id=\"1\">t &lt; &#x1F600; &#65;</i>\n"
      L"  <![CDATA[ <raw> ]]><!-- c --><?pi d?>\n  <e/><f x=y z>q</f></r>\n";
  // A changed text may or may not be well-formed, so no verdict is expected. The source text mixes
  // declarations, comments, CDATA, references and unquoted and valueless attributes to bring
  // changes into many scanner branches.
  ovtest::ForEachMutation(full, [](const std::wstring& text) {
    OVXMLDoc doc(text.c_str());
    ExpectRecordsConsistent(doc);
    WalkAllNodes(doc);
    doc.FindElement(L"//i");
    doc.GetCurrentAttribute(L"id");
  });
}

TEST(OVXMLDocRobustness, RandomMarkup_NeverBreaksTheRecords) {
  const wchar_t alphabet[] = L"<>/!?-[]CDATEa b=\"'&;#x1\n";
  // Leaves out the literal's terminating NUL, so no generated text is cut off early.
  const int letters = static_cast<int>(sizeof(alphabet) / sizeof(alphabet[0])) - 1;
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::wstring text;
    const int length = round % 48;
    for (int i = 0; i < length; ++i) {
      // A linear congruential generator with a fixed seed, so each run produces the same texts and
      // a failure can be repeated. The unsigned arithmetic wraps at 32 bits by definition. The
      // upper half of the seed picks the letter because the low bits of such a generator repeat
      // after short periods.
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % letters];
    }
    SCOPED_TRACE(testing::PrintToString(text));
    OVXMLDoc doc(text.c_str());
    ExpectRecordsConsistent(doc);
    WalkAllNodes(doc);
    doc.FindElement(L"//a[@b]");
  }
}

// ---- Navigation ----

TEST(OVXMLDocNavigate, FindElement_WalksSameNamedSiblingsAndStops) {
  OVXMLDoc doc(L"<r><a>1</a><b>2</b><a>3</a></r>");
  ASSERT_TRUE(doc.FindElement(L"r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement(L"a"));
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"1");
  ASSERT_TRUE(doc.FindElement(L"a"));
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"3");
  const int second = doc.GetCurrentElement();
  // A search starts behind the current element. One that finds nothing leaves the position where
  // it was, so the backward search below can start from the second a.
  EXPECT_FALSE(doc.FindElement(L"a"));
  EXPECT_EQ(doc.GetCurrentElement(), second);
  // Backwards.
  ASSERT_TRUE(doc.FindPrevElement(L"b"));
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"2");
  ASSERT_TRUE(doc.FindPrevElement(nullptr));
  EXPECT_EQ(Wide(doc.GetCurrentElementText()), L"1");
  EXPECT_FALSE(doc.FindPrevElement(nullptr));
  ASSERT_TRUE(doc.LeaveElement());
  EXPECT_EQ(Wide(doc.GetNodeName()), L"r");
  // Leaving makes the parent current and keeps the element just left as the current child. After
  // the child position is cleared, the backward child search begins at the last child, record 4.
  EXPECT_EQ(doc.GetCurrentChild(), 2);
  doc.ResetChildPosition();
  ASSERT_TRUE(doc.FindPrevChild(L""));
  EXPECT_EQ(doc.GetCurrentChild(), second);
}

struct PathCase {
  const wchar_t* path;
  bool enterRoot;
  int expected;  // record index, 0 = not found
};

TEST(OVXMLDocNavigate, FindElement_PathSubset) {
  // Records: 1 r, 2 a, 3 x, 4 a, 5 x(id), 6 y, 7 x, 8 z, 9 y, 10 b, 11 c
  OVXMLDoc doc(
      L"<r><a><x/></a><a><x id='1'><y/></x><x><z/><y/></x></a><b><c/></b></r>");
  ASSERT_TRUE(doc.IsWellFormed());
  // Each step of a path settles on its first match and doesn't come back for another. So a/x[@id]
  // fails: the first a holds an x without id, and the second a is not tried, while a[2]/x[@id]
  // reaches record 5. In the same way //x stops at record 3, which has no y. A predicate does pass
  // over siblings that fail it: a[2]/x[z] skips record 5 and takes 7.
  const PathCase cases[] = {
      {L"a[2]", true, 4},       {L"a[3]", true, 0},        {L"a[1]", true, 2},
      {L"/r/b", true, 10},      {L"/r/b", false, 10},      {L"//x", false, 3},
      {L"//c", false, 11},      {L"//x/y", false, 0},      {L"a/x[@id]", true, 0},
      {L"a[2]/x[@id]", true, 5}, {L"a[2]/x[z]", true, 7},   {L"a[2]/x[y]", true, 5},
      {L"*", true, 2},          {L"", true, 2},            {L"r/b/c", false, 11},
      {L"A[2]/X[Z]", true, 7},  {L"b/c", true, 11},        {L"q", true, 0},
      {L"a/x", true, 3},        {L"*/*[@ID]", true, 0},    {L"r/*[b]", false, 0},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.path)));
    doc.ResetPosition();
    if (c.enterRoot) {
      ASSERT_TRUE(doc.FindElement(L"r"));
      ASSERT_TRUE(doc.EnterElement());
    }
    EXPECT_EQ(doc.FindElement(c.path), c.expected != 0);
    if (c.expected != 0) {
      EXPECT_EQ(doc.GetCurrentElement(), c.expected);
      // A path may lead to another level, so the parent position has to follow the element found;
      // otherwise the next sibling search would run on the wrong level.
      EXPECT_EQ(doc.GetCurrentParent(), doc.GetElementRecord(c.expected).parent);
    }
  }
}

TEST(OVXMLDocNavigate, ChildPredicate_LooksPastTheFirstChild) {
  OVXMLDoc doc(L"<r><x><z/></x><x id='2'><z/><q/><y/></x></r>");
  ASSERT_TRUE(doc.FindElement(L"r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement(L"x[y]"));
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"id")), L"2");
  // Without the reset the search would start behind the second x and fail whatever the predicate
  // does. Starting over makes both x elements be tested for w.
  doc.ResetMainPosition();
  EXPECT_FALSE(doc.FindElement(L"x[w]"));
}

TEST(OVXMLDocNavigate, FindChild_AndChildTexts) {
  OVXMLDoc doc(L"<r><a k='1'>first</a><b/><a k='2'>second</a></r>");
  ASSERT_TRUE(doc.FindElement(L"r"));
  // FindChildText starts at the first child in each call and leaves no child current, so repeating
  // it gives the same text. GetChildAttribute below moves on instead: it reads 1, then 2, then
  // finds no further a and returns an empty string.
  EXPECT_EQ(Wide(doc.FindChildText(L"a")), L"first");
  EXPECT_EQ(Wide(doc.FindChildText(L"a")), L"first");
  EXPECT_EQ(doc.GetCurrentChild(), 0);
  EXPECT_EQ(Wide(doc.GetChildAttribute(L"a", L"k")), L"1");
  EXPECT_EQ(Wide(doc.GetChildAttribute(L"a", L"k")), L"2");
  EXPECT_EQ(Wide(doc.GetChildAttribute(L"a", L"k")), L"");
  // The element b stands before the second a, so this search has to begin again at the first
  // child. It moves just the child position; element and parent stay as they were.
  EXPECT_TRUE(doc.FindChild(L"b", true));
  EXPECT_EQ(doc.GetCurrentElement(), 1);
  EXPECT_EQ(doc.GetCurrentParent(), 0);
  // FindChild with nothing current first finds the next element.
  doc.ResetPosition();
  EXPECT_TRUE(doc.FindChild(L"a", false));
  EXPECT_EQ(doc.GetCurrentElement(), 1);
  // FindElementText starts over at the current level.
  doc.ResetPosition();
  EXPECT_EQ(Wide(doc.FindElementText(L"r/a")), L"first");
  EXPECT_EQ(Wide(doc.FindElementText(L"nothing")), L"");
  // Starting over has cleared the element position, so a miss leaves nothing current, unlike a
  // failed FindElement, which keeps its place.
  EXPECT_EQ(doc.GetCurrentElement(), 0);
}

TEST(OVXMLDocNavigate, Names_MatchIgnoringCaseButNotAsPrefixes) {
  OVXMLDoc doc(L"<Root><ITEM Id='7'/><items/><item2/></Root>");
  ASSERT_TRUE(doc.FindElement(L"root"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement(L"item"));
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"id")), L"7");
  EXPECT_EQ(Wide(doc.GetNodeName()), L"ITEM");
  EXPECT_FALSE(doc.FindElement(L"item"));
  // The length belongs to the first name, while the second may be the rest of a path and ends at a
  // separator such as '/'. Both names must end together, so neither may be a prefix of the other.
  // The last argument turns case folding on.
  EXPECT_FALSE(OVXMLDoc::NameMatches(L"item", 4, L"items", true));
  EXPECT_FALSE(OVXMLDoc::NameMatches(L"items", 5, L"item", true));
  EXPECT_TRUE(OVXMLDoc::NameMatches(L"item", 4, L"ITEM/x", true));
  EXPECT_FALSE(OVXMLDoc::NameMatches(L"item", 4, L"ITEM", false));
}

TEST(OVXMLDocNavigate, Attributes_ValuelessMissingQuotedAndNamed) {
  OVXMLDoc doc(L"<r a=\"1 &amp; 2\" flag b = 'x\"y' c=plain d=\"&#x1F600;\"/>");
  ASSERT_TRUE(doc.FindElement(nullptr));
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"a")), L"1 & 2");
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"flag")), L"flag");
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"b")), L"x\"y");
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"c")), L"plain");
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"d")), L"\xD83D\xDE00");
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"missing")), L"");
  // An empty name marks the end of the attributes, and loops over the index rely on that. An
  // attribute without a value reads as its own name, while a missing one reads as empty, the same
  // as an empty value would; GetAttributeOffsets tells a missing one apart by returning false.
  const wchar_t* names[] = {L"a", L"flag", L"b", L"c", L"d", L""};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Wide(doc.GetAttributeName(n)), names[n]) << n;

  int start = 0, length = 0, valueStart = 0, valueLength = 0;
  ASSERT_TRUE(doc.GetAttributeOffsets(L"b", start, length, &valueStart, &valueLength));
  // The attribute a fills offsets 3 to 15 and flag 17 to 20, so b starts at 22. Its length
  // includes the spaces around '=' and both quotes, while the value offsets leave the quotes out:
  // the value starts at 27.
  EXPECT_EQ(start, 22);
  EXPECT_EQ(length, 9);  // b = 'x"y'
  EXPECT_EQ(valueStart, 27);
  EXPECT_EQ(valueLength, 3);
  ASSERT_TRUE(doc.GetAttributeOffsets(L"flag", start, length, &valueStart, &valueLength));
  EXPECT_EQ(start, 17);
  EXPECT_EQ(length, 4);
  EXPECT_FALSE(doc.GetAttributeOffsets(L"none", start, length, nullptr, nullptr));

  int elementStart = -1, elementLength = -1, contentStart = -1, contentLength = -1;
  ASSERT_TRUE(doc.GetElementOffsets(elementStart, elementLength, &contentStart, &contentLength));
  EXPECT_EQ(elementStart, 0);
  EXPECT_EQ(contentStart, 0);  // an empty element's content starts at its start
  EXPECT_EQ(contentLength, 0);
}

TEST(OVXMLDocNavigate, ProcessingInstruction_PseudoAttributes) {
  OVXMLDoc doc(L"<?xml version=\"1.0\" encoding='ISO-8859-1'?><r/>");
  EXPECT_EQ(doc.FindNode(0), 16);
  EXPECT_EQ(Wide(doc.GetCurrentAttribute(L"encoding")), L"ISO-8859-1");
  EXPECT_EQ(Wide(doc.GetAttributeName(0)), L"version");
  EXPECT_EQ(Wide(doc.GetNodeName()), L"xml");

  // The encoding comes from a finished XML declaration at the start of the text, with leading
  // white space allowed. An ordinary element's attribute, an unfinished declaration and a null
  // pointer all give an empty string.
  EXPECT_EQ(Wide(OVXMLDoc::GetDeclaredEncoding(L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>")),
            L"UTF-8");
  EXPECT_EQ(Wide(OVXMLDoc::GetDeclaredEncoding(L"  <?xml encoding='x'?>")), L"x");
  EXPECT_EQ(Wide(OVXMLDoc::GetDeclaredEncoding(L"<r encoding='x'/>")), L"");
  EXPECT_EQ(Wide(OVXMLDoc::GetDeclaredEncoding(L"<?xml version='1.0'")), L"");
  EXPECT_EQ(Wide(OVXMLDoc::GetDeclaredEncoding(nullptr)), L"");
}

struct UnescapeCase {
  const wchar_t* text;
  const wchar_t* expected;
};

TEST(OVXMLDocNavigate, UnescapeText_EntitiesAndCharacterReferences) {
  // References that can't be resolved stay in the text unchanged, so no input is lost. Code points
  // above U+FFFF become two units: for 0x1F600, subtracting 0x10000 leaves 0xF600; its upper ten
  // bits, 0x3D, are added to 0xD800 and its lower ten, 0x200, to 0xDC00, giving D83D and DE00. A
  // length of -1 means up to the terminator.
  const UnescapeCase cases[] = {
      {L"1 &lt; 2 &amp;&amp; 3", L"1 < 2 && 3"},
      {L"&#65;&#x42;", L"AB"},
      {L"&#;", L"&#;"},
      {L"&#1234567890;", L"&#1234567890;"},
      {L"&Amp;", L"&Amp;"},
      {L"&gt;&apos;&quot;", L">'\""},
      {L"&#X41;", L"&#X41;"},  // only a lower-case x marks hexadecimal
      {L"&#0;", L"&#0;"},
      {L"&#x0;", L"&#x0;"},
      {L"&#xD7FF;&#xFFFD;", L"\xD7FF\xFFFD"},
      // Beyond U+FFFF: a surrogate pair.
      {L"&#x1F600;", L"\xD83D\xDE00"},
      {L"&#128512;", L"\xD83D\xDE00"},
      {L"&#x10000;", L"\xD800\xDC00"},
      {L"&#x10FFFF;", L"\xDBFF\xDFFF"},
      // Beyond the last code point: no reference.
      {L"&#x110000;", L"&#x110000;"},
      {L"&#9999999;", L"&#9999999;"},
      {L"&#1234567;", L"&#1234567;"},
      {L"a & b", L"a & b"},
      {L"&", L"&"},
      {L"&lt", L"&lt"},
      {L"&bogus; &nbsp;", L"&bogus; &nbsp;"},
      {L"", L""},
      // Every well-formed numeric reference, whatever its number of digits; malformed
      // ones stay as written.
      {L"&#9;&#x9;&#xA;&#x3A9;", L"\t\t\n\u03a9"},
      {L"&#0000000065;&#x00000000042;", L"AB"},
      {L"&#12ab;&#1x;&#x;&#65", L"&#12ab;&#1x;&#x;&#65"},
  };
  for (const UnescapeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(Wide(OVXMLDoc::UnescapeText(c.text, -1)), c.expected);
  }
  // A named reference counts only when it lies inside the given length.
  EXPECT_EQ(Wide(OVXMLDoc::UnescapeText(L"&amp;", 4)), L"&amp");
  EXPECT_EQ(Wide(OVXMLDoc::UnescapeText(L"&#65;", 4)), L"&#65");
  EXPECT_EQ(Wide(OVXMLDoc::UnescapeText(nullptr, -1)), L"");
}

TEST(OVXMLDocNavigate, ElementText_MixedContent) {
  OVXMLDoc doc(
      L"<r><m>one &amp; <!-- no --><![CDATA[<two>]]> three<?pi x?></m><p>text<c/></p>"
      L"<e/><n></n><w>  </w></r>");
  ASSERT_TRUE(doc.FindElement(L"r"));
  // The text of an element joins its text and CDATA parts, resolves references and leaves out
  // comments and processing instructions. As soon as there is a child element, as in p, the result
  // is empty even though p holds text too.
  EXPECT_EQ(Wide(doc.FindChildText(L"m")), L"one & <two> three");
  EXPECT_EQ(Wide(doc.FindChildText(L"p")), L"");  // has a child element
  EXPECT_EQ(Wide(doc.FindChildText(L"e")), L"");
  EXPECT_EQ(Wide(doc.FindChildText(L"n")), L"");
  EXPECT_EQ(Wide(doc.FindChildText(L"w")), L"  ");
  // FindChildText left no child current, so m has to be found again before its index can be used.
  // GetElementContent returns the source between the tags as written, with references and markup
  // untouched.
  ASSERT_TRUE(doc.FindChild(L"m", true));
  EXPECT_EQ(Wide(doc.GetElementContent(doc.GetCurrentChild())),
            L"one &amp; <!-- no --><![CDATA[<two>]]> three<?pi x?>");
  EXPECT_EQ(Wide(doc.GetElementContent(5)), L"");  // <e/>
  EXPECT_EQ(Wide(doc.GetElementContent(6)), L"");  // <n></n>
  EXPECT_EQ(Wide(doc.GetElementContent(7)), L"  ");
}

TEST(OVXMLDocNavigate, ElementPathAndMarkup) {
  OVXMLDoc doc(L"<r>\r\n  <a>1</a>\r\n  <b/>\r\n  <a>2</a> tail\r\n</r>");
  ASSERT_TRUE(doc.FindElement(L"r/a"));
  const int first = doc.GetCurrentElement();
  // A path step gets an index from the second sibling of the same name on, and other names aren't
  // counted: the b between the two a elements leaves the second one at [2].
  EXPECT_EQ(Wide(doc.GetElementPath(first)), L"/r/a");
  ASSERT_TRUE(doc.FindElement(L"a"));
  const int second = doc.GetCurrentElement();
  EXPECT_EQ(Wide(doc.GetElementPath(second)), L"/r/a[2]");
  EXPECT_EQ(Wide(doc.GetElementPath(0)), L"");
  // White space up to the next tag belongs to the markup of the first a. The second is followed by
  // text that is more than white space, so nothing is added there.
  EXPECT_EQ(Wide(doc.GetElementMarkup(first)), L"<a>1</a>\r\n  ");
  EXPECT_EQ(Wide(doc.GetElementMarkup(second)), L"<a>2</a>");
  EXPECT_EQ(Wide(doc.GetTagName(1)), L"r");
}

TEST(OVXMLDocNavigate, SavedPositions_RestoreAndVanishOnParse) {
  OVXMLDoc doc(L"<r><a><x/><y/></a><b/></r>");
  ASSERT_TRUE(doc.FindElement(L"r"));
  ASSERT_TRUE(doc.EnterElement());
  ASSERT_TRUE(doc.FindElement(L"a"));
  ASSERT_TRUE(doc.FindChild(L"y", true));
  const int parent = doc.GetCurrentParent(), element = doc.GetCurrentElement(),
            child = doc.GetCurrentChild();
  // Three positions of different depth are saved: with a child, with an element but no child, and
  // with a parent alone. Restoring has to bring back the zeros too, or a child from an earlier
  // search would remain.
  EXPECT_TRUE(doc.SavePosition(L"child"));
  doc.ResetChildPosition();
  EXPECT_TRUE(doc.SavePosition(L"element"));
  doc.ResetMainPosition();
  EXPECT_TRUE(doc.SavePosition(L"parent"));
  EXPECT_FALSE(doc.SavePosition(nullptr));
  // Many names, several in one bucket, so that bucket arrays grow.
  for (int i = 0; i < 40; ++i) {
    doc.SetPositions(0, 1, 0);
    EXPECT_TRUE(doc.SavePosition((L"n" + std::to_wstring(i)).c_str()));
  }
  doc.ResetPosition();
  ASSERT_TRUE(doc.RestorePosition(L"child"));
  EXPECT_EQ(doc.GetCurrentParent(), parent);
  EXPECT_EQ(doc.GetCurrentElement(), element);
  EXPECT_EQ(doc.GetCurrentChild(), child);
  ASSERT_TRUE(doc.RestorePosition(L"element"));
  EXPECT_EQ(doc.GetCurrentParent(), parent);
  EXPECT_EQ(doc.GetCurrentElement(), element);
  EXPECT_EQ(doc.GetCurrentChild(), 0);
  ASSERT_TRUE(doc.RestorePosition(L"parent"));
  EXPECT_EQ(doc.GetCurrentParent(), parent);
  EXPECT_EQ(doc.GetCurrentElement(), 0);
  for (int i = 0; i < 40; ++i) {
    doc.ResetPosition();
    EXPECT_TRUE(doc.RestorePosition((L"n" + std::to_wstring(i)).c_str()));
    EXPECT_EQ(doc.GetCurrentElement(), 1);
  }
  // Unlike element names, saved names are case-sensitive.
  EXPECT_FALSE(doc.RestorePosition(L"CHILD"));  // names compare exactly
  EXPECT_FALSE(doc.RestorePosition(nullptr));

  // A copy keeps its own positions.
  OVXMLDoc copy;
  copy = doc;
  copy.ResetPosition();
  EXPECT_TRUE(copy.RestorePosition(L"child"));
  EXPECT_EQ(copy.GetCurrentChild(), child);

  doc.ParseText(L"<r/>");
  // Saved positions are record indexes and would point at unrelated elements in a new table, so a
  // parse drops them. The copy has its own records and names and isn't affected.
  EXPECT_FALSE(doc.RestorePosition(L"child"));
  EXPECT_TRUE(copy.RestorePosition(L"element"));
}

// ---- Independent check against Python's ElementTree ----

std::wstring FromUtf16Hex(const std::string& hex) {
  std::wstring out;
  // The dump writes an empty string as a hyphen so that each line keeps its number of fields.
  // Otherwise four digits make one UTF-16 unit: 0041 gives A.
  if (hex == "-") return out;
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    out += static_cast<wchar_t>(std::stoi(hex.substr(i, 4), nullptr, 16));
  }
  return out;
}

std::string ToUtf16Hex(const std::wstring& text) {
  if (text.empty()) return "-";
  std::string out;
  char unit[8];
  for (wchar_t c : text) {
    // Pads each unit to four lower-case digits, the form the dump lines are compared in. The fixed
    // width lets the text be split again without separators; it holds as long as a unit has 16
    // bits.
    std::snprintf(unit, sizeof(unit), "%04x", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

// Writes what the navigation reads, in the dump's form.
void DumpLevel(OVXMLDoc& doc, int depth, std::vector<std::string>& out) {
  // Writes one E line per element with its depth and name, an A line per attribute, and a T line
  // for elements without child elements. Text next to child elements is not written.
  while (doc.FindElement(nullptr)) {
    out.push_back("E " + std::to_string(depth) + " " + ToUtf16Hex(Wide(doc.GetNodeName())));
    for (int n = 0;; ++n) {
      const OVString name = doc.GetAttributeName(n);
      if (name.IsEmpty()) break;
      out.push_back("A " + ToUtf16Hex(Wide(name)) + " " +
                    ToUtf16Hex(Wide(doc.GetCurrentAttribute(name.GetText()))));
    }
    // Entering first is a probe for child elements. If there are none, the walk must leave again
    // before reading the text, because the text is taken from the current element.
    ASSERT_TRUE(doc.EnterElement());
    if (!doc.FindElement(nullptr)) {
      ASSERT_TRUE(doc.LeaveElement());
      out.push_back("T " + ToUtf16Hex(Wide(doc.GetCurrentElementText())));
    } else {
      // The probe already stands on the first child. Without this reset the nested call would
      // search behind it and miss that child with everything below it.
      doc.ResetMainPosition();
      DumpLevel(doc, depth + 1, out);
      ASSERT_TRUE(doc.LeaveElement());
    }
  }
}

TEST(OVXMLDocOracle, ParsedCorpus_ReadsAsElementTreeReadsIt) {
  const wchar_t* names[] = {L"xml_store", L"xml_settings", L"xml_mixed", L"xml_many", L"xml_nested"};
  for (const wchar_t* name : names) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
    const std::wstring text = ovtest::ReadUtf8File(ovtest::FixturePath(std::wstring(name) + L".xml"));
    // An unreadable fixture would otherwise show up further down as a confusing parse result.
    ASSERT_FALSE(text.empty());
    const std::vector<uint8_t> dumpBytes =
        ovtest::ReadFileBytes(ovtest::FixturePath(std::wstring(name) + L".dump.txt"));
    std::vector<std::string> expected;
    std::string line;
    // A line is stored when its line feed arrives, so the dump has to end with one for its last
    // line to count.
    for (uint8_t b : dumpBytes) {
      if (b == '\n') {
        expected.push_back(line);
        line.clear();
      } else {
        line += static_cast<char>(b);
      }
    }
    // Guards against a missing or empty dump and makes sure that a first line exists for the final
    // check. That line begins with "E 0 ", four characters, which are cut off there to leave the
    // root's name in hexadecimal.
    ASSERT_GT(expected.size(), 3u);

    OVXMLDoc doc(text.c_str());
    EXPECT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(Wide(doc.GetErrorText()), L"");
    std::vector<std::string> actual;
    DumpLevel(doc, 0, actual);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      // Reports the first difference and stops, since one missed node would shift the lines after
      // it and bury the cause.
      if (actual[i] == expected[i]) continue;
      ADD_FAILURE() << "line " << i << ": expected " << expected[i] << " got " << actual[i];
      break;
    }
    // Also check that the hexadecimal helpers agree on one line.
    EXPECT_EQ(ToUtf16Hex(FromUtf16Hex(expected[0].substr(4))), expected[0].substr(4));
  }
}

}  // namespace
