#pragma once
// The ID3v1 genre list with the Winamp extensions: 148 names, indexes 0 to 147, in
// their published order and spelled as the files this library shares with other
// programs expect (40 "Alt. Rock", 85 "Bebop", 123 "Acapella", 147 "SynthPop", ...).
// ID3v1 tags store an index; ID3v2 genre frames may hold one in parentheses.
//
// Threading: constant data.

#include "core/OVString.h"

constexpr int kID3GenreCount = 148;

// The name at index, or null outside 0 .. 147.
const wchar_t* GetGenreName(int index);
// The index of the first name equal to name ignoring case, or -1.
int FindGenreIndex(const wchar_t* name);

// The genre text a reader sees for a stored genre frame value: "-1" reads as empty;
// "(n)" or a bare number n of 0-147 reads as that genre's name (text after the code is
// a refinement of it); "(RX)" reads as "Remix" and "(CR)" as "Cover"; "((" escapes a
// text that begins with "("; any other text in parentheses reads without them; every
// other text stays.
OVString ReadGenreText(const OVString& stored);
