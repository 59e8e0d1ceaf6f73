// Tests of the length-prefixed field records: writers, the sequential reader, the front
// readers and their refusal of hostile lengths.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVFieldRecords.h"
#include "core/OVNumbers.h"
#include "core/OVString.h"
#include "core/OVStringEdit.h"
#include "testing/OVMutations.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Units;
using ovtest::Wide;

// Each writer returns the length of the whole record, not of the field it added, so the expected
// numbers run on: "(3:abc)" adds 7 to 8 and gives 15, "(11:-2147483648)" adds 16 to 21 and gives
// 37. A null value is written like an empty one, as "(0:)".
TEST(OVFieldRecordsWrite, SerializeAppendsFieldsAndReturnsTheLength) {
  OVString record;
  EXPECT_EQ(record.SerializeText(L""), 4);
  EXPECT_EQ(Wide(record), L"(0:)");
  EXPECT_EQ(record.SerializeText(nullptr), 8);
  EXPECT_EQ(record.SerializeText(L"abc"), 15);
  EXPECT_EQ(record.SerializeInt(-5), 21);
  EXPECT_EQ(record.SerializeInt(INT_MIN), 37);
  EXPECT_EQ(record.SerializeInt(0), 42);
  EXPECT_EQ(Wide(record), L"(0:)(0:)(3:abc)(2:-5)(11:-2147483648)(1:0)");

  // The copy is taken before one more field is appended. If the writer changed a buffer that both
  // strings use, the copy would no longer match the old text.
  OVString shared = record;
  record.SerializeText(L"x");
  EXPECT_EQ(Wide(shared), L"(0:)(0:)(3:abc)(2:-5)(11:-2147483648)(1:0)");

  // "(1500:" and ")" add 7 characters, so the new length is 1507. AppendField rounds its request
  // up to the next 1,024-unit step, (1507 / 1024 + 1) * 1024 = 2048, which is the least capacity
  // expected here.
  OVString big;
  std::wstring value(1500, L'v');
  EXPECT_EQ(big.SerializeText(value.c_str()), 1500 + 7);
  EXPECT_GE(big.GetCapacity(), 2048);
  std::wstring expected = L"(1500:" + value + L")";
  EXPECT_EQ(Wide(big), expected);
}

// Makes the first buffer of a string and, when that buffer is given back, overwrites
// its characters and keeps the block until the allocator goes, so that a read of a
// released buffer sees the marks instead of the old text. Everything else goes to the
// process manager.
class ScribblingAllocator final : public ovtest::BlockMakingAllocator {
 public:
  // Released blocks are deleted only here, so the allocator must outlive each string that took a
  // buffer from it.
  ~ScribblingAllocator() {
    for (char* block : released_) delete[] block;
  }
  OVStringHeader* Allocate(int characters, bool) override {
    // One cell more than asked for leaves room for the terminating NUL. The cast comes before the
    // addition, so the size is worked out in size_t and not in int.
    char* block = new char[sizeof(OVStringHeader) + (static_cast<size_t>(characters) + 1) * sizeof(wchar_t)];
    OVStringHeader* header = reinterpret_cast<OVStringHeader*>(block);
    header->manager = this;
    header->length = characters;
    header->capacity = characters + 1;
    header->refCount = 1;
    return header;
  }
  void Free(OVStringHeader* header) override {
    if (header == nullptr) return;
    // The capacity includes the terminator's cell, so the old NUL is overwritten too and a wcslen
    // on the released text would not stop at its former end.
    for (int i = 0; i < header->capacity; ++i) header->Text()[i] = L'#';
    // The header stands at the start of the block, so this cast gives back the pointer that new
    // char[] returned, which delete[] needs.
    released_.push_back(reinterpret_cast<char*>(header));
  }

 private:
  std::vector<char*> released_;
};

