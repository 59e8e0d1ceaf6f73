#pragma once
// The plug-in's own test host: what a player does with an input plug-in, in one place,
// for the host program (hostprogram/) and the tests. It loads a plug-in library by full
// path, hands it a host object whose readers come from the reader module, and drives
// the two objects: a file-information object (properties, tags, save) and an input
// source (open, read all PCM, seek, info codes), writing the decoded audio as a WAV
// file of 32-bit float samples.
//
// Threading: one thread per session.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/OVLibrary.h"
#include "core/OVString.h"
#include "interfaces/OVInputPlugin.h"

// The host object: readers through the reader module (CreateGenericReaderDLL), the
// installation folder of the process record and temporary names of the system layer.
class Mp3ReaderHost final : public OVPluginHost {
 public:
  OVReader* OpenReader(const wchar_t* path, bool buffered) override;
  bool GetProgramFolder(wchar_t* buffer) override;
  bool GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension, bool addThreadId) override;
  // The host owns this object; plug-ins never call it.
  void Destroy(int) override {}
};

// Owner of a plug-in object: Destroy(1) when reset or destroyed.
template <typename T>
class PluginObject {
 public:
  explicit PluginObject(T* object = nullptr) : object_(object) {}
  ~PluginObject() { Reset(); }
  PluginObject(const PluginObject&) = delete;
  PluginObject& operator=(const PluginObject&) = delete;
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset(T* object = nullptr) {
    if (object_ != nullptr) object_->Destroy(1);
    object_ = object;
  }

 private:
  T* object_;
};

class Mp3PluginSession {
 public:
  Mp3PluginSession() = default;
  Mp3PluginSession(const Mp3PluginSession&) = delete;
  Mp3PluginSession& operator=(const Mp3PluginSession&) = delete;

  // Loads the library at path (a full path only) and binds its two exports by name.
  bool Load(const OVString& path);
  bool IsLoaded() const { return getFileInfo_ != nullptr && getInputSource_ != nullptr; }
  // New objects from the exports (owned by the caller); null when the export made none.
  OVFileInfo* CreateFileInfo();
  OVInputSource* CreateInputSource();
  // The result GetFileInfo gave last.
  int GetLastFileInfoResult() const { return lastFileInfoResult_; }
  OVPluginHost* GetHost() { return &host_; }
  HMODULE GetModule() const { return library_.GetHandle(); }

 private:
  Mp3ReaderHost host_;
  OVLibrary library_;
  OVGetFileInfoExport getFileInfo_ = nullptr;
  OVGetInputSourceExport getInputSource_ = nullptr;
  int lastFileInfoResult_ = 0;
};

// The answer of an input source to an info code, or fallback.
OVString GetSourceInfo(OVInputSource* source, int code, const OVString& fallback = OVString());
// The answer of a file-information object for a name, or fallback.
OVString GetFileValue(OVFileInfo* info, const wchar_t* name, const OVString& fallback = OVString());

// Reads everything the source decodes in blocks of blockBytes; the bytes (64-bit
// samples) in order. progress (may be empty) receives the samples per channel so far.
std::vector<double> ReadAllSamples(OVInputSource* source, int blockBytes,
                                   const std::function<void(int64_t)>& progress = {});

// Writes samples (interleaved) as a WAV file of 32-bit float samples; false on failure.
bool WriteFloatWav(const OVString& path, const std::vector<double>& samples, int sampleRate, int channels);

// Why the plug-in could not load the file at path, as the host program says it: "no such
// file", "a folder, not a file", "an empty file", for a file with bytes in it "not MPEG
// audio (no five frames in a row)", and the system's error code where it could not even
// look at the path.
OVString DescribeUnreadableFile(const OVString& path);

// The report the host program prints for a file: the properties text, the tag fields
// and the decoder's values.
OVString DescribeMp3File(OVFileInfo* info, OVInputSource* source);
