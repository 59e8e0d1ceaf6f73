// ShrinkToFit: columns shrunk proportionally or a pixel at a time, room shared out by each
// kind, kept columns, and the last column taking what the others leave.

#include "ui/lists/header/OVColumnFit.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Appends without clearing, so the array has to start empty for its contents to equal the list.
void Fill(OVIntArray& array, std::initializer_list<int> values) {
  for (int value : values) array.Add(value);
}

// Copies the widths into a vector so that one EXPECT_EQ compares length and values together and
// prints both sides on failure.
std::vector<int> Values(const OVIntArray& array) {
  return std::vector<int>(array.GetData(), array.GetData() + array.GetCount());
}

TEST(OVColumnFit, ShrinkToFit_TableOfWidths) {
  struct Case {
    const char* name;
    int available;
    // The arrays behind these lists live as long as the cases table, because its rows are
    // initialised in place.
    std::initializer_list<int> widths;
    int kind;
    bool proportional;
    std::initializer_list<int> kept;
    std::vector<int> expected;
  };
  // Three rows traced. Kept 100 of 300: 200 px remain for a share of 500, so 200 becomes 80 and
  // 300 becomes 120. Into 480: 120 px must go, the 300 column loses 100 to reach 200, then both
  // lose 10 to reach 190. Spread past a kept column: 120 px over two columns adds 60 to each.
  const Case cases[] = {
      {"proportional: 100, 200, 300 into 300", 300, {100, 200, 300}, ovlists::kOVFitSpread, true, {}, {50, 100, 150}},
      {"proportional rounds, the last takes the rest", 100, {100, 100, 100}, ovlists::kOVFitSpread, true, {},
       {33, 33, 34}},
      {"proportional keeps a kept column", 300, {100, 200, 300}, ovlists::kOVFitSpread, true, {1, 0, 0},
       {100, 80, 120}},
      {"a pixel at a time off the widest", 550, {100, 200, 300}, ovlists::kOVFitSpread, false, {},
       {100, 200, 250}},
      {"a pixel at a time evens the widest out", 480, {100, 200, 300}, ovlists::kOVFitSpread, false, {},
       {100, 190, 190}},
      {"room spread evenly", 300, {50, 60, 70}, ovlists::kOVFitSpread, true, {}, {90, 100, 110}},
      {"room spread, the last takes the remainder", 202, {50, 50, 50, 50}, ovlists::kOVFitSpread, true, {},
       {50, 50, 50, 52}},
      {"room spread past a kept column", 300, {50, 60, 70}, ovlists::kOVFitSpread, true, {0, 1, 0},
       {110, 60, 130}},
      {"equal widths when the widest fits every place", 300, {10, 20, 30}, ovlists::kOVFitEqual, true, {},
       {100, 100, 100}},
      {"equal falls back to spreading", 300, {10, 20, 150}, ovlists::kOVFitEqual, true, {}, {50, 60, 190}},
      {"keep: the last column still stretches", 300, {50, 60, 70}, ovlists::kOVFitKeep, true, {}, {50, 60, 190}},
      {"keep all: nothing stretches", 300, {50, 60, 70}, ovlists::kOVFitKeepAll, true, {}, {50, 60, 70}},
      {"keep all still shrinks", 300, {100, 200, 300}, ovlists::kOVFitKeepAll, true, {}, {50, 100, 150}},
      {"one column keeps its width", 300, {50}, ovlists::kOVFitKeep, true, {}, {50}},
  };
  for (const Case& c : cases) {
    // Names the row in each failure message, since all rows share the same two checks.
    SCOPED_TRACE(c.name);
    OVIntArray widths;
    Fill(widths, c.widths);
    OVIntArray kept;
    Fill(kept, c.kept);
    EXPECT_TRUE(ovlists::ShrinkToFit(c.available, widths, c.kind, c.proportional, kept));
    EXPECT_EQ(Values(widths), c.expected);
  }
  // One empty array can serve as both widths and kept, as the call returns before it reads an
  // entry.
  OVIntArray none;
  EXPECT_FALSE(ovlists::ShrinkToFit(300, none, ovlists::kOVFitSpread, true, none));
}

}  // namespace
