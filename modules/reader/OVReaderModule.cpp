// Stand-in reader module: binds like the real one; its creation exports record their
// argument and hand out readers that read nothing.

#include <windows.h>

#include <string>

#include "core/OVBoundary.h"
#include "modules/OVModuleJournal.h"
#include "interfaces/OVReader.h"

namespace {

class EmptyReader final : public OVBufferedReader {
 public:
  void Destroy(int flags) override {
    ovjournal::Append(L"reader:reader destroyed");
    if ((flags & 1) != 0) delete this;
  }
  bool Create() override { return false; }
  bool Open() override { return false; }
  void Close() override {}
  int Read(void*, int) override { return 0; }
  int Write(const void*, int) override { return 0; }
  int64_t GetSize() override { return 0; }
  int64_t GetPosition() override { return 0; }
  int64_t Seek(int64_t, int) override { return 0; }
  bool IsInternet() override { return false; }
  bool IsAbortable() override { return false; }
  bool GetInfo(BSTR* out, const wchar_t*) override {
    if (out != nullptr) *out = nullptr;
    return false;
  }
  void SetTimeout(int) override {}
  void SetPostData(const void*, int) override {}
  void SetInfoList(const wchar_t*) override {}
  void SetInfo(const wchar_t*, const wchar_t*) override {}
  bool IsFinished() override { return true; }
  void SetMode(int) override {}
  void SetBufferSize(int) override {}
};

OVReader* Record(const wchar_t* name, const wchar_t* argument) {
  ovjournal::Append(std::wstring(L"reader:") + name + L" " + (argument != nullptr ? argument : L""));
  return new EmptyReader();
}

}  // namespace

extern "C" int OVReaderInitialize(int flag) {
  return ovcore::RunAtBoundary("OVReaderInitialize", [&]() -> int {
    ovjournal::Append(flag != 0 ? L"reader:OVReaderInitialize 1" : L"reader:OVReaderInitialize 0");
    return 1;
  });
}

extern "C" int OVReaderUninitialize(int flag) {
  return ovcore::RunAtBoundary("OVReaderUninitialize", [&]() -> int {
    ovjournal::Append(flag != 0 ? L"reader:OVReaderUninitialize 1" : L"reader:OVReaderUninitialize 0");
    return 1;
  });
}

extern "C" OVReader* CreateGenericReaderDLL(const wchar_t* source) {
  return ovcore::RunAtBoundary("CreateGenericReaderDLL", [&]() -> OVReader* {
    return Record(L"CreateGenericReaderDLL", source);
  });
}

extern "C" OVReader* CreateInternetReaderDLL(const wchar_t* url) {
  return ovcore::RunAtBoundary("CreateInternetReaderDLL", [&]() -> OVReader* {
    return Record(L"CreateInternetReaderDLL", url);
  });
}

extern "C" OVBufferedReader* CreateBufferedReaderDLL(OVReader* source) {
  return ovcore::RunAtBoundary("CreateBufferedReaderDLL", [&]() -> OVBufferedReader* {
    ovjournal::Append(source != nullptr ? L"reader:CreateBufferedReaderDLL source"
                                        : L"reader:CreateBufferedReaderDLL null");
    return new EmptyReader();
  });
}

extern "C" OVReader* CreateLocalReaderDLL(const wchar_t* path) {
  return ovcore::RunAtBoundary("CreateLocalReaderDLL", [&]() -> OVReader* {
    return Record(L"CreateLocalReaderDLL", path);
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVReader.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVReader.dll");
      ovjournal::Append(L"reader:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"reader:unloaded");
    return TRUE;
  });
}
