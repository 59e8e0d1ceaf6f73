// The rules the XML scanners and the entity decoders share (see OVXMLScan.h).

#include "core/OVXMLScan.h"

#include "core/OVEncoding.h"
#include "core/OVStringManager.h"
#include "core/OVXMLDoc.h"

namespace ovcore::xml {

bool IsWritableName(const wchar_t* name, int length, bool elementName) {
  if (name == nullptr || length <= 0) return false;
  if (elementName && !IsElementNameStart(name[0])) return false;
  for (int i = 0; i < length; ++i) {
    const wchar_t c = name[i];
    if (c < 0x20 || c == 0x7F) return false;
    if (HasClass(c, kSpace | kNameStop | kTokenStop | kTagNameStop | kQuote)) return false;
  }
  return true;
}

namespace {

// One token of an attribute list at text[*position] (see ScanAttributeList).
struct AttributeToken {
  int spaceStart = 0;   // where the white space before the token began
  int start = 0;        // first character (the opening quote of a quoted value)
  int end = 0;          // exclusive (after the closing quote)
  bool quoted = false;  // a quoted value
};

bool NextAttributeToken(const wchar_t* text, int end, int* position, bool afterEquals, AttributeToken* token) {
  int p = *position;
  token->spaceStart = p;
  while (p < end && IsSpace(text[p])) ++p;
  if (p >= end || text[p] == 0) {
    *position = p;
    return false;
  }
  token->start = p;
  // Runs to the quote identical to text[at] (or to the end) and returns the index
  // after it.
  auto skipQuoted = [&](int at) {
    const wchar_t quote = text[at];
    int q = at + 1;
    while (q < end && text[q] != 0 && text[q] != quote) ++q;
    return q < end && text[q] == quote ? q + 1 : q;
  };
  if (HasClass(text[p], kQuote)) {
    token->quoted = true;
    p = skipQuoted(p);
  } else {
    token->quoted = false;
    const uint8_t stops = afterEquals ? kValueStop : kTokenStop;
    while (p < end && text[p] != 0 && !HasClass(text[p], stops)) {
      p = HasClass(text[p], kQuote) ? skipQuoted(p) : p + 1;
    }
    if (p == token->start) ++p;  // a token of length 0 takes one character
  }
  token->end = p;
  *position = p;
  return true;
}

// The common shape read for one attribute: the same result as the general scan below for
// every list it takes; false for a list it cannot follow exactly.
bool ScanSimpleAttributeList(const wchar_t* text, int from, int end, const wchar_t* name, bool ignoreCase,
                             AttributeListScan* scan) {
  int p = from;
  if (!SkipSimpleTagName(text, end, &p)) return false;
  const SimpleNameProbe probe(name, ignoreCase);
  SimpleAttribute attribute;
  for (;;) {
    const SimpleStep step = NextSimpleAttribute(text, end, &p, &attribute);
    if (step == kNotSimple) return false;
    if (step == kSimpleListEnd) return true;  // the list ended without the attribute
    if (probe.Matches(text, attribute.nameStart, attribute.nameEnd)) {
      scan->found = true;
      scan->spaceStart = attribute.spaceStart;
      scan->nameStart = attribute.nameStart;
      scan->nameEnd = attribute.nameEnd;
      scan->hasValue = true;
      scan->quoted = true;
      scan->valueStart = attribute.valueStart;
      scan->valueEnd = attribute.valueEnd;
      return true;
    }
  }
}

}  // namespace

SimpleNameProbe::SimpleNameProbe(const wchar_t* given, bool ignoreCase)
    : name(given),
      foldTable(OVStringManager::Get()->GetLowerCaseTable()),
      firstFolded(ignoreCase ? OVStringManager::FoldChar(given[0]) : given[0]),
      ignoreCase(ignoreCase) {}

bool SimpleNameProbe::MatchesAfterFirst(const wchar_t* text, int nameStart, int nameEnd) const {
  const wchar_t first = text[nameStart];
  if (first != name[0] && (!ignoreCase || OVStringManager::FoldChar(first) != firstFolded)) return false;
  return OVXMLDoc::NameMatches(text + nameStart, nameEnd - nameStart, name, ignoreCase);
}

bool ReadCharacterReference(const wchar_t* text, int length, int at, bool upperX, uint32_t* value, int* after) {
  if (at + 3 > length || text[at] != L'&' || text[at + 1] != L'#') return false;
  int i = at + 2;
  const bool hex = text[i] == L'x' || (upperX && text[i] == L'X');
  if (hex) ++i;
  const int firstDigit = i;
  uint32_t number = 0;
  // Digits are read to their end even when the value is already too large, so that a
  // long run is looked at once; the value saturates above the last code point.
  for (; i < length; ++i) {
    const int digit = hex ? HexDigitValue(text[i]) : (IsDecimalDigit(text[i]) ? text[i] - L'0' : -1);
    if (digit < 0) break;
    if (number <= 0x10FFFF) number = number * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  if (i == firstDigit || i >= length || text[i] != L';') return false;
  if (number == 0 || number > 0x10FFFF) return false;
  *value = number;
  *after = i + 1;
  return true;
}

AttributeListScan ScanAttributeList(const wchar_t* text, int from, int end, const wchar_t* name, int n,
                                    bool ignoreCase, bool stopAtFound) {
  AttributeListScan scan;
  // A reader after one value takes the usual shape of a tag in one quick pass.
  if (stopAtFound && name != nullptr && ScanSimpleAttributeList(text, from, end, name, ignoreCase, &scan)) {
    return scan;
  }
  scan = AttributeListScan();
  scan.listEnd = from;
  int position = from;
  bool first = true;
  bool valueDue = false;  // the last token was '='
  bool pending = false;   // the found attribute may still get its value
  int count = 0;
  AttributeToken token;
  // The found attribute is settled once it has taken its value or a later name has
  // come; nothing after that changes what is found.
  while (!(stopAtFound && scan.found && !pending) &&
         NextAttributeToken(text, end, &position, valueDue, &token)) {
    const wchar_t c = text[token.start];
    if (first) {
      first = false;
      scan.listEnd = token.end;
      continue;
    }
    if (!token.quoted && (c == L'>' || (!valueDue && (c == L'/' || c == L'?')))) break;
    if (valueDue) {
      valueDue = false;
      scan.listEnd = token.end;
      if (pending) {
        pending = false;
        scan.hasValue = true;
        scan.quoted = token.quoted;
        scan.valueStart = token.start;
        scan.valueEnd = token.end;
      }
      continue;
    }
    if (!token.quoted && c == L'=' && token.end == token.start + 1) {
      valueDue = true;
      continue;
    }
    scan.listEnd = token.end;
    if (token.quoted) continue;  // a value after no '=' belongs to no name

    // An attribute name; a found attribute without '=' keeps its name as its value.
    pending = false;
    const bool match = name != nullptr
                           ? OVXMLDoc::NameMatches(text + token.start, token.end - token.start, name, ignoreCase)
                           : count == n;
    ++count;
    if (match && !scan.found) {
      scan.found = true;
      pending = true;
      scan.spaceStart = token.spaceStart;
      scan.nameStart = token.start;
      scan.nameEnd = token.end;
    }
  }
  return scan;
}

}  // namespace ovcore::xml
