// Navigation and reading of the XML document: the cursor moves, the name-and-path
// search, saved named positions, attribute scanning, element and node texts and entity
// decoding. Moves never change the text or the element records.

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/OVFormat.h"
#include "core/OVStringManager.h"
#include "core/OVStringThreadCache.h"
#include "core/OVXMLDoc.h"
#include "core/OVXMLScan.h"

namespace {

bool IsNameStop(wchar_t c) { return c == 0 || ovcore::xml::HasClass(c, ovcore::xml::kNameStop); }

// One given name compared with many elements' names by NameMatches' rule, each name read
// as FindName reads it at the element's start, in one pass over both (the name in the
// text is not measured first). Set up once per search: the fold table and the given
// name's folded first unit, which most names of other elements already fail on.
class NameProbe {
 public:
  NameProbe(const wchar_t* given, bool ignoreCase)
      : given_(given != nullptr ? given : L""),
        ignoreCase_(ignoreCase),
        table_(OVStringManager::Get()->GetLowerCaseTable()),
        firstFolded_(Fold(given_[0])) {}

  // Most elements a search passes fail on the first unit of their name: that test is
  // kept small enough to inline into the search loops (a unit that is no white space
  // and differs, folded, from the given name's first can only fail below).
  bool Matches(const wchar_t* text, int start) const {
    const wchar_t* name = text + start + 1;
    return !FailsOnFirst(name[0]) && MatchesFrom(name);
  }
  // Whether a name whose first unit (the one after the element's '<') is `first` fails
  // the rule on that unit alone.
  bool FailsOnFirst(wchar_t first) const {
    return first != given_[0] && first <= 0xFF && !ovcore::xml::IsSpace(first) &&
           (!ignoreCase_ || table_[first] != firstFolded_);
  }

  // The whole rule, from one unit after the '<' of the element's start tag.
  bool MatchesFrom(const wchar_t* name) const { return MatchEnd(name) >= 0; }
  // MatchesFrom, giving where the given name's compared part ends (its unit there is NUL,
  // space, '=', '/', '[' or ']'), or -1 when the names do not match.
  [[gnu::noinline]] int MatchEnd(const wchar_t* name) const {
    while (ovcore::xml::IsSpace(*name)) ++name;
    const wchar_t first = name[0];
    if (first == 0 || given_[0] == 0) return -1;
    if (first != given_[0] && (!ignoreCase_ || Fold(first) != firstFolded_)) return -1;
    int i = 1;
    if (!IsNameStop(first)) {  // a run of length 0 takes the one character found there
      for (; !IsNameStop(name[i]); ++i) {
        const wchar_t a = name[i];
        const wchar_t b = given_[i];
        if (b == 0) return -1;
        if (a != b && (!ignoreCase_ || Fold(a) != Fold(b))) return -1;
      }
    }
    const wchar_t after = given_[i];
    const bool ends = after == 0 || after == L' ' || after == L'=' || after == L'/' || after == L'[' ||
                      after == L']';
    return ends ? i : -1;
  }

 private:
  // The string manager's table up to U+00FF, its fold above.
  wchar_t Fold(wchar_t c) const {
    return c <= 0xFF ? static_cast<wchar_t>(table_[c]) : OVStringManager::FoldChar(c);
  }

  const wchar_t* given_;
  bool ignoreCase_;
  const uint16_t* table_;
  wchar_t firstFolded_;
};

// The next sibling of a record: its link, read from the table. A parse numbers the
// children of an element one after another where they have no children of their own
// (a track's fields): the guess "index + 1", once the link proves it right, lets the
// processor go on to the next record before the link has been read, where it would
// otherwise wait for each link in turn. The result is the link either way.
inline int NextSiblingOf(const OVXMLElementTable& table, int index) {
  const int next = table[index].nextSibling;
  int guess = index + 1;
  if (next == guess) {
    // Keeps the compiler from taking the equal link instead, which would make the next
    // step wait for the read again.
    __asm__("" : "+r"(guess));
    return guess;
  }
  return next;
}

// Whether count units of a and b are equal (a short compare, kept out of the library).
bool SameUnits(const wchar_t* a, const wchar_t* b, int count) {
  for (int i = 0; i < count; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

#if defined(__SSE2__)
// ---- Eight units at a time, for the memos ----

inline __m128i LanesEqual(__m128i units, wchar_t c) {
  return _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(c)));
}

// Where case is ignored, whether the first unit at which a name of the memos and a given
// name differ (the units before it being equal) already fails the rule, without the whole
// compare: the given name ends there (a NUL inside the name's length), or both units lie
// in the fold table and fold apart. False where the whole rule must decide.
inline bool FoldsApart(wchar_t inName, wchar_t inGiven, const uint16_t* foldTable) {
  return inGiven == 0 || (inName <= 0xFF && inGiven <= 0xFF && foldTable[inName] != foldTable[inGiven]);
}

// Whether a unit ends the compared part of a given name (NameMatches): NUL, space, '=',
// '/', '[' or ']'.
inline bool EndsGivenName(wchar_t unit) {
  return unit == 0 || unit == L' ' || unit == L'=' || unit == L'/' || unit == L'[' || unit == L']';
}

// Whether eight units (or, with steps = 2, sixteen) can be read at a given name at once:
// the read stays inside the page of memory that holds the name's first unit, which is
// readable as the name is. The units after the name's NUL that it takes are never used.
inline bool ReadsInOnePage(const wchar_t* given, int steps = 1) {
  constexpr uintptr_t kPage = 4096;
  return (reinterpret_cast<uintptr_t>(given) & (kPage - 1)) <= kPage - steps * sizeof(__m128i);
}

// The lanes of eight units of a given name that leave it to the whole rule: NUL, white
// space and control characters, the name stops '<', '=', '>', '?', '!', '/', '\\', and '['
// and ']' (which end its compared part and stop no name in the text).
inline __m128i UnplainLanes(__m128i units) {
  // Up to U+0020; '<' to '?' (0x3C to 0x3F); '[' to ']' (0x5B to 0x5D).
  const __m128i low = _mm_cmpeq_epi16(_mm_subs_epu16(units, _mm_set1_epi16(0x20)), _mm_setzero_si128());
  const __m128i angles = _mm_cmpeq_epi16(
      _mm_subs_epu16(_mm_sub_epi16(units, _mm_set1_epi16(0x3C)), _mm_set1_epi16(3)), _mm_setzero_si128());
  const __m128i brackets = _mm_cmpeq_epi16(
      _mm_subs_epu16(_mm_sub_epi16(units, _mm_set1_epi16(0x5B)), _mm_set1_epi16(2)), _mm_setzero_si128());
  return _mm_or_si128(_mm_or_si128(low, angles),
                      _mm_or_si128(brackets, _mm_or_si128(LanesEqual(units, L'!'), LanesEqual(units, L'/'))));
}

// Compares a name's first `length` units (1 to 15; eight units are read at name, sixteen
// for a length above eight) with a given name's, held in first and second: -1 where they
// all agree, else the first that differs.
[[gnu::always_inline]] inline int FirstDifferingUnit(const wchar_t* name, __m128i first, __m128i second,
                                                     int length) {
  unsigned same = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name)), first)));
  if (length > 8) {
    same |= static_cast<unsigned>(_mm_movemask_epi8(
                _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 8)), second)))
            << 16;
  }
  const unsigned wanted = (1u << (2 * length)) - 1;  // two mask bits per unit
  if ((same & wanted) == wanted) return -1;
  return static_cast<int>(__builtin_ctz(~same & wanted)) / 2;
}

// Whether a slot of the given names' memo holds the sixteen units first and second.
template <typename Slot>
[[gnu::always_inline]] inline bool SlotHolds(const Slot& slot, __m128i first, __m128i second) {
  const __m128i same =
      _mm_and_si128(_mm_cmpeq_epi16(first, _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot.units))),
                    _mm_cmpeq_epi16(second, _mm_loadu_si128(reinterpret_cast<const __m128i*>(slot.units + 8))));
  return _mm_movemask_epi8(same) == 0xFFFF;
}

