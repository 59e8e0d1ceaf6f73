/*
 * Checks the processor facts in two ways: against recorded processors, and against the machine the
 * tests run on. The table tests point g_processor at one row at a time and pass ReadFakeCpuid as
 * the reader, so each expected word follows from registers written in the row. The later tests
 * call the real ReadCpuid and GetSystemInfo and compare the cached values with fresh ones. The
 * rows share one global, so these tests cannot run on several threads at once.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "core/OVProcessorFeatures.h"

namespace {

// A recorded processor: the registers CPUID leaves 0, 1, 0x80000000 and 0x80000001
// answer; any other leaf answers zeros.
struct FakeProcessor {
  // Each array holds EAX, EBX, ECX and EDX in that order, the order in which ReadCpuid stores
  // them. Registers left out of an initializer are zero.
  uint32_t leaf0[4];
  uint32_t leaf1[4];
  uint32_t ext0[4];
  uint32_t ext1[4];
};

// OVCpuidReader is a plain function pointer with no room for a context argument, so the processor
// to answer for is passed through this global. It must be set before ReadFakeCpuid is asked for
// one of the four recorded leaves.
const FakeProcessor* g_processor = nullptr;

void ReadFakeCpuid(int out[4], int leaf) {
  const uint32_t* regs = nullptr;
  // The extended leaves have the top bit set and arrive as negative ints; the cast lets them match
  // the unsigned labels.
  switch (static_cast<uint32_t>(leaf)) {
    case 0: regs = g_processor->leaf0; break;
    case 1: regs = g_processor->leaf1; break;
    case 0x80000000u: regs = g_processor->ext0; break;
    case 0x80000001u: regs = g_processor->ext1; break;
  }
  for (int i = 0; i < 4; ++i) out[i] = regs != nullptr ? static_cast<int>(regs[i]) : 0;
}

constexpr uint32_t kGenu = 0x756E6547, kineI = 0x6C65746E, kntel = 0x49656E69;
constexpr uint32_t kAuth = 0x68747541, kcAMD = 0x444D4163, kenti = 0x69746E65;

// Leaf 1 EAX from family, model and their extended parts.
constexpr uint32_t Signature(uint32_t family, uint32_t model, uint32_t extFamily = 0,
                             uint32_t extModel = 0) {
  // Signature(6, 0xC, 0, 1) gives 0x106C0: extended model 1 at bit 16, family 6 at bit 8, model
  // 0xC at bit 4. Nothing is masked, so a family or model above 0xF would spill into the
  // neighbouring field.
  return (extFamily << 20) | (extModel << 16) | (family << 8) | (model << 4);
}

}  // namespace

TEST(OVProcessorFeatures, FeatureBitsFollowTheirCpuidBits) {
  struct Case {
    const char* what;
    FakeProcessor processor;
    uint32_t expected;
  };
  // These are the source bits in CPUID's numbering, not the kProcessor values: SSE3, SSSE3,
  // SSE4.1, SSE4.2 and AVX in ECX, then MMX, SSE and SSE2 in EDX. Bit 27 (OSXSAVE) is left out, so
  // the AVX row expects its flag from bit 28 alone.
  const uint32_t allLeaf1Ecx = (1u << 0) | (1u << 9) | (1u << 19) | (1u << 20) | (1u << 28);
  const uint32_t allLeaf1Edx = (1u << 23) | (1u << 25) | (1u << 26);
  // The first value of leaf0 and of ext0 is the highest leaf the processor reports. An ext0 of
  // 0x80000000 therefore hides the filled ext1, while 0x80000008 makes it count. The row with
  // complemented masks sets the bits around the wanted ones, so reading a wrong position shows up.
  // In the row "everything" the model is 0x9E, which is no Atom model, so the word stops at 0x7FF
  // without bit 16.
  const Case cases[] = {
      {"no leaf 1, no extended leaves", {{0, kGenu, kntel, kineI}, {}, {}, {}}, 0x1},
      {"leaf 1 bits present but leaf 0 reports none",
       {{0, kAuth, kcAMD, kenti}, {0, 0, allLeaf1Ecx, allLeaf1Edx}, {0x80000000u}, {}}, 0x1},
      {"MMX only", {{1, kAuth, kcAMD, kenti}, {0, 0, 0, 1u << 23}, {}, {}}, 0x3},
      {"SSE and SSE2", {{1, kAuth, kcAMD, kenti}, {0, 0, 0, (1u << 25) | (1u << 26)}, {}, {}},
       0x1 | 0x4 | 0x8},
      {"SSE3 SSSE3 SSE4.1 SSE4.2 AVX", {{1, kAuth, kcAMD, kenti}, {0, 0, allLeaf1Ecx, 0}, {}, {}},
       0x1 | 0x10 | 0x20 | 0x80 | 0x100 | 0x200},
      {"extended leaf: SSE4a and long mode",
       {{1, kAuth, kcAMD, kenti}, {}, {0x80000008u}, {0, 0, 1u << 6, 1u << 29}}, 0x1 | 0x40 | 0x400},
      {"extended leaf not reported: its bits are ignored",
       {{1, kAuth, kcAMD, kenti}, {}, {0x80000000u}, {0, 0, 1u << 6, 1u << 29}}, 0x1},
      {"unrelated bits set everywhere",
       {{1, kAuth, kcAMD, kenti}, {0, 0, ~allLeaf1Ecx, ~allLeaf1Edx}, {0x80000001u},
        {0, 0, ~(1u << 6), ~(1u << 29)}},
       0x1},
      {"everything",
       {{0xD, kGenu, kntel, kineI}, {Signature(6, 0xE, 0, 9), 0, allLeaf1Ecx, allLeaf1Edx},
        {0x80000008u}, {0, 0, 1u << 6, 1u << 29}},
       0x7FF},
      {"Atom adds bit 16",
       {{0xA, kGenu, kntel, kineI}, {Signature(6, 0xC, 0, 1), 0, 0, allLeaf1Edx}, {}, {}},
       0x1 | 0x2 | 0x4 | 0x8 | 0x10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_processor = &c.processor;
    EXPECT_EQ(ovcore::ComputeProcessorFeatures(ReadFakeCpuid), c.expected);
  }
  // The rows die with this function, so the pointer must not outlive them. EXPECT_EQ lets the loop
  // go on after a mismatch, and this line is still reached.
  g_processor = nullptr;
}

TEST(OVProcessorFeatures, IntelAtomNeedsGenuineIntelFamily6AndAtomModel) {
  struct Case {
    const char* what;
    FakeProcessor processor;
    bool atom;
  };
  // The model is the extended model times 16 plus the base model: Signature(6, 0x6, 0, 2) stands
  // for 0x26, which is 38. The last row carries an Atom signature but reports 0 as its highest
  // leaf, so leaf 1 must not be used.
  const Case cases[] = {
      {"Intel family 6 model 28 (0x1C)", {{1, kGenu, kntel, kineI}, {Signature(6, 0xC, 0, 1)}, {}, {}}, true},
      {"Intel family 6 model 38 (0x26)", {{1, kGenu, kntel, kineI}, {Signature(6, 0x6, 0, 2)}, {}, {}}, true},
      {"Intel family 6 model 54 (0x36)", {{1, kGenu, kntel, kineI}, {Signature(6, 0x6, 0, 3)}, {}, {}}, true},
      {"AMD with the same signature", {{1, kAuth, kcAMD, kenti}, {Signature(6, 0xC, 0, 1)}, {}, {}}, false},
      {"Intel model 12 without extended model", {{1, kGenu, kntel, kineI}, {Signature(6, 0xC)}, {}, {}}, false},
      {"Intel family 6 model 42", {{1, kGenu, kntel, kineI}, {Signature(6, 0xA, 0, 2)}, {}, {}}, false},
      {"Intel family 15 with extended family", {{1, kGenu, kntel, kineI}, {Signature(15, 0xC, 1, 1)}, {}, {}}, false},
      {"Intel family 5 model 28", {{1, kGenu, kntel, kineI}, {Signature(5, 0xC, 0, 1)}, {}, {}}, false},
      {"Intel without leaf 1", {{0, kGenu, kntel, kineI}, {Signature(6, 0xC, 0, 1)}, {}, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_processor = &c.processor;
    EXPECT_EQ(IsIntelAtom(ReadFakeCpuid), c.atom);
  }
  g_processor = nullptr;
}

TEST(OVProcessorFeatures, CachedWordMatchesThisProcessor) {
  const uint32_t features = GetProcessorFeatures();
  EXPECT_EQ(features & kProcessorFeaturesKnown, kProcessorFeaturesKnown);
  EXPECT_EQ(GetProcessorFeatures(), features);
  // Computing the word again from the real CPUID shows that the cache holds the plain result with
  // nothing added or lost.
  EXPECT_EQ(features, ovcore::ComputeProcessorFeatures(ReadCpuid));
#if defined(_WIN64)
  // Every x86-64 processor has SSE2 and long mode.
  EXPECT_EQ(features & (kProcessorSSE2 | kProcessorLongMode), kProcessorSSE2 | kProcessorLongMode);
#endif
  // The system's own answers agree where it has one.
  EXPECT_EQ((features & kProcessorSSE2) != 0,
            IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE);
  int regs[4] = {};
  ReadCpuid(regs, 0);
  // Leaf 0 returns the highest standard leaf in EAX; at least 1 means the feature leaf can be
  // read.
  EXPECT_GE(regs[0], 1);
}

TEST(OVProcessorFeatures, ProcessorCountIsAtLeastOneAndMatchesTheSystem) {
  EXPECT_EQ(ovcore::NormalizeProcessorCount(0), 1);
  EXPECT_EQ(ovcore::NormalizeProcessorCount(1), 1);
  EXPECT_EQ(ovcore::NormalizeProcessorCount(64), 64);
  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  // Both sides start from GetSystemInfo, which counts the processors of the current group only, so
  // they agree on machines with several groups too.
  EXPECT_EQ(GetCachedProcessorCount(), ovcore::NormalizeProcessorCount(info.dwNumberOfProcessors));
  EXPECT_EQ(GetCachedProcessorCount(), GetCachedProcessorCount());
}
