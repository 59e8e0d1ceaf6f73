/*
 * Holds what the uncompressed formats share: the reader, the format block, the data range and the
 * access to tags. CreateAudioFile picks a class by file type, Open makes a reader, and
 * AttachReader hands over to that class's ParseHeader, which fills the format and data range and
 * ends in FinishParse, where open_ is set. The queries and ReadFrames depend on that flag, and
 * ReadFrames asks the derived class for the file offset of a frame. Close must come before a
 * reader is replaced, because pending tag changes are saved through the old one.
 */
#include "media/audio/CAudioFile.h"

#include <cstring>

#include "core/OVPropertySet.h"
#include "media/audio/AudioByteOrder.h"
#include "media/audio/CAiffFile.h"
#include "media/audio/CAuFile.h"
#include "media/audio/CRawPcmFile.h"
#include "media/audio/CWave64File.h"
#include "media/audio/CWaveFile.h"
#include "media/id3/ID3FrameCodec.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

const GUID kAudioSubFormatPcm = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kAudioSubFormatFloat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const GUID kAudioSubFormatAc3Spdif = {0x00000092, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

namespace {

constexpr wchar_t kUitsPayloadField[] = L"UITS Payload";
// The node and value that forbid writing tags into uncompressed files (all classes).
constexpr wchar_t kTagSettingsNode[] = L"Plugins\\Input\\WAV";
constexpr wchar_t kDoNotWriteTags[] = L"DoNotWriteTagsToFiles";
// The largest piece one reader call moves.
constexpr int64_t kLargestReadPiece = 1 << 30;

// Speaker numbers of the channel layout by channel count (1 to 8); 9 or more continue
// the 8-channel layout with 13, 14, 15, ...
const int32_t kLayout1[] = {1};
const int32_t kLayout2[] = {2, 3};
const int32_t kLayout3[] = {2, 3, 5};
const int32_t kLayout4[] = {2, 3, 6, 7};
const int32_t kLayout5[] = {2, 3, 4, 6, 7};
const int32_t kLayout6[] = {2, 3, 4, 5, 6, 7};
const int32_t kLayout7[] = {2, 3, 4, 5, 6, 7, 10};
const int32_t kLayout8[] = {2, 3, 4, 5, 8, 9, 6, 7};
const int32_t* const kLayouts[] = {nullptr, kLayout1, kLayout2, kLayout3, kLayout4,
                                   kLayout5, kLayout6, kLayout7, kLayout8};
// The record of the low-frequency speaker in the layouts of 6 or more channels.
constexpr int kLowFrequencyRecord = 3;
constexpr float kLowFrequencyLevel = 10.0f;

// Clears the whole table first, so that records past the channel count read as not present.
// Channels past the table's 32 records get none. With 10 channels the first eight follow kLayout8
// and records 8 and 9 get speakers 13 and 14.
void FillLayout(CAudioFormat& format, uint32_t channels) {
  std::memset(format.layout, 0, sizeof(format.layout));
  const int records = channels < CAudioFormat::kMaxLayoutChannels ? static_cast<int>(channels)
                                                                   : CAudioFormat::kMaxLayoutChannels;
  for (int i = 0; i < records; ++i) {
    int32_t speaker;
    if (channels <= 8) {
      speaker = kLayouts[channels][i];
    } else {
      speaker = i < 8 ? kLayout8[i] : 13 + (i - 8);
    }
    format.layout[i].speaker = speaker;
    format.layout[i].present = 1;
  }
  if (channels >= 6) format.layout[kLowFrequencyRecord].level = kLowFrequencyLevel;
}

// A missing GUID and an all-zero one count the same: the caller gave no sub-format.
bool IsNullGuid(const GUID* id) {
  static const GUID kNull = {};
  return id == nullptr || std::memcmp(id, &kNull, sizeof(GUID)) == 0;
}

}  // namespace

// ---- Object and reader ----

CAudioFile::CAudioFile() {
  std::memset(&format_, 0, sizeof(format_));
  ResetFormat();
}

CAudioFile::~CAudioFile() {
  // Each class closes in its own destructor, where its container rules still answer;
  // this one only drops a reader that is left.
  reader_.Reset();
  uits_.Reset();
}

// A null reader means parsing again through the current one, without a Close and so without
// saving. With a new reader, Close runs first, so that pending changes go to the file they belong
// to.
int CAudioFile::AttachReader(OVReader* reader, int mode) {
  if (reader != nullptr) {
    Close();
    reader_.Assign(reader, false, false);
  }
  if (!reader_ || !reader_->IsOpen()) return -1;
  parseMode_ = mode;
  return ParseHeader(mode);
}

int CAudioFile::Open(const OVString& path, int mode) {
  Close();
  path_ = path;
  OVReader* reader = CreateGenericReaderDLL(path);
  if (reader == nullptr) return -1;
  // The last argument makes this object the owner of the reader, unlike in AttachReader, where the
  // caller keeps it.
  reader_.Assign(reader, false, true);
  if (!reader_->Open()) return -1;
  return AttachReader(nullptr, mode);
}

// Passes a copy because Open takes its path by reference and assigns path_ while using it.
int CAudioFile::Reopen() { return Open(OVString(path_), 1); }

// The save comes first, as it needs both the reader and the parsed state. Its second argument
// skips the parse after a save, which would be wasted on a reader about to be dropped.
void CAudioFile::Close() {
  if (reader_) SaveChanges(false, false);
  reader_.Reset();
  open_ = false;
}

// The format block, the path and the cached tag permission are not touched here; a parser that
// wants a default format must set it itself.
void CAudioFile::ResetParse() {
  open_ = false;
  dataOffset_ = 0;
  dataSize_ = 0;
  trailingSize_ = 0;
  fileSize_ = 0;
  chunks_.RemoveAll(true);
  id3ChunkIndex_ = -1;
  tag_.Clear();
  // Cleared after the tag is emptied, so that forgetting a tag is not taken for a change to be
  // saved.
  tag_.SetModified(false);
  uits_.Reset();
  chainBroken_ = false;
}

// The last step of a parse, and the place where open_ becomes true. The parser must have set the
// format, fileSize_, dataOffset_ and dataSize_ before it.
bool CAudioFile::FinishParse(bool found, int64_t leadBytes) {
  open_ = false;
  if (!found) return false;
  const WAVEFORMATEX& wave = format_.wave.Format;
  if (wave.nChannels == 0 || wave.wBitsPerSample == 0 || wave.wBitsPerSample > 64 || GetFrameBits() <= 0) {
    return false;
  }
  // The lead bytes are compared with what is left after the data offset instead of being added to
  // it, so a huge value cannot overflow the sum.
  if (dataOffset_ < 0 || leadBytes < 0 || dataSize_ < 0 || dataOffset_ > fileSize_ ||
      leadBytes > fileSize_ - dataOffset_) {
    return false;
  }
  const int64_t samplesStart = dataOffset_ + leadBytes;
  // In a file of 1000 bytes with data at 44, a declared size of 2000 is cut to 956 and the
  // trailing size becomes 0; a declared 900 stays and leaves 56 trailing bytes.
  if (dataSize_ > fileSize_ - samplesStart) dataSize_ = fileSize_ - samplesStart;
  trailingSize_ = fileSize_ - samplesStart - dataSize_;
  open_ = true;
  return true;
}

// Loops because one reader call may deliver less than was asked and takes its count as an int. On
// false the buffer may be partly filled and the reader has moved.
bool CAudioFile::ReadExactly(void* buffer, int64_t count) {
  if (!reader_ || count < 0) return false;
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t piece = count - done < kLargestReadPiece ? count - done : kLargestReadPiece;
    const int read = reader_->Read(bytes + done, static_cast<int>(piece));
    if (read <= 0) return false;
    done += read;
  }
  return true;
}

