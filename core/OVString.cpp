// OVString: buffer sharing, assignment, direct writing, comparison, concatenation,
// appending and hashes. Every buffer goes back to the allocator recorded in its
// header, so a buffer made by another module's manager is freed by that manager.

#include "core/OVString.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <new>

#include "core/OVBStr.h"
#include "core/OVStringThreadCache.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The process manager by its own type, so that its members are called directly.
OVStringManager* ProcessManager() { return OVStringManager::Get(); }

// Lengths are 32-bit; a sum that does not fit is an allocation the heap could never
// satisfy, reported the way the heap reports it.
int SumLength(int64_t total) {
  if (total > 0x7FFFFFFE) throw std::bad_alloc();
  return static_cast<int>(total);
}

void CopyUnits(wchar_t* target, const wchar_t* source, int count) {
  if (count <= 0) return;
  if (count <= 8) {
    // A few units are copied faster in place than through a library call.
    for (int i = 0; i < count; ++i) target[i] = source[i];
    return;
  }
  std::memcpy(target, source, static_cast<size_t>(count) * sizeof(wchar_t));
}

void MoveUnits(wchar_t* target, const wchar_t* source, int count) {
  if (count > 0) std::memmove(target, source, static_cast<size_t>(count) * sizeof(wchar_t));
}

// A one-character buffer from the process manager.
wchar_t* CreateCharText(wchar_t c) {
  OVStringHeader* header = ProcessManager()->Allocate(1, true);
  wchar_t* text = header->Text();
  text[0] = c;
  text[1] = L'\0';
  return text;
}

// A private copy of exactly count units, NUL units included.
OVString CopyExact(const wchar_t* text, int count) {
  OVString copy;
  CopyUnits(copy.LockBuffer(count, true, false), text, count);
  copy.ReleaseBuffer(count);
  return copy;
}

}  // namespace

// ---- Sharing ----

// Inline wherever a string gives up its buffer (a call of its own each time costs more
// than the few tests of the quick path).
[[gnu::always_inline]] inline void OVString::ReleaseText(wchar_t* text) {
  OVStringHeader* header = OVStringHeader::FromText(text);
  const LONG count = header->refCount;
  // A count of 1 is this string's own: no other string holds the buffer, so none can
  // count it up or down meanwhile, and the interlocked decrement is not needed.
  if (count == 1 || count == kOVStringExclusive) {
    std::atomic_thread_fence(std::memory_order_acquire);
    // Most buffers are the process manager's, freed on the thread that made them: they
    // go straight back to the thread's cache, without the call through the allocator.
    OVStringAllocator* manager = header->manager;
    OVStringManager* process = OVStringManager::instance_;
    if (manager == process) {
      process->ReleaseBlock(header);
    } else {
      manager->Free(header);
    }
    return;
  }
  if (count == kOVStringConstant) return;
  if (InterlockedDecrement(&header->refCount) <= 0) header->manager->Free(header);
}

wchar_t* OVString::CopyText(const OVString& source, OVStringAllocator* manager) {
  // Stops at an embedded NUL, as every copy across managers does.
  return manager->CreateString(source.text_, source.GetLength(), -1, false, false, true);
}

OVString::OVString(const wchar_t* text)
    : text_(ProcessManager()->CreateString(text, -1, -1, false, false, true)) {}

OVString::OVString(const wchar_t* text, int count)
    // A negative count reads up to the NUL.
    : text_(ProcessManager()->CreateString(text, count < 0 ? -1 : count, -1, false, false,
                                           true)) {}

OVString::OVString(wchar_t c)
    : text_(c == L'\0' ? ProcessManager()->GetEmptyString() : CreateCharText(c)) {}

OVString::OVString(const OVBStr& text)
    : text_(ProcessManager()->CreateString(text.Get(), -1, -1, false, false, true)) {}

OVString::OVString(const OVString& source) {
  OVStringManager* manager = OVStringManager::Get();
  OVStringHeader* header = source.Header();
  if (header->length <= 0) {
    text_ = manager->GetEmptyString();
  } else if (header->refCount != kOVStringExclusive && header->manager == manager) {
    if (header->refCount != kOVStringConstant) InterlockedIncrement(&header->refCount);
    text_ = source.text_;
  } else {
    text_ = CopyText(source, manager);
  }
}

OVString::~OVString() { ReleaseText(text_); }

OVString OVString::Duplicate() const { return *this; }

// ---- Assignment and emptying ----

