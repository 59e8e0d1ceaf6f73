/*
 * Reads the headers of WAV and AIFF files into a SourceFile and builds the bytes that go around
 * the samples of a new file of either kind. ReadSourceHeader walks the chunks through the caller's
 * read function, has ReadWaveFormat or ReadAiffFormat turn the format chunk into a SampleLayout,
 * and notes where samples and tag lie without loading them. For writing, LayoutIn gives the byte
 * form the target container wants, ConvertSamples brings samples into it in place, and MakeHeader
 * writes the sizes, so the frame count and trailing chunks must be known beforehand. Nothing is
 * kept between calls.
 */
#include "modules/waveencoder/PcmContainers.h"

#include <cmath>
#include <cstring>

namespace ovwave {

namespace {

// Numbers are put together byte by byte, so p needs no alignment and the host's byte order doesn't
// matter.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or more
  // would run into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

void PutLe16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void PutLe32(std::string& out, uint32_t value) {
  PutLe16(out, value & 0xFFFF);
  PutLe16(out, value >> 16);
}
void PutBe16(std::string& out, uint32_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}
void PutBe32(std::string& out, uint32_t value) {
  PutBe16(out, value >> 16);
  PutBe16(out, value & 0xFFFF);
}

// The tail of the GUIDs of WAVE_FORMAT_EXTENSIBLE's sub-formats, after their format code.
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

constexpr uint16_t kWavePcm = 1;
constexpr uint16_t kWaveFloat = 3;
constexpr uint16_t kWaveExtensible = 0xFFFE;
constexpr uint32_t kAifcVersion1 = 0xA2805140;

// Returns false so that a caller can refuse and give the reason in one statement; a caller that
// wants no reason passes null.
bool Fail(std::wstring* error, const wchar_t* text) {
  if (error != nullptr) *error = text;
  return false;
}

// A layout that passes has a frame of 1 to 512 bytes (64 channels of 8 bytes), which lets
// ReadSourceHeader divide by FrameBytes.
bool SensibleLayout(const SampleLayout& layout) {
  if (layout.channels < 1 || layout.channels > kMaxChannels) return false;
  if (layout.sampleRate < 1 || layout.sampleRate > kMaxSampleRate) return false;
  if (layout.isFloat) return layout.bytesPerSample == 4 || layout.bytesPerSample == 8;
  return layout.bytesPerSample >= 1 && layout.bytesPerSample <= 4;
}

// "fmt " of a WAV file into layout; false when it describes no sample form read here.
bool ReadWaveFormat(const uint8_t* fmt, uint32_t size, SampleLayout* layout, std::wstring* error) {
  if (size < 16) return Fail(error, L"the WAV format chunk is too short");
  uint16_t tag = Le16(fmt);
  const int channels = Le16(fmt + 2);
  const uint32_t rate = Le32(fmt + 4);
  const int blockAlign = Le16(fmt + 12);
  const int bits = Le16(fmt + 14);
  if (tag == kWaveExtensible) {
    // The sub-format GUID fills bytes 24 to 39, hence the 40; the extension's own size field must
    // also claim its 22 bytes.
    if (size < 40 || Le16(fmt + 16) < 22) return Fail(error, L"the WAV extensible format is too short");
    // The GUID's first two bytes hold the format code. Only the low one is used below, so the high
    // one has to be zero.
    if (std::memcmp(fmt + 26, kSubFormatTail, sizeof(kSubFormatTail)) != 0 || fmt[25] != 0) {
      return Fail(error, L"the WAV file holds compressed samples");
    }
    tag = fmt[24];
  }
  if (tag != kWavePcm && tag != kWaveFloat) return Fail(error, L"the WAV file holds compressed samples");
  // The channel test comes first because the remainder by zero channels is undefined.
  if (channels < 1 || blockAlign % channels != 0) return Fail(error, L"the WAV file's frame size is broken");
  layout->channels = channels;
  layout->sampleRate = rate;
  // The width comes from the frame size, not from the bit count: a frame of 6 bytes with 2
  // channels gives 3 bytes a sample.
  layout->bytesPerSample = blockAlign / channels;
  layout->isFloat = tag == kWaveFloat;
  layout->littleEndian = true;
  layout->unsigned8 = !layout->isFloat && layout->bytesPerSample == 1;
  // The bit count, rounded up to bytes, must agree with that width. 24 bits in 4-byte slots give 3
  // against 4 and are refused.
  if ((bits + 7) / 8 != layout->bytesPerSample || !SensibleLayout(*layout)) {
    return Fail(error, L"the WAV file's sample form is not read here");
  }
  return true;
}

// "COMM" of an AIFF (or, with its compression type, AIFF-C) file.
bool ReadAiffFormat(const uint8_t* comm, uint32_t size, bool aifc, SampleLayout* layout, uint32_t* frames,
                    std::wstring* error) {
  // The fixed fields take 18 bytes: channels 2, frames 4, bits 2, rate 10. AIFF-C puts a 4-byte
  // compression type after them.
  if (size < 18 || (aifc && size < 22)) return Fail(error, L"the AIFF common chunk is too short");
  const int channels = Be16(comm);
  *frames = Be32(comm + 2);
  const int bits = Be16(comm + 6);
  const double rate = ReadExtended(comm + 8);
  layout->channels = channels;
  // The range is tested before rounding, so the conversion can't overflow. A rate outside it
  // becomes 0, which SensibleLayout refuses below.
  layout->sampleRate = rate >= 1.0 && rate <= kMaxSampleRate ? static_cast<uint32_t>(std::lround(rate)) : 0;
  layout->bytesPerSample = (bits + 7) / 8;
  layout->isFloat = false;
  layout->littleEndian = false;
  layout->unsigned8 = false;
  // "NONE" and "twos" keep the signed big-endian integers set above, and "sowt" changes only their
  // byte order. The float types set the width themselves, whatever the bit count says.
  if (aifc) {
    const std::string type(reinterpret_cast<const char*>(comm + 18), 4);
    if (type == "sowt") {
      layout->littleEndian = true;
    } else if (type == "fl32" || type == "FL32") {
      layout->isFloat = true;
      layout->bytesPerSample = 4;
    } else if (type == "fl64" || type == "FL64") {
      layout->isFloat = true;
      layout->bytesPerSample = 8;
    } else if (type == "raw ") {
      layout->unsigned8 = true;
      if (bits != 8) return Fail(error, L"the AIFF-C file's sample form is not read here");
    } else if (type != "NONE" && type != "twos") {
      return Fail(error, L"the AIFF-C file holds compressed samples");
    }
  }
  if (!SensibleLayout(*layout)) return Fail(error, L"the AIFF file's sample form is not read here");
  return true;
}

}  // namespace

// Format and sample chunks may come in either order, and the first of each counts. Pass a fresh
// SourceFile: tagBytes isn't reset here, and a value left in it would hide the file's tag. After a
// false return, source may be partly filled.
bool ReadSourceHeader(ReadAt read, void* context, uint64_t fileSize, SourceFile* source, std::wstring* error) {
  uint8_t head[12];
  uint32_t got = 0;
  if (fileSize < 12 || !read(context, 0, head, 12, &got) || got != 12) return Fail(error, L"the file is too short");
  const bool wave = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
  const bool aiff = std::memcmp(head, "FORM", 4) == 0 &&
                    (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
  if (!wave && !aiff) return Fail(error, L"the file is neither a WAV nor an AIFF file");
  const bool aifc = aiff && std::memcmp(head + 8, "AIFC", 4) == 0;
  source->container = wave ? Container::kWave : Container::kAiff;

  bool haveFormat = false;
  bool haveData = false;
  uint32_t aiffFrames = 0;
  uint64_t dataBytes = 0;
  uint64_t at = 12;
  // A failed or short read of a chunk header just ends the walk; what was found until then decides
  // the result below. The loop condition also keeps the subtraction for available from wrapping.
  for (int chunk = 0; chunk < kMaxChunks && at + 8 <= fileSize; ++chunk) {
    uint8_t header[8];
    if (!read(context, at, header, 8, &got) || got != 8) break;
    const uint32_t size = wave ? Le32(header + 4) : Be32(header + 4);
    const uint64_t body = at + 8;
    const uint64_t available = fileSize - body;
    const std::string id(reinterpret_cast<const char*>(header), 4);
    if (id == (wave ? "fmt " : "COMM") && !haveFormat) {
      uint8_t format[64] = {};
      // A longer format chunk is cut to 64 bytes, enough for the 40 the parsers look at most.
      const uint32_t want = size < sizeof(format) ? size : static_cast<uint32_t>(sizeof(format));
      if (want > available || !read(context, body, format, want, &got) || got != want) {
        return Fail(error, L"the format chunk runs past the end of the file");
      }
      const bool ok = wave ? ReadWaveFormat(format, want, &source->layout, error)
                           : ReadAiffFormat(format, want, aifc, &source->layout, &aiffFrames, error);
      if (!ok) return false;
      haveFormat = true;
    } else if (id == (wave ? "data" : "SSND") && !haveData) {
      uint64_t offset = body;
      uint64_t length = size;
      if (!wave) {
        uint8_t ssnd[8];
        if (size < 8 || !read(context, body, ssnd, 8, &got) || got != 8) {
          return Fail(error, L"the sound data chunk is broken");
        }
        // Sound data starts with an offset and a block size of 4 bytes each, then offset bytes to
        // pass over. A chunk of 1008 bytes with offset 0 holds 1000 sample bytes. The size test
        // above keeps size - 8 from wrapping.
        const uint32_t skip = Be32(ssnd);
        if (skip > size - 8) return Fail(error, L"the sound data chunk is broken");
        offset = body + 8 + skip;
        length = size - 8 - skip;
      }
      // An AIFF offset can point beyond a file cut short; the subtraction below relies on this
      // test.
      if (offset > fileSize) return Fail(error, L"the sample data lies past the end of the file");
      source->dataOffset = offset;
      dataBytes = length < fileSize - offset ? length : fileSize - offset;
      haveData = true;
    } else if ((id == "id3 " || id == "ID3 ") && source->tagBytes == 0 && size > 0 && size <= kMaxTagBytes &&
               size <= available) {
      source->tagOffset = body;
      source->tagBytes = size;
    }
    // Chunks start at even distances, so an odd size is followed by a pad byte that the size
    // doesn't count: a body of 5 bytes moves on by 6. The 64-bit sum can't wrap on a large 32-bit
    // size.
    at = body + size + (size & 1);
  }
  if (!haveFormat) return Fail(error, L"the file has no format chunk");
  if (!haveData) return Fail(error, L"the file has no sample data");
  // Counted only after the walk, since the format may follow the samples. A trailing part of a
  // frame is dropped: 1003 bytes in frames of 4 give 250.
  uint64_t frames = dataBytes / static_cast<uint64_t>(source->layout.FrameBytes());
  // The AIFF frame count can lower the result but not raise it above what the file holds.
  if (!wave && aiffFrames < frames) frames = aiffFrames;
  source->frames = frames;
  return true;
}

SampleLayout LayoutIn(Container container, const SampleLayout& samples) {
  SampleLayout layout = samples;
  layout.littleEndian = container == Container::kWave;
  layout.unsigned8 = container == Container::kWave && !samples.isFloat && samples.bytesPerSample == 1;
  return layout;
}

bool MakeHeader(Container container, const SampleLayout& layout, uint64_t frames, uint64_t chunksAfter,
                std::string* header) {
  const uint64_t dataBytes = frames * static_cast<uint64_t>(layout.FrameBytes());
  // Checked before the sums below, so that a huge value can't wrap them and pass the size tests.
  if (chunksAfter > 0xFFFFFFFFull) return false;
  // The pad byte after the samples, and the chunks after them, count in the file's size.
  const uint64_t tail = static_cast<uint64_t>(PadAfterData(dataBytes)) + chunksAfter;
  header->clear();
  if (container == Container::kWave) {
    // Floats add a 2-byte extension size to the format, and a "fact" chunk of 8 header bytes and a
    // 4-byte count.
    const uint32_t formatSize = layout.isFloat ? 18 : 16;
    const uint32_t factSize = layout.isFloat ? 12 : 0;
    // Counts everything after the first 8 bytes of the file. For 100 frames of 16-bit stereo that
    // is 4 + 8 + 16 + 0 + 8 + 400 + 0 = 436, in a file of 444 bytes.
    const uint64_t riffSize = 4 + 8 + formatSize + factSize + 8 + dataBytes + tail;
    if (riffSize > 0xFFFFFFFFull) return false;
    header->append("RIFF");
    PutLe32(*header, static_cast<uint32_t>(riffSize));
    header->append("WAVEfmt ");
    PutLe32(*header, formatSize);
    PutLe16(*header, layout.isFloat ? kWaveFloat : kWavePcm);
    PutLe16(*header, static_cast<uint32_t>(layout.channels));
    PutLe32(*header, layout.sampleRate);
    PutLe32(*header, layout.sampleRate * static_cast<uint32_t>(layout.FrameBytes()));
    PutLe16(*header, static_cast<uint32_t>(layout.FrameBytes()));
    PutLe16(*header, static_cast<uint32_t>(layout.bytesPerSample * 8));
    if (layout.isFloat) {
      PutLe16(*header, 0);  // no extra format bytes
      // Every format but PCM names its frame count in a "fact" chunk.
      header->append("fact");
      PutLe32(*header, 4);
      PutLe32(*header, static_cast<uint32_t>(frames > 0xFFFFFFFFull ? 0xFFFFFFFFull : frames));
    }
    header->append("data");
    // The chunk's own size leaves out the pad byte, which only the RIFF size includes.
    PutLe32(*header, static_cast<uint32_t>(dataBytes));
    return true;
  }
  if (frames > 0xFFFFFFFFull) return false;
  // Floats need AIFF-C and its version chunk; integers stay plain AIFF, which every
  // reader takes.
  static const char kFloatName[] = "\x15" "32-bit floating point";
  // Both names are Pascal strings: the length byte 0x15 (21) and 21 characters make 22 bytes, an
  // even size that needs no pad. The literal is split so that the digits after the escape aren't
  // read as part of it.
  static const char kDoubleName[] = "\x15" "64-bit floating point";
  const uint32_t commSize = layout.isFloat ? 18 + 4 + 22 : 18;
  const uint32_t versionSize = layout.isFloat ? 12 : 0;
  // The two 8s after commSize are the "SSND" header and its offset and block size fields. 100
  // frames of 16-bit stereo give 4 + 0 + 8 + 18 + 8 + 8 + 400 = 446.
  const uint64_t formSize = 4 + versionSize + 8 + commSize + 8 + 8 + dataBytes + tail;
  if (formSize > 0xFFFFFFFFull) return false;
  header->append("FORM");
  PutBe32(*header, static_cast<uint32_t>(formSize));
  header->append(layout.isFloat ? "AIFC" : "AIFF");
  if (layout.isFloat) {
    header->append("FVER");
    PutBe32(*header, 4);
    PutBe32(*header, kAifcVersion1);
  }
  header->append("COMM");
  PutBe32(*header, commSize);
  PutBe16(*header, static_cast<uint32_t>(layout.channels));
  PutBe32(*header, static_cast<uint32_t>(frames));
  PutBe16(*header, static_cast<uint32_t>(layout.bytesPerSample * 8));
  uint8_t rate[10];
  WriteExtended(layout.sampleRate, rate);
  header->append(reinterpret_cast<const char*>(rate), sizeof(rate));
  if (layout.isFloat) {
    header->append(layout.bytesPerSample == 4 ? "fl32" : "fl64");
    header->append(layout.bytesPerSample == 4 ? kFloatName : kDoubleName, 22);
  }
  header->append("SSND");
  // This size covers the two fields that follow as well as the samples; ReadSourceHeader takes the
  // same 8 off again.
  PutBe32(*header, static_cast<uint32_t>(8 + dataBytes));
  PutBe32(*header, 0);  // offset
  PutBe32(*header, 0);  // block size
  return true;
}

std::string MakeTagChunkHeader(Container container, uint32_t bytes) {
  std::string header(container == Container::kWave ? "id3 " : "ID3 ");
  if (container == Container::kWave) {
    PutLe32(header, bytes);
  } else {
    PutBe32(header, bytes);
  }
  return header;
}

// count is in samples, not frames, so a stereo buffer needs twice its frame count. Only from's
// width is used, and bytes must hold count times that width.
void ConvertSamples(uint8_t* bytes, uint64_t count, const SampleLayout& from, const SampleLayout& to) {
  const int width = from.bytesPerSample;
  const bool swap = width > 1 && from.littleEndian != to.littleEndian;
  const bool flip = width == 1 && from.unsigned8 != to.unsigned8;
  if (!swap && !flip) return;
  for (uint64_t i = 0; i < count; ++i, bytes += width) {
    if (flip) {
      // Flipping the top bit moves between offset and signed form in both directions: unsigned
      // silence 0x80 becomes 0x00, and back.
      bytes[0] ^= 0x80;
    } else {
      // Swaps from the ends inward; with 3 bytes the middle one stays put.
      for (int a = 0, b = width - 1; a < b; ++a, --b) {
        const uint8_t kept = bytes[a];
        bytes[a] = bytes[b];
        bytes[b] = kept;
      }
    }
  }
}

// Example: 44100 is 0xAC44 with its top bit at 15, so the exponent is 16383 + 15 = 0x400E and the
// mantissa bytes begin AC 44. Zero is ten zero bytes.
void WriteExtended(uint32_t value, uint8_t out[10]) {
  std::memset(out, 0, 10);
  if (value == 0) return;
  int top = 31;
  while ((value & (1u << top)) == 0) --top;
  // This format stores its leading one, so the highest set bit is moved up to bit 63.
  const uint64_t mantissa = static_cast<uint64_t>(value) << (63 - top);
  const uint32_t exponent = 16383 + static_cast<uint32_t>(top);
  out[0] = static_cast<uint8_t>(exponent >> 8);
  out[1] = static_cast<uint8_t>(exponent & 0xFF);
  for (int i = 0; i < 8; ++i) out[2 + i] = static_cast<uint8_t>(mantissa >> (56 - 8 * i));
}

double ReadExtended(const uint8_t in[10]) {
  if ((in[0] & 0x80) != 0) return 0.0;  // a negative rate is none
  const int exponent = ((in[0] & 0x7F) << 8) | in[1];
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | in[2 + i];
  // Zero, the smallest exponent, and the largest one (infinities and NaNs) all read as no rate.
  if (mantissa == 0 || exponent == 0 || exponent == 0x7FFF) return 0.0;
  // The mantissa is taken as a whole number, 2^63 times too large, hence the extra 63. For 44100
  // the power is 16398 - 16383 - 63 = -48, which undoes the shift WriteExtended made.
  return std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
}

}  // namespace ovwave
