#pragma once
// OVString: the one text type of the system. A reference-counted string of UTF-16
// code units held by value as a single pointer to its characters; the buffer header
// (manager, length, capacity, reference count) sits in front of the characters.
//
// Threading: reference counts change with interlocked operations, so buffers may be
// shared between threads; one OVString object is used by one thread at a time.
//
// Members are grouped by the source file that implements them; each group is owned by
// that file. Add declarations to your own group only.

#include <windows.h>
#include <oleauto.h>

#include <cstdint>
#include <cwchar>

#include "core/OVFormat.h"  // OVFormatArg: the formatter members take it by value
#include "core/OVOwnedPtr.h"
#include "core/OVStringManager.h"

class OVStringManager;
class OVBStr;
class OVStringWriter;

class OVString {
 public:
  // ---- Type, sharing, comparison, concatenation, hashes (OVString.cpp) ----
  // A null wide C string argument reads as the empty text throughout.
  OVString() : text_(OVStringManager::Get()->GetEmptyString()) {}  // the shared empty string
  OVString(const wchar_t* text);                // NOLINT: implicit by design
  OVString(const wchar_t* text, int count);     // first count units, fewer at a NUL
  explicit OVString(wchar_t c);                 // NUL gives the empty string
  explicit OVString(const OVBStr& text);        // copies the BSTR's text
  OVString(const OVString& source);             // shares unless source is exclusive or foreign
  ~OVString();                                  // releases the buffer
  OVString Duplicate() const;                   // a copy, shared like the copy constructor
  // Exchanges the two strings' buffers; no count changes (what sorting moves).
  void Swap(OVString& other) {
    wchar_t* held = text_;
    text_ = other.text_;
    other.text_ = held;
  }

  OVString& operator=(const OVString& source);
  OVString& operator=(const wchar_t* text);     // private exact copy; null or "" empties
  void Empty();
  // Copies the source's characters into a private buffer; with exact, embedded NUL
  // units are kept, otherwise the copy stops at the first NUL.
  void FromStringUnshared(const OVString& source, bool exact);
  void FromSubstring(const wchar_t* text, int count);  // count < 1 empties
  void FromChar(wchar_t c);                              // NUL empties
  void FromBSTR(BSTR text, bool freeIt);                 // null empties
  BSTR ToBSTR() const;                                   // SysAllocString; caller frees

  // Read access. The text is never null and always NUL-terminated outside direct
  // writing; operator[] trusts its index, GetAt gives 0 outside the text.
  int GetLength() const { return Header()->length; }
  bool IsEmpty() const { return Header()->length <= 0; }
  const wchar_t* GetText() const { return text_; }
  operator const wchar_t*() const { return text_; }  // NOLINT: implicit by design
  wchar_t GetAt(int index) const { return index >= 0 && index < GetLength() ? text_[index] : 0; }
  wchar_t operator[](int index) const { return text_[index]; }
  int GetCapacity() const { return Header()->capacity; }
  int GetRefCount() const { return Header()->refCount; }
  OVStringAllocator* GetManager() const { return Header()->manager; }

  // Direct writing. LockBuffer makes the buffer exclusive with room for at least
  // minCharacters (-1 = the current length) plus the terminator; ReleaseBuffer ends
  // it (-1 = up to the first NUL).
  wchar_t* LockBuffer(int minCharacters = -1, bool exactCapacity = false, bool keepText = true);
  void ReleaseBuffer(int length = -1);
  // Moves a buffer held alone into a block of exactly length + 1 cells when its
  // capacity is at least length + slack.
  void FreeExtra(int slack = 0);

  // Ordinal comparison on 16-bit units.
  bool operator==(const OVString& other) const;
  bool operator!=(const OVString& other) const { return !(*this == other); }
  bool operator==(const wchar_t* other) const;
  bool operator!=(const wchar_t* other) const { return !(*this == other); }
  int CompareNoCase(const wchar_t* other) const;  // 0 when equal ignoring case
  bool Equals(const wchar_t* other, bool caseSensitive) const;

  // Concatenation and appending.
  friend OVString operator+(const OVString& a, const OVString& b);
  friend OVString operator+(const OVString& a, const wchar_t* text);
  // Without these, the conversion to const wchar_t* would turn s + c into pointer
  // arithmetic; use AppendChar.
  friend OVString operator+(const OVString& a, wchar_t c) = delete;
  friend OVString operator+(const OVString& a, int n) = delete;
  void AssignConcat(const OVString& a, const OVString& b);
  void AssignConcat(const OVString& a, const OVString& b, const OVString& c);
  OVString& Append(const OVString& text);
  OVString& operator+=(const OVString& text) { return Append(text); }
  OVString& AppendText(const wchar_t* text);
  OVString& AppendChar(wchar_t c);
  OVString& operator+=(wchar_t c) { return AppendChar(c); }
  OVString& AppendChars(const wchar_t* first, int firstCount, const wchar_t* second,
                        int secondCount, int growStep = 0);
  OVString& AppendNarrow(const char* text, int length = -1);  // one character per byte
  OVString& AppendLineBreaks(int count);                      // count times CR LF
  OVString& Prepend(const OVString& text);
  OVString& PrependRepeated(wchar_t c, int count);

  // Hashes h = h * 65599 + c from 0; null and "" hash to 0.
  static uint64_t Hash64(const wchar_t* text, bool caseSensitive);
  // The same value for a string, found faster with its length.
  static uint64_t Hash64(const OVString& text, bool caseSensitive);
  static uint64_t GetHash64(const wchar_t* text, bool ignoreCase);
  static uint32_t GetHash(const wchar_t* text, bool ignoreCase);
  // Capacity growth: 1 for n <= 0; the next power of two above n up to 1,048,576;
  // beyond, n rounded up to a multiple of 1,048,576.
  static int RoundCapacity(int n);

