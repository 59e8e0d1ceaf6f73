#pragma once
// The contents of every kind of ID3v2 frame this library understands, in one
// table-driven codec: the kind of a frame id, the decoding of a frame's contents into
// named parts, and the building of contents from a field's values.
//
//   kind  frames                                   parts
//    0    T... (every other id beginning with T)    "Text Encoding", "Value"
//    1    TXXX                                      "Text Encoding", "Description", "Value"
//    2    COMM, QZGN, USLT                          "Text Encoding", "Language ID",
//                                                   "Description", "Value"
//    3    APIC                                      "Text Encoding", "Mime Type",
//                                                   "Picture Type", "Description",
//                                                   "Value" (the image as base64)
//    4    POPM                                      "Value" (rating 0-5)
//    5    PCST                                      "Value" (decimal)
//    6    W... except WXXX                          "Value"
//    7    PRIV                                      "Description" (owner), "Value" (base64)
//   -1    anything else (WXXX included)             none; written back unchanged
//
// Contents are what follows a frame's header once the extra bytes of its flags, its
// own unsynchronisation and compression have been dealt with (CID3v2Frame does that).
// A body too short for its kind gives the defaults (encoding 0, picture type 3, empty
// strings, rating 0) rather than an error.
//
// Threading: free functions over caller memory.

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVPropertySet.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"

enum ID3FrameKind : int {
  kID3KindUnknown = -1,
  kID3KindText = 0,
  kID3KindUserText = 1,
  kID3KindComment = 2,
  kID3KindPicture = 3,
  kID3KindRating = 4,
  kID3KindPodcast = 5,
  kID3KindUrl = 6,
  kID3KindPrivate = 7,
};

// Names of the parts.
extern const wchar_t kID3PartEncoding[];     // "Text Encoding"
extern const wchar_t kID3PartDescription[];  // "Description"
extern const wchar_t kID3PartLanguage[];     // "Language ID"
extern const wchar_t kID3PartMimeType[];     // "Mime Type"
extern const wchar_t kID3PartPictureType[];  // "Picture Type"
extern const wchar_t kID3PartValue[];        // "Value"

// Kind of a four-character frame id (table above; tested in the order TXXX, APIC,
// POPM, T..., PCST, W..., COMM/QZGN/USLT, PRIV).
int GetFrameKind(const char id[4]);

// Replaces parts by the decoded contents. withBulkValue false leaves out the "Value"
// of kinds 3 and 7, whose base64 text is as large as the data, for callers that only
// match descriptions and picture types. False for kind -1 (no parts).
bool DecodeFrameParts(int kind, const uint8_t* contents, int length, OVPropertySet& parts, bool withBulkValue);

// Where the image of picture contents starts (kind 3); false when the contents end
// before it.
bool FindPictureData(const uint8_t* contents, int length, int* offset);

// The encoding new text contents use: 1 (UTF-16 with a mark) when any text they will
// hold has a character of 128 or above, else 0.
int ChooseTextEncoding(const OVString& description, const OVStringArray& values);

// Builds the contents of a frame of kind 0, 1, 2, 4, 5, 6 or 7 from its field's
// values (one value except for list fields) and, for kinds 1, 2 and 7, the field map's
// description (kind 7: the owner identifier). Kind 4 takes the rating 0-5, kind 5 a
// number, kind 7 the private bytes as base64 text. False (body empty) for kinds 3
// and -1: pictures are built by BuildPictureFrameData from a loaded image.
bool BuildFrameContents(int kind, const OVString& description, const OVStringArray& values, OVByteBuffer& body);

// Picture contents: encoding 0, the MIME type with its zero byte, the picture type,
// the description "Picture" with its zero byte, then the image.
void BuildPictureFrameData(OVByteBuffer& body, const OVByteBuffer& image, const OVString& mimeType,
                           int pictureType);

// Rebuilds the contents of a version 2.2 PIC frame (encoding, three-character image
// format, picture type, description, image) as APIC contents: the format becomes a
// MIME type ("JPG" image/jpeg, "PNG" image/png, otherwise "image/" and the format in
// lower case); encoding, picture type, description bytes and image are kept. False
// when the contents end inside the fixed fields.
bool ConvertV22PictureContents(const uint8_t* contents, int length, OVByteBuffer& out);

// The POPM rating byte of a rating 0-5 and back.
int RatingFromPopularimeter(int ratingByte);
int PopularimeterFromRating(int rating);

// The field whose value is a path: the picture of an APIC frame written to a temporary
// file when read, an image file loaded into one when written.
constexpr wchar_t kID3ImageFileField[] = L"Image File";
// The extension of a file holding a picture of mimeType, whatever its case ("image/PNG"
// is a PNG picture): the first of bmp, jpeg, jpg, gif, png, tiff, tif the type contains,
// jpeg as "jpg" and tiff as "tif"; "jpg" when it contains none.
const wchar_t* PictureFileExtension(OVString mimeType);
