// The file handle: opening by the canonical name, bytes, text, line readers, position.

#include "system/files/OVFile.h"

#include <cstring>
#include <string>

#include "core/OVEncoding.h"
#include "core/OVOwnedPtr.h"
#include "system/paths/OVPaths.h"

namespace {

// Read-ahead block of the line readers.
constexpr int kAheadSize = 64 * 1024;

// Bits add up, so kRead | kWrite asks for both; unknown bits are ignored.
DWORD DesiredAccess(uint32_t access) {
  DWORD desired = 0;
  if ((access & OVFile::kRead) != 0) desired |= GENERIC_READ;
  if ((access & OVFile::kWrite) != 0) desired |= GENERIC_WRITE;
  if ((access & OVFile::kReadAttributes) != 0) desired |= FILE_READ_ATTRIBUTES;
  return desired;
}

// No bits gives 0, which means that nobody else can open the file while this handle is open.
DWORD ShareMode(uint32_t share) {
  DWORD mode = 0;
  if ((share & OVFile::kShareRead) != 0) mode |= FILE_SHARE_READ;
  if ((share & OVFile::kShareWrite) != 0) mode |= FILE_SHARE_WRITE;
  if ((share & OVFile::kShareDelete) != 0) mode |= FILE_SHARE_DELETE;
  return mode;
}

// The class numbers its dispositions differently from Win32 (kCreateAlways is 0, CREATE_ALWAYS is
// 2), so they must be mapped and not cast.
DWORD CreationDisposition(int disposition) {
  switch (disposition) {
    case OVFile::kCreateAlways:
      return CREATE_ALWAYS;
    case OVFile::kCreateNew:
      return CREATE_NEW;
    case OVFile::kOpenAlways:
      return OPEN_ALWAYS;
    case OVFile::kTruncateExisting:
      return TRUNCATE_EXISTING;
    default:
      return OPEN_EXISTING;
  }
}

// The index of the first line feed or zero unit among count UTF-16 units at bytes (which
// may lie at an odd address), or count when there is none.
int FindLineEnd(const uint8_t* bytes, int count) {
  // Odd addresses arise when an odd number of bytes was taken from the block, for instance by
  // ReadLineUtf8. Only an even address may be read as wchar_t directly.
  if ((reinterpret_cast<uintptr_t>(bytes) & 1) == 0) {
    const auto* units = reinterpret_cast<const wchar_t*>(bytes);
    for (int i = 0; i < count; ++i) {
      // The first comparison dismisses nearly all text characters with a single test.
      if (units[i] <= L'\n' && (units[i] == L'\n' || units[i] == L'\0')) return i;
    }
    return count;
  }
  for (int i = 0; i < count; ++i) {
    // Low byte first: 0A 00 gives 0x000A, a line feed.
    const unsigned unit = bytes[2 * i] | (static_cast<unsigned>(bytes[2 * i + 1]) << 8);
    if (unit == L'\n' || unit == 0) return i;
  }
  return count;
}

}  // namespace

OVFile::OVFile(const OVFilename& name, uint32_t access, uint32_t share, int disposition)
    : name_(name), access_(access), share_(share), disposition_(disposition) {}

// The read-ahead buffer outlives Close, so a reopened file uses it again; it is freed only here.
OVFile::~OVFile() {
  Close();
  delete[] aheadBuffer_;
}

bool OVFile::Open() {
  Close();
  DWORD flags = FILE_ATTRIBUTE_NORMAL;
  if (randomAccess_) flags |= FILE_FLAG_RANDOM_ACCESS;
  if (sequentialScan_) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
  if (deleteOnClose_) flags |= FILE_FLAG_DELETE_ON_CLOSE;
  handle_.Reset(CreateFileW(CanonicalizePath(name_.GetPath()), DesiredAccess(access_), ShareMode(share_), nullptr,
                            CreationDisposition(disposition_), flags, nullptr));
  return IsOpen();
}

// The new name and parameters stay even if opening fails, so a later Open tries them again. The
// scan and delete-on-close settings are kept as they were.
bool OVFile::OpenAs(const OVFilename& name, uint32_t access, uint32_t share, int disposition) {
  name_ = name;
  access_ = access;
  share_ = share;
  disposition_ = disposition;
  return Open();
}

bool OVFile::Close() {
  // Unread bytes are simply dropped here: the file position they would correct goes away with the
  // handle.
  aheadStart_ = aheadEnd_ = 0;
  handle_.Close();
  return true;
}

HANDLE OVFile::GetHandle() {
  GiveBackReadAhead();
  return handle_.Get();
}

