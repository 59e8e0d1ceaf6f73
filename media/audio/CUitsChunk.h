#pragma once
// CUitsChunk: the UITS purchase record of a WAV or AIFF file, kept in a chunk of its own:
// "UITS" in a RIFF file (the record's UTF-8 text as the chunk's data), an application
// chunk "APPL" with the signature "UITS" in an AIFF file (the text after the signature).
// A chunk read from a file keeps the size of its header and is not changed; one made by
// setting the record is changed and is written by the next save.
//
// Threading: owned by one audio file object and used by its thread.

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"

class CUitsChunk {
 public:
  // The list index of a chunk that is not (yet) in the file.
  static constexpr int kNotInList = 2147483647;

  CUitsChunk(const char id[4], uint32_t size);

  // "APPL": the AIFF form (big-endian size, signature in front of the payload).
  bool IsAiffForm() const;
  const char* GetId() const { return id_; }
  // The size written in the chunk header (the AIFF form counts the signature).
  uint32_t GetSize() const { return size_; }
  // size + pad + 8: the bytes the chunk takes in the file.
  int64_t GetTotalLength() const { return static_cast<int64_t>(size_) + (size_ & 1) + 8; }
  const OVByteBuffer& GetPayload() const { return payload_; }
  OVByteBuffer& GetPayload() { return payload_; }
  int GetListIndex() const { return listIndex_; }
  void SetListIndex(int index) { listIndex_ = index; }
  bool IsChanged() const { return changed_; }

  // The record becomes text's UTF-8 bytes, padded with one zero byte to an even length;
  // the size follows (+ 4 for the signature of the AIFF form) and the chunk is changed.
  void SetRecordText(const OVString& text);
  // The payload decoded as text (up to its first zero byte).
  OVString GetRecordText() const;

  // The chunk's bytes as written: header, payload (after "UITS" in the AIFF form), and
  // a zero pad byte when the size is odd. Missing payload bytes are written as zeros.
  void Render(OVByteBuffer& out) const;
  // Render, written at the reader's position; true when every byte was written.
  bool Write(OVReader* reader) const;

 private:
  char id_[4];
  uint32_t size_;
  OVByteBuffer payload_;
  int listIndex_ = kNotInList;
  bool changed_ = false;
};
