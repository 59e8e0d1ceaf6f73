/*
 * Reads and writes one local file through a single Win32 handle, whose own file pointer is the
 * position that Read, Write, Seek and Truncate share. Create or Open has to succeed first: without
 * a handle those calls return 0, false or -1, while GetSize can still answer from the path. A
 * failed create, open, read, write or truncation leaves its text in errorText_ for GetInfo, and a
 * later success does not clear it.
 */
#include "modules/reader/OVLocalReader.h"

#include <utility>

#include "modules/OVModuleJournal.h"

namespace ovreader {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

LocalReader::LocalReader(std::wstring path) : path_(std::move(path)) {}

void LocalReader::Destroy(int flags) {
  ovjournal::Append(L"reader:reader destroyed");
  if ((flags & 1) != 0) delete this;
}

std::wstring LocalReader::SystemPath() const {
  // MAX_PATH is 260, so paths of 248 characters or more get the prefix. \\server\share\a becomes
  // \\?\UNC\server\share\a; a long relative path stays as it is, because the prefix is valid only
  // before a full path.
  if (path_.size() < MAX_PATH - 12 || path_.compare(0, 4, L"\\\\?\\") == 0) return path_;
  if (path_.size() > 2 && path_[0] == L'\\' && path_[1] == L'\\') return L"\\\\?\\UNC\\" + path_.substr(2);
  if (path_.size() > 2 && path_[1] == L':' && path_[2] == L'\\') return L"\\\\?\\" + path_;
  return path_;
}

void LocalReader::RememberError(const wchar_t* what) {
  // Read before the strings are built, since their allocations may change the thread's last error.
  const DWORD code = GetLastError();
  errorText_ = std::wstring(what) + L" (error " + std::to_wstring(code) + L")";
}

bool LocalReader::Create() {
  file_.Reset(CreateFileW(SystemPath().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) RememberError(L"The file cannot be created");
  return file_.IsValid();
}

bool LocalReader::Open() {
  if (file_) return true;
  const std::wstring path = SystemPath();
  if (!request_.readOnly) {
    file_.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_) return true;
    const DWORD error = GetLastError();
    // A read-only file, or one another program holds open without sharing writes, can
    // still be read.
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
      RememberError(L"The file cannot be opened");
      return false;
    }
  }
  // Reached for a read-only request or after a refused write. On this handle WriteFile fails, so
  // Write returns 0.
  file_.Reset(CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file_) RememberError(L"The file cannot be opened");
  return file_.IsValid();
}

void LocalReader::Close() { file_.Close(); }

// Loops until the count is met or the file ends: asking for 100 bytes with 30 left returns 30, the
// next call 0. An error returns -1 even when earlier passes already filled part of the buffer.
int LocalReader::Read(void* buffer, int bytes) {
  if (!file_ || buffer == nullptr) return -1;
  int done = 0;
  while (done < bytes) {
    DWORD got = 0;
    if (!ReadFile(file_.Get(), static_cast<char*>(buffer) + done, static_cast<DWORD>(bytes - done), &got, nullptr)) {
      RememberError(L"The file cannot be read");
      return -1;
    }
    if (got == 0) break;
    done += static_cast<int>(got);
  }
  return done;
}

// Unlike Read, a failure returns the bytes written so far, so the caller must compare the result
// with bytes.
int LocalReader::Write(const void* data, int bytes) {
  if (!file_ || data == nullptr || bytes <= 0) return 0;
  int done = 0;
  while (done < bytes) {
    DWORD put = 0;
    if (!WriteFile(file_.Get(), static_cast<const char*>(data) + done, static_cast<DWORD>(bytes - done), &put,
                   nullptr) ||
        put == 0) {
      RememberError(L"The file cannot be written");
      break;
    }
    done += static_cast<int>(put);
  }
  return done;
}

int64_t LocalReader::GetSize() {
  if (file_) {
    LARGE_INTEGER size{};
    return GetFileSizeEx(file_.Get(), &size) ? size.QuadPart : -1;
  }
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(SystemPath().c_str(), GetFileExInfoStandard, &data)) return -1;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Cuts at the current position, so emptying the file takes a Seek to 0 first.
bool LocalReader::Truncate() {
  if (!file_) return false;
  if (SetEndOfFile(file_.Get())) return true;
  RememberError(L"The file cannot be truncated");
  return false;
}

int64_t LocalReader::GetPosition() {
  if (!file_) return 0;
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  return SetFilePointerEx(file_.Get(), zero, &position, FILE_CURRENT) ? position.QuadPart : -1;
}

// The offset is signed for every origin: in a 100-byte file, Seek(-10, 2) gives 90.
int64_t LocalReader::Seek(int64_t offset, int origin) {
  if (!file_ || origin < 0 || origin > 2) return -1;
  const DWORD method = origin == 0 ? FILE_BEGIN : (origin == 1 ? FILE_CURRENT : FILE_END);
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  return SetFilePointerEx(file_.Get(), distance, &position, method) ? position.QuadPart : -1;
}

bool LocalReader::GetInfo(BSTR* out, const wchar_t* name) {
  if (SameName(L"ErrorText", name)) return StoreInfo(out, errorText_);
  if (SameName(L"ContentLength", name)) {
    const int64_t size = GetSize();
    // An unknown size becomes an empty text, not "-1".
    return StoreInfo(out, size >= 0 ? std::to_wstring(size) : std::wstring());
  }
  return StoreInfo(out, std::wstring());
}

}  // namespace ovreader
