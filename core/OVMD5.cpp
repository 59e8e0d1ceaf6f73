/*
 * Computes MD5 over input that arrives in pieces of any size. Bytes collect in the context's
 * buffer until 64 are there, and each full block is then mixed into the four state words; whole
 * blocks inside a large piece are taken straight from the input. Finishing feeds the padding and
 * the saved bit count through the same update path, so the last block needs no code of its own.
 * The bit count also serves as the buffer position, so the two cannot drift apart.
 */
#include "core/OVMD5.h"

#include <cstring>

namespace {

// Padding source: 0x80 followed by zeros; never allocated.
const uint8_t kPadding[64] = {0x80};

// n must lie between 1 and 31, since a shift by 32 is undefined for a 32-bit value. The steps
// below use 4 to 23.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Round functions of RFC 1321.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
// A bitwise choice without a branch: where a bit of z is 1 the result takes x, where it is 0 it
// takes y. F does the same with x choosing between y and z.
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return y ^ (z & (x ^ y)); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

// One step changes only its first argument. The calls rotate the variable names (a b c d, then d a
// b c) instead of moving values. It expands to two statements, so it must not be the unbraced body
// of an if or a loop.
#define OV_MD5_STEP(f, a, b, c, d, x, s, t) \
  a += f(b, c, d) + (x) + (t);              \
  a = RotateLeft(a, s) + b

void TransformBlock(uint32_t state[4], const uint8_t* block) {
  // Words are read little-endian through a local copy, so the block may sit at any
  // address (the copy is the aligned block).
  uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p = block + 4 * i;
    // Building the word from shifts gives the same value on any host: bytes 01 02 03 04 become
    // 0x04030201.
    x[i] = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  }
  // Works on copies, because the entering state is still needed for the additions at the end.
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // Round 1 takes the words in order, 0 to 15. The order of the steps is fixed, since each one
  // uses the result of the step before.
  OV_MD5_STEP(F, a, b, c, d, x[0], 7, 0xd76aa478);
  OV_MD5_STEP(F, d, a, b, c, x[1], 12, 0xe8c7b756);
  OV_MD5_STEP(F, c, d, a, b, x[2], 17, 0x242070db);
  OV_MD5_STEP(F, b, c, d, a, x[3], 22, 0xc1bdceee);
  OV_MD5_STEP(F, a, b, c, d, x[4], 7, 0xf57c0faf);
  OV_MD5_STEP(F, d, a, b, c, x[5], 12, 0x4787c62a);
  OV_MD5_STEP(F, c, d, a, b, x[6], 17, 0xa8304613);
  OV_MD5_STEP(F, b, c, d, a, x[7], 22, 0xfd469501);
  OV_MD5_STEP(F, a, b, c, d, x[8], 7, 0x698098d8);
  OV_MD5_STEP(F, d, a, b, c, x[9], 12, 0x8b44f7af);
  OV_MD5_STEP(F, c, d, a, b, x[10], 17, 0xffff5bb1);
  OV_MD5_STEP(F, b, c, d, a, x[11], 22, 0x895cd7be);
  OV_MD5_STEP(F, a, b, c, d, x[12], 7, 0x6b901122);
  OV_MD5_STEP(F, d, a, b, c, x[13], 12, 0xfd987193);
  OV_MD5_STEP(F, c, d, a, b, x[14], 17, 0xa679438e);
  OV_MD5_STEP(F, b, c, d, a, x[15], 22, 0x49b40821);

