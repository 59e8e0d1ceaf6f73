#pragma once
// The process-information record: the facts every module of one process must agree on
// (where the installation lives, where data and settings go, the folder sibling modules
// are loaded from, the main thread and window, whether the installation is portable).
// The main program, the installer and a plug-in inside a host each carry this code;
// they meet in one record in named shared memory, "Orvane Process Info v2 (<pid>)".
// The first module of the process to ask fills it; every later one reads what that one
// decided.
//
// The record holds the folder the module loader trusts, so its mapping admits the
// current user only, and a mapping of that name made by another account is refused
// (the accessor then has no record and every folder is empty).
//
// Installation path: a "Portable.dat" beside the executable makes its folder the
// installation (portable); otherwise the entries under HKEY_LOCAL_MACHINE
// "Software\Orvane\Vireo\Installations" are searched (each sub-key's "Path"): an entry
// whose path holds the executable (or the application module) wins, else the entry the
// key's unnamed value names. There is no further fallback.
//
// Threading: GetProcessInfo creates the module's accessor under the module's lock;
// filling the record happens once per process (an interlocked claim on the record's
// filled byte, so two modules starting at once never fill it twice). After that the
// record is not locked: fields are written by their setters and read by anyone, and
// only the sequence counter changes atomically.

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "core/OVString.h"
#include "system/process/OVSharedMemory.h"

// The record as it lies in the mapping. The 32-bit build keeps the shared 3,176-byte
// layout; in the 64-bit build the window handle and the message filter are pointer
// sized (the record belongs to one process, so bitness never mixes).
struct OVProcessRecord {
  static constexpr int kPathCharacters = 261;  // 259 characters, the terminator, one spare
  static constexpr int kMaxPathLength = 259;
  static constexpr int kCheckCharacters = 259;
  static constexpr int kMaxCheckLength = 255;

  uint8_t filled;  // 1 once filled; 2 while a module is filling it
  uint8_t padding1;
  wchar_t modulePath[kPathCharacters];
  wchar_t programFolder[kPathCharacters];
  wchar_t dataFolder[kPathCharacters];
  wchar_t moduleFolder[kPathCharacters];
  wchar_t appDataFolder[kPathCharacters];
  uint8_t installer;
  uint8_t padding2[3];
  uint32_t mainThreadId;
  uint32_t userRegistryRoot;  // a predefined root: 32 bits, sign-extended into an HKEY
  uint8_t portable;
  uint8_t padding3;
  wchar_t checkText[kCheckCharacters];
  uint64_t checkValue;
  HWND mainWindow;
  void* messageFilter;
  int64_t value64;
  LONG sequence;
  uint32_t reserved;
};

#ifndef _WIN64
static_assert(sizeof(OVProcessRecord) == 3176, "the shared record is 3,176 bytes");
static_assert(offsetof(OVProcessRecord, modulePath) == 2);
static_assert(offsetof(OVProcessRecord, programFolder) == 524);
static_assert(offsetof(OVProcessRecord, dataFolder) == 1046);
static_assert(offsetof(OVProcessRecord, moduleFolder) == 1568);
static_assert(offsetof(OVProcessRecord, appDataFolder) == 2090);
static_assert(offsetof(OVProcessRecord, installer) == 2612);
static_assert(offsetof(OVProcessRecord, mainThreadId) == 2616);
static_assert(offsetof(OVProcessRecord, userRegistryRoot) == 2620);
static_assert(offsetof(OVProcessRecord, portable) == 2624);
static_assert(offsetof(OVProcessRecord, checkText) == 2626);
static_assert(offsetof(OVProcessRecord, checkValue) == 3144);
static_assert(offsetof(OVProcessRecord, mainWindow) == 3152);
static_assert(offsetof(OVProcessRecord, messageFilter) == 3156);
static_assert(offsetof(OVProcessRecord, value64) == 3160);
static_assert(offsetof(OVProcessRecord, sequence) == 3168);
static_assert(offsetof(OVProcessRecord, reserved) == 3172);
#else
static_assert(offsetof(OVProcessRecord, checkValue) == 3144);
static_assert(offsetof(OVProcessRecord, mainWindow) == 3152);
static_assert(offsetof(OVProcessRecord, messageFilter) == 3160);
static_assert(offsetof(OVProcessRecord, value64) == 3168);
static_assert(sizeof(OVProcessRecord) == 3184);
#endif

