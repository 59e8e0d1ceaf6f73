#pragma once
// CID3v2Frame: one frame of an ID3v2 tag. It keeps the frame exactly as it will be
// written (id, size bytes, flags and body) and, beside it, the body decoded into named
// parts (media/id3/ID3FrameCodec.h). A frame that no field touches is written back
// byte for byte, whatever it holds.
//
// The parts are decoded on first use: matching a field needs only descriptions and
// picture types, so the base64 "Value" of a picture or private frame is made only
// when the parts are asked for as a whole.
//
// Threading: a frame belongs to its tag and is used by one thread at a time (the
// decoded parts are a cache filled by const-looking reads).

#include <cstdint>

#include "core/OVByteBuffer.h"
#include "core/OVPropertySet.h"
#include "core/OVString.h"

class CID3v2Frame {
 public:
  CID3v2Frame();
  virtual ~CID3v2Frame();
  CID3v2Frame(const CID3v2Frame&) = delete;
  CID3v2Frame& operator=(const CID3v2Frame&) = delete;

  // ---- Stored form ----
  // id: four characters; sizeBytes: as the header of a version majorVersion tag holds
  // them; majorVersion 3 or 4 says how the flags read (2.2 frames are kept as 2.3).
  void SetHeader(const char id[4], const uint8_t sizeBytes[4], uint16_t flags, int majorVersion);
  // Replaces the body (the parts are decoded again on next use).
  void SetData(const uint8_t* bytes, int length);
  void SetData(const OVByteBuffer& body);
  // Body of length bytes with size bytes for the given version and flags 0: a frame as
  // this library builds it.
  void Build(const char id[4], const OVByteBuffer& body, int majorVersion);
  // Clears flag bits and stores new size bytes for the current body.
  void ClearFlags(uint16_t bits);
  void UpdateSizeBytes();

  const char* GetId() const { return id_; }  // four characters, no terminator
  bool HasId(const char* id) const;          // id: four characters
  OVString GetIdText() const;
  const uint8_t* GetSizeBytes() const { return sizeBytes_; }
  uint16_t GetFlags() const { return flags_; }
  int GetVersion() const { return version_; }
  const OVByteBuffer& GetData() const { return data_; }
  int GetKind() const { return kind_; }

  // ---- Decoded parts ----
  // Decodes every part now. False for kind -1 and for a body whose contents cannot be
  // reached (encrypted, too short for its flags' extra bytes, or failing to inflate);
  // such a frame has no parts.
  bool ParseParts();
  // All parts, decoded on first use (empty for a frame without parts).
  const OVPropertySet& GetParts();
  // One part without making the bulk "Value" of pictures and private frames.
  OVString GetPart(const wchar_t* name);
  int GetPartInt(const wchar_t* name, int defaultValue);
  // Whether the contents decode into parts (kind -1 has none).
  bool HasParts();
  // The image bytes of a picture frame; false for other frames or without contents.
  bool GetPictureData(OVByteBuffer& image);

  // ---- Written order ----
  // The frame's place in its tag's list when the tag was last put into its written
  // order: what decides between frames the order's rules hold equal.
  int GetListPosition() const { return listPosition_; }
  void SetListPosition(int position) { listPosition_ = position; }

 private:
  enum class PartsState { kNotDecoded, kWithoutBulk, kComplete, kUndecodable };

  // Points contents at the frame's contents: into data_ when no step changes them,
  // else into scratch. False when they cannot be reached.
  bool GetContents(OVByteBuffer& scratch, const uint8_t** contents, int* length) const;
  void Decode(bool withBulkValue);

  char id_[4];
  uint8_t sizeBytes_[4];
  uint16_t flags_;
  int version_;
  int kind_;
  OVByteBuffer data_;
  OVPropertySet parts_;
  PartsState state_;
  int listPosition_ = 0;
};
