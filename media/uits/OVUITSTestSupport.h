#pragma once
// Readers for the UITS tests: one over a local file, with a cap on the bytes a read hands
// out (readers may answer with fewer bytes than asked), and one over a virtual source of
// any size whose byte p is (p * 31 + 7) % 256 up to a readable end.

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "interfaces/OVReader.h"
#include "system/modules/OVReaderBase.h"

namespace ovmediatest {

// The OVReader slots a test reader does not use.
class TestReaderBase : public OVReaderBase {
 public:
  // Only this test program deletes its readers, some of them on the stack.
  ~TestReaderBase() override = default;
};

class FileReader final : public TestReaderBase {
 public:
  // maxRead: the most bytes one Read hands out.
  explicit FileReader(const std::wstring& path, int maxRead = 1 << 30) : path_(path), maxRead_(maxRead) {}
  bool Open() override {
    if (file_) return true;
    file_.Reset(CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    return file_.IsValid();
  }
  bool IsOpen() override { return file_.IsValid(); }
  int Read(void* buffer, int bytes) override {
    DWORD read = 0;
    if (bytes > maxRead_) bytes = maxRead_;
    if (!ReadFile(file_.Get(), buffer, static_cast<DWORD>(bytes), &read, nullptr)) return -1;
    return static_cast<int>(read);
  }
  int64_t GetSize() override {
    LARGE_INTEGER size;
    return file_ && GetFileSizeEx(file_.Get(), &size) ? size.QuadPart : 0;
  }
  int64_t GetPosition() override { return Seek(0, 1); }
  int64_t Seek(int64_t offset, int origin) override {
    LARGE_INTEGER distance, position;
    distance.QuadPart = offset;
    const DWORD method = origin == 1 ? FILE_CURRENT : origin == 2 ? FILE_END : FILE_BEGIN;
    return SetFilePointerEx(file_.Get(), distance, &position, method) ? position.QuadPart : -1;
  }

 private:
  std::wstring path_;
  int maxRead_;
  OVFileHandle file_;
};

class VirtualReader final : public TestReaderBase {
 public:
  // size: what GetSize reports; readableEnd: reads stop there (0 bytes); seekSkew: added
  // to every position a seek lands on.
  VirtualReader(int64_t size, int64_t readableEnd, int64_t seekSkew = 0)
      : size_(size), readableEnd_(readableEnd), seekSkew_(seekSkew) {}
  bool Open() override { return true; }
  bool IsOpen() override { return true; }
  int Read(void* buffer, int bytes) override {
    largestRequest = bytes > largestRequest ? bytes : largestRequest;
    auto* out = static_cast<uint8_t*>(buffer);
    int count = 0;
    while (count < bytes && position_ < readableEnd_) {
      out[count++] = static_cast<uint8_t>((position_ * 31 + 7) % 256);
      ++position_;
    }
    return count;
  }
  int64_t GetSize() override { return size_; }
  int64_t GetPosition() override { return position_; }
  int64_t Seek(int64_t offset, int origin) override {
    position_ = (origin == 0 ? offset : origin == 1 ? position_ + offset : size_ + offset) + seekSkew_;
    return position_;
  }

  int largestRequest = 0;

 private:
  int64_t size_;
  int64_t readableEnd_;
  int64_t seekSkew_;
  int64_t position_ = 0;
};

// A reader that never opens.
class ClosedReader final : public TestReaderBase {
 public:
  bool Open() override { return false; }
  int Read(void*, int) override { return -1; }
  int64_t GetSize() override { return 0; }
  int64_t GetPosition() override { return 0; }
  int64_t Seek(int64_t, int) override { return -1; }
};

}  // namespace ovmediatest
