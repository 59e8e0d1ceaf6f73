/*
 * Parses JSON texts with OVJSONDoc and compares the trees with expected ones. Tables of small
 * cases go through Describe, which turns a tree into one line of text; hostile input is also held
 * to a depth limit by TreeDepth. Path lookup, repeated parsing and AddChild have tests of their
 * own. A fixture then supplies whole documents with the rows expected from them: ReadJSONOracle
 * loads these, CollectRows flattens the parsed tree into the same form, and the two lists must be
 * equal.
 */
#include "core/OVJSONDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

// The tree as text: name=value for leaves, name{...} for nodes with children, in child
// order, so a whole document's reading is one comparison.
std::wstring Describe(const OVJSONNode* node) {
  std::wstring text;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const OVJSONNode* child = node->GetChild(i);
    if (i > 0) text += L",";
    text += child->GetName().GetText();
    // Only the child count decides the form, so an empty object, an empty array and a null all
    // come out as name= like an empty string.
    if (child->GetChildCount() > 0) {
      text += L"{" + Describe(child) + L"}";
    } else {
      text += L"=";
      text += ovtest::Wide(child->GetValue());
    }
  }
  return text;
}

std::wstring ParseAndDescribe(const std::wstring& json) {
  OVJSONDoc doc;
  EXPECT_TRUE(doc.Parse(OVString(json.c_str(), static_cast<int>(json.size()))));
  return Describe(doc.GetRoot());
}

// A document and the tree it must give, as ParseAndDescribe writes it.
struct TreeCase {
  const wchar_t* json;
  const wchar_t* tree;
};

void ExpectTrees(std::initializer_list<TreeCase> cases) {
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.json);
    EXPECT_EQ(ParseAndDescribe(c.json), c.tree);
  }
}

// Counts levels with the node itself included: a leaf gives 1, and a root holding only simple
// values gives 2.
int TreeDepth(const OVJSONNode* node) {
  int deepest = 0;
  for (int i = 0; i < node->GetChildCount(); ++i) deepest = std::max(deepest, TreeDepth(node->GetChild(i)));
  return deepest + 1;
}

// Inside an object, a comma after a nested value is passed over by the search for the next key's
// opening quote. That search would also run past a closing brace, so in the rows with a second
// object, z would join the first one if white space before the brace weren't skipped.
TEST(OVJSONDoc, Parse_DocumentsGiveTheirTrees) {
  ExpectTrees({
      {L"{\"a\":\"x\",\"b\":{\"c\":1}}", L"a=x,b{c=1}"},
      {L"{\"list\":[{\"n\":1},{\"n\":2}, {\"n\":3}]}", L"list{0{n=1},1{n=2},2{n=3}}"},
      {L"{\"v\":[1, 2 ,3],\"w\":4}", L"v{0=1,1=2,2=3},w=4"},
      {L"{\"v\":[\"a\", \"b\"], \"w\":[]}", L"v{0=a,1=b},w="},
      {L"{\"n\":null,\"N\":NULL,\"t\":true,\"f\":false,\"d\":12.0,\"p\":1.50}",
       L"n=,N=,t=true,f=false,d=12.0,p=1.50"},
      {L"{ \"a\" : 42 , \"b\" :\t-7e3 }", L"a=42,b=-7e3"},
      {L"garbage before {\"a\":1}", L"a=1"},
      {L"no object here [1,2]", L""},
      {L"", L""},
      // White space before the closing brace after a nested value still ends the object.
      {L"{\"a\":{\"b\":1} } {\"z\":9}", L"a{b=1}"},
      {L"{\"a\":[1,2] \n} {\"z\":9}", L"a{0=1,1=2}"},
      {L"{\"a\":{}, \"b\":2}", L"a=,b=2"},
      {L"{\"\":\"\"}", L"="},
  });
}

