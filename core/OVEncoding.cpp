/*
 * Converts text between UTF-16 and bytes or escaped forms on buffers the caller supplies or in
 * strings and blocks it returns. Two pairs of small helpers carry the Unicode work: DecodeUtf8Step
 * and PutCodePoint turn UTF-8 into UTF-16 units, ReadUtf16 and PutUtf8 go the other way, and the
 * detection, URL and code-page functions build on them. Sizing functions walk the input by the
 * same rules as the writers, so a caller measures first, allocates, then converts with the same
 * arguments. Lengths mostly pass through WideLength, where a negative count means up to the NUL.
 * Nothing is kept between calls; the tables are constant.
 */
#include "core/OVEncoding.h"

#include <objbase.h>

#include <cwchar>
#include <cwctype>
#include <vector>

#include "core/OVXMLScan.h"

namespace {

bool IsHighSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One step of the UTF-8 decoder over [p, end). end may be null for NUL-terminated
// input: a NUL is never a continuation byte, so reading stops there by itself.
// Returns the bytes consumed and stores the code point. The second byte's range
// depends on the lead byte (RFC 3629 table), which excludes overlong forms, encoded
// surrogates and values above U+10FFFF. A byte that starts no valid sequence becomes
// the character of the same value (U+0080-U+00FF), and decoding goes on with the next
// byte: Latin-1 text labelled as UTF-8 keeps its letters, and nothing is lost.
struct Utf8Step {
  // An invalid step has length 1 and carries the lead byte itself as codePoint, so a caller can
  // advance and store without looking at valid.
  int length;
  uint32_t codePoint;
  bool valid;
};

// Reads p[0] unconditionally, so the caller must have at least one byte left. The lead byte
// supplies the top bits and each continuation byte six more: E2 82 AC starts with 2, becomes 0x82,
// then 0x20AC.
inline Utf8Step DecodeUtf8Step(const uint8_t* p, const uint8_t* end) {
  const uint8_t lead = p[0];
  if (lead < 0x80) return {1, lead, true};
  int needed;
  // The allowed range for the next byte. The lead byte may narrow it for the second byte only; the
  // loop widens it again to 80-BF for the later ones.
  uint8_t low = 0x80, high = 0xBF;
  uint32_t value;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    value = lead & 0x0F;
    // E0 followed by a byte below A0 would encode a value under U+0800, which fits two bytes; ED
    // followed by A0 or more would encode a surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    value = lead & 0x07;
    // F0 followed by less than 90 would stay below U+10000, and F4 followed by more than 8F would
    // pass U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, lead, false};
  }
  int used = 1;
  for (int i = 0; i < needed; ++i) {
    // A failure inside a sequence gives up the lead byte alone, whatever was already read. The
    // following bytes are then decoded afresh, so E2 82 at the end of the input becomes U+00E2 and
    // U+0082.
    if (end && p + used >= end) return {1, lead, false};
    const uint8_t b = p[used];
    if (b < low || b > high) return {1, lead, false};
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3F);
    ++used;
  }
  return {used, value, true};
}

// Writes one or two units and returns the position after them, so out needs room for two. U+1F600
// leaves 0xF600 after the subtraction: the top part 0x3D gives D83D, the low ten bits 0x200 give
// DE00.
inline wchar_t* PutCodePoint(uint32_t c, wchar_t* out) {
  if (c < 0x10000) {
    *out++ = static_cast<wchar_t>(c);
  } else {
    c -= 0x10000;
    *out++ = static_cast<wchar_t>(0xD800 + (c >> 10));
    *out++ = static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
  }
  return out;
}

// Decodes [p, end) (end null: up to the NUL byte) into out; returns units written.
// out may be null to count only.
int DecodeUtf8(const uint8_t* p, const uint8_t* end, wchar_t* out) {
  int units = 0;
  // Units go through this scratch pair so that counting and writing share one loop and cannot
  // disagree on the length.
  wchar_t pair[2];
  // The bound is tested before the byte is read, so nothing at end is touched. A NUL stops the
  // loop even when end is given; callers that must keep NULs have to split the input themselves.
  while ((!end || p < end) && *p) {
    // ASCII runs are the common case in titles, paths and XML.
    if (*p < 0x80) {
      if (out) out[units] = *p;
      ++units;
      ++p;
      continue;
    }
    const Utf8Step step = DecodeUtf8Step(p, end);
    p += step.length;
    const int n = static_cast<int>(PutCodePoint(step.codePoint, pair) - pair);
    if (out) {
      out[units] = pair[0];
      if (n == 2) out[units + 1] = pair[1];
    }
    // Units never outnumber the bytes consumed: sequences of one to three bytes give one unit,
    // four bytes give two. Callers rely on this when they size dst by the byte count.
    units += n;
  }
  return units;
}

