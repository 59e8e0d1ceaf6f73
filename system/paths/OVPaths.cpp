/*
 * Turns path and URL texts into the forms the program works with, either in place on an OVString
 * or as a new string. The part getters parse through a temporary OVFilename, and the alias and
 * numbering code uses the same parser, so they agree on what root, folder and extension mean.
 * CanonicalizePath is a chain: file URL to path, then separators, then drive alias, each step
 * passing on text it does not fit. "://" anywhere marks a URL, which CanonicalizePath and
 * ResolveRelativePath check before they touch separators. MakeAbsolutePath only filters out what
 * is not relative and leaves the joining to ResolveRelativePath.
 */
#include "system/paths/OVPaths.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/OVStringManager.h"
#include "system/files/OVFileList.h"
#include "system/files/OVFileNames.h"
#include "system/paths/OVFilename.h"
#include "system/paths/OVSpecialFolders.h"
#include "system/process/OVProcessInfo.h"

namespace {

bool IsAsciiDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

bool IsHostChar(wchar_t c) {
  return OVStringManager::IsLetter(c) || OVStringManager::IsDigit(c) || c == L'-' || c == L'.';
}

// Case-sensitive, and wcsstr needs real strings, so callers test for null first.
bool Contains(const wchar_t* text, const wchar_t* part) {
  return wcsstr(text, part) != nullptr;
}

bool BeginsWithNoCase(const wchar_t* text, const wchar_t* prefix) {
  int length = static_cast<int>(wcslen(prefix));
  return OVStringManager::CompareNoCaseN(text, prefix, length) == 0;
}

}  // namespace

// ---- Parts ----

OVString GetRootOfPath(const OVString& text) {
  return OVFilename(text).GetRootPart();
}
OVString GetFolderOfPath(const OVString& text) {
  return OVFilename(text).GetFolder();
}
OVString GetFileNameOfPath(const OVString& text) {
  return OVFilename(text).GetFileName();
}
OVString GetBaseNameOfPath(const OVString& text) {
  return OVFilename(text).GetBaseName();
}
OVString RemoveExtensionOfPath(const OVString& text) {
  return OVFilename(text).GetPathWithoutExtension();
}
OVString GetFileTypeOfPath(const OVString& text) {
  return OVFilename(text).GetFileType();
}

// ---- Path forms ----

void ConvertPathForm(OVString& text, int from, int to) {
  // Local is folded into backslash on both sides first, so the equality test and the branches
  // below need only one code for it.
  if (from == kPathFormLocal) from = kPathFormBackslash;
  if (to == kPathFormLocal) to = kPathFormBackslash;
  // Detection yields only the slash or backslash form. A file URL must therefore be named by the
  // caller, and "a\b/c" counts as slash form, so a conversion to slashes leaves its '\' alone;
  // pass the mixed form to convert both.
  if (from == kPathFormDetect) from = DetectPathForm(text);
  if (from == to) return;
  if (to == kPathFormBackslash && (from == kPathFormMixed || from == kPathFormSlash)) {
    text.ReplaceChar(L'/', L'\\');
  } else if (to == kPathFormSlash && (from == kPathFormMixed || from == kPathFormBackslash)) {
    text.ReplaceChar(L'\\', L'/');
  } else if (from == kPathFormFileUrl && (to == kPathFormBackslash || to == kPathFormSlash)) {
    // Text without the scheme leaves here before any decoding, so a plain path with "%20" in its
    // name keeps it. CanonicalizePath relies on this to pass any text through.
    if (!text.BeginsWith(L"file://", true)) return;
    text.RemoveLeft(7);
    if (to == kPathFormBackslash) {
      // "localhost" is this machine: the path after it is local.
      if (text.BeginsWith(L"localhost/", true)) text.RemoveLeft(9);
      int slashes = 0;
      while (slashes < text.GetLength() && text[slashes] == L'/') ++slashes;
      text.RemoveLeft(slashes);
      const bool drive = text.GetLength() >= 2 && text[1] == L':';
      text.ReplaceChar(L'/', L'\\');
      // A server named as the URL's host (file://server/share) or after the slashes of
      // an empty one (file:////server/share) is a UNC path, never a path relative to the
      // current folder.
      if (!drive && !text.IsEmpty() && slashes != 1) text.Prepend(OVString(L"\\\\"));
    }
    // '+' is a plus in a file name, never a blank.
    text.DecodeURL(L'%', true, false);
  }
}

