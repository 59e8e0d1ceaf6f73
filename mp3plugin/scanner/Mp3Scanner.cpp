#include "mp3plugin/scanner/Mp3Scanner.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "media/id3/ID3Synchsafe.h"
#include "mp3plugin/readers/ReaderOwner.h"
#include "mp3plugin/readers/RecycledBlock.h"

namespace {

constexpr int64_t kMaxLeadingZeros = 1048576;
// The first-frame search: a window of 14,336 bytes, candidates in its first 4096, each
// checked over the 10,240 bytes behind it; 229,376 bytes read at most. The window and
// the index buffer are recycled blocks (scans of one file after another reuse them).
constexpr int kSearchWindow = 14336;
constexpr int kSearchStep = 4096;
constexpr int kSearchSpan = 10240;
constexpr int64_t kSearchLimit = 229376;
constexpr int kFramesInRow = 5;
constexpr int kFrameTolerance = 255;
constexpr int kIndexBuffer = ovmp3::RecycledBlock::kBytes;
static_assert(kSearchWindow <= ovmp3::RecycledBlock::kBytes);
// The longest Lyrics3 version 1 block (5100 bytes of lyrics and its markers).
constexpr int kLyrics3v1Span = 5100 + 11 + 9;

bool SameStream(const MpegFrameHeader& reference, const MpegFrameHeader& candidate) {
  return candidate.versionCode == reference.versionCode && candidate.layer == reference.layer &&
         candidate.sampleRate == reference.sampleRate &&
         (reference.channelMode == 3) == (candidate.channelMode == 3);
}

// The first header among count bytes that parses and, with a reference, belongs to the
// same stream.
int MatchFrame(const MpegFrameHeader* reference, const uint8_t* bytes, int count, MpegFrameHeader* header) {
  for (int i = 0; i + 4 <= count; ++i) {
    MpegFrameHeader candidate;
    if (!IsFrameHeaderAt(bytes + i, &candidate)) continue;
    if (reference != nullptr && !SameStream(*reference, candidate)) continue;
    if (header != nullptr) *header = candidate;
    return i;
  }
  return -1;
}

uint32_t ReadLittleEndian32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

int64_t Synchsafe(const uint8_t* bytes) {
  return (static_cast<int64_t>(bytes[0] & 0x7F) << 21) | ((bytes[1] & 0x7F) << 14) | ((bytes[2] & 0x7F) << 7) |
         (bytes[3] & 0x7F);
}

// The most frames count bytes of a stream can hold: every frame at the stream's lowest
// bit rate, the shortest a frame of its version, layer and sample rate can be.
int64_t MostFramesIn(int64_t count, const MpegFrameHeader& stream) {
  const int64_t shortest = static_cast<int64_t>(GetBitRate(stream.versionCode, stream.layer, 1)) *
                           stream.samplesPerFrame * 1000 / (static_cast<int64_t>(stream.sampleRate) * 8);
  return shortest > 0 ? count / shortest : 0;
}

// A double as an int, held to the int's range (a conversion out of range is undefined).
int ClampToInt(double value) {
  if (!(value > INT_MIN)) return value != value ? 0 : INT_MIN;
  return value < INT_MAX ? static_cast<int>(value) : INT_MAX;
}

bool ReadAt(OVReader* reader, int64_t position, uint8_t* bytes, int count) {
  return position >= 0 && reader->Seek(position, 0) == position && ovmp3::ReadFully(reader, bytes, count) == count;
}

}  // namespace

Mp3Scanner::Mp3Scanner() { Clear(); }

void Mp3Scanner::Clear() {
  memset(&firstFrame_, 0, sizeof(firstFrame_));
  vbr_ = 0;
  fileSize_ = 0;
  tagFramePosition_ = -1;
  audioStart_ = 0;
  audioBytes_ = 0;
  duration_ = 0;
  bitRate_ = 0;
  encoderDelay_ = 0;
  encoderPadding_ = 0;
  taggedFrames_ = -1;
  encoderName_ = L"<unknown>";
  id3v2Position_ = 0;
  id3v2Size_ = 0;
  frameIndex_.RemoveAll();
  indexComplete_ = 0;
  lastFrameCut_ = false;
  live_ = false;
  endID3v1_ = false;
}

