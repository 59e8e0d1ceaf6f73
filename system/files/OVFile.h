#pragma once
// OVFile: one Win32 file handle together with the name and the open parameters it was
// opened with; the system's direct file access. The file loader reads local files
// through it, the folder functions use it for their write test, and text files are
// written and appended with it.
//
// It opens the canonical form of its name's path (CanonicalizePath), so that "file://"
// URLs, '/' separators and the installation-drive alias work as names; the name's
// properties play no part.
//
// Line readers read ahead in blocks; every other operation first gives back what was
// read ahead (the file position is moved back to the end of the last line), so reads,
// writes, seeks and the position always see the position a caller expects.
//
// Every operation reports failure only through its result; a failed read or write
// leaves the file open.
//
// Threading: one object belongs to one thread at a time; nothing is locked.

#include <windows.h>

#include <cstdint>

#include "core/OVHandle.h"
#include "core/OVString.h"
#include "system/paths/OVFilename.h"

class OVFile {
 public:
  // Access bits.
  static constexpr uint32_t kRead = 1;            // GENERIC_READ
  static constexpr uint32_t kWrite = 2;           // GENERIC_WRITE
  static constexpr uint32_t kReadAttributes = 4;  // FILE_READ_ATTRIBUTES
  // Share bits.
  static constexpr uint32_t kShareRead = 1;
  static constexpr uint32_t kShareWrite = 2;
  static constexpr uint32_t kShareDelete = 4;
  // Dispositions; any other value opens an existing file.
  static constexpr int kCreateAlways = 0;
  static constexpr int kCreateNew = 1;
  static constexpr int kOpenAlways = 2;
  static constexpr int kOpenExisting = 3;
  static constexpr int kTruncateExisting = 4;

  // Stores the name and parameters; the file stays closed until Open.
  OVFile(const OVFilename& name, uint32_t access, uint32_t share, int disposition);
  ~OVFile();
  OVFile(const OVFile&) = delete;
  OVFile& operator=(const OVFile&) = delete;

  // Closes a file held open, then opens name with the stored parameters; the result is
  // whether the file is now open.
  bool Open();
  bool OpenAs(const OVFilename& name, uint32_t access, uint32_t share, int disposition);
  // Always true; closing a closed file changes nothing.
  bool Close();
  bool IsOpen() const { return handle_.IsValid(); }
  // The handle, borrowed, with the position where the caller expects it (what the line
  // readers read ahead is given back first).
  HANDLE GetHandle();
  const OVFilename& GetName() const { return name_; }

  // Setters take effect at the next Open.
  void SetName(const OVFilename& name) { name_ = name; }
  void SetAccess(uint32_t access) { access_ = access; }
  void SetShare(uint32_t share) { share_ = share; }
  void SetDisposition(int disposition) { disposition_ = disposition; }
  void SetRandomAccess(bool on) { randomAccess_ = on; }
  void SetSequentialScan(bool on) { sequentialScan_ = on; }
  void SetDeleteOnClose(bool on) { deleteOnClose_ = on; }

  // ---- Bytes ----
  bool Read(void* buffer, int bytes, int* bytesRead);
  bool Write(const void* data, int bytes, unsigned* bytesWritten);
  // True only when every byte was written.
  bool WriteAll(const void* data, int bytes);

  // ---- Text ----
  // The text's UTF-16 units, no terminator and no byte-order mark; true only when all
  // were written (an empty text writes nothing and is true).
  bool WriteText(const OVString& text);
  // The text in the ANSI code page; true only when every byte was written (an empty
  // text writes nothing and is true).
  bool WriteTextAnsi(const OVString& text);
  // The text in UTF-8 in one write; true only when every byte was written.
  bool WriteTextUtf8(const OVString& text);
  // UTF-16 units up to a line feed (read, not kept), a zero unit (read, not kept), or
  // the end of the file. A carriage return before the line feed stays in the line.
  OVString ReadLineWide();
  // out = ReadLineWide(); false only for an empty line at the end of the file.
  bool ReadLine(OVString& out);
  // Bytes up to a line feed (read, not kept) or the end of the file, decoded as UTF-8.
  OVString ReadLineUtf8();

  // ---- Position and size ----
  // SetFilePointerEx with FILE_BEGIN, FILE_CURRENT or FILE_END; the new position, -1
  // when the file is not open or the move fails.
  int64_t Seek(int64_t distance, int moveMethod);
  int64_t GetPosition();  // -1 when not open
  // The open file's size; for a closed file the name's size (OVFilename::GetFileSize
  // with URLs allowed; -1 when it cannot be told).
  int64_t GetSize();
  // The position is at or beyond the size.
  bool IsAtEnd();
  bool SetEnd();
  void Flush();
  bool DeviceControl(DWORD code, void* in, DWORD inSize, void* out, DWORD outSize, unsigned* returned);

 private:
  // Moves the file position back over what the line readers read ahead and forgets it.
  void GiveBackReadAhead();
  // Makes at least one unread byte available; false at the end or on a failed read.
  bool FillReadAhead();
  // ReadLineWide into line, reusing its buffer when line holds it alone.
  void ReadLineInto(OVString& line);

  OVFilename name_;
  uint32_t access_;
  uint32_t share_;
  int disposition_;
  bool randomAccess_ = false;
  bool sequentialScan_ = false;
  bool deleteOnClose_ = false;
  OVFileHandle handle_;
  // Read-ahead of the line readers: bytes [aheadStart_, aheadEnd_) of aheadBuffer_ are
  // read from the file but not yet handed out.
  uint8_t* aheadBuffer_ = nullptr;
  int aheadStart_ = 0;
  int aheadEnd_ = 0;
};
