#pragma once
// Bits of the framework's 32-bit flag words (window flags, item flags, options).
//
// Threading: none; the caller owns the word.

#include <windows.h>

namespace ovui {

inline void ClearFlagBits(DWORD& word, DWORD bits) { word &= ~bits; }
// Sets bits with on, clears them without.
inline void SetFlagBits(DWORD& word, DWORD bits, bool on) { word = on ? (word | bits) : (word & ~bits); }

}  // namespace ovui
