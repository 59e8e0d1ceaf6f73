#pragma once
// The option list's text rules: which row a kind text makes (its item data), what of
// the kind text a record keeps, and the check-edit value (the flag and the text as two
// length-prefixed fields, "(1:1)(5:hello)").
//
// Threading: pure functions, any thread.

#include <cstdint>

#include "core/OVString.h"

namespace ovui {

// The item data of the row a kind text makes: "COMMAND" 5, "COMMAND LIST..." 9,
// "FILESYSTEM PATH" 11, "MULTISELECT..." 10, "EDIT" 7, "CHECK EDIT" 8, "STATIC" 13, an
// empty text 2; any other text is a choice list: 6 with choice, else 4.
int OptionDataOfKind(const OVString& kind, bool choice);
// The kind text a record keeps: "COMMAND LIST" and "MULTISELECT" lose the keyword and
// the "|" after it, leaving the entries; every other text stays.
OVString StoredOptionKind(const OVString& kind);
// The row kind an item's data holds: its low byte (a radio row keeps its entry index
// above it).
inline int OptionKindOfData(intptr_t data) {
  return static_cast<int>(data & 0xFF);
}

// The check-edit value of a flag and a text.
OVString MakeCheckEditValue(bool ticked, const OVString& text);
// Reads a check-edit value; false (unticked, empty text) when value is not one: two
// fields, the first "0" or "1".
bool ParseCheckEditValue(const OVString& value, bool* ticked, OVString* text);

}  // namespace ovui
