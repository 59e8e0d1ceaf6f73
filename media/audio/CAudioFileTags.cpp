// The tag chunks of chunked containers: reading an ID3 chunk, and SaveTags, which
// writes a changed ID3v2 tag and UITS record back into the file.
//
// A save is planned first and carried out second. The plan says which bytes of the file
// are rewritten where they stand (patches), where the rebuilt part of the file starts
// and what it holds in order (pieces of the file moved towards its start, and new
// chunks), and the size the container's size field must say. The layouts are those of
// the chunk rules: a tag of unchanged size is rewritten in place; otherwise the chunks
// after the first changed chunk move down and the ID3 and UITS chunks follow them at the
// end of the file.
//
// Carrying out a plan never lets a failed step go unnoticed: every seek, read, write and
// truncation must succeed, and the first that does not ends the save with false. Moves
// of up to one buffer are read whole before anything is written. Larger moves go
// through a temporary copy of the file, which replaces it only when complete, so that a
// failure half way leaves the file as it was.

#include <cstring>
#include <vector>

#include "media/audio/AudioByteOrder.h"
#include "media/audio/CAudioFile.h"
#include "media/id3/ID3FileAccess.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVFilename.h"

namespace {

// The slack the tag renderer may leave unused to keep a tag's old length.
constexpr int kRenderSlack = 262144;

// A part of the rebuilt region: bytes of the file (sourceOffset >= 0) or new bytes.
struct SavePiece {
  int64_t sourceOffset = -1;
  int64_t length = 0;
  OVByteBuffer bytes;
};

struct SavePatch {
  int64_t offset = 0;
  OVByteBuffer bytes;
};

struct SavePlan {
  std::vector<SavePatch> patches;  // rewritten where they stand, before writeStart
  int64_t writeStart = -1;         // -1: nothing is rebuilt, the file keeps its length
  std::vector<SavePiece> tail;     // the rebuilt region from writeStart, in order
  int64_t sizeDelta = 0;           // to add to the container's size field

  int64_t MovedBytes() const {
    int64_t moved = 0;
    for (const SavePiece& piece : tail) {
      if (piece.sourceOffset >= 0) moved += piece.length;
    }
    return moved;
  }
  int64_t NewLength(int64_t oldLength) const {
    if (writeStart < 0) return oldLength;
    int64_t length = writeStart;
    for (const SavePiece& piece : tail) length += piece.length;
    return length;
  }
};

SavePiece NewBytes(const OVByteBuffer& bytes) {
  SavePiece piece;
  piece.length = bytes.GetLength();
  piece.bytes = bytes;
  return piece;
}

bool SeekReader(OVReader* reader, int64_t offset) { return reader->Seek(offset, 0) == offset; }

bool WriteAll(OVReader* reader, const uint8_t* bytes, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const int piece = static_cast<int>(count - done < (1 << 30) ? count - done : (1 << 30));
    if (reader->Write(bytes + done, piece) != piece) return false;
    done += piece;
  }
  return true;
}

bool ReadAll(OVReader* reader, uint8_t* bytes, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const int piece = static_cast<int>(count - done < (1 << 30) ? count - done : (1 << 30));
    const int read = reader->Read(bytes + done, piece);
    if (read <= 0) return false;
    done += read;
  }
  return true;
}

// Copies count bytes from offset `from` of source to offset `to` of target in pieces of
// one buffer. Within one file the copy only ever moves towards the start (to <= from), so
// no byte is overwritten before it has been read.
bool CopyRange(OVReader* source, int64_t from, OVReader* target, int64_t to, int64_t count, OVByteBuffer& buffer) {
  if (source == target && to > from) return false;
  if (buffer.GetLength() < CAudioFile::kMoveBufferBytes) buffer.SetSize(CAudioFile::kMoveBufferBytes, false);
  while (count > 0) {
    const int64_t piece = count < CAudioFile::kMoveBufferBytes ? count : CAudioFile::kMoveBufferBytes;
    if (!SeekReader(source, from) || !ReadAll(source, buffer.GetData(), piece)) return false;
    if (!SeekReader(target, to) || !WriteAll(target, buffer.GetData(), piece)) return false;
    from += piece;
    to += piece;
    count -= piece;
  }
  return true;
}

bool ApplyPatches(OVReader* target, const SavePlan& plan) {
  for (const SavePatch& patch : plan.patches) {
    if (!SeekReader(target, patch.offset) || !WriteAll(target, patch.bytes.GetData(), patch.bytes.GetLength())) {
      return false;
    }
  }
  return true;
}

