// The pattern scanner: parsing a pattern into nodes, collecting every node's candidate
// positions, narrowing them until each node has one, and storing the captures.

#include "core/OVPatternScanner.h"

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <string>

#include "core/OVCoreLog.h"
#include "core/OVEncoding.h"

namespace {

// Index of the first element of the sorted array not below value (count when none).
int LowerBound(const OVIntArray& sorted, int value) {
  const int* begin = sorted.GetData();
  const int* end = begin + sorted.GetCount();
  return static_cast<int>(std::lower_bound(begin, end, value) - begin);
}

// The binary search relies on ascending order. With [1, 3], value 3 is found at index 1, while
// value 4 gives index 2, the count, and the bounds test stops the read past the end.
bool ContainsSorted(const OVIntArray& sorted, int value) {
  const int index = LowerBound(sorted, value);
  return index < sorted.GetCount() && sorted[index] == value;
}

// Keeps the elements for which keep(index, value) holds, in order; true when any went.
// keep sees every element at its original index before anything is moved.
template <typename Keep>
bool KeepWhere(OVIntArray& values, Keep keep) {
  int kept = 0;
  const int count = values.GetCount();
  for (int i = 0; i < count; ++i) {
    const int value = values[i];
    // kept never exceeds i, so a write lands on an element already visited. That lets a keep
    // callback read the same array at its index during the pass, as SweepNode does through
    // GetExtent.
    if (keep(i, value)) values[kept++] = value;
  }
  if (kept == count) return false;
  values.RemoveAt(kept, count - kept);
  return true;
}

// Only the ASCII digits count, whatever the locale.
bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

}  // namespace

// ---- Nodes ----

bool OVPatternNode::Store(const OVPatternScanner&, int, int* end) {
  // An anchor covers nothing, so its end is its own position.
  if (positions.GetCount() != 1) return false;
  *end = positions[0];
  return true;
}

void OVPatternAnchor::CollectPositions(const OVPatternScanner& scanner) {
  positions.RemoveAll();
  // '$' stands one past the last character, the same position at which a '*' capture may start and
  // cover nothing.
  positions.Add(start_ ? 0 : scanner.GetSubject().GetLength());
}

int OVPatternAnchor::GetExtent(const OVPatternScanner&, int index, int* min, int* max) const {
  *min = 0;
  *max = 0;
  return positions[index];
}

// Only '^' can have a node after it, because Parse makes an anchor of '$' only as the last
// character. The node after '^' must therefore start at 0.
bool OVPatternAnchor::CanEndAt(const OVPatternScanner&, int position) const {
  return start_ && position == 0;
}

void OVPatternLiteral::CollectPositions(const OVPatternScanner& scanner) {
  positions.RemoveAll();
  const OVString& subject = scanner.GetSubject();
  // Parse never makes a node from empty text, so each hit covers at least one character.
  // Candidates come out ascending, as the binary searches need.
  for (int from = 0;;) {
    const int found = ignoreCase_ ? subject.FindNoCase(text_, from) : subject.Find(text_, from);
    if (found < 0) break;
    positions.Add(found);
    from = found + 1;  // overlapping occurrences count
  }
}

int OVPatternLiteral::GetExtent(const OVPatternScanner&, int index, int* min, int* max) const {
  *min = text_.GetLength();
  *max = text_.GetLength();
  // With min equal to max, the next node has to start exactly at the literal's end.
  return positions[index];
}

bool OVPatternLiteral::CanEndAt(const OVPatternScanner&, int position) const {
  // A position smaller than the text's length gives a negative start, which is never among the
  // candidates.
  return ContainsSorted(positions, position - text_.GetLength());
}

bool OVPatternLiteral::Store(const OVPatternScanner&, int, int* end) {
  if (positions.GetCount() != 1) return false;
  *end = positions[0] + text_.GetLength();
  return true;
}

// start is a subject position from 0 to the subject's length, not an index into positions.
void OVPatternCapture::Measure(const OVPatternScanner&, int start, int* min, int* max) const {
  *min = minimum_[start];
  *max = maximum_[start];
}