// Code point of the UTF-16 character at src[i] (count units available) and the units
// it spans; a lone surrogate reads as U+FFFD.
inline uint32_t ReadUtf16(const wchar_t* src, int i, int count, int* span) {
  const uint32_t c = static_cast<uint16_t>(src[i]);
  *span = 1;
  if (c < 0xD800 || c > 0xDFFF) return c;
  // A high surrogate in the last available unit counts as lone, because the unit after it lies
  // outside the range and must not be read.
  if (IsHighSurrogate(c) && i + 1 < count && IsLowSurrogate(static_cast<uint16_t>(src[i + 1]))) {
    *span = 2;
    // Inverse of PutCodePoint: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint16_t>(src[i + 1]) - 0xDC00);
  }
  // span stays 1 here, so the unit after a lone surrogate is still read on its own.
  return kReplacementCharacter;
}

// The limits must match the branches of PutUtf8: GetUtf8Length sizes with this function the
// buffers that WideToUtf8 fills.
inline int Utf8LengthOf(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// Needs room for up to four bytes and returns the position after the last one. U+00E9 gives C3
// (0xC0 | 3) and A9 (0x80 | 0x29).
inline char* PutUtf8(uint32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A null text has length 0 whatever the count. A count of 0 or more is taken as it is, so NULs
// inside the range belong to the text; only a negative count measures up to the NUL.
int WideLength(const wchar_t* s, int count) {
  if (!s) return 0;
  if (count >= 0) return count;
  return static_cast<int>(wcslen(s));
}

const char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Padding yields 0 like an unknown character, so it adds zero bits to the group; DecodeBase64
// counts the '=' separately.
int Base64Value(wchar_t c) {
  if (c >= L'A' && c <= L'Z') return c - L'A';
  if (c >= L'a' && c <= L'z') return c - L'a' + 26;
  if (c >= L'0' && c <= L'9') return c - L'0' + 52;
  if (c == L'+') return 62;
  if (c == L'/') return 63;
  return 0;  // '=' and anything outside the alphabet
}

const wchar_t kUpperHex[] = L"0123456789ABCDEF";

}  // namespace

// ---- Detection ----

int DetectEncoding(const uint8_t* data, int length, int* startOffset) {
  *startOffset = 0;
  if (!data || length <= 0) return kEncodingAnsi;
  // FF FE 00 00 is the UTF-32 mark: read as UTF-16 it would end the text at once.
  if (length >= 4 && data[0] == 0xFF && data[1] == 0xFE && data[2] == 0 && data[3] == 0) return kEncodingUtf32;
  if (length >= 2 && data[0] == 0xFF && data[1] == 0xFE) return kEncodingUtf16;
  // Both byte orders give the same code, and the offset stays 0 so that the mark is still there
  // for the decoder to tell them apart.
  if (length >= 2 && data[0] == 0xFE && data[1] == 0xFF) return kEncodingUtf16;
  if (length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    *startOffset = 3;
    return kEncodingUtf8;
  }
  // Zeros at the end are dropped first, so a NUL-terminated or zero-padded buffer of plain text is
  // not taken for UTF-16 or UTF-32.
  int end = length;
  while (end > 0 && data[end - 1] == 0) --end;
  int zeroVerdict = kEncodingAnsi;
  int invalid = 0, multiByte = 0;
  const uint8_t* stop = data + end;
  for (int i = 0; i < end;) {
    if (data[i] == 0) {
      // Counted from the first zero byte: 41 00 42 has a nonzero neighbour and means UTF-16; 41 00
      // 00 00 42 has three zeros in a row and means UTF-32; 41 00 00 04 has only two and is UTF-16
      // again. The i + 2 test keeps both reads inside the trimmed data.
      if (i + 2 < end && data[i + 1] == 0)
        zeroVerdict = data[i + 2] != 0 ? kEncodingUtf16 : kEncodingUtf32;
      else
        zeroVerdict = kEncodingUtf16;
      break;
    }
    if (data[i] < 0x80) {
      ++i;
      continue;
    }
    // The decoder is bounded by the trimmed end, so a sequence cut off there counts as invalid.
    const Utf8Step step = DecodeUtf8Step(data + i, stop);
    if (!step.valid) {
      ++invalid;
      ++i;
    } else {
      ++multiByte;
      i += step.length;
    }
  }
  // Valid multi-byte sequences found before the first zero outweigh the verdict drawn from that
  // zero. One invalid byte in the scanned part rules UTF-8 out, and pure ASCII falls through to
  // ANSI unless a zero was met.
  if (multiByte > 0 && invalid == 0) return kEncodingUtf8;
  return zeroVerdict;
}

// ---- UTF-8 ----

int GetUtf8SequenceLength(const char* p, int fallback) {
  if (!p) return fallback;
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
  if (bytes[0] < 0x80) return 1;
  // No end is passed, so the bytes must be NUL-terminated or hold the complete sequence.
  const Utf8Step step = DecodeUtf8Step(bytes, nullptr);
  return step.valid ? step.length : fallback;
}

// A null src or a length of 0 or less writes no text, but the terminator is still stored when
// asked for, so dst must then have room for one unit.
int Utf8ToWide(const char* src, int byteLength, wchar_t* dst, bool terminate) {
  int units = 0;
  if (src && byteLength > 0) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
    units = DecodeUtf8(p, p + byteLength, dst);
  }
  if (terminate) dst[units] = 0;
  return units;
}

