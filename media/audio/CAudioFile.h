#pragma once
// CAudioFile: the reader of one uncompressed audio file, with the tag chunks of the
// containers that have them. One object opens one file through a reader of the reader
// module, parses the container into a format block and the place of the sample data,
// hands out whole sample frames in the little-endian layout of a WAV file (unsigned
// 8-bit samples, WAVEFORMATEXTENSIBLE as the description, whatever the container), and
// reads and writes an ID3v2 tag kept in a chunk of the file and a UITS purchase record
// kept in a chunk of its own.
//
// One class per container derives from it: CWaveFile (RIFF WAVE, and every extension no
// other class claims), CAiffFile (AIFF and AIFC), CAuFile (Sun/NeXT .au and .snd),
// CWave64File (Sony Wave64) and CRawPcmFile (headerless big-endian L16). CreateAudioFile
// picks the class by the file name's extension.
//
// Reading limits (outside bytes): at most kMaxChunks chunks are listed (the parse ends
// there); a tag chunk is read only up to kMaxTagChunkBytes, a text or record chunk up to
// kMaxTextChunkBytes (a larger one is skipped, not read). A chunk that does not fit in
// the file ends the parse; a sample-data chunk that runs past the end (a streamed or cut
// file) is cut to the bytes present. Formats without channels or bits are refused.
//
// Writing (SaveTags, CAudioFileTags.cpp) keeps to what the chunk list proves: it writes
// only into a file whose chunks run to its end, and stops at the first step that fails.
// A save that must move more than one buffer of audio writes the new layout into a
// temporary copy beside the file and puts it in place (ReplaceFileSafely), when the
// object opened the file by path; a file attached through AttachReader is rewritten in
// place (its owner keeps the only handle). After a save the object reads the file anew,
// so that a second save works from the file as it now is.
//
// Threading: one thread uses an object at a time; it holds no lock. The reader it owns
// belongs to it alone.
//
// Members by file:
//   CAudioFile.cpp      reader, format block, queries, frames, fields, listing, factory
//   CAudioFileTags.cpp  chunk list, ID3 chunk reading, SaveTags, ReconcileContainerSize

#include <windows.h>
#include <mmreg.h>

#include <cstdint>

#include "core/OVArray.h"
#include "core/OVByteBuffer.h"
#include "core/OVOwnedPtr.h"
#include "core/OVString.h"
#include "interfaces/OVReader.h"
#include "media/audio/CUitsChunk.h"
#include "media/id3/CID3v2Tag.h"

class OVFilename;

// Format tags the files report.
constexpr uint16_t kAudioFormatPcm = 1;
constexpr uint16_t kAudioFormatFloat = 3;
constexpr uint16_t kAudioFormatMuLaw = 7;
constexpr uint16_t kAudioFormatDts = 8;
constexpr uint16_t kAudioFormatAc3Spdif = 0x0092;
constexpr uint16_t kAudioFormatExtensible = 0xFFFE;

// Option bits above the bit count of SetSampleFormat's first argument.
constexpr uint32_t kAudioFormatForceInteger = 0x10000;  // 32 and 64 bits stay integers
constexpr uint32_t kAudioFormatOptionFlag = 0x20000;    // sets bit 2 of the options word

// One record of the channel layout: the speaker a channel feeds.
struct CAudioChannel {
  int32_t speaker;  // 1 centre (mono), 2 front left, 3 front right, 4 centre, 5 low frequency, ...
  uint8_t present;  // 1 when the record describes a channel
  uint8_t reserved[3];
  float level;      // 10.0 on the low-frequency record of layouts with 6 or more channels
};

// The canonical description of the sample data: the WAVEFORMATEXTENSIBLE block (its
// Format member is what an encoder's BeginBufferInput takes), the layout, and options.
struct CAudioFormat {
  static constexpr int kMaxLayoutChannels = 32;
  WAVEFORMATEXTENSIBLE wave;
  CAudioChannel layout[kMaxLayoutChannels];
  uint32_t options;  // bit 2: set with kAudioFormatOptionFlag
};