// A given name as the child memo compares it with many children's names. A plain name
// (below sixteen units, none of UnplainLanes' units before its NUL, readable eight or
// sixteen units at once inside its page) is held in registers with its length: a child's
// name whose units agree with all of it is decided by the one unit after them, which ends
// the child's name (a match) or not. Any other given name leaves every child to the whole
// rule.
class PlainGivenName {
 public:
  enum Answer {
    kMatches,      // the child's name is the given name
    kDiffers,      // it begins with the given name and goes on
    kUnitsDiffer,  // some unit differs (where case is ignored, the whole rule decides)
  };
  // Where sixteen units of the given name can be read at once, the outcome is taken from
  // the memo when it holds them, and kept there otherwise.
  template <typename Memo>
  PlainGivenName(const wchar_t* given, Memo& memo) {
    if (!ReadsInOnePage(given, 2)) {
      // Eight units at most: a plain name below eight units.
      if (!ReadsInOnePage(given)) return;
      first_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(given));
      length_ = Measure(given, 1);
      return;
    }
    first_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(given));
    second_ = _mm_loadu_si128(reinterpret_cast<const __m128i*>(given + 8));
    auto& slot = memo.SlotOf(static_cast<uint32_t>(_mm_cvtsi128_si32(first_)));
    if (SlotHolds(slot, first_, second_)) {
      length_ = slot.length;
      return;
    }
    length_ = Measure(given, 2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slot.units), first_);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(slot.units + 8), second_);
    slot.length = length_;
  }
  // The plain name's length (1 to 15), or 0 where the name is not plain.
  int Length() const { return length_; }
  // Compares the name at `name`, whose first unit is no white space, where eight units
  // (sixteen, for a given name above eight) can be read there. With kUnitsDiffer, *differs
  // is the first unit that differs (the units before it are equal).
  Answer Compare(const wchar_t* name, int* differs) const {
    *differs = FirstDifferingUnit(name, first_, second_, length_);
    if (*differs >= 0) return kUnitsDiffer;
    // The units agree and hold no name stop: the name goes on unless the next unit ends it.
    return IsNameStop(name[length_]) ? kMatches : kDiffers;
  }

 private:
  // The plain name's length, looking at its first eight units (steps = 1) or sixteen
  // (steps = 2, where they can be read at once), or 0.
  [[gnu::noinline]] static int Measure(const wchar_t* given, int steps) {
    int length = 0;
    unsigned unplain =
        static_cast<unsigned>(_mm_movemask_epi8(UnplainLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(given)))));
    if (unplain != 0) {
      length = static_cast<int>(__builtin_ctz(unplain)) / 2;  // two mask bits per unit
    } else {
      if (steps < 2) return 0;
      unplain = static_cast<unsigned>(
          _mm_movemask_epi8(UnplainLanes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(given + 8)))));
      if (unplain == 0) return 0;
      length = 8 + static_cast<int>(__builtin_ctz(unplain)) / 2;
    }
    return given[length] == 0 ? length : 0;
  }

  __m128i first_ = _mm_setzero_si128();
  __m128i second_ = _mm_setzero_si128();
  int length_ = 0;
};
#endif

// A parsed segment of a search path.
struct PathSegment {
  enum Predicate { kNone, kNumber, kAttribute, kChild };
  const wchar_t* name = nullptr;  // followed by '/', '[' or NUL
  bool anyName = false;           // empty or "*"
  Predicate predicate = kNone;
  int number = 0;
  const wchar_t* predicateName = nullptr;
  const wchar_t* rest = nullptr;  // at the '/' that continues the path, or at its end
};

PathSegment ReadSegment(const wchar_t* p) {
  PathSegment segment;
  segment.name = p;
  const wchar_t* q = p;
  while (*q != 0 && *q != L'/' && *q != L'[') ++q;
  segment.anyName = q == p || (q - p == 1 && *p == L'*');
  if (*q == L'[') {
    ++q;
    if (*q >= L'0' && *q <= L'9') {
      segment.predicate = PathSegment::kNumber;
      int number = 0;
      while (*q >= L'0' && *q <= L'9') {
        if (number < 100000000) number = number * 10 + (*q - L'0');
        ++q;
      }
      segment.number = number;
    } else {
      if (*q == L'@') {
        segment.predicate = PathSegment::kAttribute;
        ++q;
      } else {
        segment.predicate = PathSegment::kChild;
      }
      segment.predicateName = q;
      while (*q != 0 && *q != L']' && *q != L'/' && *q != L'[' && *q != L'=' && *q != L' ') ++q;
    }
    // The character after the number or name closes the predicate, unexamined.
    if (*q != 0) ++q;
  }
  segment.rest = q;
  return segment;
}

struct NamedEntity {
  const wchar_t* name;  // with its ';'
  int length;
  wchar_t value;
};
const NamedEntity kNamedEntities[] = {
    {L"lt;", 3, L'<'}, {L"amp;", 4, L'&'}, {L"gt;", 3, L'>'}, {L"apos;", 5, L'\''}, {L"quot;", 5, L'"'},
};

// Decodes the reference at text[i] (an '&') into out[*written], looking no further than
// `length`: a numeric reference, decimal or after a lower-case x hexadecimal, with any
// number of digits (above U+FFFF a surrogate pair), or one of the five named ones. A
// malformed one, or one naming 0 or a value beyond the last code point, stays as
// written: its '&' is copied alone. Returns where the text goes on. No reference spans a
// NUL, so a text cut at its first NUL and the whole text decode alike up to there.
int DecodeReference(const wchar_t* text, int length, int i, wchar_t* out, int* written) {
  if (i + 1 < length && text[i + 1] == L'#') {
    uint32_t value = 0;
    int after = 0;
    if (ovcore::xml::ReadCharacterReference(text, length, i, false, &value, &after)) {
      if (value > 0xFFFF) {
        const uint32_t offset = value - 0x10000;
        out[(*written)++] = static_cast<wchar_t>(0xD800 + (offset >> 10));
        out[(*written)++] = static_cast<wchar_t>(0xDC00 + (offset & 0x3FF));
      } else {
        out[(*written)++] = static_cast<wchar_t>(value);
      }
      return after;
    }
  } else {
    for (const NamedEntity& entity : kNamedEntities) {
      if (i + 1 + entity.length <= length && SameUnits(text + i + 1, entity.name, entity.length)) {
        out[(*written)++] = entity.value;
        return i + 1 + entity.length;
      }
    }
  }
  out[(*written)++] = L'&';
  return i + 1;
}

// DecodeReference with the references field texts mostly hold, "&amp;", "&lt;" and
// "&gt;", taken inline: the four units after the '&' are compared in one step.
inline int DecodeCommonReference(const wchar_t* text, int length, int i, wchar_t* out, int& written) {
  if (i + 5 <= length) {
    constexpr auto kUnits = [](wchar_t a, wchar_t b, wchar_t c, wchar_t d) {
      return static_cast<uint64_t>(a) | static_cast<uint64_t>(b) << 16 | static_cast<uint64_t>(c) << 32 |
             static_cast<uint64_t>(d) << 48;
    };
    const uint64_t units = ovcore::xml::ReadLanes(text + i + 1);
    if (units == kUnits(L'a', L'm', L'p', L';')) {
      out[written++] = L'&';
      return i + 5;
    }
    const uint64_t three = units & 0xFFFFFFFFFFFFull;  // "lt;" and "gt;" are three units
    if (three == kUnits(L'l', L't', L';', 0) || three == kUnits(L'g', L't', L';', 0)) {
      out[written++] = text[i + 1] == L'l' ? L'<' : L'>';
      return i + 4;
    }
  }
  return DecodeReference(text, length, i, out, &written);
}

