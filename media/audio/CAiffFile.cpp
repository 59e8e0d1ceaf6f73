/*
 * Reads AIFF and AIFC sound files and hands out their big-endian samples in little-endian order.
 * ParseHeader walks the chunks of the FORM container once, gathering the sample format from "COMM"
 * and the sound position from "SSND", and passes both to the base class. ReadFrames then lets the
 * base class fetch raw bytes and converts them in place, by the format and compression_ found in
 * the parse. The position methods share soundDataOffset_ with the parse, and the header methods
 * work on the big-endian FORM size.
 */
#include "media/audio/CAiffFile.h"

#include <cstring>
#include <vector>

#include "media/audio/AiffSampleRate.h"
#include "media/audio/AudioByteOrder.h"

namespace {

bool IdIs(const void* id, const char* expected) { return std::memcmp(id, expected, 4) == 0; }

// Matches the four type bytes exactly, case included. An unlisted type gives kOther, which
// ParseHeader refuses along with the ACE and MAC types.
int CompressionCode(const uint8_t* type) {
  struct Code {
    char type[5];
    int code;
  };
  static const Code kCodes[] = {{"NONE", CAiffFile::kNone}, {"ACE2", CAiffFile::kAce2}, {"ACE8", CAiffFile::kAce8},
                                {"MAC3", CAiffFile::kMac3}, {"MAC6", CAiffFile::kMac6}, {"fl32", CAiffFile::kFloat32}};
  for (const Code& code : kCodes) {
    if (IdIs(type, code.type)) return code.code;
  }
  return CAiffFile::kOther;
}

}  // namespace

CAiffFile::~CAiffFile() { Close(); }

// kNone is the starting value because ParseHeader sets compression_ only for an AIFC file whose
// "COMM" chunk is longer than 18 bytes.
void CAiffFile::ResetParse() {
  CAudioFile::ResetParse();
  soundDataOffset_ = 0;
  compression_ = kNone;
}