// With 100 bytes read ahead and 30 handed out, the position moves back by 70. Operations that use
// the system's file position call this first; otherwise they would act beyond the last line
// returned.
void OVFile::GiveBackReadAhead() {
  const int unread = aheadEnd_ - aheadStart_;
  aheadStart_ = aheadEnd_ = 0;
  if (unread <= 0 || !IsOpen()) return;
  LARGE_INTEGER back;
  back.QuadPart = -static_cast<LONGLONG>(unread);
  SetFilePointerEx(handle_.Get(), back, nullptr, FILE_CURRENT);
}

// Reads only when the buffer is used up, so unread bytes are never overwritten. After true, at
// least one byte is there, but perhaps no more than one.
bool OVFile::FillReadAhead() {
  if (aheadStart_ < aheadEnd_) return true;
  if (!IsOpen()) return false;
  if (aheadBuffer_ == nullptr) aheadBuffer_ = new uint8_t[kAheadSize];
  DWORD read = 0;
  aheadStart_ = aheadEnd_ = 0;
  // A successful ReadFile of 0 bytes is how the end of a file shows.
  if (!ReadFile(handle_.Get(), aheadBuffer_, kAheadSize, &read, nullptr) || read == 0) return false;
  aheadEnd_ = static_cast<int>(read);
  return true;
}

// At the end of the file this returns true with *bytesRead 0, so a caller finds the end by the
// count and not by the result.
bool OVFile::Read(void* buffer, int bytes, int* bytesRead) {
  GiveBackReadAhead();
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!IsOpen() || bytes < 0 || (buffer == nullptr && bytes > 0)) return false;
  DWORD read = 0;
  const bool done = ReadFile(handle_.Get(), buffer, static_cast<DWORD>(bytes), &read, nullptr) != FALSE;
  if (bytesRead != nullptr) *bytesRead = static_cast<int>(read);
  return done;
}

// A null data pointer is accepted only with 0 bytes. The result alone does not reveal a short
// write, which is why WriteAll compares the count.
bool OVFile::Write(const void* data, int bytes, unsigned* bytesWritten) {
  GiveBackReadAhead();
  if (bytesWritten != nullptr) *bytesWritten = 0;
  if (!IsOpen() || bytes < 0 || (data == nullptr && bytes > 0)) return false;
  DWORD written = 0;
  const bool done = WriteFile(handle_.Get(), data, static_cast<DWORD>(bytes), &written, nullptr) != FALSE;
  if (bytesWritten != nullptr) *bytesWritten = written;
  return done;
}

bool OVFile::WriteAll(const void* data, int bytes) {
  unsigned written = 0;
  // Write refuses a negative count, so the cast is reached only with a valid one.
  return Write(data, bytes, &written) && written == static_cast<unsigned>(bytes);
}

bool OVFile::WriteText(const OVString& text) {
  return WriteAll(text.GetText(), text.GetLength() * static_cast<int>(sizeof(wchar_t)));
}

bool OVFile::WriteTextAnsi(const OVString& text) {
  // Returns before the file is touched, so an empty text succeeds even while the file is closed.
  if (text.IsEmpty()) return true;
  OVOwnedChars bytes;
  text.ToMultiByte(bytes, CP_ACP);
  if (bytes.Get() == nullptr) return false;
  return WriteAll(bytes.Get(), static_cast<int>(std::strlen(bytes.Get())));
}

bool OVFile::WriteTextUtf8(const OVString& text) {
  if (text.IsEmpty()) return true;
  const int length = GetUtf8Length(text, false, text.GetLength());
  OVOwnedChars bytes(new char[static_cast<size_t>(length) + 1], true, true);
  WideToUtf8(text, bytes.Get(), false, text.GetLength());
  return WriteAll(bytes.Get(), length);
}

