// The UITS steps that go through the input plug-in of a file's type: the media hash over
// the ranges the plug-in reports, and writing the record into the file.

#include "media/uits/OVUITS.h"

#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVReader.h"
#include "media/plugins/OVInputPluginHost.h"
#include "media/plugins/OVPluginLibrary.h"
#include "system/modules/OVModuleLoader.h"

OVString ComputeUITSMediaHash(const OVFilename& file) {
  OVPluginLibrary library;
  if (!library.LoadPath(FindInputPluginPath(file.GetFileType(true)))) return OVString();
  OVFileInfo* info = library.CreateFileInfo();
  if (info == nullptr) return OVString();

  OVString hash;
  // The XMLFN text, so that the plug-in sees the file's real type ("FileType") although
  // a temporary file carries another extension.
  if (info->Load(file.ToXMLFN())) {
    const OVString ranges = GetFileInfoValue(info, kOVUITSByteRangeField, OVString());
    OVReader* reader = CreateGenericReaderDLL(file.GetPath());
    if (reader != nullptr) {
      reader->SetInfo(L"READ_ONLY", L"1");
      if (reader->Open()) hash = HashUITSByteRanges(reader, ranges);
      reader->Destroy(1);
    }
  }
  info->Destroy(1);
  return hash;
}

bool InsertUITSMediaHash(const OVFilename& file, OVString& metadata) {
  const OVString hash = ComputeUITSMediaHash(file);
  return !hash.IsEmpty() && InsertUITSMediaElement(metadata, hash);
}

bool WriteUITSPayload(const OVFilename& file, const OVString& payload) {
  OVPluginLibrary library;
  if (!library.LoadPath(FindInputPluginPath(file.GetFileType(true)))) return false;
  OVFileInfo* info = library.CreateFileInfo();
  if (info == nullptr) return false;
  // The same XMLFN text the hash step loaded: with the plain path a plug-in that goes by
  // "FileType" would not know the file, and the record would not be written.
  bool saved = false;
  if (info->Load(file.ToXMLFN())) {
    info->Set(kOVUITSPayloadField, payload);
    saved = info->Save();
  }
  info->Destroy(1);
  return saved;
}
