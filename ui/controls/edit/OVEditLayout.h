#pragma once
// The laid-out text of an edit control: one cell per shown character (OVEditCell), the
// lines they sit on (OVEditLine) and the styles they are drawn in (OVEditStyle). Layout
// builds them as a whole, or, after a change of one token's text, again only for the
// paragraphs the change touched. Cells live in one pool whose block is kept between
// layouts, so a layout allocates nothing per cell. Coordinates are text coordinates:
// the control's client coordinates before its scroll offsets are applied.
//
// Ownership: the edit core owns its layout; the layout owns its styles and their owned
// fonts.
//
// Threading: the UI thread that owns the edit control.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVStringArray.h"
#include "interfaces/OVImageServices.h"

class OVEditCore;
class OVEditCtrlToken;

// Cell flags.
constexpr DWORD kOVEditCellLastOfToken = 0x1;
constexpr DWORD kOVEditCellSpellChecked = 0x2;
constexpr DWORD kOVEditCellMisspelled = 0x4;
constexpr DWORD kOVEditCellLink = 0x8;
constexpr DWORD kOVEditCellCtrlLink = 0x10;  // a link while Ctrl is held
// The low surrogate of a pair: the cell before it shows the whole character, this one is
// 0 wide, draws nothing, never starts a line and is never hit.
constexpr DWORD kOVEditCellPairEnd = 0x20;
// What a password field measures and paints for each of its characters: U+25CF BLACK
// CIRCLE.
constexpr wchar_t kOVEditPasswordChar = 0x25CF;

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
  wchar_t pairEnd;     // the low surrogate after ch (a high one) the cell shows with it; 0 for none
  int token;           // the token it belongs to
  int offset;          // source offset in the token's text; -1 when it stands for none
  int fieldPos;        // -1, or the source offset of the template field it labels
  int line;            // index into the lines
  int x;               // left edge
  int width;
  int height;
  DWORD flags;         // kOVEditCell*
  OVEditStyle* style;  // null: the default style

  // Sets width and height from the text measurer: the character (ch, with pairEnd the
  // whole pair) in the style's font (the owner's font, through its cache, without one),
  // U+25CF for every character of a password field, four blanks for a tab and one for a
  // line break; an end cell (ch 0) is 0 wide. owner may be null (no cache, no password).
  void Measure(OVEditCore* owner);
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
  // When the rectangle, the font and the owner's options are those of the last layout
  // and only one token's text changed, in plain multi-line view, only the paragraphs
  // (runs of cells ending in a line break) holding the change are laid out again and
  // the rest move; the result is the one a full layout gives. Nothing changed: nothing
  // is laid out again.
  void Layout(const RECT& textRect);
  // The next Layout lays everything out anew (the font changed, or a word's spelling).
  void Invalidate() { forceFull_ = true; }
  // Drops cells, lines and styles.
  void Clear();

  // ---- Building cells (from the tokens' BuildCells) ----
  OVEditCore* GetOwner() const { return owner_; }
  // The first style: no font of its own, the control's colour.
  OVEditStyle* GetDefaultStyle();
  // A new style registered with the layout (owned), which takes font when owned.
  OVEditStyle* AddStyle(OVFont* font, bool owned, COLORREF colour, DWORD flags);
  // Appends a measured cell of the token being built. A low surrogate right after a high
  // one of the same run (the next offset, or both standing for none, in one style) ends
  // a pair: the cell before shows the whole character and this one is its pair end.
  void AddCell(wchar_t ch, int offset, DWORD flags, OVEditStyle* style, int fieldPos);

  // ---- Results ----
  int GetGeneration() const { return generation_; }
  int GetCellCount() const { return cellCount_; }
  // The cell at index (0 <= index < GetCellCount, not checked), a copy.
  OVEditCell GetCell(int index) const;
  // Painting notes a cell's spelling (flags 0x2 and 0x4) once per layout.
  void AddCellFlags(int index, DWORD flags);
  int GetLineCount() const { return lines_.GetCount(); }
  const RECT& GetLine(int index) const { return lines_[index]; }
  int GetStyleCount() const { return styles_.GetCount(); }
  // The first and one-past-last cell of a token; (0, 0) when it has none.
  void GetTokenCells(int token, int* first, int* end) const;
  // The cells of a token for a character offset: *exact the first cell of that offset,
  // *before the cell of the largest offset below it (the last such); -1 when none.
  // Cells that stand for no character (offset -1) are never found.
  void FindOffsetCells(int token, int offset, int* exact, int* before) const;
  // The first and one-past-last cell on a line; equal when it holds none.
  void GetLineCells(int line, int* first, int* end) const;
  // The first line whose bottom lies below y; the line count when none does.
  int FindLineBelow(int y) const;
  // The right edge of the rightmost cell; false without cells.
  bool GetContentRight(int* right) const;
  // The band (text coordinates, top to bottom) whose lines the last Layout changed when
  // it laid out only part of the text: empty when nothing changed, bottom INT_MAX when
  // the lines below the change moved. False after a full layout (anything may differ).
  bool GetChangedBand(int* top, int* bottom) const;

 private:
  // A run of cells that ends in a line break (or at the end of the text): after a line
  // break the wrapping starts afresh, so a paragraph's cells depend on nothing before
  // it. Its cells keep their line relative to its first line and, for cells of its
  // first token, their offset relative to start, so that a change before it moves it
  // by changing these fields only.
  struct Paragraph {
    int token;      // the token of its first cell
    int start;      // offset base of that token's cells
    int firstCell;  // index of its first cell
    int cellCount;
    int slot;       // where its cells lie in cellPool_
    int firstLine;
    int lineCount;  // lines from firstLine it fills
    int right;      // right edge of its rightmost cell; INT_MIN without cells
  };
  // What a layout depends on besides the tokens' texts.
  struct Inputs {
    RECT rect;
    int lineHeight;
    const void* font;
    const void* measurer;
    bool multiLine;
    bool designView;
    bool password;
    bool rightToLeft;
    bool centred;
    bool showFieldLabels;
    bool operator==(const Inputs& other) const;
  };

  Inputs CurrentInputs(const RECT& textRect);
  void LayoutAll(const RECT& textRect);
  // False when the change cannot be laid out in part; nothing was touched then.
  bool LayoutChange();
  // Wraps count cells (their x and line, relative to lines' first line) into lines,
  // which start empty and whose first line starts at top.
  void WrapCells(OVEditCell* cells, int count, OVTypedArray<RECT>& lines, int top);
  // Cuts cells (lines relative to firstLine) into paragraphs appended to out, making
  // their fields relative; textLines: the lines they fill; withTail: an empty last
  // paragraph follows a final line break.
  void SplitParagraphs(OVEditCell* cells, int count, int firstCell, int firstLine, int slot, int textLines,
                       bool withTail, OVTypedArray<Paragraph>& out);
  // The last paragraph whose field first (its first cell or line) is at or before
  // value; 0 when none is or there are no paragraphs (the field grows with the index).
  int LastParagraphFrom(int Paragraph::*first, int value) const;
  // The paragraph holding a cell (0 <= cell < GetCellCount).
  int ParagraphOfCell(int cell) const;
  // The paragraph whose lines hold a line; -1 for the empty line after the text.
  int ParagraphOfLine(int line) const;
  // Moves the live cells to the front of the pool, in place: always with full, else
  // once the cells of replaced paragraphs outnumber the live ones.
  void CompactPool(bool full);

  OVEditCore* owner_;
  int generation_ = 0;
  OVObjArray<OVEditStyle> styles_;
  // The cells, in paragraphs (fields relative to them); laid-out-again paragraphs are
  // appended and the slots they replaced are left dead until CompactPool.
  OVTypedArray<OVEditCell> cellPool_;
  int cellCount_ = 0;
  int deadSlots_ = 0;
  OVTypedArray<Paragraph> paragraphs_;
  mutable int paragraphHint_ = 0;  // the last paragraph found, for cells read in order
  OVTypedArray<RECT> lines_;
  OVIntArray tokenFirstCell_;  // per token, plus one past the last
  // Per token: 1 when its cells are one per character of its text, in order, in the
  // default style, nothing else flagged (a plain-view token).
  OVIntArray tokenPlain_;
  OVStringArray laidTexts_;  // the tokens' texts at the last layout
  Inputs inputs_{};
  bool forceFull_ = true;
  bool partial_ = false;
  int changedTop_ = 0;
  int changedBottom_ = 0;
  // Building: cells go to building_, of token buildingToken_.
  OVTypedArray<OVEditCell>* building_ = nullptr;
  int buildingToken_ = -1;
  OVTypedArray<OVEditCell> scratchCells_;
  OVTypedArray<RECT> scratchLines_;
  OVTypedArray<Paragraph> scratchParagraphs_;
  OVIntArray scratchOrder_;
  RECT textRect_{0, 0, 0, 0};
  int lineHeight_ = 0;
};