// Returns 0 when the file can be used and -1 otherwise. With a reader present, its position is put
// back in both cases.
int CAiffFile::ParseHeader(int) {
  ResetParse();
  if (!reader_) return -1;
  const int64_t restore = reader_->GetPosition();
  fileSize_ = reader_->GetSize();
  bool aifc = false;
  bool haveCommon = false;
  bool haveSound = false;
  bool failed = false;
  uint32_t channels = 0;
  uint32_t frames = 0;
  uint32_t sampleSize = 0;
  uint32_t rate = 0;
  uint32_t blockSize = 0;
  uint8_t header[12];
  if (SeekTo(0) && ReadExactly(header, 12) && IdIs(header, "FORM") &&
      (IdIs(header + 8, "AIFF") || IdIs(header + 8, "AIFC"))) {
    aifc = IdIs(header + 8, "AIFC");
    int64_t position = 12;
    uint8_t chunk[8];
    while (!failed && position + 8 <= fileSize_ && SeekTo(position) && ReadExactly(chunk, 8)) {
      const char* id = reinterpret_cast<const char*>(chunk);
      const uint32_t size = ovaudio::LoadBE32(chunk + 4);
      // Chunks start at even distances: a size of 5 takes 6 bytes. The end check below uses the
      // unpadded size, so a last chunk may lack its pad byte.
      const int64_t padded = static_cast<int64_t>(size) + (size & 1);
      const int64_t dataStart = position + 8;
      const int index = chunks_.GetCount();
      if (dataStart + size > fileSize_) {
        // Sound data that runs past the end (a cut file) keeps the samples present.
        if (IdIs(id, "SSND") && !haveSound && size >= 8 && dataStart + 8 <= fileSize_ && AddChunk(id, size, position)) {
          uint8_t fields[8];
          if (ReadExactly(fields, 8)) {
            haveSound = ReadSoundFields(fields, size, dataStart, &blockSize);
            failed = !haveSound;
          }
        }
        SetChunkChainBroken();
        break;
      }
      if (!AddChunk(id, size, position)) break;
      bool keepGoing = true;
      if (IdIs(id, "COMM") && !haveCommon) {
        if (size < 18 || size > kMaxCommonChunkBytes) {
          failed = true;
          break;
        }
        // The size was bounded above, so a damaged header can't ask for a huge buffer here.
        std::vector<uint8_t> common(size);
        if (!ReadExactly(common.data(), size)) {
          failed = true;
          break;
        }
        channels = ovaudio::LoadBE16(common.data());
        frames = ovaudio::LoadBE32(common.data() + 2);
        sampleSize = ovaudio::LoadBE16(common.data() + 6);
        rate = ReadAiffSampleRate(common.data() + 8);
        if (aifc && size > 18) {
          // The compression type needs its four bytes.
          compression_ = size >= 22 ? CompressionCode(common.data() + 18) : kOther;
        }
        haveCommon = true;
      } else if (IdIs(id, "SSND") && !haveSound) {
        uint8_t fields[8];
        if (size < 8 || !ReadExactly(fields, 8)) {
          // This only ends the walk; a failed flag would refuse the file even if "COMM" and "SSND"
          // were both found.
          keepGoing = false;
        } else if (!ReadSoundFields(fields, size, dataStart, &blockSize)) {
          failed = true;
          break;
        } else {
          haveSound = true;
        }
      } else if (IdIs(id, "ID3 ") || IdIs(id, "id3 ") || IdIs(id, "tag ")) {
        keepGoing = ReadID3Chunk(index, size);
      } else if (IdIs(id, "APPL") && size >= 4) {
        uint8_t signature[4];
        if (!ReadExactly(signature, 4)) {
          keepGoing = false;
        } else if (IdIs(signature, "UITS")) {
          keepGoing = ReadUitsChunk(id, index, size, 4);
        }
      }
      if (!keepGoing) {
        SetChunkChainBroken();
        break;
      }
      // Counted from the chunk's start, not from the reader's position, since a branch may have
      // read only part of the data or none.
      position = dataStart + padded;
    }
  }
  // Both chunks are needed, in either order, so the format is set only after the walk.
  bool found = !failed && haveCommon && haveSound && channels > 0 &&
               (!aifc || compression_ == kNone || compression_ == kFloat32);
  if (found) {
    SetSampleFormat(sampleSize, rate, channels, false, 0, nullptr, true);
    // A block size between one frame and eight bytes per channel is taken as the
    // frame size.
    if (blockSize != 0 && blockSize > format_.wave.Format.nBlockAlign && blockSize <= channels * 8) {
      // With two channels and a 4-byte frame, block sizes from 5 to 16 get here.
      SetBlockAlign(static_cast<int>(blockSize));
    }
    // The frame count caps the sound data: 1000 stereo frames of 16 bits allow 4000 bytes. Fewer
    // bytes in the chunk leave dataSize_ as it is.
    const int64_t declared = static_cast<int64_t>(frames) * channels * (format_.wave.Format.wBitsPerSample / 8);
    if (dataSize_ > declared) dataSize_ = declared;
  }
  const bool opened = FinishParse(found, soundDataOffset_);
  reader_->Seek(restore, 0);
  return opened ? 0 : -1;
}

// Needs size to be at least 8, which both callers check; otherwise size - 8 would wrap. A size of
// 1008 with offset 8 leaves 992 bytes of samples.
bool CAiffFile::ReadSoundFields(const uint8_t fields[8], uint32_t size, int64_t dataStart, uint32_t* blockSize) {
  const uint32_t offset = ovaudio::LoadBE32(fields);
  // The samples begin offset bytes into the sound data and end with the chunk.
  if (offset > size - 8) return false;
  soundDataOffset_ = offset;
  *blockSize = ovaudio::LoadBE32(fields + 4);
  // Points just behind the two fields, without the offset; FramesToBytes and BytesToFrames account
  // for soundDataOffset_ themselves.
  dataOffset_ = dataStart + 8;
  dataSize_ = static_cast<int64_t>(size) - 8 - offset;
  return true;
}