void FileUrlToPath(OVString& text) {
  ConvertPathForm(text, kPathFormFileUrl, kPathFormLocal);
}

int DetectPathForm(const OVString& text) {
  return text.ContainsChar(L'/') ? kPathFormSlash : kPathFormBackslash;
}

OVString CanonicalizePath(const OVString& text) {
  OVString path(text);
  ConvertPathForm(path, kPathFormFileUrl, kPathFormLocal);
  if (path.ContainsChar(L'/') && path.Find(L"://") < 0) path.ReplaceChar(L'/', L'\\');
  ResolveInstallDriveAlias(path);
  return path;
}

// ---- Installation-drive alias ----

bool ResolveInstallDriveAlias(OVString& text) {
  if (!text.BeginsWith(kInstallDriveAlias, true)) return false;
  // The root has no trailing separator ("C:") and the alias includes its colon, so "(Install
  // Drive):\Music" becomes "C:\Music" with the single '\' that was there.
  text.ReplaceNoCase(kInstallDriveAlias, GetRootOfPath(GetProgramFolder()));
  return true;
}

void ToInstallDriveAlias(OVString& text, bool onlyWhenPortable) {
  if (onlyWhenPortable) {
    OVProcessInfo* info = GetProcessInfo(true);
    // Without a process record the installation counts as not portable and the text stays as it
    // is.
    if (info == nullptr || !info->IsPortable()) return;
  }
  OVFilename name(text);
  OVString root = name.GetRootPart();
  // A text without a root (a relative path) or a program folder without one never
  // matches: the alias would turn a relative path into one on the program's drive.
  if (root.IsEmpty() || root.CompareNoCase(GetRootOfPath(GetProgramFolder())) != 0) return;
  text = OVString(kInstallDriveAlias) + name.GetPathWithoutRoot();
}

// ---- Tests ----

bool IsFullLocalPath(const wchar_t* text) {
  if (text == nullptr) return false;
  // Each character is read only after the one before it proved not to be the terminator, so short
  // texts are not read past their end; the same holds for the next test.
  if (text[0] == L'\\' && text[1] == L'\\') return true;
  return text[0] != 0 && text[1] == L':' && text[2] == L'\\';
}

bool IsVolumeSerialPath(const wchar_t* text) {
  // The last index tested is 13, so 14 characters must exist. "(0x1234ABCD):\" is the shortest
  // match; the eight characters after "0x" are not checked.
  if (text == nullptr || wcslen(text) < 14) return false;
  return text[0] == L'(' && text[1] == L'0' && text[2] == L'x' && text[11] == L')' && text[12] == L':' &&
         text[13] == L'\\';
}

bool IsSpecialItemPath(const wchar_t* text) {
  if (text == nullptr) return false;
  return Contains(text, L".tvlb") || Contains(text, L".ovtv") || Contains(text, L".tvgd") ||
         OVString::IsFieldStart(text) || IsXMLPHText(text);
}

bool IsPlainFilePath(const wchar_t* text, bool allowEmpty, bool allowVolumeSerial, bool allowUrl, bool allowSpecial) {
  // Null and empty texts are settled by allowEmpty alone, so null can give true here; the other
  // flags are not consulted.
  if (text == nullptr || text[0] == 0) return allowEmpty;
  if (!allowVolumeSerial && IsVolumeSerialPath(text)) return false;
  if (!allowUrl && IsURL(text)) return false;
  if (!allowSpecial && IsSpecialItemPath(text)) return false;
  return true;
}

bool IsURL(const wchar_t* text) {
  return text != nullptr && Contains(text, L"://");
}

