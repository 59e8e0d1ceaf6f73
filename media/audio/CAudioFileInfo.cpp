/*
 * Adapts a host's name-based requests to one CAudioFile owned through file_. Load creates and
 * opens that file, and Get, Set, GetPropertiesText and Save work on it, returning false while
 * file_ is null. Unload is the shared way back to that empty state, used by a new Load, a failed
 * Load, Destroy and the destructor.
 */
#include "media/audio/CAudioFileInfo.h"

#include "core/OVBoundary.h"
#include "core/OVStringSink.h"
#include "system/paths/OVFilename.h"

CAudioFileInfo::~CAudioFileInfo() { Unload(); }

void CAudioFileInfo::Unload() {
  if (file_ == nullptr) return;
  CAudioFile* file = file_;
  // Cleared before the release, so file_ never points at an instance being deleted.
  file_ = nullptr;
  // Closing writes what was set and not yet saved, as the MP3 plug-in does.
  file->DeleteInstance();
}

void CAudioFileInfo::Destroy(int flags) {
  ovcore::RunAtBoundary("CAudioFileInfo::Destroy", [&] {
    Unload();
    // The destructor's own Unload then finds file_ null and does nothing.
    if ((flags & 1) != 0) delete this;
  });
}

bool CAudioFileInfo::Load(const wchar_t* path) {
  return ovcore::RunAtBoundary("CAudioFileInfo::Load", [&]() -> bool {
    // Runs before the path check, so even a null or empty path closes the previous file.
    Unload();
    if (path == nullptr || *path == 0) return false;
    const OVFilename name(path);
    file_ = CreateAudioFile(name);
    // A file that was created but fails to open is already in file_, so the Unload below frees it.
    if (file_ != nullptr && file_->Open(name.GetPath(), 0) == 0) return true;
    Unload();
    return false;
  });
}

bool CAudioFileInfo::Get(const wchar_t* name, OVStringSink* out) {
  return ovcore::RunAtBoundary("CAudioFileInfo::Get", [&]() -> bool {
    if (file_ == nullptr || name == nullptr || out == nullptr) return false;
    OVString value;
    if (OVString(name) == kOVUITSByteRangeField) {
      // The samples themselves: an AIFF sound-data offset is not part of them.
      const int64_t start = file_->FramesToBytes(0);
      const int64_t size = file_->GetDataSize();
      if (start < 0 || size <= 0) return false;
      // With start 44 and size 1000 this gives "44-1044".
      value.Format(L"%d-%d", OVFormatArg::Int64(start), OVFormatArg::Int64(start + size));
    } else if (!file_->GetField(name, value)) {
      return false;
    }
    out->SetText(value, value.GetLength());
    return true;
  });
}

bool CAudioFileInfo::Set(const wchar_t* name, const wchar_t* value) {
  return ovcore::RunAtBoundary("CAudioFileInfo::Set", [&]() -> bool {
    if (file_ == nullptr || name == nullptr) return false;
    // A null value is passed on as empty text.
    return file_->SetField(name, value != nullptr ? value : L"");
  });
}

bool CAudioFileInfo::GetPropertiesText(OVStringSink* out) {
  return ovcore::RunAtBoundary("CAudioFileInfo::GetPropertiesText", [&]() -> bool {
    if (file_ == nullptr || out == nullptr) return false;
    OVString text;
    text.Format(L"%d Hz, %d bits, %d channels, %d ms\r\n", OVFormatArg(file_->GetSampleRate()),
                OVFormatArg(file_->GetValidBitsPerSample()), OVFormatArg(file_->GetChannels()),
                OVFormatArg::Int64(file_->GetDurationMs()));
    text.Append(file_->DumpTags());
    out->SetText(text, text.GetLength());
    return true;
  });
}

bool CAudioFileInfo::Save() {
  return ovcore::RunAtBoundary("CAudioFileInfo::Save", [&]() -> bool {
    // False keeps the ID3 chunk; true would ask SaveTags to remove it.
    return file_ != nullptr && file_->SaveTags(false);
  });
}

int CAudioFileInfo::ShowRemoveTagsWindow(int, int, int) { return -1; }
