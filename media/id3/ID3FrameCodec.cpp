/*
 * Translates the contents of ID3v2 frames into named parts and back. GetFrameKind maps a frame id
 * to a kind; DecodeFrameParts and BuildFrameContents look that kind up in one table and call its
 * decoder or builder. A decoder walks the bytes with a position that each text read moves on, so
 * the fields must be read in their stored order. Pictures have no builder in the table and are put
 * together by BuildPictureFrameData. Nothing is kept between calls.
 */
#include "media/id3/ID3FrameCodec.h"

#include <cstring>

#include "media/id3/ID3TextCodec.h"

const wchar_t kID3PartEncoding[] = L"Text Encoding";
const wchar_t kID3PartDescription[] = L"Description";
const wchar_t kID3PartLanguage[] = L"Language ID";
const wchar_t kID3PartMimeType[] = L"Mime Type";
const wchar_t kID3PartPictureType[] = L"Picture Type";
const wchar_t kID3PartValue[] = L"Value";

namespace {

// ---- Kind of an id: the first rule that matches (prefixLength characters) ----
struct KindRule {
  char id[5];
  int prefixLength;
  int kind;
};

// The order matters: TXXX must stand before T and WXXX before W, or the one-letter rule would take
// them. TIT2 fails the first rules and matches T, so it is text. WXXX is given the unknown kind,
// which has no codec.
constexpr KindRule kKindRules[] = {
    {"TXXX", 4, kID3KindUserText}, {"APIC", 4, kID3KindPicture}, {"POPM", 4, kID3KindRating},
    {"T", 1, kID3KindText},        {"PCST", 4, kID3KindPodcast}, {"WXXX", 4, kID3KindUnknown},
    {"W", 1, kID3KindUrl},         {"COMM", 4, kID3KindComment}, {"QZGN", 4, kID3KindComment},
    {"USLT", 4, kID3KindComment},  {"PRIV", 4, kID3KindPrivate},
};

// JPEG start-of-image mark and the PNG signature: a picture frame whose image follows
// the picture type directly (some writers leave out the description).
constexpr uint8_t kJpegMark[] = {0xFF, 0xD8};
constexpr uint8_t kPngSignature[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// The length is compared first, so memcmp never reads past the contents; a negative count of
// available bytes simply gives false.
bool StartsWith(const uint8_t* bytes, int available, const uint8_t* prefix, int count) {
  return available >= count && std::memcmp(bytes, prefix, static_cast<size_t>(count)) == 0;
}

// Empty contents are treated as if the encoding byte were 0.
int EncodingAt(const uint8_t* contents, int length) { return length > 0 ? contents[0] : 0; }

OVString Base64Of(const uint8_t* bytes, int count) {
  OVString text;
  if (count > 0) text.FromBytesBase64(bytes, count);
  return text;
}

// ---- Decoders, one per kind ----

void DecodeText(const uint8_t* c, int length, OVPropertySet& parts, bool) {
  const int encoding = EncodingAt(c, length);
  // Byte 0 is the encoding, so the text starts at 1.
  int position = 1;
  parts.SetInt(kID3PartEncoding, encoding);
  parts.SetString(kID3PartValue, ReadTextStrings(encoding, c, length, position, false), false);
}

void DecodeUserText(const uint8_t* c, int length, OVPropertySet& parts, bool) {
  const int encoding = EncodingAt(c, length);
  int position = 1;
  parts.SetInt(kID3PartEncoding, encoding);
  // The last argument is true for a field with others behind it and false for the final one. The
  // first call leaves position at the start of the value.
  parts.SetString(kID3PartDescription, ReadTextStrings(encoding, c, length, position, true), false);
  parts.SetString(kID3PartValue, ReadTextStrings(encoding, c, length, position, false), false);
}

void DecodeComment(const uint8_t* c, int length, OVPropertySet& parts, bool) {
  const int encoding = EncodingAt(c, length);
  int language = 0;
  // Packs the three language bytes into one number, the first one highest: "eng" (65 6E 67)
  // becomes 0x656E67. Bytes missing from a short frame count as 0.
  for (int i = 1; i <= 3; ++i) language = language * 256 + (i < length ? c[i] : 0);
  int position = 4;
  parts.SetInt(kID3PartEncoding, encoding);
  parts.SetInt(kID3PartLanguage, language);
  parts.SetString(kID3PartDescription, ReadTextStrings(encoding, c, length, position, true), false);
  parts.SetString(kID3PartValue, ReadTextStrings(encoding, c, length, position, false), false);
}

// Reads the fields in front of the image; position ends where the image starts.
void ReadPictureFields(const uint8_t* c, int length, int* encoding, OVString* mimeType, int* pictureType,
                       OVString* description, int* position) {
  *encoding = EncodingAt(c, length);
  *position = 1;
  *mimeType = ReadTextStrings(kID3EncodingAnsi, c, length, *position, true);
  *pictureType = 3;
  // The type stays 3, the standard's front cover, when the contents end before the type byte.
  if (*position < length) *pictureType = c[(*position)++];
  const int rest = length - *position;
  if (*position <= length &&
      (StartsWith(c + *position, rest, kJpegMark, 2) || StartsWith(c + *position, rest, kPngSignature, 8))) {
    // The position is not moved here, so the image starts where the description would have been. A
    // UTF-16 byte order mark, FF FE or FE FF, matches neither signature, so a description that
    // opens with one is still read as text.
    description->Empty();
  } else {
    *description = ReadTextStrings(*encoding, c, length, *position, true);
  }
}

void DecodePicture(const uint8_t* c, int length, OVPropertySet& parts, bool withBulkValue) {
  int encoding = 0;
  int pictureType = 3;
  int position = 0;
  OVString mimeType;
  OVString description;
  ReadPictureFields(c, length, &encoding, &mimeType, &pictureType, &description, &position);
  parts.SetInt(kID3PartEncoding, encoding);
  parts.SetString(kID3PartMimeType, mimeType, false);
  parts.SetInt(kID3PartPictureType, pictureType);
  parts.SetString(kID3PartDescription, description, false);
  // Base64 makes the data a third larger, 300 KB becoming 400 KB, so a caller that doesn't need
  // the image passes false. The value part is then not set at all, whereas an image without bytes
  // gives an empty one.
  if (withBulkValue) {
    parts.SetString(kID3PartValue, position < length ? Base64Of(c + position, length - position) : OVString(),
                    false);
  }
}

void DecodeRating(const uint8_t* c, int length, OVPropertySet& parts, bool) {
  int position = 0;
  // The call is made for its effect on position, which has to pass the address to reach the rating
  // byte.
  ReadTextStrings(kID3EncodingAnsi, c, length, position, true);  // the e-mail address, not kept
  parts.SetInt(kID3PartValue, RatingFromPopularimeter(position < length ? c[position] : 0));
}

void DecodePodcast(const uint8_t* c, int length, OVPropertySet& parts, bool) {
  // Little-endian, as the files this library wrote before hold it.
  int value = 0;
  // Contents of fewer than four bytes give 0.
  if (length >= 4)
    value = static_cast<int>(static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) |
                             (static_cast<uint32_t>(c[2]) << 16) | (static_cast<uint32_t>(c[3]) << 24));
  parts.SetInt(kID3PartValue, value);
}

void DecodeUrl(const uint8_t* c, int length, OVPropertySet& parts, bool) {
  // A link has no encoding byte, so reading starts at 0.
  int position = 0;
  parts.SetString(kID3PartValue, ReadTextStrings(kID3EncodingAnsi, c, length, position, false), false);
}

void DecodePrivate(const uint8_t* c, int length, OVPropertySet& parts, bool withBulkValue) {
  int position = 0;
  parts.SetString(kID3PartDescription, ReadTextStrings(kID3EncodingAnsi, c, length, position, true), false);
  if (withBulkValue) {
    parts.SetString(kID3PartValue, position < length ? Base64Of(c + position, length - position) : OVString(),
                    false);
  }
}

// ---- Builders, one per kind ----

OVString FirstValue(const OVStringArray& values) { return values.GetCount() > 0 ? values[0] : OVString(); }

bool BuildText(const OVString&, const OVStringArray& values, OVByteBuffer& body) {
  const int encoding = ChooseTextEncoding(OVString(), values);
  body.AppendFill(static_cast<uint8_t>(encoding), 1);
  AppendEncodedTexts(encoding, values, body);
  return true;
}

bool BuildUserText(const OVString& description, const OVStringArray& values, OVByteBuffer& body) {
  // The frame has one encoding byte for both description and values, so the choice must look at
  // all of them before anything is appended.
  const int encoding = ChooseTextEncoding(description, values);
  body.AppendFill(static_cast<uint8_t>(encoding), 1);
  AppendEncodedText(encoding, description, body);
  AppendEncodedTexts(encoding, values, body);
  return true;
}

bool BuildComment(const OVString& description, const OVStringArray& values, OVByteBuffer& body) {
  const int encoding = ChooseTextEncoding(description, values);
  body.AppendFill(static_cast<uint8_t>(encoding), 1);
  // No language: readers that stored these files before rely on three zero bytes.
  body.AppendFill(0, 3);
  AppendEncodedText(encoding, description, body);
  AppendEncodedTexts(encoding, values, body);
  return true;
}

bool BuildRating(const OVString&, const OVStringArray& values, OVByteBuffer& body) {
  body.AppendFill(0, 1);  // no e-mail address
  // A rating of 4 gives the two bytes 0 and 192.
  body.AppendFill(static_cast<uint8_t>(PopularimeterFromRating(FirstValue(values).ToInt())), 1);
  return true;
}

bool BuildPodcast(const OVString&, const OVStringArray& values, OVByteBuffer& body) {
  const uint32_t value = static_cast<uint32_t>(FirstValue(values).ToInt());
  // Lowest byte first, to match DecodePodcast: 258 is stored as 02 01 00 00.
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  body.Append(bytes, 4);
  return true;
}

bool BuildUrl(const OVString&, const OVStringArray& values, OVByteBuffer& body) {
  // Only the first value is stored; further ones are dropped.
  AppendEncodedText(kID3EncodingAnsi, FirstValue(values), body);
  return true;
}

bool BuildPrivate(const OVString& description, const OVStringArray& values, OVByteBuffer& body) {
  AppendEncodedText(kID3EncodingAnsi, description, body);
  OVByteBuffer bytes;
  // The value arrives as Base64, the form DecodePrivate hands out. When it decodes to nothing, the
  // frame holds the description alone.
  bytes.FromBase64(FirstValue(values));
  if (bytes.GetLength() > 0) body.Append(bytes.GetData(), bytes.GetLength());
  return true;
}

using Decoder = void (*)(const uint8_t*, int, OVPropertySet&, bool);
using Builder = bool (*)(const OVString&, const OVStringArray&, OVByteBuffer&);

struct KindCodec {
  int kind;
  Decoder decode;
  Builder build;  // null: not built from values
};

// Each row pairs a decoder with the builder for the same byte layout, so a change to one needs the
// same change in the other. A kind without a row is refused by both public functions.
constexpr KindCodec kCodecs[] = {
    {kID3KindText, DecodeText, BuildText},
    {kID3KindUserText, DecodeUserText, BuildUserText},
    {kID3KindComment, DecodeComment, BuildComment},
    {kID3KindPicture, DecodePicture, nullptr},
    {kID3KindRating, DecodeRating, BuildRating},
    {kID3KindPodcast, DecodePodcast, BuildPodcast},
    {kID3KindUrl, DecodeUrl, BuildUrl},
    {kID3KindPrivate, DecodePrivate, BuildPrivate},
};

const KindCodec* CodecOf(int kind) {
  for (const KindCodec& codec : kCodecs) {
    if (codec.kind == kind) return &codec;
  }
  return nullptr;
}

}  // namespace

