/*
 * Checks the string array, its duplicate-refusing companion and the OVString methods that fill
 * arrays, mostly by running small inputs and comparing the whole result with literal texts.
 * MakeArray turns wide literals into an array and ToTexts turns an array back into standard
 * strings for the comparison. Table-driven tests loop over cases and build their arrays afresh, so
 * one case cannot influence the next. Several tests hand an array one of its own elements as the
 * argument, because the call may overwrite or move the text it is still reading. Sort tests run
 * either with no comparison installed or with a global one that a scope object installs and takes
 * out again.
 */
#include "core/OVStringArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "core/OVStringEdit.h"
#include "core/OVStringTokens.h"
#include "testing/OVTestStrings.h"

namespace {

using Texts = std::vector<std::wstring>;
using ovtest::ToTexts;

// Each text goes in through its c_str() pointer, so it ends at the first NUL. Texts with an
// embedded NUL need another way in, as the NUL test further down shows.
OVStringArray MakeArray(const Texts& texts) {
  OVStringArray array;
  for (const std::wstring& text : texts) array.Add(OVString(text.c_str()));
  return array;
}

// ---- Elements ----

TEST(OVStringArray, CopyConstructor_SharesBuffersAndKeepsOrder) {
  OVStringArray source = MakeArray({L"one", L"two", L"three"});
  OVStringArray copy(source);
  EXPECT_EQ(ToTexts(copy), (Texts{L"one", L"two", L"three"}));
  // Equal pointers prove that the copy shares the element's buffer instead of duplicating the
  // characters.
  EXPECT_EQ(copy[1].GetText(), source[1].GetText());
  EXPECT_TRUE(copy.IsEqual(source));
  // Writing to the shared element has to detach it first. Without that, source[1] would change as
  // well.
  copy[1] = L"changed";
  EXPECT_STREQ(source[1], L"two");
  EXPECT_TRUE(copy != source);
}

TEST(OVStringArray, Assignment_ToItselfKeepsElements) {
  OVStringArray array = MakeArray({L"a", L"b"});
  OVStringArray& same = array;
  // Both sides are the same object here. An assignment that emptied its target before reading the
  // source would lose both elements.
  array = same;
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"b"}));
}

TEST(OVStringArray, Append_AddsOtherArrayAndItself) {
  OVStringArray array = MakeArray({L"a", L"b"});
  array.Append(MakeArray({L"c"}));
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"b", L"c"}));
  // The array is source and target at once: three elements become six. The source count has to be
  // fixed before adding starts, or the loop would chase its own growing end.
  array.Append(array);
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"b", L"c", L"a", L"b", L"c"}));
}

TEST(OVStringArray, IsEqual_ComparesCaseSensitively) {
  EXPECT_TRUE(MakeArray({L"a", L"B"}).IsEqual(MakeArray({L"a", L"B"})));
  EXPECT_FALSE(MakeArray({L"a", L"B"}).IsEqual(MakeArray({L"a", L"b"})));
  // Equal leading elements are not enough, the counts must match too.
  EXPECT_FALSE(MakeArray({L"a"}).IsEqual(MakeArray({L"a", L"a"})));
}

TEST(OVStringArray, AddOfOwnElement_SurvivesBlockGrowth) {
  OVStringArray array;
  array.Add(L"first element text");
  // array[0] refers into the array's own storage, which moves when it grows. The text must
  // therefore outlive the move; 200 additions after the first give 201 elements.
  for (int i = 0; i < 200; ++i) array.Add(array[0]);
  EXPECT_EQ(array.GetCount(), 201);
  for (int i = 0; i < array.GetCount(); ++i) ASSERT_STREQ(array[i], L"first element text");
  // Inserting at the front shifts the very element that is being passed as the argument.
  array.InsertAt(0, array[array.GetCount() - 1]);
  EXPECT_STREQ(array[0], L"first element text");
}

TEST(OVStringArray, InsertAt_ClampsIndex) {
  struct Case {
    int index;
    // The return value is the index really used, not the one asked for.
    int expectedIndex;
    Texts expected;
  };
  // With two elements the valid insert positions are 0 to 2. So -5 becomes 0, and 99 becomes 2,
  // which is the same as appending.
  const Case cases[] = {
      {-5, 0, {L"x", L"a", L"b"}},
      {0, 0, {L"x", L"a", L"b"}},
      {1, 1, {L"a", L"x", L"b"}},
      {2, 2, {L"a", L"b", L"x"}},
      {99, 2, {L"a", L"b", L"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    OVStringArray array = MakeArray({L"a", L"b"});
    EXPECT_EQ(array.InsertAt(c.index, L"x"), c.expectedIndex);
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

TEST(OVStringArray, GetAndGetLastOr_ReturnDefaultsOutsideArray) {
  OVStringArray array = MakeArray({L"a", L"b"});
  // Get answers an index on either side of the range with an empty text, so a caller needs no
  // range check of its own.
  EXPECT_STREQ(array.Get(-1), L"");
  EXPECT_STREQ(array.Get(1), L"b");
  EXPECT_STREQ(array.Get(2), L"");
  EXPECT_STREQ(array.GetLastOr(L"none"), L"b");
  EXPECT_STREQ(OVStringArray().GetLastOr(L"none"), L"none");
}

TEST(OVStringArray, ElementAtGrow_FillsGapWithEmptyStrings) {
  OVStringArray array = MakeArray({L"a"});
  // Index 3 in an array of one element raises the count to 4, and indexes 1 and 2 become empty
  // strings. An index already in range, as in the next call, leaves the count alone.
  array.ElementAtGrow(3) = L"d";
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"", L"", L"d"}));
  array.ElementAtGrow(0) = L"z";
  EXPECT_EQ(array.GetCount(), 4);
  EXPECT_STREQ(array[0], L"z");
}

TEST(OVStringArray, SetSize_CutsAndGrows) {
  OVStringArray array = MakeArray({L"a", L"b", L"c"});
  array.SetSize(1);
  EXPECT_EQ(ToTexts(array), (Texts{L"a"}));
  array.SetSize(3, true, true, true);
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"", L""}));
  // With all three flags false the old contents are not carried over: "a" is gone even though
  // index 0 lies inside the new size.
  array.SetSize(2, false, false, false);
  EXPECT_EQ(ToTexts(array), (Texts{L"", L""}));
}

