#pragma once
// Mp3Scanner: examines an MPEG audio stream through a reader before it is decoded or
// described. It finds where the audio begins (behind zero padding, ID3v2 tags or a
// RIFF wrapper, then five frames in a row), reads a Xing or Info tag in the first
// frame with the LAME values (encoder delay and padding), finds where the audio ends
// (before ID3v1, APE, Lyrics3 and appended ID3v2 tags), counts or estimates the frames
// and derives the duration and the average bit rate. Its frame index (64-bit stream
// positions of frame starts) serves seeking and the exact sample count.
//
// A Xing frame count is taken only when the audio can hold it (as many frames of the
// stream's lowest bit rate, and the tag's own frame); otherwise the frames are estimated
// as for a file without a count. The count of a Xing or Info tag, as read, also says
// whether the stream was cut short (IsCutShort): a broken download keeps fewer frames
// than its encoder counted, and its end is then audio, not the encoder's padding.
//
// Limits on what is read: 10 bytes per leading tag (at most kMaxLeadingTags of them),
// 1 MiB of leading zeros, one frame for the Xing tag, at most 229,376 bytes for the
// first-frame search, the first 1001 frames for the estimate, a few small reads at the
// end for the end tags; the index goes further only as far as a seek needs, or to the
// end when a total is asked for.
//
// Threading: one thread at a time (its owner's).

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "mp3plugin/scanner/MpegFrameHeader.h"

class Mp3Scanner {
 public:
  static constexpr int kEstimateFrames = 1000;
  static constexpr int kMaxLeadingTags = 64;
  // The samples libmpg123's Layer III decoder puts in front of the first input sample
  // (its MPG123_DEC_DELAY). For Layers I and II the library states no delay (it answers
  // -1) and its own gapless decoding trims nothing from them.
  static constexpr int kLayer3DecoderDelay = 529;

  Mp3Scanner();
  Mp3Scanner(const Mp3Scanner&) = delete;
  Mp3Scanner& operator=(const Mp3Scanner&) = delete;

  // Scans from the start of the source; 0, or -1 (fields cleared) for a null reader or
  // no run of frames. A short file is scanned like any other: five frames of 8 kbps
  // audio take 360 bytes. Leaves the reader at the audio start.
  int Scan(OVReader* reader);

  // Appends frame positions from the last indexed one (or the audio start) until limit
  // entries (<= 0: no limit) or the end of the audio; vbr is raised by a frame of
  // another bit rate; bytes receives the bytes from the audio start to the end of the
  // last frame indexed. True when the index holds any entry.
  bool IndexFrames(OVReader* reader, int limit, bool& vbr, int64_t& bytes);
  // Indexes to the end; the number of frames.
  int CompleteIndex(OVReader* reader);
  // The first frame among count bytes that matches the first frame's version, layer,
  // sample rate and mono class (any parsable header before the first frame is known);
  // its offset or -1.
  int FindMatchingFrame(const uint8_t* bytes, int count, MpegFrameHeader* header) const;

  // Frames x samples per frame, less delay and padding and less the decoder delay
  // (GetDecoderDelay) when asked; the index is completed first. -1 for an empty index.
  // A stream cut short (IsCutShort) has lost its padding with its last frames: what its
  // frames decode to ends the decoder delay early instead, which is taken off in place
  // of the padding.
  int64_t GetTotalSamples(OVReader* reader, bool subtractDelayAndPadding, bool subtractDecoderDelay);
  // True when the stream holds fewer whole frames than its Xing or Info tag counts, or,
  // without a count, when its last frame is cut off (the audio ends inside it); the
  // index is completed first. A live stream is never cut short.
  bool IsCutShort(OVReader* reader);
  // Duration and average bit rate from a frame count; false below 1 frame.
  bool ComputeDurationAndBitrate(int64_t frames, int& durationMs, int& kbps) const;

