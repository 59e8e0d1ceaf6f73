// Members of core types that write files: they need the system layer's files and
// folders, so they are defined here rather than in core (which never calls upward).

#include <cstring>

#include "core/OVByteBuffer.h"
#include "core/OVEncoding.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVXMLDoc.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/paths/OVPaths.h"

namespace {

// Creates or truncates path (its folder made first) and writes prefix, then bytes.
bool WriteNewFile(const OVString& path, const void* prefix, int prefixLength, const void* bytes, int count) {
  // Nothing is opened when the folder cannot be made. Share 0 keeps others from opening the file
  // while it is written.
  if (!EnsureDirectoryExists(GetFolderOfPath(path), false)) return false;
  OVFile file(path, OVFile::kWrite, 0, OVFile::kCreateAlways);
  if (!file.Open()) return false;
  // A count of zero skips its write, so a null prefix or null bytes are fine with it.
  const bool written =
      (prefixLength <= 0 || file.WriteAll(prefix, prefixLength)) && (count <= 0 || file.WriteAll(bytes, count));
  // Close stands first so that it also runs after a failed write.
  return file.Close() && written;
}

}  // namespace

// Works on a cleaned copy of path, so the file written may have another name than the one asked
// for. Each encoding yields a byte count, and WriteNewFile puts the mark, if any, in front.
bool OVString::SaveToFile(const OVString& path, int encoding) const {
  static const uint8_t kUtf16Mark[] = {0xFF, 0xFE};
  static const uint8_t kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
  OVString target(path);
  CleanFilename(target, true, L'_', true);
  switch (encoding) {
    case kEncodingAnsi: {
      OVOwnedChars bytes;
      ToMultiByte(bytes, CP_ACP);
      const int count = bytes.Get() != nullptr ? static_cast<int>(std::strlen(bytes.Get())) : 0;
      // An empty text passes this test and produces an empty file.
      if (count == 0 && !IsEmpty()) return false;  // the conversion failed
      return WriteNewFile(target, nullptr, 0, bytes.Get(), count);
    }
    case kEncodingUtf8:
    case kEncodingUtf8WithMark: {
      // The same count sizes the buffer and the write; the extra byte allocated is not written.
      const int count = GetUtf8Length(GetText(), false, GetLength());
      OVOwnedChars bytes(new char[static_cast<size_t>(count) + 1], true, true);
      WideToUtf8(GetText(), bytes.Get(), false, GetLength());
      const bool marked = encoding == kEncodingUtf8WithMark;
      return WriteNewFile(target, marked ? kUtf8Mark : nullptr, marked ? 3 : 0, bytes.Get(), count);
    }
    case kEncodingUtf16:
    case kEncodingUtf16NoMark: {
      const bool marked = encoding == kEncodingUtf16;
      return WriteNewFile(target, marked ? kUtf16Mark : nullptr, marked ? 2 : 0, GetText(),
                          GetLength() * static_cast<int>(sizeof(wchar_t)));
    }
    default:
      return false;  // detection and UTF-32 have no written form
  }
}

// n is capped at the length: with 10 bytes held, 99 writes 10, while 0 or a negative n is refused
// by WriteBytesToFile.
bool OVByteBuffer::SaveToFile(const OVString& path, int n) const {
  return WriteBytesToFile(path, GetData(), n < GetLength() ? n : GetLength());
}

// Refuses before WriteNewFile, so having no data neither creates nor truncates a file.
bool OVByteBuffer::WriteBytesToFile(const OVString& path, const void* bytes, int count) {
  if (bytes == nullptr || count <= 0) return false;
  return WriteNewFile(path, nullptr, 0, bytes, count);
}

// Goes through OVString::SaveToFile, so the name is cleaned here too, unlike for byte buffers.
bool OVStringArray::SaveToFile(const OVString& path, int encoding, const wchar_t* separator) const {
  return Join(separator).SaveToFile(path, encoding);
}

bool OVXMLDoc::SaveFile(const wchar_t* path) const {
  return GetText().SaveToFile(path, kEncodingUtf8);
}
