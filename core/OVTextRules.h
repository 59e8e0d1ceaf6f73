#pragma once
// OVCommonSubsequence: the working state of the longest-common-subsequence search
// behind OVString::CommonSubsequence. It keeps its rows between calls, so a caller
// comparing many pairs reuses one state and allocates only when a text is longer than
// any before.
//
// The search divides and conquers (Hirschberg): it halves the first text, finds with
// one forward and one backward row where the second text splits, and recurses. Memory
// is linear in the lengths (two rows and the folded copies of both texts); time is
// proportional to the product of the lengths. Characters are equal when their folded
// forms (OVStringManager::FoldChar) are equal; the result takes them from the first
// text. Where several subsequences are equally long the split point is the first one
// with the largest sum of forward and backward lengths.
//
// Threading: one state per thread.

#include "core/OVArray.h"
#include "core/OVString.h"

class OVCommonSubsequence {
 public:
  OVCommonSubsequence() = default;
  OVCommonSubsequence(const OVCommonSubsequence&) = delete;
  OVCommonSubsequence& operator=(const OVCommonSubsequence&) = delete;

  // Leaves the subsequence of a and b in the result; null or empty inputs give "".
  void Compute(const wchar_t* a, const wchar_t* b);
  // The same over the first aLength and bLength units (negative counts read as 0).
  void Compute(const wchar_t* a, int aLength, const wchar_t* b, int bLength);

  const OVString& GetResult() const { return result_; }

 private:
  // Appends the subsequence of a[lo, hi) and b[start, end).
  void Solve(int lo, int hi, int start, int end);
  // row[k] for k = 0 .. end - start: the subsequence lengths of a[lo, hi) against
  // b[start, start + k) (forward) or against b[end - k, end) (backward).
  void FillForward(int* row, int lo, int hi, int start, int end);
  void FillBackward(int* row, int lo, int hi, int start, int end);

  OVString result_;
  // Each row is filled in place, the cell before the one being written standing for
  // the previous row's diagonal, so one row per direction is enough.
  OVIntArray forward_;
  OVIntArray backward_;
  OVStringManager* manager_ = OVStringManager::Get();  // its table folds the characters
  // Folded copies of the texts, so the inner loops compare plain units.
  OVString foldedA_;
  OVString foldedB_;
  const wchar_t* a_ = nullptr;  // the first text as given, for the result's characters
};
