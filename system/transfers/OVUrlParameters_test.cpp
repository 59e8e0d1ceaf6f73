// URL query parameters: parsing, editing, writing, and the two URL functions.

#include "system/transfers/OVUrlParameters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testing/OVTestStrings.h"

using ovtest::Wide;

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

Pairs PairsOf(const OVUrlParameters& parameters) {
  Pairs pairs;
  OVString value;
  for (int i = 0; i < parameters.GetCount(); ++i) {
    pairs.emplace_back(Wide(parameters.GetNameAt(i)), Wide(parameters.GetValueAt(value, i, L"<none>")));
  }
  return pairs;
}

TEST(OVUrlParameters, ParseTakesTheQueryAfterTheLastQuestionMark) {
  struct Case {
    const wchar_t* text;
    // With isUrl, a text without a question mark has no query, so "a=1&b=2" gives nothing; without
    // it the whole text is taken as the query.
    bool isUrl;
    bool decode;
    // A name without an equals sign gets the value "1", "e=" gets an empty one, and the empty
    // piece in "&&" adds no entry. The text is split before it is decoded, and a piece at its
    // first equals sign: "a+b%26c" stays one value, "a b&c", and "a=b=c" gives "b=c".
    Pairs expected;
  } cases[] = {
      {L"http://h/p?x&y=2", true, true, {{L"x", L"1"}, {L"y", L"2"}}},
      {L"http://h/p", true, true, {}},
      {L"a=1&b=2", false, true, {{L"a", L"1"}, {L"b", L"2"}}},
      {L"a=1&b=2", true, true, {}},
      {L"http://h/?q?a=b=c", true, true, {{L"a", L"b=c"}}},
      {L"?n%20m=a+b%26c&&e=", false, true, {{L"n m", L"a b&c"}, {L"e", L""}}},
      {L"?n%20m=a+b", false, false, {{L"n%20m", L"a+b"}}},
      {L"?x=1&X=2", false, true, {{L"x", L"2"}, {L"X", L"2"}}},  // one value per name, listed twice
      {L"?k=%E2%82%AC", false, true, {{L"k", L"\u20AC"}}},
  };
  for (const Case& c : cases) {
    // The case texts are ASCII, the euro sign being percent-encoded, so narrowing each character
    // loses nothing.
    SCOPED_TRACE(std::string(c.text, c.text + wcslen(c.text)));
    OVUrlParameters parameters(c.text, c.isUrl, c.decode);
    EXPECT_EQ(PairsOf(parameters), c.expected);
  }
}

TEST(OVUrlParameters, SetKeepsThePlaceOfAKnownNameAndRemoveDropsIt) {
  OVUrlParameters parameters(L"a=1&b=2", false, true);
  // Names match without regard to case; the entry keeps its first spelling, "b", and its place.
  parameters.Set(L"B", L"3");
  parameters.SetInt(L"c", -4);
  EXPECT_EQ(PairsOf(parameters), (Pairs{{L"a", L"1"}, {L"b", L"3"}, {L"c", L"-4"}}));
  parameters.Remove(L"A");
  EXPECT_EQ(PairsOf(parameters), (Pairs{{L"b", L"3"}, {L"c", L"-4"}}));
  OVString value;
  EXPECT_EQ(Wide(parameters.GetValue(value, L"a", L"gone")), L"gone");
  OVUrlParameters copy(parameters);
  copy.Set(L"d", L"5");
  EXPECT_EQ(parameters.GetCount(), 2) << "a copy is a value of its own";
  parameters = copy;
  EXPECT_EQ(PairsOf(parameters), PairsOf(copy));
  // A second parse replaces the first.
  parameters.Parse(L"z=9", false, true);
  EXPECT_EQ(PairsOf(parameters), (Pairs{{L"z", L"9"}}));
}

TEST(OVUrlParameters, QueryStringEncodesValuesButNotNames) {
  OVUrlParameters parameters;
  // The ampersand in this name is written as it stands even when values are encoded;
  // SetUrlParameter does encode a new name, as the last test shows.
  parameters.Set(L"a&b", L"x y&z=\u00E9");
  parameters.Set(L"n", L"plain-._~");
  OVString query;
  // A blank becomes %20 and not a plus sign, and U+00E9 goes out as its two UTF-8 bytes.
  EXPECT_EQ(Wide(parameters.ToQueryString(query, true)), L"a&b=x%20y%26z%3D%C3%A9&n=plain-._~");
  EXPECT_EQ(Wide(parameters.ToQueryString(query, false)), L"a&b=x y&z=\u00E9&n=plain-._~");
}

TEST(OVUrlParameters, SemicolonListsSetDecodedValues) {
  OVUrlParameters parameters;
  // A piece without an equals sign is dropped here, unlike in a query, where it gets "1".
  parameters.ParseSemicolonList(L"a=1;noequals;b=x+y%21;c=d=e");
  EXPECT_EQ(PairsOf(parameters), (Pairs{{L"a", L"1"}, {L"b", L"x y!"}, {L"c", L"d=e"}}));
}

TEST(OVUrlParameters, SetUrlParameterAddsReplacesAndAppends) {
  // The calls below edit one url in turn, so each expected text rests on the call before it.
  OVString url(L"http://store.example/api/orders");
  SetUrlParameter(url, L"uid", L"a b");
  EXPECT_EQ(Wide(url), L"http://store.example/api/orders?uid=a%20b");
  SetUrlParameter(url, L"uid", L"c");
  EXPECT_EQ(Wide(url), L"http://store.example/api/orders?uid=c");
  SetUrlParameter(url, L"page", L"2");
  EXPECT_EQ(Wide(url), L"http://store.example/api/orders?uid=c&page=2");
  SetUrlParameter(url, L"uid", L"x&y=z");
  EXPECT_EQ(Wide(url), L"http://store.example/api/orders?uid=x%26y%3Dz&page=2");
  OVString value;
  EXPECT_EQ(Wide(GetUrlParameter(value, url, L"uid", L"none")), L"x&y=z") << "a round trip gives the value back";
  EXPECT_EQ(Wide(GetUrlParameter(value, url, L"missing", L"none")), L"none");
  EXPECT_EQ(Wide(GetUrlParameter(value, L"q=1", L"q", L"none", false)), L"1");
}

TEST(OVUrlParameters, SetUrlParameterWritesNamesAsTheUrlHadThem) {
  struct Case {
    const wchar_t* url;
    const wchar_t* name;
    const wchar_t* value;
    const wchar_t* expected;
  };
  // Names are compared decoded and without case, so "a b" finds "A+b" and "a&b" finds "a%26b", yet
  // the URL keeps its own spelling. A name that is not found is appended in encoded form.
  const Case cases[] = {
      {L"http://s/x?a%26b=1&c%3Dd=2", L"page", L"3", L"http://s/x?a%26b=1&c%3Dd=2&page=3"},
      {L"http://s/x?a%26b=1&c%3Dd=2", L"a&b", L"5", L"http://s/x?a%26b=5&c%3Dd=2"},
      {L"http://s/x?A+b=1", L"a b", L"2", L"http://s/x?A+b=2"},
      {L"http://s/x?q=1", L"x&y=z", L"1", L"http://s/x?q=1&x%26y%3Dz=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.url << " " << c.name);
    OVString url(c.url);
    SetUrlParameter(url, c.name, c.value);
    EXPECT_EQ(Wide(url), c.expected);
    OVString value;
    EXPECT_EQ(Wide(GetUrlParameter(value, url, c.name, L"none")), c.value) << "the name still finds its value";
  }
}

}  // namespace
