// OVString's encoding and escape members: thin wrappers that size a fresh buffer and
// let the raw codecs of core/OVEncoding.h fill it. Each result is built in its own
// string and then assigned, so decoding a string's own text into itself is safe.

#include <cstring>
#include <string>
#include <vector>

#include "core/OVEncoding.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"

namespace {

// A string of exactly `count` characters filled by `fill`, which gets the buffer and
// returns the characters it wrote (at most count).
template <typename Fill>
OVString BuildString(int count, Fill fill) {
  OVString result;
  // A count of zero or less returns before fill is called, so a fill never has to cope with a
  // zero-sized buffer.
  if (count <= 0) return result;
  wchar_t* buffer = result.LockBuffer(count, true, false);
  const int written = fill(buffer);
  // The count fill reports, not the size asked for, sets the length; a fill that fails with 0, as
  // MultiByteToWideChar does, therefore ends as an empty string.
  result.ReleaseBuffer(written);
  if (written <= 0) result.Empty();
  return result;
}

OVString FromWide(const std::wstring& text) {
  return BuildString(static_cast<int>(text.size()), [&](wchar_t* buffer) {
    std::memcpy(buffer, text.data(), text.size() * sizeof(wchar_t));
    return static_cast<int>(text.size());
  });
}

// Bytes through the ANSI code page; count bytes exactly.
OVString FromAnsiBytes(const char* text, int count) {
  // The count test matters as much as the null test: MultiByteToWideChar takes a length of -1 to
  // mean NUL-terminated text and would read on past the caller's bytes.
  if (!text || count <= 0) return OVString();
  // With no output buffer this call only measures. Since the byte count is explicit, no terminator
  // is included, so units is exactly the text length the second call fills.
  const int units = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
  return BuildString(units, [&](wchar_t* buffer) {
    return MultiByteToWideChar(CP_ACP, 0, text, count, buffer, units);
  });
}

OVString FromUtf8Bytes(const char* text, int byteLength) {
  if (!text || byteLength <= 0) return OVString();
  // One pass into a buffer of one unit per byte (never too small), trimmed when text
  // outside ASCII left much of it unused.
  OVString result = BuildString(byteLength, [&](wchar_t* buffer) {
    return Utf8ToWide(text, byteLength, buffer, false);
  });
  const int unused = byteLength - result.GetLength();
  // Both limits must be passed before the text is moved to a tighter block. 300 bytes that decode
  // to 100 units leave 200 unused, above 64 and above 25, so they are trimmed; 1000 bytes that
  // decode to 900 leave 100, which is not above 225, so the slack stays.
  if (unused > 64 && unused > result.GetLength() / 4) result.FreeExtra(0);
  return result;
}

uint16_t SwapBytes16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

// Copies count 16-bit units starting at a possibly unaligned byte address; the last
// unit of an odd byte count has a zero high byte, as if the data ended in zeros.
std::vector<wchar_t> ReadUnits16(const uint8_t* data, int byteCount) {
  // The size rounds up to whole units and adds one that stays zero: 5 bytes give 3 units plus a
  // terminator. FromBytes passes the result on with length -1, so that zero is what stops the
  // scan.
  std::vector<wchar_t> units(static_cast<size_t>((byteCount + 1) / 2) + 1, 0);
  std::memcpy(units.data(), data, static_cast<size_t>(byteCount));
  return units;
}

std::vector<uint32_t> ReadUnits32(const uint8_t* data, int byteCount) {
  // Same scheme with four-byte units: 5 bytes give 2 units plus the zero terminator, and the
  // second unit holds one data byte below three zero bytes.
  std::vector<uint32_t> units(static_cast<size_t>((byteCount + 3) / 4) + 1, 0);
  std::memcpy(units.data(), data, static_cast<size_t>(byteCount));
  return units;
}

}  // namespace

// ---- Code pages and UTF-16 ----