// Builds one extent per subject position and the list of positions where the capture may start.
// For %d over "ab12" the runs are 0, 0, 2, 1, 0, so the candidates are 2 and 3.
void OVPatternCapture::CollectPositions(const OVPatternScanner& scanner) {
  const OVString& subject = scanner.GetSubject();
  const int length = subject.GetLength();
  minimum_.RemoveAll();
  maximum_.RemoveAll();
  positions.RemoveAll();
  minimum_.Reserve(length + 1, true, false, false);
  maximum_.Reserve(length + 1, true, false, false);
  // One measurement per start, from the end backwards: a run from i is the character
  // at i and the run from i + 1, so the runs cost one pass instead of one per start.
  std::wstring sorted(set_.GetText(), static_cast<size_t>(set_.GetLength()));
  // binary_search in passes needs the set sorted.
  std::sort(sorted.begin(), sorted.end());
  auto passes = [&](wchar_t c) {
    // Without a set every character passes. The comparison is by exact character, whatever the
    // scanner's ignore-case setting.
    const bool held = sorted.empty() || std::binary_search(sorted.begin(), sorted.end(), c);
    return negated_ ? !held : held;
  };
  const bool number = letter_ == L'd' || letter_ == L'l' || letter_ == L'x';
  // The entry at index length stays 0, so the last character can read its successor and a run
  // stops at the subject's end.
  std::basic_string<int> run(static_cast<size_t>(length) + 2, 0);
  for (int i = length - 1; i >= 0; --i) {
    const wchar_t c = subject[i];
    bool member;
    if (number) {
      member = (letter_ == L'x' ? IsHexDigit(c) : IsDecimalDigit(c)) && passes(c);
    } else {
      member = passes(c) && (letter_ != L'w' || std::iswspace(c));
    }
    run[static_cast<size_t>(i)] = member ? run[static_cast<size_t>(i) + 1] + 1 : 0;
  }
  for (int i = 0; i <= length; ++i) {
    int min = 0;
    int max = run[static_cast<size_t>(i)];
    // A sign is no digit, so its own run is 0 and its extent comes from the run behind it. In
    // "-40" the start at '-' has two digits after it and covers up to 3 characters.
    if (number && i < length && (subject[i] == L'+' || subject[i] == L'-')) {
      // A sign is taken first; without digits after it the number is nothing.
      const int digits = run[static_cast<size_t>(i) + 1];
      min = digits > 0 ? 1 : 0;
      max = digits > 0 ? digits + 1 : 0;
    }
    // Where nothing can be covered this leaves min above max. Such a start still gets its extents
    // but never enters positions.
    if (oneOrMore_ && min < 1) min = 1;
    if (exactlyOne_) {
      if (max > 1) max = 1;
      if (min < 1) min = 1;
    }
    // Extents are added for rejected starts too, because Measure looks them up by subject
    // position.
    minimum_.Add(min);
    maximum_.Add(max);
    // A capture that must cover a character cannot start where it can cover none.
    if ((oneOrMore_ || exactlyOne_) && max <= 0) continue;
    // For '*' every position qualifies, including the one at the subject's end.
    positions.Add(i);
  }
}

int OVPatternCapture::GetExtent(const OVPatternScanner& scanner, int index, int* min, int* max) const {
  const int position = positions[index];
  Measure(scanner, position, min, max);
  return position;
}

// Must run again after positions changes, since reach_ runs parallel to it. For %d over "ab12cd"
// the starts 2 and 3 have maxima 2 and 1, so reach_ is 4, 4.
void OVPatternCapture::PrepareEnds(const OVPatternScanner&) {
  reach_.RemoveAll(false);
  int reach = -1;
  for (int k = 0; k < positions.GetCount(); ++k) {
    reach = std::max(reach, positions[k] + maximum_[positions[k]]);
    reach_.Add(reach);
  }
}

bool OVPatternCapture::CanEndAt(const OVPatternScanner&, int position) const {
  const bool mayBeEmpty = !oneOrMore_ && !exactlyOne_;
  // An empty capture ends where it starts.
  if (mayBeEmpty && ContainsSorted(positions, position)) return true;
  // Some start before position reaches it.
  const int before = LowerBound(positions, position);
  // reach_ holds a running maximum, so the last start before position answers for all earlier
  // ones. A start that reaches further can also stop at position, as a run may be cut to any
  // length from one up.
  return before > 0 && reach_[before - 1] >= position;
}

bool OVPatternCapture::Store(const OVPatternScanner& scanner, int nextStart, int* end) {
  if (positions.GetCount() != 1) return false;
  // The capture runs up to the next node's start, which Narrow has already matched against this
  // start's extent. Only the last node takes its longest run. 0 is a real start, so the "no next
  // node" mark is negative.
  const int position = positions[0];
  *end = nextStart >= 0 ? nextStart : position + maximum_[position];
  StoreText(scanner.GetSubject().Mid(position, *end - position));
  return true;
}