  // Round 2 starts at word 1 and moves on by 5 modulo 16: 1, 6, 11, 0, 5 and so on.
  OV_MD5_STEP(G, a, b, c, d, x[1], 5, 0xf61e2562);
  OV_MD5_STEP(G, d, a, b, c, x[6], 9, 0xc040b340);
  OV_MD5_STEP(G, c, d, a, b, x[11], 14, 0x265e5a51);
  OV_MD5_STEP(G, b, c, d, a, x[0], 20, 0xe9b6c7aa);
  OV_MD5_STEP(G, a, b, c, d, x[5], 5, 0xd62f105d);
  OV_MD5_STEP(G, d, a, b, c, x[10], 9, 0x02441453);
  OV_MD5_STEP(G, c, d, a, b, x[15], 14, 0xd8a1e681);
  OV_MD5_STEP(G, b, c, d, a, x[4], 20, 0xe7d3fbc8);
  OV_MD5_STEP(G, a, b, c, d, x[9], 5, 0x21e1cde6);
  OV_MD5_STEP(G, d, a, b, c, x[14], 9, 0xc33707d6);
  OV_MD5_STEP(G, c, d, a, b, x[3], 14, 0xf4d50d87);
  OV_MD5_STEP(G, b, c, d, a, x[8], 20, 0x455a14ed);
  OV_MD5_STEP(G, a, b, c, d, x[13], 5, 0xa9e3e905);
  OV_MD5_STEP(G, d, a, b, c, x[2], 9, 0xfcefa3f8);
  OV_MD5_STEP(G, c, d, a, b, x[7], 14, 0x676f02d9);
  OV_MD5_STEP(G, b, c, d, a, x[12], 20, 0x8d2a4c8a);

  // Round 3 starts at word 5 and moves on by 3 modulo 16: 5, 8, 11, 14, 1.
  OV_MD5_STEP(H, a, b, c, d, x[5], 4, 0xfffa3942);
  OV_MD5_STEP(H, d, a, b, c, x[8], 11, 0x8771f681);
  OV_MD5_STEP(H, c, d, a, b, x[11], 16, 0x6d9d6122);
  OV_MD5_STEP(H, b, c, d, a, x[14], 23, 0xfde5380c);
  OV_MD5_STEP(H, a, b, c, d, x[1], 4, 0xa4beea44);
  OV_MD5_STEP(H, d, a, b, c, x[4], 11, 0x4bdecfa9);
  OV_MD5_STEP(H, c, d, a, b, x[7], 16, 0xf6bb4b60);
  OV_MD5_STEP(H, b, c, d, a, x[10], 23, 0xbebfbc70);
  OV_MD5_STEP(H, a, b, c, d, x[13], 4, 0x289b7ec6);
  OV_MD5_STEP(H, d, a, b, c, x[0], 11, 0xeaa127fa);
  OV_MD5_STEP(H, c, d, a, b, x[3], 16, 0xd4ef3085);
  OV_MD5_STEP(H, b, c, d, a, x[6], 23, 0x04881d05);
  OV_MD5_STEP(H, a, b, c, d, x[9], 4, 0xd9d4d039);
  OV_MD5_STEP(H, d, a, b, c, x[12], 11, 0xe6db99e5);
  OV_MD5_STEP(H, c, d, a, b, x[15], 16, 0x1fa27cf8);
  OV_MD5_STEP(H, b, c, d, a, x[2], 23, 0xc4ac5665);

  // Round 4 starts at word 0 and moves on by 7 modulo 16: 0, 7, 14, 5.
  OV_MD5_STEP(I, a, b, c, d, x[0], 6, 0xf4292244);
  OV_MD5_STEP(I, d, a, b, c, x[7], 10, 0x432aff97);
  OV_MD5_STEP(I, c, d, a, b, x[14], 15, 0xab9423a7);
  OV_MD5_STEP(I, b, c, d, a, x[5], 21, 0xfc93a039);
  OV_MD5_STEP(I, a, b, c, d, x[12], 6, 0x655b59c3);
  OV_MD5_STEP(I, d, a, b, c, x[3], 10, 0x8f0ccc92);
  OV_MD5_STEP(I, c, d, a, b, x[10], 15, 0xffeff47d);
  OV_MD5_STEP(I, b, c, d, a, x[1], 21, 0x85845dd1);
  OV_MD5_STEP(I, a, b, c, d, x[8], 6, 0x6fa87e4f);
  OV_MD5_STEP(I, d, a, b, c, x[15], 10, 0xfe2ce6e0);
  OV_MD5_STEP(I, c, d, a, b, x[6], 15, 0xa3014314);
  OV_MD5_STEP(I, b, c, d, a, x[13], 21, 0x4e0811a1);
  OV_MD5_STEP(I, a, b, c, d, x[4], 6, 0xf7537e82);
  OV_MD5_STEP(I, d, a, b, c, x[11], 10, 0xbd3af235);
  OV_MD5_STEP(I, c, d, a, b, x[2], 15, 0x2ad7d2bb);
  OV_MD5_STEP(I, b, c, d, a, x[9], 21, 0xeb86d391);

