// Editing and search members of OVString: character access and tests, exact and
// case-insensitive search, comparisons of beginnings and endings, text between markers,
// replacement, removal, trimming, case conversion and escaping.
//
// A changing member either writes through LockBuffer (which gives it a private copy of
// a shared buffer) or builds the new text apart and assigns it, so strings that shared
// the old buffer never see the change.

#include "core/OVStringEdit.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>
#include <string_view>
#include <vector>

#include "core/OVArray.h"
#include "core/OVEncoding.h"
#include "core/OVStringManager.h"

namespace {

// Equal units are accepted before any folding, so the fold lookup is paid only for units that
// differ in a case-insensitive comparison.
bool SameChar(wchar_t a, wchar_t b, bool caseSensitive) {
  if (a == b) return true;
  return !caseSensitive && OVStringManager::FoldChar(a) == OVStringManager::FoldChar(b);
}

// True when marker (markerLength units) stands at text[position] within length.
bool MatchesAt(const wchar_t* text, int length, int position, const wchar_t* marker,
               int markerLength, bool caseSensitive) {
  // Compares against length - position instead of adding position and markerLength, so large
  // values cannot overflow. The negative test must come first, because subtracting a negative
  // position would enlarge the room.
  if (position < 0 || markerLength > length - position) return false;
  for (int i = 0; i < markerLength; ++i) {
    if (!SameChar(text[position + i], marker[i], caseSensitive)) return false;
  }
  return true;
}

// The set ends at its first NUL, so NUL can never be a member; a null set has no members.
// StringSetContains differs on both points: it goes by the string's length and can match a NUL
// inside it.
bool SetContains(const wchar_t* set, wchar_t c) {
  if (set == nullptr || c == 0) return false;
  for (; *set != 0; ++set) {
    if (*set == c) return true;
  }
  return false;
}

// Membership in a string used as a set; its units are bounded by its length.
bool StringSetContains(const OVString& set, wchar_t c) {
  const wchar_t* units = set.GetText();
  for (int i = 0, n = set.GetLength(); i < n; ++i) {
    if (units[i] == c) return true;
  }
  return false;
}

}  // namespace

namespace {

// Atomic, so the function can be exchanged while other threads search. FindInText loads it once
// into a local, which makes the pointer it tests the same one it calls.
std::atomic<OVTextFindFunction> g_textFind{nullptr};

}  // namespace

void ovcore::SetTextFind(OVTextFindFunction find) { g_textFind.store(find); }

OVTextFindFunction ovcore::GetTextFind() { return g_textFind.load(); }

// Case-insensitive search goes to the installed function (the text service); exact search
// and the range checks stay here, so every caller sees the same edge cases either way.
int ovcore::FindInText(const wchar_t* text, int length, int start, const wchar_t* pattern, int flags) {
  // A start equal to length is valid. With length 3, an empty pattern is found at start 3, while
  // start 4 gives -1. Callers that step through matches must therefore refuse empty patterns
  // themselves, or they would match without advancing.
  if (text == nullptr || start < 0 || start > length) return -1;
  int patternLength = ovcore::TextLengthOrZero(pattern);
  if (patternLength == 0) return start;
  if (patternLength > length - start) return -1;
  if ((flags & kFindIgnoreCase) == kFindIgnoreCase) {
    if (OVTextFindFunction find = g_textFind.load()) {
      return find(text, length, start, pattern, kFindIgnoreCase);
    }
  }
  return ovcore::FindInTextFallback(text, length, start, pattern, flags);
}

// Can be called directly as well as through FindInText, so it repeats the range checks. It does
// not consult the installed function.
int ovcore::FindInTextFallback(const wchar_t* text, int length, int start, const wchar_t* pattern,
                       int flags) {
  if (text == nullptr || start < 0 || start > length) return -1;
  int patternLength = ovcore::TextLengthOrZero(pattern);
  if (patternLength == 0) return start;
  if (patternLength > length - start) return -1;
  if ((flags & kFindIgnoreCase) != kFindIgnoreCase) {
    // The view carries the given length, so the search does not stop at a NUL inside the text.
    std::wstring_view haystack(text, static_cast<size_t>(length));
    size_t found = haystack.find(std::wstring_view(pattern, static_cast<size_t>(patternLength)),
                                 static_cast<size_t>(start));
    return found == std::wstring_view::npos ? -1 : static_cast<int>(found);
  }
  // The first pattern unit is folded once and used as a filter, so MatchesAt runs only where a
  // match can begin. The last possible start is length - patternLength: 7 for a pattern of 3 in a
  // text of 10.
  wchar_t first = OVStringManager::FoldChar(pattern[0]);
  for (int i = start, last = length - patternLength; i <= last; ++i) {
    if (OVStringManager::FoldChar(text[i]) != first) continue;
    if (MatchesAt(text, length, i, pattern, patternLength, false)) return i;
  }
  return -1;
}

// Copies the units into a new string's own buffer. A null pointer or a count of zero or less gives
// an empty string, and the count, not a terminator, decides how much is copied.
OVString ovcore::MakeStringFromUnits(const wchar_t* units, int count) {
  OVString built;
  if (units == nullptr || count <= 0) return built;
  wchar_t* buffer = built.LockBuffer(count, true, false);
  memcpy(buffer, units, static_cast<size_t>(count) * sizeof(wchar_t));
  built.ReleaseBuffer(count);
  return built;
}

namespace {

void AssignUnits(OVString& target, const wchar_t* units, int count) {
  if (count <= 0) {
    target.Empty();
    return;
  }
  // The copy is complete before target changes. Members such as RemoveLeft and TrimEnds depend on
  // this, since they pass units that lie inside target's own buffer.
  target = ovcore::MakeStringFromUnits(units, count);
}

void AssignWide(OVString& target, const std::wstring& text) {
  AssignUnits(target, text.data(), static_cast<int>(text.size()));
}

int FindFlags(bool caseSensitive) { return caseSensitive ? kFindExact : kFindIgnoreCase; }

}  // namespace

// ---- Access and tests ----

void OVString::SetAt(int index, wchar_t c) {
  int length = GetLength();
  if (index < 0 || index >= length) return;
  // Leaves before LockBuffer when nothing would change, so a shared buffer is not copied for
  // nothing.
  if (text_[index] == c) return;
  wchar_t* buffer = LockBuffer(-1, false, true);
  buffer[index] = c;
  // Writing NUL ends the text there: SetAt(2, 0) on "abcd" leaves "ab" with length 2.
  ReleaseBuffer(c == 0 ? index : length);
}

