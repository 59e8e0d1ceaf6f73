// OVFilename's questions to the file system and the network.

#include "system/files/OVFileFinder.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"

namespace {

// Compared without regard to case, because GetParts leaves the extension of a URL as written.
bool IsStreamingContainerType(const OVString& type) {
  for (const wchar_t* known : {L"m4a", L"mp4", L"ra", L"rm", L"ram", L"flv", L"mkv"}) {
    if (type.CompareNoCase(known) == 0) return true;
  }
  return false;
}

}  // namespace

bool OVFilename::IsURL() const {
  return path_.Find(L"://") >= 0;
}

bool OVFilename::Exists(bool useDriveService) const {
  OVString path = CanonicalizePath(path_);
  if (path.IsEmpty()) return false;
  if (useDriveService) {
    // Only a module that is already there is asked; this test never loads it.
    if (OVToolsServices* tools = GetModuleLoader().GetToolsServices(false)) {
      if (OVDriveService* drives = tools->GetDriveService(true)) return drives->FileExists(path, 0);
    }
  }
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int64_t OVFilename::GetFileSize(bool allowUrl) const {
  if (IsURL()) {
    if (!allowUrl) return -1;
    OVReader* reader = CreateGenericReaderDLL(path_);
    if (reader == nullptr) return -1;
    // Must be set before Open, so that the request asks for the headers without the body.
    reader->SetInfo(L"HTTPREQUEST_TYPE", L"HEAD");
    int64_t size = reader->Open() ? reader->GetSize() : -1;
    reader->Destroy(1);
    return size;
  }
  OVFindData entry(CanonicalizePath(path_));
  return entry.IsValid() ? entry.GetSize() : -1;
}

bool OVFilename::IsNetworkPath() const {
  if (path_.BeginsWith(L"\\\\")) return true;
  OVString root = GetRootPart();
  // A relative path has no root; with the backslash added, GetDriveTypeW would be asked about the
  // current drive instead.
  if (root.IsEmpty()) return false;
  // GetDriveTypeW needs the trailing backslash: "C:" becomes "C:\".
  root.AppendChar(L'\\');
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

bool OVFilename::IsLongUrlOfOtherType() const {
  // Exactly 250 characters is not yet long. GetFileType lets a stored FileType decide before the
  // extension.
  return IsURL() && path_.GetLength() > 250 && !IsStreamingContainerType(GetFileType());
}

bool IsNetworkPathText(const wchar_t* text) {
  return OVFilename(text).IsNetworkPath();
}