int Mp3Scanner::Scan(OVReader* reader) {
  Clear();
  if (reader == nullptr) return -1;
  reader->Seek(0, 0);
  fileSize_ = reader->GetSize();
  live_ = reader->IsInternet();
  if (!live_ && SkipLeadingData(reader, true) < 0) {
    Clear();
    return -1;
  }
  MpegFrameHeader header;
  if (FindFirstFrame(reader, header) != 0) {
    Clear();
    return -1;
  }
  int64_t frames = -1;
  if (!live_) {
    // A Xing or Info tag belongs to the first frame only, at its side-information
    // offset; that frame carries no audio and is stepped over by its length.
    const int64_t first = reader->GetPosition();
    if (ReadXingTag(reader, first, header, frames)) {
      tagFramePosition_ = first;
      reader->Seek(first + GetFrameBytes(header), 0);
      if (FindFirstFrame(reader, header) != 0) {
        Clear();
        return -1;
      }
    } else {
      reader->Seek(first, 0);
    }
  }
  firstFrame_ = header;
  audioStart_ = reader->GetPosition();
  const int64_t end = live_ ? fileSize_ : LocateEndTags(reader, fileSize_);
  audioBytes_ = std::max<int64_t>(0, end - audioStart_);
  // A Xing count is the encoder's word; one the audio could not hold (a damaged or
  // foreign tag) gives way to the estimate. The tag's own frame may be counted in it.
  if (frames > MostFramesIn(audioBytes_, firstFrame_) + 1) frames = -1;
  if (frames <= 0 && !live_ && ovmp3::GetResponseValue(reader, L"X-Orvane-Library-Server").IsEmpty()) {
    bool vbr = vbr_ != 0;
    int64_t bytes = 0;
    if (IndexFrames(reader, kEstimateFrames, vbr, bytes) && bytes > 0) {
      const double average = static_cast<double>(bytes) / frameIndex_.GetCount();
      frames = static_cast<int64_t>(static_cast<double>(audioBytes_) / average);
    }
    vbr_ = vbr ? 1 : 0;
  }
  ComputeDurationAndBitrate(frames, duration_, bitRate_);
  if (bitRate_ == 0) bitRate_ = firstFrame_.bitRate;
  reader->Seek(audioStart_, 0);
  return 0;
}

bool Mp3Scanner::ReadXingTag(OVReader* reader, int64_t position, const MpegFrameHeader& header, int64_t& frames) {
  uint8_t frame[kMaxMpegFrameBytes];
  const int length = std::min(GetFrameBytes(header), kMaxMpegFrameBytes);
  if (reader->Seek(position, 0) != position) return false;
  const int got = ovmp3::ReadFully(reader, frame, length);
  const int offset = GetXingTagOffset(header);
  if (got < offset + 8) return false;
  const bool xing = memcmp(frame + offset, "Xing", 4) == 0;
  if (!xing && memcmp(frame + offset, "Info", 4) != 0) return false;
  // The fields the flags announce, in order: frame count, byte count, table of contents
  // (100 bytes), quality; the encoder's own values follow them.
  const uint32_t flags = ReadBigEndian32(frame + offset + 4);
  int at = offset + 8;
  int64_t count = -1;
  if ((flags & 1) != 0) {
    if (at + 4 <= got) count = ReadBigEndian32(frame + at);
    at += 4;
  }
  if ((flags & 2) != 0) at += 4;
  if ((flags & 4) != 0) at += 100;
  if ((flags & 8) != 0) at += 4;
  if (count > 0) taggedFrames_ = count;
  if (xing) {
    vbr_ = 1;
    if (count > 0) frames = count;
  }
  if (at + 4 <= got) {
    int length4 = 0;
    while (length4 < 4 && frame[at + length4] >= 0x14 && frame[at + length4] <= 0x7D) ++length4;
    encoderName_.FromAnsi(reinterpret_cast<const char*>(frame + at), length4, false);
    const bool lame = memcmp(frame + at, "LAME", 4) == 0 || memcmp(frame + at, "FIIS", 4) == 0;
    if (lame && at + 24 <= got) {
      encoderDelay_ = frame[at + 21] * 16 + (frame[at + 22] >> 4);
      encoderPadding_ = (frame[at + 22] & 0x0F) * 256 + frame[at + 23];
    }
  }
  return true;
}

