// The edit field's mark-up: the reader against Python's html.parser
// (testdata/gen_edit_markup.py), tags written and parsed, entities, line-break
// spellings, balanced fragments, the tags open at an offset, applying and tidying tags,
// colours, and the design-view steps between visible characters.

#include "ui/controls/edit/OVEditMarkup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/OVTestSupport.h"

namespace {

// Checks the mark-up functions by feeding short literals to them and comparing text, source
// offsets and open tags. The fixture test splits each line into mark-up, plain text and tag list,
// and only then unescapes the fields; the other tests carry their cases inline. OpeningTags and
// Formatting drive a fresh reader over the whole text, since its open tags depend on all the items
// read before. Expected offsets mostly come from Find on the same literal, so a changed literal
// moves them along.
std::wstring Unescape(const std::wstring& field) {
  std::wstring out;
  for (size_t i = 0; i < field.size(); ++i) {
    // An escape takes six units, a backslash, u and four hexadecimal digits, so i + 5 must still
    // lie inside the field; a shorter tail is copied as it stands.
    if (field[i] == L'\\' && i + 5 < field.size() + 0 && field[i + 1] == L'u') {
      out += static_cast<wchar_t>(std::stoi(field.substr(i + 2, 4), nullptr, 16));
      // The loop's own increment adds the sixth unit.
      i += 5;
    } else {
      out += field[i];
    }
  }
  return out;
}

std::vector<std::wstring> Split(const std::wstring& line, wchar_t separator) {
  // Starting with one part keeps empty fields: a line ending in a tab still yields its last, empty
  // field, which the count of three relies on when the mark-up has no tags.
  std::vector<std::wstring> parts(1);
  for (wchar_t c : line) {
    if (c == separator) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

// The opening tags the reader meets, written as the fixture writes them (names and
// attribute names lower-cased, as html.parser reports them; br left out).
std::wstring OpeningTags(const OVString& markup) {
  OVEditTagReader reader;
  std::wstring out;
  int index = 0;
  while (index < markup.GetLength()) {
    OVEditMarkupItem item = reader.Next(markup, index);
    if (item.kind != OVEditMarkupItem::kOpen) continue;
    OVString name = item.name;
    name.MakeLower();
    // An entry holds at least its equals sign, so out is empty only before the first one. Two tags
    // give a form like font=size:150%,color:ff0000;b= with nothing after the last sign.
    if (!out.empty()) out += L";";
    out += name.GetText();
    out += L"=";
    for (int i = 0; i < item.tag->attributeNames.GetCount(); ++i) {
      OVString attribute = item.tag->attributeNames[i];
      attribute.MakeLower();
      if (i > 0) out += L",";
      out += attribute.GetText();
      out += L":";
      out += item.tag->attributeValues[i].GetText();
    }
  }
  return out;
}

TEST(OVEditMarkupOracle, PlainTextAndTags_AgreeWithPythonsHtmlParser) {
  std::wstring fixture = ovtest::ReadUtf8File(ovtest::FixturePath(L"edit_markup.txt"));
  ASSERT_FALSE(fixture.empty());
  int cases = 0;
  for (const std::wstring& line : Split(fixture, L'\n')) {
    if (line.empty()) continue;
    std::vector<std::wstring> fields = Split(line, L'\t');
    ASSERT_EQ(fields.size(), 3u) << line.size();
    // Unescaping comes after the splitting, so a tab or line feed written as an escape stays
    // inside its field instead of cutting it.
    OVString markup(Unescape(fields[0]).c_str());
    SCOPED_TRACE(fields[0]);
    OVIntArray map;
    OVString plain = ovui::ToPlainText(markup, &map);
    EXPECT_EQ(std::wstring(plain.GetText()), Unescape(fields[1]));
    EXPECT_EQ(OpeningTags(markup), Unescape(fields[2]));
    // One entry for each source offset and one for the end, so a caret behind the last unit can be
    // mapped too.
    ASSERT_EQ(map.GetCount(), markup.GetLength() + 1);
    EXPECT_EQ(map[markup.GetLength()], plain.GetLength());
    // Runs over all offsets, those in the middle of a tag or entity included, not just the starts
    // of items.
    for (int i = 1; i < map.GetCount(); ++i) EXPECT_LE(map[i - 1], map[i]) << "the map never runs backwards";
    ++cases;
  }
  // A shortened fixture would otherwise pass unnoticed; the number has to change together with the
  // fixture.
  EXPECT_EQ(cases, 300);
}

TEST(OVEditTagReader, Items_KindsEntitiesAndLineBreaks) {
  const struct {
    const wchar_t* markup;
    const wchar_t* plain;
  } cases[] = {
      {L"<B>x</b>", L"x"},
      {L"a&AMP;b &Amp; &amp", L"a&b & &amp"},
      {L"&zz; &lt;&GT;&quot;", L"&zz; <>\""},
      {L"one<br />two", L"one\ntwo"},
      {L"one<br>two<BR >three<br/>four", L"one\ntwo\nthree\nfour"},
      {L"keep\r\nno breaks\n", L"keepno breaks"},
      {L"<bridge>text</bridge>", L"text"},
      {L"<!-- note -->x", L"x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    EXPECT_EQ(std::wstring(ovui::ToPlainText(OVString(c.markup), nullptr).GetText()), c.plain);
  }
  OVEditTagReader reader;
  OVString markup(L"<i>a</u></I>");
  int index = 0;
  std::vector<int> kinds;
  while (index < markup.GetLength()) kinds.push_back(reader.Next(markup, index).kind);
  EXPECT_EQ(kinds, (std::vector<int>{1, 0, 3, 2})) << "a closing tag without its opening one matches nothing";
  EXPECT_EQ(reader.GetOpenCount(), 0);
}

TEST(OVEditTag, ParseAndWrite_RoundTrip) {
  OVEditTag tag;
  OVString text(L"<font size=\"150%\" color=ff0000 title=\"two words\">rest");
  int index = 0;
  ASSERT_TRUE(tag.Parse(text, index));
  // The index ends just behind the closing bracket, where the tag's text begins.
  EXPECT_EQ(index, text.Find(L"rest", 0));
  EXPECT_EQ(tag.name, OVString(L"font"));
  EXPECT_EQ(tag.GetAttribute(L"SIZE"), OVString(L"150%"));
  EXPECT_EQ(tag.GetAttribute(L"color"), OVString(L"ff0000"));
  EXPECT_EQ(tag.GetAttribute(L"title"), OVString(L"two words"));
  EXPECT_EQ(tag.GetAttribute(L"href"), OVString());
  // Writing puts quotes around each value, so the unquoted colour comes back quoted: the
  // attributes survive the round trip, not the exact source.
  EXPECT_EQ(tag.WriteOpen(), OVString(L"<font size=\"150%\" color=\"ff0000\" title=\"two words\">"));
  EXPECT_EQ(tag.WriteClose(), OVString(L"</font>"));
  EXPECT_EQ(tag.Wrap(OVString(L"x")), tag.WriteOpen() + OVString(L"x</font>"));
  index = 0;
  EXPECT_FALSE(tag.Parse(OVString(L"x<b>"), index));
  EXPECT_EQ(OVEditTag().WriteClose(), OVString());
}

TEST(OVEditMarkup, Colours_SixDigitsOrNone) {
  EXPECT_EQ(ovui::ParseMarkupColour(OVString(L"00ff00")), RGB(0, 255, 0));
  EXPECT_EQ(ovui::ParseMarkupColour(OVString(L"FF0000")), RGB(255, 0, 0));
  EXPECT_EQ(ovui::ParseMarkupColour(OVString(L"ff00")), static_cast<unsigned long>(-1));
  // 0x1234567 loses its top digit and leaves 0x234567, hence red 0x23, green 0x45 and blue 0x67.
  EXPECT_EQ(ovui::ParseMarkupColour(OVString(L"1234567")), RGB(0x23, 0x45, 0x67)) << "the low 24 bits";
  EXPECT_EQ(ovui::FormatMarkupColour(RGB(0x12, 0x34, 0x56)), OVString(L"123456"));
  EXPECT_EQ(ovui::FormatMarkupColour(0xFF0000), OVString(L"0000FF")) << "a COLORREF holds blue high";
}

TEST(OVEditMarkup, ExtractBalanced_OpensAndClosesAroundTheRange) {
  OVString markup(L"a<b>bc<i>de</i>f</b>g");
  // "c" to "d": inside b, then i opens.
  int c = markup.Find(L"c", 0);
  int e = markup.Find(L"e", 0);
  // The slice itself is c, the opening i and d. The b open before it is put in front, and i and b
  // are closed behind it, innermost first.
  EXPECT_EQ(ovui::ExtractBalanced(markup, c, e), OVString(L"<b>c<i>d</i></b>"));
  EXPECT_EQ(ovui::ExtractBalanced(markup, 0, markup.GetLength()), markup);
  EXPECT_EQ(ovui::ExtractBalanced(markup, markup.GetLength(), markup.GetLength()), OVString());
}

TEST(OVEditMarkup, OpenTags_AtAnOffset) {
  OVString markup(L"<a href=\"x\" title=\"T\">li<b>nk</b></a> after");
  OVObjArray<OVEditTag> open;
  ovui::CollectOpenTags(markup, markup.Find(L"n", 0), open);
  ASSERT_EQ(open.GetCount(), 2);
  EXPECT_EQ(open[0]->name, OVString(L"a"));
  EXPECT_EQ(open[0]->GetAttribute(L"title"), OVString(L"T"));
  EXPECT_EQ(open[1]->name, OVString(L"b"));
  // The array still holds two tags from the call above; the zero count shows that a call replaces
  // the contents and does not append.
  ovui::CollectOpenTags(markup, markup.Find(L"after", 0), open);
  EXPECT_EQ(open.GetCount(), 0);
  EXPECT_TRUE(ovui::IsEditTagOpenAt(markup, 0, L"a")) << "a range starting before the tag starts inside it";
  // The b opens only after the visible l and i, so it does not count as open at the start.
  EXPECT_FALSE(ovui::IsEditTagOpenAt(markup, 0, L"b"));
}

// Applying a tag and reading the result back: the visible text is unchanged, the
// mark-up stays balanced, and the formatting of each visible character is as expected.
std::wstring Formatting(const OVString& markup, const wchar_t* name) {
  std::wstring marks;
  OVEditTagReader reader;
  int index = 0;
  while (index < markup.GetLength()) {
    OVEditMarkupItem item = reader.Next(markup, index);
    // Only items that produce a character get a mark, so the string lines up with the plain text;
    // the open tags are those in force once the item has been read.
    if (item.ch != 0) marks += reader.FindOpen(name) != nullptr ? L'1' : L'0';
  }
  // Checked here so that each use of the helper also proves the balance. It has to be an EXPECT,
  // as ASSERT macros cannot be used in a function that returns a value.
  EXPECT_EQ(reader.GetOpenCount(), 0) << "balanced: " << markup.GetText();
  return marks;
}

TEST(OVEditMarkup, ApplyTag_TurnsTheRangeOnOrOffAndStaysBalanced) {
  const struct {
    const wchar_t* markup;
    const wchar_t* selected;  // the range: the first occurrence of this text
    const wchar_t* tag;
    const wchar_t* marks;     // per visible character: carries the tag
  } cases[] = {
      {L"abcdef", L"cd", L"b", L"001100"},
      {L"a<b>bcde</b>f", L"cd", L"b", L"010010"},        // off inside a bold run
      {L"a<b>bc</b>de<b>f</b>", L"bc</b>de", L"b", L"000001"},  // on at the start: off
      {L"ab<i>cd</i>ef", L"b<i>c", L"b", L"011000"},
      {L"a<b>b<b>cd</b>e</b>f", L"b<b>cd</b>e", L"b", L"000000"},  // nested: all off
      {L"ab<u>cd</u>", L"b<u>c", L"u", L"0111"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.markup);
    OVString markup(c.markup);
    // The selection is a piece of source text, tags included, so its length counts the tags it
    // spans.
    int start = markup.Find(c.selected, 0);
    int end = start + static_cast<int>(wcslen(c.selected));
    OVString plainBefore = ovui::ToPlainText(markup, nullptr);
    int anchor = -1;
    int caret = -1;
    ASSERT_TRUE(ovui::ApplyEditTag(markup, OVEditTag(OVString(c.tag)), start, end, &anchor, &caret));
    // Splitting a run can leave pairs with nothing between them; tidying takes the selection along
    // so that both offsets still fit the shortened text.
    ovui::RemoveEmptyPairs(markup, &anchor, &caret);
    SCOPED_TRACE(markup.GetText());
    EXPECT_EQ(ovui::ToPlainText(markup, nullptr), plainBefore);
    // In the second case the range lies in a bold run, so b is on at its start and goes off for c
    // and d, while b and e keep it: 010010.
    EXPECT_EQ(Formatting(markup, c.tag), std::wstring(c.marks));
    EXPECT_LE(anchor, caret);
  }
  // A font keeps the outer font's other attributes outside the range.
  OVString markup(L"<font color=\"ff0000\">abcd</font>");
  OVEditTag size(OVString(L"font"));
  size.SetAttribute(OVString(L"size"), OVString(L"150%"));
  ASSERT_TRUE(ovui::ApplyEditTag(markup, size, markup.Find(L"b", 0), markup.Find(L"d", 0), nullptr, nullptr));
  EXPECT_EQ(ovui::ToPlainText(markup, nullptr), OVString(L"abcd"));
  // A font open at the start is not switched off as b would be, so all four characters still lie
  // in a font.
  EXPECT_EQ(Formatting(markup, L"font"), L"1111");
  // An empty range with the tag off gets an empty pair with the caret between.
  markup = OVString(L"ab");
  int anchor = 0;
  int caret = 0;
  ASSERT_TRUE(ovui::ApplyEditTag(markup, OVEditTag(OVString(L"b")), 1, 1, &anchor, &caret));
  EXPECT_EQ(markup, OVString(L"a<b></b>b"));
  // The a takes offset 0 and the opening tag 1 to 3, so 4 lies between the two tags, where typed
  // text becomes bold.
  EXPECT_EQ(caret, 4);
  EXPECT_EQ(anchor, 4);
  EXPECT_FALSE(ovui::ApplyEditTag(markup, OVEditTag(), 0, 1, nullptr, nullptr));
  EXPECT_FALSE(ovui::ApplyEditTag(markup, OVEditTag(OVString(L"b")), 2, 100, nullptr, nullptr));
}

TEST(OVEditMarkup, RemoveEmptyPairs_PullsOffsetsBack) {
  OVString markup(L"x<b><i></i></b>y<u>z</u>");
  int caret = markup.Find(L"y", 0);
  int inside = markup.Find(L"</i>", 0);
  // The i pair covers 4 to 11 and the b pair 1 to 15. Taking out the inner 7 units and then the
  // outer 7 moves the caret from 15 to 8 to 1; the offset inside the pairs, 7, falls back to 4 and
  // then 1.
  EXPECT_TRUE(ovui::RemoveEmptyPairs(markup, &caret, &inside));
  EXPECT_EQ(markup, OVString(L"xy<u>z</u>"));
  EXPECT_EQ(caret, 1) << "the caret stays before y";
  EXPECT_EQ(inside, 1);
  EXPECT_FALSE(ovui::RemoveEmptyPairs(markup, nullptr, nullptr));
}

TEST(OVEditMarkup, Steps_PassOverTagsAndEntitiesToVisibleCharacters) {
  OVString markup(L"<b>x</b>&amp;y<f name=\"N\">z</f>");
  std::vector<int> stops{0};
  // The loop ends only because each step moves forward until it reaches the length.
  for (int position = 0; position < markup.GetLength();) {
    position = ovui::StepEditMarkupForward(markup, position, false);
    stops.push_back(position);
  }
  int amp = markup.Find(L"&amp;", 0);
  int y = markup.Find(L"y", 0);
  int z = markup.Find(L"z", 0);
  int fieldEnd = markup.Find(L"</f>", 0);
  // The stops are 0, 8, 13, 26, 27 and 31. The first step passes the b tag, x and the closing tag
  // in one go; the closing f tag makes a stop of its own at 27.
  EXPECT_EQ(stops, (std::vector<int>{0, amp, y, z, fieldEnd, markup.GetLength()}));
  EXPECT_EQ(ovui::StepEditMarkupForward(markup, z, true), markup.GetLength()) << "flag 2 stops inside fields only";
  for (size_t i = stops.size() - 1; i > 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ovui::StepEditMarkupBackward(markup, stops[i], false), stops[i - 1]);
  }
  int start = 0;
  int end = 0;
  // The whole entity, 8 to 13, is the source of one character, so deleting that span cannot leave
  // half of it behind.
  ASSERT_TRUE(ovui::FindPreviousMarkupCharacter(markup, y, &start, &end));
  EXPECT_EQ(start, amp);
  EXPECT_EQ(end, y);
  // Offset 3 is where x starts, and only the opening tag lies before it.
  EXPECT_FALSE(ovui::FindPreviousMarkupCharacter(markup, 3, &start, &end));
  // A long text: the step back starts reading after a tag, never inside one.
  OVString longer;
  // Each piece is 30 units long, 3000 in all. Counting 256 back from the end gives 2744, which is
  // 14 units into a 21-unit opening tag, so reading from there would take the rest of the tag for
  // text.
  for (int i = 0; i < 100; ++i) longer.Append(L"<font color=\"00ff00\">ab</font>");
  int last = longer.GetLength();
  int back = ovui::StepEditMarkupBackward(longer, last, false);
  EXPECT_EQ(longer.Mid(back, 1), OVString(L"b"));
  ASSERT_TRUE(ovui::FindPreviousMarkupCharacter(longer, last, &start, &end));
  EXPECT_EQ(longer.Mid(start, end - start), OVString(L"b"));
}

}  // namespace
