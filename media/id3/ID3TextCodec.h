#pragma once
// The text encodings of ID3v2 frame bodies, selected by a frame's encoding byte:
//   0  the system's ANSI code page (ID3v2 says ISO-8859-1; this library reads and
//      writes through the code page, as the files it shares with other programs do),
//   1  UTF-16 with a byte-order mark (little-endian when a string has none),
//   2  UTF-16 big-endian without a mark,
//   3  UTF-8.
// A string ends at one zero byte (encodings 0 and 3) or at two zero bytes an even
// distance from the string's start (1 and 2), or at the end of the body.
//
// Threading: free functions over caller memory.

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

enum ID3TextEncoding : int {
  kID3EncodingAnsi = 0,
  kID3EncodingUtf16 = 1,
  kID3EncodingUtf16BigEndian = 2,
  kID3EncodingUtf8 = 3,
};

// Reads strings of body[position .. length) and advances position past every byte
// read (terminators included). With single, one string; otherwise strings up to the
// end of the body, joined by "; " (an empty first string adds nothing, so "" then "b"
// gives "b", while "a" then "" gives "a; "). Empty when position is at or past the
// end. An unknown encoding decodes to empty strings but still advances.
OVString ReadTextStrings(int encoding, const uint8_t* body, int length, int& position, bool single);
OVString ReadTextStrings(int encoding, const OVByteBuffer& body, int& position, bool single);

// Decodes one string of exactly count bytes (no terminator) in an encoding.
OVString DecodeText(int encoding, const uint8_t* bytes, int count);

// Appends text in encoding 0 (code page, one zero byte) or 1 (FF FE, UTF-16
// little-endian, two zero bytes); other encodings append nothing.
void AppendEncodedText(int encoding, const OVString& text, OVByteBuffer& body);
// AppendEncodedText for every string, each with its terminator (the last included).
void AppendEncodedTexts(int encoding, const OVStringArray& texts, OVByteBuffer& body);

// Any character of 128 or above.
bool HasNonAsciiChar(const OVString& text);