int64_t Mp3Scanner::SkipLeadingData(OVReader* reader, bool firstCall) {
  const int64_t entry = reader->GetPosition();
  bool first = firstCall;
  for (int tags = 0; tags < kMaxLeadingTags; ++tags) {
    const int64_t position = reader->GetPosition();
    uint8_t head[10] = {};
    const int got = ovmp3::ReadFully(reader, head, 10);
    if (first && got >= 1 && head[0] == 0) {
      first = false;
      reader->Seek(position, 0);
      int64_t zeros = 0;
      uint8_t block[1024];
      while (zeros <= kMaxLeadingZeros) {
        const int read = ovmp3::ReadFully(reader, block, sizeof(block));
        int run = 0;
        while (run < read && block[run] == 0) ++run;
        zeros += run;
        if (run < read || read < static_cast<int>(sizeof(block))) break;
      }
      zeros = std::min(zeros, kMaxLeadingZeros);
      reader->Seek(position + zeros, 0);
      if (zeros == 0) break;
      continue;
    }
    first = false;
    if (got >= 4 && memcmp(head, "RIFF", 4) == 0) {
      std::vector<uint8_t> chunk(4096);
      reader->Seek(position, 0);
      if (ovmp3::ReadFully(reader, chunk.data(), 4096) < 4096) return -1;
      int at = -1;
      for (int i = 0; i + 4 <= 4096; ++i) {
        if (memcmp(chunk.data() + i, "data", 4) == 0) {
          at = i;
          break;
        }
      }
      if (at < 0) return -1;
      // Past the chunk name and its size field.
      reader->Seek(position + at + 8, 0);
      continue;
    }
    if (got >= 10 && memcmp(head, "ID3", 3) == 0) {
      int64_t size = Synchsafe(head + 6) + 10;
      if ((head[5] & 0x10) != 0) size += 10;
      if (id3v2Size_ == 0) {
        id3v2Position_ = position;
        id3v2Size_ = static_cast<int>(size);
      }
      reader->Seek(position + size, 0);
      continue;
    }
    reader->Seek(position, 0);
    break;
  }
  return reader->GetPosition() - entry;
}

int Mp3Scanner::FindFirstFrame(OVReader* reader, MpegFrameHeader& header) {
  const int64_t start = reader->GetPosition();
  ovmp3::RecycledBlock block;
  uint8_t* const window = block.Data();
  memset(window, 0, kSearchWindow);
  int64_t readTotal = ovmp3::ReadFully(reader, window, kSearchWindow);
  int64_t moved = 0;
  bool lastWindow = readTotal < kSearchWindow;
  for (;;) {
    for (int i = 0; i < kSearchStep; ++i) {
      MpegFrameHeader candidate;
      if (!IsFrameHeaderAt(window + i, &candidate)) continue;
      // Five frames of this stream in a row, each found within 255 bytes of where the
      // previous one's length (without padding) points.
      const int end = std::min(i + kSearchSpan, kSearchWindow);
      int position = i;
      bool inRow = true;
      for (int k = 0; k < kFramesInRow && inRow; ++k) {
        MpegFrameHeader found;
        const int offset = position + 4 <= end ? MatchFrame(&candidate, window + position, end - position, &found) : -1;
        if (offset < 0 || offset >= kFrameTolerance) {
          inRow = false;
        } else {
          position += found.frameLength;
        }
      }
      if (!inRow) continue;
      header = candidate;
      reader->Seek(start + moved + i, 0);
      return 0;
    }
    if (lastWindow) return -1;
    memmove(window, window + kSearchStep, kSearchWindow - kSearchStep);
    memset(window + kSearchWindow - kSearchStep, 0, kSearchStep);
    const int read = ovmp3::ReadFully(reader, window + kSearchWindow - kSearchStep, kSearchStep);
    readTotal += read;
    // A window that would take the bytes read past the limit is not searched.
    if (readTotal > kSearchLimit) return -1;
    // The rest of a short window is still searched once.
    if (read < kSearchStep) lastWindow = true;
    moved += kSearchStep;
  }
}

int Mp3Scanner::FindMatchingFrame(const uint8_t* bytes, int count, MpegFrameHeader* header) const {
  return MatchFrame(firstFrame_.samplesPerFrame != 0 ? &firstFrame_ : nullptr, bytes, count, header);
}

