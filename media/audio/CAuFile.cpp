/*
 * Parses the fixed 24-byte header of a Sun/NeXT audio file and turns its samples into the WAV
 * layout as they are read. ParseHeader settles the byte order, the encoding and the data range,
 * and leaves bigEndian_ and encoding_ behind for ReadFrames, which uses them to decide how each
 * block is converted in place. The two offset methods rest on the data offset and frame size found
 * by the same parse, so they answer -1 until it has succeeded.
 */
#include "media/audio/CAuFile.h"

#include "media/audio/AudioByteOrder.h"

namespace {

constexpr uint32_t kMuLawEncoding = 1;
constexpr uint32_t kLinear8Encoding = 2;

struct AuEncoding {
  uint32_t encoding;
  uint32_t bits;
  uint16_t formatTag;  // handed to SetSampleFormat: 0 leaves integer or float to the bits
};

// Encodings 5 and 6 are both 32 bits wide, and SetSampleFormat takes 32 bits for float unless told
// otherwise. The explicit PCM tag keeps encoding 5 an integer format, while the 0 of encoding 6
// lets it become float.
const AuEncoding kEncodings[] = {
    {kMuLawEncoding, 8, kAudioFormatMuLaw}, {kLinear8Encoding, 8, 0}, {3, 16, 0}, {4, 24, 0},
    {5, 32, kAudioFormatPcm},               {6, 32, 0},               {7, 64, 0},
};

}  // namespace

CAuFile::~CAuFile() { Close(); }

int CAuFile::ParseHeader(int) {
  ResetParse();
  // A refused file is left with this default description, not with that of the file parsed before
  // it.
  SetSampleFormat(16, 44100, 2, false, 0, nullptr, true);
  format_.wave.Format.wFormatTag = 0;
  if (!reader_) return -1;
  const int64_t restore = reader_->GetPosition();
  fileSize_ = reader_->GetSize();
  uint8_t header[24];
  bool found = false;
  if (SeekTo(0) && ReadExactly(header, 24)) {
    const uint32_t magic = ovaudio::LoadBE32(header);
    // The magic is loaded big-endian whatever the file's order, so the two spellings give two
    // different numbers; the later fields are then loaded in the order it names.
    const bool knownMagic = magic == 0x2E736E64 || magic == 0x646E732E;
    bigEndian_ = magic == 0x2E736E64;
    auto field = [&](int index) {
      return bigEndian_ ? ovaudio::LoadBE32(header + 4 * index) : ovaudio::LoadLE32(header + 4 * index);
    };
    const uint32_t offset = field(1);
    const uint32_t size = field(2);
    encoding_ = field(3);
    const uint32_t rate = field(4);
    const uint32_t channels = field(5);
    // The header itself takes 24 bytes, so a smaller offset would place samples inside it. The
    // channel limit is what the 16-bit channel field of the format block can hold.
    if (knownMagic && offset >= 24 && fileSize_ > offset && channels >= 1 && channels <= 0xFFFF) {
      dataOffset_ = offset;
      const int64_t rest = fileSize_ - offset;
      // 0 and the all-ones "unknown" size both mean the rest of the file.
      dataSize_ = size != 0 && size < rest ? size : rest;
      for (const AuEncoding& entry : kEncodings) {
        if (entry.encoding == encoding_) {
          SetSampleFormat(entry.bits, rate, channels, false, entry.formatTag, nullptr, true);
          found = true;
        }
      }
    }
  }
  const bool opened = FinishParse(found);
  // Runs after success and failure alike, so the caller finds the reader where it was.
  reader_->Seek(restore, 0);
  return opened ? 0 : -1;
}

int CAuFile::ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                        bool restorePosition) {
  // The samples are converted whether or not the caller asks for the count.
  int64_t done = 0;
  const int result = CAudioFile::ReadFrames(buffer, firstFrame, frameCount, &done, restorePosition);
  if (bytesRead != nullptr) *bytesRead = done;
  if (result != 0 || done <= 0) return result;
  auto* data = static_cast<uint8_t*>(buffer);
  const int bits = format_.wave.Format.wBitsPerSample;
  // Whole frames only.
  const int frameBytes = GetFrameBits() / 8;
  const int64_t count = frameBytes > 0 ? done / frameBytes * frameBytes : 0;
  if (bits == 8) {
    // Signed linear samples become unsigned; mu-law codes are handed out as stored.
    if (encoding_ == kLinear8Encoding) ovaudio::FlipSignBits8(data, count);
  } else if (bigEndian_ && (bits == 16 || bits == 24 || bits == 32 || bits == 64)) {
    // Files with the "dns." magic are little-endian already and skip this step.
    ovaudio::ReverseSampleBytes(data, count, bits / 8);
  }
  return result;
}

int64_t CAuFile::FramesToBytes(int64_t frame) {
  if (!open_) return -1;
  // With a data offset of 24 and 16-bit stereo (32 bits a frame), frame 10 starts at 24 + 10 * 32
  // / 8 = 64.
  return dataOffset_ + frame * GetFrameBits() / 8;
}

int64_t CAuFile::BytesToFrames(int64_t offset) {
  if (!open_ || GetFrameBits() <= 0) return -1;
  // An offset inside a frame gives that frame: (66 - 24) * 8 / 32 = 10 for 16-bit stereo data at
  // offset 24.
  return (offset - dataOffset_) * 8 / GetFrameBits();
}
