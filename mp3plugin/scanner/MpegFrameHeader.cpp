/*
 * Turns four header bytes into frame properties through constant tables, then derives the frame's
 * size and the place of its Xing or Info tag. IsFrameHeaderAt checks the sync and hands on to
 * ParseFrameHeader, which takes a 0 from either rate lookup as a refusal. GetFrameBytes and
 * GetXingTagOffset work only from the fields it fills, so they need a header that parsed.
 */
#include "mp3plugin/scanner/MpegFrameHeader.h"

namespace {

// kbps by [MPEG-1 or not][layer - 1][index].
constexpr int kBitRates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}},
};

constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// MPEG-2 and MPEG-2.5 share their bit rates but not their sample rates, hence three rows here
// against two there.
int RateRow(int versionCode) { return versionCode == 10 ? 0 : versionCode == 20 ? 1 : 2; }

}  // namespace

int GetBitRate(int versionCode, int layer, int index) {
  if (layer < 1 || layer > 3 || index < 0 || index > 15) return 0;
  return kBitRates[versionCode == 10 ? 0 : 1][layer - 1][index];
}

int GetSampleRate(int versionCode, int index) {
  if (index < 0 || index > 2) return 0;
  return kSampleRates[RateRow(versionCode)][index];
}

bool ParseFrameHeader(const uint8_t* bytes, MpegFrameHeader& header) {
  const uint8_t b1 = bytes[1];
  const uint8_t b2 = bytes[2];
  const uint8_t b3 = bytes[3];
  // Both tables are indexed by the raw bits, with 0 marking the reserved value; b1 = 0xFB gives
  // version bits 3 (MPEG-1) and layer bits 1 (Layer III).
  static constexpr int kVersions[4] = {25, 0, 20, 10};
  static constexpr int kLayers[4] = {0, 3, 2, 1};
  const int version = kVersions[(b1 >> 3) & 3];
  const int layer = kLayers[(b1 >> 1) & 3];
  if (version == 0 || layer == 0) return false;
  const int bitRate = GetBitRate(version, layer, b2 >> 4);
  const int sampleRate = GetSampleRate(version, (b2 >> 2) & 3);
  if (bitRate == 0 || sampleRate == 0) return false;
  const int samples = layer == 1 ? 384 : (layer == 2 || version == 10) ? 1152 : 576;
  // Rounded down: 128 kbps at 44100 Hz with 1152 samples gives 417, or 418 once GetFrameBytes adds
  // the padding.
  const int length = static_cast<int>(static_cast<int64_t>(bitRate) * samples * 1000 / (sampleRate * 8));
  if (length == 0) return false;
  header.bitRate = bitRate;
  header.versionCode = version;
  header.layer = layer;
  header.sampleRate = sampleRate;
  header.channelMode = b3 >> 6;
  header.channels = header.channelMode == 3 ? 1 : 2;
  header.samplesPerFrame = samples;
  header.frameLength = length;
  // The bit is inverted: 0 means a CRC is present.
  header.hasCrc = (b1 & 1) == 0 ? 1 : 0;
  header.padding = (b2 >> 1) & 1;
  header.copyright = (b3 >> 3) & 1;
  header.original = (b3 >> 2) & 1;
  return true;
}

bool IsFrameHeaderAt(const uint8_t* bytes, MpegFrameHeader* header) {
  if (bytes[0] != 0xFF || bytes[1] < 0xE0) return false;
  // Parsing into a local lets callers pass null when they only want the check.
  MpegFrameHeader parsed;
  if (!ParseFrameHeader(bytes, parsed)) return false;
  if (header != nullptr) *header = parsed;
  return true;
}

int GetFrameBytes(const MpegFrameHeader& header) {
  if (header.layer == 1) {
    // Layer I counts its length in 4-byte slots: 12 x bit rate / sample rate of them.
    return (header.frameLength / 4 + header.padding) * 4;
  }
  return header.frameLength + header.padding;
}

int GetXingTagOffset(const MpegFrameHeader& header) {
  const bool mono = header.channelMode == 3;
  // Stereo MPEG-1 gives 4 + 32 = 36.
  const int side = header.versionCode == 10 ? (mono ? 17 : 32) : (mono ? 9 : 17);
  return 4 + side;
}
