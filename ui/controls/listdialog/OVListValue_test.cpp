// The list dialog's value: the value text (written, read back, broken inputs), the plain
// text form, entering texts, rows beside entries without text, and merging lists.

#include "ui/controls/listdialog/OVListValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "ui/controls/OVControlsTestSupport.h"
#include "ui/controls/listdialog/OVListMerge.h"
#include "ui/framework/OVFrameworkTestSupport.h"

namespace {

using ovctrltest::MakeArray;
using ovctrltest::TextsOf;

// Exercises the list value through its public methods, comparing whole lists at once. Entry
// mirrors one list entry as plain data: Fill writes a vector of them into a value and EntriesOf
// reads them back, so a single comparison covers texts, flags and order. Most inputs stand in
// tables of cases, each run on a freshly made value or array and named by a trace. The merge tests
// feed several arrays to OVListMerge and check the value it fills.
struct Entry {
  std::wstring text;
  int flag;
  bool operator==(const Entry&) const = default;
};

// Copies the entries in list order, those with empty texts included, so a lost or misplaced entry
// shows as a difference.
std::vector<Entry> EntriesOf(const OVListValue& value) {
  std::vector<Entry> entries;
  for (int i = 0; i < value.GetCount(); ++i) entries.push_back({value.Get(i).text.GetText(), value.Get(i).flag});
  return entries;
}

// Replaces what the value held, so one value can serve several steps of a test. The order flag is
// set too, and is true unless the caller says otherwise.
void Fill(OVListValue& value, const std::vector<Entry>& entries, bool ordered = true) {
  value.RemoveAll();
  for (const Entry& entry : entries) value.Add(OVString(entry.text.c_str()), entry.flag);
  value.SetOrdered(ordered);
}

// Lets the test library print an Entry when a comparison fails; it is found because it stands in
// the same namespace as the type. Each wide character is narrowed on its own, which is enough for
// the ASCII texts used here.
std::ostream& operator<<(std::ostream& out, const Entry& entry) {
  return out << "{" << std::string(entry.text.begin(), entry.text.end()) << ", " << entry.flag << "}";
}

// The natural comparison is the tools module's text service.
class OVListValueText : public ovuitest::ModulesTest {
 protected:
  void SetUp() override {
    ovuitest::ModulesTest::SetUp();
    // Without the service, Compare would fall back to comparing characters, and the cases that
    // want "track3" before "track10" would fail.
    ASSERT_NE(GetTextService(true), nullptr);
  }
};

TEST_F(OVListValueText, GetText_WritesTheMarkerVersionOrderAndEachEntry) {
  OVListValue value;
  EXPECT_EQ(std::wstring(value.GetText().GetText()), L"(4:OVLD)(1:1)(1:1)");
  Fill(value, {{L"abc", 1}, {L"de", 0}});
  EXPECT_EQ(std::wstring(value.GetText().GetText()), L"(4:OVLD)(1:1)(1:1)(3:abc)(1:1)(2:de)(1:0)");
  // Order flag 0 and entry flag 2 both differ from the defaults, so neither can pass by being left
  // out.
  Fill(value, {{L"x", 2}}, false);
  EXPECT_EQ(std::wstring(value.GetText().GetText()), L"(4:OVLD)(1:1)(1:0)(1:x)(1:2)");
}

TEST_F(OVListValueText, SetText_ReadsBackWhatGetTextWrote_SemicolonsAndParenthesesIncluded) {
  OVListValue value;
  // Texts that would break a format with separators: a semicolon, something that looks like a
  // field, an empty text, and a trailing blank that must not be trimmed.
  Fill(value, {{L"a;b", 1}, {L"(3:x)", 0}, {L"", 1}, {L"Mixed", 2}, {L"two  words ", 1}}, false);
  OVListValue read;
  EXPECT_TRUE(read.SetText(value.GetText()));
  EXPECT_EQ(EntriesOf(read), EntriesOf(value));
  EXPECT_FALSE(read.IsOrdered());
  EXPECT_EQ(std::wstring(read.GetText().GetText()), std::wstring(value.GetText().GetText()));
}

TEST_F(OVListValueText, SetText_BrokenOrForeignTexts) {
  struct Case {
    const char* name;
    const wchar_t* text;
    bool isListValue;
    std::vector<Entry> entries;
    bool ordered;
  };
  // The first group breaks the header and must give false; the cases from "no order field" on have
  // a good header and must give true with whatever pairs were complete. In "entry length past the
  // end", 9 characters are asked for where 7 remain, so reading stops after a.
  const Case cases[] = {
      {"empty", L"", false, {}, true},
      {"plain text", L"abc;de", false, {}, true},
      {"marker without fields", L"OVLD", false, {}, true},
      {"marker only", L"(4:OVLD)", false, {}, true},
      {"other marker", L"(4:OVLE)(1:1)(1:1)(1:a)(1:1)", false, {}, true},
      {"marker case differs", L"(4:ovld)(1:1)(1:1)", false, {}, true},
      {"version 2", L"(4:OVLD)(1:2)(1:1)(1:a)(1:1)", false, {}, true},
      {"version not a number", L"(4:OVLD)(1:x)(1:1)", false, {}, true},
      {"version with trailing text", L"(4:OVLD)(2:1x)(1:1)", false, {}, true},
      {"leading blank", L" (4:OVLD)(1:1)(1:1)", false, {}, true},
      {"marker length wrong", L"(5:OVLD)(1:1)(1:1)", false, {}, true},
      {"length overflows", L"(99999999999:OVLD)(1:1)", false, {}, true},
      {"no order field", L"(4:OVLD)(1:1)", true, {}, true},
      {"not ordered", L"(4:OVLD)(1:1)(1:0)(1:a)(1:0)", true, {{L"a", 0}}, false},
      {"entry without its flag is dropped", L"(4:OVLD)(1:1)(1:1)(1:a)(1:1)(1:b)", true, {{L"a", 1}}, true},
      {"entry length past the end", L"(4:OVLD)(1:1)(1:1)(1:a)(1:1)(9:b)(1:1)", true, {{L"a", 1}}, true},
      {"garbage after the entries", L"(4:OVLD)(1:1)(1:1)(1:a)(1:1)zz(1:b)(1:1)", true, {{L"a", 1}}, true},
      {"unknown flags read as unchecked", L"(4:OVLD)(1:1)(1:1)(1:a)(1:7)(1:b)(2:-1)(1:c)(1:x)", true,
       {{L"a", 0}, {L"b", 0}, {L"c", 0}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVListValue value;
    // Starts with an old entry and not ordered, so a failed read is seen to clear the entries and
    // to turn the order flag back on.
    Fill(value, {{L"old", 1}}, false);
    EXPECT_EQ(OVListValue::IsListValue(OVString(c.text)), c.isListValue);
    EXPECT_EQ(value.SetText(OVString(c.text)), c.isListValue);
    EXPECT_EQ(EntriesOf(value), c.entries);
    EXPECT_EQ(value.IsOrdered(), c.ordered);
  }
}

TEST_F(OVListValueText, PlainText_CheckedEntriesOnceEachWithoutEmptyOnes) {
  OVListValue value;
  Fill(value, {{L"b", 1}, {L"a", 0}, {L"", 1}, {L"B", 1}, {L"x;y", 1}, {L"m", 2}, {L"c", 1}});
  // a is unchecked, the empty text has nothing to show, "B" repeats "b" and m is partly checked,
  // which leaves b, x;y and c.
  EXPECT_EQ(std::wstring(value.GetPlainText(false).GetText()), L"b\r\nx;y\r\nc");
  EXPECT_EQ(std::wstring(value.GetPlainText(true).GetText()), L"b; x;y; c");
  OVListValue empty;
  EXPECT_EQ(std::wstring(empty.GetPlainText(false).GetText()), L"");
}

TEST_F(OVListValueText, PlainText_ReadingSplitsAtSemicolonsAndLines) {
  struct Case {
    const wchar_t* text;
    std::vector<std::wstring> parts;
  };
  // "a;\r\n" first becomes "a;;", hence two empty parts after a. The empty text still gives one
  // empty part.
  const Case cases[] = {
      {L"a\r\nb", {L"a", L"b"}},
      {L" a ; b;c ", {L"a", L"b", L"c"}},
      {L"a\n\nb", {L"a", L"", L"b"}},
      {L"a;\r\n", {L"a", L"", L""}},
      {L"x;y\r\nz", {L"x", L"y", L"z"}},
      {L"", {L""}},
  };
  for (const Case& c : cases) {
    const std::wstring text(c.text);
    SCOPED_TRACE(std::string(text.begin(), text.end()));
    OVStringArray parts;
    OVListValue::ReadParts(OVString(c.text), parts);
    EXPECT_EQ(TextsOf(parts), c.parts);
  }
  // An entry holding ";" survives the value text but not the plain text.
  OVListValue value;
  Fill(value, {{L"rock;pop", 1}});
  OVListValue copy;
  ASSERT_TRUE(copy.SetText(value.GetText()));
  EXPECT_EQ(EntriesOf(copy), (std::vector<Entry>{{L"rock;pop", 1}}));
  // The plain form of this entry is "rock;pop", which reads back as two parts.
  copy.SetPlainText(value.GetPlainText(false));
  EXPECT_EQ(EntriesOf(copy), (std::vector<Entry>{{L"rock", 1}, {L"pop", 1}}));
  // SetPlainText does not touch the order flag, so it is still the one read from the value text.
  EXPECT_TRUE(copy.IsOrdered());
}

TEST_F(OVListValueText, AddEntries_ChecksPresentTextsAndInsertsNewOnesInSortedPlace) {
  struct Case {
    const char* name;
    std::vector<Entry> before;
    const wchar_t* text;
    std::vector<Entry> after;
    int selected;
  };
  // The second case shows why the returned index is that of the last part: b goes in before c at
  // 0, then a before b at 0, so a is selected although b came first.
  const Case cases[] = {
      {"sorted: in its place", {{L"a", 1}, {L"c", 0}}, L"b", {{L"a", 1}, {L"b", 1}, {L"c", 0}}, 1},
      {"two parts in sorted places, the last selected", {{L"c", 0}}, L"b;a", {{L"a", 1}, {L"b", 1}, {L"c", 0}}, 0},
      {"empty list, two parts", {}, L"b;a", {{L"a", 1}, {L"b", 1}}, 0},
      {"natural order", {{L"track2", 1}, {L"track10", 1}}, L"track3",
       {{L"track2", 1}, {L"track3", 1}, {L"track10", 1}}, 1},
      {"not sorted: at the end", {{L"c", 1}, {L"a", 1}}, L"b", {{L"c", 1}, {L"a", 1}, {L"b", 1}}, 2},
      {"present text only checked", {{L"a", 0}, {L"Rock", 0}}, L"rock", {{L"a", 0}, {L"Rock", 1}}, 1},
      {"partly checked becomes checked", {{L"a", 2}}, L"A", {{L"a", 1}}, 0},
      {"empty parts skipped", {{L"m", 1}}, L" ; x ;; ", {{L"m", 1}, {L"x", 1}}, 1},
      {"nothing to add", {{L"m", 1}}, L" ; ", {{L"m", 1}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVListValue value;
    Fill(value, c.before);
    // Must run before the entries are compared, since the call makes the change being tested.
    EXPECT_EQ(value.AddEntries(OVString(c.text)), c.selected);
    EXPECT_EQ(EntriesOf(value), c.after);
  }
}

TEST_F(OVListValueText, SortMoveAndRows_StepOverEntriesWithoutText) {
  OVListValue value;
  // The entry without text sits at index 1, so rows 0, 1 and 2 stand for entries 0, 2 and 3.
  Fill(value, {{L"b10", 1}, {L"", 1}, {L"B2", 0}, {L"a", 1}});
  EXPECT_EQ(value.GetRowCount(), 3);
  EXPECT_EQ(value.EntryOfRow(0), 0);
  EXPECT_EQ(value.EntryOfRow(1), 2);
  EXPECT_EQ(value.EntryOfRow(3), -1);
  EXPECT_EQ(value.RowOfEntry(1), -1);
  EXPECT_EQ(value.RowOfEntry(3), 2);
  EXPECT_FALSE(value.IsSorted());
  value.Sort();
  // The empty text sorts first; "B2" comes before "b10" because case is ignored and 2 is less than
  // 10.
  EXPECT_EQ(EntriesOf(value), (std::vector<Entry>{{L"", 1}, {L"a", 1}, {L"B2", 0}, {L"b10", 1}}));
  EXPECT_TRUE(value.IsSorted());
  EXPECT_EQ(value.Move(3, 0), 0);
  EXPECT_EQ(EntriesOf(value), (std::vector<Entry>{{L"b10", 1}, {L"", 1}, {L"a", 1}, {L"B2", 0}}));
  // The target 99 is clamped to the last index, 3. The next call starts from 4, which is outside
  // four entries, and must change nothing.
  EXPECT_EQ(value.Move(0, 99), 3);
  EXPECT_EQ(value.Move(4, 0), -1);
  EXPECT_EQ(EntriesOf(value), (std::vector<Entry>{{L"", 1}, {L"a", 1}, {L"B2", 0}, {L"b10", 1}}));
}

TEST_F(OVListValueText, MergedKnownEntries) {
  OVListValue value;
  Fill(value, {{L"c", 1}, {L"a", 2}, {L"b", 1}, {L"z", 2}, {L"u", 0}});
  OVStringArray known = MakeArray({L"z", L"u", L"x", L"A"});
  value.GetMergedKnownEntries(known);
  // c and b are checked and lead in entry order; a and z are partly checked and stay because known
  // held "A" and "z". u is unchecked and x is no entry, so both go.
  EXPECT_EQ(TextsOf(known), (std::vector<std::wstring>{L"c", L"b", L"a", L"z"}));

  value.SetOrdered(false);
  known = MakeArray({L"a", L"d", L"c", L"u"});
  value.GetMergedKnownEntries(known);
  // b is inserted before d, the first text greater than it, giving a, b, d, c, u. Then u, d and a
  // are removed: unchecked, no entry, and partly checked.
  EXPECT_EQ(TextsOf(known), (std::vector<std::wstring>{L"b", L"c"}));
}

TEST_F(OVListValueText, Merge_CountsEachListOnceAndSortsWhenTheListsDiffer) {
  OVListValue merged;
  {
    OVListMerge merge;
    merge.AddList(MakeArray({L"b", L"a"}));
    merge.AddList(MakeArray({L"b", L"a"}));
    merge.Finish(merged);
    EXPECT_TRUE(merge.AllEqual());
  }
  EXPECT_EQ(EntriesOf(merged), (std::vector<Entry>{{L"b", 1}, {L"a", 1}}));
  EXPECT_TRUE(merged.IsOrdered());
  {
    OVListMerge merge;
    // The repeated pop must count once for this list. It is then in 3 of 3 lists and gets flag 1,
    // while jazz, rock and soul are each in one list and get 2.
    merge.AddList(MakeArray({L"rock", L"pop", L"pop"}));
    merge.AddList(MakeArray({L"jazz", L"pop"}));
    merge.AddList(MakeArray({L"soul", L"pop"}));
    merge.Finish(merged);
    EXPECT_FALSE(merge.AllEqual());
    EXPECT_EQ(merge.GetListCount(), 3);
  }
  EXPECT_EQ(EntriesOf(merged), (std::vector<Entry>{{L"jazz", 2}, {L"pop", 1}, {L"rock", 2}, {L"soul", 2}}));
  EXPECT_FALSE(merged.IsOrdered());
  {
    // Texts count exactly: "Rock" and "rock" are two texts, each in one list.
    OVListMerge merge;
    merge.AddList(MakeArray({L"Rock"}));
    merge.AddList(MakeArray({L"rock"}));
    merge.Finish(merged);
  }
  // Only the flags are checked, because the two texts compare equal when sorted and may come in
  // either order.
  ASSERT_EQ(merged.GetCount(), 2);
  EXPECT_EQ(merged.Get(0).flag, 2);
  EXPECT_EQ(merged.Get(1).flag, 2);
  OVListMerge none;
  // merged still holds the two unordered entries from above, so this also shows that Finish
  // replaces them and resets the order flag.
  none.Finish(merged);
  EXPECT_EQ(merged.GetCount(), 0);
  EXPECT_TRUE(merged.IsOrdered());
}

}  // namespace
