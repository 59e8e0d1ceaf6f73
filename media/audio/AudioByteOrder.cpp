#include "media/audio/AudioByteOrder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ovaudio {

namespace {

#if defined(__SSE2__)
// Swaps the two bytes of every 16-bit lane of v.
inline __m128i SwapLaneBytes16(__m128i v) { return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8)); }
#endif

// Reverses 16-bit samples; returns the samples done (a whole number of vectors or words).
int64_t ReverseWords16(uint8_t* data, int64_t samples) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Two vectors of eight samples at a time.
  for (; i + 16 <= samples; i += 16) {
    __m128i* at = reinterpret_cast<__m128i*>(data + 2 * i);
    const __m128i first = SwapLaneBytes16(_mm_loadu_si128(at));
    const __m128i second = SwapLaneBytes16(_mm_loadu_si128(at + 1));
    _mm_storeu_si128(at, first);
    _mm_storeu_si128(at + 1, second);
  }
#endif
  // Four samples per 64-bit word: the bytes of each 16-bit lane trade places.
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFULL;
  for (; i + 4 <= samples; i += 4) {
    uint64_t v;
    std::memcpy(&v, data + 2 * i, 8);
    v = ((v & kLow) << 8) | ((v >> 8) & kLow);
    std::memcpy(data + 2 * i, &v, 8);
  }
  return i;
}

// Reverses 24-bit samples four at a time (12 bytes: a 64-bit and a 32-bit word); returns
// the samples done. Each step reads and writes its own bytes only: a word that reached
// into the next step's bytes would make every load wait for the store before it.
int64_t ReverseTriples24(uint8_t* data, int64_t samples) {
  // In the 64-bit word: bytes 0 and 2 trade places, and 3 and 5; bytes 1, 4 and 7 stay;
  // byte 6 trades with byte 0 of the 32-bit word, whose bytes 1 and 3 trade places.
  constexpr uint64_t kStay = 0xFF0000FF0000FF00ULL;
  constexpr uint64_t kDown = 0x00000000FF0000FFULL;  // byte 2 to 0, byte 5 to 3
  constexpr uint64_t kUp = 0x0000FF0000FF0000ULL;    // byte 0 to 2, byte 3 to 5
  int64_t i = 0;
  for (; i + 4 <= samples; i += 4) {
    uint8_t* p = data + 3 * i;
    uint64_t low;
    uint32_t high;
    std::memcpy(&low, p, 8);
    std::memcpy(&high, p + 8, 4);
    const uint64_t newLow =
        (low & kStay) | ((low >> 16) & kDown) | ((low << 16) & kUp) | (static_cast<uint64_t>(high & 0xFF) << 48);
    const uint32_t newHigh = static_cast<uint32_t>((low >> 48) & 0xFF) | ((high >> 16) & 0xFF00) |
                             (high & 0xFF0000) | ((high << 16) & 0xFF000000);
    std::memcpy(p, &newLow, 8);
    std::memcpy(p + 8, &newHigh, 4);
  }
  return i;
}

// Reverses 32-bit samples; returns the samples done.
int64_t ReverseWords32(uint8_t* data, int64_t samples) {
  int64_t i = 0;
#if defined(__SSE2__)
  // Two vectors of four samples at a time: the 16-bit halves of each lane trade places,
  // then the bytes of each half.
  for (; i + 8 <= samples; i += 8) {
    __m128i* at = reinterpret_cast<__m128i*>(data + 4 * i);
    __m128i first = _mm_loadu_si128(at);
    __m128i second = _mm_loadu_si128(at + 1);
    first = _mm_shufflehi_epi16(_mm_shufflelo_epi16(first, 0xB1), 0xB1);
    second = _mm_shufflehi_epi16(_mm_shufflelo_epi16(second, 0xB1), 0xB1);
    _mm_storeu_si128(at, SwapLaneBytes16(first));
    _mm_storeu_si128(at + 1, SwapLaneBytes16(second));
  }
#endif
  // Two samples per 64-bit word: reversing the word reverses each half and swaps the
  // halves, which the rotation undoes.
  for (; i + 2 <= samples; i += 2) {
    uint64_t v;
    std::memcpy(&v, data + 4 * i, 8);
    v = __builtin_bswap64(v);
    v = (v >> 32) | (v << 32);
    std::memcpy(data + 4 * i, &v, 8);
  }
  return i;
}

}  // namespace

void ReverseSampleBytes(uint8_t* data, int64_t count, int sampleBytes) {
  if (data == nullptr || count <= 0) return;
  const int64_t samples = count / sampleBytes;
  switch (sampleBytes) {
    case 2:
      for (int64_t i = ReverseWords16(data, samples); i < samples; ++i) {
        uint16_t v;
        std::memcpy(&v, data + 2 * i, 2);
        v = __builtin_bswap16(v);
        std::memcpy(data + 2 * i, &v, 2);
      }
      break;
    case 3:
      for (int64_t i = ReverseTriples24(data, samples); i < samples; ++i) {
        uint8_t* p = data + 3 * i;
        const uint8_t first = p[0];
        p[0] = p[2];
        p[2] = first;
      }
      break;
    case 4:
      for (int64_t i = ReverseWords32(data, samples); i < samples; ++i) {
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