  // ---- Numbers in text (OVStringNumbers.cpp) ----
  // Integers written straight into a fresh buffer of 32 characters (digits that do not
  // fit end with '?'); flags as FormatInteger in core/OVNumbers.h.
  explicit OVString(int value, int minDigits = 0, int radix = 10, int flags = 0);
  explicit OVString(int64_t value, int minDigits = 0, int radix = 10, int flags = 0);
  // FormatDouble of the value (decimals -1: the shortest digits that read back).
  explicit OVString(double x, int decimals = -1, bool fixed = false, int minIntegerDigits = 0,
                    int flags = 0);
  // Assign the number's text (a work area of 31 characters; 32 for FromUInt64).
  OVString& FromInt(int value, int minDigits = 0, int radix = 10, int flags = 0);
  OVString& FromUInt(unsigned value, int minDigits = 0, int radix = 10, int flags = 0);
  OVString& FromInt64(int64_t value, int minDigits = 0, int radix = 10, int flags = 0);
  OVString& FromUInt64(uint64_t value, int minDigits = 0, int radix = 10, int flags = 0);
  OVString& FormatDouble(double x, int decimals = -1, bool fixed = false, int minIntegerDigits = 0,
                         int flags = 0);
  OVString& FromDouble(double x, int decimals = -1, bool fixed = false, int minIntegerDigits = 0,
                       int flags = 0);
  OVString& FromHex(unsigned value, bool prefix);     // "0x%X" or "%X"
  OVString& FromIPv4(unsigned address);               // most significant byte first
  OVString& FromPointer(const void* pointer);         // "%p"
  OVString& FromBool(bool value);                     // "1" or "0"
  // count characters drawn with rand() from the chosen classes (in the order a-z, A-Z,
  // 0-9); a negative count or no class empties.
  OVString& FromRandom(int count, bool lowerCase, bool upperCase, bool digits);
  OVString& FromVariant(const VARIANT& value);        // VariantChangeType to VT_BSTR
  // The readers and writers of core/OVNumbers.h, also reachable through the class.
  static wchar_t GetDecimalSeparator();
  static int FormatInteger(wchar_t* buffer, int bufferSize, int* position, int64_t value,
                           int minDigits, int radix, int flags);
  static int FormatUnsigned(wchar_t* buffer, int bufferSize, int* position, uint64_t value,
                            int minDigits, int radix, int flags);
  static int ParseInt(const wchar_t* text, int* count = nullptr);
  static unsigned ParseUInt(const wchar_t* text, int* count = nullptr);
  static int ParseHex(const wchar_t* text, int* count = nullptr);
  static unsigned ParseUHex(const wchar_t* text, int* count = nullptr);
  static int64_t ParseInt64(const wchar_t* text, int* count = nullptr);
  static uint64_t ParseUInt64(const wchar_t* text, int* count = nullptr);
  static uint64_t ParseHex64(const wchar_t* text, int* count = nullptr);
  static double ParseDouble(const wchar_t* text, int* count = nullptr,
                            bool acceptEitherSeparator = false, int maxCharacters = 0x7FFFFFFF);
  static int GetDigitValue(wchar_t c);
  static int GetBase36DigitValue(wchar_t c);
  // Readers of this string's text.
  int ToInt() const;
  unsigned ToUInt() const;
  int64_t ToInt64() const;
  uint64_t ToUInt64() const;
  unsigned HexToInt() const;     // a leading "0x" is skipped
  uint64_t HexToInt64() const;   // a leading "0x" is skipped
  double ToDouble(int* count = nullptr, bool acceptEitherSeparator = false,
                  int maxCharacters = 0x7FFFFFFF) const;
  bool ToBool() const;           // non-zero numbers, "true", "yes"
  bool IsInteger() const;        // the text is exactly what FromInt writes for its value
  int64_t ToByteSize() const;    // a number with an optional K or M
  int ToIntSwapped() const;      // ParseInt with its four bytes reversed
  unsigned ToIPv4(bool mostSignificantFirst = true) const;
  bool ToMACAddress(uint8_t address[6]) const;

