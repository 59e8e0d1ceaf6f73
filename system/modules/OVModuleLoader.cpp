/*
 * Loads the program's sibling DLLs on demand, binds them and unloads them in a fixed order. A
 * request for a module kind becomes a path, goes through LoadModule and ends in a Bind step that
 * keeps the module's services pointer or calls its initialize export. The tools, image and player
 * modules are then used through those pointers, the reader, disc and WM factory modules through
 * exports found by name. Loads and unloads share one process-wide lock, which must allow the same
 * thread to enter it again, because UnloadAll and the destructor hold it while calling unload
 * methods that take it too.
 */
#include "system/modules/OVModuleLoader.h"

#include "core/OVCriticalSection.h"
#include "system/process/OVApplication.h"
#include "system/process/OVProcessInfo.h"
#include "system/modules/OVCoreServiceHooks.h"

namespace {

// The loader's lock: made by the first entry (C++ makes that one construction safe
// between threads) and never destroyed, because modules are unloaded through it at
// exit, after static objects may have gone.
OVCriticalSection& LoaderLock() {
  static OVCriticalSection* const lock = new OVCriticalSection();
  return *lock;
}

// Looks only at the second and third characters, so C:\App passes, while C:App, which is relative
// to the drive's current folder, does not.
bool IsDrivePath(const OVString& path) {
  return path.GetLength() >= 3 && path[1] == L':' && path[2] == L'\\';
}

bool IsNetworkPath(const OVString& path) {
  return path.GetLength() >= 2 && path[0] == L'\\' && path[1] == L'\\';
}

HINSTANCE ApplicationInstance() { return OVApplication::GetInstanceHandle(); }

// The GUID text handed to the WM factory's creation export.
constexpr wchar_t kWMFactoryId[] = L"{5D8B43E2-7C1A-4F06-9B3E-2A61C0F4D7B9}";

}  // namespace

OVString GetSiblingModuleFileName(int kind) {
  switch (kind) {
    case kOVToolsModule: {
      // Not kept as one text, so that the name cannot be found and patched as a whole.
      OVString name(L"OV");
      name.AppendText(L"Tools");
      name.AppendText(L".dll");
      return name;
    }
    case kOVImageModule: return OVString(L"OVImage.dll");
    case kOVReaderModule: return OVString(L"OVReader.dll");
    case kOVDiscModule: return OVString(L"OVDisc.dll");
    case kOVPlayerModule: return OVString(L"OVPlayer.dll");
    case kOVWMFactoryModule: return OVString(L"OVWMFactory.dll");
    default: return OVString();
  }
}

// Finds a sibling's name anywhere in the path, ignoring case. The loop relies on the kinds being
// consecutive numbers from the tools module to the WM factory, so a new kind has to lie in that
// range and have a name in the switch above.
bool IsSiblingModuleFile(const OVString& path) {
  for (int kind = kOVToolsModule; kind <= kOVWMFactoryModule; ++kind) {
    if (path.FindNoCase(GetSiblingModuleFileName(kind)) >= 0) return true;
  }
  return false;
}

// Holds off loads and unloads by other threads across several calls. Each call needs a matching
// UnlockModuleLoader on the same thread.
void LockModuleLoader() { LoaderLock().Enter(); }

void UnlockModuleLoader() { LoaderLock().Leave(); }

// Gives an empty folder when there is no process information; LoadModule then refuses a bare
// module name, since it cannot be made a full path.
OVString GetInstallationModuleFolder() {
  OVProcessInfo* info = GetProcessInfo(true);
  return info != nullptr ? info->GetModuleFolder() : OVString();
}

void SetInstallationModuleFolder(const OVString& folder) {
  if (OVProcessInfo* info = GetProcessInfo(true)) info->SetModuleFolder(folder);
}

// Created on first use and destroyed at exit, when its destructor unloads whatever is still
// loaded.
OVModuleLoader& GetModuleLoader() {
  static OVModuleLoader loader;
  return loader;
}

