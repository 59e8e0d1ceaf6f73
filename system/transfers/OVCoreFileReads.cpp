// The core types' members that read files, URLs and readers: they need the file loader
// and the reader module's objects, which the core cannot include, so they are defined
// here.

#include "core/OVByteBuffer.h"

#include <climits>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVXMLDoc.h"
#include "interfaces/OVReader.h"
#include "system/transfers/OVFileLoader.h"

bool OVString::FromFile(const OVString& path, int encoding, bool copyFirst, uint64_t rangeStart,
                        const OVStringArray* requestInfo) {
  const OVString source(path);  // path may be this very string
  Empty();
  if (source.IsEmpty()) return true;
  OVFileLoader loader;
  loader.SetReadLocalThroughReader(true);
  loader.SetMaxSize(-1, false);
  loader.rangeStart = rangeStart;
  if (requestInfo != nullptr) loader.SetRequestInfo(requestInfo, nullptr, 0, false);
  OVByteBuffer bytes;
  if (!loader.LoadIntoBuffer(OVFilename(source), &bytes)) return false;
  return FromBuffer(bytes, encoding, copyFirst);
}

bool OVByteBuffer::FromFile(const OVString& path, int maximumSize, bool throughReader) {
  OVFileLoader loader;
  loader.SetMaxSize(maximumSize, false);
  loader.SetReadLocalThroughReader(throughReader);
  return loader.LoadIntoBuffer(OVFilename(path), this);
}

bool OVByteBuffer::ReadAll(OVReader* reader, int count) {
  SetSize(0, false);
  if (reader == nullptr || !reader->Open()) return false;
  if (count == -1) {
    // A rest that is unknown (a size of 0 or less) or past what a buffer holds reads
    // nothing rather than a wrapped count.
    const int64_t rest = reader->GetSize() - reader->GetPosition();
    if (rest <= 0 || rest > INT_MAX) return false;
    count = static_cast<int>(rest);
  }
  if (count <= 0) return false;
  AppendSpace(count, false, 0, true);
  const int got = reader->Read(GetData(), count);
  SetSize(got > 0 ? (got < count ? got : count) : 0, false);
  return GetLength() > 0;
}

bool OVStringArray::LoadFromFile(const OVString& path, int encoding, const wchar_t* separator) {
  RemoveAll();
  OVString text;
  if (!text.FromFile(path, encoding)) return false;
  const OVString separatorText(separator);
  if (separatorText == L"\n" || separatorText == L"\n\n") text.RemoveChar(L'\r');
  Split(text, separator, false, true);
  return true;
}

bool OVXMLDoc::LoadFile(const wchar_t* path) {
  OVString text;
  if (!text.FromFile(OVString(path), 2)) return false;
  return ParseString(text);
}