// Compares at most four bytes, so the id needs no terminating null.
int GetFrameKind(const char id[4]) {
  for (const KindRule& rule : kKindRules) {
    if (std::memcmp(id, rule.id, static_cast<size_t>(rule.prefixLength)) == 0) return rule.kind;
  }
  return kID3KindUnknown;
}

bool DecodeFrameParts(int kind, const uint8_t* contents, int length, OVPropertySet& parts, bool withBulkValue) {
  parts.Clear();
  const KindCodec* codec = CodecOf(kind);
  if (codec == nullptr) return false;
  // Null contents are passed on with length 0, which makes the decoders fall back to their
  // defaults.
  codec->decode(contents, contents != nullptr ? length : 0, parts, withBulkValue);
  return true;
}

bool FindPictureData(const uint8_t* contents, int length, int* offset) {
  int encoding = 0;
  int pictureType = 3;
  OVString mimeType;
  OVString description;
  // Uses the same walk as DecodePicture, so both agree on where the image starts. An offset equal
  // to length still returns true and means a picture without bytes.
  ReadPictureFields(contents, length, &encoding, &mimeType, &pictureType, &description, offset);
  return *offset <= length;
}

int ChooseTextEncoding(const OVString& description, const OVStringArray& values) {
  // The description counts too: a field name outside ASCII written through the code
  // page could not be found again by its name.
  if (HasNonAsciiChar(description)) return kID3EncodingUtf16;
  for (int i = 0; i < values.GetCount(); ++i) {
    // One character outside ASCII in any value switches the whole frame to UTF-16, the plain
    // values included.
    if (HasNonAsciiChar(values[i])) return kID3EncodingUtf16;
  }
  return kID3EncodingAnsi;
}

