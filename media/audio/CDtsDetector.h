#pragma once
// CDtsDetector: recognises DTS audio packed into 16-bit stereo PCM (a DTS CD or a
// S/PDIF capture saved as WAV). It finds a sync word in one of the four packings,
// unpacks the stream into 16-bit big-endian words and walks the frame headers: the bytes
// are DTS when the frames found from the first one cover more bytes than the walk had to
// skip.
//
// Limits: works on the bytes it is given (the WAV reader hands it the first 256 KiB of
// the samples); nothing is read beyond them.
//
// Threading: one object per detection; any thread.

#include <cstdint>
#include <vector>

class CDtsDetector {
 public:
  // Packings, as the sync word shows them.
  enum Kind {
    kNone = 0,
    kFourteenBitLittleEndian = 1,
    kFourteenBitBigEndian = 2,
    kSixteenBitLittleEndian = 3,
    kSixteenBitBigEndian = 4,
  };

  // The packing when bytes hold a DTS stream, else kNone.
  Kind Detect(const uint8_t* bytes, int length);

  // The length of the frame whose header starts at offset of the unpacked stream, or 0
  // when no valid header starts there.
  static int GetFrameLength(const std::vector<uint8_t>& stream, int offset);

 private:
  std::vector<uint8_t> stream_;
};

// True when bytes hold DTS audio in any of the four packings.
bool IsDtsStream(const uint8_t* bytes, int length);