OVModuleLoader::~OVModuleLoader() {
  OVLock lock(LoaderLock());
  UnloadInExitOrder();
}

OVString OVModuleLoader::ResolveModulePath(const OVString& path, const OVString& moduleFolder) {
  if (path.ContainsChar(L'\\') && (IsDrivePath(path) || IsNetworkPath(path))) return path;
  if (moduleFolder.IsEmpty()) return path;
  return moduleFolder + path;
}

// Leaves exactly one backslash between folder and name, however many the folder ends with. An
// empty folder gives the bare file name, which LoadModule later resolves against the installation
// folder.
OVString OVModuleLoader::MakeModulePath(const OVString& folder, int kind) {
  OVString path(folder.GetText());
  if (!path.IsEmpty()) {
    while (path.GetLastChar() == L'\\') path.RemoveRight(1);
    path.AppendChar(L'\\');
  }
  return path + GetSiblingModuleFileName(kind);
}

bool OVModuleLoader::LoadModule(const OVString& path, OVLibrary* holder) {
  OVLock lock(LoaderLock());
  if (holder == nullptr) return false;
  // The path is not compared: once a holder is loaded, a request with another folder succeeds and
  // keeps the module already there.
  if (holder->IsLoaded()) return true;

  OVString resolved = path;
  if (!(path.ContainsChar(L'\\') && (IsDrivePath(path) || IsNetworkPath(path)))) {
    resolved = ResolveModulePath(path, GetInstallationModuleFolder());
  }
  // Only a full path is loaded: a bare or relative name would let Windows pick a file
  // of that name from its search path.
  if (!OVLibrary::IsFullPath(resolved)) return false;
  if (!holder->Load(resolved, 0)) return false;

  // The holder's address decides the binding, so the caller must pass this loader's own member for
  // a module to get its services pointer.
  if (holder == &toolsModule) {
    BindTools();
  } else if (holder == &playerModule) {
    BindPlayer();
  } else if (holder == &imageModule) {
    BindImage();
  } else {
    BindOther(holder);
  }
  // Asked again because the Bind steps free a module that has no usable entry point; such a load
  // ends as a failure.
  return holder->IsLoaded();
}

// Passes the interface version to the entry, which can answer null; the module is then freed so
// that the library and the services pointer are either both present or both absent. The hooks are
// connected only after Initialize, since core calls may arrive through them from then on.
void OVModuleLoader::BindTools() {
  auto entry = ovsystem::ExportAs<OVGetToolsEntry>(toolsModule.GetProcAddress("GetOVToolsDLL"));
  if (entry != nullptr) toolsServices = entry(kOVToolsInterfaceVersion);
  if (toolsServices != nullptr) {
    toolsServices->Initialize(toolsFlag, ApplicationInstance());
    // Only the process's loader owns the core's hooks (its bridges are what they call).
    if (this == &GetModuleLoader()) ovsystem::ConnectCoreServiceHooks();
  } else {
    toolsModule.Free();
  }
}

void OVModuleLoader::BindPlayer() {
  auto entry = ovsystem::ExportAs<OVGetPlayerEntry>(playerModule.GetProcAddress("GetOVPlayerDLL"));
  if (entry != nullptr) playerServices = entry();
  if (playerServices != nullptr) {
    playerServices->Initialize(playerFlag);
  } else {
    playerModule.Free();
  }
}

void OVModuleLoader::BindImage() {
  auto entry = ovsystem::ExportAs<OVGetImageEntry>(imageModule.GetProcAddress("GetOVImageAppDLL"));
  if (entry != nullptr) imageServices = entry();
  if (imageServices != nullptr) {
    imageServices->Initialize(toolsFlag);
  } else {
    imageModule.Free();
  }
}