bool BuildFrameContents(int kind, const OVString& description, const OVStringArray& values, OVByteBuffer& body) {
  // The body is emptied before the lookup, so a refused kind, pictures among them, leaves it
  // empty.
  body.SetSize(0, false);
  const KindCodec* codec = CodecOf(kind);
  if (codec == nullptr || codec->build == nullptr) return false;
  return codec->build(description, values, body);
}

void BuildPictureFrameData(OVByteBuffer& body, const OVByteBuffer& image, const OVString& mimeType,
                           int pictureType) {
  body.SetSize(0, false);
  body.AppendFill(kID3EncodingAnsi, 1);
  AppendEncodedText(kID3EncodingAnsi, mimeType, body);
  // One byte is stored, so only the low eight bits of the type are kept.
  body.AppendFill(static_cast<uint8_t>(pictureType), 1);
  AppendEncodedText(kID3EncodingAnsi, OVString(L"Picture"), body);
  if (image.GetLength() > 0) body.Append(image.GetData(), image.GetLength(), 0);
}

bool ConvertV22PictureContents(const uint8_t* contents, int length, OVByteBuffer& out) {
  out.SetSize(0, false);
  // Five bytes are the least that can work: encoding, a three-letter format and the picture type.
  // Exactly five is accepted and means no description or image follows.
  if (contents == nullptr || length < 5) return false;
  const int encoding = contents[0];
  char format[4] = {static_cast<char>(contents[1]), static_cast<char>(contents[2]), static_cast<char>(contents[3]), 0};
  OVString mimeType;
  if (_stricmp(format, "JPG") == 0) {
    mimeType = L"image/jpeg";
  } else if (_stricmp(format, "PNG") == 0) {
    mimeType = L"image/png";
  } else {
    OVString formatText;
    // A format other than JPG and PNG is turned into a MIME type by its lower-case letters: GIF
    // gives image/gif.
    formatText.FromAnsi(format, 3, false);
    formatText.MakeLower();
    mimeType = OVString(L"image/") + formatText;
  }
  out.AppendFill(static_cast<uint8_t>(encoding), 1);
  AppendEncodedText(kID3EncodingAnsi, mimeType, out);
  out.AppendFill(contents[4], 1);
  // The description (bytes and terminator in the frame's encoding) and the image
  // follow unchanged.
  out.Append(contents + 5, length - 5);
  return true;
}

