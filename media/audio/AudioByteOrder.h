#pragma once
// Byte rules of the audio containers: little- and big-endian integers in headers, and the
// in-place sample conversions that turn a container's sample bytes into the WAV layout
// (little-endian, unsigned 8-bit samples). Each conversion works on whole samples of
// the byte count it is given; a trailing partial sample is left as it is.
//
// Threading: free functions; any thread.

#include <cstdint>

namespace ovaudio {

inline uint16_t LoadLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLE64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadLE32(p)) | (static_cast<uint64_t>(LoadLE32(p + 4)) << 32);
}
inline uint16_t LoadBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline void StoreLE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLE64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreBE16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void StoreBE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }

// Reverses the bytes of every sample of sampleBytes bytes (2, 3: first and third, 4, 8).
void ReverseSampleBytes(uint8_t* data, int64_t count, int sampleBytes);
// XOR 0x80 on every byte: signed 8-bit samples to unsigned and back.
void FlipSignBits8(uint8_t* data, int64_t count);
// Every 32-bit little-endian integer sample becomes the 32-bit float of its value x 2^-31.
void IntegerToFloat32(uint8_t* data, int64_t count);

}  // namespace ovaudio