class OVProcessInfo {
 public:
  // Opens (or creates) this process's record; fills it when no module has.
  OVProcessInfo();
  ~OVProcessInfo();
  OVProcessInfo(const OVProcessInfo&) = delete;
  OVProcessInfo& operator=(const OVProcessInfo&) = delete;

  // "Orvane Process Info v2 (<processId>)".
  static OVString GetRecordName(DWORD processId);

  // False when the mapping could not be made: getters then give their defaults ("",
  // 0, HKEY_CURRENT_USER, -1) and setters do nothing.
  bool HasRecord() const { return record_ != nullptr; }
  // True when this accessor filled the record.
  bool IsCreator() const { return created_; }

  // ---- Getters ----
  OVString GetModulePath() const;
  OVString GetProgramFolder() const;
  OVString GetDataFolder() const;
  OVString GetModuleFolder() const;
  OVString GetAppDataFolder() const;
  // The folder of the module path, with one trailing '\'.
  OVString GetExecutableFolder() const;
  bool IsPortable() const;
  bool IsInstallerProcess() const;
  DWORD GetMainThreadId() const;
  HWND GetMainWindow() const;
  void* GetMessageFilter() const;
  HKEY GetUserRegistryRoot() const;
  int64_t GetValue64() const;
  // The record's check text equals text and its check value is text's for this process.
  bool VerifyCheckText(const OVString& text) const;

  // ---- Setters ----
  // Stores path (one trailing '\'; empty stays empty) as program folder, with
  // updateFolders also as data and module folder, tells the tools module, and writes a
  // debug line. With onlyIfCreator nothing happens unless this accessor filled the
  // record: a module that found the record made cannot move the installation.
  void SetInstallPath(const OVString& path, bool updateFolders, bool onlyIfCreator);
  // Searches the installation path as the class comment says (wantedName: the
  // installation sub-key to take, empty for the search by folder) and stores it with
  // SetInstallPath.
  void DetectInstallPath(const OVString& wantedName, bool updateFolders, bool onlyIfCreator);
  // Folders get exactly one trailing '\' and are cut to 259 characters.
  void SetDataFolder(const OVString& path);
  void SetModuleFolder(const OVString& path);
  void SetAppDataFolder(const OVString& path);
  // The portable "Application Data\" below the program folder, else the user's roaming
  // application-data folder.
  void SetDefaultAppDataFolder();
  void SetInstallerFlag(bool installer);
  void SetPortable(bool portable);
  void SetMainWindow(HWND window);
  void SetMessageFilter(void* filter);
  void SetUserRegistryRoot(HKEY root);
  void SetValue64(int64_t value);
  // Stores text (cut to 255 characters) and its check value.
  void SetCheckText(const OVString& text);
  // Adds 1 to the sequence counter and returns the new value: 100 first in a process;
  // 0 without a record.
  LONG NextSequence();

 private:
  void Fill();
  // The check value of text for this process.
  static uint64_t CheckValueOf(const wchar_t* text, DWORD processId);

  OVSharedMemory memory_;
  OVProcessRecord* record_ = nullptr;
  bool created_ = false;
};

// The module's accessor: built on first use with create (null without create until
// then), kept until the exit of the core globals destroys it (or, where they were never
// started, until the module's static objects are destroyed).
OVProcessInfo* GetProcessInfo(bool create);

namespace ovsystem {

// Destroys the accessor when it was created; true when there was one. Later calls of
// GetProcessInfo(true) would make a new one.
bool DestroyProcessInfo();

// The installation path found under the key at keyPath below root (see the class
// comment): wantedName picks a sub-key by name; otherwise the first entry whose "Path"
// begins (ignoring case) exeFolder or instanceFolder, else the entry the key's unnamed
// value names. Empty when none applies.
OVString FindInstallationPath(HKEY root, const wchar_t* keyPath, const OVString& wantedName, const OVString& exeFolder,
                              const OVString& instanceFolder);

}  // namespace ovsystem