int64_t Mp3Scanner::LocateEndTags(OVReader* reader, int64_t size) {
  int64_t end = size;
  uint8_t tail[32];
  // End tags come in any order (an APE tag is often written after an ID3v1 tag); each
  // round takes off the one that ends where the audio would end so far.
  for (int guard = 0; guard < 8 && end > audioStart_; ++guard) {
    if (end - audioStart_ >= 128 && ReadAt(reader, end - 128, tail, 3) && memcmp(tail, "TAG", 3) == 0) {
      if (end == size) endID3v1_ = true;
      end -= 128;
      continue;
    }
    if (end >= 32 && ReadAt(reader, end - 32, tail, 32) && memcmp(tail, "APETAGEX", 8) == 0) {
      // An APE tag's footer: the size counts the items and the footer; a header may
      // stand in front of them.
      const int64_t total = static_cast<int64_t>(ReadLittleEndian32(tail + 12)) +
                            ((ReadLittleEndian32(tail + 20) & 0x80000000u) != 0 ? 32 : 0);
      if (total >= 32 && total <= end - audioStart_) {
        end -= total;
        continue;
      }
    }
    if (end >= 15 && ReadAt(reader, end - 15, tail, 15) && memcmp(tail + 6, "LYRICS200", 9) == 0) {
      int64_t length = 0;
      bool digits = true;
      for (int i = 0; i < 6; ++i) {
        digits = digits && tail[i] >= '0' && tail[i] <= '9';
        length = length * 10 + (tail[i] - '0');
      }
      uint8_t begin[11];
      if (digits && length + 15 <= end - audioStart_ && ReadAt(reader, end - 15 - length, begin, 11) &&
          memcmp(begin, "LYRICSBEGIN", 11) == 0) {
        end -= length + 15;
        continue;
      }
    }
    if (end >= 9 && ReadAt(reader, end - 9, tail, 9) && memcmp(tail, "LYRICSEND", 9) == 0) {
      const int span = static_cast<int>(std::min<int64_t>(kLyrics3v1Span, end - audioStart_));
      std::vector<uint8_t> block(static_cast<size_t>(span));
      if (ReadAt(reader, end - span, block.data(), span)) {
        int found = -1;
        for (int i = span - 20; i >= 0; --i) {
          if (memcmp(block.data() + i, "LYRICSBEGIN", 11) == 0) {
            found = i;
            break;
          }
        }
        if (found >= 0) {
          end -= span - found;
          continue;
        }
      }
    }
    if (end >= 10 && ReadAt(reader, end - 10, tail, 10) && memcmp(tail, "3DI", 3) == 0) {
      const int64_t total = Synchsafe(tail + 6) + 20;
      if (total <= end - audioStart_) {
        end -= total;
        continue;
      }
    }
    break;
  }
  return std::max(end, audioStart_);
}

int64_t Mp3Scanner::IndexEnd(OVReader* reader) {
  if (!live_) return audioStart_ + audioBytes_;
  const int64_t size = reader->GetSize();
  if (size > 0) fileSize_ = size;
  return size;
}

bool Mp3Scanner::IndexFrames(OVReader* reader, int limit, bool& vbr, int64_t& bytes) {
  if (reader == nullptr) return false;
  if (indexComplete_ != 0 && !live_) return frameIndex_.GetCount() > 0;
  const int64_t end = IndexEnd(reader);
  if (end <= 0) return false;
  const int64_t remembered = reader->GetPosition();
  const int count = frameIndex_.GetCount();
  const bool resumed = count > 0;
  // The last indexed frame is found again, not added twice.
  const int64_t resume = resumed ? frameIndex_[count - 1] : audioStart_;
  int64_t remaining = end - resume;
  if (remaining <= 0 || reader->Seek(resume, 0) != resume) return count > 0;

  ovmp3::RecycledBlock block;
  uint8_t* const buffer = block.Data();
  int64_t bufferStart = resume;
  int filled = ovmp3::ReadFully(reader, buffer, static_cast<int>(std::min<int64_t>(remaining, kIndexBuffer)));
  remaining -= filled;
  int offset = 0;
  bool lookingForResumed = resumed;
  for (;;) {
    if (limit > 0 && frameIndex_.GetCount() > limit) break;
    if (filled - offset < 4) {
      // Keep the last bytes (a header may begin in them), or step over the rest of a
      // frame that reaches beyond the buffer.
      int keep = std::max(filled - offset, 0);
      if (keep > 0) memmove(buffer, buffer + offset, static_cast<size_t>(keep));
      if (offset > filled) {
        const int64_t target = bufferStart + offset;
        remaining = end - target;
        if (remaining <= 0 || reader->Seek(target, 0) != target) {
          indexComplete_ = 1;
          break;
        }
      }
      bufferStart += offset;
      offset = 0;
      const int wanted = static_cast<int>(std::min<int64_t>(remaining, kIndexBuffer - keep));
      const int read = wanted > 0 ? ovmp3::ReadFully(reader, buffer + keep, wanted) : 0;
      if (read <= 0) {
        indexComplete_ = 1;
        break;
      }
      remaining -= read;
      filled = keep + read;
      continue;
    }
    MpegFrameHeader header;
    const int match = FindMatchingFrame(buffer + offset, filled - offset, &header);
    if (match < 0) {
      offset = filled - 3;
      continue;
    }
    const int64_t position = bufferStart + offset + match;
    if (position + GetFrameBytes(header) > end) {
      // The frame runs past the end of the data: a file cut short (a broken download)
      // or a live stream whose rest has not arrived. Only a whole frame is decoded, so
      // only a whole one is indexed; a live stream's index goes on from here later.
      if (!live_) {
        indexComplete_ = 1;
        lastFrameCut_ = true;
      }
      break;
    }
    if (!(lookingForResumed && position == resume)) {
      if (header.bitRate != firstFrame_.bitRate) vbr = true;
      frameIndex_.Add(position);
    }
    lookingForResumed = false;
    bytes = position + header.frameLength - audioStart_;
    offset += match + header.frameLength;
  }
  if (remembered >= 0) reader->Seek(remembered, 0);
  return frameIndex_.GetCount() > 0;
}

