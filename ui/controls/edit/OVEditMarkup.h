#pragma once
// The edit control's mark-up: a small HTML subset that design view shows formatted.
// Tags with a meaning: b, i, u, font (size in percent, color RRGGBB), a (href, title),
// li, br (spelled "<br />") and f (template fields: hidden, name, type); other tags stay
// in the text and show nothing. Entities: &quot; &amp; &lt; &gt; (any letter case); any
// other ampersand stands for itself. Tag and attribute names compare without regard to
// case.
//
// OVEditTagReader walks a text item by item (a character, an opening tag, a closing
// tag that matched an open one, a closing tag that matched none), keeping the stack of
// open tags. The free functions build on it: the plain text with a map from source
// offsets, a balanced fragment, the tags open at an offset, applying a tag to a range,
// removing empty tag pairs, and the design-view movement between visible characters.
//
// Limits: a tag's text runs to the next ">" or the end of the text; attributes are kept
// as read, in source order; values are written back as stored (no escaping).
//
// Threading: no shared state; the UI thread in practice.

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

class OVEditTag {
 public:
  OVEditTag() = default;
  explicit OVEditTag(const OVString& tagName) : name(tagName) {}
  OVEditTag(const OVEditTag& other) { *this = other; }
  OVEditTag& operator=(const OVEditTag& other);

  // Parses the opening tag at index ("<" required, else false): the name up to ">", a
  // blank or the end; then name=value and name="value" pairs. index moves past the ">".
  bool Parse(const OVString& text, int& index);
  // "<name a=\"v\" ...>"; "</name>" (empty for an empty name); open + text + close.
  OVString WriteOpen() const;
  OVString WriteClose() const;
  OVString Wrap(const OVString& text) const;
  // The value of the last attribute of that name; empty when absent.
  OVString GetAttribute(const wchar_t* attribute) const;
  void SetAttribute(const OVString& attribute, const OVString& value);
  bool IsNamed(const wchar_t* tagName) const { return name.CompareNoCase(tagName) == 0; }

  OVString name;
  OVStringArray attributeNames;  // in source order
  OVStringArray attributeValues;
  int sourceOffset = -1;         // of the "<"; -1 for tags made by the program
};

// One item the reader produced.
struct OVEditMarkupItem {
  enum Kind { kCharacter = 0, kOpen = 1, kClose = 2, kUnmatchedClose = 3 };
  int kind = kCharacter;
  wchar_t ch = 0;                  // the produced character; 0 for none
  const OVEditTag* tag = nullptr;  // kinds 1 and 2; valid while the reader lives
  OVString name;                   // the tag name (kinds 1 to 3)
  int start = 0;                   // source offset of the item
  int end = 0;                     // source offset after it
};

class OVEditTagReader {
 public:
  // designView: CR and LF produce no character.
  explicit OVEditTagReader(bool designView = true) : designView_(designView) {}
  OVEditTagReader(const OVEditTagReader&) = delete;
  OVEditTagReader& operator=(const OVEditTagReader&) = delete;

  // Reads the item at index and moves index past it; index must lie inside the text.
  OVEditMarkupItem Next(const OVString& text, int& index);
  // The open tags, outermost first.
  int GetOpenCount() const { return open_.GetCount(); }
  const OVEditTag& GetOpen(int index) const { return *open_[index]; }
  // The innermost open tag of that name, or null.
  const OVEditTag* FindOpen(const wchar_t* tagName) const;

 private:
  bool designView_;
  OVObjArray<OVEditTag> open_;
  OVObjArray<OVEditTag> closed_;  // kept alive so that close items can refer to them
};

namespace ovui {

// The characters the mark-up produces (tags vanish, entities decoded, "<br />" a line
// feed, CR and LF vanish). With map: map[source offset of each item] = the length of the
// result before it, and map[length of the mark-up] = the result's length.
OVString ToPlainText(const OVString& markup, OVIntArray* map);
// The source of the items from the first that ends after start to the first that ends
// at or after end, with the tags open at its start opened before it (outermost first)
// and those still open at its end closed after it (innermost first).
OVString ExtractBalanced(const OVString& markup, int start, int end);
// The tags open where the first item ending after offset begins (or at the end).
void CollectOpenTags(const OVString& markup, int offset, OVObjArray<OVEditTag>& out);
// Whether a tag named tagName is open at offset.
bool IsEditTagOpenAt(const OVString& markup, int offset, const wchar_t* tagName);
// Applies tag to the source range start..end: a tag other than "font" that is open at
// start is turned off for the range, otherwise the range gets it. Tags of the same name
// inside the range are removed and those the text after the range relied on are opened
// again after it, so the result stays balanced. An empty range with the tag off gets an
// empty pair with the caret between. *anchor and *caret receive the new selection.
// False for an empty tag name or a range outside the text.
bool ApplyEditTag(OVString& markup, const OVEditTag& tag, int start, int end, int* anchor, int* caret);
// Removes every opening tag directly followed by its own closing tag (repeatedly, so
// nested empty pairs go too), pulling the offsets in *first and *second back over the
// removed text (either may be null). True when something was removed.
bool RemoveEmptyPairs(OVString& markup, int* first, int* second);
// Design-view movement: one visible character forward from offset (the items up to and
// including the first that produces a character, then the items that produce none up to
// the next one; a closing "f" tag stops it unless insideFields), or back to the last such
// stop before offset, found by stepping from at most 256 characters back. Stays inside
// 0..length. The two units of a pair above U+FFFF are one character.
int StepEditMarkupForward(const OVString& markup, int offset, bool insideFields);
int StepEditMarkupBackward(const OVString& markup, int offset, bool insideFields);
// The source span of the last character produced before offset: *start .. *end (the end
// of that character's item). False when none lies before it.
bool FindPreviousMarkupCharacter(const OVString& markup, int offset, int* start, int* end);
// Removes, in one pass, the source of every character whose item lies inside start..end;
// tags (and line breaks of the source, which produce nothing) stay, so the mark-up stays
// as balanced as it was. False when no character lay there.
bool RemoveMarkupCharacters(OVString& markup, int start, int end);
// A colour as six hexadecimal digits in RRGGBB order from a COLORREF.
OVString FormatMarkupColour(unsigned long colour);
// The COLORREF of a "color" value: at least six hexadecimal digits read as RRGGBB
// (the low 24 bits); (COLORREF) -1 when fewer digits were read.
unsigned long ParseMarkupColour(const OVString& value);

}  // namespace ovui
