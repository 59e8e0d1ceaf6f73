#pragma once
// The file services the tag readers and writers use beyond system/files: the reader
// module's local file object (through which the ID3v2 tag reads and writes its file) and
// whole-file loading and saving. Names, temporary files and the replacement of a file
// come from system/files/OVFileNames.h and system/paths/OVPaths.h.
//
// Threading: free functions; any thread.

#include <windows.h>

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"

namespace id3 {

// Owner of an object made by an outside module (a reader, a decompressor): destroys it
// through its own Destroy(1).
template <typename T>
class ModuleObject {
 public:
  explicit ModuleObject(T* object) : object_(object) {}
  ~ModuleObject() { Reset(); }
  ModuleObject(const ModuleObject&) = delete;
  ModuleObject& operator=(const ModuleObject&) = delete;
  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  void Reset() {
    if (object_ != nullptr) object_->Destroy(1);
    object_ = nullptr;
  }

 private:
  T* object_;
};

// A new local file object for path (readable and writable once opened): the reader
// module's, or, when the module or its export is missing, one over the system's own file
// access (CreateSystemFileObject), so that tags can be saved without the module.
OVReader* CreateLocalFileObject(const wchar_t* path);
// A local file object over OVFile (system/files/OVFile.h): Create creates or truncates,
// Open opens an existing file, both for reading and writing and sharing both.
OVReader* CreateSystemFileObject(const wchar_t* path);
// Tests that run without the reader module install their own maker of local file
// objects; null restores the reader module.
using LocalFileObjectMaker = OVReader* (*)(const wchar_t* path);
void SetLocalFileObjectMakerForTesting(LocalFileObjectMaker maker);

// The whole file at path into bytes; false (bytes empty) when it cannot be read or is
// larger than maxBytes.
bool LoadFileBytes(const wchar_t* path, int64_t maxBytes, OVByteBuffer& bytes);
// Creates or truncates path and writes every byte; false on any shortfall.
bool SaveFileBytes(const wchar_t* path, const OVByteBuffer& bytes);

}  // namespace id3
