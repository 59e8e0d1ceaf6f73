/*
 * Turns the text bytes of ID3v2 frames into strings and back. Reading goes in steps: the encoding
 * fixes the terminator width, the terminator bounds one string, that slice is decoded by itself,
 * and the caller's position moves past it. Because each slice is decoded separately, a UTF-16
 * byte-order mark counts for its own string only. Writing covers fewer encodings than reading and
 * puts a terminator after each UTF-16 string.
 */
#include "media/id3/ID3TextCodec.h"

#include <windows.h>

#include <cstring>

namespace {

// Offset of the first terminator at or after start (zero units of width bytes, at an
// even distance from start for width 2), or -1.
int FindTerminator(const uint8_t* body, int length, int start, int width) {
  if (width == 1) {
    const void* found = std::memchr(body + start, 0, static_cast<size_t>(length - start));
    return found != nullptr ? static_cast<int>(static_cast<const uint8_t*>(found) - body) : -1;
  }
  // Steps by whole units from start, so two zeros that belong to neighbouring units don't match:
  // FF FE 00 01 00 00 ends at offset 4. A lone last byte is not tested.
  for (int i = start; i + 1 < length; i += 2) {
    if (body[i] == 0 && body[i + 1] == 0) return i;
  }
  return -1;
}

// A leading mark is dropped in either case, but it changes the byte order only when honourMark is
// set.
OVString DecodeUtf16(const uint8_t* bytes, int count, bool bigEndian, bool honourMark) {
  if (count >= 2) {
    const bool markLittle = bytes[0] == 0xFF && bytes[1] == 0xFE;
    const bool markBig = bytes[0] == 0xFE && bytes[1] == 0xFF;
    if (markLittle || markBig) {
      if (honourMark) bigEndian = markBig;
      bytes += 2;
      count -= 2;
    }
  }
  // The division drops an odd last byte.
  const int units = count / 2;
  OVString text;
  if (units <= 0) return text;
  wchar_t* buffer = text.LockBuffer(units, true, false);
  // The copy works from any address, aligned or not, and relies on the two-byte wchar_t of
  // Windows. The units arrive in little-endian order: the bytes 26 3A load as 0x3A26, which the
  // swap below turns into 0x263A.
  std::memcpy(buffer, bytes, static_cast<size_t>(units) * 2);
  if (bigEndian) {
    for (int i = 0; i < units; ++i)
      buffer[i] = static_cast<wchar_t>(((buffer[i] & 0xFF) << 8) | ((buffer[i] >> 8) & 0xFF));
  }
  // A zero unit ends the text (a terminator inside the counted bytes).
  int used = 0;
  while (used < units && buffer[used] != 0) ++used;
  text.ReleaseBuffer(used);
  return text;
}

}  // namespace

OVString DecodeText(int encoding, const uint8_t* bytes, int count) {
  if (bytes == nullptr || count <= 0) return OVString();
  switch (encoding) {
    case kID3EncodingAnsi: {
      OVString text;
      text.FromAnsi(reinterpret_cast<const char*>(bytes), count, true);
      return text;
    }
    case kID3EncodingUtf16:
      return DecodeUtf16(bytes, count, false, true);
    case kID3EncodingUtf16BigEndian:
      return DecodeUtf16(bytes, count, true, false);
    case kID3EncodingUtf8: {
      // Stops at a zero inside the counted bytes, as the UTF-16 path does.
      const int used = static_cast<int>(strnlen(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
      OVString text;
      text.FromUTF8Length(reinterpret_cast<const char*>(bytes), used);
      return text;
    }
    default:
      return OVString();
  }
}

OVString ReadTextStrings(int encoding, const uint8_t* body, int length, int& position, bool single) {
  OVString result;
  if (body == nullptr || position < 0 || position >= length) return result;
  const int width = (encoding == kID3EncodingUtf16 || encoding == kID3EncodingUtf16BigEndian) ? 2 : 1;
  while (position < length) {
    const int terminator = FindTerminator(body, length, position, width);
    const int textEnd = terminator >= 0 ? terminator : length;
    // Each pass moves position forward, by at least the terminator or else to the end, so the loop
    // finishes and position never exceeds length.
    const int next = terminator >= 0 ? terminator + width : length;
    OVString text = DecodeText(encoding, body + position, textEnd - position);
    position = next;
    // The test looks at the joined text, not at the number of strings read: "a", "", "b" gives "a;
    // ; b".
    if (!result.IsEmpty()) result.AppendText(L"; ");
    result.Append(text);
    if (single) break;
  }
  return result;
}

OVString ReadTextStrings(int encoding, const OVByteBuffer& body, int& position, bool single) {
  return ReadTextStrings(encoding, body.GetData(), body.GetLength(), position, single);
}

void AppendEncodedText(int encoding, const OVString& text, OVByteBuffer& body) {
  if (encoding == kID3EncodingAnsi) {
    body.AppendAnsiText(text, true);
  } else if (encoding == kID3EncodingUtf16) {
    const int units = text.GetLength();
    // Room for the mark, the units and the terminator: "hi" takes 2 + 4 + 2 = 8 bytes.
    uint8_t* out = body.AppendSpace(2 + units * 2 + 2, false, 0, true);
    if (out == nullptr) return;
    out[0] = 0xFF;
    out[1] = 0xFE;
    const wchar_t* characters = text.GetText();
    for (int i = 0; i < units; ++i) {
      out[2 + i * 2] = static_cast<uint8_t>(characters[i] & 0xFF);
      out[3 + i * 2] = static_cast<uint8_t>((characters[i] >> 8) & 0xFF);
    }
    out[2 + units * 2] = 0;
    out[3 + units * 2] = 0;
  }
}

void AppendEncodedTexts(int encoding, const OVStringArray& texts, OVByteBuffer& body) {
  for (int i = 0; i < texts.GetCount(); ++i) AppendEncodedText(encoding, texts[i], body);
}

// Surrogate units lie above 128 too, so characters outside the 16-bit range are found without
// joining pairs.
bool HasNonAsciiChar(const OVString& text) {
  const wchar_t* characters = text.GetText();
  for (int i = 0; i < text.GetLength(); ++i) {
    if (characters[i] >= 128) return true;
  }
  return false;
}
