// The decompressor over zlib: one inflating stream serves both the fed streams and the
// file streams; only where its coded bytes come from differs. Blocks are decoded and
// encoded in one call each.

#include "modules/tools/OVToolsDecompressor.h"

#include <windows.h>
#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/OVBoundary.h"
#include "core/OVHandle.h"

namespace {

// zlib's windowBits for the three codings, with the largest window.
constexpr int kZlibWindow = 15;
constexpr int kRawDeflateWindow = -15;
constexpr int kGzipWindow = 16 + 15;
// Coded bytes read from a file at a time.
constexpr size_t kFileChunk = 64 * 1024;

bool IsGzipMagic(const uint8_t* bytes) { return bytes[0] == 0x1F && bytes[1] == 0x8B; }

// RFC 1950: compression method 8, a window of at most 32 KB, and the two header bytes
// read as a big-endian number divisible by 31.
bool IsZlibHeader(const uint8_t* bytes) {
  return (bytes[0] & 0x0F) == 8 && (bytes[0] >> 4) <= 7 && ((bytes[0] << 8) | bytes[1]) % 31 == 0;
}

int DetectWindowBits(const uint8_t* firstTwo) {
  if (IsGzipMagic(firstTwo)) return kGzipWindow;
  if (IsZlibHeader(firstTwo)) return kZlibWindow;
  return kRawDeflateWindow;
}

class InflateStream final : public OVDecompressStream {
 public:
  // file: the coded bytes come from it (owned); else they are fed through Write.
  // windowBits: kOVDetectCoding or zlib's own value.
  InflateStream(OVFileHandle file, int windowBits) : file_(std::move(file)), windowBits_(windowBits) {
    if (file_) input_.reserve(kFileChunk);
  }
  ~InflateStream() {
    if (started_) inflateEnd(&zlib_);
  }

  // False when zlib refuses windowBits.
  bool Prepare() {
    if (windowBits_ == kOVDetectCoding) return true;
    return StartInflate(windowBits_);
  }

  void Destroy(int flags) override {
    if ((flags & 1) != 0) delete this;
  }

  int Read(void* buffer, int bytes) override {
    if (failed_) return -1;
    if (buffer == nullptr || bytes <= 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int produced = 0;
    while (produced < bytes && !finished_) {
      if (!started_ && !StartFromInput()) break;
      if (memberEnded_) {
        if (!NextMemberFollows()) break;
        continue;
      }
      if (Available() == 0 && !FillInput()) {
        // A file that ends inside its coding was cut short; a fed stream waits for more.
        if (file_) failed_ = true;
        break;
      }
      zlib_.next_in = input_.data() + inputPos_;
      zlib_.avail_in = static_cast<uInt>(Available());
      zlib_.next_out = out + produced;
      zlib_.avail_out = static_cast<uInt>(bytes - produced);
      const int result = inflate(&zlib_, Z_NO_FLUSH);
      inputPos_ = static_cast<size_t>(zlib_.next_in - input_.data());
      produced = static_cast<int>(zlib_.next_out - out);
      if (result == Z_STREAM_END) {
        memberEnded_ = true;
      } else if (result != Z_OK) {
        failed_ = true;  // Z_DATA_ERROR, Z_NEED_DICT, Z_MEM_ERROR, or no progress possible
        break;
      }
    }
    if (produced > 0) return produced;
    return failed_ ? -1 : 0;
  }

  int Write(const void* data, int bytes) override {
    return ovcore::RunAtBoundary("OVDecompressStream::Write", [&]() -> int {
      if (file_ || failed_) return -1;
      if (data == nullptr || bytes <= 0) return 0;
      if (finished_) return bytes;  // after the data's end: ignored, as gzip ignores it
      CompactInput();
      const uint8_t* begin = static_cast<const uint8_t*>(data);
      input_.insert(input_.end(), begin, begin + bytes);
      return bytes;
    });
  }

  // A fed stream whose member ended is complete with fewer bytes behind it than a gzip
  // member's magic takes: none, or one stray byte (a line feed after the data), which is
  // ignored as two or more that start no member are (NextMemberFollows). Should more be
  // fed later, Read still decodes a member they begin.
  bool IsComplete() override {
    if (failed_) return false;
    return finished_ || (memberEnded_ && Available() < 2 && !file_);
  }

 private:
  size_t Available() const { return input_.size() - inputPos_; }

  // Drops the bytes already consumed so that the buffer holds only what is left.
  void CompactInput() {
    if (inputPos_ == 0) return;
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(inputPos_));
    inputPos_ = 0;
  }

  // Reads more coded bytes from the file, keeping those not yet consumed; false when
  // the file has no more (or cannot be read) or the stream is fed.
  bool FillInput() {
    if (!file_) return false;
    CompactInput();
    const size_t kept = input_.size();
    input_.resize(kept + kFileChunk);
    DWORD got = 0;
    if (!ReadFile(file_.Get(), input_.data() + kept, static_cast<DWORD>(kFileChunk), &got, nullptr)) got = 0;
    input_.resize(kept + got);
    return got > 0;
  }

  // Ensures at least count coded bytes are buffered; false when the input has fewer.
  bool Buffer(size_t count) {
    while (Available() < count) {
      if (!FillInput()) return false;
    }
    return true;
  }

  bool StartInflate(int windowBits) {
    std::memset(&zlib_, 0, sizeof(zlib_));
    if (inflateInit2(&zlib_, windowBits) != Z_OK) return false;
    started_ = true;
    gzip_ = windowBits > 15;
    return true;
  }

