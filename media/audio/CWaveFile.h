#pragma once
// CWaveFile: the CAudioFile of RIFF WAVE files, and of every extension no other class
// claims. Besides the format ("fmt ", with the WAVE_FORMAT_EXTENSIBLE tail read: its
// sub-format decides integer or float, and its valid bits and channel mask are kept)
// and the samples ("data"), it reads the RIFF INFO list (read only), an ID3v2 tag in an
// "id3 ", "ID3 " or "tag " chunk (written back as "id3 ") and the UITS record in a
// "UITS" chunk. 16-bit stereo at 44100 Hz that holds DTS audio reports format tag 8.
//
// Threading: as CAudioFile.

#include "core/OVHashTable.h"
#include "media/audio/CAudioFile.h"

class CWaveFile : public CAudioFile {
 public:
  // The bytes of the samples the DTS test looks at.
  static constexpr int kDtsProbeBytes = 262144;

  CWaveFile() = default;
  ~CWaveFile() override;

  int ParseHeader(int mode) override;
  int64_t FramesToBytes(int64_t frame) override;
  int64_t BytesToFrames(int64_t offset) override;
  // The ID3v2 field first, then the INFO entry of that name; true for a value that is
  // not empty.
  bool GetField(const OVString& name, OVString& value) override;
  // "UITS Payload" (any case) sets the record; other names go to the tag.
  bool SetField(const OVString& name, const OVString& value) override;
  // The tag listing, else the INFO list ("WAVE INFO LIST:" and one line per entry).
  OVString DumpTags() override;
  bool AdjustHeaderSize(OVReader* reader, int32_t delta) override;
  uint32_t ReadHeaderSize(OVReader* reader) override;
  void GetID3ChunkId(char id[4]) override;

  // AdjustHeaderSize(delta), then the same delta added to the "data" chunk's size; 0 on
  // success, -1 otherwise.
  int AdjustDataSize(OVReader* reader, int32_t delta);

  const OVStringMap& GetInfoList() const { return info_; }

 protected:
  void ResetParse() override;

 private:
  OVStringMap info_;
};
