#pragma once
// Mp3FileInfo: the plug-in's file-information object (GetFileInfo). A host loads an MP3
// file, reads its technical values and tag fields by name, sets fields (the UITS
// purchase record "UITS Payload" among them), asks for the byte range of the UITS media
// hash and saves. The tags are the tag library's (CMP3Tags: ID3v2 first, ID3v1 second);
// the save modes of the options ("Plugins\Input\MP3", read once at construction) decide
// per tag kind whether Save writes, leaves or removes it.
//
// Technical names: "Bitrate", "Duration" (seconds), "Channels", "Sample Rate",
// "Bit Depth", "Compression", "Gapless Header", "Gapless Footer",
// "UITS Media Hash Byte Range" (the audio frames: from behind the leading tags and the
// Xing frame up to the first end tag), "Image File" (the ID3v2 picture in a temporary
// file: one per object, removed with the loaded state).
//
// Threading: one host thread at a time.

#include <cstdint>

#include "core/OVString.h"
#include "interfaces/OVInputPlugin.h"
#include "media/id3/CMP3Tags.h"
#include "mp3plugin/fileinfo/OVFileInfoBase.h"
#include "mp3plugin/scanner/Mp3Scanner.h"

class Mp3FileInfo final : public OVFileInfoBase {
 public:
  explicit Mp3FileInfo(OVPluginHost* host);

  // Saves pending changes, then frees the object when bit 0 is set.
  void Destroy(int flags) override;
  bool Get(const wchar_t* name, OVStringSink* out) override;
  bool Set(const wchar_t* name, const wchar_t* value) override;
  bool GetPropertiesText(OVStringSink* out) override;
  // Saves a file loaded before, then scans path (a plain path or an XMLFN text) and
  // reads its tags; false (nothing loaded) when it cannot be read or holds no audio.
  bool Load(const wchar_t* path) override;
  // Writes or removes the tags as the save modes say; false when a write or a removal
  // failed. Ends the loaded state either way.
  bool Save() override;
  // The slot of the tag removal and its window: Control.
  int ShowRemoveTagsWindow(int code, int value, int unused) override { return Control(code, value, unused); }
  // 0: remove tags (value 0 both, 1 ID3v1, 2 ID3v2): 0, or -1 when one could not be
  // removed; 1: 1 when ID3v2 tags are not saved into this file, else -1; 2: opens the
  // remove-tags window and answers the mode chosen there (the value code 0 takes), -1
  // when it was cancelled; others: -1.
  int Control(int code, int value, int unused);

  int GetID3v1SaveMode() const { return id3v1SaveMode_; }
  int GetID3v2SaveMode() const { return id3v2SaveMode_; }

 private:
  ~Mp3FileInfo() override;
  void RemovePictureFile();
  // The file's own path (the "Filename" of an XMLFN text).
  OVString FilePath() const;

  OVPluginHost* host_;
  OVString path_;
  Mp3Scanner scanner_;
  CMP3Tags tags_;
  uint8_t hadID3v1_ = 0;
  uint8_t hadID3v2_ = 0;
  int id3v1SaveMode_ = 0;
  int id3v2SaveMode_ = 0;
  uint8_t ignoreID3v2_ = 0;
  OVString pictureFile_;
};