OVString& OVString::operator=(const OVString& source) {
  if (&source == this || source.text_ == text_) return *this;
  OVStringHeader* sourceHeader = source.Header();
  if (sourceHeader->length <= 0) {
    Empty();
    return *this;
  }
  OVStringHeader* header = Header();
  OVStringAllocator* manager = header->manager;
  const bool wasExclusive = header->refCount == kOVStringExclusive;
  ReleaseText(text_);
  if (!wasExclusive) {
    if (sourceHeader->refCount != kOVStringExclusive && sourceHeader->manager == manager) {
      if (sourceHeader->refCount != kOVStringConstant) {
        InterlockedIncrement(&sourceHeader->refCount);
      }
      text_ = source.text_;
    } else {
      text_ = CopyText(source, manager);
    }
  } else {
    // A target locked for writing stays locked. The copy is forced into a buffer of
    // its own: a source starting with NUL would otherwise yield the shared empty
    // string, and marking that exclusive would corrupt it for every string.
    text_ = manager->CreateString(source.text_, sourceHeader->length, -1, true, false, true);
    Header()->refCount = kOVStringExclusive;
  }
  return *this;
}

OVString& OVString::operator=(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') {
    Empty();
    return *this;
  }
  // Copy first: text may point into this string's own buffer.
  wchar_t* copy = ProcessManager()->CreateString(text, -1, -1, false, false, true);
  ReleaseText(text_);
  text_ = copy;
  return *this;
}

void OVString::Empty() {
  OVStringHeader* header = Header();
  if (header->length <= 0) return;
  if (header->refCount <= 1) {
    // Held alone or exclusive: keep the buffer (an exclusive one stays exclusive).
    text_[0] = L'\0';
    header->length = 0;
    return;
  }
  OVStringAllocator* manager = header->manager;
  ReleaseText(text_);
  text_ = manager->GetEmptyString();
}

void OVString::FromStringUnshared(const OVString& source, bool exact) {
  if (source.GetLength() <= 0) {
    Empty();
    return;
  }
  wchar_t* copy =
      ProcessManager()->CreateString(source.text_, source.GetLength(), -1, false, exact, true);
  ReleaseText(text_);
  text_ = copy;
}

void OVString::FromSubstring(const wchar_t* text, int count) {
  if (text == nullptr || count < 1) {
    Empty();
    return;
  }
  wchar_t* copy = ProcessManager()->CreateString(text, count, -1, false, false, true);
  ReleaseText(text_);
  text_ = copy;
}

void OVString::FromChar(wchar_t c) {
  if (c == L'\0') {
    Empty();
    return;
  }
  wchar_t* copy = CreateCharText(c);
  ReleaseText(text_);
  text_ = copy;
}

void OVString::FromBSTR(BSTR text, bool freeIt) {
  *this = static_cast<const wchar_t*>(text);
  if (freeIt && text != nullptr) SysFreeString(text);
}

BSTR OVString::ToBSTR() const { return SysAllocString(text_); }

// ---- Direct writing ----

wchar_t* OVString::LockBuffer(int minCharacters, bool exactCapacity, bool keepText) {
  if (minCharacters < -1) minCharacters = -1;
  OVStringHeader* header = Header();
  OVStringAllocator* manager = header->manager;
  const LONG count = header->refCount;
  const int length = header->length;
  const wchar_t* source = keepText ? text_ : nullptr;
  if (count > 1) {
    // Shared (or the constant empty string): the writer gets its own copy, sized
    // exactly as asked.
    const int capacity = minCharacters == -1 ? length : minCharacters;
    wchar_t* copy = manager->CreateString(source, length, capacity, true, true, true);
    OVStringHeader::FromText(copy)->refCount = kOVStringExclusive;
    ReleaseText(text_);
    text_ = copy;
    return text_;
  }
  if (minCharacters == -1 || header->capacity > minCharacters) {
    header->refCount = kOVStringExclusive;
    return text_;
  }
  if (!exactCapacity) minCharacters = RoundCapacity(minCharacters);
  // A large block of the process manager may grow where it lies: the string then holds
  // what a new block would (below), without the copy.
  if (manager == OVStringManager::Get() &&
      static_cast<OVStringManager*>(manager)->GrowInPlace(header, minCharacters + 1)) {
    int kept = 0;
    if (keepText) {
      kept = count == kOVStringExclusive
                 ? static_cast<int>(::wcsnlen(text_, static_cast<size_t>(length)))
                 : length;
    }
    text_[kept] = L'\0';
    header->length = kept;
    header->refCount = kOVStringExclusive;
    return text_;
  }
  // The length of a buffer that is already being written is not trusted: carry over
  // only the text before its first NUL.
  wchar_t* copy = manager->CreateString(source, length, minCharacters, false,
                                        count != kOVStringExclusive, true);
  OVStringHeader::FromText(copy)->refCount = kOVStringExclusive;
  ReleaseText(text_);
  text_ = copy;
  return text_;
}

