// ZIP archives unpacked into a folder (PKWARE's APPNOTE.TXT, sections 4.3 and 4.4): the
// end-of-central-directory record locates the central directory, whose entries give
// each file's name, method, sizes, CRC-32 and the offset of its local header; the data
// follows the local header. Only stored (0) and deflated (8) entries of one-file,
// unencrypted, non-ZIP64 archives are read.
//
// Every entry name is checked before the first byte is written, so a hostile archive
// leaves nothing behind; sizes are counted as the data decodes, never trusted from the
// headers alone.

#include <windows.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "core/OVRelativePath.h"
#include "modules/tools/OVToolsDecompressor.h"

namespace {

// Signatures as Read32 returns them, low byte first: 0x04034B50 stands in the file as the bytes 50
// 4B 03 04.
constexpr uint32_t kEndOfDirectorySignature = 0x06054B50;
constexpr uint32_t kDirectoryEntrySignature = 0x02014B50;
constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
// Sizes of the fixed parts only; names, extra fields and comments of variable length follow them.
constexpr size_t kEndOfDirectorySize = 22;
constexpr size_t kDirectoryEntrySize = 46;
constexpr size_t kLocalHeaderSize = 30;
// The end record lies within the last 22 bytes plus a comment of at most 65535.
constexpr size_t kEndSearchSize = kEndOfDirectorySize + 0xFFFF;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8Names = 0x0800;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// Limits of one archive.
constexpr size_t kMaxEntries = 65535;
// 1 GiB for one file and 4 GiB for the whole archive, both tested in ExtractEntry before the
// target file is created.
constexpr uint64_t kMaxFileSize = 1ull << 30;
constexpr uint64_t kMaxTotalSize = 4ull << 30;
constexpr size_t kChunk = 64 * 1024;

// Built byte by byte, so p needs no alignment: 50 4B gives 0x4B50.
uint16_t Read16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Read32(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// One central directory entry, stored only after it has passed the checks in ReadDirectory.
// ExtractEntry takes the method, sizes and CRC from here, not from the local header.
struct Entry {
  std::wstring name;  // with '\' separators, as checked
  bool isFolder = false;
  uint16_t method = 0;
  uint32_t crc = 0;
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint32_t localHeaderOffset = 0;
};

// The archive opened for reading at any offset. Sharing is limited to readers, so no one else can
// open the file for writing while the size taken here is relied on.
class ArchiveFile {
 public:
  explicit ArchiveFile(const wchar_t* path)
      : file_(
            CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER size = {};
    // If the size cannot be read it stays 0, and ReadDirectory then refuses the archive as too
    // short.
    if (file_ && GetFileSizeEx(file_.Get(), &size)) size_ = static_cast<uint64_t>(size.QuadPart);
  }
  bool IsOpen() const { return static_cast<bool>(file_); }
  uint64_t Size() const { return size_; }
  // Exactly count bytes at offset.
  bool ReadAt(uint64_t offset, void* buffer, size_t count) {
    // Subtracting instead of adding keeps the test from wrapping round: with a size of 100, offset
    // 90 and count 20, 20 > 10 is refused.
    if (offset > size_ || count > size_ - offset) return false;
    LARGE_INTEGER position = {};
    position.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(file_.Get(), position, nullptr, FILE_BEGIN)) return false;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    while (count > 0) {
      DWORD read = 0;
      const DWORD want = static_cast<DWORD>(count < kChunk ? count : kChunk);
      // A read of 0 bytes means the end of the file; without this test the loop would never
      // finish.
      if (!ReadFile(file_.Get(), out, want, &read, nullptr) || read == 0) return false;
      out += read;
      count -= read;
    }
    return true;
  }

 private:
  OVFileHandle file_;
  uint64_t size_ = 0;
};

std::wstring DecodeName(const uint8_t* bytes, size_t length, bool utf8) {
  if (length == 0) return std::wstring();
  // Names without the UTF-8 flag are in the IBM PC code page (APPNOTE appendix D).
  const UINT codePage = utf8 ? CP_UTF8 : 437;
  // The first call only measures, the second converts. The length is passed explicitly, so no
  // terminator is counted.
  int count =
      MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(length), nullptr, 0);
  if (count <= 0) return std::wstring();
  std::wstring name(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(codePage, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(length), name.data(), count);
  // One kind of separator from here on: the folder test, CreateFolders and the flattening of names
  // look for '\' alone.
  for (wchar_t& c : name) {
    if (c == L'/') c = L'\\';
  }
  return name;
}

// The central directory's entries; false for anything this reader does not take.
bool ReadDirectory(ArchiveFile& archive, std::vector<Entry>& entries) {
  const uint64_t size = archive.Size();
  if (size < kEndOfDirectorySize) return false;
  const size_t tail = static_cast<size_t>(size < kEndSearchSize ? size : kEndSearchSize);
  std::vector<uint8_t> end(tail);
  if (!archive.ReadAt(size - tail, end.data(), tail)) return false;
  // One past the last place the record can start, since the loop lowers it before use: a tail of
  // 22 bytes gives 1, so only index 0 is tried. Searching backwards takes the signature nearest
  // the end.
  size_t at = tail - kEndOfDirectorySize + 1;
  const uint8_t* record = nullptr;
  while (at-- > 0) {
    if (Read32(&end[at]) == kEndOfDirectorySignature) {
      record = &end[at];
      break;
    }
  }
  if (record == nullptr) return false;
  const uint16_t disk = Read16(record + 4);
  const uint16_t directoryDisk = Read16(record + 6);
  // The total number of entries; the number on this disk, at offset 8, must equal it below.
  const uint16_t count = Read16(record + 10);
  const uint32_t directorySize = Read32(record + 12);
  const uint32_t directoryOffset = Read32(record + 16);
  // Spanned archives and ZIP64 (0xFFFF / 0xFFFFFFFF placeholders) are refused.
  if (disk != 0 || directoryDisk != 0 || count != Read16(record + 8) || count == 0xFFFF ||
      directoryOffset == 0xFFFFFFFF || count > kMaxEntries) {
    return false;
  }
  std::vector<uint8_t> directory(directorySize);
  if (directorySize > 0 && !archive.ReadAt(directoryOffset, directory.data(), directorySize)) return false;
  size_t position = 0;
  for (uint16_t i = 0; i < count; ++i) {
    // position never exceeds directorySize, so the subtraction cannot wrap.
    if (directorySize - position < kDirectoryEntrySize) return false;
    const uint8_t* p = &directory[position];
    if (Read32(p) != kDirectoryEntrySignature) return false;
    const uint16_t flags = Read16(p + 8);
    Entry entry;
    entry.method = Read16(p + 10);
    entry.crc = Read32(p + 16);
    entry.compressedSize = Read32(p + 20);
    entry.size = Read32(p + 24);
    const uint16_t nameLength = Read16(p + 28);
    const uint16_t extraLength = Read16(p + 30);
    const uint16_t commentLength = Read16(p + 32);
    entry.localHeaderOffset = Read32(p + 42);
    // The step to the next entry: a name of 8 bytes with no extra field or comment gives 46 + 8 =
    // 54.
    const size_t total = kDirectoryEntrySize + nameLength + extraLength + commentLength;
    if (directorySize - position < total) return false;
    if ((flags & kFlagEncrypted) != 0) return false;
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) return false;
    if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.localHeaderOffset == 0xFFFFFFFF) {
      return false;
    }
    entry.name = DecodeName(p + kDirectoryEntrySize, nameLength, (flags & kFlagUtf8Names) != 0);
    // A folder is told by the separator at the end of its name, which is dropped only after the
    // name has been checked.
    entry.isFolder = !entry.name.empty() && entry.name.back() == L'\\';
    if (!IsSafeRelativePath(entry.name.c_str(), true)) return false;
    if (entry.isFolder) entry.name.pop_back();
    entries.push_back(std::move(entry));
    position += total;
  }
  return true;
}

