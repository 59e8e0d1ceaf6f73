// The program's own host object for input plug-ins.

#include "media/plugins/OVDefaultPluginHost.h"

#include <windows.h>

#include <algorithm>

#include "interfaces/OVReader.h"
#include "media/zone/OVZoneSettings.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

// Opens files for input plug-ins and fills their path buffers. OpenReader starts from a plain
// reader and wraps it in a memory reader only when the request, the source, the setting and the
// drive service all agree; GetPlayFromMemoryBufferSize then picks the buffer from the file size
// and the free memory. Both path methods end in CopyToHostBuffer, which holds the length limit.
constexpr int64_t kMiB = 1024 * 1024;

// Copies text and its terminating zero into a caller's buffer of the interface's size.
bool CopyToHostBuffer(const OVString& text, wchar_t* buffer) {
  // The + 1 is the terminating zero: a text of exactly kOVPluginHostBufferChars characters is
  // refused, and the buffer stays untouched.
  if (buffer == nullptr || text.GetLength() + 1 > kOVPluginHostBufferChars) return false;
  CopyMemory(buffer, text.GetText(), (static_cast<size_t>(text.GetLength()) + 1) * sizeof(wchar_t));
  return true;
}

bool IsPlayFromMemoryOn() {
  OVZoneSettings settings(OVZoneSettings::kGlobalZone, L"Audio Settings", L"Player Core", L"");
  return settings.GetInt(L"Play From Memory", 0) != 0;
}

bool IsBufferable(const wchar_t* path) {
  OVDriveService* drives = GetDriveService(true);
  return drives != nullptr && drives->IsBufferablePath(path, 0);
}

}  // namespace

int64_t GetFreePhysicalMemory() {
  MEMORYSTATUSEX status = {};
  // The system call fails unless the structure's size is filled in first.
  status.dwLength = sizeof(status);
  if (!GlobalMemoryStatusEx(&status)) return 0;
  return static_cast<int64_t>(status.ullAvailPhys);
}

int64_t GetPlayFromMemoryBufferSize(int64_t fileSize, int64_t freeMemory) {
  if (fileSize < kMiB) return kMiB;
  if (fileSize <= 256 * kMiB) return fileSize;
  // 80 % in whole bytes, without going through floating point.
  const int64_t share = freeMemory / 5 * 4 + freeMemory % 5 * 4 / 5;
  // The share divides first so that the product cannot overflow, then adds the remainder's part: 9
  // bytes give 1 * 4 + 4 * 4 / 5 = 7. The floor is applied last and wins over a small share.
  return std::max(std::min({fileSize, 1024 * kMiB, share}), 256 * kMiB);
}

OVReader* OVDefaultPluginHost::OpenReader(const wchar_t* path, bool buffered) {
  OVReader* reader = CreateGenericReaderDLL(path);
  if (!buffered || reader == nullptr) return reader;
  const int64_t size = reader->GetSize();
  // From here on a failed condition costs only the buffering: the caller still gets the plain
  // reader.
  if (size <= 0 || reader->IsAbortable()) return reader;
  if (!IsPlayFromMemoryOn() || !IsBufferable(path)) return reader;

  OVBufferedReader* memory = CreateBufferedReaderDLL(reader);
  if (memory == nullptr) return reader;
  memory->SetMode(0);
  // The size is at most 1 GiB, so it fits an int.
  memory->SetBufferSize(static_cast<int>(GetPlayFromMemoryBufferSize(size, GetFreePhysicalMemory())));
  // The buffered reader owns the plain one from here on.
  return memory;
}

bool OVDefaultPluginHost::GetProgramFolder(wchar_t* buffer) {
  return CopyToHostBuffer(::GetProgramFolder(), buffer);
}

bool OVDefaultPluginHost::GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension,
                                          bool addThreadId) {
  return CopyToHostBuffer(MakeTempFilename(baseName, extension, addThreadId, true, OVString()), buffer);
}

void OVDefaultPluginHost::Destroy(int flags) {
  // Bit 0 may be passed only for a host made with new.
  if ((flags & 1) != 0) delete this;
}
