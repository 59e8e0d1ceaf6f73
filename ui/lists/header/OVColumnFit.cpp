// ShrinkToFit: column widths fitted into an available width.

#include "ui/lists/header/OVColumnFit.h"

#include <algorithm>

namespace ovlists {

namespace {

// The bounds check runs first, so kept is not read past its end.
bool IsKept(const OVIntArray& kept, int index) { return index < kept.GetCount() && kept[index] != 0; }

}  // namespace

bool ShrinkToFit(int available, OVIntArray& widths, int kind, bool proportional, const OVIntArray& kept) {
  const int count = widths.GetCount();
  if (count == 0) return false;
  // 64-bit sums, so adding up many wide columns cannot overflow an int.
  long long sum = 0;
  long long keptSum = 0;
  int widest = 0;
  int free = 0;
  for (int i = 0; i < count; ++i) {
    sum += widths[i];
    widest = std::max(widest, widths[i]);
    if (IsKept(kept, i)) {
      keptSum += widths[i];
    } else {
      ++free;
    }
  }

  if (available < sum) {
    if (proportional) {
      const long long share = sum - keptSum;
      // With no share, the columns not kept have no width to scale and the division below would be
      // by zero, so the widths stay.
      if (share > 0) {
        for (int i = 0; i < count; ++i) {
          if (IsKept(kept, i)) continue;
          // With 500 px not kept and 200 px left for them, a 200 px column gets 0.4 * 200 = 80. If
          // the kept columns alone exceed available, the factor is negative and the result is held
          // at 0.
          const double scaled = static_cast<double>(widths[i]) / static_cast<double>(share) *
                                    static_cast<double>(available - keptSum) +
                                0.5;
          widths[i] = std::max(0, static_cast<int>(scaled));
        }
      }
    } else {
      // A pixel at a time off the widest column not kept, so narrow columns keep theirs.
      long long total = sum;
      while (total > available) {
        int widestFree = -1;
        for (int i = 0; i < count; ++i) {
          if (IsKept(kept, i) || widths[i] <= 0) continue;
          // The strict comparison gives a tie to the lowest index, so equally wide columns lose
          // pixels in turn.
          if (widestFree < 0 || widths[i] > widths[widestFree]) widestFree = i;
        }
        if (widestFree < 0) break;
        --widths[widestFree];
        --total;
      }
    }
  } else {
    if (kind == kOVFitEqual && static_cast<long long>(count) * widest < available) {
      for (int i = 0; i < count; ++i) widths[i] = available / count;
    } else if (kind == kOVFitEqual || kind == kOVFitSpread) {
      if (free > 0) {
        // The division drops the remainder: 2 px over four columns adds 0 to each, and the
        // last-column step below picks the 2 px up.
        const int extra = static_cast<int>((available - sum) / free);
        for (int i = 0; i < count; ++i) {
          if (!IsKept(kept, i)) widths[i] += extra;
        }
      }
    } else if (kind == kOVFitKeepAll) {
      return true;
    }
  }

  if (count >= 2) {
    long long others = 0;
    for (int i = 0; i < count - 1; ++i) others += widths[i];
    // If rounding gave 33 and 33 of 100, the last column becomes 34. It is set here even if it is
    // marked as kept.
    if (others < available) widths[count - 1] = static_cast<int>(available - others);
  }
  return true;
}

}  // namespace ovlists