void OVString::ReleaseBuffer(int length) {
  OVStringHeader* header = Header();
  // The shared empty string is never written, whatever a caller does.
  if (header->refCount == kOVStringConstant) return;
  const int limit = header->capacity - 1;
  if (length < 0) {
    length = static_cast<int>(::wcsnlen(text_, static_cast<size_t>(limit)));
  } else if (length > limit) {
    length = limit;  // a length beyond the block would put the terminator outside it
  }
  text_[length] = L'\0';
  header->length = length;
  if (header->refCount == kOVStringExclusive) header->refCount = 1;
}

void OVString::FreeExtra(int slack) {
  OVStringHeader* header = Header();
  if (header->refCount != 1) return;
  const int length = header->length;
  if (header->capacity == length + 1) return;  // already exact
  if (static_cast<int64_t>(header->capacity) < static_cast<int64_t>(length) + slack) return;
  wchar_t* copy = header->manager->CreateString(text_, length, length, true, true, false);
  ReleaseText(text_);
  text_ = copy;
}

// ---- Comparison ----

bool OVString::operator==(const OVString& other) const {
  return text_ == other.text_ || std::wcscmp(text_, other.text_) == 0;
}

bool OVString::operator==(const wchar_t* other) const {
  if (other == nullptr) other = L"";
  return text_ == other || std::wcscmp(text_, other) == 0;
}

int OVString::CompareNoCase(const wchar_t* other) const {
  if (other == text_) return 0;
  return OVStringManager::CompareNoCase(text_, other);
}

bool OVString::Equals(const wchar_t* other, bool caseSensitive) const {
  return caseSensitive ? *this == other : CompareNoCase(other) == 0;
}

// ---- Concatenation ----

namespace {

OVString ConcatUnits(const wchar_t* a, int aLength, const wchar_t* b, int bLength) {
  OVString result;
  const int total = SumLength(static_cast<int64_t>(aLength) + bLength);
  if (total == 0) return result;
  wchar_t* buffer = result.LockBuffer(total, true, false);
  CopyUnits(buffer, a, aLength);
  CopyUnits(buffer + aLength, b, bLength);
  result.ReleaseBuffer(total);
  return result;
}

}  // namespace

OVString operator+(const OVString& a, const OVString& b) {
  return ConcatUnits(a.GetText(), a.GetLength(), b.GetText(), b.GetLength());
}

OVString operator+(const OVString& a, const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return a;
  const size_t length = std::wcslen(text);
  return ConcatUnits(a.GetText(), a.GetLength(), text,
                     SumLength(static_cast<int64_t>(length)));
}

void OVString::AssignConcat(const OVString& a, const OVString& b) {
  AssignConcat(a, b, OVString());
}

void OVString::AssignConcat(const OVString& a, const OVString& b, const OVString& c) {
  const int aLength = a.GetLength();
  const int bLength = b.GetLength();
  const int cLength = c.GetLength();
  const int total = SumLength(static_cast<int64_t>(aLength) + bLength + cLength);
  if (total == 0) {
    Empty();
    return;
  }
  // Empty operands copy nothing; they may share the empty string with this one, and
  // counting them would build apart again and again for an empty target.
  if ((aLength > 0 && a.text_ == text_) || (bLength > 0 && b.text_ == text_) || (cLength > 0 && c.text_ == text_)) {
    // An operand is this string's own buffer: build apart, then take the result.
    OVString result;
    result.AssignConcat(a, b, c);
    *this = result;
    return;
  }
  wchar_t* buffer = LockBuffer(total, true, false);
  CopyUnits(buffer, a.text_, aLength);
  CopyUnits(buffer + aLength, b.text_, bLength);
  CopyUnits(buffer + aLength + bLength, c.text_, cLength);
  ReleaseBuffer(total);
}

// ---- Appending ----

namespace {

// The buffer is held by this string alone and has a cell for newLength characters plus
// the terminator. Locking it would keep the same block (count 1 -> -1) and releasing it
// would write the terminator and the length (count -1 -> 1), so an append may write in
// place and finish with FinishInPlace; this spares the two calls on every short append.
inline bool HasRoomAlone(const OVStringHeader* header, int newLength) {
  return header->refCount == 1 && header->capacity > newLength;
}

inline void FinishInPlace(OVStringHeader* header, int newLength) {
  header->Text()[newLength] = L'\0';
  header->length = newLength;
}

}  // namespace

wchar_t* OVString::LockForAppend(int newLength) { return LockBuffer(newLength, false, true); }

