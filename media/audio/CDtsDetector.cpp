/*
 * Detection normalises the input first and judges it afterwards. The bytes from the first sync
 * match onward are copied to stream_, byte-swapped if little-endian and squeezed from 14 to 16
 * bits per word if needed, so one header parser serves all four packings. That parser then steps
 * from frame to frame, and the tally of covered against skipped bytes decides the result. Each run
 * that finds a sync overwrites stream_.
 */
#include "media/audio/CDtsDetector.h"

#include <cstring>

namespace {

constexpr uint32_t kSyncWord = 0x7FFE8001;
// The frame header bytes a test needs: sync word and the fields up to the frame size.
constexpr int kHeaderBytes = 15;
// The smallest block count field and frame size field of a valid frame header.
constexpr uint32_t kMinBlockCountField = 4;
constexpr uint32_t kMinFrameSizeField = 94;

CDtsDetector::Kind FindSync(const uint8_t* b, int length, int* at) {
  // Six bytes must be readable at i, so inputs shorter than six bytes never match, even for the
  // four-byte patterns.
  for (int i = 0; i < length - 5; ++i) {
    const uint8_t* p = b + i;
    CDtsDetector::Kind kind = CDtsDetector::kNone;
    // The sync word's 32 bits spread over three 14-bit words: 0x1FFF, 0x2800 (sign-extended to
    // 0xE800) and the top four bits of the third. The rest of 0x07F0 or 0x07F1 also fixes frame
    // type 1, deficit count 31, CRC flag 0 and a block count field below 32.
    if (p[0] == 0xFF && p[1] == 0x1F && p[2] == 0x00 && p[3] == 0xE8 && (p[4] == 0xF0 || p[4] == 0xF1) &&
        p[5] == 0x07) {
      kind = CDtsDetector::kFourteenBitLittleEndian;
    } else if (p[0] == 0x1F && p[1] == 0xFF && p[2] == 0xE8 && p[3] == 0x00 && p[4] == 0x07 &&
               (p[5] == 0xF0 || p[5] == 0xF1)) {
      kind = CDtsDetector::kFourteenBitBigEndian;
    } else if (p[0] == 0x7F && p[1] == 0xFE && p[2] == 0x80 && p[3] == 0x01) {
      kind = CDtsDetector::kSixteenBitBigEndian;
    } else if (p[0] == 0xFE && p[1] == 0x7F && p[2] == 0x01 && p[3] == 0x80) {
      kind = CDtsDetector::kSixteenBitLittleEndian;
    }
    if (kind != CDtsDetector::kNone) {
      *at = i;
      return kind;
    }
  }
  return CDtsDetector::kNone;
}

// Bits of the stream from bit position, most significant first.
uint32_t ReadBits(const uint8_t* bytes, int bitPosition, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    const int bit = bitPosition + i;
    value = (value << 1) | ((bytes[bit >> 3] >> (7 - (bit & 7))) & 1u);
  }
  return value;
}

}  // namespace

int CDtsDetector::GetFrameLength(const std::vector<uint8_t>& stream, int offset) {
  // The sum is widened to 64 bits so that a large offset cannot overflow int.
  if (offset < 0 || static_cast<int64_t>(offset) + kHeaderBytes > static_cast<int64_t>(stream.size())) return 0;
  const uint8_t* p = stream.data() + offset;
  const uint32_t sync = (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  if (sync != kSyncWord) return 0;
  // After the sync word: frame type (1 bit), deficit sample count (5), CRC flag (1),
  // block count (7), frame size (14).
  const uint32_t blocks = ReadBits(p, 32 + 1 + 5 + 1, 7);
  const uint32_t size = ReadBits(p, 32 + 1 + 5 + 1 + 7, 14);
  if (blocks < kMinBlockCountField || size < kMinFrameSizeField) return 0;
  // The field holds the length minus one, so 94 means 95 bytes. A valid frame thus never yields 0,
  // the failure value.
  return static_cast<int>(size) + 1;
}

CDtsDetector::Kind CDtsDetector::Detect(const uint8_t* bytes, int length) {
  if (bytes == nullptr || length <= 0) return kNone;
  int at = 0;
  const Kind kind = FindSync(bytes, length, &at);
  if (kind == kNone) return kNone;
  stream_.assign(bytes + at, bytes + length);
  if (kind == kFourteenBitLittleEndian || kind == kSixteenBitLittleEndian) {
    // An odd last byte has no partner to swap with and is dropped.
    stream_.resize(stream_.size() & ~size_t{1});
    for (size_t i = 0; i + 1 < stream_.size(); i += 2) std::swap(stream_[i], stream_[i + 1]);
  }
  if (kind == kFourteenBitLittleEndian || kind == kFourteenBitBigEndian) {
    // Every eight 16-bit words carry 8 x 14 bits: 14 bytes of the stream.
    const size_t groups = stream_.size() / 16;
    std::vector<uint8_t> packed(groups * 14);
    for (size_t g = 0; g < groups; ++g) {
      uint64_t high = 0;
      uint64_t low = 0;  // 112 bits: the first 56 in high, the last 56 in low
      for (int w = 0; w < 8; ++w) {
        // The mask removes the two sign-extension bits: 0xE800 becomes 0x2800.
        const uint32_t word = ((stream_[g * 16 + 2 * w] << 8) | stream_[g * 16 + 2 * w + 1]) & 0x3FFF;
        if (w < 4) {
          high = (high << 14) | word;
        } else {
          low = (low << 14) | word;
        }
      }
      for (int i = 0; i < 7; ++i) {
        packed[g * 14 + i] = static_cast<uint8_t>(high >> (48 - 8 * i));
        packed[g * 14 + 7 + i] = static_cast<uint8_t>(low >> (48 - 8 * i));
      }
    }
    stream_.swap(packed);
  }
  const int first = GetFrameLength(stream_, 0);
  if (first == 0) return kNone;
  const int64_t end = static_cast<int64_t>(stream_.size());
  int64_t position = first;
  int64_t covered = first;
  int64_t skipped = 0;
  while (position + kHeaderBytes <= end) {
    const int frame = GetFrameLength(stream_, static_cast<int>(position));
    if (frame > 0) {
      position += frame;
      covered += frame;
    } else {
      // Without a header here, the walk resynchronises byte by byte, so padding between frames is
      // tolerated but counts against the result.
      ++skipped;
      ++position;
    }
  }
  // A tie gives kNone. A tail shorter than kHeaderBytes is not counted as skipped.
  return skipped < covered ? kind : kNone;
}

bool IsDtsStream(const uint8_t* bytes, int length) { return CDtsDetector().Detect(bytes, length) != CDtsDetector::kNone; }