// dst may be null to count only, provided terminate is false.
int Utf8ToWideCount(const char* src, wchar_t* dst, bool terminate) {
  int units = src ? DecodeUtf8(reinterpret_cast<const uint8_t*>(src), nullptr, dst) : 0;
  if (terminate) dst[units] = 0;
  return units;
}

// Runs the real decoder without a destination, so the result is in UTF-16 units: a four-byte
// sequence counts as 2, a stray byte as 1.
int CountUtf8Characters(const char* src, int byteLength) {
  if (!src) return 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
  if (byteLength < 0) return DecodeUtf8(p, nullptr, nullptr);
  return DecodeUtf8(p, p + byteLength, nullptr);
}

// With an explicit count, NUL units inside the range are encoded as zero bytes and do not end the
// text. A null src writes just the terminator, if asked for.
int WideToUtf8(const wchar_t* src, char* dst, bool terminate, int count) {
  const int n = WideLength(src, count);
  char* out = dst;
  for (int i = 0; i < n;) {
    const wchar_t c = src[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      ++i;
      continue;
    }
    int span;
    const uint32_t code = ReadUtf16(src, i, n, &span);
    out = PutUtf8(code, out);
    i += span;
  }
  if (terminate) *out++ = 0;
  return static_cast<int>(out - dst);
}

// Steps through the text with ReadUtf16 exactly as WideToUtf8 does, so lone surrogates are
// measured as the three bytes they are written as.
int GetUtf8Length(const wchar_t* src, bool withTerminator, int count) {
  const int n = WideLength(src, count);
  int bytes = withTerminator ? 1 : 0;
  for (int i = 0; i < n;) {
    int span;
    bytes += Utf8LengthOf(ReadUtf16(src, i, n, &span));
    i += span;
  }
  return bytes;
}

char* AllocUtf8FromWide(const wchar_t* src, int count) {
  if (!src) return nullptr;
  // Measuring and writing must receive the same count, otherwise the block would not fit the text.
  char* block = new char[GetUtf8Length(src, true, count)];
  WideToUtf8(src, block, true, count);
  return block;
}

// ---- Code pages ----

