#include <cstring>
#include <cwchar>

#include "core/OVStringManager.h"
#include "media/id3/CID3v2Tag.h"
#include "media/id3/ID3FileAccess.h"
#include "media/id3/ID3FrameCodec.h"
#include "media/id3/ID3FrameHeader.h"
#include "media/id3/ID3Synchsafe.h"
#include "media/sort/OVParallelSort.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/paths/OVPaths.h"

namespace {

constexpr int64_t kPaddingUnit = 4096;
// The largest tag size a synchsafe header field holds.
constexpr int64_t kMaxTagSize = 0x0FFFFFFF;
// Padding beyond the frames that a save keeps rather than moving the audio.
constexpr int kFileSlack = 8192;
constexpr int kCopyBlock = 262144;

// Frame classes of the written order.
int FrameClass(const CID3v2Frame* frame) {
  if (frame->HasId("COMM")) return 20000;
  if (frame->HasId("TXXX")) return 30000;
  if (frame->GetKind() == kID3KindUnknown) return 40000;
  return 10000;
}

int CompareDescriptions(const OVString& a, const OVString& b) {
  // The tools module's comparison when it is loaded (the order its users see
  // elsewhere); the string manager's otherwise.
  if (OVTextService* service = GetTextService(false)) return service->Compare(a, b, -1, OVTextService::kIgnoreCase);
  return OVStringManager::CompareNoCase(a, b);
}

// The four id bytes in order: the first that differs decides.
int CompareIds(const CID3v2Frame* a, const CID3v2Frame* b) {
  for (int i = 0; i < 4; ++i) {
    const int difference = static_cast<uint8_t>(a->GetId()[i]) - static_cast<uint8_t>(b->GetId()[i]);
    if (difference != 0) return difference;
  }
  return 0;
}

// A frame id written into a version 2.3 or 2.4 tag: a version 2.2 id without a
// successor ends in '?' and is left out.
bool IsWritableId(const CID3v2Frame* frame) { return frame->GetId()[3] != '?'; }

// Reads count bytes from source and writes them to target in blocks; false on any
// shortfall. A read that answers nothing fails: a failed read looks the same as the end
// of the file, and the copy replaces the file.
bool CopyBytes(OVReader* source, OVReader* target, int64_t count) {
  OVByteBuffer block(kCopyBlock);
  while (count > 0) {
    const int want = count > kCopyBlock ? kCopyBlock : static_cast<int>(count);
    const int got = source->Read(block.GetData(), want);
    if (got <= 0 || got > want) return false;
    if (target->Write(block.GetData(), got) != got) return false;
    count -= got;
  }
  return count == 0;
}

}  // namespace

int CID3v2Tag::CompareFrames(CID3v2Frame* a, CID3v2Frame* b) {
  const int classA = FrameClass(a);
  const int classB = FrameClass(b);
  if (classA != classB) return classA - classB;
  if (classA == 20000 || classA == 30000) {
    const int order = CompareDescriptions(a->GetPart(kID3PartDescription), b->GetPart(kID3PartDescription));
    if (order != 0) return order;
  } else if (classA == 40000) {
    const int order = CompareIds(a, b);
    if (order != 0) return order;
  }
  const int positionA = FindMappingIndex(a->GetId(), a->GetPart(kID3PartDescription), kID3MapBuiltIn);
  const int positionB = FindMappingIndex(b->GetId(), b->GetPart(kID3PartDescription), kID3MapBuiltIn);
  if (positionA != positionB) {
    if (positionA < 0) return 1;
    if (positionB < 0) return -1;
    return positionA - positionB;
  }
  // Frames the rules above hold equal (one place in the field map, or none): by id, then
  // by description letter for letter, then in the order the list had, so that every two
  // frames have one order and a tag saved twice is written the same.
  const int byId = CompareIds(a, b);
  if (byId != 0) return byId;
  const int byDescription = std::wcscmp(a->GetPart(kID3PartDescription).GetText(),
                                        b->GetPart(kID3PartDescription).GetText());
  if (byDescription != 0) return byDescription;
  return a->GetListPosition() - b->GetListPosition();
}

int CID3v2Tag::Compare(void* const* a, void* const* b) {
  return CompareFrames(static_cast<CID3v2Frame*>(*a), static_cast<CID3v2Frame*>(*b));
}

