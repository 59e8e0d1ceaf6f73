#pragma once
// The byte rules of the two containers the wave encoder reads and writes: RIFF WAVE
// ("fmt " and "data") and AIFF or AIFF-C ("COMM" and "SSND"), with uncompressed samples.
//
// Samples: integers of 8, 16, 24 or 32 bits (WAV keeps 8 bits unsigned and the rest
// little-endian; AIFF keeps them signed and big-endian, AIFF-C "sowt" little-endian) and
// IEEE floats of 32 or 64 bits (WAV format 3, WAVE_FORMAT_EXTENSIBLE with the PCM or float
// sub-format; AIFF-C "fl32" and "fl64"). Anything else (other codes, compressed AIFF-C,
// bits that are not whole bytes) is refused with a reason.
//
// Tags: the file's ID3v2 tag chunk ("id3 " or "ID3 ", in either container) is found so
// that a conversion carries it over; it goes after the samples of the new file under the
// id its container's readers use ("id3 " in WAV, "ID3 " in AIFF).
//
// Limits of the reader: at most kMaxChunks chunks are looked at; 1 to kMaxChannels
// channels; a rate of 1 to kMaxSampleRate; the samples are counted in whole frames up to
// the end of the file (a data chunk that claims more is cut there); a tag chunk is
// carried only when it lies whole inside the file and holds at most kMaxTagBytes. The
// writer refuses sample data and chunks that would not fit a container's 32-bit sizes.
//
// Threading: plain functions over the caller's buffers.

#include <cstdint>
#include <string>

namespace ovwave {

constexpr int kMaxChunks = 4096;
constexpr int kMaxChannels = 64;
constexpr uint32_t kMaxSampleRate = 1536000;
constexpr uint32_t kMaxTagBytes = 256 * 1024 * 1024;

enum class Container { kWave, kAiff };

// How the samples of a file lie in its bytes.
struct SampleLayout {
  int channels = 0;
  uint32_t sampleRate = 0;
  int bytesPerSample = 0;  // 1 to 4 for integers, 4 or 8 for floats
  bool isFloat = false;
  bool littleEndian = true;
  bool unsigned8 = false;  // 8-bit integers stored with an offset of 128 (WAV)

  int FrameBytes() const { return channels * bytesPerSample; }
};

// What the reader found: where the samples are and how they lie.
struct SourceFile {
  Container container = Container::kWave;
  SampleLayout layout;
  uint64_t dataOffset = 0;  // of the first sample byte
  uint64_t frames = 0;      // whole frames present in the file
  uint64_t tagOffset = 0;   // of the first byte of the ID3v2 tag chunk's data
  uint32_t tagBytes = 0;    // the tag chunk's size; 0 without one to carry
};

// Reads the header of file (its first bytes through read, its size fileSize): true with
// source filled, else false with the reason in error. read(offset, buffer, count) gives
// the number of bytes read.
using ReadAt = bool (*)(void* context, uint64_t offset, void* buffer, uint32_t count, uint32_t* got);
bool ReadSourceHeader(ReadAt read, void* context, uint64_t fileSize, SourceFile* source, std::wstring* error);

// The layout samples take in a container: WAV stores integers as WAV does, AIFF as AIFF
// does (floats little-endian in WAV, big-endian in AIFF-C).
SampleLayout LayoutIn(Container container, const SampleLayout& samples);

// The bytes in front of the samples of a new file of the container, for frames frames of
// layout (as LayoutIn gives it), with chunksAfter bytes of chunks after the samples and
// their pad byte; false when the file would not fit the sizes.
bool MakeHeader(Container container, const SampleLayout& layout, uint64_t frames, uint64_t chunksAfter,
                std::string* header);
// The pad byte a container's sample chunk of this many bytes needs after it (0 or 1).
inline int PadAfterData(uint64_t dataBytes) { return static_cast<int>(dataBytes & 1); }
// The header of a tag chunk of bytes data bytes in the container; the data and a pad
// byte after an odd size follow it.
std::string MakeTagChunkHeader(Container container, uint32_t bytes);
// The bytes a tag chunk of bytes data bytes takes in a file: 0 for none.
inline uint64_t TagChunkLength(uint32_t bytes) { return bytes == 0 ? 0 : 8 + uint64_t{bytes} + (bytes & 1); }

// Rewrites count samples in place from the layout from to the layout to (same width and
// kind: byte order and the 8-bit offset only).
void ConvertSamples(uint8_t* bytes, uint64_t count, const SampleLayout& from, const SampleLayout& to);

// The 80-bit IEEE extended number AIFF keeps its rate in (big-endian), and back; a rate
// read as 0 is no rate.
void WriteExtended(uint32_t value, uint8_t out[10]);
double ReadExtended(const uint8_t in[10]);

}  // namespace ovwave
