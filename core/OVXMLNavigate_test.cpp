// Reads by path against the rules they are built from: every element search compares
// names by OVXMLDoc::NameMatches, and a text with nothing to decode reads as itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVXMLDoc.h"

namespace {

std::wstring Str(const OVString& s) { return std::wstring(s.GetText(), s.GetLength()); }

// The entity rules spelled out one unit at a time, as the decoder's independent
// reference: numeric references (decimal, or hexadecimal after a lower-case x) of 1 to
// U+10FFFF ending in ';', the five named ones, any other '&' as itself.
std::wstring ReferenceUnescape(const std::wstring& raw) {
  auto digit = [](wchar_t c, bool hex) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (hex && c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (hex && c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  };
  const wchar_t* const names[] = {L"lt;", L"amp;", L"gt;", L"apos;", L"quot;"};
  const wchar_t values[] = {L'<', L'&', L'>', L'\'', L'"'};
  std::wstring out;
  size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != L'&') {
      out += raw[i++];
      continue;
    }
    if (i + 1 < raw.size() && raw[i + 1] == L'#') {
      size_t j = i + 2;
      const bool hex = j < raw.size() && raw[j] == L'x';
      if (hex) ++j;
      const size_t first = j;
      uint64_t value = 0;
      for (; j < raw.size() && digit(raw[j], hex) >= 0; ++j) {
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + static_cast<uint64_t>(digit(raw[j], hex));
      }
      if (j > first && j < raw.size() && raw[j] == L';' && value != 0 && value <= 0x10FFFF) {
        if (value > 0xFFFF) {
          out += static_cast<wchar_t>(0xD800 + ((value - 0x10000) >> 10));
          out += static_cast<wchar_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
          out += static_cast<wchar_t>(value);
        }
        i = j + 1;
        continue;
      }
      out += L'&';
      ++i;
      continue;
    }
    bool named = false;
    for (size_t k = 0; k < 5 && !named; ++k) {
      const std::wstring name = names[k];
      if (raw.compare(i + 1, name.size(), name) == 0) {
        out += values[k];
        i += 1 + name.size();
        named = true;
      }
    }
    if (!named) out += raw[i++];
  }
  return out;
}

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

// Texts are scanned and copied several units at a time: every length around those
// steps, with a reference (or a broken one) at every place, cut at every length and at
// a NUL, reads as the rules say.
TEST(OVXMLDocNavigate, TextsOfEveryLengthAndReferencePlaceDecodeAsTheRulesSay) {
  const wchar_t* const pieces[] = {
      L"", L"&amp;", L"&lt;", L"&gt;", L"&apos;", L"&quot;", L"&#65;", L"&#x1F600;", L"&#X41;",
      L"&", L"&am", L"&#;", L"&#1114112;", L"&AMP;", L"\u00e9", L"\U0001F600",
  };
  for (const wchar_t* piece : pieces) {
    for (int length = 0; length <= 13; ++length) {
      for (int at = 0; at <= length; ++at) {
        std::wstring raw(static_cast<size_t>(at), L'x');
        raw += piece;
        for (int k = at; k < length; ++k) raw += static_cast<wchar_t>(L'a' + k);
        SCOPED_TRACE(testing::Message() << "piece " << piece << " after " << at << " of " << length);
        const std::wstring expected = ReferenceUnescape(raw);
        OVXMLDoc doc((L"<r v=\"" + raw + L"\"><e>" + raw + L"</e></r>").c_str());
        ASSERT_TRUE(doc.IsWellFormed());
        EXPECT_EQ(Str(doc.FindChildText(L"e")), expected);
        EXPECT_EQ(Str(doc.GetCurrentAttribute(L"v")), expected);
        EXPECT_EQ(Str(OVXMLDoc::UnescapeText(raw.c_str(), -1)), expected);
        // Cut by the length given, and by a NUL before it.
        for (size_t cut = 0; cut <= raw.size(); ++cut) {
          EXPECT_EQ(Str(OVXMLDoc::UnescapeText(raw.c_str(), static_cast<int>(cut))),
                    ReferenceUnescape(raw.substr(0, cut)));
          std::wstring withNul = raw;
          withNul.insert(cut, 1, L'\0');
          EXPECT_EQ(Str(OVXMLDoc::UnescapeText(withNul.c_str(), static_cast<int>(withNul.size()))),
                    ReferenceUnescape(raw.substr(0, cut)));
        }
      }
    }
  }
}

}  // namespace