bool IsKTWSURL(const wchar_t* text) {
  return IsURL(text) && OVString(text).FindNoCase(L"KTWS") >= 0;
}

bool IsRTMPURL(const wchar_t* text) {
  if (!IsURL(text)) return false;
  for (const wchar_t* scheme : {L"rtmp://", L"rtmps://", L"rtmpe://", L"rtmpt://"}) {
    if (BeginsWithNoCase(text, scheme)) return true;
  }
  return false;
}

bool IsXMLFNText(const wchar_t* text) {
  return text != nullptr && BeginsWithNoCase(text, L"<XMLFN version=");
}

bool IsXMLFNEnd(const wchar_t* text) {
  return text != nullptr && BeginsWithNoCase(text, L"</XMLFN>");
}

bool IsValidURL(const OVString& url) {
  if (url.IsEmpty()) return false;
  OVString rest(url);
  int scheme = rest.Find(L"://");
  // A text without a scheme goes on as host and path. "://host" also goes on with nothing removed,
  // and fails later because its host part is ":".
  if (scheme > 0) {
    if (scheme > 16) return false;
    for (int i = 0; i < scheme; ++i) {
      if (!OVStringManager::IsLetter(rest[i]) && !OVStringManager::IsDigit(rest[i])) return false;
    }
    rest.RemoveLeft(scheme + 3);
  }
  // User information ends at the first '@' before the path. Without a path the '@'
  // stays in the host and fails the host test: "https://store.example@elsewhere" is
  // not taken for a URL of the store.
  int at = rest.FindChar(L'@');
  int slash = rest.FindChar(L'/');
  if (at >= 0 && slash >= 0 && at < slash) {
    rest.RemoveLeft(at + 1);
    // Removing the user part moved the indexes, so the slash is searched again.
    slash = rest.FindChar(L'/');
  }
  OVString host = slash >= 0 ? rest.Left(slash) : rest;
  int colon = host.ReverseFind(L':');
  if (colon >= 0) {
    int portLength = host.GetLength() - colon - 1;
    if (portLength > 0) {
      if (portLength > 5) return false;
      for (int i = colon + 1; i < host.GetLength(); ++i) {
        if (!IsAsciiDigit(host[i])) return false;
      }
      host = host.Left(colon);
    }
  }
  if (host.IsEmpty() || host.GetLength() > 512) return false;
  for (int i = 0; i < host.GetLength(); ++i) {
    if (!IsHostChar(host[i])) return false;
  }
  return true;
}

bool ContainsPathNoCase(const wchar_t* text, const wchar_t* other, bool resultWhenEmpty) {
  if (other == nullptr || other[0] == 0) return resultWhenEmpty;
  OVString a(text), b(other);
  a.ReplaceChar(L'/', L'\\');
  b.ReplaceChar(L'/', L'\\');
  return a.FindNoCase(b) >= 0;
}

bool ContainsText(const OVString& text, const wchar_t* part, bool caseSensitive) {
  return caseSensitive ? text.Find(part) >= 0 : text.FindNoCase(part) >= 0;
}

// ---- URL builders ----

bool SplitURL(const OVString& url, OVString& head, OVString& path, OVString& query) {
  // The first '/' after the scheme's "//": index 7 for "http://", 8 for "https://".
  int scheme = url.Find(L"://");
  int slash = url.FindChar(L'/', scheme >= 0 ? scheme + 3 : 7);
  if (slash < 0) {
    head.Empty();
    path.Empty();
    query.Empty();
    return false;
  }
  head = url.Left(slash + 1);
  OVString rest = url.MidToEnd(slash + 1);
  int question = rest.FindChar(L'?');
  if (question >= 0) {
    query = rest.MidToEnd(question);
    path = rest.Left(question);
  } else {
    // query keeps what the caller passed in, so pass an empty string if the parts are to be joined
    // again.
    path = rest;
  }
  return true;
}