bool CAudioFile::SeekTo(int64_t offset) { return reader_ && reader_->Seek(offset, 0) == offset; }

// Chunks must be added in file order, since their index is what id3ChunkIndex_ and the UITS chunk
// refer to.
bool CAudioFile::AddChunk(const char id[4], uint32_t size, int64_t headerOffset) {
  if (chunks_.GetCount() >= kMaxChunks) return false;
  CAudioChunk chunk;
  std::memcpy(chunk.id, id, 4);
  chunk.size = size;
  chunk.headerOffset = headerOffset;
  chunks_.Add(chunk);
  return true;
}

const CAudioChunk* CAudioFile::GetChunk(int index) const {
  return index >= 0 && index < chunks_.GetCount() ? chunks_.ElementAt(index) : nullptr;
}

bool CAudioFile::ReadUitsChunk(const char id[4], int chunkIndex, uint32_t size, uint32_t alreadyRead) {
  // The pad byte is read along with the payload. A size of 101 with a 4-byte signature already
  // read leaves 102 - 4 = 98 bytes; a size smaller than the signature gives a negative count and
  // is turned away below.
  const int64_t padded = static_cast<int64_t>(size) + (size & 1);
  const int64_t remaining = padded - alreadyRead;
  if (remaining < 0 || remaining > kMaxTextChunkBytes) {
    // Too large to be a record: left unread, and the file is not rewritten, so that a
    // second record chunk is never added beside it.
    SetChunkChainBroken();
    return true;
  }
  auto chunk = new CUitsChunk(id, size);
  // uits_ owns the chunk from here on, so the early return of a short read leaks nothing; the
  // plain pointer stays usable while uits_ holds it.
  uits_.Assign(chunk, false, true);
  OVByteBuffer& payload = chunk->GetPayload();
  payload.SetSize(static_cast<int>(remaining), false);
  chunk->SetListIndex(chunkIndex);
  return remaining == 0 || ReadExactly(payload.GetData(), remaining);
}

