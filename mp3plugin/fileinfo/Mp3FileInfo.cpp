/*
 * Holds the tags and stream facts of one MP3 file, answers them by field name and writes changed
 * tags back late. Load scans the file and reads its tags, Set changes them in memory only, and
 * Save writes them as the save modes allow and then empties the state. Load and Destroy call Save
 * first, so pending edits are dealt with before another file or the end of the object. Whether the
 * file had each tag when it was loaded steers both the saving and the properties text.
 */
#include "mp3plugin/fileinfo/Mp3FileInfo.h"

#include <windows.h>

#include "core/OVByteBuffer.h"
#include "core/OVPropertySet.h"
#include "core/OVStringSink.h"
#include "mp3plugin/options/Mp3OptionsDialog.h"
#include "mp3plugin/options/RemoveTagsWindow.h"
#include "mp3plugin/readers/HeadCacheReader.h"
#include "mp3plugin/readers/ReaderOwner.h"
#include "system/paths/OVFilename.h"

namespace {

constexpr wchar_t kImageFile[] = L"Image File";

// False without a sink, so callers can return the result directly as "answered".
bool WriteAnswer(OVStringSink* out, const OVString& text) {
  if (out == nullptr) return false;
  out->SetText(text.GetText(), text.GetLength());
  return true;
}

// A field the tag does not have gives an empty string, so its line in the properties text stays,
// without a value.
OVString FieldValue(CID3Tag& tag, const wchar_t* name) {
  OVPropertySet field;
  if (!tag.GetField(name, field, 0)) return OVString();
  return field.GetString(L"Value", L"");
}

// A save mode that writes a changed tag: always, or into a tag the file had.
bool Writes(int mode, bool had) { return mode == 0 || (mode == 1 && had); }

}  // namespace

Mp3FileInfo::Mp3FileInfo(OVPluginHost* host) : host_(host) {
  // The modes are copied once per object; options changed later do not reach an object that
  // already exists.
  const Mp3TagSettings settings = Mp3TagSettings::Read();
  // Stored values are kept as they are; a mode outside 0-3 then writes nothing.
  id3v1SaveMode_ = settings.id3v1SaveMode;
  id3v2SaveMode_ = settings.id3v2SaveMode;
  ignoreID3v2_ = settings.ignoreID3v2 ? 1 : 0;
  tags_.GetID3v1Tag().Clear();
}

// Only the picture file goes here. Pending edits are written by Destroy, not by the destructor.
Mp3FileInfo::~Mp3FileInfo() { RemovePictureFile(); }

void Mp3FileInfo::Destroy(int flags) {
  Save();
  if ((flags & 1) != 0) delete this;
}

OVString Mp3FileInfo::FilePath() const { return OVFilename(path_).GetPath(); }

bool Mp3FileInfo::Load(const wchar_t* path) {
  // This comes before the path is checked, so even a call that fails ends the previous file's
  // state and leaves no path behind.
  Save();
  if (path == nullptr || *path == L'\0' || host_ == nullptr) return false;
  ovmp3::ReaderOwner reader(host_->OpenReader(path, false));
  if (!reader || !reader->Open()) return false;
  if (!reader->IsAbortable() && !reader->IsInternet()) {
    reader.Reset(new HeadCacheReader(reader.Release(), true));
  }
  if (scanner_.Scan(reader.Get()) != 0) return false;
  // The path is kept only once the scan has succeeded; Save writes nothing while it is empty.
  path_ = path;
  hadID3v2_ = 0;
  if (ignoreID3v2_ == 0 && scanner_.GetID3v2Size() > 0) {
    OVByteBuffer bytes;
    const int size = scanner_.GetID3v2Size();
    // The tag counts as present only when the buffer was allocated, the seek landed on the tag,
    // all its bytes were read and they parsed. Otherwise the load goes on as if the file had no
    // ID3v2 tag.
    if (bytes.SetSize(size, false) && reader->Seek(scanner_.GetID3v2Position(), 0) == scanner_.GetID3v2Position() &&
        ovmp3::ReadFully(reader.Get(), bytes.GetData(), size) == size) {
      hadID3v2_ = tags_.GetID3v2Tag().ReadFromBuffer(bytes, scanner_.GetID3v2Position()) ? 1 : 0;
    }
  }
  hadID3v1_ = tags_.GetID3v1Tag().Read(reader.Get()) ? 1 : 0;
  return true;
}

