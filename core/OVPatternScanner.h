#pragma once
// The pattern scanner behind OVString::ScanPattern and ScanPatternEx: a scanf-like
// reader that lays a pattern of literals, anchors and typed captures over a subject
// text. It does not read from left to right: every element first collects each
// position where it could stand, and the positions are narrowed until each element
// has one, so a capture may be followed by a literal that also occurs inside it
// ("%s-%s" over "a-b-c" gives "a-b" and "c").
//
// Pattern syntax:
//   ^ first / $ last   the match starts at the subject's start / ends at its end; a ^ or
//                      $ anywhere else is a literal character
//   \c                 the character c as a literal; a \ at the very end is invalid
//   %[mods]letter      a capture. Modifiers: + one or more characters (the default),
//                      * zero or more, ? exactly one (the last of them counts), [set]
//                      only characters of the set, [!set] none of them; a set lists
//                      characters and ranges a-b (a range ending below its start is
//                      invalid). Letters: d decimal into a 32-bit integer, x hexadecimal
//                      into a 32-bit integer, l decimal into a 64-bit integer, s any
//                      characters into a string, w white space into a string. Any other
//                      letter or modifier, or a pattern ending inside a capture, is invalid.
//   anything else      literal text (compared ignoring case when asked; sets always
//                      compare exactly)
// Of several ways to match, the first element keeps its earliest position and every
// later one its latest.
//
// Limits: one sweep of the narrowing visits each node's positions, at most one per
// subject character. A scan may do the work of kBaseSweeps + kSweepsPerNode x (number of
// nodes) full sweeps (and at least kMinSteps position visits); past that it gives up,
// writes a log line (core/OVCoreLog.h) and finds nothing, so its time stays linear in
// the subject's length. Memory: three integers per subject character and capture.
//
// Threading: a scanner lives for one call on one thread.

#include "core/OVArray.h"
#include "core/OVString.h"

class OVPatternScanner;

// One element of a pattern with its candidate start positions in the subject,
// ascending.
class OVPatternNode {
 public:
  virtual ~OVPatternNode() = default;
  // Fills positions.
  virtual void CollectPositions(const OVPatternScanner& scanner) = 0;
  // The position at index; *min and *max the shortest and longest length the node can
  // cover from there.
  virtual int GetExtent(const OVPatternScanner& scanner, int index, int* min, int* max) const = 0;
  // Whether the node can end exactly at position (after PrepareEnds).
  virtual bool CanEndAt(const OVPatternScanner& scanner, int position) const = 0;
  // Commits the node at its one position, stores its capture and reports its end; false
  // unless exactly one position is left. nextStart: the next node's position, -1 for
  // the last node.
  virtual bool Store(const OVPatternScanner& scanner, int nextStart, int* end);
  // Makes CanEndAt answer for the positions as they stand now.
  virtual void PrepareEnds(const OVPatternScanner& /*scanner*/) {}

  OVIntArray positions;
};

// ^ or $.
class OVPatternAnchor : public OVPatternNode {
 public:
  explicit OVPatternAnchor(bool start) : start_(start) {}
  void CollectPositions(const OVPatternScanner& scanner) override;
  int GetExtent(const OVPatternScanner& scanner, int index, int* min, int* max) const override;
  bool CanEndAt(const OVPatternScanner& scanner, int position) const override;

 private:
  bool start_;
};

// Literal text: every occurrence, overlapping ones included.
class OVPatternLiteral : public OVPatternNode {
 public:
  OVPatternLiteral(const OVString& text, bool ignoreCase) : text_(text), ignoreCase_(ignoreCase) {}
  void CollectPositions(const OVPatternScanner& scanner) override;
  int GetExtent(const OVPatternScanner& scanner, int index, int* min, int* max) const override;
  bool CanEndAt(const OVPatternScanner& scanner, int position) const override;
  bool Store(const OVPatternScanner& scanner, int nextStart, int* end) override;

 private:
  OVString text_;
  bool ignoreCase_;
};

// A typed capture. Measure gives, for a start, the shortest and longest run the capture
// can cover; CollectPositions measures every start in one backward pass, and Measure
// reads the result.
class OVPatternCapture : public OVPatternNode {
 public:
  OVPatternCapture(wchar_t letter, bool oneOrMore, bool exactlyOne, const OVString& set, bool negated)
      : letter_(letter), oneOrMore_(oneOrMore), exactlyOne_(exactlyOne), set_(set), negated_(negated) {}
  void CollectPositions(const OVPatternScanner& scanner) override;
  int GetExtent(const OVPatternScanner& scanner, int index, int* min, int* max) const override;
  bool CanEndAt(const OVPatternScanner& scanner, int position) const override;
  bool Store(const OVPatternScanner& scanner, int nextStart, int* end) override;
  void PrepareEnds(const OVPatternScanner& scanner) override;
  virtual void Measure(const OVPatternScanner& scanner, int start, int* min, int* max) const;

 protected:
  // Writes the captured text into the capture's target.
  virtual void StoreText(const OVString& text) = 0;

  wchar_t letter_;
  bool oneOrMore_;
  bool exactlyOne_;
  OVString set_;
  bool negated_;

 private:
  // Measured extents for every start 0 .. subject length.
  OVIntArray minimum_;
  OVIntArray maximum_;
  // reach_[k]: the farthest end of the starts positions[0 .. k] (after PrepareEnds).
  OVIntArray reach_;
};

// %d, %x (32-bit target) and %l (64-bit target).
class OVPatternNumberCapture : public OVPatternCapture {
 public:
  OVPatternNumberCapture(wchar_t letter, bool oneOrMore, bool exactlyOne, const OVString& set,
                         bool negated, void* target)
      : OVPatternCapture(letter, oneOrMore, exactlyOne, set, negated), target_(target) {}

 protected:
  void StoreText(const OVString& text) override;

 private:
  void* target_;
};

// %s and %w.
class OVPatternTextCapture : public OVPatternCapture {
 public:
  OVPatternTextCapture(wchar_t letter, bool oneOrMore, bool exactlyOne, const OVString& set,
                       bool negated, OVString* target)
      : OVPatternCapture(letter, oneOrMore, exactlyOne, set, negated), target_(target) {}

 protected:
  void StoreText(const OVString& text) override;

 private:
  OVString* target_;
};

class OVPatternScanner {
 public:
  // The work a scan may do (see the limits above).
  static constexpr long long kBaseSweeps = 64;
  static constexpr long long kSweepsPerNode = 8;
  static constexpr long long kMinSteps = 1000000;

  OVPatternScanner(const OVString& subject, const wchar_t* pattern, bool ignoreCase,
                   const OVString::OVScanTarget* targets, int targetCount);
  OVPatternScanner(const OVPatternScanner&) = delete;
  OVPatternScanner& operator=(const OVPatternScanner&) = delete;

  // Parses, narrows and stores; prefix and suffix (may be null) receive the subject
  // text before and after the match.
  bool Run(OVString* prefix, OVString* suffix);

  const OVString& GetSubject() const { return subject_; }
  bool IgnoresCase() const { return ignoreCase_; }

 private:
  bool Parse();
  // Narrows until every node has one position; false when one runs out of them or
  // the work passes its limit.
  bool Narrow();
  // Removes what steps b and c of one sweep remove for node index; true when anything went.
  bool SweepNode(int index);

  OVString subject_;
  OVString pattern_;
  bool ignoreCase_;
  const OVString::OVScanTarget* targets_;
  int targetCount_;
  OVObjArray<OVPatternNode> nodes_;
  long long steps_ = 0;
};
