#pragma once
// OVInputSourceBase: what every input source of the plug-in shares behind the
// OVInputSource table (interfaces/OVInputPlugin.h): the host, the reader it opened, the
// buffer of decoded PCM with its read and write positions, the hold-back at the end
// of the buffer that Read never hands out (the end trimming of gapless playback), the
// format values and the end flag. Derived sources decode into the buffer in DecodeMore.
//
// Invariants: 0 <= read position; the bytes Read may hand out are
// write position - hold-back - read position, never fewer than 0.
//
// Threading: one host thread at a time; no locks, no threads.

#include <cstdint>
#include <vector>

#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVReader.h"
#include "mp3plugin/readers/ReaderOwner.h"

class OVInputSourceBase : public OVInputSource {
 public:
  explicit OVInputSourceBase(OVPluginHost* host);
  OVInputSourceBase(const OVInputSourceBase&) = delete;
  OVInputSourceBase& operator=(const OVInputSourceBase&) = delete;

  // Lets the reader chain and the buffers go (the object answers as one never opened);
  // bit 0 of flags also frees the object.
  void Destroy(int flags) override;
  // Copies decoded bytes, decoding more as needed: the count copied; 0 when nothing
  // was copied and decoding has ended; -1 when nothing was copied otherwise.
  int Read(void* buffer, int bytes) override;
  // Empties the PCM buffer; 0.
  int Flush() override;

  int GetWritePosition() const { return writePosition_; }
  int GetReadPosition() const { return readPosition_; }
  int GetHoldBack() const { return holdBack_; }
  bool IsEndReached() const { return endReached_ != 0; }

 protected:
  virtual ~OVInputSourceBase();
  // What Destroy lets go: the reader chain and the PCM buffer; derived sources add theirs.
  virtual void ReleaseResources();
  // Reader from the host (buffered open), "READ_ONLY", Open, the PCM buffer of
  // bufferSize_ bytes; 0, or -1.
  int OpenBase(const wchar_t* path);

  OVPluginHost* host_;
  ovmp3::ReaderOwner reader_;
  std::vector<uint8_t> pcm_;
  int writePosition_ = -1;
  int bufferSize_ = 65536;
  int holdBack_ = 0;
  int bitRate_ = -1;
  int sampleRate_ = -1;
  int bitsPerSample_ = -1;
  int channels_ = -1;
  int value28_ = 0;
  int64_t totalSamples_ = -1;
  int64_t duration_ = -1;
  uint8_t endReached_ = 0;
  uint8_t bufferedOpen_ = 1;
  int readPosition_ = 0;
};