bool Mp3FileInfo::Save() {
  bool ok = true;
  CID3v2Tag& id3v2 = tags_.GetID3v2Tag();
  CID3v1Tag& id3v1 = tags_.GetID3v1Tag();
  // Without a change to either tag nothing is written, whatever the modes. A change to one tag is
  // enough to let mode 3 act on the other.
  if (!path_.IsEmpty() && (id3v2.IsModified() || id3v1.IsModified())) {
    const OVString file = FilePath();
    // The ID3v2 tag (where the UITS record lives) first: it may rewrite the file.
    if (id3v2.IsModified() && Writes(id3v2SaveMode_, hadID3v2_ != 0)) {
      // The call stands before "&& ok" so that it is made in any case: a failure with one tag does
      // not keep the other from being written, but the result stays false.
      ok = id3v2.WriteToFile(file, false) && ok;
    } else if (id3v2SaveMode_ == 3 && hadID3v2_ != 0) {
      // Mode 3 takes out a tag the file had, the same call that Control makes to remove tags. Mode
      // 2 matches neither branch and leaves the tag in the file alone.
      ok = id3v2.WriteToFile(file, true) && ok;
    }
    if (id3v1.IsModified() && Writes(id3v1SaveMode_, hadID3v1_ != 0)) {
      ok = id3v1.WriteToFile(file, false) && ok;
    } else if (id3v1SaveMode_ == 3 && hadID3v1_ != 0) {
      ok = id3v1.WriteToFile(file, true) && ok;
    }
  }
  // The state is emptied after a failed or skipped write too, so those edits are gone and the
  // return value is the only sign of a failure. With the path empty, a second Save writes nothing.
  id3v2.Clear();
  id3v1.Clear();
  path_.Empty();
  hadID3v1_ = 0;
  hadID3v2_ = 0;
  RemovePictureFile();
  return ok;
}