  // Formatter entry points (implemented in OVFormat.cpp). The text is formatted into a
  // new string first, so an argument may be this string itself. Slots left out are
  // empty (type 0). Note: OVString(L"...", 5) is the substring constructor; pass
  // OVFormatArg(5) to format a lone integer.
  OVString(const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2 = OVFormatArg(),
           const OVFormatArg& a3 = OVFormatArg(), const OVFormatArg& a4 = OVFormatArg());
  // Five to twenty arguments.
  OVString(const wchar_t* format, const OVFormatArg& a1, const OVFormatArg& a2,
           const OVFormatArg& a3, const OVFormatArg& a4, const OVFormatArg& a5,
           const OVFormatArg& a6 = OVFormatArg(), const OVFormatArg& a7 = OVFormatArg(),
           const OVFormatArg& a8 = OVFormatArg(), const OVFormatArg& a9 = OVFormatArg(),
           const OVFormatArg& a10 = OVFormatArg(), const OVFormatArg& a11 = OVFormatArg(),
           const OVFormatArg& a12 = OVFormatArg(), const OVFormatArg& a13 = OVFormatArg(),
           const OVFormatArg& a14 = OVFormatArg(), const OVFormatArg& a15 = OVFormatArg(),
           const OVFormatArg& a16 = OVFormatArg(), const OVFormatArg& a17 = OVFormatArg(),
           const OVFormatArg& a18 = OVFormatArg(), const OVFormatArg& a19 = OVFormatArg(),
           const OVFormatArg& a20 = OVFormatArg());
  OVString& Format(const wchar_t* format, const OVFormatArg& a1 = OVFormatArg(),
                   const OVFormatArg& a2 = OVFormatArg(), const OVFormatArg& a3 = OVFormatArg(),
                   const OVFormatArg& a4 = OVFormatArg());
  OVString& FormatMany(const wchar_t* format, const OVFormatArg& a1 = OVFormatArg(),
                       const OVFormatArg& a2 = OVFormatArg(), const OVFormatArg& a3 = OVFormatArg(),
                       const OVFormatArg& a4 = OVFormatArg(), const OVFormatArg& a5 = OVFormatArg(),
                       const OVFormatArg& a6 = OVFormatArg(), const OVFormatArg& a7 = OVFormatArg(),
                       const OVFormatArg& a8 = OVFormatArg(), const OVFormatArg& a9 = OVFormatArg(),
                       const OVFormatArg& a10 = OVFormatArg(), const OVFormatArg& a11 = OVFormatArg(),
                       const OVFormatArg& a12 = OVFormatArg(), const OVFormatArg& a13 = OVFormatArg(),
                       const OVFormatArg& a14 = OVFormatArg(), const OVFormatArg& a15 = OVFormatArg(),
                       const OVFormatArg& a16 = OVFormatArg(), const OVFormatArg& a17 = OVFormatArg(),
                       const OVFormatArg& a18 = OVFormatArg(), const OVFormatArg& a19 = OVFormatArg(),
                       const OVFormatArg& a20 = OVFormatArg());
  OVString& FormatArgs(const wchar_t* format, const OVFormatArg* const* args, int count);
  OVString& AppendFormat(const wchar_t* format, const OVFormatArg& a1 = OVFormatArg(),
                         const OVFormatArg& a2 = OVFormatArg(), const OVFormatArg& a3 = OVFormatArg(),
                         const OVFormatArg& a4 = OVFormatArg());
  OVString& AppendFormatMany(const wchar_t* format, const OVFormatArg& a1 = OVFormatArg(),
                             const OVFormatArg& a2 = OVFormatArg(), const OVFormatArg& a3 = OVFormatArg(),
                             const OVFormatArg& a4 = OVFormatArg(), const OVFormatArg& a5 = OVFormatArg(),
                             const OVFormatArg& a6 = OVFormatArg(), const OVFormatArg& a7 = OVFormatArg(),
                             const OVFormatArg& a8 = OVFormatArg(), const OVFormatArg& a9 = OVFormatArg(),
                             const OVFormatArg& a10 = OVFormatArg(), const OVFormatArg& a11 = OVFormatArg(),
                             const OVFormatArg& a12 = OVFormatArg(), const OVFormatArg& a13 = OVFormatArg(),
                             const OVFormatArg& a14 = OVFormatArg(), const OVFormatArg& a15 = OVFormatArg(),
                             const OVFormatArg& a16 = OVFormatArg(), const OVFormatArg& a17 = OVFormatArg(),
                             const OVFormatArg& a18 = OVFormatArg(), const OVFormatArg& a19 = OVFormatArg(),
                             const OVFormatArg& a20 = OVFormatArg());
  OVString& AppendFormatArgs(const wchar_t* format, const OVFormatArg* const* args, int count);

  // ---- Encodings and escapes (OVStringEncoding.cpp) ----
  // Every decoder assigns into this string. UTF-8 decoding turns a byte that starts no
  // valid sequence into the character of the same value (U+0080-U+00FF); UTF-32 decoding
  // turns invalid values into U+FFFD; characters beyond U+FFFF become surrogate pairs.
  // Code pages and UTF-16. length -1 reads up to the terminator.
  void FromAnsi(const char* text, int length = -1, bool throughCodePage = true);
  void ToMultiByte(class OVOwnedChars& holder, int codePage = CP_ACP) const;
  void FromUTF16(const wchar_t* text, int length = -1, bool honourMark = false, bool swapped = false);
  void FromUnicode(const wchar_t* text, int length = -1, bool honourMark = false, bool swapped = false) {
    FromUTF16(text, length, honourMark, swapped);
  }
  void FromUTF32(const uint32_t* text, int length = -1, bool honourMark = false, bool swapped = false);
  void MakePrintable437();
  // UTF-8.
  void FromUTF8(const char* text);
  void FromUTF8Length(const char* text, int byteLength);
  void FromUTF8String(const OVString& bytes);  // one byte per character (low 8 bits)
  OVString ToUTF8String() const;               // one character per UTF-8 byte
  void ToUTF8(class OVOwnedChars& holder) const;
  // Bytes in one of the encoding codes of core/OVEncoding.h (0 detects); the bytes are
  // not changed. Always true.
  bool FromBytes(const uint8_t* data, int length, int encoding, bool copyFirst);
  wchar_t* ToNewWideCopy() const;  // new[] copy with terminator; the caller delete[]s it
  // The same copy into an owning holder (array form, owned); the length of the text.
  // Implemented with the holders in OVTextHolders.cpp.
  int ToOwnedWide(OVOwnedPtr<wchar_t>& holder) const;
  // Base64 (a line feed after every 64 output characters) and hexadecimal.
  void FromBytesBase64(const uint8_t* data, int length);
  bool ToBytesBase64Into(void* out, int size) const;  // zero-fills out; false when too small
  void FromBytesHex(const uint8_t* data, int length);  // two upper-case digits per byte
  uint8_t* ToBytesFromHex(int* outLength) const;       // new[] length / 2 bytes, or null
  // The same through a byte buffer (OVStringBuffers.cpp). FromBuffer decodes by an
  // encoding code, leaving the buffer as it was; always true.
  bool FromBuffer(const class OVByteBuffer& bytes, int encoding = 0, bool copyFirst = false);
  void FromBytesBase64(const class OVByteBuffer& bytes);
  bool ToBytesBase64(class OVByteBuffer& out) const;      // lenient; always true
  void FromByteBufferHex(const class OVByteBuffer& bytes);
  void ToBytesHex(class OVByteBuffer& out) const;         // stops at the first non-hex pair
  // Base64 of an object saved with OleSaveToStream, and back through OleLoadFromStream.
  bool FromOleObject(IPersistStream* object);              // empties on failure
  bool ToOleObject(REFIID interfaceId, void** object) const;
  // GUIDs: {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; null makes a new GUID.
  void FromGUID(const GUID* id);
  GUID* ToGUID(GUID* out) const;  // the zero GUID when the text is not a GUID
  // URLs and XML.
  void EncodeURL(wchar_t escape = L'%');
  void DecodeURL(wchar_t escape = L'%', bool protectEscapedEscape = true, bool plusAsSpace = true);
  OVString ToURLEncoded() const;
  OVString ToURLDecoded() const;
  static bool NeedsURLEscape(wchar_t c);
  void EncodeXML(int flags = 0);  // flag values: kXMLEscape... in core/OVEncoding.h
  void DecodeXMLEntities();