// One chunk of a chunked container after its 12-byte header, in file order.
struct CAudioChunk {
  char id[4];
  uint32_t size;         // as stored (in host order), without the pad byte
  int64_t headerOffset;  // file offset of the 8-byte chunk header
  // size + pad + 8: the bytes the chunk takes in the file.
  int64_t GetTotalLength() const { return static_cast<int64_t>(size) + (size & 1) + 8; }
};

class CAudioFile {
 public:
  static constexpr int kMaxChunks = 65536;
  static constexpr int64_t kMaxTagChunkBytes = 256 * 1024 * 1024 + 64;
  static constexpr int64_t kMaxTextChunkBytes = 16 * 1024 * 1024;
  // Pieces of a chunk move, and the most a save moves in place through one buffer.
  static constexpr int kMoveBufferBytes = 1024 * 1024;

  // ---- Object and reader (CAudioFile.cpp) ----
  // Every class closes (saving pending tags) in its own destructor.
  virtual ~CAudioFile();
  CAudioFile(const CAudioFile&) = delete;
  CAudioFile& operator=(const CAudioFile&) = delete;
  // Destroys the object (the factory's objects belong to the caller).
  void DeleteInstance() { delete this; }

  // With a reader: Close, then use reader without owning it. Then, when a reader is
  // present and open (its IsOpen; a reader not yet open is not opened here), parses the
  // header (mode as ParseHeader) and returns its result; else -1. Without a reader it
  // parses again through the current one.
  virtual int AttachReader(OVReader* reader, int mode);
  // Close, store path, make a reader for it through the reader module and own it; -1
  // when none can be made or it does not open, else AttachReader(none, mode).
  virtual int Open(const OVString& path, int mode);
  // Parses the container; 0 (open) or -1. Mode non-zero is strict: a WAV or Wave64 file
  // opens only with integer PCM or IEEE float samples. The reader is left where it was.
  virtual int ParseHeader(int mode) = 0;
  // Reads frameCount frames from firstFrame into buffer (which holds frameCount whole
  // frames), converted to the WAV layout; *bytesRead is what was delivered, whole frames
  // only. Past the end of the samples the count is cut (0 bytes at or after the end, and
  // where less than a frame is left; result 0); -1 when not open or a seek fails. With
  // restorePosition the reader goes back where it was.
  virtual int ReadFrames(void* buffer, int64_t firstFrame, int64_t frameCount, int64_t* bytesRead,
                         bool restorePosition);
  // Open(path given to Open, 1).
  virtual int Reopen();
  // Saves pending tags (SaveTags(false)), drops the reader (destroying it when owned)
  // and clears the open flag.
  virtual void Close();

  // ---- Format and sizes; -1 when not open ----
  virtual const CAudioFormat* GetFormat();
  // data size x 1000 / bytes per second, rounded; -1 also without a byte rate.
  virtual int64_t GetDurationMs();
  virtual int64_t GetFrameCount();
  virtual int64_t GetSampleCount();  // samples in whole frames
  virtual int GetSampleRate();
  virtual int GetValidBitsPerSample();
  virtual int GetBytesPerSample();  // container bits / 8
  virtual int GetChannels();
  virtual int GetAvgBytesPerSec();
  virtual int GetFormatTag();
  virtual int GetBlockAlign();
  virtual int64_t GetDataSize();
  virtual int64_t GetFileSize();
  virtual int64_t GetDataOffset();
  // The bytes in front of the sample data; -1 when not open or read from the internet.
  virtual int ReadHeaderBytes(OVByteBuffer& out);
  // Absolute file offset of a frame, and the frame at an offset; -1 when not open.
  virtual int64_t FramesToBytes(int64_t frame) = 0;
  virtual int64_t BytesToFrames(int64_t offset) = 0;

