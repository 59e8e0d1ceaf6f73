// Substrings, tokens and patterns of OVString: prefixes, suffixes and middles, text up
// to or after a set of characters, separated tokens, words and digit runs found by
// character predicates, marker expansion and the regular-expression search with its
// cache of compiled expressions.

#include "core/OVStringTokens.h"

#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>

#include "core/OVCoreLog.h"
#include "core/OVFormat.h"
#include "core/OVStringEdit.h"
#include "core/OVStringManager.h"

// ---- Character predicates ----

bool OVIsLetter::Test(const wchar_t* position, int) const {
  return OVStringManager::IsLetter(*position);
}

bool OVIsDigit::Test(const wchar_t* position, int) const {
  return OVStringManager::IsDigit(*position);
}

bool OVIsSpace::Test(const wchar_t* position, int) const {
  return OVStringManager::IsSpace(*position);
}

// A letter passes at any offset, while the two marks look one unit ahead. In "it's" the apostrophe
// passes at offset 2 because an s follows; in "its'" it fails, and the run ends before it.
bool OVIsWordChar::Test(const wchar_t* position, int offsetInRun) const {
  wchar_t c = *position;
  if (OVStringManager::IsLetter(c)) return true;
  // position[1] is readable: c is not the terminator.
  if (c == L'\'') return offsetInRun > 0 && OVStringManager::IsLetter(position[1]);
  // Unlike the apostrophe, the hyphen ignores offsetInRun, so a run may begin with one: "-abc" is
  // a single run of four units.
  if (c == L'-') return OVStringManager::IsLetter(position[1]);
  return false;
}

namespace {

// Goes by the set's length, not by a terminator, and an empty set matches nothing. The callers
// below run it once for each unit they look at.
bool InSet(const OVString& set, wchar_t c) {
  const wchar_t* units = set.GetText();
  for (int i = 0, n = set.GetLength(); i < n; ++i) {
    if (units[i] == c) return true;
  }
  return false;
}

// True when index lies before the first NUL of text.
bool IsInsideText(const wchar_t* text, int index) {
  // The sign test must come before the casts, which would turn a negative index into a huge one.
  // wcsnlen reads at most index + 1 units and stops at a NUL, so an index far past the end reads
  // nothing beyond the terminator. For "abc", index 2 gives 3 > 2, true; index 3 gives 3 > 3,
  // false.
  return text != nullptr && index >= 0 && wcsnlen(text, static_cast<size_t>(index) + 1) >
                                              static_cast<size_t>(index);
}

}  // namespace

// ---- Substrings ----

OVString OVString::Left(int n) const {
  int length = GetLength();
  // Tested before n < 1, so an empty string returns itself for n = 0, and the copy below has 1 <=
  // n < length.
  if (n >= length) return *this;
  if (n < 1) return OVString();
  return ovcore::MakeStringFromUnits(text_, n);
}

OVString OVString::Right(int n) const {
  int length = GetLength();
  if (n >= length) return *this;
  if (n < 1) return OVString();
  return ovcore::MakeStringFromUnits(text_ + (length - n), n);
}

// Clamps both arguments instead of failing: with length 5, Mid(3, 9) gives the last two units,
// Mid(-2, 2) the first two, and Mid(8, 1) an empty string.
OVString OVString::Mid(int start, int count) const {
  int length = GetLength();
  if (start < 0) start = 0;
  if (start > length) start = length;
  if (count < 0) count = 0;
  // Compared with what is left after start rather than as start + count, which could overflow for
  // a large count. start is already within 0 to length here, so the difference is not negative.
  if (count > length - start) count = length - start;
  if (start == 0 && count == length) return *this;
  if (count == 0) return OVString();
  return OVString(text_ + start, count);
}

OVString OVString::MidToEnd(int start) const {
  if (start <= 0) return *this;
  // The full length is more than remains after start; Mid cuts it down. A start at or past the end
  // gives an empty string.
  return Mid(start, GetLength());
}