// Reads 40 bytes when the chunk has them and otherwise only the first 16, so a chunk of 18 bytes
// leaves its last two unread. The reader does not end up at the end of the chunk, and a caller
// must seek to the next one by the chunk's size.
bool CAudioFile::ReadWaveFormatChunk(uint32_t size, int mode) {
  if (size < 16) return false;
  uint8_t field[40] = {};
  const uint32_t wanted = size >= 40 ? 40 : 16;
  if (!ReadExactly(field, wanted)) return false;
  const uint16_t tag = ovaudio::LoadLE16(field);
  const uint16_t channels = ovaudio::LoadLE16(field + 2);
  const uint32_t rate = ovaudio::LoadLE32(field + 4);
  const uint32_t bytesPerSecond = ovaudio::LoadLE32(field + 8);
  const uint16_t blockAlign = ovaudio::LoadLE16(field + 12);
  const uint16_t bits = ovaudio::LoadLE16(field + 14);
  const bool extensible = tag == kAudioFormatExtensible && wanted == 40;
  GUID subFormat = {};
  uint16_t effectiveTag = tag;
  if (extensible) {
    std::memcpy(&subFormat, field + 24, sizeof(GUID));
    // The first field of the standard sub-format GUIDs carries the plain format tag, for example 1
    // for PCM and 3 for float.
    effectiveTag = static_cast<uint16_t>(subFormat.Data1);
  }
  // Strict mode accepts PCM and float, named directly or by the sub-format. It also lets through
  // an extensible tag whose chunk is too short for the tail, as there is no sub-format to judge
  // by.
  if (mode != 0 && effectiveTag != kAudioFormatPcm && effectiveTag != kAudioFormatFloat &&
      !(tag == kAudioFormatExtensible && !extensible)) {
    return false;
  }
  if (extensible) {
    // The sub-format decides: 32-bit integer samples stay integers.
    const uint32_t options = effectiveTag == kAudioFormatPcm ? kAudioFormatForceInteger : 0;
    SetSampleFormat(bits | options, rate, channels, true, tag, &subFormat, true);
    const uint16_t validBits = ovaudio::LoadLE16(field + 18);
    // SetSampleFormat has set the valid bits to the bit count of the chunk. A stored value
    // replaces it only when it fits the container, such as 20 valid bits in 24; 0 or a larger
    // value is ignored.
    if (validBits != 0 && validBits <= format_.wave.Format.wBitsPerSample) {
      format_.wave.Samples.wValidBitsPerSample = validBits;
    }
    format_.wave.dwChannelMask = ovaudio::LoadLE32(field + 20);
  } else {
    SetSampleFormat(bits, rate, channels, false, tag, nullptr, true);
  }
  // Must follow SetSampleFormat, which computes both values: what the file states wins. A stored
  // block align of 0 makes GetFrameBits fall back to bits times channels.
  format_.wave.Format.nBlockAlign = blockAlign;
  format_.wave.Format.nAvgBytesPerSec = bytesPerSecond;
  return true;
}

