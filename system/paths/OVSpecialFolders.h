#pragma once
// Where things are: the user's and the machine's shell folders, the folders of the
// running program, the maker's shared data folder, the system folders; the drives,
// volumes and free space of the machine; and a few machine identities (computer name,
// network adapter addresses).
//
// Folder results pass through NormalizeFolder unless a comment says otherwise: long
// path names ending in exactly one '\', or empty when the system has no answer. No
// function shows a message.
//
// Threading: the functions keep no state and may run on any thread. GetAppDataFolder
// and GetProgramFolder read the process-information record; GetOrvaneDataFolder the
// tools module's settings service.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "core/OVStringArray.h"

// ---- Folder texts ----
// The long form of folder when it has one, then exactly one trailing '\'; "" stays "".
void NormalizeFolder(OVString& folder);
// A shell folder by CSIDL; empty for one the system does not know.
OVString GetSpecialFolder(int csidl);
// The shell folder, else Documents, else the root of the program folder, with name
// appended unless the folder already mentions it (ignoring case).
OVString GetSpecialFolderWithFallback(int csidl, const wchar_t* name);
OVString GetMyMusicFolder();     // fallback "My Music"
OVString GetMyPicturesFolder();  // fallback "My Pictures"
OVString GetMyVideosFolder();    // fallback "My Videos"
OVString GetDocumentsFolder();
// The all-users desktop when common (and not on Windows 95/98/Me), else the user's.
OVString GetDesktopFolder(bool common);
OVString GetRoamingAppDataFolder();
OVString GetCommonAppDataFolder();
OVString GetProgramsMenuFolder();
// The application data and installation folders of the process-information record.
OVString GetAppDataFolder();
OVString GetProgramFolder();
// The tools module's data folder (the module is not loaded for this), else the
// application data folder + "Orvane\Generic\".
OVString GetOrvaneDataFolder();
OVString GetModuleFolder();  // of the application's module
OVString GetExeFolder();     // of the running executable
OVString GetSystemFolder();
OVString GetWindowsFolder();
OVString GetSystemTempFolder();
OVString GetCurrentFolder();
// The registry's "ProgramFilesDir", else "C:\Program Files\".
OVString GetProgramFilesFolder();

// ---- Folder and drive texts ----
// Every "\\" becomes "\" in one pass (a leading pair stays a pair); one trailing '\'.
void CollapseSeparators(OVString& folder);
// "c:\x" gives "C:", "d" gives "D:", "" stays ""; the text is changed and returned.
OVString& GetDriveOfPath(OVString& path);

// ---- Paths that are not normalised ----
OVString GetModuleFilePath();  // the application module's file; empty on failure
OVString GetExePath();         // the running executable's file; empty on failure
// The folder of the App Paths entry of IEXPLORE.EXE, with one trailing '\'.
OVString GetInternetExplorerPath();

// ---- Drives, volumes and space ----
// The roots ("C:\") of the drives from firstLetter on whose type is driveType (-1: any).
bool ListDrives(OVStringArray& out, wchar_t firstLetter, int driveType);
// The local names of remembered disk connections ("Z:"). Always true.
bool ListRememberedNetworkDrives(OVStringArray& out);
UINT GetDriveTypeOfRoot(const wchar_t* root);
// Only paths that begin with a drive letter and ':' are answered; label "" and serial
// 0 when the volume cannot be read.
bool GetVolumeLabel(const OVString& path, OVString& label, DWORD& serial);
OVString GetVolumeLabelText(const OVString& path);
// The volume serial of root as "%X" and the path of the Windows folder's cdplayer.ini.
bool GetCdPlayerIniInfo(const wchar_t* root, OVString& serialText, OVString& filePath);
// The space of the volume holding path, asked of the nearest existing parent of a path
// that does not exist yet; zeros and false when no parent answers.
bool GetDiskSpace(const OVString& path, uint64_t& freeToCaller, uint64_t& total, uint64_t& totalFree);
bool GetFreeDiskSpace(const OVString& path, uint64_t& bytes);  // all free bytes of the volume
bool GetDiskTotalSize(const OVString& path, uint64_t& bytes);

// ---- Machine identity ----
OVString GetComputerNameText();
// Hardware addresses of the network adapters as "00-1a-2b-3c-4d-5e"; true when at
// least one was found.
bool GetAdapterAddresses(OVStringArray& out);
OVString GetFirstAdapterAddress();
