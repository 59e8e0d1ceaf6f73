#pragma once
// Questions about the machine and the process: which Windows version runs, how a Win32
// error reads as text, whether the network is up, which program owns a window, and a
// few counting, formatting and random-number helpers. Each is a small, independent
// function; none reports errors beyond its result (a failed system call gives code 0,
// an empty string, false or 0).
//
// Threading: every function may run on any thread.

#include <unknwn.h>
#include <windows.h>

#include <cstdint>

#include "core/OVString.h"

// ---- Windows version ----
// Codes of GetWindowsVersion, with the names it gives.
enum OVWindowsVersion : int {
  kWindowsUnknown = 0,
  kWindows95 = 1,          // "Microsoft Windows 95": platform 1, 4.0
  kWindows98 = 2,          // "Microsoft Windows 98": platform 1, 4.10
  kWindows98SE = 3,        // "Microsoft Windows 98": 4.10 with 'A' second in the service-pack text
  kWindowsME = 4,          // "Microsoft Windows ME": platform 1, 4.90
  kWindowsNT = 5,          // "Microsoft Windows NT": platform 2, major 4 or lower
  kWindows2000 = 6,        // "Microsoft Windows 2000": 5.0
  kWindowsXP = 7,          // "Microsoft Windows XP": 5.1
  kWindowsServer2003 = 8,  // "Microsoft Windows Server 2003": 5.2
  kWindowsVista = 9,       // "Microsoft Windows Vista": 6.0
  kWindows7 = 10,          // "Microsoft Windows 7": 6.1
  kWindows8 = 11,          // "Microsoft Windows 8": 6.2
  kWindowsNew = 12,        // "Microsoft Windows New (%d.%d)": 6.3 and later, 7.0 and later
};

// The running Windows version's code. name (may be null) is emptied first and receives
// the version's name.
int GetWindowsVersion(OVString* name);
// True for the codes of Windows 95, 98 and ME.
bool IsWindows9x();

namespace ovsystem {
// The code and name of a version record as GetVersionExW fills it.
int ClassifyWindowsVersion(const OSVERSIONINFOW& version, OVString* name);
// Makes GetWindowsVersion answer code (with its name from a fabricated record) so that
// the paths for older versions can be tested; -1 restores the real answer.
void SetWindowsVersionForTesting(int code);
// The system's message text for code in the user's language; empty when it has none.
OVString GetSystemErrorText(DWORD code);
}  // namespace ovsystem

// ---- Windows Media runtime ----
// Levels of GetWindowsMediaFormatVersion.
constexpr int kWindowsMedia11 = 0x000B0000;
constexpr int kWindowsMedia95 = 0x00090005;
constexpr int kWindowsMedia9For2000 = 0x00090001;
constexpr int kWindowsMedia9 = 0x00090000;
// The Windows Media runtime's level by the file version of "WMVCore.DLL" in the system
// folder, measured against the minimum versions of the settings service
// ("/*/SpecialFeatures/MinWMF110Version", "MinWMF95Version", "MinWMF902kVersion",
// "MinWMF90Version"; built-in defaults when a setting is empty); 0 for none or older.
int GetWindowsMediaFormatVersion();

// ---- Data files of the installation (FindDataFile: system/info/OVDataFiles.h) ----
// When the system reports no network, url becomes the installed start page
// (FindDataFile("index.htm", web pages)); it stays as it is when that page is missing
// and when the system cannot be asked. Always true.
bool ReplaceUrlWhenOffline(OVString& url);

// ---- Errors ----
// "%s\r\nError: %s" of context and the system's text for code.
OVString FormatWin32Error(const OVString& context, DWORD code);
// "Function %s returned error 0x%lx: %s" of the function's name, code and its text.
OVString FormatFunctionError(const OVString& functionName, DWORD code);

// ---- Texts ----
// "%d %s" of count and the translation of noun, noun + pluralEnding when count is not 1;
// with bareWhenOne a count of 1 gives the translated noun alone.
OVString FormatCount(int count, const wchar_t* noun, const wchar_t* pluralEnding, bool bareWhenOne);
// "Unknown %s" of name, the pattern translated first when asked.
OVString FormatUnknown(const OVString& name, bool translate);
// Appends text in the ANSI code page to the file at path, creating it when missing;
// true when every byte was written.
bool AppendTextToFile(const OVString& path, const OVString& text);
// Copies at most size - 1 characters of source and always stores a zero at index
// size - 1 (and after the copy); nothing for a size below 1 or a null destination.
void CopyTextTruncated(wchar_t* destination, const wchar_t* source, int size);

// ---- Processes and the machine ----
// The executable file name of the process that owns window; empty when not found.
OVString GetWindowProcessName(HWND window);
// Whether an executable's file name matches a program's name as window searches compare
// them: it holds the first 15 characters of processName (no case); a short (8.3) name,
// one with a "~", only the first 5. False for an empty executable or a null name.
bool ProcessNameMatches(const OVString& executable, const wchar_t* processName);
int GetProcessorCount();
HMODULE GetApplicationModuleHandle();
// A 32-bit value from the C run time's generator seeded with the process id:
// (a * 32768) | 1 | b of two draws; the generator is then seeded afresh (SeedRandom).
uint32_t GetProcessRandomNumber();
// The object's reference count, read by an AddRef and a Release; 0 for null.
ULONG GetComRefCount(IUnknown* object);
// Whether the system reports a network connection (IsNetworkAlive of sensapi.dll);
// false when it cannot be asked.
bool IsNetworkConnected();
namespace ovsystem {
// 1 when the system reports a network connection, 0 when it reports none, -1 when it
// cannot be asked (the library or its IsNetworkAlive missing).
int QueryNetworkConnection();
// Asks the library at path (a full path, or a bare name of the system folder; it must
// outlive its use) in place of sensapi.dll, so that each answer can be tested; null
// restores the system's.
void SetNetworkLibraryForTesting(const wchar_t* path);
}  // namespace ovsystem
// The export GetVersionInfo(code) of "Plugins\wmaplug.dll" in the program folder,
// loaded on first use and kept until exit; 0 when the library or the export is missing.
int GetWmaPluginVersionInfo(int code);

// ---- The running player ----
// The main window stored in this process's record; without one and without
// searchPlayer, null. With searchPlayer, the running player's main window (a top-level
// window of class "QZFrame"): of any program when anyProgram is set or the tools
// module's settings service is missing (or names no program file), else only one whose
// process's executable matches the program file name the settings service reports, so
// that another maker's player is never taken for ours.
HWND FindQZFrameWindow(bool anyProgram, bool searchPlayer);
// The running player's main window as the controls look it up (an owner for menus):
// FindQZFrameWindow (false, true).
HWND FindQZFrameWindow();
// The automation object of the running player: the reply of the process's main window to
// the registered message "Auralith get automation interface"; null without a window.
IDispatch* GetPlayerAutomationInterface();
// The same into *holder, whose previous object is released first; true when an object
// came back.
bool AttachPlayerAutomationInterface(IDispatch** holder);