// ---- Frames ----

int CAudioFile::ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                           bool restorePosition) {
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!open_ || !reader_ || firstFrame < 0) return -1;
  const int frameBits = GetFrameBits();
  if (frameBits <= 0) return -1;
  const int64_t start = FramesToBytes(firstFrame);
  if (start < 0) return -1;
  // Whole frames only, whatever the container: a data size that ends inside a frame
  // leaves that frame out, as the frame count does.
  int64_t frames = frameCount;
  if (dataSize_ >= 0) {
    // The first sample is found through FramesToBytes(0) and not dataOffset_, because a container
    // may have bytes between the two. With 1002 bytes left and 32-bit frames, 1002 * 8 / 32 gives
    // 250 frames, and the last 2 bytes are left out.
    const int64_t left = FramesToBytes(0) + dataSize_ - start;
    const int64_t framesLeft = left > 0 ? left * 8 / frameBits : 0;
    if (frames > framesLeft) frames = framesLeft;
  }
  // The division guards the product: a frame count too large to multiply becomes INT64_MAX instead
  // of overflowing.
  const int64_t count = frames <= 0 ? 0 : frames > INT64_MAX / frameBits ? INT64_MAX : frames * frameBits / 8;
  if (count <= 0) return 0;
  if (buffer == nullptr) return -1;
  const int64_t position = reader_->GetPosition();
  // The seek is skipped when the reader already stands at the frame, as it does in a sequential
  // read.
  if (position != start && reader_->Seek(start, 0) != start) return -1;
  auto* bytes = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    const int64_t piece = count - done < kLargestReadPiece ? count - done : kLargestReadPiece;
    const int read = reader_->Read(bytes + done, static_cast<int>(piece));
    // An error or the end of the file is not a failure here: the result stays 0 and the caller
    // learns from bytesRead how much arrived.
    if (read <= 0) break;
    done += read;
    if (read < piece) break;
  }
  // A reader that stopped short inside a frame: that frame is not handed out.
  done = done * 8 / frameBits * frameBits / 8;
  if (bytesRead != nullptr) *bytesRead = done;
  if (restorePosition) reader_->Seek(position, 0);
  return 0;
}

// ---- Format and sizes ----

int CAudioFile::GetFrameBits() const {
  const WAVEFORMATEX& wave = format_.wave.Format;
  // Worked in bits because a frame can be smaller than a byte: 1-bit mono has a block align of 0
  // and a frame of 1 bit, while 16-bit stereo has 4 * 8 = 32.
  if (wave.nBlockAlign != 0) return wave.nBlockAlign * 8;
  return wave.wBitsPerSample * wave.nChannels;
}

const CAudioFormat* CAudioFile::GetFormat() { return &format_; }

// Rests on the byte rate in the format block, which for a WAV file is the stored one: 88200 bytes
// at 176400 bytes per second give 500.
int64_t CAudioFile::GetDurationMs() {
  if (!open_ || dataSize_ < 0 || format_.wave.Format.nAvgBytesPerSec == 0) return -1;
  const float milliseconds =
      static_cast<float>(static_cast<double>(dataSize_) * 1000.0 / format_.wave.Format.nAvgBytesPerSec);
  return static_cast<int64_t>(milliseconds + 0.5f);
}

int64_t CAudioFile::GetFrameCount() {
  const int frameBits = GetFrameBits();
  if (!open_ || dataSize_ < 0 || frameBits <= 0) return -1;
  return dataSize_ * 8 / frameBits;
}

int64_t CAudioFile::GetSampleCount() {
  const WAVEFORMATEX& wave = format_.wave.Format;
  // Samples narrower than a byte have no whole sample bytes, so they get -1 here although
  // GetFrameCount can still count them.
  if (!open_ || dataSize_ < 0 || wave.wBitsPerSample / 8 <= 0 || wave.nChannels == 0) return -1;
  return GetSampleCountForBytes(dataSize_);
}

