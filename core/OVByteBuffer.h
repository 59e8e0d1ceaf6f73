#pragma once
// OVByteBuffer: the system's growable block of bytes. It carries file contents, request
// and response bodies, binary settings values, base64 and hex data and enciphered texts,
// and through OVByteSink (core/OVByteSink.h) it is how binary data comes back from
// outside modules.
// Besides growing, appending, searching and trimming it converts to and from global
// memory, OLE streams, safe arrays, base64, hex and text, reads bit fields, and computes
// a CRC-64 and a SHA-1 of its contents; it enciphers itself in place with Twofish
// under a key derived from a text.
//
// Threading: a buffer is used by one thread at a time. The CRC-64 tables are built at
// compile time and the default-key provider is an atomic pointer, so the free functions
// here are safe from any thread.

#include <windows.h>
#include <objidl.h>
#include <oaidl.h>

#include <cstdint>

#include "core/OVString.h"

class OVByteProducer;
class OVReader;

// The linear congruential generator of the Microsoft C run time, as a value of its own
// so that a key derivation never disturbs (or depends on) the process's rand() state.
class OVRandomGenerator {
 public:
  // A seed of -1 takes the seed from GetTickCount.
  explicit OVRandomGenerator(int seed);
  void SetSeed(uint32_t seed) { state_ = seed; }
  uint32_t GetState() const { return state_; }
  // state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 0x7FFF.
  int Next();

 private:
  uint32_t state_;
};

class OVByteBuffer {
 public:
  // n <= 0 gives an empty buffer without a block; otherwise n zero bytes.
  explicit OVByteBuffer(int n = 0);
  // Copies the bytes (capacity = length); buffers never share a block.
  OVByteBuffer(const OVByteBuffer& source);
  OVByteBuffer& operator=(const OVByteBuffer& source);
  ~OVByteBuffer();

  // ---- Size and memory ----
  uint8_t* GetData() const { return data_; }
  int GetLength() const { return length_; }
  int GetCapacity() const { return capacity_; }
  // n <= 0 empties; a larger n appends (zeroed when asked); a smaller n cuts. The block
  // never shrinks. Always true.
  bool SetSize(int n, bool zero);
  // Makes room for n more bytes (at least capacity + extra when the block must grow;
  // appending callers pass 16384). Returns the first byte after the old length. With
  // commit the length grows by n; with zero the new bytes are cleared.
  uint8_t* AppendSpace(int n, bool zero, int extra, bool commit);
  void Append(const void* bytes, int n, int extra = 0);
  void AppendFill(uint8_t value, int n, int extra = 0);
  // The text in the ANSI code page, plus its zero byte when asked.
  void AppendAnsiText(const OVString& text, bool withTerminator, int extra = 0);
  // The UTF-8 form of count UTF-16 units of text (-1: up to the NUL; null appends nothing).
  void AppendUtf8(const wchar_t* text, int count, int extra = 0);
  // Appends value bytes until the length is a multiple of m; an empty buffer stays empty.
  void PadToMultiple(int m, uint8_t value, int extra = 0);
  // Shrinks the block to the length (or frees it when empty) once the slack reaches
  // max(minimumSlack, 1).
  void Compact(int minimumSlack);
  void Free();
  bool RemoveStart(int n);  // false for n < 1
  bool RemoveEnd(int n);    // false for n <= 0
  void Reverse();

  // ---- Copying in and out ----
  // A copy of n bytes; with null bytes or n <= 0 the block is freed and false returned.
  bool SetData(const void* bytes, int n);
  // A copy of count bytes of source from offset (count -1: to the end). A part that does
  // not lie wholly inside source frees this buffer and gives false.
  bool AssignPart(const OVByteBuffer& source, int count, int offset);
  // The UTF-16 LE bytes of the text with its terminator (null reads as "").
  bool FromWideText(const wchar_t* text);
  bool CopyOut(int offset, int count, void* destination) const;
  bool CopyTo(void* destination, int n) const;  // min(n, length) bytes from the start
  // A new[] copy of the bytes (the caller delete[]s it); null when empty.
  uint8_t* DetachCopy(int* outLength) const;
  int GetInt32At(int offset, int defaultValue, bool bigEndian) const;

  // ---- Search and bits ----
  // Offset of the first match at start, start + step, ... or -1.
  int FindBytes(const void* pattern, int count, int start, int step) const;
  int FindText(const char* text, int start, bool caseSensitive) const;
  int FindByte(uint8_t value, int start) const;
  // count bits (1-32) from bitOffset, most significant bit first; 0 outside the data.
  uint32_t GetBits(int bitOffset, int count) const;