OVString& OVString::Append(const OVString& text) {
  const int addLength = text.GetLength();
  if (addLength <= 0) return *this;
  const int length = GetLength();
  if (length <= 0) return *this = text;
  const int total = SumLength(static_cast<int64_t>(length) + addLength);
  OVStringHeader* header = Header();
  if (HasRoomAlone(header, total)) {
    // Held alone, so text is either another buffer or this very one (doubling reads
    // the first half, which does not overlap the second).
    CopyUnits(text_ + length, text.text_, addLength);
    FinishInPlace(header, total);
    return *this;
  }
  // When text is this very object, its pointer follows the lock and the copy reads
  // the first half of the same block, which does not overlap the second.
  wchar_t* buffer = LockForAppend(total);
  CopyUnits(buffer + length, text.text_, addLength);
  ReleaseBuffer(total);
  return *this;
}

OVString& OVString::AppendText(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return *this;
  // Most appended texts are short: count their first units here and call the library
  // only for the rest, which spares a call per append.
  size_t length = 1;
  while (length < 16 && text[length] != L'\0') ++length;
  if (length == 16) length += std::wcslen(text + 16);
  return AppendChars(text, SumLength(static_cast<int64_t>(length)), nullptr, 0, 0);
}

OVString& OVString::AppendChar(wchar_t c) {
  const int length = GetLength();
  const int total = SumLength(static_cast<int64_t>(length) + 1);
  OVStringHeader* header = Header();
  if (HasRoomAlone(header, total)) {
    text_[length] = c;
    FinishInPlace(header, total);
    return *this;
  }
  wchar_t* buffer = LockForAppend(total);
  buffer[length] = c;
  ReleaseBuffer(total);
  return *this;
}

OVString& OVString::AppendChars(const wchar_t* first, int firstCount, const wchar_t* second,
                                int secondCount, int growStep) {
  if (first == nullptr || firstCount < 0) firstCount = 0;
  if (second == nullptr || secondCount < 0) secondCount = 0;
  if (firstCount == 0 && secondCount == 0) return *this;
  // A source inside this string's own block would dangle once the lock moves the
  // text; copy such a source aside first.
  const wchar_t* blockStart = text_;
  const wchar_t* blockEnd = text_ + GetCapacity();
  const bool firstInside = firstCount > 0 && first >= blockStart && first < blockEnd;
  const bool secondInside = secondCount > 0 && second >= blockStart && second < blockEnd;
  if (firstInside || secondInside) {
    const OVString firstCopy = firstInside ? CopyExact(first, firstCount) : OVString();
    const OVString secondCopy = secondInside ? CopyExact(second, secondCount) : OVString();
    return AppendChars(firstInside ? firstCopy.text_ : first, firstCount,
                       secondInside ? secondCopy.text_ : second, secondCount, growStep);
  }
  const int length = GetLength();
  const int total = SumLength(static_cast<int64_t>(length) + firstCount + secondCount);
  OVStringHeader* header = Header();
  if (HasRoomAlone(header, total)) {
    CopyUnits(text_ + length, first, firstCount);
    CopyUnits(text_ + length + firstCount, second, secondCount);
    FinishInPlace(header, total);
    return *this;
  }
  wchar_t* buffer;
  if (growStep > 0 && GetCapacity() < total + 1) {
    const int64_t cells = static_cast<int64_t>(growStep) * ((total + 1) / growStep + 1);
    buffer = LockBuffer(SumLength(cells - 1), true, true);
  } else {
    buffer = LockForAppend(total);
  }
  CopyUnits(buffer + length, first, firstCount);
  CopyUnits(buffer + length + firstCount, second, secondCount);
  ReleaseBuffer(total);
  return *this;
}

