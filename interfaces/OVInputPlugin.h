#pragma once
// The input plug-in interface, as both sides compile it: the hosts (media/plugins, a
// player) and the plug-ins (mpaplug, the test plug-ins). A plug-in library exports
// GetFileInfo and GetInputSource (a native plug-in) or winampGetInModule2 (a Winamp
// input module); the host finds it through its registration, loads it by full path and
// drives the objects it makes.
//
// Ownership across the boundary: an object a plug-in makes (OVFileInfo, OVInputSource)
// belongs to the caller, who destroys it through its first slot, Destroy(1), before the
// library is freed. The host object belongs to the host and outlives every object made
// with it; a plug-in never destroys it. Texts come back through an OVStringSink over
// the caller's string, used only for the length of one call.
//
// Slot orders are the contract: a plug-in built apart from us is bound by position.
// Never reorder, insert or remove a slot. The tables have no virtual destructor (it
// would add slots); their destructors are protected so that nobody deletes an object
// through a table pointer.
//
// Threading: a host runs one job per thread with its own library reference and its own
// objects; an object is used by the thread that made it.

#include <windows.h>

#include <cstddef>
#include <cstdint>

class OVReader;
class OVStringSink;

// Characters of the buffers the host's buffer-filling operations fill: room for a full
// path and its terminating zero. The interface passes no size, so a caller must supply
// at least this much, and a host never writes more.
constexpr int kOVPluginHostBufferChars = MAX_PATH;

// ---- The host object handed to a plug-in ----
class OVPluginHost {
 public:
  // A new reader over a local path or URL, owned by the caller; null when none can be
  // made. buffered asks for the whole file in memory when the host allows it.
  virtual OVReader* OpenReader(const wchar_t* path, bool buffered) = 0;  // 1
  // The program's installation folder with a trailing backslash and its terminating
  // zero, into a buffer of kOVPluginHostBufferChars; false (buffer untouched) when it
  // does not fit.
  virtual bool GetProgramFolder(wchar_t* buffer) = 0;  // 2
  // A unique temporary file path (baseName, " - " and the thread id when asked, "." and
  // extension, in the temporary folder) with its terminating zero, into a buffer of
  // kOVPluginHostBufferChars; false (buffer untouched) when it does not fit.
  virtual bool GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension,
                               bool addThreadId) = 0;  // 3
  // Bit 0 of flags frees the object. Only the host's owner calls it.
  virtual void Destroy(int flags) = 0;  // 4

 protected:
  ~OVPluginHost() = default;
};

// ---- The file-information object (GetFileInfo) ----
// Reads a file's properties and tags and writes its tags. Names the hosts pass to Get
// and Set are the tag field names ("Name", "Artist", ...) and the two UITS names below.
class OVFileInfo {
 public:
  virtual void Destroy(int flags) = 0;  // 1: bit 0 frees the object
  // True when the plug-in answered (the value is in out); false tells the caller to use
  // its own default, whatever the plug-in may have written.
  virtual bool Get(const wchar_t* name, OVStringSink* out) = 0;  // 2
  virtual bool Set(const wchar_t* name, const wchar_t* value) = 0;  // 3
  // The file's technical summary.
  virtual bool GetPropertiesText(OVStringSink* out) = 0;  // 4
  // Reads the file's properties and tags. path is a plain path or the XMLFN text of a
  // file name with properties ("FileType"); a plug-in accepts both.
  virtual bool Load(const wchar_t* path) = 0;  // 5
  // Writes the tags that were set back into the file.
  virtual bool Save() = 0;  // 6
  // The plug-in's own tag removal and its window: the codes and their answers are the
  // plug-in's (the MP3 plug-in shows the window for code 2 and removes the tags the
  // answer names for code 0). No host of this system calls it.
  virtual int ShowRemoveTagsWindow(int code, int value, int unused) = 0;  // 7

 protected:
  ~OVFileInfo() = default;
};

// Get: the byte ranges of the UITS media hash, "start-end" pairs (start inclusive, end
// exclusive, decimal) joined by ",". Set: the complete UITS record as XML text.
constexpr wchar_t kOVUITSByteRangeField[] = L"UITS Media Hash Byte Range";
constexpr wchar_t kOVUITSPayloadField[] = L"UITS Payload";

// ---- The decoder object (GetInputSource) ----
class OVInputSource {
 public:
  virtual void Destroy(int flags) = 0;  // 1: bit 0 frees the object
  virtual int Open(const wchar_t* path) = 0;  // 2: 0 opened, -1 failed
  // 0 when the plug-in answered the code (the text is in out); any other value when it
  // did not.
  virtual int GetInfo(int code, OVStringSink* out) = 0;  // 3
  virtual int Set(int code, const wchar_t* argument) = 0;  // 4
  // Code 1 shows the plug-in's options under parent; 0 when the request was carried out.
  virtual int Control(int code, HWND parent, int zero) = 0;  // 5
  virtual int Read(void* buffer, int bytes) = 0;  // 6
  virtual int DecodeMore() = 0;  // 7
  virtual int Flush() = 0;  // 8

 protected:
  ~OVInputSource() = default;
};

// GetInfo code asking for the interface version; a plug-in of this interface answers "4".
constexpr int kOVInputInfoInterfaceVersion = 24;
// The interface version a registration must carry ("IVersion").
constexpr int kOVInputPluginInterfaceVersion = 4;
// Control code showing the plug-in's options.
constexpr int kOVInputControlConfigure = 1;

// ---- Winamp input modules ----
// The published head of a Winamp input module's structure; it continues beyond Quit
// with fields no host of this system touches. The structure belongs to the plug-in: the
// host writes the two handles, calls Init, Config and Quit, and never frees or copies it.
struct OVWinampInputModule {
  int version;
  char* description;
  HWND mainWindow;
  HINSTANCE dllInstance;
  char* fileExtensions;
  int isSeekable;
  int usesOutputPlugin;
  void(__cdecl* Config)(HWND parent);
  void(__cdecl* About)(HWND parent);
  void(__cdecl* Init)();
  void(__cdecl* Quit)();
};

#if defined(_M_IX86) || defined(__i386__)
// The byte offsets a 32-bit Winamp module is built with.
static_assert(offsetof(OVWinampInputModule, mainWindow) == 8, "Winamp module layout");
static_assert(offsetof(OVWinampInputModule, dllInstance) == 12, "Winamp module layout");
static_assert(offsetof(OVWinampInputModule, Config) == 28, "Winamp module layout");
static_assert(offsetof(OVWinampInputModule, Init) == 36, "Winamp module layout");
static_assert(offsetof(OVWinampInputModule, Quit) == 40, "Winamp module layout");
#endif

// ---- Exports (C calling convention, caller pops) ----
// *out is set to a new file-information object or null; the result is not looked at.
using OVGetFileInfoExport = int(__cdecl*)(OVPluginHost* host, OVFileInfo** out);
using OVGetInputSourceExport = OVInputSource*(__cdecl*)(OVPluginHost* host);
using OVWinampGetInModuleExport = OVWinampInputModule*(__cdecl*)();
