#pragma once
// The player module's interface, returned by GetOVPlayerDLL, and the objects it makes,
// as both the product and modules/player compile them. Slot order is the contract:
// never reorder or insert; unused slots keep their place. Objects that a create
// operation makes belong to the caller and are destroyed through their first slot.

#include <windows.h>
#include <oleauto.h>

class OVStringSink;

// Tags of an analysed file; owned by its analyser. Field names are the product's
// ("Artist", "Album", "Name", "Date", "Genre", "Track #", "Composer", "Album Artist",
// "UITS Payload"); the picture travels as a file.
class OVFileTags {
 public:
  virtual int Unused0() { return 0; }                                                   // 0
  virtual int Unused1() { return 0; }                                                   // 1
  // Writes the tags set into the file; *out is the module's own flag.
  virtual bool Save(bool* out) = 0;                                                     // 2
  // True with the field's value in the sink; false when the file has no such field.
  virtual bool Get(const wchar_t* name, OVStringSink* value) = 0;                       // 3
  // Stores the value for the next Save (the product passes mode 1, flags 0).
  virtual bool Set(const wchar_t* name, const wchar_t* value, int mode, int flags) = 0;  // 4
  virtual int Unused5() { return 0; }                                                   // 5
  virtual int Unused6() { return 0; }                                                   // 6
  // The picture file to embed at the next Save.
  virtual bool SetImageFile(const wchar_t* path) = 0;                                   // 7
  // True with the path of a picture file in the sink; *isTemporary: the file was made
  // for this call and the caller deletes it.
  virtual bool GetImageFile(OVStringSink* path, bool* isTemporary) = 0;                 // 8

 protected:
  ~OVFileTags() = default;
};

class OVFileAnalyzer {
 public:
  virtual void Destroy(int flags) = 0;                                                  // 0
  // The file as a path or XMLFN text (its "FileType" names the format); 1 on success.
  virtual int Analyze(const wchar_t* path) = 0;                                         // 1
  virtual int Unused2() { return 0; }                                                   // 2
  // The tag set of the analysed file (owned by the analyser), or null.
  virtual OVFileTags* GetTags(int index) = 0;                                           // 3

 protected:
  ~OVFileAnalyzer() = default;
};

// Told of a conversion's progress on the converting thread. kind 0: value is the
// percentage done, false asks the converter to stop; kind 1: a chance to handle the
// thread's messages, true; any other kind: false.
using OVConvertProgressCallback = bool (*)(int kind, int value, void* context);

// Results of OVFileConverter::Convert. Refused: the encoder named is not registered,
// cannot be loaded or cannot read a source of this kind, which no second try changes;
// any other result but success is a failure another try may get past.
constexpr int kOVConvertSucceeded = 1;
constexpr int kOVConvertRefused = 2;

// Flags of OVFileConverter::Convert. Check only: the answer a conversion would get as
// far as it depends on the encoder and the source's kind, kOVConvertRefused or
// kOVConvertSucceeded, without reading the source or writing anything. A converter that
// knows no such flag converts; the caller then deletes what it wrote.
constexpr int kOVConvertCheckOnly = 0x1;

class OVFileConverter {
 public:
  virtual void Destroy(int flags) = 0;                                                  // 0
  virtual int Unused1() { return 0; }                                                   // 1
  virtual int Unused2() { return 0; }                                                   // 2
  virtual int Unused3() { return 0; }                                                   // 3
  virtual int Unused4() { return 0; }                                                   // 4
  virtual int Unused5() { return 0; }                                                   // 5
  virtual int Unused6() { return 0; }                                                   // 6
  virtual int Unused7() { return 0; }                                                   // 7
  virtual int Unused8() { return 0; }                                                   // 8
  virtual int Unused9() { return 0; }                                                   // 9
  virtual int Unused10() { return 0; }                                                  // 10
  virtual int Unused11() { return 0; }                                                  // 11
  virtual int Unused12() { return 0; }                                                  // 12
  // The product passes 0 once after creation.
  virtual bool SetOption(int option) = 0;                                               // 13
  // Converts source (XMLFN text with "FileType") into destination with the named
  // encoder plug-in and its settings variant; the product passes mode 2 and flags 0, or
  // kOVConvertCheckOnly to learn whether a delivery kept as it came stays so.
  // kOVConvertSucceeded, kOVConvertRefused or another value for a failure; callback
  // (may be null) with context hears the progress.
  virtual int Convert(const wchar_t* source, const wchar_t* destination, int mode,
                      OVConvertProgressCallback callback, void* context, const wchar_t* encoderName,
                      const wchar_t* settingsVariant, int flags) = 0;                   // 14
  // A result of the last conversion ("Output Filename": the file written) as a new
  // BSTR in *out; the caller frees it.
  virtual bool GetResult(BSTR* out, const wchar_t* name) = 0;                           // 15

 protected:
  ~OVFileConverter() = default;
};

class OVPlayerServices {
 public:
  virtual bool Initialize(bool flag) = 0;               // 1
  virtual bool Uninitialize(bool flag) = 0;             // 2
  virtual void* Unused3() { return nullptr; }           // 3
  virtual void* Unused4() { return nullptr; }           // 4
  virtual void* Unused5() { return nullptr; }           // 5
  virtual void* Unused6() { return nullptr; }           // 6
  virtual void* Unused7() { return nullptr; }           // 7
  virtual void* Unused8() { return nullptr; }           // 8
  virtual OVFileConverter* CreateConverter() = 0;       // 9
  virtual void* Unused10() { return nullptr; }          // 10
  virtual OVFileAnalyzer* CreateFileAnalyzer() = 0;     // 11
  virtual void* Unused12() { return nullptr; }          // 12
  virtual void* Unused13() { return nullptr; }          // 13
  virtual void* Unused14() { return nullptr; }          // 14

 protected:
  ~OVPlayerServices() = default;
};

using OVGetPlayerEntry = OVPlayerServices* (*)();
