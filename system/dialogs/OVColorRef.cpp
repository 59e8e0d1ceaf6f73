#include "system/dialogs/OVColorRef.h"

#include <cwchar>

OVColorRef OVColorRef::FromHexText(const wchar_t* text, bool swap) {
  if (text == nullptr) return OVColorRef(-1);
  wchar_t* end = nullptr;
  unsigned long number = wcstoul(text, &end, 16);
  if (end - text < 6) return OVColorRef(-1);
  OVColorRef color;
  color.SetRgb(static_cast<uint32_t>(number));
  if (swap) color.SwapRedBlue();
  return color;
}

void OVColorRef::SwapRedBlue() {
  uint32_t value = static_cast<uint32_t>(value_);
  uint32_t red = value & 0xFF;
  uint32_t blue = (value >> 16) & 0xFF;
  value_ = static_cast<int>((value & 0xFF00FF00u) | (red << 16) | blue);
}