OVString& OVString::AppendNarrow(const char* text, int length) {
  if (text == nullptr) return *this;
  if (length == -1) length = SumLength(static_cast<int64_t>(std::strlen(text)));
  if (length <= 0) return *this;
  const int oldLength = GetLength();
  const int total = SumLength(static_cast<int64_t>(oldLength) + length);
  wchar_t* buffer = LockForAppend(total) + oldLength;
  // Bytes above 0x7F widen to the code point of the same value (Latin-1).
  for (int i = 0; i < length; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  ReleaseBuffer(total);
  return *this;
}

OVString& OVString::AppendLineBreaks(int count) {
  if (count <= 0) return *this;
  const int length = GetLength();
  const int total = SumLength(static_cast<int64_t>(length) + 2 * static_cast<int64_t>(count));
  wchar_t* buffer = LockForAppend(total) + length;
  for (int i = 0; i < count; ++i) {
    buffer[2 * i] = L'\r';
    buffer[2 * i + 1] = L'\n';
  }
  ReleaseBuffer(total);
  return *this;
}

OVString& OVString::Prepend(const OVString& text) {
  const int addLength = text.GetLength();
  if (addLength <= 0) return *this;
  if (&text == this) return Append(text);  // doubling reads the same either way
  const int length = GetLength();
  if (length <= 0) return *this = text;
  const int total = SumLength(static_cast<int64_t>(length) + addLength);
  // If text shares this buffer, the lock gives this string a copy and text keeps
  // the old block alive, so its pointer stays valid.
  wchar_t* buffer = LockForAppend(total);
  MoveUnits(buffer + addLength, buffer, length);
  CopyUnits(buffer, text.text_, addLength);
  ReleaseBuffer(total);
  return *this;
}

OVString& OVString::PrependRepeated(wchar_t c, int count) {
  if (count <= 0) return *this;
  const int length = GetLength();
  const int total = SumLength(static_cast<int64_t>(length) + count);
  wchar_t* buffer = LockForAppend(total);
  MoveUnits(buffer + count, buffer, length);
  for (int i = 0; i < count; ++i) buffer[i] = c;
  ReleaseBuffer(total);
  return *this;
}

// ---- Hashes and growth ----

namespace {

constexpr uint64_t kHashFactor = 65599;
constexpr uint64_t kHashFactor2 = kHashFactor * kHashFactor;
constexpr uint64_t kHashFactor4 = kHashFactor2 * kHashFactor2;

#if defined(__SSE2__)
// Four units packed as w = c0 | c1 << 16 | c2 << 32 | c3 << 48 fold to
// c0 P^3 + c1 P^2 + c2 P + c3 (mod 2^64) as w A + (w >> 16) B + (w >> 32) C + (w >> 48) D,
// each shifted copy starting at the next unit: A gives c0 its power, and B, C and D take
// back what the earlier copies gave the later units. The units come out of the register
// the terminator test loaded, so the text is read once, a block at a time; one load
// per unit measurably slowed hashing keys that are not in the cache.
constexpr uint64_t kFoldA = kHashFactor2 * kHashFactor;
constexpr uint64_t kFoldB = kHashFactor2 - (kFoldA << 16);
constexpr uint64_t kFoldC = kHashFactor - (kFoldB << 16) - (kFoldA << 32);
constexpr uint64_t kFoldD = 1 - (kFoldC << 16) - (kFoldB << 32) - (kFoldA << 48);

uint64_t FoldFourUnits(uint64_t w) {
  return w * kFoldA + (w >> 16) * kFoldB + (w >> 32) * kFoldC + (w >> 48) * kFoldD;
}

// Units 0-3 (low) or 4-7 (high) of a block.
uint64_t LowUnits(__m128i units) {
#if defined(__x86_64__)
  return static_cast<uint64_t>(_mm_cvtsi128_si64(units));
#else
  return static_cast<uint32_t>(_mm_cvtsi128_si32(units)) |
         static_cast<uint64_t>(static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(units, 4)))) << 32;
#endif
}
uint64_t HighUnits(__m128i units) { return LowUnits(_mm_unpackhi_epi64(units, units)); }
#endif

// h = h * 65599 + unit over the units up to the terminator.
uint64_t HashExact(const wchar_t* text) {
  uint64_t hash = 0;
#if defined(__SSE2__)
  // The terminator is looked for in 16-byte aligned blocks: an aligned load never
  // reaches into the next page, so reading past the terminator is safe. The text
  // behind a buffer header starts half-way into a block; its first four units come
  // from an 8-byte aligned load.
  const __m128i zero = _mm_setzero_si128();
  __m128i units;
  unsigned terminator;  // two bits per unit of the block, set for the NUL ones
  if ((reinterpret_cast<uintptr_t>(text) & 15) == 8) {
    units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text));
    terminator = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero))) & 0xFF;
    if (terminator != 0) goto last;
    hash = FoldFourUnits(LowUnits(units));
    text += 4;
  } else {
    // Any other start, odd ones included, goes unit by unit up to a block edge.
    while ((reinterpret_cast<uintptr_t>(text) & 15) != 0) {
      if (*text == L'\0') return hash;
      hash = hash * kHashFactor + static_cast<uint16_t>(*text++);
    }
  }
  for (;;) {
    units = _mm_load_si128(reinterpret_cast<const __m128i*>(text));
    terminator = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
    if (terminator != 0) break;
    // Eight single steps: h P^8 + (c0 P^7 + ... + c7).
    hash = hash * (kHashFactor4 * kHashFactor4) + FoldFourUnits(LowUnits(units)) * kHashFactor4 +
           FoldFourUnits(HighUnits(units));
    text += 8;
  }