  // Detects the coding from the first two bytes once they are there.
  bool StartFromInput() {
    if (!Buffer(2)) {
      // A file of fewer than two bytes holds no coding at all.
      if (file_) failed_ = true;
      return false;
    }
    if (!StartInflate(DetectWindowBits(input_.data() + inputPos_))) {
      failed_ = true;
      return false;
    }
    return true;
  }

  // After one member ended: true when another gzip member follows (the decoder is reset
  // for it); false when the data ended there, or when it is still unknown whether more
  // follows (a fed stream with too few bytes so far).
  bool NextMemberFollows() {
    if (!gzip_) {
      finished_ = true;
      return false;
    }
    if (!Buffer(2)) {
      if (file_) finished_ = true;
      return false;
    }
    if (!IsGzipMagic(input_.data() + inputPos_)) {
      finished_ = true;
      return false;
    }
    inflateReset(&zlib_);
    memberEnded_ = false;
    return true;
  }

  OVFileHandle file_;
  int windowBits_;
  std::vector<uint8_t> input_;
  size_t inputPos_ = 0;
  z_stream zlib_{};
  bool started_ = false;
  bool gzip_ = false;
  bool memberEnded_ = false;  // the current member's coding ended
  bool finished_ = false;     // the data ended: nothing further is decoded
  bool failed_ = false;
};

class ZlibBlockDecoder final : public OVBlockDecoder {
 public:
  void Destroy(int flags) override {
    if ((flags & 1) != 0) delete this;
  }

  bool Decode(const void* source, int sourceLength, void* output, int* outputLength) override {
    if (outputLength == nullptr) return false;
    const int room = *outputLength;
    *outputLength = 0;
    if (source == nullptr || sourceLength <= 0 || output == nullptr || room < 0) return false;
    z_stream zlib{};
    // 32 added to the window: a zlib stream or a gzip member, told by its header.
    if (inflateInit2(&zlib, kZlibWindow + 32) != Z_OK) return false;
    zlib.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    zlib.avail_in = static_cast<uInt>(sourceLength);
    zlib.next_out = static_cast<Bytef*>(output);
    zlib.avail_out = static_cast<uInt>(room);
    const int result = inflate(&zlib, Z_FINISH);
    const int written = static_cast<int>(zlib.total_out);
    inflateEnd(&zlib);
    if (result != Z_STREAM_END) return false;
    *outputLength = written;
    return true;
  }
};

class ZlibBlockEncoder final : public OVBlockEncoder {
 public:
  void Destroy(int flags) override {
    if ((flags & 1) != 0) delete this;
  }

  int GetBound(int sourceLength) override {
    if (sourceLength < 0) return -1;
    // deflateBound's figure for zlib's own header and trailer, plus what a gzip
    // member's larger header and trailer take beyond them (18 bytes less 6).
    const uLong bound = compressBound(static_cast<uLong>(sourceLength)) + 12;
    return bound > static_cast<uLong>(INT_MAX) ? -1 : static_cast<int>(bound);
  }

  bool Encode(const void* source, int sourceLength, void* output, int* outputLength) override {
    if (outputLength == nullptr) return false;
    const int room = *outputLength;
    *outputLength = 0;
    if ((source == nullptr && sourceLength != 0) || sourceLength < 0 || output == nullptr || room <= 0) {
      return false;
    }
    z_stream zlib{};
    if (deflateInit2(&zlib, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      return false;
    }
    zlib.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    zlib.avail_in = static_cast<uInt>(sourceLength);
    zlib.next_out = static_cast<Bytef*>(output);
    zlib.avail_out = static_cast<uInt>(room);
    const int result = deflate(&zlib, Z_FINISH);
    const int written = static_cast<int>(zlib.total_out);
    deflateEnd(&zlib);
    if (result != Z_STREAM_END) return false;  // the room was too small
    *outputLength = written;
    return true;
  }
};

}  // namespace

void Decompressor::Destroy(int flags) {
  if ((flags & 1) != 0) delete this;
}

OVDecompressStream* Decompressor::CreateStream(int windowBits, int kind) {
  return ovcore::RunAtBoundary("OVDecompressor::CreateStream", [&]() -> OVDecompressStream* {
    if (kind != kOVDecodeStream) return nullptr;
    auto* stream = new InflateStream(OVFileHandle(), windowBits);
    if (!stream->Prepare()) {
      stream->Destroy(1);
      return nullptr;
    }
    return stream;
  });
}

OVBlockDecoder* Decompressor::CreateBlockDecoder() {
  return ovcore::RunAtBoundary("OVDecompressor::CreateBlockDecoder",
                         []() -> OVBlockDecoder* { return new ZlibBlockDecoder(); });
}

OVDecompressStream* Decompressor::OpenFile(const wchar_t* path) {
  return ovcore::RunAtBoundary("OVDecompressor::OpenFile", [&]() -> OVDecompressStream* {
    if (path == nullptr || path[0] == L'\0') return nullptr;
    OVFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return nullptr;
    return new InflateStream(std::move(file), kOVDetectCoding);
  });
}

bool Decompressor::UnzipToFolder(const wchar_t* archive, const wchar_t* folder, bool keepFolders) {
  return ovcore::RunAtBoundary("OVDecompressor::UnzipToFolder",
                               [&]() { return ovtools::UnzipArchiveToFolder(archive, folder, keepFolders); });
}

OVBlockEncoder* Decompressor::CreateBlockEncoder() {
  return ovcore::RunAtBoundary("OVDecompressor::CreateBlockEncoder",
                               []() -> OVBlockEncoder* { return new ZlibBlockEncoder(); });
}
