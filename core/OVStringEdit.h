#pragma once
// Helpers shared by the string editing, token and field-record members of OVString.
//
// FindInText is the one place where a text is searched inside a text. Case-insensitive
// search belongs to the tools module's text service, which core cannot reach: the
// system layer installs a function that forwards to it (and falls back itself while the
// module is missing). Until one is installed, and after null is installed,
// FindInTextFallback answers with a built-in search of the same contract: ordinal for
// kFindExact, folded by the string manager's rule for kFindIgnoreCase. Exact search
// never leaves the core.
//
// Threading: the installed function is an atomic pointer; everything else is free of
// state. Safe from any thread.

#include "core/OVString.h"

// Flags of FindInText, the values the text service takes.
constexpr int kFindExact = 0;
constexpr int kFindIgnoreCase = 3;

namespace ovcore {

// Index of the first occurrence of pattern (a NUL-terminated text; null = "") in
// text[0, length) at or after start, or -1. An empty pattern is found at start.
// A start outside [0, length] finds nothing.
int FindInText(const wchar_t* text, int length, int start, const wchar_t* pattern, int flags);
// The built-in search behind FindInText, with the same contract.
int FindInTextFallback(const wchar_t* text, int length, int start, const wchar_t* pattern,
                       int flags);

// The case-insensitive search that FindInText hands over to. FindInText checks the
// range first, so the function is called only with flags kFindIgnoreCase, a text that
// is not null, 0 <= start < length and a non-empty pattern that fits into
// text[start, length). The range may hold NUL units and need not end with one.
}  // namespace ovcore
using OVTextFindFunction = int (*)(const wchar_t* text, int length, int start,
                                   const wchar_t* pattern, int flags);
namespace ovcore {
void SetTextFind(OVTextFindFunction find);  // null restores the built-in search
OVTextFindFunction GetTextFind();           // the installed function or null

// A new string holding exactly count units from units, NUL units included.
OVString MakeStringFromUnits(const wchar_t* units, int count);

}  // namespace ovcore