// The casts from void* hold because Parse has matched the target's kind to the letter. A '*'
// capture may pass empty text here, which leaves 0 in the target.
void OVPatternNumberCapture::StoreText(const OVString& text) {
  if (letter_ == L'l') {
    int64_t* target = static_cast<int64_t*>(target_);
    *target = 0;
    *target = text.ToInt64();
  } else {
    int32_t* target = static_cast<int32_t*>(target_);
    *target = 0;
    *target = letter_ == L'x' ? static_cast<int32_t>(text.HexToInt()) : text.ToInt();
  }
}

void OVPatternTextCapture::StoreText(const OVString& text) { *target_ = text; }

// ---- Scanner ----

OVPatternScanner::OVPatternScanner(const OVString& subject, const wchar_t* pattern, bool ignoreCase,
                                   const OVString::OVScanTarget* targets, int targetCount)
    : subject_(subject), pattern_(pattern), ignoreCase_(ignoreCase), targets_(targets),
      targetCount_(targetCount) {}

// Turns the pattern into nodes in pattern order and pairs each capture with the next target.
// Nothing is written to a target here, so a failure halfway leaves the caller's variables as they
// were.
bool OVPatternScanner::Parse() {
  const wchar_t* p = pattern_.GetText();
  const int length = pattern_.GetLength();
  int captures = 0;
  OVString literal;
  // Neighbouring literal characters, escaped or not, gather in one node. It must be flushed before
  // any other node is added, or the nodes would be out of order.
  auto flushLiteral = [&]() {
    if (literal.IsEmpty()) return;
    nodes_.Add(new OVPatternLiteral(literal, ignoreCase_));
    literal.Empty();
  };
  int i = 0;
  if (length > 0 && p[0] == L'^') {
    nodes_.Add(new OVPatternAnchor(true));
    i = 1;
  }
  while (i < length) {
    const wchar_t c = p[i];
    // Tested before '$' and '%', so an escaped one never starts an anchor or a capture.
    if (c == L'\\') {
      if (i + 1 >= length) return false;
      literal.AppendChar(p[i + 1]);
      i += 2;
    } else if (c == L'$' && i == length - 1) {
      flushLiteral();
      nodes_.Add(new OVPatternAnchor(false));
      ++i;
    } else if (c == L'%') {
      flushLiteral();
      ++i;
      bool oneOrMore = true;
      bool exactlyOne = false;
      bool negated = false;
      OVString set;
      wchar_t letter = 0;
      while (letter == 0) {
        if (i >= length) return false;
        const wchar_t m = p[i];
        if (std::iswalpha(m)) {
          letter = m;
          ++i;
        } else if (m == L'+' || m == L'*' || m == L'?') {
          // Both flags are set anew by each modifier, which is why the last one counts. '*' clears
          // both.
          oneOrMore = m == L'+';
          exactlyOne = m == L'?';
          ++i;
        } else if (m == L'[') {
          ++i;
          // A later set replaces an earlier one, negation included.
          set.Empty();
          negated = i < length && p[i] == L'!';
          if (negated) ++i;
          while (i < length && p[i] != L']') {
            const wchar_t first = p[i];
            // A '-' makes a range only with a character on both sides. In [!-] or [a-] it stands
            // before the bracket and is a plain member.
            if (i + 2 < length && p[i + 1] == L'-' && p[i + 2] != L']') {
              const wchar_t last = p[i + 2];
              if (last < first) return false;
              // The counter is an int because a 16-bit wchar_t would wrap at 0xFFFF and never pass
              // last.
              for (int u = first; u <= last; ++u) set.AppendChar(static_cast<wchar_t>(u));
              i += 3;
            } else {
              set.AppendChar(first);
              ++i;
            }
          }
          if (i >= length) return false;  // no closing ']'
          ++i;
        } else {
          return false;
        }
      }
      // Checked before the target is read, so a pattern with too many captures never indexes past
      // the array.
      if (captures >= targetCount_) return false;
      const OVString::OVScanTarget& target = targets_[captures++];
      switch (letter) {
        case L'd':
        case L'x':
          if (target.kind != OVString::OVScanTarget::kInt32) return false;
          nodes_.Add(new OVPatternNumberCapture(letter, oneOrMore, exactlyOne, set, negated, target.target));
          break;
        case L'l':
          if (target.kind != OVString::OVScanTarget::kInt64) return false;
          nodes_.Add(new OVPatternNumberCapture(letter, oneOrMore, exactlyOne, set, negated, target.target));
          break;
        case L's':
        case L'w':
          if (target.kind != OVString::OVScanTarget::kText) return false;
          nodes_.Add(new OVPatternTextCapture(letter, oneOrMore, exactlyOne, set, negated,
                                              static_cast<OVString*>(target.target)));
          break;
        default:
          return false;
      }
    } else {
      // Also a '^' that is not first and a '$' that is not last.
      literal.AppendChar(c);
      ++i;
    }
  }
  flushLiteral();
  // Leftover targets fail as well, so a caller never gets true with a variable left unset.
  return captures == targetCount_;
}