#if defined(__SSE2__)
// The lanes of eight units that hold '&', '<' or NUL.
inline __m128i MarkupLanes(__m128i units) {
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, _mm_setzero_si128()),
                                   _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(L'&')))),
                      _mm_cmpeq_epi16(units, _mm_set1_epi16(static_cast<short>(L'<'))));
}
#endif

#if defined(__SSE2__)
// The bytes of two steps of eight units, packed one byte per unit, that stand for '&', '<'
// or NUL. Packing with signed saturation keeps those three units as they are and turns
// every other unit into a byte that is none of them: 0x7F from 0x0080 to 0x7FFF, 0x80 to
// 0xFF from 0x8000 up.
inline __m128i MarkupBytes(__m128i low, __m128i high) {
  const __m128i bytes = _mm_packs_epi16(low, high);
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()),
                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>('&')))),
                      _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>('<'))));
}
#endif

inline bool IsMarkupUnit(wchar_t c) { return c == 0 || c == L'&' || c == L'<'; }

// Copies the run of text[i, length) without '&', '<' or NUL into out (written units so
// far), eight units at a time with SSE2 and four at a time otherwise; returns where the
// run ends (at such a unit, or near the end of the text where fewer units than a step
// are left). Written goes on by as many units. out has room for the whole text: it is
// never ahead of the text (written <= i), so a full step stored past the run's end
// stays inside it.
inline int CopyPlainRun(const wchar_t* text, int length, int i, wchar_t* out, int& written) {
#if defined(__SSE2__)
  for (; i + 8 <= length; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + written), units);
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(MarkupLanes(units)));
    if (mask != 0) {
      const int plain = __builtin_ctz(mask) / 2;  // two mask bits per unit
      written += plain;
      return i + plain;
    }
    written += 8;
  }
#endif
  for (; i + 4 <= length; i += 4) {
    const uint64_t word = ovcore::xml::ReadLanes(text + i);
    if (ovcore::xml::HasMarkupLane(word)) break;
    std::memcpy(out + written, &word, sizeof(word));
    written += 4;
  }
  return i;
}

// Most field texts are short. One of 1 to 32 units (1 to 8 without SSE2) holding no '&',
// '<' or NUL is copied whole in two or four steps, which overlap where the length is not
// a multiple of a step: each unit is read and written at least once, the same unit to
// the same place, with no branch on the exact length. False, leaving out unfinished, for
// any other text.
inline bool CopyShortPlainText(const wchar_t* text, int length, wchar_t* out) {
#if defined(__SSE2__)
  if (length > 16) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 16));
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 8));
    if (_mm_movemask_epi8(_mm_or_si128(MarkupBytes(first, second), MarkupBytes(third, last))) != 0) {
      return false;
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), second);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 16), third);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 8), last);
    return true;
  }
  if (length >= 8) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 8));
    if (_mm_movemask_epi8(MarkupBytes(head, tail)) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 8), tail);
    return true;
  }
#else
  if (length > 8) return false;
#endif
  if (length >= 4) {
#if defined(__SSE2__)
    // The two steps of four units tested together, as one of eight.
    const __m128i head = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
    const __m128i tail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + length - 4));
    if (_mm_movemask_epi8(MarkupLanes(_mm_unpacklo_epi64(head, tail))) != 0) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), head);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + length - 4), tail);
#else
    const uint64_t head = ovcore::xml::ReadLanes(text);
    const uint64_t tail = ovcore::xml::ReadLanes(text + length - 4);
    if (ovcore::xml::HasMarkupLane(head) | ovcore::xml::HasMarkupLane(tail)) return false;
    std::memcpy(out, &head, sizeof(head));
    std::memcpy(out + length - 4, &tail, sizeof(tail));
#endif
    return true;
  }
  const wchar_t first = text[0];
  const wchar_t middle = text[length / 2];
  const wchar_t last = text[length - 1];
  if (IsMarkupUnit(first) | IsMarkupUnit(middle) | IsMarkupUnit(last)) return false;
  out[0] = first;
  out[length / 2] = middle;
  out[length - 1] = last;
  return true;
}

// Reads a field text (an element's or an attribute's) into an empty string in one pass
// over it: runs without '&', '<' or NUL are copied several units at a time, references
// are decoded as Unescape decodes them, and the text ends at its first NUL. With
// markupStops, a '<' anywhere in the text (after a NUL too) leaves the string empty
// and gives false: the text holds nodes for the caller to scan. Otherwise a '<' is
// copied as it stands. The result is never longer than the text, so it is written into
// one buffer of the text's length.
bool ReadFieldText(const wchar_t* text, int length, bool markupStops, OVString& result) {
  if (length <= 0) return true;
  OVStringWriter writer(result, length, OVStringWriter::Inline());
  wchar_t* out = writer.GetBuffer();
#if defined(__SSE2__)
  constexpr int kShortText = 32;
#else
  constexpr int kShortText = 8;
#endif
  if (length <= kShortText && CopyShortPlainText(text, length, out)) {
    writer.SetCount(length);
    return true;
  }
  int written = 0;
  int i = 0;
  for (;;) {
    i = CopyPlainRun(text, length, i, out, written);
    // Fewer units than a step left of a text of at least one step, every unit before
    // them copied as it stands: one step over the text's end, overlapping what was
    // copied (the same units to the same places), where it holds no markup.
    if (written == i && i < length) {
#if defined(__SSE2__)
      if (length >= 8 && length - i < 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + length - 8));
        if (_mm_movemask_epi8(MarkupLanes(units)) == 0) {
          _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length - 8), units);
          written = i = length;
        }
      } else
#endif
      if (length >= 4 && length - i < 4) {
        const uint64_t word = ovcore::xml::ReadLanes(text + length - 4);
        if (!ovcore::xml::HasMarkupLane(word)) {
          std::memcpy(out + length - 4, &word, sizeof(word));
          written = i = length;
        }
      }
    }
    wchar_t c = 0;
    for (; i < length; ++i) {
      c = text[i];
      if (c == L'&' || c == 0 || (c == L'<' && markupStops)) break;
      out[written++] = c;
    }
    if (i >= length) break;
    if (c == L'&') {
      i = DecodeCommonReference(text, length, i, out, written);
      continue;
    }
    // A NUL ends the text; a '<' in it ends the read where markup stops it.
    if (markupStops && (c == L'<' || ovcore::xml::FindUnit(text + i, length - i, L'<') < length - i)) {
      writer.SetCount(0);
      return false;
    }
    break;
  }
  writer.SetCount(written);
  return true;
}

}  // namespace

// ---- Scanning names and attributes ----

bool OVXMLDoc::TextCursor::FindName() {
  while (ovcore::xml::IsSpace(text[next])) ++next;
  nameStart = next;
  if (text[next] == 0) {
    nameEnd = next - 1;
    return false;
  }
  int p = next;
  while (!IsNameStop(text[p])) ++p;
  if (p == next) ++p;
  nameEnd = p - 1;
  next = p;
  return true;
}

bool OVXMLDoc::TextCursor::FindAttribute(const wchar_t* name, int n) {
  flags &= ~kQuoted;
  // The editor scans with the same rules, so what it writes is what is read here.
  const ovcore::xml::AttributeListScan scan =
      ovcore::xml::ScanAttributeList(text, next, end, name, n, (flags & kIgnoreCase) != 0, true);
  if (!scan.found) return false;
  attributeNameStart = scan.nameStart;
  attributeNameEnd = scan.nameEnd - 1;
  spaceStart = scan.spaceStart;
  spaceLength = scan.nameStart - scan.spaceStart;
  if (!scan.hasValue) {
    // Written without a value: its name stands for it.
    nameStart = scan.nameStart;
    nameEnd = scan.nameEnd - 1;
    next = scan.nameEnd;
    return true;
  }
  next = scan.valueEnd;
  if (scan.quoted) flags |= kQuoted;
  ovcore::xml::ValueSpan(text, scan, &nameStart, &nameEnd);
  --nameEnd;  // inclusive
  return true;
}

