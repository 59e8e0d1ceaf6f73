#pragma once
// CRawPcmFile: the CAudioFile of headerless PCM ("l16" files): the whole file is sample
// data, in the format the file name's properties give (see CreateAudioFile). 16-bit
// samples are big-endian (L16) and come out little-endian; other sizes pass unchanged.
// There are no tag chunks: no field can be set and a save writes nothing.
//
// Threading: as CAudioFile.

#include "media/audio/CAudioFile.h"

class CRawPcmFile : public CAudioFile {
 public:
  // bits of 0 or less become 16; a channel count outside 1-65535 leaves no format to
  // read (the parse fails).
  CRawPcmFile(int bits, int rate, int channels);
  ~CRawPcmFile() override;

  int ParseHeader(int mode) override;
  int ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                 bool restorePosition) override;
  // frame x frame size, and back: the file holds nothing but samples.
  int64_t FramesToBytes(int64_t frame) override;
  int64_t BytesToFrames(int64_t offset) override;
  bool SupportsTags() override { return false; }
};
