// The core types' members that read files and URLs: they need the file loader, which
// the core cannot include, so they are defined here.

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "core/OVXMLDoc.h"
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
