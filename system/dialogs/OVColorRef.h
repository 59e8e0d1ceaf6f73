#pragma once
// OVColorRef: one colour value 0x00BBGGRR as a COLORREF holds it, or -1 for none.
//
// Threading: a plain value.

#include <cstdint>

class OVColorRef {
 public:
  explicit OVColorRef(int value = -1) : value_(value) {}

  // The unsigned hexadecimal number at the start of text (as wcstoul reads it): -1 when
  // fewer than six characters were read, else its low 24 bits; with swap the first and
  // third bytes change places, so that the text RRGGBB gives 0x00BBGGRR.
  static OVColorRef FromHexText(const wchar_t* text, bool swap);

  void SwapRedBlue();
  void SetRgb(uint32_t value) { value_ = static_cast<int>(value & 0xFFFFFF); }
  int GetValue() const { return value_; }

 private:
  int value_;
};