wchar_t OVString::GetLastChar() const {
  int length = GetLength();
  return length > 0 ? text_[length - 1] : 0;
}

// Reads text_[0] without a length check, which relies on an empty string still pointing at a
// terminator. An empty text is thus compared as the character 0, as it is in EndsWithChar through
// GetLastChar.
bool OVString::FirstCharIs(wchar_t c, bool ignoreCase) const {
  return SameChar(text_[0], c, !ignoreCase);
}

bool OVString::EndsWithChar(wchar_t c, bool ignoreCase) const {
  return SameChar(GetLastChar(), c, !ignoreCase);
}

bool OVString::ContainsChar(wchar_t c) const { return FindChar(c, 0) >= 0; }

bool OVString::ContainsCharInRange(wchar_t low, wchar_t high) const {
  if (low >= high) return false;
  for (int i = 0, n = GetLength(); i < n; ++i) {
    if (text_[i] >= low && text_[i] <= high) return true;
  }
  return false;
}

// Tells whether c stands directly before index and is not doubled. For c '&', index 2 in "a&b"
// gives true and index 3 in "a&&b" gives false. An index equal to the length is refused, so a
// character must follow.
bool OVString::IsSingleCharBefore(int index, wchar_t c) const {
  if (index <= 0 || index >= GetLength()) return false;
  if (text_[index - 1] != c) return false;
  return index < 2 || text_[index - 2] != c;
}

bool OVString::IsMixedCase() const {
  bool upper = false;
  bool lower = false;
  for (int i = 0, n = GetLength(); i < n && !(upper && lower); ++i) {
    upper = upper || OVStringManager::IsUpper(text_[i]);
    lower = lower || OVStringManager::IsLower(text_[i]);
  }
  return upper && lower;
}

// Checks characters and length only, not number syntax: 1 to 32 units, or 0 to 32 with allowEmpty.
// With separators ",.," passes, and "-5" fails because a sign is not in the accepted set.
bool OVString::IsNumeric(bool allowEmpty, bool allowSeparators) const {
  return ValidateCharacters(false, true, OVString(allowSeparators ? L",." : L""),
                            allowEmpty ? 0 : 1, 32);
}

// Each character needs to belong to just one of the enabled groups or to extra. Both length limits
// are inclusive, and an empty text passes when minLength is 0.
bool OVString::ValidateCharacters(bool letters, bool digits, const OVString& extra,
                                  int minLength, int maxLength) const {
  int length = GetLength();
  if (length < minLength || length > maxLength) return false;
  for (int i = 0; i < length; ++i) {
    wchar_t c = text_[i];
    if (letters && OVStringManager::IsLetter(c)) continue;
    if (digits && OVStringManager::IsDigit(c)) continue;
    if (StringSetContains(extra, c)) continue;
    return false;
  }
  return true;
}

bool OVString::MatchesPattern(const wchar_t* pattern, bool caseSensitive) const {
  if (pattern == nullptr) pattern = L"";
  int length = GetLength();
  int i = 0;
  const wchar_t* item = pattern;
  while (*item != 0) {
    if (i >= length) return false;
    wchar_t c = text_[i];
    // A backslash that ends the pattern has no partner and falls through to the literal
    // comparison, so item never steps past the terminator.
    if (item[0] == L'\\' && item[1] != 0) {
      wchar_t kind = item[1];
      if (kind == L'#') {
        if (!OVStringManager::IsDigit(c)) return false;
      } else if (kind == L'\\') {
        if (c != L'\\') return false;
      }
      // A backslash with any other character matches any character.
      item += 2;
    } else {
      if (!SameChar(c, *item, caseSensitive)) return false;
      ++item;
    }
    ++i;
  }
  return i == length;
}

int OVString::GetAllocLength() const { return GetCapacity(); }

// The reference count doubles as the lock mark: the value kOVStringExclusive stands for a locked
// buffer and not for a number of owners.
bool OVString::IsLocked() const { return GetRefCount() == kOVStringExclusive; }

// ---- Comparisons ----

bool OVString::BeginsWith(const wchar_t* prefix, bool ignoreCase) const {
  // An empty prefix counts as no match. This is decided before the comparison, so the default
  // result of 1 passed below does not come into play.
  if (ovcore::TextLengthOrZero(prefix) == 0) return false;
  return CompareBeginning(prefix, !ignoreCase, 1) == 0;
}

// defaultResult is returned when text is empty, so the caller chooses how an empty operand ranks.
// Otherwise at most the length of text is compared, and 0 means this string begins with it.
int OVString::CompareBeginning(const wchar_t* text, bool caseSensitive, int defaultResult) const {
  int count = ovcore::TextLengthOrZero(text);
  if (count == 0) return defaultResult;
  return OVStringManager::CompareN(text_, text, count, caseSensitive);
}

int OVString::CompareEnding(const wchar_t* text, bool caseSensitive, int defaultResult) const {
  int count = ovcore::TextLengthOrZero(text);
  if (count == 0) return defaultResult;
  int length = GetLength();
  // Without this check the pointer below would lie before the start of the buffer. A text shorter
  // than the ending is reported as less, without comparing characters.
  if (length < count) return -1;
  return OVStringManager::CompareN(text_ + (length - count), text, count, caseSensitive);
}

bool OVString::EndsWith(const wchar_t* suffix, bool ignoreCase) const {
  if (ovcore::TextLengthOrZero(suffix) == 0) return false;
  return CompareEnding(suffix, !ignoreCase, 1) == 0;
}

// ---- Search ----

int OVString::FindChar(wchar_t c, int start) const {
  int length = GetLength();
  // NUL is never found, so ContainsChar(0) is false and the members built on FindChar leave the
  // text alone for it.
  if (c == 0 || start < 0) return -1;
  for (int i = start; i < length; ++i) {
    if (text_[i] == c) return i;
  }
  return -1;
}

int OVString::Find(const wchar_t* text, int start) const {
  return ovcore::FindInText(text_, GetLength(), start, text, kFindExact);
}

// With returnEnd the result is the index just after the match: "ELL" in "Hello" gives 1, or 4 with
// returnEnd. A failed search stays -1 in both cases.
int OVString::FindNoCase(const wchar_t* text, int start, bool returnEnd) const {
  int found = ovcore::FindInText(text_, GetLength(), start, text, kFindIgnoreCase);
  if (found >= 0 && returnEnd) found += ovcore::TextLengthOrZero(text);
  return found;
}

