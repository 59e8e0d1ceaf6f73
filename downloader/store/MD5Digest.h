#pragma once
// MD5Digest: an MD5 context (core/OVMD5.h, RFC 1321) with a running count of the bytes
// added, and the text functions over it with which the store client hashes its login
// and its order-complete reports (lower-cased hex of the UTF-8 bytes) and can hash a
// reader's or a file's content.
//
// Text modes: kMD5Hex gives two upper-case digits per byte in byte order, kMD5Base64
// the base64 text of the 16 bytes; any other mode gives an empty text.
//
// Threading: a digest belongs to one thread; the free functions keep no state.

#include <cstdint>

#include "core/OVMD5.h"
#include "core/OVString.h"

class OVReader;

constexpr int kMD5Base64 = 0;
constexpr int kMD5Hex = 1;

class MD5Digest {
 public:
  MD5Digest() { Reset(); }

  // Zeroes the context, starts it and sets the count to 0.
  void Reset();
  // Adds length bytes (nothing for a null pointer or a length of 0 or less).
  void Update(const void* bytes, int length);
  // Writes the 16-byte digest; the context is spent afterwards (Reset to use it again).
  void Finish(uint8_t digest[16]);
  // Finishes and returns the digest as text in the given mode.
  OVString GetText(int mode);
  // Bytes added since the last Reset.
  int64_t GetCount() const { return count_; }

 private:
  MD5Context context_;
  int64_t count_ = 0;
};

// The digest text of the bytes; empty for a null pointer or a length of 0 or less.
OVString MD5OfBytes(const void* bytes, int length, int mode);
// The digest text of the text's UTF-8 bytes up to the first zero byte (so an empty
// text gives an empty result).
OVString MD5OfString(const OVString& text, int mode);
// The base64 digest of the reader's whole content, read from position 0 in blocks of
// 16384 bytes; empty when the reader is null or does not open, or when the bytes read
// are not the reader's whole size. The reader is put back at its position.
OVString MD5OfReader(OVReader* reader);
// MD5OfReader over a generic reader of the reader module for path; empty when none
// opens.
OVString MD5OfFile(const OVString& path);
