#pragma once
// Search hits in report cells: the mark-up that wraps every hit of the find terms in a
// cell text (a font element with the hit colours), and the drawing of a text carrying
// that mark-up. The image module draws plain text only, so the cell painter draws marked
// texts itself, run by run on one line: plain runs in the cell's colour, hits in their
// colour over their background.
//
// Mark-up read: "<font color=\"#RRGGBB\" bgcolor=\"#RRGGBB\">" ... "</font>" (no nesting;
// hexadecimal colours of one to six digits); any other "<" is text.
//
// Nothing here keeps state; any thread.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVImageServices.h"

namespace ovlists {

// A COLORREF as 0xRRGGBB in upper-case hexadecimal without leading zeros ("FF" for pure
// blue, "FF0000" for pure red, "0" for black).
OVString FormatMarkupColour(COLORREF colour);

// Wraps every hit of any term in text in the font element of the two colours: case
// insensitive, the earliest hit first and, at one position, the term listed first;
// scanning goes on after each hit. Nothing is wrapped when terms is empty or holds an
// empty term. Answers the number of hits.
int MarkSearchHits(OVString& text, const OVStringArray& terms, COLORREF textColour, COLORREF backColour);

// Draws a text carrying that mark-up on one line into *rect of picture (kOVText* flags
// for the vertical and horizontal place; wrapping is not done), hits in their colours
// over their background, the rest in colour. *rect receives the area the text used.
// False when nothing could be drawn.
bool DrawMarkedUpText(OVPicture* picture, const OVString& text, RECT* rect, COLORREF colour, OVFont* font,
                      int flags);

}  // namespace ovlists
