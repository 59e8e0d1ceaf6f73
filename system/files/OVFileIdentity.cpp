// Path classes, long forms and the network forms of paths.

#include "system/files/OVFileIdentity.h"

#include <lm.h>
#include <winnetwk.h>

#include <cstring>
#include <cwctype>
#include <vector>

#include "core/OVHandle.h"
#include "core/OVLibrary.h"
#include "core/OVStringArray.h"
#include "interfaces/OVReader.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileFinder.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVPaths.h"

namespace {

// The remote name's buffer, in characters.
constexpr DWORD kRemoteNameLength = 1024;

// The block size of content comparisons.
constexpr int kCompareBlock = 65536;

// The canonical path of a plain file path; empty for URLs and list items.
OVString PlainCanonicalPath(const OVFilename& file) {
  // Callers take the empty result as "cannot be tested" and return their default answer without
  // touching the disk or the network.
  if (!IsPlainFilePath(file.GetPath(), false, false, false, false)) return OVString();
  return CanonicalizePath(file.GetPath());
}

// A reader owned for the span of a comparison.
class ComparedReader {
 public:
  // The reader may come back null, when no reader could be created. Open checks for that, so
  // operator-> may be used only after Open has returned true.
  explicit ComparedReader(const OVString& path) : reader_(CreateGenericReaderDLL(path)) {}
  ~ComparedReader() {
    // The reader is released through its own Destroy, not delete. Copying is disabled so that two
    // objects cannot release the same reader.
    if (reader_ != nullptr) reader_->Destroy(1);
  }
  ComparedReader(const ComparedReader&) = delete;
  ComparedReader& operator=(const ComparedReader&) = delete;
  OVReader* operator->() const { return reader_; }
  bool Open() { return reader_ != nullptr && reader_->Open(); }