bool CID3v2Tag::Render(OVByteBuffer& out, int slack) {
  out.SetSize(0, false);
  // A tag that was there but could not be parsed is never replaced: its frames would
  // be lost.
  if (rawLength_ > 0 && !valid_) return false;

  // Podcast frames follow the ordinary fields.
  if (!GetFieldValue(L"Feed URL", false).IsEmpty()) {
    SetField(L"!@#$% iTunes Podcast Description !@#$%", GetFieldValue(L"Comment", false));
    SetField(L"!@#$% iTunes Podcast Feed URL !@#$%", GetFieldValue(L"Feed URL", false));
    SetField(L"!@#$% iTunes Podcast Episode URL !@#$%", GetFieldValue(L"Episode URL", false));
    SetField(L"!@#$% iTunes Podcast Flag !@#$%", OVString(L"0"));
    SetField(L"!@#$% iTunes Podcast Date !@#$%", GetFieldValue(L"Date", false));
  } else {
    SetField(L"!@#$% iTunes Podcast Description !@#$%", OVString());
    SetField(L"!@#$% iTunes Podcast Feed URL !@#$%", OVString());
    SetField(L"!@#$% iTunes Podcast Episode URL !@#$%", OVString());
    SetField(L"!@#$% iTunes Podcast Flag !@#$%", OVString());
  }

  if (frames_.GetCount() >= 2) {
    for (int i = 0; i < frames_.GetCount(); ++i) frames_[i]->SetListPosition(i);
    OVParallelSort sorter;
    sorter.Sort(this, reinterpret_cast<void**>(frames_.GetData()), frames_.GetCount(), false);
  }

  int64_t frameBytes = 0;
  for (int i = 0; i < frames_.GetCount(); ++i) {
    if (IsWritableId(frames_[i])) frameBytes += kID3v2HeaderLength + frames_[i]->GetData().GetLength();
  }
  const int64_t needed = frameBytes + kID3v2HeaderLength;
  int64_t padding = 0;
  if (valid_ && needed <= rawLength_ && (slack <= 0 || needed >= rawLength_ - slack)) {
    padding = rawLength_ - needed;
  } else {
    padding = kPaddingUnit - needed % kPaddingUnit;
  }
  if (frameBytes + padding > kMaxTagSize) return false;

  out.SetSize(static_cast<int>(needed + padding), true);
  uint8_t* write = out.GetData();
  std::memcpy(write, "ID3", 3);
  write[3] = static_cast<uint8_t>(GetWriteVersion());
  write[4] = 0;
  write[5] = 0;
  EncodeSynchsafe(static_cast<uint32_t>(frameBytes + padding), write + 6);
  write += kID3v2HeaderLength;
  for (int i = 0; i < frames_.GetCount(); ++i) {
    const CID3v2Frame* frame = frames_[i];
    if (!IsWritableId(frame)) continue;
    WriteFrameHeader(frame->GetId(), frame->GetSizeBytes(), frame->GetFlags(), write);
    write += kID3v2HeaderLength;
    const int length = frame->GetData().GetLength();
    if (length > 0) std::memcpy(write, frame->GetData().GetData(), static_cast<size_t>(length));
    write += length;
  }
  return true;
}

bool CID3v2Tag::WriteToFile(const wchar_t* path, bool removeOnly) {
  OVByteBuffer rendered;
  if (!removeOnly && !Render(rendered, kFileSlack)) return false;

  id3::ModuleObject<OVReader> file(id3::CreateLocalFileObject(path));
  if (!file || !file->Open()) return false;

  if (rendered.GetLength() == rawLength_) {
    if (rendered.GetLength() == 0) return true;
    return file->Seek(tagOffset_, 0) == tagOffset_ &&
           file->Write(rendered.GetData(), rendered.GetLength()) == rendered.GetLength();
  }

  // The audio moves: write the file anew beside it and put the copy in its place.
  OVString temporaryPath = RemoveExtensionOfPath(path) + L".xxx";
  MakeUniqueFilename(temporaryPath);
  bool written = false;
  {
    id3::ModuleObject<OVReader> copy(temporaryPath.IsEmpty() ? nullptr : id3::CreateLocalFileObject(temporaryPath));
    written = copy && copy->Create();
    if (written && tagOffset_ > 0) {
      written = tagOffset_ < 0x100000000LL && file->Seek(0, 0) == 0 && CopyBytes(file.Get(), copy.Get(), tagOffset_);
    }
    if (written && rendered.GetLength() > 0) {
      written = copy->Write(rendered.GetData(), rendered.GetLength()) == rendered.GetLength();
    }
    if (written) {
      // Everything after the old tag, to the file's end as its size says.
      const int64_t audioStart = tagOffset_ + rawLength_;
      const int64_t fileSize = file->GetSize();
      written = fileSize >= audioStart && file->Seek(audioStart, 0) == audioStart &&
                CopyBytes(file.Get(), copy.Get(), fileSize - audioStart);
    }
  }
  file.Reset();
  const bool replaced = written && ReplaceFileSafely(path, temporaryPath, 1, true);
  if (!temporaryPath.IsEmpty()) DeleteFileForced(temporaryPath);
  return replaced;
}