// Serves the reader, disc and WM factory modules by probing for both initialize exports and
// calling those that exist. A missing export is not an error, so the module stays loaded either
// way.
void OVModuleLoader::BindOther(OVLibrary* holder) {
  auto readerInit = ovsystem::ExportAs<OVModuleInitializeEntry>(holder->GetProcAddress("OVReaderInitialize"));
  if (readerInit != nullptr) readerInit(readerFlag ? 1 : 0);
  auto discInit = ovsystem::ExportAs<OVModuleInitializeEntry>(holder->GetProcAddress("OVDiscInitialize"));
  if (discInit != nullptr) discInit(discFlag ? 1 : 0);
}

bool OVModuleLoader::LoadKind(const OVString& folder, int kind, OVLibrary* holder) {
  return LoadModule(MakeModulePath(folder, kind), holder);
}

bool OVModuleLoader::LoadToolsModule(const OVString& folder) {
  return LoadKind(folder, kOVToolsModule, &toolsModule);
}
bool OVModuleLoader::LoadImageModule(const OVString& folder) {
  return LoadKind(folder, kOVImageModule, &imageModule);
}
bool OVModuleLoader::LoadReaderModule(const OVString& folder) {
  return LoadKind(folder, kOVReaderModule, &readerModule);
}
bool OVModuleLoader::LoadDiscModule(const OVString& folder) {
  return LoadKind(folder, kOVDiscModule, &discModule);
}
bool OVModuleLoader::LoadPlayerModule(const OVString& folder) {
  return LoadKind(folder, kOVPlayerModule, &playerModule);
}
bool OVModuleLoader::LoadWMFactoryModule(const OVString& folder) {
  return LoadKind(folder, kOVWMFactoryModule, &wmFactoryModule);
}

// Stops at the first failure and leaves the modules loaded before it in place. A later call passes
// over those quickly, because LoadModule returns true for a loaded holder.
bool OVModuleLoader::LoadCoreModules(const OVString& folder) {
  return LoadImageModule(folder) && LoadReaderModule(folder) && LoadToolsModule(folder);
}

void OVModuleLoader::UnloadToolsModule() {
  OVLock lock(LoaderLock());
  // The hooks go first, so that no core call reaches the module while it shuts down.
  if (toolsServices != nullptr && this == &GetModuleLoader()) ovsystem::DisconnectCoreServiceHooks();
  if (toolsServices != nullptr) toolsServices->Uninitialize(toolsFlag, ApplicationInstance());
  // Cleared before the library is freed, so the member never points into an unloaded module. It
  // also makes a second unload skip Uninitialize.
  toolsServices = nullptr;
  toolsModule.Free();
}

void OVModuleLoader::UnloadImageModule() {
  OVLock lock(LoaderLock());
  if (imageServices != nullptr) imageServices->Uninitialize(imageFlag);
  imageServices = nullptr;
  imageModule.Free();
}

void OVModuleLoader::UnloadPlayerModule() {
  OVLock lock(LoaderLock());
  if (playerServices != nullptr) playerServices->Uninitialize(playerFlag);
  playerServices = nullptr;
  playerModule.Free();
}

// No services pointer is kept for the reader, so its shutdown export is looked up by name and has
// to run before the library is freed.
void OVModuleLoader::UnloadReaderModule() {
  OVLock lock(LoaderLock());
  auto uninit =
      ovsystem::ExportAs<OVModuleInitializeEntry>(readerModule.GetProcAddress("OVReaderUninitialize"));
  if (uninit != nullptr) uninit(readerFlag ? 1 : 0);
  readerModule.Free();
}

void OVModuleLoader::UnloadDiscModule() {
  OVLock lock(LoaderLock());
  auto uninit = ovsystem::ExportAs<OVModuleInitializeEntry>(discModule.GetProcAddress("OVDiscUninitialize"));
  if (uninit != nullptr) uninit(discFlag ? 1 : 0);
  discModule.Free();
}

void OVModuleLoader::UnloadWMFactoryModule() {
  OVLock lock(LoaderLock());
  wmFactoryModule.Free();
}

// The tools module goes last, so the core's hooks stay connected while the other modules shut
// down. Callers hold the loader lock, which keeps another thread from loading a module between two
// steps.
void OVModuleLoader::UnloadInExitOrder() {
  UnloadDiscModule();
  UnloadPlayerModule();
  UnloadWMFactoryModule();
  UnloadImageModule();
  UnloadReaderModule();
  UnloadToolsModule();
}

