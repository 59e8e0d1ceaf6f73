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

// Whether some lane of word holds '&', '<' or NUL: the units that keep a text from
// reading as itself.
constexpr bool HasMarkupLane(uint64_t word) {
  return (ZeroLane(word) | ZeroLane(word ^ UnitInLanes(L'&')) | ZeroLane(word ^ UnitInLanes(L'<'))) != 0;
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

// ---- The common shape of a start tag ----

// Most tags read for a value have one shape: the tag name, then names each followed
// directly by '=' and a quoted value, separated by white space. Walked one attribute at a
// time with the steps below, such a list gives what ScanAttributeList gives for it; a list
// they cannot follow exactly (quotes in a name, '=' or a value where a name is due, white
// space around '=', an unquoted value, a name without value) is left to ScanAttributeList.

// One attribute of the common shape; ends exclusive.
struct SimpleAttribute {
  int spaceStart = 0;  // white space before the name
  int nameStart = 0;
  int nameEnd = 0;
  int valueStart = 0;  // the opening quote
  int valueEnd = 0;    // after the closing quote (at `end` or a NUL when it is not closed)
};

enum SimpleStep { kSimpleAttribute, kSimpleListEnd, kNotSimple };

// The lanes of word (four units) that hold a unit below U+0040, each marked by its top
// bit. Exact as a whole, and the lowest lane marked is the first such unit (a lane above
// it may be marked wrongly).
constexpr uint64_t LanesBelow40(uint64_t word) {
  return (word - UnitInLanes(0x40)) & ~word & 0x8000800080008000ull;
}

// Reads the token that starts at *position (no quote in it) up to a token stop; false
// when it holds a quote or is empty. Every unit that can stop it (white space, '=', '>',
// '/', '?', a quote, NUL) lies below U+0040: four units at a time are passed over where
// none does, and a unit that does is looked up in the class table.
inline bool ReadSimpleName(const wchar_t* text, int end, int* position) {
  const int start = *position;
  int p = start;
  while (p < end) {
    if (p + 4 <= end) {
      const uint64_t low = LanesBelow40(ReadLanes(text + p));
      if (low == 0) {
        p += 4;
        continue;
      }
      p += __builtin_ctzll(low) / 16;
    }
    const wchar_t c = text[p];
    if (c == 0) break;
    if (static_cast<unsigned>(c) < 128) {
      const uint8_t classes = kClassTable.bits[static_cast<unsigned>(c)];
      if ((classes & kQuote) != 0) return false;
      if ((classes & kTokenStop) != 0) break;
    }
    ++p;
  }
  *position = p;
  return p > start;
}

// Passes over the tag's own name from *position (one character after the '<'); false when
// the name is not of the common shape.
inline bool SkipSimpleTagName(const wchar_t* text, int end, int* position) {
  int p = *position;
  while (p < end && IsSpace(text[p])) ++p;
  if (p >= end || text[p] == 0 || !ReadSimpleName(text, end, &p)) return false;
  *position = p;
  return true;
}

// Reads the next attribute from *position (after the tag name or the last attribute read)
// up to `end`: kSimpleAttribute with *position after its value, kSimpleListEnd when the
// list ends first, kNotSimple when what follows is not of the common shape.
inline SimpleStep NextSimpleAttribute(const wchar_t* text, int end, int* position, SimpleAttribute* attribute) {
  int p = *position;
  const int spaceStart = p;
  while (p < end && IsSpace(text[p])) ++p;
  if (p >= end || text[p] == 0) return kSimpleListEnd;
  const wchar_t c = text[p];
  if (c == L'>' || c == L'/' || c == L'?') return kSimpleListEnd;
  const int nameStart = p;
  if (!ReadSimpleName(text, end, &p)) return kNotSimple;
  const int nameEnd = p;
  if (p + 1 >= end || text[p] != L'=' || !HasClass(text[p + 1], kQuote)) return kNotSimple;
  const wchar_t quote = text[p + 1];
  const int valueStart = p + 1;
  int q = p + 2;
  // Four units at a time up to the closing quote or a NUL, the rest one by one.
  const uint64_t quotes = UnitInLanes(quote);
  for (; q + 4 <= end; q += 4) {
    const uint64_t word = ReadLanes(text + q);
    const uint64_t stops = ZeroLane(word) | ZeroLane(word ^ quotes);
    if (stops != 0) {
      q += __builtin_ctzll(stops) / 16;  // the lowest lane marked is exact
      break;
    }
  }
  while (q < end && text[q] != 0 && text[q] != quote) ++q;
  p = q < end && text[q] == quote ? q + 1 : q;
  attribute->spaceStart = spaceStart;
  attribute->nameStart = nameStart;
  attribute->nameEnd = nameEnd;
  attribute->valueStart = valueStart;
  attribute->valueEnd = p;
  *position = p;
  return kSimpleAttribute;
}

// A given attribute name compared with the names of a list (OVXMLDoc::NameMatches). Most
// names fail on their first unit, which differs from the given name's, folded where case
// is ignored: that test is inline.
struct SimpleNameProbe {
  SimpleNameProbe(const wchar_t* given, bool ignoreCase);
  bool Matches(const wchar_t* text, int nameStart, int nameEnd) const {
    const wchar_t first = text[nameStart];
    if (first != name[0] && (!ignoreCase || (first <= 0xFF && foldTable[first] != firstFolded))) return false;
    return MatchesAfterFirst(text, nameStart, nameEnd);
  }
  bool MatchesAfterFirst(const wchar_t* text, int nameStart, int nameEnd) const;

  const wchar_t* name;
  const uint16_t* foldTable;  // the string manager's lower-case table up to U+00FF
  wchar_t firstFolded;
  bool ignoreCase;
};

// The value of an attribute of the common shape without its quotes, as ValueSpan gives it.
inline void SimpleValueSpan(const wchar_t* text, const SimpleAttribute& attribute, int* start, int* end) {
  *start = attribute.valueStart + 1;
  *end = attribute.valueEnd;
  if (*end - 1 > attribute.valueStart && text[*end - 1] == text[attribute.valueStart]) --*end;
}

}  // namespace ovcore::xml