TEST(OVJSONDoc, Parse_StringEscapesAreDecoded) {
  struct Case {
    const wchar_t* json;
    // A hex escape in a C++ literal takes every hex digit that follows, so U+FFFD followed by A is
    // written as two adjacent literals.
    std::wstring value;
  } cases[] = {
      {L"{\"s\":\"a\\\"b\\\\c\"}", L"a\"b\\c"},
      {L"{\"s\":\"\\u0041\"}", L"A"},
      {L"{\"s\":\"\\u00e9\\u4E2D\"}", L"\x00E9\x4E2D"},
      {L"{\"s\":\"\\b\\f\\n\\r\\t\\/\"}", L"\b\f\n\r\t/"},
      {L"{\"s\":\"\\ud83d\\ude00!\"}", L"\xD83D\xDE00!"},
      // A surrogate without its partner becomes U+FFFD.
      {L"{\"s\":\"\\ud83d\"}", L"\xFFFD"},
      {L"{\"s\":\"\\ud83dx\"}", L"\xFFFDx"},
      {L"{\"s\":\"\\ude00\\ud83d\"}", L"\xFFFD\xFFFD"},
      {L"{\"s\":\"\\ud83d\\u0041\"}", L"\xFFFD" L"A"},
      // Too few digits: the letter stays.
      {L"{\"s\":\"\\u12\"}", L"u12"},
      {L"{\"s\":\"\\q\"}", L"q"},
      // An escaped backslash before the closing quote does not hide it.
      {L"{\"s\":\"C:\\\\\"}", L"C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.json);
    OVJSONDoc doc;
    doc.Parse(OVString(c.json));
    const OVJSONNode* node = doc.FindNode(L"s");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ovtest::Wide(node->GetValue()), c.value);
  }
  OVJSONDoc doc;
  // The escape takes exactly four digits, so the b after 0000 stays a letter. The length is
  // compared because the text holds a NUL in the middle: a, NUL, b make 3.
  doc.Parse(OVString(L"{\"s\":\"a\\u0000b\"}"));
  EXPECT_EQ(doc.GetRoot()->GetValue(L"s").GetLength(), 3);
}

TEST(OVJSONDoc, Parse_KeysAreUnescapedLikeValues) {
  EXPECT_EQ(ParseAndDescribe(L"{\"k\\\"ey\":1,\"\\u0041\":2,\"C:\\\\\":3}"), L"k\"ey=1,A=2,C:\\=3");
}

TEST(OVJSONDoc, Parse_BareValuesEndAtClosingBracketsAndAreTrimmed) {
  // A bare value may have no characters at all: the brace right after the colon still gives a
  // member with empty text, and in [1,,2] the second comma ends an empty element 1, which moves
  // the 2 to index 2.
  ExpectTrees({
      {L"{\"a\":[10, 20 ], \"b\":1}", L"a{0=10,1=20},b=1"},
      {L"{\"a\": 5 }", L"a=5"},
      {L"{\"a\":  null  ,\"b\":2}", L"a=,b=2"},
      {L"{\"a\":}", L"a="},
      {L"{\"a\":[1,,2]}", L"a{0=1,1=,2=2}"},
      // An unclosed array gives its enclosing object back the closing brace.
      {L"{\"o\":{\"a\":[1,2}, \"b\":3}", L"o{a{0=1,1=2}},b=3"},
  });
}

TEST(OVJSONDoc, Parse_ArraysInsideArraysGiveNestedNodes) {
  ExpectTrees({
      {L"{\"m\":[[1,2],[3]]}", L"m{0{0=1,1=2},1{0=3}}"},
      {L"{\"m\":[ [\"a\"] , 4 ], \"n\":5}", L"m{0{0=a},1=4},n=5"},
      {L"{\"m\":[[{\"k\":[[7]]}]]}", L"m{0{0{k{0{0=7}}}}}"},
      {L"{\"m\":[[], 1]}", L"m{0=,1=1}"},
  });
  OVJSONDoc doc;
  doc.Parse(OVString(L"{\"m\":[[1,2],[3]]}"));
  // Array elements are found by their index as a name: m, then element 0, which is [1,2], then its
  // element 1, the text 2.
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(L"m\\0\\1"), L"2");
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(L"m\\1\\0"), L"3");
}

