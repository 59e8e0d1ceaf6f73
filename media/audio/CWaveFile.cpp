/*
 * Walks the chunks of a RIFF WAVE file and collects the format, the place of the samples, the tag,
 * the UITS record and the INFO list. The frame and byte conversions and AdjustDataSize need a
 * successful ParseHeader first, since they rest on open_ and dataOffset_. The methods that adjust
 * sizes patch the fields through the reader passed in and leave the parsed state as it was.
 */
#include "media/audio/CWaveFile.h"

#include <cstring>
#include <vector>

#include "media/audio/AudioByteOrder.h"
#include "media/audio/CDtsDetector.h"
#include "media/audio/WaveInfoList.h"
#include "system/modules/OVBridges.h"

namespace {

bool IdIs(const char* id, const char* expected) { return std::memcmp(id, expected, 4) == 0; }

}  // namespace

CWaveFile::~CWaveFile() { Close(); }

// info_ belongs to this class, so the base reset does not reach it; without this, a file that has
// no INFO list would show the entries of the one parsed before it.
void CWaveFile::ResetParse() {
  CAudioFile::ResetParse();
  info_.RemoveAll();
}

int CWaveFile::ParseHeader(int mode) {
  ResetParse();
  if (!reader_) return -1;
  const int64_t restore = reader_->GetPosition();
  fileSize_ = reader_->GetSize();
  bool haveFormat = false;
  bool haveData = false;
  uint8_t header[12];
  if (SeekTo(0) && ReadExactly(header, 12) && IdIs(reinterpret_cast<char*>(header), "RIFF") &&
      IdIs(reinterpret_cast<char*>(header + 8), "WAVE")) {
    int64_t position = 12;
    uint8_t chunk[8];
    while (position + 8 <= fileSize_ && SeekTo(position) && ReadExactly(chunk, 8)) {
      const char* id = reinterpret_cast<const char*>(chunk);
      const uint32_t size = ovaudio::LoadLE32(chunk + 4);
      const int64_t padded = static_cast<int64_t>(size) + (size & 1);
      const int64_t dataStart = position + 8;
      const int index = chunks_.GetCount();
      // The size is compared without its pad byte, so a last chunk of odd size still fits when the
      // file ends right after its data.
      if (dataStart + size > fileSize_) {
        // A sample chunk that runs past the end (a streamed or cut file) keeps the
        // samples present; any other chunk that does not fit ends the list.
        if (IdIs(id, "data") && !haveData && AddChunk(id, size, position)) {
          dataOffset_ = dataStart;
          // The header's size is not used here: with the data at 44 in a file of 1000 bytes, a
          // declared size of 0xFFFFFFFF gives 956 bytes of samples.
          dataSize_ = fileSize_ - dataStart;
          haveData = true;
        }
        SetChunkChainBroken();
        break;
      }
      if (!AddChunk(id, size, position)) break;
      bool keepGoing = true;
      if (IdIs(id, "fmt ")) {
        keepGoing = ReadWaveFormatChunk(size, mode);
        haveFormat = keepGoing;
      } else if (IdIs(id, "data")) {
        dataSize_ = size;
        dataOffset_ = dataStart;
        haveData = true;
        const WAVEFORMATEX& wave = format_.wave.Format;
        // This looks at the format read so far, so it counts on "fmt " coming before "data". The
        // reader still stands at the first sample, as the chunk header was the last thing read.
        if (wave.nChannels == 2 && wave.nSamplesPerSec == 44100 && wave.wBitsPerSample == 16) {
          const int64_t probe = padded < kDtsProbeBytes ? padded : kDtsProbeBytes;
          std::vector<uint8_t> bytes(static_cast<size_t>(probe));
          if (probe > 0 && ReadExactly(bytes.data(), probe) && IsDtsStream(bytes.data(), static_cast<int>(probe))) {
            format_.wave.Format.wFormatTag = kAudioFormatDts;
          }
        }
      } else if (IdIs(id, "id3 ") || IdIs(id, "ID3 ") || IdIs(id, "tag ")) {
        keepGoing = ReadID3Chunk(index, size);
      } else if (IdIs(id, "LIST")) {
        // A larger list is passed over without ending the walk, because keepGoing stays true.
        if (size <= kMaxTextChunkBytes) {
          std::vector<uint8_t> bytes(size);
          keepGoing = size == 0 || ReadExactly(bytes.data(), size);
          if (keepGoing) ParseWaveInfoList(bytes.data(), size, info_);
        }
      } else if (IdIs(id, "UITS")) {
        keepGoing = ReadUitsChunk(id, index, size, 0);
      }
      if (!keepGoing) {
        SetChunkChainBroken();
        break;
      }
      // Chunks start at even offsets: data of 5 bytes at offset 20 puts the next header at 26.
      position = dataStart + padded;
    }
  }
  // A walk that broke off later does not by itself fail the parse, as long as both chunks were
  // found before.
  const bool opened = FinishParse(haveFormat && haveData);
  reader_->Seek(restore, 0);
  return opened ? 0 : -1;
}

