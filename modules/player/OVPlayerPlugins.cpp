/*
 * Finds and loads the libraries that the player module works with. The tools module is taken from
 * this module's own folder on first request and then kept in globals under one lock, so later
 * requests return the same services pointer until ReleaseTools. ReadRegistration opens a settings
 * node through those services and accepts the result only if it holds a full path, which
 * PluginLibrary::Load checks again before loading. ReadFileText is separate from this: it splits a
 * source text into path and type.
 */
#include "modules/player/OVPlayerPlugins.h"

#include <oleauto.h>

#include <cwctype>

#include "core/OVCriticalSection.h"
#include "core/OVXMLDoc.h"
#include "interfaces/OVSettingsNode.h"

namespace ovplayer {

namespace {

constexpr wchar_t kToolsModuleName[] = L"OVTools.dll";

// A function-local static is built on first use, so the lock exists even when a caller runs during
// another file's static initialisation.
OVCriticalSection& ToolsLock() {
  static OVCriticalSection lock;
  return lock;
}
HMODULE g_tools = nullptr;           // guarded by ToolsLock()
OVToolsServices* g_toolsServices = nullptr;
bool g_initializedHere = false;

// This module's own folder, with its trailing backslash; empty when unknown.
std::wstring OwnFolder() {
  HMODULE self = nullptr;
  // The address of this function identifies the module that contains it. The reference count stays
  // unchanged, so there is no handle to free.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&OwnFolder), &self)) {
    return std::wstring();
  }
  wchar_t path[MAX_PATH * 2];
  const DWORD length = GetModuleFileNameW(self, path, MAX_PATH * 2);
  // A length equal to the buffer size means the path was cut off, and a truncated folder must not
  // be used for loading.
  if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

// A drive-letter path ("C:\...") or a UNC path ("\\server\share\...").
bool IsFullPath(const std::wstring& path) {
  // "C:file" and "C:/file" are both refused, because the third character has to be a backslash.
  if (path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') return true;
  return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

// Takes ownership of text and frees it. A null BSTR gives an empty string, and SysFreeString
// accepts null.
std::wstring TakeString(BSTR text) {
  std::wstring value = text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return value;
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

}  // namespace

OVToolsServices* ToolsServices() {
  OVLock lock(ToolsLock());
  if (g_tools != nullptr) return g_toolsServices;
  const std::wstring folder = OwnFolder();
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + kToolsModuleName;
  // Asked before LoadLibraryExW, which would make the answer true every time. It decides whether
  // Initialize, and later Uninitialize, is this module's job.
  const bool wasLoaded = GetModuleHandleW(path.c_str()) != nullptr;
  // Takes a reference even when the module is already loaded, so the FreeLibrary in ReleaseTools
  // is balanced in both cases.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return nullptr;
  auto entry = reinterpret_cast<OVGetToolsEntry>(reinterpret_cast<void (*)()>(GetProcAddress(module, "GetOVToolsDLL")));
  OVToolsServices* services = entry != nullptr ? entry(kOVToolsInterfaceVersion) : nullptr;
  if (services == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  if (!wasLoaded) {
    services->Initialize(false, nullptr);
    g_initializedHere = true;
  }
  g_tools = module;
  g_toolsServices = services;
  return g_toolsServices;
}

void ReleaseTools() {
  OVLock lock(ToolsLock());
  if (g_tools == nullptr) return;
  // Has to come before FreeLibrary, which may unmap the code being called. Services pointers
  // handed out earlier must not be used after this function.
  if (g_initializedHere) g_toolsServices->Uninitialize(false, nullptr);
  FreeLibrary(g_tools);
  g_tools = nullptr;
  g_toolsServices = nullptr;
  g_initializedHere = false;
}

bool ReadRegistration(const std::wstring& node, const std::wstring& settingsValue, Registration* out) {
  OVToolsServices* tools = ToolsServices();
  OVSettingsNode* settings = tools != nullptr ? tools->OpenSettingsNode(node.c_str(), 0) : nullptr;
  if (settings == nullptr) return false;
  bool found = settings->Exists();
  if (found) {
    BSTR text = nullptr;
    settings->GetString(&text, L"Path", L"", 0, nullptr, 0);
    out->path = TakeString(text);
    out->index = settings->GetInt(L"Index", 0, 0, 0);
    out->version = settings->GetInt(L"IVersion", 0, 0, 0);
    if (!settingsValue.empty()) {
      text = nullptr;
      settings->GetString(&text, settingsValue.c_str(), L"", 0, nullptr, 0);
      out->settings = TakeString(text);
    }
    // The fields of out are already written here, so a false result can still leave them changed.
    found = IsFullPath(out->path);
  }
  settings->Destroy(1);
  return found;
}

PluginLibrary::~PluginLibrary() { Free(); }

bool PluginLibrary::Load(const std::wstring& fullPath) {
  Free();
  if (!IsFullPath(fullPath)) return false;
  module_ = LoadLibraryExW(fullPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return module_ != nullptr;
}

void PluginLibrary::Free() {
  if (module_ != nullptr) FreeLibrary(module_);
  module_ = nullptr;
}

FileText ReadFileText(const wchar_t* text) {
  FileText file;
  if (text == nullptr) return file;
  const std::wstring whole = text;
  OVXMLDoc doc;
  // Text that starts like XMLFN but does not parse falls through to the else branch and is taken
  // as a plain path.
  if (whole.compare(0, 6, L"<XMLFN") == 0 && doc.ParseText(text) && doc.FindElement(L"XMLFN") &&
      doc.EnterElement()) {
    while (doc.FindElement(L"Item")) {
      const OVString name = doc.GetCurrentAttribute(L"Name");
      const OVString value = doc.GetCurrentElementText();
      if (name == L"Filename") file.path = value.GetText();
      if (name == L"FileType") file.type = Lower(value.GetText());
    }
  } else {
    file.path = whole;
  }
  if (file.type.empty()) {
    const size_t dot = file.path.find_last_of(L'.');
    const size_t slash = file.path.find_last_of(L"\\/");
    // The dot must follow the last slash: "C:\a.b\file" has its dot at 4 and its slash at 6, so
    // the type stays empty.
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) {
      file.type = Lower(file.path.substr(dot + 1));
    }
  }
  return file;
}

}  // namespace ovplayer
