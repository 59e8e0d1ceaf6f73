#pragma once
// Byte forms of text and the escape forms the protocols need, on raw buffers:
// encoding codes and byte-order-mark detection, UTF-8 / UTF-16 / UTF-32 codecs,
// code-page conversions, base64, hexadecimal, URL percent-coding, XML escaping and
// entity decoding, and GUID texts. OVString's encoding members (OVStringEncoding.cpp)
// are thin wrappers over these.
//
// Every function here is reentrant and keeps no state.
//
// UTF-8 follows RFC 3629: four-byte sequences decode to surrogate pairs and pairs
// encode to four bytes. A byte that starts no valid sequence (overlong form, encoded
// surrogate, value above U+10FFFF, bad or missing continuation byte, a stray
// continuation byte) decodes to the character of the same value, U+0080-U+00FF, and
// decoding goes on with the next byte, so Latin-1 text labelled as UTF-8 keeps its
// letters; a lone surrogate encodes as EF BF BD (U+FFFD).

#include <windows.h>

#include <cstdint>
#include <string>

// Encoding codes shared by text loading and saving.
constexpr int kEncodingAutomatic = 0;    // loading only: detect from marks and content
constexpr int kEncodingAnsi = 1;         // ANSI code page
constexpr int kEncodingUtf8 = 2;         // UTF-8 (saved without mark)
constexpr int kEncodingUtf16 = 3;        // UTF-16 LE; saved after FF FE, a mark is honoured on load
constexpr int kEncodingUtf16NoMark = 4;  // saved as UTF-16 LE without mark; loaded like ANSI
constexpr int kEncodingUtf8WithMark = 5; // UTF-8 after EF BB BF
constexpr int kEncodingUtf32 = 6;        // UTF-32 LE, loading only

constexpr wchar_t kReplacementCharacter = 0xFFFD;

// ---- Detection ----

// Guesses the encoding of bytes loaded with code 0: FF FE 00 00 is UTF-32, FF FE and
// FE FF UTF-16, EF BB BF UTF-8; unmarked bytes are judged by their first zero bytes
// and their UTF-8 sequences. Returns kEncodingUtf16,
// kEncodingUtf32, kEncodingUtf8 or kEncodingAnsi and stores in *startOffset where
// decoding begins (3 after a UTF-8 mark; 0 otherwise, since the UTF-16 decoder
// consumes its own mark). Trailing zero bytes are not scanned.
int DetectEncoding(const uint8_t* data, int length, int* startOffset);

// ---- UTF-8 ----

// Length of the valid UTF-8 sequence starting at p: 1, 2, 3 or 4, else fallback.
// Stops reading at the first byte that is not a continuation (so a NUL ends it).
int GetUtf8SequenceLength(const char* p, int fallback);

// Decodes at most byteLength bytes (stopping at a NUL byte) into dst, which must hold
// one unit per byte (plus the terminator when asked). Returns the units written.
int Utf8ToWide(const char* src, int byteLength, wchar_t* dst, bool terminate);
// Same up to the NUL byte.
int Utf8ToWideCount(const char* src, wchar_t* dst, bool terminate);
// UTF-16 units the decoders above produce for these bytes (byteLength -1: up to the
// NUL byte), without the terminator; so a block of this count + 1 always fits.
int CountUtf8Characters(const char* src, int byteLength = -1);

// Encodes count units (-1: up to the NUL) into dst, which must hold GetUtf8Length
// bytes. Returns the bytes written, the terminator included when asked.
int WideToUtf8(const wchar_t* src, char* dst, bool terminate, int count = -1);
// Bytes WideToUtf8 writes for the same arguments.
int GetUtf8Length(const wchar_t* src, bool withTerminator, int count = -1);
// New[] block with the UTF-8 text and a NUL; null for a null text. Caller delete[]s it.
char* AllocUtf8FromWide(const wchar_t* src, int count = -1);

// ---- Code pages ----

// New[] block with the text in that code page and a NUL; null for a null text, an
// empty conversion or a failure. Caller delete[]s it.
char* AllocMultiByteFromWide(const wchar_t* text, int codePage);
// UTF-8 to a code page, and the ANSI code page to UTF-8; same ownership and nulls.
char* ConvertUtf8ToCodePage(const char* utf8, int codePage);
char* ConvertAnsiToUtf8(const char* text);

// ---- UTF-32 ----

// Appends the UTF-16 form of count 32-bit units (byte-reversed when swapped), stopping
// at a zero unit. Values above U+FFFF become surrogate pairs; surrogate values and
// values above U+10FFFF become U+FFFD. dst must hold 2 * count units.
int Utf32ToWide(const uint32_t* src, int count, bool swapped, wchar_t* dst);

// ---- Base64 (RFC 4648 alphabet, '=' padding) ----