int CAudioFile::GetSampleRate() { return open_ ? static_cast<int>(format_.wave.Format.nSamplesPerSec) : -1; }
int CAudioFile::GetValidBitsPerSample() { return open_ ? format_.wave.Samples.wValidBitsPerSample : -1; }
int CAudioFile::GetBytesPerSample() { return open_ ? format_.wave.Format.wBitsPerSample / 8 : -1; }
int CAudioFile::GetChannels() { return open_ ? format_.wave.Format.nChannels : -1; }
int CAudioFile::GetAvgBytesPerSec() { return open_ ? static_cast<int>(format_.wave.Format.nAvgBytesPerSec) : -1; }
int CAudioFile::GetFormatTag() { return open_ ? format_.wave.Format.wFormatTag : -1; }
int CAudioFile::GetBlockAlign() { return open_ ? format_.wave.Format.nBlockAlign : -1; }
int64_t CAudioFile::GetDataSize() { return open_ ? dataSize_ : -1; }
int64_t CAudioFile::GetFileSize() { return open_ ? fileSize_ : -1; }
int64_t CAudioFile::GetDataOffset() { return open_ ? dataOffset_ : -1; }

int CAudioFile::ReadHeaderBytes(OVByteBuffer& out) {
  out.SetSize(0, false);
  // The size limit keeps a file whose samples start far in from forcing a huge allocation; it also
  // makes the cast to int below lossless.
  if (!open_ || !reader_ || reader_->IsInternet() || dataOffset_ > kMaxTextChunkBytes) return -1;
  const int64_t position = reader_->GetPosition();
  out.SetSize(static_cast<int>(dataOffset_), false);
  const bool read = SeekTo(0) && ReadExactly(out.GetData(), dataOffset_);
  reader_->Seek(position, 0);
  if (!read) {
    out.SetSize(0, false);
    return -1;
  }
  return 0;
}

bool CAudioFile::ReadTrailingBytes(OVByteBuffer& out) {
  out.SetSize(0, false);
  if (!open_ || !reader_ || trailingSize_ < 0 || trailingSize_ > kMaxTextChunkBytes) return false;
  if (trailingSize_ == 0) return true;
  const int64_t position = reader_->GetPosition();
  out.SetSize(static_cast<int>(trailingSize_), false);
  // Counted back from the size the reader reports now, not from the fileSize_ of the parse.
  const int64_t start = reader_->GetSize() - trailingSize_;
  const bool read = start >= 0 && SeekTo(start) && ReadExactly(out.GetData(), trailingSize_);
  reader_->Seek(position, 0);
  if (!read) out.SetSize(0, false);
  return read;
}

void CAudioFile::SetSampleFormat(uint32_t bitsAndOptions, uint32_t rate, uint32_t channels, bool extensible,
                                 uint16_t formatTag, const GUID* subFormat, bool fillLayout) {
  const uint32_t bits = bitsAndOptions & 0xFFFF;
  // Widths of 32 and 64 bits are float unless the PCM tag or the force-integer option says
  // otherwise; other widths are integers. An extensible format passes neither the PCM tag nor a
  // plain one, so it needs the option to stay integer.
  const bool isFloat = (bits == 32 || bits == 64) && formatTag != kAudioFormatPcm &&
                       (bitsAndOptions & kAudioFormatForceInteger) == 0;
  WAVEFORMATEX& wave = format_.wave.Format;
  if (extensible) {
    wave.wFormatTag = kAudioFormatExtensible;
  } else if (formatTag != 0) {
    wave.wFormatTag = formatTag;
  } else {
    wave.wFormatTag = isFloat ? kAudioFormatFloat : kAudioFormatPcm;
  }
  wave.cbSize = extensible ? 22 : 0;
  // Rounds up to whole bytes, so 12 bits take a 16-bit container and 20 bits take 24, while the
  // valid bits keep the original count. 1-bit samples stay packed.
  const uint32_t containerBits = bits == 1 ? 1 : (bits + 7) / 8 * 8;
  wave.wBitsPerSample = static_cast<WORD>(containerBits);
  format_.wave.Samples.wValidBitsPerSample = static_cast<WORD>(bits);
  wave.nSamplesPerSec = rate;
  wave.nChannels = static_cast<WORD>(channels);
  // For 1-bit samples the integer division gives a block align of 0. The byte rate then comes from
  // the bits: at 2822400 Hz in stereo, 2822400 * 1 * 2 / 8 = 705600. The 64-bit product keeps that
  // step from overflowing early.
  wave.nBlockAlign = static_cast<WORD>(containerBits / 8 * channels);
  wave.nAvgBytesPerSec =
      wave.nBlockAlign != 0 ? rate * wave.nBlockAlign : static_cast<DWORD>(uint64_t{rate} * containerBits * channels / 8);
  // Without fillLayout the speaker mask and the layout keep their earlier values, even if the
  // channel count has changed.
  if (fillLayout) {
    format_.wave.dwChannelMask = 0;
    FillLayout(format_, channels);
  }
  // The S/PDIF tag decides before any GUID handed in; only after it does a given sub-format count,
  // and last the default from the float decision.
  if (formatTag == kAudioFormatAc3Spdif) {
    format_.wave.SubFormat = kAudioSubFormatAc3Spdif;
  } else if (IsNullGuid(subFormat)) {
    format_.wave.SubFormat = isFloat ? kAudioSubFormatFloat : kAudioSubFormatPcm;
  } else {
    format_.wave.SubFormat = *subFormat;
  }
  if ((bitsAndOptions & kAudioFormatOptionFlag) != 0) {
    format_.options |= 0x4;
  } else {
    format_.options &= ~0x4u;
  }
}