// Inline in its callers (GetAttribute reads it once for every element whose attributes
// it reads first).
[[gnu::always_inline]] inline bool OVXMLDoc::AttributeListBounds(int element, int& from, int& end) const {
  if (element != 0 && nodeType_ == kElementNode) {
    if (!IsValidElement(element)) return false;
    from = elements_[element].start + 1;
    end = AttributeListEnd(element);
  } else if (element == currentElement_ && nodeType_ == kProcessingInstructionNode && nodeLength_ > 0) {
    from = nodeOffset_ + 2;
    end = nodeOffset_ + nodeLength_ - 2;  // before "?>"
  } else {
    return false;
  }
  return true;
}

bool OVXMLDoc::LocateAttribute(int element, const wchar_t* name, int n, TextCursor& cursor) const {
  return AttributeListBounds(element, cursor.next, cursor.end) && cursor.FindAttribute(name, n);
}

// ---- Element search ----

bool OVXMLDoc::ElementNameMatches(int element, const wchar_t* given) const {
  return NameProbe(given, IgnoresCase()).Matches(text_.GetText(), elements_[element].start);
}

bool OVXMLDoc::HasAttribute(int element, const wchar_t* name) const {
  TextCursor cursor(text_.GetText(), documentFlags_, elements_[element].start + 1);
  cursor.end = AttributeListEnd(element);
  return cursor.FindAttribute(name, 0);
}

bool OVXMLDoc::HasChildNamed(int element, const wchar_t* name) const {
  const NameProbe probe(name, IgnoresCase());
  const wchar_t* text = text_.GetText();
  for (int child = elements_[element].firstChild; child != 0; child = NextSiblingOf(elements_, child)) {
    if (probe.Matches(text, elements_[child].start)) return true;
  }
  return false;
}

int OVXMLDoc::NextInDocumentOrder(int index) const {
  if (elements_[index].firstChild != 0) return elements_[index].firstChild;
  while (index != 0) {
    if (elements_[index].nextSibling != 0) return elements_[index].nextSibling;
    index = elements_[index].parent;
  }
  return 0;
}

bool OVXMLDoc::FindElementAt(int parent, int position, const wchar_t* path, int& found) const {
  if (path == nullptr) path = L"";
  bool descendants = false;
  int candidate;
  if (path[0] == L'/' && path[1] == L'/') {
    // The following elements in document order, from the first child of the start.
    descendants = true;
    path += 2;
    const int from = position != 0 ? position : parent;
    candidate = elements_[from].firstChild;
    if (candidate == 0 && from != 0) {
      for (int up = from; up != 0 && candidate == 0; up = elements_[up].parent) {
        candidate = elements_[up].nextSibling;
      }
    }
  } else if (path[0] == L'/') {
    path += 1;
    candidate = elements_[0].firstChild;
  } else {
    candidate = position != 0 ? elements_[position].nextSibling : elements_[parent].firstChild;
  }

  const wchar_t* text = text_.GetText();
  for (;;) {
    const PathSegment segment = ReadSegment(path);
    const NameProbe probe(segment.name, IgnoresCase());
    auto nameMatches = [&](int element) {
      return segment.anyName || probe.Matches(text, elements_[element].start);
    };
    int match = 0;
    for (int c = candidate; c != 0;
         c = descendants ? NextInDocumentOrder(c) : NextSiblingOf(elements_, c)) {
      if (!nameMatches(c)) continue;
      bool holds = true;
      if (segment.predicate == PathSegment::kAttribute) {
        holds = HasAttribute(c, segment.predicateName);
      } else if (segment.predicate == PathSegment::kChild) {
        holds = HasChildNamed(c, segment.predicateName);
      } else if (segment.predicate == PathSegment::kNumber) {
        if (segment.number < 1) return false;
        int nth = c;
        for (int counted = 1; counted < segment.number; ++counted) {
          nth = NextSiblingOf(elements_, nth);
          while (nth != 0 && !nameMatches(nth)) nth = NextSiblingOf(elements_, nth);
          if (nth == 0) return false;
        }
        c = nth;
      }
      if (holds) {
        match = c;
        break;
      }
    }
    if (match == 0) return false;
    if (*segment.rest == L'/') {
      if (descendants) return false;  // a descendant search takes one segment only
      path = segment.rest + 1;
      candidate = elements_[match].firstChild;
      continue;
    }
    found = match;
    return true;
  }
}

int OVXMLDoc::FindPrevAt(int parent, int position, const wchar_t* name) const {
  int candidate;
  if (position != 0) {
    if (elements_[position].HasFlag(OVXMLElement::kFirstChild)) return 0;
    candidate = elements_[position].prevSibling;
  } else {
    const int first = elements_[parent].firstChild;
    if (first == 0) return 0;
    candidate = elements_[first].prevSibling;
  }
  const bool anyName = name == nullptr || *name == 0;
  const NameProbe probe(name, IgnoresCase());
  const wchar_t* text = text_.GetText();
  while (candidate != 0) {
    if (anyName || probe.Matches(text, elements_[candidate].start)) return candidate;
    if (elements_[candidate].HasFlag(OVXMLElement::kFirstChild)) return 0;
    candidate = elements_[candidate].prevSibling;
  }
  return 0;
}

bool OVXMLDoc::TakeChildMemo(int parent) {
  ChildMemo& memo = childMemo_;
  // Filled at the first search among the element's children: callers read several fields
  // of an element, one search after another.
  memo.stamp = shapeStamp_;
  const wchar_t* text = text_.GetText();
  const bool ignoreCase = IgnoresCase();
  const uint16_t* foldTable = OVStringManager::Get()->GetLowerCaseTable();
  int count = 0;
  for (int c = elements_[parent].firstChild; c != 0; c = NextSiblingOf(elements_, c)) {
    if (count == ChildMemo::kMaxChildren) {
      count = -1;
      break;
    }
    const OVXMLElement& record = elements_[c];
    const wchar_t first = text[record.start + 1];
    ChildMemo::Child& child = memo.children[count];
    child.element = c;
    child.nameStart = record.start + 1;
    child.contentStart = record.ContentStart();
    child.contentLength = record.TextContentLength();
    memo.keys[count] = first > 0xFF || ovcore::xml::IsSpace(first) ? ChildMemo::kCompareWhole
                       : ignoreCase                                ? foldTable[first]
                                                                   : static_cast<uint16_t>(first);
    ++count;
  }
  memo.foldTable = foldTable;
  memo.parent = parent;
  memo.grandparent = elements_[parent].parent;
  memo.count = count;
  return count >= 0;
}