// start moves only the search; the result still begins at the string's first unit. For "a,b;c" and
// the set ",;", start 0 gives "a" and start 2 gives "a,b", or "a,b;" with includeIt. A start past
// the end counts as not found.
OVString OVString::LeftOfAny(const OVString& set, bool includeIt, bool wholeWhenNotFound,
                             int start) const {
  int length = GetLength();
  if (start < 0) start = 0;
  for (int i = start; i < length; ++i) {
    if (InSet(set, text_[i])) return Left(includeIt ? i + 1 : i);
  }
  return wholeWhenNotFound ? *this : OVString();
}

OVString OVString::LeftOfChar(wchar_t c, bool includeIt, bool wholeWhenNotFound,
                              int start) const {
  return LeftOfAny(ovcore::MakeStringFromUnits(&c, 1), includeIt, wholeWhenNotFound, start);
}

OVString OVString::RightOfLastAny(const OVString& set, bool includeIt,
                                  bool wholeWhenNotFound) const {
  // Scans backwards, so the first hit is the last one in the string: "a/b.c" with the set "/."
  // gives "c", or ".c" with includeIt. A hit on the last unit without includeIt gives an empty
  // string.
  for (int i = GetLength() - 1; i >= 0; --i) {
    if (InSet(set, text_[i])) return MidToEnd(includeIt ? i : i + 1);
  }
  return wholeWhenNotFound ? *this : OVString();
}

OVString OVString::RightOfLastChar(wchar_t c, bool includeIt, bool wholeWhenNotFound) const {
  return RightOfLastAny(ovcore::MakeStringFromUnits(&c, 1), includeIt, wholeWhenNotFound);
}

OVString OVString::LeftWhileIn(const OVString& set, bool includeNext) const {
  int length = GetLength();
  int run = 0;
  while (run < length && InSet(set, text_[run])) ++run;
  // A string wholly in the set, or empty, comes back whole. Past this test a unit outside the set
  // follows the run, so run + 1 below stays within the length: "00ab" with the set "0" gives "00",
  // or "00a" with includeNext.
  if (run == length) return *this;
  return Left(includeNext ? run + 1 : run);
}

OVString OVString::LeftWhileChar(wchar_t c, bool includeNext) const {
  return LeftWhileIn(ovcore::MakeStringFromUnits(&c, 1), includeNext);
}

OVString OVString::RightWhileIn(const OVString& set, bool includeNext) const {
  int length = GetLength();
  int run = 0;
  while (run < length && InSet(set, text_[length - 1 - run])) ++run;
  // The mirror of LeftWhileIn: "ab00" with the set "0" gives "00", or "b00" with includeNext.
  if (run == length) return *this;
  return Right(includeNext ? run + 1 : run);
}

OVString OVString::RightWhileChar(wchar_t c, bool includeNext) const {
  return RightWhileIn(ovcore::MakeStringFromUnits(&c, 1), includeNext);
}

// ---- Tokens ----

OVString OVString::NextToken(const wchar_t* separators, int* position) const {
  // A negative position is the finished state that the function itself sets below, so a further
  // call returns an empty string and leaves it as it is.
  if (position == nullptr || *position < 0) return OVString();
  if (separators == nullptr) separators = L"";
  int length = GetLength();
  int start = *position < length ? *position : length;
  // wcschr also finds the terminator of separators when asked for 0, so without the first test a
  // NUL inside the text would count as a separator.
  auto isSeparator = [separators](wchar_t c) { return c != 0 && wcschr(separators, c) != nullptr; };
  while (start < length && isSeparator(text_[start])) ++start;
  int end = start;
  while (end < length && !isSeparator(text_[end])) ++end;
  // Steps over the one separator that ended the token; the next call skips any more. "a,,b" gives
  // "a" with position 2, then "b" with -1. "a,," gives "a" with position 2, then an empty token
  // with -1, so a caller looping on the position must expect an empty last token.
  if (end >= length) {
    *position = -1;
  } else {
    *position = end + 1 < length ? end + 1 : -1;
  }
  return Mid(start, end - start);
}

