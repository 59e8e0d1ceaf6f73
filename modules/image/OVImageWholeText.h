#pragma once
// Text measured and drawn with each character whole. A character above U+FFFF is a
// pair of UTF-16 units (a high surrogate, then a low one); DrawTextW and
// GetTextExtentPoint32W look a glyph up per unit on some systems (Wine among them) and
// draw such a character as two missing-glyph boxes, where the system's edit field draws
// one glyph, from another font when the selected one lacks it. A text that holds such a
// pair therefore goes through Uniscribe's ScriptString functions with the system's font
// fallback, as the edit field does; any other text keeps to DrawTextW and
// GetTextExtentPoint32W, which it has always been drawn with.
//
// The ScriptString path follows the DrawTextW formats the measurer uses: DT_SINGLELINE,
// DT_WORDBREAK (lines break after blanks; a word wider than the line stays whole and is
// cut at the rectangle), DT_END_ELLIPSIS (a line cut at a character edge and "..."
// added), DT_CENTER, DT_RIGHT, DT_EXPANDTABS, DT_CALCRECT; DT_NOPREFIX is implied.
//
// Threading: any; the caller owns the DC and the font selected into it.

#include <windows.h>

namespace ovimage {

// text (length units) holds a high surrogate followed by a low one.
bool HoldsSurrogatePair(const wchar_t* text, int length);

// DrawTextW(dc, text, length, rect, format) with each character whole, in the DC's
// font, text colour and background mode; the answer is the text's height, as
// DrawTextW's (with DT_CALCRECT *rect becomes the text's extent, nothing is drawn).
// A text without a pair goes to DrawTextW itself. The DC's font is selected again
// afterwards (Uniscribe selects its fallback fonts while it draws).
int DrawWholeText(HDC dc, const wchar_t* text, int length, RECT* rect, UINT format);

// GetTextExtentPoint32W(dc, text, length) with each character whole: one line, no tabs
// expanded; a text without a pair goes to GetTextExtentPoint32W itself.
SIZE MeasureWholeLine(HDC dc, const wchar_t* text, int length);

}  // namespace ovimage
