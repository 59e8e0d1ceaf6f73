/*
 * Exercises the property set through its public calls: storing and reading typed values, copying
 * and comparing, the text forms it is written to and read from, and filling it from a web request.
 * The shared text cases go in through one helper and are checked by another, and RoundTrip carries
 * a set through one chosen form, so a single loop can put the same data through all four. Because
 * the walking order of a set is not fixed, checks on several properties look names up or compare
 * lengths instead of whole texts. Many tests put a "Stale" property in the target first, to show
 * that a reader empties the set before filling it. The comma separator test needs a process of its
 * own, since the separator is found once per process.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/OVNumbers.h"
#include "core/OVPropertyHash.h"
#include "core/OVPropertySet.h"
#include "core/OVStringEdit.h"
#include "core/OVXMLDoc.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

// Every property of a set, keyed by the name folded to lower case so that the map's
// order does not matter to the comparison.
std::map<std::wstring, std::pair<std::wstring, std::wstring>> Contents(const OVPropertySet& set) {
  std::map<std::wstring, std::pair<std::wstring, std::wstring>> contents;
  // The position moves forward inside GetNextProperty, which returns false after the last
  // property, so the loop needs no count. On an empty set the first call already returns false and
  // the result is an empty map.
  OVHashPosition position = set.GetFirstPosition();
  OVString name;
  OVString value;
  while (set.GetNextProperty(position, name, value)) {
    OVString folded = name;
    folded.MakeLower();
    // The pair keeps the name as stored next to the value, so a caller can find an entry by its
    // folded key and still check the original case. For example, "FileType" is found under
    // "filetype" with "FileType" as the first half of the pair.
    contents[Wide(folded)] = {Wide(name), Wide(value)};
  }
  return contents;
}

// Names and values that every text form must carry unchanged.
struct PropertyTextCase {
  const wchar_t* name;
  const wchar_t* value;
};

// Names here must differ by more than letter case, because ExpectTextCases takes the array size as
// the property count. Each value strains some form: "Brackets" holds text that looks like record
// fields and only survives if the reader goes by length, "Markup" holds a literal "&amp;" that
// must come back as those five characters, and "Spaces" fails if a reader trims.
const PropertyTextCase kPropertyTextCases[] = {
    {L"Artist", L"Ludwig"},
    {L"Empty", L""},
    {L"Emoji \U0001F3B5", L"note \U0001F3B5 and \U00010348 gothic"},
    {L"Brackets", L"(3:abc)):(0:)"},
    {L"Markup", L"<b>&amp; \"quoted\" 'single' > less<"},
    {L"Spaces", L"  padded  "},
    {L"Accents", L"\u00C9l\u00E8ve \u4E2D\u6587"},
    {L"Name \"with\" quotes & <angles>", L"v"},
    {L"FileType", L"mp3"},
};

void FillTextCases(OVPropertySet& set) {
  // Passing false keeps the "Empty" case present. With true that store would remove the name, and
  // the set would hold eight properties instead of nine.
  for (const PropertyTextCase& c : kPropertyTextCases) set.SetString(c.name, OVString(c.value), false);
}

void ExpectTextCases(const OVPropertySet& set) {
  // The count together with the lookups below proves that nothing is missing and nothing was
  // added. Neither check is enough alone: a surplus property would pass every lookup.
  EXPECT_EQ(set.GetCount(), static_cast<int>(std::size(kPropertyTextCases)));
  const auto contents = Contents(set);
  for (const PropertyTextCase& c : kPropertyTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(set.Contains(c.name));
    // The default "absent" differs from all the case values, so a lost "Empty" property shows up
    // as "absent" instead of passing as an empty text.
    EXPECT_EQ(Wide(set.GetString(c.name, L"absent")), c.value);
    OVString folded(c.name);
    folded.MakeLower();
    auto found = contents.find(Wide(folded));
    // ASSERT_NE leaves only this helper, not the calling test. It has to come before the next
    // line, which dereferences the iterator.
    ASSERT_NE(found, contents.end());
    EXPECT_EQ(found->second.first, c.name);  // the stored name keeps its case
  }
}

// The serial forms a set travels through.
enum class Form { kSerialized, kVersionedXML, kVersionedXMLOtherRoot, kItemsInDocument };

const Form kForms[] = {Form::kSerialized, Form::kVersionedXML, Form::kVersionedXMLOtherRoot,
                       Form::kItemsInDocument};

const wchar_t* FormName(Form form) {
  switch (form) {
    case Form::kSerialized: return L"serialized";
    case Form::kVersionedXML: return L"versioned XML";
    case Form::kVersionedXMLOtherRoot: return L"versioned XML, root Settings 2.5";
    case Form::kItemsInDocument: return L"items inside a larger document";
  }
  return L"?";
}

// Writes source in the form and reads it into target; false when the reader refused.
bool RoundTrip(Form form, const OVPropertySet& source, OVPropertySet& target) {
  switch (form) {
    case Form::kSerialized: {
      // The six units of "prefix" stand before the record, so this form also checks that Serialize
      // appends to the text and that DeserializeAt starts at the position it is given, here 6,
      // instead of at 0.
      OVString text(L"prefix");
      source.Serialize(text, true);
      int position = 6;
      target.DeserializeAt(text, position);
      // Success means the reader consumed exactly what the writer produced. A reader that stopped
      // at a field it could not read would leave position short of the end, and the form would
      // count as refused.
      return position == text.GetLength();
    }
    case Form::kVersionedXML:
      return target.FromXML(source.ToXML(OVString(L"XMLPH"), false, 1.0), OVString(L"XMLPH"), 1.0);
    case Form::kVersionedXMLOtherRoot:
      // The root name and the version must be the same in both calls, because FromXML refuses a
      // document whose root or version differs. Using a second pair, Settings and 2.5, shows that
      // neither is fixed inside the set.
      return target.FromXML(source.ToXML(OVString(L"Settings"), false, 2.5),
                            OVString(L"Settings"), 2.5);
    case Form::kItemsInDocument: {
      OVXMLDoc writer;
      writer.AddElement(L"Before", L"x", 0);
      writer.AddElement(L"Properties", L"", 0);
      // WriteItems writes at the document's current position, so the writer has to be inside
      // "Properties" first and must leave it again before "After" is added. Otherwise the items
      // would not be children of that element.
      writer.EnterElement();
      source.WriteItems(writer);
      writer.LeaveElement();
      writer.AddElement(L"After", L"y", 0);
      // The reader is a second document built from the written text, so the items really pass
      // through XML escaping and parsing instead of being read from the writer's own state.
      OVXMLDoc reader(writer.GetText().GetText());
      if (!reader.FindElement(L"Properties") || !reader.EnterElement()) return false;
      target.ReadItems(reader);
      reader.LeaveElement();
      // Finding "After" shows that ReadItems left the reader where LeaveElement can return to the
      // outer level, so a caller can go on reading the rest of a larger document.
      return reader.FindElement(L"After");
    }
  }
  return false;
}

}  // namespace

// ---- Storage and reading ----

TEST(OVPropertySet, NewSet_IsEmptyAndSerializesAsZeroCount) {
  OVPropertySet set;
  EXPECT_FALSE(set.Contains(L"Anything"));
  // A null name is accepted and simply counts as not present.
  EXPECT_FALSE(set.Contains(nullptr));
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_EQ(Wide(set.GetString(L"Anything", L"default")), L"default");
  EXPECT_EQ(Wide(set.GetString(L"Anything", nullptr)), L"");
  OVString out(L"keep");
  set.Serialize(out, true);
  // The count is a field like the others: the text "0" is one unit long, which gives "(1:0)". The
  // leading "keep" shows that the output is appended to.
  EXPECT_EQ(Wide(out), L"keep(1:0)");
  OVHashPosition position = set.GetFirstPosition();
  OVString name, value;
  EXPECT_FALSE(set.GetNextProperty(position, name, value));
  EXPECT_EQ(Wide(set.ToDisplayText(OVString(), OVString(L"\r\n"))), L"");
}

TEST(OVPropertySet, SetStringEmptyWithRemoveWhenEmpty_RemovesOtherCasedNameAndFreesMap) {
  OVPropertySet set;
  set.SetString(L"artist", OVString(L"Someone"), false);
  // The store uses another letter case than the name it is meant to remove, so the removal has to
  // go through the same case-blind lookup as reading does.
  set.SetString(L"Artist", OVString(), true);
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_FALSE(set.Contains(L"artist"));
  // The map is gone: walking yields nothing and the set writes as empty.
  OVString out;
  set.Serialize(out, true);
  EXPECT_EQ(Wide(out), L"(1:0)");
}

TEST(OVPropertySet, SetStringEmptyWithoutRemove_KeepsNamePresentWithEmptyValue) {
  OVPropertySet set;
  set.SetString(L"artist", OVString(L"Someone"), false);
  set.SetString(L"Artist", OVString(), false);
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_TRUE(set.Contains(L"ARTIST"));
  EXPECT_EQ(Wide(set.GetString(L"artist", L"default")), L"");
}

TEST(OVPropertySet, LaterStoreInOtherCase_ReplacesValueAndKeepsFirstName) {
  OVPropertySet set;
  set.SetString(L"FileType", OVString(L"mp3"), false);
  set.SetString(L"FILETYPE", OVString(L"flac"), false);
  EXPECT_EQ(set.GetCount(), 1);
  const auto contents = Contents(set);
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents.begin()->second.first, L"FileType");
  EXPECT_EQ(contents.begin()->second.second, L"flac");
}

TEST(OVPropertySet, RemoveLastName_EmptiesSetAndRemoveOfAbsentNameChangesNothing) {
  OVPropertySet set;
  set.Remove(L"none");  // no map yet
  set.SetString(L"a", OVString(L"1"), false);
  set.SetString(L"b", OVString(L"2"), false);
  set.Remove(L"missing");
  EXPECT_EQ(set.GetCount(), 2);
  // Names are removed in the other letter case, one at a time, so the count passes through 1
  // before it reaches 0. The second removal is the one that empties the set and makes the next
  // store start over.
  set.Remove(L"A");
  EXPECT_EQ(set.GetCount(), 1);
  EXPECT_FALSE(set.Contains(L"a"));
  set.Remove(L"B");
  EXPECT_EQ(set.GetCount(), 0);
  set.SetString(L"c", OVString(L"3"), false);  // a fresh map after the last one went
  EXPECT_EQ(Wide(set.GetString(L"C", nullptr)), L"3");
  set.Clear();
  EXPECT_EQ(set.GetCount(), 0);
  EXPECT_FALSE(set.Contains(L"c"));
}

TEST(OVPropertySet, SetInt_StoresDecimalTextAndGetIntReadsPresentValuesNotDefault) {
  OVPropertySet set;
  set.SetInt(L"Offset", -12);
  EXPECT_EQ(Wide(set.GetString(L"Offset", nullptr)), L"-12");
  EXPECT_EQ(set.GetInt(L"Offset", 5), -12);
  EXPECT_EQ(set.GetInt(L"Absent", 5), 5);
  set.SetString(L"Letters", OVString(L"abc"), false);
  // The name is present, so its text is converted and the default 5 is not used: "abc" gives 0.
  // Callers cannot use the default to detect a value that is not a number.
  EXPECT_EQ(set.GetInt(L"Letters", 5), 0);
  set.SetString(L"Empty", OVString(), false);
  EXPECT_EQ(set.GetInt(L"Empty", 5), 0);
  EXPECT_EQ(set.GetDouble(L"Empty", 2.5), 0.0);
}

TEST(OVPropertySet, SetDouble_StoresQuarterWithPointAndReadsEitherSeparator) {
  // The expected text "0.25" holds only when the process runs with a point as separator. Stopping
  // here makes a different locale show up as such, instead of as a wrong stored value.
  ASSERT_EQ(GetDecimalSeparator(), L'.');
  OVPropertySet set;
  set.SetDouble(L"Ratio", 0.25);
  EXPECT_EQ(Wide(set.GetString(L"Ratio", nullptr)), L"0.25");
  EXPECT_EQ(set.GetDouble(L"Ratio", 9.0), 0.25);
  set.SetString(L"Comma", OVString(L"0,25"), false);
  EXPECT_EQ(set.GetDouble(L"Comma", 9.0), 0.25);
  EXPECT_EQ(set.GetDouble(L"Absent", 9.5), 9.5);
}

// The decimal separator is found once per process, so the comma case runs in a child.
TEST(OVPropertySet, SetDouble_UnderCommaLocaleStoresCommaAndReadsEither_ChildProcess) {
  // Outside the child process the test ends here. Switching the locale in the shared process would
  // come too late if another test had already asked for the separator.
  if (!ovtest::InOwnProcess("OV_PROPERTY_SET_COMMA_CHILD")) return;
  ASSERT_TRUE(ovtest::SwitchToCommaLocale()) << "no comma locale available";
  ASSERT_EQ(GetDecimalSeparator(), L',');
  OVPropertySet set;
  set.SetDouble(L"Ratio", 0.25);
  EXPECT_EQ(Wide(set.GetString(L"Ratio", nullptr)), L"0,25");
  EXPECT_EQ(set.GetDouble(L"Ratio", 9.0), 0.25);
  set.SetString(L"Point", OVString(L"0.25"), false);
  EXPECT_EQ(set.GetDouble(L"Point", 9.0), 0.25);

  // Versioned XML written here is read with either separator, and the serialised
  // form carries the comma text and reads it back.
  OVPropertySet read;
  EXPECT_TRUE(read.FromXML(set.ToXML(OVString(L"XMLPH"), false, 1.0), OVString(L"XMLPH"), 1.0));
  EXPECT_EQ(read.GetDouble(L"Ratio", 9.0), 0.25);
  OVString text;
  set.Serialize(text, true);
  read.Deserialize(text);
  EXPECT_EQ(read.GetDouble(L"Ratio", 9.0), 0.25);
}

TEST(OVPropertySet, Pointers_RoundTripThroughTheirHexText) {
  int local = 0;
  struct Case {
    INT_PTR value;
    const wchar_t* text;  // null: not pinned (an address)
  };
  // Small values are padded to at least eight digits, so 0x1234 becomes "00001234", while larger
  // ones take as many digits as they need. The expected texts of the extreme values depend on the
  // pointer size of the build, hence the choice between 16 and 8 digits.
  const Case cases[] = {
      {0, L"00000000"},
      {0x1234, L"00001234"},
      {static_cast<INT_PTR>(reinterpret_cast<uintptr_t>(&local)), nullptr},
      {INTPTR_MAX, sizeof(void*) == 8 ? L"7FFFFFFFFFFFFFFF" : L"7FFFFFFF"},
      {INTPTR_MIN, sizeof(void*) == 8 ? L"8000000000000000" : L"80000000"},
      // Values whose upper half is all ones keep every digit, so that a handle such as
      // INVALID_HANDLE_VALUE reads back as itself.
      {-1, sizeof(void*) == 8 ? L"FFFFFFFFFFFFFFFF" : L"FFFFFFFF"},
      {-2, sizeof(void*) == 8 ? L"FFFFFFFFFFFFFFFE" : L"FFFFFFFE"},
      {reinterpret_cast<INT_PTR>(INVALID_HANDLE_VALUE), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<long long>(c.value));
    OVPropertySet set;
    set.SetPointer(L"Window", c.value);
    if (c.text != nullptr) {
      EXPECT_EQ(Wide(set.GetString(L"Window", nullptr)), c.text);
    }
    // The default 77 is not among the cases, so a match can only come from the stored text and not
    // from a name that was not found.
    EXPECT_EQ(set.GetPointer(L"Window", 77), c.value);
  }
  OVPropertySet empty;
  EXPECT_EQ(empty.GetPointer(L"Window", 77), 77);
}

// Integers read back through the number reader, which saturates at +/-0x7FFFFFFF:
// INT_MIN is the one value that comes back one higher.
TEST(OVPropertySet, SetIntOfIntMin_ReadsBackSaturated) {
  OVPropertySet set;
  set.SetInt(L"Low", INT_MIN);
  EXPECT_EQ(Wide(set.GetString(L"Low", nullptr)), L"-2147483648");
  // The stored text is exact and only the reading is limited: "-2147483648" comes back as
  // -2147483647, which is -INT_MAX.
  EXPECT_EQ(set.GetInt(L"Low", 0), -INT_MAX);
}

// ---- Copying and comparison ----

TEST(OVPropertySet, Assign_CopiesEmptiesAndKeepsItselfAndDropsOldContents) {
  OVPropertySet source;
  FillTextCases(source);
  OVPropertySet target;
  target.SetString(L"Stale", OVString(L"old"), false);
  EXPECT_TRUE(target.Assign(source));
  ExpectTextCases(target);
  EXPECT_FALSE(target.Contains(L"Stale"));
  EXPECT_TRUE(target.IsEqual(source));
  // Independent copies: changing one leaves the other.
  target.SetString(L"Artist", OVString(L"Other"), false);
  EXPECT_EQ(Wide(source.GetString(L"Artist", nullptr)), L"Ludwig");

  // Assigning a set to itself has to leave it as it is. An implementation that cleared the target
  // before copying would lose everything here, because source and target are the same map.
  EXPECT_TRUE(target.Assign(target));
  EXPECT_EQ(target.GetCount(), static_cast<int>(std::size(kPropertyTextCases)));
  EXPECT_EQ(Wide(target.GetString(L"Artist", nullptr)), L"Other");

  OVPropertySet empty;
  EXPECT_TRUE(target.Assign(empty));
  EXPECT_EQ(target.GetCount(), 0);
}

TEST(OVPropertySet, IsEqual_ComparesValuesExactlyAndNamesIgnoringCase) {
  struct Side {
    const wchar_t* name;
    const wchar_t* value;
  };
  struct Case {
    const char* what;
    std::vector<Side> left;
    std::vector<Side> right;
    bool equal;
  };
  // The case with empty values under different names is equal on purpose: both counts are 1, and
  // looking up "A" on the right finds nothing, which counts as an empty value and so matches.
  // Equality here therefore does not prove that two sets hold the same names.
  const Case cases[] = {
      {"both empty", {}, {}, true},
      {"names differ in case only", {{L"a", L"1"}}, {{L"A", L"1"}}, true},
      {"trailing blank in one value", {{L"a", L"1"}}, {{L"a", L"1 "}}, false},
      {"values differ in case", {{L"a", L"x"}}, {{L"a", L"X"}}, false},
      {"empty values under different names", {{L"A", L""}}, {{L"B", L""}}, true},
      {"different counts", {{L"a", L"1"}}, {{L"a", L"1"}, {L"b", L"2"}}, false},
      {"same pairs added in other order",
       {{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}},
       {{L"c", L"3"}, {L"a", L"1"}, {L"b", L"2"}},
       true},
      {"non-BMP values", {{L"n", L"\U0001F3B5"}}, {{L"N", L"\U0001F3B5"}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVPropertySet left, right;
    for (const Side& s : c.left) left.SetString(s.name, OVString(s.value), false);
    for (const Side& s : c.right) right.SetString(s.name, OVString(s.value), false);
    EXPECT_EQ(left.IsEqual(right), c.equal);
    // The comparison looks only at the own names of the set it is called on, so each case is asked
    // from both sides.
    EXPECT_EQ(right.IsEqual(left), c.equal);
    EXPECT_TRUE(left.IsEqual(left));
  }
}

// A value holding a NUL unit is written whole, read back whole and compared whole.
TEST(OVPropertySet, ValueWithNulUnit_RoundTripsAndCompares) {
  OVPropertySet source;
  // The string is built with an explicit length of 3, because a plain C string would end at the
  // NUL and store only "a".
  source.SetString(L"k", ovcore::MakeStringFromUnits(L"a\0b", 3), false);
  OVString text;
  source.Serialize(text, true);
  // The expected text also needs its length spelled out: 5 units for the count, 5 for the name and
  // 7 for the value field make 17.
  EXPECT_EQ(Wide(text), std::wstring(L"(1:1)(1:k)(3:a\0b)", 17));
  OVPropertySet read;
  read.Deserialize(text);
  EXPECT_EQ(Wide(read.GetString(L"k", L"")), std::wstring(L"a\0b", 3));
  EXPECT_TRUE(read.IsEqual(source));
  OVPropertySet cut;
  cut.SetString(L"k", OVString(L"a"), false);
  // The value "a" is what remains of "a\0b" when it is cut at the NUL. The two would compare equal
  // if either the store or the comparison stopped there.
  EXPECT_FALSE(cut.IsEqual(source));
  EXPECT_FALSE(source.IsEqual(cut));
}

// Mutated records read without harm and write back to what was read.
TEST(OVPropertySet, Deserialize_MutationSweep) {
  // The unchanged record holds three pairs: Name with "value", x with an empty value, and the name
  // "(:" with "a)b(c:d". The last pair puts delimiters in both name and value, so a mutated length
  // can make the reader start a field in the middle of another one.
  const std::wstring record = L"(1:3)(4:Name)(5:value)(1:x)(0:)(2:(:)(7:a)b(c:d)";
  ovtest::ForEachMutation(record, [](const std::wstring& mutated) {
    OVPropertySet set;
    set.Deserialize(ovcore::MakeStringFromUnits(mutated.c_str(), static_cast<int>(mutated.size())));
    OVString written;
    set.Serialize(written, true);
    OVPropertySet again;
    again.Deserialize(written);
    // Nothing is claimed about what a damaged record ought to mean. The check is only that
    // whatever was read is a proper set, which a further write and read reproduces.
    EXPECT_TRUE(again.IsEqual(set));
  });
}

// ---- Serial forms ----

TEST(OVPropertySet, TextValues_RoundTripThroughEverySerialForm) {
  OVPropertySet source;
  FillTextCases(source);
  for (Form form : kForms) {
    SCOPED_TRACE(FormName(form));
    OVPropertySet target;
    target.SetString(L"Stale", OVString(L"dropped by the reader"), false);
    ASSERT_TRUE(RoundTrip(form, source, target));
    EXPECT_FALSE(target.Contains(L"Stale"));
    // This adds to IsEqual, which ignores the letter case of names and takes a missing name for an
    // empty value. The helper checks that the names are present and keep their case.
    ExpectTextCases(target);
    EXPECT_TRUE(target.IsEqual(source));
  }
}

TEST(OVPropertySet, TypedValues_RoundTripThroughEverySerialForm) {
  // The lowest value is -INT_MAX and not INT_MIN, because the number reader saturates and INT_MIN
  // would not come back unchanged.
  const int ints[] = {0, 1, -12, 42, INT_MAX, -INT_MAX};
  // The doubles are compared exactly, so the stored text must carry enough digits to give back the
  // same bits. Values such as 1.0 / 3.0, DBL_MAX and the smallest subnormal 4.94e-324 fail if
  // digits or exponent range are lost.
  const double doubles[] = {0.0, 0.25, -2.5, 0.1, 1.0 / 3.0, 1e300, -2.5e-300, DBL_MAX,
                            DBL_MIN, 4.9406564584124654e-324, 123456789.125};
  const INT_PTR pointers[] = {0, -1, 0x7FFF1234, INTPTR_MAX, INTPTR_MIN};
  const bool bools[] = {false, true};

  OVPropertySet source;
  for (size_t i = 0; i < std::size(ints); ++i) source.SetInt(OVString(L"int%d", OVFormatArg(static_cast<int>(i))), ints[i]);
  for (size_t i = 0; i < std::size(doubles); ++i) {
    source.SetDouble(OVString(L"double%d", OVFormatArg(static_cast<int>(i))), doubles[i]);
  }
  for (size_t i = 0; i < std::size(pointers); ++i) {
    source.SetPointer(OVString(L"pointer%d", OVFormatArg(static_cast<int>(i))), pointers[i]);
  }
  for (size_t i = 0; i < std::size(bools); ++i) {
    bool value = bools[i];
    source.ExchangeBool(false, OVString(L"bool%d", OVFormatArg(static_cast<int>(i))), value);
  }

  for (Form form : kForms) {
    SCOPED_TRACE(FormName(form));
    OVPropertySet target;
    ASSERT_TRUE(RoundTrip(form, source, target));
    EXPECT_EQ(target.GetCount(), source.GetCount());
    for (size_t i = 0; i < std::size(ints); ++i) {
      EXPECT_EQ(target.GetInt(OVString(L"int%d", OVFormatArg(static_cast<int>(i))), 99), ints[i]);
    }
    for (size_t i = 0; i < std::size(doubles); ++i) {
      EXPECT_EQ(target.GetDouble(OVString(L"double%d", OVFormatArg(static_cast<int>(i))), 99.0),
                doubles[i]);
    }
    for (size_t i = 0; i < std::size(pointers); ++i) {
      EXPECT_EQ(target.GetPointer(OVString(L"pointer%d", OVFormatArg(static_cast<int>(i))), 99),
                pointers[i]);
    }
    for (size_t i = 0; i < std::size(bools); ++i) {
      // The variable starts as the opposite of the expected value. ExchangeBool leaves it alone
      // when the name is missing, so a lost property cannot pass by luck.
      bool value = !bools[i];
      target.ExchangeBool(true, OVString(L"bool%d", OVFormatArg(static_cast<int>(i))), value);
      EXPECT_EQ(value, bools[i]);
    }
  }
}

TEST(OVPropertySet, EmptySet_RoundTripsThroughEverySerialForm) {
  OVPropertySet empty;
  for (Form form : kForms) {
    SCOPED_TRACE(FormName(form));
    OVPropertySet target;
    target.SetString(L"Stale", OVString(L"x"), false);
    ASSERT_TRUE(RoundTrip(form, empty, target));
    EXPECT_EQ(target.GetCount(), 0);
  }
}

TEST(OVPropertySet, Deserialize_ReadsWorkedExampleAndSerializeWritesItBack) {
  OVPropertySet set;
  set.Deserialize(OVString(L"(1:1)(4:Name)(1:x)"));
  EXPECT_EQ(set.GetCount(), 1);
  const auto contents = Contents(set);
  ASSERT_EQ(contents.size(), 1u);
  EXPECT_EQ(contents.begin()->second.first, L"Name");
  EXPECT_EQ(contents.begin()->second.second, L"x");
  OVString out;
  set.Serialize(out, true);
  EXPECT_EQ(Wide(out), L"(1:1)(4:Name)(1:x)");
  // Without values the count is written as 0 even though the set holds one property. The short
  // text is thus a complete record of an empty set, and a reader does not go looking for pairs
  // that were never written.
  OVString countOnly(L">");
  set.Serialize(countOnly, false);
  EXPECT_EQ(Wide(countOnly), L">(1:0)");
}

TEST(OVPropertySet, Serialize_ValueHoldingDelimitersAndNonBmpIsOneField) {
  OVPropertySet set;
  set.SetString(L"k", OVString(L"a)b:(c\U0001F3B5"), false);
  OVString out;
  set.Serialize(out, true);
  // The length counts UTF-16 units, so the pair counts twice.
  EXPECT_EQ(Wide(out), L"(1:1)(1:k)(8:a)b:(c\U0001F3B5)");
  // A lone surrogate is carried as the unit it is.
  OVPropertySet lone;
  // The text is built unit by unit because a string literal cannot name a surrogate with a
  // universal character name.
  const wchar_t loneText[] = {L'x', static_cast<wchar_t>(0xD800), L'y', 0};
  lone.SetString(L"k", OVString(loneText), false);
  OVString loneOut;
  lone.Serialize(loneOut, true);
  OVPropertySet read;
  read.Deserialize(loneOut);
  EXPECT_EQ(Wide(read.GetString(L"k", nullptr)), loneText);
}

TEST(OVPropertySet, DeserializeAt_ReadsSetsThatFollowOneAnother) {
  OVPropertySet first, second, empty;
  first.SetString(L"a", OVString(L"1"), false);
  second.SetString(L"b", OVString(L"2"), false);
  second.SetString(L"c", OVString(), false);
  OVString text;
  first.Serialize(text, true);
  empty.Serialize(text, true);
  second.Serialize(text, true);
  // Reading one record must leave position at the start of the next. The three records end at 15,
  // 20 and 44, and this last field takes the text to 55. The empty set still takes five units, so
  // it is not lost between its neighbours.
  text.SerializeText(L"trailer");

  int position = 0;
  OVPropertySet read;
  read.DeserializeAt(text, position);
  EXPECT_TRUE(read.IsEqual(first));
  read.DeserializeAt(text, position);
  EXPECT_EQ(read.GetCount(), 0);
  read.DeserializeAt(text, position);
  EXPECT_TRUE(read.IsEqual(second));
  OVString trailer;
  EXPECT_TRUE(text.LoadField(&position, trailer));
  EXPECT_EQ(Wide(trailer), L"trailer");
  EXPECT_EQ(position, text.GetLength());
}

// Serialised sets come from files and other processes: counts that lie, fields cut
// short and lengths that overflow must give the pairs that could be read, a position
// inside the text, and nothing else.
TEST(OVPropertySet, DeserializeAt_HostileInputGivesReadablePairsOnly) {
  struct Case {
    const wchar_t* text;
    int count;          // properties read
    const wchar_t* a;   // value of "a", or null when absent
    int position;       // where reading stopped
  };
  // A name is consumed only together with its value. In "(1:1)(1:a)(5:b)" the name can be read but
  // the value claims more than is left, so position stays at 5, behind the count. Likewise
  // "(3:100)(1:a)(1:b)(1:a)" stops at 17, before the last name. Text that does not start with a
  // field leaves position at 0, and a count such as "x" or "-5" is consumed but yields no pairs.
  const Case cases[] = {
      {L"", 0, nullptr, 0},
      {L"garbage", 0, nullptr, 0},
      {L"x(1:1)(1:a)(1:b)", 0, nullptr, 0},
      {L"(1:0)", 0, nullptr, 5},
      {L"(1:1)(1:a)(1:b)", 1, L"b", 15},
      {L"(2:-5)(1:a)(1:b)", 0, nullptr, 6},
      {L"(1:x)(1:a)(1:b)", 0, nullptr, 5},
      // A count far beyond the text: only the pair that is there is read.
      {L"(10:2147483647)(1:a)(1:b)", 1, L"b", 25},
      {L"(10:9999999999)(1:a)(1:b)", 1, L"b", 25},
      {L"(3:100)(1:a)(1:b)(1:a)", 1, L"b", 17},
      // The count promises a second pair that is not there: no empty name is stored.
      {L"(1:2)(1:a)(1:b)", 1, L"b", 15},
      {L"(1:2)(1:a)(1:b)(1:c)", 1, L"b", 15},
      // Fields cut short or with lengths beyond the text.
      {L"(1:1)(1:a)(5:b)", 0, nullptr, 5},
      {L"(1:1)(1:a)(1:b", 0, nullptr, 5},
      {L"(1:1)(1:a", 0, nullptr, 5},
      {L"(1:1)(99999999999:a)(1:b)", 0, nullptr, 5},
      {L"(1:1)(2147483647:a)(1:b)", 0, nullptr, 5},
      {L"(1:1)(-1:a)(1:b)", 0, nullptr, 5},
      // Same name twice: the later value wins, one property.
      {L"(1:2)(1:a)(1:1)(1:A)(1:2)", 1, L"2", 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVPropertySet set;
    // The old property must go even when not a single field can be read, as with "garbage", so a
    // failed read never leaves earlier contents behind.
    set.SetString(L"Stale", OVString(L"x"), false);
    int position = 0;
    const OVString text(c.text);
    set.DeserializeAt(text, position);
    EXPECT_EQ(set.GetCount(), c.count);
    EXPECT_FALSE(set.Contains(L"Stale"));
    EXPECT_FALSE(set.Contains(L""));
    if (c.a != nullptr) {
      EXPECT_EQ(Wide(set.GetString(L"a", L"absent")), c.a);
    }
    EXPECT_EQ(position, c.position);
    EXPECT_GE(position, 0);
    EXPECT_LE(position, text.GetLength());
  }
}

TEST(OVPropertySet, Deserialize_HugeCountOverLongTextStopsAtTheText) {
  // Many valid pairs under a count that claims far more: every pair is read, nothing
  // beyond, and no allocation follows the claimed count.
  OVString text;
  // This writes the count field by hand, since Serialize would write the true number. The 2000
  // fields that follow are the names and values of 1000 pairs.
  text.SerializeInt(INT_MAX);
  for (int i = 0; i < 1000; ++i) {
    text.SerializeText(OVString(L"n%d", OVFormatArg(i)));
    text.SerializeText(OVString(L"v%d", OVFormatArg(i)));
  }
  OVPropertySet set;
  set.Deserialize(text);
  EXPECT_EQ(set.GetCount(), 1000);
  EXPECT_EQ(Wide(set.GetString(L"n999", nullptr)), L"v999");
}

// ---- Versioned XML ----

TEST(OVPropertySet, ToXML_WritesRootVersionItemsAndEmptyElements) {
  struct Case {
    const char* what;
    const wchar_t* name;    // null: empty set
    const wchar_t* value;
    bool emptyWhenNoValues;
    const wchar_t* root;
    double version;
    const wchar_t* expected;
  };
  // No case holds more than one property, so the whole document can be compared without depending
  // on the walking order. The "one item" case passes emptyWhenNoValues as true to show that the
  // flag matters only for an empty set.
  const Case cases[] = {
      {"empty set, empty when no values", nullptr, nullptr, true, L"XMLPH", 1.0, L""},
      {"empty set written", nullptr, nullptr, false, L"XMLPH", 1.0,
       L"<XMLPH version=\"1.0\">\r\n</XMLPH>"},
      {"one item", L"Text", L"a<b", true, L"XMLPH", 1.0,
       L"<XMLPH version=\"1.0\">\r\n<Item Name=\"Text\">a&lt;b</Item>\r\n</XMLPH>"},
      {"empty value as empty element", L"Flag", L"", false, L"Settings", 2.0,
       L"<Settings version=\"2.0\">\r\n<Item Name=\"Flag\"/>\r\n</Settings>"},
      {"quote in name", L"a\"b", L"v", false, L"R", 1.5,
       L"<R version=\"1.5\">\r\n<Item Name=\"a&quot;b\">v</Item>\r\n</R>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVPropertySet set;
    if (c.name != nullptr) set.SetString(c.name, OVString(c.value), false);
    EXPECT_EQ(Wide(set.ToXML(OVString(c.root), c.emptyWhenNoValues, c.version)), c.expected);
  }
}

TEST(OVPropertySet, FromXML_ChecksRootAndVersionAndLeavesSetEmptyOnRefusal) {
  struct Case {
    const char* what;
    const wchar_t* text;
    double version;
    bool result;
    int count;
  };
  // The version is compared as a number, so "1.0" and "1,0" both match 1.0, and a missing
  // attribute matches only when 0.0 is asked for. In the last case the item "a" sits inside Group
  // and is passed over, leaving just "b", because only direct children of the root are read.
  const Case cases[] = {
      {"empty text is an empty set", L"", 1.0, true, 0},
      {"point version", L"<XMLPH version=\"1.0\">\r\n<Item Name=\"a\">1</Item>\r\n</XMLPH>", 1.0,
       true, 1},
      {"comma version", L"<XMLPH version=\"1,0\"><Item Name=\"a\">1</Item></XMLPH>", 1.0, true, 1},
      {"other version refused", L"<XMLPH version=\"2.0\"><Item Name=\"a\">1</Item></XMLPH>", 1.0,
       false, 0},
      {"missing version reads as 0", L"<XMLPH><Item Name=\"a\">1</Item></XMLPH>", 1.0, false, 0},
      {"missing version asked as 0", L"<XMLPH><Item Name=\"a\">1</Item></XMLPH>", 0.0, true, 1},
      {"other root refused", L"<Other version=\"1.0\"><Item Name=\"a\">1</Item></Other>", 1.0,
       false, 0},
      {"root without items", L"<XMLPH version=\"1.0\"></XMLPH>", 1.0, true, 0},
      {"not XML at all", L"(1:1)(1:a)(1:b)", 1.0, false, 0},
      {"truncated document", L"<XMLPH version=\"1.0\"><Item Name=\"a\">1</It", 1.0, true, -1},
      {"items elsewhere are not read",
       L"<XMLPH version=\"1.0\"><Group><Item Name=\"a\">1</Item></Group><Item Name=\"b\">2</Item></XMLPH>",
       1.0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVPropertySet set;
    set.SetString(L"Stale", OVString(L"x"), false);
    EXPECT_EQ(set.FromXML(OVString(c.text), OVString(L"XMLPH"), c.version), c.result);
    EXPECT_FALSE(set.Contains(L"Stale"));
    // A negative count means that the number is not pinned: for the truncated document only the
    // result and the removal of the old property are checked.
    if (c.count >= 0) {
      EXPECT_EQ(set.GetCount(), c.count);
    }
  }
}

TEST(OVPropertySet, VersionedXMLUnderXMLPHRoot_IsReadByPropertyHash) {
  OVPropertySet set;
  FillTextCases(set);
  OVPropertyHash hash;
  // The hash reads only "1.0" exactly, which the versioned writer gives for 1.0.
  ASSERT_TRUE(hash.FromXML(set.ToXML(OVString(L"XMLPH"), false, 1.0).GetText()));
  EXPECT_EQ(hash.GetCount(), set.GetCount());
  for (const PropertyTextCase& c : kPropertyTextCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wide(hash.GetString(c.name, OVString(L"absent"))), c.value);
  }
}

TEST(OVPropertySet, ToDisplayText_OneLinePerPropertyWithPrefixAndSuffix) {
  OVPropertySet set;
  set.SetString(L"Name", OVString(L"x"), false);
  EXPECT_EQ(Wide(set.ToDisplayText(OVString(), OVString(L"\r\n"))), L"Name: x\r\n");
  EXPECT_EQ(Wide(set.ToDisplayText(OVString(L"- "), OVString(L";"))), L"- Name: x;");
  // The "%s" has to come out as it is, which shows that values are not used as format strings.
  set.SetString(L"Other", OVString(L"%s \U0001F3B5"), false);
  const OVString lines = set.ToDisplayText(OVString(), OVString(L"\n"));
  EXPECT_NE(lines.Find(L"Name: x\n"), -1);
  EXPECT_NE(lines.Find(L"Other: %s \U0001F3B5\n"), -1);
  // The lines can come in either order, so the total length is what rules out extra text: "Name:
  // x" and its line end make 8 units, and the other line makes 13, with the emoji counting as two.
  EXPECT_EQ(lines.GetLength(), 8 + 13);
}

TEST(OVPropertySet, Exchange_LoadKeepsCurrentValueForMissingNameAndStoreWrites) {
  OVPropertySet set;
  int number = 7;
  double ratio = 1.5;
  OVString text(L"keep");
  bool flag = true;
  set.ExchangeInt(true, L"Number", number);
  set.ExchangeDouble(true, L"Ratio", ratio);
  set.ExchangeString(true, L"Text", text);
  set.ExchangeBool(true, L"Flag", flag);
  // Loading from an empty set leaves all four variables as they were, and the count of 0 below
  // shows that loading does not store the defaults either.
  EXPECT_EQ(number, 7);
  EXPECT_EQ(ratio, 1.5);
  EXPECT_EQ(Wide(text), L"keep");
  EXPECT_TRUE(flag);
  EXPECT_EQ(set.GetCount(), 0);

  number = -3;
  ratio = 0.125;
  text = L"";
  flag = false;
  set.ExchangeInt(false, L"Number", number);
  set.ExchangeDouble(false, L"Ratio", ratio);
  set.ExchangeString(false, L"Text", text);
  set.ExchangeBool(false, L"Flag", flag);
  EXPECT_EQ(Wide(set.GetString(L"Number", nullptr)), L"-3");
  EXPECT_EQ(Wide(set.GetString(L"Ratio", nullptr)), L"0.125");
  EXPECT_TRUE(set.Contains(L"Text"));  // an empty text is stored, not removed
  EXPECT_EQ(Wide(set.GetString(L"Flag", nullptr)), L"0");

  // The variables are set to values unlike the stored ones, so the loads below have to overwrite
  // them. The names are also given in another letter case.
  number = 0;
  ratio = 0;
  text = L"x";
  flag = true;
  set.ExchangeInt(true, L"number", number);
  set.ExchangeDouble(true, L"RATIO", ratio);
  set.ExchangeString(true, L"text", text);
  set.ExchangeBool(true, L"flag", flag);
  EXPECT_EQ(number, -3);
  EXPECT_EQ(ratio, 0.125);
  EXPECT_EQ(Wide(text), L"");
  EXPECT_FALSE(flag);
  // Storing through ExchangeBool writes only 0 or 1, but loading takes a 2 as true as well.
  set.SetString(L"Flag", OVString(L"2"), false);
  set.ExchangeBool(true, L"Flag", flag);
  EXPECT_TRUE(flag);
}

TEST(OVPropertySet, GetNextProperty_WalksEveryPropertyOnce) {
  OVPropertySet set;
  for (int i = 0; i < 100; ++i) {
    set.SetInt(OVString(L"Key%d", OVFormatArg(i)), i);
  }
  std::vector<bool> seen(100, false);
  OVHashPosition position = set.GetFirstPosition();
  OVString name, value;
  int walked = 0;
  while (set.GetNextProperty(position, name, value)) {
    ++walked;
    ASSERT_TRUE(name.BeginsWith(L"Key"));
    // The number after the three letters of "Key" is the index that was stored, so name and value
    // can be checked against each other for each step of the walk, whatever its order.
    const int i = name.MidToEnd(3).ToInt();
    ASSERT_GE(i, 0);
    ASSERT_LT(i, 100);
    // A repeated property fails here and a skipped one makes the count below fall short of 100, so
    // both checks are needed.
    EXPECT_FALSE(seen[i]);
    seen[i] = true;
    EXPECT_EQ(value.ToInt(), i);
  }
  EXPECT_EQ(walked, 100);
  EXPECT_FALSE(set.GetNextProperty(position, name, value));
}

// ---- Request parameters ----

TEST(OVPropertySetRequestParameters, QueryPairsWithAndWithoutDecoding) {
  struct Expected {
    const wchar_t* name;
    const wchar_t* value;
  };
  struct Case {
    const wchar_t* url;
    bool decode;
    std::vector<Expected> pairs;
  };
  // Decoding runs once and leaves a plus sign alone: "%2541" becomes "%41", not "A", and "a+b"
  // stays as it is. Percent bytes are taken as UTF-8, so "%C3%A9" gives one letter. A name without
  // "=" is stored with an empty value, while the empty pieces around "&&" and after a final "&"
  // store nothing. Only the first "?" and the first "=" of a pair divide.
  const Case cases[] = {
      {L"http://host/p?a=1&b&c=x%20y", true, {{L"a", L"1"}, {L"b", L""}, {L"c", L"x y"}}},
      {L"http://host/p?a=1&b&c=x%20y", false, {{L"a", L"1"}, {L"b", L""}, {L"c", L"x%20y"}}},
      {L"http://host/p", true, {}},
      {L"http://host/p?", true, {}},
      {L"http://host/p?a=1&&b=2&", true, {{L"a", L"1"}, {L"b", L"2"}}},
      {L"http://host/p?q=a+b", true, {{L"q", L"a+b"}}},
      {L"http://host/p?q=%2541", true, {{L"q", L"%41"}}},
      {L"http://host/p?q=%C3%A9t%C3%A9", true, {{L"q", L"\u00E9t\u00E9"}}},
      {L"http://host/p?e=a=b=c", true, {{L"e", L"a=b=c"}}},
      {L"http://host/p?x=1&X=2", true, {{L"x", L"2"}}},
      {L"http://host/p?u=a?b", true, {{L"u", L"a?b"}}},
      {L"?n%20m=v", true, {{L"n m", L"v"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    SCOPED_TRACE(c.decode);
    OVPropertySet set;
    set.SetString(L"Stale", OVString(L"x"), false);
    ParseRequestParameters(set, OVString(c.url), OVString(), c.decode);
    // The expected pairs leave out "Stale", so the count also shows that the earlier contents of
    // the target are dropped.
    EXPECT_EQ(set.GetCount(), static_cast<int>(c.pairs.size()));
    for (const Expected& e : c.pairs) {
      SCOPED_TRACE(e.name);
      EXPECT_EQ(Wide(set.GetString(e.name, L"absent")), e.value);
    }
  }
}

TEST(OVPropertySetRequestParameters, MultipartBodyFieldsAfterQueryPairs) {
  // The second part has extra blanks and capitals in its disposition, which must not matter. The
  // attachment part is passed over without ending the reading, since the "empty" part after it is
  // still expected.
  const OVString body(
      L"----Boundary42\r\n"
      L"Content-Disposition: form-data; name=\"title\"\r\n"
      L"\r\n"
      L"Hello \U0001F3B5 world\r\n"
      L"----Boundary42\r\n"
      L"Content-Disposition:  FORM-DATA ; name=\"a\"\r\n"
      L"\r\n"
      L"from body\r\n"
      L"----Boundary42\r\n"
      L"Content-Disposition: attachment; name=\"skipped\"\r\n"
      L"\r\n"
      L"no\r\n"
      L"----Boundary42\r\n"
      L"Content-Disposition: form-data; name=\"empty\"\r\n"
      L"\r\n"
      L"\r\n"
      L"----Boundary42--\r\n");
  OVPropertySet set;
  ParseRequestParameters(set, OVString(L"http://h/?a=query&q=1"), body, true);
  // The four properties are title, a, q and empty. The name "a" comes from both query and body but
  // counts once.
  EXPECT_EQ(set.GetCount(), 4);
  EXPECT_EQ(Wide(set.GetString(L"title", L"absent")), L"Hello \U0001F3B5 world");
  EXPECT_EQ(Wide(set.GetString(L"a", L"absent")), L"from body");  // the later pair wins
  EXPECT_EQ(Wide(set.GetString(L"q", L"absent")), L"1");
  // An empty field is stored as present with an empty value. Were it dropped, the default "absent"
  // would come back.
  EXPECT_EQ(Wide(set.GetString(L"empty", L"absent")), L"");
  EXPECT_FALSE(set.Contains(L"skipped"));
}

TEST(OVPropertySetRequestParameters, MalformedBodiesGiveNoPairsAndNoHang) {
  const wchar_t* bodies[] = {
      L"\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nv",  // no boundary line
      L"just one line",
      L"--b\r\nContent-Disposition: form-data name=\"a\"\r\n\r\nv",  // no ';'
      L"--b\r\nContent-Disposition: form-data; name=a\r\n\r\nv",    // no quoted name
      L"--b\r\nContent-Disposition: form-data; name=\"a",           // unclosed name
      L"--b\r\nno disposition here\r\n--b--",
  };
  for (const wchar_t* body : bodies) {
    SCOPED_TRACE(body);
    OVPropertySet set;
    // The URL has no query, so any property found afterwards could only have come from the
    // malformed body.
    ParseRequestParameters(set, OVString(L"http://h/"), OVString(body), true);
    EXPECT_EQ(set.GetCount(), 0);
  }
}