void Mp3FileInfo::RemovePictureFile() {
  if (pictureFile_.IsEmpty()) return;
  // DeleteFileW refuses a read-only file, so the attributes are reset first.
  SetFileAttributesW(pictureFile_, FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(pictureFile_);
  pictureFile_.Empty();
}

bool Mp3FileInfo::Set(const wchar_t* name, const wchar_t* value) {
  if (name == nullptr) return false;
  const OVString text(value);
  // A picture is refused at once when Save would not write it: in modes 2 and 3, or in mode 1 for
  // a file without an ID3v2 tag. An empty value passes, and other fields are not checked this way.
  if (wcscmp(name, kImageFile) == 0 && !text.IsEmpty() && !Writes(id3v2SaveMode_, hadID3v2_ != 0)) return false;
  return tags_.SetField(name, text);
}

bool Mp3FileInfo::Get(const wchar_t* name, OVStringSink* out) {
  if (name == nullptr || out == nullptr) return false;
  const MpegFrameHeader& first = scanner_.GetFirstFrame();
  const OVString key(name);
  if (key == kImageFile) {
    // One picture file per object: written on the first ask, removed with the loaded
    // state or the object.
    if (pictureFile_.IsEmpty() || GetFileAttributesW(pictureFile_) == INVALID_FILE_ATTRIBUTES) {
      // The file may have been deleted from outside since the last ask; its old name is dropped
      // before a new file is made.
      pictureFile_.Empty();
      OVStringSink sink(&pictureFile_);
      bool done = false;
      // Both the return value and the done flag must be true, or the name is emptied again so that
      // the next ask starts afresh.
      if (!tags_.GetID3v2Tag().GetPictureFile(&sink, &done) || !done) {
        pictureFile_.Empty();
        return false;
      }
    }
    return WriteAnswer(out, pictureFile_);
  }
  if (key == L"Bitrate") return WriteAnswer(out, OVString(scanner_.GetBitRate()));
  if (key == L"Duration") {
    OVString seconds;
    // The scanner counts milliseconds: 215040 becomes 215.04 seconds.
    seconds.FormatDouble(scanner_.GetDuration() / 1000.0, 3);
    return WriteAnswer(out, seconds);
  }
  if (key == L"Channels") return WriteAnswer(out, OVString(first.channels));
  if (key == L"Sample Rate") return WriteAnswer(out, OVString(first.sampleRate));
  if (key == L"Bit Depth") return WriteAnswer(out, L"16");
  if (key == L"Compression") {
    OVString version;
    // Version codes are ten times the version: 10, 20 and 25 give 1.0, 2.0 and 2.5.
    version.FormatDouble(first.versionCode / 10.0, 1);
    OVString text;
    text.Format(L"%s (MPEG-%s Layer %d)", scanner_.IsVbr() ? L"VBR" : L"CBR", version, first.layer);
    return WriteAnswer(out, text);
  }
  if (key == L"Gapless Header") return WriteAnswer(out, OVString(scanner_.GetEncoderDelay()));
  if (key == L"Gapless Footer") return WriteAnswer(out, OVString(scanner_.GetEncoderPadding()));
  if (key == L"UITS Media Hash Byte Range") {
    OVString range;
    range.Format(L"%d-%d", OVFormatArg::Int64(scanner_.GetAudioStart()), OVFormatArg::Int64(scanner_.GetAudioEnd()));
    return WriteAnswer(out, range);
  }
  OVPropertySet field;
  // Names not answered above go to the tags, so a tag field that shares a name with a stream fact
  // is never reached.
  if (!tags_.GetField(name, field, 0)) return false;
  const OVString value = field.GetString(L"Value", L"");
  // An empty value is reported like a missing field.
  if (value.IsEmpty()) return false;
  return WriteAnswer(out, value);
}

bool Mp3FileInfo::GetPropertiesText(OVStringSink* out) {
  const MpegFrameHeader& first = scanner_.GetFirstFrame();
  OVString text;
  // MPEG-2.5 needs its own case, as the integer division below would turn 25 into 2.
  if (first.versionCode == 25) {
    text = L"MPEG-2.5 ";
  } else {
    text.Format(L"MPEG-%d ", first.versionCode / 10);
  }
  text.AppendFormat(L"Layer %d\r\n", first.layer);
  text.AppendFormat(L"%d Kbit %s\r\n", scanner_.GetBitRate(), scanner_.IsVbr() ? L"VBR" : L"CBR");
  static constexpr const wchar_t* kModes[4] = {L"Stereo", L"Joint stereo", L"Dual channel", L"Mono"};
  text.AppendFormat(L"%.1f Khz ", OVFormatArg::Double(first.sampleRate / 1000.0));
  // The mask keeps the index within the four names.
  text.AppendFormat(L"%s\r\n\r\n", kModes[first.channelMode & 3]);
  text.AppendFormat(L"Copyrighted: %s\r\n", first.copyright ? L"Yes" : L"No");
  text.AppendFormat(L"Original: %s\r\n", first.original ? L"Yes" : L"No");
  text.AppendFormat(L"Protected by CRC: %s\r\n", first.hasCrc ? L"Yes" : L"No");
  text.AppendFormat(L"Encoder: %s\r\n", scanner_.GetEncoderName());
  if (scanner_.GetEncoderDelay() > 0 || scanner_.GetEncoderPadding() > 0) {
    text.AppendFormat(L"Gapless: Yes (%d start, %d end)\r\n", scanner_.GetEncoderDelay(), scanner_.GetEncoderPadding());
  } else {
    text += L"Gapless: No\r\n";
  }
  text += L"\r\n";
  CID3v1Tag& id3v1 = tags_.GetID3v1Tag();
  // The section depends on the tag found at load, while the values come from the tag in memory, so
  // edits not yet saved show here.
  if (hadID3v1_ != 0) {
    text += L"ID3v1 Tag: (128 bytes)\r\n";
    static constexpr const wchar_t* kFields[][2] = {{L"   Name: %s\r\n", L"Name"},       {L"   Artist: %s\r\n", L"Artist"},
                                                    {L"   Album: %s\r\n", L"Album"},     {L"   Year: %s\r\n", L"Year"},
                                                    {L"   Comment: %s\r\n", L"Comment"}, {L"   Track #: %s\r\n", L"Track #"}};
    for (const auto& field : kFields) text.AppendFormat(field[0], FieldValue(id3v1, field[1]));
    text.AppendFormat(L"   Genre: %s (%d)\r\n", FieldValue(id3v1, L"Genre"), id3v1.GetGenreByte());
  } else {
    text += L"ID3v1 Tag: none\r\n";
  }
  CID3v2Tag& id3v2 = tags_.GetID3v2Tag();
  if (ignoreID3v2_ != 0) {
    text += L"ID3v2 Tag: Unknown (ignoring ID3v2)\r\n";
  } else if (hadID3v2_ != 0 && id3v2.IsValid()) {
    const int major = id3v2.GetMajorVersion();
    text.AppendFormat(L"%s Tag: (%d bytes)\r\n", major == 3 ? L"ID3v2.3" : major == 4 ? L"ID3v2.4" : L"ID3v2",
                      id3v2.GetRawTagLength());
    for (int i = 0; i < id3v2.GetFrameCount(); ++i) {
      const OVString line = id3v2.DescribeFrame(i);
      if (!line.IsEmpty()) text += OVString(L"  ") + line + L"\r\n";
    }
  } else {
    text += L"ID3v2 Tag: none\r\n";
  }
  WriteAnswer(out, text);
  return true;
}

// Code 0 removes tags from the file at once, whatever the save modes: value 0 both, 1 the ID3v1
// tag, 2 the ID3v2 tag. It needs a loaded file, and -1 stands for a bad value or a failed write.
int Mp3FileInfo::Control(int code, int value, int) {
  switch (code) {
    case 0: {
      if (value < 0 || value > 2) return -1;
      if (path_.IsEmpty()) return -1;
      const OVString file = FilePath();
      bool ok = true;
      if (value == 0 || value == 2) ok = tags_.GetID3v2Tag().WriteToFile(file, true) && ok;
      if (value == 0 || value == 1) ok = tags_.GetID3v1Tag().WriteToFile(file, true) && ok;
      return ok ? 0 : -1;
    }
    case 1:
      // Answers 1 when a changed ID3v2 tag would not be written: in mode 2, or in mode 1 when the
      // file had none.
      return id3v2SaveMode_ == 2 || (id3v2SaveMode_ == 1 && hadID3v2_ == 0) ? 1 : -1;
    case 2:
      // Only asks: the host hands the answer to code 0.
      return AskRemoveTagsMode();
    default:
      return -1;
  }
}
