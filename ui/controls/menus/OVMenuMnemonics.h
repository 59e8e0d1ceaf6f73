#pragma once
// The text rules of menu items: which character an item's "&" marks, giving the items
// of a level distinct mnemonics, and the label as it is shown (with or without its
// underlined mnemonic). A single "&" marks the character after it; "&&" is a literal
// ampersand; an "&" before a blank or at the end of the text is shown as it is.
//
// Threading: none; plain functions of their arguments.

#include "core/OVString.h"
#include "core/OVStringArray.h"

namespace ovui {

// Index of the character an explicit mnemonic marks (the one after its "&"), or -1.
// "&&" and "& " are passed over, an "&" at the end does not count.
int FindExplicitMnemonic(const OVString& text);

// Gives each text without an explicit mnemonic the first character (before the first
// tab) that is printable, not a blank, not "&", and not yet taken (ignoring case) by
// another text, marking it with an "&". Explicit mnemonics are taken first. A text whose
// characters are all taken gets none.
void AssignMnemonics(OVStringArray& texts);

// Removes every single "&"; a doubled "&&" stays as it is.
OVString StripMnemonics(const OVString& text);

// The text as drawn: "&&" becomes "&", the marker "&" of a mnemonic goes, and an "&"
// before a blank or at the end stays. *underline (when given) receives the index, in
// the result, of the character a marker named, or -1 (always -1 unless
// showUnderline).
OVString MenuDisplayLabel(const OVString& text, bool showUnderline, int* underline);

}  // namespace ovui
