#include "mp3plugin/decoder/Mp3FrameFeeder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

// Bytes a Layer III frame's main data begins before its side information (the bit
// reservoir it reaches into): the first field of the side information, 9 bits in MPEG-1
// and 8 bits in MPEG-2 and 2.5, behind the header and the CRC word.
int MainDataBegin(const uint8_t* frame, const MpegFrameHeader& header) {
  const uint8_t* side = frame + 4 + (header.hasCrc ? 2 : 0);
  return header.versionCode == 10 ? (side[0] << 1) | (side[1] >> 7) : side[0];
}

void InitializeLibrary() {
  // A no-op in current versions of the library, kept for older ones; once per process.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

Mp3FrameFeeder::Mp3FrameFeeder() {
  InitializeLibrary();
  OpenDecoder();
}

Mp3FrameFeeder::~Mp3FrameFeeder() { FreeChunks(); }

bool Mp3FrameFeeder::OpenDecoder() {
  if (decoder_ == nullptr) {
    int error = MPG123_OK;
    decoder_ = mpg123_new(nullptr, &error);
    if (decoder_ == nullptr) return false;
    mpg123_param(decoder_, MPG123_FLAGS,
                 MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_NO_READAHEAD | MPG123_IGNORE_INFOFRAME |
                     MPG123_SKIP_ID3V2,
                 0.0);
    // The library copies what is fed into blocks of its own and keeps spare blocks for
    // the next feeds (by default five of 4 KiB, 20 KiB per source). One frame is fed
    // at a time and taken whole before the next, so one spare of a frame's size serves.
    mpg123_param(decoder_, MPG123_FEEDPOOL, 1, 0.0);
    mpg123_param(decoder_, MPG123_FEEDBUFFER, kMaxMpegFrameBytes, 0.0);
    mpg123_format_none(decoder_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
      mpg123_format(decoder_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
  }
  decoderOpen_ = mpg123_open_feed(decoder_) == MPG123_OK;
  return decoderOpen_;
}

void Mp3FrameFeeder::CloseDecoder() {
  if (decoder_ != nullptr) mpg123_delete(decoder_);
  decoder_ = nullptr;
  decoderOpen_ = false;
}

int Mp3FrameFeeder::AddChunk(const uint8_t* bytes, int count) {
  if (count <= 0) return 1;
  // The bytes taken go first. A source adds a chunk when the queue holds less than a
  // frame, so room for the chunk and one frame is all the queue ever needs there; it
  // grows by half only when chunks arrive faster than frames are taken.
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(readOffset_));
  readOffset_ = 0;
  const size_t needed = queue_.size() + static_cast<size_t>(count);
  if (needed > queue_.capacity()) {
    queue_.reserve(std::max(needed + kMaxMpegFrameBytes, queue_.capacity() + queue_.capacity() / 2));
  }
  queue_.insert(queue_.end(), bytes, bytes + count);
  return 1;
}

uint8_t Mp3FrameFeeder::ReadByte() { return queue_[readOffset_++]; }

void Mp3FrameFeeder::Consume(int count) {
  readOffset_ = std::min(queue_.size(), readOffset_ + static_cast<size_t>(count));
}

int Mp3FrameFeeder::StepBack(int bytes) const { return bytes > 0 && previousFrameBytes_ < 0 ? -1 : 0; }

void Mp3FrameFeeder::Reset() {
  queue_.clear();
  readOffset_ = 0;
  frameBytes_ = 0;
  previousFrameBytes_ = -1;
  bitRate_ = 0;
  OpenDecoder();
}

void Mp3FrameFeeder::FreeChunks() {
  std::vector<uint8_t>().swap(queue_);
  readOffset_ = 0;
  frameBytes_ = 0;
  previousFrameBytes_ = -1;
  CloseDecoder();
}

bool Mp3FrameFeeder::HeaderMatches(const uint8_t* bytes, int versionCode, int layer, int sampleRate, int channels) {
  if (bytes[0] != 0xFF || bytes[1] < 0xE0) return false;
  const int versionBits = versionCode == 10 ? 0x18 : versionCode == 20 ? 0x10 : 0;
  if ((bytes[1] & 0x18) != versionBits) return false;
  const int layerBits = layer == 3 ? 2 : layer == 2 ? 4 : 6;
  if ((bytes[1] & 6) != layerBits) return false;
  const int bitRateIndex = bytes[2] >> 4;
  if (bitRateIndex < 1 || bitRateIndex > 14) return false;
  if (GetSampleRate(versionCode, (bytes[2] >> 2) & 3) != sampleRate) return false;
  if (channels != 0 && ((bytes[3] >> 6) == 3) != (channels == 1)) return false;
  return true;
}

int Mp3FrameFeeder::DecodeFrame(double* output, int roomBytes, int versionCode, int layer, int sampleRate,
                                int channels, int* bitRate, int* bytesWritten) {
  *bytesWritten = 0;
  if (roomBytes < kMaxFrameOutputBytes || output == nullptr) return -1;
  if (frameBytes_ == 0) {
    // The next header of the stream; bytes before it are passed over one at a time, and
    // the last three stay queued (a header may begin in them).
    for (;;) {
      if (GetQueuedBytes() < 4) return 1;
      if (HeaderMatches(queue_.data() + readOffset_, versionCode, layer, sampleRate, channels)) break;
      ReadByte();
    }
    MpegFrameHeader header;
    if (!ParseFrameHeader(queue_.data() + readOffset_, header)) {
      ReadByte();
      return -1;
    }
    frameBytes_ = GetFrameBytes(header);
    bitRate_ = header.bitRate;
  }
  if (GetQueuedBytes() < frameBytes_) return 1;
  if (!decoderOpen_ && !OpenDecoder()) return -1;
  const uint8_t* frame = queue_.data() + readOffset_;
  MpegFrameHeader header;
  const bool reachesBack = frameBytes_ > 6 && ParseFrameHeader(frame, header) && header.layer == 3 &&
                           StepBack(MainDataBegin(frame, header)) != 0;
  const int fed = mpg123_feed(decoder_, frame, static_cast<size_t>(frameBytes_));
  previousFrameBytes_ = frameBytes_;
  Consume(frameBytes_);
  frameBytes_ = 0;
  if (fed != MPG123_OK) return -1;
  off_t frameNumber = 0;
  unsigned char* audio = nullptr;
  size_t bytes = 0;
  int result;
  do {
    result = mpg123_decode_frame(decoder_, &frameNumber, &audio, &bytes);
  } while (result == MPG123_NEW_FORMAT);
  // The library makes silence of a frame without its reservoir; the first one is refused.
  if (reachesBack) return -1;
  *bitRate = bitRate_;
  if (result == MPG123_NEED_MORE) return 0;
  if (result != MPG123_OK) return -1;
  const size_t samples = std::min(bytes / sizeof(float), static_cast<size_t>(roomBytes) / sizeof(double));
  const float* source = reinterpret_cast<const float*>(audio);
  // Branch-free clipping (min and max), so that the loop vectorises.
  for (size_t i = 0; i < samples; ++i) output[i] = std::min(1.0, std::max(-1.0, static_cast<double>(source[i])));
  *bytesWritten = static_cast<int>(samples * sizeof(double));
  return 0;
}
