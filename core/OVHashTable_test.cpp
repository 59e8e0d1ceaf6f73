/*
 * Holds the hash table templates and their block pool to exact figures: bucket counts, the order
 * in which keys come out, and bytes used. A walk starts with GetFirst, whose OVHashPosition is
 * then moved on by GetNext, GetNextKey or GetNextPair until they report the end. Order tests add
 * and remove keys in a set sequence, because chain order depends on that history and on resizes.
 * Expected hashes and orders for text keys are read from a fixture. The pool is driven alone
 * first, then through a map.
 */
#include "core/OVHashTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testing/OVTestStrings.h"
#include "testing/OVTestSupport.h"

namespace {

using IntMap = OVHashMap<int, int>;
using IntSet = OVHashSet<int>;
using ovtest::Split;

// Also checks the state the walk ends in, so every caller proves that the last GetNext leaves
// bucket -1 and a null node behind.
std::vector<int> KeysInOrder(const IntMap& map) {
  std::vector<int> keys;
  OVHashPosition position = map.GetFirst();
  while (IntMap::Node* node = map.GetNext(position)) keys.push_back(node->key);
  EXPECT_EQ(position.bucket, -1);
  EXPECT_EQ(position.node, nullptr);
  return keys;
}

std::vector<std::wstring> KeysInOrder(const OVStringMap& map) {
  std::vector<std::wstring> keys;
  OVHashPosition position = map.GetFirst();
  OVString key;
  while (map.GetNextKey(position, key)) keys.push_back(key.GetText());
  EXPECT_EQ(position.bucket, -1);
  return keys;
}

// ---- Buckets and growth ----

TEST(OVHashTable, NewTableHasNoBucketsUntilFirstAdd) {
  IntMap map;
  EXPECT_EQ(map.GetBucketCount(), 0);
  EXPECT_FALSE(map.Contains(3));
  EXPECT_EQ(map.FindNode(3, true), nullptr);
  EXPECT_FALSE(map.Remove(3));
  EXPECT_TRUE(map.Add(3));
  EXPECT_EQ(map.GetBucketCount(), 7);

  IntMap hinted(1000);  // any hint gives the smallest array only
  EXPECT_EQ(hinted.GetBucketCount(), 7);
}

TEST(OVHashTable, GrowsToFixedBucketCountsAsItemsArrive) {
  struct Case {
    int items;
    int buckets;
  };
  // After the first row, rows come in pairs at the limit 2 * buckets + 2 and one item past it: 2 *
  // 7 + 2 = 16 items still fit 7 buckets, and the 17th brings 31.
  const Case cases[] = {{1, 7},     {16, 7},     {17, 31},    {64, 31},   {65, 127},
                        {256, 127}, {257, 511},  {1024, 511}, {1025, 2047}};
  IntSet set;
  // One set grows across all cases, so item counts must rise from row to row. Each key is derived
  // from the current count and is therefore new; a repeated key would leave the count unchanged
  // and the inner loop would never end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items);
    while (set.GetCount() < c.items) set.Add(set.GetCount() * 7919);
    EXPECT_EQ(set.GetBucketCount(), c.buckets);
  }
}

TEST(OVHashTable, ResizeChoosesTwoToTheKMinusOne) {
  struct Case {
    int n;
    bool withSlack;
    int buckets;
  };
  // The result is the smallest 2^k - 1, from 7 up, that is not below the wanted count: 8 gives 15,
  // 127 stays 127, 128 gives 255. Slack raises the wanted count first: 106 with slack still ends
  // within 127, while 107 goes beyond it.
  const Case cases[] = {{100, true, 127}, {100, false, 127}, {7, false, 7},  {8, false, 15},
                        {0, false, 7},    {107, true, 255},  {106, true, 127}, {127, false, 127},
                        {128, false, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << (c.withSlack ? " with slack" : ""));
    IntMap map;
    map.Resize(c.n, c.withSlack);
    EXPECT_EQ(map.GetBucketCount(), c.buckets);
  }
}

TEST(OVHashTable, NeedsGrowPastTwiceBucketsPlusTwo) {
  EXPECT_TRUE(OVHashTable::NeedsGrow(0, 0));
  EXPECT_FALSE(OVHashTable::NeedsGrow(16, 7));
  EXPECT_TRUE(OVHashTable::NeedsGrow(17, 7));
}

