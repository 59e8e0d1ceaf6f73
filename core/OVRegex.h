#pragma once
// OVRegex: a compiled regular expression of the ECMAScript (ECMA-262) grammar, as
// OVString::RegexSearch uses it, and the search over it. The search is a backtracking
// matcher that keeps every state it may return to on the heap and counts its steps, so
// that no pattern or text can overflow the stack or run without end: past its limits a
// search ends as no match and says which limit it reached.
//
// Syntax: alternatives (a|b); groups (...), non-capturing groups (?:...), lookaheads
// (?=...) and (?!...); quantifiers *, +, ?, {n}, {n,} and {n,m}, each lazy when followed
// by ?; the anchors ^ and $ (the start and end of the whole text); \b and \B; the atom .
// (any character but a line terminator: LF, CR, U+2028, U+2029); classes [...] and
// [^...] with ranges; the escapes \d \D \w \W \s \S, \f \n \r \t \v, \0, \cX, \xHH and
// \uHHHH (with all their digits); back references \1 to \99 to groups the pattern has;
// any other escaped character stands for itself. ']' and '}' are ordinary characters; a
// '{' that begins no quantifier is refused, as is a quantifier with nothing to repeat.
//
// Matching follows ECMA-262 where the standard library's engine strays from it: a
// quantified group forgets its captures at every repetition; a repetition beyond the
// minimum that matches nothing ends the repetition; a back reference to a group that
// took no part matches the empty text; \cX is the control character X % 32. Ignoring
// case compares characters folded by OVStringManager::FoldChar; a class then holds a
// character when it holds it, its folded form or its upper-case form.
//
// Limits of a pattern (past them it does not compile): 200 levels of nesting, 100,000
// instructions once every repetition is written out (so (a{1000}){1000} is refused).
// Limits of a search: 10,000,000 steps plus 100 for every unit of the text, and
// 1,048,576 saved states; a repetition of one character saves one state, not one per
// character.
//
// Threading: a compiled expression is read-only; any number of threads may search it.

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"

class OVRegex {
 public:
  static constexpr int kMaxNesting = 200;
  static constexpr int kMaxInstructions = 100000;
  static constexpr int64_t kBaseSteps = 10000000;
  static constexpr int64_t kStepsPerUnit = 100;
  static constexpr int kMaxSavedStates = 1 << 20;

  enum SearchResult {
    kNoMatch,
    kMatch,
    kStepLimit,   // the search took more steps than its limit
    kStateLimit,  // the states to return to outgrew their limit
  };

  OVRegex();
  ~OVRegex();
  OVRegex(const OVRegex&) = delete;
  OVRegex& operator=(const OVRegex&) = delete;

  // Compiles pattern (every unit, NUL units included); false, leaving nothing compiled,
  // when it is not a pattern of the syntax above or passes a limit.
  bool Compile(const OVString& pattern, bool ignoreCase);
  bool IsCompiled() const { return program_.Get() != nullptr; }
  // Capture groups of the pattern, the whole match not counted.
  int GetGroupCount() const;

  // The leftmost match in text[0, length): spans receives a (start, end) pair for the
  // whole match and one for each group, (-1, -1) for a group that took no part. The
  // spans are written only for kMatch; an expression that did not compile finds nothing.
  SearchResult Search(const wchar_t* text, int length, OVIntArray& spans) const;
  // Whether the whole of text[0, length) matches.
  bool MatchesWhole(const wchar_t* text, int length) const;

  // The step limit of a search over a text of length units.
  static int64_t StepLimit(int length) { return kBaseSteps + kStepsPerUnit * (length < 0 ? 0 : length); }

  struct Program;  // the compiled instructions (OVRegex.cpp)

 private:
  OVOwnedPtr<const Program> program_;
};
