#pragma once
// Mp3InputSource: the plug-in's input source (GetInputSource). A host opens a file or
// URL, pulls decoded audio as interleaved 64-bit floats, asks info codes (format,
// duration, stream titles, gapless values) and seeks by milliseconds. The encoder
// delay, the decoder delay (529 samples for Layer III, none for Layer II) and the
// encoder padding are trimmed, so consecutive tracks join without gaps; the delay and
// padding come from the LAME tag, or from the "iTunes Gapless" comment of an
// iTunes-encoded file. The padding is trimmed only from a stream that holds the frames
// its tag counts: one cut short (Mp3Scanner::IsCutShort) ends with audio and keeps it,
// and info code 20 answers the padding trimmed, 0 for it. A file is decoded up to the
// scanner's end of the audio, never into its end tags.
//
// Reader chain after Open: the in-band title wrapper (IcyStreamReader) over the host's
// reader, or, for a live internet stream, over the reader module's read-ahead reader
// over the host's reader.
//
// Threading: one host thread at a time; no locks, no threads. Control code 2 (abort)
// only closes the reader.

#include <cstdint>
#include <vector>

#include "core/OVString.h"
#include "mp3plugin/decoder/Mp3FrameFeeder.h"
#include "mp3plugin/readers/IcyStreamReader.h"
#include "mp3plugin/scanner/Mp3Scanner.h"
#include "mp3plugin/source/OVInputSourceBase.h"

class Mp3InputSource final : public OVInputSourceBase {
 public:
  static constexpr int kBufferSize = 262144;
  static constexpr int kChunkBytes = 16384;
  static constexpr int kSeekBackFrames = 12;
  static constexpr int kMaxConsecutiveErrors = 256;
  // Info and control codes.
  static constexpr int kInfoInterfaceVersion = 24;

  explicit Mp3InputSource(OVPluginHost* host);

  // 0, or -1 (the error text may say why).
  int Open(const wchar_t* path) override;
  // 0 with the text in the sink; -1 (sink untouched) for a code without an answer.
  int GetInfo(int code, OVStringSink* out) override;
  // Code 3 seeks to the milliseconds in argument ("." or "," before a fraction); 0, or -1.
  int Set(int code, const wchar_t* argument) override;
  // 1 options dialog (0), 2 abort (0 when the reader can be aborted, else -1), 4 (1).
  int Control(int code, HWND parent, int unused) override;
  // One frame's worth decoded into the buffer: 0, or -1 when decoding has ended.
  int DecodeMore() override;

  const Mp3Scanner& GetScanner() const { return scanner_; }
  const OVString& GetErrorText() const { return errorText_; }

 private:
  ~Mp3InputSource() override;
  // The reader chain, the buffers and the decoder (its queue and state).
  void ReleaseResources() override;
  // One frame decoded at the write position (start skip and pre-roll handled): 0 with
  // bytes > 0, 1 when the source is exhausted, -1 for a decode error.
  int DecodeFrames(int room, int& bytes);
  void ReadITunesGapless();
  IcyStreamReader* Wrapper() const { return static_cast<IcyStreamReader*>(reader_.Get()); }
  int64_t BytesToMs(int64_t bytes) const;

  Mp3FrameFeeder feeder_;
  Mp3Scanner scanner_;
  OVString path_;
  int64_t durationSize_ = 0;
  OVString errorText_;
  int consecutiveErrors_ = 0;
  int64_t startSkip_ = 0;
  int64_t preRoll_ = 0;
  std::vector<uint8_t> chunk_;
  uint8_t live_ = 0;
  int64_t reindexSize_ = 0;
  bool opened_ = false;
};
