#pragma once
// Internal to core: what the XML document's scanners (OVXMLDoc.cpp, OVXMLNavigate.cpp,
// OVXMLDocEdit.cpp) and the entity decoders (OVEncoding.cpp) share: the character
// classes of markup, the numeric character reference reader and the attribute-list
// scanner. One copy of each rule, so that the node scanner, the readers and the editor
// always see the same text the same way.
//
// Reentrant; no state.

#include <cstdint>
#include <cstring>

namespace ovcore::xml {

// ---- Character classes ----

// Bits of the class table (ASCII only; every character from U+0080 has no bit).
enum CharClass : uint8_t {
  // Space, TAB, LF, CR: the white space of markup (no other character separates).
  kSpace = 0x01,
  // Ends a name read by OVXMLDoc::TextCursor::FindName: white space, '<', '>', '=', '\',
  // '/', '?', '!'. (NUL ends it too; the table leaves NUL without bits.)
  kNameStop = 0x02,
  // Ends an attribute token outside a value: white space, '=', '>', '/', '?'.
  kTokenStop = 0x04,
  // Ends the unquoted value right after '=': white space, '>'.
  kValueStop = 0x08,
  // Ends the node scanner's tag name: white space, '/', '>'.
  kTagNameStop = 0x10,
  // 0-9.
  kDecimalDigit = 0x20,
  // Opens a quoted run inside a tag: '"' and '\''.
  kQuote = 0x40,
};

constexpr uint8_t ClassOf(unsigned c) {
  uint8_t bits = 0;
  if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
    bits |= kSpace | kNameStop | kTokenStop | kValueStop | kTagNameStop;
  }
  if (c == '<' || c == '\\' || c == '!') bits |= kNameStop;
  if (c == '>') bits |= kNameStop | kTokenStop | kValueStop | kTagNameStop;
  if (c == '=' || c == '?') bits |= kNameStop | kTokenStop;
  if (c == '/') bits |= kNameStop | kTokenStop | kTagNameStop;
  if (c >= '0' && c <= '9') bits |= kDecimalDigit;
  if (c == '"' || c == '\'') bits |= kQuote;
  return bits;
}

struct ClassTable {
  uint8_t bits[128];
  constexpr ClassTable() : bits() {
    for (unsigned c = 0; c < 128; ++c) bits[c] = ClassOf(c);
  }
};
inline constexpr ClassTable kClassTable{};

inline bool HasClass(wchar_t c, uint8_t classes) {
  return static_cast<unsigned>(c) < 128 && (kClassTable.bits[static_cast<unsigned>(c)] & classes) != 0;
}

inline bool IsSpace(wchar_t c) {
  return HasClass(c, kSpace);
}
inline bool IsDecimalDigit(wchar_t c) {
  return HasClass(c, kDecimalDigit);
}

// A character that begins an element's name after '<' for the node scanner: A-Z, '_',
// ':' and everything above U+0060 (a-z and every non-ASCII character).
inline bool IsElementNameStart(wchar_t c) {
  return (c >= L'A' && c <= L'Z') || c == L'_' || c == L':' || c > 0x60;
}

// A name the editor may write for an element or an attribute: one that every reader
// takes back whole. It is not empty; for an element its first character begins a
// name; no character is white space, a control character (below U+0020, U+007F), a
// quote, or one of '<', '>', '=', '\', '/', '?', '!' (the node scanner, the name
// reader or the attribute reader would end the name there or read it otherwise).
bool IsWritableName(const wchar_t* name, int length, bool elementName);

// ---- Word-at-a-time scans ----

// Field texts are short runs between markup; these scans test four UTF-16 units per
// step in one 64-bit word (no vector instructions, so every target runs the same code).

// A 64-bit word with the unit c in each of its four 16-bit lanes.
constexpr uint64_t UnitInLanes(wchar_t c) { return 0x0001000100010001ull * static_cast<uint16_t>(c); }

// Non-zero when some 16-bit lane of word is zero. Exact as a whole (no lane is
// reported when none is zero); which lane carries the mark is not, so callers find the
// unit itself one by one.
constexpr uint64_t ZeroLane(uint64_t word) {
  return (word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull;
}

inline uint64_t ReadLanes(const wchar_t* text) {
  uint64_t word;
  std::memcpy(&word, text, sizeof(word));
  return word;
}

// Index of the first '&', '<' or NUL in text[0, length); length when there is none.
// These are the units that keep a text from reading as itself.
inline int FindMarkupUnit(const wchar_t* text, int length) {
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    const uint64_t word = ReadLanes(text + i);
    if ((ZeroLane(word) | ZeroLane(word ^ UnitInLanes(L'&')) | ZeroLane(word ^ UnitInLanes(L'<'))) != 0) {
      break;
    }
  }
  for (; i < length; ++i) {
    const wchar_t c = text[i];
    if (c == L'&' || c == L'<' || c == 0) return i;
  }
  return length;
}

