/*
 * Puts text and HTML on the Windows clipboard and reads them back. Getters and setters work inside
 * a ClipboardSession, which closes the clipboard on every way out. Within it, ReadClipboardData
 * copies a block out, while NewBlock builds one and PutClipboardMemory hands it over; these steps
 * open nothing themselves. Emptying has to come after opening and before placing, as it drops what
 * was placed earlier. The layout of an HTML document is built and parsed by two functions that
 * work on bytes alone, so they can be used without a clipboard.
 */
#include "system/web/OVClipboard.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/OVEncoding.h"
#include "core/OVOwnedPtr.h"
#include "core/OVStringManager.h"

namespace {

// Opens the clipboard for the lifetime of the object.
class ClipboardSession {
 public:
  // Opening fails while another window holds the clipboard, so callers must ask IsOpen before they
  // go on.
  explicit ClipboardSession(HWND window) : open_(OpenClipboard(window) != FALSE) {}
  ~ClipboardSession() {
    if (open_) CloseClipboard();
  }
  ClipboardSession(const ClipboardSession&) = delete;
  ClipboardSession& operator=(const ClipboardSession&) = delete;
  bool IsOpen() const { return open_; }

 private:
  // Remembers whether this object did the opening, so that the destructor does not close a
  // clipboard it never got.
  bool open_;
};

// Locks a global memory block for the lifetime of the object.
class LockedBlock {
 public:
  // Get gives null both for a null handle and for a failed lock, so one check covers the two.
  explicit LockedBlock(HGLOBAL memory) : memory_(memory), data_(memory != nullptr ? GlobalLock(memory) : nullptr) {}
  ~LockedBlock() {
    if (data_ != nullptr) GlobalUnlock(memory_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  void* Get() const { return data_; }

 private:
  HGLOBAL memory_;
  void* data_;
};

// A moveable block holding count bytes of data and extra zero bytes.
OVGlobalMemory NewBlock(const void* data, size_t count, size_t extra) {
  // SetClipboardData wants a moveable block. The zero fill turns the extra bytes into the
  // terminator: five UTF-16 units with extra 2 make 12 bytes, the last two zero.
  OVGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count + extra));
  if (!memory.IsValid()) return memory;
  // The lock keeps its own copy of the handle, so it can still unlock the block when memory has
  // been returned. The caller gets the block unlocked.
  LockedBlock lock(memory.Get());
  if (lock.Get() == nullptr) {
    memory.Reset();
    return memory;
  }
  // data may be null when count is 0, as for an empty text in PutClipboardText8, and memcpy must
  // not be given a null pointer.
  if (count > 0) std::memcpy(lock.Get(), data, count);
  return memory;
}

// Windows gives the same number for the same name each time, so registering again on every call is
// fine.
UINT HtmlFormat() { return RegisterClipboardFormatW(L"HTML Format"); }

// The header of "HTML Format" with its four offsets as eight-digit placeholders, and
// the parts around the fragment.
constexpr char kHtmlHeader[] =
    "Version:0.9\r\nStartHTML:00000000\r\nEndHTML:00000000\r\nStartFragment:00000000\r\nEndFragment:00000000\r\n";
// The line break at the end of this part and the one at the start of kHtmlAfter are counted into
// the fragment by BuildClipboardHtml; ParseClipboardHtml trims them off again.
constexpr char kHtmlBefore[] = "<html>\r\n<body>\r\n<!--StartFragment -->\r\n";
constexpr char kHtmlAfter[] = "\r\n<!--EndFragment -->\r\n</body>\r\n</html>";

// Writes value as eight digits over the placeholder after name in the header.
void FillOffset(std::string& document, const char* name, size_t value) {
  char digits[16];
  snprintf(digits, sizeof(digits), "%08u", static_cast<unsigned>(value));
  // Eight characters replace eight, so the document keeps its length and offsets worked out
  // earlier stay right; 103 is written as "00000103". The first match is the one in the header,
  // since the header comes before any markup.
  document.replace(document.find(name) + std::strlen(name), 8, digits);
}

// The unsigned decimal after name up to the next line feed, blanks trimmed; -1 when
// name is missing or the text there is no number.
long long ReadOffset(const std::string& document, const char* name) {
  const size_t at = document.find(name);
  if (at == std::string::npos) return -1;
  size_t i = at + std::strlen(name);
  const size_t end = document.find('\n', i);
  std::string field = document.substr(i, end == std::string::npos ? std::string::npos : end - i);
  const size_t first = field.find_first_not_of(" \t\r");
  const size_t last = field.find_last_not_of(" \t\r");
  if (first == std::string::npos) return -1;
  field = field.substr(first, last - first + 1);
  // Twelve digits at most keep the sum below far within long long, so no overflow check is needed.
  if (field.empty() || field.size() > 12) return -1;
  long long value = 0;
  for (char c : field) {
    // A sign is no digit, so "-1" is refused like any other text.
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

bool StartsWithNoCase(const uint8_t* data, int length, const char* prefix) {
  const int count = static_cast<int>(std::strlen(prefix));
  if (length < count) return false;
  for (int i = 0; i < count; ++i) {
    // tolower is defined for the values of unsigned char, hence the cast; data holds such bytes
    // already.
    if (std::tolower(data[i]) != std::tolower(static_cast<unsigned char>(prefix[i]))) return false;
  }
  return true;
}

}  // namespace

// ---- Bare wrappers ----

bool OpenClipboardFor(HWND window) { return OpenClipboard(window) != FALSE; }
// The partner of OpenClipboardFor: unlike with a ClipboardSession, nothing closes the clipboard
// when a scope ends.
bool CloseClipboardNow() { return CloseClipboard() != FALSE; }
bool EmptyClipboardNow() { return EmptyClipboard() != FALSE; }
bool IsClipboardFormatOffered(UINT format) { return IsClipboardFormatAvailable(format) != FALSE; }

// ---- Building blocks ----

bool ReadClipboardData(UINT format, OVByteBuffer& out) {
  out.SetSize(0, false);
  if (!IsClipboardFormatAvailable(format)) return false;
  // The handle stays the property of the clipboard: it must not be freed here, and the bytes are
  // copied out because it is not ours to use after closing.
  HANDLE data = GetClipboardData(format);
  if (data == nullptr) return false;
  LockedBlock lock(data);
  if (lock.Get() == nullptr) return false;
  // The block can be larger than what was asked for when it was made, so readers must find the end
  // of a text by its terminator or its offsets.
  const SIZE_T size = GlobalSize(data);
  // Keeps the size within the range of int for the cast below.
  if (size > 0x7FFFFFF0u) return false;
  out.Append(lock.Get(), static_cast<int>(size), 16384);
  return true;
}

bool PutClipboardMemory(UINT format, OVGlobalMemory& memory) {
  // A null handle must not go through: SetClipboardData takes it as a promise to deliver the
  // format later.
  if (!memory.IsValid()) return false;
  if (SetClipboardData(format, memory.Get()) == nullptr) {
    // After a failed placement the block is still ours, so it is freed here. Either way memory
    // ends up empty.
    memory.Reset();
    return false;
  }
  memory.Release();  // the clipboard owns it now
  return true;
}

bool PutClipboardText8(const OVString& text, UINT format) {
  OVOwnedChars bytes;
  text.ToMultiByte(bytes, CP_ACP);
  // Without converted bytes the count is 0, and a lone zero byte is placed, which reads as an
  // empty text.
  const size_t count = bytes.Get() != nullptr ? std::strlen(bytes.Get()) : 0;
  OVGlobalMemory memory = NewBlock(bytes.Get(), count, 1);
  return PutClipboardMemory(format, memory);
}

// ---- Text ----

bool GetClipboardText(OVString& text, HWND window) {
  text.Empty();
  ClipboardSession session(window);
  if (!session.IsOpen()) return false;
  OVByteBuffer bytes;
  // UTF-16 comes first because the ANSI form may have lost characters that the code page lacks.
  if (ReadClipboardData(CF_UNICODETEXT, bytes)) {
    // A block of 5 bytes grows to 8: the odd byte is completed by one zero, and the unit at bytes
    // 6 and 7 ends the text.
    bytes.AppendFill(0, 3);  // a whole zero unit even after an odd byte count
    text = OVString(reinterpret_cast<const wchar_t*>(bytes.GetData()));
    return true;
  }
  if (ReadClipboardData(CF_TEXT, bytes)) {
    bytes.AppendFill(0, 1);
    text.FromAnsi(reinterpret_cast<const char*>(bytes.GetData()), -1, true);
    return true;
  }
  return false;
}

bool SetClipboardText(const OVString& text, HWND window, bool keepOther) {
  // Checked before the clipboard is opened, so a refused text leaves the old content in place.
  if (text.GetLength() > kMaxClipboardTextLength) return false;
  ClipboardSession session(window);
  if (!session.IsOpen()) return false;
  if (!keepOther) EmptyClipboard();
  OVGlobalMemory wide =
      NewBlock(text.GetText(), static_cast<size_t>(text.GetLength()) * sizeof(wchar_t), sizeof(wchar_t));
  const bool placed = PutClipboardMemory(CF_UNICODETEXT, wide);
  // The result is not passed on: the function reports the UTF-16 placement alone.
  PutClipboardText8(text, CF_TEXT);
  return placed;
}

bool ClearClipboard(HWND window) {
  ClipboardSession session(window);
  return session.IsOpen() && EmptyClipboard() != FALSE;
}

bool ClipboardHasPicture(HWND window) {
  ClipboardSession session(window);
  return session.IsOpen() && (IsClipboardFormatAvailable(CF_DIB) || IsClipboardFormatAvailable(CF_BITMAP));
}

// ---- HTML ----

bool ovsystem::BuildClipboardHtml(const OVString& html, OVByteBuffer& out) {
  out.SetSize(0, false);
  const int htmlBytes = GetUtf8Length(html.GetText(), false, html.GetLength());
  std::string fragment(static_cast<size_t>(htmlBytes), '\0');
  // The string was sized by GetUtf8Length for this same text and length; the two calls must keep
  // matching arguments, or the write would not fit.
  WideToUtf8(html.GetText(), fragment.data(), false, html.GetLength());
  std::string document = std::string(kHtmlHeader) + kHtmlBefore + fragment + kHtmlAfter;
  // Must come before FillOffset, whose fields hold eight digits.
  if (document.size() > 99999999u) return false;
  // Offsets count bytes from the start of the data. The context starts after "<html>"
  // and ends at "</html>"; the fragment starts after the start comment and ends at the
  // end comment. Each is placed by construction, so markup inside the fragment cannot
  // move an offset.
  const size_t header = std::strlen(kHtmlHeader);
  // For the fragment "b" the header has 97 bytes, so startHtml is 103, startFragment 97 + 39 - 2 =
  // 134, endFragment 134 + 2 + 1 + 2 = 139, and endHtml 176 - 7 = 169.
  const size_t startHtml = header + std::strlen("<html>");
  const size_t startFragment = header + std::strlen(kHtmlBefore) - 2;  // before its "\r\n"
  const size_t endFragment = startFragment + 2 + fragment.size() + 2;
  const size_t endHtml = document.size() - std::strlen("</html>");
  FillOffset(document, "StartHTML:", startHtml);
  FillOffset(document, "EndHTML:", endHtml);
  FillOffset(document, "StartFragment:", startFragment);
  FillOffset(document, "EndFragment:", endFragment);
  out.Append(document.data(), static_cast<int>(document.size()));
  return true;
}

bool ovsystem::ParseClipboardHtml(const uint8_t* data, int length, OVString& fragment) {
  fragment.Empty();
  if (data == nullptr || length <= 0) return false;
  if (!StartsWithNoCase(data, length, "Version:0.9") && !StartsWithNoCase(data, length, "Version:1.0")) return false;
  const std::string document(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  const long long start = ReadOffset(document, "StartFragment:");
  const long long end = ReadOffset(document, "EndFragment:");
  // A missing or unreadable number arrives as -1 and fails here as well: a missing end is below
  // any valid start. An end equal to length is allowed, as it points just past the last byte.
  if (start < 0 || end < start || end > length) return false;
  fragment.FromUTF8Length(document.data() + start, static_cast<int>(end - start));
  // This also takes line breaks that belonged to the fragment's own ends. If nothing else was in
  // it, the result is empty and the function gives false.
  fragment.TrimChars(L"\r\n");
  return !fragment.IsEmpty();
}

bool GetClipboardHtml(OVString& fragment, HWND window) {
  fragment.Empty();
  ClipboardSession session(window);
  if (!session.IsOpen()) return false;
  OVByteBuffer bytes;
  if (!ReadClipboardData(HtmlFormat(), bytes)) return false;
  return ovsystem::ParseClipboardHtml(bytes.GetData(), bytes.GetLength(), fragment);
}

bool SetClipboardHtml(const OVString& html, HWND window, bool keepOther) {
  OVByteBuffer document;
  // Built before the clipboard is opened, so a document that is too large leaves the old content
  // alone and the clipboard is held for less time.
  if (!ovsystem::BuildClipboardHtml(html, document)) return false;
  ClipboardSession session(window);
  if (!session.IsOpen()) return false;
  if (!keepOther) EmptyClipboard();
  // The extra zero byte lies outside all the offsets; it ends the data for readers that take it as
  // a string.
  OVGlobalMemory memory = NewBlock(document.GetData(), static_cast<size_t>(document.GetLength()), 1);
  return PutClipboardMemory(HtmlFormat(), memory);
}