bool OVString::GetRunFrom(const OVCharPredicate& predicate, const wchar_t* text, int* position,
                          OVString& out) {
  out.Empty();
  if (position == nullptr || !IsInsideText(text, *position)) return false;
  int start = *position;
  // Grows the run in a local, so a failed call leaves *position untouched. ReadToken relies on
  // this to try one predicate after another at the same place.
  int end = start;
  while (text[end] != 0 && predicate.Test(text + end, end - start)) ++end;
  if (end == start) return false;
  out = ovcore::MakeStringFromUnits(text + start, end - start);
  *position = end;
  return true;
}

bool OVString::GetRunAt(const OVCharPredicate& predicate, const wchar_t* text, int* position,
                        OVString& out) {
  out.Empty();
  if (position == nullptr || !IsInsideText(text, *position)) return false;
  int at = *position;
  // When the run reaches back past the position, the position is not its first
  // character; an apostrophe there counts as inner punctuation.
  int lead = (at > 0 && predicate.Test(text + at - 1, 1)) ? 1 : 0;
  // Forward first, from the position itself. In "it's" at position 2, the t before it makes lead
  // 1, so the apostrophe is tested at offset 1 and passes; end becomes 4, and the walk back below
  // then finds start 0.
  int end = at;
  while (text[end] != 0 && predicate.Test(text + end, end - at + lead)) ++end;
  if (end == at) return false;
  // The walk back tests with offset 1, as for a unit inside a run, since the true start is not yet
  // known; it can therefore go one mark too far. In "'tis" at position 2 it reaches the apostrophe
  // at 0, which fails at offset 0, so the trim moves start to 1 and the result is "tis".
  int start = at;
  while (start > 0 && predicate.Test(text + start - 1, 1)) --start;
  // The run's real first character must pass as a first character.
  while (start < end && !predicate.Test(text + start, 0)) ++start;
  if (start == end) return false;
  out = ovcore::MakeStringFromUnits(text + start, end - start);
  *position = start;
  return true;
}

OVString OVString::GetWordAt(int position, int* kind, int* start, bool innerPunctuation) const {
  OVString word;
  int foundKind = kTokenNone;
  int runStart = -1;
  // Outside the string, and on a unit that is in neither a word nor a digit run, the results are
  // an empty word, kTokenNone and start -1; spaces and other characters get no kind of their own
  // here. In "ab12", position 3 gives "12", kTokenDigits and start 2.
  if (position >= 0 && position < GetLength()) {
    OVIsLetter letter;
    OVIsWordChar wordChar;
    OVIsDigit digit;
    const OVCharPredicate& wordPredicate =
        innerPunctuation ? static_cast<const OVCharPredicate&>(wordChar) : letter;
    int at = position;
    if (GetRunAt(wordPredicate, text_, &at, word)) {
      foundKind = kTokenWord;
      runStart = at;
    } else {
      at = position;
      if (GetRunAt(digit, text_, &at, word)) {
        foundKind = kTokenDigits;
        runStart = at;
      }
    }
  }
  if (kind != nullptr) *kind = foundKind;
  if (start != nullptr) *start = runStart;
  return word;
}

int ReadToken(const wchar_t* text, int* position, bool innerPunctuation, OVString& out) {
  out.Empty();
  if (position == nullptr || !IsInsideText(text, *position)) return kTokenNone;
  OVIsSpace space;
  OVIsLetter letter;
  OVIsWordChar wordChar;
  OVIsDigit digit;
  const OVCharPredicate& wordPredicate =
      innerPunctuation ? static_cast<const OVCharPredicate&>(wordChar) : letter;
  // The first predicate that accepts the unit at *position decides the kind. "it's" is one word
  // with innerPunctuation; without it the tokens are "it", "'" and "s".
  if (OVString::GetRunFrom(space, text, position, out)) return kTokenSpace;
  if (OVString::GetRunFrom(wordPredicate, text, position, out)) return kTokenWord;
  if (OVString::GetRunFrom(digit, text, position, out)) return kTokenDigits;
  // Taking one unit when no run fits means that a call inside the text moves forward, so a loop
  // until kTokenNone ends.
  out = ovcore::MakeStringFromUnits(text + *position, 1);
  ++*position;
  return kTokenOther;
}

