#pragma once
// The files an installation needs from its package, by the names the engine, the
// checks and the pages use: below the payload folder ("Auralith\" beside Setupwright)
// and beside the installer itself. Setupwright refuses to start without them, naming the
// first one missing, rather than opening an empty wizard or failing in the middle of
// the copy. The package command lays out every one of them and checks the package it
// made against kRequiredPayloadFiles (package/make_package.py reads the table from
// here), so the package and the installer cannot drift apart.
//
// Threading: no state; any thread.

#include "core/OVString.h"
#include "core/OVStringArray.h"

class CSetupOptions;

namespace ovsetup {

// The uninstaller the uninstall entry and the Start menu name, in the destination.
constexpr const wchar_t* kUninstallProgram = L"OVMediaUninstall.exe";

// Below the payload folder, besides the program file the product data names. Keep one
// literal per line: package/make_package.py reads them from here.
inline constexpr const wchar_t* kRequiredPayloadFiles[] = {
    L"OVTools.dll",                                    // product texts, settings, dialogs
    L"OVReader.dll",                                   // local and web readers
    L"OVImage.dll",                                    // pictures and text measuring
    L"ProductData.ini",                                // the product's names and settings
    L"Kitloader.exe",                                  // file associations, finalize list, packages
    L"OVMediaUninstall.exe",                           // the uninstall entry's program
    L"Data\\Default Resources\\FileAssociations.xml",  // the file-type table
    L"Data\\Default Art\\Application.ico",             // uninstall entry, wizard, shortcuts
    L"Data\\Default Art\\fileimage.ico",               // the icon of the product's file types
};
// Beside the installer.
inline constexpr const wchar_t* kRequiredInstallerFiles[] = {
    L"License.txt",  // the Welcome page's licence, copied into the destination
};

// Every required file as a path relative to the installer's folder: the payload's
// (with the program file the product data names first, when it names one), then those
// beside the installer.
OVStringArray ListRequiredPackageFiles();

// The first file of ListRequiredPackageFiles that the installer's folder lacks, relative
// to it; "" when the package is complete.
OVString FindMissingPackageFile(const CSetupOptions& options);

}  // namespace ovsetup
