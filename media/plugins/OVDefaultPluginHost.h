#pragma once
// OVDefaultPluginHost: the program's own host object for input plug-ins
// (OVPluginHost, interfaces/OVInputPlugin.h), the reference for what a host does. It
// opens readers through the reader module, reading a whole local file into memory first
// when the player's "Play From Memory" setting is on (the global zone's "Audio Settings"
// over "Player Core") and the tools module's drive service allows it for the path; and it
// fills the two path buffers, never past kOVPluginHostBufferChars.
//
// Threading: any thread (a player decodes on its own threads); the host keeps no state
// and opens the settings it reads for each call.

#include <cstdint>

#include "interfaces/OVInputPlugin.h"

class OVDefaultPluginHost final : public OVPluginHost {
 public:
  OVDefaultPluginHost() = default;

  // A new reader (the caller owns it) or null. With buffered, "Play From Memory" on, a
  // known size, a source that is not abortable (not a transfer from the internet) and a
  // bufferable path: a reader that reads the plain one into memory (and owns it).
  OVReader* OpenReader(const wchar_t* path, bool buffered) override;
  // The installation folder with a trailing backslash; false when it does not fit.
  bool GetProgramFolder(wchar_t* buffer) override;
  // A unique name in the temporary folder; false when it does not fit.
  bool GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension,
                       bool addThreadId) override;
  // Bit 0 frees the object.
  void Destroy(int flags) override;
};

// The free physical memory in bytes, as the system's extended memory status reports it
// (not capped at 4 GiB).
int64_t GetFreePhysicalMemory();

// The memory buffer "Play From Memory" gives a file of fileSize bytes: 1 MiB under 1 MiB;
// the file size up to 256 MiB; above, min(file size, 1 GiB, 80 % of freeMemory) but at
// least 256 MiB.
int64_t GetPlayFromMemoryBufferSize(int64_t fileSize, int64_t freeMemory);
