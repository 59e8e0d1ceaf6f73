/*
 * Holds a UITS record as chunk payload and turns it into the bytes of a file chunk. SetRecordText
 * derives the header size from the payload, Render lays out both, and Write sends Render's result
 * to a reader. The id given at construction decides the byte order and whether a signature goes in
 * front.
 */
#include "media/audio/CUitsChunk.h"

#include <cstring>

#include "media/audio/AudioByteOrder.h"

namespace {

constexpr char kAiffUitsId[4] = {'A', 'P', 'P', 'L'};
constexpr char kUitsSignature[4] = {'U', 'I', 'T', 'S'};

}  // namespace

CUitsChunk::CUitsChunk(const char id[4], uint32_t size) : size_(size) { std::memcpy(id_, id, 4); }

bool CUitsChunk::IsAiffForm() const { return std::memcmp(id_, kAiffUitsId, 4) == 0; }

void CUitsChunk::SetRecordText(const OVString& text) {
  payload_.SetSize(0, false);
  payload_.AppendUtf8(text.GetText(), text.GetLength());
  // The record is stored as text: the zero that pads it to an even length ends it.
  if ((payload_.GetLength() & 1) != 0) payload_.AppendFill(0, 1);
  size_ = static_cast<uint32_t>(payload_.GetLength()) + (IsAiffForm() ? 4u : 0u);
  changed_ = true;
}

OVString CUitsChunk::GetRecordText() const {
  OVString text;
  text.FromBuffer(payload_, 0);
  return text;
}

void CUitsChunk::Render(OVByteBuffer& out) const {
  out.SetSize(0, false);
  const bool aiff = IsAiffForm();
  uint8_t header[8];
  std::memcpy(header, id_, 4);
  if (aiff) {
    ovaudio::StoreBE32(header + 4, size_);
  } else {
    ovaudio::StoreLE32(header + 4, size_);
  }
  out.Append(header, 8);
  int64_t remaining = size_;
  if (aiff) {
    out.Append(kUitsSignature, 4);
    remaining = remaining >= 4 ? remaining - 4 : 0;
  }
  const int fromPayload = static_cast<int>(remaining < payload_.GetLength() ? remaining : payload_.GetLength());
  out.Append(payload_.GetData(), fromPayload);
  // size_ governs the length, not the payload: size 3 with the payload "abc" and a zero writes 3
  // bytes, then 0 + 1 fill bytes, 12 with the header. A payload that is too short is filled up, so
  // that the header stays true.
  const int64_t missing = remaining - fromPayload + (size_ & 1);
  if (missing > 0) out.AppendFill(0, static_cast<int>(missing));
}

bool CUitsChunk::Write(OVReader* reader) const {
  if (reader == nullptr) return false;
  OVByteBuffer bytes;
  Render(bytes);
  return reader->Write(bytes.GetData(), bytes.GetLength()) == bytes.GetLength();
}
