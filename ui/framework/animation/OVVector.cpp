// Float vectors, clamping and sampled float lists.

#include "ui/framework/animation/OVVector.h"

#include <cmath>

// Length, clamping and curve sampling work on their own values and share no state. OVFloatList
// reads through Get, so a lookup beyond the stored values gives 0 rather than an error.
float OVVector3::Length() const {
  float squared = x * x + y * y + z * z;
  return squared == 0.0f ? 0.0f : std::sqrt(squared);
}

OVVector3 OVVector3::Normalized() const {
  float length = Length();
  return length == 0.0f ? OVVector3() : *this / length;
}

// If low exceeds high, low wins: ClampFloat(5, 10, 3) drops to 3, then rises to 10.
float ClampFloat(float value, float low, float high) {
  if (value > high) value = high;
  if (value < low) value = low;
  return value;
}

float AbsFloat(float value) { return value < 0.0f ? -value : value; }

void OVFloatList::Set(int index, float value) {
  if (index < 0) return;
  if (index >= GetCount()) values_.resize(static_cast<size_t>(index) + 1, 0.0f);
  values_[static_cast<size_t>(index)] = value;
}

float OVFloatList::Get(int index) const {
  return index >= 0 && index < GetCount() ? values_[static_cast<size_t>(index)] : 0.0f;
}

float OVFloatList::Sample(float position) const {
  int count = GetCount();
  // The negated test also turns NaN away before the cast to int. An empty list has an upper bound
  // of -1, so no position passes.
  if (!(position >= 0.0f) || position > static_cast<float>(count - 1)) return 0.0f;
  int index = static_cast<int>(position);
  float fraction = position - static_cast<float>(index);
  // Values 2 and 6 sampled at 0.25 give 0.75 * 2 + 0.25 * 6 = 3.
  if (fraction > 0.0f && index < count - 1) {
    return (1.0f - fraction) * Get(index) + fraction * Get(index + 1);
  }
  return Get(index);
}
