#pragma once
// OVReportCellInfo: what one cell of a rich report control (OVReportCtrlRich) draws: a
// text of its own in place of the list's, the text flags, a font, a picture from a strip
// with its opacity and placement, a progress percentage and a choice list. The painter
// makes one on the stack for each cell it draws or measures and hands it to the list's
// PrepareCellDraw, which fills it; the record then lays the cell out into a state box
// (column 0: check box or item image), an image box and a text box, and draws them.
// The same layout answers the mouse questions of derived lists and the truncation and
// lasso tests of the control.
//
// Boxes are half-open: a point lies in one when left <= x < right and top <= y < bottom.
//
// A record lives for one row paint, one measurement or one hit test and is never kept;
// the pictures it points at belong to the list or to the caller. Threading: the thread
// painting the row (the UI thread, or a paint worker for its own rows).

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/fonts/OVFontSpec.h"

class OVReportCtrlRich;

class OVReportCellInfo {
 public:
  // Text flags: the defaults (single line, vertically centred), the list's plain columns
  // in the downloader (wrapping, vertically centred), the flag that says the text
  // carries mark-up, and the flag every draw adds.
  static constexpr int kDefaultTextFlags = 0x104;
  static constexpr int kMarkupTextFlag = 0x200;
  static constexpr int kDrawTextFlag = 0x10000;
  // Image placements.
  static constexpr int kPlaceLeft = 0;
  static constexpr int kPlaceCentre = 1;
  static constexpr int kPlaceRight = 2;

  // A record of control at its defaults, for no item (index and column -1).
  explicit OVReportCellInfo(OVReportCtrlRich* control);

  // Every field back to its default, then index and column; the control stays.
  void Reset(int index, int column);
  // The override when in force (also when empty), else the list's text of index and
  // column.
  void GetText(OVString& out) const;
  void SetTextFlags(int flags) { textFlags = flags; }
  // The cell image: frame imageIndex of strip (not owned), drawn at opacity (0..255) with
  // placement 0 left, 1 centred, 2 right; the strip holds frameCount frames side by side.
  void Set(OVPicture* strip, int imageIndex, int opacity, int placement, int frameCount);

  // ---- Layout and drawing (OVReportCellPaint.cpp) ----
  // Lays the cell out: the state box (column 0 only), the image box and the text box,
  // each empty when the cell has none; dx and dy shift the cell (0 when painting).
  void GetLayout(int dx, int dy, RECT& stateBox, RECT& imageBox, RECT& textBox) const;
  // The state box shows the state picture, else the row image (frame rowImageIndex of
  // the look's picture or the item image strip), else the check image of the item's
  // state; the image box shows the cell image at the record's opacity. True.
  bool DrawImages(OVCanvas* canvas, const RECT& stateBox, const RECT& imageBox, int rowImageIndex);
  // Draws the text (search hits marked up) into box with font (the record's own when in
  // force) and colour; box becomes the rectangle the text used, all 0 for an empty text.
  // False for an empty box (nothing drawn).
  bool DrawText(OVCanvas* canvas, RECT& box, OVFont* font, COLORREF colour);
  // The image box size: the explicit size when both are set, else one frame of the
  // strip, else 16 x 16 with an image index and no strip, else 0 x 0. withGap adds 4 to
  // a positive width.
  SIZE GetImageSize(bool withGap) const;
  // The font spec when in force; with create, one not yet in force is first filled from
  // the list's item font and put in force. Null otherwise.
  OVFontSpec* GetFontSpec(bool create);
  // Where the text stands in the text box: from the box's left edge, as wide as the text
  // (at most the box), centred vertically; *cut (when given) tells whether the text is at
  // least as wide as the box. rect receives the text box. Empty without a text box.
  RECT GetTextExtent(RECT& rect, OVFont* font, bool* cut);

  // ---- The mouse ----
  bool IsHot() const { return hot; }
  // False unless hot; then whether the mouse lies in the image box (imageBox set) or in
  // the state box (stateBox set).
  bool IsMouseOverImages(bool imageBox, bool stateBox) const;
  // False unless hot; then whether the mouse lies in the text extent, measured with the
  // record's font (filled from the list's item font when not yet in force).
  bool IsMouseOverText();
  // The mouse relative to the cell's top left corner.
  POINT GetMouseOffset() const;
  // A value chosen by the mouse's horizontal place: notHot for a cell that is not hot;
  // x = mouse - cell left - margin; outside when x < 0; with step > 0 min + x / step,
  // else min + x / (cell width - 2 margin) x (max - min), truncated; outside when the
  // value leaves min..max.
  int GetValueAtMouse(int step, int min, int max, int margin, int outside, int notHot) const;

  // ---- Fields, filled by the painter and by PrepareCellDraw ----
  OVReportCtrlRich* control;
  int index = -1;   // visible index of the item; -1 none
  int column = -1;  // -1 for the row-level call
  RECT cellRect{0, 0, 0, 0};  // control coordinates
  POINT mouse{0, 0};          // the mouse during this paint
  bool hot = false;           // the mouse is over this cell
  bool textOnly = false;      // no state box and no image box
  bool measuring = false;     // MeasureCell is using the record
  OVString textOverride;
  bool useTextOverride = false;
  bool noText = false;  // no text; the layout stops after the boxes
  int textFlags = kDefaultTextFlags;
  OVFontSpec fontSpec;
  bool useFontSpec = false;
  OVPicture* statePicture = nullptr;  // drawn whole in the state box; not owned
  OVPicture* imageStrip = nullptr;    // not owned
  int imageIndex = -1;
  int frameCount = 1;
  int opacity = 255;
  int imagePlacement = kPlaceLeft;
  int imageWidth = 0;  // explicit image box size, used when both are set
  int imageHeight = 0;
  int progress = -1;  // percentage of a progress bar; negative: none
  bool choiceCell = false;
  OVString choices;  // entries joined by "|"
  int choice = -1;
};
