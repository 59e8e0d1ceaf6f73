#pragma once
// The UTF-8 codec of the XML document's text-file reader and writer
// (OVXMLDoc::ReadTextFile and OVXMLDoc::WriteTextFile, OVXMLTextFile.cpp).
//
// It is kept apart from the codec of OVEncoding.h because its rules differ: bad input
// gives '?' rather than U+FFFD, and a lead byte is judged by three bits only.
//   Decoding: a byte below 0x80 stands for itself. Any other byte starts a sequence
//   chosen by its bits 5, 4 and 3 (bit 6 is not looked at, so a stray continuation
//   byte starts one too): one, two or three more bytes of the form 10xxxxxx. A
//   sequence cut short (by a byte below 0x80 or by the end of the data) or led by a
//   byte with bits 5, 4 and 3 all set gives '?'; the byte that cut it starts the next
//   sequence. Values above U+FFFF become surrogate pairs, values beyond U+10FFFF '?'.
//   A decoded NUL ends the text. Nothing beyond `length` is ever read.
//   Encoding: a high surrogate followed by a low one is one code point; any other
//   surrogate unit is written as '?'. Code points take one to four bytes.
//
// Reentrant; no state.

#include <cstdint>
#include <string>

#include "core/OVString.h"

// Text-file flags, in and out.
constexpr int kTextFileUtf16Mark = 0x1;  // UTF-16 little-endian after FF FE
constexpr int kTextFileUtf8Mark = 0x4;   // UTF-8 after EF BB BF

// UTF-16 units the decoder produces for these bytes.
int CountTextFileUtf8Units(const uint8_t* data, int length);
// The decoded text.
OVString DecodeTextFileUtf8(const uint8_t* data, int length);
// The UTF-8 bytes of count units of text (count -1: up to the NUL).
std::string EncodeTextFileUtf8(const wchar_t* text, int count);