void EncodeURLPathCaret(OVString& url) {
  OVString head, path, query;
  if (!SplitURL(url, head, path, query)) return;
  path.EncodeURL(L'^');
  url.AssignConcat(head, path, query);
}

void DecodeURLPathCaret(OVString& url) {
  OVString head, path, query;
  if (!SplitURL(url, head, path, query)) return;
  path.DecodeURL(L'^', true, false);
  url.AssignConcat(head, path, query);
}

bool ConvertM01pToHttp(OVString& url) {
  if (!url.BeginsWith(L"m01p://", true)) return false;
  url = OVString(L"http://") + url.MidToEnd(7);
  return true;
}

// True says only that the text is not empty; a text that does not begin with "//" comes back
// unchanged and still gives true.
bool AddHttpScheme(OVString& url) {
  if (url.IsEmpty()) return false;
  if (url.BeginsWith(L"//")) url.Prepend(OVString(L"http:"));
  return true;
}

void AppendQueryParameter(OVString& url, const OVString& parameter) {
  url.AppendChar(url.ContainsChar(L'?') ? L'&' : L'?');
  // The parameter is added as it stands, so its value must already be escaped.
  url.Append(parameter);
}

OVString MaskURLSecrets(const OVString& url) {
  constexpr wchar_t kMask[] = L"***";
  const std::wstring text(url.GetText(), static_cast<size_t>(url.GetLength()));
  const size_t scheme = text.find(L"://");
  if (scheme == std::wstring::npos) return url;
  const size_t hostStart = scheme + 3;
  // A failed find gives npos, the largest size_t, so std::min turns it into the end of the text.
  // The searches below use the same trick.
  const size_t authorityEnd = std::min(text.find_first_of(L"/?#", hostStart), text.size());
  std::wstring masked = text.substr(0, hostStart);
  const size_t at = text.rfind(L'@', authorityEnd == hostStart ? hostStart : authorityEnd - 1);
  if (at != std::wstring::npos && at >= hostStart) {
    masked += kMask;
    masked += text.substr(at, authorityEnd - at);
  } else {
    masked += text.substr(hostStart, authorityEnd - hostStart);
  }
  const size_t fragment = std::min(text.find(L'#', authorityEnd), text.size());
  // Limiting the query to the fragment's start keeps a '?' after '#' part of the fragment, which
  // is masked as a whole.
  const size_t query = std::min(text.find(L'?', authorityEnd), fragment);
  masked += text.substr(authorityEnd, query - authorityEnd);
  if (query < fragment) {
    // Each parameter keeps its name; a bare one (no '=') may itself be the token.
    masked += L'?';
    size_t start = query + 1;
    // "?id=5&tok&e=#x" becomes "?id=***&***&e=#***": an empty value stays visibly empty, and the
    // separators survive. The last parameter ends at fragment, which sets start one past it and
    // ends the loop.
    while (start <= fragment) {
      const size_t end = std::min(text.find(L'&', start), fragment);
      const std::wstring parameter = text.substr(start, end - start);
      const size_t equals = parameter.find(L'=');
      if (equals != std::wstring::npos) {
        masked += parameter.substr(0, equals + 1);
        if (equals + 1 < parameter.size()) masked += kMask;
      } else if (!parameter.empty()) {
        masked += kMask;
      }
      if (end < fragment) masked += L'&';
      start = end + 1;
    }
  }
  if (fragment + 1 < text.size()) {
    masked += L'#';
    masked += kMask;
  } else if (fragment < text.size()) {
    masked += L'#';
  }
  return OVString(masked.c_str());
}

// ---- Path builders ----

void AppendPathComponent(OVString& folder, const OVString& name) {
  folder.Append(name);
  folder.AppendChar(L'\\');
}

void NormalizeTrailingBackslash(OVString& text) {
  // The bare pair must leave here, or the trimming below would reduce it to a single '\'.
  if (text.IsEmpty() || text == L"\\\\") return;
  if (text.GetLastChar() == L'\\' && (text.GetLength() < 2 || text[text.GetLength() - 2] != L'\\')) return;
  text.TrimRightChar(L'\\');
  text.AppendChar(L'\\');
}

