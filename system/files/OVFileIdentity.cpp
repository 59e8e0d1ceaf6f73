// Path classes, long forms and the network forms of paths.

#include "system/files/OVFileIdentity.h"

#include <lm.h>
#include <winnetwk.h>

#include <cwctype>

#include "core/OVLibrary.h"
#include "core/OVStringArray.h"
#include "system/modules/OVModuleLoader.h"

namespace {

// The long form's buffer, in characters.
constexpr DWORD kLongPathLength = 1024;
// The remote name's buffer, in characters.
constexpr DWORD kRemoteNameLength = 1024;

// Replaces "\\server\share\" in path by the share's local path where the server reports
// one; the network libraries are loaded only for this.
bool ReplaceShareWithLocalPath(OVString& path) {
  OVStringArray parts;
  parts.SplitPath(path.MidToEnd(2));
  if (parts.GetCount() < 2) return false;
  const OVString server = parts[0];
  const OVString share = parts[1];

  OVLibrary netapi(L"netapi32.dll");
  using EnumFunction = NET_API_STATUS(WINAPI*)(LMSTR, DWORD, LPBYTE*, DWORD, LPDWORD, LPDWORD, LPDWORD);
  using FreeFunction = NET_API_STATUS(WINAPI*)(LPVOID);
  const auto shareEnum = ovsystem::ExportAs<EnumFunction>(netapi.GetProcAddress("NetShareEnum"));
  const auto bufferFree = ovsystem::ExportAs<FreeFunction>(netapi.GetProcAddress("NetApiBufferFree"));
  if (shareEnum == nullptr || bufferFree == nullptr) return false;

  OVString serverName(server);
  const OVString prefix = OVString(L"\\\\") + server + L"\\" + share + L"\\";
  bool changed = false;
  DWORD resume = 0;
  NET_API_STATUS status = ERROR_MORE_DATA;
  while (status == ERROR_MORE_DATA) {
    LPBYTE buffer = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    wchar_t* name = serverName.LockBuffer();
    status = shareEnum(name, 502, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
    serverName.ReleaseBuffer(server.GetLength());
    if (status == NERR_Success || status == ERROR_MORE_DATA) {
      const auto* shares = reinterpret_cast<const SHARE_INFO_502*>(buffer);
      for (DWORD i = 0; i < read; ++i) {
        if (shares[i].shi502_netname == nullptr || share.CompareNoCase(shares[i].shi502_netname) != 0) {
          continue;
        }
        OVString local(shares[i].shi502_path);
        if (local.IsEmpty()) continue;
        if (local.GetLastChar() != L'\\') local.AppendChar(L'\\');
        if (path.ReplaceNoCase(prefix, local) > 0) changed = true;
      }
    }
    if (buffer != nullptr) bufferFree(buffer);
  }
  return changed;
}

}  // namespace

bool IsUNCPath(const wchar_t* text) {
  return text != nullptr && text[0] == L'\\' && text[1] == L'\\';
}

bool IsAbsolutePath(const wchar_t* text) {
  if (text == nullptr || text[0] == L'\0') return false;
  if (iswalpha(text[0]) && text[1] == L':' && text[2] == L'\\') return true;
  return IsUNCPath(text) && text[2] != L'\0' && iswalnum(text[2]);
}

OVString GetLongPathOrSelf(const OVString& path, bool keepEmpty) {
  wchar_t longPath[kLongPathLength];
  const DWORD length = GetLongPathNameW(path, longPath, kLongPathLength);
  OVString result;
  if (length > 0 && length < kLongPathLength) result = OVString(longPath, static_cast<int>(length));
  return !result.IsEmpty() || keepEmpty ? result : path;
}

bool ResolveNetworkPath(OVString& path, bool resolveShares) {
  bool changed = false;
  if (path.GetLength() > 2 && path[1] == L':') {
    wchar_t drive[3] = {static_cast<wchar_t>(towupper(path[0])), L':', L'\0'};
    OVLibrary mpr(L"mpr.dll");
    using ConnectionFunction = DWORD(WINAPI*)(LPCWSTR, LPWSTR, LPDWORD);
    const auto getConnection = ovsystem::ExportAs<ConnectionFunction>(mpr.GetProcAddress("WNetGetConnectionW"));
    wchar_t remote[kRemoteNameLength];
    DWORD size = kRemoteNameLength;
    if (getConnection != nullptr && getConnection(drive, remote, &size) == NO_ERROR) {
      path = OVString(remote) + path.MidToEnd(2);
      changed = true;
    }
  }
  if (resolveShares && IsUNCPath(path) && ReplaceShareWithLocalPath(path)) changed = true;
  return changed;
}
