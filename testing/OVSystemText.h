#pragma once
// The system's own edit control as the oracle of how a text looks: what it paints for a
// text in a font, and where it puts the caret before each unit. Its drawing is what our
// fields, cells, labels and tips are compared with, characters above U+FFFF included.
//
// Threading: the calling thread, which owns the control for the call.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ovtest {

struct SystemEditText {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width x height, rows top first, 0x00RRGGBB; empty on failure
  uint32_t background = 0;       // COLOR_WINDOW as 0x00RRGGBB: the pixels without ink
  POINT origin{0, 0};            // the top left corner of the first character
  std::vector<int> caretX;       // per unit offset 0..length: the caret's x before it (-1 unknown)

  // The textWidth x textHeight pixels from origin on, rows top first, what a drawing of
  // the text from its own top left corner is compared with; empty when pixels is, or
  // when they reach past the control's.
  std::vector<uint32_t> TextPixels(int textWidth, int textHeight) const;
};

// What a single-line EDIT control of width x height client pixels, without margins, on
// COLOR_WINDOW, paints for text in font, with the units [selectionStart, selectionEnd)
// selected (shown though the control has no focus).
SystemEditText DrawWithSystemEdit(HFONT font, const std::wstring& text, int width, int height,
                                  int selectionStart = 0, int selectionEnd = 0);

// How many pixels of two drawings of one size (0x00RRGGBB, rows top first) differ in
// whether they hold ink, a pixel holding ink where it differs from its drawing's
// background. Two drawings on backgrounds of different colours compare so.
int CountInkDifferences(const std::vector<uint32_t>& first, uint32_t firstBackground,
                        const std::vector<uint32_t>& second, uint32_t secondBackground);

}  // namespace ovtest
