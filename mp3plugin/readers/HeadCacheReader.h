#pragma once
// HeadCacheReader: a reader in front of a local file that keeps its first bytes in
// memory, so that the file-information object's scan (leading tags, the first frames,
// the Xing tag, the frame estimate) reads them once. At construction the first
// kCacheBytes from the inner reader's position are read into a recycled block; reads
// inside them are served from memory, reads beyond move the inner reader to the
// position when needed and read through. Seeks only move the own position. Whether it
// is open is its inner reader's state: Open and Close go to the inner reader.
//
// Threading: one thread at a time.

#include <cstdint>

#include "mp3plugin/readers/ReaderOwner.h"
#include "mp3plugin/readers/RecycledBlock.h"

class HeadCacheReader final : public OVReaderBase {
 public:
  static constexpr int kCacheBytes = ovmp3::RecycledBlock::kBytes;

  // owns: the inner reader is destroyed with this one (through its slot 0).
  HeadCacheReader(OVReader* inner, bool owns);

  // The inner reader's state: open once the file is, closed once Close came.
  bool IsOpen() override { return inner_->IsOpen(); }
  bool Open() override { return inner_->Open(); }
  void Close() override { inner_->Close(); }
  int Read(void* buffer, int bytes) override;
  int64_t GetSize() override { return inner_->GetSize(); }
  int64_t GetPosition() override { return position_; }
  // The resolved position (never negative); nothing is read.
  int64_t Seek(int64_t offset, int origin) override;
  bool IsInternet() override { return inner_->IsInternet(); }
  bool IsAbortable() override { return inner_->IsAbortable(); }
  bool GetInfo(BSTR* out, const wchar_t* name) override { return inner_->GetInfo(out, name); }

 private:
  ~HeadCacheReader() override;

  OVReader* inner_;
  bool owns_;
  int64_t cacheStart_;
  ovmp3::RecycledBlock cache_;
  // Bytes of cache_ that hold the file (fewer than kCacheBytes near its end).
  int cacheLength_;
  int64_t position_;
};