// Inline in its two callers (FindChildText and FindChild, below): a field read then makes
// one call where it made two, FindChildText's search starts without a current child (the
// skip over the children before it drops out), and the memo's answer stays in registers.
[[gnu::always_inline]] inline int OVXMLDoc::FindChildByMemo(const wchar_t* name, int& found) {
  // A plain name only: not empty, not "*" (nor any name beginning with it, which no element
  // name does), no path step, no predicate, not absolute.
  if (name == nullptr || name[0] == 0 || name[0] == L'/' || name[0] == L'[' || name[0] == L'*') return -1;
  ChildMemo& memo = childMemo_;
  if ((memo.stamp != shapeStamp_ || memo.parent != currentElement_) && !TakeChildMemo(currentElement_)) return -1;
  const int count = memo.count;
  if (count < 0) return -1;
  int from = 0;
  if (currentChild_ != 0) {
    while (from < count && memo.children[from].element != currentChild_) ++from;
    if (from == count) return -1;
    ++from;  // the search goes on after the current child
  }
  const wchar_t* text = text_.GetText();
  const bool ignoreCase = IgnoresCase();
  const uint16_t* foldTable = OVStringManager::Get()->GetLowerCaseTable();
  const wchar_t given = name[0];
  const uint16_t key = !ignoreCase ? static_cast<uint16_t>(given)
                       : given <= 0xFF ? foldTable[given]
                                       : static_cast<uint16_t>(OVStringManager::FoldChar(given));
#if defined(__SSE2__)
  // A plain given name is compared with a candidate's name in one step where eight units
  // (sixteen) lie in the text there; where their units differ and case is ignored, and for
  // the other given names and candidates, the whole rule decides.
  const PlainGivenName plain(name, givenNameMemo_);
  const int lastPlainStart = text_.GetLength() - (plain.Length() > 8 ? 16 : 8);
#endif
  for (int i = from; i < count; ++i) {
    if (memo.keys[i] != key && memo.keys[i] != ChildMemo::kCompareWhole) continue;
    const ChildMemo::Child& child = memo.children[i];
    const wchar_t* childName = text + child.nameStart;
#if defined(__SSE2__)
    if (plain.Length() > 0 && memo.keys[i] != ChildMemo::kCompareWhole && child.nameStart <= lastPlainStart) {
      int differs = 0;
      const PlainGivenName::Answer answer = plain.Compare(childName, &differs);
      if (answer == PlainGivenName::kDiffers) continue;
      if (answer == PlainGivenName::kUnitsDiffer &&
          (!ignoreCase || FoldsApart(childName[differs], name[differs], foldTable) ||
           NameProbe(name, ignoreCase).MatchEnd(childName) < 0)) {
        continue;
      }
      // A plain name holds no path step.
      found = child.element;
      memo.found = i;
      return 1;
    }
#endif
    if (NameProbe(name, ignoreCase).MatchEnd(childName) < 0) continue;
    // Steps and predicates are looked for once a child matches: where none does, the
    // general search finds nothing either, as its first step compares names by the same
    // rule. A path (a '/' or '[' anywhere in the name, also among the units it shares
    // with the child's name, which may hold a '[') is left to the general search.
    for (const wchar_t* p = name; *p != 0; ++p) {
      if (*p == L'/' || *p == L'[') return -1;
    }
    found = child.element;
    memo.found = i;
    return 1;
  }
  return 0;
}

// Kept free of calls, so that the read of a field calls nothing before its text: the
// memo is filled, a given name's outcome kept and a name compared by the whole rule on the
// general path only.
[[gnu::always_inline]] inline int OVXMLDoc::FindChildSlotQuickly(const wchar_t* name) const {
#if defined(__SSE2__)
  const ChildMemo& memo = childMemo_;
  if (currentElement_ == 0 || name == nullptr || memo.stamp != shapeStamp_ || memo.parent != currentElement_) {
    return -1;
  }
  const wchar_t given = name[0];
  // A plain name whose first unit the fold table holds (also not "*", a path step or a
  // predicate, as in FindChildByMemo).
  if (given == 0 || given > 0xFF || given == L'/' || given == L'[' || given == L'*' || !ReadsInOnePage(name, 2)) {
    return -1;
  }
  const bool ignoreCase = IgnoresCase();
  const uint16_t* foldTable = memo.foldTable;
  const uint16_t key = ignoreCase ? foldTable[given] : static_cast<uint16_t>(given);
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
  const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 8));
  // The given name's kept outcome, as PlainGivenName finds it.
  uint32_t head;
  std::memcpy(&head, name, sizeof head);
  const GivenNameMemo::Slot& kept = givenNameMemo_.SlotOf(head);
  if (!SlotHolds(kept, first, second)) return -1;
  const int length = kept.length;
  if (length == 0) return -1;
  const int lastPlainStart = text_.GetLength() - (length > 8 ? 16 : 8);
  const wchar_t* text = text_.GetText();
  const int count = memo.count;
  for (int i = 0; i < count; ++i) {
    const uint16_t childKey = memo.keys[i];
    if (childKey != key) {
      if (childKey == ChildMemo::kCompareWhole) return -1;
      continue;
    }
    const int nameStart = memo.children[i].nameStart;
    if (nameStart > lastPlainStart) return -1;
    const wchar_t* childName = text + nameStart;
    const int differs = FirstDifferingUnit(childName, first, second, length);
    if (differs < 0) {
      // The child's name is the given name, or begins with it and goes on.
      if (IsNameStop(childName[length])) return i;
      continue;
    }
    if (!ignoreCase) continue;
    if (!FoldsApart(childName[differs], name[differs], foldTable)) return -1;
  }
#else
  (void)name;
#endif
  return -1;
}

int OVXMLDoc::FindAttributeByMemo(int element, int from, int end, const wchar_t* name, int& valueStart,
                                  int& valueEnd) const {
  AttributeMemo& memo = attributeMemo_;
  const wchar_t* text = text_.GetText();
  if (memo.stamp != shapeStamp_ || memo.element != element) {
    memo.stamp = shapeStamp_;
    memo.element = element;
    memo.count = 0;
    memo.from = from;
    memo.end = end;
    memo.listEnded = false;
    memo.next = from;
    if (!ovcore::xml::SkipSimpleTagName(text, end, &memo.next)) memo.count = -1;
  }
  if (memo.count < 0) return -1;
  const bool ignoreCase = IgnoresCase();
#if defined(__SSE2__)
  // Names of up to eight units are compared with the given name in one step where both
  // can be read eight units at a time. Only the unit of the given name after a name whose
  // units it shares is looked at for its end: it lies inside the given name, whose units
  // before it are the name's (none of them NUL).
  const bool readable = ReadsInOnePage(name);
  const __m128i givenUnits = readable ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(name)) : __m128i();
  const int textLength = text_.GetLength();
#endif
  auto matches = [&](int nameStart, int nameEnd) {
#if defined(__SSE2__)
    const int length = nameEnd - nameStart;
    if (readable && length <= 8 && nameStart + 8 <= textLength) {
      const int differs = FirstDifferingUnit(text + nameStart, givenUnits, givenUnits, length);
      if (differs < 0) return EndsGivenName(name[length]);
      if (!ignoreCase ||
          FoldsApart(text[nameStart + differs], name[differs], OVStringManager::Get()->GetLowerCaseTable())) {
        return false;
      }
    }
#endif
    return ovcore::xml::SimpleNameProbe(name, ignoreCase).Matches(text, nameStart, nameEnd);
  };
  ovcore::xml::SimpleAttribute attribute;
  int i = 0;
  for (;; ++i) {
    if (i == memo.count) {
      // Held attributes passed: the scan goes on with the next one of the tag.
      if (memo.listEnded) return 0;
      if (i == AttributeMemo::kMaxAttributes) return -1;
      const ovcore::xml::SimpleStep step = ovcore::xml::NextSimpleAttribute(text, end, &memo.next, &attribute);
      if (step == ovcore::xml::kNotSimple) {
        memo.count = -1;
        return -1;
      }
      if (step == ovcore::xml::kSimpleListEnd) {
        memo.listEnded = true;
        return 0;
      }
      memo.nameStarts[i] = attribute.nameStart;
      memo.nameEnds[i] = attribute.nameEnd;
      memo.valueStarts[i] = attribute.valueStart;
      memo.valueEnds[i] = attribute.valueEnd;
      memo.count = i + 1;
    }
    if (matches(memo.nameStarts[i], memo.nameEnds[i])) break;
  }
  attribute.valueStart = memo.valueStarts[i];
  attribute.valueEnd = memo.valueEnds[i];
  ovcore::xml::SimpleValueSpan(text, attribute, &valueStart, &valueEnd);
  return 1;
}

// ---- Moves ----

