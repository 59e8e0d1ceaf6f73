#pragma once
// Data files of the installation: the descriptions, pictures and web pages the product
// shows, looked up in the custom folders before the default ones below the data folder
// of the process record (OVProcessInfo::GetDataFolder).
//
// Kinds and the folders searched, in order, below the data folder:
//   0  "Data\Custom Resources\", then "Data\Default Resources\"
//   1  "Data\Default Resources\"            2  "Data\Custom Resources\"
//   3  "Data\Custom Art\", then "Data\Default Art\"
//   4  "Data\Default Art\"                  5  "Data\Custom Art\"
//   6  "Data\Custom Webpages\<language>\", then "Data\Default Webpages\<language>\"
//   7  "Data\Default Webpages\<language>\"  8  "Data\Custom Webpages\<language>\"
// The language is the translator's; a web-page folder of a language that does not exist
// is replaced by the one of "English".
//
// Threading: any thread.

#include "core/OVString.h"

// The full path of the first existing file of name in the folders of kind, or "" (also
// when the data folder is unknown or not a full path). A
// name that begins with "image:" is a picture: the rest is tried with ".png", ".jpg",
// ".gif", ".bmp" and ".tif" in that order, each first as name + " - " + language
// (when the translator is there) and then plain.
OVString FindDataFile(const OVString& name, int kind);

namespace ovsystem {

// The kinds of FindDataFile by name.
constexpr int kDataFileResources = 0;
constexpr int kDataFileDefaultResources = 1;
constexpr int kDataFileCustomResources = 2;
constexpr int kDataFileArt = 3;
constexpr int kDataFileDefaultArt = 4;
constexpr int kDataFileCustomArt = 5;
constexpr int kDataFileWebpages = 6;
constexpr int kDataFileDefaultWebpages = 7;
constexpr int kDataFileCustomWebpages = 8;

}  // namespace ovsystem