  // ---- Files (system/files/OVCoreFileMembers.cpp) ----
  // Defined in the system layer, whose file and folder functions they use; a program
  // that calls them links the system library.
  // Writes the text to path (cleaned as a path, its folder made first): the byte-order
  // mark of the encoding, if any, then the text in an encoding code of
  // core/OVEncoding.h (1, 2, 3, 4 or 5; 0, 6 and others refused, nothing written).
  // True only when every byte was written.
  bool SaveToFile(const OVString& path, int encoding) const;
  // Reads the whole of a local file or URL through the file loader (local files through
  // the reader module too; system/transfers/OVCoreFileReads.cpp), with no size limit and
  // no progress window, from byte rangeStart on, with the request values of requestInfo
  // (name, value pairs) when given; decoded by FromBuffer's rules. An empty path empties
  // and gives true; a failure empties and gives false.
  bool FromFile(const OVString& path, int encoding = 0, bool copyFirst = false, uint64_t rangeStart = 0,
                const class OVStringArray* requestInfo = nullptr);

  // ---- Enciphered text (OVStringCipher.cpp) ----
  // Twofish through OVByteBuffer::Encrypt and Decrypt under the key of keyText (an
  // empty key text: the default key). The enciphered bytes are those of the text in
  // UTF-16 little-endian with its terminator.
  // Assigns the base64 text of the enciphered bytes; false (and empty) on failure.
  bool Encrypt(const OVString& keyText);
  // The enciphered bytes as a new[] block (the caller delete[]s it); null on failure or
  // for a null outLength.
  uint8_t* EncryptToBytes(int* outLength, const OVString& keyText) const;
  // This string read as base64, deciphered and decoded by an encoding code of
  // core/OVEncoding.h (0 detects). False (and empty) when nothing could be deciphered.
  bool Decrypt(const OVString& keyText, int encoding = 0);
  // The same from raw enciphered bytes; the caller's buffer is not changed.
  bool DecryptBytes(const uint8_t* data, int length, const OVString& keyText, int encoding = 0);
  bool DecryptBuffer(const class OVByteBuffer& bytes, const OVString& keyText, int encoding = 0);


  // ---- Editing and search (OVStringEdit.cpp) ----
  // Every changing member makes the buffer its own before it writes, so strings that
  // shared the old buffer never see the change. Indexes are UTF-16 units from 0; NUL
  // units inside the text are ordinary characters unless a member says otherwise.
  void SetAt(int index, wchar_t c);  // nothing outside the text; NUL cuts the text there
  wchar_t GetLastChar() const;       // 0 for the empty text
  bool FirstCharIs(wchar_t c, bool ignoreCase = false) const;
  bool EndsWithChar(wchar_t c, bool ignoreCase = false) const;
  bool ContainsChar(wchar_t c) const;  // never true for NUL
  bool ContainsCharInRange(wchar_t low, wchar_t high) const;  // false when low >= high
  // 0 < index < length, the unit before index is c and the one before that is not.
  bool IsSingleCharBefore(int index, wchar_t c) const;
  bool IsMixedCase() const;
  bool IsNumeric(bool allowEmpty = false, bool allowSeparators = false) const;
  bool ValidateCharacters(bool letters, bool digits, const OVString& extra, int minLength,
                          int maxLength) const;
  // "\#" matches a decimal digit, "\\" a backslash, "\" with any other character any
  // character; everything else matches itself (folded unless caseSensitive).
  bool MatchesPattern(const wchar_t* pattern, bool caseSensitive) const;
  int GetAllocLength() const;  // the capacity field
  bool IsLocked() const;       // reference count is -1

  // Comparisons; 0 means equal. An empty or null text gives defaultResult.
  bool BeginsWith(const wchar_t* prefix, bool ignoreCase = false) const;
  int CompareBeginning(const wchar_t* text, bool caseSensitive = true, int defaultResult = 0) const;
  int CompareEnding(const wchar_t* text, bool caseSensitive = true, int defaultResult = 0) const;
  bool EndsWith(const wchar_t* suffix, bool ignoreCase = false) const;