int OVString::FindOneOf(const wchar_t* set, int start) const {
  if (start < 0) return -1;
  for (int i = start, n = GetLength(); i < n; ++i) {
    if (SetContains(set, text_[i])) return i;
  }
  return -1;
}

int OVString::FindUnescaped(wchar_t c, wchar_t escape, int start) const {
  if (start < 0) start = 0;
  // The last character is never examined: a match there could not be followed by the
  // text it delimits.
  for (int i = start, last = GetLength() - 1; i < last; ++i) {
    if (text_[i] == c && (i == 0 || text_[i - 1] != escape)) return i;
  }
  return -1;
}

// n counts from 1, and matches do not overlap, because each search resumes behind the previous
// match. "aa" in "aaaa" is found at 0 for n = 1, at 2 for n = 2, and not at all for n = 3.
int OVString::FindNth(const wchar_t* text, int n, bool caseSensitive) const {
  int patternLength = ovcore::TextLengthOrZero(text);
  int length = GetLength();
  if (patternLength == 0 || patternLength > length || n < 1) return -1;
  int found = -1;
  int from = 0;
  for (int i = 0; i < n; ++i) {
    found = ovcore::FindInText(text_, length, from, text, FindFlags(caseSensitive));
    if (found < 0) return -1;
    from = found + patternLength;
  }
  return found;
}

int OVString::CountOccurrences(const wchar_t* text, bool caseSensitive) const {
  int patternLength = ovcore::TextLengthOrZero(text);
  // Needed for the loop to end: an empty pattern is found at every start, and from would never
  // move.
  if (patternLength == 0) return 0;
  int length = GetLength();
  int count = 0;
  for (int from = 0;;) {
    int found = ovcore::FindInText(text_, length, from, text, FindFlags(caseSensitive));
    if (found < 0) break;
    ++count;
    from = found + patternLength;
  }
  return count;
}

int OVString::ReverseFind(wchar_t c) const {
  if (c == 0) return -1;
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (text_[i] == c) return i;
  }
  return -1;
}

int OVString::ReverseFindText(const wchar_t* text, bool caseSensitive) const {
  int patternLength = ovcore::TextLengthOrZero(text);
  int length = GetLength();
  if (patternLength == 0) return -1;
  // Tries each start from the right, so a match may overlap a later part of the text: "aa" in
  // "aaa" is found at 1. A pattern longer than the text makes the first index negative and the
  // loop does not run.
  for (int i = length - patternLength; i >= 0; --i) {
    if (MatchesAt(text_, length, i, text, patternLength, caseSensitive)) return i;
  }
  return -1;
}

int OVString::ReverseFindOneOf(const wchar_t* set, int start) const {
  int length = GetLength();
  // A start outside the text means the last character. For an empty text this gives -1, so the
  // loop is skipped.
  if (start < 0 || start >= length) start = length - 1;
  for (int i = start; i >= 0; --i) {
    if (SetContains(set, text_[i])) return i;
  }
  return -1;
}

// Finds the first open marker at or after from and then its close, giving a span whose end is
// exclusive. In "a(b(c)d)e" with parentheses the nested search gives 2 to 7, "b(c)d", or 1 to 8
// with markers. Without nesting the first close counts, giving 2 to 5, "b(c". The other
// between-members build on this one, so a change here reaches extraction, replacement and removal
// alike.
bool OVString::FindBetween(int* start, int* end, const wchar_t* open, const wchar_t* close,
                           bool caseSensitive, int from, bool includeMarkers, bool nested,
                           bool toEndWhenUnclosed) const {
  int spanStart = -1;
  int spanEnd = -1;
  bool found = false;
  int length = GetLength();
  int openLength = ovcore::TextLengthOrZero(open);
  int closeLength = ovcore::TextLengthOrZero(close);
  // Empty markers would match everywhere and never let a nested scan advance.
  if (openLength > 0 && closeLength > 0) {
    int openAt = ovcore::FindInText(text_, length, from, open, FindFlags(caseSensitive));
    if (openAt >= 0) {
      // Depth is 1 because the marker at openAt is already open. Only a close met at depth 1 ends
      // the span; closes of inner pairs just lower the depth.
      int depth = 1;
      int closeAt = -1;
      int position = openAt + openLength;
      while (position < length) {
        // The open marker is tested before the close marker. With two equal markers, such as
        // quotes, a nested scan would take each one as a further opening and find no close, so
        // such callers need nested to be false.
        if (nested && MatchesAt(text_, length, position, open, openLength, caseSensitive)) {
          ++depth;
          position += openLength;
        } else if (MatchesAt(text_, length, position, close, closeLength, caseSensitive)) {
          if (depth == 1) {
            closeAt = position;
            break;
          }
          --depth;
          position += closeLength;
        } else {
          ++position;
        }
      }
      spanStart = includeMarkers ? openAt : openAt + openLength;
      if (closeAt >= 0) {
        spanEnd = includeMarkers ? closeAt + closeLength : closeAt;
        found = true;
      } else if (toEndWhenUnclosed) {
        spanEnd = length;
        found = true;
      } else {
        // Keeps the results consistent: on failure both positions are -1. The search also ends
        // here, without trying a later open marker on its own.
        spanStart = -1;
      }
    }
  }
  // The outputs are written on failure too, so callers must not expect earlier values to survive a
  // failed search. Either pointer may be null.
  if (start != nullptr) *start = spanStart;
  if (end != nullptr) *end = spanEnd;
  return found;
}

OVString OVString::GetBetween(const wchar_t* open, const wchar_t* close, bool caseSensitive,
                              int from, bool includeMarkers, bool nested,
                              bool toEndWhenUnclosed) const {
  int start = -1;
  int end = -1;
  if (!FindBetween(&start, &end, open, close, caseSensitive, from, includeMarkers, nested,
                   toEndWhenUnclosed)) {
    return OVString();
  }
  // An empty span, as in "()" without markers, gives the same empty string as a failed search.
  // GetBetweenPos lets a caller tell them apart, since its positions are -1 only on failure.
  return Mid(start, end - start);
}

OVString OVString::GetBetweenPos(int* start, int* end, const wchar_t* open, const wchar_t* close,
                                 bool caseSensitive, int from, bool includeMarkers) const {
  int spanStart = -1;
  int spanEnd = -1;
  bool found = FindBetween(&spanStart, &spanEnd, open, close, caseSensitive, from,
                           includeMarkers, false, false);
  if (start != nullptr) *start = spanStart;
  if (end != nullptr) *end = spanEnd;
  return found ? Mid(spanStart, spanEnd - spanStart) : OVString();
}