// Uses the rate, channels and bits already in the format block, so those must be set first.
void CAudioFile::SetBlockAlign(int n) {
  WAVEFORMATEX& wave = format_.wave.Format;
  wave.nBlockAlign = static_cast<WORD>(n);
  wave.nAvgBytesPerSec = n != 0 ? wave.nSamplesPerSec * static_cast<DWORD>(n)
                                : static_cast<DWORD>(uint64_t{wave.nChannels} * wave.wBitsPerSample *
                                                     wave.nSamplesPerSec / 8);
}

void CAudioFile::ResetFormat() { SetSampleFormat(16, 44100, 2, false, 0, nullptr, true); }

void CAudioFile::RecomputeBlockAlign() {
  const WAVEFORMATEX& wave = format_.wave.Format;
  // For 1-bit samples this passes 0, which makes SetBlockAlign work out the byte rate from the
  // bits.
  SetBlockAlign(wave.wBitsPerSample / 8 * wave.nChannels);
}

GUID CAudioFile::MakeAc3SpdifSubFormat() { return kAudioSubFormatAc3Spdif; }

// In stereo, 7 samples become 6.
int64_t CAudioFile::RoundToWholeFrames(int64_t samples) const {
  const int channels = format_.wave.Format.nChannels;
  return channels > 0 ? samples / channels * channels : 0;
}

int64_t CAudioFile::GetSampleCountForBytes(int64_t bytes) const {
  const WAVEFORMATEX& wave = format_.wave.Format;
  const int sampleBytes = wave.wBitsPerSample / 8;
  if (bytes < 0 || sampleBytes <= 0 || wave.nChannels == 0) return 0;
  // Each division drops a remainder, so the order matters: 11 bytes of 16-bit stereo are 5
  // samples, 2 frames and so 4 samples.
  return bytes / sampleBytes / wave.nChannels * wave.nChannels;
}

int64_t CAudioFile::GetMsForSamples(int64_t samples) const {
  const int64_t rate = format_.wave.Format.nSamplesPerSec;
  if (rate <= 0) return -1;
  // In two steps, so that no count of samples a file can hold overflows.
  return samples / rate * 1000 + samples % rate * 1000 / rate;
}

OVString CAudioFile::GetFileType() const { return OVFilename(path_).GetFileType(); }

// ---- Fields ----

bool CAudioFile::MayWriteTags() {
  // The setting is looked up once per object and kept, with -1 meaning not asked yet. A later
  // change of the setting does not reach this object.
  if (tagPermission_ < 0) {
    OVSettings settings(kTagSettingsNode, 0);
    tagPermission_ = settings.GetInt(kDoNotWriteTags, 0) == 0 ? 1 : 0;
  }
  return tagPermission_ == 1;
}