char* AllocMultiByteFromWide(const wchar_t* text, int codePage) {
  if (!text) return nullptr;
  // The length of -1 makes the measured size include the NUL, and the second call writes it within
  // that size.
  const int size = WideCharToMultiByte(static_cast<UINT>(codePage), 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return nullptr;
  char* block = new char[size + 1];
  const int written = WideCharToMultiByte(static_cast<UINT>(codePage), 0, text, -1, block, size, nullptr, nullptr);
  if (written <= 0) {
    delete[] block;
    return nullptr;
  }
  block[size] = 0;
  return block;
}

// Goes through UTF-16. The extra unit in the string is the place where Utf8ToWideCount stores its
// terminator.
char* ConvertUtf8ToCodePage(const char* utf8, int codePage) {
  if (!utf8) return nullptr;
  std::wstring wide(static_cast<size_t>(CountUtf8Characters(utf8, -1)) + 1, L'\0');
  Utf8ToWideCount(utf8, wide.data(), true);
  return AllocMultiByteFromWide(wide.c_str(), codePage);
}

char* ConvertAnsiToUtf8(const char* text) {
  if (!text) return nullptr;
  const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 0) return nullptr;
  // size includes the NUL, so the string ends with one of its own; passing -1 below stops there
  // and does not encode it twice.
  std::wstring wide(static_cast<size_t>(size), L'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size) <= 0) return nullptr;
  return AllocUtf8FromWide(wide.c_str(), -1);
}

// ---- UTF-32 ----

int Utf32ToWide(const uint32_t* src, int count, bool swapped, wchar_t* dst) {
  wchar_t* out = dst;
  for (int i = 0; i < count; ++i) {
    uint32_t c = src[i];
    // Reverses the four bytes, 0x41000000 becoming 0x41. This has to come before the tests below,
    // which judge the real value.
    if (swapped) c = (c >> 24) | ((c >> 8) & 0xFF00) | ((c << 8) & 0xFF0000) | (c << 24);
    if (c == 0) break;
    // PutCodePoint does no checking of its own: a surrogate value would come out as a lone
    // surrogate, and a value above U+10FFFF as units outside the surrogate ranges.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacementCharacter;
    out = PutCodePoint(c, out);
  }
  return static_cast<int>(out - dst);
}

// ---- Base64 ----

int GetBase64TextLength(int byteCount) {
  if (byteCount <= 0) return 0;
  // 64-bit: for byte counts above about 1.6 G the text length no longer fits an int.
  const int64_t characters = 4 * ((static_cast<int64_t>(byteCount) + 2) / 3);
  // Subtracting 1 keeps a full last line from getting a line feed: 48 bytes give 64 + 63 / 64 = 64
  // characters, 49 bytes give 68 + 67 / 64 = 69.
  const int64_t total = characters + (characters - 1) / 64;
  return total > INT32_MAX ? 0 : static_cast<int>(total);
}

int EncodeBase64(const uint8_t* data, int length, wchar_t* out) {
  if (length <= 0) return 0;
  wchar_t* start = out;
  int lineCharacters = 0;
  for (int i = 0; i < length; i += 3) {
    // The line feed is written only when another group follows, which matches GetBase64TextLength.
    // Groups add 4 characters, so the counter hits 64 exactly.
    if (lineCharacters == 64) {
      *out++ = L'\n';
      lineCharacters = 0;
    }
    const int left = length - i;
    // Missing bytes count as zero: 4D 61 forms 0x4D6100, whose six-bit parts 19, 22 and 4 give
    // "TWE", and the fourth character becomes '='.
    const uint32_t group = (static_cast<uint32_t>(data[i]) << 16) |
                           (left > 1 ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                           (left > 2 ? data[i + 2] : 0);
    out[0] = kBase64Alphabet[group >> 18];
    out[1] = kBase64Alphabet[(group >> 12) & 0x3F];
    out[2] = left > 1 ? kBase64Alphabet[(group >> 6) & 0x3F] : L'=';
    out[3] = left > 2 ? kBase64Alphabet[group & 0x3F] : L'=';
    out += 4;
    lineCharacters += 4;
  }
  return static_cast<int>(out - start);
}

int GetBase64DecodedCapacity(int textLength) {
  // Rounds up to whole groups, 5 characters giving 6 bytes. Line breaks and padding are counted
  // like data, so the result can exceed what is decoded but never falls short.
  return textLength <= 0 ? 0 : static_cast<int>(3 * ((static_cast<int64_t>(textLength) + 3) / 4));
}

int DecodeBase64(const wchar_t* text, int length, uint8_t* out) {
  if (!text || length <= 0) return 0;
  uint8_t* start = out;
  uint32_t group = 0;
  int filled = 0, padding = 0;
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c == L'\r' || c == L'\n') continue;
    // Starting a group forgets the '=' of the one before, so only those of the last group are
    // subtracted at the end.
    if (filled == 0) padding = 0;
    if (c == L'=') ++padding;
    group = (group << 6) | static_cast<uint32_t>(Base64Value(c));
    if (++filled == 4) {
      out[0] = static_cast<uint8_t>(group >> 16);
      out[1] = static_cast<uint8_t>(group >> 8);
      out[2] = static_cast<uint8_t>(group);
      out += 3;
      group = 0;
      filled = 0;
    }
  }
  if (filled > 0) {
    // Moves the characters present to the top of the 24 bits, as if zero characters followed:
    // "TWE" gives 4D 61 00. Since no '=' was read, all three bytes count.
    group <<= 6 * (4 - filled);
    out[0] = static_cast<uint8_t>(group >> 16);
    out[1] = static_cast<uint8_t>(group >> 8);
    out[2] = static_cast<uint8_t>(group);
    out += 3;
  }
  // Padding bytes have already been written, so out must hold whole groups even though the
  // returned count is smaller. "TWE=" writes three bytes and returns 2.
  int bytes = static_cast<int>(out - start);
  bytes -= padding;
  // A lone group "====" gives 3 - 4 = -1, which is reported as 0.
  return bytes < 0 ? 0 : bytes;
}