// Mode 0 pairs each opening with the first close, mode 1 pairs nested markers and also lists the
// inner spans, and mode 2 lists outer spans only. For "(a(b))" without markers, mode 1 adds 1, 5
// and 3, 4, while mode 2 adds just 1, 5. Pairs are appended to what out already holds, and the
// starts ascend, as RemoveRanges needs.
bool OVString::FindAllBetween(OVIntArray& out, const wchar_t* open, const wchar_t* close,
                              bool caseSensitive, int from, bool includeMarkers,
                              int mode) const {
  int start = -1;
  int end = -1;
  // Each search starts beyond the previous span's start, so the walk always ends.
  while (FindBetween(&start, &end, open, close, caseSensitive, from, includeMarkers,
                     mode != 0, false)) {
    out.Add(start);
    out.Add(end);
    from = (mode == 2 && end > start + 1) ? end : start + 1;
  }
  // The result is true even when no span was found; callers have to look at the count in out.
  return true;
}

// With an empty marker the match is at from itself, so the result is the rest of the text from
// there. A marker that is not found gives an empty string, not the whole text.
OVString OVString::RightOfText(const wchar_t* marker, int from, bool ignoreCase,
                               bool includeMarker) const {
  int found = ovcore::FindInText(text_, GetLength(), from, marker, FindFlags(!ignoreCase));
  if (found < 0) return OVString();
  return MidToEnd(includeMarker ? found : found + ovcore::TextLengthOrZero(marker));
}

// ---- Editing ----

int OVString::Insert(int index, const wchar_t* text) {
  int length = GetLength();
  int count = ovcore::TextLengthOrZero(text);
  // Splice would move an index outside the text to the nearest end, so this check is what makes
  // Insert refuse it and return the unchanged length.
  if (count == 0 || index < 0 || index > length) return length;
  Splice(index, text, 0);
  return GetLength();
}

int OVString::InsertChar(int index, wchar_t c) {
  int length = GetLength();
  if (index < 0 || index > length) return length;
  std::wstring built(text_, static_cast<size_t>(length));
  built.insert(static_cast<size_t>(index), 1, c);
  AssignWide(*this, built);
  return GetLength();
}

// Removes count units at index and puts text in their place: index 2, count 3 and "XY" turn
// "abcdef" into "abXYf". Out-of-range values are clamped, not refused.
void OVString::Splice(int index, const wchar_t* text, int count) {
  int length = GetLength();
  if (index < 0) index = 0;
  if (index > length) index = length;
  if (count < 0) count = 0;
  // Index has to be clamped before this line, because the room left is measured from it. The
  // subtraction also avoids the overflow that index + count could cause.
  if (count > length - index) count = length - index;
  int insertLength = ovcore::TextLengthOrZero(text);
  if (count == 0 && insertLength == 0) return;
  // The result is gathered apart and assigned last, so text may point into this string's own
  // buffer.
  std::wstring built;
  built.reserve(static_cast<size_t>(length - count) + static_cast<size_t>(insertLength));
  built.append(text_, static_cast<size_t>(index));
  if (insertLength > 0) built.append(text, static_cast<size_t>(insertLength));
  built.append(text_ + index + count, static_cast<size_t>(length - index - count));
  AssignWide(*this, built);
}

int OVString::ReplaceRange(int start, int end, const OVString& text) {
  int length = GetLength();
  // The range is start up to but not including end, and it must be non-empty and inside the text.
  // Otherwise nothing changes and the current length is returned; unlike Splice, nothing is
  // clamped.
  if (start < 0 || start >= end || end > length || start >= length) return length;
  int insertLength = text.GetLength();
  std::wstring built;
  built.reserve(static_cast<size_t>(length - (end - start)) + static_cast<size_t>(insertLength));
  built.append(text_, static_cast<size_t>(start));
  built.append(text.GetText(), static_cast<size_t>(insertLength));
  built.append(text_ + end, static_cast<size_t>(length - end));
  AssignWide(*this, built);
  return GetLength();
}

void OVString::ReplaceBetween(const wchar_t* open, const wchar_t* close, const OVString& text,
                              bool caseSensitive, int from, bool includeMarkers) {
  int start = -1;
  int end = -1;
  if (FindBetween(&start, &end, open, close, caseSensitive, from, includeMarkers, false, false)) {
    ReplaceRange(start, end, text);
  }
}

int OVString::ReplaceFirst(const wchar_t* find, const wchar_t* replacement, int start) {
  int findLength = ovcore::TextLengthOrZero(find);
  // An empty find would be reported at start, and the replacement would then be inserted there.
  if (findLength == 0) return -1;
  int found = ovcore::FindInText(text_, GetLength(), start, find, kFindExact);
  if (found >= 0) Splice(found, replacement, findLength);
  // The result is the index of the match or -1, not a number of replacements as in Replace.
  return found;
}

int OVString::Replace(const wchar_t* find, const wchar_t* replacement) {
  return ReplaceMany(&find, &replacement, 1, true, INT_MAX, false, nullptr, nullptr);
}

int OVString::ReplaceNoCase(const wchar_t* find, const wchar_t* replacement, int limit) {
  return ReplaceMany(&find, &replacement, 1, false, limit, false, nullptr, nullptr);
}

