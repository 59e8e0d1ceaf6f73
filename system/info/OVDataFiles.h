#pragma once
// Data files of the installation and the plug-in version probe: where a resource, a
// piece of art or a web page of the installation lies (custom folders before the
// default ones, the current language's web pages before the English ones), and the
// version answer of the WMA plug-in.
//
// Threading: any thread. The plug-in library is loaded once per process and kept
// until exit.

#include "core/OVString.h"

// Kinds of FindDataFile and the folders they search below the installation's data
// folder (OVProcessInfo::GetDataFolder), in order.
enum OVDataFileKind : int {
  kDataResources = 0,       // "Data\Custom Resources\", then "Data\Default Resources\"
  kDataDefaultResources = 1,
  kDataCustomResources = 2,
  kDataArt = 3,             // "Data\Custom Art\", then "Data\Default Art\"
  kDataDefaultArt = 4,
  kDataCustomArt = 5,
  kDataWebPages = 6,        // "Data\Custom Webpages\<language>\", then "Data\Default Webpages\<language>\"
  kDataDefaultWebPages = 7,
  kDataCustomWebPages = 8,
};

// The full path of the first existing file called name in the kind's folders, or "".
// The language is the translator's (English when its web-page folder is missing). A
// name "image:N" is a picture: N + " - " + language and then N alone are tried with
// ".png", ".jpg", ".gif", ".bmp" and ".tif" in that order, in each folder.
OVString FindDataFile(const OVString& name, int kind);
// When the network is down, url becomes the offline page FindDataFile("index.htm", 6).
// Always true.
bool ReplaceUrlWhenOffline(OVString& url);

// The export GetVersionInfo(code) of "Plugins\wmaplug.dll" in the program folder; 0
// when the library or the export is missing.
int GetWmaPluginVersionInfo(int code);
