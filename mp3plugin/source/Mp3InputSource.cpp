#include "mp3plugin/source/Mp3InputSource.h"

#include <algorithm>
#include <cstring>

#include "core/OVByteBuffer.h"
#include "core/OVPropertySet.h"
#include "core/OVStringArray.h"
#include "media/id3/CID3v2Tag.h"
#include "mp3plugin/options/Mp3OptionsDialog.h"
#include "system/modules/OVModuleLoader.h"

namespace {

constexpr wchar_t kPluginName[] = L"Auralith MPEG Plugin";
constexpr wchar_t kFileTypes[] = L"MP3; MP3 Audio File (*.MP3);MPGA; MPEG Audio File (*.MPGA)";
constexpr wchar_t kLayer1Text[] = L"MPEG plugin does not support MPEG layer 1 files.";
constexpr int kSampleBytes = 8;
// A live stream's index is brought up to date when this much more has arrived.
constexpr int64_t kReindexStep = 262144;
// The ID3v2 tag read for the iTunes gapless values is bounded.
constexpr int kMaxGaplessTagBytes = 64 << 20;
// Title times: a title that began in the last 16 seconds before the reader's position
// is most likely still ahead of the listener.
constexpr int64_t kTitleLeadMs = 16000;
constexpr int64_t kTitleEndReserveMs = 5000;

int Answer(OVStringSink* out, const OVString& text) {
  if (out == nullptr) return -1;
  out->SetText(text.GetText(), text.GetLength());
  return 0;
}

int AnswerNumber(OVStringSink* out, int64_t value) { return Answer(out, OVString(value)); }

}  // namespace

Mp3InputSource::Mp3InputSource(OVPluginHost* host) : OVInputSourceBase(host) {}

Mp3InputSource::~Mp3InputSource() = default;

void Mp3InputSource::ReleaseResources() {
  opened_ = false;
  live_ = 0;
  std::vector<uint8_t>().swap(chunk_);
  feeder_.FreeChunks();
  OVInputSourceBase::ReleaseResources();
}

int Mp3InputSource::Open(const wchar_t* path) {
  errorText_.Empty();
  if (opened_ || path == nullptr) return -1;
  path_ = path;
  path_.ReplaceNoCase(L"/~~~stream~~~.mp3", L"");
  bufferSize_ = kBufferSize;
  if (OpenBase(path_) != 0) return -1;
  if (reader_->IsInternet() && ovmp3::GetResponseValue(reader_.Get(), L"X-Orvane-Library-Server").IsEmpty()) {
    // A live stream: read ahead on the reader module's thread while decoding.
    OVBufferedReader* buffered = CreateBufferedReaderDLL(reader_.Get());
    if (buffered == nullptr) return -1;
    reader_.Release();
    reader_.Reset(buffered);
    if (!buffered->Open()) return -1;
    live_ = 1;
  }
  OVReader* inner = reader_.Release();
  reader_.Reset(new IcyStreamReader(inner, true));
  if (scanner_.Scan(reader_.Get()) != 0) return -1;
  const MpegFrameHeader& first = scanner_.GetFirstFrame();
  if (first.layer == 1) {
    errorText_ = kLayer1Text;
    return -1;
  }
  ReadITunesGapless();
  reader_->Seek(scanner_.GetAudioStart(), 0);
  durationSize_ = reader_->GetSize();
  if (durationSize_ >= 0) duration_ = scanner_.GetDuration();
  bitRate_ = scanner_.GetBitRate();
  sampleRate_ = first.sampleRate;
  channels_ = first.channels;
  startSkip_ = static_cast<int64_t>(scanner_.GetEncoderDelay() + scanner_.GetDecoderDelay()) * channels_ * kSampleBytes;
  const int64_t holdBack =
      static_cast<int64_t>(scanner_.GetEncoderPadding() - scanner_.GetDecoderDelay()) * channels_ * kSampleBytes;
  holdBack_ = static_cast<int>(std::clamp<int64_t>(holdBack, 0, bufferSize_ - 65536));
  totalSamples_ = -1;
  bitsPerSample_ = 64;
  chunk_.assign(kChunkBytes, 0);
  reindexSize_ = durationSize_;
  opened_ = true;
  return 0;
}

