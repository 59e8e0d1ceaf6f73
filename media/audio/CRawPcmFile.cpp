/*
 * Treats a whole file as samples: the constructor fixes the format, ParseHeader declares
 * everything from offset 0 to be data, and ReadFrames lets the base class read before it swaps
 * 16-bit samples in the caller's buffer.
 */
#include "media/audio/CRawPcmFile.h"

#include "media/audio/AudioByteOrder.h"

CRawPcmFile::CRawPcmFile(int bits, int rate, int channels) {
  if (bits <= 0) bits = 16;
  if (channels < 1 || channels > 0xFFFF) channels = 0;
  if (rate < 0) rate = 0;
  SetSampleFormat(static_cast<uint32_t>(bits > 0xFFFF ? 0xFFFF : bits), static_cast<uint32_t>(rate),
                  static_cast<uint32_t>(channels), false, 0, nullptr, true);
}

CRawPcmFile::~CRawPcmFile() { Close(); }

int CRawPcmFile::ParseHeader(int) {
  // The format is the constructor's.
  ResetParse();
  if (!reader_ || format_.wave.Format.nBlockAlign == 0) return -1;
  fileSize_ = reader_->GetSize();
  dataOffset_ = 0;
  dataSize_ = fileSize_ > 0 ? fileSize_ : 0;
  return FinishParse(true) ? 0 : -1;
}

int CRawPcmFile::ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                            bool restorePosition) {
  // The samples are converted whether or not the caller asks for the count.
  int64_t done = 0;
  const int result = CAudioFile::ReadFrames(buffer, firstFrame, frameCount, &done, restorePosition);
  if (bytesRead != nullptr) *bytesRead = done;
  // done counts bytes, so the swap covers just what was read and leaves the buffer beyond a short
  // read alone.
  if (result == 0 && done > 0 && format_.wave.Format.wBitsPerSample == 16) {
    ovaudio::ReverseSampleBytes(static_cast<uint8_t*>(buffer), done, 2);
  }
  return result;
}

// A 32-bit frame puts frame 100 at byte 100 * 32 / 8 = 400, with no data offset to add.
int64_t CRawPcmFile::FramesToBytes(int64_t frame) { return frame * GetFrameBits() / 8; }

int64_t CRawPcmFile::BytesToFrames(int64_t offset) {
  return GetFrameBits() > 0 ? offset * 8 / GetFrameBits() : -1;
}
