#include <windows.h>

#include <cstring>

#include "core/OVDateTime.h"
#include "core/OVEncoding.h"
#include "core/OVNumbers.h"
#include "core/OVStringArray.h"
#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FileAccess.h"
#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3Genres.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

// The largest image file "Image File" loads into a tag.
constexpr int64_t kMaxPictureFileBytes = 64 * 1024 * 1024;

// Replay gain: this library stores gain 6 dB above what callers see (the offset the
// files it wrote before carry).
constexpr double kReplayGainOffset = 6.0;

// A number as a frame stores it: fixed decimals, always with a point.
OVString StoredDecimal(double value, int decimals) {
  OVString text;
  text.FormatDouble(value, decimals, true, 0, kDoublePointSeparator);
  return text;
}

// The MIME type of an image file, from the file type of its path (an extension comes in
// lower case, a "FileType" property as it is spelled); only "jpg" becomes "jpeg".
OVString PictureMimeType(const OVString& path) {
  OVString type = GetFileTypeOfPath(path);
  if (type == L"jpg") type = L"jpeg";
  return OVString(L"image/") + type;
}

bool IsAsciiDigits(const OVString& text, int from, int count) {
  if (text.GetLength() < from + count) return false;
  for (int i = from; i < from + count; ++i) {
    if (text[i] < L'0' || text[i] > L'9') return false;
  }
  return true;
}

// A version 2.4 recording time (TDRC: "yyyy", "yyyy-MM", "yyyy-MM-dd" or longer, ISO
// 8601) with its year replaced by year: "2012" over "2009-05-01T10:00" gives
// "2012-05-01T10:00", so that a year set beside a full date keeps the date's month and
// day. The year alone when it is no four-digit year, when old holds no year and month,
// or when old's day is one its month lacks in the new year (29 February).
OVString WithRecordingYear(const OVString& year, const OVString& old) {
  if (year.GetLength() != 4 || !IsAsciiDigits(year, 0, 4) || !IsAsciiDigits(old, 0, 4) || old.GetLength() < 7 ||
      old[4] != L'-' || !IsAsciiDigits(old, 5, 2)) {
    return year;
  }
  const int days = OVDateTime::GetDaysInMonth(OVString::ParseInt(old.Mid(5, 2)), OVString::ParseInt(year));
  if (days == 0) return year;
  if (old.GetLength() >= 10 && old[7] == L'-' && IsAsciiDigits(old, 8, 2) && OVString::ParseInt(old.Mid(8, 2)) > days) {
    return year;
  }
  return year + old.MidToEnd(4);
}

}  // namespace

// ---- Reading ----

void CID3v2Tag::ConvertValueForCaller(const CID3v2FieldMapping& entry, OVString& value) const {
  const uint32_t flags = entry.flags;
  if ((flags & kID3MapCount) != 0) value.RemoveAfter(L'/', true);
  if ((flags & kID3MapGenre) != 0) value = ReadGenreText(value);
  if ((flags & kID3MapPeak) != 0) value.ReplaceNoCase(L"replaygain_track_peak", L"");
  if ((flags & kID3MapGain) != 0 && !value.IsEmpty()) {
    value.ReplaceNoCase(L"db", L"");
    value.ReplaceNoCase(L"replaygain_track_gain", L"");
    value.Trim();
    value.FormatDouble(OVString::ParseDouble(value, nullptr, true) - kReplayGainOffset, 6, true);
  }
  if ((flags & kID3MapDate) != 0 && !value.IsEmpty()) {
    OVDateTime date;
    if (date.FromText(value, 0)) {
      value.FromDouble(date.GetValue());
    } else {
      value.Empty();
    }
  }
  if ((flags & kID3MapBytes) != 0 && !value.IsEmpty()) {
    OVByteBuffer bytes;
    bytes.FromBase64(value);
    value.FromBuffer(bytes, 0);
  }
}

bool CID3v2Tag::GetField(const wchar_t* name, OVPropertySet& out, int flags) {
  out.Clear();
  OVPtrArray entries;
  OVPtrArray frames;
  if (!CollectFrames(name, entries, frames, true, true)) return false;
  const auto* entry = static_cast<const CID3v2FieldMapping*>(entries[0]);
  auto* frame = static_cast<CID3v2Frame*>(frames[0]);
  out.Assign(frame->GetParts());
  if ((flags & kID3FieldRaw) == 0) {
    OVString value = out.GetString(kID3PartValue, L"");
    ConvertValueForCaller(*entry, value);
    out.SetString(kID3PartValue, value, false);
  }
  return true;
}

OVString CID3v2Tag::GetFieldValue(const wchar_t* name, bool raw) {
  OVPropertySet parts;
  if (!GetField(name, parts, raw ? kID3FieldRaw : 0)) return OVString();
  return parts.GetString(kID3PartValue, L"");
}