last:
  {
    // The units before the terminator in the last block: four, two and one by the bits
    // of their count.
    const unsigned bytes = static_cast<unsigned>(__builtin_ctz(terminator));
    uint64_t w = LowUnits(units);
    if ((bytes & 8) != 0) {
      hash = hash * kHashFactor4 + FoldFourUnits(w);
      w = HighUnits(units);
    }
    if ((bytes & 4) != 0) {
      hash = hash * kHashFactor2 + (w & 0xFFFF) * kHashFactor + ((w >> 16) & 0xFFFF);
      w >>= 32;
    }
    if ((bytes & 2) != 0) hash = hash * kHashFactor + (w & 0xFFFF);
  }
#else
  for (; *text != L'\0'; ++text) hash = hash * kHashFactor + static_cast<uint16_t>(*text);
#endif
  return hash;
}

#if defined(__SSE2__)
// The same rule for a string whose length the header gives. Multiplying out the steps,
// h = sum of c_i P^(n-1-i) = P^(n-1) * sum of c_i Q^i with Q = P^-1 (mod 2^64; P is odd):
// weighed from the front, a unit's weight does not depend on the length, so the text is
// loaded from its first unit on without waiting for the header, and no step carries
// from one unit to the next. Each weight is split into four signed 16-bit digits
// (Q^i = d0 + d1 2^16 + d2 2^32 + d3 2^48, every d in [-2^15, 2^15)); pmaddwd then gives
// for 8 units at a time the sums of c_i d_k, and h = P^(n-1) (S0 + S1 2^16 + S2 2^32 +
// S3 2^48) with S_k the digit sums. While every unit lies in 1..0x800, a digit sum over
// 32 units stays within [-2^31, 2^31) (32 * 2^11 * 2^15 = 2^31), so the 32-bit lanes
// add up exactly. Longer texts go by pieces of 32 units: h' = (h P + G) P^(r-1) for a
// piece of r units whose front-weighed sum is G.
constexpr uint64_t InverseOfHashFactor() {
  uint64_t x = kHashFactor;  // right in the low 3 bits; each step doubles that
  for (int i = 0; i < 6; ++i) x *= 2 - kHashFactor * x;
  return x;
}
constexpr uint64_t kHashInverse = InverseOfHashFactor();
static_assert(kHashInverse * kHashFactor == 1);

constexpr uint64_t PowerOf(uint64_t base, int exponent) {
  uint64_t value = 1;
  for (int i = 0; i < exponent; ++i) value *= base;
  return value;
}

struct HashDigits {
  alignas(16) int16_t digit[4][4][8];  // [block of 8 units][digit][unit in the block]
};
constexpr HashDigits MakeHashDigits() {
  HashDigits table{};
  for (int block = 0; block < 4; ++block) {
    for (int unit = 0; unit < 8; ++unit) {
      uint64_t weight = PowerOf(kHashInverse, 8 * block + unit);
      for (int k = 0; k < 4; ++k) {
        const auto d = static_cast<int16_t>(static_cast<uint16_t>(weight & 0xFFFF));
        table.digit[block][k][unit] = d;
        weight = (weight - static_cast<uint64_t>(static_cast<int64_t>(d))) >> 16;
      }
    }
  }
  return table;
}
constexpr HashDigits kHashDigits = MakeHashDigits();

struct HashPowers {
  uint64_t power[33];  // [r] = P^(r-1)
};
constexpr HashPowers MakeHashPowers() {
  HashPowers table{};
  for (int r = 1; r <= 32; ++r) table.power[r] = PowerOf(kHashFactor, r - 1);
  return table;
}
constexpr HashPowers kHashPowers = MakeHashPowers();

// [q] keeps the first q units of a block.
struct KeptUnits {
  alignas(16) uint16_t mask[9][8];
};
constexpr KeptUnits MakeKeptUnits() {
  KeptUnits table{};
  for (int q = 0; q <= 8; ++q) {
    for (int unit = 0; unit < q; ++unit) table.mask[q][unit] = 0xFFFF;
  }
  return table;
}
constexpr KeptUnits kKeptUnits = MakeKeptUnits();

alignas(16) constexpr uint16_t kOnes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
alignas(16) constexpr uint16_t kToSignBit[8] = {0x7800, 0x7800, 0x7800, 0x7800,
                                                0x7800, 0x7800, 0x7800, 0x7800};

__m128i Constant(const void* table) { return _mm_load_si128(static_cast<const __m128i*>(table)); }