// Passes the writer a pointer into the record it appends to. AppendField has to copy that value
// before LockBuffer moves the text, or the field would be filled with the '#' marks of the
// released buffer.
TEST(OVFieldRecordsWrite, SerializeText_ValueFromTheRecordsOwnBufferSurvivesItsGrowth) {
  struct Case {
    int initialUnits;  // the buffer grows while the field is written
    int valueOffset;
  };
  // The new lengths ask for more room than the initial text: 3 units become 10 and request 1024,
  // 900 units with the value at 450 become 1356 and request 2048, 2000 units with a one-unit value
  // become 2005 and request 2048.
  const Case cases[] = {{3, 0}, {900, 0}, {900, 450}, {2000, 1999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.initialUnits << " from " << c.valueOffset);
    std::wstring initial;
    // Cycling letters make a wrong offset visible: unit 450 is 'i', as 450 % 26 is 8, while unit 0
    // is 'a'.
    for (int i = 0; i < c.initialUnits; ++i) initial.push_back(static_cast<wchar_t>(L'a' + i % 26));
    // Declared before the record so that it is destroyed after it; the record's first buffer comes
    // from here.
    ScribblingAllocator allocator;
    OVString record;
    {
      OVStringWriter writer(record, c.initialUnits, &allocator);
      for (wchar_t unit : initial) writer.Put(unit);
    }
    ASSERT_EQ(Wide(record), initial);
    // The expected value is cut from the separate std::wstring, so it does not depend on the
    // buffer that the write replaces.
    const std::wstring value = initial.substr(static_cast<size_t>(c.valueOffset));
    const int length = record.SerializeText(record.GetText() + c.valueOffset);
    const std::wstring expected = initial + L"(" + std::to_wstring(value.size()) + L":" + value + L")";
    EXPECT_EQ(length, static_cast<int>(expected.size()));
    EXPECT_EQ(Wide(record), expected);
  }
}

TEST(OVFieldRecordsWrite, SerializeDoubleUsesTheShortestDigits) {
  OVString record;
  // The values are compared exactly when read back, so the digits written must identify the same
  // double, including the very small -2.5e-300.
  record.SerializeDouble(0.1);
  record.SerializeDouble(-2.5e-300);
  record.SerializeDouble(12.0);
  // The text uses the separator of the running process, so the expected field is built from it
  // rather than from a fixed '.'.
  std::wstring separator(1, GetDecimalSeparator());
  EXPECT_EQ(Wide(record).substr(0, 7), L"(3:0" + separator + L"1)");
  EXPECT_EQ(record.LoadDouble(9, true), 0.1);
  EXPECT_EQ(record.LoadDouble(9, true), -2.5e-300);
  EXPECT_EQ(record.LoadDouble(9, true), 12.0);
  // Each read with remove set takes one field off the front, in writing order; an empty record
  // shows that the closing parentheses went with them.
  EXPECT_TRUE(record.IsEmpty());
}

// ---- Sequential reader ----

TEST(OVFieldRecordsRead, LoadField_WalksTheRecord) {
  OVString record;
  record.SerializeText(L"abc");
  record.SerializeText(L"de");
  ASSERT_EQ(Wide(record), L"(3:abc)(2:de)");
  int position = 0;
  OVString value;
  EXPECT_TRUE(record.LoadField(&position, value, L"default"));
  EXPECT_EQ(Wide(value), L"abc");
  EXPECT_EQ(position, 7);
  EXPECT_TRUE(record.LoadField(&position, value, L"default"));
  EXPECT_EQ(Wide(value), L"de");
  EXPECT_EQ(position, 13);
  // At 13, the record's length, no field can start: the output is set to the default and the
  // position stays where it was.
  EXPECT_FALSE(record.LoadField(&position, value, L"default"));
  EXPECT_EQ(Wide(value), L"default");
  EXPECT_EQ(position, 13);
}

