#pragma once
// One MPEG audio frame header (ISO/IEC 11172-3 and 13818-3, with the MPEG-2.5
// extension) and the byte rules around it: decoding the four header bytes, the bit-rate
// and sample-rate tables, frame lengths and where a Xing or Info tag sits in a frame.
//
// Threading: plain values and free functions.

#include <cstdint>

struct MpegFrameHeader {
  int bitRate;          // kbps
  int versionCode;      // 10 MPEG-1, 20 MPEG-2, 25 MPEG-2.5
  int layer;            // 1, 2 or 3
  int sampleRate;       // Hz
  int channels;         // 1 for mono (mode 3), else 2
  int channelMode;      // the two mode bits
  int samplesPerFrame;  // 384, 1152 or 576
  int frameLength;      // bytes without the padding byte
  uint8_t hasCrc;
  uint8_t padding;
  uint8_t copyright;
  uint8_t original;
};

// The largest frame any header describes (MPEG-2.5 Layer II at 160 kbps, 8 kHz, padded).
constexpr int kMaxMpegFrameBytes = 2881;

// Decodes four header bytes; the caller has checked the sync (b0 = 0xFF, b1 >= 0xE0).
// False for a reserved version or layer, the free-format or bad bit-rate index, the
// reserved sample rate, or a frame length of 0; header is then unchanged.
bool ParseFrameHeader(const uint8_t* bytes, MpegFrameHeader& header);

// The sync word and a header that parses.
bool IsFrameHeaderAt(const uint8_t* bytes, MpegFrameHeader* header);

// The whole frame in bytes: the length and the padding slot (4 bytes in Layer I).
int GetFrameBytes(const MpegFrameHeader& header);

// The kbps of a bit-rate index; 0 for the free format and bad indexes.
int GetBitRate(int versionCode, int layer, int index);
// The Hz of a sample-rate index; 0 for the reserved index.
int GetSampleRate(int versionCode, int index);

// Where a Xing or Info tag starts, counted from the frame's first byte: behind the
// header and the side information. Encoders put it there whether or not the frame has
// a CRC word (which then takes the first two bytes of the side information).
int GetXingTagOffset(const MpegFrameHeader& header);
