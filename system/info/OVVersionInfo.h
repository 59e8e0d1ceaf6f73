#pragma once
// OVVersionInfo reads the version resource of an executable or library file: the
// four-part file version of its fixed block and the texts of its string table (company,
// product, description, legal notice, product version). The free functions below pack
// version texts into one 64-bit number, and back, so that versions compare with one
// integer comparison, and read the versions of files and of the running program.
//
// A 64-bit version packs four unsigned 16-bit parts: major in bits 48-63, minor in
// 32-47, build in 16-31, revision in 0-15.
//
// "Version.dll" is loaded from the system folder when the object is made and released
// with it; its wide functions are used, so any path the file system holds can be read,
// and string values come back as UTF-16. Only the first language of a resource's
// translation table is used.
//
// Threading: an object belongs to one thread; the free functions may run on any.

#include <windows.h>

#include <cstdint>

#include "core/OVLibrary.h"
#include "core/OVString.h"

class OVVersionInfo {
 public:
  OVVersionInfo();
  explicit OVVersionInfo(const OVString& path);
  virtual ~OVVersionInfo();
  OVVersionInfo(const OVVersionInfo&) = delete;
  OVVersionInfo& operator=(const OVVersionInfo&) = delete;

  // Forgets any file, loads "Version.dll" and looks up its three functions; the result
  // is IsLibraryLoaded.
  bool LoadVersionLibrary();
  bool IsLibraryLoaded() const;
  void Clear();  // forgets the file

  // Reads the file's version resource. E_FAIL (and no file held) when the library is
  // missing, or the file is missing or has no version resource.
  HRESULT Load(const OVString& path);
  const OVString& GetPath() const { return path_; }

  // The fixed block; E_FAIL when no file is held or it has none.
  HRESULT LoadFixedInfo();
  // "%d.%d.%d.%d" (fourParts) or "%d.%d.%d" of the fixed block's file version.
  HRESULT GetFileVersionText(OVString& out, bool fourParts);
  // The same as one number; 0 on failure.
  HRESULT GetFileVersion64(uint64_t* out);

  // The string value at format, a value path with two "%04x" for the language and the
  // code page ("\\StringFileInfo\\%04x%04x\\CompanyName"). False when no file is held,
  // it has no translation table or lacks the value.
  bool QueryString(OVString& out, const wchar_t* format);
  HRESULT GetCompanyName(OVString& out);
  HRESULT GetFileDescription(OVString& out);
  HRESULT GetLegalCopyright(OVString& out);
  HRESULT GetProductName(OVString& out);
  HRESULT GetProductVersionText(OVString& out);
  HRESULT GetStringValue(OVString& out, const wchar_t* format);
  // ParseVersion64 of the product version text; 0 and E_FAIL without one.
  HRESULT GetProductVersion64(uint64_t* out);

 private:
  using SizeFunction = DWORD(WINAPI*)(LPCWSTR, LPDWORD);
  using InfoFunction = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, LPVOID);
  using QueryFunction = BOOL(WINAPI*)(LPCVOID, LPCWSTR, LPVOID*, PUINT);

  OVString path_;
  uint8_t* data_ = nullptr;  // new[] block of the resource, or null
  DWORD handle_ = 0;
  VS_FIXEDFILEINFO* fixed_ = nullptr;  // inside data_
  OVLibrary library_;
  SizeFunction getSize_ = nullptr;
  InfoFunction getInfo_ = nullptr;
  QueryFunction query_ = nullptr;
};

// ---- 64-bit version numbers ----
// The four parts, each cut to 16 bits.
uint64_t MakeVersion64(unsigned major, unsigned minor, unsigned build, unsigned revision);
// "1.2.3.4"; a text without '.' but with ',' reads its commas as dots ("1,2,3,4").
// Missing parts are 0, parts after the fourth are ignored, each part is cut to 16 bits.
uint64_t ParseVersion64(const OVString& text);
// "%d.%d.%d.%d", or "%d.%d.%d" when the revision is 0.
OVString FormatVersion64(uint64_t version);
// 1, 0 or -1 as ParseVersion64 of a is greater than, equal to or less than that of b.
int CompareVersionTexts(const OVString& a, const OVString& b);

// ---- Versions of files ----
// E_INVALIDARG for a null argument (out is then untouched); else out = ReadFileVersion64
// and S_OK.
HRESULT GetFileVersionNumber(const wchar_t* path, uint64_t* out);
// The file version from the file's version resource; 0 when there is none.
uint64_t ReadFileVersion64(const OVString& path);
void ReadFileVersion64To(const OVString& path, uint64_t* out);
// "%d.%d.%d.%d" (fourParts) or "%d.%d.%d"; empty when it cannot be read.
OVString GetFileVersionText(const OVString& path, bool fourParts);
// The same for the application's own module file.
OVString GetModuleVersionText(bool fourParts);