  // Search: an index or -1; a start outside the text finds nothing.
  int FindChar(wchar_t c, int start = 0) const;  // NUL is never found
  int Find(const wchar_t* text, int start = 0) const;  // "" is found at start
  int FindNoCase(const wchar_t* text, int start = 0, bool returnEnd = false) const;
  int FindOneOf(const wchar_t* set, int start = 0) const;
  int FindUnescaped(wchar_t c, wchar_t escape, int start = 0) const;
  int FindNth(const wchar_t* text, int n, bool caseSensitive = true) const;
  int CountOccurrences(const wchar_t* text, bool caseSensitive = true) const;
  int ReverseFind(wchar_t c) const;
  int ReverseFindText(const wchar_t* text, bool caseSensitive = true) const;
  int ReverseFindOneOf(const wchar_t* set, int start = -1) const;  // -1: from the end
  // Text between an open and a close marker found at or after from. start and end
  // receive the span (end exclusive), the markers included when asked; nested counts
  // inner open markers; toEndWhenUnclosed lets an unclosed span run to the end.
  bool FindBetween(int* start, int* end, const wchar_t* open, const wchar_t* close,
                   bool caseSensitive = true, int from = 0, bool includeMarkers = false,
                   bool nested = false, bool toEndWhenUnclosed = false) const;
  OVString GetBetween(const wchar_t* open, const wchar_t* close, bool caseSensitive = true,
                      int from = 0, bool includeMarkers = false, bool nested = false,
                      bool toEndWhenUnclosed = false) const;
  OVString GetBetweenPos(int* start, int* end, const wchar_t* open, const wchar_t* close,
                         bool caseSensitive = true, int from = 0,
                         bool includeMarkers = false) const;
  // Appends every span as two integers (start, end). mode 0: not nested, next search
  // at start + 1; 1: nested, likewise; 2: nested, next search at the previous end.
  bool FindAllBetween(class OVIntArray& out, const wchar_t* open, const wchar_t* close,
                      bool caseSensitive = true, int from = 0, bool includeMarkers = false,
                      int mode = 0) const;
  OVString RightOfText(const wchar_t* marker, int from = 0, bool ignoreCase = false,
                       bool includeMarker = false) const;

  // Editing in place. Members returning "length" give the length afterwards.
  int Insert(int index, const wchar_t* text);
  int InsertChar(int index, wchar_t c);
  void Splice(int index, const wchar_t* text, int count);
  int ReplaceRange(int start, int end, const OVString& text);
  void ReplaceBetween(const wchar_t* open, const wchar_t* close, const OVString& text,
                      bool caseSensitive = true, int from = 0, bool includeMarkers = false);
  int ReplaceFirst(const wchar_t* find, const wchar_t* replacement, int start = 0);
  int Replace(const wchar_t* find, const wchar_t* replacement);
  int ReplaceNoCase(const wchar_t* find, const wchar_t* replacement, int limit = 0x7FFFFFFF);
  // Replaces every match of any find in one pass over the original text: the earliest
  // match wins, the lower index among matches at one position. Each match becomes
  // prefix + (the match itself with keepFound, else its replacement) + suffix; null
  // replacements, prefix and suffix add nothing. Returns the number of matches replaced.
  int ReplaceMany(const wchar_t* const* finds, const wchar_t* const* replacements, int count,
                  bool caseSensitive, int limit = 0x7FFFFFFF, bool keepFound = false,
                  const wchar_t* prefix = nullptr, const wchar_t* suffix = nullptr);
  int ReplaceChar(wchar_t from, wchar_t to);  // count replaced; NUL ends the text
  int RemoveChar(wchar_t c);                   // count removed
  int RemoveChars(const OVString& set);        // count removed
  void RemoveLeft(int n);
  void RemoveRight(int n);
  void RemoveBothEnds(int left, int right);
  void RemoveRange(int start, int count);
  void RemoveSpan(int start, int end);
  int Delete(int index, int count);  // Left(index) + MidToEnd(index + count); the length
  // Removes pairCount (start, end) spans given in ascending order of start; overlapping
  // spans merge, spans are cut at the end of the text. Returns the units removed.
  int RemoveRanges(const int* pairs, int pairCount);
  bool RemoveAfter(wchar_t c, bool removeIt, int start = 0);
  bool RemoveAfterText(const wchar_t* text, bool removeIt, bool caseSensitive = true,
                       int start = 0);
  void RemoveAfterIndex(int index, bool removeIt);
  bool RemoveAfterLast(wchar_t c, bool removeIt);
  bool RemoveAfterLastText(const wchar_t* text, bool removeIt, bool caseSensitive = true);
  bool RemoveBefore(wchar_t c, bool removeIt);
  bool RemoveBeforeText(const wchar_t* text, bool removeIt, bool caseSensitive = true);
  bool RemoveBeforeIndex(int index, bool removeIt);
  bool RemovePrefix(const wchar_t* prefix, bool caseSensitive = true);
  bool RemoveSuffix(const wchar_t* suffix, bool caseSensitive = true);
  int RemoveAllText(const OVString& text, bool caseSensitive = true);  // count removed
  int RemoveTextBetween(const wchar_t* open, const wchar_t* close, bool caseSensitive,
                        int from, bool includeMarkers, bool all, bool nested);
  int RemoveOccurrences(const wchar_t* open, const wchar_t* close, bool caseSensitive,
                        int from, bool includeMarkers);
  int StripTags();  // removes every <...> span, nested ones included
  void MakeLower();
  void MakeUpper();
  void Trim();
  void TrimLeft();
  void TrimRight();
  void TrimChar(wchar_t c);
  void TrimLeftChar(wchar_t c);
  void TrimRightChar(wchar_t c);
  void TrimChars(const wchar_t* set);
  void TrimLeftChars(const wchar_t* set);
  void TrimRightChars(const wchar_t* set);
  // Each line break (CR LF, lone CR, lone LF) becomes separator; with collapse a run of
  // line breaks becomes one separator.
  void FlattenLines(bool collapse, const OVString& separator);
  bool TruncateWithEllipsis(int maximum, bool cutAtLineBreak);
  void RemoveRepeatedLines();
  bool EscapeChars(const OVString& set, wchar_t escape);
  bool UnescapeChars(wchar_t escape);
  void DecodeBackslashEscapes(bool unicode, bool hex);
  void IncrementNumberSuffix(bool resetToOne);  // "Song" -> "Song (1)" -> "Song (2)"
  bool OutputDebug(bool addLineBreak = true) const;