bool OVPatternScanner::SweepNode(int index) {
  OVPatternNode* node = nodes_[index];
  bool removed = false;
  if (index > 0) {
    OVPatternNode* previous = nodes_[index - 1];
    // The previous node lost positions in its own turn of this sweep, so its ends must be rebuilt
    // before CanEndAt is asked.
    previous->PrepareEnds(*this);
    steps_ += previous->positions.GetCount() + node->positions.GetCount();
    removed |= KeepWhere(node->positions, [&](int, int p) { return previous->CanEndAt(*this, p); });
  }
  if (index + 1 < nodes_.GetCount()) {
    const OVIntArray& next = nodes_[index + 1]->positions;
    steps_ += node->positions.GetCount();
    // Keeps a start only if some start of the next node lies within start + min to start + max.
    // The first candidate not below the lower bound decides, as the list is ascending.
    removed |= KeepWhere(node->positions, [&](int k, int) {
      int min = 0;
      int max = 0;
      const int start = node->GetExtent(*this, k, &min, &max);
      const int at = LowerBound(next, start + min);
      return at < next.GetCount() && next[at] <= start + max;
    });
  }
  return removed;
}

bool OVPatternScanner::Narrow() {
  const int count = nodes_.GetCount();
  // Widened before multiplying, so a long subject cannot overflow an int.
  const long long sweep = static_cast<long long>(count) * (subject_.GetLength() + 1);
  // Three nodes over 5 characters give a sweep of 18 and (64 + 24) * 18 = 1584, so kMinSteps
  // applies.
  const long long limit = std::max(kMinSteps, (kBaseSweeps + kSweepsPerNode * count) * sweep);
  for (;;) {
    bool removed = false;
    for (int a = 0; a < count; ++a) {
      if (nodes_[a]->positions.IsEmpty()) return false;
      removed |= SweepNode(a);
      if (steps_ > limit) {
        ovcore::WriteLogLine(L"ScanPattern", L"pattern scan gave up: the subject is too long for the pattern");
        return false;
      }
    }
    // A removal can invalidate neighbours already visited, so sweeps repeat until one removes
    // nothing. A node emptied in this sweep is caught by the check at the start of the next.
    if (removed) continue;
    // Settled with choices left: the first node keeps its earliest start, any later
    // node its latest, and narrowing starts again.
    int open = -1;
    // Choices are fixed from left to right, one per round. In "%s-%s" over "a-b-c" the first
    // capture keeps 0, then '-' keeps 3 out of 1 and 3, and the next sweep leaves the last capture
    // only 4.
    for (int a = 0; a < count && open < 0; ++a) {
      if (nodes_[a]->positions.GetCount() > 1) open = a;
    }
    if (open < 0) return true;
    OVIntArray& positions = nodes_[open]->positions;
    const int kept = open == 0 ? positions[0] : positions[positions.GetCount() - 1];
    positions.RemoveAll(false);
    positions.Add(kept);
  }
}

bool OVPatternScanner::Run(OVString* prefix, OVString* suffix) {
  if (!Parse()) return false;
  const int count = nodes_.GetCount();
  // A pattern without nodes matches without touching prefix or suffix.
  if (count == 0) return true;
  // All nodes must have their candidates before narrowing, since each is compared with both
  // neighbours.
  for (int a = 0; a < count; ++a) nodes_[a]->CollectPositions(*this);
  if (!Narrow()) return false;
  int end = 0;
  // Targets are written only from here on, when each node is down to one position. Each Store
  // overwrites end, so the last node's end is where the suffix starts.
  for (int a = 0; a < count; ++a) {
    const int nextStart = a + 1 < count ? nodes_[a + 1]->positions[0] : -1;
    if (!nodes_[a]->Store(*this, nextStart, &end)) return false;
  }
  if (prefix != nullptr) *prefix = subject_.Left(nodes_[0]->positions[0]);
  if (suffix != nullptr) *suffix = subject_.MidToEnd(end);
  return true;
}

bool OVString::ScanPatternList(const OVString& subject, const wchar_t* pattern, OVString* prefix,
                               OVString* suffix, bool ignoreCase, const OVScanTarget* targets,
                               int targetCount) {
  OVPatternScanner scanner(subject, pattern, ignoreCase, targets, targetCount);
  return scanner.Run(prefix, suffix);
}
