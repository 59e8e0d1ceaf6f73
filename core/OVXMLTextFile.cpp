// The XML document's text-file reader and writer, with their byte-order marks and
// result texts, and the UTF-8 codec they use (see OVXMLTextFile.h).

#include "core/OVXMLTextFile.h"

#include <cerrno>
#include <cstdint>
#include <io.h>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "core/OVXMLDoc.h"

namespace {

constexpr wchar_t kUtf16MarkPrefix[] = L"UTF-16LE BOM + ";
constexpr wchar_t kUtf8MarkPrefix[] = L"UTF-8 BOM + ";

// Walks the bytes by the decoding rules; with out null it only counts the units.
int DecodeUtf8Units(const uint8_t* data, int length, wchar_t* out) {
  int units = 0;
  auto emit = [&](wchar_t c) {
    if (out != nullptr) out[units] = c;
    ++units;
  };
  int i = 0;
  while (i < length) {
    const uint8_t lead = data[i];
    if (lead == 0) break;
    if (lead < 0x80) {
      emit(lead);
      ++i;
      continue;
    }
    int more;
    uint32_t value;
    if ((lead & 0x20) == 0) {
      more = 1;
      value = lead & 0x1F;
    } else if ((lead & 0x10) == 0) {
      more = 2;
      value = lead & 0x0F;
    } else if ((lead & 0x08) == 0) {
      more = 3;
      value = lead & 0x07;
    } else {
      emit(L'?');
      ++i;
      continue;
    }
    int next = i + 1;
    bool cut = false;
    for (int k = 0; k < more; ++k) {
      // The end of the data reads like a NUL byte: it cuts the sequence short.
      if (next >= length || data[next] < 0x80) {
        cut = true;
        break;
      }
      value = (value << 6) | (data[next] & 0x3F);
      ++next;
    }
    i = next;
    if (cut) {
      emit(L'?');
      continue;
    }
    if (value == 0) break;
    if (value > 0x10FFFF) {
      emit(L'?');
    } else if (value > 0xFFFF) {
      value -= 0x10000;
      emit(static_cast<wchar_t>(0xD800 + (value >> 10)));
      emit(static_cast<wchar_t>(0xDC00 + (value & 0x3FF)));
    } else {
      emit(static_cast<wchar_t>(value));
    }
  }
  return units;
}

OVString LastErrorText() {
  const wchar_t* message = _wcserror(errno);
  return OVString(message);
}

void SetResult(OVString* result, const std::wstring& text) {
  if (result != nullptr) *result = text.c_str();
}

// Closes the file when the scope ends; a failing close is reported by Close.
class FileCloser {
 public:
  explicit FileCloser(FILE* file) : file_(file) {}
  ~FileCloser() { Close(); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;
  // Bytes the run time only buffered are written when the file is flushed, and a full
  // disk shows then. Not every run time's fclose reports a failed flush (Wine's returns
  // 0), so the flush is checked on its own, and its errno is what the caller reports.
  bool Close() {
    if (file_ == nullptr) return true;
    const bool flushed = fflush(file_) == 0;
    const int flushError = errno;
    const bool closed = fclose(file_) == 0;
    file_ = nullptr;
    if (!flushed) errno = flushError;
    return flushed && closed;
  }

 private:
  FILE* file_;
};

bool WriteAll(FILE* file, const void* data, size_t size) {
  return size == 0 || fwrite(data, 1, size, file) == size;
}

}  // namespace

int CountTextFileUtf8Units(const uint8_t* data, int length) {
  if (data == nullptr || length <= 0) return 0;
  return DecodeUtf8Units(data, length, nullptr);
}

OVString DecodeTextFileUtf8(const uint8_t* data, int length) {
  OVString text;
  const int units = CountTextFileUtf8Units(data, length);
  if (units == 0) return text;
  wchar_t* buffer = text.LockBuffer(units, true, false);
  DecodeUtf8Units(data, length, buffer);
  text.ReleaseBuffer(units);
  return text;
}

std::string EncodeTextFileUtf8(const wchar_t* text, int count) {
  std::string bytes;
  if (text == nullptr) return bytes;
  if (count < 0) count = static_cast<int>(wcslen(text));
  bytes.reserve(static_cast<size_t>(count) * 3);
  for (int i = 0; i < count; ++i) {
    uint32_t value = text[i];
    if (value >= 0xD800 && value <= 0xDFFF) {
      // Only a proper pair is joined: joining any surrogate with whatever follows
      // would swallow that character and write a code point nobody can read back.
      if (value <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        value = 0x10000 + ((value - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        ++i;
      } else {
        bytes.push_back('?');
        continue;
      }
    }
    if (value < 0x80) {
      bytes.push_back(static_cast<char>(value));
    } else if (value < 0x800) {
      bytes.push_back(static_cast<char>(0xC0 | (value >> 6)));
      bytes.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else if (value < 0x10000) {
      bytes.push_back(static_cast<char>(0xE0 | (value >> 12)));
      bytes.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    } else {
      bytes.push_back(static_cast<char>(0xF0 | (value >> 18)));
      bytes.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
      bytes.push_back(static_cast<char>(0x80 | (value & 0x3F)));
    }
  }
  return bytes;
}

bool OVXMLDoc::ReadTextFile(const wchar_t* path, OVString& text, OVString* result, int* flags) {
  FILE* file = _wfopen(path != nullptr ? path : L"", L"rb");
  if (file == nullptr) {
    if (result != nullptr) *result = LastErrorText();
    return false;
  }
  FileCloser closer(file);
  // A text is counted in int: a file larger than that is refused, with the run time's
  // text for a file too large, rather than read as something it is not.
  auto refuseTooLarge = [&]() {
    errno = EFBIG;
    if (result != nullptr) *result = LastErrorText();
    return false;
  };
  const int64_t fileSize = _filelengthi64(_fileno(file));
  if (fileSize > INT32_MAX) return refuseTooLarge();
  std::vector<uint8_t> bytes;
  if (fileSize > 0) bytes.reserve(static_cast<size_t>(fileSize));
  uint8_t chunk[65536];
  for (;;) {
    const size_t got = fread(chunk, 1, sizeof(chunk), file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return refuseTooLarge();  // it grew
    if (got < sizeof(chunk)) break;
  }
  if (ferror(file)) {
    if (result != nullptr) *result = LastErrorText();
    return false;
  }
  const int size = static_cast<int>(bytes.size());
  int fileFlags = flags != nullptr ? *flags : 0;

  if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    const int units = (size - 2) / 2;
    text.Empty();
    if (units > 0) {
      wchar_t* buffer = text.LockBuffer(units, true, false);
      memcpy(buffer, bytes.data() + 2, static_cast<size_t>(units) * sizeof(wchar_t));
      text.ReleaseBuffer(units);
    }
    // The marks exclude each other: a stale UTF-8 bit left in the flags would make a
    // caller that writes the text back with them pick the wrong encoding.
    fileFlags = (fileFlags & ~kTextFileUtf8Mark) | kTextFileUtf16Mark;
    if (flags != nullptr) *flags = fileFlags;
    SetResult(result, std::wstring(kUtf16MarkPrefix) + std::to_wstring(units) + L" wide chars");
    return true;
  }

  int skip = 0;
  const wchar_t* prefix = L"";
  if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    skip = 3;
    prefix = kUtf8MarkPrefix;
    fileFlags = (fileFlags & ~kTextFileUtf16Mark) | kTextFileUtf8Mark;
  } else {
    fileFlags &= ~(kTextFileUtf16Mark | kTextFileUtf8Mark);
  }
  text = DecodeTextFileUtf8(bytes.data() + skip, size - skip);
  if (flags != nullptr) *flags = fileFlags;
  SetResult(result, std::wstring(prefix) + std::to_wstring(size - skip) + L" bytes to " +
                        std::to_wstring(text.GetLength()) + L" wide chars");
  return true;
}

bool OVXMLDoc::WriteTextFile(const wchar_t* path, const OVString& text, OVString* result,
                             int* flags) {
  FILE* file = _wfopen(path != nullptr ? path : L"", L"wb");
  if (file == nullptr) {
    if (result != nullptr) *result = LastErrorText();
    return false;
  }
  FileCloser closer(file);
  const int fileFlags = flags != nullptr ? *flags : 0;
  const int units = text.GetLength();

  if (fileFlags & kTextFileUtf16Mark) {
    static const uint8_t kMark[2] = {0xFF, 0xFE};
    if (!WriteAll(file, kMark, sizeof(kMark)) ||
        !WriteAll(file, text.GetText(), static_cast<size_t>(units) * sizeof(wchar_t)) ||
        !closer.Close()) {
      if (result != nullptr) *result = LastErrorText();
      return false;
    }
    SetResult(result, std::wstring(kUtf16MarkPrefix) + std::to_wstring(units) + L" wide chars");
    return true;
  }

  const wchar_t* prefix = L"";
  if (fileFlags & kTextFileUtf8Mark) {
    static const uint8_t kMark[3] = {0xEF, 0xBB, 0xBF};
    if (WriteAll(file, kMark, sizeof(kMark))) prefix = kUtf8MarkPrefix;
  }
  const std::string bytes = EncodeTextFileUtf8(text.GetText(), units);
  if (!WriteAll(file, bytes.data(), bytes.size()) || !closer.Close()) {
    if (result != nullptr) *result = LastErrorText();
    return false;
  }
  SetResult(result, std::to_wstring(units) + L" wide chars to " + std::wstring(prefix) +
                        std::to_wstring(bytes.size()) + L" bytes");
  return true;
}
