#pragma once
// OVListLook: the look of one list window: its skin service, its colours (skin colours
// of section "List", read with GetSkinColor), the grid and cell-text options the cell
// painters read, the scroll-bar modes, the skin names of its selection and the drop
// line a derived list sets while something is dragged over it. The colour operations
// choose a row's text and background colour for its state.
//
// A value kept by the list view; the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVToolsServices.h"

// What a cell painter tells the colour operations about the cell being drawn.
struct OVListDrawRecord {
  bool emphasis = false;       // drawn in the emphasis colours
  bool fullSelection = false;  // a selected cell takes the full selection background
  int rowIndex = -1;           // for the alternate-row background; -1 none
};

struct OVListLook {
  // Reads the colours again: text 11, selected text 12, emphasis text 13, emphasis
  // selected text 14, hot text 15, spare 16; background 5, alternate row 6, selected
  // background 7, emphasis background 8, hot background 9, disabled background 10,
  // column separator 17 (all of section "List").
  void ReadColours();

  // The alternate-row background for odd rows when the grid look is on, else the
  // background (a negative row is never odd).
  COLORREF GetRowBackColor(int row) const;
  // Disabled: the text colour moved 76/128 toward the background, top byte 0xFF.
  // Otherwise a record with emphasis gives the emphasis (selected) colour; else the
  // selected colour when selected, the hot colour when hot, else the text colour.
  COLORREF GetTextColor(const OVListDrawRecord* record, bool selected, bool hot, bool disabled) const;
  // Disabled: the disabled background. Selected: the selected background, or with a
  // record that does not ask for the full selection, the row's background moved 63/128
  // toward it. A record with emphasis: the emphasis background. Hot: the hot background.
  // Otherwise the row background for the record's row (-1 without a record).
  COLORREF GetBackColor(const OVListDrawRecord* record, bool selected, bool hot, bool disabled) const;

  OVSkinService* skin = nullptr;
  bool gridLook = false;            // odd rows get the alternate background
  bool translateCellTexts = false;  // read by the rich layer's cell painting
  OVPicture* picture = nullptr;     // an image strip for all rows; not owned
  COLORREF textColour = 0;
  COLORREF emphasisTextColour = 0;
  COLORREF emphasisSelectedTextColour = 0;
  COLORREF selectedTextColour = 0;
  COLORREF hotTextColour = 0;
  COLORREF spareColour = 0;
  COLORREF backgroundColour = 0;
  COLORREF selectedBackground = 0;
  COLORREF alternateBackground = 0;
  COLORREF hotBackground = 0;
  COLORREF emphasisBackground = 0;
  COLORREF disabledBackground = 0;
  COLORREF separatorColour = 0;
  int horizontalScrollMode = 1;  // 1 automatic, 2 always, 3 never
  int verticalScrollMode = 1;
  OVString section = OVString(L"List");
  OVString selectionElement = OVString(L"Selection");
  int dropIndex = -1;  // the row a dragged object would drop before; -1 none
  int dropIndent = 0;
};
