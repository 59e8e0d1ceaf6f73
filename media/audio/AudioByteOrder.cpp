#include "media/audio/AudioByteOrder.h"

#include <cstring>

namespace ovaudio {

void ReverseSampleBytes(uint8_t* data, int64_t count, int sampleBytes) {
  if (data == nullptr || count <= 0) return;
  const int64_t samples = count / sampleBytes;
  switch (sampleBytes) {
    case 2: {
      // Four samples per 64-bit word: the bytes of each 16-bit lane trade places.
      constexpr uint64_t kLow = 0x00FF00FF00FF00FFULL;
      int64_t i = 0;
      for (; i + 4 <= samples; i += 4) {
        uint64_t v;
        std::memcpy(&v, data + 2 * i, 8);
        v = ((v & kLow) << 8) | ((v >> 8) & kLow);
        std::memcpy(data + 2 * i, &v, 8);
      }
      for (; i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, data + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(data + 2 * i, &v, 2);
      }
      break;
    }
    case 3:
      for (int64_t i = 0; i < samples; ++i) {
        uint8_t* p = data + 3 * i;
        const uint8_t first = p[0];
        p[0] = p[2];
        p[2] = first;
      }
      break;
    case 4: {
      // Two samples per 64-bit word: reversing the word reverses each half and swaps
      // the halves, which the rotation undoes.
      int64_t i = 0;
      for (; i + 2 <= samples; i += 2) {
        uint64_t v;
        std::memcpy(&v, data + 4 * i, 8);
        v = __builtin_bswap64(v);
        v = (v >> 32) | (v << 32);
        std::memcpy(data + 4 * i, &v, 8);
      }
      for (; i < samples; ++i) {
        uint32_t v;
        std::memcpy(&v, data + 4 * i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(data + 4 * i, &v, 4);
      }
      break;
    }
    case 8:
      for (int64_t i = 0; i < samples; ++i) {
        uint64_t v;
        std::memcpy(&v, data + 8 * i, 8);
        v = __builtin_bswap64(v);
        std::memcpy(data + 8 * i, &v, 8);
      }
      break;
    default:
      break;
  }
}

void FlipSignBits8(uint8_t* data, int64_t count) {
  if (data == nullptr) return;
  for (int64_t i = 0; i < count; ++i) data[i] ^= 0x80;
}

void IntegerToFloat32(uint8_t* data, int64_t count) {
  if (data == nullptr || count <= 0) return;
  // 2^-31 maps the integer range onto [-1, 1) with the sign kept.
  constexpr float kScale = 1.0f / 2147483648.0f;
  const int64_t samples = count / 4;
  for (int64_t i = 0; i < samples; ++i) {
    int32_t value;
    std::memcpy(&value, data + 4 * i, 4);
    const float converted = static_cast<float>(value) * kScale;
    std::memcpy(data + 4 * i, &converted, 4);
  }
}

}  // namespace ovaudio
