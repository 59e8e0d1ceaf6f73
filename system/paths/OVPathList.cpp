/*
 * Turns the list forms used by the shell and the clipboard into single paths and back.
 * SetFromClipboardData reads a memory block and passes its text to SetFromText, or its dropped
 * folders to AddFolderFiles, which calls itself for sub-folders. The setters empty the list first,
 * so a refusal leaves nothing behind, whereas AddFolderFiles appends. For a drop, relativeFolders
 * gets one entry per path added, so equal indexes belong together. CountDropFiles must accept a
 * block before its names are asked for.
 */
#include "system/paths/OVPathList.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "core/OVStringManager.h"
#include "system/files/OVFileFinder.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVFilename.h"

namespace {

constexpr wchar_t kXmlfnStart[] = L"<XMLFN version=";  // 15 characters
constexpr wchar_t kXmlfnEnd[] = L"</XMLFN>";            // 8 characters
// Includes the terminator, so a name fills at most 1023 characters.
constexpr int kDropNameCharacters = 1024;

// Text at position begins with marker, ignoring case (the comparison stops at the
// text's terminator, so it never reads past it).
bool StartsAt(const wchar_t* text, const wchar_t* marker) {
  return OVStringManager::CompareNoCaseN(text, marker, static_cast<int>(wcslen(marker))) == 0;
}

bool IsExistingFolder(const wchar_t* path) {
  const DWORD attributes = GetFileAttributesW(path);
  // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so without the first test a
  // missing path would count as a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

OVPathList::~OVPathList() { RemoveAll(); }

// One pass over the text: start marks the current piece and i the character being tested. "x||y"
// gives take(0, 1), then take(2, 2), which is empty and dropped, and at the end take(3, 4), so the
// count is 2.
int OVPathList::SetFromText(const wchar_t* text) {
  RemoveAll();
  if (text == nullptr) return 0;
  const int length = static_cast<int>(wcslen(text));
  auto take = [&](int start, int end) {
    OVString piece(text + start, end - start);
    // In "a" "b" the separator uses up the inner quotes, leaving one quote before a and one after
    // b; trimming both ends removes them.
    piece.TrimChar(L'"');
    piece.TrimChar(L' ');
    if (!piece.IsEmpty()) Add(piece);
  };
  int start = 0;
  bool insideXmlfn = false;
  for (int i = 0; i < length;) {
    if (!insideXmlfn) {
      // From here separators are ignored until the closing tag. If none follows, the rest of the
      // text is one item.
      if (StartsAt(text + i, kXmlfnStart)) {
        insideXmlfn = true;
        ++i;
        continue;
      }
    } else if (StartsAt(text + i, kXmlfnEnd)) {
      insideXmlfn = false;  // and this position is tested as a separator below
    } else {
      ++i;
      continue;
    }
    if (text[i] == L'|') {
      take(start, i);
      start = i + 1;
      i = start;
    } else if (StartsAt(text + i, L"\" \"")) {
      take(start, i);
      start = i + 3;
      i = start;
    } else {
      ++i;
    }
  }
  // The last piece has no separator after it. A text that ends in a separator leaves start equal
  // to length and nothing to take.
  if (start < length) take(start, length);
  return GetCount();
}

void OVPathList::ToText(OVString& out) const { out = JoinWithChar(L'|'); }

void OVPathList::ReportProgress(OVStatusReceiver* receiver) const {
  if (receiver == nullptr) return;
  OVString text;
  text.Format(GetLocalizedString(L"Gathering files (%d found)"), OVFormatArg(GetCount()));
  receiver->SetStatusText(text);
}

int ovsystem::CountDropFiles(const uint8_t* data, size_t size) {
  if (data == nullptr || size < sizeof(DROPFILES)) return -1;
  DROPFILES header;
  // Copied because the bytes need not be aligned for a DROPFILES.
  std::memcpy(&header, data, sizeof(header));
  if (header.pFiles < sizeof(DROPFILES) || header.pFiles >= size) return -1;
  const uint8_t* list = data + header.pFiles;
  const size_t unitSize = header.fWide ? 2 : 1;
  // Rounds down, so an odd byte at the end of a wide list is not read as half a character.
  const size_t units = (size - header.pFiles) / unitSize;
  int names = 0;
  bool inName = false;
  for (size_t i = 0; i < units; ++i) {
    uint16_t unit = list[i * unitSize];
    if (unitSize == 2) std::memcpy(&unit, list + 2 * i, 2);
    if (unit != 0) {
      // A zero ends a name if one was open and ends the list otherwise: in a, 0, b, 0, 0 the first
      // two zeros count names 1 and 2, and the third returns 2.
      inName = true;
    } else if (inName) {
      inName = false;
      ++names;
    } else {
      return names;  // the terminator after the last name, or the lone one of an empty list
    }
    if (names > 0x7FFFFFF) return -1;
  }
  // The block ended before its double terminator.
  return -1;
}

// The block stays the caller's: it is locked and unlocked here but not freed.
bool OVPathList::SetFromClipboardData(HGLOBAL data, UINT format, OVStatusReceiver* receiver, OVStringArray* folders,
                                      OVStringArray* relativeFolders) {
  RemoveAll();
  if (data == nullptr) return false;
  if (format == CF_HDROP) {
    const void* block = GlobalLock(data);
    if (block == nullptr) return false;
    // Counted here rather than by DragQueryFileW, which (in Wine) reads past the end of
    // an empty list.
    const int count = ovsystem::CountDropFiles(static_cast<const uint8_t*>(block), GlobalSize(data));
    GlobalUnlock(data);
    if (count < 0) return false;
    HDROP drop = static_cast<HDROP>(data);
    wchar_t name[kDropNameCharacters];
    for (UINT index = 0; index < static_cast<UINT>(count); ++index) {
      // A query that fails then gives an empty name, not the one from the round before.
      name[0] = 0;
      DragQueryFileW(drop, index, name, kDropNameCharacters);
      OVString dropped(name);
      if (!dropped.IsEmpty() && IsExistingFolder(name)) {
        OVString trimmed = dropped;
        trimmed.TrimRightChar(L'\\');
        const int slash = trimmed.ReverseFind(L'\\');
        OVString relative;
        // "C:\Music\Album" has its last backslash at 8 and gives "Album\". "D:\" is trimmed to
        // "D:", has none and gives an empty prefix.
        if (slash > 1) relative = trimmed.MidToEnd(slash + 1) + L"\\";
        AddFolderFiles(dropped, relative, receiver, folders, relativeFolders);
      } else {
        Add(dropped);
        // An empty entry keeps this array in step with the list.
        if (relativeFolders != nullptr) relativeFolders->Add(OVString());
      }
      ReportProgress(receiver);
    }
    return true;
  }
  if (format == CF_TEXT) {
    const char* bytes = static_cast<const char*>(GlobalLock(data));
    if (bytes == nullptr) return false;
    // The block may lack its terminator: read no further than its end.
    const size_t size = GlobalSize(data);
    OVString text;
    // The size is capped so that it fits an int.
    text.FromAnsi(bytes, static_cast<int>(size > 0x7FFFFFF0u ? 0x7FFFFFF0u : size), true);
    GlobalUnlock(data);
    SetFromText(text);
    return true;
  }
  return false;
}

bool OVPathList::GetFromClipboard(HWND window) {
  RemoveAll();
  if (!OpenClipboard(window)) return false;
  bool found = false;
  if (IsClipboardFormatAvailable(CF_HDROP)) {
    // The handle belongs to the clipboard: it must be read before CloseClipboard and not be freed.
    found = SetFromClipboardData(GetClipboardData(CF_HDROP), CF_HDROP, nullptr, nullptr, nullptr);
  }
  CloseClipboard();
  if (!found || IsEmpty()) {
    RemoveAll();
    return false;
  }
  return true;
}

void OVPathList::AddFolderFiles(const OVString& folder, const OVString& relativePrefix, OVStatusReceiver* receiver,
                                OVStringArray* folders, OVStringArray* relativeFolders) {
  OVString root = folder;
  root.FixTrailingBackslash();
  OVFileFinder finder;
  OVFindData entry;
  // Windows matches every name with this pattern, those without a dot too.
  const OVString pattern = root + L"*.*";
  while (finder.FindNext(entry, pattern)) {
    // Entering "." or ".." would walk the same tree again without end.
    if (entry.IsDotEntry()) continue;
    const OVString name = entry.GetName();
    if (entry.IsFolder()) {
      // A junction or folder link is neither entered nor listed: it may lead out of the
      // tree or back into it.
      if (name.IsEmpty() || entry.IsReparsePoint()) continue;
      const OVString sub = relativePrefix + name + L"\\";
      if (folders != nullptr) folders->Add(sub);
      // Each level has its own finder, so the search here goes on undisturbed after the call.
      AddFolderFiles(root + name + L"\\", sub, receiver, folders, relativeFolders);
      continue;
    }
    Add(root + name);
    if (relativeFolders != nullptr) relativeFolders->Add(relativePrefix);
    ReportProgress(receiver);
  }
}

HGLOBAL OVPathList::ToDropFiles() const {
  // The extra character is the list's closing terminator: 20 + 2 = 22 bytes when there are no
  // items. The returned memory is the caller's to free or hand on.
  size_t size = sizeof(DROPFILES) + sizeof(wchar_t);
  for (int i = 0; i < GetCount(); ++i) size += (static_cast<size_t>(ElementAt(i).GetLength()) + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, size);
  if (memory == nullptr) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(GlobalLock(memory));
  if (block == nullptr) {
    GlobalFree(memory);
    return nullptr;
  }
  DROPFILES header = {};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::memcpy(block, &header, sizeof(header));
  size_t offset = sizeof(DROPFILES);
  for (int i = 0; i < GetCount(); ++i) {
    const OVString& item = ElementAt(i);
    const size_t bytes = static_cast<size_t>(item.GetLength()) * sizeof(wchar_t);
    std::memcpy(block + offset, item.GetText(), bytes);
    offset += bytes + sizeof(wchar_t);  // the terminator is already zero
  }
  GlobalUnlock(memory);
  return memory;
}

bool OVPathList::RemoveMissingFiles() {
  // Going backwards, a removal shifts only items that were already checked.
  for (int i = GetCount() - 1; i >= 0; --i) {
    if (!OVFilename(ElementAt(i)).Exists(true)) RemoveAt(i);
  }
  return true;
}
