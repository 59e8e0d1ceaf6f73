#pragma once
// The host object the tools module hands to input plug-ins (OVPluginHost,
// interfaces/OVInputPlugin.h) through GetPluginHost: readers from the reader module,
// the installation folder, and unique temporary file names.
//
// The module is built apart from the product and sees none of its layers, so the host
// reaches readers through the reader module itself: OVReader.dll, loaded by full path
// from this module's own folder on the first OpenReader and kept until Release. It reads
// no player setting, so it never reads a file into memory first (the product's own host
// does that only when "Play From Memory" is on); a buffered open gives the plain reader.
//
// Threading: any thread (a plug-in opens readers on its job's thread); a lock guards the
// reader module's handle and entry.

#include <windows.h>

#include <string>

#include "core/OVCriticalSection.h"
#include "interfaces/OVInputPlugin.h"
#include "interfaces/OVReader.h"

namespace ovtools {

class PluginHost final : public OVPluginHost {
 public:
  PluginHost() = default;
  // Release is the module's Uninitialize's job: the module's own unloading (under the
  // loader lock) must not free or uninitialise another module.
  ~PluginHost() = default;
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  // A new reader over path (the caller owns it), as the reader module makes it; null
  // when the module or its entry is missing, or it makes none. A missing file gives the
  // module's answer: a reader whose Open fails.
  OVReader* OpenReader(const wchar_t* path, bool buffered) override;
  // This module's folder, where the product is installed, with a trailing backslash;
  // false (buffer untouched) when it is unknown or does not fit.
  bool GetProgramFolder(wchar_t* buffer) override;
  // baseName, " - " and the thread id when asked, "." and extension (when not empty), in
  // the system's temporary folder; a counter is added while a file of that name exists.
  // False (buffer untouched) when it does not fit.
  bool GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension,
                       bool addThreadId) override;
  // The module owns its host: a plug-in never destroys it, so nothing happens.
  void Destroy(int) override {}

  // Lets the reader module go (uninitialising it when this host was the one that loaded
  // it). Readers made through the host must be gone by then.
  void Release();

  // The temporary path GetTempFilename gives, built in tempFolder (with its trailing
  // backslash); the parts may be null.
  static std::wstring MakeTempPath(const std::wstring& tempFolder, const wchar_t* baseName,
                                   const wchar_t* extension, bool addThreadId);

 private:
  using CreateReaderEntry = OVReader* (*)(const wchar_t* path);

  // The reader module's CreateGenericReaderDLL, loading the module on first use.
  CreateReaderEntry ReaderEntry();

  OVCriticalSection lock_;
  HMODULE readerModule_ = nullptr;
  bool initializedHere_ = false;
  CreateReaderEntry createReader_ = nullptr;
};

}  // namespace ovtools
