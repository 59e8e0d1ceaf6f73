/*
 * Makes the file objects through which tags are read and written, and loads or saves whole files
 * in one call. An installed maker decides alone which object is made; without one the reader
 * module is asked, and an adapter over OVFile steps in when that returns null. The maker pointer
 * is the only state shared between calls and is atomic, so it can be changed while another thread
 * asks for an object.
 */
#include "media/id3/ID3FileAccess.h"

#include <atomic>

#include "system/files/OVFile.h"
#include "system/modules/OVModuleLoader.h"
#include "system/modules/OVReaderBase.h"

namespace id3 {
namespace {

std::atomic<LocalFileObjectMaker> g_maker{nullptr};

class SystemFileObject final : public OVReaderBase {
 public:
  explicit SystemFileObject(const wchar_t* path)
      : file_(OVString(path), OVFile::kRead | OVFile::kWrite, OVFile::kShareRead | OVFile::kShareWrite,
              OVFile::kOpenExisting) {}
  bool Create() override {
    // The disposition is set on each opening, since one object can be created, closed and opened
    // again.
    file_.SetDisposition(OVFile::kCreateAlways);
    return file_.Open();
  }
  bool Open() override {
    file_.SetDisposition(OVFile::kOpenExisting);
    return file_.Open();
  }
  bool IsOpen() override { return file_.IsOpen(); }
  void Close() override { file_.Close(); }
  int Read(void* buffer, int bytes) override {
    int read = 0;
    return file_.Read(buffer, bytes, &read) ? read : 0;
  }
  int Write(const void* data, int bytes) override {
    unsigned written = 0;
    return file_.Write(data, bytes, &written) ? static_cast<int>(written) : 0;
  }
  int64_t GetSize() override { return file_.IsOpen() ? file_.GetSize() : 0; }
  bool Truncate() override { return file_.SetEnd(); }
  int64_t GetPosition() override { return file_.GetPosition(); }
  int64_t Seek(int64_t offset, int origin) override {
    return file_.Seek(offset, origin == 0 ? FILE_BEGIN : (origin == 1 ? FILE_CURRENT : FILE_END));
  }

 private:
  OVFile file_;
};

}  // namespace

OVReader* CreateLocalFileObject(const wchar_t* path) {
  // The pointer is loaded once, so the maker that was tested is the one called.
  if (LocalFileObjectMaker maker = g_maker.load()) return maker(path);
  OVReader* reader = CreateLocalReaderDLL(path);
  return reader != nullptr ? reader : CreateSystemFileObject(path);
}

OVReader* CreateSystemFileObject(const wchar_t* path) { return new SystemFileObject(path); }

void SetLocalFileObjectMakerForTesting(LocalFileObjectMaker maker) { g_maker.store(maker); }

bool LoadFileBytes(const wchar_t* path, int64_t maxBytes, OVByteBuffer& bytes) {
  bytes.SetSize(0, false);
  OVFile file(OVString(path), OVFile::kRead, OVFile::kShareRead | OVFile::kShareWrite, OVFile::kOpenExisting);
  if (!file.Open()) return false;
  const int64_t size = file.GetSize();
  // The buffer's length is an int, so 0x7FFFFFFF is the limit even when maxBytes is higher. An
  // empty file counts as loaded.
  if (size < 0 || size > maxBytes || size > 0x7FFFFFFF) return false;
  if (size == 0) return true;
  bytes.SetSize(static_cast<int>(size), false);
  int read = 0;
  if (!file.Read(bytes.GetData(), bytes.GetLength(), &read) || read != bytes.GetLength()) {
    bytes.SetSize(0, false);
    return false;
  }
  return true;
}

bool SaveFileBytes(const wchar_t* path, const OVByteBuffer& bytes) {
  // Share mode 0 keeps others from opening the file during the write.
  OVFile file(OVString(path), OVFile::kWrite, 0, OVFile::kCreateAlways);
  return file.Open() && file.WriteAll(bytes.GetData(), bytes.GetLength());
}

}  // namespace id3
