/*
 * Turns loose text into an address fit for the shell, finds browsers and their folders through the
 * registry, and reads and writes WinINet cookies. An address passes one gate, which picks the
 * scheme and encodes the text; a refusal there ends the call before a program is started. Registry
 * lookups chain small reads in which a missing key or value becomes an empty string, so later
 * steps test for empty instead of handling errors. Library functions are looked up by name at run
 * time and checked for null before use. A cookie write builds one data string and offers it to
 * both WinINet and Internet Explorer's protected-mode store.
 */
#include "system/web/OVWeb.h"

#include <memory>

#include "core/OVDateTime.h"
#include "core/OVLibrary.h"
#include "system/files/OVFileNames.h"
#include "system/files/OVFolders.h"
#include "system/paths/OVPaths.h"
#include "system/programs/OVRunProgram.h"
#include "system/registry/OVRegKey.h"

namespace {

// Characters an address may not carry as they stand: a quote or a blank would end the
// address inside the browser's command line ("%1" in quotes) and start a new argument.
bool NeedsPercentEncoding(wchar_t c) { return c <= L' ' || c == L'"' || c == 0x7F; }

// A '%' passes through unchanged, so text that is already encoded is not encoded twice: "a%20b"
// stays as it is.
OVString PercentEncodeUnsafe(const OVString& text) {
  OVString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    const wchar_t c = text[i];
    if (NeedsPercentEncoding(c)) {
      static const wchar_t kHex[] = L"0123456789ABCDEF";
      out.AppendChar(L'%');
      // Two hex digits are enough because only characters up to 0x7F get here: a quote, 0x22,
      // becomes "%22" and a tab, 0x09, becomes "%09".
      out.AppendChar(kHex[(c >> 4) & 0xF]);
      out.AppendChar(kHex[c & 0xF]);
    } else {
      out.AppendChar(c);
    }
  }
  return out;
}

// The unnamed or named value of a key under root, opened for reading; empty when missing.
OVString ReadValue(HKEY root, const OVString& path, const wchar_t* name) {
  OVRegKey key(root, path, false, KEY_READ);
  return key.IsOpen() ? key.GetString(name, L"") : OVString();
}

// Internet Explorer's frame library, loaded for one call.
class IEFrame {
 public:
  IEFrame() : library_(L"ieframe.dll") {}
  template <typename Function>
  Function Get(const char* name) const {
    // Going through void* avoids compiler warnings about unrelated function types. Nothing checks
    // that Function matches the export's real signature and calling convention, so the caller must
    // get it right.
    return reinterpret_cast<Function>(reinterpret_cast<void*>(library_.GetProcAddress(name)));
  }

 private:
  // Keeps the library loaded for the object's lifetime; a pointer from Get must be called before
  // the IEFrame goes out of scope.
  OVLibrary library_;
};

}  // namespace

// ---- Addresses and browsers ----

bool ovsystem::MakeOpenableUrl(const OVString& url, OVString& address) {
  // Emptied first, so every refusal below leaves no earlier address behind. As url is copied only
  // afterwards, the two arguments must be different objects.
  address.Empty();
  OVString text = url;
  text.Trim();
  if (text.IsEmpty()) return false;
  // The first "://" anywhere in the text decides: all that stands before it must be exactly http
  // or https.
  const int separator = text.Find(L"://");
  if (separator >= 0) {
    const OVString scheme = text.Left(separator);
    if (scheme.CompareNoCase(L"http") != 0 && scheme.CompareNoCase(L"https") != 0) return false;
    if (separator + 3 >= text.GetLength()) return false;  // no host
  } else if (!text.BeginsWith(L"mailto:", true)) {
    // Whatever has neither "://" nor "mailto:" becomes a web address, so a text like "name:rest"
    // cannot choose its own handler.
    text.Prepend(L"http://");
  }
  // Encoding comes after trimming; otherwise the outer blanks would turn into "%20" and stay in
  // the address.
  address = PercentEncodeUnsafe(text);
  return true;
}

bool OpenUrl(const OVString& url) {
  OVString address;
  // Only the checked and encoded copy goes on to RunProgram, never url itself.
  if (!ovsystem::MakeOpenableUrl(url, address)) return false;
  return RunProgram(address, OVString(), true, false, false, nullptr, NORMAL_PRIORITY_CLASS, false, 0, nullptr,
                    OVString());
}

