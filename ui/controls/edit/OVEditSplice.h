#pragma once
// Comparing and changing the edit field's texts where they lie. A field may hold a text
// of a million characters; a character typed into it must not cost a new copy of the
// text, since every new block of that size is fresh pages the system has to fault in.
// The field, its layout and its undo history each keep their text in a buffer of their
// own and change it in place with SpliceText; CommonPrefix and CommonSuffix find what a
// change touched.
//
// Threading: any; the strings passed belong to the caller.

#include "core/OVString.h"

namespace ovui {

// The length of the longest common start of a and b, at most length.
int CommonPrefix(const wchar_t* a, const wchar_t* b, int length);
// The length of the longest common end of a (aLength units) and b (bLength), at most
// limit.
int CommonSuffix(const wchar_t* a, int aLength, const wchar_t* b, int bLength, int limit);
// The same units (the same buffer, or equal lengths and units).
bool SameUnits(const OVString& a, const OVString& b);
// text is the same as base with removedLength units at `at` replaced by inserted.
bool SameAsChanged(const OVString& text, const OVString& base, int at, int removedLength, const OVString& inserted);
// Replaces text's units from start to end (0 <= start <= end <= length) by count units
// of insert, in text's own buffer when it holds it alone with room; a shared buffer is
// copied first (the other holders keep the old text). insert must not point into text.
void SpliceText(OVString& text, int start, int end, const wchar_t* insert, int count);
// A string of its own holding count units of text, NUL units included.
OVString CopyOfUnits(const wchar_t* text, int count);

}  // namespace ovui