// An empty step that the compiler keeps in its place, with the value in a register.
[[gnu::always_inline]] inline void InOrder(__m128i& value) { asm volatile("" : "+x"(value)); }

// The front-weighed sum G of the units in `blocks` blocks from text, of which the last
// keeps only its first `kept` units. False when a unit lies outside 1..0x800. S2 and S3
// share one accumulator: only S2 + S3 2^16 modulo 2^32 matters.
// Written to fit the six vector registers a Windows x64 function may use without saving
// them (left alone, the compiler loads all the weights at once and saves ten, which
// cost a tenth of a short key's time): the units are checked first and read again for
// the sums, and the sums are taken one after the other.
template <int blocks>
[[gnu::always_inline]] inline bool FrontWeighedSum(const wchar_t* text, int kept, uint64_t* sum) {
  __m128i outside;
#pragma GCC unroll 4
  for (int block = 0; block < blocks; ++block) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8 * block));
    __m128i below = _mm_sub_epi16(units, Constant(kOnes));  // above 0x7FF when outside
    if (block == blocks - 1) below = _mm_and_si128(below, Constant(kKeptUnits.mask[kept]));
    outside = block == 0 ? below : _mm_or_si128(outside, below);
  }
  // Any lane of the union at 0x800 or above reaches the sign bit when 0x7800 is added.
  const __m128i signs = _mm_adds_epu16(outside, Constant(kToSignBit));
  if ((_mm_movemask_epi8(signs) & 0xAAAA) != 0) return false;
  asm volatile("" ::: "memory");  // the units are loaded again, not held over the check
  __m128i s0, s1, s23;
#pragma GCC unroll 4
  for (int block = 0; block < blocks; ++block) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 8 * block));
    if (block == blocks - 1) units = _mm_and_si128(units, Constant(kKeptUnits.mask[kept]));
    const __m128i p0 = _mm_madd_epi16(units, Constant(kHashDigits.digit[block][0]));
    s0 = block == 0 ? p0 : _mm_add_epi32(s0, p0);
    InOrder(s0);
    const __m128i p1 = _mm_madd_epi16(units, Constant(kHashDigits.digit[block][1]));
    s1 = block == 0 ? p1 : _mm_add_epi32(s1, p1);
    InOrder(s1);
    const __m128i p2 = _mm_madd_epi16(units, Constant(kHashDigits.digit[block][2]));
    s23 = block == 0 ? p2 : _mm_add_epi32(s23, p2);
    InOrder(s23);
    const __m128i p3 = _mm_madd_epi16(units, Constant(kHashDigits.digit[block][3]));
    s23 = _mm_add_epi32(s23, _mm_slli_epi32(p3, 16));
    InOrder(s23);
  }
  // Lanes added up: S0 and S1 exactly, S2 + S3 2^16 modulo 2^32.
  __m128i s01 = _mm_add_epi32(_mm_unpacklo_epi32(s0, s1), _mm_unpackhi_epi32(s0, s1));
  s01 = _mm_add_epi32(s01, _mm_shuffle_epi32(s01, _MM_SHUFFLE(1, 0, 3, 2)));
  s23 = _mm_add_epi32(s23, _mm_shuffle_epi32(s23, _MM_SHUFFLE(1, 0, 3, 2)));
  s23 = _mm_add_epi32(s23, _mm_shuffle_epi32(s23, _MM_SHUFFLE(2, 3, 0, 1)));
  const auto d0 = static_cast<int64_t>(_mm_cvtsi128_si32(s01));
  const auto d1 = static_cast<int64_t>(_mm_cvtsi128_si32(_mm_srli_si128(s01, 4)));
  const auto d23 = static_cast<uint32_t>(_mm_cvtsi128_si32(s23));
  *sum = static_cast<uint64_t>(d0) + (static_cast<uint64_t>(d1) << 16) +
         (static_cast<uint64_t>(d23) << 32);
  return true;
}

// Continues hash with the last piece, of 1..32 units.
[[gnu::always_inline]] inline uint64_t HashLastPiece(uint64_t hash, const wchar_t* piece, int rest,
                                                     const wchar_t* text) {
  const int blocks = (rest + 7) / 8;
  const int kept = rest - 8 * (blocks - 1);
  uint64_t sum;
  bool inside;
  switch (blocks) {
    case 1: inside = FrontWeighedSum<1>(piece, kept, &sum); break;
    case 2: inside = FrontWeighedSum<2>(piece, kept, &sum); break;
    case 3: inside = FrontWeighedSum<3>(piece, kept, &sum); break;
    default: inside = FrontWeighedSum<4>(piece, kept, &sum); break;
  }
  if (!inside) return HashExact(text);
  return (hash * kHashFactor + sum) * kHashPowers.power[rest];
}

