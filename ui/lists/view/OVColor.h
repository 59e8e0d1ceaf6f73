#pragma once
// OVColor: a 32-bit colour value (a COLORREF, 0x00BBGGRR, with an optional alpha in the
// top byte) and the blend the lists use to move one colour toward another: per channel
// a + (b - a) x (w / 2) / 128 for a weight w out of 255, clamped to 0..255 (so weight
// 255 moves 127/128 of the way, 152 moves 76/128, 126 moves 63/128).
//
// A value type; any thread.

#include <windows.h>

#include <cstdint>

class OVColor {
 public:
  OVColor() = default;
  explicit OVColor(COLORREF value) : value_(value) {}

  COLORREF Get() const { return value_; }
  // The colour without its top byte.
  COLORREF GetRGB() const { return value_ & 0x00FFFFFF; }
  int GetAlpha() const { return static_cast<int>(value_ >> 24); }

  // This colour moved toward other by weight out of 255 (weights outside 0..255 are
  // clamped). alpha: -1 keeps the top byte 0; otherwise it becomes the top byte (values
  // above 255 count as 255).
  OVColor BlendToward(COLORREF other, int weight, int alpha = -1) const;
  // The same with a weight 0.0..1.0, turned into weight x 255 first.
  OVColor BlendToward(COLORREF other, double weight, int alpha = -1) const;

  // The blend on plain values.
  static COLORREF Blend(COLORREF from, COLORREF to, int weight, int alpha = -1);

 private:
  COLORREF value_ = 0;
};