TEST(OVFieldRecordsRead, LoadField_ValuesMayHoldAnyUnits) {
  // Values that look like fields or hold parentheses and colons would mislead a reader that
  // searched for ')'. The length counts units, so the pair \xD83D\xDE00 is written with length 2.
  const wchar_t* values[] = {L"", L"(3:x)", L")(", L"a:b", L"\xD83D\xDE00", L"((((("};
  OVString record;
  for (const wchar_t* v : values) record.SerializeText(v);
  int position = 0;
  for (const wchar_t* v : values) {
    SCOPED_TRACE(testing::Message() << "value " << v);
    OVString value;
    EXPECT_TRUE(record.LoadField(&position, value));
    EXPECT_EQ(Wide(value), v);
  }
  EXPECT_EQ(position, record.GetLength());

  // A NUL unit inside a value is counted like any other.
  OVString withNul = Units(L"(3:a\0b)(1:c)", 12);
  position = 0;
  OVString value;
  EXPECT_TRUE(withNul.LoadField(&position, value));
  EXPECT_EQ(Wide(value), std::wstring(L"a\0b", 3));
  EXPECT_TRUE(withNul.LoadField(&position, value));
  EXPECT_EQ(Wide(value), L"c");

  // And written whole from a string: the length prefix carries it.
  OVString written;
  // The OVString overload takes GetLength as the size. The pointer overload measures with wcslen
  // and would stop at the NUL, writing "(1:a)".
  written.SerializeText(Units(L"a\0b", 3));
  written.SerializeText(OVString(L"c"));
  EXPECT_EQ(Wide(written), Wide(withNul));
}

// Mutated records: every field read is written back to the same field.
TEST(OVFieldRecordsRead, LoadField_MutationSweep) {
  const std::wstring record = L"(3:abc)(0:)(12:(1:x)(2:yz))(03:a:b)";
  ovtest::ForEachMutation(record, [](const std::wstring& mutated) {
    // The size is passed explicitly, so a NUL among the mutated characters would not shorten the
    // text.
    const OVString text = Units(mutated.c_str(), static_cast<int>(mutated.size()));
    int position = 0;
    OVString value;
    while (position < text.GetLength()) {
      const int before = position;
      // A refused field ends the walk, since its position may rest in the middle of the field and
      // marks no start of a next one.
      if (!text.LoadField(&position, value)) break;
      OVString written;
      written.SerializeText(value);
      int again = 0;
      OVString reread;
      ASSERT_TRUE(written.LoadField(&again, reread));
      // Values are compared and not the field text, because the writer drops leading zeros: a
      // length read as "03" is written back as "3".
      EXPECT_EQ(Wide(reread), Wide(value));
      // Each accepted field must move the position on, or this loop would not end. A failed ASSERT
      // leaves only the lambda, so it ends the current mutation's walk.
      ASSERT_GT(position, before);
    }
  });
}