void Mp3InputSource::ReadITunesGapless() {
  if (scanner_.GetEncoderDelay() != 0 || scanner_.GetEncoderPadding() != 0 || scanner_.GetID3v2Size() <= 0 ||
      scanner_.GetEncoderName().CompareNoCase(L"iTun") != 0) {
    return;
  }
  const int size = std::min(scanner_.GetID3v2Size(), kMaxGaplessTagBytes);
  OVByteBuffer bytes;
  if (!bytes.SetSize(size, false)) return;
  if (reader_->Seek(scanner_.GetID3v2Position(), 0) != scanner_.GetID3v2Position() ||
      ovmp3::ReadFully(reader_.Get(), bytes.GetData(), size) != size) {
    return;
  }
  CID3v2Tag tag;
  OVPropertySet field;
  if (!tag.ReadFromBuffer(bytes, scanner_.GetID3v2Position()) || !tag.GetField(L"iTunes Gapless", field, 0)) return;
  OVString value = field.GetString(L"Value", L"");
  value.Trim();
  if (value.IsEmpty()) return;
  // " 00000000 DELAY PADDING LENGTH ...", hexadecimal.
  OVStringArray parts;
  parts.Split(value, L" ");
  scanner_.SetEncoderDelay(parts.GetCount() >= 2 ? static_cast<int>(OVString::ParseHex64(parts[1])) : 0);
  scanner_.SetEncoderPadding(parts.GetCount() >= 3 ? static_cast<int>(OVString::ParseHex64(parts[2])) : 0);
}

int Mp3InputSource::DecodeFrames(int room, int& bytes) {
  const MpegFrameHeader& first = scanner_.GetFirstFrame();
  for (;;) {
    bytes = 0;
    uint8_t* target = pcm_.data() + writePosition_;
    const int result = feeder_.DecodeFrame(reinterpret_cast<double*>(target), room, first.versionCode, first.layer,
                                           first.sampleRate, first.channels, &bitRate_, &bytes);
    if (result == 0 && bytes > 0) {
      if (startSkip_ >= bytes) {
        startSkip_ -= bytes;
        continue;
      }
      if (startSkip_ > 0) {
        memmove(target, target + startSkip_, static_cast<size_t>(bytes - startSkip_));
        bytes -= static_cast<int>(startSkip_);
        startSkip_ = 0;
      }
      writePosition_ += bytes;
      return 0;
    }
    if (result < 0) return -1;
    if (preRoll_ > 0) {
      // The frames before a seek target: decoded for the bit reservoir and the synthesis
      // history, their output dropped, until the feeder asks for more (the first of them
      // may be refused for its reservoir, which lies further back).
      std::vector<uint8_t> preRoll(static_cast<size_t>(preRoll_));
      const int got = ovmp3::ReadFully(reader_.Get(), preRoll.data(), static_cast<int>(preRoll_));
      const bool whole = got == preRoll_;
      preRoll_ = 0;
      if (!whole) return 1;
      feeder_.AddChunk(preRoll.data(), got);
      std::vector<double> scratch(Mp3FrameFeeder::kMaxFrameOutputBytes / sizeof(double));
      int dropped = 0;
      int ignoredRate = 0;
      while (feeder_.DecodeFrame(scratch.data(), Mp3FrameFeeder::kMaxFrameOutputBytes, first.versionCode, first.layer,
                                 first.sampleRate, first.channels, &ignoredRate, &dropped) != 1) {
      }
      continue;
    }
    // A file's audio ends where the scanner found its end tags: an ID3v1 or APE tag
    // behind a last frame cut short would otherwise complete that frame. A source of
    // unknown size has no known end and is read to its end.
    int want = kChunkBytes;
    if (!scanner_.IsLive() && scanner_.GetFileSize() > 0) {
      want = static_cast<int>(std::clamp<int64_t>(scanner_.GetAudioEnd() - reader_->GetPosition(), 0, kChunkBytes));
    }
    const int got = want > 0 ? reader_->Read(chunk_.data(), want) : 0;
    if (got <= 0) return 1;
    feeder_.AddChunk(chunk_.data(), got);
  }
}