  // The position to decode from so that frame (sample / samples per frame) is reached
  // after backFrames frames of pre-roll: bytes receives the pre-roll length and skip
  // the samples to drop in the target frame. Returns the audio start, with bytes and
  // skip 0, when the target lies within the first backFrames + 1 frames.
  int64_t LocateSample(OVReader* reader, int64_t sample, int64_t& bytes, int64_t& skip, int backFrames);
  // position of frame minus backFrames and bytes of the pre-roll up to frame (which is
  // cut to the last frame); false (position = audio start, bytes 0) when there is no
  // such pair.
  bool LocateFrame(OVReader* reader, int64_t& frame, int64_t& position, int64_t& bytes, int backFrames);

  // Bytes skipped from the reader's position over zeros, ID3v2 tags and a RIFF header;
  // -1 for a RIFF file without a data chunk.
  int64_t SkipLeadingData(OVReader* reader, bool firstCall);
  // Five frames in a row from the reader's position; header receives the first and the
  // reader is left on it. 0, or -1 when none is found within the search limit.
  int FindFirstFrame(OVReader* reader, MpegFrameHeader& header);

  // ---- Results ----
  const MpegFrameHeader& GetFirstFrame() const { return firstFrame_; }
  bool IsVbr() const { return vbr_ != 0; }
  int64_t GetFileSize() const { return fileSize_; }
  int64_t GetTagFramePosition() const { return tagFramePosition_; }
  int64_t GetAudioStart() const { return audioStart_; }
  // Where the audio ends: the start of the first end tag, or the size.
  int64_t GetAudioEnd() const { return audioStart_ + audioBytes_; }
  int64_t GetAudioBytes() const { return audioBytes_; }
  int GetDuration() const { return duration_; }
  int GetBitRate() const { return bitRate_; }
  int GetEncoderDelay() const { return encoderDelay_; }
  int GetEncoderPadding() const { return encoderPadding_; }
  // The decoder delay of the first frame's layer: kLayer3DecoderDelay for Layer III, 0
  // for Layers I and II, whose every decoded sample is kept (skipping the Layer III
  // figure there dropped the first input samples); 0 before a scan found a frame.
  int GetDecoderDelay() const { return firstFrame_.layer == 3 ? kLayer3DecoderDelay : 0; }
  void SetEncoderDelay(int samples) { encoderDelay_ = samples; }
  void SetEncoderPadding(int samples) { encoderPadding_ = samples; }
  const OVString& GetEncoderName() const { return encoderName_; }
  int64_t GetID3v2Position() const { return id3v2Position_; }
  int GetID3v2Size() const { return id3v2Size_; }
  bool HasEndID3v1() const { return endID3v1_; }
  int GetIndexCount() const { return frameIndex_.GetCount(); }
  int64_t GetIndexAt(int index) const { return frameIndex_[index]; }
  bool IsIndexComplete() const { return indexComplete_ != 0; }
  bool IsLive() const { return live_; }

 private:
  void Clear();
  // Reads the Xing or Info tag of the frame at position (the first frame); true when
  // the frame carries one. frames receives a Xing tag's count (an Info tag's stays out
  // of the duration); every count is kept as the tagged frames.
  bool ReadXingTag(OVReader* reader, int64_t position, const MpegFrameHeader& header, int64_t& frames);
  // The start of the end tags (ID3v1, APE, Lyrics3, an appended ID3v2 tag), given the
  // source's size.
  int64_t LocateEndTags(OVReader* reader, int64_t size);
  // The end of the data the index may cover.
  int64_t IndexEnd(OVReader* reader);

  MpegFrameHeader firstFrame_;
  uint8_t vbr_;
  int64_t fileSize_;
  int64_t tagFramePosition_;
  int64_t audioStart_;
  int64_t audioBytes_;
  int duration_;
  int bitRate_;
  int encoderDelay_;
  int encoderPadding_;
  int64_t taggedFrames_;
  OVString encoderName_;
  int64_t id3v2Position_;
  int id3v2Size_;
  OVTypedArray<int64_t> frameIndex_;
  uint8_t indexComplete_;
  // The index stopped at a frame that runs past the end of the audio.
  bool lastFrameCut_;
  bool live_;
  bool endID3v1_;
};