// Takes runs of whole units from each block until a line feed, a zero unit or the end of the file.
// Blocks may break a unit in two, so a lone last byte is carried over in pair and joined with the
// first byte of the next block.
void OVFile::ReadLineInto(OVString& line) {
  // The line is written into line's own buffer when it holds it alone, so a reader that
  // reuses one string allocates only while its lines grow.
  int length = 0;
  auto append = [&line, &length](const uint8_t* units, int count) {
    // Once length is above 0, the units from earlier blocks must survive the buffer growing, hence
    // the last argument.
    wchar_t* buffer = line.LockBuffer(length + count, false, length > 0);
    std::memcpy(buffer + length, units, static_cast<size_t>(count) * 2);
    length += count;
    line.ReleaseBuffer(length);
  };
  uint8_t pair[2];
  bool pending = false;  // pair[0] holds a first byte whose partner lies in the next block
  bool ended = false;
  while (!ended && FillReadAhead()) {
    if (pending) {
      pair[1] = aheadBuffer_[aheadStart_++];
      pending = false;
      wchar_t unit;
      std::memcpy(&unit, pair, 2);
      if (unit == L'\0' || unit == L'\n') break;
      append(pair, 1);
      continue;
    }
    // Whole units of this block up to a line feed or a zero unit.
    const uint8_t* start = aheadBuffer_ + aheadStart_;
    const int units = (aheadEnd_ - aheadStart_) / 2;
    const int run = FindLineEnd(start, units);
    ended = run < units;
    if (run > 0) append(start, run);
    // With 7 bytes and no line end, 3 units are taken and 1 byte is left for pair. With a line
    // feed at index 1, 2 + 2 = 4 bytes are consumed, the line feed included.
    aheadStart_ += 2 * run + (ended ? 2 : 0);
    // After a line end, a single byte left over stays in the buffer, as it belongs to the next
    // line.
    if (!ended && aheadEnd_ - aheadStart_ == 1) {
      pair[0] = aheadBuffer_[aheadStart_++];
      pending = true;
    }
  }
  // A last odd byte is read like the short read it is: consumed, not kept.
  if (length == 0) {
    // Nothing was appended, so a reused string would still show the previous line without this.
    line.LockBuffer(0, false, false);
    line.ReleaseBuffer(0);
  }
}

OVString OVFile::ReadLineWide() {
  OVString line;
  ReadLineInto(line);
  return line;
}

// A blank line in the middle gives true, as bytes remain. For "a" and one line feed, the first
// call gives "a" and true, the second an empty line and false.
bool OVFile::ReadLine(OVString& out) {
  ReadLineInto(out);
  return !out.IsEmpty() || !IsAtEnd();
}

// Bytes are gathered across blocks and decoded once at the end, so a character split between two
// blocks stays whole. A zero byte does not end the line here, and a carriage return stays in it.
OVString OVFile::ReadLineUtf8() {
  std::string bytes;
  while (FillReadAhead()) {
    const uint8_t* start = aheadBuffer_ + aheadStart_;
    const int available = aheadEnd_ - aheadStart_;
    const void* feed = std::memchr(start, '\n', static_cast<size_t>(available));
    const int run = feed != nullptr ? static_cast<int>(static_cast<const uint8_t*>(feed) - start) : available;
    bytes.append(reinterpret_cast<const char*>(start), static_cast<size_t>(run));
    aheadStart_ += run;
    if (feed != nullptr) {
      ++aheadStart_;
      break;
    }
  }
  OVString line;
  line.FromUTF8Length(bytes.data(), static_cast<int>(bytes.size()));
  return line;
}

// Giving back comes first because FILE_CURRENT counts from the position the caller knows.
int64_t OVFile::Seek(int64_t distance, int moveMethod) {
  GiveBackReadAhead();
  if (!IsOpen()) return -1;
  LARGE_INTEGER move;
  move.QuadPart = distance;
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle_.Get(), move, &position, static_cast<DWORD>(moveMethod))) return -1;
  return position.QuadPart;
}

int64_t OVFile::GetPosition() {
  if (!IsOpen()) return -1;
  LARGE_INTEGER zero = {};
  LARGE_INTEGER position;
  if (!SetFilePointerEx(handle_.Get(), zero, &position, FILE_CURRENT)) return -1;
  // The read-ahead is kept and merely subtracted: 65536 bytes read with 65436 unread gives 100.
  return position.QuadPart - (aheadEnd_ - aheadStart_);
}

int64_t OVFile::GetSize() {
  if (!IsOpen()) return name_.GetFileSize(true);
  LARGE_INTEGER size;
  return GetFileSizeEx(handle_.Get(), &size) ? size.QuadPart : -1;
}

// Compares the caller's position, so lines still waiting in the read-ahead keep this false
// although the system has read to the end.
bool OVFile::IsAtEnd() {
  return GetPosition() >= GetSize();
}

// Cuts the file at the current position; without giving back first, the cut would fall after the
// bytes read ahead.
bool OVFile::SetEnd() {
  GiveBackReadAhead();
  return IsOpen() && SetEndOfFile(handle_.Get());
}

void OVFile::Flush() {
  GiveBackReadAhead();
  if (IsOpen()) FlushFileBuffers(handle_.Get());
}

// *returned is set on failure too, and is 0 when the file is not open.
bool OVFile::DeviceControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, unsigned* returned) {
  GiveBackReadAhead();
  DWORD count = 0;
  const bool done = IsOpen() && DeviceIoControl(handle_.Get(), code, in, inSize, out, outSize, &count, nullptr);
  if (returned != nullptr) *returned = count;
  return done;
}