// ---- Marker expansion ----

bool OVString::ExpandMarkers(const OVString& open, const OVString& close,
                             OVMarkerExpander* expander, wchar_t escape, int parameter) {
  // False means only that there is no expander. True does not tell whether a span was replaced: it
  // is also returned for empty markers and for a text without an open marker.
  if (expander == nullptr) return false;
  const int length = GetLength();
  const int openLength = open.GetLength();
  const int closeLength = close.GetLength();
  const std::wstring_view openText(open.GetText(), static_cast<size_t>(openLength));
  const std::wstring_view closeText(close.GetText(), static_cast<size_t>(closeLength));
  // Empty markers would match at every position.
  if (openLength == 0 || closeLength == 0) return true;
  const std::wstring_view source(text_, static_cast<size_t>(length));
  const size_t first = source.find(openText);
  if (first == std::wstring_view::npos) return true;

  // The escape test looks at one unit before the marker and applies to open and close markers
  // alike. The escape unit itself is copied to the output: with a backslash as escape, "\[a]"
  // comes out unchanged.
  auto markerAt = [&](size_t at, std::wstring_view marker) {
    if (source.compare(at, marker.size(), marker) != 0) return false;
    return escape == 0 || at == 0 || source[at - 1] != escape;
  };

  // source looks into text_, so the output is built apart and *this is assigned after the last
  // read of source.
  std::wstring result(source.substr(0, first));
  // A stack of the spans now open. In "a[b[c]d]" it holds "b" and "c" at the first close marker;
  // the expansion of "c" is added to "b", then "d", and the outer span is expanded with that text
  // as its inner. Replacement text is not searched for markers.
  std::vector<std::wstring> pieces;  // innermost last
  auto target = [&]() -> std::wstring& { return pieces.empty() ? result : pieces.back(); };
  for (size_t at = first; at < source.size();) {
    // With a piece open, a close marker ends it even when both markers are alike.
    if (!pieces.empty() && markerAt(at, closeText)) {
      OVString inner =
          ovcore::MakeStringFromUnits(pieces.back().data(), static_cast<int>(pieces.back().size()));
      // Popped before target() is called below, so the replacement goes to the enclosing span, or
      // to result when this was the outermost.
      pieces.pop_back();
      // Starts as the whole span, so an expander that leaves the replacement alone keeps the text
      // as it was.
      OVString replacement(open);
      replacement += inner;
      replacement += close;
      expander->Expand(inner, &replacement, parameter);
      target().append(replacement.GetText(), static_cast<size_t>(replacement.GetLength()));
      at += closeText.size();
    } else if (pieces.size() < static_cast<size_t>(kMaxMarkerDepth) && markerAt(at, openText)) {
      pieces.emplace_back();
      at += openText.size();
    } else if (markerAt(at, closeText)) {
      result.append(closeText);  // no piece is open
      at += closeText.size();
    } else {
      target().push_back(source[at]);
      ++at;
    }
  }
  // Spans left open are written back as they stood. Each took text only while it was
  // the innermost, so all of an open span's text comes before the next one's marker:
  // they are written outermost first, each once.
  for (const std::wstring& unclosed : pieces) {
    // For "a[b[c", result is "a" and the pieces are "b" and "c", which gives back "a[b[c".
    result.append(openText);
    result.append(unclosed);
  }
  *this = ovcore::MakeStringFromUnits(result.data(), static_cast<int>(result.size()));
  return true;
}

// ---- Regular expressions ----

namespace {

// An exact comparison over the counted length, so patterns that differ only in case get separate
// cache entries even when the flags ignore case.
bool SameUnits(const OVString& a, const OVString& b) {
  int length = a.GetLength();
  return length == b.GetLength() &&
         memcmp(a.GetText(), b.GetText(), static_cast<size_t>(length) * sizeof(wchar_t)) == 0;
}

}  // namespace

OVRegexCache::OVRegexCache(int maxEntries)
    // At least one entry, or a freshly compiled expression would be dropped before the
    // caller could use it.
    : entries_(true), maxEntries_(maxEntries < 1 ? 1 : maxEntries) {}