TEST(OVFieldRecordsRead, LoadField_RefusesMalformedAndHostileFields) {
  struct Case {
    const wchar_t* text;
    int position;
    bool ok;
    const wchar_t* value;
  } cases[] = {
      {L"(0:)", 0, true, L""},
      {L"(03:abc)", 0, true, L"abc"},
      {L"xx(1:a)", 2, true, L"a"},
      {L"(3:ab)", 0, false, L"dflt"},
      {L"(3:abcd)", 0, false, L"dflt"},
      {L"(3:abc", 0, false, L"dflt"},
      {L"(4:abc)", 0, false, L"dflt"},
      {L"(x:abc)", 0, false, L"dflt"},
      {L"(:abc)", 0, false, L"dflt"},
      {L"(-1:abc)", 0, false, L"dflt"},
      {L"(+3:abc)", 0, false, L"dflt"},
      {L"( 3:abc)", 0, false, L"dflt"},
      {L"(3abc)", 0, false, L"dflt"},
      {L"3:abc)", 0, false, L"dflt"},
      {L"(3", 0, false, L"dflt"},
      {L"(", 0, false, L"dflt"},
      {L"", 0, false, L"dflt"},
      {L"(\x0663:abc)", 0, false, L"dflt"},  // only ASCII digits count
      {L"(2147483647:abc)", 0, false, L"dflt"},
      {L"(2147483646:abc)", 0, false, L"dflt"},
      {L"(2147483648:abc)", 0, false, L"dflt"},
      {L"(4294967299:abc)", 0, false, L"dflt"},
      {L"(99999999999999999999999:abc)", 0, false, L"dflt"},
      {L"(1:a)", -1, false, L"dflt"},
      {L"(1:a)", 5, false, L"dflt"},
      {L"(1:a)", INT_MAX, false, L"dflt"},
      {L"(1:a)", INT_MIN, false, L"dflt"},
      {L"(1:a)", 1, false, L"dflt"},
  };
  // The large lengths are stopped at different steps. 2147483647 fits an int and fails the 64-bit
  // comparison with the text that is left; 2147483648 already fails in ReadFieldLength. 4294967299
  // is 2^32 + 3, so a reader that cut it to 32 bits would see 3 and wrongly accept "abc".
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " at " << c.position);
    OVString record(c.text);
    int position = c.position;
    // The old content shows that a refused read still replaces the output, here with the default.
    OVString value(L"old");
    EXPECT_EQ(record.LoadField(&position, value, L"dflt"), c.ok);
    EXPECT_EQ(Wide(value), c.value);
    if (c.ok) {
      EXPECT_EQ(position, record.GetLength());
    } else if (c.position >= 0 && c.position < record.GetLength()) {
      // A field refused partway leaves the position where reading stopped: "(3:ab)" gives 3, just
      // after the ':', because 3 + 1 characters are needed and only 3 are left.
      EXPECT_GE(position, c.position);
      EXPECT_LE(position, record.GetLength());
    } else {
      // A position outside the text comes back unchanged, including 0 in an empty record.
      EXPECT_EQ(position, c.position);
    }
  }
  OVString value(L"old");
  int position = 0;
  // A null default leaves an empty output, not the old value.
  EXPECT_FALSE(OVString(L"(").LoadField(&position, value, nullptr));
  EXPECT_TRUE(value.IsEmpty());
}

TEST(OVFieldRecordsRead, LoadField_RefusesToReadIntoTheRecordItself) {
  OVString record(L"(3:abc)");
  int position = 0;
  // The refusal comes before the output is assigned, so the record does not receive even the
  // default "x".
  EXPECT_FALSE(record.LoadField(&position, record, L"x"));
  EXPECT_EQ(Wide(record), L"(3:abc)");
}

TEST(OVFieldRecordsRead, LoadInt_GivesTheDefaultForEmptyOrBrokenFields) {
  OVString record(L"(2:42)(3:-17)(0:)(1:x)(5:12");
  int position = 0;
  EXPECT_EQ(record.LoadInt(&position, 9), 42);
  EXPECT_EQ(record.LoadInt(&position, 9), -17);
  // The field is well formed, but LoadInt treats an empty value as missing and gives the default.
  EXPECT_EQ(record.LoadInt(&position, 9), 9);
  // "x" is not empty, so it goes to ParseInt and yields 0 instead of the default.
  EXPECT_EQ(record.LoadInt(&position, 9), 0);
  // "(5:12" needs 6 characters after the ':' and has 2, so LoadField fails and its empty default
  // leads to 9.
  EXPECT_EQ(record.LoadInt(&position, 9), 9);
}

TEST(OVFieldRecordsRead, LoadField_ReadsARecordWrittenByAnIndependentWriter) {
  // The first line of the fixture holds the whole record, and each later line holds one value
  // expected from it.
  std::wstring lines = ovtest::ReadUtf8File(ovtest::FixturePath(L"field_records.txt"));
  std::wistringstream stream(lines);
  std::vector<std::wstring> texts;
  for (std::wstring line; std::getline(stream, line);) {
    std::wstring text;
    // Only whole groups of four digits are taken, so a leftover such as a carriage return at the
    // line's end is ignored.
    for (size_t i = 0; i + 4 <= line.size(); i += 4) {
      // Each unit is four hexadecimal digits, low byte first.
      unsigned low = std::stoul(line.substr(i, 2), nullptr, 16);
      unsigned high = std::stoul(line.substr(i + 2, 2), nullptr, 16);
      // For example, "4100" gives low 0x41 and high 0x00, which is the unit 'A'.
      text.push_back(static_cast<wchar_t>(low | (high << 8)));
    }
    texts.push_back(text);
  }
  // Without a record and at least one value, the loops below would pass without checking anything.
  ASSERT_GE(texts.size(), 2u);
  OVString record = Units(texts[0].data(), static_cast<int>(texts[0].size()));
  int position = 0;
  for (size_t i = 1; i < texts.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "value " << i);
    OVString value;
    EXPECT_TRUE(record.LoadField(&position, value));
    EXPECT_EQ(Wide(value), texts[i]);
  }
  EXPECT_EQ(position, record.GetLength());

  // Our writer produces the same record for the values it can take (no NUL units).
  OVString written;
  std::wstring expected;
  for (size_t i = 1; i < texts.size(); ++i) {
    if (texts[i].find(L'\0') != std::wstring::npos) continue;
    written.SerializeText(texts[i].c_str());
    expected += L"(" + std::to_wstring(texts[i].size()) + L":" + texts[i] + L")";
  }
  EXPECT_EQ(Wide(written), expected);
}

