#pragma once
// CAiffFile: the CAudioFile of Audio Interchange File Format files, plain ("AIFF") or
// with a compression type ("AIFC", accepted only as NONE and fl32). It reads the
// big-endian samples of the "SSND" chunk and hands them out in the WAV layout: 8-bit
// samples unsigned, integers little-endian, and 32-bit integers as 32-bit floats (the
// format the file is declared with). An ID3v2 tag is kept in an "ID3 " chunk, the UITS
// record in an application chunk "APPL" with the signature "UITS".
//
// Limits: a "COMM" chunk is read only up to kMaxCommonChunkBytes (a larger one fails the
// parse); an "SSND" offset that points past the end of its chunk fails it too.
//
// Threading: as CAudioFile.

#include "media/audio/CAudioFile.h"

class CAiffFile : public CAudioFile {
 public:
  // Compression codes.
  enum Compression { kNone = 0, kAce2 = 1, kAce8 = 2, kMac3 = 3, kMac6 = 4, kFloat32 = 5, kOther = 6 };
  static constexpr uint32_t kMaxCommonChunkBytes = 65536;

  CAiffFile() = default;
  ~CAiffFile() override;

  int ParseHeader(int mode) override;
  int ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                 bool restorePosition) override;
  int64_t FramesToBytes(int64_t frame) override;
  int64_t BytesToFrames(int64_t offset) override;
  bool SetField(const OVString& name, const OVString& value) override;
  void ToFileByteOrder(uint32_t& value) override;
  bool AdjustHeaderSize(OVReader* reader, int32_t delta) override;
  uint32_t ReadHeaderSize(OVReader* reader) override;
  void GetID3ChunkId(char id[4]) override;

  int GetCompression() const { return compression_; }
  uint32_t GetSoundDataOffset() const { return soundDataOffset_; }

 protected:
  void ResetParse() override;

 private:
  // Takes the offset and block size that open an "SSND" chunk of size bytes whose data
  // begins at dataStart: the samples are the bytes after the offset. False for an
  // offset past the chunk.
  bool ReadSoundFields(const uint8_t fields[8], uint32_t size, int64_t dataStart, uint32_t* blockSize);

  uint32_t soundDataOffset_ = 0;
  int compression_ = kNone;
};