void OVXMLDoc::FetchAhead(int element) const {
  // An element found is mostly read next: its children's records and its markup are
  // asked of memory at once, where the reads would otherwise wait for them one line at
  // a time. Callers walk lists, so the markup after it, mostly the next element of the
  // list and about as long, is asked for too: it is there by the time the walk comes
  // to it. Only bounded stretches are asked for, so that finding a large element costs
  // nothing more.
  constexpr int kLine = 64;
  constexpr int kMarkupBytes = 4096;
  constexpr int kAheadBytes = 2048;
  constexpr int kRecords = 32;
  const OVXMLElement& record = elements_[element];
  const char* markup = reinterpret_cast<const char*>(text_.GetText() + record.start);
  const int elementBytes = record.length * static_cast<int>(sizeof(wchar_t));
  const int bytes = elementBytes < kMarkupBytes ? elementBytes : kMarkupBytes;
  for (int offset = 0; offset < bytes; offset += kLine) __builtin_prefetch(markup + offset);
  int aheadBytes = (text_.GetLength() - record.End()) * static_cast<int>(sizeof(wchar_t));
  if (aheadBytes > elementBytes) aheadBytes = elementBytes;
  if (aheadBytes > kAheadBytes) aheadBytes = kAheadBytes;
  const char* after = markup + elementBytes;
  for (int offset = 0; offset < aheadBytes; offset += kLine) __builtin_prefetch(after + offset);
  // Records after the element's own in its segment: a parse numbers children next.
  const int slot = element & (OVXMLElementTable::kSegmentSize - 1);
  int records = record.firstChild != 0 ? kRecords : 0;
  if (slot + records >= OVXMLElementTable::kSegmentSize) records = OVXMLElementTable::kSegmentSize - 1 - slot;
  if (element + records >= nextNew_) records = nextNew_ - 1 - element;
  const char* table = reinterpret_cast<const char*>(&record);
  for (int offset = kLine; offset <= records * static_cast<int>(sizeof(OVXMLElement)); offset += kLine) {
    __builtin_prefetch(table + offset);
  }
}

void OVXMLDoc::ClearNode() {
  nodeType_ = currentElement_ != 0 ? kElementNode : 0;
  nodeOffset_ = 0;
  nodeLength_ = 0;
}

bool OVXMLDoc::FindElement(const wchar_t* path) {
  if (elements_.capacity <= 0 || nextNew_ <= 0) return false;
  int found = 0;
  if (!FindElementAt(currentParent_, currentElement_, path, found)) return false;
  FetchAhead(found);
  currentElement_ = found;
  currentParent_ = elements_[found].parent;
  currentChild_ = 0;
  ClearNode();
  return true;
}

bool OVXMLDoc::FindChild(const wchar_t* path, bool fromFirst) {
  if (fromFirst) {
    currentChild_ = 0;
    ClearNode();
  }
  if (currentElement_ == 0 && !FindElement(nullptr)) return false;
  if (currentChild_ == 0) {
    // From the first child: where the memo answers without a call, as below.
    const int slot = FindChildSlotQuickly(path);
    if (slot >= 0) {
      childMemo_.found = slot;
      currentParent_ = childMemo_.grandparent;
      currentChild_ = childMemo_.children[slot].element;
      ClearNode();
      return true;
    }
  }
  int found = 0;
  const int memoAnswer = FindChildByMemo(path, found);
  if (memoAnswer == 0) return false;
  if (memoAnswer > 0) {
    // The memo holds the current element's children and its parent: no record is read.
    currentParent_ = childMemo_.grandparent;
  } else {
    if (!FindElementAt(currentElement_, currentChild_, path, found)) return false;
    currentElement_ = elements_[found].parent;
    currentParent_ = elements_[currentElement_].parent;
  }
  currentChild_ = found;
  ClearNode();
  return true;
}

bool OVXMLDoc::EnterElement() {
  if (currentElement_ == 0 || nodeType_ != kElementNode) return false;
  currentParent_ = currentElement_;
  currentElement_ = currentChild_;
  currentChild_ = 0;
  ClearNode();
  return true;
}

bool OVXMLDoc::LeaveElement() {
  if (currentParent_ == 0) return false;
  currentChild_ = currentElement_;
  currentElement_ = currentParent_;
  currentParent_ = elements_[currentParent_].parent;
  ClearNode();
  return true;
}

bool OVXMLDoc::FindPrevElement(const wchar_t* name) {
  if (elements_.capacity <= 0 || nextNew_ <= 0) return false;
  const int found = FindPrevAt(currentParent_, currentElement_, name);
  if (found == 0) return false;
  currentElement_ = found;
  currentParent_ = elements_[found].parent;
  currentChild_ = 0;
  ClearNode();
  return true;
}

bool OVXMLDoc::FindPrevChild(const wchar_t* name) {
  if (currentElement_ == 0 && !FindElement(nullptr)) return false;
  const int found = FindPrevAt(currentElement_, currentChild_, name);
  if (found == 0) return false;
  currentChild_ = found;
  currentElement_ = elements_[found].parent;
  currentParent_ = elements_[currentElement_].parent;
  ClearNode();
  return true;
}

int OVXMLDoc::FindNode(int typeMask) {
  if (elements_.capacity <= 0 || nextNew_ <= 0) return 0;
  const int parent = currentParent_;
  const OVXMLElement& parentRecord = elements_[parent];
  int from;
  if (nodeLength_ != 0) {
    from = nodeOffset_ + nodeLength_;
  } else if (currentElement_ != 0) {
    from = elements_[currentElement_].End();
  } else if (parent != 0) {
    if (parentRecord.IsEmpty()) return 0;
    from = parentRecord.ContentStart();
  } else {
    from = 0;
  }
  if (from < 0 || from > text_.GetLength()) return 0;
  const int parentEndTag =
      parent != 0 && parentRecord.EndTagLength() > 0 ? parentRecord.End() - parentRecord.EndTagLength() : -1;

  TextCursor cursor(text_.GetText(), documentFlags_, from);
  ParseState node;
  int element = currentElement_;
  for (;;) {
    int type = ScanNode(cursor, node);
    if (type == kEndOfText) return 0;
    if (type == kEndTag) {
      if (node.start == parentEndTag) return 0;
      type = kStrayEndTagNode;
    } else if (type == kBadNode) {
      type = kNodeError;
    }

    if (type == kElementNode) {
      const int nextElement = element != 0 ? elements_[element].nextSibling : parentRecord.firstChild;
      if (nextElement == 0) return 0;  // the text holds an element the records do not know
      element = nextElement;
      if (typeMask == 0 || (typeMask & kElementNode) != 0) {
        currentElement_ = element;
        currentChild_ = 0;
        ClearNode();
        return kElementNode;
      }
      const int after = elements_[element].End();
      if (after > node.start) cursor.next = after;
      continue;
    }
    if (typeMask == 0 || (typeMask & type) != 0) {
      currentElement_ = element;
      currentChild_ = 0;
      nodeType_ = static_cast<uint32_t>(type);
      nodeOffset_ = node.start;
      nodeLength_ = node.length;
      return type;
    }
  }
}

void OVXMLDoc::ResetPosition() {
  currentParent_ = 0;
  currentElement_ = 0;
  currentChild_ = 0;
  ClearNode();
}

void OVXMLDoc::ResetMainPosition() {
  currentElement_ = 0;
  currentChild_ = 0;
  ClearNode();
}

bool OVXMLDoc::ResetChildPosition() {
  currentChild_ = 0;
  ClearNode();
  return currentElement_ != 0;
}

bool OVXMLDoc::SetPositions(int parent, int element, int child) {
  // Every later move reads the element table with these indexes: only live records,
  // nested as the cursor's rules say, are taken.
  auto live = [this](int index) { return index == 0 || IsValidElement(index); };
  if (!live(parent) || !live(element) || !live(child)) return false;
  if (element != 0 && elements_[element].parent != parent) return false;
  if (child != 0 && (element == 0 || elements_[child].parent != element)) return false;
  currentParent_ = parent;
  currentElement_ = element;
  currentChild_ = child;
  ClearNode();
  return true;
}

