#pragma once
// Plain wide-character copies of 8-bit C strings, for callers that need a buffer they
// free themselves with delete[].

// The text converted from the ANSI code page, terminated; null for a null text or
// when the conversion fails.
wchar_t* AnsiToWideBuffer(const char* text);
// The UTF-8 text as UTF-16 (surrogate pairs above U+FFFF, a byte that starts no valid
// sequence as the character of the same value),
// terminated; null for a null text.
wchar_t* Utf8ToWideBuffer(const char* text);
