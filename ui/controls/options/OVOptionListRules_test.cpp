// The option list's text rules: the row each kind text makes, what of the kind a record
// keeps, and the check-edit value's length-prefixed fields.

#include <gtest/gtest.h>

#include "testing/OVTestStrings.h"
#include "ui/controls/options/OVOptionListRules.h"

namespace {

TEST(OVOptionListRules, KindTexts_GiveTheirRowsItemDataAndStoredKind) {
  struct Case {
    const wchar_t* kind;
    bool choice;
    int data;
    const wchar_t* stored;
  } cases[] = {
      {L"", false, 2, L""},
      {L"Low|High", false, 4, L"Low|High"},
      {L"Low|High", true, 6, L"Low|High"},
      {L"COMMAND", false, 5, L"COMMAND"},
      {L"COMMAND LIST|Copy|Paste", false, 9, L"Copy|Paste"},
      {L"COMMAND LIST", false, 9, L""},
      {L"MULTISELECT|Rock|Jazz", true, 10, L"Rock|Jazz"},
      {L"EDIT", false, 7, L"EDIT"},
      {L"CHECK EDIT", false, 8, L"CHECK EDIT"},
      {L"FILESYSTEM PATH", false, 11, L"FILESYSTEM PATH"},
      {L"STATIC", false, 13, L"STATIC"},
      // Only the exact keywords: a single choice named like one is a choice list.
      {L"edit", true, 6, L"edit"},
      {L"COMMANDS", false, 4, L"COMMANDS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(ovui::OptionDataOfKind(OVString(c.kind), c.choice), c.data);
    EXPECT_EQ(ovtest::Wide(ovui::StoredOptionKind(OVString(c.kind))), c.stored);
  }
}

TEST(OVOptionListRules, CheckEditValue_IsTheFlagAndTheTextAsLengthPrefixedFields) {
  EXPECT_EQ(ovtest::Wide(ovui::MakeCheckEditValue(true, OVString(L"hello"))), L"(1:1)(5:hello)");
  EXPECT_EQ(ovtest::Wide(ovui::MakeCheckEditValue(false, OVString())), L"(1:0)(0:)");
  // A text holding the field characters is kept whole by its length.
  EXPECT_EQ(ovtest::Wide(ovui::MakeCheckEditValue(true, OVString(L"a)(1:"))), L"(1:1)(5:a)(1:)");

  struct Case {
    const wchar_t* value;
    bool ok;
    bool ticked;
    const wchar_t* text;
  } cases[] = {
      {L"(1:1)(5:hello)", true, true, L"hello"},
      {L"(1:0)(0:)", true, false, L""},
      {L"(1:1)(5:a)(1:)", true, true, L"a)(1:"},
      {L"", false, false, L""},
      {L"hello", false, false, L""},
      {L"(1:1)", false, false, L""},           // the text field is missing
      {L"(1:2)(1:x)", false, false, L""},      // no flag
      {L"(1:1)(9:short)", false, false, L""},  // the length runs past the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    bool ticked = true;
    OVString text(L"old");
    EXPECT_EQ(ovui::ParseCheckEditValue(OVString(c.value), &ticked, &text), c.ok);
    EXPECT_EQ(ticked, c.ticked);
    EXPECT_EQ(ovtest::Wide(text), c.text);
  }
}

}  // namespace
