#pragma once
// IcyStreamReader: the reader an input source reads a stream through. Internet radio
// servers of the ICY kind put a metadata block after every "icy-metaint" audio bytes
// (a length byte counting 16-byte units, then "StreamTitle='...';StreamUrl='...';"
// padded with zeros); this wrapper removes the blocks, so that the scanner and the
// decoder see audio only, and keeps the titles with the stream position of the block
// that brought each one. The interval comes from the response header, or from a raw
// ICY header at the start of the stream itself ("icy-metaint:" lines ended by an empty
// line). A source without an interval passes straight through.
//
// Positions are those of the inner reader (metadata bytes included), 64-bit.
// Limits: a title is cut to 255 bytes; at most kMaxTitles titles and kMaxBlockPositions
// block positions are kept (the oldest go first), so that a live stream that plays for
// days does not grow them without end.
//
// Threading: one thread at a time (the input source's).

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVStringSink.h"
#include "mp3plugin/readers/ReaderOwner.h"

class IcyStreamReader final : public OVReaderBase {
 public:
  static constexpr int kMaxTitleBytes = 255;
  static constexpr int kMaxTitles = 1024;
  static constexpr int kMaxBlockPositions = 65536;

  // owns: the inner reader is destroyed with the wrapper (through its slot 0). Reads the
  // interval and the station name, or looks for a raw header in the stream.
  IcyStreamReader(OVReader* inner, bool owns);

  // Slots passed to the inner reader unchanged; whether the wrapper is open is whether
  // the stream below it is.
  bool IsOpen() override { return inner_->IsOpen(); }
  bool Open() override { return inner_->Open(); }
  void Close() override { inner_->Close(); }
  int64_t GetSize() override { return inner_->GetSize(); }
  int64_t GetPosition() override { return inner_->GetPosition(); }
  int Unused11() override { return inner_->Unused11(); }
  bool IsInternet() override { return inner_->IsInternet(); }
  bool IsAbortable() override { return inner_->IsAbortable(); }
  int Unused15() override { return inner_->Unused15(); }
  int Unused16() override { return inner_->Unused16(); }
  bool GetInfo(BSTR* out, const wchar_t* name) override { return inner_->GetInfo(out, name); }
  void SetTimeout(int ms) override { inner_->SetTimeout(ms); }
  void SetPostData(const void* data, int bytes) override { inner_->SetPostData(data, bytes); }
  void SetInfoList(const wchar_t* namesAndValues) override { inner_->SetInfoList(namesAndValues); }
  void SetInfo(const wchar_t* name, const wchar_t* value) override { inner_->SetInfo(name, value); }

  // Audio bytes only: metadata blocks on the way are read and taken apart. Fewer bytes
  // than asked when the inner reader delivers no more.
  int Read(void* buffer, int bytes) override;
  // The inner reader's seek; with an interval, the distance to the next block and the
  // current title follow the new position.
  int64_t Seek(int64_t offset, int origin) override;

  // Info code 5 and 7 of the input source: 0 with the text in the sink, -1 (sink
  // untouched) when it is empty.
  int AnswerInfo(int code, OVStringSink* out) const;
  const OVString& GetTitle() const { return title_; }
  const OVString& GetArtist() const { return artist_; }
  // The position of the title offset steps from the current one (0: the current one);
  // -1 when there is none.
  int64_t GetTitlePosition(int offset);

  int GetMetadataInterval() const { return interval_; }
  int GetHeaderLength() const { return headerLength_; }
  int GetTitleCount() const { return titles_.GetCount(); }
  const OVString& GetTitleAt(int index) const { return titles_[index]; }
  int64_t GetTitlePositionAt(int index) const { return titlePositions_[index]; }
  int GetBlockPositionCount() const { return blockPositions_.GetCount(); }
  int64_t GetBlockPositionAt(int index) const { return blockPositions_[index]; }

 private:
  ~IcyStreamReader() override;
  void FindRawHeader();
  // The block at position (the inner reader is on its length byte): the bytes it took
  // (length byte included), or -1 when it is no metadata.
  int ReadMetadataBlock(int64_t position);
  void RecoverMetadataSync(int64_t position);
  void AddBlockPosition(int64_t position);
  void AddTitle(const OVString& title, int64_t position);

  OVReader* inner_;
  int ownership_;
  int interval_ = 0;
  OVTypedArray<int64_t> blockPositions_;
  int headerLength_ = 0;
  int64_t bytesToMetadata_ = 0;
  OVString title_;
  OVString artist_;
  OVStringArray titles_;
  OVTypedArray<int64_t> titlePositions_;
  int titleCursor_ = -1;
};
