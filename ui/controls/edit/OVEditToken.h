#pragma once
// The pieces of an edit control's text and the places in it. The whole text is the
// concatenation of the tokens' texts (OVEditCtrlToken; the one concrete kind is the text
// token). A position (OVEditPosition) names a token and a character offset inside its
// text: in mark-up characters while the control shows its mark-up formatted (design
// view), else in plain characters.
//
// Ownership: the edit core owns its tokens; a position only refers to its core.
//
// Threading: the UI thread that owns the edit control.

#include "core/OVHashTable.h"
#include "core/OVString.h"

class OVEditCore;
class OVEditLayout;

class OVEditCtrlToken {
 public:
  explicit OVEditCtrlToken(int kindValue) : kind(kindValue) {}
  OVEditCtrlToken(const OVEditCtrlToken&) = delete;
  OVEditCtrlToken& operator=(const OVEditCtrlToken&) = delete;

  virtual const char* GetClassName() const;
  // Its own name only.
  virtual bool IsKindOf(const char* className) const;
  virtual ~OVEditCtrlToken() = default;
  virtual bool SetText(const OVString& text) = 0;
  virtual OVString GetText() const = 0;
  virtual bool IsEmpty() const;  // GetText is empty
  virtual int GetLength() const;  // the length of GetText
  // Appends the token's cells to layout (one cell per character in plain view; the
  // formatted mark-up in design view); tokenIndex is the token's place in the text.
  virtual void BuildCells(OVEditLayout& layout, int tokenIndex) = 0;
  // A query nothing asks; false.
  virtual bool IsSpecial() const;
  // The caret snaps to the nearer edge of a link token's cells; false.
  virtual bool IsLink() const;
  // A new token of the same kind and text.
  virtual OVEditCtrlToken* Clone() const = 0;

  int selStart = 0;  // the selected character range inside the token, set by painting
  int selEnd = 0;
  // The spelling answers of one paint: a word's start offset -> misspelled.
  OVHashMap<int, bool> spelling;
  int kind;          // given at construction and carried along by Clone
};

class OVEditCtrlTextToken : public OVEditCtrlToken {
 public:
  OVEditCtrlTextToken(int kindValue, const OVString& textValue) : OVEditCtrlToken(kindValue), text(textValue) {}

  const char* GetClassName() const override;
  // Its own name, then the base's.
  bool IsKindOf(const char* className) const override;
  bool SetText(const OVString& value) override;  // true
  OVString GetText() const override { return text; }
  bool IsEmpty() const override { return text.GetLength() == 0; }
  int GetLength() const override { return text.GetLength(); }
  void BuildCells(OVEditLayout& layout, int tokenIndex) override;
  OVEditCtrlToken* Clone() const override;

  OVString text;
};

// A place in the text of one edit core. Valid when it has an owner and 0 <= token <
// the owner's token count; an invalid position is never used to index. Positions of one
// core compare by (token, offset).
struct OVEditPosition {
  int token = -1;
  int offset = 0;
  int cell = -1;  // the cell the position was found on; -1 when not known
  OVEditCore* owner = nullptr;

  bool IsValid() const;
  // token and offset; the cell becomes unknown.
  void Set(int tokenIndex, int offsetValue) {
    token = tokenIndex;
    offset = offsetValue;
    cell = -1;
  }
  // Moves count characters (negative: back) inside the token, never past its ends: one
  // character per step in plain view (or with flag 1), one visible character in design
  // view (flag 2 lets a forward step stop before the end of a template field). False for
  // an invalid position.
  bool MoveBy(int count, int flags);
  // To the end of the previous token (direction < 0) or the start of the next one;
  // false at the first or last token.
  bool StepToken(int direction);

  friend bool operator==(const OVEditPosition& a, const OVEditPosition& b) {
    return a.token == b.token && a.offset == b.offset;
  }
  friend bool operator!=(const OVEditPosition& a, const OVEditPosition& b) { return !(a == b); }
  friend bool operator<(const OVEditPosition& a, const OVEditPosition& b) {
    return a.token != b.token ? a.token < b.token : a.offset < b.offset;
  }
  friend bool operator>(const OVEditPosition& a, const OVEditPosition& b) { return b < a; }
  friend bool operator<=(const OVEditPosition& a, const OVEditPosition& b) { return !(b < a); }
  friend bool operator>=(const OVEditPosition& a, const OVEditPosition& b) { return !(a < b); }
};