// ---- Saved positions ----

bool OVXMLDoc::SavePosition(const wchar_t* name) {
  if (name == nullptr) return false;
  int record;
  int flags;
  if (currentChild_ != 0) {
    record = currentChild_;
    flags = OVXmlPositionMap::kChild;
  } else if (currentElement_ != 0) {
    record = currentElement_;
    flags = OVXmlPositionMap::kElement;
  } else {
    record = currentParent_;
    flags = 0;
  }
  flags |= OVXmlPositionMap::kInUse;

  if (!savedPositions_) savedPositions_.Assign(new OVXmlPositionMap, false, true);
  OVXmlPositionMap::Entry*& bucket = savedPositions_->buckets[OVXmlPositionMap::BucketOf(name)];
  if (bucket == nullptr) {
    bucket = new OVXmlPositionMap::Entry[2];
    bucket[1].flags = OVXmlPositionMap::kLast;
  }
  const int count = OVXmlPositionMap::EntryCount(bucket);
  int slot = -1;
  for (int i = 0; i < count && slot < 0; ++i) {
    if ((bucket[i].flags & OVXmlPositionMap::kInUse) == 0 || bucket[i].name == name) slot = i;
  }
  if (slot < 0) {
    const int grownCount = 2 * (count - 1) + 12;
    OVXmlPositionMap::Entry* grown = new OVXmlPositionMap::Entry[grownCount];
    for (int i = 0; i < count; ++i) grown[i] = bucket[i];
    grown[count - 1].flags &= ~OVXmlPositionMap::kLast;
    grown[grownCount - 1].flags = OVXmlPositionMap::kLast;
    delete[] bucket;
    bucket = grown;
    slot = count;
  }
  OVXmlPositionMap::Entry& entry = bucket[slot];
  entry.name = name;
  entry.element = record;
  entry.flags = flags | (entry.flags & OVXmlPositionMap::kLast);
  return true;
}

bool OVXMLDoc::RestorePosition(const wchar_t* name) {
  if (name == nullptr || !savedPositions_) return false;
  const OVXmlPositionMap::Entry* bucket = savedPositions_->buckets[OVXmlPositionMap::BucketOf(name)];
  if (bucket == nullptr) return false;
  const int count = OVXmlPositionMap::EntryCount(bucket);
  for (int i = 0; i < count; ++i) {
    const OVXmlPositionMap::Entry& entry = bucket[i];
    if ((entry.flags & OVXmlPositionMap::kInUse) == 0 || entry.name != name) continue;
    const int record = entry.element;
    if (record != 0 && !IsValidElement(record)) return false;
    if ((entry.flags & OVXmlPositionMap::kChild) != 0) {
      currentChild_ = record;
      currentElement_ = elements_[record].parent;
      currentParent_ = elements_[currentElement_].parent;
    } else if ((entry.flags & OVXmlPositionMap::kElement) != 0) {
      currentElement_ = record;
      currentParent_ = elements_[record].parent;
      currentChild_ = 0;
    } else {
      currentParent_ = record;
      currentElement_ = 0;
      currentChild_ = 0;
    }
    ClearNode();
    return true;
  }
  return false;
}

// ---- Reads ----

OVString OVXMLDoc::FindElementText(const wchar_t* path) {
  currentElement_ = 0;
  currentChild_ = 0;
  ClearNode();
  if (!FindElement(path)) return OVString();
  return GetElementText(currentElement_);
}

OVString OVXMLDoc::FindChildText(const wchar_t* path) {
  // One result object on every path, so that it is built in the caller's place: a
  // copy would count the buffer up and down again.
  OVString result;
  const int slot = FindChildSlotQuickly(path);
  if (slot >= 0) {
    // As FindChildTextInto where the memo answers.
    currentChild_ = 0;
    ClearNode();
    currentParent_ = childMemo_.grandparent;
    childMemo_.found = slot;
    const ChildMemo::Child& child = childMemo_.children[slot];
    ReadContentText(child.contentStart, child.contentLength, result);
  } else {
    FindChildTextInto(path, result);
  }
  return result;
}

[[gnu::noinline]] void OVXMLDoc::FindChildTextInto(const wchar_t* path, OVString& result) {
  if (currentElement_ != 0) {
    // FindChild from the first child, with the memo's answer taken here: the child found
    // there is live and the current element's, whose parent the memo holds, and the
    // cursor ends as it began, without a current child or node.
    currentChild_ = 0;
    ClearNode();
    int found = 0;
    const int memoAnswer = FindChildByMemo(path, found);
    if (memoAnswer >= 0) {
      if (memoAnswer > 0) {
        currentParent_ = childMemo_.grandparent;
        // ReadElementText's read, with the span from the memo: no record is read for it.
        const ChildMemo::Child& child = childMemo_.children[childMemo_.found];
        ReadContentText(child.contentStart, child.contentLength, result);
      }
      return;
    }
    if (FindElementAt(currentElement_, 0, path, found)) {
      currentElement_ = elements_[found].parent;
      currentParent_ = elements_[currentElement_].parent;
      ReadElementText(found, result);
    }
  } else if (FindChild(path, true)) {
    ReadElementText(currentChild_, result);
  }
  currentChild_ = 0;
  ClearNode();
}

OVString OVXMLDoc::GetChildAttribute(const wchar_t* path, const wchar_t* attribute) {
  if (!FindChild(path, false)) return OVString();
  return GetAttribute(currentChild_, attribute);
}

OVString OVXMLDoc::GetAttribute(int element, const wchar_t* name) const {
  // One result object on every path, so that it is built in the caller's place: a copy
  // would count the buffer up and down again.
  OVString result;
  if (name == nullptr) return result;
  int from = 0;
  int end = 0;
  const AttributeMemo& memo = attributeMemo_;
  const bool held = element != 0 && nodeType_ == kElementNode && memo.stamp == shapeStamp_ && memo.element == element;
  if (held) {
    // The element was live when the memo took it, and nothing has changed since.
    from = memo.from;
    end = memo.end;
  } else if (!AttributeListBounds(element, from, end)) {
    return result;
  }
  const wchar_t* text = text_.GetText();
  int valueStart = 0;
  int valueEnd = 0;
  const int memoAnswer =
      element != 0 && nodeType_ == kElementNode ? FindAttributeByMemo(element, from, end, name, valueStart, valueEnd) : -1;
  if (memoAnswer == 0) return result;
  if (memoAnswer < 0) {
    // The list is scanned directly rather than through a cursor: a value read is the
    // cursor's FindAttribute result without the bookkeeping a cursor keeps for editing.
    const ovcore::xml::AttributeListScan scan =
        ovcore::xml::ScanAttributeList(text, from, end, name, 0, IgnoresCase(), true);
    if (!scan.found) return result;
    valueStart = scan.nameStart;  // written without a value: its name stands for it
    valueEnd = scan.nameEnd;
    if (scan.hasValue) ovcore::xml::ValueSpan(text, scan, &valueStart, &valueEnd);
  }
  const wchar_t* value = text + valueStart;
  const int length = valueEnd - valueStart;
  ReadFieldText(value, length, false, result);
  return result;
}

OVString OVXMLDoc::GetAttributeName(int n) const {
  TextCursor cursor(text_.GetText(), documentFlags_);
  if (n < 0 || !LocateAttribute(currentElement_, nullptr, n, cursor)) return OVString();
  return OVString(cursor.text + cursor.attributeNameStart,
                  cursor.attributeNameEnd - cursor.attributeNameStart + 1);
}

