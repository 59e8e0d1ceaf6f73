// The reader module: its initialise exports and the creation exports the product calls.
// Local paths get a file reader, http and https addresses a WinINet reader, and any
// reader a read-ahead buffer on request. Each export records its call in the module
// journal (tests only; see modules/OVModuleJournal.h).

#include <windows.h>
#include <shlwapi.h>

#include <string>

#include "core/OVBoundary.h"
#include "interfaces/OVReader.h"
#include "modules/OVModuleJournal.h"
#include "modules/reader/OVInternetReader.h"
#include "modules/reader/OVLocalReader.h"
#include "modules/reader/OVReadAheadReader.h"
#include "modules/reader/OVReaderRequest.h"

namespace {

using ovreader::SameName;

constexpr DWORD kUnloadWaitMs = 3000;

// Initialisations not yet undone. Every module loader of the process initialises the
// module: the program's and a plug-in's own (a plug-in links the system library). Only
// the last uninitialisation waits for the transfers; a plug-in freed while the program
// downloads would otherwise wait for the program's transfers, under the loader lock that
// keeps their threads from ending.
LONG g_initCount = 0;

void Record(const wchar_t* name, const wchar_t* argument) {
  ovjournal::Append(std::wstring(L"reader:") + name + L" " + (argument != nullptr ? argument : L""));
}

bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
  const size_t length = wcslen(prefix);
  return text.size() >= length && SameName(text.substr(0, length), prefix);
}

// The "Filename" item of an XMLFN text with its XML escapes undone; empty when the text
// holds none.
std::wstring PathOfXmlfn(const std::wstring& text) {
  const std::wstring open = L"<Item Name=\"Filename\">";
  const size_t start = text.find(open);
  if (start == std::wstring::npos) return std::wstring();
  const size_t end = text.find(L"</Item>", start + open.size());
  if (end == std::wstring::npos) return std::wstring();
  const std::wstring escaped = text.substr(start + open.size(), end - start - open.size());
  std::wstring path;
  for (size_t at = 0; at < escaped.size();) {
    if (escaped[at] == L'&') {
      const size_t semicolon = escaped.find(L';', at);
      if (semicolon != std::wstring::npos) {
        const std::wstring entity = escaped.substr(at + 1, semicolon - at - 1);
        wchar_t decoded = 0;
        if (entity == L"amp") decoded = L'&';
        if (entity == L"lt") decoded = L'<';
        if (entity == L"gt") decoded = L'>';
        if (entity == L"quot") decoded = L'"';
        if (entity == L"apos") decoded = L'\'';
        if (entity.size() > 1 && entity[0] == L'#') {
          const bool hex = entity[1] == L'x' || entity[1] == L'X';
          decoded = static_cast<wchar_t>(wcstoul(entity.c_str() + (hex ? 2 : 1), nullptr, hex ? 16 : 10));
        }
        if (decoded != 0) {
          path += decoded;
          at = semicolon + 1;
          continue;
        }
      }
    }
    path += escaped[at++];
  }
  return path;
}

OVReader* NewInternetReader(const std::wstring& url) {
  if (!StartsWithNoCase(url, L"http://") && !StartsWithNoCase(url, L"https://")) return nullptr;
  return new ovreader::InternetReader(url);
}

// A reader for a local path, a file:, http: or https: address, or an XMLFN text of one;
// null for anything else.
OVReader* NewReaderFor(const wchar_t* source) {
  if (source == nullptr || *source == L'\0') return nullptr;
  std::wstring text(source);
  if (StartsWithNoCase(text, L"<XMLFN version=")) text = PathOfXmlfn(text);
  if (text.empty()) return nullptr;
  if (StartsWithNoCase(text, L"file:")) {
    wchar_t path[MAX_PATH * 4] = {};
    DWORD length = MAX_PATH * 4;
    if (FAILED(PathCreateFromUrlW(text.c_str(), path, &length, 0))) return nullptr;
    return new ovreader::LocalReader(path);
  }
  if (text.find(L"://") != std::wstring::npos) return NewInternetReader(text);
  return new ovreader::LocalReader(text);
}

}  // namespace

extern "C" int OVReaderInitialize(int flag) {
  return ovcore::RunAtBoundary("OVReaderInitialize", [&]() -> int {
    ovjournal::Append(flag != 0 ? L"reader:OVReaderInitialize 1" : L"reader:OVReaderInitialize 0");
    InterlockedIncrement(&g_initCount);
    return 1;
  });
}

extern "C" int OVReaderUninitialize(int flag) {
  return ovcore::RunAtBoundary("OVReaderUninitialize", [&]() -> int {
    const LONG left = InterlockedDecrement(&g_initCount);
    if (left < 0) InterlockedExchange(&g_initCount, 0);
    // An aborted transfer's thread may still wait for WinINet (at most its time-out); it
    // keeps the module loaded until it ends. Give it a moment, so that unloading unloads.
    if (left <= 0) ovreader::InternetTransfer::WaitForAllThreads(kUnloadWaitMs);
    ovjournal::Append(flag != 0 ? L"reader:OVReaderUninitialize 1" : L"reader:OVReaderUninitialize 0");
    return 1;
  });
}

extern "C" OVReader* CreateGenericReaderDLL(const wchar_t* source) {
  return ovcore::RunAtBoundary("CreateGenericReaderDLL", [&]() -> OVReader* {
    Record(L"CreateGenericReaderDLL", source);
    return NewReaderFor(source);
  });
}

extern "C" OVReader* CreateInternetReaderDLL(const wchar_t* url) {
  return ovcore::RunAtBoundary("CreateInternetReaderDLL", [&]() -> OVReader* {
    Record(L"CreateInternetReaderDLL", url);
    return url != nullptr ? NewInternetReader(url) : nullptr;
  });
}

extern "C" OVBufferedReader* CreateBufferedReaderDLL(OVReader* source) {
  return ovcore::RunAtBoundary("CreateBufferedReaderDLL", [&]() -> OVBufferedReader* {
    ovjournal::Append(source != nullptr ? L"reader:CreateBufferedReaderDLL source"
                                        : L"reader:CreateBufferedReaderDLL null");
    return source != nullptr ? new ovreader::ReadAheadReader(source) : nullptr;
  });
}

extern "C" OVReader* CreateLocalReaderDLL(const wchar_t* path) {
  return ovcore::RunAtBoundary("CreateLocalReaderDLL", [&]() -> OVReader* {
    Record(L"CreateLocalReaderDLL", path);
    return path != nullptr && *path != L'\0' ? new ovreader::LocalReader(path) : nullptr;
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVReader.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) {
      ovcore::InstallOutOfMemoryHandler("OVReader.dll");
      ovjournal::Append(L"reader:loaded");
    }
    if (reason == DLL_PROCESS_DETACH) ovjournal::Append(L"reader:unloaded");
    return TRUE;
  });
}
