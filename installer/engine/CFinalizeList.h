#pragma once
// The finalize list at the end of an installation. The work that had to wait until the
// program files were no longer in use (install entries "staged|target", delete entries
// "path|_DELETEFILE", and the libraries to register, "path|_REGISTERFILE") is persisted
// in the settings node "Installer\Finalize" as the numbered string values "Install File
// (n)", "Delete File (n)" (each counted from 0 on its own) and "Register File (n)" (the
// index in the register list), and a run-once entry "Setupwright Completion" below the
// user's root has Kitloader in the destination folder carry it out at the next logon:
// "\"<destination>Kitloader.exe\" \"/FinishInstall\"".
//
// The run marker "Finish.txt" beside the setup program names the installed program to
// start: UTF-16 little-endian with its byte-order mark, "OVFI0001\r\n" and the program's
// full path, without a line end after it.
//
// Threading: the UI thread.

#include "core/OVString.h"

class CSetupOptions;

namespace ovsetup {

// The user-root key of the run-once entry and the entry's name.
constexpr const wchar_t* kRunOnceKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr const wchar_t* kRunOnceValue = L"Setupwright Completion";

// Writes the file and register lists and the run-once entry when either list holds
// anything; true when it did. Failures to write are not reported.
bool PersistFinalizeList(const CSetupOptions& options);

// The run-once command line for a destination folder (with its trailing backslash).
OVString MakeFinishCommandLine(const OVString& destinationFolder);

// True for a file-list entry that deletes (holds "_DELETEFILE" anywhere).
bool IsDeleteEntry(const OVString& entry);

// Writes "Finish.txt" into the installer's folder naming the installed program (the
// destination + the program's file name); false when it could not be written.
bool WriteRunMarker(const CSetupOptions& options);

}  // namespace ovsetup
