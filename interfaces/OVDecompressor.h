#pragma once
// The tools module's decompressor and the coded streams it hands out, as both the
// product and modules/tools compile them. It decodes gzip (RFC 1952), zlib (RFC 1950)
// and raw deflate (RFC 1951) data: the compressed bodies of HTTP responses and the
// compressed frames of tags. One coder codes the other way: a block in memory into a
// gzip member. Every object belongs to the caller, who destroys it
// through its first slot, Destroy(1). Slot order is the contract: never reorder or
// insert; new operations go at the end.
//
// Limits: nothing bounds the decoded size of a stream (a small input may expand
// without end); a caller that keeps what it reads caps it itself. A block decoder never
// writes past the output length it is given.
//
// Threading: each object is used by one thread at a time; separate objects are
// independent.

#include <cstdint>

// windowBits of CreateStream: -1 tells the coding from the first bytes (a gzip member,
// a zlib stream, or else raw deflate); any other value is zlib's own windowBits (8..15
// a zlib stream, -8..-15 raw deflate, 24..31 gzip).
constexpr int kOVDetectCoding = -1;
// kind of CreateStream: the stream decodes.
constexpr int kOVDecodeStream = 1;

// A stream of decoded bytes. A file stream (OpenFile) reads its coded bytes from the
// file; a stream from CreateStream is fed them through Write.
class OVDecompressStream {
 public:
  virtual void Destroy(int flags) = 0;
  // Decoded bytes into buffer, up to bytes: the count; 0 at the clean end of the data
  // (for a fed stream also: everything fed so far is decoded); -1 when the data is
  // corrupt or a file ends before its coding does. Once -1, always -1. After the last
  // gzip member, bytes that start no further member are ignored, as gzip does.
  virtual int Read(void* buffer, int bytes) = 0;
  // Feeds coded bytes to a stream from CreateStream: the count taken (all of them), -1
  // for a file stream or once the data proved corrupt.
  virtual int Write(const void* data, int bytes) = 0;
  // True once the coding ended where its format says it ends (gzip trailer, zlib
  // checksum, final deflate block). A fed stream whose input stops before that was cut
  // short, which Read alone cannot tell from input still to come.
  virtual bool IsComplete() = 0;

 protected:
  ~OVDecompressStream() = default;
};

// Decodes one whole zlib stream (or gzip member) held in memory.
class OVBlockDecoder {
 public:
  virtual void Destroy(int flags) = 0;
  // Decodes source into output. *outputLength: in, the room in output; out, the bytes
  // written. False, with *outputLength 0, when the data is corrupt or cut short or its
  // decoded form does not fit.
  virtual bool Decode(const void* source, int sourceLength, void* output, int* outputLength) = 0;

 protected:
  ~OVBlockDecoder() = default;
};

// Codes one block held in memory as one gzip member (deflate at zlib's default level).
class OVBlockEncoder {
 public:
  virtual void Destroy(int flags) = 0;
  // The room Encode needs at most for sourceLength bytes; -1 for a negative length or
  // one whose coded form could pass 2^31 - 1 bytes.
  virtual int GetBound(int sourceLength) = 0;
  // Codes source (sourceLength 0 gives the member of no bytes) into output.
  // *outputLength: in, the room in output; out, the bytes written. False, with
  // *outputLength 0, when the room is too small or an argument is missing.
  virtual bool Encode(const void* source, int sourceLength, void* output, int* outputLength) = 0;

 protected:
  ~OVBlockEncoder() = default;
};

class OVDecompressor {
 public:
  virtual void Destroy(int flags) = 0;
  // A new stream that decodes what is fed to it (kind kOVDecodeStream); null for any
  // other kind or a windowBits zlib refuses.
  virtual OVDecompressStream* CreateStream(int windowBits, int kind) = 0;
  virtual OVBlockDecoder* CreateBlockDecoder() = 0;
  // A stream over the decoded content of a compressed file (coding detected as with
  // kOVDetectCoding); null when the file cannot be opened for reading.
  virtual OVDecompressStream* OpenFile(const wchar_t* path) = 0;
  // Unpacks a ZIP archive (PKWARE's APPNOTE: stored and deflated entries; no
  // encryption, no ZIP64, no archive spread over several files) into folder, which is
  // created when missing. keepFolders: each file keeps its folders below folder;
  // otherwise every file lands in folder itself and folder entries are passed over. A
  // file already there is replaced.
  // The archive is outside input: its entry names are checked before anything is
  // written, and when one could leave folder (IsSafeRelativePath, core/OVRelativePath.h)
  // nothing is written and the answer is false. Limits: 65535 entries, 1 GiB a file,
  // 4 GiB in all, counted by what the data decodes to, not by what the archive claims.
  // False also when a file's data is corrupt or not what its CRC-32 says; files written
  // before that one stay.
  virtual bool UnzipToFolder(const wchar_t* archive, const wchar_t* folder, bool keepFolders) = 0;
  // A new coder that codes blocks into gzip members.
  virtual OVBlockEncoder* CreateBlockEncoder() = 0;

 protected:
  ~OVDecompressor() = default;
};
