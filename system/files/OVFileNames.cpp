#include "system/files/OVFileNames.h"

#include <cmath>

#include "core/OVStringManager.h"
#include "system/files/OVFileIdentity.h"
#include "system/files/OVFolders.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/settings/OVSettings.h"

namespace {

constexpr int kMaxCleanPathLength = 252;
// The longest name one folder entry may have on the file systems Windows writes.
constexpr int kMaxNameLength = 255;

constexpr wchar_t kTempSettingNode[] = L"Properties";
constexpr wchar_t kTempSettingName[] = L"File Location - Temp Location";

// The characters no file name may hold; each becomes the replacement. The backslash is
// not here: in a path it separates, in a name CleanFilename replaces it itself.
constexpr wchar_t kForbiddenCharacters[] = {
    L':',  // drive separator and stream marker
    L'/',  // separator
    L'*',  // wildcards
    L'?',
    L'"',  // quoting
    L'<',  // redirection
    L'>',
    L'|',  // pipe
    0,
};

bool IsForbidden(wchar_t c) {
  if (c > L'|') return false;  // the highest character of the table
  for (const wchar_t* forbidden = kForbiddenCharacters; *forbidden != 0; ++forbidden) {
    if (c == *forbidden) return true;
  }
  return false;
}

// Names Windows reserves for devices, with or without an extension.
constexpr const wchar_t* kDeviceNames[] = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"CONIN$", L"CONOUT$",   L"COM1",      L"COM2",      L"COM3",      L"COM4",
    L"COM5", L"COM6", L"COM7", L"COM8", L"COM9",   L"COM\u00B9", L"COM\u00B2", L"COM\u00B3", L"LPT1",      L"LPT2",
    L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7",   L"LPT8",      L"LPT9",      L"LPT\u00B9", L"LPT\u00B2", L"LPT\u00B3",
};

// The length of a device name at the start of the length characters at name (before
// their first '.', trailing blanks aside); 0 when they do not name a device.
int DeviceNameLength(const wchar_t* name, int length) {
  int stem = 0;
  while (stem < length && name[stem] != L'.') ++stem;
  while (stem > 0 && name[stem - 1] == L' ') --stem;
  if (stem < 3 || stem > 7) return 0;
  // Every device name begins with one of these letters.
  wchar_t initial = static_cast<wchar_t>(name[0] & ~0x20);
  if (initial != L'C' && initial != L'P' && initial != L'A' && initial != L'N' && initial != L'L') return 0;
  for (const wchar_t* device : kDeviceNames) {
    if (static_cast<int>(wcslen(device)) == stem && _wcsnicmp(name, device, static_cast<size_t>(stem)) == 0) {
      return stem;
    }
  }
  return 0;
}

// Whether CleanNameComponent would change the length characters at name.
bool NeedsNameCleaning(const wchar_t* name, int length) {
  if (length == 0) return false;
  wchar_t last = name[length - 1];
  return last == L'.' || last == L' ' || DeviceNameLength(name, length) > 0;
}

// One folder entry's name: no trailing dots or blanks (Windows drops them, so "x." and
// "x" would be one file, and "." or ".." would name a folder), something left of a name
// made only of them, and no device name.
void CleanNameComponent(OVString& name, wchar_t replacement) {
  if (name.IsEmpty()) return;
  name.TrimRightChars(L". ");
  if (name.IsEmpty()) {
    name.FromChar(replacement);
    return;
  }
  int device = DeviceNameLength(name, name.GetLength());
  if (device > 0) name.InsertChar(device, replacement);
}

