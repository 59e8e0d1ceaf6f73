/*
 * Keeps one ID3v2 frame as stored, header and body bytes, and decodes its parts when they are
 * first asked for. GetContents undoes the storage format, DecodeFrameParts splits the result into
 * parts_, and state_ records how far that went. Pictures and private frames can be decoded without
 * their bulky value, which is fetched by a second decode if needed. Any change to header, flags or
 * body resets state_, so the next query decodes afresh.
 */
#include "media/id3/CID3v2Frame.h"

#include <cstring>

#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3FrameHeader.h"
#include "media/id3/ID3FrameInflate.h"
#include "media/id3/ID3Unsynchronisation.h"

CID3v2Frame::CID3v2Frame() : id_{}, sizeBytes_{}, flags_(0), version_(3), kind_(kID3KindUnknown),
                             state_(PartsState::kNotDecoded) {}

CID3v2Frame::~CID3v2Frame() = default;

void CID3v2Frame::SetHeader(const char id[4], const uint8_t sizeBytes[4], uint16_t flags, int majorVersion) {
  std::memcpy(id_, id, 4);
  std::memcpy(sizeBytes_, sizeBytes, 4);
  flags_ = flags;
  // Versions below 4 are handled as 3, higher ones as 4.
  version_ = majorVersion >= 4 ? 4 : 3;
  kind_ = GetFrameKind(id_);
  state_ = PartsState::kNotDecoded;
}

void CID3v2Frame::SetData(const uint8_t* bytes, int length) {
  if (bytes != nullptr && length > 0) {
    data_.SetData(bytes, length);
  } else {
    data_.SetSize(0, false);
  }
  state_ = PartsState::kNotDecoded;
}

void CID3v2Frame::SetData(const OVByteBuffer& body) { SetData(body.GetData(), body.GetLength()); }

void CID3v2Frame::Build(const char id[4], const OVByteBuffer& body, int majorVersion) {
  uint8_t sizeBytes[4];
  EncodeFrameSize(majorVersion, static_cast<uint32_t>(body.GetLength()), sizeBytes);
  SetHeader(id, sizeBytes, 0, majorVersion);
  SetData(body);
}

// The flags decide how GetContents reads the body, so parts decoded under the old flags no longer
// count.
void CID3v2Frame::ClearFlags(uint16_t bits) {
  flags_ = static_cast<uint16_t>(flags_ & ~bits);
  state_ = PartsState::kNotDecoded;
}

// SetData leaves the stored size alone; call this after changing the body and before writing the
// header out.
void CID3v2Frame::UpdateSizeBytes() {
  EncodeFrameSize(version_, static_cast<uint32_t>(data_.GetLength()), sizeBytes_);
}

bool CID3v2Frame::HasId(const char* id) const { return std::memcmp(id_, id, 4) == 0; }

OVString CID3v2Frame::GetIdText() const {
  OVString text;
  text.FromAnsi(id_, 4, false);
  return text;
}

// On success contents points into data_ or into scratch, so it lasts while both stay unchanged.
// Encrypted frames fail.
bool CID3v2Frame::GetContents(OVByteBuffer& scratch, const uint8_t** contents, int* length) const {
  ID3FrameFormat format;
  if (!ReadFrameFormat(version_, flags_, data_.GetData(), data_.GetLength(), &format) || format.encrypted)
    return false;
  const uint8_t* bytes = data_.GetData() + format.contentOffset;
  int count = data_.GetLength() - format.contentOffset;
  if (format.unsynchronised) {
    RemoveUnsynchronisation(bytes, count, -1, scratch, nullptr);
    bytes = scratch.GetData();
    count = scratch.GetLength();
  }
  if (format.compressed) {
    // A separate buffer, because bytes may point into scratch at this point. Unsynchronisation was
    // applied last when storing, so it is undone before inflating.
    OVByteBuffer inflated;
    if (!DecompressFrameData(bytes, count, format.expectedLength, inflated)) return false;
    scratch = inflated;
    bytes = scratch.GetData();
    count = scratch.GetLength();
  }
  *contents = bytes;
  *length = count;
  return true;
}

void CID3v2Frame::Decode(bool withBulkValue) {
  const bool hasBulk = kind_ == kID3KindPicture || kind_ == kID3KindPrivate;
  // Other kinds have no bulk to skip; marking them complete at once spares a second decode.
  if (!withBulkValue && !hasBulk) withBulkValue = true;
  parts_.Clear();
  OVByteBuffer scratch;
  const uint8_t* contents = nullptr;
  int length = 0;
  if (kind_ == kID3KindUnknown || !GetContents(scratch, &contents, &length)) {
    // parts_ is already empty here, so getters answer with defaults, and the failure is remembered
    // instead of retried.
    state_ = PartsState::kUndecodable;
    return;
  }
  DecodeFrameParts(kind_, contents, length, parts_, withBulkValue);
  state_ = withBulkValue ? PartsState::kComplete : PartsState::kWithoutBulk;
}

bool CID3v2Frame::ParseParts() {
  Decode(true);
  return state_ == PartsState::kComplete;
}

const OVPropertySet& CID3v2Frame::GetParts() {
  if (state_ == PartsState::kNotDecoded || state_ == PartsState::kWithoutBulk) Decode(true);
  return parts_;
}

OVString CID3v2Frame::GetPart(const wchar_t* name) {
  // Asking a picture for another part first leaves the state at kWithoutBulk; a later request for
  // the value decodes again below.
  if (state_ == PartsState::kNotDecoded) Decode(std::wcscmp(name, kID3PartValue) == 0);
  if (state_ == PartsState::kWithoutBulk && std::wcscmp(name, kID3PartValue) == 0) Decode(true);
  return parts_.GetString(name, L"");
}

int CID3v2Frame::GetPartInt(const wchar_t* name, int defaultValue) {
  if (state_ == PartsState::kNotDecoded) Decode(false);
  return parts_.GetInt(name, defaultValue);
}

bool CID3v2Frame::HasParts() {
  if (state_ == PartsState::kNotDecoded) Decode(false);
  return state_ == PartsState::kComplete || state_ == PartsState::kWithoutBulk;
}

bool CID3v2Frame::GetPictureData(OVByteBuffer& image) {
  image.SetSize(0, false);
  if (kind_ != kID3KindPicture) return false;
  OVByteBuffer scratch;
  const uint8_t* contents = nullptr;
  int length = 0;
  int offset = 0;
  if (!GetContents(scratch, &contents, &length) || !FindPictureData(contents, length, &offset)) return false;
  // A picture frame with no image bytes still succeeds, with image empty.
  if (offset < length) image.SetData(contents + offset, length - offset);
  return true;
}