// Splits 1 to 255 into five bands of 51. The values PopularimeterFromRating writes for one to five
// stars, 1, 64, 128, 192 and 255, each fall in their own band, so a rating survives being saved
// and read again.
int RatingFromPopularimeter(int ratingByte) {
  if (ratingByte <= 0) return 0;
  if (ratingByte <= 51) return 1;
  if (ratingByte <= 102) return 2;
  if (ratingByte <= 153) return 3;
  if (ratingByte <= 204) return 4;
  return 5;
}

int PopularimeterFromRating(int rating) {
  switch (rating) {
    case 1: return 1;
    case 2: return 64;
    case 3: return 128;
    case 4: return 192;  // players that read these files map 192 to four stars
    case 5: return 255;
    // A rating of 6 or more is stored as 0, which reads back as no rating.
    default: return rating >= 6 ? 0 : (rating & 0xFF);
  }
}

// The type is taken by value, so lower-casing it doesn't touch the caller's string.
const wchar_t* PictureFileExtension(OVString mimeType) {
  mimeType.MakeLower();
  struct Choice {
    const wchar_t* contained;
    const wchar_t* extension;
  };
  static const Choice kChoices[] = {{L"bmp", L"bmp"}, {L"jpeg", L"jpg"}, {L"jpg", L"jpg"}, {L"gif", L"gif"},
                                    {L"png", L"png"}, {L"tiff", L"tif"}, {L"tif", L"tif"}};
  for (const Choice& choice : kChoices) {
    // The first row whose text occurs anywhere in the type wins, so IMAGE/TIFF gives tif. An empty
    // or unknown type ends up as jpg.
    if (mimeType.Find(choice.contained) >= 0) return choice.extension;
  }
  return L"jpg";
}