// ---- Hexadecimal ----

void EncodeHex(const uint8_t* data, int length, wchar_t* out) {
  for (int i = 0; i < length; ++i) {
    *out++ = kUpperHex[data[i] >> 4];
    *out++ = kUpperHex[data[i] & 0x0F];
  }
}

int DecodeHex(const wchar_t* text, int length, uint8_t* out) {
  if (!text || length <= 0) return 0;
  int written = 0;
  int i = 0;
  // The first digit alone forms the first byte, after which the rest pairs up evenly: "ABC" gives
  // 0A BC.
  if (length % 2 == 1) {
    const int low = HexDigitValue(text[0]);
    if (low < 0) return 0;
    out[written++] = static_cast<uint8_t>(low);
    i = 1;
  }
  for (; i + 1 < length; i += 2) {
    const int high = HexDigitValue(text[i]);
    const int low = HexDigitValue(text[i + 1]);
    // Bytes decoded before the bad pair are kept and counted, so a caller that needs the whole
    // text valid must compare the result with the expected length.
    if (high < 0 || low < 0) break;
    out[written++] = static_cast<uint8_t>((high << 4) | low);
  }
  return written;
}

int DecodeHexPairsLenient(const wchar_t* text, int length, uint8_t* out) {
  if (!text || length <= 0) return 0;
  const int pairs = length / 2;
  for (int i = 0; i < pairs; ++i) {
    // wcstol needs a terminated string and would otherwise run on into the next pair. It also
    // accepts a partial read, so "1G" gives 1 and "G1" gives 0. An odd last character is ignored.
    const wchar_t pair[3] = {text[2 * i], text[2 * i + 1], 0};
    out[i] = static_cast<uint8_t>(wcstol(pair, nullptr, 16));
  }
  return pairs;
}

// ---- URLs ----

bool NeedsURLEscape(wchar_t c) {
  // Plain range tests instead of a locale-aware classification, so accented letters are escaped
  // too.
  if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9')) return false;
  return !(c == L'-' || c == L'.' || c == L'_' || c == L'~');
}

std::wstring EncodeURLText(const wchar_t* text, int length, wchar_t escape) {
  const int n = WideLength(text, length);
  std::wstring result;
  // A starting size only: a unit that takes three UTF-8 bytes produces nine characters, and the
  // string grows as needed.
  result.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n;) {
    const wchar_t c = text[i];
    if (!NeedsURLEscape(c)) {
      result.push_back(c);
      ++i;
      continue;
    }
    int span;
    char bytes[4];
    // The text is escaped byte by byte in its UTF-8 form: with '%' as escape, U+00E9 becomes
    // "%C3%A9". The escape character itself is also escaped unless it is one of the unreserved
    // characters.
    const int count = static_cast<int>(PutUtf8(ReadUtf16(text, i, n, &span), bytes) - bytes);
    for (int b = 0; b < count; ++b) {
      const uint8_t byte = static_cast<uint8_t>(bytes[b]);
      result.push_back(escape);
      result.push_back(kUpperHex[byte >> 4]);
      result.push_back(kUpperHex[byte & 0x0F]);
    }
    i += span;
  }
  return result;
}

