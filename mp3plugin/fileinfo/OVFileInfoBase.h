#pragma once
// OVFileInfoBase: the default answers of the OVFileInfo table
// (interfaces/OVInputPlugin.h) for the plug-in's file-information objects: every slot
// answers false, ShowRemoveTagsWindow -1; Destroy frees the object.
//
// Threading: one host thread at a time.

#include "interfaces/OVInputPlugin.h"

class OVFileInfoBase : public OVFileInfo {
 public:
  OVFileInfoBase() = default;
  OVFileInfoBase(const OVFileInfoBase&) = delete;
  OVFileInfoBase& operator=(const OVFileInfoBase&) = delete;

  void Destroy(int flags) override {
    if ((flags & 1) != 0) delete this;
  }
  bool Get(const wchar_t*, OVStringSink*) override { return false; }
  bool Set(const wchar_t*, const wchar_t*) override { return false; }
  bool GetPropertiesText(OVStringSink*) override { return false; }
  bool Load(const wchar_t*) override { return false; }
  bool Save() override { return false; }
  int ShowRemoveTagsWindow(int, int, int) override { return -1; }

 protected:
  virtual ~OVFileInfoBase() = default;
};
