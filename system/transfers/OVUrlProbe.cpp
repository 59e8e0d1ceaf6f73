// The URL type probe: the file type of a URL from its scheme, or from what its server
// answers (the content type, a playlist body, a link in the body, a redirect target).

#include <cstring>

#include "core/OVByteBuffer.h"
#include "core/OVOwnedPtr.h"
#include "interfaces/OVReader.h"
#include "system/filetypes/OVFileTypeTable.h"
#include "system/info/OVVersionInfo.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

constexpr int kProbeTimeoutMs = 5000;
constexpr int kContentTypeProbeBytes = 512;
constexpr int kPlaylistProbeBytes = 65536;
constexpr int kReadGrowthStep = 16384;
// Links read from bodies are followed at most this deep: two bodies that name each other
// would otherwise be asked in turn for ever.
constexpr int kMaxLinkDepth = 8;

// Schemes a link read from a body may name. A body is whatever the server sent, so it
// may never send the probe to a local file (file:) or any other kind of address.
constexpr const char* kLinkSchemes[] = {"http://", "mms://"};

OVString UserAgent() {
  OVString folder = GetSystemFolder();
  OVString version;
  if (!folder.IsEmpty()) version = GetFileVersionText(folder + L"WMVCore.DLL", true);
  return OVString(L"NSPlayer/%s (compatible; Orvane Internet Reader/2.0; Windows-Media-Player/10)", version);
}

// The bytes [start, end) taken one to one as characters.
OVString BytesAsText(const OVByteBuffer& bytes, int start, int end) {
  OVString text;
  for (int i = start; i < end; ++i) text.AppendChar(static_cast<wchar_t>(bytes.GetData()[i]));
  return text;
}

// The value of a "content-type:" line in the bytes, trimmed; empty when none or when no
// line feed ends it.
OVString ContentTypeLine(const OVByteBuffer& bytes) {
  const int at = bytes.FindText("content-type:", 0, false);
  if (at < 0) return OVString();
  const int start = at + static_cast<int>(strlen("content-type:"));
  const int end = bytes.FindByte('\n', start);
  if (end < 0) return OVString();
  OVString value = BytesAsText(bytes, start, end);
  value.Trim();
  return value;
}

// The MIME type alone: parameters ("; charset=...") and blanks go.
OVString BareMimeType(OVString type) {
  const int semicolon = type.FindChar(L';');
  if (semicolon >= 0) type = type.Left(semicolon);
  type.Trim();
  return type;
}

// The link a body consists of: it begins with one of the link schemes and names no
// other address after it; the text up to the first line break, trimmed. Empty otherwise.
OVString LinkOfBody(const OVByteBuffer& bytes) {
  for (const char* scheme : kLinkSchemes) {
    const int length = static_cast<int>(strlen(scheme));
    if (bytes.GetLength() < length || memcmp(bytes.GetData(), scheme, static_cast<size_t>(length)) != 0) continue;
    if (bytes.FindText("://", length, true) >= 0) return OVString();
    int end = length;
    while (end < bytes.GetLength() && bytes.GetData()[end] != '\r' && bytes.GetData()[end] != '\n') ++end;
    OVString link = BytesAsText(bytes, 0, end);
    link.Trim();
    return link;
  }
  return OVString();
}

bool IsPlaylistCarrier(const OVString& type) {
  for (const wchar_t* candidate : {L"asf", L"wmv", L"wma", L"htm"}) {
    if (type.CompareNoCase(candidate) == 0) return true;
  }
  return false;
}

bool DetectAt(OVFilename& value, bool followLinks, bool useNetwork, int depth) {
  const OVString path = value.GetPath();
  if (path.Find(L"://") < 0) return false;
  if (path.BeginsWith(L"mms://", true)) {
    value.SetFileType(L"asf");
    return true;
  }
  if (path.BeginsWith(L"audiotest://", true)) {
    value.SetFileType(L"audiotest");
    return true;
  }
  if (IsRTMPURL(path)) {
    value.SetFileType(L"rtmp");
    return true;
  }
  if (!useNetwork) return false;

  OVOwnedPtr<OVReader> holder(CreateInternetReaderDLL(path), false, true);
  if (!holder) return false;
  holder->SetTimeout(kProbeTimeoutMs);
  holder->SetInfo(L"USER_AGENT", UserAgent());
  if (!holder->Open()) {
    // Not opened (a redirect to a streaming address is not followed): the address it
    // was sent to may still tell the type by its scheme.
    OVFilename location(ovsystem::ReaderInfo(holder.Get(), L"Location"));
    if (!DetectAt(location, followLinks, false, depth)) return false;
    value.SetFileType(location.GetFileType());
    return true;
  }

  OVString contentType = ovsystem::ReaderInfo(holder.Get(), L"ContentType");
  OVByteBuffer bytes;
  if (contentType.IsEmpty()) {
    if (value.ReadUrlStart(holder, bytes, kContentTypeProbeBytes, false, kProbeTimeoutMs)) {
      contentType = ContentTypeLine(bytes);
    }
    if (contentType.IsEmpty()) contentType = L"audio/mpeg";
  }
  const OVFileTypeTable::MimeEntry* entry = OVFileTypeTable::FindMimeEntry(BareMimeType(contentType));
  if (entry == nullptr || entry->name.IsEmpty()) return false;
  OVString type = entry->name;

  if (IsPlaylistCarrier(type)) {
    const OVString length = ovsystem::ReaderInfo(holder.Get(), L"ContentLength");
    const int announced = length.IsEmpty() ? 0 : OVString::ParseInt(length);
    if (announced >= 0 && announced <= 65535 &&
        value.ReadUrlStart(holder, bytes, kPlaylistProbeBytes, false, kProbeTimeoutMs)) {
      if (bytes.FindText("<asx", 0, false) >= 0) {
        type = L"asx";
      } else if (followLinks) {
        const OVString link = LinkOfBody(bytes);
        if (!link.IsEmpty() && link.CompareNoCase(path) != 0) {
          if (depth >= kMaxLinkDepth) return false;
          holder.Reset();
          value.Set(link, false, true);
          return DetectAt(value, followLinks, true, depth + 1);
        }
      }
    }
  }
  value.GetProperties().SetString(OVFilename::kFileType, type, false);
  return true;
}

}  // namespace

bool OVFilename::ReadUrlStart(OVOwnedPtr<OVReader>& holder, OVByteBuffer& out, int bytes, bool openNew,
                              int timeoutMs) const {
  out.SetSize(0, false);
  if (openNew) {
    holder.Assign(CreateInternetReaderDLL(GetPath()), false, true);
    if (!holder) return false;
    holder->SetTimeout(timeoutMs);
    if (!holder->Open()) return false;
  }
  if (!holder || bytes <= 0) return false;
  uint8_t* space = out.AppendSpace(bytes, false, kReadGrowthStep, true);
  const int got = holder->Read(space, bytes);
  out.SetSize(got > 0 ? got : 0, false);
  return out.GetLength() > 0;
}

bool OVFilename::DetectUrlFileType(bool followLinks, bool useNetwork) {
  return DetectAt(*this, followLinks, useNetwork, 0);
}