// Writes the rebuilt region of plan into target from writeStart; file pieces are read
// from source. Returns the position after it.
bool WriteTail(OVReader* source, OVReader* target, const SavePlan& plan, int64_t* end) {
  OVByteBuffer buffer;
  int64_t cursor = plan.writeStart;
  for (const SavePiece& piece : plan.tail) {
    if (piece.sourceOffset >= 0) {
      if (!CopyRange(source, piece.sourceOffset, target, cursor, piece.length, buffer)) return false;
    } else if (piece.length > 0) {
      if (!SeekReader(target, cursor) || !WriteAll(target, piece.bytes.GetData(), piece.length)) return false;
    }
    cursor += piece.length;
  }
  *end = cursor;
  return true;
}

// Replaces every file piece of the tail by its bytes, read now; for a small rebuilt
// region, so that everything to move is in memory before the first write.
bool ReadMovedPieces(OVReader* source, SavePlan& plan) {
  for (SavePiece& piece : plan.tail) {
    if (piece.sourceOffset < 0) continue;
    piece.bytes.SetSize(static_cast<int>(piece.length), false);
    if (!SeekReader(source, piece.sourceOffset) || !ReadAll(source, piece.bytes.GetData(), piece.length)) {
      return false;
    }
    piece.sourceOffset = -1;
  }
  return true;
}

// Makes path as a new empty file, refusing a name that exists. The copy of a save is
// then opened as it stands: a file made by truncation (the usual create-or-replace) is
// written out in full by ext4 when it is closed, as a guard for programs that replace
// files by renaming without flushing them; for a copy of a large file that alone took
// longer than writing it.
bool CreateNewEmptyFile(const OVString& path) {
  OVFile file(OVFilename(path), OVFile::kWrite, 0, OVFile::kCreateNew);
  return file.Open();
}

}  // namespace

// ---- Reading ----

bool CAudioFile::ReadID3Chunk(int chunkIndex, uint32_t size) {
  const int64_t position = reader_->GetPosition();
  const int64_t padded = static_cast<int64_t>(size) + (size & 1);
  if (size > kMaxTagChunkBytes) {
    // No tag is that large; such a chunk is left alone, and so is the file.
    SetChunkChainBroken();
    return SeekTo(position + padded);
  }
  OVByteBuffer bytes(static_cast<int>(size));
  if (size > 0 && !ReadExactly(bytes.GetData(), size)) return false;
  tag_.ReadFromBuffer(bytes, position);
  // Some writers count a pad byte into the chunk: try once without the last byte.
  if (!tag_.IsValid() && size >= 2) tag_.ReadFromBytes(bytes.GetData(), static_cast<int>(size) - 1, position);
  id3ChunkIndex_ = chunkIndex;
  return SeekTo(position + padded);
}

// ---- Saving ----

bool CAudioFile::SaveTags(bool removeID3) { return SaveChanges(removeID3, true); }