// ---- Iteration order ----

TEST(OVHashTable, IterationOrderFollowsBucketsChainsAndResizes) {
  // Integer keys hash to themselves. 0, 217 and 434 share bucket 0 both with 7 and
  // with 31 buckets; the 17th key resizes the table, which reverses their chain.
  struct Step {
    const char* what;
    std::vector<int> add;
    std::vector<int> remove;
    std::vector<int> order;
    int buckets;
  };
  // Each step continues with the table the previous one left, so the rows can't be reordered. With
  // 7 buckets the bucket is key % 7, which chains 1, 8 and 15 in bucket 1. With 31 it is key % 31,
  // so these three stand alone and the new key 31 joins 0, 217 and 434 in bucket 0.
  const Step steps[] = {
      {"before resize", {0, 217, 434, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15}, {},
       {0, 217, 434, 1, 8, 15, 2, 9, 3, 10, 4, 11, 5, 12, 6, 13}, 7},
      {"17th key resizes", {16}, {},
       {434, 217, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}, 31},
      {"new key goes behind older ones", {31}, {},
       {434, 217, 0, 31, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}, 31},
      {"removal inside a chain", {}, {217},
       {434, 0, 31, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}, 31},
      {"removal of chain heads", {}, {434, 1},
       {0, 31, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}, 31},
      {"re-added key goes to chain end", {217}, {},
       {0, 31, 217, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16}, 31},
  };
  IntMap map;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    for (int key : step.add) EXPECT_TRUE(map.Add(key));
    for (int key : step.remove) EXPECT_TRUE(map.Remove(key));
    EXPECT_EQ(KeysInOrder(map), step.order);
    EXPECT_EQ(map.GetBucketCount(), step.buckets);
    EXPECT_EQ(map.GetCount(), static_cast<int>(step.order.size()));
  }
}

TEST(OVHashTable, IterationOfEmptyTablesYieldsNothing) {
  IntMap noBuckets;
  // Two ways to be empty are covered: an array that was never created, and buckets whose chains
  // are all empty again.
  OVHashPosition position = noBuckets.GetFirst();
  EXPECT_EQ(noBuckets.GetNext(position), nullptr);
  EXPECT_EQ(position.bucket, -1);

  IntMap emptied;
  emptied.Add(5);
  emptied.Remove(5);
  position = emptied.GetFirst();
  EXPECT_EQ(emptied.GetNext(position), nullptr);
  EXPECT_EQ(position.bucket, -1);
  EXPECT_EQ(position.node, nullptr);
}

TEST(OVHashTable, RemovingOnlyKeyOfChainLeavesBucketThatGetFirstSkips) {
  IntMap map;
  map.Add(1);
  map.Add(2);
  // Key 1 lies in bucket 1 and key 2 in bucket 2. Once key 1 is gone its chain is empty, so
  // GetFirst must search on to bucket 2.
  EXPECT_EQ(map.GetFirst().bucket, 1);
  EXPECT_TRUE(map.Remove(1));
  EXPECT_FALSE(map.Remove(1));
  OVHashPosition position = map.GetFirst();
  EXPECT_EQ(position.bucket, 2);
  EXPECT_EQ(map.GetNext(position)->key, 2);
}

TEST(OVHashTable, RemoveAllKeepsBucketsAndEmpties) {
  IntMap map;
  // 40 items pass the limit of 16 for 7 buckets but not that of 64 for 31, so 31 buckets exist
  // when RemoveAll runs.
  for (int i = 0; i < 40; ++i) map.SetValue(i, i * 2);
  map.RemoveAll();
  EXPECT_EQ(map.GetCount(), 0);
  EXPECT_EQ(map.GetBucketCount(), 31);
  EXPECT_FALSE(map.Contains(3));
  EXPECT_EQ(map.GetFirst().node, nullptr);
}

// ---- Map operations ----

TEST(OVHashTable, LookupAndSetValueFollowReplaceRule) {
  IntMap map;
  int value = 99;
  EXPECT_FALSE(map.Lookup(4, value));
  EXPECT_EQ(value, 99);  // untouched when absent
  // The third argument matters only for a key already present: false keeps the old value and
  // returns false, true overwrites it and returns true. An absent key is added even with false.
  EXPECT_TRUE(map.SetValue(4, 40, false));
  EXPECT_TRUE(map.Lookup(4, value));
  EXPECT_EQ(value, 40);
  EXPECT_FALSE(map.SetValue(4, 41, false));
  EXPECT_TRUE(map.Lookup(4, value));
  EXPECT_EQ(value, 40);
  EXPECT_TRUE(map.SetValue(4, 42, true));
  EXPECT_TRUE(map.Lookup(4, value));
  EXPECT_EQ(value, 42);
}

