// The UITS media hash over the byte ranges a plug-in reports, and the Media element.

#include "media/uits/OVUITS.h"

#include <cryptopp/sha.h>

#include <vector>

#include "core/OVStringArray.h"
#include "interfaces/OVReader.h"

namespace {

// Bytes read and hashed at once: the file is never held whole.
constexpr int kHashChunkBytes = 64 * 1024;

// A byte offset written by a plug-in: decimal digits only (no sign, no blanks), at most
// 18 of them so that the value fits; false for anything else.
bool ParseOffset(const OVString& text, int64_t* value) {
  const int length = text.GetLength();
  if (length == 0 || length > 18) return false;
  int64_t result = 0;
  for (int i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9') return false;
    result = result * 10 + (c - L'0');
  }
  *value = result;
  return true;
}

// Reads exactly count bytes at the reader's position; readers may hand out fewer bytes
// per call than asked.
bool ReadExactly(OVReader* reader, uint8_t* buffer, int count) {
  while (count > 0) {
    const int read = reader->Read(buffer, count);
    if (read <= 0 || read > count) return false;
    buffer += read;
    count -= read;
  }
  return true;
}

// The parts of text between the separators, exactly as written: nothing trimmed, and an
// empty part kept wherever it stands ("10-20-" has three parts, the last empty), so that
// a malformed list is seen as one.
void SplitExactly(const OVString& text, wchar_t separator, OVStringArray& parts) {
  parts.RemoveAll();
  int start = 0;
  for (int end = text.FindChar(separator); end >= 0; end = text.FindChar(separator, start)) {
    parts.Add(text.Mid(start, end - start));
    start = end + 1;
  }
  parts.Add(text.MidToEnd(start));
}

// One "start-end" range into the digest; false when it is malformed or cannot be read
// whole.
bool HashRange(OVReader* reader, const OVString& range, CryptoPP::SHA256& digest,
               std::vector<uint8_t>& chunk) {
  OVStringArray parts;
  SplitExactly(range, L'-', parts);
  int64_t start = 0;
  int64_t end = 0;
  if (parts.GetCount() != 2 || !ParseOffset(parts[0], &start) || !ParseOffset(parts[1], &end)) {
    return false;
  }
  int64_t length = end - start;
  if (length <= 0) return false;
  if (reader->Seek(start, 0) != start) return false;
  while (length > 0) {
    const int count = static_cast<int>(length < kHashChunkBytes ? length : kHashChunkBytes);
    if (!ReadExactly(reader, chunk.data(), count)) return false;
    digest.Update(chunk.data(), static_cast<size_t>(count));
    length -= count;
  }
  return true;
}

}  // namespace

OVString HashUITSByteRanges(OVReader* reader, const OVString& ranges) {
  if (reader == nullptr || !reader->IsOpen()) return OVString();
  OVStringArray list;
  if (!ranges.IsEmpty()) SplitExactly(ranges, L',', list);
  if (list.GetCount() == 0) {
    // The whole file, with a 64-bit end: files of 2 GiB and more are common.
    const int64_t size = reader->GetSize();
    if (size > 0) list.Add(OVString(L"0-") + OVString(size));
  }
  if (list.GetCount() == 0) return OVString();

  CryptoPP::SHA256 digest;
  std::vector<uint8_t> chunk(kHashChunkBytes);
  for (int i = 0; i < list.GetCount(); ++i) {
    if (!HashRange(reader, list[i], digest, chunk)) return OVString();
  }
  OVByteBuffer hash(static_cast<int>(CryptoPP::SHA256::DIGESTSIZE));
  digest.Final(hash.GetData());
  OVString text = hash.ToHex();
  text.MakeLower();
  return text;
}

namespace {

// Whether the "<Media" at start opens a Media element (and not, say, a MediaType one).
bool IsMediaStartTag(const OVString& text, int start) {
  const wchar_t next = text.GetAt(start + 6);
  return next == L'>' || next == L'/' || next == L' ' || next == L'\t' || next == L'\r' || next == L'\n';
}

}  // namespace

bool InsertUITSMediaElement(OVString& metadata, const OVString& hash) {
  OVString edited(metadata);
  int start = edited.FindNoCase(L"<Media");
  while (start >= 0) {
    if (!IsMediaStartTag(edited, start)) {
      start = edited.FindNoCase(L"<Media", start + 1);
      continue;
    }
    const int end = edited.FindNoCase(L"</Media>", start, true);
    if (end < 0) break;
    edited.RemoveSpan(start, end);
    start = edited.FindNoCase(L"<Media", start);
  }

  // The end of an end tag: the first ">" at or after it.
  auto endOfTag = [&edited](const wchar_t* tag) {
    const int at = edited.FindNoCase(tag);
    return at < 0 ? -1 : edited.FindChar(L'>', at);
  };
  const int tid = endOfTag(L"</TID");
  const int uid = endOfTag(L"</UID");
  int insertAt = -1;
  if (tid >= 0 && uid < tid) {
    insertAt = tid + 1;
  } else if (uid >= 0) {
    insertAt = uid + 1;
  } else {
    insertAt = edited.FindNoCase(L"</metadata");
  }
  // Without a place for the new element the old ones stay: a record is not left
  // without the hash it had.
  if (insertAt < 0) return false;

  edited.Insert(insertAt, OVString(L"<Media algorithm=\"SHA256\">") + hash + L"</Media>");
  metadata = edited;
  return true;
}