TEST(OVStringArray, RemoveAt_ClampsAndReleases) {
  struct Case {
    int index;
    int n;
    Texts expected;
  };
  // The number to remove is cut to what is left, so 99 from index 2 takes only "c" and "d". The
  // index is not clamped: -1 and 4 lie outside the four elements and remove nothing.
  const Case cases[] = {
      {0, 1, {L"b", L"c", L"d"}},
      {1, 2, {L"a", L"d"}},
      {2, 99, {L"a", L"b"}},
      {-1, 1, {L"a", L"b", L"c", L"d"}},
      {4, 1, {L"a", L"b", L"c", L"d"}},
      {1, 0, {L"a", L"b", L"c", L"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.n);
    OVStringArray array = MakeArray({L"a", L"b", L"c", L"d"});
    array.RemoveAt(c.index, c.n);
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

TEST(OVStringArray, RemoveAll_KeepsOrFreesBlock) {
  OVStringArray array = MakeArray({L"a", L"b"});
  // The argument decides about the storage: false empties the array but keeps its block for reuse,
  // true also gives the block back, so the capacity drops to 0.
  array.RemoveAll(false);
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_GT(array.GetCapacity(), 0);
  array.Add(L"c");
  array.RemoveAll(true);
  EXPECT_EQ(array.GetCapacity(), 0);
}

TEST(OVStringArray, RemoveAndReplaceString_FollowCaseRule) {
  struct Case {
    bool caseSensitive;
    Texts afterRemove;
    Texts afterReplace;
  };
  // With case respected, "a" matches indexes 0 and 3 and leaves "A" alone. Without case, index 2
  // matches as well. Elements that do not match keep their order.
  const Case cases[] = {
      {true, {L"b", L"A", L"c"}, {L"x", L"b", L"A", L"x", L"c"}},
      {false, {L"b", L"c"}, {L"x", L"b", L"x", L"x", L"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caseSensitive);
    OVStringArray removing = MakeArray({L"a", L"b", L"A", L"a", L"c"});
    removing.RemoveString(L"a", c.caseSensitive);
    EXPECT_EQ(ToTexts(removing), c.afterRemove);
    // Removal has already changed the first array, so replacing starts from a new one with the
    // same texts.
    OVStringArray replacing = MakeArray({L"a", L"b", L"A", L"a", L"c"});
    replacing.ReplaceString(L"a", L"x", c.caseSensitive);
    EXPECT_EQ(ToTexts(replacing), c.afterReplace);
  }
}

TEST(OVStringArray, ReplaceString_WithOwnElementAsText) {
  OVStringArray array = MakeArray({L"a", L"b", L"a"});
  // The search text is element 0, which is also the first one replaced. If the comparison still
  // read from it afterwards, it would look for "z" and leave index 2 as "a".
  array.ReplaceString(array[0], L"z", true);
  EXPECT_EQ(ToTexts(array), (Texts{L"z", L"b", L"z"}));
}

TEST(OVStringArray, RemoveString_WithOwnElementAsText) {
  // Each element holds its own large buffer, which goes back to the system as soon as
  // its element is removed: the text must be read from a copy, not from that buffer.
  const std::wstring big(1 << 20, L'q');
  OVStringArray array;
  array.Add(OVString(big.c_str()));
  array.Add(L"b");
  array.Add(OVString(big.c_str()));
  array.Add(OVString(big.c_str()));
  // GetText() hands over a bare pointer that holds no share in the buffer. Indexes 0, 2 and 3 all
  // match, so the element the pointer came from is itself removed during the call.
  array.RemoveString(array[2].GetText(), true);
  EXPECT_EQ(ToTexts(array), (Texts{L"b"}));
}

TEST(OVStringArray, Move_ClampsTarget) {
  struct Case {
    int index;
    int delta;
    Texts expected;
  };
  // The target index + delta is held within 0 to 3: index 0 with delta 99 ends at 3, index 3 with
  // delta -99 ends at 0. The elements in between close the gap. A start index outside the array,
  // such as 4 or -1, changes nothing.
  const Case cases[] = {
      {0, 1, {L"b", L"a", L"c", L"d"}},
      {0, 99, {L"b", L"c", L"d", L"a"}},
      {3, -1, {L"a", L"b", L"d", L"c"}},
      {3, -99, {L"d", L"a", L"b", L"c"}},
      {2, 0, {L"a", L"b", L"c", L"d"}},
      {4, -1, {L"a", L"b", L"c", L"d"}},
      {-1, 1, {L"a", L"b", L"c", L"d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.delta);
    OVStringArray array = MakeArray({L"a", L"b", L"c", L"d"});
    array.Move(c.index, c.delta);
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

// ---- Search ----

TEST(OVStringArray, Find_MatchRules) {
  const OVStringArray array = MakeArray({L"Alpha", L"beta", L"Gamma ray", L"alpha"});
  struct Case {
    const wchar_t* text;
    bool caseSensitive;
    bool wholeMatch;
    int expected;
  };
  // A whole match compares the complete element, otherwise the text may stand anywhere inside it:
  // "eta" is found in "beta". A null text counts as empty, so as a partial match it is found in
  // element 0, while as a whole match it needs an empty element and there is none.
  const Case cases[] = {
      {L"alpha", true, true, 3},   {L"alpha", false, true, 0}, {L"ALPHA", true, true, -1},
      {L"ray", true, false, 2},    {L"RAY", true, false, -1},  {L"RAY", false, false, 2},
      {L"Gamma", true, true, -1},  {L"eta", true, false, 1},   {nullptr, true, false, 0},
      {nullptr, true, true, -1},   {L"", true, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.text ? c.text : L"(null)") << c.caseSensitive
                                    << c.wholeMatch);
    EXPECT_EQ(array.Find(c.text, c.caseSensitive, c.wholeMatch), c.expected);
  }
  EXPECT_TRUE(array.Contains(L"BETA", false));
  EXPECT_FALSE(array.Contains(L"BETA", true));
  // Here an empty element exists, so the null text finds it at index 1.
  EXPECT_EQ(MakeArray({L"x", L""}).Find(nullptr, true, true), 1);
}

TEST(OVStringArray, FindBeginning_FindsFirstPrefixMatch) {
  const OVStringArray array = MakeArray({L"Music", L"mp3 files", L"MP4"});
  EXPECT_EQ(array.FindBeginning(L"mp", true), 1);
  // Case decides which element comes first: "MP" matches only "MP4" at index 2 when case counts,
  // but "mp3 files" at index 1 when it does not. "Music" fails both times on its second letter.
  EXPECT_EQ(array.FindBeginning(L"MP", true), 2);
  EXPECT_EQ(array.FindBeginning(L"MP", false), 1);
  EXPECT_EQ(array.FindBeginning(L"Video", false), -1);
}

TEST(OVStringArray, FindItemAtOffset_LocatesCharacter) {
  const OVStringArray array = MakeArray({L"ab", L"", L"cd"});
  struct Case {
    int offset;
    int index;
    // Position of the character within the found element, or -1 when the offset belongs to none.
    int inItem;
  };
  // Offsets run over the elements laid end to end without separators. "ab" covers 0 and 1, the
  // empty element covers nothing, so offset 2 is the first character of index 2. The total length
  // is 4, which makes offset 4 the first one outside.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 2, 0}, {3, 2, 1}, {4, -1, -1}, {-1, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    // Starting at 99 shows that the call writes the position on failure too, as -1.
    int inItem = 99;
    EXPECT_EQ(array.FindItemAtOffset(c.offset, &inItem), c.index);
    EXPECT_EQ(inItem, c.inItem);
  }
  int inItem = 99;
  EXPECT_EQ(OVStringArray().FindItemAtOffset(0, &inItem), -1);
  EXPECT_EQ(inItem, -1);
  // The worked example: ab and cd.
  EXPECT_EQ(MakeArray({L"ab", L"cd"}).FindItemAtOffset(3, &inItem), 1);
  EXPECT_EQ(inItem, 1);
}

TEST(OVStringArray, MakeUnique_CountsUpUntilFree) {
  const OVStringArray array = MakeArray({L"Song", L"Song (1)", L"song (2)"});
  struct Case {
    const wchar_t* text;
    bool caseSensitive;
    const wchar_t* expected;
  };
  // A free text stays as it is. "Song" is taken and so is "Song (1)", which gives "Song (2)".
  // Without case, "song (2)" blocks that one as well and the count goes on to 3.
  const Case cases[] = {
      {L"Other", true, L"Other"},
      {L"Song", true, L"Song (2)"},
      {L"Song", false, L"Song (3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    OVString text(c.text);
    array.MakeUnique(text, c.caseSensitive);
    EXPECT_STREQ(text, c.expected);
  }
}

TEST(OVStringArray, MakeUnique_WithOwnElementAsText) {
  // The text may be one of the elements themselves: counting that element up in place
  // would always find it again.
  struct Case {
    int index;
    const wchar_t* expected;
  };
  // The element counts as taken by itself, so even the single "Other" becomes "Other (1)". A text
  // that already ends in a number is counted on from there: "Song (1)" turns into "Song (2)", not
  // "Song (1) (1)".
  const Case cases[] = {{0, L"Song (2)"}, {1, L"Song (2)"}, {2, L"Other (1)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    OVStringArray array = MakeArray({L"Song", L"Song (1)", L"Other"});
    array.MakeUnique(array[c.index], true);
    EXPECT_STREQ(array[c.index], c.expected);
  }
}

// ---- Join and split ----

TEST(OVStringArray, Join_Table) {
  struct Case {
    Texts elements;
    const wchar_t* separator;
    bool reverse;
    // Largest number of elements to join; -1 sets no limit.
    int maxCount;
    const wchar_t* expected;
    // True when the limit left elements out. A limit equal to the count, 3 of 3, leaves none out.
    bool truncated;
  };
  // The limit picks elements from the front before the order is reversed: two of a, b, c in
  // reverse give "b,a", not "c,b". Empty elements keep their separators, as in "a;;c", and a null
  // separator works like an empty one.
  const Case cases[] = {
      {{}, L",", false, -1, L"", false},
      {{L"only"}, L", ", false, -1, L"only", false},
      {{L"a", L"b", L"c"}, L", ", false, -1, L"a, b, c", false},
      {{L"a", L"b", L"c"}, L"", false, -1, L"abc", false},
      {{L"a", L"b", L"c"}, L"|", true, -1, L"c|b|a", false},
      {{L"a", L"b", L"c"}, L",", false, 2, L"a,b", true},
      {{L"a", L"b", L"c"}, L",", true, 2, L"b,a", true},
      {{L"a", L"b", L"c"}, L",", false, 3, L"a,b,c", false},
      {{L"a", L"b", L"c"}, L",", false, 0, L"", true},
      {{L"a", L"", L"c"}, L";", false, -1, L"a;;c", false},
      {{L"a", L"b"}, nullptr, false, -1, L"ab", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // Starts as the opposite of the expected value, so a call that leaves the flag unwritten fails
    // the check.
    bool truncated = !c.truncated;
    OVString joined = MakeArray(c.elements).Join(c.separator, c.reverse, c.maxCount, &truncated);
    EXPECT_STREQ(joined, c.expected);
    // The string comparison stops at the first NUL, so the stored length is checked separately.
    EXPECT_EQ(joined.GetLength(), static_cast<int>(std::wcslen(c.expected)));
    EXPECT_EQ(truncated, c.truncated);
  }
}

TEST(OVStringArray, JoinWithCharAndJoinLimited) {
  const OVStringArray array = MakeArray({L"a", L"b", L"c"});
  EXPECT_STREQ(array.JoinWithChar(L'|'), L"a|b|c");
  EXPECT_STREQ(array.JoinWithChar(L'|', true), L"c|b|a");
  // The tail text goes in behind one more separator, and only when elements were left out. With a
  // limit of 3 or -1 all three fit and no tail appears.
  EXPECT_STREQ(array.JoinLimited(2, L"...", L", "), L"a, b, ...");
  EXPECT_STREQ(array.JoinLimited(3, L"...", L", "), L"a, b, c");
  EXPECT_STREQ(array.JoinLimited(-1, L"...", L", "), L"a, b, c");
}

TEST(OVStringArray, Split_Table) {
  struct Case {
    const wchar_t* text;
    const wchar_t* separator;
    // Trimming works around the separators: " a , b " gives " a" and "b", so the space before the
    // first element stays. A text without any separator, such as " abc ", is not trimmed at all.
    // Tabs are trimmed like spaces.
    bool trim;
    // Decides what an empty text yields: no element when true, one empty element when false.
    bool noItemForEmptyText;
    Texts expected;
  };
  // A separator ends an element, so a single trailing one adds nothing: "a,b," gives two elements
  // and "," gives one empty one. Leading and doubled separators do yield empty elements. A
  // separator of several units must match whole, so "a|b||c" splits once at "||". An empty or null
  // separator leaves the text in one piece.
  const Case cases[] = {
      {L"a,b,", L",", false, true, {L"a", L"b"}},
      {L",a", L",", false, true, {L"", L"a"}},
      {L"a,,b", L",", false, true, {L"a", L"", L"b"}},
      {L"", L",", false, true, {}},
      {L"", L",", false, false, {L""}},
      {L"abc", L";", false, true, {L"abc"}},
      {L" a , b ", L",", true, true, {L" a", L"b"}},
      {L" a , b ", L",", false, true, {L" a ", L" b "}},
      {L"a ,  , b", L",", true, true, {L"a", L"", L"b"}},
      {L"a, ", L",", true, true, {L"a"}},
      {L" abc ", L",", true, true, {L" abc "}},
      {L"a||b||", L"||", false, true, {L"a", L"b"}},
      {L"a|b||c", L"||", false, true, {L"a|b", L"c"}},
      {L"abc", L"", false, true, {L"abc"}},
      {L"abc", nullptr, false, true, {L"abc"}},
      {L"1\x0001" L"2\x0001" L"3", L"\x0001", false, true, {L"1", L"2", L"3"}},
      {L",", L",", false, true, {L""}},
      {L"a:b\t:c", L":", true, true, {L"a", L"b", L"c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "[" << c.text << "] trim " << c.trim);
    OVStringArray array;
    EXPECT_TRUE(array.Split(c.text, c.separator, c.trim, c.noItemForEmptyText));
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

TEST(OVStringArray, Split_ReplacesLongerContents) {
  OVStringArray array = MakeArray({L"1", L"2", L"3", L"4", L"5"});
  // The result is shorter than the old contents, so the three elements beyond it have to go.
  array.Split(L"a,b", L",");
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"b"}));
}

TEST(OVStringArray, Split_OfOwnElementReadsOriginalText) {
  OVStringArray array = MakeArray({L"x,y,z", L"old"});
  // The text being split lives in element 0, which receives the first piece "x". The pieces "y"
  // and "z" can only come out right if the original text is kept until the end.
  array.Split(array[0], L",");
  EXPECT_EQ(ToTexts(array), (Texts{L"x", L"y", L"z"}));
  OVStringArray second = MakeArray({L"p", L"q;r"});
  // Here the source is at index 1, so it is the second piece that would overwrite it.
  second.Split(second[1], L";");
  EXPECT_EQ(ToTexts(second), (Texts{L"q", L"r"}));
}

TEST(OVStringArray, SplitAppend_AddsBehind) {
  OVStringArray array = MakeArray({L"keep"});
  array.SplitAppend(L"a; b", L";", true);
  EXPECT_EQ(ToTexts(array), (Texts{L"keep", L"a", L"b"}));
  // With the default arguments an empty text adds no element, so the count stays at 3.
  array.SplitAppend(L"", L";");
  EXPECT_EQ(array.GetCount(), 3);
}

TEST(OVStringArray, SplitFirstInPlace_SplitsFirstElement) {
  OVStringArray array = MakeArray({L"a|b|c", L"dropped"});
  // Only the first element is split, and its pieces replace the whole array: "dropped" does not
  // survive.
  array.SplitFirstInPlace(L"|", false, true);
  EXPECT_EQ(ToTexts(array), (Texts{L"a", L"b", L"c"}));
  OVStringArray empty;
  // An empty array is treated as if its first element were an empty text. The last argument then
  // decides between one empty element and none.
  empty.SplitFirstInPlace(L"|", false, false);
  EXPECT_EQ(ToTexts(empty), (Texts{L""}));
  OVStringArray emptyNoItem;
  emptyNoItem.SplitFirstInPlace(L"|", false, true);
  EXPECT_EQ(emptyNoItem.GetCount(), 0);
}

TEST(OVStringArray, SplitPath_Table) {
  struct Case {
    const wchar_t* path;
    Texts expected;
  };
  // A trailing backslash adds no element, and a path of just one backslash gives none at all. The
  // two leading backslashes of a network path give two empty elements in front of the server name.
  // Spaces are kept as they are.
  const Case cases[] = {
      {L"C:\\Music\\", {L"C:", L"Music"}},
      {L"C:\\Music\\a.mp3", {L"C:", L"Music", L"a.mp3"}},
      {L"\\", {}},
      {L"", {}},
      {L"\\\\server\\share", {L"", L"", L"server", L"share"}},
      {L"name", {L"name"}},
      {L" C:\\ a \\", {L" C:", L" a "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Six old elements are more than any case yields, so a leftover from before would show up in
    // the comparison.
    OVStringArray array = MakeArray({L"old", L"old", L"old", L"old", L"old", L"old"});
    EXPECT_TRUE(array.SplitPath(c.path));
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

TEST(OVStringArray, SplitThenJoin_RoundTripsWithoutTrailingSeparator) {
  const wchar_t* texts[] = {L"a", L"a,b", L",a,,b", L"x,,", L"one two"};
  // Joining cannot restore one trailing separator. "x,," splits into "x" and an empty element,
  // which join to "x,". The other texts come back unchanged.
  const Texts expected[] = {{L"a"}, {L"a,b"}, {L",a,,b"}, {L"x,"}, {L"one two"}};
  for (size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(texts[i]);
    OVStringArray array;
    array.Split(texts[i], L",");
    EXPECT_EQ((Texts{array.Join(L",").GetText()}), expected[i]);
  }
}

// ---- Numbers and containers ----

TEST(OVStringArray, AddNumbersAndSetToRange) {
  OVIntArray numbers;
  numbers.Add(-5);
  numbers.Add(0);
  numbers.Add(2147483647);
  OVStringArray array = MakeArray({L"x"});
  // Appends the numbers as decimal texts behind what is there, including the largest 32-bit value.
  array.AddNumbers(numbers);
  EXPECT_EQ(ToTexts(array), (Texts{L"x", L"-5", L"0", L"2147483647"}));
  // The arguments are the first number and how many, not the last: -1 and 3 give -1, 0, 1. The old
  // contents are replaced, and a count of 0 leaves the array empty.
  array.SetToRange(-1, 3);
  EXPECT_EQ(ToTexts(array), (Texts{L"-1", L"0", L"1"}));
  array.SetToRange(5, 0);
  EXPECT_EQ(array.GetCount(), 0);
}

TEST(OVStringArray, AddKeysOf_ListsEverySetKey) {
  OVStringSet set;
  set.Add(L"one");
  set.Add(L"Two");
  set.Add(L"three");
  OVStringArray array = MakeArray({L"old"});
  // True clears the array first, so "old" is gone. The later call with false adds the three keys
  // again behind the first three, which makes 6.
  array.AddKeysOf(set, true);
  Texts texts = ToTexts(array);
  // The test relies on no particular order of the keys, so it sorts them. By code unit the capital
  // T comes before the small letters, which puts "Two" first.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (Texts{L"Two", L"one", L"three"}));
  array.AddKeysOf(set, false);
  EXPECT_EQ(array.GetCount(), 6);
}

// ---- Serial form ----

TEST(OVStringArray, Serialize_WritesVersionCountAndFields) {
  OVString record;
  // Old text in the record must be replaced, not extended.
  record = L"junk";
  MakeArray({L"a", L"", L"(x:)"}).Serialize(record);
  // Each field is written as (length:text): first the version 1, then the count 3, then the
  // elements. The text "(x:)" has 4 units and is written without escaping, because the length
  // alone says where it ends.
  EXPECT_STREQ(record, L"(1:1)(1:3)(1:a)(0:)(4:(x:))");
  OVStringArray().Serialize(record);
  EXPECT_STREQ(record, L"(1:1)(1:0)");
}

TEST(OVStringArray, SerializeDeserialize_RoundTrip) {
  // Texts that look like fields themselves, such as "(5:xx)" or a single bracket, have to pass
  // through unchanged. The 5000 units need a length of four digits, and elements follow them to
  // show that reading goes on at the right place.
  const Texts cases[] = {
      {},
      {L""},
      {L"a", L"b c", L"(5:xx)", L")", L"(", L"\x00e9\x4e2d\xd83c\xdfb5"},
      {std::wstring(5000, L'z'), L"", L"end"},
  };
  for (const Texts& texts : cases) {
    SCOPED_TRACE(texts.size());
    OVString record;
    MakeArray(texts).Serialize(record);
    // The old element must disappear even when the record holds no elements.
    OVStringArray read = MakeArray({L"previous"});
    EXPECT_TRUE(read.Deserialize(record));
    EXPECT_EQ(ToTexts(read), texts);
  }
}

// A text holding a NUL unit is written whole (the length prefix carries it), read back
// whole, and compared whole.
TEST(OVStringArray, SerializeDeserialize_KeepsNulUnits) {
  // The count 22 is the sum of the fields, 5 + 5 + 7 + 5 units. It has to be given because the
  // literal contains a NUL, where a plain pointer conversion would stop.
  const OVString record = ovcore::MakeStringFromUnits(L"(1:1)(1:2)(3:a\0b)(1:c)", 22);
  OVStringArray read;
  ASSERT_TRUE(read.Deserialize(record));
  ASSERT_EQ(read.GetCount(), 2);
  EXPECT_EQ(ovtest::Wide(read[0]), std::wstring(L"a\0b", 3));
  OVString written;
  read.Serialize(written);
  EXPECT_EQ(ovtest::Wide(written), ovtest::Wide(record));

  // This array holds what would be left if the first text were cut at its NUL. A comparison that
  // stopped there would call the two equal.
  OVStringArray cut;
  cut.Add(OVString(L"a"));
  cut.Add(OVString(L"c"));
  EXPECT_FALSE(read.IsEqual(cut));
  EXPECT_TRUE(read != cut);
  OVStringArray copy(read);
  EXPECT_TRUE(read.IsEqual(copy));
}

TEST(OVStringArray, Deserialize_HostileAndDamagedRecords) {
  struct Case {
    const wchar_t* record;
    // False only for a record that does not begin with version 1. Damage further on still returns
    // true and yields what could be read.
    bool result;
    Texts expected;
  };
  // A negative count reads as none. The count fixes the number of elements: missing ones stay
  // empty and surplus ones, like "c", are ignored. A length that runs past the end stops the
  // reading: in the record with 9, only 7 units follow, so both elements stay empty and "b" is not
  // picked up. Lengths near or beyond the 32-bit limit must not overflow into a valid position.
  const Case cases[] = {
      {L"(1:2)(1:1)(1:a)", false, {}},
      {L"", false, {}},
      {L"garbage", false, {}},
      {L"(1:1)", true, {}},
      {L"(1:1)(2:-5)(1:a)", true, {}},
      {L"(1:1)(1:3)(1:a)", true, {L"a", L"", L""}},
      {L"(1:1)(1:2)(9:a)(1:b)", true, {L"", L""}},
      {L"(1:1)(1:2)(1:a)(99999999999:b)", true, {L"a", L""}},
      {L"(1:1)(1:1)(2147483647:x)", true, {L""}},
      {L"(1:1)(1:2)(1:a)(1:b)(1:c)", true, {L"a", L"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    // The old element must be gone in every case, including those that return false.
    OVStringArray array = MakeArray({L"previous"});
    EXPECT_EQ(array.Deserialize(c.record), c.result);
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

TEST(OVStringArray, Deserialize_HugeCountIsCutToRecordSize) {
  OVStringArray array;
  // The record is 25 units long but claims two billion elements. Reserving storage by the claim
  // alone could exhaust memory, so the count is held to a bound the test takes loosely as 1 to
  // 2000.
  EXPECT_TRUE(array.Deserialize(L"(1:1)(10:2000000000)(1:a)"));
  EXPECT_GE(array.GetCount(), 1);
  EXPECT_LE(array.GetCount(), 2000);
  EXPECT_STREQ(array[0], L"a");
}

TEST(OVStringArray, Deserialize_OwnElementAsRecord) {
  OVStringArray array = MakeArray({L"(1:1)(1:2)(1:p)(1:q)"});
  // The record is the array's own element, which reading replaces. Its text has to stay readable
  // until the last field is done.
  EXPECT_TRUE(array.Deserialize(array[0]));
  EXPECT_EQ(ToTexts(array), (Texts{L"p", L"q"}));
}

// ---- Order ----

// Case-insensitive order, installed in place of the text service; counts its calls.
int g_modeCalls = 0;
int g_lastMode = 0;
bool g_lastFlag = false;
// Mode and flag are only recorded and do not affect the order. The globals keep the values of the
// latest call, so a test reads them right after the sort it wants to check.
int FoldedCompare(const wchar_t* a, const wchar_t* b, int mode, bool flag) {
  ++g_modeCalls;
  g_lastMode = mode;
  g_lastFlag = flag;
  return OVStringManager::CompareNoCase(a, b);
}

// Installs a comparison for the lifetime of the object, so it is taken out again even when an
// ASSERT leaves the test early. The destructor sets null rather than the previous function, so
// these objects must not be nested: the end of the inner one would also switch off the outer one.
class ScopedTextModeCompare {
 public:
  explicit ScopedTextModeCompare(OVTextModeCompareFunction compare) { ovcore::SetTextModeCompare(compare); }
  ~ScopedTextModeCompare() { ovcore::SetTextModeCompare(nullptr); }
};

// Deterministic texts: lengths 0 to 7 over a small alphabet, so many repeat.
Texts PseudoRandomTexts(int n, uint32_t seed) {
  Texts texts;
  uint32_t x = seed;
  for (int i = 0; i < n; ++i) {
    // The unsigned arithmetic wraps modulo 2^32, so a seed gives the same texts on each run.
    // Values are taken from bit 16 upwards because the lowest bits of such a generator repeat
    // after very few steps.
    x = x * 1103515245u + 12345u;
    const int length = static_cast<int>((x >> 16) % 8);
    std::wstring text;
    for (int k = 0; k < length; ++k) {
      x = x * 1103515245u + 12345u;
      // The literal holds exactly 8 units, so an index from 0 to 7 does not reach its terminator.
      text.push_back(static_cast<wchar_t>(L"aBcDe\x00e9Z\x4e2d"[(x >> 16) % 8]));
    }
    texts.push_back(text);
  }
  return texts;
}

TEST(OVStringArray, Sort_WithoutTextServiceOrdersByUnits) {
  struct Case {
    const char* name;
    Texts input;
  };
  Texts ascending;
  Texts descending;
  // Starting at 1000 gives all numbers four digits, so the order as text is also the order as
  // numbers.
  for (int i = 0; i < 100; ++i) ascending.push_back(std::to_wstring(1000 + i));
  descending.assign(ascending.rbegin(), ascending.rend());
  const Case cases[] = {
      {"empty", {}},
      {"one", {L"x"}},
      {"two", {L"b", L"a"}},
      {"sixteen", PseudoRandomTexts(16, 1)},
      {"seventeen", PseudoRandomTexts(17, 2)},
      {"ten", PseudoRandomTexts(10, 3)},
      {"sorted", ascending},
      {"reversed", descending},
      {"all equal", Texts(500, L"same")},
      {"two values", Texts{L"b", L"a", L"b", L"a", L"b", L"a", L"b", L"a", L"b", L"a", L"b",
                           L"a", L"b", L"a", L"b", L"a", L"b", L"a", L"b", L"a"}},
      {"large", PseudoRandomTexts(20000, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVStringArray array = MakeArray(c.input);
    array.Sort(1);
    Texts expected = c.input;
    // Under unit order, texts that compare equal are identical. There is only one sorted result,
    // and the arrays can be compared element by element.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ToTexts(array), expected);
    // For the empty and the one-element case the second argument is itself the answer, hence true.
    EXPECT_TRUE(array.IsSorted(1, true));
  }
}

TEST(OVStringArray, Sort_UsesInstalledComparisonWithModeAndFlag) {
  ScopedTextModeCompare installed(FoldedCompare);
  OVStringArray array = MakeArray({L"b", L"C", L"a", L"B"});
  g_modeCalls = 0;
  // The mode reaches the comparison unchanged, and Sort passes the flag as true. SortPlain below
  // passes it as false.
  array.Sort(4);
  EXPECT_GT(g_modeCalls, 0);
  EXPECT_EQ(g_lastMode, 4);
  EXPECT_TRUE(g_lastFlag);
  ASSERT_EQ(array.GetCount(), 4);
  EXPECT_STREQ(array[0], L"a");
  // "b" and "B" compare equal here, so either may come first. Indexes 1 and 2 are therefore
  // checked without case.
  EXPECT_EQ(OVStringManager::CompareNoCase(array[1], L"b"), 0);
  EXPECT_EQ(OVStringManager::CompareNoCase(array[2], L"b"), 0);
  EXPECT_STREQ(array[3], L"C");
  array.SortPlain(1);
  EXPECT_EQ(g_lastMode, 1);
  EXPECT_FALSE(g_lastFlag);
  EXPECT_TRUE(array.IsSorted(1, false));
}

TEST(OVStringArray, Sort_LargeInputsMatchStdSortUnderInstalledComparison) {
  ScopedTextModeCompare installed(FoldedCompare);
  for (uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE(seed);
    const Texts input = PseudoRandomTexts(5000, seed);
    OVStringArray array = MakeArray(input);
    array.Sort(1);
    // This checks the order. The comparison further down re-sorts both sides by unit and so only
    // shows that no text was lost, doubled or changed.
    ASSERT_TRUE(array.IsSorted(1, false));
    // Equal-comparing texts may come in any order: compare the multisets by the
    // comparison and the exact contents.
    Texts sortedOurs = ToTexts(array);
    Texts expected = input;
    std::sort(expected.begin(), expected.end());
    std::sort(sortedOurs.begin(), sortedOurs.end());
    EXPECT_EQ(sortedOurs, expected);
  }
}

TEST(OVStringArray, SortWithWorker_SortsWithSecondThread) {
  for (int n : {2, 17, 100, 50000}) {
    SCOPED_TRACE(n);
    const Texts input = PseudoRandomTexts(n, static_cast<uint32_t>(n));
    OVStringArray array = MakeArray(input);
    // No comparison is installed, so unit order applies and the result has to equal that of
    // std::sort exactly, however the work was shared.
    array.SortWithMode(1, true, true);
    Texts expected = input;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ToTexts(array), expected);
  }
}

TEST(OVStringArray, IsSorted_Table) {
  struct Case {
    Texts elements;
    // Returned as the answer when the array has fewer than two elements and there is nothing to
    // compare.
    bool resultForShortArray;
    bool expected;
  };
  // Equal neighbours count as sorted. With three elements the short-array answer plays no part: a,
  // c, b is unsorted although it is true.
  const Case cases[] = {
      {{}, true, true},       {{}, false, false},
      {{L"z"}, false, false}, {{L"z"}, true, true},
      {{L"a", L"a", L"b"}, false, true},
      {{L"a", L"c", L"b"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elements.size());
    EXPECT_EQ(MakeArray(c.elements).IsSorted(1, c.resultForShortArray), c.expected);
  }
}

TEST(OVStringArray, RemoveDuplicates_Table) {
  struct Case {
    const char* name;
    Texts input;
    Texts expected;
  };
  Texts twenty;
  for (int i = 0; i < 5; ++i) twenty.insert(twenty.end(), {L"A", L"b", L"a", L"B"});
  Texts sixteen;
  for (int i = 0; i < 4; ++i) sixteen.insert(sixteen.end(), {L"A", L"b", L"a", L"B"});
  Texts manyDistinct;
  // The index runs modulo 25, so item0 to item24 are followed by item0 to item14 again. Of the 40
  // texts 25 remain, in the order of their first appearance.
  for (int i = 0; i < 40; ++i) manyDistinct.push_back(L"item" + std::to_wstring(i % 25));
  Texts manyExpected;
  for (int i = 0; i < 25; ++i) manyExpected.push_back(L"item" + std::to_wstring(i));
  // Case is ignored, and the first spelling stays: from A, b, a, B remain "A" and "b". An empty
  // text is a value like any other and is kept once.
  const Case cases[] = {
      {"empty", {}, {}},
      {"one", {L"x"}, {L"x"}},
      {"small", {L"A", L"b", L"a", L"B"}, {L"A", L"b"}},
      {"sixteen", sixteen, {L"A", L"b"}},
      {"hash path", twenty, {L"A", L"b"}},
      {"order kept", manyDistinct, manyExpected},
      {"empties", {L"", L"x", L"", L"X", L"y"}, {L"", L"x", L"y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVStringArray array = MakeArray(c.input);
    array.RemoveDuplicates();
    EXPECT_EQ(ToTexts(array), c.expected);
  }
}

// Two different texts with the same 64-bit hash. The hash is h = h * 65599 + c modulo
// 2^64; for any odd factor, a Thue-Morse text of 1024 units and its complement collide.
std::wstring ThueMorse(wchar_t zero, wchar_t one) {
  std::wstring text;
  // The parity of the set bits in i picks the unit, so the text for a and b begins a, b, b, a. The
  // two hashes differ by a multiple of the product of 65599^(2^k) - 1 for k from 0 to 9. For an
  // odd factor these terms contain at least 1, then 3, 4 and so on up to 11 twos, 64 in all, so
  // the difference vanishes modulo 2^64.
  for (unsigned i = 0; i < 1024; ++i) text.push_back((__builtin_popcount(i) & 1) ? one : zero);
  return text;
}

TEST(OVStringArray, HashCollision_TextsStayDistinct) {
  const std::wstring firstText = ThueMorse(L'a', L'b');
  const std::wstring secondText = ThueMorse(L'b', L'a');
  const wchar_t* first = firstText.c_str();
  const wchar_t* second = secondText.c_str();
  // If the hashes stopped colliding, the checks below would pass without testing anything, so the
  // test ends here in that case.
  ASSERT_EQ(OVString::GetHash64(first, false), OVString::GetHash64(second, false));
  ASSERT_EQ(OVString::GetHash64(first, true), OVString::GetHash64(second, true));
  ASSERT_NE(firstText, secondText);

  Texts input;
  // The two texts alternate, ten of each. Comparing by hash alone would leave only the first one.
  for (int i = 0; i < 20; ++i) input.push_back(i % 2 == 0 ? first : second);
  OVStringArray array = MakeArray(input);
  array.RemoveDuplicates();
  EXPECT_EQ(ToTexts(array), (Texts{first, second}));

  OVUniqueStringArray unique(true);
  EXPECT_EQ(unique.Add(first), 0);
  EXPECT_FALSE(unique.Contains(second));
  // The hash is already present, so only a comparison of the texts themselves can show that this
  // one is new.
  EXPECT_EQ(unique.Add(second), 1);
  EXPECT_EQ(unique.Add(second), -1);
  EXPECT_TRUE(unique.Contains(second));

  OVUniqueStringArray folded(false);
  EXPECT_EQ(folded.Add(first), 0);
  EXPECT_EQ(folded.Add(second), 1);
}

// ---- Unique string array ----

TEST(OVUniqueStringArray, Add_RefusesTextsItHolds) {
  struct Case {
    bool caseSensitive;
    const wchar_t* second;
    // Index of the added text, or -1 when it was refused.
    int expected;
  };
  const Case cases[] = {
      {true, L"Track", -1},
      {true, L"track", 1},
      {false, L"Track", -1},
      {false, L"TRACK", -1},
      {false, L"Track 2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.caseSensitive << " " << c.second);
    OVUniqueStringArray array(c.caseSensitive);
    EXPECT_EQ(array.Add(L"Track"), 0);
    EXPECT_EQ(array.Add(c.second), c.expected);
    EXPECT_EQ(array.GetCount(), c.expected < 0 ? 1 : 2);
    // Holds in each case: the text was either just added or refused because an equal one is there.
    EXPECT_TRUE(array.Contains(c.second));
  }
}

TEST(OVUniqueStringArray, InsertAtContainsAndRemoveAll) {
  OVUniqueStringArray array(false);
  EXPECT_EQ(array.Add(L"b"), 0);
  EXPECT_EQ(array.InsertAt(0, L"a"), 0);
  // "b" is held and case is ignored, so "B" is refused and nothing moves.
  EXPECT_EQ(array.InsertAt(0, L"B"), -1);
  EXPECT_EQ(ToTexts(array.GetArray()), (Texts{L"a", L"b"}));
  EXPECT_TRUE(array.Contains(L"A"));
  EXPECT_FALSE(array.Contains(L"c"));
  // The list and the knowledge of which texts it holds must be cleared together. Otherwise
  // Contains would still find "a" and the next Add would refuse it.
  array.RemoveAll();
  EXPECT_EQ(array.GetCount(), 0);
  EXPECT_FALSE(array.Contains(L"a"));
  EXPECT_EQ(array.Add(L"a"), 0);
  EXPECT_EQ(array.Add(L""), 1);
  // Null counts as an empty text, and that was added just before.
  EXPECT_EQ(array.Add(nullptr), -1);
}

TEST(OVUniqueStringArray, ManyTexts_EachAddedOnce) {
  OVUniqueStringArray array(true);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3000; ++i) {
      const int index = array.Add(OVString(i));
      // In the first round each text is new and gets the next index, i. In the second all of them
      // are refused, so the count stays at 3000.
      EXPECT_EQ(index, round == 0 ? i : -1);
    }
  }
  EXPECT_EQ(array.GetCount(), 3000);
}

// ---- String array members of OVString ----

TEST(OVStringArrayMembers, CollectBetween_CollectsEverySpan) {
  struct Case {
    const wchar_t* text;
    bool includeMarkers;
    // When true, inner markers are paired off, so "[a[b]c]" gives "a[b]c". When false the span
    // ends at the first closing marker and gives "a[b".
    bool nested;
    Texts expected;
  };
  // An empty span yields an empty element, while an opening marker that is not closed yields
  // nothing. Finding no span still returns true.
  const Case cases[] = {
      {L"a[b]c[d]e", false, false, {L"b", L"d"}},
      {L"a[b]c[d]e", true, false, {L"[b]", L"[d]"}},
      {L"[][x", false, false, {L""}},
      {L"[a[b]c]", false, true, {L"a[b]c"}},
      {L"[a[b]c]", false, false, {L"a[b"}},
      {L"none", false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The spans are added behind existing contents, so this element has to stay in front.
    OVStringArray out = MakeArray({L"kept"});
    EXPECT_TRUE(OVString(c.text).CollectBetween(out, L"[", L"]", true, 0, c.includeMarkers,
                                                 c.nested));
    Texts expected = {L"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(ToTexts(out), expected);
  }
}

TEST(OVStringArrayMembers, ReplaceArrays_UsesShorterList) {
  OVString text(L"cat and dog and Cat");
  const OVStringArray finds = MakeArray({L"cat", L"dog", L"and"});
  const OVStringArray replacements = MakeArray({L"dog", L"cat"});
  // "and" has no partner in the shorter list and is left alone, so two replacements are counted.
  EXPECT_EQ(text.ReplaceArrays(finds, replacements, true), 2);
  // The pairs must be applied in one pass over the text. One after the other, "cat" would become
  // "dog" and then "cat" again, giving "cat and cat and Cat".
  EXPECT_STREQ(text, L"dog and cat and Cat");
  OVString folded(L"cat and dog and Cat");
  // Without case the last "Cat" matches too, which makes three.
  EXPECT_EQ(folded.ReplaceArrays(finds, replacements, false), 3);
  EXPECT_STREQ(folded, L"dog and cat and dog");
  EXPECT_EQ(folded.ReplaceArrays(OVStringArray(), replacements, false), 0);
}

TEST(OVStringArrayMembers, Tokenize_WorkedExamples) {
  struct Case {
    bool skipSpace;
    bool innerPunctuation;
    Texts tokens;
    std::vector<int> kinds;
  };
  // The kinds in these results are 1 for space, 2 for a word, 3 for a number and 4 for
  // punctuation, one per token. With inner punctuation allowed, the apostrophe stays inside
  // "it's"; otherwise the word falls into three tokens.
  const Case cases[] = {
      {true, true, {L"it's", L"42", L"!"}, {2, 3, 4}},
      {true, false, {L"it", L"'", L"s", L"42", L"!"}, {2, 4, 2, 3, 4}},
      {false, true, {L"it's", L" ", L"42", L"!"}, {2, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.skipSpace << c.innerPunctuation);
    OVStringArray tokens = MakeArray({L"old"});
    OVIntArray kinds;
    // An old kind, like the old token above, must be replaced so that both lists stay the same
    // length.
    kinds.Add(9);
    OVString(L"it's 42!").Tokenize(tokens, kinds, c.skipSpace, c.innerPunctuation);
    EXPECT_EQ(ToTexts(tokens), c.tokens);
    std::vector<int> readKinds;
    for (int i = 0; i < kinds.GetCount(); ++i) readKinds.push_back(kinds[i]);
    EXPECT_EQ(readKinds, c.kinds);
  }
  OVStringArray strings;
  // Two spaces in a row form one token, not two.
  OVString(L"a  b").TokenizeStrings(strings, false);
  EXPECT_EQ(ToTexts(strings), (Texts{L"a", L"  ", L"b"}));
}

TEST(OVStringArrayMembers, Tokenize_OfOwnElement) {
  OVStringArray tokens = MakeArray({L"one two"});
  OVIntArray kinds;
  // The string being split is an element of the array that receives the tokens. Emptying the array
  // first would destroy the text before it was read.
  tokens[0].Tokenize(tokens, kinds, true, false);
  EXPECT_EQ(ToTexts(tokens), (Texts{L"one", L"two"}));
}

TEST(OVStringArrayMembers, RegexSearch_WorkedExamples) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    bool caseSensitive;
    bool found;
    Texts captures;
    int matchStart;
    int charactersAfter;
  };
  // A group that took no part in the match gives an empty capture. In "xxabcyy" the match starts
  // at 2 and is 3 long, which leaves 2 characters of 7 after it. The empty match at the end of
  // "abc" is reported as not found, while in an empty text it is found at 0. An incomplete pattern
  // also returns false.
  const Case cases[] = {
      {L"xxacyy", L"a(b)?c", true, true, {L""}, 2, 2},
      {L"XXACYY", L"a(b)?c", false, true, {L""}, 2, 2},
      {L"xxabcyy", L"a(b)?(c)", true, true, {L"b", L"c"}, 2, 2},
      {L"abc", L"$", true, false, {}, -7, -7},
      {L"", L"$", true, true, {}, 0, 0},
      {L"abc", L"a(b", true, false, {}, -7, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " / " << c.pattern);
    OVStringArray captures = MakeArray({L"old"});
    // A failed search leaves both numbers as they were, which -7 makes visible, but it still
    // empties the captures.
    int matchStart = -7;
    int charactersAfter = -7;
    EXPECT_EQ(OVString(c.text).RegexSearch(c.pattern, c.caseSensitive, captures, nullptr,
                                           &matchStart, &charactersAfter),
              c.found);
    EXPECT_EQ(ToTexts(captures), c.captures);
    EXPECT_EQ(matchStart, c.matchStart);
    EXPECT_EQ(charactersAfter, c.charactersAfter);
  }
  OVRegexCache cache(4);
  OVStringArray captures;
  // The two positions may be left out by passing null. With a cache given, the pattern used here
  // is kept in it, so it holds one entry afterwards.
  EXPECT_TRUE(OVString(L"key=value").RegexSearch(L"(\\w+)=(\\w+)", true, captures, &cache,
                                                 nullptr, nullptr));
  EXPECT_EQ(ToTexts(captures), (Texts{L"key", L"value"}));
  EXPECT_EQ(cache.GetCount(), 1);
}

}  // namespace