TEST(OVJSONDoc, Parse_HostileInputNeverCrashes) {
  const std::wstring manyBrackets(100000, L'[');
  std::wstring deepObjects;
  for (int i = 0; i < 100000; ++i) deepObjects += L"{\"a\":";
  std::wstring deepArrayObjects = L"{\"a\":";
  for (int i = 0; i < 100000; ++i) deepArrayObjects += L"[{\"a\":";
  const std::wstring hugeNumber = L"{\"n\":" + std::wstring(400, L'9') + L"e99999}";
  // For text that breaks off, a simple member is added only once its value is complete, so an
  // unclosed string leaves nothing. An object or array is added before its content is read and
  // stays, which is why an array cut off inside its first string still gives a=.
  struct Case {
    std::wstring json;
    const wchar_t* tree;  // null: only that nothing crashed and the depth is bounded
  } cases[] = {
      {manyBrackets, L""},
      {L"{\"a\":" + manyBrackets, nullptr},
      {L"{\"a\":" + manyBrackets + std::wstring(100000, L']') + L"}", nullptr},
      {deepObjects, nullptr},
      {deepArrayObjects, nullptr},
      {deepObjects + std::wstring(100000, L'}'), nullptr},
      {hugeNumber, nullptr},
      {L"{\"a\":\"unterminated", L""},
      {L"{\"a\":1,\"b", L"a=1"},
      {L"{\"a\"", L""},
      {L"{\"a\":{\"b\":\"c\"", L"a{b=c}"},
      {L"{\"a\":\"x\\", L""},
      {L"{", L""},
      {L"}{", L""},
      {L"{:::,,,}}}", L""},
      {L"{\"a\":[", L"a="},
      {L"{\"a\":[\"x", L"a="},
      {L"{\"\\ud800\":\"\\udfff\"}", L"\xFFFD=\xFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "json of " << c.json.size() << " characters: "
                                    << std::wstring(c.json, 0, std::min<size_t>(c.json.size(), 40)));
    OVJSONDoc doc;
    EXPECT_TRUE(doc.Parse(OVString(c.json.c_str(), static_cast<int>(c.json.size()))));
    // The root object is read at depth 1 and a nested one only up to depth kMaxDepth. The simple
    // values inside the deepest object form one more level, hence the + 1.
    EXPECT_LE(TreeDepth(doc.GetRoot()), OVJSONDoc::kMaxDepth + 1);
    if (c.tree) {
      EXPECT_EQ(Describe(doc.GetRoot()), c.tree);
    }
  }
  OVJSONDoc doc;
  doc.Parse(OVString(hugeNumber.c_str()));
  // The number is kept as text and not converted, so all 400 nines and the 6 characters of e99999
  // remain.
  EXPECT_EQ(doc.GetRoot()->GetValue(L"n").GetLength(), 400 + 6);
}

TEST(OVJSONDoc, Parse_NestingUpToTheLimitIsRead) {
  std::wstring json;
  // With a limit of 512 this gives 511 wrapping objects, and the one holding leaf is the 512th,
  // the deepest still read. It needs depth + 1 closing braces, and the path has 511 parts a before
  // leaf.
  const int depth = OVJSONDoc::kMaxDepth - 1;
  for (int i = 0; i < depth; ++i) json += L"{\"a\":";
  json += L"{\"leaf\":1" + std::wstring(static_cast<size_t>(depth + 1), L'}');
  OVJSONDoc doc;
  doc.Parse(OVString(json.c_str()));
  std::wstring path;
  for (int i = 0; i < depth; ++i) path += L"a\\";
  path += L"leaf";
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(path.c_str()), L"1");
}

TEST(OVJSONDoc, FindNodeAndPaths_IgnoreCase) {
  OVJSONDoc doc;
  // c and C are both kept as children of b, but lookup ignores case and returns the first match,
  // so either spelling gives 1 and never 2.
  doc.Parse(OVString(L"{\"a\":\"x\",\"b\":{\"c\":1,\"C\":2}}"));
  const OVJSONNode* c = doc.FindNode(L"b\\c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetValue(), L"1");
  EXPECT_EQ(doc.FindNode(L"B\\C"), c);
  EXPECT_EQ(doc.FindNode(L"b\\"), doc.GetRoot()->GetChild(1));
  EXPECT_EQ(doc.FindNode(L""), doc.GetRoot());
  EXPECT_EQ(doc.FindNode(nullptr), doc.GetRoot());
  EXPECT_EQ(doc.FindNode(L"b\\x"), nullptr);
  EXPECT_EQ(doc.FindNode(L"a\\c"), nullptr);  // a has no children
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(L"b\\c"), L"1");
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(L"B\\C"), L"1");
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(L"A"), L"x");
  EXPECT_EQ(doc.GetRoot()->GetValueByPath(L"x\\c"), L"");
  EXPECT_EQ(doc.GetRoot()->GetValue(nullptr), L"");
  EXPECT_EQ(doc.GetRoot()->GetChild(2), nullptr);
  EXPECT_EQ(doc.GetRoot()->GetChild(-1), nullptr);
}

TEST(OVJSONDoc, ParseAndClear_ReplaceTheTree) {
  OVJSONDoc doc;
  doc.Parse(OVString(L"{\"a\":1}"));
  doc.Parse(OVString(L"{\"b\":2}"));
  EXPECT_EQ(Describe(doc.GetRoot()), L"b=2");
  doc.Clear();
  EXPECT_EQ(doc.GetRoot()->GetChildCount(), 0);
  EXPECT_EQ(doc.FindNode(L"b"), nullptr);
}

TEST(OVJSONNode, AddChild_InsertsAtClampedIndex) {
  OVJSONNode node;
  node.AddChild(new OVJSONNode(OVString(L"b"), OVString(L"2")));
  node.AddChild(new OVJSONNode(OVString(L"a"), OVString(L"1")), 0);
  // 99 is clamped to the current count of 2, which places c at the end. The nodes must come from
  // new, because the parent deletes its children.
  node.AddChild(new OVJSONNode(OVString(L"c"), OVString(L"3")), 99);
  node.AddChild(new OVJSONNode(OVString(L"d"), OVString(L"4")), -1);
  EXPECT_EQ(Describe(&node), L"a=1,b=2,c=3,d=4");
  EXPECT_EQ(node.FindChild(L"C")->GetValue(), L"3");
}