std::wstring DecodeURLText(const wchar_t* text, int length, wchar_t escape,
                           bool protectEscapedEscape, bool plusAsSpace) {
  const int n = WideLength(text, length);
  std::wstring out;
  out.reserve(static_cast<size_t>(n));
  // Positions in out that hold a decoded byte rather than a character of the text.
  std::vector<char> decoded;
  decoded.reserve(static_cast<size_t>(n));
  bool anyHighByte = false;
  for (int i = 0; i < n; ++i) {
    wchar_t c = text[i];
    // Acts on characters of the input only, so a plus sign written as "%2B" still decodes to '+'.
    if (plusAsSpace && c == L'+') c = L' ';
    out.push_back(c);
    decoded.push_back(false);
    // The test looks at the tail of the output, not at the input, which lets a decoded character
    // take part in a new escape. Without protection "%2541" first becomes "%", then "%41", then
    // "A".
    const size_t size = out.size();
    // With protection an escape character that was itself decoded never starts a new
    // escape. Skipping the test for the next three characters instead would also leave
    // a real escape right behind it undecoded: "50%25%20off" must give "50% off".
    if (size >= 3 && out[size - 3] == escape && !(protectEscapedEscape && decoded[size - 3]) &&
        HexDigitValue(out[size - 2]) >= 0 && HexDigitValue(out[size - 1]) >= 0) {
      const wchar_t value = static_cast<wchar_t>((HexDigitValue(out[size - 2]) << 4) | HexDigitValue(out[size - 1]));
      // Both containers must shrink and grow together, since decoded is indexed by position in
      // out.
      out.resize(size - 3);
      decoded.resize(size - 3);
      out.push_back(value);
      decoded.push_back(true);
      if (value >= 0x80) anyHighByte = true;
    }
  }
  // Below 0x80 a decoded byte already equals its character, so the second pass is not needed.
  if (!anyHighByte) return out;
  // Decoded bytes are UTF-8; the other characters stand for their own UTF-8 bytes.
  std::string bytes;
  bytes.reserve(out.size() * 3);
  for (size_t i = 0; i < out.size();) {
    if (decoded[i]) {
      bytes.push_back(static_cast<char>(out[i]));
      ++i;
      continue;
    }
    // Decoded bytes are below U+0100, so they never complete a surrogate pair.
    int span;
    char buffer[4];
    const uint32_t code = ReadUtf16(out.data(), static_cast<int>(i), static_cast<int>(out.size()), &span);
    bytes.append(buffer, PutUtf8(code, buffer));
    i += span;
  }
  // Large enough because decoding never yields more units than bytes; the unused tail is cut off
  // at the end.
  std::wstring result(bytes.size(), L'\0');
  // The decoder stops at a NUL byte; a decoded %00 must not cut the text, so decode
  // the pieces between NUL bytes one after the other.
  size_t written = 0, start = 0;
  // start may equal the size when the last byte is a NUL; the final piece is then empty and the
  // loop ends through the break.
  while (start <= bytes.size()) {
    size_t stop = bytes.find('\0', start);
    if (stop == std::string::npos) stop = bytes.size();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data()) + start;
    written += static_cast<size_t>(DecodeUtf8(p, p + (stop - start), result.data() + written));
    if (stop == bytes.size()) break;
    result[written++] = 0;
    start = stop + 1;
  }
  result.resize(written);
  return result;
}

// ---- XML ----

