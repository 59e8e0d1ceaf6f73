#pragma once
// Helpers shared by the string editing, token and field-record members of OVString.
//
// FindInText is the one place where a text is searched inside a text. Case-insensitive
// search belongs to the tools module's text service; until that service is reachable
// from here, FindInText answers with a built-in search of the same contract: ordinal
// for kFindExact, folded by the string manager's rule for kFindIgnoreCase.
//
// Threading: free of state; safe from any thread.

#include "core/OVString.h"

// Flags of FindInText, the values the text service takes.
constexpr int kFindExact = 0;
constexpr int kFindIgnoreCase = 3;

// Index of the first occurrence of pattern (a NUL-terminated text; null = "") in
// text[0, length) at or after start, or -1. An empty pattern is found at start.
// A start outside [0, length] finds nothing.
int FindInText(const wchar_t* text, int length, int start, const wchar_t* pattern, int flags);

// A new string holding exactly count units from units, NUL units included.
OVString MakeStringFromUnits(const wchar_t* units, int count);