// Shared engine of Replace, ReplaceNoCase and RemoveAllText. It first records matches from left to
// right without overlap, then builds the result in one pass. With finds "bc" and "ab" replaced by
// "X" and "Y", "abcab" becomes "YcY": "ab" at 0 lies further left than "bc" at 1, and the next
// scan starts at 2. The result is the number of matches replaced.
int OVString::ReplaceMany(const wchar_t* const* finds, const wchar_t* const* replacements,
                          int count, bool caseSensitive, int limit, bool keepFound,
                          const wchar_t* prefix, const wchar_t* suffix) {
  if (finds == nullptr || count <= 0 || limit < 1) return 0;
  std::vector<int> findLengths(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    findLengths[static_cast<size_t>(i)] = ovcore::TextLengthOrZero(finds[i]);
    // One empty find refuses the whole call with the text unchanged, because an empty match would
    // not move the scan forward.
    if (findLengths[static_cast<size_t>(i)] == 0) return 0;
  }
  const int length = GetLength();
  const int flags = FindFlags(caseSensitive);

  // All matches are found on the text as it stands, so a replacement is never searched
  // again. Each find's next occurrence is remembered while it still lies ahead of the
  // scan, and a find that is not found once is never searched again.
  struct Match {
    int find;
    int position;
  };
  std::vector<Match> matches;
  // -2 means not searched yet and, being below any position, triggers the first search. -1 means
  // the find does not occur further on and is final.
  std::vector<int> nextAt(static_cast<size_t>(count), -2);
  int position = 0;
  while (static_cast<int>(matches.size()) < limit && position <= length) {
    int best = -1;
    int bestAt = INT_MAX;
    for (int i = 0; i < count; ++i) {
      int& next = nextAt[static_cast<size_t>(i)];
      if (next != -1 && next < position) next = ovcore::FindInText(text_, length, position, finds[i], flags);
      // The strict comparison settles ties: when two finds match at the same index, the one
      // earlier in the array wins, even if the other is longer. Callers with finds such as "a" and
      // "ab" must put the longer one first.
      if (next >= 0 && next < bestAt) {
        bestAt = next;
        best = i;
      }
    }
    if (best < 0) break;
    matches.push_back({best, bestAt});
    position = bestAt + findLengths[static_cast<size_t>(best)];
  }
  if (matches.empty()) return 0;

  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  int copied = 0;
  for (const Match& match : matches) {
    built.append(text_ + copied, static_cast<size_t>(match.position - copied));
    if (prefix != nullptr) built.append(prefix);
    int findLength = findLengths[static_cast<size_t>(match.find)];
    // keepFound copies the match from the text and so preserves its spelling: finding "cat"
    // without case, with prefix "[" and suffix "]", turns "Cat" into "[Cat]". Otherwise a null
    // replacement inserts nothing, which is how RemoveAllText deletes.
    if (keepFound) {
      built.append(text_ + match.position, static_cast<size_t>(findLength));
    } else if (replacements != nullptr && replacements[match.find] != nullptr) {
      built.append(replacements[match.find]);
    }
    if (suffix != nullptr) built.append(suffix);
    copied = match.position + findLength;
  }
  built.append(text_ + copied, static_cast<size_t>(length - copied));
  AssignWide(*this, built);
  return static_cast<int>(matches.size());
}

int OVString::ReplaceChar(wchar_t from, wchar_t to) {
  int length = GetLength();
  int first = -1;
  for (int i = 0; i < length; ++i) {
    if (text_[i] == from) {
      first = i;
      break;
    }
  }
  if (first < 0) return 0;
  int count = 0;
  // Replacing a character by itself only counts the occurrences and takes no private copy of a
  // shared buffer.
  if (from == to) {
    for (int i = first; i < length; ++i) count += (text_[i] == from) ? 1 : 0;
    return count;
  }
  // The lock may move the text to another buffer, so the scan before it kept an index, and from
  // here on only buffer is used.
  wchar_t* buffer = LockBuffer(-1, false, true);
  for (int i = first; i < length; ++i) {
    if (buffer[i] == from) {
      buffer[i] = to;
      ++count;
    }
  }
  // Replacing by NUL ends the text at the first NUL.
  ReleaseBuffer(to == 0 ? -1 : length);
  return count;
}

int OVString::RemoveChar(wchar_t c) {
  int length = GetLength();
  int first = -1;
  for (int i = 0; i < length && first < 0; ++i) {
    if (text_[i] == c) first = i;
  }
  if (first < 0) return 0;
  std::wstring built(text_, static_cast<size_t>(first));
  for (int i = first; i < length; ++i) {
    if (text_[i] != c) built.push_back(text_[i]);
  }
  int removed = length - static_cast<int>(built.size());
  AssignWide(*this, built);
  return removed;
}

int OVString::RemoveChars(const OVString& set) {
  int length = GetLength();
  if (length == 0 || set.IsEmpty()) return 0;
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    if (!StringSetContains(set, text_[i])) built.push_back(text_[i]);
  }
  int removed = length - static_cast<int>(built.size());
  // Assigned only when something was removed, so an unaffected string goes on sharing its buffer.
  if (removed > 0) AssignWide(*this, built);
  return removed;
}

void OVString::RemoveLeft(int n) {
  if (n <= 0) return;
  int length = GetLength();
  if (n >= length) {
    Empty();
    return;
  }
  AssignUnits(*this, text_ + n, length - n);
}

void OVString::RemoveRight(int n) {
  if (n <= 0) return;
  int length = GetLength();
  if (n >= length) {
    Empty();
    return;
  }
  AssignUnits(*this, text_, length - n);
}

void OVString::RemoveBothEnds(int left, int right) {
  if (left <= 0 && right <= 0) return;
  if (left < 0) left = 0;
  if (right < 0) right = 0;
  int length = GetLength();
  // The sum is taken in 64 bits, because two large int values would overflow. Once both cuts
  // together reach the length, nothing is left and the subtraction below would no longer give a
  // positive count.
  if (static_cast<int64_t>(left) + right >= length) {
    Empty();
    return;
  }
  AssignUnits(*this, text_ + left, length - left - right);
}

void OVString::RemoveRange(int start, int count) {
  if (count <= 0) return;
  // The end is computed from start as given, before clamping. Start -2 with count 5 gives end 3,
  // so three units go, not five. Adding in 64 bits and capping at INT_MAX lets a huge count mean
  // the rest of the text.
  int end = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(start) + count, INT_MAX));
  int pair[2] = {start, end};
  RemoveRanges(pair, 1);
}

void OVString::RemoveSpan(int start, int end) {
  int pair[2] = {start, end};
  RemoveRanges(pair, 1);
}

int OVString::Delete(int index, int count) {
  int64_t after = static_cast<int64_t>(index) + count;
  // Index and count may each be negative or large, so the 64-bit sum is limited at both ends
  // before it is narrowed. The tail beyond it is joined to the text left of index.
  int restStart = static_cast<int>(after > INT_MAX ? INT_MAX : (after < INT_MIN ? INT_MIN : after));
  AssignConcat(Left(index), MidToEnd(restStart));
  // Returns the new length, while RemoveRanges returns how many units were removed.
  return GetLength();
}

