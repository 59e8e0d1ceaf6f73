#pragma once
// Where one character of an edit field's text begins and ends. The texts are UTF-16: a
// character above U+FFFF is a pair of units (a high surrogate, then a low one), and the
// caret, a deletion or a selection's end never stands between the two, or the text would
// keep half a character. A surrogate without its partner counts as a character of its
// own, so that such a unit (pasted or set by an owner) can still be passed and deleted.
//
// Threading: any; the texts belong to the caller.

#include "core/OVString.h"

namespace ovui {

// The offset one character after offset: two units over a pair, else one; never past
// the end (an offset outside the text is brought inside it first).
int NextCharacterOffset(const OVString& text, int offset);
// The offset one character before offset: two units back over a pair, else one; never
// before 0.
int PreviousCharacterOffset(const OVString& text, int offset);
// offset lies between the two units of a pair.
bool SplitsCharacter(const OVString& text, int offset);

}  // namespace ovui
