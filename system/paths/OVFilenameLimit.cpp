// OVFilename::LimitPathLength: fitting a local path under the system's path limit.

#include "core/OVStringArray.h"
#include "system/files/OVFileNames.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"

namespace {

// MAX_PATH less two: the terminator and one character Windows keeps for itself.
constexpr int kPathLimit = 258;
// Room kept for the counter " (n)" that numbering may add.
constexpr int kNumberReserve = 5;

int Larger(int a, int b) { return a > b ? a : b; }

}  // namespace

bool OVFilename::LimitPathLength(bool numberUntilFree, int nameReserve, int minExtensionLength, int minFolderLength,
                                 int extraReserve) {
  if (path_.IsEmpty() || IsVolumeSerialPath(path_) || path_.Find(L"://") >= 0 || IsSpecialItemPath(path_)) {
    return false;
  }
  OVString root, folder, base, extension;
  GetParts(&root, &folder, &base, &extension, nullptr);
  if (lowerCaseExtension_) extension.MakeLower();
  const int extensionLength = Larger(minExtensionLength, extension.GetLength());
  bool changed = false;

  // Folder names first, the deepest first, none below minFolderLength.
  int excess = extraReserve + root.GetLength() + folder.GetLength() + nameReserve + extensionLength - kPathLimit;
  if (excess > 0) {
    OVStringArray components;
    components.SplitPath(folder);
    for (int i = components.GetCount() - 1; i >= 0 && excess > 0; --i) {
      OVString& component = components[i];
      const int before = component.GetLength();
      component.TruncateWithEllipsis(Larger(before - excess, minFolderLength), false);
      excess -= before - component.GetLength();
    }
    folder = components.Join(L"\\");
    NormalizeTrailingBackslash(folder);
    changed = true;
  }

  // Then the file name.
  excess = (numberUntilFree ? kNumberReserve : 0) + base.GetLength() + folder.GetLength() + root.GetLength() +
           extensionLength + extraReserve - kPathLimit;
  if (excess > 0) {
    base.TruncateWithEllipsis(base.GetLength() - excess, false);
    changed = true;
  }
  if (!changed) return false;

  auto build = [&]() {
    OVString path = root + folder + base;
    if (!extension.IsEmpty()) {
      path.AppendChar(L'.');
      path.Append(extension);
    }
    return path;
  };
  OVString path = build();
  if (numberUntilFree) {
    while (FileExists(path, true)) {
      base.IncrementNumberSuffix(false);
      path = build();
    }
  }
  path_ = path;
  ParseText(false);
  return true;
}