int Mp3InputSource::DecodeMore() {
  if (!opened_ || endReached_) return -1;
  const int room = bufferSize_ - writePosition_;
  // A full buffer waits for Read; decoding into too little room would count as a
  // decode error and drop audio.
  if (room < Mp3FrameFeeder::kMaxFrameOutputBytes) return 0;
  int bytes = 0;
  const int result = DecodeFrames(room, bytes);
  if (result == 1) {
    // The held-back end is the encoder's padding only where the stream holds the frames
    // its tag counts; a stream cut short (a broken download) lost the padding with its
    // last frames, and what is held back is audio.
    if (holdBack_ > 0 && scanner_.IsCutShort(reader_.Get())) holdBack_ = 0;
    endReached_ = 1;
    return -1;
  }
  if (result == 0 && bytes > 0) {
    consecutiveErrors_ = 0;
    if (live_ != 0) {
      const int64_t size = reader_->GetSize();
      if (size > reindexSize_ + kReindexStep) {
        reindexSize_ = size;
        scanner_.CompleteIndex(reader_.Get());
      }
    }
    return 0;
  }
  // A decode error is concealed: the newest frame's worth already decoded is dropped
  // (never below what Read must still hand out) and the next four frames' worth skipped.
  if (++consecutiveErrors_ >= kMaxConsecutiveErrors) {
    endReached_ = 1;
    return -1;
  }
  const int frameBytes = kSampleBytes * channels_ * 1152;
  feeder_.ForgetFrame();
  if (startSkip_ == 0) startSkip_ = 4 * static_cast<int64_t>(frameBytes);
  const int floor = readPosition_ + holdBack_;
  if (writePosition_ > floor) writePosition_ = std::max(floor, writePosition_ - frameBytes);
  return 0;
}

int Mp3InputSource::Set(int code, const wchar_t* argument) {
  if (code != 3 || !opened_) return -1;
  // The host writes the time, so either separator reads alike in every locale.
  double ms = OVString::ParseDouble(argument != nullptr ? argument : L"", nullptr, true);
  if (ms < 0) ms = 0;
  const int64_t target =
      static_cast<int64_t>(sampleRate_ * ms / 1000.0 + scanner_.GetEncoderDelay());
  int64_t preRoll = 0;
  int64_t skip = 0;
  const int64_t position = scanner_.LocateSample(reader_.Get(), target, preRoll, skip, kSeekBackFrames);
  skip += scanner_.GetDecoderDelay();
  if (reader_->Seek(position, 0) < 0) return -1;
  preRoll_ = preRoll;
  startSkip_ = static_cast<int64_t>(kSampleBytes) * channels_ * skip;
  consecutiveErrors_ = 0;
  feeder_.Reset();
  Flush();
  // Decoding goes on from the new place, also after the end had been reached.
  endReached_ = 0;
  return 0;
}

int64_t Mp3InputSource::BytesToMs(int64_t bytes) const {
  return bitRate_ > 0 ? bytes * 8 / bitRate_ : 0;
}

