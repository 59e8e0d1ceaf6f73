#pragma once
// CWave64File: the CAudioFile of Sony Wave64 files: chunks labelled by GUIDs with 64-bit
// sizes that count their 24-byte header, each padded to a multiple of 8 bytes. The
// format chunk is read as a WAV "fmt " chunk (16 bytes, or 40 with the extensible tail);
// the samples are little-endian already. The container size may exceed the file (a cut
// file) but must cover the chunks that are read. No tags are kept: no field can be set
// and a save writes nothing.
//
// Threading: as CAudioFile.

#include "media/audio/CAudioFile.h"

class CWave64File : public CAudioFile {
 public:
  CWave64File() = default;
  ~CWave64File() override;

  int ParseHeader(int mode) override;
  int64_t FramesToBytes(int64_t frame) override;
  int64_t BytesToFrames(int64_t offset) override;
  void GetID3ChunkId(char id[4]) override;
  bool SupportsTags() override { return false; }
};

// The Wave64 GUIDs of the file header, the form type, the format and the data chunks.
extern const GUID kWave64RiffGuid;
extern const GUID kWave64WaveGuid;
extern const GUID kWave64FormatGuid;
extern const GUID kWave64DataGuid;