// ---- Front readers ----

TEST(OVFieldRecordsFront, IsFieldStart) {
  struct Case {
    const wchar_t* text;
    bool expected;
  } cases[] = {
      {L"(3:abc)", true}, {L"(0:", true},  {L"(12345:", true}, {L"(:", false},
      {L"(x:", false},    {L"(3", false},  {L"3:", false},     {L"", false},
      {nullptr, false},   {L"(-1:", false}, {L"(3 :", false},
  };
  // IsFieldStart looks no further than the ':', so "(0:" counts as a start although its ')' is
  // absent.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : L"(null)"));
    EXPECT_EQ(OVString::IsFieldStart(c.text), c.expected);
  }
}

TEST(OVFieldRecordsFront, LoadText_TakesTheFirstField) {
  struct Case {
    const wchar_t* text;
    bool remove;
    const wchar_t* value;
    const wchar_t* rest;
  } cases[] = {
      {L"(3:abc)rest", true, L"abc", L"rest"},
      {L"(3:abc)rest", false, L"abc", L"(3:abc)rest"},
      {L"plain text", true, L"dflt", L"plain text"},
      {L"(0:)(1:x)", true, L"", L"(1:x)"},
      {L"(03:abc)", true, L"abc", L""},
      // This reader does not check the closing parenthesis.
      {L"(3:abcX)", true, L"abc", L")"},
      {L"(3:abc", true, L"abc", L""},
      {L"(4:abc)", true, L"abc)", L""},
      // A length beyond the text takes what there is (the value is cut at the end of
      // the text, never read past it), and removing takes the whole text.
      {L"(5:abc)", true, L"abc)", L""},
      {L"(5:abc)", false, L"abc)", L"(5:abc)"},
      {L"(10:abc)", true, L"abc)", L""},
      {L"(2147483647:abc)", true, L"abc)", L""},
      {L"(99999999999:abc)", true, L"abc)", L""},
      {L"(3:)", true, L")", L""},
      {L"(", true, L"dflt", L"("},
      {L"", true, L"dflt", L""},
  };
  // In "(3:abcX)" the field counts as 3 + 2 + 2 = 7 of 8 characters, so ")" remains. In "(5:abc)"
  // only 4 characters follow the ':', so the value is "abc)", and the computed 9 exceeds the
  // text's 7, which empties the record.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " remove " << c.remove);
    OVString record(c.text);
    OVString value(L"old");
    OVString& result = record.LoadText(value, L"dflt", c.remove);
    EXPECT_EQ(&result, &value);
    EXPECT_EQ(Wide(value), c.value);
    EXPECT_EQ(Wide(record), c.rest);
  }
}

TEST(OVFieldRecordsFront, LoadText_IntoTheRecordItselfKeepsTheValue) {
  OVString record(L"(3:abc)rest");
  // Unlike LoadField, this reader allows the record as output: the value is built in a local
  // string, the field is removed, and the final assignment then replaces "rest" with "abc".
  record.LoadText(record, L"dflt", true);
  EXPECT_EQ(Wide(record), L"abc");
}