  // ---- Text forms ----
  OVString ToBase64() const;               // a line feed after every 64 characters
  void FromBase64(const OVString& text);   // lenient, as the string's base64 reader
  OVString ToHex() const;                  // two upper-case digits per byte
  bool FromHex(const OVString& text);      // stops at the first pair that is not hex
  // Bytes from start decoded with encoding detection (byte-order marks honoured).
  OVString ToText(int start) const;
  // count bytes from start (-1: up to the next zero byte) as 8-bit text, widened byte by
  // byte or through the ANSI code page; empty when the range is not inside the buffer.
  OVString ToTextRange(int start, int count, bool byteWise) const;

  // ---- System objects ----
  bool FromHGlobal(HGLOBAL memory);
  bool FromOleObject(IPersistStream* object);
  bool LoadOleObject(REFIID interfaceId, void** object) const;
  bool FromVariant(const VARIANT& value);
  bool ToVariant(VARIANT* value) const;  // VT_ARRAY | VT_UI1, lower bound 0

  // ---- Filled by a producer ----
  // Empties the buffer, then has producer write into it through an OVByteSink when it
  // says it is ready. When it is missing, not ready or fails to write, the length is 0
  // and the result false.
  bool FillFromProducer(OVByteProducer* producer);

  // ---- Readers (system/transfers/OVCoreFileReads.cpp) ----
  // Defined in the system layer, which knows the reader module's objects.
  // Empties the buffer, then reads count bytes (-1: the rest, size - position) from the
  // reader's position in one Read; the length becomes the bytes actually read. Nothing
  // is read unless the reader is ready (its Open, which answers true at once for an
  // open reader) and the count is known and fits a buffer. True when at least one byte
  // was read.
  bool ReadAll(OVReader* reader, int count);

  // ---- Files (system/files/OVCoreFileMembers.cpp) ----
  // Defined in the system layer, whose file and folder functions they use; a program
  // that calls them links the system library.
  // The first min(n, length) bytes through WriteBytesToFile.
  bool SaveToFile(const OVString& path, int n) const;
  // Makes the file's folder, creates or truncates the file and writes count bytes; true
  // only when all were written (false for no data or count <= 0).
  static bool WriteBytesToFile(const OVString& path, const void* bytes, int count);
  // The bytes of a local file or URL through the file loader (system/transfers/
  // OVCoreFileReads.cpp), with no progress window: at most maximumSize bytes (<= 0: all;
  // a larger source is read only up to it); local files through the reader module too
  // when asked, else directly. False (and empty) on failure.
  bool FromFile(const OVString& path, int maximumSize, bool throughReader);

  // ---- Checksums and random data ----
  uint64_t GetCrc64() const;            // 0 for an empty buffer
  bool FillRandom();                    // seeds rand() and fills with its low bytes

  // ---- SHA-1 and encipherment (core/OVByteBufferCipher.cpp, over Crypto++) ----
  void GetSha1(uint8_t digest[20]) const;
  // Twofish-ECB under DeriveCipherKey(key). The length is rounded up to 32 bytes with
  // zero bytes. False (buffer unchanged) only when the key text is empty and no default
  // key is available.
  bool Encrypt(const OVString& keyText);
  // Deciphers the whole 32-byte units and drops the rest. False with the block freed
  // when nothing is left or no key is available.
  bool Decrypt(const OVString& keyText);

 private:
  void GrowTo(int needed, int extra);

  uint8_t* data_;  // new[] block, or null
  int length_;
  int capacity_;
};

// ---- Checksums ----

namespace ovcore {

// CRC-64 of ISO 3309 (reflected polynomial 0xD800000000000000, initial value 0, no final
// XOR), continued from crc: pass 0 to start.
uint64_t ComputeCrc64(const void* data, size_t length, uint64_t crc = 0);

}  // namespace ovcore

// ---- Cipher keys ----

// The 16-byte Twofish key of a key text (core/OVByteBufferCipher.cpp). An empty text
// gives the default key; false when there is none (no provider, or its text is not 32
// hexadecimal digits).
bool DeriveCipherKey(const OVString& keyText, uint8_t key[16]);

// The default cipher key is a value of the settings service, not a constant of the
// program: the tools module registers a provider at start-up that returns it as 32
// hexadecimal digits (the 16 key bytes in order). Until then the default is empty.
using OVCipherKeyProvider = OVString (*)();
namespace ovcore {
void SetDefaultCipherKeyProvider(OVCipherKeyProvider provider);  // null unregisters
OVString GetDefaultCipherKey();
}  // namespace ovcore
