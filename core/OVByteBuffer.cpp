/*
 * Keeps a resizable run of bytes in one new[] block, with 0 <= length_ <= capacity_. Appending
 * goes through AppendSpace, which has GrowTo move the content when the block is too small;
 * pointers taken from GetData earlier are then stale. Cutting the content only lowers length_ and
 * keeps the block for reuse, while Free, Compact and a SetData without input give it up. The
 * readers of global memory, OLE objects, variants and producers set the length to 0 before they
 * append, so a failure leaves the buffer empty. The CRC-64 and the default cipher key lookup here
 * are free functions that need no buffer.
 */
#include "core/OVByteBuffer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/OVByteSink.h"
#include "core/OVEncoding.h"
#include "core/OVNumeric.h"
#include "core/OVOwnedPtr.h"

namespace {

// ---- CRC-64 tables ----
// Eight tables for slicing by eight bytes; table 0 is the classic byte-wise table. They
// are built by the compiler, so no call ever pays for (or races on) building them.
constexpr uint64_t kCrc64Polynomial = 0xD800000000000000ULL;

using Crc64Tables = std::array<std::array<uint64_t, 256>, 8>;

// Table 0 holds the CRC of each single byte, worked out bit by bit from the low end. Index 128,
// for example, shifts down to 1 in seven steps, and the eighth step XORs in the polynomial, so
// tables[0][128] is 0xD800000000000000.
constexpr Crc64Tables BuildCrc64Tables() {
  Crc64Tables tables{};
  for (uint64_t index = 0; index < 256; ++index) {
    uint64_t crc = index;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ kCrc64Polynomial : crc >> 1;
    tables[0][index] = crc;
  }
  // Table k holds the CRC of a byte followed by k zero bytes: each entry feeds one more zero byte
  // through the entry of the table before it. Table k - 1 must therefore be complete first.
  for (int k = 1; k < 8; ++k) {
    for (int index = 0; index < 256; ++index) {
      const uint64_t previous = tables[k - 1][index];
      tables[k][index] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr Crc64Tables kCrc64Tables = BuildCrc64Tables();

// Here rather than beside the cipher: the system layer connects the provider in every
// program, and that must not link the cipher into a program that never enciphers.
std::atomic<OVCipherKeyProvider> g_cipherKeyProvider{nullptr};

// Owner of one COM interface pointer for the span of a call.
template <typename T>
struct ComRelease {
  // Public so that its address can be passed as the out parameter of the call that creates the
  // object; null until that call succeeds.
  T* pointer = nullptr;
  ~ComRelease() {
    if (pointer) pointer->Release();
  }
};

}  // namespace

// ---- OVRandomGenerator ----

OVRandomGenerator::OVRandomGenerator(int seed)
    : state_(seed == -1 ? static_cast<uint32_t>(GetTickCount()) : static_cast<uint32_t>(seed)) {}

// Unsigned arithmetic gives the wrap modulo 2^32. From state 1 the new state is 2745024, and its
// bits 16 to 30 give 41. The low 16 bits stay in the state and are never returned.
int OVRandomGenerator::Next() {
  state_ = state_ * 214013u + 2531011u;
  return static_cast<int>((state_ >> 16) & 0x7FFF);
}

// ---- Construction and memory ----

OVByteBuffer::OVByteBuffer(int n) : data_(nullptr), length_(0), capacity_(0) {
  if (n <= 0) return;
  data_ = new uint8_t[static_cast<size_t>(n)]();
  length_ = n;
  capacity_ = n;
}

OVByteBuffer::OVByteBuffer(const OVByteBuffer& source) : data_(nullptr), length_(0), capacity_(0) {
  if (source.length_ <= 0) return;
  data_ = new uint8_t[static_cast<size_t>(source.length_)];
  std::memcpy(data_, source.data_, static_cast<size_t>(source.length_));
  length_ = source.length_;
  capacity_ = source.length_;
}

// An empty source only resets the length, so this buffer keeps its block for later use; going to
// SetData with no bytes would free it.
OVByteBuffer& OVByteBuffer::operator=(const OVByteBuffer& source) {
  if (this == &source) return *this;
  if (source.length_ <= 0) {
    length_ = 0;
    return *this;
  }
  SetData(source.data_, source.length_);
  return *this;
}

OVByteBuffer::~OVByteBuffer() { Free(); }

// Callers pass a needed size above the capacity and no larger than INT_MAX, so the clamp below
// cannot cut under it. With capacity 12, needed 15 and extra 16384 the new block has 16396 bytes;
// with extra 0 it has exactly 15, and the next append must move everything again. The old block is
// deleted only after the copy, so a throwing allocation leaves the buffer as it was.
void OVByteBuffer::GrowTo(int needed, int extra) {
  // The block grows to what is needed, or by the caller's extra step when that is more.
  int64_t target = static_cast<int64_t>(capacity_) + std::max(extra, 0);
  if (target < needed) target = needed;
  if (target > INT_MAX) target = INT_MAX;
  uint8_t* block = new uint8_t[static_cast<size_t>(target)];
  if (length_ > 0) std::memcpy(block, data_, static_cast<size_t>(length_));
  delete[] data_;
  data_ = block;
  capacity_ = static_cast<int>(target);
}

// Without zero, the bytes gained by growing are whatever the block holds, which after an earlier
// cut can be the old content.
bool OVByteBuffer::SetSize(int n, bool zero) {
  if (n <= 0) {
    length_ = 0;
  } else if (n > length_) {
    AppendSpace(n - length_, zero, 0, true);
  } else {
    length_ = n;
  }
  return true;
}

// Without commit the caller writes into the space first and sets length_ itself, as the base64 and
// hex readers do. The returned pointer is valid only until the block next moves, and it is null
// when there is no block and nothing was asked for.
uint8_t* OVByteBuffer::AppendSpace(int n, bool zero, int extra, bool commit) {
  if (n < 0) n = 0;
  const int64_t needed = static_cast<int64_t>(length_) + n;
  if (needed > INT_MAX) throw std::bad_alloc();  // a length the 32-bit fields cannot hold
  if (needed > capacity_) GrowTo(static_cast<int>(needed), extra);
  uint8_t* space = data_ ? data_ + length_ : nullptr;
  if (zero && n > 0) std::memset(space, 0, static_cast<size_t>(n));
  if (commit) length_ += n;
  return space;
}

void OVByteBuffer::Append(const void* bytes, int n, int extra) {
  if (n <= 0 || bytes == nullptr) return;
  const uint8_t* source = static_cast<const uint8_t*>(bytes);
  // Appending a part of this very buffer: growing frees the old block, so remember the
  // source by its offset.
  const bool inside = data_ != nullptr && source >= data_ && source < data_ + capacity_;
  const size_t offset = inside ? static_cast<size_t>(source - data_) : 0;
  uint8_t* space = AppendSpace(n, false, extra, true);
  if (inside) source = data_ + offset;
  // AppendSpace has already raised length_, so space is the old end of the content. The source may
  // overlap it when it lies in this block, hence memmove.
  std::memmove(space, source, static_cast<size_t>(n));
}

void OVByteBuffer::AppendFill(uint8_t value, int n, int extra) {
  if (n <= 0) return;
  uint8_t* space = AppendSpace(n, false, extra, true);
  std::memset(space, value, static_cast<size_t>(n));
}

void OVByteBuffer::AppendAnsiText(const OVString& text, bool withTerminator, int extra) {
  OVOwnedChars holder;
  text.ToMultiByte(holder);
  const char* bytes = holder.Get();
  // The count ends at the first zero byte of the converted text. An empty text still gets its
  // terminator below when one is asked for.
  const int count = bytes ? static_cast<int>(std::strlen(bytes)) : 0;
  if (count > 0) Append(bytes, count, extra);
  if (withTerminator) AppendFill(0, 1, extra);
}

// Measures first and then converts straight into space of exactly that size, so no temporary copy
// is needed. The text must not lie in this buffer, because AppendSpace may free the old block
// before the conversion reads it.
void OVByteBuffer::AppendUtf8(const wchar_t* text, int count, int extra) {
  if (text == nullptr || count == 0) return;
  const int bytes = GetUtf8Length(text, false, count);
  if (bytes <= 0) return;
  uint8_t* at = AppendSpace(bytes, false, extra, true);
  WideToUtf8(text, reinterpret_cast<char*>(at), false, count);
}

void OVByteBuffer::PadToMultiple(int m, uint8_t value, int extra) {
  if (m <= 0 || length_ == 0) return;
  // With length 33 and m 32 the remainder is 1, so 31 bytes are added to reach 64; a length of 64
  // is left alone.
  const int remainder = length_ % m;
  if (remainder != 0) AppendFill(value, m - remainder, extra);
}

void OVByteBuffer::Compact(int minimumSlack) {
  // The floor of 1 keeps an exactly filled block from being reallocated for nothing. With capacity
  // 100 and length 60 the slack is 40: a minimum of 40 shrinks the block, 41 leaves it.
  if (data_ == nullptr || capacity_ - length_ < std::max(minimumSlack, 1)) return;
  if (length_ == 0) {
    Free();
    return;
  }
  uint8_t* block = new uint8_t[static_cast<size_t>(length_)];
  std::memcpy(block, data_, static_cast<size_t>(length_));
  delete[] data_;
  data_ = block;
  capacity_ = length_;
}

void OVByteBuffer::Free() {
  delete[] data_;
  data_ = nullptr;
  length_ = 0;
  capacity_ = 0;
}

bool OVByteBuffer::RemoveStart(int n) {
  if (n < 1) return false;
  if (n >= length_) {
    // Removing everything, or more than there is, counts as success and moves no bytes.
    length_ = 0;
    return true;
  }
  std::memmove(data_, data_ + n, static_cast<size_t>(length_ - n));
  length_ -= n;
  return true;
}

bool OVByteBuffer::RemoveEnd(int n) {
  if (n <= 0) return false;
  length_ = std::max(0, length_ - n);
  return true;
}

void OVByteBuffer::Reverse() {
  if (length_ > 1) std::reverse(data_, data_ + length_);
}

// ---- Copying in and out ----

bool OVByteBuffer::SetData(const void* bytes, int n) {
  if (bytes == nullptr || n <= 0) {
    Free();
    return false;
  }
  if (n <= capacity_) {
    // memmove: the source may be a part of this buffer's own block.
    std::memmove(data_, bytes, static_cast<size_t>(n));
  } else {
    // The new block is filled before the old one is deleted, so if the allocation throws, the
    // previous content survives.
    uint8_t* block = new uint8_t[static_cast<size_t>(n)];
    std::memcpy(block, bytes, static_cast<size_t>(n));
    delete[] data_;
    data_ = block;
    capacity_ = n;
  }
  length_ = n;
  return true;
}

// The end is compared in 64 bits so that a large offset plus count cannot wrap. With 10 source
// bytes and offset 4, a count of 6 is accepted and 7 is refused. The source may be this buffer
// itself, since SetData moves overlapping bytes correctly.
bool OVByteBuffer::AssignPart(const OVByteBuffer& source, int count, int offset) {
  if (offset < 0) offset = 0;
  if (count == -1) count = source.length_ - offset;
  if (source.data_ != nullptr && count > 0 &&
      static_cast<int64_t>(offset) + count <= source.length_) {
    return SetData(source.data_ + offset, count);
  }
  Free();
  return false;
}

bool OVByteBuffer::FromWideText(const wchar_t* text) {
  if (text == nullptr) text = L"";
  const size_t characters = std::wcslen(text);
  // Keeps (characters + 1) * 2 within an int. A text that is too long leaves the buffer unchanged;
  // an empty one stores the two zero bytes of its terminator.
  if (characters >= static_cast<size_t>(INT_MAX / 2)) return false;
  return SetData(text, static_cast<int>((characters + 1) * sizeof(wchar_t)));
}

bool OVByteBuffer::CopyOut(int offset, int count, void* destination) const {
  if (offset < 0 || count < 0 || static_cast<int64_t>(offset) + count > length_) return false;
  // A count of 0 inside the buffer succeeds even with a null destination.
  if (count > 0) {
    if (destination == nullptr) return false;
    std::memcpy(destination, data_ + offset, static_cast<size_t>(count));
  }
  return true;
}

bool OVByteBuffer::CopyTo(void* destination, int n) const {
  const int count = std::min(n, length_);
  if (count < 0) return false;
  if (count > 0) {
    if (destination == nullptr) return false;
    std::memcpy(destination, data_, static_cast<size_t>(count));
  }
  return true;
}

uint8_t* OVByteBuffer::DetachCopy(int* outLength) const {
  if (outLength) *outLength = length_;
  if (length_ <= 0) return nullptr;
  uint8_t* copy = new uint8_t[static_cast<size_t>(length_)];
  std::memcpy(copy, data_, static_cast<size_t>(length_));
  return copy;
}

int OVByteBuffer::GetInt32At(int offset, int defaultValue, bool bigEndian) const {
  if (offset < 0 || static_cast<int64_t>(offset) + 4 > length_) return defaultValue;
  // memcpy because the offset need not be a multiple of 4. The bytes 00 00 01 02 read as 258 with
  // bigEndian and as 33619968 without.
  uint32_t value;
  std::memcpy(&value, data_ + offset, 4);
  if (bigEndian) {
    value = (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
  }
  return static_cast<int>(value);
}

// ---- Search and bits ----

int OVByteBuffer::FindBytes(const void* pattern, int count, int start, int step) const {
  if (pattern == nullptr || count <= 0 || step <= 0) return -1;
  if (start < 0) start = 0;
  const uint8_t* wanted = static_cast<const uint8_t*>(pattern);
  // The position is 64 bits wide so that adding a large step or count cannot overflow. A step of 2
  // from an even start tests only even offsets, which suits UTF-16 data.
  for (int64_t position = start; position + count <= length_; position += step) {
    if (data_[position] == wanted[0] &&
        std::memcmp(data_ + position, wanted, static_cast<size_t>(count)) == 0) {
      return static_cast<int>(position);
    }
  }
  return -1;
}

int OVByteBuffer::FindText(const char* text, int start, bool caseSensitive) const {
  if (text == nullptr) return -1;
  const size_t textLength = std::strlen(text);
  if (textLength == 0 || textLength > static_cast<size_t>(length_)) return -1;
  const int count = static_cast<int>(textLength);
  if (caseSensitive) return FindBytes(text, count, start, 1);
  if (start < 0) start = 0;
  const char* bytes = reinterpret_cast<const char*>(data_);
  // The pattern has no zero byte within its length, so a zero byte in the data is a mismatch and
  // _strnicmp never reads beyond the count bytes that the loop bound guarantees.
  for (int position = start; position <= length_ - count; ++position) {
    if (_strnicmp(bytes + position, text, textLength) == 0) return position;
  }
  return -1;
}

int OVByteBuffer::FindByte(uint8_t value, int start) const {
  if (start < 0) start = 0;
  if (start >= length_) return -1;
  const void* found = std::memchr(data_ + start, value, static_cast<size_t>(length_ - start));
  return found ? static_cast<int>(static_cast<const uint8_t*>(found) - data_) : -1;
}

uint32_t OVByteBuffer::GetBits(int bitOffset, int count) const {
  if (bitOffset < 0 || count <= 0 || count > 32) return 0;
  if (static_cast<int64_t>(bitOffset) + count > static_cast<int64_t>(length_) * 8) return 0;
  uint32_t value = 0;
  for (int64_t bit = bitOffset; bit < static_cast<int64_t>(bitOffset) + count; ++bit) {
    // bit >> 3 picks the byte, and 7 - (bit & 7) counts from its top bit. For the bytes A5 0F,
    // offset 4 and count 8 take 0101 and then 0000, giving 0x50.
    value = (value << 1) | ((data_[bit >> 3] >> (7 - (bit & 7))) & 1u);
  }
  return value;
}

// ---- Text forms ----

OVString OVByteBuffer::ToBase64() const {
  OVString text;
  text.FromBytesBase64(data_, length_);
  return text;
}

void OVByteBuffer::FromBase64(const OVString& text) {
  length_ = 0;
  const int capacity = GetBase64DecodedCapacity(text.GetLength());
  if (capacity <= 0) return;
  // Reserved without commit: the capacity is an upper bound, and length_ becomes what the decoder
  // reports it wrote.
  uint8_t* space = AppendSpace(capacity, false, 0, false);
  length_ = DecodeBase64(text.GetText(), text.GetLength(), space);
}

OVString OVByteBuffer::ToHex() const {
  OVString text;
  text.FromBytesHex(data_, length_);
  return text;
}

bool OVByteBuffer::FromHex(const OVString& text) {
  length_ = 0;
  // Rounds up, so 5 characters reserve 3 bytes. The result is true even when decoding stops early;
  // the length tells how much was read.
  const int capacity = (text.GetLength() + 1) / 2;
  if (capacity <= 0) return true;
  uint8_t* space = AppendSpace(capacity, false, 0, false);
  length_ = DecodeHex(text.GetText(), text.GetLength(), space);
  return true;
}

OVString OVByteBuffer::ToText(int start) const {
  OVString text;
  if (start < 0) start = 0;
  if (start >= length_) return text;
  text.FromBytes(data_ + start, length_ - start, kEncodingAutomatic, false);
  return text;
}

OVString OVByteBuffer::ToTextRange(int start, int count, bool byteWise) const {
  OVString text;
  if (start < 0 || start >= length_) return text;
  if (count == -1) {
    // Without a zero byte after start the result is empty rather than the rest of the buffer.
    const int zero = FindByte(0, start);
    if (zero < 0) return text;
    count = zero - start;
  }
  if (count <= 0 || static_cast<int64_t>(start) + count > length_) return text;
  text.FromAnsi(reinterpret_cast<const char*>(data_ + start), count, !byteWise);
  return text;
}

// ---- System objects ----

bool OVByteBuffer::FromHGlobal(HGLOBAL memory) {
  length_ = 0;
  if (memory == nullptr) return false;
  const void* bytes = GlobalLock(memory);
  if (bytes == nullptr) return false;
  // GlobalSize can exceed the size that was asked for, so the buffer may end with extra bytes;
  // FromOleObject trims them.
  const SIZE_T size = GlobalSize(memory);
  const bool fits = size <= static_cast<SIZE_T>(INT_MAX);
  if (fits) Append(bytes, static_cast<int>(size));
  GlobalUnlock(memory);
  return fits;
}

bool OVByteBuffer::FromOleObject(IPersistStream* object) {
  length_ = 0;
  if (object == nullptr) return false;
  ComRelease<IStream> stream;
  // TRUE makes the stream own its memory and free it on the final release. The bytes are copied
  // out below while the stream is still alive, and the handle must not be freed here.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream.pointer))) return false;
  if (FAILED(OleSaveToStream(object, stream.pointer))) return false;
  HGLOBAL memory = nullptr;
  if (FAILED(GetHGlobalFromStream(stream.pointer, &memory))) return false;
  if (!FromHGlobal(memory)) return false;
  // The memory block may be larger than what was written; keep the stream's bytes only.
  STATSTG status = {};
  if (SUCCEEDED(stream.pointer->Stat(&status, STATFLAG_NONAME)) &&
      status.cbSize.QuadPart < static_cast<ULONGLONG>(length_)) {
    length_ = static_cast<int>(status.cbSize.QuadPart);
  }
  return true;
}

bool OVByteBuffer::LoadOleObject(REFIID interfaceId, void** object) const {
  if (length_ <= 0 || object == nullptr) return false;
  // For GMEM_FIXED memory the handle is the pointer itself, so it can be written without locking.
  HGLOBAL memory = GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(length_));
  if (memory == nullptr) return false;
  std::memcpy(reinterpret_cast<void*>(memory), data_, static_cast<size_t>(length_));
  bool loaded = false;
  {
    // The inner block releases this reference before GlobalFree runs. The stream was created with
    // FALSE, so it leaves the memory to this method.
    ComRelease<IStream> stream;
    if (SUCCEEDED(CreateStreamOnHGlobal(memory, FALSE, &stream.pointer))) {
      loaded = SUCCEEDED(OleLoadFromStream(stream.pointer, interfaceId, object));
    }
  }
  GlobalFree(memory);
  return loaded;
}

bool OVByteBuffer::FromVariant(const VARIANT& value) {
  length_ = 0;
  if ((value.vt & VT_ARRAY) == 0) return false;
  // With VT_BYREF the variant holds a pointer to the array pointer, and either of the two may be
  // null.
  SAFEARRAY* array = (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
  if (array == nullptr || SafeArrayGetDim(array) != 1) return false;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
    return false;
  }
  void* bytes = nullptr;
  if (FAILED(SafeArrayAccessData(array, &bytes))) return false;
  // Counts bytes, not elements: bounds 0 to 9 with 4-byte elements give 40. An empty array has an
  // upper bound one below the lower, which gives 0 and succeeds with an empty buffer.
  const int64_t size = (static_cast<int64_t>(upper) - lower + 1) * SafeArrayGetElemsize(array);
  const bool fits = size >= 0 && size <= INT_MAX;
  if (fits && size > 0) Append(bytes, static_cast<int>(size));
  SafeArrayUnaccessData(array);
  return fits;
}

bool OVByteBuffer::ToVariant(VARIANT* value) const {
  if (value == nullptr) return false;
  // Releases what the variant held, so the caller must pass an initialized one. The type and array
  // are set only at the end, so a failure after this leaves it empty.
  VariantClear(value);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(length_));
  if (array == nullptr) return false;
  if (length_ > 0) {
    void* bytes = nullptr;
    if (FAILED(SafeArrayAccessData(array, &bytes))) {
      SafeArrayDestroy(array);
      return false;
    }
    std::memcpy(bytes, data_, static_cast<size_t>(length_));
    SafeArrayUnaccessData(array);
  }
  value->vt = VT_ARRAY | VT_UI1;
  value->parray = array;
  return true;
}

// ---- Checksums and random data ----

uint64_t ovcore::ComputeCrc64(const void* data, size_t length, uint64_t crc) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  const auto& t = kCrc64Tables;
  // Takes eight bytes per round and leaves up to seven for the byte-wise loop. Both give the same
  // CRC, so data split at any point can be continued by passing the previous result as crc.
  while (length >= 8) {
    uint64_t word;
    std::memcpy(&word, bytes, 8);  // little-endian: byte 0 meets the low bits of crc
    crc ^= word;
    // The first byte of the word has seven more behind it, so it uses table 7; the last has none
    // and uses table 0. XOR joins the eight contributions because the CRC is linear.
    crc = t[7][crc & 0xFF] ^ t[6][(crc >> 8) & 0xFF] ^ t[5][(crc >> 16) & 0xFF] ^
          t[4][(crc >> 24) & 0xFF] ^ t[3][(crc >> 32) & 0xFF] ^ t[2][(crc >> 40) & 0xFF] ^
          t[1][(crc >> 48) & 0xFF] ^ t[0][crc >> 56];
    bytes += 8;
    length -= 8;
  }
  while (length-- > 0) crc = t[0][(crc ^ *bytes++) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint64_t OVByteBuffer::GetCrc64() const {
  return length_ > 0 ? ovcore::ComputeCrc64(data_, static_cast<size_t>(length_)) : 0;
}

bool OVByteBuffer::FillFromProducer(OVByteProducer* producer) {
  length_ = 0;
  if (producer == nullptr || !producer->IsReady()) return false;
  // The sink writes into this buffer, so a producer that fails midway may leave part of its
  // output; the length is reset below to discard it.
  OVByteSink sink(this);
  if (producer->WriteTo(&sink)) return true;
  length_ = 0;
  return false;
}

bool OVByteBuffer::FillRandom() {
  SeedRandom();
  // Fills only the current length, so the buffer must be sized first; an empty one stays empty.
  for (int i = 0; i < length_; ++i) data_[i] = static_cast<uint8_t>(RandomInt30() & 0xFF);
  return true;
}

// ---- The default cipher key ----

void ovcore::SetDefaultCipherKeyProvider(OVCipherKeyProvider provider) {
  g_cipherKeyProvider.store(provider);
}

OVString ovcore::GetDefaultCipherKey() {
  // Loaded once, so the null test and the call use the same pointer even if another thread changes
  // the provider in between.
  const OVCipherKeyProvider provider = g_cipherKeyProvider.load();
  return provider ? provider() : OVString();
}