void OVString::FromAnsi(const char* text, int length, bool throughCodePage) {
  int count = 0;
  if (text) {
    if (length < 0) {
      count = static_cast<int>(std::strlen(text));
    } else {
      // Byte widening always stops at a NUL; the code-page path too when cut.
      count = static_cast<int>(strnlen(text, static_cast<size_t>(length)));
    }
  }
  if (count <= 0) {
    Empty();
    return;
  }
  if (throughCodePage) {
    *this = FromAnsiBytes(text, count);
    return;
  }
  *this = BuildString(count, [&](wchar_t* buffer) {
    // Going through unsigned char keeps bytes above 0x7F from being sign-extended: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (int i = 0; i < count; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
    return count;
  });
}

void OVString::ToMultiByte(OVOwnedChars& holder, int codePage) const {
  holder.Assign(AllocMultiByteFromWide(text_, codePage), true, true);
}

void OVString::FromUTF16(const wchar_t* text, int length, bool honourMark, bool swapped) {
  // The length is tested before text[0], so a zero-length buffer is never read.
  if (!text || length == 0 || text[0] == 0) {
    Empty();
    return;
  }
  int start = 0;
  if (honourMark) {
    // A mark that reads as 0xFFFE is 0xFEFF with its bytes reversed, so it turns swapping on
    // whatever the caller passed. Either mark is skipped and does not reach the result.
    if (static_cast<uint16_t>(text[0]) == 0xFFFE) {
      swapped = true;
      start = 1;
    } else if (static_cast<uint16_t>(text[0]) == 0xFEFF) {
      start = 1;
    }
  }
  // The given length counts from the first unit, a mark included; a NUL cuts it.
  int end = start;
  while ((length < 0 || end < length) && text[end] != 0) ++end;
  // With length 5 and a mark first, start is 1 and end stops at 5 at the latest, leaving 4 units.
  // A mark alone leaves 0, which BuildString turns into an empty string.
  const int count = end - start;
  *this = BuildString(count, [&](wchar_t* buffer) {
    for (int i = 0; i < count; ++i) {
      const uint16_t unit = static_cast<uint16_t>(text[start + i]);
      buffer[i] = static_cast<wchar_t>(swapped ? SwapBytes16(unit) : unit);
    }
    return count;
  });
}

void OVString::FromUTF32(const uint32_t* text, int length, bool honourMark, bool swapped) {
  if (!text || length == 0 || text[0] == 0) {
    Empty();
    return;
  }
  int start = 0;
  if (honourMark) {
    if (text[0] == 0x0000FEFF) {
      start = 1;
    } else if (text[0] == 0xFFFE0000) {
      swapped = true;
      start = 1;
    }
  }
  int end = start;
  while ((length < 0 || end < length) && text[end] != 0) ++end;
  const int count = end - start;
  *this = BuildString(2 * count, [&](wchar_t* buffer) {
    // The buffer holds two units per character because a code point above 0xFFFF takes a surrogate
    // pair in UTF-16. The letter A followed by U+1F600 reserves 4 units and needs 3; the returned
    // count sets the final length.
    return Utf32ToWide(text + start, count, swapped, buffer);
  });
}

void OVString::MakePrintable437() {
  char* bytes = AllocMultiByteFromWide(text_, 437);
  if (!bytes) {
    Empty();
    return;
  }
  for (char* p = bytes; *p; ++p) {
    // Compared as a signed char, a byte above 0x7F would be negative, count as below 32 and be
    // replaced too.
    const unsigned char b = static_cast<unsigned char>(*p);
    if (b < 32 || b == 127) *p = '?';
  }
  *this = FromAnsiBytes(bytes, static_cast<int>(std::strlen(bytes)));
  // Freed only here, because the conversion above still reads these bytes.
  delete[] bytes;
}

// ---- UTF-8 ----

void OVString::FromUTF8(const char* text) {
  *this = text ? FromUtf8Bytes(text, static_cast<int>(std::strlen(text))) : OVString();
}

void OVString::FromUTF8Length(const char* text, int byteLength) {
  *this = FromUtf8Bytes(text, byteLength);
}

