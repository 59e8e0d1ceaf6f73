/*
 * Does small arithmetic on plain values. The integer helpers widen to 64 bits before they add or
 * subtract, then narrow through ToInt. Apart from the random functions, which advance the state of
 * rand(), results depend on the arguments alone.
 */
#include "core/OVNumeric.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Grows by one with every seeding.
unsigned g_seedCounter = 0;

// Results of the stepping helpers are computed in 64 bits, where the 32-bit sums and
// differences of extreme arguments cannot overflow, and cut back to int.
int ToInt(int64_t value) { return static_cast<int>(value); }

}  // namespace

float MapLinear(double x, double inMin, double inMax, double outMin, double outMax) {
  if (x > inMax) x = inMax;
  if (x < inMin) x = inMin;
  const double range = inMax - inMin;
  // Returning here keeps the division below from dividing by zero.
  if (range == 0) return static_cast<float>(outMin);
  const double clamped = static_cast<float>(x);
  return static_cast<float>((clamped - inMin) * (outMax - outMin) / range + outMin);
}

// The cast truncates toward zero, so the half takes the sign of x: -2.5 becomes -3.0, then -3.
int RoundToInt(double x) { return static_cast<int>(x > 0 ? x + 0.5 : x - 0.5); }

double Lerp(double a, double b, double t) { return (b - a) * t + a; }

int LerpRound(int a, int b, double t) { return RoundToInt(Lerp(a, b, t)); }

float DegreesToRadians(float x) { return x * 6.2831855f / 360.0f; }

float RadiansToDegrees(float x) { return x * 360.0f / 6.2831855f; }

int ZigZagIndex(int center, int step, int lo, int hi) {
  const int64_t offset = (static_cast<int64_t>(step) + 1) / 2;
  int64_t result = (step % 2 != 0) ? center + offset : center - offset;
  if (result > hi) {
    // The first position past hi lands on lo itself: center 9, step 3 in [0, 9] gives 11, then 0 +
    // (11 - 9 - 1) = 1.
    result = lo + (result - hi - 1);
  } else if (result < lo) {
    result = hi + (result - lo + 1);
  }
  return ToInt(result);
}

int CountSteps(int start, int step, int lo, int hi, int defaultValue) {
  if (start < lo || start > hi) return 0;
  if (step > 0) return ToInt((static_cast<int64_t>(hi) - start) / step + 1);
  // Both operands are zero or negative, so the quotient is not: from 10 by -3 down to 0, -10 / -3
  // + 1 = 4.
  if (step < 0) return ToInt((static_cast<int64_t>(lo) - start) / step + 1);
  return defaultValue;
}

int StepsToEnter(int start, int step, int lo, int hi, int defaultValue) {
  if (start >= lo && start <= hi) return 0;
  if (start < lo && step > 0) {
    // Adding step - 1 rounds the division up: from -5 by 2 to 0, (2 + 0 + 5 - 1) / 2 = 3.
    return ToInt((static_cast<int64_t>(step) + lo - start - 1) / step);
  }
  if (start > hi && step < 0) {
    return ToInt((static_cast<int64_t>(step) + hi - start + 1) / step);
  }
  return defaultValue;
}

int CompareInts(int a, int b, bool ascending) {
  const int order = a > b ? 1 : (a < b ? -1 : 0);
  return ascending ? order : -order;
}

int WrapIntoRange(int value, int low, int high, int delta) {
  int64_t span = static_cast<int64_t>(high) - low + 1;
  if (span < 1) span = 1;
  int64_t sum = static_cast<int64_t>(value) + delta;
  // The remainder of a negative number is negative in C++, so the sum is lifted first: -25 in [0,
  // 9] rises by 3 * 10 to 5.
  if (sum < low) sum += (low - sum + span - 1) / span * span;
  return ToInt(low + (sum - low) % span);
}

int RandomInt30() {
  // Separate statements fix the order of the draws; the first supplies the high bits.
  const int first = std::rand();
  const int second = std::rand();
  return ((first & 0x7FFF) << 15) | second;
}

int RandomInRange(int lo, int hi) {
  if (hi < lo) return lo;
  // In 64 bits: the span of the whole int range (2^32) would wrap to 0 in 32 bits and
  // divide by zero.
  const int64_t span = static_cast<int64_t>(hi) - lo + 1;
  return ToInt(lo + RandomInt30() % span);
}

float RandomFloat(float lo, float hi) {
  // The remainder is at most 32767, which keeps the scale factor below 1.
  return static_cast<float>(std::rand() % 32768) * (hi - lo) * (1.0f / 32768.0f) + lo;
}

void SeedRandom() { std::srand(static_cast<unsigned>(GetTickCount()) + g_seedCounter++); }
