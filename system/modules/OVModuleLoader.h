#pragma once
// OVModuleLoader: the one object that loads the maker's outside modules (tools, image,
// reader, disc, player, WM factory) on demand, binds each module's entry point, keeps
// the interface it returns, and unloads the modules in a fixed order at exit.
//
// Modules are loaded by full path only: a bare or relative name is resolved against
// the installation's module folder, and when that folder is unknown the load fails
// rather than letting Windows search for a file of that name.
//
// Threading: one process-wide critical section (LockModuleLoader) serialises every
// load and unload; it is re-entrant, so a module's Initialize, which runs under it,
// may call back into the loader on the same thread. The bridges read the interface
// fields without the lock: modules are unloaded only at exit.

#include <windows.h>

#include "core/OVLibrary.h"
#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "interfaces/OVPlayerServices.h"
#include "interfaces/OVReader.h"
#include "interfaces/OVToolsServices.h"

// Module kinds: the argument of GetSiblingModuleFileName.
enum OVModuleKind {
  kOVToolsModule = 0,
  kOVImageModule = 1,
  kOVReaderModule = 2,
  kOVDiscModule = 3,
  kOVPlayerModule = 4,
  kOVWMFactoryModule = 5,
};

// The file name of a module kind; empty for any other kind.
OVString GetSiblingModuleFileName(int kind);
// True when path contains, ignoring case, the file name of any module kind.
bool IsSiblingModuleFile(const OVString& path);

void LockModuleLoader();
void UnlockModuleLoader();

// The folder sibling modules are loaded from, with one trailing backslash: the module
// folder of the process-information record (system/process/OVProcessInfo.h), which all
// modules of the process share. Empty when no installation was found and nobody set it;
// the loader then loads nothing by a bare name.
OVString GetInstallationModuleFolder();
void SetInstallationModuleFolder(const OVString& folder);

class OVModuleLoader {
 public:
  OVModuleLoader() = default;
  // Unloads in the exit order without the exiting notice.
  ~OVModuleLoader();
  OVModuleLoader(const OVModuleLoader&) = delete;
  OVModuleLoader& operator=(const OVModuleLoader&) = delete;

  // Loads one module into holder (one of this object's OVLibrary fields) and binds it.
  // False for a null holder; true at once for a holder that already holds a module.
  bool LoadModule(const OVString& path, OVLibrary* holder);

  // Load a kind from folder (empty: the installation's module folder).
  bool LoadToolsModule(const OVString& folder);
  bool LoadImageModule(const OVString& folder);
  bool LoadReaderModule(const OVString& folder);
  bool LoadDiscModule(const OVString& folder);
  bool LoadPlayerModule(const OVString& folder);
  bool LoadWMFactoryModule(const OVString& folder);
  // Image, reader and tools in that order, stopping at the first that fails.
  bool LoadCoreModules(const OVString& folder);

  // Each does nothing for a module that is not loaded.
  void UnloadToolsModule();
  void UnloadImageModule();
  void UnloadReaderModule();
  void UnloadDiscModule();
  void UnloadPlayerModule();
  void UnloadWMFactoryModule();
  // The exit sequence: with notify, the tools module's ApplicationExiting first, then
  // disc, player, WM factory, image, reader, tools.
  void UnloadAll(bool notify);

  // The interface (null when the module is not loaded); with load, a missing module is
  // first loaded from the installation's module folder.
  OVToolsServices* GetToolsServices(bool load);
  OVImageServices* GetImageModuleServices(bool load);
  OVPlayerServices* GetPlayerModuleServices(bool load);

  // The path LoadModule loads for path: used as it is when it holds a backslash and is
  // a drive path ("X:\") or a network path ("\\"), else prefixed with the module folder
  // (unchanged when that folder is empty).
  static OVString ResolveModulePath(const OVString& path, const OVString& moduleFolder);
  // folder with exactly one trailing backslash (empty stays empty) + the kind's file name.
  static OVString MakeModulePath(const OVString& folder, int kind);

  // Fields, in order. Public because the bridges read the interfaces without the lock;
  // only the loader writes them, under the lock. An interface is non-null exactly while
  // its module is loaded. Nothing changes the flags after construction.
  OVLibrary readerModule;
  bool readerFlag = false;
  OVLibrary imageModule;
  bool imageFlag = false;
  OVImageServices* imageServices = nullptr;
  OVLibrary toolsModule;
  bool toolsFlag = false;
  OVToolsServices* toolsServices = nullptr;
  OVLibrary playerModule;
  bool playerFlag = false;
  OVPlayerServices* playerServices = nullptr;
  OVLibrary discModule;
  bool discFlag = false;
  OVLibrary wmFactoryModule;

 private:
  bool LoadKind(const OVString& folder, int kind, OVLibrary* holder);
  void BindTools();
  void BindImage();
  void BindPlayer();
  void BindOther(OVLibrary* holder);
  void UnloadInExitOrder();
};

// The process's loader, built before the entry point runs and destroyed at exit.
OVModuleLoader& GetModuleLoader();

// ---- Forwarding creation exports ----
// Each loads its module (empty folder), looks the export of its own name up on every
// call and calls it; null when the module or the export is missing. The objects made
// belong to the caller (destroyed through their first slot).
OVReader* CreateGenericReaderDLL(const wchar_t* pathUrlOrXmlfn);
OVReader* CreateInternetReaderDLL(const OVString& url);
OVBufferedReader* CreateBufferedReaderDLL(OVReader* source);
OVReader* CreateLocalReaderDLL(const wchar_t* path);
void* CreateOVWMFactory();

namespace ovsystem {

// A reader's information value of that name as text; empty when the reader has none.
OVString ReaderInfo(OVReader* reader, const wchar_t* name);

// The forwarding step itself, for the module exports the product does not call by a
// function of its own: Result (*)(Args...) looked up by name in the module of kind
// (reader, disc or WM factory), which is loaded first.
FARPROC LookUpModuleExport(int kind, const char* exportName);

// An export address as the function type it has. The detour through void (*)() is the
// conversion the compiler accepts between unrelated function types.
template <typename Function>
Function ExportAs(FARPROC address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

template <typename Result, typename... Args>
Result CallModuleExport(int kind, const char* exportName, Args... args) {
  FARPROC address = LookUpModuleExport(kind, exportName);
  if (address == nullptr) return Result();
  return ExportAs<Result (*)(Args...)>(address)(args...);
}

}  // namespace ovsystem
