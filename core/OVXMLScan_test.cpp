// The attribute-list scanner's quick reading of the usual tag shape against its
// general scan: a reader after one value must find exactly what the editor's full scan
// of the same list finds, whatever the shape of the list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/OVXMLScan.h"

namespace {

// The quick reading of name in the list text against the general scan, every span the
// scan reports; whether the list holds the name.
bool ExpectQuickScanAsWhole(const std::wstring& text, const wchar_t* name, bool ignoreCase) {
  const int end = static_cast<int>(text.size());
  const ovcore::xml::AttributeListScan quick =
      ovcore::xml::ScanAttributeList(text.c_str(), 0, end, name, 0, ignoreCase, true);
  const ovcore::xml::AttributeListScan whole =
      ovcore::xml::ScanAttributeList(text.c_str(), 0, end, name, 0, ignoreCase, false);
  EXPECT_EQ(quick.found, whole.found);
  if (!whole.found || !quick.found) return false;
  EXPECT_EQ(quick.spaceStart, whole.spaceStart);
  EXPECT_EQ(quick.nameStart, whole.nameStart);
  EXPECT_EQ(quick.nameEnd, whole.nameEnd);
  EXPECT_EQ(quick.hasValue, whole.hasValue);
  if (whole.hasValue && quick.hasValue) {
    EXPECT_EQ(quick.quoted, whole.quoted);
    EXPECT_EQ(quick.valueStart, whole.valueStart);
    EXPECT_EQ(quick.valueEnd, whole.valueEnd);
  }
  return true;
}

TEST(OVXMLScanAttributeList, OneValueReadsAsTheWholeListScanReadsIt) {
  // Tag texts from one character after '<' up to the closing "/>", ">" or "?>".
  const wchar_t* const lists[] = {
      L"Track id=\"1\" duration=\"300\" explicit=\"false\"",
      L"Track  id='1'\tduration=\"3'0\"\r\nexplicit=\"\"",
      L"t a = \"1\" b=\"2\"",           // white space around '='
      L"t a=1 b=\"2\"",                 // an unquoted value
      L"t a b=\"2\"",                   // a name without a value
      L"t a\"x\"=\"1\" b=\"2\"",        // a quote inside a name
      L"t \"v\" a=\"1\"",               // a value where a name is due
      L"t =\"1\" a=\"2\"",              // '=' where a name is due
      L"t a=\"1\"b=\"2\"",              // no space between attributes
      L"t a=\"1 b=\"2\"",               // an unterminated quote
      L"t a=\"1\" / b=\"2\"",           // '/' ends the list
      L"t a=\"1\" ? b=\"2\"",
      L"t a=\"x>y\" b=\"2\"",           // markup characters inside values
      L"t a=\"1\" a=\"2\"",             // the first of two
      L"t A=\"1\" ab=\"2\" a=\"3\"",     // names sharing a prefix, other case
      L"'t' a=\"1\"",                   // a quoted tag name
      L"t",
      L"",
      L"  t a=\"1\"",
      L"t a=",
      L"t a=\"",
      L"t a",
      L"t \u00c9t\u00e9=\"1\" \u03a3a=\"2\"",  // first units folded from U+00C9 and U+03A3
  };
  const wchar_t* const names[] = {L"a",         L"A",         L"ab",        L"b",
                                  L"id",        L"duration",  L"explicit",  L"x",
                                  L"a b",       L"b=",        L"\u00e9t\u00e9", L"\u03c3a"};
  for (const wchar_t* list : lists) {
    const std::wstring text = list;
    for (const wchar_t* name : names) {
      for (bool ignoreCase : {true, false}) {
        SCOPED_TRACE(testing::Message() << "list [" << list << "] name [" << name << "] ignoring case " << ignoreCase);
        ExpectQuickScanAsWhole(text, name, ignoreCase);
      }
    }
  }
}

// Tag names, attribute names and values of every length up to nine units, so that the
// unit ending each falls at every place of the steps the quick pass reads at once; names
// holding units below U+0040 that do not end a name (a digit, '-', '.', ':') at every place
// after their first; values cut by a NUL; lists ending right after a name or inside a
// value.
TEST(OVXMLScanAttributeList, NamesAndValuesOfEveryLength_ReadAsTheWholeListScanReadsThem) {
  const wchar_t kInside[] = {L'1', L'-', L'.', L':'};
  std::vector<std::wstring> lists;
  std::vector<std::wstring> asked = {L"n", L"m"};
  for (int nameLength = 1; nameLength <= 9; ++nameLength) {
    std::vector<std::wstring> names = {std::wstring(nameLength, L'n')};
    for (int at = 1; at < nameLength; ++at) {
      std::wstring name(nameLength, L'm');
      name[at] = kInside[at % 4];
      names.push_back(name);
    }
    for (const std::wstring& name : names) {
      asked.push_back(name);
      for (int valueLength = 0; valueLength <= 9; ++valueLength) {
        const std::wstring tag(1 + (nameLength + valueLength) % 9, L't');
        std::wstring value(valueLength, L'v');
        lists.push_back(tag + L" " + name + L"=\"" + value + L"\" n=\"x\"");
        lists.push_back(tag + L" n=\"x\" " + name + L"='" + value + L"'");
        lists.push_back(tag + L" " + name + L"=\"" + value);  // the list ends inside the value
        if (valueLength > 0) {
          value[valueLength / 2] = L'\0';
          lists.push_back(tag + L" " + name + L"=\"" + value + L"\" n=\"x\"");
        }
      }
      lists.push_back(L"t " + name);
      lists.push_back(L"t " + name + L"=");
    }
  }
  int found = 0;
  for (const std::wstring& text : lists) {
    for (const std::wstring& name : asked) {
      SCOPED_TRACE(testing::Message() << "list [" << text << "] name [" << name << "]");
      if (ExpectQuickScanAsWhole(text, name.c_str(), false)) ++found;
    }
  }
  EXPECT_GT(found, 1000);
}

}  // namespace
