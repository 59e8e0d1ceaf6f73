#pragma once
// The measures the layout rests on: the line height of the default font, the default
// control height (the skin's "Frame"/"Window" element, at least 23 and at least a line
// + 8), the width of a button for a caption, the heights of check boxes and text boxes,
// group-box borders and combo-box margins. Texts are measured through the image module's
// text measurer (ovui::GetLayoutTextMeasurer), skin elements come from the loaded skin
// (never loading the tools module).
//
// The static text of the controls layer ("Orvane Static Class") tells the layout, through
// hooks it connects, whether it pads its label and whether it is limited to one line,
// and which font it draws with.
//
// Threading: the UI thread (the measurer itself may be used from any thread).

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/layout/OVOwnedRef.h"

class OVWnd;

// The size of a Win32 button for the layout: 75 x 23 with defaultSize, else 0 x 0; each
// dimension at least the skin element's (section, element) natural size when the skin
// has a valid one; with defaultSize or a non-empty text, at least the translated text's
// width + 20 and height + 8 (default font, no width limit).
SIZE GetSkinElementSize(const OVString& text, bool defaultSize, const wchar_t* section,
                        const wchar_t* element);
// Left 5, top 3, right 5 + the scroll-bar arrow width, bottom 3.
RECT GetComboBoxMargins();
// GetSystemMetrics (SM_CXHSCROLL).
int GetScrollArrowWidth();
// Left, top, right and bottom border widths of a group box: the skin's "Groupbox"
// elements "LeftBorder", "TopBorder", "RightBorder", "BottomBorder" (widths left and
// right, heights top and bottom), the top at least a text line + 2 for the caption; all
// 0 without the skin service.
RECT GetGroupBoxBorders();

// The default control height: GetSkinElementSize ("", true, "Frame", "Window").cy.
int GetWindowFrameSkinMetric();
// GetSkinElementSize (caption, true, "Frame", "Window").cx.
int GetButtonWidth(const OVString& caption);
int GetCheckBoxHeight();              // line height + 2
int GetTextBoxHeight(int lines);      // lines x line height + 10
int GetTextLinesHeight(int lines);    // lines x line height
int GetCaptionWidth(const OVString& text);  // text width (default font, no limit) + 32
int GetGroupBoxPadding();             // top + bottom group-box border + 16
int GetSmallControlHeight();          // default control height x 0.8, rounded

namespace ovui {

// The measurer the layout uses: the image module's (ovui::GetTextMeasurer), or the one a
// test put in its place.
OVTextMeasurer* GetLayoutTextMeasurer();
// Puts measurer in place of the image module's for the layout; null puts it back.
void SetLayoutTextMeasurer(OVTextMeasurer* measurer);

// The cy of the empty text in the default font: the height of one line.
int GetLineHeight();
// cx and cy of text with font (null: the default font) under the kOVText* flags.
// Answers are kept per measurer, font handle, text and form of measuring, so a text is
// measured once however often the layouts ask (a form measures each caption several
// times in every layout, and every row asks for the default control height). A text
// without line breaks measured without kOVTextWrap has one size whatever the single-line
// flag and the width limit, which only cuts it. A font without a handle is measured at
// every call; SetLayoutTextMeasurer forgets every answer.
SIZE MeasureLayoutText(const OVString& text, OVFont* font, int flags, int maxWidth);

// What the layout asks of a static text ("Orvane Static Class") of the controls layer,
// which connects the hooks. Unconnected, a static text has no padding, several lines and
// the default font.
struct OVStaticTextHooks {
  // Label option 0x1: measured 6 px higher.
  bool (*hasLabelPadding)(OVWnd* staticText) = nullptr;
  // A line limit of exactly 1: measured with the one-line flag.
  bool (*isSingleLine)(OVWnd* staticText) = nullptr;
  // Fills the holder with the text's font.
  void (*getFont)(OVWnd* staticText, OVOwnedRef<OVFont>& font) = nullptr;
};
void SetStaticTextHooks(const OVStaticTextHooks& hooks);
const OVStaticTextHooks& GetStaticTextHooks();

}  // namespace ovui