namespace {

// Tab, line feed and carriage return are left out, so they are written unchanged whatever the
// flags.
bool IsEscapedControl(wchar_t c) {
  return c <= 0x08 || c == 0x0B || c == 0x0C || (c >= 0x0E && c <= 0x1F);
}

// Shared by NeedsXMLEscape and EncodeXMLText, which keeps the check and the encoder in agreement.
bool NeedsEscape(wchar_t c, int flags) {
  if (c == L'&' || c == L'<' || c == L'>') return true;
  if (c == L'"') return (flags & kXMLEscapeQuote) != 0;
  if (c == L'\'') return (flags & kXMLEscapeApostrophe) != 0;
  if (c < 0x20) return (flags & kXMLEscapeControls) != 0 && IsEscapedControl(c);
  return false;
}

struct XMLEntity {
  const char* name;
  wchar_t value;
};

// Compared case-sensitively. Non-breaking space and the dashes and quotes that
// typographic sources use map to plain ASCII look-alikes on purpose.
const XMLEntity kXMLEntities[] = {
    {"gt", 0x3E},      {"lt", 0x3C},      {"amp", 0x26},     {"deg", 0xB0},     {"ETH", 0xD0},
    {"eth", 0xF0},     {"not", 0xAC},     {"reg", 0xAE},     {"shy", 0xAD},     {"uml", 0xA8},
    {"yen", 0xA5},     {"auml", 0xE4},    {"apos", 0x27},    {"Auml", 0xC4},    {"cent", 0xA2},
    {"copy", 0xA9},    {"Euml", 0xCB},    {"euml", 0xEB},    {"Iuml", 0xCF},    {"iuml", 0xEF},
    {"macr", 0xAF},    {"nbsp", 0x20},    {"ordf", 0xAA},    {"ordm", 0xBA},    {"Ouml", 0xD6},
    {"ouml", 0xF6},    {"para", 0xB6},    {"quot", 0x22},    {"sect", 0xA7},    {"sup1", 0xB9},
    {"sup2", 0xB2},    {"sup3", 0xB3},    {"Uuml", 0xDC},    {"uuml", 0xFC},    {"yuml", 0xFF},
    {"ndash", 0x2D},   {"mdash", 0x2D},   {"iexcl", 0xA1},   {"pound", 0xA3},   {"rsquo", 0x27},
    {"ldquo", 0x201C}, {"rdquo", 0x201D}, {"Acirc", 0xC2},   {"acirc", 0xE2},   {"acute", 0xB4},
    {"AElig", 0xC6},   {"aelig", 0xE6},   {"Aring", 0xC5},   {"aring", 0xE5},   {"cedil", 0xB8},
    {"Ecirc", 0xCA},   {"ecirc", 0xEA},   {"Icirc", 0xCE},   {"icirc", 0xEE},   {"laquo", 0xAB},
    {"micro", 0xB5},   {"Ocirc", 0xD4},   {"ocirc", 0xF4},   {"raquo", 0xBB},   {"szlig", 0xDF},
    {"THORN", 0xDE},   {"thorn", 0xFE},   {"times", 0xD7},   {"Ucirc", 0xDB},   {"ucirc", 0xFB},
    {"Aacute", 0xC1},  {"aacute", 0xE1},  {"Agrave", 0xC0},  {"agrave", 0xE0},  {"Atilde", 0xC3},
    {"atilde", 0xE3},  {"brvbar", 0xA6},  {"Ccedil", 0xC7},  {"ccedil", 0xE7},  {"curren", 0xA4},
    {"divide", 0xF7},  {"Eacute", 0xC9},  {"eacute", 0xE9},  {"Egrave", 0xC8},  {"egrave", 0xE8},
    {"frac14", 0xBC},  {"frac12", 0xBD},  {"frac34", 0xBE},  {"hellip", 0x2026}, {"Iacute", 0xCD},
    {"iacute", 0xED},  {"Igrave", 0xCC},  {"igrave", 0xEC},  {"iquest", 0xBF},  {"middot", 0xB7},
    {"Ntilde", 0xD1},  {"ntilde", 0xF1},  {"plusmn", 0xB1},  {"Oacute", 0xD3},  {"oacute", 0xF3},
    {"Ograve", 0xD2},  {"ograve", 0xF2},  {"Oslash", 0xD8},  {"oslash", 0xF8},  {"Otilde", 0xD5},
    {"otilde", 0xF5},  {"Uacute", 0xDA},  {"uacute", 0xFA},  {"Ugrave", 0xD9},  {"ugrave", 0xF9},
    {"Yacute", 0xDD},  {"yacute", 0xFD},
};
// Adding or removing an entry means changing this number, and a name longer than six characters
// also needs a larger kLongestEntityName, or DecodeXMLEntityText will not find its ';'.
static_assert(sizeof(kXMLEntities) / sizeof(kXMLEntities[0]) == 107, "entity table has 107 entries");

// The longest name of the entity table.
constexpr int kLongestEntityName = 6;

// The character a reference without '#' names (the name between '&' and ';'): an entry
// of the table, or two or three decimal digits read as a number; 0 for none.
uint32_t ReadNamedReference(const wchar_t* name, int g) {
  if (const wchar_t value = LookupXMLEntity(name, g)) return value;
  // Three digits limit the value to 999, which fits one unit and lies below the surrogates. "&65;"
  // therefore reads as 'A', while "&00;" counts as no reference.
  if (g < 2 || g > 3) return 0;
  uint32_t value = 0;
  for (int i = 0; i < g; ++i) {
    if (!ovcore::xml::IsDecimalDigit(name[i])) return 0;
    value = value * 10 + static_cast<uint32_t>(name[i] - L'0');
  }
  return value;
}

}  // namespace

wchar_t LookupXMLEntity(const wchar_t* name, int length) {
  for (const XMLEntity& entity : kXMLEntities) {
    int i = 0;
    while (i < length && entity.name[i] && static_cast<wchar_t>(entity.name[i]) == name[i]) ++i;
    // Both the given name and the entry must end at the same place, so "am" and "ampx" do not
    // match "amp". An empty name matches nothing.
    if (i == length && entity.name[i] == 0) return entity.value;
  }
  return 0;
}

bool NeedsXMLEscape(const wchar_t* text, int length, int flags) {
  const int n = WideLength(text, length);
  for (int i = 0; i < n; ++i)
    if (NeedsEscape(text[i], flags)) return true;
  return false;
}

