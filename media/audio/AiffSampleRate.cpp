#include "media/audio/AiffSampleRate.h"

#include <cstring>

#include "media/audio/AudioByteOrder.h"

uint32_t ReadAiffSampleRate(const uint8_t extended[10]) {
  // The low byte of the exponent (bias 16383 = 0x3FFF, so the byte is the power minus
  // one, read as a signed byte: 0xFF for the power 0 of rate 1) and the upper 32 bits
  // of the mantissa, whose top bit is the integer bit.
  const int exponent = static_cast<int8_t>(extended[1]);
  const uint32_t mantissa = ovaudio::LoadBE32(extended + 2);
  const int shift = 30 - exponent;
  if (shift < 0 || shift > 31) return 0;
  uint32_t rate = mantissa >> shift;
  // Rounded: the last bit shifted out is added back.
  if (shift > 0) rate += (mantissa >> (shift - 1)) & 1u;
  return rate;
}

void WriteAiffSampleRate(uint32_t rate, uint8_t extended[10]) {
  std::memset(extended, 0, 10);
  if (rate == 0) return;
  int power = 31;
  while ((rate & 0x80000000u) == 0) {
    rate <<= 1;
    --power;
  }
  const uint16_t exponent = static_cast<uint16_t>(16383 + power);
  ovaudio::StoreBE16(extended, exponent);
  ovaudio::StoreBE32(extended + 2, rate);
}
