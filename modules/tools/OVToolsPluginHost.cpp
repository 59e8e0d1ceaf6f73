// The tools module's host object for input plug-ins.

#include "modules/tools/OVToolsPluginHost.h"

#include "modules/tools/OVToolsModule.h"

namespace ovtools {

namespace {

constexpr wchar_t kReaderModuleName[] = L"OVReader.dll";

// An export address as the function type it has (through void (*)(), the conversion the
// compiler accepts between unrelated function types).
template <typename Function>
Function ExportAs(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// Copies text and its terminating zero into a caller's buffer of the interface's size;
// false, and the buffer untouched, when it does not fit.
bool CopyToHostBuffer(const std::wstring& text, wchar_t* buffer) {
  if (buffer == nullptr || text.size() + 1 > static_cast<size_t>(kOVPluginHostBufferChars)) return false;
  CopyMemory(buffer, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return true;
}

std::wstring SystemTempFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  std::wstring text(folder, length);
  if (text.back() != L'\\') text.push_back(L'\\');
  return text;
}

}  // namespace

OVReader* PluginHost::OpenReader(const wchar_t* path, bool) {
  if (path == nullptr) return nullptr;
  CreateReaderEntry create = ReaderEntry();
  return create != nullptr ? create(path) : nullptr;
}

PluginHost::CreateReaderEntry PluginHost::ReaderEntry() {
  OVLock lock(lock_);
  if (readerModule_ != nullptr) return createReader_;
  // By full path only: a bare name would let the search order pick another file.
  const std::wstring folder = ModuleFolder();
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + kReaderModuleName;
  // The product usually has the module loaded and initialised already; when this host is
  // the first to load it, it initialises it as the product's loader does, and
  // uninitialises it on Release.
  const bool wasLoaded = GetModuleHandleW(path.c_str()) != nullptr;
  HMODULE module = LoadLibraryW(path.c_str());
  if (module == nullptr) return nullptr;
  auto create = ExportAs<CreateReaderEntry>(GetProcAddress(module, "CreateGenericReaderDLL"));
  if (create == nullptr) {
    FreeLibrary(module);
    return nullptr;
  }
  if (!wasLoaded) {
    auto initialize = ExportAs<OVModuleInitializeEntry>(GetProcAddress(module, "OVReaderInitialize"));
    if (initialize != nullptr) initialize(0);
    initializedHere_ = true;
  }
  readerModule_ = module;
  createReader_ = create;
  return createReader_;
}

void PluginHost::Release() {
  OVLock lock(lock_);
  if (readerModule_ == nullptr) return;
  if (initializedHere_) {
    auto uninitialize = ExportAs<OVModuleInitializeEntry>(GetProcAddress(readerModule_, "OVReaderUninitialize"));
    if (uninitialize != nullptr) uninitialize(0);
  }
  FreeLibrary(readerModule_);
  readerModule_ = nullptr;
  createReader_ = nullptr;
  initializedHere_ = false;
}

bool PluginHost::GetProgramFolder(wchar_t* buffer) {
  const std::wstring folder = ModuleFolder();
  return !folder.empty() && CopyToHostBuffer(folder, buffer);
}

bool PluginHost::GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension,
                                 bool addThreadId) {
  const std::wstring folder = SystemTempFolder();
  if (folder.empty()) return false;
  return CopyToHostBuffer(MakeTempPath(folder, baseName, extension, addThreadId), buffer);
}

std::wstring PluginHost::MakeTempPath(const std::wstring& tempFolder, const wchar_t* baseName,
                                      const wchar_t* extension, bool addThreadId) {
  std::wstring stem = tempFolder;
  if (stem.empty() || stem.back() != L'\\') stem.push_back(L'\\');
  if (baseName != nullptr) stem += baseName;
  if (addThreadId) stem += L" - " + std::to_wstring(GetCurrentThreadId());
  const std::wstring suffix =
      extension != nullptr && *extension != L'\0' ? L"." + std::wstring(extension) : std::wstring();
  // While the name is taken, the counter of the product's own unique names:
  // "name (1).ext", "name (2).ext", ... A name past any path's length is never taken.
  std::wstring path = stem + suffix;
  for (unsigned counter = 1; path.size() < 32768 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
       ++counter) {
    path = stem + L" (" + std::to_wstring(counter) + L")" + suffix;
  }
  return path;
}

}  // namespace ovtools
