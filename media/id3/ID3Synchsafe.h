#pragma once
// The integer forms of ID3v2 headers: synchsafe integers (four bytes of seven bits
// each, most significant first, as the ID3v2.4 structure document defines them for
// tag sizes, version 2.4 frame sizes and data length indicators) and the plain
// big-endian sizes of version 2.2 (24 bits) and 2.3 (32 bits) frame headers.
//
// Threading: free functions over caller memory.

#include <cstdint>

// Masks each byte with 0x7F and joins them: a 28-bit value.
uint32_t DecodeSynchsafe(const uint8_t bytes[4]);
// The low 28 bits of value as four synchsafe bytes (higher bits are lost).
void EncodeSynchsafe(uint32_t value, uint8_t bytes[4]);
// True when no byte has its top bit set, so the bytes can be a synchsafe integer.
bool IsSynchsafe(const uint8_t bytes[4]);

uint32_t ReadBigEndian32(const uint8_t bytes[4]);
uint32_t ReadBigEndian24(const uint8_t bytes[3]);
void WriteBigEndian32(uint32_t value, uint8_t bytes[4]);
