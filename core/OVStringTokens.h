#pragma once
// Companions of OVString's substring and token members: the character predicates that
// drive the run extractors, the marker expander interface, the cache of compiled
// regular expressions and the search over it, and the classifying token reader.
//
// Threading: predicates are stateless. An OVRegexCache is used by one thread at a time
// (it has no lock); compiled expressions it hands out live as long as their entry.

#include <vector>

#include "core/OVArray.h"
#include "core/OVRegex.h"
#include "core/OVString.h"

// Token kinds of the tokenizer and of OVString::GetWordAt.
constexpr int kTokenNone = 0;
constexpr int kTokenSpace = 1;
constexpr int kTokenWord = 2;
constexpr int kTokenDigits = 3;
constexpr int kTokenOther = 4;

// A test on the character at position; offsetInRun is its distance from the start of
// the run being grown (0 for the first character).
class OVCharPredicate {
 public:
  virtual bool Test(const wchar_t* position, int offsetInRun) const = 0;

 protected:
  OVCharPredicate() = default;
  ~OVCharPredicate() = default;
};

// A letter: the manager's class table up to U+00FF, iswalpha above.
class OVIsLetter : public OVCharPredicate {
 public:
  bool Test(const wchar_t* position, int offsetInRun) const override;
};

// A decimal digit: the class table up to U+00FF, iswdigit above.
class OVIsDigit : public OVCharPredicate {
 public:
  bool Test(const wchar_t* position, int offsetInRun) const override;
};

// White space: the class table up to U+00FF, iswspace above.
class OVIsSpace : public OVCharPredicate {
 public:
  bool Test(const wchar_t* position, int offsetInRun) const override;
};

// A letter; an apostrophe followed by a letter inside a run (it's); a hyphen followed
// by a letter (well-known).
class OVIsWordChar : public OVCharPredicate {
 public:
  bool Test(const wchar_t* position, int offsetInRun) const override;
};

// Called by OVString::ExpandMarkers for each complete span, innermost first. replacement
// holds the whole span (open marker, inner text, close marker) on entry; what it holds
// on return takes the span's place.
class OVMarkerExpander {
 public:
  virtual void Expand(const OVString& inner, OVString* replacement, int parameter) = 0;

 protected:
  OVMarkerExpander() = default;
  ~OVMarkerExpander() = default;
};

// Compiled expressions (OVRegex) keyed by pattern and flags, most recently added first.
// A hit does not reorder the entries; a miss compiles, inserts at the front and drops
// entries beyond the maximum from the back.
class OVRegexCache {
 public:
  // Bits of the flags word.
  static constexpr int kECMAScriptGrammar = 0x10;
  static constexpr int kIgnoreCase = 0x01;

  explicit OVRegexCache(int maxEntries);
  OVRegexCache(const OVRegexCache&) = delete;
  OVRegexCache& operator=(const OVRegexCache&) = delete;

  // The compiled expression, or null when the pattern does not compile (nothing is
  // cached then). The pointer stays valid until its entry is dropped.
  const OVRegex* Lookup(const OVString& pattern, int flags);

  int GetCount() const { return entries_.GetCount(); }
  int GetMaxEntries() const { return maxEntries_; }

  // The flags word of a search: the grammar bit, with the ignore-case bit unless
  // caseSensitive.
  static int FlagsFor(bool caseSensitive);

 private:
  struct Entry {
    OVString pattern;  // shares the caller's buffer
    int flags;
    OVRegex expression;
  };

  OVObjArray<Entry> entries_;
  int maxEntries_;
};

// The regular-expression search behind OVString::RegexSearch: finds the first match of
// pattern in text (the ECMAScript grammar of OVRegex, ignoring case unless
// caseSensitive; through cache when given). captures is emptied, then receives each
// group from the first on ("" for a group that took no part); matchStart and
// charactersAfter (either may be null) receive the units before and after the match.
// An empty match at the very end of a non-empty text counts as no match. False for no
// match, for a pattern that does not compile, and for a search that passed OVRegex's
// limits of time or memory (which writes a line to the log, tag "RegexSearch"); the
// outputs other than captures are written only on success.
bool RegexSearchText(const OVString& text, const OVString& pattern, bool caseSensitive,
                     std::vector<OVString>& captures, OVRegexCache* cache, int* matchStart,
                     int* charactersAfter);

// The tokenizer's step: reads the token at *position of text (up to its first NUL) into
// out and moves *position past it. A run of white space is kind 1, a run of letters
// (word characters with innerPunctuation) kind 2, a run of digits kind 3, any other
// single character kind 4. At the end of the text: kind 0, out empty.
int ReadToken(const wchar_t* text, int* position, bool innerPunctuation, OVString& out);