// Each component after the root of a path cleaned as a name.
void CleanPathComponents(OVString& path, wchar_t replacement) {
  int start = 0;
  if (path.BeginsWith(L"\\\\")) {
    start = 2;
  } else if (path.GetLength() >= 2 && path[1] == L':') {
    start = path.GetLength() > 2 ? 3 : 2;
  }
  // Most paths need nothing: look before building a new text.
  bool needed = false;
  for (int from = start; from <= path.GetLength() && !needed;) {
    int end = path.FindChar(L'\\', from);
    if (end < 0) end = path.GetLength();
    needed = NeedsNameCleaning(path.GetText() + from, end - from);
    from = end + 1;
  }
  if (!needed) return;
  OVString result = path.Left(start);
  while (start <= path.GetLength()) {
    int end = path.FindChar(L'\\', start);
    if (end < 0) end = path.GetLength();
    OVString component = path.Mid(start, end - start);
    CleanNameComponent(component, replacement);
    result.Append(component);
    if (end < path.GetLength()) result.AppendChar(L'\\');
    start = end + 1;
  }
  path = result;
}

// A blank or a dot before a separator, or a blank after one.
bool HasBlankOrDotBesideSeparator(const OVString& text) {
  const wchar_t* units = text.GetText();
  const int length = text.GetLength();
  for (int i = 0; i < length; ++i) {
    if (units[i] != L'\\') continue;
    if ((i > 0 && (units[i - 1] == L' ' || units[i - 1] == L'.')) || (i + 1 < length && units[i + 1] == L' ')) {
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- Names and sizes ----

void CleanFilename(OVString& s, bool isPath, wchar_t replacement, bool limitLength) {
  s.Trim();
  if (isPath) {
    // A blank or dot before a separator and a blank after one, however many.
    for (bool found = HasBlankOrDotBesideSeparator(s); found;) {
      int changed = s.Replace(L" \\", L"\\");
      changed += s.Replace(L".\\", L"\\");
      changed += s.Replace(L"\\ ", L"\\");
      found = changed > 0;
    }
    // Doubled separators, past a leading UNC pair.
    for (int at = s.Find(L"\\\\", 1); at >= 0; at = s.Find(L"\\\\", at)) s.Delete(at, 1);
  }
  bool driveColon = s.GetLength() >= 2 && s[1] == L':';

  // Control characters become blanks, forbidden ones the replacement (in a name the
  // separator too); a path's drive colon stays.
  auto replaced = [&](int i, wchar_t c) -> wchar_t {
    if (c < 0x20) return L' ';
    if (c == L':' && i == 1 && isPath && driveColon) return c;
    if (IsForbidden(c) || (!isPath && c == L'\\')) return replacement;
    return c;
  };
  int first = 0;
  const int length = s.GetLength();
  while (first < length && replaced(first, s[first]) == s[first]) ++first;
  if (first < length) {
    wchar_t* text = s.LockBuffer();
    for (int i = first; i < length; ++i) text[i] = replaced(i, text[i]);
    s.ReleaseBuffer(length);
  }

  if (!isPath) {
    CleanNameComponent(s, replacement);
    if (limitLength && s.GetLength() > kMaxNameLength) ShortenFileName(s, s.GetLength() - kMaxNameLength);
    return;
  }

  if (driveColon) {
    if (s.GetLength() == 2) {
      s.AppendChar(L'\\');
    } else if (s[2] != L'\\') {
      s.InsertChar(2, L'\\');
    }
  }
  CleanPathComponents(s, replacement);
  if (limitLength && s.GetLength() > kMaxCleanPathLength) ShortenFileName(s, s.GetLength() - kMaxCleanPathLength);
}

bool ShortenFileName(OVString& path, int excess) {
  int separator = path.ReverseFind(L'\\');
  OVString folder = path.Left(separator + 1);
  OVString name = path.MidToEnd(separator + 1);
  OVString extension;
  int dot = name.ReverseFind(L'.');
  if (dot >= 0) {
    extension = name.MidToEnd(dot);
    name = name.Left(dot);
  }
  if (name.GetLength() - excess < 2) return false;
  name = name.Left(name.GetLength() - excess);
  path.AssignConcat(folder, name, extension);
  return true;
}

void MakeUniqueFilename(OVString& path) {
  while (FileExists(path, true)) path.IncrementFileNumber(false);
}

void MakeUniqueFolderName(OVString& folder) {
  OVString working(folder);
  working.TrimRightChar(L'\\');
  if (!working.ContainsChar(L'\\')) {
    folder = working + L"\\";
    return;
  }
  while (ovsystem::DriveFolderExists(working + L"\\")) working.IncrementNumberSuffix(false);
  folder = working + L"\\";
}

OVString RemoveExtension(const OVString& text) {
  int dot = text.ReverseFind(L'.');
  return dot >= 0 ? text.Left(dot) : text;
}

OVString FormatSize(int64_t bytes) {
  // The magnitude as unsigned, so that the most negative count has one too.
  uint64_t magnitude = bytes < 0 ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
  struct Unit {
    int shift;
    const wchar_t* name;
  } units[] = {{50, L"PB"}, {40, L"TB"}, {30, L"GB"}, {20, L"MB"}, {10, L"KB"}};
  OVString text;
  bool formatted = false;
  for (const Unit& unit : units) {
    if (magnitude >= (uint64_t{1} << unit.shift)) {
      FormatSizeValue(text, static_cast<double>(magnitude) / static_cast<double>(uint64_t{1} << unit.shift), unit.name);
      formatted = true;
      break;
    }
  }
  if (!formatted) text.Format(L"%d bytes", OVFormatArg::Int64(static_cast<int64_t>(magnitude)));
  if (bytes < 0) text.InsertChar(0, L'-');
  return text;
}

void FormatSizeValue(OVString& out, double value, const wchar_t* unit) {
  out.Format(value >= 100 ? L"%.0f %s" : L"%.1f %s", OVFormatArg::Double(value), unit);
}

int64_t ParseSizeText(const OVString& text) {
  double value = OVString::ParseDouble(text, nullptr, true);
  OVString lower(text);
  lower.MakeLower();
  struct Unit {
    const wchar_t* name;
    double factor;
  } units[] = {{L"pb", 1125899906842624.0},
               {L"tb", 1099511627776.0},
               {L"gb", 1073741824.0},
               {L"mb", 1048576.0},
               {L"kb", 1024.0}};
  for (const Unit& unit : units) {
    if (lower.Find(unit.name) >= 0) {
      value *= unit.factor;
      break;
    }
  }
  value = std::trunc(value);
  // Beyond the 64-bit range (or not a number) saturates instead of overflowing.
  if (!(value > -9.2233720368547758e18)) return value != value ? 0 : INT64_MIN;
  if (value >= 9.2233720368547758e18) return INT64_MAX;
  return static_cast<int64_t>(value);
}

// ---- Temporary files ----

OVString GetTempFolder(bool useSetting, bool addMakerFolder) {
  OVString folder;
  if (useSetting) {
    OVSettings properties(kTempSettingNode, 0);
    properties.GetString(folder, kTempSettingName);
    if (!folder.IsEmpty()) {
      // A stored folder may lack its separator; the maker folder goes below it.
      folder = CanonicalizePath(folder);
      NormalizeTrailingBackslash(folder);
      if (addMakerFolder) AppendPathComponent(folder, OVString(L"Orvane"));
      // A folder without a drive or server is no place of its own: creating it "succeeds"
      // without creating anything, and the temporary files would go below whatever folder
      // the process stands in. It is repaired like one that cannot be made.
      if (!IsAbsolutePath(folder) || !EnsureDirectoryExists(folder, false)) {
        properties.DeleteValue(kTempSettingName);
        folder.Empty();
      }
    }
  }
  if (folder.IsEmpty()) {
    folder = GetOrvaneDataFolder();
    if (folder.IsEmpty()) {
      // No data folder (no process record): the system's temporary folder, never a
      // folder relative to the current one.
      folder = GetSystemTempFolder();
      if (!folder.IsEmpty()) AppendPathComponent(folder, OVString(L"Orvane"));
    } else {
      AppendPathComponent(folder, OVString(L"Temp"));
    }
    if (!folder.IsEmpty()) EnsureDirectoryExists(folder, false);
  }
  NormalizeFolder(folder);
  return folder;
}

void SetTempFolder(const OVString& folder) {
  OVString normalized(folder);
  NormalizeFolder(normalized);
  OVSettings properties(kTempSettingNode, 0);
  if (normalized == GetTempFolder(false, true)) {
    properties.DeleteValue(kTempSettingName);
  } else {
    properties.SetString(kTempSettingName, normalized);
  }
}

OVString MakeTempFilename(const OVString& base, const OVString& extension, bool addThreadId, bool makeUnique,
                          const OVString& folder) {
  OVString path = folder.IsEmpty() ? GetTempFolder(true, true) : folder;
  if (path.GetLastChar() != L'\\') path.AppendChar(L'\\');
  path.Append(base);
  if (addThreadId) path.AppendFormat(L" - %d", GetCurrentThreadId());
  if (!extension.IsEmpty()) {
    path.AppendChar(L'.');
    path.Append(extension);
  }
  if (makeUnique) MakeUniqueFilename(path);
  return path;
}

// ---- Single files ----

bool DeleteFileForced(const OVString& path) {
  if (path.IsEmpty()) return false;
  OVString canonical = CanonicalizePath(path);
  const DWORD attributes = GetFileAttributesW(canonical);
  SetFileAttributesW(canonical, FILE_ATTRIBUTE_NORMAL);
  if (DeleteFileW(canonical)) return true;
  // The file stays: it keeps its attributes (read-only, hidden), and the caller sees the
  // delete's error.
  const DWORD error = GetLastError();
  if (attributes != INVALID_FILE_ATTRIBUTES && attributes != FILE_ATTRIBUTE_NORMAL) {
    SetFileAttributesW(canonical, attributes);
  }
  SetLastError(error);
  return false;
}

bool FileExists(const OVString& path, bool useDriveService) {
  return OVFilename(path).Exists(useDriveService);
}

bool IsExistingFile(const OVString& path) {
  DWORD attributes = GetFileAttributesW(CanonicalizePath(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool FolderExists(const OVString& folder) {
  OVString path(folder);
  if (path.GetLastChar() != L'\\') path.AppendChar(L'\\');
  return ovsystem::DriveFolderExists(path);
}

int64_t GetFileSize(const OVString& path, bool allowUrl) {
  return OVFilename(path).GetFileSize(allowUrl);
}

bool ReplaceFileSafely(const OVString& target, const OVString& source, uint32_t minimumSize,
                       bool deleteSourceOnFailure) {
  OVString targetPath = CanonicalizePath(target);
  OVString sourcePath = CanonicalizePath(source);
  int64_t size = OVFilename(sourcePath).GetFileSize(true);
  bool moved = false;
  if (size >= 0 && static_cast<uint64_t>(size) >= minimumSize) {
    if (FileExists(targetPath, true)) {
      OVString backup(targetPath);
      MakeUniqueFilename(backup);
      if (MoveFileW(targetPath, backup)) {
        if (MoveFileW(sourcePath, targetPath)) {
          DeleteFileForced(backup);
          moved = true;
        } else {
          MoveFileW(backup, targetPath);
        }
      }
    } else {
      moved = MoveFileW(sourcePath, targetPath) != FALSE;
    }
  }
  if (!moved && deleteSourceOnFailure) DeleteFileForced(sourcePath);
  return moved;
}

namespace ovsystem {

bool DriveFolderExists(const OVString& path) {
  OVString canonical = CanonicalizePath(path);
  if (OVDriveService* drives = GetDriveService(true)) return drives->FolderExists(canonical, 0);
  // The same rule as the tools module's own test.
  OVString folder;
  if (canonical.GetLastChar() == L'\\') {
    folder = canonical;
  } else {
    int separator = canonical.ReverseFind(L'\\');
    if (separator < 0) return true;  // a name in the current folder
    folder = canonical.Left(separator + 1);
  }
  DWORD attributes = GetFileAttributesW(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace ovsystem
