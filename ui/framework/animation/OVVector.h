#pragma once
// Small float vector helpers of the animations: a three-component vector, clamping,
// and a list of floats sampled at fractional positions (the key-frame curve).
//
// Threading: value types.

#include <vector>

struct OVVector3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  OVVector3() = default;
  OVVector3(float xValue, float yValue, float zValue) : x(xValue), y(yValue), z(zValue) {}

  OVVector3 operator+(const OVVector3& other) const { return {x + other.x, y + other.y, z + other.z}; }
  OVVector3 operator-(const OVVector3& other) const { return {x - other.x, y - other.y, z - other.z}; }
  OVVector3 operator*(float factor) const { return {x * factor, y * factor, z * factor}; }
  OVVector3 operator/(float factor) const { return {x / factor, y / factor, z / factor}; }
  OVVector3& operator+=(const OVVector3& other) { return *this = *this + other; }
  OVVector3& operator-=(const OVVector3& other) { return *this = *this - other; }
  OVVector3& operator*=(float factor) { return *this = *this * factor; }
  OVVector3& operator/=(float factor) { return *this = *this / factor; }
  // Equal when all three components compare equal.
  bool operator==(const OVVector3& other) const {
    return x == other.x && y == other.y && z == other.z;
  }
  bool operator!=(const OVVector3& other) const { return !(*this == other); }

  // Euclidean length; a squared length of exactly 0 is length 0.
  float Length() const;
  // Divided by its length (the zero vector stays zero).
  OVVector3 Normalized() const;
};

// value limited to high first, then raised to low.
float ClampFloat(float value, float low, float high);
float AbsFloat(float value);

// A list of floats.
class OVFloatList {
 public:
  void Append(float value) { values_.push_back(value); }
  // Sets index (growing the list with zeros as needed).
  void Set(int index, float value);
  // The value at index; 0 outside the list.
  float Get(int index) const;
  int GetCount() const { return static_cast<int>(values_.size()); }
  // Linear between the neighbours of a fractional position; 0 outside the list.
  float Sample(float position) const;

 private:
  std::vector<float> values_;
};