// Creates each folder that ends at a '\' in relative: "a\b\c.txt" makes "a" and "a\b" but not the
// last part. folder must already end in '\'.
bool CreateFolders(const std::wstring& folder, const std::wstring& relative) {
  size_t at = 0;
  while ((at = relative.find(L'\\', at)) != std::wstring::npos) {
    const std::wstring path = folder + relative.substr(0, at);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    ++at;
  }
  return true;
}

// The folder and every missing folder above it; true when it is a folder now.
bool EnsureFolder(const std::wstring& folder) {
  for (size_t at = folder.find(L'\\'); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
    // Skips a drive root such as "C:\" and empty parts between doubled separators. Results are
    // ignored because upper folders usually exist already; the attributes read at the end decide.
    if (at > 0 && folder[at - 1] != L':' && folder[at - 1] != L'\\')
      CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  }
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Decodes one entry's data into target, checking its size and CRC-32 as it goes.
bool ExtractEntry(ArchiveFile& archive, const Entry& entry, const std::wstring& target, uint64_t& total) {
  uint8_t header[kLocalHeaderSize];
  if (!archive.ReadAt(entry.localHeaderOffset, header, sizeof(header))) return false;
  if (Read32(header) != kLocalHeaderSignature) return false;
  // The name and extra lengths come from the local header, as its extra field may differ from the
  // directory's. A header at 0 with a 5-byte name and no extra field puts the data at 35.
  uint64_t offset =
      static_cast<uint64_t>(entry.localHeaderOffset) + kLocalHeaderSize + Read16(header + 26) + Read16(header + 28);
  if (entry.size > kMaxFileSize || total + entry.size > kMaxTotalSize) return false;
  OVFileHandle out(
      CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out) return false;
  std::vector<uint8_t> input(kChunk);
  std::vector<uint8_t> output(kChunk);
  uint64_t remaining = entry.compressedSize;
  uint64_t written = 0;
  uLong crc = crc32(0, nullptr, 0);
  auto write = [&](const uint8_t* bytes, size_t count) {
    // Counted before writing, so no more than entry.size bytes reach the disk: with a size of 100,
    // a block of 120 is refused whole.
    written += count;
    if (written > entry.size) return false;
    crc = crc32(crc, bytes, static_cast<uInt>(count));
    DWORD done = 0;
    return WriteFile(out.Get(), bytes, static_cast<DWORD>(count), &done, nullptr) && done == count;
  };
  if (entry.method == kMethodStored) {
    // Stored data is not coded, so its two sizes must agree.
    if (entry.compressedSize != entry.size) return false;
    while (remaining > 0) {
      const size_t count = static_cast<size_t>(remaining < kChunk ? remaining : kChunk);
      if (!archive.ReadAt(offset, input.data(), count) || !write(input.data(), count)) return false;
      offset += count;
      remaining -= count;
    }
  } else {
    z_stream zlib = {};
    // Negative window bits select raw deflate data, without the zlib header and trailer, as ZIP
    // holds it.
    if (inflateInit2(&zlib, -MAX_WBITS) != Z_OK) return false;
    int result = Z_OK;
    bool ok = true;
    while (ok && result != Z_STREAM_END) {
      if (zlib.avail_in == 0) {
        if (remaining == 0) {
          ok = false;  // the data ends inside its coding
          break;
        }
        const size_t count = static_cast<size_t>(remaining < kChunk ? remaining : kChunk);
        if (!archive.ReadAt(offset, input.data(), count)) {
          ok = false;
          break;
        }
        offset += count;
        remaining -= count;
        zlib.next_in = input.data();
        zlib.avail_in = static_cast<uInt>(count);
      }
      zlib.next_out = output.data();
      zlib.avail_out = static_cast<uInt>(output.size());
      result = inflate(&zlib, Z_NO_FLUSH);
      if (result != Z_OK && result != Z_STREAM_END) {
        ok = false;
        break;
      }
      // avail_out is what inflate left unused: 65536 - 60000 means 5536 bytes to write.
      ok = write(output.data(), output.size() - zlib.avail_out);
    }
    // The loop is left by break, not return, so that every outcome frees the inflate state here.
    inflateEnd(&zlib);
    if (!ok) return false;
  }
  total += written;
  // The write step catches only data that is too long; data that ends short is caught here.
  return written == entry.size && crc == entry.crc;
}

}  // namespace