  // Adding the entering state chains the blocks; without it the steps could be run backwards for a
  // known block.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef OV_MD5_STEP

// Writes 4 * count bytes, so out needs 8 for the bit count and 16 for the digest.
void StoreLittleEndian(uint8_t* out, const uint32_t* words, int count) {
  for (int i = 0; i < count; ++i) {
    out[4 * i] = static_cast<uint8_t>(words[i]);
    out[4 * i + 1] = static_cast<uint8_t>(words[i] >> 8);
    out[4 * i + 2] = static_cast<uint8_t>(words[i] >> 16);
    out[4 * i + 3] = static_cast<uint8_t>(words[i] >> 24);
  }
}

}  // namespace

void MD5Init(MD5Context* context) {
  // A count of 0 also means an empty buffer, so its old bytes are overwritten before any of them
  // is hashed.
  context->count[0] = 0;
  context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xEFCDAB89;
  context->state[2] = 0x98BADCFE;
  context->state[3] = 0x10325476;
}

void MD5Update(MD5Context* context, const void* data, unsigned length) {
  const uint8_t* input = static_cast<const uint8_t*>(data);
  // The count is in bits, so shifting by 3 gives bytes, and the low six bits are the fill of the
  // buffer: 560 bits are 70 bytes, which leaves 6 in it.
  unsigned index = (context->count[0] >> 3) & 0x3F;
  const uint32_t addedBits = static_cast<uint32_t>(length) << 3;
  context->count[0] += addedBits;
  // An unsigned sum smaller than what was added has wrapped, so one is carried into the high word.
  if (context->count[0] < addedBits) ++context->count[1];
  // The shift by 3 above drops the top three bits of length; they belong in the high word.
  context->count[1] += static_cast<uint32_t>(length) >> 29;

  const unsigned room = 64 - index;
  unsigned consumed = 0;
  // A piece that exactly fills the buffer is transformed at once, so at most 63 bytes ever wait
  // and room is 1 to 64. With 10 bytes waiting and 200 arriving, 54 complete the block, 128 go
  // through as two whole blocks and 18 are left for the buffer.
  if (length >= room) {
    std::memcpy(context->buffer + index, input, room);
    TransformBlock(context->state, context->buffer);
    consumed = room;
    const unsigned wholeBlocks = (length - consumed) / 64;
    if (wholeBlocks > 0) {
      MD5Transform(context, input + consumed, static_cast<int>(wholeBlocks));
      consumed += wholeBlocks * 64;
    }
    index = 0;
  }
  // The test also keeps an empty update from calling memcpy, so data may be null when length is 0.
  if (length > consumed) std::memcpy(context->buffer + index, input + consumed, length - consumed);
}

void MD5Final(unsigned char digest[16], MD5Context* context) {
  uint8_t bits[8];
  // Saved before padding, because the updates below add the padding to the count, and the digest
  // must carry the length of the message alone.
  StoreLittleEndian(bits, context->count, 2);
  const unsigned index = (context->count[0] >> 3) & 0x3F;
  // Brings the fill to 56, so that the 8 count bytes complete a block and nothing stays
  // untransformed. With 3 bytes waiting it is 53; with 60 waiting the count no longer fits, so 60
  // bytes run into the next block. The result is 1 to 64, within kPadding.
  const unsigned padLength = index < 56 ? 56 - index : 120 - index;
  MD5Update(context, kPadding, padLength);
  MD5Update(context, bits, 8);
  StoreLittleEndian(digest, context->state, 4);
  // Comes after the digest is stored, since it wipes the state too. The context needs MD5Init
  // before it is used again.
  std::memset(context, 0, sizeof(*context));
}

// Changes the state words only; count and buffer are left alone, so a direct caller must keep the
// length itself. A count of 0 or less does nothing.
void MD5Transform(MD5Context* context, const void* blocks, int count) {
  const uint8_t* block = static_cast<const uint8_t*>(blocks);
  for (int i = 0; i < count; ++i, block += 64) TransformBlock(context->state, block);
}
