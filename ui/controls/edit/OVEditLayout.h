#pragma once
// The laid-out text of an edit control: one cell per shown character (OVEditCell), the
// lines they sit on (OVEditLine) and the styles they are drawn in (OVEditStyle), all
// rebuilt as a whole by Layout. Cells live in one array whose block is kept between
// layouts, so a layout allocates nothing per cell. Coordinates are text coordinates:
// the control's client coordinates before its scroll offsets are applied.
//
// Ownership: the edit core owns its layout; the layout owns its styles and their owned
// fonts.
//
// Threading: the UI thread that owns the edit control.

#include <windows.h>

#include "core/OVArray.h"
#include "interfaces/OVImageServices.h"

class OVEditCore;
class OVEditCtrlToken;

// Cell flags.
constexpr DWORD kOVEditCellLastOfToken = 0x1;
constexpr DWORD kOVEditCellSpellChecked = 0x2;
constexpr DWORD kOVEditCellMisspelled = 0x4;
constexpr DWORD kOVEditCellLink = 0x8;
constexpr DWORD kOVEditCellCtrlLink = 0x10;  // a link while Ctrl is held
// Style flags.
constexpr DWORD kOVEditStyleUnderline = 0x400000;

struct OVEditStyle {
  OVEditStyle(OVEditCore* ownerCore, OVFont* fontValue, bool owned, COLORREF colourValue, DWORD flagsValue)
      : owner(ownerCore), font(fontValue), ownsFont(owned), colour(colourValue), flags(flagsValue) {}
  OVEditStyle(const OVEditStyle&) = delete;
  OVEditStyle& operator=(const OVEditStyle&) = delete;
  ~OVEditStyle();

  OVEditCore* owner;
  OVFont* font;       // null: the control's font
  bool ownsFont;
  COLORREF colour;    // (COLORREF) -1: the control's text colour
  DWORD flags;        // kOVEditStyleUnderline
};

struct OVEditCell {
  wchar_t ch;          // 0 for an end cell, 10 for a line break
  int token;           // the token it belongs to
  int offset;          // source offset in the token's text; -1 when it stands for none
  int fieldPos;        // -1, or the source offset of the template field it labels
  int line;            // index into the lines
  int x;               // left edge
  int width;
  int height;
  DWORD flags;         // kOVEditCell*
  OVEditStyle* style;  // null: the default style
};

class OVEditLayout {
 public:
  explicit OVEditLayout(OVEditCore* owner);
  OVEditLayout(const OVEditLayout&) = delete;
  OVEditLayout& operator=(const OVEditLayout&) = delete;
  ~OVEditLayout();

  // Lays the owner's tokens out in textRect: cells built and measured per token, wrapped
  // into lines (multi-line only at the right edge; line breaks always), centred as the
  // owner asks; a multi-line text gets one more empty line at the end.
  void Layout(const RECT& textRect);
  // Drops cells, lines and styles.
  void Clear();

  // ---- Building cells (from the tokens' BuildCells) ----
  OVEditCore* GetOwner() const { return owner_; }
  // The first style: no font of its own, the control's colour.
  OVEditStyle* GetDefaultStyle();
  // A new style registered with the layout (owned), which takes font when owned.
  OVEditStyle* AddStyle(OVFont* font, bool owned, COLORREF colour, DWORD flags);
  // Appends a measured cell of the token being built.
  void AddCell(wchar_t ch, int offset, DWORD flags, OVEditStyle* style, int fieldPos);

  // ---- Results ----
  int GetGeneration() const { return generation_; }
  int GetCellCount() const { return cells_.GetCount(); }
  const OVEditCell& GetCell(int index) const { return cells_[index]; }
  // Painting notes a cell's spelling (flags 0x2 and 0x4) once per layout.
  void AddCellFlags(int index, DWORD flags) { cells_[index].flags |= flags; }
  OVEditCell& CellAt(int index) { return cells_[index]; }
  int GetLineCount() const { return lines_.GetCount(); }
  const RECT& GetLine(int index) const { return lines_[index]; }
  int GetStyleCount() const { return styles_.GetCount(); }
  // The first and one-past-last cell of a token; (0, 0) when it has none.
  void GetTokenCells(int token, int* first, int* end) const;

 private:
  void StartLine();
  void WrapToken(int first, int end);
  void PlacePending();

  OVEditCore* owner_;
  int generation_ = 0;
  OVObjArray<OVEditStyle> styles_;
  OVTypedArray<OVEditCell> cells_;
  OVTypedArray<RECT> lines_;
  OVIntArray tokenFirstCell_;  // per token, plus one past the last
  int buildingToken_ = -1;
  // Wrapping state.
  RECT textRect_{0, 0, 0, 0};
  int x_ = 0;
  int pendingFirst_ = 0;
  int pendingEnd_ = 0;
  int pendingWidth_ = 0;
  int lineHeight_ = 0;
};