  // ---- Tags ----
  // "UITS Payload" (any case): the UITS record's text, false without one. Any other
  // name: the ID3v2 field; "Image File" is written to a new temporary file whose path
  // is the value (left for the caller to delete).
  virtual bool GetField(const OVString& name, OVString& value);
  // An ID3v2 field, when the class keeps tags and tag writing is allowed; nothing
  // reaches the file before SaveTags.
  virtual bool SetField(const OVString& name, const OVString& value);
  // Writes a changed ID3v2 tag and UITS record into the file (CAudioFileTags.cpp). True
  // when nothing needed writing, when tag writing is forbidden, and when the save
  // completed; false when it could not be done, with the file as it was unless an
  // in-place rewrite failed part way.
  virtual bool SaveTags(bool removeID3);
  // The ID3v2 tag as text: a header line and one line per frame; empty without a tag.
  virtual OVString DumpTags();

  // ---- Container rules answered per class ----
  // Converts a 32-bit value between host and file order (nothing for little-endian files).
  virtual void ToFileByteOrder(uint32_t& value);
  // Adds delta to the container's size field through an open reader; false when the
  // class has none or the reader is not open.
  virtual bool AdjustHeaderSize(OVReader* reader, int32_t delta);
  // The container's size field; 0 when the class has none.
  virtual uint32_t ReadHeaderSize(OVReader* reader);
  // One zero byte at the reader's position when length is odd.
  virtual bool WritePadByte(OVReader* reader, int64_t length);
  // The four-character id of the ID3 chunk; four zero bytes for classes without chunks.
  virtual void GetID3ChunkId(char id[4]);
  // Sets the container size field to what the chunk list adds up to, growing the file
  // with zero bytes or cutting it to match; *declaredSize becomes that size.
  virtual bool ReconcileContainerSize(uint32_t* declaredSize);
  // Whether ID3v2 fields can be set (false for the classes without tag chunks).
  virtual bool SupportsTags();

  // ---- Format block (the parsers set it) ----
  // bitsAndOptions: the bit count in the low 16 bits, kAudioFormat... options above.
  void SetSampleFormat(uint32_t bitsAndOptions, uint32_t rate, uint32_t channels, bool extensible,
                       uint16_t formatTag, const GUID* subFormat, bool fillLayout);
  // block align = n; bytes per second = rate x n, or channels x bits x rate / 8 for 0.
  void SetBlockAlign(int n);
  // The format of a new object: 16-bit stereo integer PCM at 44100 Hz, layout filled
  // (SetSampleFormat with format tag 0).
  void ResetFormat();
  // Block align and bytes per second again from the channels, container bits and rate,
  // after one of them was changed by hand.
  void RecomputeBlockAlign();
  // The sub-format GUID of AC-3 over S/PDIF (00000092-0000-0010-8000-00AA00389B71).
  static GUID MakeAc3SpdifSubFormat();
  // A count of samples of all channels rounded down to whole frames; 0 without channels.
  int64_t RoundToWholeFrames(int64_t samples) const;
  // The samples of all channels that bytes of sample data hold in whole frames (bytes /
  // bytes per sample / channels x channels); 0 without channels or whole sample bytes,
  // and for a negative count.
  int64_t GetSampleCountForBytes(int64_t bytes) const;
  // Milliseconds that samples of one channel last at the sample rate (count x 1000 /
  // rate, rounded down); -1 without a rate.
  int64_t GetMsForSamples(int64_t samples) const;

  // Bytes after the sample data, and their copy (read from the end of the file).
  int64_t GetTrailingSize() const { return open_ ? trailingSize_ : -1; }
  bool ReadTrailingBytes(OVByteBuffer& out);

