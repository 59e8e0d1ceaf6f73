/*
 * Exercises the growable arrays, the matrix view and the owning holders through their public
 * calls, without mocks. Tests with several inputs keep them in a table and loop over it, and
 * SCOPED_TRACE names the row in a failure message. Ownership is checked through one static
 * destruction counter: a test that reads it sets it to zero first, lets a holder or array go out
 * of scope in an inner block, and then compares the total. Objects that must not be deleted live
 * on the stack outside that block, so their own destruction comes after the last check.
 */
#include "core/OVArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "core/OVOwnedPtr.h"

namespace {

// Counts its destructions so that tests can prove how often an owner deleted.
struct Counted {
  // Shared by all Counted objects, including Watched ones, whose base destructor also adds to it.
  // The destructor is virtual because an owning OVObjArray refuses at compile time a non-final
  // polymorphic T without one.
  static int destroyed;
  virtual ~Counted() { ++destroyed; }
};
int Counted::destroyed = 0;

// Copies only the live elements, so one comparison with an expected vector checks both count and
// values. An array without a block gives an empty vector.
std::vector<int> Contents(const OVIntArray& array) {
  return std::vector<int>(array.GetData(), array.GetData() + array.GetCount());
}

// On an empty array with automatic growth the fifth append passes the 4-slot step, so callers
// start with the values 10 to 14 in a block of 64 slots.
void FillFive(OVIntArray& array) {
  for (int i = 0; i < 5; ++i) array.Add(10 + i);
}

TEST(OVArray, Add_GrowsThroughFixedCapacitySteps) {
  struct Case {
    int count;  // elements after the last append
    int capacity;
  };
  // Counts must rise from row to row, because a single array is only ever appended to. The rows
  // sit on both sides of each step; past 65536 the capacity is what is needed plus 65536, so 65537
  // elements give 131073 slots and 131074 give 196610.
  const Case cases[] = {
      {1, 4},          {4, 4},          {5, 64},         {64, 64},        {65, 256},
      {256, 256},      {257, 1024},     {1024, 1024},    {1025, 4096},    {4096, 4096},
      {4097, 16384},   {16384, 16384},  {16385, 65536},  {65536, 65536},  {65537, 131073},
      {131073, 131073}, {131074, 196610},
  };
  OVIntArray array;
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.GetData(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    while (array.GetCount() < c.count) array.Add(array.GetCount());
    EXPECT_EQ(array.GetCapacity(), c.capacity);
  }
  // Proves that every move carried the old elements over. ASSERT stops at the first wrong value
  // instead of reporting up to 131074 of them.
  for (int i = 0; i < array.GetCount(); ++i) ASSERT_EQ(array[i], i);
}

TEST(OVArray, Add_ReallocatesOnlyWhenCrossingAStep) {
  OVIntArray array;
  int moves = 0;
  // Starts at null like the empty array, so the first allocation counts as a move too.
  const int* block = nullptr;
  for (int i = 0; i < 65537; ++i) {
    array.Add(i);
    // A changed address is a reliable sign of a move: Reserve allocates the new block before it
    // frees the old one, so the two can't share an address.
    if (array.GetData() != block) {
      ++moves;
      block = array.GetData();
    }
  }
  // 1, 5, 65, 257, 1025, 4097, 16385 and 65537 elements.
  EXPECT_EQ(moves, 8);
}

TEST(OVArray, GetGrowCapacity_FixedStepGivesNextMultipleAbove) {
  struct Case {
    int growBy;
    int needed;
    int capacity;
  };
  // A fixed step gives growBy * (needed / growBy + 1), so a request that is already a multiple
  // goes one step further: 10 for step 10 gives 10 * 2 = 20, and 21 gives 10 * 3 = 30.
  const Case cases[] = {
      {10, 9, 10}, {10, 10, 20}, {10, 0, 10}, {10, 21, 30}, {1, 5, 6}, {3, 3, 6},
      {-1, 0, 4},  {-1, 4, 4},   {-1, 5, 64}, {-1, 65536, 65536}, {-1, 65537, 131073},
      // A step of 0 would divide by zero; it grows automatically instead.
      {0, 5, 64},  {-7, 5, 64},
      // Steps past the int range stop at its end instead of wrapping to a negative size.
      {1000, INT_MAX - 5, INT_MAX}, {7, INT_MAX, INT_MAX}, {-1, INT_MAX - 65536, INT_MAX},
      {-1, INT_MAX, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "growBy " << c.growBy << " needed " << c.needed);
    OVArray bookkeeping;
    // OVArray has no constructor, so its fields hold nothing defined until InitSize runs. The
    // capacity is only calculated here and no block is allocated, which is what makes the INT_MAX
    // rows possible.
    bookkeeping.InitSize();
    bookkeeping.growBy = c.growBy;
    EXPECT_EQ(bookkeeping.GetGrowCapacity(c.needed), c.capacity);
  }
}

TEST(OVArray, Add_WithFixedStepGrowsInMultiples) {
  OVIntArray array;
  array.SetGrowBy(10);
  for (int i = 0; i < 10; ++i) array.Add(i);
  EXPECT_EQ(array.GetCapacity(), 10);
  // The first append took 10 slots and the tenth still fits in them. The eleventh asks for 11,
  // which gives 10 * (11 / 10 + 1) = 20.
  array.Add(10);
  EXPECT_EQ(array.GetCapacity(), 20);
}

TEST(OVArray, Reserve_AtCurrentCapacityDoesNothingEvenWhenExact) {
  OVIntArray array;
  array.Reserve(10, true, false, true);
  EXPECT_EQ(array.GetCapacity(), 10);
  array.Add(7);
  const int* block = array.GetData();
  // Reserve returns as soon as the capacity suffices, before it looks at the other flags, so
  // keepOld false doesn't lose the 7 and zeroNewSlots clears nothing.
  array.Reserve(10, true, true, false);
  EXPECT_EQ(array.GetCapacity(), 10);
  EXPECT_EQ(array.GetData(), block);
  EXPECT_EQ(array[0], 7);
  array.Reserve(3, true, true, false);  // never shrinks
  EXPECT_EQ(array.GetCapacity(), 10);
  EXPECT_EQ(array.GetData(), block);
}

TEST(OVArray, Reserve_KeepsOldElementsAndZeroesNewSlotsWhenAsked) {
  OVIntArray array;
  FillFive(array);
  // 100 is more than the 64 slots in place, so the block does move. The growth rule would give 256
  // here; exact gives 100.
  array.Reserve(100, true, true, true);
  EXPECT_EQ(array.GetCapacity(), 100);
  EXPECT_EQ(array.GetCount(), 5);
  EXPECT_EQ(Contents(array), (std::vector<int>{10, 11, 12, 13, 14}));
  // These slots lie beyond count but within capacity, so reading them through the unchecked
  // ElementAt is allowed.
  for (int i = 5; i < 100; ++i) ASSERT_EQ(*array.ElementAt(i), 0) << i;
}

TEST(OVArray, RemoveAt_ClampsAndIgnoresOutOfRange) {
  struct Case {
    int index;
    int n;
    std::vector<int> expected;
  };
  // Index 5 equals the count and is already out of range. An n of 100 from index 2 is cut to the 3
  // elements that exist, and removing all five leaves an empty array.
  const Case cases[] = {
      {5, 1, {10, 11, 12, 13, 14}},  {-1, 1, {10, 11, 12, 13, 14}},
      {0, 0, {10, 11, 12, 13, 14}},  {0, -3, {10, 11, 12, 13, 14}},
      {2, 100, {10, 11}},            {1, 2, {10, 13, 14}},
      {4, 1, {10, 11, 12, 13}},      {0, 5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "RemoveAt(" << c.index << ", " << c.n << ")");
    OVIntArray array;
    FillFive(array);
    array.RemoveAt(c.index, c.n);
    EXPECT_EQ(Contents(array), c.expected);
    // Removing never gives memory back, not even when the array becomes empty.
    EXPECT_EQ(array.GetCapacity(), 64);
    for (int i = array.GetCount(); i < 5; ++i) EXPECT_EQ(*array.ElementAt(i), 0) << i;
  }
}

TEST(OVArray, RemoveAt_VacatedSlotsUpToCapacityReadZero) {
  OVIntArray array;
  for (int i = 0; i < 40; ++i) array.Add(i + 1);
  // The values are index + 1, so after indexes 10 to 14 go, slot 10 holds the 16 that was in slot
  // 15. Slots 40 to 63 were never written, as Add doesn't zero a new block; RemoveAt has to clear
  // them along with the five vacated ones.
  array.RemoveAt(10, 5);
  ASSERT_EQ(array.GetCount(), 35);
  EXPECT_EQ(array[10], 16);
  for (int i = array.GetCount(); i < array.GetCapacity(); ++i) {
    ASSERT_EQ(*array.ElementAt(i), 0) << i;
  }
}

TEST(OVArray, InsertAt_ClampsIndexAndReturnsIndexUsed) {
  struct Case {
    int index;
    int returned;
    std::vector<int> expected;
  };
  // An index past the end becomes the count, 3, and thus appends; a negative one becomes 0.
  const Case cases[] = {
      {100, 3, {1, 2, 3, 9}},
      {-5, 0, {9, 1, 2, 3}},
      {1, 1, {1, 9, 2, 3}},
      {3, 3, {1, 2, 3, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    OVIntArray array;
    array.Add(1);
    array.Add(2);
    array.Add(3);
    EXPECT_EQ(array.InsertAt(c.index, 9), c.returned);
    EXPECT_EQ(Contents(array), c.expected);
  }
}

TEST(OVArray, AddAndInsertAt_OwnElementKeepsItsValueWhenTheBlockMovesOrShifts) {
  // The value is a reference into the array itself: growth frees the block it lies
  // in, and inserting shifts it to another slot.
  struct Case {
    const char* name;
    int count;   // elements 1 .. count before the call (4 fills the first block)
    int insertAt;  // -1: Add
    int source;  // index of the element passed
    std::vector<int> expected;
  };
  // Three elements leave one free slot, while four fill the block and force a move. In the third
  // row the shift turns 1, 2, 3 into 1, 1, 2, 3, so a late read of slot 2 would insert 2 instead
  // of 3.
  const Case cases[] = {
      {"add, block moves", 4, -1, 0, {1, 2, 3, 4, 1}},
      {"add, room left", 3, -1, 2, {1, 2, 3, 3}},
      {"insert before source, room left", 3, 0, 2, {3, 1, 2, 3}},
      {"insert before source, block moves", 4, 1, 3, {1, 4, 2, 3, 4}},
      {"insert after source, block moves", 4, 3, 0, {1, 2, 3, 1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVIntArray array;
    for (int i = 1; i <= c.count; ++i) array.Add(i);
    if (c.insertAt < 0) {
      // operator[] returns a reference, so Add receives the slot itself and not a copy.
      array.Add(array[c.source]);
    } else {
      array.InsertAt(c.insertAt, array[c.source]);
    }
    EXPECT_EQ(Contents(array), c.expected);
  }
}

TEST(OVArray, InsertAt_IntoEmptyArrayZeroesSpareSlots) {
  OVIntArray array;
  // InsertAt asks Reserve to zero the new slots, unlike Add, so the three spare ones have a
  // defined value.
  EXPECT_EQ(array.InsertAt(0, 5), 0);
  EXPECT_EQ(array.GetCapacity(), 4);
  for (int i = 1; i < 4; ++i) EXPECT_EQ(*array.ElementAt(i), 0);
}

TEST(OVArray, RemoveAll_KeepsBlockUnlessAskedToFreeIt) {
  OVIntArray array;
  FillFive(array);
  const int* block = array.GetData();
  array.RemoveAll(false);
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 64);
  // The block was kept, so this append needs no allocation and the address stays the same.
  array.Add(1);
  EXPECT_EQ(array.GetData(), block);
  array.RemoveAll(true);
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_EQ(array.GetCapacity(), 0);
  EXPECT_EQ(array.GetData(), nullptr);
}

TEST(OVArray, Fill_SetsEveryLiveElement) {
  OVIntArray array;
  FillFive(array);
  array.Fill(-3);
  EXPECT_EQ(Contents(array), (std::vector<int>{-3, -3, -3, -3, -3}));
  // Zero takes the memset path in Fill, other values the loop, so both are covered.
  array.Fill(0);
  EXPECT_EQ(Contents(array), (std::vector<int>{0, 0, 0, 0, 0}));
}

TEST(OVArray, ParseNumbers_AddsOneTruncatedNumberPerPart) {
  struct Case {
    const wchar_t* text;
    wchar_t separator;
    std::vector<int> expected;
  };
  // A null text still returns true and leaves the array empty. An empty part counts as 0 at the
  // start or in the middle, but nothing is added after a trailing separator. Truncation goes
  // toward zero, so -2.9 gives -2.
  const Case cases[] = {
      {L"1,2,3", L',', {1, 2, 3}},
      {L"1,,3", L',', {1, 0, 3}},
      {L"1,2,", L',', {1, 2}},
      {L",5", L',', {0, 5}},
      {L"", L',', {}},
      {nullptr, L',', {}},
      {L"2.9;-2.9;17", L';', {2, -2, 17}},
      {L"12|x|40", L'|', {12, 0, 40}},
      {L"5", L';', {5}},
      // Out of the integer range: saturates instead of an undefined conversion.
      {L"1e20;-1e20", L';', {2147483647, -2147483647 - 1}},
      // An exponent ends with its part: it never reads on into the next one.
      {L"2e 3", L' ', {2, 3}},
      {L"1e+2", L'+', {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : L"(null)"));
    OVIntArray array;
    array.Add(99);  // emptied first
    EXPECT_TRUE(array.ParseNumbers(c.text, c.separator));
    EXPECT_EQ(Contents(array), c.expected);
  }
}

TEST(OVArray, PairArray_NewElementReadsMinusOneAndGetOrFallsBack) {
  OVPairArray pairs;
  int index = pairs.AddEmpty();
  EXPECT_EQ(index, 0);
  EXPECT_EQ(pairs[0], (OVIntPair{-1, -1}));
  pairs.Add(OVIntPair{3, 7});
  // Differs from the (-1, -1) of an unset pair, so the two results can't be confused.
  const OVIntPair fallback{42, 43};
  struct Case {
    int index;
    OVIntPair expected;
  };
  const Case cases[] = {{0, {-1, -1}}, {1, {3, 7}}, {2, fallback}, {-1, fallback}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(pairs.GetOr(c.index, fallback), c.expected);
  }
}

TEST(OVArray, ObjArray_OwningDeletesEachNonNullElementOnce) {
  Counted::destroyed = 0;
  {
    OVObjArray<Counted> objects;
    EXPECT_TRUE(objects.OwnsElements());
    for (int i = 0; i < 4; ++i) objects.Add(new Counted);
    objects.Add(nullptr);
    // Deletes one object and leaves three plus the null slot, hence a count of 4.
    objects.RemoveAt(1, 1);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(objects.GetCount(), 4);
    // Five objects are made in this block, four in the loop and this one, so the final total of 5
    // means each was deleted exactly once.
    objects.SetAt(0, new Counted, true);
    EXPECT_EQ(Counted::destroyed, 2);
  }
  // Three remaining objects and the replacement; the null slot deletes nothing.
  EXPECT_EQ(Counted::destroyed, 5);
}

TEST(OVArray, ObjArray_NotOwningLeavesElementsAlive) {
  Counted::destroyed = 0;
  Counted items[3];
  {
    OVObjArray<Counted> objects(false);
    for (Counted& item : items) objects.Add(&item);
    objects.RemoveAt(0, 1);
    // destroyOld only has an effect in an owning array; here the old pointer is just overwritten.
    objects.SetAt(0, &items[0], true);
    objects.RemoveAll(true);
    objects.Add(&items[2]);
  }
  EXPECT_EQ(Counted::destroyed, 0);
}

TEST(OVArray, IntMatrix_AddressesCellsByColumnAndRow) {
  int cells[12] = {};
  OVIntMatrix matrix{cells, 4};
  EXPECT_EQ(matrix.CellAt(0, 0), &cells[0]);
  EXPECT_EQ(matrix.CellAt(3, 0), &cells[3]);
  // Column 1 of row 2 with 4 columns is 1 + 2 * 4 = 9.
  EXPECT_EQ(matrix.CellAt(1, 2), &cells[9]);
  EXPECT_EQ(matrix.RowAt(1), &cells[4]);
}

// ---- Owners ----

// Records what its holder showed while it was being destroyed.
struct Watched : Counted {
  // While this is null, the destructor records nothing.
  static OVOwnedPtr<Watched>* holder;
  static bool holderWasCleared;
  ~Watched() override {
    if (holder != nullptr) holderWasCleared = holder->Get() == nullptr;
  }
};
OVOwnedPtr<Watched>* Watched::holder = nullptr;
bool Watched::holderWasCleared = false;

TEST(OVOwnedPtr, Assign_DeletesOnceOnDestructionAndPreviousOnReassign) {
  Counted::destroyed = 0;
  {
    OVOwnedPtr<Counted> owner;
    // The second argument marks a block made with new[], the third hands over ownership, as the
    // flags checked in these tests show.
    owner.Assign(new Counted, false, true);
    EXPECT_EQ(owner.GetFlags(), kOVOwnedFlag);
    EXPECT_EQ(Counted::destroyed, 0);
    owner.Assign(new Counted, false, true);
    EXPECT_EQ(Counted::destroyed, 1);
  }
  EXPECT_EQ(Counted::destroyed, 2);
}

TEST(OVOwnedPtr, Reset_NotOwnedOnlyForgets) {
  Counted::destroyed = 0;
  Counted item;
  OVOwnedPtr<Counted> owner;
  owner.Assign(&item, false, false);
  EXPECT_EQ(owner.GetFlags(), 0u);
  owner.Reset();
  EXPECT_EQ(owner.Get(), nullptr);
  EXPECT_EQ(Counted::destroyed, 0);
}

TEST(OVOwnedPtr, Release_GivesThePointerUpWithoutDeletingIt) {
  Counted::destroyed = 0;
  Counted* item = new Counted;
  {
    OVOwnedPtr<Counted> owner;
    EXPECT_EQ(owner.Release(), nullptr);
    owner.Assign(item, false, true);
    EXPECT_EQ(owner.Release(), item);
    EXPECT_EQ(owner.Get(), nullptr);
  }  // the holder's end deletes nothing
  EXPECT_EQ(Counted::destroyed, 0);
  // After Release the test owns the object again and has to delete it itself.
  delete item;
  EXPECT_EQ(Counted::destroyed, 1);
}

TEST(OVOwnedPtr, Reset_ArrayFormDestroysEveryElementOrNoneForEmptyArray) {
  struct Case {
    int elements;
  };
  const Case cases[] = {{0}, {1}, {3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements);
    Counted::destroyed = 0;
    OVOwnedPtr<Counted> owner;
    // new Counted[0] also returns a non-null pointer that must be released with delete[], though
    // no destructor runs.
    owner.Assign(new Counted[c.elements], true, true);
    EXPECT_EQ(owner.GetFlags(), kOVOwnedFlag | kOVArrayFormFlag);
    owner.Reset();
    EXPECT_EQ(owner.Get(), nullptr);
    EXPECT_EQ(Counted::destroyed, c.elements);
    owner.Reset();  // a second reset has nothing left to release
    EXPECT_EQ(Counted::destroyed, c.elements);
  }
}

TEST(OVOwnedPtr, Reset_ClearsPointerBeforeDestroyingPointee) {
  OVOwnedPtr<Watched> owner;
  Watched::holder = &owner;
  Watched::holderWasCleared = false;
  owner.Assign(new Watched, false, true);
  owner.Reset();
  EXPECT_TRUE(Watched::holderWasCleared);
  // The pointer is static and owner is local, so it must not outlive this test.
  Watched::holder = nullptr;
}

TEST(OVOwnedPtr, Assign_SamePointerKeepsItAlive) {
  Counted::destroyed = 0;
  {
    OVOwnedPtr<Counted> owner;
    Counted* item = new Counted;
    owner.Assign(item, false, true);
    // Releasing the previous pointer without comparing would delete the item and leave the owner
    // with a dangling pointer.
    owner.Assign(item, false, true);
    EXPECT_EQ(Counted::destroyed, 0);
    EXPECT_EQ(owner.Get(), item);
  }
  EXPECT_EQ(Counted::destroyed, 1);
}

// Set, Assign and Attach are one operation: each releases what was held (unless it is
// the pointer given again) and takes the new pointer with its flags.
TEST(OVOwnedPtr, SetAssignAttach_ReleaseThePreviousAndTakeTheNewFlags) {
  using Take = void (OVOwnedPtr<Counted>::*)(Counted*, bool, bool);
  const struct {
    const char* name;
    Take take;
  } cases[] = {{"Set", &OVOwnedPtr<Counted>::Set},
               {"Assign", &OVOwnedPtr<Counted>::Assign},
               {"Attach", &OVOwnedPtr<Counted>::Attach}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Counted::destroyed = 0;
    // Declared outside the inner block, so it is still alive at the final check: the 3 there is
    // one owned object plus two array elements.
    Counted borrowed;
    {
      OVOwnedPtr<Counted> owner;
      Counted* owned = new Counted;
      (owner.*c.take)(owned, false, true);
      EXPECT_EQ(owner.Get(), owned);
      EXPECT_EQ(owner.GetFlags(), kOVOwnedFlag);
      (owner.*c.take)(owned, false, true);  // the same pointer again stays alive
      EXPECT_EQ(Counted::destroyed, 0);
      (owner.*c.take)(&borrowed, false, false);  // deletes the owned one
      EXPECT_EQ(Counted::destroyed, 1);
      EXPECT_EQ(owner.Get(), &borrowed);
      EXPECT_EQ(owner.GetFlags(), 0u);
      (owner.*c.take)(new Counted[2], true, true);  // forgets the borrowed one
      EXPECT_EQ(Counted::destroyed, 1);
      EXPECT_EQ(owner.GetFlags(), kOVOwnedFlag | kOVArrayFormFlag);
    }  // the holder's end deletes both elements
    EXPECT_EQ(Counted::destroyed, 3);
  }
}

TEST(OVOwnedChars, AssignAndResetFreeOnlyOwnedBlocks) {
  char stackText[] = "not owned";
  OVOwnedChars chars;
  chars.Assign(new char[8], true, true);
  EXPECT_EQ(chars.GetFlags(), kOVOwnedFlag | kOVArrayFormFlag);
  // The old block needs delete[] and the new one plain delete, so the release must follow the
  // flags stored with the old pointer, not the ones passed in.
  chars.Assign(new char('x'), false, true);  // frees the array block
  EXPECT_EQ(chars.GetFlags(), kOVOwnedFlag);
  EXPECT_EQ(*chars.Get(), 'x');
  chars.Assign(stackText, true, false);  // frees the scalar block, holds without owning
  EXPECT_EQ(chars.Get(), stackText);
  chars.Reset();  // must not free the stack text
  EXPECT_EQ(chars.Get(), nullptr);
  EXPECT_STREQ(stackText, "not owned");
}

TEST(OVIntArray, ShrinkToFit_TooWideAndRoomLeftByKind) {
  struct Case {
    const char* name;
    int available;
    std::vector<int> widths;
    int kind;
    bool proportional;
    // Indexes into widths, not widths.
    std::vector<int> kept;
    std::vector<int> expected;
  };
  // In the second row 50 pixels must go: 60 first drops to 40, then both free columns lose 15 and
  // end at 25. In the third, the free column reaches 0 and the last one gets all 40, although it
  // is kept. Kind 0 needs count times the widest below available: 2 * 20 = 40 fits in 100, but 2 *
  // 60 = 120 doesn't, so each column gets (100 - 70) / 2 = 15 more.
  const Case cases[] = {
      {"widest loses a pixel at a time", 90, {60, 20, 30}, 3, false, {}, {40, 20, 30}},
      {"kept columns stay", 100, {60, 50, 40}, 3, false, {1}, {25, 50, 25}},
      {"no free pixel left, then the last column takes the rest", 40, {10, 50}, 3, false, {1}, {0, 40}},
      {"proportional into what kept ones leave", 100, {50, 50, 100}, 1, true, {2}, {0, 0, 100}},
      {"proportional", 100, {100, 100}, 1, true, {}, {50, 50}},
      {"kind 0 spreads evenly", 100, {10, 20}, 0, false, {}, {50, 50}},
      {"kind 0 as kind 1 when the widest does not fit twice", 100, {10, 60}, 0, false, {}, {25, 75}},
      {"kind 1 shares the room among free columns", 100, {10, 20, 30}, 1, false, {0}, {10, 40, 50}},
      {"kind 2 keeps, the last column takes the rest", 100, {10, 20}, 2, false, {}, {10, 90}},
      {"kind 3 keeps and ends at once", 100, {10, 20}, 3, false, {}, {10, 20}},
      {"one column", 100, {10}, 1, false, {}, {100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVIntArray widths;
    for (int width : c.widths) widths.Add(width);
    OVIntArray kept;
    for (int index : c.kept) kept.Add(index);
    OVIntArray result;
    // Runs before the in-place call, which overwrites widths.
    ASSERT_TRUE(result.ShrinkToFit(c.available, widths, c.kind, c.proportional, &kept));
    EXPECT_EQ(Contents(result), c.expected);
    // In place: the widths array itself takes the result.
    ASSERT_TRUE(widths.ShrinkToFit(c.available, widths, c.kind, c.proportional, &kept));
    EXPECT_EQ(Contents(widths), c.expected);
  }
  OVIntArray empty;
  // With no widths the call returns before it looks at kept, so null is fine.
  EXPECT_FALSE(empty.ShrinkToFit(100, empty, 1, false, nullptr));
}

}  // namespace
