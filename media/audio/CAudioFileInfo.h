#pragma once
// CAudioFileInfo: the file-information object (OVFileInfo, interfaces/OVInputPlugin.h) of
// the WAV and AIFF input plug-in (media/wavplugin): a host loads a file, reads its tag
// fields and the byte range of the UITS media hash, sets fields (the UITS purchase
// record "UITS Payload" among them, written as a chunk of its own) and saves. The file is
// a CAudioFile of the class its type names ("FileType" of an XMLFN text first, then the
// extension).
//
// Names: "UITS Media Hash Byte Range" (the sample data: "start-end", end exclusive), "UITS
// Payload", the ID3v2 fields ("Name", "Artist", ..., "Image File": a temporary file the
// caller removes) and, in WAV files, the INFO list's fields.
//
// Every slot runs through ovcore::RunAtBoundary: the host calls it across the plug-in's
// boundary.
//
// Threading: one host thread at a time.

#include "core/OVString.h"
#include "interfaces/OVInputPlugin.h"
#include "media/audio/CAudioFile.h"

class CAudioFileInfo final : public OVFileInfo {
 public:
  CAudioFileInfo() = default;

  // Closes the file (writing fields set and not yet saved), then frees the object when
  // bit 0 is set.
  void Destroy(int flags) override;
  bool Get(const wchar_t* name, OVStringSink* out) override;
  // Takes a field for the next Save; false when the file cannot keep it.
  bool Set(const wchar_t* name, const wchar_t* value) override;
  // Rate, bits, channels and duration, then the tag listing.
  bool GetPropertiesText(OVStringSink* out) override;
  // Closes a file loaded before, then opens path (plain or XMLFN text); false when it is
  // no audio file this plug-in reads.
  bool Load(const wchar_t* path) override;
  // Writes the fields that were set; true when there was nothing to write.
  bool Save() override;
  // The plug-in has no tag removal window: -1 for every code.
  int ShowRemoveTagsWindow(int code, int value, int unused) override;

 private:
  ~CAudioFileInfo();
  void Unload();

  CAudioFile* file_ = nullptr;  // owned
};
