#pragma once
// The sample rate of an AIFF "COMM" chunk: an 80-bit IEEE 754 extended value, big-endian
// (sign and 15-bit exponent, then a 64-bit mantissa with its integer bit). Rates from 1
// to 2^31 - 1 come out exact; the lower 32 mantissa bits and the high exponent byte are
// not looked at; a value below 1 or at 2^32 and above gives 0.
//
// Threading: free functions; any thread.

#include <cstdint>

// The rate of the ten bytes at extended.
uint32_t ReadAiffSampleRate(const uint8_t extended[10]);
// The ten bytes of rate (0 gives ten zero bytes).
void WriteAiffSampleRate(uint32_t rate, uint8_t extended[10]);
