/*
 * Answers questions about the calling thread and holds the number work that is not inline in the
 * header. The degree functions are a chain, NormalizeDegrees to NormalizeDegreesF to
 * NormalizeRadians, so the rule for negative angles sits in one place. Both functions with
 * whole-number results finish in RoundHalfAway.
 */
#include "system/process/OVSmallFunctions.h"

#include <cmath>
#include <cstdlib>

#include "core/OVStringManager.h"
#include "system/process/OVProcessInfo.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// Rounds half away from zero.
int RoundHalfAway(float value) { return static_cast<int>(value < 0 ? value - 0.5f : value + 0.5f); }

}  // namespace

bool IsMainThread() {
  const OVProcessInfo* info = GetProcessInfo(true);
  return info != nullptr && info->HasRecord() && GetCurrentThreadId() == info->GetMainThreadId();
}

int GetCurrentThreadPriority() { return GetThreadPriority(GetCurrentThread()); }

bool RandomChance(int percent) {
  // Each draw is cut to 15 bits, so the joined value is at most 1073741823 and stays a
  // non-negative int.
  const int random = ((std::rand() & 0x7FFF) << 15) | (std::rand() & 0x7FFF);
  return percent >= random % 100 + 1;
}

float NormalizeRadians(float radians) {
  const float turns = std::trunc(radians / kTwoPi);
  // For -450 degrees turns is -1, so two full turns are added: 720 - 450 = 270.
  if (radians < 0) return (1 - turns) * kTwoPi + radians;
  return radians - turns * kTwoPi;
}

float NormalizeDegreesF(float degrees) {
  return NormalizeRadians(degrees * kTwoPi / 360.0f) * 360.0f / kTwoPi;
}

int NormalizeDegrees(int degrees) { return RoundHalfAway(NormalizeDegreesF(static_cast<float>(degrees))); }

int MapRangeRounded(int x, int fromLow, int fromHigh, int toLow, int toHigh) {
  x = ClampValue(x, fromLow, fromHigh);
  // Has to come before the division, which would otherwise be by zero.
  if (fromHigh == fromLow) return toLow;
  const float fraction = static_cast<float>(x - fromLow) / static_cast<float>(fromHigh - fromLow);
  return RoundHalfAway(static_cast<float>(toLow) + fraction * static_cast<float>(toHigh - toLow));
}

void OVHashBuilder::AddText(const wchar_t* text, bool caseSensitive) {
  if (text == nullptr) return;
  for (; *text != 0; ++text) AddChar(caseSensitive ? *text : OVStringManager::FoldChar(*text));
}
