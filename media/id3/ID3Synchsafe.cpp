/*
 * Packs and unpacks the size fields of ID3v2 headers with shifts and masks on single bytes, so
 * neither the machine's byte order nor the alignment of the caller's memory matters. The functions
 * share no state and check no lengths: the caller must supply as many bytes as the array parameter
 * names.
 */
#include "media/id3/ID3Synchsafe.h"

uint32_t DecodeSynchsafe(const uint8_t bytes[4]) {
  // The bytes 00 00 03 00 give 3 << 7 = 384.
  return (static_cast<uint32_t>(bytes[0] & 0x7F) << 21) | (static_cast<uint32_t>(bytes[1] & 0x7F) << 14) |
         (static_cast<uint32_t>(bytes[2] & 0x7F) << 7) | static_cast<uint32_t>(bytes[3] & 0x7F);
}

void EncodeSynchsafe(uint32_t value, uint8_t bytes[4]) {
  bytes[0] = static_cast<uint8_t>((value >> 21) & 0x7F);
  bytes[1] = static_cast<uint8_t>((value >> 14) & 0x7F);
  bytes[2] = static_cast<uint8_t>((value >> 7) & 0x7F);
  bytes[3] = static_cast<uint8_t>(value & 0x7F);
}

// ORing the four bytes gathers their top bits, so one test covers them all.
bool IsSynchsafe(const uint8_t bytes[4]) { return ((bytes[0] | bytes[1] | bytes[2] | bytes[3]) & 0x80) == 0; }

uint32_t ReadBigEndian32(const uint8_t bytes[4]) {
  return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
         (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

uint32_t ReadBigEndian24(const uint8_t bytes[3]) {
  return (static_cast<uint32_t>(bytes[0]) << 16) | (static_cast<uint32_t>(bytes[1]) << 8) |
         static_cast<uint32_t>(bytes[2]);
}

void WriteBigEndian32(uint32_t value, uint8_t bytes[4]) {
  bytes[0] = static_cast<uint8_t>(value >> 24);
  bytes[1] = static_cast<uint8_t>(value >> 16);
  bytes[2] = static_cast<uint8_t>(value >> 8);
  bytes[3] = static_cast<uint8_t>(value);
}
