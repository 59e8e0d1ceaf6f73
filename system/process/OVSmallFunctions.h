#pragma once
// Small process and number functions: the main-thread test, the calling thread's
// priority, a random chance, angle normalisation, clamping and range mapping, and the
// running form of the string hash.
//
// Threading: any thread. RandomChance draws from the C library's generator of the
// calling thread.

#include <windows.h>

#include <cstdint>

// The calling thread is the main thread named by the process-information record (false
// without a record).
bool IsMainThread();
int GetCurrentThreadPriority();
// True when percent >= a random number from 1 to 100 (two draws of rand() joined into
// 30 bits, modulo 100, plus 1): 0 never, 100 always.
bool RandomChance(int percent);

// An angle brought into one turn with t = trunc(r / 2 pi): r - t x 2 pi, and for a
// negative r (1 - t) x 2 pi + r, so a negative whole turn gives 2 pi rather than 0.
// 2 pi is the single-precision 6.2831855.
float NormalizeRadians(float radians);
float NormalizeDegreesF(float degrees);  // through radians
int NormalizeDegrees(int degrees);       // through radians, rounded half away from zero

// x limited to at most high, then to at least low (low wins when low > high).
template <typename T>
T ClampValue(T x, T low, T high) {
  if (x > high) x = high;
  if (x < low) x = low;
  return x;
}
// x clamped into fromLow..fromHigh and mapped linearly onto toLow..toHigh in single
// precision, rounded half away from zero; toLow for a zero-width source range.
int MapRangeRounded(int x, int fromLow, int fromHigh, int toLow, int toHigh);

// An unsigned 64-bit running hash, hash = hash x 65599 + c: AddText over a whole text
// from 0 gives OVString::Hash64 of it.
class OVHashBuilder {
 public:
  explicit OVHashBuilder(uint64_t start = 0) : hash_(start) {}
  void AddChar(wchar_t c) { hash_ = hash_ * 65599 + c; }
  // Every character up to the terminator; without caseSensitive each is first folded
  // (OVStringManager::FoldChar). Null adds nothing.
  void AddText(const wchar_t* text, bool caseSensitive);
  uint64_t GetHash() const { return hash_; }

 private:
  uint64_t hash_;
};