// Each pair is a start and an exclusive end in the text as it stands, so earlier removals do not
// shift later pairs. Pairs may overlap but must be ordered by start, since the copy only moves
// forward. For "abcdefgh" the pairs 1, 4 and 2, 6 leave "agh" and return 5.
int OVString::RemoveRanges(const int* pairs, int pairCount) {
  int length = GetLength();
  if (pairs == nullptr || pairCount <= 0 || length == 0) return 0;
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  int furthestEnd = 0;  // everything before this index is copied or removed
  for (int i = 0; i < pairCount; ++i) {
    // Both ends are brought into the text first, so a pair wholly outside it becomes empty and is
    // skipped below.
    int start = std::max(0, std::min(pairs[2 * i], length));
    int end = std::max(0, std::min(pairs[2 * i + 1], length));
    if (end <= start) continue;
    if (start > furthestEnd) {
      built.append(text_ + furthestEnd, static_cast<size_t>(start - furthestEnd));
    }
    // An inner pair ends before the outer one that was already handled; taking the maximum keeps
    // the removed part from being copied again.
    furthestEnd = std::max(furthestEnd, end);
  }
  built.append(text_ + furthestEnd, static_cast<size_t>(length - furthestEnd));
  int removed = length - static_cast<int>(built.size());
  if (removed > 0) AssignWide(*this, built);
  return removed;
}

// Cuts at the first c from start on: "a=b" with '=' becomes "a", or "a=" when removeIt is false.
// True means that c was found, even if nothing followed it.
bool OVString::RemoveAfter(wchar_t c, bool removeIt, int start) {
  int found = FindChar(c, start);
  if (found < 0) return false;
  RemoveAfterIndex(found, removeIt);
  return true;
}

bool OVString::RemoveAfterText(const wchar_t* text, bool removeIt, bool caseSensitive,
                               int start) {
  int textLength = ovcore::TextLengthOrZero(text);
  if (textLength == 0) return false;
  int found = ovcore::FindInText(text_, GetLength(), start, text, FindFlags(caseSensitive));
  if (found < 0) return false;
  // When the match already ends the text and is kept, the count is 0 and RemoveRight does nothing.
  RemoveRight(GetLength() - (removeIt ? found : found + textLength));
  return true;
}

void OVString::RemoveAfterIndex(int index, bool removeIt) {
  if (index < 0) return;
  int length = GetLength();
  // The number of units that remain: the index itself when its character goes too, one more when
  // it stays.
  int keep = removeIt ? index : index + 1;
  if (keep >= length) return;
  RemoveRight(length - keep);
}

bool OVString::RemoveAfterLast(wchar_t c, bool removeIt) {
  int found = ReverseFind(c);
  if (found < 0) return false;
  RemoveAfterIndex(found, removeIt);
  return true;
}

bool OVString::RemoveAfterLastText(const wchar_t* text, bool removeIt, bool caseSensitive) {
  // An empty text gives -1 here, so this member needs no separate check for it, unlike
  // RemoveAfterText, whose forward search would report a match.
  int found = ReverseFindText(text, caseSensitive);
  if (found < 0) return false;
  RemoveRight(GetLength() - (removeIt ? found : found + ovcore::TextLengthOrZero(text)));
  return true;
}

// Cuts up to the first c: "key=value" with '=' becomes "value", or "=value" when removeIt is
// false.
bool OVString::RemoveBefore(wchar_t c, bool removeIt) {
  int found = FindChar(c, 0);
  if (found < 0) return false;
  RemoveLeft(removeIt ? found + 1 : found);
  return true;
}

bool OVString::RemoveBeforeText(const wchar_t* text, bool removeIt, bool caseSensitive) {
  int textLength = ovcore::TextLengthOrZero(text);
  // An empty text would be found at 0, and the member would report true without having found
  // anything.
  if (textLength == 0) return false;
  int found = ovcore::FindInText(text_, GetLength(), 0, text, FindFlags(caseSensitive));
  if (found < 0) return false;
  RemoveLeft(removeIt ? found + textLength : found);
  return true;
}

bool OVString::RemoveBeforeIndex(int index, bool removeIt) {
  if (index < 0 || index >= GetLength()) return false;
  RemoveLeft(removeIt ? index + 1 : index);
  return true;
}

bool OVString::RemovePrefix(const wchar_t* prefix, bool caseSensitive) {
  // The flag is turned round because BeginsWith takes ignoreCase. An empty prefix gives false, as
  // BeginsWith refuses it. The comparison covers as many units as the prefix has, so its length is
  // the right amount to remove even when the case differs.
  if (!BeginsWith(prefix, !caseSensitive)) return false;
  RemoveLeft(ovcore::TextLengthOrZero(prefix));
  return true;
}

bool OVString::RemoveSuffix(const wchar_t* suffix, bool caseSensitive) {
  if (!EndsWith(suffix, !caseSensitive)) return false;
  RemoveRight(ovcore::TextLengthOrZero(suffix));
  return true;
}

int OVString::RemoveAllText(const OVString& text, bool caseSensitive) {
  const wchar_t* find = text.GetText();
  const wchar_t* nothing = nullptr;
  // The result is built apart from the old text, so find may point into this very string.
  return ReplaceMany(&find, &nothing, 1, caseSensitive, INT_MAX, false, nullptr, nullptr);
}

// All spans are collected on the unchanged text and removed together, so their positions stay
// valid. In "a<b>c<d>", with markers included, the spans 1, 4 and 5, 8 are taken out, leaving "ac"
// and returning 2, the number of spans and not of characters.
int OVString::RemoveTextBetween(const wchar_t* open, const wchar_t* close, bool caseSensitive,
                                int from, bool includeMarkers, bool all, bool nested) {
  std::vector<int> spans;
  int start = -1;
  int end = -1;
  // A found span ends beyond the open marker it starts with, so each search moves on.
  while (FindBetween(&start, &end, open, close, caseSensitive, from, includeMarkers, nested,
                     false)) {
    spans.push_back(start);
    spans.push_back(end);
    if (!all) break;
    from = end;
  }
  if (spans.empty()) return 0;
  RemoveRanges(spans.data(), static_cast<int>(spans.size() / 2));
  return static_cast<int>(spans.size() / 2);
}

// Uses the mode that also lists inner spans; RemoveRanges merges the overlaps. The result still
// counts the inner ones: "(a(b))" with markers becomes empty and returns 2, where a nested
// RemoveTextBetween would return 1.
int OVString::RemoveOccurrences(const wchar_t* open, const wchar_t* close, bool caseSensitive,
                                int from, bool includeMarkers) {
  OVIntArray spans;
  FindAllBetween(spans, open, close, caseSensitive, from, includeMarkers, 1);
  int pairCount = spans.GetCount() / 2;
  if (pairCount > 0) RemoveRanges(spans.GetData(), pairCount);
  return pairCount;
}

