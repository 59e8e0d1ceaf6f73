#pragma once
// CAuFile: the CAudioFile of Sun/NeXT audio files (".snd" header; extensions "au" and
// "snd"), big-endian (magic ".snd") or little-endian ("dns."). Linear 8-, 16-, 24- and
// 32-bit samples, 32- and 64-bit floats and 8-bit mu-law are read; samples come out
// little-endian, linear 8-bit samples unsigned, mu-law bytes as stored. The container has
// no tag chunks: no field can be set and a save writes nothing.
//
// Threading: as CAudioFile.

#include "media/audio/CAudioFile.h"

class CAuFile : public CAudioFile {
 public:
  CAuFile() = default;
  ~CAuFile() override;

  int ParseHeader(int mode) override;
  int ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                 bool restorePosition) override;
  int64_t FramesToBytes(int64_t frame) override;
  int64_t BytesToFrames(int64_t offset) override;
  bool SupportsTags() override { return false; }

  bool IsBigEndian() const { return bigEndian_; }

 private:
  bool bigEndian_ = false;
  uint32_t encoding_ = 0;
};
