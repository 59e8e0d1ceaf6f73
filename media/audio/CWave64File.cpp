#include "media/audio/CWave64File.h"

#include <cstring>

#include "media/audio/AudioByteOrder.h"

const GUID kWave64RiffGuid = {0x66666972, 0x912E, 0x11CF, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
const GUID kWave64WaveGuid = {0x65766177, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
const GUID kWave64FormatGuid = {0x20746D66, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};
const GUID kWave64DataGuid = {0x61746164, 0xACF3, 0x11D3, {0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A}};

namespace {

constexpr int64_t kChunkHeaderBytes = 24;
// A format chunk's data: the 16 bytes of a WAV "fmt " chunk at least.
constexpr int64_t kMinFormatChunkSize = kChunkHeaderBytes + 16;

bool GuidIs(const uint8_t* bytes, const GUID& expected) { return std::memcmp(bytes, &expected, sizeof(GUID)) == 0; }

}  // namespace

CWave64File::~CWave64File() { Close(); }

int CWave64File::ParseHeader(int mode) {
  ResetParse();
  if (!reader_) return -1;
  const int64_t restore = reader_->GetPosition();
  fileSize_ = reader_->GetSize();
  bool haveFormat = false;
  bool haveData = false;
  // The end of the chunks read, as their headers declare them.
  int64_t usedEnd = 0;
  uint64_t riffSize = 0;
  uint8_t header[kChunkHeaderBytes + 16];
  if (SeekTo(0) && ReadExactly(header, sizeof(header)) && GuidIs(header, kWave64RiffGuid) &&
      GuidIs(header + kChunkHeaderBytes, kWave64WaveGuid)) {
    riffSize = ovaudio::LoadLE64(header + 16);
    // Chunks are read up to the end of the file, or of the container when it is shorter.
    const int64_t end = riffSize < static_cast<uint64_t>(fileSize_) ? static_cast<int64_t>(riffSize) : fileSize_;
    int64_t position = sizeof(header);
    uint8_t chunk[kChunkHeaderBytes];
    while (position + kChunkHeaderBytes <= end && SeekTo(position) && ReadExactly(chunk, kChunkHeaderBytes)) {
      const uint64_t size = ovaudio::LoadLE64(chunk + 16);
      if (size < static_cast<uint64_t>(kChunkHeaderBytes) || size > static_cast<uint64_t>(INT64_MAX - position)) break;
      const int64_t dataStart = position + kChunkHeaderBytes;
      const int64_t length = static_cast<int64_t>(size) - kChunkHeaderBytes;
      if (dataStart + length > end) {
        // Samples that run past the end (a cut file) keep the part present.
        if (GuidIs(chunk, kWave64DataGuid) && !haveData) {
          dataOffset_ = dataStart;
          dataSize_ = end - dataStart;
          usedEnd = dataStart + length;
          haveData = true;
        }
        break;
      }
      if (GuidIs(chunk, kWave64FormatGuid) && static_cast<int64_t>(size) >= kMinFormatChunkSize) {
        if (!ReadWaveFormatChunk(length > 0xFFFF ? 0xFFFF : static_cast<uint32_t>(length), mode)) break;
        haveFormat = true;
        usedEnd = dataStart + length > usedEnd ? dataStart + length : usedEnd;
      } else if (GuidIs(chunk, kWave64DataGuid)) {
        dataSize_ = length;
        dataOffset_ = dataStart;
        haveData = true;
        usedEnd = dataStart + length > usedEnd ? dataStart + length : usedEnd;
      }
      // The next chunk starts at the next multiple of 8 bytes from this one's start.
      const int64_t next = position + ((static_cast<int64_t>(size) + 7) & ~int64_t{7});
      if (next <= position) break;
      position = next;
    }
  }
  // The container must cover what was read of it.
  const bool found = haveFormat && haveData && riffSize >= static_cast<uint64_t>(usedEnd);
  const bool opened = FinishParse(found);
  reader_->Seek(restore, 0);
  return opened ? 0 : -1;
}

int64_t CWave64File::FramesToBytes(int64_t frame) {
  if (!open_) return -1;
  return dataOffset_ + frame * GetFrameBits() / 8;
}

int64_t CWave64File::BytesToFrames(int64_t offset) {
  if (!open_ || GetFrameBits() <= 0) return -1;
  return (offset - dataOffset_) * 8 / GetFrameBits();
}

void CWave64File::GetID3ChunkId(char id[4]) { std::memcpy(id, "ID3 ", 4); }