int OVString::StripTags() { return RemoveTextBetween(L"<", L">", false, 0, true, true, true); }

void OVString::MakeLower() {
  int length = GetLength();
  // Skips the part that is lower case already, so a text that needs no change is never locked or
  // copied.
  int first = 0;
  while (first < length && OVStringManager::FoldChar(text_[first]) == text_[first]) ++first;
  if (first == length) return;
  wchar_t* buffer = LockBuffer(-1, false, true);
  for (int i = first; i < length; ++i) buffer[i] = OVStringManager::FoldChar(buffer[i]);
  ReleaseBuffer(length);
}

// Works like MakeLower, but the mapping comes from the C runtime and follows its current locale.
// It maps one unit to one unit, so the length stays the same.
void OVString::MakeUpper() {
  int length = GetLength();
  int first = 0;
  while (first < length && static_cast<wchar_t>(towupper(text_[first])) == text_[first]) ++first;
  if (first == length) return;
  wchar_t* buffer = LockBuffer(-1, false, true);
  for (int i = first; i < length; ++i) buffer[i] = static_cast<wchar_t>(towupper(buffer[i]));
  ReleaseBuffer(length);
}

namespace {

// Trims units for which isTrimmed holds from the chosen ends.
template <typename Predicate>
void TrimEnds(OVString& target, bool left, bool right, Predicate isTrimmed) {
  // This pointer is into target's own buffer and holds only until the assignment at the end. For "
  // a " the bounds move to 2 and 3. The right scan stops at start, so a text of nothing but
  // trimmed units ends with a count of 0 and is emptied.
  const wchar_t* text = target.GetText();
  int length = target.GetLength();
  int start = 0;
  int end = length;
  if (left) {
    while (start < end && isTrimmed(text[start])) ++start;
  }
  if (right) {
    while (end > start && isTrimmed(text[end - 1])) --end;
  }
  // With nothing to trim the string keeps its buffer, shared or not.
  if (start == 0 && end == length) return;
  AssignUnits(target, text + start, end - start);
}

}  // namespace

void OVString::Trim() { TrimEnds(*this, true, true, OVStringManager::IsSpace); }
void OVString::TrimLeft() { TrimEnds(*this, true, false, OVStringManager::IsSpace); }
void OVString::TrimRight() { TrimEnds(*this, false, true, OVStringManager::IsSpace); }

void OVString::TrimChar(wchar_t c) {
  TrimEnds(*this, true, true, [c](wchar_t u) { return u == c; });
}
void OVString::TrimLeftChar(wchar_t c) {
  TrimEnds(*this, true, false, [c](wchar_t u) { return u == c; });
}
void OVString::TrimRightChar(wchar_t c) {
  TrimEnds(*this, false, true, [c](wchar_t u) { return u == c; });
}
// The set is a NUL-terminated list of characters; a null or empty set trims nothing.
void OVString::TrimChars(const wchar_t* set) {
  TrimEnds(*this, true, true, [set](wchar_t u) { return SetContains(set, u); });
}
void OVString::TrimLeftChars(const wchar_t* set) {
  TrimEnds(*this, true, false, [set](wchar_t u) { return SetContains(set, u); });
}
void OVString::TrimRightChars(const wchar_t* set) {
  TrimEnds(*this, false, true, [set](wchar_t u) { return SetContains(set, u); });
}

// Replaces line breaks by separator, which may be empty to join the lines. A text of a, CR LF, CR
// LF, b with separator "-" becomes "a-b" when collapsing and "a--b" otherwise.
void OVString::FlattenLines(bool collapse, const OVString& separator) {
  int length = GetLength();
  if (FindChar(L'\r', 0) < 0 && FindChar(L'\n', 0) < 0) return;
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  std::wstring_view joint(separator.GetText(), static_cast<size_t>(separator.GetLength()));
  for (int i = 0; i < length;) {
    wchar_t c = text_[i];
    if (c != L'\r' && c != L'\n') {
      built.push_back(c);
      ++i;
      continue;
    }
    if (collapse) {
      // A whole run of line breaks, the first one of the text included, gives one separator.
      while (i < length && (text_[i] == L'\r' || text_[i] == L'\n')) ++i;
    } else {
      // CR directly followed by LF is one break; a lone CR or LF is one as well, so LF followed by
      // CR counts as two.
      i += (c == L'\r' && i + 1 < length && text_[i + 1] == L'\n') ? 2 : 1;
    }
    built.append(joint);
  }
  AssignWide(*this, built);
}

bool OVString::TruncateWithEllipsis(int maximum, bool cutAtLineBreak) {
  bool cut = false;
  if (cutAtLineBreak) {
    // Cutting at the first CR and then at the first LF of what remains leaves the text up to
    // whichever came first. A cut made here adds no dots by itself.
    for (wchar_t lineBreak : {L'\r', L'\n'}) {
      int found = FindChar(lineBreak, 0);
      if (found >= 0) {
        RemoveAfterIndex(found, true);
        cut = true;
      }
    }
  }
  int length = GetLength();
  if (length > maximum) {
    // The extra 3 makes room for the dots: length 10 and maximum 8 remove 5, and 5 kept units plus
    // "..." give 8. With a maximum below 3 the whole text goes and the result is "...", longer
    // than maximum. 64 bits hold the sum even for a negative maximum.
    int64_t removed = static_cast<int64_t>(length) - maximum + 3;
    RemoveRight(removed >= length ? length : static_cast<int>(removed));
    AppendText(L"...");
    cut = true;
  }
  return cut;
}

// Drops a line equal to the last one kept, so only neighbouring repeats go: lines A, A, B, A
// become A, B, A. Leading space is removed from kept lines and ignored in the comparison.
void OVString::RemoveRepeatedLines() {
  int length = GetLength();
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  // Points into text_, which stays unchanged until the final assignment, so the view remains valid
  // throughout the loop.
  std::wstring_view lastKept;
  bool anyKept = false;
  bool dropped = false;
  for (int lineStart = 0; lineStart < length;) {
    int lineEnd = lineStart;
    // Only CR LF ends a line here; a lone CR or LF is ordinary content.
    while (lineEnd < length &&
           !(text_[lineEnd] == L'\r' && lineEnd + 1 < length && text_[lineEnd + 1] == L'\n')) {
      ++lineEnd;
    }
    lineEnd = std::min(lineEnd + 2, length);  // the CR LF stays with its line
    int contentStart = lineStart;
    while (contentStart < lineEnd && OVStringManager::IsSpace(text_[contentStart])) ++contentStart;
    // The view includes the line's CR LF, so a last line without one differs from the same words
    // with one: "a", CR LF, "a" keeps both.
    std::wstring_view line(text_ + contentStart, static_cast<size_t>(lineEnd - contentStart));
    if (anyKept && line == lastKept) {
      dropped = true;
    } else {
      // Removed leading space is a change too, so the result must be assigned even if no line was
      // repeated.
      if (contentStart != lineStart) dropped = true;
      built.append(line);
      lastKept = std::wstring_view(text_ + contentStart, line.size());
      anyKept = true;
    }
    lineStart = lineEnd;
  }
  if (dropped) AssignWide(*this, built);
}

