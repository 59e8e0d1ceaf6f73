#include "media/audio/AudioByteOrder.h"

#include <cstring>

namespace ovaudio {

void ReverseSampleBytes(uint8_t* data, int64_t count, int sampleBytes) {
  if (data == nullptr || count <= 0) return;
  const int64_t samples = count / sampleBytes;
  switch (sampleBytes) {
    case 2:
      for (int64_t i = 0; i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, data + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(data + 2 * i, &v, 2);
      }
      break;
    case 3:
      for (int64_t i = 0; i < samples; ++i) {
        uint8_t* p = data + 3 * i;
        const uint8_t first = p[0];
        p[0] = p[2];
        p[2] = first;
      }
      break;
    case 4:
      for (int64_t i = 0; i < samples; ++i) {
        uint32_t v;
        std::memcpy(&v, data + 4 * i, 4);
        v = __builtin_bswap32(v);
        std::memcpy(data + 4 * i, &v, 4);
      }
      break;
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
