#pragma once
// Mp3FrameFeeder: sits between the input source, which reads the stream in chunks, and
// libmpg123's layer decoders. It queues the chunks, finds the next frame header of the
// stream the scanner found (same version, layer, sample rate and channel count; anything
// else is passed over one byte at a time), assembles exactly one frame and hands it to the
// library's feed interface, which decodes it into 32-bit floats that come out widened
// to 64-bit and clipped to -1.0 .. +1.0, interleaved by channel (a mono frame gives one
// channel). The Layer III bit reservoir reaches into the frames fed before, which the
// library keeps until Reset; the first frame after construction or Reset whose main data
// begins in a frame before it is refused (-1), as there is nothing to step back into. It
// is fed all the same, so that the frame after it finds its bytes.
//
// The library runs quiet, with its own gapless trimming off (the input source trims by
// the stream's delay and padding itself), with its info-frame handling off (every frame
// fed is decoded) and without read-ahead (each frame is decoded as soon as it is whole).
//
// Threading: one thread at a time (the input source's).

#include <cstdint>
#include <vector>

#include "mp3plugin/scanner/MpegFrameHeader.h"

struct mpg123_handle_struct;

class Mp3FrameFeeder {
 public:
  // Room one frame needs at most: 1152 samples x 2 channels x 8 bytes.
  static constexpr int kMaxFrameOutputBytes = 18432;

  Mp3FrameFeeder();
  ~Mp3FrameFeeder();
  Mp3FrameFeeder(const Mp3FrameFeeder&) = delete;
  Mp3FrameFeeder& operator=(const Mp3FrameFeeder&) = delete;

  // Queues a copy of the bytes; 1 (0 is kept for callers of the interface that could
  // not have the memory; here a failed allocation ends the process).
  int AddChunk(const uint8_t* bytes, int count);
  // Decodes the next frame of the stream (versionCode, layer, sampleRate and channels of
  // the scanner's first frame; channels 0 takes either) into output: 0 with bitRate and bytesWritten set, 1 when
  // more input is needed (a header found so far is kept), -1 for room under
  // kMaxFrameOutputBytes, a frame the decoder refuses or a first Layer III frame whose
  // bit reservoir lies before it.
  int DecodeFrame(double* output, int roomBytes, int versionCode, int layer, int sampleRate, int channels,
                  int* bitRate, int* bytesWritten);
  // Drops the queue, a frame in assembly and the decoder's state (bit reservoir,
  // synthesis history).
  void Reset();
  // Lets the queued chunks and the decoder go; the next DecodeFrame makes a new decoder.
  void FreeChunks();
  // Forgets a header accepted for a frame not yet whole.
  void ForgetFrame() { frameBytes_ = 0; }
  int GetQueuedBytes() const { return static_cast<int>(queue_.size() - readOffset_); }

  // True when the four bytes are a header of the given stream.
  static bool HeaderMatches(const uint8_t* bytes, int versionCode, int layer, int sampleRate, int channels);

 private:
  bool OpenDecoder();
  void CloseDecoder();
  // Takes the oldest queued byte; called only with bytes queued.
  uint8_t ReadByte();
  // Passes over count queued bytes (at most those queued).
  void Consume(int count);
  // The step back of a Layer III frame into the frames fed before it for the bytes of
  // its bit reservoir (the library keeps those frames and steps back itself): 0, or -1
  // when bytes > 0 and no frame was fed since construction or Reset.
  int StepBack(int bytes) const;

  std::vector<uint8_t> queue_;
  size_t readOffset_ = 0;
  int frameBytes_ = 0;  // length of the frame whose header was accepted; 0 while none
  int previousFrameBytes_ = -1;  // length of the frame fed last; -1 until one was fed
  int bitRate_ = 0;
  mpg123_handle_struct* decoder_ = nullptr;
  bool decoderOpen_ = false;
};