  // ---- Substrings, tokens and patterns (OVStringTokens.cpp) ----
  // Arguments are clamped into the text; a result that is the whole text shares the
  // buffer.
  OVString Left(int n) const;
  OVString Right(int n) const;
  OVString Mid(int start, int count) const;  // the copy stops at an embedded NUL
  OVString MidToEnd(int start) const;
  // The text before the first character of set found at or after start (with that
  // character when includeIt); when none is found, the whole text or the empty text.
  OVString LeftOfAny(const OVString& set, bool includeIt = false, bool wholeWhenNotFound = true,
                     int start = 0) const;
  OVString LeftOfChar(wchar_t c, bool includeIt = false, bool wholeWhenNotFound = true,
                      int start = 0) const;
  // The text after the last character of set, likewise.
  OVString RightOfLastAny(const OVString& set, bool includeIt = false,
                          bool wholeWhenNotFound = true) const;
  OVString RightOfLastChar(wchar_t c, bool includeIt = false,
                           bool wholeWhenNotFound = true) const;
  // The leading (trailing) run of characters in set, plus the next one when includeNext.
  OVString LeftWhileIn(const OVString& set, bool includeNext = false) const;
  OVString LeftWhileChar(wchar_t c, bool includeNext = false) const;
  OVString RightWhileIn(const OVString& set, bool includeNext = false) const;
  OVString RightWhileChar(wchar_t c, bool includeNext = false) const;
  // The token at *position after skipping separators; *position moves past the next
  // separator, or becomes -1 when the text is used up. A position < 0 gives "".
  OVString NextToken(const wchar_t* separators, int* position) const;
  // The word (kind 2) or digit run (kind 3) around position; kind 0 and "" otherwise.
  // kind and start may be null.
  OVString GetWordAt(int position, int* kind, int* start, bool innerPunctuation) const;
  // Run extractors over a NUL-terminated text. GetRunAt grows the run forward and then
  // backward from *position and leaves *position at its first index; GetRunFrom grows
  // it forward only and leaves *position after it. False (out empty) without a run.
  static bool GetRunAt(const class OVCharPredicate& predicate, const wchar_t* text,
                       int* position, OVString& out);
  static bool GetRunFrom(const class OVCharPredicate& predicate, const wchar_t* text,
                         int* position, OVString& out);
  // Expands open ... close spans from the innermost outwards through expander; an open
  // or close marker directly preceded by escape (0: none) is ordinary text. Spans nest
  // at most kMaxMarkerDepth deep: an open marker inside that many open spans is text of
  // the innermost (every level copies its inner text once more as it closes, so deeper
  // nesting would cost time growing with the square of the text). False only for a null
  // expander.
  static constexpr int kMaxMarkerDepth = 128;
  bool ExpandMarkers(const OVString& open, const OVString& close,
                     class OVMarkerExpander* expander, wchar_t escape, int parameter);


  // ---- Length-prefixed field records (OVFieldRecords.cpp) ----
  // A field is "(" decimal length ":" value ")", the length counting UTF-16 units.
  // Writers append one field and return the new length.
  int SerializeText(const wchar_t* value);  // null writes the empty value "(0:)"
  int SerializeText(const OVString& value);  // every unit, NUL units included
  int SerializeInt(int value);
  int SerializeDouble(double value);
  // Reads the field at *position into out and moves past it. On failure out becomes
  // defaultValue (null = "") and the result is false. A length that overflows or runs
  // past the end of the text is refused.
  bool LoadField(int* position, OVString& out, const wchar_t* defaultValue = nullptr) const;
  int LoadInt(int* position, int defaultValue) const;
  // Take the first field of this string (removing it when asked).
  OVString& LoadText(OVString& out, const wchar_t* defaultValue, bool remove);
  int LoadIntAt(int defaultValue, bool remove);
  double LoadDouble(double defaultValue, bool remove);
  static bool IsFieldStart(const wchar_t* text);  // "(" digits ":"


  // ---- String array members (OVStringArray.cpp) ----
  // Appends the text of every span FindBetween finds, searching again from the end of
  // the previous span. Always true.
  bool CollectBetween(class OVStringArray& out, const wchar_t* open, const wchar_t* close,
                      bool caseSensitive = true, int from = 0, bool includeMarkers = false,
                      bool nested = false) const;
  // ReplaceMany with the pairs of the shorter list; the number of matches replaced.
  int ReplaceArrays(const class OVStringArray& finds, const class OVStringArray& replacements,
                    bool caseSensitive);
  // Empties out and kinds (freeing their blocks), then adds each token of the text with
  // its kind (kToken... in core/OVStringTokens.h); white space is left out with
  // skipSpace. TokenizeStrings does the same without kinds or inner punctuation.
  void Tokenize(class OVStringArray& out, class OVIntArray& kinds, bool skipSpace,
                bool innerPunctuation) const;
  void TokenizeStrings(class OVStringArray& out, bool skipSpace) const;
  // RegexSearchText (core/OVStringTokens.h) over this text, the groups into captures.
  bool RegexSearch(const OVString& pattern, bool caseSensitive, class OVStringArray& captures,
                   class OVRegexCache* cache, int* matchStart, int* charactersAfter) const;