OVString GetFullPath(const OVString& text) {
  wchar_t buffer[260];
  // _wfullpath resolves a relative text against the current folder, and gives null when the result
  // and its terminator do not fit in 260 characters.
  if (_wfullpath(buffer, text, 260) == nullptr) return OVString();
  return OVString(buffer);
}

OVString GetLongPath(const OVString& text) {
  wchar_t buffer[1024];
  DWORD length = GetLongPathNameW(text, buffer, 1024);
  // The call returns 0 on failure, such as for a path that does not exist, and the size it needs
  // when the buffer is too small. Only a smaller value is the length of text really written.
  if (length == 0 || length >= 1024) return OVString();
  return OVString(buffer, static_cast<int>(length));
}

void IncrementFilenameNumber(OVString& path, bool resetToOne) {
  OVFilename name(path);
  OVString base = name.GetBaseName();
  base.IncrementNumberSuffix(resetToOne);
  OVString type = name.GetFileType();
  // The path is rebuilt from its parts so that the counter lands before the extension; the
  // extension comes back in lower case.
  OVString result = name.GetFolder() + base;
  if (!type.IsEmpty()) {
    result.AppendChar(L'.');
    result.Append(type);
  }
  path = result;
}

bool MakeRelativePath(OVString& path, const OVString& baseFolder, bool dotPrefix) {
  OVStringArray parts, base;
  parts.SplitPath(path);
  base.SplitPath(baseFolder);
  if (parts.GetCount() < 2) return false;
  int shared = 0;
  // The last part of path is never counted as shared, so the result always keeps a name. For
  // "C:\Music\Album\a.mp3" against "C:\Music\Lists", two parts are shared, the one base part left
  // gives one "..", and the result is "..\Album\a.mp3".
  while (shared < parts.GetCount() - 1) {
    OVString baseComponent = shared < base.GetCount() ? base.GetAt(shared) : OVString();
    if (parts.GetAt(shared).CompareNoCase(baseComponent) != 0) break;
    ++shared;
  }
  if (shared == 0) return false;
  OVStringArray result;
  if (dotPrefix) result.Add(OVString(L"."));
  for (int i = shared; i < base.GetCount(); ++i) result.Add(OVString(L".."));
  for (int i = shared; i < parts.GetCount(); ++i) result.Add(parts.GetAt(i));
  path = result.Join(L"\\");
  return true;
}

bool MakeAbsolutePath(OVString& path, const OVString& base) {
  const auto separator = [&path](int index) { return path[index] == L'\\' || path[index] == L'/'; };
  // The empty tests must come first because separator(0) reads the first character. A refused path
  // keeps its slashes, whereas ResolveRelativePath would turn them into '\'.
  if (path.IsEmpty() || base.IsEmpty() || separator(0) || (path.GetLength() >= 3 && path[1] == L':' && separator(2)) ||
      IsVolumeSerialPath(path) || path.Find(L"://") >= 0 || IsSpecialItemPath(path)) {
    return false;
  }
  // What is left is relative: ResolveRelativePath joins it to base and folds its parts.
  path = ResolveRelativePath(path, base);
  return true;
}

