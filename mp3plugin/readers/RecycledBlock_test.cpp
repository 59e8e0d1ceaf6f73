// The store of spare scan blocks: blocks alive at the same time never share memory,
// whether they are new or spares, on one thread or several.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "mp3plugin/readers/RecycledBlock.h"

namespace {

using ovmp3::RecycledBlock;

// Fills the whole block with a pattern of its owner; true when the block still holds it.
void Stamp(const RecycledBlock& block, uint8_t owner) { memset(block.Data(), owner, RecycledBlock::kBytes); }
bool HoldsStamp(const RecycledBlock& block, uint8_t owner) {
  const uint8_t* data = block.Data();
  for (int i = 0; i < RecycledBlock::kBytes; ++i) {
    if (data[i] != owner) return false;
  }
  return true;
}

TEST(RecycledBlockStore, BlocksAliveTogetherAreDistinctAsNewOnesAndAsSpares) {
  // More blocks than the store keeps: later rounds take spares and new ones together.
  constexpr int kHeld = RecycledBlock::kSpareBlocks + 2;
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<RecycledBlock>> held;
    for (int i = 0; i < kHeld; ++i) {
      held.push_back(std::make_unique<RecycledBlock>());
      ASSERT_NE(held.back()->Data(), nullptr);
      Stamp(*held.back(), static_cast<uint8_t>(i + 1));
    }
    for (int i = 0; i < kHeld; ++i) EXPECT_TRUE(HoldsStamp(*held[i], static_cast<uint8_t>(i + 1))) << "block " << i;
  }
}

TEST(RecycledBlockStore, ThreadsTakingAndGivingBackNeverShareABlock) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 400;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      const uint8_t owner = static_cast<uint8_t>(0x40 + t);
      for (int round = 0; round < kRounds; ++round) {
        // Two at once, as a file load holds its head cache and a scan buffer.
        RecycledBlock first;
        RecycledBlock second;
        Stamp(first, owner);
        Stamp(second, static_cast<uint8_t>(owner + 0x10));
        std::this_thread::yield();
        if (!HoldsStamp(first, owner) || !HoldsStamp(second, static_cast<uint8_t>(owner + 0x10))) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