int Mp3InputSource::GetInfo(int code, OVStringSink* out) {
  IcyStreamReader* wrapper = opened_ ? Wrapper() : nullptr;
  switch (code) {
    case 0:
      return AnswerNumber(out, bitRate_);
    case 1:
      if (opened_ && live_ != 0) {
        const int64_t size = reader_->GetSize();
        if (size > 0 && size != durationSize_ && bitRate_ > 0) {
          const int64_t audio = size > scanner_.GetAudioStart() ? size - scanner_.GetAudioStart() : size;
          duration_ = audio * 8 / bitRate_;
          durationSize_ = size;
        }
      }
      return AnswerNumber(out, duration_);
    case 2:
      return Answer(out, kPluginName);
    case 4:
      return Answer(out, kFileTypes);
    case 5:
    case 7:
      return wrapper != nullptr ? wrapper->AnswerInfo(code, out) : -1;
    case 8:
      return AnswerNumber(out, sampleRate_);
    case 9:
      return AnswerNumber(out, channels_);
    case 10:
      return AnswerNumber(out, bitsPerSample_);
    case 11:
      return errorText_.IsEmpty() ? -1 : Answer(out, errorText_);
    case 12:
      if (!opened_) return -1;
      totalSamples_ = scanner_.GetTotalSamples(reader_.Get(), true, false);
      return AnswerNumber(out, totalSamples_);
    case 13: {
      if (wrapper == nullptr) return -1;
      const int64_t positionMs = BytesToMs(reader_->GetPosition());
      const int64_t start = wrapper->GetTitlePosition(0);
      int64_t titleMs = start > 0 ? BytesToMs(start) : 0;
      if (positionMs > kTitleLeadMs && titleMs > positionMs - kTitleLeadMs) {
        const int64_t previous = wrapper->GetTitlePosition(-1);
        titleMs = previous > 0 ? BytesToMs(previous) : 0;
      }
      return AnswerNumber(out, std::max<int64_t>(0, titleMs));
    }
    case 14: {
      if (wrapper == nullptr) return -1;
      const int64_t next = wrapper->GetTitlePosition(1);
      if (next >= 0) return AnswerNumber(out, BytesToMs(next));
      return AnswerNumber(out, std::max<int64_t>(0, BytesToMs(reader_->GetSize()) - kTitleEndReserveMs));
    }
    case 16:
      if (wrapper == nullptr) return -1;
      return Answer(out, wrapper->GetTitlePosition(0) > 0 ? L"1" : L"0");
    case 19:
      return AnswerNumber(out, scanner_.GetEncoderDelay());
    case 20: {
      // The end trim the source applies: the encoder's padding beyond the decoder delay,
      // none for a stream cut short, whose padding went with its lost frames and whose
      // tail is handed out (DecodeMore).
      const int padding = std::max(0, scanner_.GetEncoderPadding() - scanner_.GetDecoderDelay());
      if (padding > 0 && opened_ && scanner_.IsCutShort(reader_.Get())) return AnswerNumber(out, 0);
      return AnswerNumber(out, padding);
    }
    case kInfoInterfaceVersion:
      return Answer(out, L"4");
    case 25:
      return Answer(out, scanner_.GetEncoderName());
    case 26: {
      if (!opened_) return -1;
      const int count = scanner_.CompleteIndex(reader_.Get());
      const int64_t from = scanner_.GetTagFramePosition() >= 0 ? scanner_.GetTagFramePosition()
                                                               : scanner_.GetAudioStart();
      const int64_t to = count > 0 ? scanner_.GetIndexAt(std::max(0, count - 8)) : from;
      return AnswerNumber(out, to - from);
    }
    case 28:
      return AnswerNumber(out, value28_);
    case 29:
      return Answer(out, L"1");
    default:
      return -1;
  }
}

int Mp3InputSource::Control(int code, HWND parent, int) {
  switch (code) {
    case 1:
      ShowMp3OptionsDialog(parent);
      return 0;
    case 2:
      if (reader_ && reader_->IsAbortable()) {
        reader_->Close();
        return 0;
      }
      return -1;
    case 4:
      return 1;
    default:
      return -1;
  }
}