OVString OVXMLDoc::GetNodeText() const {
  const wchar_t* node = text_.GetText() + nodeOffset_;
  int skip = 0;
  int trim = 0;
  switch (nodeType_) {
    case kTextNode:
      return UnescapeText(node, nodeLength_);
    case kCDATANode:  // "<![CDATA[" ... "]]>"
      skip = 9;
      trim = 3;
      break;
    case kProcessingInstructionNode:  // "<?" ... "?>"
      skip = 2;
      trim = 2;
      break;
    case kCommentNode:  // "<!--" ... "-->"
      skip = 4;
      trim = 3;
      break;
    case kStrayEndTagNode:  // "</" ... ">"
      skip = 2;
      trim = 1;
      break;
    default:
      break;
  }
  const int length = nodeLength_ - skip - trim;
  if (length <= 0) return OVString();
  return OVString(node + skip, length);
}

OVString OVXMLDoc::GetElementText(int element) const {
  OVString result;
  ReadElementText(element, result);
  return result;
}

void OVXMLDoc::ReadElementText(int element, OVString& result) const {
  if (element == currentElement_ && nodeLength_ != 0) {
    result = GetNodeText();
    return;
  }
  if (!IsValidElement(element)) return;
  const OVXMLElement& record = elements_[element];
  ReadContentText(record.ContentStart(), record.TextContentLength(), result);
}

void OVXMLDoc::ReadContentText(int contentStart, int contentLength, OVString& result) const {
  if (contentLength <= 0) return;
  // The usual content is text, perhaps with references, but without markup: read in one
  // pass.
  if (ReadFieldText(text_.GetText() + contentStart, contentLength, true, result)) return;
  ReadContentNodes(contentStart, contentLength, result);
}

void OVXMLDoc::ReadContentNodes(int contentStart, int contentLength, OVString& result) const {
  // Text nodes and the inside of CDATA sections; comments and processing
  // instructions give nothing.
  const wchar_t* text = text_.GetText();
  const int contentEnd = contentStart + contentLength;
  TextCursor cursor(text, documentFlags_, contentStart);
  ParseState node;
  while (cursor.next < contentEnd) {
    const int type = ScanNode(cursor, node);
    if (type == kEndOfText) break;
    int length = node.length;
    if (node.start + length > contentEnd) length = contentEnd - node.start;
    if (type == kTextNode) {
      result += UnescapeText(text + node.start, length);
    } else if (type == kCDATANode && length > 12) {
      result += OVString(text + node.start + 9, length - 12);
    }
  }
}

OVString OVXMLDoc::GetNodeName() const {
  const wchar_t* text = text_.GetText();
  if (nodeLength_ != 0) {
    TextCursor cursor(text, documentFlags_, nodeOffset_ + 2);
    switch (nodeType_) {
      case kTextNode:
      case kWhiteSpaceNode:
        return OVString(L"#text");
      case kCDATANode:
        return OVString(L"#cdata-section");
      case kCommentNode:
        return OVString(L"#comment");
      case kDocumentTypeNode:
        if (!cursor.FindName()) return OVString();  // the keyword
        [[fallthrough]];
      case kProcessingInstructionNode:
      case kStrayEndTagNode:
        if (!cursor.FindName()) return OVString();
        return OVString(text + cursor.nameStart, cursor.NameLength());
      default:
        return OVString();
    }
  }
  if (nodeType_ == kElementNode) return GetTagName(currentElement_);
  return OVString();
}

OVString OVXMLDoc::GetTagName(int element) const {
  if (!IsValidElement(element)) return OVString();
  TextCursor cursor(text_.GetText(), documentFlags_, elements_[element].start + 1);
  if (!cursor.FindName()) return OVString();
  return OVString(cursor.text + cursor.nameStart, cursor.NameLength());
}

OVString OVXMLDoc::GetElementMarkup(int element) const {
  if (!IsValidElement(element)) return OVString();
  const OVXMLElement& record = elements_[element];
  const wchar_t* text = text_.GetText();
  int end = record.End();
  int after = end;
  while (ovcore::xml::IsSpace(text[after])) ++after;
  if (text[after] == L'<' || after >= text_.GetLength()) end = after;
  return OVString(text + record.start, end - record.start);
}

OVString OVXMLDoc::GetElementContent(int element) const {
  if (!IsValidElement(element)) return OVString();
  const OVXMLElement& record = elements_[element];
  if (record.IsEmpty() || record.ContentLength() <= 0) return OVString();
  return OVString(text_.GetText() + record.ContentStart(), record.ContentLength());
}

OVString OVXMLDoc::GetElementPath(int element) const {
  if (!IsValidElement(element)) return OVString();
  std::vector<int> chain;
  for (int e = element; e != 0 && static_cast<int>(chain.size()) < nextNew_; e = elements_[e].parent) {
    chain.push_back(e);
  }
  OVString path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const int e = *it;
    const OVString name = GetTagName(e);
    int index = 1;
    for (int sibling = elements_[elements_[e].parent].firstChild; sibling != 0 && sibling != e;
         sibling = elements_[sibling].nextSibling) {
      if (ElementNameMatches(sibling, name.GetText())) ++index;
    }
    path.AppendChar(L'/');
    path.Append(name);
    if (index > 1) path.AppendFormat(L"[%d]", index);
  }
  return path;
}

bool OVXMLDoc::GetElementOffsets(int& start, int& length, int* contentStart, int* contentLength) const {
  if (!IsValidElement(currentElement_)) return false;
  const OVXMLElement& record = elements_[currentElement_];
  start = record.start;
  length = record.length;
  if (contentStart != nullptr) *contentStart = record.IsEmpty() ? record.start : record.ContentStart();
  if (contentLength != nullptr) *contentLength = record.IsEmpty() ? 0 : record.ContentLength();
  return true;
}

bool OVXMLDoc::GetAttributeOffsets(const wchar_t* name, int& start, int& length, int* valueStart,
                                   int* valueLength) const {
  if (name == nullptr || !IsValidElement(currentElement_)) return false;
  TextCursor cursor(text_.GetText(), documentFlags_, elements_[currentElement_].start + 1);
  cursor.end = AttributeListEnd(currentElement_);
  if (!cursor.FindAttribute(name, 0)) return false;
  start = cursor.attributeNameStart;
  length = cursor.next - cursor.attributeNameStart;
  if (valueStart != nullptr) *valueStart = cursor.nameStart;
  if (valueLength != nullptr) *valueLength = cursor.NameLength();
  return true;
}

bool OVXMLDoc::IsEmptyElement(int element) const {
  return IsValidElement(element) && elements_[element].IsEmpty();
}

OVString OVXMLDoc::GetDeclaredEncoding(const wchar_t* text) {
  if (text == nullptr) return OVString();
  const wchar_t* open = std::wcschr(text, L'<');
  if (open == nullptr || open[1] != L'?') return OVString();
  const wchar_t* close = std::wcsstr(open, L"?>");
  if (close == nullptr) return OVString();
  OVXMLDoc declaration(OVString(open, static_cast<int>(close + 2 - open)).GetText());
  if (declaration.FindNode(0) == 0) return OVString();
  return declaration.GetAttribute(declaration.GetCurrentElement(), L"encoding");
}

OVString OVXMLDoc::UnescapeText(const wchar_t* text, int length) {
  OVString result;
  Unescape(text, length, result);
  return result;
}

void OVXMLDoc::Unescape(const wchar_t* text, int length, OVString& result) {
  if (text == nullptr) return;
  // Decoding stops at a NUL unit whatever the length says.
  length = length < 0 ? WideTextLength(text) : ovcore::xml::FindNul(text, length);
  if (length == 0) return;

  // The result is never longer than the text: every reference is longer than what it
  // stands for, a surrogate pair included.
  wchar_t* out = result.LockBuffer(length, true, false);
  int written = 0;
  int i = 0;
  for (;;) {
    // The run up to the next reference (there is no NUL left) is copied whole.
    const int run = ovcore::xml::FindAmpersandOrNul(text + i, length - i);
    ovcore::xml::CopyLanes(out + written, text + i, run);
    written += run;
    i += run;
    if (i >= length) break;
    i = DecodeReference(text, length, i, out, &written);
  }
  result.ReleaseBuffer(written);
}
