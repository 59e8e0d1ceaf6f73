#pragma once
// The MD5 message digest of RFC 1321 as four free functions over a context record, in
// the arrangement of the RFC's reference code: clear the record, MD5Init, MD5Update any
// number of times, MD5Final. The store client hashes byte strings with it.
//
// Threading: a context belongs to one thread; the functions keep no other state.

#include <cstdint>

struct MD5Context {
  uint32_t state[4];   // A, B, C, D
  uint32_t count[2];   // bits hashed so far, low word first
  uint8_t buffer[64];  // input of the block not yet transformed
};

// Count 0 and the initial words; the buffer is not touched (callers clear the record).
void MD5Init(MD5Context* context);
void MD5Update(MD5Context* context, const void* data, unsigned length);
// Pads, appends the bit count, writes the digest (little-endian words) and zeroes every
// field of the context.
void MD5Final(unsigned char digest[16], MD5Context* context);
// The compression function over count consecutive 64-byte blocks.
void MD5Transform(MD5Context* context, const void* blocks, int count);
