// Reads by path against the rules they are built from: every element search compares
// names by OVXMLDoc::NameMatches, and a text with nothing to decode reads as itself.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/OVXMLDoc.h"
#include "core/OVXMLScan.h"
#include "testing/OVUnreadablePage.h"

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
      L"&", L"&am", L"&amp", L"&lt", L"&gtx;", L"&#;", L"&#1114112;", L"&AMP;", L"\u00e9", L"\U0001F600",
  };
  for (const wchar_t* piece : pieces) {
    // Up to 36 units the reads copy texts in overlapping steps; the decoder's cuts are
    // taken up to 20.
    for (int length = 0; length <= 36; ++length) {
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
        for (size_t cut = 0; length <= 20 && cut <= raw.size(); ++cut) {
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

// Field texts are read in one pass that copies runs, decodes references and hands a
// content with markup to the node scan. Random contents of text runs (plain, with
// references, broken references), comments, processing instructions and CDATA sections
// read as their text runs decoded one by one plus the sections' insides; random attribute
// values, '<' and '>' among them, read as the decoder reads them.
TEST(OVXMLDocNavigate, RandomFieldTexts_ReadAsTheirRunsDecode) {
  const wchar_t* const runPieces[] = {
      L"a", L"Rock", L" ", L"12.5", L"\u00e9", L"\U0001F600", L"&amp;", L"&lt;", L"&gt;", L"&quot;",
      L"&apos;", L"&#65;", L"&#x1F600;", L"&", L"&am", L"&#;", L"&#1114112;", L">", L"'", L"x;",
  };
  struct Node {
    const wchar_t* markup;
    const wchar_t* text;  // what it adds to the element's text
  };
  const Node nodes[] = {
      {L"<!--c&amp;-->", L""}, {L"<?pi a?>", L""}, {L"<![CDATA[x&amp;<y>]]>", L"x&amp;<y>"}, {L"<![CDATA[]]>", L""},
  };
  std::mt19937 random(7);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  int mixed = 0;
  for (int round = 0; round < 3000; ++round) {
    // The text runs and the nodes between them, in order.
    std::vector<std::wstring> runs(1);
    std::vector<const Node*> between;
    std::wstring content;
    const size_t parts = pick(12);
    for (size_t k = 0; k < parts; ++k) {
      if (pick(6) == 0) {
        between.push_back(&nodes[pick(std::size(nodes))]);
        runs.emplace_back();
        content += between.back()->markup;
      } else {
        const wchar_t* piece = runPieces[pick(std::size(runPieces))];
        runs.back() += piece;
        content += piece;
      }
    }
    // Among markup, a run of white space alone is no text.
    std::wstring expected;
    for (size_t k = 0; k < runs.size(); ++k) {
      if (between.empty() || runs[k].find_first_not_of(L' ') != std::wstring::npos) {
        expected += ReferenceUnescape(runs[k]);
      }
      if (k < between.size()) expected += between[k]->text;
    }
    if (!between.empty()) ++mixed;
    std::wstring value;
    for (size_t k = pick(10); k > 0; --k) value += pick(8) == 0 ? L"<" : runPieces[pick(std::size(runPieces))];
    SCOPED_TRACE(testing::Message() << "round " << round);
    OVXMLDoc doc((L"<r v=\"" + value + L"\"><e>" + content + L"</e><f/></r>").c_str());
    ASSERT_TRUE(doc.FindElement(L"/r"));
    EXPECT_EQ(Str(doc.GetCurrentAttribute(L"v")), ReferenceUnescape(value));
    EXPECT_EQ(Str(doc.FindChildText(L"e")), expected);
    EXPECT_EQ(Str(doc.FindChildText(L"e")), expected);  // from the child memo
  }
  EXPECT_GT(mixed, 1000);  // most contents hold markup
}

// ---- Searches against the plain scan ----

// The path search spelled out over the public records, comparing every candidate's
// name (as GetTagName reads it) by NameMatches: what FindElement finds without any
// shortcut. Paths as the generator below writes them: an optional "/" or "//", then
// segments joined by '/', each a name (empty or "*" for any) with an optional "[n]" or
// "[child]".
class PlainScan {
 public:
  explicit PlainScan(const OVXMLDoc& doc) : doc_(doc), names_(static_cast<size_t>(doc.GetElementCount())) {
    for (int e = 1; e < doc.GetElementCount(); ++e) names_[static_cast<size_t>(e)] = Str(doc.GetTagName(e));
  }

  // The element FindElement(path) finds from this parent and element; 0 for none.
  int Find(int parent, int position, const wchar_t* path) const {
    bool descendants = false;
    int candidate;
    if (path[0] == L'/' && path[1] == L'/') {
      descendants = true;
      path += 2;
      candidate = InDocumentOrderAfter(position != 0 ? position : parent);
    } else if (path[0] == L'/') {
      path += 1;
      candidate = Record(0).firstChild;
    } else {
      candidate = position != 0 ? Record(position).nextSibling : Record(parent).firstChild;
    }
    for (;;) {
      const wchar_t* end = path;
      while (*end != 0 && *end != L'/' && *end != L'[') ++end;
      const bool anyName = end == path || (end - path == 1 && *path == L'*');
      int number = 0;
      const wchar_t* childName = nullptr;
      const wchar_t* rest = end;
      if (*rest == L'[') {
        ++rest;
        if (*rest >= L'0' && *rest <= L'9') {
          for (; *rest >= L'0' && *rest <= L'9'; ++rest) number = number * 10 + (*rest - L'0');
        } else {
          childName = rest;
          while (*rest != L']') ++rest;
        }
        ++rest;  // the ']'
      }
      auto matches = [&](int e) { return anyName || NameIs(e, path); };
      int match = 0;
      for (int c = candidate; c != 0 && match == 0;
           c = descendants ? InDocumentOrderAfter(c) : Record(c).nextSibling) {
        if (!matches(c)) continue;
        if (number > 0) {
          int nth = c;
          for (int counted = 1; counted < number && nth != 0; ++counted) {
            do {
              nth = Record(nth).nextSibling;
            } while (nth != 0 && !matches(nth));
          }
          if (nth == 0) return 0;
          match = nth;
        } else if (childName != nullptr) {
          for (int d = Record(c).firstChild; d != 0 && match == 0; d = Record(d).nextSibling) {
            if (NameIs(d, childName)) match = c;
          }
        } else {
          match = c;
        }
      }
      if (match == 0) return 0;
      if (*rest != L'/') return match;
      if (descendants) return 0;
      path = rest + 1;
      candidate = Record(match).firstChild;
    }
  }

 private:
  const OVXMLElement& Record(int e) const { return doc_.GetElementRecord(e); }
  bool NameIs(int e, const wchar_t* given) const {
    const std::wstring& name = names_[static_cast<size_t>(e)];
    return OVXMLDoc::NameMatches(name.c_str(), static_cast<int>(name.size()), given, true);
  }
  int InDocumentOrderAfter(int e) const {
    if (Record(e).firstChild != 0) return Record(e).firstChild;
    for (; e != 0; e = Record(e).parent) {
      if (Record(e).nextSibling != 0) return Record(e).nextSibling;
    }
    return 0;
  }

  const OVXMLDoc& doc_;
  std::vector<std::wstring> names_;
};

// Name pieces that cross every rule a name search has: case pairs folded by the table
// and above U+00FF by the run time, characters a given name ends at ('[', ']', '=' and
// space, which an element's name may hold or be cut at), and name stops.
const wchar_t* const kNameStarts[] = {
    L"a", L"A", L"b", L"B", L"_", L":", L"i", L"I", L"\u00e9", L"\u00c9", L"\u00ff", L"\u0178",
    L"\u0130", L"\u0131", L"\u03a3", L"\u03c3", L"\u03c2", L"\u00df", L"\u212a", L"k", L"K",
};
const wchar_t* const kNameParts[] = {
    L"a", L"A", L"b", L"i", L"I", L"\u00e9", L"\u00c9", L"\u03a3", L"\u03c3", L"[", L"]", L"=", L"!",
    L"?", L"\\", L"-", L".", L"1", L"\u212a", L"k", L"Track", L"TRACK", L"title",
};

template <size_t N>
const wchar_t* Pick(std::mt19937& random, const wchar_t* const (&pieces)[N]) {
  return pieces[random() % N];
}

// An element name as a start tag holds it (the node scanner reads it up to white
// space, '/' or '>').
std::wstring RandomElementName(std::mt19937& random) {
  std::wstring name = Pick(random, kNameStarts);
  for (int parts = static_cast<int>(random() % 4); parts > 0; --parts) name += Pick(random, kNameParts);
  return name;
}

void AppendRandomElements(std::mt19937& random, int depth, std::vector<std::wstring>& used, std::wstring& markup) {
  for (int count = static_cast<int>(random() % 7); count > 0; --count) {
    const std::wstring name = random() % 3 == 0 && !used.empty() ? used[random() % used.size()]
                                                                  : RandomElementName(random);
    used.push_back(name);
    markup += L"<" + name;
    if (random() % 4 == 0) markup += L" x=\"1\"";
    if (depth >= 3 || random() % 3 == 0) {
      markup += L"/>";
      continue;
    }
    markup += L">";
    AppendRandomElements(random, depth + 1, used, markup);
    markup += L"</" + name + L">";
  }
}

// A name to search for: one of the document's (as written, cased otherwise, cut or
// grown), or a new one, ending as given names may end.
std::wstring RandomGivenName(std::mt19937& random, const std::vector<std::wstring>& used) {
  std::wstring name = used.empty() || random() % 4 == 0 ? RandomElementName(random) : used[random() % used.size()];
  switch (random() % 6) {
    case 0:
      for (wchar_t& c : name) c = static_cast<wchar_t>(random() % 2 ? std::towupper(c) : std::towlower(c));
      break;
    case 1:
      if (name.size() > 1) name.resize(1 + random() % (name.size() - 1));
      break;
    case 2:
      name += Pick(random, kNameParts);
      break;
    default:
      break;
  }
  // '/' and '[' are path syntax here.
  std::wstring given;
  for (wchar_t c : name) {
    if (c != L'/' && c != L'[') given += c;
  }
  const wchar_t* const endings[] = {L"", L"", L"", L" x", L"=v", L"]", L"]b"};
  return given + Pick(random, endings);
}

std::wstring RandomPath(std::mt19937& random, const std::vector<std::wstring>& used) {
  std::wstring path;
  const unsigned form = random() % 8;
  if (form == 0) path = L"/";
  if (form == 1) path = L"//";
  const int segments = form == 1 ? 1 : 1 + static_cast<int>(random() % 3);
  for (int s = 0; s < segments; ++s) {
    if (s > 0) path += L'/';
    if (random() % 12 == 0) {
      path += random() % 2 ? L"*" : L"";
    } else {
      path += RandomGivenName(random, used);
    }
    const unsigned predicate = random() % 8;
    if (predicate == 0) path += L"[" + std::to_wstring(1 + random() % 3) + L"]";
    if (predicate == 1) {
      std::wstring child;
      for (wchar_t c : RandomGivenName(random, used)) {
        if (c != L']' && c != L'/' && c != L'[' && c != L'=' && c != L' ') child += c;
      }
      path += L"[" + child + L"]";
    }
  }
  return path;
}

// Searches compared, and how many of them found an element.
struct SearchTally {
  int compared = 0;
  int found = 0;
};

// Runs searches from random places and compares each with the plain scan, also as a
// run of FindElement calls walking every match in turn.
void CompareSearches(std::mt19937& random, OVXMLDoc& doc, const std::vector<std::wstring>& used, int paths,
                     SearchTally& tally) {
  const PlainScan plain(doc);
  std::vector<int> live;
  for (int e = 1; e < doc.GetElementCount(); ++e) {
    if (!doc.GetElementRecord(e).HasFlag(OVXMLElement::kReleased)) live.push_back(e);
  }
  for (int i = 0; i < paths; ++i) {
    const std::wstring path = RandomPath(random, used);
    SCOPED_TRACE(testing::Message() << "path " << path);
    // From the document level, inside a random element, or after one.
    int parent = 0;
    int element = 0;
    if (!live.empty() && random() % 3 != 0) {
      const int chosen = live[random() % live.size()];
      if (random() % 2) {
        parent = chosen;
      } else {
        element = chosen;
        parent = doc.GetElementRecord(chosen).parent;
      }
    }
    EXPECT_TRUE(doc.SetPositions(parent, element, 0));
    for (int step = 0; step < 50; ++step) {
      const int expected = plain.Find(doc.GetCurrentParent(), doc.GetCurrentElement(), path.c_str());
      const bool found = doc.FindElement(path.c_str());
      ++tally.compared;
      EXPECT_EQ(found, expected != 0) << "step " << step;
      if (!found || expected == 0) break;
      ++tally.found;
      EXPECT_EQ(doc.GetCurrentElement(), expected) << "step " << step;
      if (doc.GetCurrentElement() != expected) break;
    }
    // The child search is the same search one level down, also when one element's
    // children are searched again and again (from the first or from the current child),
    // as callers read an element's fields one after another.
    if (parent != 0 && element == 0) {
      EXPECT_TRUE(doc.SetPositions(doc.GetElementRecord(parent).parent, parent, 0));
      const int expected = plain.Find(parent, 0, path.c_str());
      EXPECT_EQ(doc.FindChild(path.c_str(), true), expected != 0);
      if (expected != 0) {
        EXPECT_EQ(doc.GetCurrentChild(), expected);
      }
      for (int again = 0; again < 4; ++again) {
        const std::wstring next = again % 2 == 0 ? RandomGivenName(random, used) : RandomPath(random, used);
        const bool fromFirst = random() % 2 == 0;
        SCOPED_TRACE(testing::Message() << "child search " << next << (fromFirst ? " from the first" : ""));
        // A path of several steps moves the cursor down: the next search runs there.
        const int searched = doc.GetCurrentElement();
        if (searched == 0) break;
        const int from = fromFirst ? 0 : doc.GetCurrentChild();
        const int expectedChild = plain.Find(searched, from, next.c_str());
        EXPECT_EQ(doc.FindChild(next.c_str(), fromFirst), expectedChild != 0);
        if (expectedChild != 0) {
          EXPECT_EQ(doc.GetCurrentChild(), expectedChild);
        }
      }
    }
  }
}

// Many generated documents, searched from random places along random paths, then
// edited (new records take released or fresh indexes, so siblings no longer follow
// one another in the table) and searched again: every search finds exactly what the
// plain scan finds.
TEST(OVXMLDocSearch, RandomDocumentsAndPaths_FindWhatThePlainScanFinds) {
  std::mt19937 random(24);
  SearchTally tally;
  for (int round = 0; round < 1000; ++round) {
    SCOPED_TRACE(testing::Message() << "document " << round);
    std::vector<std::wstring> used;
    std::wstring markup = L"<r>";
    AppendRandomElements(random, 0, used, markup);
    markup += L"</r>";
    OVXMLDoc doc(markup.c_str());
    CompareSearches(random, doc, used, 20, tally);
    if (round % 4 != 0) continue;
    // Edits: new elements of random names, attributes, removals.
    for (int edit = 0; edit < 6; ++edit) {
      doc.ResetPosition();
      if (!doc.FindElement(L"/r")) break;
      const std::wstring name = RandomElementName(random);
      switch (random() % 3) {
        case 0:
          if (doc.AddElement(name.c_str(), L"t", OVXMLDoc::kNodeAsChild)) used.push_back(name);
          break;
        case 1:
          doc.SetCurrentAttribute(L"y", name.c_str());
          break;
        default:
          if (doc.EnterElement() && doc.FindElement(L"*")) doc.RemoveCurrentElement();
          break;
      }
      CompareSearches(random, doc, used, 10, tally);
    }
  }
  // Enough of them, and enough finding something, to have walked every kind of match.
  EXPECT_GT(tally.compared, 40000);
  EXPECT_GT(tally.found, 10000);
}

// What the general search reads for FindChildText(name) on /r/t (the child memo answers
// no absolute path): the text of the first child of t the name finds.
std::wstring GeneralChildRead(const OVString& text, const wchar_t* name) {
  OVXMLDoc fresh(text.GetText());
  if (!fresh.FindElement(L"/r/t")) return L"(no t)";
  fresh.ResetPosition();
  return Str(fresh.FindElementText((L"/r/t/" + std::wstring(name)).c_str()));
}

// A run of field reads among one element's children, an edit, and the same reads again:
// every read after the edit reads the edited document, whatever the reads before it saw
// (the edits keep or reuse the element's record index, so nothing but the change
// itself tells the reads apart).
TEST(OVXMLDocSearch, FieldReadsAfterAnEdit_ReadTheEditedChildren) {
  const wchar_t* const kMarkup =
      L"<r><t id=\"1\"><A>a</A><B>b</B><C>c &amp; d</C><D/></t><u><B>x</B></u></r>";
  const wchar_t* const kNames[] = {L"A", L"B", L"C", L"D", L"E", L"b"};
  struct Case {
    const char* what;
    bool (*edit)(OVXMLDoc& doc);
  };
  const Case cases[] = {
      {"a new first child of another name",
       [](OVXMLDoc& doc) { return doc.AddElement(L"E", L"e", OVXMLDoc::kNodeAsChild); }},
      {"a new child of a name already there, after the first of them",
       [](OVXMLDoc& doc) { return doc.FindChild(L"A", true) && doc.AddElement(L"B", L"b2", OVXMLDoc::kNodeAsChild); }},
      {"a new child before the first of its name",
       [](OVXMLDoc& doc) {
         return doc.FindChild(L"B", true) &&
                doc.AddElement(L"C", L"c0", OVXMLDoc::kNodeAsChild | OVXMLDoc::kNodeBefore);
       }},
      {"the first child removed",
       [](OVXMLDoc& doc) { return doc.FindChild(L"A", true) && doc.RemoveCurrentChild(); }},
      {"a child removed and another added in its record",
       [](OVXMLDoc& doc) {
         return doc.FindChild(L"B", true) && doc.RemoveCurrentChild() && doc.FindChild(L"A", true) &&
                doc.AddElement(L"E", L"e", OVXMLDoc::kNodeAsChild);
       }},
      {"a child's text set",
       [](OVXMLDoc& doc) { return doc.SetElementText(doc.FindChild(L"C", true) ? doc.GetCurrentChild() : 0, L"z"); }},
      {"an attribute set before the children",
       [](OVXMLDoc& doc) { return doc.SetCurrentAttribute(L"long", L"0123456789"); }},
      {"the content replaced by children of other names",
       [](OVXMLDoc& doc) { return doc.SetElementContent(L"<E>1</E><A>2</A><b>3</b>"); }},
      {"markup added among the children",
       [](OVXMLDoc& doc) { return doc.FindChild(L"A", true) && doc.AddSubDocument(L"<D>d</D><B>b0</B>", OVXMLDoc::kNodeAsChild); }},
      {"a new text of the same shape parsed",
       [](OVXMLDoc& doc) {
         return doc.ParseText(L"<r><t id=\"1\"><B>1</B><A>2</A><D>3 &lt;</D><C/></t><u><B>x</B></u></r>");
       }},
      {"another document assigned",
       [](OVXMLDoc& doc) {
         const OVXMLDoc other(L"<r><t><C>1</C><E>2</E><A>3</A><B>4</B></t></r>");
         doc = other;
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVXMLDoc doc(kMarkup);
    ASSERT_TRUE(doc.FindElement(L"/r/t"));
    // Every field read, then again, so that the reads of one element repeat.
    for (int pass = 0; pass < 2; ++pass) {
      for (const wchar_t* name : kNames) {
        EXPECT_EQ(Str(doc.FindChildText(name)), GeneralChildRead(doc.GetText(), name));
      }
    }
    EXPECT_TRUE(c.edit(doc));
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(L"/r/t"));
    for (int pass = 0; pass < 2; ++pass) {
      for (const wchar_t* name : kNames) {
        SCOPED_TRACE(testing::Message() << "pass " << pass);
        EXPECT_EQ(Str(doc.FindChildText(name)), GeneralChildRead(doc.GetText(), name))
            << "after the edit: " << Str(doc.GetText());
      }
    }
  }
}

// Names that the child memo tells apart by length and by its one step over eight units
// where it can, and hands to the whole rule where it cannot: names sharing their first
// units, shorter than a step, differing in case only (in their first, a middle or their
// last unit, or there in another letter too), with units above U+00FF (the run time folds
// them), holding ']' or '[', holding a name stop (the name read ends there, the given
// name goes on), and given names ending at a space, '=' or ']' or going on with a path
// step or predicate.
const wchar_t* const kMemoChildNames[] = {
    L"Title", L"TrackNumber", L"Trackname", L"TrackNumbers", L"TRACKNUMBER2", L"Tr", L"T", L"Url", L"U", L"Ur",
    L"Ti", L"\u00c9t\u00e9", L"\u212a", L"k", L"\u0130d", L"id", L"a[b", L"a]b", L"a]", L"Abcdefg", L"abcdefgh",
    L"ABCDEFGH", L"ExactlyFifteen1", L"SixteenUnitsLong", L"Nine[unit", L"q!r", L"w?xyzabcdef",
};
const wchar_t* const kMemoGivenNames[] = {
    L"Title", L"title", L"TITLE", L"Titl", L"TrackNumber", L"tracknumber", L"Trackname", L"TrackNumbers",
    L"TrackNumber2", L"Tr", L"tr", L"T", L"t", L"Url", L"URL", L"U", L"Ur", L"Ti", L"\u00e9T\u00c9",
    L"\u00c9t\u00e9 x", L"k", L"K", L"\u212a", L"\u0130D", L"ID", L"id", L"a[b", L"a]b", L"a]", L"a", L"a=", L"a b",
    L"Url x", L"Url=", L"Url]", L"Url/x", L"Url[1]", L"Ti/x", L"Title/", L"abcdefgh", L"ABCDEFG", L"Abcdefg ",
    L"abcdefghi", L"exactlyfifteen1", L"ExactlyFifteen", L"ExactlyFifteen12", L"SixteenUnitsLong",
    L"sixteenunitslong", L"SixteenUnitsLon", L"Nine[unit", L"Nine[unit]", L"zz", L"TitlE", L"Titlf", L"tITLF",
    L"TiTle", L"TiXle", L"Abcdefh", L"ABCDEFGh", L"abcdefgH", L"q!r", L"Q", L"q!", L"w?xyzabcdef", L"w",
    L"W?xyzabcdef",
};

std::wstring MemoChildMarkup() {
  std::wstring markup = L"<r><t>";
  int index = 0;
  for (const wchar_t* name : kMemoChildNames) {
    markup += std::wstring(L"<") + name + L">" + std::to_wstring(index++) + L"</" + name + L">";
  }
  return markup + L"</t></r>";
}

// The texts of the children whose names NameMatches accepts for a given name, in order.
std::vector<std::wstring> MatchingChildTexts(const wchar_t* given) {
  std::vector<std::wstring> texts;
  int index = 0;
  for (const wchar_t* name : kMemoChildNames) {
    // The name as the name reader takes it: up to its first name stop.
    const size_t length = std::wstring(name).find_first_of(L" \t\r\n<>=\\/?!");
    const int read = static_cast<int>(length == std::wstring::npos ? std::wstring(name).size() : length);
    if (OVXMLDoc::NameMatches(name, read, given, true)) {
      texts.push_back(std::to_wstring(index));
    }
    ++index;
  }
  return texts;
}

// A document positioned on t whose child memo holds t's children.
void ReadThroughTheMemo(OVXMLDoc& doc) {
  ASSERT_TRUE(doc.FindElement(L"/r/t"));
  EXPECT_EQ(Str(doc.FindChildText(L"zz")), L"");  // the first search fills the memo
}

TEST(OVXMLDocSearch, FieldReadsByTheChildMemo_FindWhatTheGeneralSearchFinds) {
  const std::wstring markup = MemoChildMarkup();
  OVXMLDoc doc(markup.c_str());
  ASSERT_TRUE(doc.IsWellFormed()) << Str(doc.GetErrorText());
  ReadThroughTheMemo(doc);
  for (const wchar_t* given : kMemoGivenNames) {
    SCOPED_TRACE(testing::Message() << "given name of " << std::wstring(given).size() << " units: "
                                    << static_cast<int>(given[0]) << " ...");
    // The general search: the same path from the document's root.
    const std::wstring first = GeneralChildRead(doc.GetText(), given);
    EXPECT_EQ(Str(doc.FindChildText(given)), first);
    // Again, with the given name's outcome kept by the first read.
    EXPECT_EQ(Str(doc.FindChildText(given)), first);
    const std::wstring plain(given);
    if (plain.find_first_of(L"/[") != std::wstring::npos) continue;
    // A plain name: every match in turn, by NameMatches.
    const std::vector<std::wstring> expected = MatchingChildTexts(given);
    EXPECT_EQ(first, expected.empty() ? L"" : expected.front());
    std::vector<std::wstring> found;
    while (doc.FindChild(given, false)) found.push_back(Str(doc.GetElementText(doc.GetCurrentChild())));
    EXPECT_EQ(found, expected);
    doc.ResetChildPosition();
  }
}

// Reads and finds that take a given name's kept outcome find the first child whose name
// matches ignoring case, where a later child's matches in case too.
TEST(OVXMLDocSearch, FieldReadsByTheChildMemo_KeptGivenNameFindsTheFirstChildOfAnyCase) {
  OVXMLDoc doc(L"<r><t><Ab>0</Ab><ab>1</ab><AB>2</AB></t></r>");
  ASSERT_TRUE(doc.FindElement(L"/r/t"));
  for (const wchar_t* given : {L"ab", L"AB", L"aB"}) {
    SCOPED_TRACE(Str(given));
    EXPECT_EQ(Str(doc.FindChildText(given)), L"0");
    EXPECT_EQ(Str(doc.FindChildText(given)), L"0");
    ASSERT_TRUE(doc.FindChild(given, true));
    EXPECT_EQ(Str(doc.GetElementText(doc.GetCurrentChild())), L"0");
    doc.ResetChildPosition();
  }
}

// A field read leaves the cursor without a current child however it is answered: by the
// memo's search, by the memo's quick path (the given name's outcome kept), or by the
// general search (more children than the memo holds). So after FindChild(a), a read of b
// and FindChild(x, false) find the first x, which stands before a.
TEST(OVXMLDocSearch, FieldReadAfterFindChild_NextSearchStartsFromTheFirstChild) {
  struct Case {
    const char* what;
    int fillers;          // children after the named ones
    bool nameReadBefore;  // b read once before FindChild(a)
  };
  const Case cases[] = {
      {"the memo's search", 0, false},
      {"the memo's quick path", 0, true},
      {"the general search", 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::wstring markup = L"<r><t><x>1</x><a>2</a><b>3</b><x>4</x>";
    for (int i = 0; i < c.fillers; ++i) markup += L"<f>" + std::to_wstring(i) + L"</f>";
    markup += L"</t></r>";
    OVXMLDoc doc(markup.c_str());
    ASSERT_TRUE(doc.FindElement(L"/r/t"));
    if (c.nameReadBefore) {
      EXPECT_EQ(Str(doc.FindChildText(L"b")), L"3");
    }
    ASSERT_TRUE(doc.FindChild(L"a", true));
    EXPECT_EQ(Str(doc.FindChildText(L"b")), L"3");
    EXPECT_EQ(doc.GetCurrentChild(), 0);
    ASSERT_TRUE(doc.FindChild(L"x", false));
    EXPECT_EQ(Str(doc.GetElementText(doc.GetCurrentChild())), L"1");
  }
}

// The memo reads a given name eight units at a time where that stays inside the name's
// page of memory: names whose NUL is the last unit before an unreadable page, or a few
// units earlier, read as anywhere else.
TEST(OVXMLDocSearch, FieldReadsByTheChildMemo_GivenNamesEndingBeforeAnUnreadablePage) {
  ovtest::PageBeforeUnreadable memory;
  ASSERT_TRUE(memory.Usable());
  const std::wstring markup = MemoChildMarkup();
  OVXMLDoc doc(markup.c_str());
  ReadThroughTheMemo(doc);
  for (const wchar_t* given : kMemoGivenNames) {
    const std::wstring name(given);
    const std::vector<std::wstring> expected = MatchingChildTexts(given);
    for (size_t shift = 0; shift < 18; ++shift) {
      SCOPED_TRACE(testing::Message() << "given name of " << name.size() << " units, shift " << shift);
      const std::wstring read = Str(doc.FindChildText(memory.Place(name, shift)));
      if (name.find_first_of(L"/[") == std::wstring::npos) {
        EXPECT_EQ(read, expected.empty() ? L"" : expected.front());
      }
    }
  }
}

// ---- Attribute reads ----

// An attribute value as the general scan of the whole list reads it (no quick pass, no
// memo): the list's bounds taken from the element's record.
std::wstring PlainAttributeRead(const OVXMLDoc& doc, int element, const wchar_t* name) {
  const OVXMLElement& record = doc.GetElementRecord(element);
  const wchar_t* text = doc.GetText().GetText();
  int end = record.start + record.StartTagLength() - 1;
  if (end - 1 > record.start && text[end - 1] == L'/') --end;
  const ovcore::xml::AttributeListScan scan =
      ovcore::xml::ScanAttributeList(text, record.start + 1, end, name, 0, true, false);
  if (!scan.found) return L"";
  int valueStart = scan.nameStart;
  int valueEnd = scan.nameEnd;
  if (scan.hasValue) ovcore::xml::ValueSpan(text, scan, &valueStart, &valueEnd);
  return Str(OVXMLDoc::UnescapeText(text + valueStart, valueEnd - valueStart));
}

// Start tags of the common shape and of every other one the scanner takes (spaces around
// '=', unquoted and missing values, quotes in names, stray values, more attributes than
// the memo holds, "/>"), read in random orders over several elements, as callers read a
// track's attributes one after another: every read is what the general scan reads.
TEST(OVXMLDocAttributes, RandomTagsAndReadOrders_ReadWhatTheGeneralScanReads) {
  // Names of one to nine units, sharing their first units, differing in case only, with
  // units above U+00FF (the run time folds them) and holding ']'.
  const wchar_t* const names[] = {L"a",        L"A",        L"ab",       L"b",      L"id",       L"Id",
                                  L"\u00e9t\u00e9", L"x",        L"y",        L"z",      L"duration", L"Duration",
                                  L"duratio",  L"durationX", L"\u212a",   L"k",      L"a]b"};
  const wchar_t* const asked[] = {L"a",         L"ab",        L"b",        L"ID",      L"\u00c9T\u00c9", L"x",
                                  L"y",         L"z",         L"q",        L"a=",      L"a b",      L"ab]",
                                  L"i",         L"duration",  L"DURATION", L"duratio", L"durationX", L"duration ",
                                  L"duration=", L"durationXY", L"K",       L"\u212a", L"a]b",      L"a]"};
  constexpr int kNames = static_cast<int>(std::size(names));
  constexpr int kAsked = static_cast<int>(std::size(asked));
  std::mt19937 random(2024);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto space = [&]() -> std::wstring {
    const wchar_t* const spaces[] = {L" ", L"  ", L"\t", L"\r\n "};
    return spaces[pick(4)];
  };
  int compared = 0;
  int found = 0;
  for (int round = 0; round < 400; ++round) {
    std::wstring markup = L"<r>";
    for (int element = 0; element < 4; ++element) {
      markup += L"<e";
      const int count = pick(12);
      for (int k = 0; k < count; ++k) {
        const std::wstring name = names[pick(kNames)];
        const std::wstring value = pick(4) == 0 ? L"v &amp; " + std::to_wstring(k) : std::to_wstring(k * 7);
        markup += space();
        switch (pick(10) == 0 ? pick(6) : 0) {
          case 0: markup += name + (pick(2) ? L"=\"" + value + L"\"" : L"='" + value + L"'"); break;
          case 1: markup += name + L" = \"" + value + L"\""; break;
          case 2: markup += name + L"=" + std::to_wstring(k); break;
          case 3: markup += name; break;
          case 4: markup += L"\"stray\""; break;
          default: markup += name + L"\"q\"=\"" + value + L"\""; break;
        }
      }
      markup += pick(3) == 0 ? L"/>" : L">t</e>";
    }
    markup += L"</r>";
    OVXMLDoc doc(markup.c_str());
    SCOPED_TRACE(testing::Message() << "document " << Str(doc.GetText()));
    std::vector<int> elements;
    for (int i = 1; i < doc.GetElementCount(); ++i) {
      if (doc.GetElementRecord(i).parent != 0) elements.push_back(i);
    }
    if (elements.empty()) continue;
    ASSERT_TRUE(doc.FindElement(L"/r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(L"e"));
    for (int read = 0; read < 40; ++read) {
      // Mostly the same element again, now and then another one.
      const int element = read % 5 == 0 || pick(4) == 0 ? elements[pick(static_cast<int>(elements.size()))]
                                                         : doc.GetCurrentElement();
      const wchar_t* name = asked[pick(kAsked)];
      SCOPED_TRACE(testing::Message() << "element " << element << " attribute " << name);
      const std::wstring expected = PlainAttributeRead(doc, element, name);
      EXPECT_EQ(Str(doc.GetAttribute(element, name)), expected);
      ++compared;
      if (!expected.empty()) ++found;
    }
  }
  EXPECT_GT(compared, 10000);
  EXPECT_GT(found, 3000);
}

// Attributes read, an edit, and the same reads again: every read after the edit reads the
// edited document, whatever the reads before it saw.
// The attribute memo compares names of up to eight units in one step, reading the given
// name eight units at a time where that stays inside its page of memory: names whose NUL
// is the last unit before an unreadable page, or a few units earlier, read as anywhere
// else.
TEST(OVXMLDocAttributes, GivenNamesEndingBeforeAnUnreadablePage_ReadAsAnywhereElse) {
  ovtest::PageBeforeUnreadable memory;
  ASSERT_TRUE(memory.Usable());
  OVXMLDoc doc(L"<r><t id=\"1\" duration=\"2\" Explicit=\"3\" a]=\"4\" durationXY=\"5\"/></r>");
  ASSERT_TRUE(doc.FindElement(L"/r/t"));
  const wchar_t* const asked[] = {L"id",       L"ID",       L"i",         L"duration", L"DURATION", L"duratio",
                                  L"explicit", L"a]",       L"a",         L"a]=",      L"durationX", L"durationXY",
                                  L"duration ", L"id=",     L"q"};
  for (const wchar_t* name : asked) {
    const std::wstring expected = PlainAttributeRead(doc, doc.GetCurrentElement(), name);
    for (size_t shift = 0; shift < 10; ++shift) {
      SCOPED_TRACE(testing::Message() << "attribute name of " << std::wstring(name).size() << " units, shift "
                                      << shift);
      EXPECT_EQ(Str(doc.GetCurrentAttribute(memory.Place(name, shift))), expected);
    }
  }
}

TEST(OVXMLDocAttributes, ReadsAfterAnEdit_ReadTheEditedTag) {
  const wchar_t* const kMarkup = L"<r k=\"0\"><s/><t a=\"1\" b=\"22\" c=\"333\"><u a=\"x\"/></t></r>";
  const wchar_t* const kNames[] = {L"a", L"b", L"c", L"d", L"k"};
  struct Case {
    const char* what;
    bool (*edit)(OVXMLDoc& doc);
  };
  const Case cases[] = {
      {"a value made longer", [](OVXMLDoc& doc) { return doc.SetCurrentAttribute(L"a", L"1111"); }},
      {"a value made shorter", [](OVXMLDoc& doc) { return doc.SetCurrentAttribute(L"c", L""); }},
      {"an attribute added", [](OVXMLDoc& doc) { return doc.SetCurrentAttribute(L"d", L"4"); }},
      {"the first attribute removed",
       [](OVXMLDoc& doc) { return doc.RemoveAttribute(doc.GetCurrentElement(), L"a"); }},
      {"an attribute of the parent set, moving the tag",
       [](OVXMLDoc& doc) { return doc.SetAttribute(doc.GetCurrentParent(), L"k", L"0123456789"); }},
      {"an element before it given a text",
       [](OVXMLDoc& doc) {
         return doc.SetElementText(doc.GetElementRecord(doc.GetCurrentElement()).prevSibling, L"text");
       }},
      {"a new text of the same shape parsed",
       [](OVXMLDoc& doc) { return doc.ParseText(L"<r k=\"9\"><s/><t a=\"7\" b=\"88\" c=\"999\"><u a=\"x\"/></t></r>"); }},
      {"another document assigned",
       [](OVXMLDoc& doc) {
         const OVXMLDoc other(L"<r><s/><t c=\"5\" a=\"6\"/></r>");
         doc = other;
         return true;
       }},
  };
  auto freshRead = [](const OVXMLDoc& doc, const wchar_t* name) {
    OVXMLDoc fresh(doc.GetText().GetText());
    if (!fresh.FindElement(L"/r/t")) return std::wstring(L"(no t)");
    return Str(fresh.GetCurrentAttribute(name));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVXMLDoc doc(kMarkup);
    ASSERT_TRUE(doc.FindElement(L"/r/t"));
    // Another element's attribute in between, then every one of this element's, so that
    // the edit comes while the memo holds this element.
    for (int pass = 0; pass < 2; ++pass) {
      doc.ResetChildPosition();  // the child search goes on after the current child
      EXPECT_EQ(Str(doc.GetChildAttribute(L"u", L"a")), L"x");
      for (const wchar_t* name : kNames) EXPECT_EQ(Str(doc.GetCurrentAttribute(name)), freshRead(doc, name));
    }
    EXPECT_TRUE(c.edit(doc));
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(L"/r/t"));
    for (int pass = 0; pass < 2; ++pass) {
      for (const wchar_t* name : kNames) {
        EXPECT_EQ(Str(doc.GetCurrentAttribute(name)), freshRead(doc, name)) << "after the edit: " << Str(doc.GetText());
      }
    }
  }
}


// ---- Memos under every kind of change ----

// The live records of a document.
std::vector<int> LiveElements(const OVXMLDoc& doc) {
  std::vector<int> live;
  for (int e = 1; e < doc.GetElementCount(); ++e) {
    if (!doc.GetElementRecord(e).HasFlag(OVXMLElement::kReleased)) live.push_back(e);
  }
  return live;
}

// Field and attribute reads mixed at random with every other kind of operation: moves
// (set, saved and restored positions, enter, leave, node steps, backward searches),
// edits, parses, assignment from another document and copies. Every read answers what
// the plain scan (for children) and the general attribute scan answer for the document
// as it then stands, whatever the memos of the reads before it hold.
TEST(OVXMLDocSearch, ReadsInterleavedWithMovesEditsAndCopies_ReadWhatThePlainScanReads) {
  std::mt19937 random(77);
  const wchar_t* const attributes[] = {L"x", L"y", L"id", L"X", L"z"};
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto randomDocument = [&](std::vector<std::wstring>& used) {
    std::wstring markup = L"<r x=\"0\">";
    AppendRandomElements(random, 0, used, markup);
    return markup + L"</r>";
  };
  int childReads = 0;
  int attributeReads = 0;
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<std::wstring> used;
    auto doc = std::make_unique<OVXMLDoc>(randomDocument(used).c_str());
    OVXMLDoc other(randomDocument(used).c_str());
    for (int step = 0; step < 120; ++step) {
      const std::vector<int> live = LiveElements(*doc);
      const int chosen = live.empty() ? 0 : live[static_cast<size_t>(pick(static_cast<int>(live.size())))];
      const int operation = pick(24);
      SCOPED_TRACE(testing::Message() << "step " << step << " operation " << operation << " on "
                                      << Str(doc->GetText()));
      switch (operation) {
        case 0: case 1: case 2: case 3: case 4: {  // a field read
          const int element = doc->GetCurrentElement();
          if (element == 0) break;
          const std::wstring name = RandomGivenName(random, used);
          const int expected = PlainScan(*doc).Find(element, 0, name.c_str());
          const std::wstring text = expected != 0 ? Str(doc->GetElementText(expected)) : L"";
          EXPECT_EQ(Str(doc->FindChildText(name.c_str())), text) << testing::PrintToString(name);
          ++childReads;
          break;
        }
        case 5: case 6: {  // the next child of a name
          const int element = doc->GetCurrentElement();
          if (element == 0) break;
          const std::wstring name = RandomGivenName(random, used);
          const bool fromFirst = pick(2) == 0;
          const int expected = PlainScan(*doc).Find(element, fromFirst ? 0 : doc->GetCurrentChild(), name.c_str());
          EXPECT_EQ(doc->FindChild(name.c_str(), fromFirst), expected != 0) << testing::PrintToString(name);
          if (expected != 0) {
            EXPECT_EQ(doc->GetCurrentChild(), expected) << testing::PrintToString(name);
          }
          ++childReads;
          break;
        }
        case 7: case 8: case 9: {  // an attribute read
          if (doc->GetNodeType() != OVXMLDoc::kElementNode || chosen == 0) break;
          const int element = pick(2) == 0 ? doc->GetCurrentElement() : chosen;
          if (element == 0) break;
          const wchar_t* name = attributes[pick(5)];
          EXPECT_EQ(Str(doc->GetAttribute(element, name)), PlainAttributeRead(*doc, element, name)) << name;
          ++attributeReads;
          break;
        }
        case 10:  // a place set
          if (chosen != 0) {
            const int parent = doc->GetElementRecord(chosen).parent;
            if (pick(2) == 0) {
              EXPECT_TRUE(doc->SetPositions(parent, chosen, 0));
            } else if (parent != 0) {
              EXPECT_TRUE(doc->SetPositions(doc->GetElementRecord(parent).parent, parent, chosen));
            }
          }
          break;
        case 11:
          if (pick(2) == 0) {
            doc->SavePosition(L"p");
          } else {
            doc->RestorePosition(L"p");
          }
          break;
        case 12:
          if (pick(2) == 0) {
            doc->EnterElement();
          } else {
            doc->LeaveElement();
          }
          break;
        case 13:
          doc->FindNode(pick(3) == 0 ? 0 : (1 << pick(8)));
          break;
        case 14:
          doc->FindPrevChild(pick(2) == 0 ? nullptr : RandomGivenName(random, used).c_str());
          break;
        case 15: {  // an element added, as a child or beside
          const std::wstring name = RandomElementName(random);
          const int flags = pick(2) == 0 ? OVXMLDoc::kNodeAsChild : 0;
          if (doc->AddElement(name.c_str(), pick(2) == 0 ? L"t" : L"", flags | (pick(3) == 0 ? OVXMLDoc::kNodeBefore : 0))) {
            used.push_back(name);
          }
          break;
        }
        case 16:  // an attribute written or removed
          if (chosen != 0) {
            const wchar_t* name = attributes[pick(5)];
            if (pick(3) == 0) {
              doc->RemoveAttribute(chosen, name);
            } else {
              doc->SetAttribute(chosen, name, pick(2) == 0 ? L"v" : L"a longer value &");
            }
          }
          break;
        case 17:
          if (chosen != 0) doc->SetElementText(chosen, pick(2) == 0 ? L"" : L"text & more");
          break;
        case 18:
          if (pick(2) == 0) {
            doc->RemoveCurrentChild();
          } else {
            doc->RemoveCurrentElement();
          }
          break;
        case 19: {
          const std::wstring name = RandomElementName(random);
          const std::wstring markup = L"<" + name + L" x=\"s\">1</" + name + L"><b/>";
          if (pick(2) == 0) {
            if (doc->AddSubDocument(markup.c_str(), pick(2) == 0 ? OVXMLDoc::kNodeAsChild : 0)) used.push_back(name);
          } else if (doc->SetElementContent(markup.c_str())) {
            used.push_back(name);
          }
          break;
        }
        case 20:
          doc->AddNode(pick(2) == 0 ? OVXMLDoc::kTextNode : OVXMLDoc::kCommentNode, L"n", 0);
          break;
        case 21:  // this document takes another's text and records, and the other this one's
          if (pick(2) == 0) {
            const OVXMLDoc previous(*doc);
            *doc = other;
            other = previous;
          } else {
            doc->ParseText(randomDocument(used).c_str());
          }
          break;
        case 22:  // reads go on in a copy
          doc = std::make_unique<OVXMLDoc>(*doc);
          break;
        default:
          doc->ResetPosition();
          doc->FindElement(L"/r");
          break;
      }
    }
  }
  EXPECT_GT(childReads, 3000) << childReads;
  EXPECT_GT(attributeReads, 2000) << attributeReads;
}

}  // namespace