void OVString::FromUTF8String(const OVString& bytes) {
  const int n = bytes.GetLength();
  std::string narrow(static_cast<size_t>(n), '\0');
  // Each character stands for one UTF-8 byte, the form ToUTF8String produces: the two characters
  // 0xC3 and 0xA9 become the single character 0xE9. Only the low 8 bits of a character are used.
  for (int i = 0; i < n; ++i) narrow[static_cast<size_t>(i)] = static_cast<char>(bytes.text_[i] & 0xFF);
  *this = FromUtf8Bytes(narrow.data(), n);
}

OVString OVString::ToUTF8String() const {
  const int n = GetUtf8Length(text_, false, -1);
  return BuildString(n, [&](wchar_t* buffer) {
    std::string narrow(static_cast<size_t>(n), '\0');
    WideToUtf8(text_, narrow.data(), false, -1);
    for (int i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(narrow[static_cast<size_t>(i)]);
    return n;
  });
}

void OVString::ToUTF8(OVOwnedChars& holder) const {
  holder.Assign(AllocUtf8FromWide(text_, -1), true, true);
}

// ---- Bytes in an encoding ----

bool OVString::FromBytes(const uint8_t* data, int length, int encoding, bool copyFirst) {
  // Missing or empty data counts as success with an empty string; every path of this method
  // returns true.
  if (!data || length <= 0) {
    Empty();
    return true;
  }
  int start = 0;
  if (encoding == kEncodingAutomatic) {
    encoding = DetectEncoding(data, length, &start);
  } else if (encoding == kEncodingUtf8WithMark) {
    // The mark is optional here: without these three bytes start stays 0 and the data is still
    // decoded as UTF-8.
    if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) start = 3;
    encoding = kEncodingUtf8;
  }
  const uint8_t* bytes = data + start;
  const int count = length - start;
  if (encoding == kEncodingUtf16) {
    const std::vector<wchar_t> units = ReadUnits16(bytes, count);
    // The mark is left in the data for FromUTF16 to honour, so byte-reversed input is recognised
    // only if it starts with one. The text ends at the first zero unit; copyFirst has no effect on
    // this path or the UTF-32 one.
    FromUTF16(units.data(), -1, true, false);
    return true;
  }
  if (encoding == kEncodingUtf32) {
    const std::vector<uint32_t> units = ReadUnits32(bytes, count);
    FromUTF32(units.data(), -1, true, false);
    return true;
  }
  // 8-bit text: up to the first zero byte, or with every zero byte left out.
  const char* text = reinterpret_cast<const char*>(bytes);
  // Declared outside the block below because text may point into it until the final conversion.
  std::string compacted;
  int textLength = static_cast<int>(strnlen(text, static_cast<size_t>(count)));
  // For the six bytes a b 0 c d 0, the result is "ab" without copyFirst and "abcd" with it.
  if (copyFirst && textLength < count) {
    compacted.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
      if (text[i] != 0) compacted.push_back(text[i]);
    text = compacted.data();
    textLength = static_cast<int>(compacted.size());
  }
  *this = encoding == kEncodingUtf8 ? FromUtf8Bytes(text, textLength) : FromAnsiBytes(text, textLength);
  return true;
}

wchar_t* OVString::ToNewWideCopy() const {
  const int n = GetLength();
  // The caller owns the array and must release it with delete[]. The copy goes by length, so zero
  // characters inside the string are kept.
  wchar_t* copy = new wchar_t[static_cast<size_t>(n) + 1];
  std::memcpy(copy, text_, static_cast<size_t>(n) * sizeof(wchar_t));
  copy[n] = 0;
  return copy;
}

// ---- Base64 and hexadecimal ----

void OVString::FromBytesBase64(const uint8_t* data, int length) {
  if (!data || length <= 0) {
    Empty();
    return;
  }
  *this = BuildString(GetBase64TextLength(length), [&](wchar_t* buffer) {
    return EncodeBase64(data, length, buffer);
  });
}