// Characters of the base64 text of byteCount bytes: 4 per started group of three,
// plus a line feed before every further block of 64 characters. 0 for byteCount <= 0
// and for a count whose text would be longer than an int can count.
int GetBase64TextLength(int byteCount);
// Writes GetBase64TextLength(length) characters (no terminator); returns that count.
int EncodeBase64(const uint8_t* data, int length, wchar_t* out);
// Upper bound of the bytes DecodeBase64 writes for a text of that length.
int GetBase64DecodedCapacity(int textLength);
// Lenient decoding: CR and LF are skipped, characters outside the alphabet count as 0,
// '=' counts as 0 and as padding, a group cut short by the end is filled with zeros.
// Every group gives three bytes; the last group's '=' count is then taken off the end.
// Returns the bytes written.
int DecodeBase64(const wchar_t* text, int length, uint8_t* out);

// ---- Hexadecimal ----

// Two upper-case digits per byte into out (2 * length units, no terminator).
void EncodeHex(const uint8_t* data, int length, wchar_t* out);
// 0-15 for a hexadecimal digit of either case, -1 for any other character.
inline int HexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}
// True for a hexadecimal digit of either case.
inline bool IsHexDigit(wchar_t c) { return HexDigitValue(c) >= 0; }
// Pairs of digits (either case) into bytes; an odd length reads as if a '0' stood in
// front; stops at the first pair that is not hexadecimal. out must hold
// (length + 1) / 2 bytes. Returns the bytes written.
int DecodeHex(const wchar_t* text, int length, uint8_t* out);
// length / 2 pairs, each read on its own with wcstol in base 16 (a pair that does not
// read gives 0). out must hold length / 2 bytes. Returns the bytes written.
int DecodeHexPairsLenient(const wchar_t* text, int length, uint8_t* out);

// ---- URLs ----

// True for every character outside A-Z, a-z, 0-9, '-', '.', '_', '~'.
bool NeedsURLEscape(wchar_t c);
// Percent-encoding with the given escape character: every other character becomes its
// UTF-8 bytes, each as escape and two upper-case digits. A surrogate pair is one
// four-byte character; a lone surrogate is written as EF BF BD.
std::wstring EncodeURLText(const wchar_t* text, int length, wchar_t escape);
// Decodes escapes as the characters are copied: after each copied character, a tail of
// escape and two hexadecimal digits becomes the byte it names. With
// protectEscapedEscape, an escape character that was itself decoded never starts a
// new escape ("%2541" gives "%41"), while escapes after it still decode ("%25%41"
// gives "%A"), so every encoded text decodes back to itself. With plusAsSpace every '+' is first a space. When a decoded byte is
// 0x80 or above, the result is read as UTF-8 (other characters standing for their own
// UTF-8 bytes, so literal non-ASCII text survives).
std::wstring DecodeURLText(const wchar_t* text, int length, wchar_t escape,
                           bool protectEscapedEscape, bool plusAsSpace);

// ---- XML ----

// Flags of EncodeXMLText.
constexpr int kXMLEscapeApostrophe = 0x04;
constexpr int kXMLEscapeQuote = 0x08;
constexpr int kXMLEscapeControls = 0x10;
constexpr int kXMLControlsAsQuestionMark = 0x20;

// True when EncodeXMLText would change the text.
bool NeedsXMLEscape(const wchar_t* text, int length, int flags);
// '&', '<' and '>' always escaped; quote and apostrophe with their flags; control
// characters other than tab, LF and CR as &#x..; (or '?' with 0x20, except U+0001).
std::wstring EncodeXMLText(const wchar_t* text, int length, int flags);
// Replaces references by their character: every well-formed numeric reference
// ("&#" decimal digits ";" or "&#x" / "&#X" hexadecimal digits ";", any number of
// digits, a value from 1 to U+10FFFF; a pair above U+FFFF), the named entities of the
// built-in table, and a '&' followed by two or three decimal digits and ';' (read as a
// decimal number). Anything else (malformed, naming nothing, reading as 0, beyond
// U+10FFFF) stays as written. Linear in the length: after a '&' it looks no further for
// a ';' than the longest name of the table, or the end of a run of digits.
std::wstring DecodeXMLEntityText(const wchar_t* text, int length);
// Character of a named entity of the table, or 0.
wchar_t LookupXMLEntity(const wchar_t* name, int length);

// ---- GUIDs ----

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}, upper-case digits, into out[39] with a NUL.
void FormatGuidText(const GUID& id, wchar_t out[39]);
// Registry text to GUID: braces are added when the text has exactly four '-' and lacks
// them. False (and the zero GUID) when the text is not a GUID.
bool ParseGuidText(const wchar_t* text, int length, GUID* out);

// A 16-byte GUID value.
class OVGuid {
 public:
  // 1 makes a new GUID (CoCreateGuid); 0 the zero GUID.
  explicit OVGuid(int createNew = 0);
  void Clear();

  // Defined in OVGuid.cpp.
  void Assign(const OVGuid& other);           // copies the 16 bytes
  void FromText(const wchar_t* text);         // the zero GUID when text is not a GUID
  class OVString ToText() const;              // {XXXXXXXX-XXXX-...}, upper-case
  class OVString ToHex() const;               // the 16 bytes in memory order, upper-case

  GUID value;
};
