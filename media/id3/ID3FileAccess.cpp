#include "media/id3/ID3FileAccess.h"

#include <atomic>

#include "core/OVHandle.h"

#include "system/modules/OVModuleLoader.h"

namespace id3 {
namespace {

std::atomic<LocalFileObjectMaker> g_maker{nullptr};

bool PathExists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

// Index of the '.' that starts the extension of the file name, or -1.
int FindExtensionDot(const OVString& path) {
  const int dot = path.ReverseFind(L'.');
  const int separator = path.ReverseFindOneOf(L"\\/");
  return dot > separator + 1 ? dot : -1;
}

}  // namespace

OVReader* CreateLocalFileObject(const wchar_t* path) {
  LocalFileObjectMaker maker = g_maker.load();
  return maker != nullptr ? maker(path) : CreateLocalReaderDLL(path);
}

void SetLocalFileObjectMakerForTesting(LocalFileObjectMaker maker) { g_maker.store(maker); }

bool LoadFileBytes(const wchar_t* path, int64_t maxBytes, OVByteBuffer& bytes) {
  bytes.SetSize(0, false);
  OVFileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file.IsValid() || !GetFileSizeEx(file.Get(), &size) || size.QuadPart > maxBytes ||
      size.QuadPart > 0x7FFFFFFF) {
    return false;
  }
  const int length = static_cast<int>(size.QuadPart);
  if (length == 0) return true;
  bytes.SetSize(length, false);
  DWORD read = 0;
  if (!ReadFile(file.Get(), bytes.GetData(), static_cast<DWORD>(length), &read, nullptr) ||
      read != static_cast<DWORD>(length)) {
    bytes.SetSize(0, false);
    return false;
  }
  return true;
}

bool SaveFileBytes(const wchar_t* path, const OVByteBuffer& bytes) {
  OVFileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.IsValid()) return false;
  DWORD written = 0;
  if (bytes.GetLength() == 0) return true;
  return WriteFile(file.Get(), bytes.GetData(), static_cast<DWORD>(bytes.GetLength()), &written, nullptr) &&
         written == static_cast<DWORD>(bytes.GetLength());
}

OVString GetFileTypeOfPath(const OVString& path) {
  const int dot = FindExtensionDot(path);
  return dot >= 0 ? path.MidToEnd(dot + 1) : OVString();
}

OVString RemoveExtensionOfPath(const OVString& path) {
  const int dot = FindExtensionDot(path);
  return dot >= 0 ? path.Left(dot) : path;
}

OVString MakeUniqueFilename(const OVString& path) {
  if (!PathExists(path)) return path;
  const int dot = FindExtensionDot(path);
  OVString base = dot >= 0 ? path.Left(dot) : path;
  const OVString extension = dot >= 0 ? path.MidToEnd(dot) : OVString();
  for (int attempt = 0; attempt < 100000; ++attempt) {
    base.IncrementNumberSuffix(false);
    OVString candidate = base + extension;
    if (!PathExists(candidate)) return candidate;
  }
  return OVString();
}

OVString MakeTempFilename(const wchar_t* baseName, const wchar_t* extension) {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return OVString();
  OVString path(folder);
  path.AppendFormat(L"%s - %d.%s", OVFormatArg(baseName), OVFormatArg(static_cast<int>(GetCurrentThreadId())),
                    OVFormatArg(extension));
  return MakeUniqueFilename(path);
}

bool DeleteFileForced(const wchar_t* path) {
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path) != 0;
}

bool ReplaceFileSafely(const wchar_t* target, const wchar_t* source, int64_t minimumSize) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  const bool sourceUsable =
      GetFileAttributesExW(source, GetFileExInfoStandard, &data) &&
      ((static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow) >= minimumSize;
  bool moved = false;
  if (sourceUsable) {
    OVString aside;
    bool targetFree = !PathExists(target);
    if (!targetFree) {
      aside = MakeUniqueFilename(OVString(target) + L".old");
      targetFree = !aside.IsEmpty() && MoveFileExW(target, aside, MOVEFILE_COPY_ALLOWED) != 0;
    }
    if (targetFree) {
      moved = MoveFileExW(source, target, MOVEFILE_COPY_ALLOWED) != 0;
      if (!aside.IsEmpty()) {
        if (moved) {
          DeleteFileForced(aside);
        } else {
          MoveFileExW(aside, target, MOVEFILE_COPY_ALLOWED);
        }
      }
    }
  }
  if (!moved) DeleteFileForced(source);
  return moved;
}

}  // namespace id3