std::wstring EncodeXMLText(const wchar_t* text, int length, int flags) {
  const int n = WideLength(text, length);
  std::wstring result;
  result.reserve(static_cast<size_t>(n) + static_cast<size_t>(n) / 10);
  for (int i = 0; i < n; ++i) {
    const wchar_t c = text[i];
    if (!NeedsEscape(c, flags)) {
      result.push_back(c);
    } else if (c == L'&') {
      result += L"&amp;";
    } else if (c == L'<') {
      result += L"&lt;";
    } else if (c == L'>') {
      result += L"&gt;";
    } else if (c == L'"') {
      result += L"&quot;";
    } else if (c == L'\'') {
      result += L"&apos;";
    } else if ((flags & kXMLControlsAsQuestionMark) && c != 0x01) {
      // Only control characters reach this branch and the next, since NeedsEscape has let the
      // others through and the markup characters are handled above.
      result.push_back(L'?');
    } else {
      result += L"&#x";
      // c is below 0x20 here, so the high digit is 0 or 1 and a zero is left out: U+0001 gives
      // "&#x1;", U+001F gives "&#x1f;".
      if (c >= 0x10) result.push_back(L"0123456789abcdef"[c >> 4]);
      result.push_back(L"0123456789abcdef"[c & 0x0F]);
      result.push_back(L';');
    }
  }
  return result;
}

std::wstring DecodeXMLEntityText(const wchar_t* text, int length) {
  const int n = WideLength(text, length);
  std::wstring result;
  result.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const wchar_t c = text[i];
    if (c != L'&') {
      result.push_back(c);
      continue;
    }
    uint32_t value = 0;
    int after = 0;
    if (ovcore::xml::ReadCharacterReference(text, n, i, true, &value, &after)) {
      wchar_t pair[2];
      result.append(pair, PutCodePoint(value, pair) - pair);
      // The loop adds 1 itself, so this continues at the character at after.
      i = after - 1;
      continue;
    }
    // A name of the table or a bare number: its ';' lies within the longest name.
    int semicolon = -1;
    // A reference with '#' that was not accepted above is not tried as a name; it stays as
    // written.
    if (i + 1 < n && text[i + 1] != L'#') {
      // For a six-letter name such as "hellip" the ';' stands at i + 7, the last position
      // examined. The limit keeps a text full of '&' without ';' from being scanned over and over.
      for (int k = i + 1; k < n && k <= i + 1 + kLongestEntityName; ++k) {
        if (text[k] == L';') {
          semicolon = k;
          break;
        }
      }
    }
    value = semicolon > 0 ? ReadNamedReference(text + i + 1, semicolon - i - 1) : 0;
    // 0 would put a NUL into the text.
    if (value == 0) {
      // Only the '&' is copied; the characters after it go through the loop again and may start a
      // reference of their own.
      result.push_back(c);
      continue;
    }
    // The result is not read again, so "&amp;lt;" gives "&lt;" and not "<".
    result.push_back(static_cast<wchar_t>(value));
    i = semicolon;
  }
  return result;
}

// ---- GUIDs ----

void FormatGuidText(const GUID& id, wchar_t out[39]) {
  // 39 units are 38 characters and the NUL. Data4 is printed byte by byte, its first two bytes
  // forming the fourth group.
  swprintf(out, 39, L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
           static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
           id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
}

bool ParseGuidText(const wchar_t* text, int length, GUID* out) {
  *out = GUID{};
  const int n = WideLength(text, length);
  if (n <= 0) return false;
  // A copy is needed because text may lack a NUL at n and because braces may have to be added.
  std::wstring work(text, static_cast<size_t>(n));
  int dashes = 0;
  for (wchar_t c : work)
    if (c == L'-') ++dashes;
  // Each brace is checked separately, so a text with just one of them is completed too.
  if (dashes == 4) {
    if (work.front() != L'{') work.insert(work.begin(), L'{');
    if (work.back() != L'}') work.push_back(L'}');
  }
  // Only the braced form: CLSIDFromString would otherwise look a ProgID up in the
  // registry and turn a name that is not a GUID into some class's id.
  if (work.front() != L'{') return false;
  // Parsed into a local value so that a failure leaves *out as the zero GUID set at the start.
  GUID parsed;
  if (FAILED(CLSIDFromString(work.c_str(), &parsed))) return false;
  *out = parsed;
  return true;
}

// Only the value 1 creates a GUID; other values leave it zero. A failed CoCreateGuid also ends in
// the zero GUID, so a caller can detect it by that.
OVGuid::OVGuid(int createNew) : value() {
  if (createNew == 1 && FAILED(CoCreateGuid(&value))) value = GUID{};
}

void OVGuid::Clear() { value = GUID{}; }