// Index of the first NUL in text[0, length); length when there is none.
inline int FindNul(const wchar_t* text, int length) {
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    if (ZeroLane(ReadLanes(text + i)) != 0) break;
  }
  for (; i < length; ++i) {
    if (text[i] == 0) return i;
  }
  return length;
}

// Index of the first '&' or NUL in text[0, length); length when there is none.
inline int FindAmpersandOrNul(const wchar_t* text, int length) {
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    const uint64_t word = ReadLanes(text + i);
    if ((ZeroLane(word) | ZeroLane(word ^ UnitInLanes(L'&'))) != 0) break;
  }
  for (; i < length; ++i) {
    if (text[i] == L'&' || text[i] == 0) return i;
  }
  return length;
}

// Index of the first unit c in text[0, length); length when there is none (wmemchr,
// four units at a time).
inline int FindUnit(const wchar_t* text, int length, wchar_t c) {
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    if (ZeroLane(ReadLanes(text + i) ^ UnitInLanes(c)) != 0) break;
  }
  for (; i < length; ++i) {
    if (text[i] == c) return i;
  }
  return length;
}

// Copies count units (no overlap), four at a time.
inline void CopyLanes(wchar_t* target, const wchar_t* source, int count) {
  int i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(target + i, source + i, 4 * sizeof(wchar_t));
  for (; i < count; ++i) target[i] = source[i];
}

// ---- Character references ----

// Reads the numeric character reference at text[at] ("&#" decimal digits ";", or
// "&#x" hexadecimal digits ";", also "&#X" when upperX is allowed), looking no further
// than `length`. Any number of digits, leading zeros included; the value must lie in
// 1 to U+10FFFF. True with the value and the index after the ';'; false for anything
// else (malformed references are left as written by the decoders).
bool ReadCharacterReference(const wchar_t* text, int length, int at, bool upperX, uint32_t* value, int* after);

// ---- Attribute lists ----

// An attribute found in a tag's attribute list, and where the list ends.
struct AttributeListScan {
  bool found = false;
  int spaceStart = 0;  // white space before the attribute's name
  int nameStart = 0;   // the name, end exclusive
  int nameEnd = 0;
  bool hasValue = false;  // a value follows '=' (otherwise the name stands for it)
  bool quoted = false;    // the value is quoted
  int valueStart = 0;     // the value token with its quotes, end exclusive
  int valueEnd = 0;
  int listEnd = 0;  // after the last name or value of the list
};

// The value of an attribute found with one (hasValue) without its quotes, as
// text[*start, *end): a quoted value loses its opening quote and its closing one, unless
// the value ran unclosed to the end of the list.
inline void ValueSpan(const wchar_t* text, const AttributeListScan& scan, int* start, int* end) {
  *start = scan.valueStart;
  *end = scan.valueEnd;
  if (scan.quoted) {
    ++*start;
    if (*end - 1 > scan.valueStart && text[*end - 1] == text[scan.valueStart]) --*end;
  }
}

// Scans the attribute list of a tag from `from` (one character after the '<' of a start
// tag, two after the start of a processing instruction) up to `end` (the tag's closing
// "/>", ">" or "?>", which is never read), nor past a NUL. A token that begins with a
// quote is a quoted value: it runs to the next identical quote (or to `end`). Any other
// token runs up to white space or '>' right after '=', else up to white space, '=', '>',
// '/' or '?'; a quote inside it opens a quoted run that it spans up to the identical
// quote, so that quotes pair exactly as the node scanner pairs them (a token of length
// 0 takes one character). The first token is the tag's own name; a
// token that is exactly '=' makes the next token a value; a token beginning with '>',
// or with '/' or '?' where no value is due, ends the list. Every other token outside a
// value is an attribute name, counted from 0. With a name, the first attribute whose
// name matches (OVXMLDoc::NameMatches) is found; with a null name, the n-th. The list
// is walked to its end, so listEnd holds in either case, unless stopAtFound: the scan
// then ends once the attribute found has its value (or is known to have none), and
// listEnd is not set (readers of one value do not need it).
AttributeListScan ScanAttributeList(const wchar_t* text, int from, int end, const wchar_t* name, int n,
                                    bool ignoreCase, bool stopAtFound = false);

}  // namespace ovcore::xml
