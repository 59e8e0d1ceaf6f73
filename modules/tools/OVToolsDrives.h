#pragma once
// The tools module's drive service: the folder and file tests the product asks before
// it touches a path, made over the file system.
//
// FolderExists answers for the folder a path names: a path ending in '\' names that
// folder; any other path (a file or a search pattern such as "C:\Music\*.*") is
// answered for the folder that holds it, so a search or a lookup never starts on a
// drive or folder that is not there. IsFolderPath answers whether folders may be made
// on the path's drive: a drive letter or share whose root is there and that is not
// read-only media (a CD or DVD drive). IsBufferablePath answers whether a file may be
// read into memory before it is played: an existing local or network file, never a URL.
//
// Threading: the service holds no state; any thread may call it.

#include "interfaces/OVToolsServices.h"

class DriveService final : public OVDriveService {
 public:
  bool IsFolderPath(const wchar_t* path, int flags) override;
  bool FolderExists(const wchar_t* path, int flags) override;
  bool FileExists(const wchar_t* path, int flags) override;
  bool IsBufferablePath(const wchar_t* path, int flags) override;
};