bool CID3v2Tag::GetFieldText(const wchar_t* name, OVStringSink* text, bool* handled) {
  if (handled != nullptr) *handled = false;
  if (name != nullptr && std::wcscmp(name, kID3ImageFileField) == 0) return GetPictureFile(text, handled);
  OVPropertySet parts;
  if (!GetField(name, parts, 0)) return false;
  const OVString value = parts.GetString(kID3PartValue, L"");
  if (text != nullptr) text->SetText(value, value.GetLength());
  if (handled != nullptr) *handled = true;
  return true;
}

bool CID3v2Tag::GetPictureFile(OVStringSink* text, bool* done) {
  if (done != nullptr) *done = false;
  OVPtrArray entries;
  OVPtrArray frames;
  if (!CollectFrames(kID3ImageFileField, entries, frames, true, true)) return false;
  auto* frame = static_cast<CID3v2Frame*>(frames[0]);
  OVByteBuffer image;
  if (!frame->GetPictureData(image)) return false;
  const OVString path = MakeTempFilename(L"MP3 Image", PictureFileExtension(frame->GetPart(kID3PartMimeType)), true, true,
                                        GetSystemTempFolder());
  if (path.IsEmpty() || !id3::SaveFileBytes(path, image)) {
    if (!path.IsEmpty()) DeleteFileForced(path);
    return false;
  }
  if (text != nullptr) text->SetText(path, path.GetLength());
  if (done != nullptr) *done = true;
  return true;
}

// ---- Writing ----

bool CID3v2Tag::ConvertValueForFrame(const CID3v2FieldMapping& entry, const OVString& old, OVString& value) const {
  const uint32_t flags = entry.flags;
  if ((flags & kID3MapCount) != 0) {
    // Keep the total the frame held ("4" over "3/12" becomes "4/12"), unless the new
    // value brings its own.
    const int slash = old.FindChar(L'/');
    if (slash >= 0 && value.FindChar(L'/') < 0) {
      value = OVString(L"%s/%d", value, OVString::ParseInt(old.MidToEnd(slash + 1)));
    }
  } else if ((flags & kID3MapGain) != 0) {
    const double gain = OVString::ParseDouble(value, nullptr, true);
    if (gain == 0) {
      value.Empty();
    } else {
      const double stored = gain + kReplayGainOffset;
      value = OVString(stored >= 0 ? L"+" : L"") + StoredDecimal(stored, 2) + L" dB";
    }
  } else if ((flags & kID3MapPeak) != 0) {
    value = StoredDecimal(OVString::ParseDouble(value, nullptr, true), 6);
  } else if ((flags & kID3MapDate) != 0) {
    value = OVDateTime(OVString::ParseDouble(value, nullptr, true)).FormatISO8601(false, true);
  } else if ((flags & kID3MapBytes) != 0) {
    const int length = GetUtf8Length(value, true);
    OVByteBuffer bytes(length);
    WideToUtf8(value, reinterpret_cast<char*>(bytes.GetData()), true);
    value.FromBytesBase64(bytes);
  }
  return true;
}

int CID3v2Tag::RemoveFrame(CID3v2Frame* frame) {
  for (int i = 0; i < frames_.GetCount(); ++i) {
    if (frames_[i] == frame) {
      frames_.RemoveAt(i);
      return 1;
    }
  }
  return 0;
}