bool OVString::ToBytesBase64Into(void* out, int size) const {
  // Clearing out first means a shorter result is padded with zeros and a refused one leaves only
  // zeros: 5 decoded bytes fill an 8-byte target with 3 zeros behind them, while a 4-byte target
  // gets 4 zeros and false.
  if (size > 0) std::memset(out, 0, static_cast<size_t>(size));
  std::vector<uint8_t> bytes(static_cast<size_t>(GetBase64DecodedCapacity(GetLength())) + 1);
  const int count = DecodeBase64(text_, GetLength(), bytes.data());
  if (count > size) return false;
  if (count > 0) std::memcpy(out, bytes.data(), static_cast<size_t>(count));
  return true;
}

void OVString::FromBytesHex(const uint8_t* data, int length) {
  if (!data || length <= 0) {
    Empty();
    return;
  }
  *this = BuildString(2 * length, [&](wchar_t* buffer) {
    EncodeHex(data, length, buffer);
    return 2 * length;
  });
}

uint8_t* OVString::ToBytesFromHex(int* outLength) const {
  // Two digits make a byte, so an odd last digit adds none: three digits give a count of 1. The
  // count is stored before the early return, so a caller that gets null also reads 0. A non-null
  // result is the caller's to delete[].
  const int count = GetLength() / 2;
  if (outLength) *outLength = count;
  if (count <= 0) return nullptr;
  uint8_t* bytes = new uint8_t[static_cast<size_t>(count)];
  DecodeHexPairsLenient(text_, GetLength(), bytes);
  return bytes;
}

// ---- GUIDs ----

void OVString::FromGUID(const GUID* id) {
  // A null id asks for a newly generated GUID; if that fails, the text is that of the all-zero
  // GUID.
  GUID value{};
  if (id) {
    value = *id;
  } else if (FAILED(CoCreateGuid(&value))) {
    value = GUID{};
  }
  // Room for 32 digits, 4 hyphens, 2 braces and the terminator.
  wchar_t text[39];
  FormatGuidText(value, text);
  *this = text;
}

GUID* OVString::ToGUID(GUID* out) const {
  ParseGuidText(text_, GetLength(), out);
  // This is just the caller's pointer back, not a sign that the text parsed.
  return out;
}

// ---- URLs and XML ----

void OVString::EncodeURL(wchar_t escape) {
  const int n = GetLength();
  bool needed = false;
  // The scan stops at the first character that needs escaping; if there is none, the string is
  // left untouched. The leading :: is needed because the static member of the same name hides the
  // global function.
  for (int i = 0; i < n && !needed; ++i) needed = ::NeedsURLEscape(text_[i]);
  if (needed) *this = FromWide(EncodeURLText(text_, n, escape));
}

void OVString::DecodeURL(wchar_t escape, bool protectEscapedEscape, bool plusAsSpace) {
  const int n = GetLength();
  bool needed = false;
  for (int i = 0; i < n && !needed; ++i) needed = text_[i] == escape || (plusAsSpace && text_[i] == L'+');
  if (needed) *this = FromWide(DecodeURLText(text_, n, escape, protectEscapedEscape, plusAsSpace));
}

OVString OVString::ToURLEncoded() const {
  OVString copy(*this);
  copy.EncodeURL(L'%');
  return copy;
}

OVString OVString::ToURLDecoded() const {
  OVString copy(*this);
  copy.DecodeURL(L'%', true, true);
  return copy;
}

// Without the :: this would call itself without end.
bool OVString::NeedsURLEscape(wchar_t c) { return ::NeedsURLEscape(c); }

void OVString::EncodeXML(int flags) {
  if (NeedsXMLEscape(text_, GetLength(), flags)) *this = FromWide(EncodeXMLText(text_, GetLength(), flags));
}

void OVString::DecodeXMLEntities() {
  const int n = GetLength();
  if (std::wmemchr(text_, L'&', static_cast<size_t>(n)) == nullptr) return;
  const std::wstring decoded = DecodeXMLEntityText(text_, n);
  // The sizes are compared first, so the text comparison runs only on equal lengths. When decoding
  // changed nothing, the string is not reassigned.
  if (decoded.size() != static_cast<size_t>(n) || decoded.compare(0, decoded.size(), text_, decoded.size()) != 0)
    *this = FromWide(decoded);
}
