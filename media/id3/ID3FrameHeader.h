#pragma once
// Frame headers of the three ID3v2 versions and the extra bytes their flags put in
// front of a frame's contents.
//
//   2.2: id (3 characters), size (24-bit big-endian); no flags.
//   2.3: id (4), size (32-bit big-endian), flags (2 bytes).
//   2.4: id (4), size (synchsafe), flags (2 bytes).
//
// The flags word keeps the first flag byte in its low 8 bits and the second in its
// high 8 bits, so it is written back exactly as read. The second byte means different
// things in 2.3 and 2.4 (constants below); frames read from a 2.2 tag are kept as 2.3
// frames with flags 0, since that is how they are written back.
//
// Threading: free functions over caller memory.

#include <cstdint>

// Second flag byte of version 2.4 (in the high half of the flags word).
constexpr uint16_t kID3v24FlagGrouping = 0x4000;
constexpr uint16_t kID3v24FlagCompression = 0x0800;
constexpr uint16_t kID3v24FlagEncryption = 0x0400;
constexpr uint16_t kID3v24FlagUnsynchronisation = 0x0200;
constexpr uint16_t kID3v24FlagDataLength = 0x0100;
// Second flag byte of version 2.3.
constexpr uint16_t kID3v23FlagCompression = 0x8000;
constexpr uint16_t kID3v23FlagEncryption = 0x4000;
constexpr uint16_t kID3v23FlagGrouping = 0x2000;

struct ID3FrameHeader {
  char id[4];              // version 2.2 ids already converted (ConvertV22FrameId)
  uint8_t sizeBytes[4];    // as a header of the frame's version writes them
  uint32_t size;           // body length in bytes
  uint16_t flags;
};

enum class ID3FrameHeaderStatus {
  kFrame,        // a frame header whose body lies inside the bytes
  kPadding,      // the id bytes are all zero: the frame list ends here
  kInvalidId,    // an id character outside 0-9, A-Z and '?'
  kInvalidSize,  // negative as a 32-bit number, or the body runs past the bytes
  kTruncated,    // fewer bytes than a header
};

// 6 for version 2, 10 otherwise.
int GetFrameHeaderLength(int majorVersion);
// 0-9, A-Z, and '?' (the fourth character of a 2.2 id without a 2.3 equivalent).
bool IsFrameIdChar(uint8_t c);
bool IsValidFrameId(const uint8_t id[4]);

// Reads the header at bytes, of which available remain (header and body). A version 4
// size whose bytes have a top bit set is read as plain big-endian: such writers exist
// and the synchsafe reading of those bytes would be wrong.
ID3FrameHeaderStatus ReadFrameHeader(int majorVersion, const uint8_t* bytes, int available, ID3FrameHeader* out);

// The version 2.3 id of a version 2.2 id. False when the 2.2 id has none; out then
// holds the three characters followed by '?'.
bool ConvertV22FrameId(const uint8_t id[3], char out[4]);

// The size bytes of a header for a body of size bytes: big-endian below version 4,
// synchsafe from version 4 on.
void EncodeFrameSize(int majorVersion, uint32_t size, uint8_t sizeBytes[4]);

// The ten bytes of a version 2.3 or 2.4 frame header.
void WriteFrameHeader(const char id[4], const uint8_t sizeBytes[4], uint16_t flags, uint8_t out[10]);

// What a frame's flags put in front of its contents, in the order of its version:
//   2.3: decompressed size (4 bytes, big-endian) when compressed, encryption method
//        (1) when encrypted, group (1) when grouped;
//   2.4: group (1), encryption method (1), data length indicator (4, synchsafe).
struct ID3FrameFormat {
  int contentOffset = 0;        // where the (possibly transformed) contents begin
  bool unsynchronised = false;  // version 2.4 per-frame unsynchronisation
  bool compressed = false;      // zlib
  bool encrypted = false;       // contents cannot be read
  int64_t expectedLength = -1;  // decoded length from the size bytes above, -1 when none
};

// False when the body is too short for the extra bytes its flags announce.
bool ReadFrameFormat(int majorVersion, uint16_t flags, const uint8_t* body, int length, ID3FrameFormat* out);