OVString ResolveRelativePath(const OVString& path, const OVString& base) {
  if (path.Find(L"://") >= 0) return path;
  OVString resolved(path);
  // Separators are unified before the tests, so "/x" and "C:/x" count as rooted too and come back
  // with '\'.
  resolved.ReplaceChar(L'/', L'\\');
  const int length = resolved.GetLength();
  if ((length > 0 && resolved[0] == L'\\') || (length >= 3 && resolved[1] == L':' && resolved[2] == L'\\') ||
      base.IsEmpty()) {
    return resolved;
  }
  OVString folder(base);
  folder.ReplaceChar(L'/', L'\\');
  // The root stays whatever ".." parts follow: "\\server\share\" (the share is part of
  // the server's root), "C:\", "\", or nothing for a relative base.
  int rootLength = 0;
  // For "\\srv\pub\music\" the separators are found at 5 and 9, so the root is the first 10
  // characters. Without a separator after the share, or without a share, the whole text is the
  // root.
  if (folder.BeginsWith(L"\\\\")) {
    const int server = folder.FindChar(L'\\', 2);
    const int share = server < 0 ? -1 : folder.FindChar(L'\\', server + 1);
    rootLength = server < 0 ? folder.GetLength() : (share < 0 ? folder.GetLength() : share + 1);
  } else if (folder.GetLength() >= 2 && folder[1] == L':') {
    rootLength = folder.GetLength() >= 3 && folder[2] == L'\\' ? 3 : 2;
  } else if (folder[0] == L'\\') {
    rootLength = 1;
  }
  OVString result = folder.Left(rootLength);
  // A base such as "\\srv\pub" lacks the separator that the first joined part needs.
  if (result.GetLength() > 2 && !result.EndsWithChar(L'\\')) result.AppendChar(L'\\');
  OVStringArray baseParts;
  OVStringArray pathParts;
  // The root is kept out of the list of parts, which is why no number of ".." can remove it.
  baseParts.SplitPath(folder.MidToEnd(rootLength));
  pathParts.SplitPath(resolved);
  // A base that names a file: its folder counts.
  if (!folder.EndsWithChar(L'\\') && baseParts.GetCount() > 0 &&
      baseParts.GetAt(baseParts.GetCount() - 1).ContainsChar(L'.')) {
    // A folder with a dot in its name looks the same, so "C:\Music\Vol.1" must be passed with a
    // trailing '\' to be kept.
    baseParts.RemoveAt(baseParts.GetCount() - 1);
  }
  OVStringArray parts;
  // Base and path parts run through the same folding, and a ".." with nothing left to remove is
  // dropped. Base "C:\Lists\Old\my.m3u" with "..\New\.\a.mp3" leaves Lists, New and a.mp3, giving
  // "C:\Lists\New\a.mp3".
  auto add = [&parts](const OVString& part) {
    if (part.IsEmpty() || part == L".") return;
    if (part == L"..") {
      if (parts.GetCount() > 0) parts.RemoveAt(parts.GetCount() - 1);
      return;
    }
    parts.Add(part);
  };
  for (int i = 0; i < baseParts.GetCount(); ++i) add(baseParts.GetAt(i));
  for (int i = 0; i < pathParts.GetCount(); ++i) add(pathParts.GetAt(i));
  result.Append(parts.Join(L"\\"));
  // With no parts left nothing is added: a root such as "C:\" already has its separator, and an
  // empty result from a relative base would become "\", the root of the current drive.
  if (resolved.EndsWithChar(L'\\') && !parts.IsEmpty()) result.AppendChar(L'\\');
  return result;
}

// ---- Small helpers ----

int CompareDoubles(double a, double b, bool ascending) {
  // With a NaN both comparisons are false, so it counts as equal to every number; do not sort
  // values that may hold one by this result.
  int result = a > b ? 1 : (a < b ? -1 : 0);
  return ascending ? result : -result;
}

int64_t MinInt64(int64_t a, int64_t b) {
  return a < b ? a : b;
}

void DeleteFolderFiles(const OVString& folder, const OVStringArray& extensions) {
  OVFileList list(folder, extensions, false);
  // The result of each delete is not looked at: a file that cannot be removed does not stop the
  // rest, and the caller is not told.
  for (int i = 0; i < list.GetCount(); ++i) DeleteFileForced(list.GetAt(i));
}

namespace ovsystem {

OVString WithOneTrailingBackslash(const OVString& folder) {
  if (folder.IsEmpty()) return folder;
  OVString fixed(folder);
  // Trimming the whole run before adding one makes "C:\Music" and "C:\Music\\" both end as
  // "C:\Music\".
  fixed.TrimRightChar(L'\\');
  fixed.AppendChar(L'\\');
  return fixed;
}

}  // namespace ovsystem