int Mp3Scanner::CompleteIndex(OVReader* reader) {
  bool vbr = vbr_ != 0;
  int64_t bytes = 0;
  IndexFrames(reader, 0, vbr, bytes);
  vbr_ = vbr ? 1 : 0;
  return frameIndex_.GetCount();
}

int64_t Mp3Scanner::GetTotalSamples(OVReader* reader, bool subtractDelayAndPadding, bool subtractDecoderDelay) {
  if (indexComplete_ == 0 || live_) CompleteIndex(reader);
  if (frameIndex_.GetCount() == 0) return -1;
  int64_t samples = static_cast<int64_t>(frameIndex_.GetCount()) * firstFrame_.samplesPerFrame;
  if (subtractDelayAndPadding) samples -= encoderDelay_ + (IsCutShort(reader) ? GetDecoderDelay() : encoderPadding_);
  if (subtractDecoderDelay) samples -= GetDecoderDelay();
  return samples;
}

bool Mp3Scanner::IsCutShort(OVReader* reader) {
  if (live_) return false;
  if (indexComplete_ == 0) CompleteIndex(reader);
  return taggedFrames_ > 0 ? frameIndex_.GetCount() < taggedFrames_ : lastFrameCut_;
}

bool Mp3Scanner::ComputeDurationAndBitrate(int64_t frames, int& durationMs, int& kbps) const {
  if (frames < 1 || firstFrame_.sampleRate <= 0) return false;
  durationMs = ClampToInt(static_cast<double>(frames) * 1000.0 * firstFrame_.samplesPerFrame / firstFrame_.sampleRate);
  if (durationMs > 0) {
    kbps = ClampToInt(static_cast<double>(audioBytes_) / 1000.0 * 8.0 * 1000.0 / durationMs + 0.5);
  }
  return true;
}

bool Mp3Scanner::LocateFrame(OVReader* reader, int64_t& frame, int64_t& position, int64_t& bytes, int backFrames) {
  position = audioStart_;
  bytes = 0;
  int64_t back = std::max<int64_t>(0, frame - backFrames);
  if (frameIndex_.GetCount() <= frame && frame < INT32_MAX) {
    bool vbr = vbr_ != 0;
    int64_t indexed = 0;
    IndexFrames(reader, static_cast<int>(frame), vbr, indexed);
    vbr_ = vbr ? 1 : 0;
  }
  const int64_t count = frameIndex_.GetCount();
  if (frame >= count) {
    frame = count - 1;
    back = std::max<int64_t>(0, frame - backFrames);
  }
  if (frame > 0 && back > 0 && frame < count) {
    position = frameIndex_[static_cast<int>(back)];
    bytes = frameIndex_[static_cast<int>(frame)] - position;
    return true;
  }
  return false;
}

int64_t Mp3Scanner::LocateSample(OVReader* reader, int64_t sample, int64_t& bytes, int64_t& skip, int backFrames) {
  const int samples = firstFrame_.samplesPerFrame;
  int64_t frame = samples > 0 ? sample / samples : 0;
  int64_t position = audioStart_;
  if (LocateFrame(reader, frame, position, bytes, backFrames)) {
    skip = sample - frame * samples;
  } else {
    bytes = 0;
    skip = sample;
    position = audioStart_;
  }
  return position;
}
