#pragma once
// The player module's file converter and file analysers.
//
// The converter converts through a registered encoder plug-in ("Plugins\Encoders\<name>",
// interface version 5) that reads its source file itself ("WAV File Input"): the encoder
// gets the settings of the variant asked for, the source path and the destination, and
// writes the destination exactly (no extension added); "Output Filename" is then the
// file it wrote. A source of a type other than WAV or AIFF needs an encoder that reads
// any format. Every failure comes with its reason in "Last Error": the conversion is
// refused (kOVConvertRefused) when there is no such encoder, it cannot be loaded, reads
// no files or not files of the source's type; an encoding that fails is a failure (0).
// With kOVConvertCheckOnly the converter stops after those checks: nothing is read or
// written, and a conversion they allow answers kOVConvertSucceeded.
//
// The analysers read and write a file's tags through the input plug-in registered for its
// type ("Plugins\Input\<type>", interface version 4), its file-information object given
// the tools module's host object: tag fields by name, the picture as a file ("Image
// File", always a temporary one the caller deletes), saving into the file.
//
// Threading: each object is used by one thread at a time (the product's download worker).

#include "interfaces/OVPlayerServices.h"

namespace ovplayer {

OVFileConverter* NewFileConverter();
OVFileAnalyzer* NewFileAnalyzer();

}  // namespace ovplayer