// Puts escape before each member of set and doubles escape itself, whether or not it is in set, so
// that UnescapeChars can tell the two apart. The round trip holds as long as neither set nor
// escape is r, n, t or 0, since those codes have a meaning of their own when read back.
bool OVString::EscapeChars(const OVString& set, wchar_t escape) {
  int length = GetLength();
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  bool changed = false;
  for (int i = 0; i < length; ++i) {
    wchar_t c = text_[i];
    if (c == escape) {
      built.push_back(escape);
      built.push_back(escape);
      changed = true;
    } else if (c != 0 && StringSetContains(set, c)) {
      built.push_back(escape);
      built.push_back(c == L'\r' ? L'r' : c == L'\n' ? L'n' : c == L'\t' ? L't' : c);
      changed = true;
    } else {
      built.push_back(c);
    }
  }
  if (changed) AssignWide(*this, built);
  return true;
}

bool OVString::UnescapeChars(wchar_t escape) {
  int length = GetLength();
  if (FindChar(escape, 0) < 0) return true;
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  bool changed = false;
  for (int i = 0; i < length; ++i) {
    wchar_t c = text_[i];
    // An escape that ends the text has nothing to act on and is kept as it is.
    if (c != escape || i + 1 >= length) {
      built.push_back(c);
      continue;
    }
    // Advancing here consumes the coded unit, so the second of two escapes is output once and does
    // not begin another sequence. An unknown code stands for itself.
    wchar_t code = text_[++i];
    built.push_back(code == L'r' ? L'\r' : code == L'n' ? L'\n' : code == L't' ? L'\t'
                    : code == L'0' ? L'\0' : code);
    changed = true;
  }
  if (changed) AssignWide(*this, built);
  return true;
}

void OVString::DecodeBackslashEscapes(bool unicode, bool hex) {
  int length = GetLength();
  if (!(unicode || hex) || FindChar(L'\\', 0) < 0) return;
  // Characters are written forward and each escape is recognised in what has been
  // written so far, so a character produced by one escape can start the next.
  std::wstring built;
  built.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) {
    built.push_back(text_[i]);
    size_t n = built.size();
    if (hex && n >= 4 && built[n - 4] == L'\\' && built[n - 3] == L'x' &&
        IsHexDigit(built[n - 2]) && IsHexDigit(built[n - 1])) {
      // Two hex digits give 0 to 255: 41 is 4 * 16 + 1 = 65.
      wchar_t value = static_cast<wchar_t>(HexDigitValue(built[n - 2]) * 16 + HexDigitValue(built[n - 1]));
      built.resize(n - 4);
      built.push_back(value);
    } else if (unicode && n >= 6 && built[n - 6] == L'\\' &&
               (built[n - 5] == L'u' || built[n - 5] == L'U') && IsHexDigit(built[n - 4]) &&
               IsHexDigit(built[n - 3]) && IsHexDigit(built[n - 2]) && IsHexDigit(built[n - 1])) {
      int value = 0;
      // Four digits reach at most 0xFFFF and so fit one unit; a character beyond that range has to
      // be written as two escapes, one for each surrogate.
      for (size_t k = n - 4; k < n; ++k) value = value * 16 + HexDigitValue(built[k]);
      built.resize(n - 6);
      built.push_back(static_cast<wchar_t>(value));
    }
  }
  // A decoded escape shortens the text by 3 or 5 units, so an equal length proves that nothing was
  // decoded.
  if (static_cast<int>(built.size()) != length) AssignWide(*this, built);
}

// Raises a trailing number in parentheses or adds the first one: "File" becomes "File (1)", "File
// (1)" becomes "File (2)" and "File(7)" becomes "File(8)". Other endings are kept as part of the
// name, so "File (0)" becomes "File (0) (1)".
void OVString::IncrementNumberSuffix(bool resetToOne) {
  int length = GetLength();
  int counter = 0;
  int baseLength = length;
  bool space = true;
  if (length > 0 && text_[length - 1] == L')') {
    int open = -1;
    for (int i = length - 2; i >= 0; --i) {
      if (text_[i] == L'(') {
        open = i;
        break;
      }
    }
    int digits = open >= 0 ? length - 2 - open : 0;
    // A number has one to four digits without a leading zero, which keeps counter at 9999 or less.
    // Without an opening parenthesis digits is 0 and the rest of the test is not evaluated. For
    // "File (12)" the length is 9 and open is 5, so digits is 2.
    bool number = digits >= 1 && digits <= 4 && text_[open + 1] != L'0';
    for (int i = open + 1; number && i < length - 1; ++i) {
      number = text_[i] >= L'0' && text_[i] <= L'9';
    }
    if (number) {
      for (int i = open + 1; i < length - 1; ++i) counter = counter * 10 + (text_[i] - L'0');
      baseLength = open;
      if (baseLength > 0 && text_[baseLength - 1] == L' ') {
        // The blank before the parenthesis is taken off here and put back below; when there was
        // none, space becomes false and the compact form is preserved.
        --baseLength;
      } else {
        space = false;
      }
    }
  }
  // resetToOne acts only from 2 upwards: "File (3)" goes back to "File (1)", while "File (1)"
  // still moves on to "File (2)".
  int next = (counter >= 2 && resetToOne) ? 1 : counter + 1;
  std::wstring built(text_, static_cast<size_t>(baseLength));
  if (space) built.push_back(L' ');
  built.push_back(L'(');
  built.append(std::to_wstring(next));
  built.push_back(L')');
  AssignWide(*this, built);
}

bool OVString::OutputDebug(bool addLineBreak) const {
  // The debugger receives the text up to its first NUL. The line break goes out in a second call,
  // so output from another thread can come between the two.
  OutputDebugStringW(text_);
  if (addLineBreak) OutputDebugStringW(L"\r\n");
  return true;
}