// Texts of more than 32 units, by pieces of 32; out of line, so that the short ones
// save no registers for it.
[[gnu::noinline]] uint64_t HashLongWithLength(const wchar_t* text, int length) {
  uint64_t hash = 0;
  const wchar_t* piece = text;
  int rest = length;
  for (; rest > 32; rest -= 32, piece += 32) {
    uint64_t sum;
    if (!FrontWeighedSum<4>(piece, 8, &sum)) return HashExact(text);
    hash = (hash * kHashFactor + sum) * kHashPowers.power[32];
  }
  return HashLastPiece(hash, piece, rest, text);
}

// HashExact for a text of known length. The last block read may reach up to 14 bytes
// past the terminator: a text ending within 16 bytes of a page edge, one with an embedded NUL or
// a unit outside 1..0x800, and one whose length disagrees with its terminator (while it
// is being written) go the general way.
uint64_t HashExactWithLength(const wchar_t* text, int length) {
  if (length <= 0 || text[length] != L'\0' ||
      (reinterpret_cast<uintptr_t>(text + length) & 4095) > 4096 - 16) {
    return HashExact(text);
  }
  if (length > 32) return HashLongWithLength(text, length);
  return HashLastPiece(0, text, length, text);
}
#endif

// The same rule over the units folded to lower case. Out of line, so that the exact
// hash saves no registers for it.
[[gnu::noinline]] uint64_t HashFolded(const wchar_t* text) {
  uint64_t hash = 0;
  const uint16_t* lower = OVStringManager::Get()->GetLowerCaseTable();
  for (; *text != L'\0'; ++text) {
    const wchar_t c = *text;
    const uint16_t folded =
        c <= 0xFF ? lower[c] : static_cast<uint16_t>(OVStringManager::FoldChar(c));
    hash = hash * kHashFactor + folded;
  }
  return hash;
}

}  // namespace

uint64_t OVString::Hash64(const wchar_t* text, bool caseSensitive) {
  if (text == nullptr) return 0;
  return caseSensitive ? HashExact(text) : HashFolded(text);
}

uint64_t OVString::Hash64(const OVString& text, bool caseSensitive) {
  if (!caseSensitive) return HashFolded(text.text_);
#if defined(__SSE2__)
  return HashExactWithLength(text.text_, text.GetLength());
#else
  return HashExact(text.text_);
#endif
}

uint64_t OVString::GetHash64(const wchar_t* text, bool ignoreCase) {
  return Hash64(text, !ignoreCase);
}

uint32_t OVString::GetHash(const wchar_t* text, bool ignoreCase) {
  uint32_t hash = 0;
  if (text == nullptr) return hash;
  const uint16_t* lower = OVStringManager::Get()->GetLowerCaseTable();
  for (; *text != L'\0'; ++text) {
    wchar_t c = *text;
    if (ignoreCase) c = c <= 0xFF ? static_cast<wchar_t>(lower[c]) : OVStringManager::FoldChar(c);
    hash = hash * 65599u + static_cast<uint16_t>(c);
  }
  return hash;
}

int OVString::RoundCapacity(int n) {
  if (n <= 0) return 1;
  constexpr int kStep = 1048576;
  if (n <= kStep) {
    int capacity = 2;
    while (capacity <= n) capacity <<= 1;
    return capacity;
  }
  const int64_t rounded = (static_cast<int64_t>(n) + kStep - 1) / kStep * kStep;
  // The last step would pass the 32-bit range; stop at the largest length a buffer
  // can record.
  return rounded > 0x7FFFFFFE ? 0x7FFFFFFE : static_cast<int>(rounded);
}

// ---- Writer ----

OVStringWriter::OVStringWriter(OVString& target, int capacity, OVStringAllocator* allocator)
    : text_(&target.text_) {
  if (capacity < 0) capacity = 0;
  if (allocator != nullptr) {
    header_ = allocator->Allocate(capacity, true);
  } else {
    header_ = MakeProcessBlock(capacity);
  }
  Start(target);
}


bool OVStringWriter::Put(wchar_t c) {
  if (count_ >= GetCapacity()) return false;
  header_->Text()[count_++] = c;
  return true;
}


// ---- Wide C string helpers ----

int WideTextLength(const wchar_t* text) { return static_cast<int>(std::wcslen(text)); }

bool IsXMLPHText(const wchar_t* text) {
  return text != nullptr && text[0] == L'<' &&
         OVStringManager::CompareNoCaseN(text, L"<XMLPH version=", 15) == 0;
}