TEST(OVHashTable, FindOrAddReportsAddedAndHonoursAddIfMissing) {
  IntMap map;
  bool added = true;
  EXPECT_EQ(map.FindOrAdd(8, &added, false), nullptr);
  EXPECT_FALSE(added);
  IntMap::Node* node = map.FindOrAdd(8, &added, true);
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(added);
  EXPECT_EQ(node->value, 0);  // new values start empty
  node->value = 80;
  EXPECT_EQ(map.FindOrAdd(8, &added, true), node);
  EXPECT_FALSE(added);
  EXPECT_EQ(map.GetCount(), 1);
}

TEST(OVHashTable, Int64SetComparesBothHalves) {
  OVInt64Set set;
  // The keys differ only in their upper 32 bits. low hashes to 5, its lower half, so the hash
  // can't tell such keys apart and the whole 64 bits must be compared.
  const uint64_t low = 0x0000000100000005ULL;
  const uint64_t high = 0x0000000200000005ULL;
  EXPECT_EQ(set.Hash(low), 5u);
  EXPECT_TRUE(set.Add(low));
  EXPECT_TRUE(set.Add(high));
  EXPECT_FALSE(set.Add(low));
  EXPECT_TRUE(set.Contains(high));
  EXPECT_FALSE(set.Contains(0x0000000300000005ULL));
  EXPECT_EQ(set.GetCount(), 2);
}

TEST(OVHashTable, PtrKeyMapHashesPointerValue) {
  OVPtrKeyMap<int> map;
  int items[3] = {};
  for (int i = 0; i < 3; ++i) map.SetValue(&items[i], i);
  int value = -1;
  EXPECT_TRUE(map.Lookup(&items[2], value));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(map.Hash(&items[1]), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&items[1])));
}

// ---- Text keys ----

TEST(OVStringMap, KeysMatchIgnoringCase) {
  OVStringMap map;
  EXPECT_TRUE(map.SetValue(L"Content-Type", L"text/xml"));
  bool added = true;
  OVStringMap::Node* node = map.FindOrAdd(L"CONTENT-TYPE", &added);
  ASSERT_NE(node, nullptr);
  EXPECT_FALSE(added);
  EXPECT_TRUE(node->key == L"Content-Type");  // the first spelling stays
  EXPECT_FALSE(map.Add(L"content-type"));
  OVString value;
  EXPECT_TRUE(map.Lookup(L"content-TYPE", value));
  EXPECT_TRUE(value == L"text/xml");
  EXPECT_EQ(map.GetCount(), 1);
  EXPECT_TRUE(map.Remove(L"CoNtEnT-tYpE"));
  EXPECT_EQ(map.GetCount(), 0);
}

TEST(OVStringMap, GetNextPair_CopiesEachPairOnceThenLeavesItsOutputsAlone) {
  OVStringMap map;
  OVString key(L"key"), value(L"value");
  OVHashPosition position = map.GetFirst();
  EXPECT_FALSE(map.GetNextPair(position, key, value));
  EXPECT_EQ(key, L"key");
  EXPECT_EQ(value, L"value");

  map.SetValue(L"Name", L"a\0b");  // the value's text stops at its NUL
  map.SetValue(L"Empty", L"");
  // Pairs arrive in bucket order and are sorted before the comparison, so this test doesn't depend
  // on how the names hash.
  std::vector<std::pair<std::wstring, std::wstring>> pairs;
  position = map.GetFirst();
  while (map.GetNextPair(position, key, value)) pairs.emplace_back(ovtest::Wide(key), ovtest::Wide(value));
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(ovtest::Wide(key), pairs.back().first);  // the end changed nothing
  EXPECT_FALSE(map.GetNextPair(position, key, value));
  std::sort(pairs.begin(), pairs.end());
  EXPECT_EQ(pairs, (std::vector<std::pair<std::wstring, std::wstring>>{{L"Empty", L""}, {L"Name", L"a"}}));
}

