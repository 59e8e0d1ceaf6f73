// Reads by path against the rules they are built from: every element search compares
// names by OVXMLDoc::NameMatches, and a text with nothing to decode reads as itself.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVXMLDoc.h"

namespace {

std::wstring Str(const OVString& s) { return std::wstring(s.GetText(), s.GetLength()); }

// Each search (FindElement, FindChild, the backward search, the child predicate) finds
// an element exactly when NameMatches accepts its name: folding through the string
// manager's table up to U+00FF and towlower above, a given name ending at '/', ']', '='
// or a space, and no prefix matches. (An empty name and a '[' are path syntax.)
TEST(OVXMLDocNavigate, SearchesMatchNamesAsNameMatchesDoes) {
  const wchar_t* const names[] = {
      L"item", L"ITEM", L"items", L"It", L"\u00c9t\u00e9", L"\u00e9T\u00c9", L"\u03a3\u03bf\u03c6",
      L"\u03c3\u039f\u03a6", L"a-b.c", L"x_1", L"\u00ff", L"\u0178",
  };
  const wchar_t* const given[] = {
      L"item", L"ITEM x", L"items", L"ite", L"\u00e9t\u00e9", L"\u00c9T\u00c9 ", L"\u03c3\u03bf\u03c6",
      L"A-B.C", L"X_1=", L"\u00ff", L"\u0178", L"it]",
  };
  std::wstring markup = L"<root>";
  for (const wchar_t* name : names) markup += std::wstring(L"<") + name + L"><c/></" + name + L">";
  markup += L"</root>";
  OVXMLDoc doc(markup.c_str());
  ASSERT_TRUE(doc.IsWellFormed()) << Str(doc.GetErrorText());
  for (const wchar_t* g : given) {
    std::vector<std::wstring> expected;
    for (const wchar_t* name : names) {
      if (OVXMLDoc::NameMatches(name, static_cast<int>(std::wstring(name).size()), g, true)) {
        expected.push_back(name);
      }
    }
    SCOPED_TRACE(testing::Message() << "given " << static_cast<int>(std::wstring(g).size()) << " units: "
                                    << (expected.empty() ? L"(none)" : expected.front()));
    // Forward among siblings.
    std::vector<std::wstring> found;
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(L"root"));
    ASSERT_TRUE(doc.EnterElement());
    while (doc.FindElement(g)) found.push_back(Str(doc.GetTagName(doc.GetCurrentElement())));
    EXPECT_EQ(found, expected);
    // As children of root, and backwards.
    found.clear();
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(L"root"));
    while (doc.FindChild(g, false)) found.push_back(Str(doc.GetTagName(doc.GetCurrentChild())));
    EXPECT_EQ(found, expected);
    found.clear();
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(L"root"));
    while (doc.FindPrevChild(g)) found.insert(found.begin(), Str(doc.GetTagName(doc.GetCurrentChild())));
    EXPECT_EQ(found, expected);
  }
  // The child predicate compares the same way.
  doc.ResetPosition();
  EXPECT_TRUE(doc.FindElement(L"/root[X_1]"));
  EXPECT_FALSE(doc.FindElement(L"/root[x_]"));
}

// Content and attribute values without '&', '<' or NUL are copied as they stand; the
// others are decoded; both give what the decoder gives for the raw text.
TEST(OVXMLDocNavigate, PlainAndEscapedTextsReadAsTheDecoderReadsThem) {
  const wchar_t* const values[] = {
      L"", L"a", L"plain text of some length, longer than thirty-two units in all",
      L"Rock &amp; Roll", L"&lt;b&gt;", L"caf\u00e9 \U0001F600", L"a &#65; b", L"&unknown; &",
  };
  for (const wchar_t* value : values) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(std::wstring(value).size()) << " units");
    const std::wstring markup = std::wstring(L"<r v=\"") + value + L"\"><e>" + value + L"</e></r>";
    OVXMLDoc doc(markup.c_str());
    const std::wstring expected = Str(OVXMLDoc::UnescapeText(value, -1));
    EXPECT_EQ(Str(doc.FindChildText(L"e")), expected);
    EXPECT_EQ(Str(doc.GetCurrentAttribute(L"v")), expected);
  }
}

}  // namespace