namespace ovtools {

// Reads the whole directory before creating anything, then unpacks in directory order and stops at
// the first failure. Files finished before that stay in the folder.
bool UnzipArchiveToFolder(const wchar_t* archivePath, const wchar_t* folderPath, bool keepFolders) {
  if (archivePath == nullptr || folderPath == nullptr || folderPath[0] == L'\0') return false;
  ArchiveFile archive(archivePath);
  if (!archive.IsOpen()) return false;
  std::vector<Entry> entries;
  if (!ReadDirectory(archive, entries)) return false;

  std::wstring folder = folderPath;
  for (wchar_t& c : folder) {
    if (c == L'/') c = L'\\';
  }
  // The paths below are joined by plain appending, and EnsureFolder creates the last folder only
  // when a '\' follows it.
  if (folder.back() != L'\\') folder += L'\\';
  if (!EnsureFolder(folder)) return false;
  uint64_t total = 0;
  for (const Entry& entry : entries) {
    std::wstring relative = entry.name;
    if (!keepFolders) {
      if (entry.isFolder) continue;
      // "docs\a.txt" becomes "a.txt"; without a separator npos + 1 is 0 and the whole name stays.
      // Entries that end up with the same name share one target, and the later replaces the
      // earlier.
      relative = relative.substr(relative.find_last_of(L'\\') + 1);
    }
    if (entry.isFolder) {
      // The added '\' makes CreateFolders create the last part too.
      if (!CreateFolders(folder, relative + L'\\')) return false;
      continue;
    }
    if (!CreateFolders(folder, relative)) return false;
    if (!ExtractEntry(archive, entry, folder + relative, total)) {
      // ExtractEntry has closed its handle by now, so the partly written file can be deleted.
      DeleteFileW((folder + relative).c_str());
      return false;
    }
  }
  return true;
}

}  // namespace ovtools