TEST(OVStringMap, EmptyAndNullTextHashToZeroAndLandInBucketZero) {
  OVStringSet set;
  // Null counts as the empty text: both hash to 0, so Add(nullptr) finds the empty key added
  // before and returns false.
  EXPECT_EQ(set.Hash(L""), 0u);
  EXPECT_EQ(set.Hash(nullptr), 0u);
  EXPECT_TRUE(set.Add(L""));
  EXPECT_FALSE(set.Add(nullptr));
  EXPECT_TRUE(set.Contains(nullptr));
  OVHashPosition position = set.GetFirst();
  EXPECT_EQ(position.bucket, 0);
  OVString key(L"x");
  EXPECT_TRUE(set.GetNextKey(position, key));
  EXPECT_TRUE(key.IsEmpty());
  EXPECT_FALSE(set.GetNextKey(position, key));
}

TEST(OVStringMap, HashAndIterationOrderMatchIndependentModel) {
  // Each fixture line is a kind followed by tab-separated fields. A hash line stands alone; a
  // scenario line starts a fresh map, and the ops, order and buckets lines after it act on that
  // map, so line order matters.
  std::wstring fixture = ovtest::ReadUtf8File(ovtest::FixturePath(L"hash_order.txt"));
  ASSERT_FALSE(fixture.empty());
  OVStringSet hasher;
  int scenarios = 0;
  int hashes = 0;
  std::unique_ptr<OVStringMap> map;
  std::wstring scenario;
  for (const std::wstring& line : Split(fixture, L'\n')) {
    if (line.empty()) continue;
    std::vector<std::wstring> fields = Split(line, L'\t');
    ASSERT_GE(fields.size(), 2u) << "fixture line";
    const std::wstring& kind = fields[0];
    if (kind == L"hash") {
      ASSERT_EQ(fields.size(), 3u);
      SCOPED_TRACE(testing::Message() << "hash of \"" << fields[1] << "\"");
      EXPECT_EQ(hasher.Hash(fields[1].c_str()), std::stoul(fields[2]));
      ++hashes;
    } else if (kind == L"scenario") {
      scenario = fields[1];
      map = std::make_unique<OVStringMap>();
      ++scenarios;
    } else if (kind == L"ops") {
      ASSERT_TRUE(map);
      for (const std::wstring& op : Split(fields[1], L'|')) {
        std::wstring key = op.substr(1);
        if (op[0] == L'+') {
          // With false, a key added again in another case keeps both its first spelling and its
          // first value. Replacing the value would pair the old spelling with the new one's text
          // and break the value check under order.
          map->SetValue(key.c_str(), (L"value of " + key).c_str(), false);
        } else {
          map->Remove(key.c_str());
        }
      }
    } else if (kind == L"order") {
      SCOPED_TRACE(testing::Message() << "scenario " << scenario);
      ASSERT_TRUE(map);
      EXPECT_EQ(KeysInOrder(*map), Split(fields[1], L'|'));
      // GetNextPair walks the same order, and values travel with their keys through
      // every resize.
      OVHashPosition position = map->GetFirst();
      OVString key, value;
      std::vector<std::wstring> pairKeys;
      while (map->GetNextPair(position, key, value)) {
        pairKeys.push_back(ovtest::Wide(key));
        EXPECT_EQ(ovtest::Wide(value), L"value of " + ovtest::Wide(key));
      }
      EXPECT_EQ(pairKeys, KeysInOrder(*map));
    } else if (kind == L"buckets") {
      SCOPED_TRACE(testing::Message() << "scenario " << scenario);
      ASSERT_TRUE(map);
      EXPECT_EQ(map->GetBucketCount(), std::stoi(fields[1]));
    }
  }
  // Lines of an unknown kind are skipped silently, so these totals keep a short or misread fixture
  // from passing with little checked.
  EXPECT_EQ(scenarios, 4);
  EXPECT_EQ(hashes, 8);
}

// ---- Block pool ----

