#pragma once
// The frame painting that several controls share, so that edit fields, combo boxes, list
// rows and report cells look alike under one skin: the edit frame (background, frame,
// drop-down arrow and an optional text) and the state background of a list row or cell.
// Both read elements and values of the loaded skin (ovui::GetSkinElement) and fall back to
// skin colours by index (GetSkinColor) where the skin has no element. The metrics the
// layout and the combo box need with them (GetComboBoxMargins, GetGroupBoxBorders,
// GetSkinElementSize, GetScrollArrowWidth) are in ui/framework/layout/OVLayoutMetrics.h.
//
// Nothing here keeps state. Threading: the painting thread (the UI thread).

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

namespace ovui {

// "No colour given": the caller's colours of DrawSkinElement take their defaults.
constexpr COLORREF kOVDefaultColour = static_cast<COLORREF>(-1);

// The look of an edit frame in one state.
struct OVEditFrameColours {
  COLORREF background = 0;
  COLORREF text = 0;
  int imageIndex = 0;  // 0 normal, 1 hot, 2 focused, 3 disabled; never outside 0..3
};

// By state: disabled -> image 3, skin colours 39 / 43; focused (hot or not) -> 2, 41 / 42;
// hot -> 1, 40 / 42; otherwise 0, 38 / 42 (background / text).
OVEditFrameColours GetEditFrameColours(bool enabled, bool focused, bool hot);

// The background and frame of an edit field or combo box over rect: the "Background"
// image of "Frame::ComboBox" (combo, when the skin has it) or of "Frame::Edit" for the
// state, else a plain fill with the state's background colour. With windowColours the
// normal state instead fills with skin colour 54 and writes in colour 60. With arrow, the
// "Frame"/"ComboBox" element at the right, inset by the skin value
// "ComboBox::ArrowBorder" of "Frame" (default 2), one scroll-bar arrow wide. A non-empty
// text is drawn single-line, vertically centred, inset 5 / 3 px (and left of the arrow),
// in the state's text colour; textFlag lets it wrap. False without a skin service (then
// nothing is drawn) or without a canvas picture.
bool DrawEditFrame(OVCanvas* canvas, const RECT& rect, const OVString& text, bool combo, bool enabled, bool focused,
                   bool hot, bool arrow, bool textFlag, bool windowColours);

// The state background of a list row or cell over rect. With a valid skin element
// (section, element): the background colour first when fillBackground, then the element's
// image for the state when it has that many images (drop target 4; selected and focused
// 0; selected 1; hot 2; otherwise 3). Without the element, one fill: the drop colour;
// else the selection colour (focused) or inactive selection colour (not focused) of a
// selected row; else the hot colour; else the background colour when fillBackground.
// Colours given as kOVDefaultColour take the skin colours of section: background 5,
// selection 7, hot 9, drop target 10; the inactive selection is the background blended
// toward the selection (InactiveSelectionColour). False for a null canvas or without a
// skin service.
bool DrawSkinElement(OVCanvas* canvas, const RECT& rect, bool selected, bool focused, bool hot, bool dropTarget,
                     COLORREF background, COLORREF selection, COLORREF inactiveSelection, COLORREF hotColour,
                     COLORREF dropColour, const wchar_t* section, const wchar_t* element, bool fillBackground);

// Image index of a skin element over rect of target at an opacity: at 255 straight, below
// through a picture of its own drawn at that opacity (an element cannot be faded itself).
// Nothing for a null target or element.
void DrawSkinImage(OVPicture* target, OVSkinElement* element, const RECT& rect, int index, int opacity);

// The image index DrawSkinElement uses for a row state.
int GetRowStateImageIndex(bool selected, bool focused, bool hot, bool dropTarget);

// Each of the four bytes: background + ((selection - background) x 63 >> 7), clamped to
// 0..255; the top byte then 0xFF. About half-way from the background to the selection.
COLORREF InactiveSelectionColour(COLORREF background, COLORREF selection);

}  // namespace ovui