 private:
  OVReader* reader_;
};

// Reads count bytes (or, with count -1, as many as come, up to one block).
int ReadBlock(ComparedReader& reader, std::vector<uint8_t>& block, int count) {
  // A reader may deliver less than asked for, so reads repeat until the block is full: 40000 bytes
  // followed by 25536 make one block of 65536. The block must have room for the wanted count.
  const int wanted = count < 0 ? kCompareBlock : count;
  int total = 0;
  while (total < wanted) {
    const int read = reader->Read(block.data() + total, wanted - total);
    // Zero and negative results both end the block; the caller sees only a total smaller than it
    // wanted.
    if (read <= 0) break;
    total += read;
  }
  return total;
}

// Replaces "\\server\share\" in path by the share's local path where the server reports
// one; the network libraries are loaded only for this.
bool ReplaceShareWithLocalPath(OVString& path) {
  OVStringArray parts;
  // The two leading backslashes are cut off first, so "\\nas\share\a.flac" splits into "nas",
  // "share" and "a.flac". Without both a server and a share there is nothing to look up.
  parts.SplitPath(path.MidToEnd(2));
  if (parts.GetCount() < 2) return false;
  const OVString server = parts[0];
  const OVString share = parts[1];

  OVLibrary netapi(L"netapi32.dll");
  using EnumFunction = NET_API_STATUS(WINAPI*)(LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, LPDWORD);
  using FreeFunction = NET_API_STATUS(WINAPI*)(LPVOID);
  const auto shareEnum = ovsystem::ExportAs<EnumFunction>(netapi.GetProcAddress("NetShareEnum"));
  const auto bufferFree = ovsystem::ExportAs<FreeFunction>(netapi.GetProcAddress("NetApiBufferFree"));
  // Both functions are needed before the first call: a list that could not be freed must not be
  // requested.
  if (shareEnum == nullptr || bufferFree == nullptr) return false;

  OVString serverName(server);
  // The closing backslash keeps share "music" from matching "\\nas\music2\". It also means that a
  // bare "\\nas\music" is left as it is.
  const OVString prefix = OVString(L"\\\\") + server + L"\\" + share + L"\\";
  bool changed = false;
  DWORD resume = 0;
  NET_API_STATUS status = ERROR_MORE_DATA;
  // The server may hand out its shares in portions. ERROR_MORE_DATA asks for another round, and
  // resume carries the position from one call to the next.
  while (status == ERROR_MORE_DATA) {
    LPBYTE buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    // The function takes a writable name, so it gets the buffer of a local copy. That buffer is
    // released with the known length after the call.
    wchar_t* name = serverName.LockBuffer();
    // Level 502 must match the SHARE_INFO_502 cast below, because the level decides the layout of
    // the returned buffer.
    status = shareEnum(name, 502, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
    serverName.ReleaseBuffer(server.GetLength());
    if (status == NERR_Success || status == ERROR_MORE_DATA) {
      const auto* shares = reinterpret_cast<const SHARE_INFO_502*>(buffer);
      for (DWORD i = 0; i < read; ++i) {
        if (shares[i].shi502_netname == nullptr || share.CompareNoCase(shares[i].shi502_netname) != 0) {
          continue;
        }
        OVString local(shares[i].shi502_path);
        // A share without a local path, such as one for interprocess communication, cannot replace
        // anything.
        if (local.IsEmpty()) continue;
        // The prefix being replaced ends with '\', so the local path must too: "D:\music" becomes
        // "D:\music\", and "\\nas\share\a.flac" becomes "D:\music\a.flac".
        if (local.GetLastChar() != L'\\') local.AppendChar(L'\\');
        if (path.ReplaceNoCase(prefix, local) > 0) changed = true;
      }
    }
    // The network library allocates a buffer per round, and it has to go back through
    // NetApiBufferFree. The local paths were copied into strings before this point.
    if (buffer != nullptr) bufferFree(buffer);
  }
  return changed;
}

}  // namespace

bool CanOpenForReading(const OVFilename& file, bool defaultAnswer) {
  const OVString path = PlainCanonicalPath(file);
  // Existence is settled before the probe, so a missing file gives the default answer while an
  // existing one that cannot be opened gives false.
  if (path.IsEmpty() || !OVFindData(path).IsValid()) return defaultAnswer;
  OVFile probe(path, OVFile::kRead, OVFile::kShareRead, OVFile::kOpenExisting);
  return probe.Open();
}

bool CanOpenForWriting(const OVFilename& file, bool defaultAnswer, bool* readOnly) {
  // Cleared before any return, so the caller's flag is defined even when the default answer is
  // given.
  if (readOnly != nullptr) *readOnly = false;
  const OVString path = PlainCanonicalPath(file);
  if (path.IsEmpty()) return defaultAnswer;
  const OVFindData entry(path);
  if (!entry.IsValid()) return defaultAnswer;
  // Tested apart from the probe, because a failed open alone would not tell a read-only file from
  // one held by another handle.
  if (entry.IsReadOnly()) {
    if (readOnly != nullptr) *readOnly = true;
    return false;
  }
  // Sharing is 0, so any other open handle that reads or writes the file makes the probe fail.
  // Opening only what exists keeps the probe from creating a file.
  OVFile probe(path, OVFile::kWrite, 0, OVFile::kOpenExisting);
  return probe.Open();
}

// Goes from cheap tests to costly ones: the texts as given, then the long forms, then the file
// names, and only after that the network lookups and directory entries.
bool IsSameFile(const OVString& a, const OVString& b) {
  if (a.CompareNoCase(b) == 0) return true;
  OVString first = GetLongPathOrSelf(a, false);
  OVString second = GetLongPathOrSelf(b, false);
  if (first.CompareNoCase(second) == 0) return true;
  // Different names settle the answer here, before a network library is loaded or a server is
  // asked.
  if (OVFilename(first).GetFileName().CompareNoCase(OVFilename(second).GetFileName()) != 0) return false;
  ResolveNetworkPath(first, true);
  ResolveNetworkPath(second, true);
  if (!IsUNCPath(first) && !IsUNCPath(second)) return false;
  const OVFindData one(first);
  const OVFindData two(second);
  if (!one.IsValid() || !two.IsValid()) return false;
  const WIN32_FIND_DATAW& x = one.GetData();
  const WIN32_FIND_DATAW& y = two.GetData();
  return x.dwFileAttributes == y.dwFileAttributes && CompareFileTime(&x.ftCreationTime, &y.ftCreationTime) == 0 &&
         CompareFileTime(&x.ftLastAccessTime, &y.ftLastAccessTime) == 0 &&
         CompareFileTime(&x.ftLastWriteTime, &y.ftLastWriteTime) == 0 && x.nFileSizeHigh == y.nFileSizeHigh &&
         x.nFileSizeLow == y.nFileSizeLow;
}

bool FilesHaveSameContent(const OVString& a, const OVString& b, bool defaultAnswer) {
  // One path given twice needs no reading. The file only has to exist; if it does not, the default
  // answer applies as it does for any file that cannot be opened.
  if (a.CompareNoCase(b) == 0) {
    return OVFilename(a).Exists(true) || defaultAnswer;
  }
  ComparedReader first(a);
  ComparedReader second(b);
  if (!first.Open() || !second.Open()) return defaultAnswer;
  const int64_t size = first->GetSize();
  // Different sizes decide without reading a byte. When neither reader knows its size, both report
  // the same value and the loop at the end takes over.
  if (size != second->GetSize()) return false;
  std::vector<uint8_t> one(kCompareBlock);
  std::vector<uint8_t> two(kCompareBlock);
  if (size > 0) {
    for (int64_t left = size; left > 0;) {
      // The last block is cut to what is left: 200000 bytes are read as three blocks of 65536 and
      // one of 3392.
      const int count = static_cast<int>(left < kCompareBlock ? left : kCompareBlock);
      // A file that ends before its reported size counts as different. The reads come before
      // memcmp, so only bytes of the current block are compared.
      if (ReadBlock(first, one, count) != count || ReadBlock(second, two, count) != count ||
          std::memcmp(one.data(), two.data(), static_cast<size_t>(count)) != 0) {
        return false;
      }
      left -= count;
    }
    return true;
  }
  // Sizes the readers cannot tell (or empty files): the bytes decide, to the end.
  for (;;) {
    // ReadBlock fills the block unless the data ends, so the two counts can be compared even if
    // the readers deliver in pieces of different size. Two counts of 0 mean that both ended
    // together.
    const int count = ReadBlock(first, one, -1);
    if (ReadBlock(second, two, -1) != count) return false;
    if (count == 0) return true;
    if (std::memcmp(one.data(), two.data(), static_cast<size_t>(count)) != 0) return false;
  }
}

bool IsUNCPath(const wchar_t* text) {
  return text != nullptr && text[0] == L'\\' && text[1] == L'\\';
}

bool IsAbsolutePath(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return false;
  // Each test guards the next: a text that stops early fails on its terminator before a later
  // character is read. "C:x" and "C:/x" both fail on the third character.
  if (iswalpha(text[0]) && text[1] == L':' && text[2] == L'\\') return true;
  return IsUNCPath(text) && text[2] != L'\0' && iswalnum(text[2]);
}

OVString GetLongPathOrSelf(const OVString& path, bool keepEmpty) {
  const OVString longPath = GetLongPath(path);
  // An empty long form means that the lookup failed, for example because the file does not exist.
  return !longPath.IsEmpty() || keepEmpty ? longPath : path;
}

bool ResolveNetworkPath(OVString& path, bool resolveShares) {
  bool changed = false;
  if (path.GetLength() > 2 && path[1] == L':') {
    // The connection lookup takes the bare drive, "Z:", without a backslash. The size passed with
    // the buffer is in characters, not bytes.
    wchar_t drive[3] = {static_cast<wchar_t>(towupper(path[0])), L':', L'\0'};
    OVLibrary mpr(L"mpr.dll");
    using ConnectionFunction = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);
    const auto getConnection = ovsystem::ExportAs<ConnectionFunction>(mpr.GetProcAddress("WNetGetConnectionW"));
    wchar_t remote[kRemoteNameLength];
    DWORD size = kRemoteNameLength;
    // A local drive has no connection, so the call fails and the path stays as it was.
    if (getConnection != nullptr && getConnection(drive, remote, &size) == NO_ERROR) {
      // Cutting two characters keeps the backslash after the colon: "\\nas\share" and
      // "\music\a.flac" join without another separator.
      path = OVString(remote) + path.MidToEnd(2);
      changed = true;
    }
  }
  // Works on the result of the step above, so a mapped drive can go through its remote form to the
  // server's local path in one call.
  if (resolveShares && IsUNCPath(path) && ReplaceShareWithLocalPath(path)) changed = true;
  return changed;
}
