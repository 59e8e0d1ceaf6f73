#pragma once
// OVDecompressSession: decodes a compressed body (gzip, zlib or raw deflate, told from
// its first bytes) through the tools module's decompressor, from memory or from a file,
// into memory or into a file. The file loader decodes every response that came with a
// content coding through it. It also codes a text into a gzip member and back.
//
// Limits: a decoded buffer never passes the limit it is given (at most 2^31 - 1 bytes),
// a decoded text never kMaxTextBytes of UTF-8; decoded files are bounded only by the
// disk. Data that is corrupt or ends before its coding does fails the decoding (unless
// the caller cut the input on purpose).
//
// Threading: one session belongs to one thread; the abort flag may be set from any.

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "interfaces/OVDecompressor.h"

class OVAbortFlag;

class OVDecompressSession {
 public:
  OVDecompressSession();  // creates the decompressor (the tools module is loaded)
  ~OVDecompressSession();
  OVDecompressSession(const OVDecompressSession&) = delete;
  OVDecompressSession& operator=(const OVDecompressSession&) = delete;

  // False without the tools module's decompressor.
  bool IsAvailable() const { return decompressor_ != nullptr; }

  // out = the decoded form of the file, read in pieces of 8192 bytes. False when the file
  // cannot be opened, the data is corrupt or cut short, or the abort flag stops it (out
  // is then empty).
  bool DecompressFileToBuffer(const OVString& source, OVByteBuffer* out, OVAbortFlag* abort);
  // out = the decoded form of coded. Decoded data past limit fails, or with cutAtLimit
  // is cut there. inputWasCut: the coded bytes are only the start of a stream, so the
  // decoding may end early; what it gave up to there counts.
  bool DecompressBuffer(const OVByteBuffer& coded, OVByteBuffer* out, int64_t limit, bool cutAtLimit,
                        bool inputWasCut, OVAbortFlag* abort);
  // Decodes source into destination (empty: source itself) through a temporary file
  // beside it (destination + ".tmp"), which replaces the destination once the stream
  // ended cleanly and is deleted otherwise.
  bool DecompressFile(const OVString& source, const OVString& destination, OVAbortFlag* abort);

  // ---- Texts ----
  // Each call asks the decompressor for a coder of its own: a coder codes one stream.
  static constexpr int kMaxTextBytes = 4 << 20;
  // out = the text's UTF-8 bytes as one gzip member, in a buffer of the size the encoder
  // asks for. False (out empty) without the decompressor or its encoder.
  bool EncodeText(const OVString& text, OVByteBuffer* out);
  // out = the text whose UTF-8 bytes coded holds (gzip, zlib or raw deflate), whole: a
  // NUL byte is a U+0000 of the text, not its end. False (out empty) when the data is
  // corrupt or cut short, decodes to more than kMaxTextBytes, or there is no decompressor.
  bool DecodeText(const OVByteBuffer& coded, OVString* out);

 private:
  OVDecompressor* decompressor_;
};