int CAiffFile::ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                          bool restorePosition) {
  // The samples are converted whether or not the caller asks for the count.
  int64_t done = 0;
  const int result = CAudioFile::ReadFrames(buffer, firstFrame, frameCount, &done, restorePosition);
  if (bytesRead != nullptr) *bytesRead = done;
  // After a failed read the buffer is left unconverted, though the count has been passed on.
  if (result != 0 || done <= 0) return result;
  auto* data = static_cast<uint8_t*>(buffer);
  const int bits = format_.wave.Format.wBitsPerSample;
  if (bits <= 8) {
    ovaudio::FlipSignBits8(data, done);
  } else if (bits <= 16) {
    ovaudio::ReverseSampleBytes(data, done, 2);
  } else if (bits <= 24) {
    ovaudio::ReverseSampleBytes(data, done, 3);
  } else if (bits <= 32) {
    ovaudio::ReverseSampleBytes(data, done, 4);
    // The bytes must be reversed first, as the conversion loads little-endian integers. Samples of
    // type "fl32" are floats already and need only the reversal.
    if (compression_ == kNone && format_.wave.Samples.wValidBitsPerSample == 32) {
      ovaudio::IntegerToFloat32(data, done);
    }
  }
  return result;
}

int64_t CAiffFile::FramesToBytes(int64_t frame) {
  if (!open_) return -1;
  return dataOffset_ + soundDataOffset_ + frame * GetFrameBits() / 8;
}

// The inverse of FramesToBytes. An offset inside a frame gives that frame: at 32 bits per frame,
// 43 bytes past the first sample is frame 10.
int64_t CAiffFile::BytesToFrames(int64_t offset) {
  if (!open_ || GetFrameBits() <= 0) return -1;
  return (offset - soundDataOffset_ - dataOffset_) * 8 / GetFrameBits();
}

// The UITS chunk is created on first use, so a file without one can be given a payload.
bool CAiffFile::SetField(const OVString& name, const OVString& value) {
  if (name.CompareNoCase(L"UITS Payload") == 0) {
    if (!uits_) uits_.Assign(new CUitsChunk("APPL", 0), false, true);
    uits_->SetRecordText(value);
    return true;
  }
  return CAudioFile::SetField(name, value);
}

void CAiffFile::ToFileByteOrder(uint32_t& value) { value = ovaudio::ByteSwap32(value); }

bool CAiffFile::AdjustHeaderSize(OVReader* reader, int32_t delta) {
  uint8_t header[8];
  if (reader == nullptr || !reader->IsOpen() || reader->Seek(0, 0) != 0 || reader->Read(header, 8) != 8 ||
      !IdIs(header, "FORM")) {
    return false;
  }
  // The unsigned sum wraps, so a negative delta shrinks the size: 1000 with -10 gives 990.
  ovaudio::StoreBE32(header + 4, ovaudio::LoadBE32(header + 4) + static_cast<uint32_t>(delta));
  return reader->Seek(0, 0) == 0 && reader->Write(header, 8) == 8;
}

// 0 stands for a failed read or a missing "FORM" as well as for a stored size of zero.
uint32_t CAiffFile::ReadHeaderSize(OVReader* reader) {
  uint8_t header[8];
  if (reader == nullptr || reader->Seek(0, 0) != 0 || reader->Read(header, 8) != 8 || !IdIs(header, "FORM")) {
    return 0;
  }
  return ovaudio::LoadBE32(header + 4);
}

// Fills exactly four bytes with no terminator.
void CAiffFile::GetID3ChunkId(char id[4]) { std::memcpy(id, "ID3 ", 4); }
