#pragma once
// Processor facts read once per process: the instruction-set feature word (the 64-bit
// string hash picks its vector code path by it) and the number of processors.
//
// Threading: both values are plain words written once; two first callers may both
// compute them and store the same value, so no lock is taken.

#include <cstdint>

// Bits of the processor feature word.
constexpr uint32_t kProcessorFeaturesKnown = 0x1;  // always set once the word is computed
constexpr uint32_t kProcessorMMX = 0x2;
constexpr uint32_t kProcessorSSE = 0x4;
constexpr uint32_t kProcessorSSE2 = 0x8;
constexpr uint32_t kProcessorSSE3 = 0x10;
constexpr uint32_t kProcessorSSSE3 = 0x20;
constexpr uint32_t kProcessorSSE4a = 0x40;
constexpr uint32_t kProcessorSSE41 = 0x80;
constexpr uint32_t kProcessorSSE42 = 0x100;
constexpr uint32_t kProcessorAVX = 0x200;
constexpr uint32_t kProcessorLongMode = 0x400;    // 64-bit long mode
constexpr uint32_t kProcessorIntelAtom = 0x10000;

// Executes CPUID with leaf (sub-leaf 0) and stores EAX, EBX, ECX and EDX in that order.
void ReadCpuid(int out[4], int leaf);

// Something that answers CPUID queries: ReadCpuid, or a recorded processor in tests.
using OVCpuidReader = void (*)(int out[4], int leaf);

// The cached feature word, computed from CPUID by the first call.
uint32_t GetProcessorFeatures();
namespace ovcore {
// The feature word of the processor that reader describes (never cached).
uint32_t ComputeProcessorFeatures(OVCpuidReader reader);
}  // namespace ovcore

// A GenuineIntel processor of family 6, model 28, 38 or 54.
bool IsIntelAtom();
bool IsIntelAtom(OVCpuidReader reader);

// The number of processors GetSystemInfo reports, at least 1, cached by the first call.
int GetCachedProcessorCount();
namespace ovcore {
// A reported processor count made usable: at least 1.
int NormalizeProcessorCount(unsigned long reported);
}  // namespace ovcore