bool CAudioFile::GetField(const OVString& name, OVString& value) {
  // Checked before the tag, since the record lives in its own chunk and must not be looked up as
  // an ID3v2 field.
  if (name.CompareNoCase(kUitsPayloadField) == 0) {
    if (!uits_) return false;
    value = uits_->GetRecordText();
    return true;
  }
  OVPropertySet parts;
  if (!tag_.GetField(name, parts, 0)) return false;
  value = parts.GetString(kID3PartValue, L"");
  // The picture arrives as Base64 text. Only when a temporary name was made, the text decoded to
  // some bytes and the file was written does the path replace it; otherwise the value stays the
  // Base64 text and the result is still true.
  if (name == kID3ImageFileField) {
    const OVString mimeType = parts.GetString(kID3PartMimeType, L"");
    const OVString path = MakeTempFilename(L"WAV Image", PictureFileExtension(mimeType), true, true, GetSystemTempFolder());
    OVByteBuffer image;
    image.FromBase64(value);
    if (!path.IsEmpty() && image.GetLength() > 0 && image.SaveToFile(path, image.GetLength())) value = path;
  }
  return true;
}

bool CAudioFile::SetField(const OVString& name, const OVString& value) {
  // The class is asked before the setting, so a container without tags refuses without a settings
  // lookup.
  if (!SupportsTags() || !MayWriteTags()) return false;
  return tag_.SetField(name, value);
}

OVString CAudioFile::DumpTags() {
  OVString text;
  if (!tag_.IsValid()) return text;
  const int version = tag_.GetMajorVersion();
  const wchar_t* name = version == 3 ? L"ID3v2.3" : version == 4 ? L"ID3v2.4" : L"ID3v2";
  text.Format(L"%s Tag: (%d bytes)\r\n", name, static_cast<int>(tag_.GetTagSize()));
  for (int i = 0; i < tag_.GetFrameCount(); ++i) {
    const OVString line = tag_.DescribeFrame(i);
    // A frame without a description is left out, so the listing can have fewer lines than the tag
    // has frames.
    if (!line.IsEmpty()) text.AppendFormat(L"  %s\r\n", line);
  }
  return text;
}

// ---- Container rules of the base ----

void CAudioFile::ToFileByteOrder(uint32_t&) {}
// False and 0 stand for a container without a size field; a class that has one overrides both,
// along with ToFileByteOrder when its order is big-endian.
bool CAudioFile::AdjustHeaderSize(OVReader*, int32_t) { return false; }
uint32_t CAudioFile::ReadHeaderSize(OVReader*) { return 0; }

bool CAudioFile::WritePadByte(OVReader* reader, int64_t length) {
  // An even length also returns false, so false does not by itself mean that a write failed: the
  // caller has to look at the length.
  if (reader == nullptr || (length & 1) == 0) return false;
  const uint8_t zero = 0;
  return reader->Write(&zero, 1) == 1;
}

// Four zero bytes, not a terminated string; compare and copy the id as exactly 4 bytes.
void CAudioFile::GetID3ChunkId(char id[4]) { std::memset(id, 0, 4); }
bool CAudioFile::SupportsTags() { return true; }

// ---- Factory ----

CAudioFile* CreateAudioFile(const OVFilename& filename) {
  // A "FileType" property (a download kept under a temporary name) names the type first.
  const OVString type = filename.GetFileType(true);
  if (type.CompareNoCase(L"aif") == 0 || type.CompareNoCase(L"aiff") == 0 || type.CompareNoCase(L"aifc") == 0) {
    return new CAiffFile();
  }
  if (type.CompareNoCase(L"au") == 0 || type.CompareNoCase(L"snd") == 0) return new CAuFile();
  // Raw samples have no header to parse, so their format has to come from the properties of the
  // name, with 16-bit stereo at 44100 Hz as the default.
  if (type.CompareNoCase(L"l16") == 0) {
    return new CRawPcmFile(filename.GetPropertyInt(L"BitDepth", 16), filename.GetPropertyInt(L"SampleRate", 44100),
                           filename.GetPropertyInt(L"Channels", 2));
  }
  if (type.CompareNoCase(L"w64") == 0) return new CWave64File();
  // The fallback also takes names without a known type, so the result is never null; whether the
  // content fits shows only when it is parsed.
  return new CWaveFile();
}
