#include <cstring>

#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3FrameHeader.h"
#include "media/id3/ID3Synchsafe.h"
#include "media/id3/ID3Unsynchronisation.h"

namespace {

// Tag header flags.
constexpr uint8_t kHeaderUnsynchronisation = 0x80;
constexpr uint8_t kHeaderExtended = 0x40;  // version 2.2: compression (no scheme was ever defined)
constexpr uint8_t kHeaderExperimental = 0x20;
constexpr uint8_t kHeaderFooter = 0x10;

// Whether a frame list can go on at position: the end of the bytes, padding, or a
// frame header whose body fits. Tells which reading of an unsynchronised version 2.4
// frame's size is right.
bool FrameListContinuesAt(const uint8_t* bytes, int length, int position) {
  if (position == length) return true;
  if (position > length) return false;
  if (length - position < kID3v2HeaderLength) return true;
  ID3FrameHeader header;
  const ID3FrameHeaderStatus status = ReadFrameHeader(4, bytes + position, length - position, &header);
  return status == ID3FrameHeaderStatus::kFrame || status == ID3FrameHeaderStatus::kPadding;
}

}  // namespace

CID3v2Tag::CID3v2Tag()
    : addedIndex_(CreateAddedIndex()), valid_(false), modified_(false), rawLength_(0), tagOffset_(0),
      header_{}, tagSize_(0) {
  Clear();
}

CID3v2Tag::~CID3v2Tag() {
  Clear();
  DestroyAddedIndex(addedIndex_);
}

void CID3v2Tag::Clear() {
  valid_ = false;
  modified_ = false;
  rawLength_ = 0;
  tagOffset_ = 0;
  std::memset(header_, 0, sizeof(header_));
  tagSize_ = 0;
  frames_.RemoveAll(true);
}

int CID3v2Tag::GetWriteVersion() const { return valid_ && header_[3] == 4 ? 4 : 3; }

CID3v2Frame* CID3v2Tag::GetFrame(int index) const {
  return index >= 0 && index < frames_.GetCount() ? frames_[index] : nullptr;
}

bool CID3v2Tag::ReadFromBuffer(const OVByteBuffer& bytes, int64_t offset) {
  return ReadFromBytes(bytes.GetData(), bytes.GetLength(), offset);
}

bool CID3v2Tag::ParseHeader(const uint8_t* bytes, int length) {
  if (length < kID3v2HeaderLength) return false;
  std::memcpy(header_, bytes, kID3v2HeaderLength);
  const int version = header_[3];
  const uint8_t flags = header_[5];
  if (std::memcmp(header_, "ID3", 3) != 0 || version < 2 || version > 4) return false;
  if ((flags & kHeaderExperimental) != 0) return false;
  if (version == 2 && (flags & kHeaderExtended) != 0) return false;
  tagSize_ = DecodeSynchsafe(header_ + 6);
  const bool hasFooter = (flags & kHeaderFooter) != 0;
  return static_cast<int64_t>(length) == static_cast<int64_t>(tagSize_) + kID3v2HeaderLength + (hasFooter ? 10 : 0);
}

int CID3v2Tag::SkipExtendedHeader(const uint8_t* bytes, int length, int position) const {
  if ((header_[5] & kHeaderExtended) == 0 || length - position < 4) return position;
  // Version 2.3 counts the extended header's size after its four size bytes, in plain
  // big-endian; version 2.4 counts the whole header, synchsafe.
  const uint8_t* size = bytes + position;
  const int64_t skip = header_[3] == 3 ? 4 + static_cast<int64_t>(ReadBigEndian32(size)) : DecodeSynchsafe(size);
  return skip > length - position ? length : position + static_cast<int>(skip);
}

bool CID3v2Tag::ReadFromBytes(const uint8_t* bytes, int length, int64_t offset) {
  Clear();
  if (bytes == nullptr || length < 0) length = 0;
  rawLength_ = length;
  tagOffset_ = offset;
  if (!ParseHeader(bytes, length)) return false;
  const int version = header_[3];
  const uint8_t flags = header_[5];
  const int end = (flags & kHeaderFooter) != 0 ? length - 10 : length;

  // Versions 2.2 and 2.3 unsynchronise everything after the header, frame headers
  // included, and count frame sizes after the scheme is removed: undo it in one pass.
  OVByteBuffer resynchronised;
  const uint8_t* area = bytes;
  int areaLength = end;
  int position = kID3v2HeaderLength;
  if (version < 4 && (flags & kHeaderUnsynchronisation) != 0) {
    RemoveUnsynchronisation(bytes + kID3v2HeaderLength, end - kID3v2HeaderLength, -1, resynchronised, nullptr);
    area = resynchronised.GetData();
    areaLength = resynchronised.GetLength();
    position = 0;
  }

  ParseFrames(area, areaLength, SkipExtendedHeader(area, areaLength, position));
  valid_ = true;
  return true;
}

void CID3v2Tag::ParseFrames(const uint8_t* bytes, int length, int position) {
  const int version = header_[3];
  const int headerLength = GetFrameHeaderLength(version);
  const bool unsynchronisedFrames = version == 4 && (header_[5] & kHeaderUnsynchronisation) != 0;
  while (position >= 0 && length - position >= headerLength && frames_.GetCount() < kMaxFrames) {
    ID3FrameHeader header;
    if (ReadFrameHeader(version, bytes + position, length - position, &header) != ID3FrameHeaderStatus::kFrame)
      break;
    position += headerLength;
    const int size = static_cast<int>(header.size);
    CID3v2Frame* frame = new CID3v2Frame();
    frame->SetHeader(header.id, header.sizeBytes, header.flags, version);
    if (!unsynchronisedFrames) {
      frame->SetData(bytes + position, size);
      position += size;
    } else {
      // Version 2.4 sizes count the stored bytes, but some writers count them after
      // the scheme is removed. The stored reading holds when a frame header (or the
      // padding, or the end) follows it; otherwise read on until size bytes come out.
      OVByteBuffer body;
      if (FrameListContinuesAt(bytes, length, position + size)) {
        RemoveUnsynchronisation(bytes + position, size, -1, body, nullptr);
        position += size;
      } else {
        position += RemoveUnsynchronisation(bytes + position, length - position, size, body, nullptr);
      }
      frame->SetData(body);
      frame->ClearFlags(kID3v24FlagUnsynchronisation);
      frame->UpdateSizeBytes();
    }
    if (version == 2 && frame->HasId("APIC")) {
      // PIC holds a three-character image format where APIC holds a MIME type.
      OVByteBuffer contents;
      if (ConvertV22PictureContents(frame->GetData().GetData(), frame->GetData().GetLength(), contents)) {
        frame->SetData(contents);
        frame->UpdateSizeBytes();
      }
    }
    frames_.Add(frame);
  }
}
