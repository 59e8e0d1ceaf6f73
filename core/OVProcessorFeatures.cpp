// Processor feature word and processor count, read once per process.

#include "core/OVProcessorFeatures.h"

#include <windows.h>

#include <atomic>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <cpuid.h>
#endif

namespace {

// 0 until the first query; the known bit marks a computed word.
std::atomic<uint32_t> g_processorFeatures{0};
// 0 until the first query.
std::atomic<int> g_processorCount{0};

constexpr uint32_t kVendorGenu = 0x756E6547;  // "Genu", EBX of leaf 0 on Intel parts

// The cast keeps the shift free of sign extension when bit 31 is set.
bool HasBit(int word, int bit) { return (static_cast<uint32_t>(word) >> bit) & 1u; }

}  // namespace

// On builds for other compilers or processors the registers stay zero, which
// ComputeProcessorFeatures reads as no features. Subleaf 0 is always asked for.
void ReadCpuid(int out[4], int leaf) {
  unsigned a = 0, b = 0, c = 0, d = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  __cpuid_count(static_cast<unsigned>(leaf), 0u, a, b, c, d);
#endif
  out[0] = static_cast<int>(a);
  out[1] = static_cast<int>(b);
  out[2] = static_cast<int>(c);
  out[3] = static_cast<int>(d);
}

// Takes the reader as a parameter, so the decoding can run on any register values. The known bit
// is set first, which keeps the result nonzero even without features.
uint32_t ovcore::ComputeProcessorFeatures(OVCpuidReader reader) {
  uint32_t features = kProcessorFeaturesKnown;
  int regs[4] = {};
  reader(regs, 0);
  // EAX of leaf 0 is the highest basic leaf, so leaf 1 is read only if it exists.
  if (regs[0] >= 1) {
    reader(regs, 1);
    const int ecx = regs[2];
    const int edx = regs[3];
    if (HasBit(edx, 23)) features |= kProcessorMMX;
    if (HasBit(edx, 25)) features |= kProcessorSSE;
    if (HasBit(edx, 26)) features |= kProcessorSSE2;
    if (HasBit(ecx, 0)) features |= kProcessorSSE3;
    if (HasBit(ecx, 9)) features |= kProcessorSSSE3;
    if (HasBit(ecx, 19)) features |= kProcessorSSE41;
    if (HasBit(ecx, 20)) features |= kProcessorSSE42;
    if (HasBit(ecx, 28)) features |= kProcessorAVX;
  }
  reader(regs, static_cast<int>(0x80000000u));
  // The extended leaves report their own maximum. It is compared unsigned because these numbers
  // are negative as an int.
  if (static_cast<uint32_t>(regs[0]) >= 0x80000001u) {
    reader(regs, static_cast<int>(0x80000001u));
    if (HasBit(regs[2], 6)) features |= kProcessorSSE4a;
    if (HasBit(regs[3], 29)) features |= kProcessorLongMode;
  }
  if (IsIntelAtom(reader)) features |= kProcessorIntelAtom;
  return features;
}

uint32_t GetProcessorFeatures() {
  uint32_t features = g_processorFeatures.load(std::memory_order_relaxed);
  if (features == 0) {
    features = ovcore::ComputeProcessorFeatures(ReadCpuid);
    // Threads racing here compute the same word, and no other data depends on it, so relaxed order
    // is enough.
    g_processorFeatures.store(features, std::memory_order_relaxed);
  }
  return features;
}

bool IsIntelAtom(OVCpuidReader reader) {
  int regs[4] = {};
  reader(regs, 0);
  if (regs[0] < 1 || static_cast<uint32_t>(regs[1]) != kVendorGenu) return false;
  reader(regs, 1);
  const uint32_t eax = static_cast<uint32_t>(regs[0]);
  uint32_t family = (eax >> 8) & 0xF;
  if (family == 15) family += (eax >> 20) & 0xFF;
  if (family != 6) return false;
  // The extended model supplies the high four bits. A signature of 0x106C2 gives family 6 and
  // model 0x1C, which is 28.
  const uint32_t model = ((eax >> 4) & 0xF) | (((eax >> 16) & 0xF) << 4);
  return model == 28 || model == 38 || model == 54;
}

bool IsIntelAtom() { return IsIntelAtom(ReadCpuid); }

// The result is at least 1, so a cached 0 can only mean "not asked yet". Values too large for an
// int are capped instead of turning negative.
int ovcore::NormalizeProcessorCount(unsigned long reported) {
  if (reported < 1) return 1;
  if (reported > 0x7FFFFFFFul) return 0x7FFFFFFF;
  return static_cast<int>(reported);
}

int GetCachedProcessorCount() {
  int count = g_processorCount.load(std::memory_order_relaxed);
  if (count == 0) {
    SYSTEM_INFO info = {};
    GetSystemInfo(&info);
    count = ovcore::NormalizeProcessorCount(info.dwNumberOfProcessors);
    g_processorCount.store(count, std::memory_order_relaxed);
  }
  return count;
}
