#pragma once
// The input plug-in host: finds the plug-in registered for a file's extension and reads
// answers out of the objects a plug-in makes. A registration is the settings node
// "Plugins\Input\<ext>" with the plug-in's full path ("Path") and its interface version
// ("IVersion", which must be 4). One file-information job runs:
//   path = FindInputPluginPath(ext); OVPluginLibrary::LoadPath(path);
//   info = CreateFileInfo(); info->Load(file); GetFileInfoValue / info->Set, info->Save;
//   info->Destroy(1); the library is freed with its holder.
//
// Threading: any thread; the host keeps no state between calls.

#include <cstdint>

#include "core/OVString.h"
#include "interfaces/OVInputPlugin.h"

// The plug-in library registered for extension, or empty: no registration, an
// interface version other than 4, or no file at the registered path. The extension's
// dots are dropped and it is lower-cased; "wmv" and "asf" find "wma", "fla" finds "flac".
OVString FindInputPluginPath(const OVString& extension);

// info's answer for name, or defaultValue when the plug-in does not answer (whatever it
// wrote then is dropped). info must not be null.
OVString GetFileInfoValue(OVFileInfo* info, const OVString& name, const OVString& defaultValue);

// source's answer for an info code, or defaultValue when source is null or answers
// anything but 0. An answer of 0 without a text is the empty text.
OVString GetInputSourceInfoText(OVInputSource* source, int code, const OVString& defaultValue);
void GetInputSourceInfoInto(OVInputSource* source, int code, OVString& out,
                            const OVString& defaultValue);
// The answer read as a 64-bit integer (a text that is no number reads 0); defaultValue
// when there is no answer.
int64_t GetInputSourceInfoNumber(OVInputSource* source, int code, int64_t defaultValue);