  // ---- Articles, capitals and spacing (OVStringArticles.cpp) ----
  // Small English rules for names of artists, albums and titles. Articles are "the" and,
  // unless theOnly, "an" and "a", compared ignoring case: leading as the word and one
  // space, trailing as ", " and the word at the very end.
  bool BeginsWithArticle(bool theOnly) const;
  bool EndsWithArticle(bool theOnly) const;
  // 4 for a leading "the ", 3 for "an ", 2 for "a " (not with theOnly), else 0; null: 0.
  static int ArticleLength(const wchar_t* text, bool theOnly);
  int ArticlePosition(bool theOnly) const;  // 1 trailing, -1 leading, 0 none
  // "Beatles, The" -> "The Beatles" for word "the" (the ending keeps its letter case);
  // nothing unless at least one character stands before the comma.
  void MoveTrailingArticle(const wchar_t* word);
  void MoveTrailingArticles(bool theOnly);  // "the", then "an" and "a"
  // "The Beatles" -> "Beatles, The"; nothing for a null or empty word.
  void MoveLeadingArticleToEnd(const wchar_t* word);
  void MoveLeadingArticles(bool theOnly);   // "the", then "an" and "a"
  void RemoveLeadingArticle(bool theOnly);
  int RemoveArticles(bool theOnly);         // leading, then trailing; the length afterwards
  // Leading characters among ! " # $ ' ( ) * ? [ ] _ (symbols that sort keys skip).
  static int CountLeadingSymbols(const wchar_t* text);
  // Upper-cases the first cased character (nothing when a digit comes first), and the
  // character after an apostrophe behind it unless the letter is 'I' (O'Brien, I'm).
  void CapitalizeFirstLetter();
  // Puts spaces between words written together: helloWorld, XMLFile, Track12; keeps
  // McCartney, U.S.A. and acronyms together.
  void SeparateWords();
  void CollapseSpaces();        // until no two spaces remain
  void UnderscoresToSpaces();
  // "--" -> "-" and "- -" -> "-" (one pass each), then "  " -> " ", "( " -> "(" and
  // " )" -> ")" until nothing changes.
  void TidyDashesAndSpaces();
  // EditDistance(other) <= min(own length / 4, 3).
  bool IsSimilar(const OVString& other) const;
  // Inserts separator after every sentencesPerParagraph sentences (not after the last);
  // nothing when sentencesPerParagraph < 1.
  void BreakIntoParagraphs(int sentencesPerParagraph, const OVString& separator);


  // ---- Text rules (OVTextRules.cpp) ----
  // Comparisons fold case with OVStringManager::FoldChar.
  // The longest common subsequence of this text and other, its characters taken from
  // this text; linear memory (core/OVTextRules.h).
  OVString CommonSubsequence(const OVString& other) const;
  // The Levenshtein distance, or INT_MAX as soon as it must exceed limit (at once when
  // the lengths differ by more). Memory linear in the shorter text; time limited to a
  // band of 2 x limit + 1 cells per row when limit is below both lengths.
  int EditDistance(const OVString& other, int limit = 0x7FFFFFFF) const;
  // Word by word between the separators . space \ - & ( ) _ [ ] ; / (runs of them are
  // tokens that pass unchanged). Each word is lower-cased, then mode 0: first, last and
  // words not after a single space capitalised, the others unless they are small words
  // ("of", "the", ...); 1: every word capitalised; 2: only the first; 3: upper case;
  // 4: lower case. Except in mode 4 the words "dj", "ac", "dc", "uk", "ii", ... are
  // upper-cased. Other modes change nothing.
  void TitleCase(int mode);
  // In order, each when asked: UnderscoresToSpaces, TidyDashesAndSpaces, spaces and '-'
  // trimmed from both ends, TitleCase(titleCaseMode) line by line (-1: none),
  // MoveLeadingArticleToEnd for "the" (and "an", "a" unless onlyThe).
  void CleanTitle(bool cleanDashes, int titleCaseMode, bool underscoresToSpaces, bool trimDashes,
                  bool moveArticles, bool onlyThe);
  // Removes empty brackets and stray dashes; the text "x" becomes empty.
  void CleanBrackets();
  // Empties out and adds the sentences, each with its trailing white space, so that
  // joining them gives the text back. Always true.
  bool SplitSentences(class OVStringArray& out) const;
  // file -> files, item) -> items), gallery -> galleries; people and texts ending in s,
  // S or '\' stay.
  void MakePlural();
  // Removes ", the" (and ", an", then ", a", unless onlyThe) from the end, ignoring
  // case; the length afterwards.
  int RemoveTrailingArticle(bool onlyThe);


  // ---- Pattern scanner (OVPatternScanner.cpp) ----
  // Lays a pattern over subject and stores its captures into targets (one per capture,
  // in pattern order: int or unsigned for %d and %x, int64_t or uint64_t for %l,
  // OVString for %s and %w). Syntax and limits: core/OVPatternScanner.h. False for an
  // invalid pattern, targets that do not fit its captures, no match, or a scan past its
  // limits; targets are then unchanged.
  template <typename... Targets>
  static bool ScanPattern(const OVString& subject, const wchar_t* pattern, bool ignoreCase,
                          Targets*... targets) {
    const OVScanTarget list[] = {OVScanTarget(targets)..., OVScanTarget()};
    return ScanPatternList(subject, pattern, nullptr, nullptr, ignoreCase, list,
                           static_cast<int>(sizeof...(Targets)));
  }
  // The same, also giving the subject text before the match and after it (both left as
  // they were for an empty pattern).
  template <typename... Targets>
  static bool ScanPatternEx(const OVString& subject, const wchar_t* pattern, OVString& prefix,
                            OVString& suffix, bool ignoreCase, Targets*... targets) {
    const OVScanTarget list[] = {OVScanTarget(targets)..., OVScanTarget()};
    return ScanPatternList(subject, pattern, &prefix, &suffix, ignoreCase, list,
                           static_cast<int>(sizeof...(Targets)));
  }
  // One target of a scan: its kind and where it lies.
  struct OVScanTarget {
    enum Kind { kNone, kInt32, kInt64, kText };
    Kind kind = kNone;
    void* target = nullptr;
    OVScanTarget() = default;
    OVScanTarget(int* value) : kind(kInt32), target(value) {}                    // NOLINT
    OVScanTarget(unsigned* value) : kind(kInt32), target(value) {}               // NOLINT
    OVScanTarget(long long* value) : kind(kInt64), target(value) {}              // NOLINT
    OVScanTarget(unsigned long long* value) : kind(kInt64), target(value) {}     // NOLINT
    OVScanTarget(OVString* value) : kind(kText), target(value) {}                // NOLINT
  };
  static bool ScanPatternList(const OVString& subject, const wchar_t* pattern, OVString* prefix,
                              OVString* suffix, bool ignoreCase, const OVScanTarget* targets,
                              int targetCount);