TEST(OVFieldRecordsFront, LoadIntAtAndLoadDouble) {
  OVString record(L"(0:)");
  EXPECT_EQ(record.LoadIntAt(7, false), 7);
  record = L"(2:42)";
  EXPECT_EQ(record.LoadIntAt(7, false), 42);
  EXPECT_EQ(Wide(record), L"(2:42)");
  // The two middle fields differ in their decimal separator; ParseDouble is expected to accept
  // both whatever the process uses.
  record = L"(2:42)(3:1,5)(3:2.5)(0:)(9:1)";
  EXPECT_EQ(record.LoadIntAt(7, true), 42);
  EXPECT_EQ(record.LoadDouble(0, true), 1.5);
  EXPECT_EQ(record.LoadDouble(0, true), 2.5);
  // The empty field gives the default but is still removed, which leaves "(9:1)" at the front.
  EXPECT_EQ(record.LoadDouble(-1, true), -1);
  EXPECT_EQ(Wide(record), L"(9:1)");
  // A field that runs past the end gives what there is and takes the rest.
  EXPECT_EQ(record.LoadDouble(-3, true), 1);
  // The value was cut to "1)", from which ParseDouble read 1; the stated 9 characters reach past
  // the end, so the record was emptied.
  EXPECT_EQ(Wide(record), L"");
  EXPECT_EQ(record.LoadDouble(-3, true), -3);
}

TEST(OVFieldRecordsFront, MaxFieldsRemaining_BoundsCountsByTheText) {
  // The text has 5 + 3 * 4 = 17 characters. From 0 that allows 17 / 4 = 4 fields, from 5 it allows
  // 12 / 4 = 3, and the single character at 16 allows none.
  OVString record(L"(1:3)(0:)(0:)(0:)");
  EXPECT_EQ(MaxFieldsRemaining(record, 0), 4);
  EXPECT_EQ(MaxFieldsRemaining(record, 5), 3);
  EXPECT_EQ(MaxFieldsRemaining(record, 16), 0);
  EXPECT_EQ(MaxFieldsRemaining(record, 17), 0);
  EXPECT_EQ(MaxFieldsRemaining(record, -1), 0);
  EXPECT_EQ(MaxFieldsRemaining(OVString(), 0), 0);
  // A stored count of two billion fields cannot pass the cap of a short record.
  OVString hostile(L"(10:2000000000)(0:)");
  int position = 0;
  int count = hostile.LoadInt(&position, 0);
  // LoadInt returns the stored count as it stands; capping it is up to the caller.
  EXPECT_EQ(count, 2000000000);
  // The count field takes 15 characters, leaving 4, so the cap is 1, which matches the one "(0:)"
  // that follows.
  EXPECT_EQ(std::min(count, MaxFieldsRemaining(hostile, position)), 1);
}

// The decimal separator is found once per process, so the comma case runs in a child
// that switches the C run time to a comma locale first.
TEST(OVFieldRecordsFront, DoubleWrittenUnderCommaReadsBackEverywhere_ChildProcess) {
  if (!ovtest::InOwnProcess("OV_FIELD_RECORDS_COMMA_CHILD")) {
    // And a record written under ',' reads back here, under '.'.
    OVString record(L"(4:1,25)");
    EXPECT_EQ(record.LoadDouble(0, false), 1.25);
    return;
  }
  // The locale has to change before anything asks for the decimal separator, because the first
  // answer is kept for the life of the process.
  ASSERT_TRUE(ovtest::SwitchToCommaLocale()) << "no comma locale available";
  ASSERT_EQ(GetDecimalSeparator(), L',');
  OVString record;
  record.SerializeDouble(1.25);
  EXPECT_EQ(Wide(record), L"(4:1,25)");
  EXPECT_EQ(record.LoadDouble(0, false), 1.25);
  // A record written with '.' must also read correctly in a process whose separator is ','.
  OVString pointRecord(L"(4:1.25)");
  EXPECT_EQ(pointRecord.LoadDouble(0, false), 1.25);
}

}  // namespace
