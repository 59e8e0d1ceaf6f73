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

// The forwarding step itself: Result (*)(Args...) looked up by name in the module of
// kind (reader, disc or WM factory), which is loaded first.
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

// CallModuleExport for an export that takes a known number of values (-1: any).
template <typename Result, int kValueCount, typename... Args>
Result ForwardModuleExport(int kind, const char* exportName, Args... args) {
  static_assert(kValueCount < 0 || static_cast<int>(sizeof...(Args)) == kValueCount,
                "the export takes another number of values");
  return CallModuleExport<Result>(kind, exportName, args...);
}

}  // namespace ovsystem

// ---- Forwarders of the module exports the product does not call ----
// As the forwarders above: each loads its module, looks the export of its own name up
// on every call and calls it, handing on the caller's values unchanged (a text as its
// wide text); null when the module or the export is missing. What the values mean is
// the module's; where the export takes a fixed number of them, another number does not
// compile. Our reader and disc modules export none of these, so each gives null.
// Whatever an export makes belongs to the caller (destroyed through its first slot).

// Reader module.
OVReader* CreateBufferedInternetReaderDLL(const OVString& url, int value);
OVReader* CreateRTMPReaderDLL(const OVString& address);
template <typename... Values>
OVReader* CreateMemoryReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, 3>(kOVReaderModule, "CreateMemoryReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateSplitterLocalBufferReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, 3>(kOVReaderModule, "CreateSplitterLocalBufferReaderDLL",
                                                     values...);
}
template <typename... Values>
OVReader* CreateTruncatingReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, 3>(kOVReaderModule, "CreateTruncatingReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateSplitterReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, 4>(kOVReaderModule, "CreateSplitterReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateKVTDataFileReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, 8>(kOVReaderModule, "CreateKVTDataFileReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateCirclingReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateCirclingReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateDVDReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateDVDReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateMergingReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateMergingReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateSharedBufferingReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateSharedBufferingReaderDLL",
                                                      values...);
}
template <typename... Values>
OVReader* CreateSocketReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateSocketReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateStringReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateStringReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateTVFormatFileReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateTVFormatFileReaderDLL", values...);
}
template <typename... Values>
OVReader* CreateTranscodingReaderDLL(Values... values) {
  return ovsystem::ForwardModuleExport<OVReader*, -1>(kOVReaderModule, "CreateTranscodingReaderDLL", values...);
}
template <typename... Values>
void* CreateWakeOnLanDLL(Values... values) {
  return ovsystem::ForwardModuleExport<void*, -1>(kOVReaderModule, "CreateWakeOnLanDLL", values...);
}

// Disc module.
template <typename... Values>
void* CreateCDManagerDLL(Values... values) {
  return ovsystem::ForwardModuleExport<void*, -1>(kOVDiscModule, "CreateCDManagerDLL", values...);
}
template <typename... Values>
void* CreateCDRipperDLL(Values... values) {
  return ovsystem::ForwardModuleExport<void*, -1>(kOVDiscModule, "CreateCDRipperDLL", values...);
}
template <typename... Values>
void* CreateDiscWriterDLL(Values... values) {
  return ovsystem::ForwardModuleExport<void*, -1>(kOVDiscModule, "CreateDiscWriterDLL", values...);
}
template <typename... Values>
void* GetDiscManagerDLL(Values... values) {
  return ovsystem::ForwardModuleExport<void*, -1>(kOVDiscModule, "GetDiscManagerDLL", values...);
}