  // ---- What the parse found ----
  bool IsOpen() const { return open_; }
  int GetChunkCount() const { return chunks_.GetCount(); }
  const CAudioChunk* GetChunk(int index) const;  // null outside the list
  int GetID3ChunkIndex() const { return id3ChunkIndex_; }
  const CUitsChunk* GetUitsChunk() const { return uits_.Get(); }
  CID3v2Tag& GetTag() { return tag_; }
  const OVString& GetPath() const { return path_; }
  // The type of the path given to Open (OVFilename::GetFileType: an XMLFN text's
  // "FileType", else the extension in lower case); empty before Open and without one.
  OVString GetFileType() const;

 protected:
  CAudioFile();

  // Frame size in bits: block align x 8, else bits x channels.
  int GetFrameBits() const;
  // Forgets what the last parse found (chunks, tag, UITS chunk, sizes, open flag).
  virtual void ResetParse();
  // Checks and finishes a parse: refuses formats without channels or bits, cuts the data
  // to the file and computes the trailing size; the open flag. leadBytes stand between
  // the data offset and the first sample (the AIFF sound-data offset); samples that
  // would begin past the end of the file are refused.
  bool FinishParse(bool found, int64_t leadBytes = 0);

  // Reader helpers: exactly count bytes at the reader's position; seeks that must land.
  bool ReadExactly(void* buffer, int64_t count);
  bool SeekTo(int64_t offset);
  // Appends a chunk to the list; false when the list is full (the parse ends).
  bool AddChunk(const char id[4], uint32_t size, int64_t headerOffset);
  // Reads the format chunk of a WAV or Wave64 file (size data bytes at the reader's
  // position, the extensible tail when there are 40): sets the format; false ends the
  // parse (too short, cut off, or a compressed format in strict mode).
  bool ReadWaveFormatChunk(uint32_t size, int mode);
  // Reads an ID3 chunk's data at the reader's position into the tag (CAudioFileTags.cpp);
  // false when the chunk could not be read (the parse ends).
  bool ReadID3Chunk(int chunkIndex, uint32_t size);
  // Reads a record chunk's payload (its padded data from the reader's position, less the
  // alreadyRead bytes of a signature) into a new UITS chunk; false on a short read.
  bool ReadUitsChunk(const char id[4], int chunkIndex, uint32_t size, uint32_t alreadyRead);
  // Marks that the chunk list does not reach the end of the file in a way a save can
  // build on (a chunk cut short, bytes after the last chunk).
  void SetChunkChainBroken() { chainBroken_ = true; }
  bool MayWriteTags();

  OVOwnedPtr<OVReader> reader_;
  CAudioFormat format_;
  int64_t dataOffset_ = 0;
  int64_t trailingSize_ = 0;
  int64_t fileSize_ = 0;
  bool open_ = false;
  int64_t dataSize_ = 0;
  CID3v2Tag tag_;
  int id3ChunkIndex_ = -1;
  OVString path_;
  OVTypedArray<CAudioChunk> chunks_;
  int tagPermission_ = -1;
  OVOwnedPtr<CUitsChunk> uits_;
  // The mode of the last parse, for the parse after a save.
  int parseMode_ = 0;
  bool chainBroken_ = false;

 private:
  // The steps of SaveTags (CAudioFileTags.cpp); refresh parses the file again after a save.
  bool SaveChanges(bool removeID3, bool refresh);
};

// A new file object of the class the extension names (any case): "aif", "aiff", "aifc"
// AIFF; "au", "snd" AU; "l16" raw PCM with the name's properties "BitDepth" (16),
// "SampleRate" (44100) and "Channels" (2); "w64" Wave64; anything else WAV. The caller
// owns it (DeleteInstance).
CAudioFile* CreateAudioFile(const OVFilename& filename);

// The standard sub-format GUIDs (KSDATAFORMAT_SUBTYPE_PCM, _IEEE_FLOAT, and the one of
// AC-3 over S/PDIF).
extern const GUID kAudioSubFormatPcm;
extern const GUID kAudioSubFormatFloat;
extern const GUID kAudioSubFormatAc3Spdif;