int64_t CWaveFile::FramesToBytes(int64_t frame) {
  if (!open_) return -1;
  return dataOffset_ + frame * GetFrameBits() / 8;
}

int64_t CWaveFile::BytesToFrames(int64_t offset) {
  if (!open_ || GetFrameBits() <= 0) return -1;
  return (offset - dataOffset_) * 8 / GetFrameBits();
}

bool CWaveFile::GetField(const OVString& name, OVString& value) {
  OVString found;
  // An empty tag value counts as missing, which gives the INFO entry its turn; value is left
  // untouched when neither has text.
  if (CAudioFile::GetField(name, found) && !found.IsEmpty()) {
    value = found;
    return true;
  }
  if (info_.Lookup(name, found) && !found.IsEmpty()) {
    value = found;
    return true;
  }
  return false;
}

bool CWaveFile::SetField(const OVString& name, const OVString& value) {
  if (name.CompareNoCase(L"UITS Payload") == 0) {
    // An existing chunk is reused and keeps its list index, which SetRecordText does not touch; a
    // new one starts as kNotInList.
    if (!uits_) uits_.Assign(new CUitsChunk("UITS", 0), false, true);
    uits_->SetRecordText(value);
    return true;
  }
  return CAudioFile::SetField(name, value);
}

OVString CWaveFile::DumpTags() {
  OVString text = CAudioFile::DumpTags();
  if (!text.IsEmpty() || info_.GetCount() == 0) return text;
  text = GetLocalizedString(L"WAVE INFO LIST:\r\n");
  OVHashPosition position = info_.GetFirst();
  OVString key;
  OVString value;
  while (info_.GetNextPair(position, key, value)) {
    text.Append(L"\r\n  ");
    text.Append(key);
    text.Append(L": ");
    text.Append(value);
  }
  return text;
}

bool CWaveFile::AdjustHeaderSize(OVReader* reader, int32_t delta) {
  uint8_t header[8];
  if (reader == nullptr || !reader->IsOpen() || reader->Seek(0, 0) != 0 || reader->Read(header, 8) != 8 ||
      !IdIs(reinterpret_cast<char*>(header), "RIFF")) {
    return false;
  }
  // A negative delta works through unsigned wraparound: 1000 with a delta of -10 becomes 990.
  ovaudio::StoreLE32(header + 4, ovaudio::LoadLE32(header + 4) + static_cast<uint32_t>(delta));
  return reader->Seek(0, 0) == 0 && reader->Write(header, 8) == 8;
}

uint32_t CWaveFile::ReadHeaderSize(OVReader* reader) {
  uint8_t header[8];
  if (reader == nullptr || reader->Seek(0, 0) != 0 || reader->Read(header, 8) != 8 ||
      !IdIs(reinterpret_cast<char*>(header), "RIFF")) {
    return 0;
  }
  return ovaudio::LoadLE32(header + 4);
}

void CWaveFile::GetID3ChunkId(char id[4]) { std::memcpy(id, "id3 ", 4); }

int CWaveFile::AdjustDataSize(OVReader* reader, int32_t delta) {
  if (!open_ || reader == nullptr || dataOffset_ < 8 || !AdjustHeaderSize(reader, delta)) return -1;
  uint8_t header[8];
  // dataOffset_ points just past the chunk's 8-byte header. The id is read again before the patch
  // because the reader passed in need not be the one that was parsed.
  const int64_t at = dataOffset_ - 8;
  if (reader->Seek(at, 0) != at || reader->Read(header, 8) != 8 || !IdIs(reinterpret_cast<char*>(header), "data")) {
    return -1;
  }
  ovaudio::StoreLE32(header + 4, ovaudio::LoadLE32(header + 4) + static_cast<uint32_t>(delta));
  return reader->Seek(at, 0) == at && reader->Write(header, 8) == 8 ? 0 : -1;
}