int OVRegexCache::FlagsFor(bool caseSensitive) {
  return kECMAScriptGrammar | (caseSensitive ? 0 : kIgnoreCase);
}

const OVRegex* OVRegexCache::Lookup(const OVString& pattern, int flags) {
  for (int i = 0, n = entries_.GetCount(); i < n; ++i) {
    Entry* entry = entries_[i];
    if (entry->flags == flags && SameUnits(entry->pattern, pattern)) return &entry->expression;
  }
  auto entry = std::make_unique<Entry>();
  entry->pattern = pattern;
  entry->flags = flags;
  // Compiled before it is inserted: on failure the unique_ptr frees the entry and the cache is
  // unchanged, so the same bad pattern is compiled again at the next call.
  if (!entry->expression.Compile(pattern, (flags & kIgnoreCase) != 0)) return nullptr;
  // Points into the entry's own heap object. The array holds pointers to entries, so shifting them
  // on a later insert does not move the expression.
  const OVRegex* expression = &entry->expression;
  // The new entry goes to index 0 and trimming works from the back, so with a maximum of at least
  // 1 it survives. With a maximum of 2, adding A, B and C leaves C and B, even if A was hit in
  // between.
  entries_.InsertAt(0, entry.release());
  while (entries_.GetCount() > maxEntries_) entries_.RemoveAt(entries_.GetCount() - 1, 1);
  return expression;
}

bool RegexSearchText(const OVString& text, const OVString& pattern, bool caseSensitive,
                     std::vector<OVString>& captures, OVRegexCache* cache, int* matchStart,
                     int* charactersAfter) {
  // Emptied before text and pattern are read, so neither may be an element of captures.
  captures.clear();
  OVRegex local;
  const OVRegex* expression = &local;
  if (cache != nullptr) {
    expression = cache->Lookup(pattern, OVRegexCache::FlagsFor(caseSensitive));
    if (expression == nullptr) return false;
  } else if (!local.Compile(pattern, !caseSensitive)) {
    return false;
  }
  const int length = text.GetLength();
  OVIntArray spans;
  const OVRegex::SearchResult result = expression->Search(text.GetText(), length, spans);
  if (result == OVRegex::kStepLimit || result == OVRegex::kStateLimit) {
    // Not a verdict on the text: say so, so that a search that gave up can be told from
    // one that found nothing.
    OVString line;
    if (result == OVRegex::kStepLimit) {
      line.Format(L"Gave up after %I64d steps: pattern \"%s\", text of %d characters",
                  OVFormatArg::Int64(OVRegex::StepLimit(length)), pattern, length);
    } else {
      line.Format(L"Gave up with %d saved states: pattern \"%s\", text of %d characters",
                  OVRegex::kMaxSavedStates, pattern, length);
    }
    ovcore::WriteLogLine(L"RegexSearch", line.GetText());
    return false;
  }
  if (result != OVRegex::kMatch) return false;
  // spans holds a start and an end for each group: the whole match at 0 and 1, group g at 2g and
  // 2g + 1.
  const int position = spans[0];
  const int matchLength = spans[1] - spans[0];
  // An empty match at the very end of a text says nothing about that text.
  if (matchLength == 0 && position == length && length > 0) return false;
  std::vector<OVString> groups;
  // The bound asks for both ends of the pair: with 4 spans, group 1 needs index 3 and is read,
  // group 2 would need index 5 and ends the loop.
  for (int group = 1; 2 * group + 1 < spans.GetCount(); ++group) {
    const int start = spans[2 * group];
    const int end = spans[2 * group + 1];
    // A negative start marks a group that took no part; a group that matched nothing has a valid
    // start and equal ends. Both give an empty string, so captures cannot tell them apart.
    groups.push_back(start >= 0 ? ovcore::MakeStringFromUnits(text.GetText() + start, end - start) : OVString());
  }
  captures.swap(groups);
  if (matchStart != nullptr) *matchStart = position;
  if (charactersAfter != nullptr) *charactersAfter = length - position - matchLength;
  return true;
}