bool CID3v2Tag::SetField(const wchar_t* name, const OVString& value) {
  if (name == nullptr) return false;
  const OVString old = GetFieldValue(name, true);

  // The frames the new value replaces (frames of kept-on-set entries stay).
  OVPtrArray entries;
  OVPtrArray found;
  CollectFrames(name, entries, found, true, false);
  OVPtrArray replaced;
  for (int i = 0; i < found.GetCount(); ++i) {
    const auto* entry = static_cast<const CID3v2FieldMapping*>(entries[i]);
    if ((entry->flags & kID3MapKeptOnSet) == 0) replaced.Add(found[i]);
  }

  const int version = GetWriteVersion();
  // Version 2.4 has no frame of its own for a year (TYER is gone): "Year" replaces the
  // year of the recording time, TDRC, and any stray TYER. An empty year removes only
  // TYER: the recording time is also the "Date" field's, and a host that writes back
  // the empty year it read (nothing answers "Year" from TDRC) must not lose the date.
  OVString recordingTime = value;
  recordingTime.Trim();
  const bool yearIn24 =
      version >= 4 && OVStringManager::CompareNoCase(name, L"Year") == 0 && !recordingTime.IsEmpty();
  if (yearIn24) {
    OVString old;
    for (int i = 0; i < frames_.GetCount(); ++i) {
      if (!frames_[i]->HasId("TDRC")) continue;
      if (old.IsEmpty()) old = frames_[i]->GetPart(kID3PartValue);
      replaced.Add(frames_[i]);
    }
    recordingTime = WithRecordingYear(recordingTime, old);
  }
  OVString newValue = value;
  if (std::wcscmp(name, L"Date") == 0 && version < 4 && !newValue.IsEmpty()) {
    // Version 2.3 has no frame for a bare year under "Date"; "Year" writes one.
    if (OVDateTime(OVString::ParseDouble(newValue, nullptr, true)).IsYearOnly()) newValue.Empty();
  } else if (std::wcscmp(name, L"Feed URL") == 0) {
    SetField(L"iTunes Podcast Flag", value.IsEmpty() ? OVString() : OVString(L"0"));
  }

  // Build first, so that a value that cannot be stored (a picture file that cannot be
  // loaded) leaves the field as it was.
  OVObjArray<CID3v2Frame> added;
  bool sourceUnreadable = false;
  if (!newValue.IsEmpty()) {
    const int mask = version >= 4 ? kID3MapWrittenIn24 : kID3MapWrittenIn23;
    int cursor = 0;
    while (const CID3v2FieldMapping* entry = FindMapping(name, cursor, true, mask)) {
      OVString converted = newValue;
      ConvertValueForFrame(*entry, old, converted);
      OVStringArray values;
      if ((entry->flags & kID3MapList) != 0) {
        values.Split(converted, L";", true);
      } else {
        values.Add(converted);
      }
      const int kind = GetFrameKind(entry->frameId);
      OVByteBuffer body;
      if (kind == kID3KindPicture) {
        OVByteBuffer image;
        if (!id3::LoadFileBytes(converted, kMaxPictureFileBytes, image) || image.GetLength() == 0) {
          sourceUnreadable = true;
          continue;
        }
        BuildPictureFrameData(body, image, PictureMimeType(converted), 3);
      } else if (!BuildFrameContents(kind, entry->description, values, body)) {
        continue;
      }
      if (body.GetLength() == 0) continue;
      CID3v2Frame* frame = new CID3v2Frame();
      frame->Build(entry->frameId, body, version);
      added.Add(frame);
    }
    if (sourceUnreadable && added.GetCount() == 0) return false;
  }
  if (yearIn24) {
    static const char kRecordingTime[4] = {'T', 'D', 'R', 'C'};
    OVStringArray values;
    values.Add(recordingTime);
    OVByteBuffer body;
    if (BuildFrameContents(GetFrameKind(kRecordingTime), OVString(), values, body) && body.GetLength() > 0) {
      CID3v2Frame* frame = new CID3v2Frame();
      frame->Build(kRecordingTime, body, version);
      added.Add(frame);
    }
  }

  bool changed = false;
  for (int i = 0; i < replaced.GetCount(); ++i) {
    if (RemoveFrame(static_cast<CID3v2Frame*>(replaced[i])) > 0) changed = true;
  }
  const bool addedAny = added.GetCount() > 0;
  added.SetOwnsElements(false);
  for (int i = 0; i < added.GetCount(); ++i) frames_.Add(added[i]);
  if (addedAny) changed = true;
  if (changed) modified_ = true;
  return addedAny;
}

// ---- Display ----

OVString CID3v2Tag::DescribeFrame(int index) {
  CID3v2Frame* frame = GetFrame(index);
  if (frame == nullptr) return GetLocalizedString(L"<invalid frame>");
  OVString line = frame->GetIdText();

  OVString description = frame->GetPart(kID3PartDescription);
  if (description.IsEmpty()) {
    const int position = FindMappingIndex(frame->GetId(), L"", -1);
    if (position >= 0) description = GetMapping(position)->fieldName;
  }
  description.Trim();
  if (description.CompareBeginning(L"Auralith: ", false) == 0) description.RemoveLeft(10);
  if (description.GetLength() > 20) description = description.Left(18) + L"..";
  if (!description.IsEmpty()) line += OVString(L" (") + description + L")";

  OVString pictureType = frame->GetPart(kID3PartPictureType);
  if (!pictureType.IsEmpty()) {
    if (pictureType.ToInt() == 3) pictureType = GetLocalizedString(L"Cover");
    line += OVString(L" (") + pictureType + L")";
  }

  // Pictures and private data are shown as base64 only when that is short; a large
  // body tells without making the text.
  const bool bulk = frame->GetKind() == kID3KindPicture || frame->GetKind() == kID3KindPrivate;
  OVString value;
  if (frame->GetKind() == kID3KindUnknown || !frame->HasParts()) {
    value = GetLocalizedString(L"<unknown data type>");
  } else if (bulk && frame->GetData().GetLength() > 4096) {
    value = GetLocalizedString(L"<too large to display>");
  } else if ((value = frame->GetPart(kID3PartValue)).GetLength() > 128) {
    value = GetLocalizedString(L"<too large to display>");
  }
  value.Replace(L"\r\n", L"\\n");
  value.Replace(L"\n", L"\\n");
  line += OVString(L": ") + value;
  return line;
}
