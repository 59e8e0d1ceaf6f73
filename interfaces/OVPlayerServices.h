#pragma once
// The player module's interface, returned by GetOVPlayerDLL, and the objects it makes,
// as both the product and modules/player compile them. Slot order is the contract:
// never reorder or insert; unused slots keep their place. Objects that a create
// operation makes belong to the caller and are destroyed through their first slot.

#include <windows.h>
#include <oleauto.h>

class OVStringSink;

// Tags of an analysed file; owned by its analyser.
class OVFileTags {
 public:
  virtual bool Save(bool* out) = 0;
  virtual bool Get(const wchar_t* name, OVStringSink* value) = 0;
  virtual bool Set(const wchar_t* name, const wchar_t* value, int mode, int flags) = 0;
  virtual bool SetImageFile(const wchar_t* path) = 0;
  virtual bool GetImageFile(OVStringSink* path, bool* isTemporary) = 0;

 protected:
  ~OVFileTags() = default;
};

class OVFileAnalyzer {
 public:
  virtual void Destroy(int flags) = 0;
  // 1 on success.
  virtual int Analyze(const wchar_t* path) = 0;
  virtual OVFileTags* GetTags(int index) = 0;

 protected:
  ~OVFileAnalyzer() = default;
};

class OVFileConverter {
 public:
  virtual void Destroy(int flags) = 0;
  virtual bool SetOption(const wchar_t* name, const wchar_t* value) = 0;
  // 1 on success.
  virtual int Convert(const wchar_t* source, const wchar_t* destination, int mode, void* callback,
                      void* owner, const wchar_t* encoderSettings, const wchar_t* title,
                      int flags) = 0;
  virtual bool GetResult(BSTR* out, const wchar_t* name) = 0;

 protected:
  ~OVFileConverter() = default;
};

class OVPlayerServices {
 public:
  virtual bool Initialize(bool flag) = 0;               // 1
  virtual bool Uninitialize(bool flag) = 0;             // 2
  virtual void* Unused3() = 0;                          // 3
  virtual void* Unused4() = 0;                          // 4
  virtual void* Unused5() = 0;                          // 5
  virtual void* Unused6() = 0;                          // 6
  virtual void* Unused7() = 0;                          // 7
  virtual void* Unused8() = 0;                          // 8
  virtual OVFileConverter* CreateConverter() = 0;       // 9
  virtual void* Unused10() = 0;                         // 10
  virtual OVFileAnalyzer* CreateFileAnalyzer() = 0;     // 11
  virtual void* Unused12() = 0;                         // 12
  virtual void* Unused13() = 0;                         // 13
  virtual void* Unused14() = 0;                         // 14

 protected:
  ~OVPlayerServices() = default;
};

using OVGetPlayerEntry = OVPlayerServices* (*)();
