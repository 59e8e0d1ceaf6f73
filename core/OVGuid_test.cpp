#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVEncoding.h"
#include "core/OVGuid.h"
#include "core/OVString.h"
#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using ovtest::Wide;

struct GuidFixture {
  std::wstring braced;  // {UPPER-CASE}
  std::wstring plain;   // lower-case, no braces (Python's str(uuid))
  std::wstring hex;     // the Windows GUID layout's bytes
};

std::vector<GuidFixture> ReadGuidFixtures() {
  std::vector<GuidFixture> rows;
  const std::wstring text = ovtest::ReadUtf8File(ovtest::FixturePath(L"guid_texts.txt"));
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t tab1 = line.find(L'\t');
    const size_t tab2 = line.find(L'\t', tab1 + 1);
    if (tab1 == std::wstring::npos || tab2 == std::wstring::npos) continue;
    rows.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1),
                    line.substr(tab2 + 1)});
  }
  return rows;
}

}  // namespace

// Python's uuid module is the oracle for both the registry text and the byte layout.
TEST(OVGuid, TextsAndBytesMatchPythonUuid) {
  const std::vector<GuidFixture> rows = ReadGuidFixtures();
  ASSERT_GT(rows.size(), 200u);
  for (const GuidFixture& row : rows) {
    SCOPED_TRACE(row.braced);
    OVGuid id;
    id.FromText(row.braced.c_str());
    EXPECT_EQ(Wide(id.ToText()), row.braced);
    EXPECT_EQ(Wide(id.ToHex()), row.hex);

    // The plain lower-case form gets its braces added and reads as the same value.
    OVGuid fromPlain(1);
    fromPlain.FromText(row.plain.c_str());
    EXPECT_EQ(IsEqualGUID(fromPlain.value, id.value), TRUE);

    OVGuid copy(1);
    copy.Assign(id);
    EXPECT_EQ(Wide(copy.ToText()), row.braced);
  }
}

TEST(OVGuid, FromTextOfNonGuidGivesZeroGuid) {
  const wchar_t* texts[] = {
      L"",
      L"not a guid",
      L"{00112233-4455-6677-8899-AABBCCDDEEF}",    // one digit short
      L"{00112233-4455-6677-8899-AABBCCDDEEFG}",   // not hexadecimal
      L"00112233445566778899AABBCCDDEEFF",         // no dashes
      L"Shell.Application",                        // a name, never looked up
  };
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(text);
    OVGuid id(1);
    id.FromText(text);
    EXPECT_EQ(IsEqualGUID(id.value, GUID{}), TRUE);
    EXPECT_EQ(Wide(id.ToText()), L"{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(Wide(id.ToHex()), L"00000000000000000000000000000000");
  }
  OVGuid id(1);
  id.FromText(nullptr);
  EXPECT_EQ(IsEqualGUID(id.value, GUID{}), TRUE);
}

// Braces are added where missing once the text has its four dashes.
TEST(OVGuid, FromTextAddsMissingBraces) {
  const wchar_t* texts[] = {
      L"00112233-4455-6677-8899-AABBCCDDEEFF",
      L"{00112233-4455-6677-8899-aabbccddeeff",
      L"00112233-4455-6677-8899-AABBCCDDEEFF}",
  };
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(text);
    OVGuid id;
    id.FromText(text);
    EXPECT_EQ(Wide(id.ToText()), L"{00112233-4455-6677-8899-AABBCCDDEEFF}");
    EXPECT_EQ(Wide(id.ToHex()), L"33221100554477668899AABBCCDDEEFF");
  }
}

TEST(OVGuid, NewGuidsDifferAndRoundTripThroughText) {
  OVGuid first(1), second(1);
  EXPECT_EQ(IsEqualGUID(first.value, second.value), FALSE);
  OVGuid read;
  read.FromText(first.ToText());
  EXPECT_EQ(IsEqualGUID(read.value, first.value), TRUE);
}

TEST(OVGuid, CreateGuid_GivesDistinctNonZeroValues) {
  GUID first{};
  GUID second{};
  ASSERT_EQ(CreateGuid(&first), S_OK);
  ASSERT_EQ(CreateGuid(&second), S_OK);
  EXPECT_EQ(IsEqualGUID(first, GUID{}), FALSE);
  EXPECT_EQ(IsEqualGUID(first, second), FALSE);
  // Version 4 (random) GUIDs carry the version in the top bits of the third field.
  EXPECT_EQ(first.Data3 >> 12, 4);
  EXPECT_EQ(CreateGuid(nullptr), E_POINTER);
}
