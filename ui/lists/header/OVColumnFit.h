#pragma once
// The rule that fits column widths into an available width (the header layer's auto-size
// in the fitting modes): too wide, the columns shrink; with room left, it is shared out,
// and the last column takes what the others leave.
//
// Threading: any; pure arithmetic over the arrays given.

#include "core/OVArray.h"

namespace ovlists {

// How ShrinkToFit shares out room left over.
enum OVColumnFitKind : int {
  // Equal widths (available / count) when even the widest column fits count times; else
  // as kOVFitSpread.
  kOVFitEqual = 0,
  // Every column not kept gets (available - total) / (columns not kept) more.
  kOVFitSpread = 1,
  // The widths stay.
  kOVFitKeep = 2,
  // The widths stay, and the last column is not stretched either.
  kOVFitKeepAll = 3,
};

// Fits widths into available. kept[i] != 0 marks a column that keeps its width (kept may
// be shorter than widths; missing entries are not kept). Too wide: proportional scales
// every column not kept to its share of (available - the kept total), rounded, at least
// 0; otherwise the widest column not kept loses a pixel at a time until the total fits
// (or no such column has a pixel left). With room left: as kind says. Then, unless kind
// is kOVFitKeepAll with room left, the last of two or more columns becomes available minus
// the others' total when that is more than zero. False when there are no widths.
bool ShrinkToFit(int available, OVIntArray& widths, int kind, bool proportional, const OVIntArray& kept);

}  // namespace ovlists