OVString GetDefaultBrowserCommand() {
  return ovsystem::ProgramOfCommand(ReadValue(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", nullptr));
}

OVString ovsystem::ProgramOfCommand(const OVString& command) {
  if (command.FirstCharIs(L'"')) {
    // The search starts at 1 to skip the opening quote. With the closing quote at 9, Mid(1, 8)
    // returns the eight characters between them.
    const int close = command.FindChar(L'"', 1);
    return close < 0 ? command.MidToEnd(1) : command.Mid(1, close - 1);
  }
  // Starting from the last '\' steps over blanks in folder names, such as the one in "Program
  // Files".
  const int slash = command.ReverseFind(L'\\');
  if (slash >= 0) {
    const int blank = command.FindChar(L' ', slash);
    if (blank >= 0) return command.Left(blank);
  }
  return command;
}

OVString GetMozillaPluginsFolder(const OVString& product) {
  if (product.IsEmpty()) return OVString();
  const OVString productKey = OVString(L"SOFTWARE\\Mozilla\\") + product;
  OVString version = ReadValue(HKEY_LOCAL_MACHINE, productKey, L"CurrentVersion");
  // "3.6 (en-US)" is cut at index 4 to "3.6 " and then trimmed to "3.6", the form used in the name
  // of the version's own key.
  const int bracket = version.FindChar(L'(');
  if (bracket >= 0) version = version.Left(bracket);
  version.TrimRightChars(L" (");
  if (version.IsEmpty()) return OVString();
  const OVString plugins =
      ReadValue(HKEY_LOCAL_MACHINE, productKey + L" " + version + L"\\Extensions", L"Plugins");
  return ovsystem::WithOneTrailingBackslash(plugins);
}

OVString GetInternetExplorerFolder() {
  OVString path = ReadValue(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                            L"Path");
  const int semicolon = path.FindChar(L';');
  if (semicolon >= 0) path = path.Left(semicolon);
  return ovsystem::WithOneTrailingBackslash(path);
}

// Candidates are collected first, whether they exist or not; repeats and folders missing from disk
// are sifted out at the end.
bool ListBrowserPluginFolders(OVStringArray& out) {
  out.RemoveAll();
  out.Add(GetMozillaPluginsFolder(L"Mozilla Firefox"));
  out.Add(GetMozillaPluginsFolder(L"Mozilla"));
  const OVString explorer = GetInternetExplorerFolder();
  if (!explorer.IsEmpty()) out.Add(explorer + L"Plugins\\");

  const wchar_t* clientsPath = L"SOFTWARE\\Clients\\StartMenuInternet";
  OVRegKey clients(HKEY_LOCAL_MACHINE, clientsPath, false, KEY_READ);
  wchar_t client[256];
  // A key that did not open gives no rounds. The buffer of 256 fits the longest registry key name,
  // 255 characters, and its terminating zero.
  for (int index = 0; clients.IsOpen() && clients.GetSubKeyName(index, client, 256); ++index) {
    OVString program = ReadValue(HKEY_LOCAL_MACHINE, OVString(clientsPath) + L"\\" + client + L"\\shell\\open\\command",
                                 nullptr);
    program.TrimChar(L'"');
    const OVString folder = GetFolderOfPath(program);
    // Must stay ahead of the Opera branch, which creates a folder: a leftover registration of a
    // removed browser then creates nothing.
    if (folder.IsEmpty() || !FolderExists(folder)) continue;
    if (OVString(client).CompareNoCase(L"Opera.exe") == 0) {
      const OVString plugins = folder + L"plugins\\";
      out.Add(plugins);
      // Created before the closing existence check, which would otherwise drop the entry.
      EnsureDirectoryExists(plugins, false);
    } else if (OVString(client).CompareNoCase(L"Safari.exe") == 0) {
      out.Add(folder + L"Plugins\\");
    }
  }
  out.RemoveString(L"", true);
  out.RemoveDuplicates();
  // Runs backwards so that RemoveAt does not shift entries still to be visited.
  for (int i = out.GetCount() - 1; i >= 0; --i) {
    if (!FolderExists(out[i])) out.RemoveAt(i);
  }
  return true;
}

bool IsProtectedModeProcess() {
  IEFrame frame;
  using Query = HRESULT(WINAPI*)(BOOL*);
  const auto query = frame.Get<Query>("IEIsProtectedModeProcess");
  if (query == nullptr) return false;
  BOOL protectedMode = FALSE;
  const HRESULT result = query(&protectedMode);
  // Tested before SUCCEEDED, because access denied is a failure code and would otherwise be
  // answered with false.
  if (result == E_ACCESSDENIED) return true;
  return SUCCEEDED(result) && protectedMode != FALSE;
}

HKEY GetWriteableUserKey() {
  if (!IsProtectedModeProcess()) return HKEY_CURRENT_USER;
  IEFrame frame;
  using Query = HRESULT(WINAPI*)(HKEY*);
  const auto query = frame.Get<Query>("IEGetWriteableHKCU");
  HKEY key = nullptr;
  // Any failure, or success with a null key, falls through to HKEY_CURRENT_USER, so the caller
  // never receives null.
  if (query != nullptr && SUCCEEDED(query(&key)) && key != nullptr) return key;
  return HKEY_CURRENT_USER;
}

// ---- Cookies ----

bool GetInternetCookie(const OVString& url, OVString& cookieText) {
  cookieText.Empty();
  if (url.IsEmpty()) return false;
  OVLibrary wininet(L"wininet.dll");
  using GetCookie = BOOL(WINAPI*)(const wchar_t*, const wchar_t*, wchar_t*, DWORD*);
  const auto get = reinterpret_cast<GetCookie>(reinterpret_cast<void*>(wininet.GetProcAddress("InternetGetCookieW")));
  if (get == nullptr) return false;
  // The first call passes no buffer and only asks for the size; the second one fetches the text.
  DWORD size = 0;
  if (!get(url, nullptr, nullptr, &size) || size == 0) return false;
  // The size is reported in bytes or characters depending on the version; a buffer of
  // that many characters holds the text either way.
  std::unique_ptr<wchar_t[]> buffer(new wchar_t[size + 1]());
  // A separate copy, because the second call may overwrite it while size is still needed as the
  // index of the last element.
  DWORD capacity = size;
  if (!get(url, nullptr, buffer.get(), &capacity)) return false;
  buffer[size] = 0;
  cookieText = buffer.get();
  return true;
}

OVString ovsystem::BuildCookieData(const OVString& value, int days) {
  // The expiry is attached only to a non-empty value, so deleting a cookie through days <= 0 takes
  // some placeholder value.
  if (value.IsEmpty()) return OVString();
  OVString data = value + L";expires=";
  if (days > 0) {
    OVDateTime expiry = OVDateTime::Now();
    expiry.Add(days);
    // Converted before formatting, since the formatted date is labelled GMT.
    expiry.ToUTC();
    data += expiry.FormatRFC1123();
  } else {
    data += L"Thu, 01-Jan-70 00:00:01 GMT";
  }
  return data;
}

bool SetInternetCookie(const OVString& url, const OVString& name, const OVString& value, int days) {
  return SetCookieData(url, name, ovsystem::BuildCookieData(value, days));
}

bool SetCookieData(const OVString& url, const OVString& name, const OVString& data) {
  if (url.IsEmpty() || name.IsEmpty()) return false;
  bool stored = false;
  {
    // The inner block lets WinINet go before the frame library is loaded; only the result leaves
    // it.
    OVLibrary wininet(L"wininet.dll");
    using SetCookie = BOOL(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*);
    const auto set = reinterpret_cast<SetCookie>(reinterpret_cast<void*>(wininet.GetProcAddress("InternetSetCookieW")));
    stored = set != nullptr && set(url, name, data) != FALSE;
  }
  IEFrame frame;
  using SetProtected = HRESULT(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, DWORD);
  // Tried whatever WinINet answered; a failure here leaves an earlier success standing.
  if (const auto setProtected = frame.Get<SetProtected>("IESetProtectedModeCookie")) {
    if (SUCCEEDED(setProtected(url, name, data, 0))) stored = true;
  }
  return stored;
}