bool CAudioFile::SaveChanges(bool removeID3, bool refresh) {
  if (!MayWriteTags()) return true;
  const int count = chunks_.GetCount();
  const bool hasID3 = id3ChunkIndex_ >= 0 && id3ChunkIndex_ < count && tag_.GetTagOffset() >= 20;
  const bool removing = removeID3 && hasID3;
  const bool id3Changed = tag_.IsModified() || removing;
  const bool uitsChanged = uits_ && uits_->IsChanged();
  if (!id3Changed && !uitsChanged) return true;

  // Only a chunked container with a consistent chunk list can take the chunks.
  char id3Id[4];
  GetID3ChunkId(id3Id);
  static const char kNoId[4] = {};
  if (std::memcmp(id3Id, kNoId, 4) == 0 || !open_ || count == 0 || chainBroken_) return false;
  if (!reader_ || !reader_->IsOpen() || reader_->IsInternet() || reader_->GetSize() != fileSize_) return false;
  // A read-only file of ours is left alone, whichever way the save would write it.
  const bool ownsFile = reader_.IsOwned() && !path_.IsEmpty();
  const OVString filePath = ownsFile ? OVFilename(path_).GetPath() : OVString();
  if (ownsFile) {
    const DWORD attributes = GetFileAttributesW(filePath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  }
  const CAudioChunk& last = chunks_[count - 1];
  const int64_t chainEnd = last.headerOffset + last.GetTotalLength();
  // The chunks must run to the end of the file: a final pad byte may be missing.
  if (chainEnd != fileSize_ && !(chainEnd == fileSize_ + 1 && (last.size & 1) != 0)) return false;

  const int uitsIndex = uits_ ? uits_->GetListIndex() : CUitsChunk::kNotInList;
  const bool uitsInList = uitsIndex >= 0 && uitsIndex < count;
  const int64_t oldUitsLength = uitsInList ? chunks_[uitsIndex].GetTotalLength() : 0;
  const int64_t newUitsLength = uits_ ? uits_->GetTotalLength() : 0;

  OVByteBuffer tagBytes;
  if (!removing && id3Changed && !tag_.Render(tagBytes, kRenderSlack)) return false;
  const int64_t tagLength = tagBytes.GetLength();
  const int64_t tagPad = tagLength & 1;

  SavePlan plan;
  // The pieces of chunk i as it stands, with its missing final pad byte made up.
  auto addChunk = [&](int i) {
    const CAudioChunk& chunk = chunks_[i];
    SavePiece piece;
    piece.sourceOffset = chunk.headerOffset;
    piece.length = chunk.GetTotalLength();
    if (piece.sourceOffset + piece.length > fileSize_) {
      piece.length = fileSize_ - piece.sourceOffset;
      plan.tail.push_back(piece);
      OVByteBuffer zero(1);
      plan.tail.push_back(NewBytes(zero));
      return;
    }
    plan.tail.push_back(piece);
  };
  // The rebuilt region starts at chunk `start` (moving the chunks after it, less the
  // skipped ones), or at the end of the file when start is not in the list.
  auto rebuildFrom = [&](int start, int skipA, int skipB) {
    if (start >= 0 && start < count) {
      plan.writeStart = chunks_[start].headerOffset;
      for (int i = start + 1; i < count; ++i) {
        if (i != skipA && i != skipB) addChunk(i);
      }
    } else {
      plan.writeStart = fileSize_;
      if (chainEnd > fileSize_) {
        OVByteBuffer zero(1);
        plan.tail.push_back(NewBytes(zero));
      }
    }
  };
  auto addUits = [&]() {
    OVByteBuffer bytes;
    uits_->Render(bytes);
    plan.tail.push_back(NewBytes(bytes));
  };
  auto tagChunkHeader = [&](uint32_t size) {
    OVByteBuffer header(8);
    std::memcpy(header.GetData(), id3Id, 4);
    uint32_t stored = size;
    ToFileByteOrder(stored);
    std::memcpy(header.GetData() + 4, &stored, 4);
    return header;
  };

  bool planned = false;
  if (id3Changed) {
    bool rewriteUits = hasID3 ? uitsChanged : uits_.Get() != nullptr;
    // The tag keeps its chunk's size: rewritten where it stands.
    if (hasID3 && !removing && !(rewriteUits && uitsIndex < id3ChunkIndex_)) {
      const CAudioChunk& id3Chunk = chunks_[id3ChunkIndex_];
      const int64_t oldSize = id3Chunk.size;
      if (tagLength != 0 && (tagLength == oldSize || tagLength == oldSize + (oldSize & 1))) {
        SavePatch data;
        data.offset = id3Chunk.headerOffset + 8;
        data.bytes = tagBytes;
        if (tagPad != 0) data.bytes.AppendFill(0, 1);
        plan.patches.push_back(data);
        if (tagLength != oldSize) {
          SavePatch header;
          header.offset = id3Chunk.headerOffset;
          header.bytes = tagChunkHeader(static_cast<uint32_t>(tagLength));
          plan.patches.push_back(header);
        }
        if (rewriteUits) {
          rebuildFrom(uitsIndex, -1, -1);
          addUits();
          plan.sizeDelta = newUitsLength - oldUitsLength;
        }
        planned = true;
      }
    }
    if (!planned) {
      // The chunks after the first changed chunk move down; the tag and the record
      // follow them. A record in front of the tag is written again behind it.
      if (uits_ && uitsInList && hasID3 && uitsIndex < id3ChunkIndex_) rewriteUits = true;
      const int64_t oldID3Length = hasID3 ? chunks_[id3ChunkIndex_].GetTotalLength() : 0;
      const int64_t id3Delta = removing ? -oldID3Length : tagLength + tagPad + 8 - oldID3Length;
      const int64_t uitsDelta = rewriteUits ? newUitsLength - oldUitsLength : 0;
      const int start = hasID3 ? (id3ChunkIndex_ < uitsIndex ? id3ChunkIndex_ : uitsIndex) : uitsIndex;
      rebuildFrom(start, hasID3 ? id3ChunkIndex_ : -1, rewriteUits ? uitsIndex : -1);
      if (!removing) {
        OVByteBuffer chunk = tagChunkHeader(static_cast<uint32_t>(tagLength));
        chunk.Append(tagBytes.GetData(), tagBytes.GetLength());
        if (tagPad != 0) chunk.AppendFill(0, 1);
        plan.tail.push_back(NewBytes(chunk));
      }
      if (rewriteUits) addUits();
      plan.sizeDelta = id3Delta + uitsDelta;
    }
  } else {
    // Only the record changed: the chunks after it move down and it follows them.
    rebuildFrom(uitsIndex, -1, -1);
    addUits();
    plan.sizeDelta = newUitsLength - oldUitsLength;
  }

  // The container's size field: a field that described the file (with or without its
  // missing pad byte) describes it again; any other is moved by the same delta.
  const int64_t newLength = plan.NewLength(fileSize_);
  const int64_t oldField = ReadHeaderSize(reader_.Get());
  if (oldField + 8 == fileSize_ || oldField + 8 == chainEnd) plan.sizeDelta = newLength - 8 - oldField;
  if (oldField + plan.sizeDelta < 0 || oldField + plan.sizeDelta > 0xFFFFFFFFLL) return false;

  // Where the moves are larger than one buffer and the file has a path of ours, the new
  // layout is written into a copy that replaces the file when complete.
  const int64_t moved = plan.MovedBytes();
  if (moved > kMoveBufferBytes && ownsFile) {
    OVString copyPath = RemoveExtension(filePath) + L".xxx";
    MakeUniqueFilename(copyPath);
    bool written = false;
    {
      OVOwnedPtr<OVReader> copy(id3::CreateSystemFileObject(copyPath), false, true);
      OVByteBuffer buffer;
      int64_t end = 0;
      written = CreateNewEmptyFile(copyPath) && copy->Open() && CopyRange(reader_.Get(), 0, copy.Get(), 0, plan.writeStart, buffer) &&
                ApplyPatches(copy.Get(), plan) && WriteTail(reader_.Get(), copy.Get(), plan, &end) &&
                (plan.sizeDelta == 0 || AdjustHeaderSize(copy.Get(), static_cast<int32_t>(plan.sizeDelta)));
      copy->Close();
    }
    if (!written) {
      DeleteFileForced(copyPath);
      return false;
    }
    // The file is replaced without our handle on it, then opened again.
    reader_.Reset();
    const bool replaced = ReplaceFileSafely(filePath, copyPath, 12, true);
    reader_.Assign(CreateGenericReaderDLL(path_), false, true);
    if (!reader_ || !reader_->Open()) {
      open_ = false;
      return replaced;
    }
    // Unreplaced, the file is as it was and the pending changes stay.
    if (replaced && refresh) AttachReader(nullptr, parseMode_);
    return replaced;
  }

  // In place: a file that must shrink needs a reader that can cut it, asked before the
  // first byte is written.
  OVReader* reader = reader_.Get();
  if (newLength < fileSize_ && !(SeekReader(reader, fileSize_) && reader->Truncate())) return false;
  if (moved <= kMoveBufferBytes && !ReadMovedPieces(reader, plan)) return false;
  bool saved = ApplyPatches(reader, plan);
  if (saved && plan.writeStart >= 0) {
    int64_t end = 0;
    saved = WriteTail(reader, reader, plan, &end) && (end >= fileSize_ || (SeekReader(reader, end) && reader->Truncate()));
  }
  if (saved && plan.sizeDelta != 0) saved = AdjustHeaderSize(reader, static_cast<int32_t>(plan.sizeDelta));
  // The file no longer matches what was parsed (also after a failure part way): read it
  // again, so that nothing is written twice from stale offsets.
  if (refresh || !saved) AttachReader(nullptr, parseMode_);
  return saved;
}

bool CAudioFile::ReconcileContainerSize(uint32_t* declaredSize) {
  if (declaredSize == nullptr || !reader_ || chunks_.GetCount() == 0) return false;
  int64_t sum = 0;
  for (int i = 0; i < chunks_.GetCount(); ++i) sum += chunks_[i].GetTotalLength();
  // The size field counts the form type and the chunks; the file ends after the last.
  const int64_t wanted = sum + 4;
  const int64_t end = sum + 12;
  const int64_t declared = *declaredSize;
  if (wanted > 0xFFFFFFFFLL) return false;
  if (wanted != declared && !AdjustHeaderSize(reader_.Get(), static_cast<int32_t>(wanted - declared))) return false;
  const int64_t size = reader_->GetSize();
  if (size < end) {
    // A cut file grows with zero bytes; one failed write ends it.
    if (reader_->Seek(0, 2) != size) return false;
    const int64_t missing = end - size;
    OVByteBuffer zeros(static_cast<int>(missing < kMoveBufferBytes ? missing : kMoveBufferBytes));
    for (int64_t done = 0; done < missing;) {
      const int piece = static_cast<int>(missing - done < zeros.GetLength() ? missing - done : zeros.GetLength());
      if (reader_->Write(zeros.GetData(), piece) != piece) return false;
      done += piece;
    }
  } else if (size > end && !(SeekTo(end) && reader_->Truncate())) {
    return false;
  }
  *declaredSize = static_cast<uint32_t>(wanted);
  return true;
}