TEST(OVBlockPool, PiecesComeFromFrontAndOversizedRequestGetsExactBlock) {
  // The arguments are the block size and the minimum of free bytes. The two pieces take 16 + 8 =
  // 24 bytes and leave 40, above the minimum of 16, so the block stays open when the large request
  // passes it by.
  OVBlockPool pool(64, 16);
  unsigned char* first = static_cast<unsigned char*>(pool.Alloc(nullptr, 16));
  unsigned char* second = static_cast<unsigned char*>(pool.Alloc("abcdefgh", 8));
  EXPECT_EQ(second, first + 16);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second), 8), "abcdefgh");
  EXPECT_EQ(pool.GetOpenBlockCount(), 1);

  size_t before = pool.GetMemoryUsage();
  void* large = pool.Alloc(nullptr, 1000);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(pool.GetOpenBlockCount(), 2);
  // The new block holds exactly the 1000 bytes asked for, plus its two header words.
  EXPECT_EQ(pool.GetMemoryUsage() - before, 1000u + 2 * sizeof(int32_t));
  // The next request fits the first block again.
  EXPECT_EQ(pool.Alloc(nullptr, 8), first + 24);
}

TEST(OVBlockPool, BlockRetiresWhenBelowMinimumFree) {
  OVBlockPool pool(64, 16);
  pool.Alloc(nullptr, 56);  // 8 bytes left, below the minimum
  // Falling below the minimum doesn't retire a block at once; that happens when a later request is
  // too large for it, here 16 bytes against 8.
  EXPECT_EQ(pool.GetOpenBlockCount(), 1);
  pool.Alloc(nullptr, 16);  // does not fit: the first block retires, a new one serves
  EXPECT_EQ(pool.GetOpenBlockCount(), 1);
  EXPECT_EQ(pool.GetFullBlockCount(), 1);
  pool.FreeAll();
  EXPECT_EQ(pool.GetOpenBlockCount(), 0);
  EXPECT_EQ(pool.GetFullBlockCount(), 0);
  EXPECT_EQ(pool.GetMemoryUsage(), sizeof(OVBlockPool));
}

TEST(OVBlockPool, AtMostEightBlocksStayOpenForMisfits) {
  OVBlockPool pool(64, 1);
  // Each 40-byte piece leaves 24 free bytes, too few for the next 40 bytes but above
  // the minimum, so blocks stay open until the ninth and later ones retire.
  for (int i = 0; i < 12; ++i) pool.Alloc(nullptr, 40);
  // Twelve pieces need twelve blocks. Eight stay open after being passed over, the newest is open
  // as well, and the other three are retired: 9 + 3 = 12.
  EXPECT_EQ(pool.GetOpenBlockCount(), 9);
  EXPECT_EQ(pool.GetFullBlockCount(), 3);
  // A small piece still fits one of the open blocks.
  pool.Alloc(nullptr, 20);
  EXPECT_EQ(pool.GetOpenBlockCount() + pool.GetFullBlockCount(), 12);
}

TEST(OVBlockPool, TableWithPoolServesNodesFromOneBlockAndRefillsAfterRemoveAll) {
  IntMap map;
  map.UseBlockPool(true, 65536);
  EXPECT_TRUE(map.HasBlockPool());
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // SetValue returns true for all 1000 keys in each round only if RemoveAll emptied the table.
    // Adding round to the value makes a node left from an earlier round show up as a wrong number.
    for (int i = 0; i < 1000; ++i) EXPECT_TRUE(map.SetValue(i, i + round));
    int value = -1;
    EXPECT_TRUE(map.Lookup(999, value));
    EXPECT_EQ(value, 999 + round);
    size_t withAll = map.GetMemoryUsage();
    EXPECT_TRUE(map.Remove(500));
    EXPECT_EQ(map.GetMemoryUsage(), withAll);  // removed nodes keep their memory
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
  }
  // The pool is switched off while the table is empty, so no node lives in it at that moment.
  map.UseBlockPool(false, 0);
  EXPECT_FALSE(map.HasBlockPool());
  EXPECT_TRUE(map.Add(5));
}

TEST(OVBlockPool, MemoryUsageCountsNodesOrPool) {
  IntMap map;
  for (int i = 0; i < 20; ++i) map.Add(i);
  // 20 items exceed 16, so the array has 31 bucket pointers. Without a pool, the figure is the
  // table object, that array and one NodeSize per item.
  EXPECT_EQ(map.GetMemoryUsage(),
            sizeof(OVHashTable) + 31 * sizeof(void*) + 20 * static_cast<size_t>(map.NodeSize()));
  EXPECT_EQ(map.NodeSize(), static_cast<int>(sizeof(IntMap::Node)));
}

}  // namespace