  // ---- Clipboard and cookies (system/web/OVCoreWebMembers.cpp) ----
  // Defined in the system layer (system/web/OVWeb.h); a program that calls them links
  // the system library.
  bool FromClipboard();  // GetClipboardText with no window
  bool ToClipboard() const;  // SetClipboardText with no window, other formats emptied
  bool FromInternetCookie(const OVString& url);  // GetInternetCookie
  // SetInternetCookie(url, name, this text, 365 days); an empty text deletes the cookie.
  bool ToInternetCookie(const OVString& url, const OVString& name) const;

  // ---- Paths and notices (defined in the system layer) ----
  // Declared here, defined in system/paths/OVStringPaths.cpp and
  // system/dialogs/OVStringNotices.cpp: they forward to path functions and message
  // boxes of the system library, which the core never includes. Only programs that
  // link the system library may call them.
  // Appends folder and one ''; this text must already end with its separator.
  void AddFolder(const OVString& folder);
  // Exactly one trailing '' ("" stays "", a bare "\\" pair stays a pair).
  void FixTrailingBackslash();
  // Adds or raises the file name's counter ("a.mp3" -> "a (1).mp3"); folder kept,
  // extension in lower case.
  void IncrementFileNumber(bool resetToOne);
  // Shows the text in a message box captioned with the localized word "Information".
  bool ShowAsInformation() const;


 private:
  friend class OVStringWriter;

  OVStringHeader* Header() const { return OVStringHeader::FromText(text_); }
  // Gives up this string's hold on its buffer without touching text_.
  static void ReleaseText(wchar_t* text);
  // Copies through the process manager (stops at an embedded NUL).
  static wchar_t* CopyText(const OVString& source, OVStringAllocator* manager);
  // Locks for newLength characters keeping the text, grows by RoundCapacity.
  wchar_t* LockForAppend(int newLength);

  wchar_t* text_;  // never null: an empty string points at the shared empty string
};

static_assert(sizeof(OVString) == sizeof(void*), "OVString is exactly one pointer");

// Fills a fresh buffer directly (number writing). The target points at the buffer
// from construction; End (or the destructor) writes the terminator after the counted
// characters and stores the count as the length, so a string whose filling stops
// early is still consistent.
class OVStringWriter {
 public:
  // Replaces target's buffer by a fresh one with room for `capacity` characters,
  // made by `allocator` (null = the process manager).
  OVStringWriter(OVString& target, int capacity, OVStringAllocator* allocator = nullptr);
  ~OVStringWriter() { End(); }
  OVStringWriter(const OVStringWriter&) = delete;
  OVStringWriter& operator=(const OVStringWriter&) = delete;

  // The constructor with the process manager, inline where OVStringThreadCache.h is
  // included: core's readers that make one string per value read (the XML document's
  // field reads) save the call and keep the writer in registers.
  struct Inline {};
  inline OVStringWriter(OVString& target, int capacity, Inline);

  wchar_t* GetBuffer() const { return header_->Text(); }
  int GetCapacity() const { return header_->capacity - 1; }  // characters, not cells
  int GetCount() const { return count_; }
  // After writing through GetBuffer; clamped to capacity.
  void SetCount(int count) {
    const int capacity = GetCapacity();
    count_ = count < 0 ? 0 : (count > capacity ? capacity : count);
  }
  bool Put(wchar_t c);              // false when full
  // Idempotent; only touches the buffer while the target still holds it.
  void End() {
    if (ended_) return;
    ended_ = true;
    if (*text_ != header_->Text()) return;
    header_->Text()[count_] = L'\0';
    header_->length = count_;
  }

 private:
  // A block of the process manager for `capacity` characters (>= 0), the calling
  // thread's cache looked at first (OVStringThreadCache.h).
  static inline OVStringHeader* MakeProcessBlock(int capacity);
  // Both constructors' end: the fresh buffer reads as empty, and the target gives up
  // its old buffer and points at the fresh one.
  inline void Start(OVString& target);

  wchar_t** text_;                  // the target string's text pointer
  int count_ = 0;                   // characters written
  OVStringHeader* header_;          // the buffer being filled
  bool ended_ = false;
};

// Number of UTF-16 units before the terminating zero; text must not be null.
int WideTextLength(const wchar_t* text);
namespace ovcore {
// The same length with a null text read as empty (the editing members take null for "").
inline int TextLengthOrZero(const wchar_t* text) { return text == nullptr ? 0 : static_cast<int>(std::wcslen(text)); }
}  // namespace ovcore
// True when text starts with "<XMLPH version=" ignoring case (null gives false).
bool IsXMLPHText(const wchar_t* text);
