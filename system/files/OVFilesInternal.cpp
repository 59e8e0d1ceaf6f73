// The files family's shared path helpers.

#include "system/files/OVFilesInternal.h"

#include <cwctype>

namespace ovsystem {

// These helpers turn names into local Windows paths, split off roots, and test or delete what lies
// at a path. CleanPathForWriting canonicalizes first, so URL escapes are decoded before forbidden
// characters are replaced.
OVString CanonicalFilePath(const OVString& name) {
  OVString path(name);
  if (path.BeginsWith(L"file://", true)) {
    path = path.MidToEnd(7);
    if (path.FirstCharIs(L'/') && path.GetAt(2) == L':') path = path.MidToEnd(1);  // file:///C:/x
    path.DecodeURL(L'%', true, false);
  }
  if (path.Find(L"://") < 0) path.ReplaceChar(L'/', L'\\');
  return path;
}

OVString CleanPathForWriting(const OVString& path) {
  OVString clean = CanonicalFilePath(path);
  wchar_t* text = clean.LockBuffer();
  const int length = clean.GetLength();
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    // Only a colon right after a leading drive letter survives: "C:\a:b" becomes "C:\a_b".
    const bool driveColon = i == 1 && c == L':' && iswalpha(text[0]);
    if (c < 0x20 || wcschr(L"<>\"|?*", c) != nullptr || (c == L':' && !driveColon)) text[i] = L'_';
  }
  clean.ReleaseBuffer(length);
  return clean;
}

bool FolderExistsAt(const OVString& path) {
  const DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so the directory bit alone would report a missing
  // path as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SplitRootOfPath(const OVString& path, OVString* root, OVString* folders) {
  int end = -1;
  if (path.GetLength() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') {
    end = 3;
  } else if (path.BeginsWith(L"\\\\")) {
    // For "\\server\share\dir" the separators lie at 8 and 14, so the root is the first 15
    // characters.
    const int server = path.FindChar(L'\\', 2);
    const int share = server < 0 ? -1 : path.FindChar(L'\\', server + 1);
    end = share < 0 ? -1 : share + 1;
  }
  if (end < 0) return false;
  *root = path.Left(end);
  *folders = path.MidToEnd(end);
  return true;
}

bool DeleteFileClearingAttributes(const OVString& path) {
  // DeleteFileW refuses a file marked read-only.
  SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path) != FALSE;
}

OVString FileTypeOfName(const wchar_t* name) {
  const OVString text(name);
  const int dot = text.ReverseFind(L'.');
  return dot < 0 ? OVString() : text.MidToEnd(dot + 1);
}

}  // namespace ovsystem