// ---- Against Python's json module (testdata/gen_json.py) ----

// A text written as its UTF-16 units, four hexadecimal digits each.
std::wstring FromUnitsHex(const std::wstring& hex) {
  std::wstring text;
  // Takes whole groups of four and leaves out an incomplete last one: 00410009 gives A and a tab.
  // Written this way, tabs and line breaks inside a text can't be mistaken for the fixture's
  // separators.
  for (size_t i = 0; i + 4 <= hex.size(); i += 4) {
    text.push_back(static_cast<wchar_t>(std::stoul(hex.substr(i, 4), nullptr, 16)));
  }
  return text;
}

// One node of a flattened tree. Rows stand in the order parent, then its children, so the depth is
// enough to tell which node a row belongs under.
struct JSONNodeRow {
  int depth;
  std::wstring name;
  std::wstring value;
  bool operator==(const JSONNodeRow& other) const {
    return depth == other.depth && name == other.name && value == other.value;
  }
};

// The test library calls this to print rows when a comparison fails.
void PrintTo(const JSONNodeRow& row, std::ostream* out) {
  *out << row.depth << " " << testing::PrintToString(row.name) << " = " << testing::PrintToString(row.value);
}

struct JSONOracleDocument {
  std::wstring text;
  std::vector<JSONNodeRow> rows;
};

// A D line starts a document and each N line adds a row to the latest one; an N line before the
// first D and lines of another shape are ignored.
std::vector<JSONOracleDocument> ReadJSONOracle() {
  std::vector<JSONOracleDocument> documents;
  const std::wstring file = ovtest::ReadUtf8File(ovtest::FixturePath(L"json_documents.txt"));
  size_t start = 0;
  while (start < file.size()) {
    size_t end = file.find(L'\n', start);
    if (end == std::wstring::npos) end = file.size();
    std::vector<std::wstring> fields;
    size_t from = start;
    for (;;) {
      const size_t tab = file.find(L'\t', from);
      // The search runs over the whole file, so a tab beyond end belongs to a later line and this
      // field is the line's last. Empty fields are kept, which lets a row have an empty name or
      // value and still count four fields.
      if (tab == std::wstring::npos || tab > end) {
        fields.push_back(file.substr(from, end - from));
        break;
      }
      fields.push_back(file.substr(from, tab - from));
      from = tab + 1;
    }
    if (fields.size() == 2 && fields[0] == L"D") {
      documents.push_back({FromUnitsHex(fields[1]), {}});
    } else if (fields.size() == 4 && fields[0] == L"N" && !documents.empty()) {
      documents.back().rows.push_back({std::stoi(fields[1]), FromUnitsHex(fields[2]), FromUnitsHex(fields[3])});
    }
    start = end + 1;
  }
  return documents;
}

void CollectRows(const OVJSONNode* node, int depth, std::vector<JSONNodeRow>& rows) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const OVJSONNode* child = node->GetChild(i);
    // Lengths are passed along so that a name or value with a NUL inside is compared in full. The
    // root gets no row; its children have depth 0.
    rows.push_back({depth, std::wstring(child->GetName().GetText(), static_cast<size_t>(child->GetName().GetLength())),
                    std::wstring(child->GetValue().GetText(), static_cast<size_t>(child->GetValue().GetLength()))});
    CollectRows(child, depth + 1, rows);
  }
}

// Whatever layout and escapes json.dumps chose, the tree holds the keys and decoded
// strings Python's own reader gives, numbers and booleans as written, null as empty.
TEST(OVJSONDoc, Parse_DocumentsWrittenByPythonGiveTheirTrees) {
  const std::vector<JSONOracleDocument> documents = ReadJSONOracle();
  // With an empty list the loop below would check nothing and the test would pass, so a minimum
  // number of documents is required first.
  ASSERT_GT(documents.size(), 300u);
  for (size_t i = 0; i < documents.size(); ++i) {
    const JSONOracleDocument& document = documents[i];
    SCOPED_TRACE(testing::Message() << "document " << i << ": " << testing::PrintToString(document.text));
    OVJSONDoc doc;
    doc.Parse(OVString(document.text.c_str(), static_cast<int>(document.text.size())));
    std::vector<JSONNodeRow> rows;
    CollectRows(doc.GetRoot(), 0, rows);
    EXPECT_EQ(rows, document.rows);
  }
}

}  // namespace