void OVModuleLoader::UnloadAll(bool notify) {
  OVLock lock(LoaderLock());
  // The notice goes out while all modules are still loaded. The destructor unloads without giving
  // it.
  if (notify && toolsServices != nullptr) toolsServices->ApplicationExiting(ApplicationInstance());
  UnloadInExitOrder();
}

// The load result is not passed on; a null return is the only sign of failure. As the pointer then
// stays null, the next call with load set tries again. The image and player versions below work
// the same way.
OVToolsServices* OVModuleLoader::GetToolsServices(bool load) {
  if (load && toolsServices == nullptr) LoadToolsModule(OVString());
  return toolsServices;
}

OVImageServices* OVModuleLoader::GetImageModuleServices(bool load) {
  if (load && imageServices == nullptr) LoadImageModule(OVString());
  return imageServices;
}

OVPlayerServices* OVModuleLoader::GetPlayerModuleServices(bool load) {
  if (load && playerServices == nullptr) LoadPlayerModule(OVString());
  return playerServices;
}

OVString ovsystem::ReaderInfo(OVReader* reader, const wchar_t* name) {
  BSTR value = nullptr;
  reader->GetInfo(&value, name);
  OVString text;
  text.FromBSTR(value, true);
  return text;
}

// Loads the module if needed, using the installation folder, and then looks the export up. The
// kinds that have a services pointer fall to the default and give null, as does a failed load or
// an export that does not exist.
FARPROC ovsystem::LookUpModuleExport(int kind, const char* exportName) {
  OVModuleLoader& loader = GetModuleLoader();
  OVLibrary* holder = nullptr;
  bool loaded = false;
  switch (kind) {
    case kOVReaderModule:
      loaded = loader.LoadReaderModule(OVString());
      holder = &loader.readerModule;
      break;
    case kOVDiscModule:
      loaded = loader.LoadDiscModule(OVString());
      holder = &loader.discModule;
      break;
    case kOVWMFactoryModule:
      loaded = loader.LoadWMFactoryModule(OVString());
      holder = &loader.wmFactoryModule;
      break;
    default:
      return nullptr;
  }
  return loaded ? holder->GetProcAddress(exportName) : nullptr;
}

OVReader* CreateGenericReaderDLL(const wchar_t* pathUrlOrXmlfn) {
  return ovsystem::CallModuleExport<OVReader*>(kOVReaderModule, "CreateGenericReaderDLL", pathUrlOrXmlfn);
}

// The export receives a plain text pointer, so no OVString object crosses into the module. The
// pointer belongs to url, which outlives the call.
OVReader* CreateInternetReaderDLL(const OVString& url) {
  return ovsystem::CallModuleExport<OVReader*>(kOVReaderModule, "CreateInternetReaderDLL", url.GetText());
}

OVBufferedReader* CreateBufferedReaderDLL(OVReader* source) {
  return ovsystem::CallModuleExport<OVBufferedReader*>(kOVReaderModule, "CreateBufferedReaderDLL", source);
}

OVReader* CreateLocalReaderDLL(const wchar_t* path) {
  return ovsystem::CallModuleExport<OVReader*>(kOVReaderModule, "CreateLocalReaderDLL", path);
}

OVReader* CreateBufferedInternetReaderDLL(const OVString& url, int value) {
  return ovsystem::CallModuleExport<OVReader*>(kOVReaderModule, "CreateBufferedInternetReaderDLL", url.GetText(),
                                               value);
}

OVReader* CreateRTMPReaderDLL(const OVString& address) {
  return ovsystem::CallModuleExport<OVReader*>(kOVReaderModule, "CreateRTMPReaderDLL", address.GetText());
}

void* CreateOVWMFactory() {
  return ovsystem::CallModuleExport<void*>(kOVWMFactoryModule, "CreateOVWMFactory", kWMFactoryId);
}
