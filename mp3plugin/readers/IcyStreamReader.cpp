#include "mp3plugin/readers/IcyStreamReader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kTitleMarker[] = "StreamTitle='";
constexpr char kTitleEnd[] = "';";
constexpr char kUrlMarker[] = "StreamUrl='";
// Leading entries of the block positions: 0, the header length, the first block and the
// second one as an empty first block puts it.
constexpr int kLeadingBlockEntries = 4;
// A block without a title or URL whose bytes hold more control characters than this is
// audio read out of step, not metadata.
constexpr int kMaxControlBytes = 5;
// Good blocks in a row that re-establish the block rhythm after a bad one.
constexpr int kGoodBlocksForSync = 5;

// Control bytes other than the zero padding and white space.
int CountControlBytes(const std::string& block) {
  int count = 0;
  for (unsigned char byte : block) {
    if (byte != 0 && byte != '\t' && byte != '\r' && byte != '\n' && (byte < 0x20 || byte == 0x7F)) ++count;
  }
  return count;
}

OVString TrimmedBetween(const OVString& text, const wchar_t* open) {
  OVString value = text.GetBetween(open, L"\n");
  value.Trim();
  return value;
}

}  // namespace

IcyStreamReader::IcyStreamReader(OVReader* inner, bool owns) : inner_(inner), ownership_(owns ? 1 : 0) {
  interval_ = ovmp3::GetResponseValue(inner_, L"icy-metaint").ToInt();
  if (interval_ > 0) {
    title_ = ovmp3::GetResponseValue(inner_, L"icy-name");
    headerLength_ = 0;
  } else {
    interval_ = 0;
    FindRawHeader();
  }
  if (interval_ < 0) interval_ = 0;
  const int64_t header = headerLength_;
  blockPositions_.Add(0);
  blockPositions_.Add(header);
  blockPositions_.Add(header + interval_);
  blockPositions_.Add(header + 2 * static_cast<int64_t>(interval_) + 1);
  bytesToMetadata_ = header - inner_->GetPosition() + interval_;
}

IcyStreamReader::~IcyStreamReader() {
  if ((ownership_ & 1) != 0) inner_->Destroy(1);
}

void IcyStreamReader::FindRawHeader() {
  const int count = inner_->IsInternet() ? 512 : 1024;
  const int64_t position = inner_->GetPosition();
  if (position != 0 && inner_->Seek(0, 0) != 0) return;
  std::vector<char> raw(static_cast<size_t>(count));
  const int got = ovmp3::ReadFully(inner_, raw.data(), count);
  inner_->Seek(position, 0);
  if (got <= 1) return;
  // The last byte read becomes the end of the text; zero bytes before it break lines.
  std::string bytes(raw.data(), static_cast<size_t>(got - 1));
  for (char& byte : bytes) {
    if (byte == 0) byte = '\n';
  }
  OVString text;
  text.FromAnsi(bytes.data(), static_cast<int>(bytes.size()), false);
  text.RemoveChar(L'\r');
  OVString name = TrimmedBetween(text, L"Song-Name:");
  if (name.IsEmpty()) name = TrimmedBetween(text, L"icy-name:");
  const OVString artist = TrimmedBetween(text, L"Artist-Name:");
  const OVString interval = TrimmedBetween(text, L"icy-metaint:");
  if (name.IsEmpty() && artist.IsEmpty() && interval.IsEmpty()) return;
  if (!name.IsEmpty()) title_ = name;
  if (!artist.IsEmpty()) artist_ = artist;
  if (!interval.IsEmpty()) interval_ = interval.ToInt();
  const std::string original(raw.data(), static_cast<size_t>(got));
  size_t end = original.find("\r\n\r\n");
  if (end != std::string::npos) {
    headerLength_ = static_cast<int>(end + 4);
  } else if ((end = original.find("\n\n")) != std::string::npos) {
    headerLength_ = static_cast<int>(end + 2);
  }
}

int IcyStreamReader::Read(void* buffer, int bytes) {
  if (interval_ <= 0) return inner_->Read(buffer, bytes);
  if (bytes <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  const int64_t start = inner_->GetPosition();
  int64_t consumed = 0;
  int delivered = 0;
  int last = 0;
  bool recovered = false;
  while (delivered < bytes) {
    if (bytesToMetadata_ <= 0) {
      const int64_t position = start + consumed;
      const int count = blockPositions_.GetCount();
      if (count == 0 || position > blockPositions_[count - 1]) AddBlockPosition(position);
      const int taken = ReadMetadataBlock(position);
      if (taken < 0) {
        // Once per call: the recovery ends on position, which must then be audio.
        if (recovered) break;
        recovered = true;
        RecoverMetadataSync(position);
        if (bytesToMetadata_ <= 0) break;
      } else if (taken == 0) {
        break;  // the stream ended where a block was due
      } else {
        consumed += taken;
      }
    }
    const int wanted = static_cast<int>(std::min<int64_t>(bytes - delivered, bytesToMetadata_));
    last = inner_->Read(out + delivered, wanted);
    if (last <= 0) break;
    bytesToMetadata_ -= last;
    delivered += last;
    consumed += last;
  }
  return delivered > 0 ? delivered : std::min(last, 0);
}

int IcyStreamReader::ReadMetadataBlock(int64_t position) {
  uint8_t lengthByte = 0;
  if (inner_->Read(&lengthByte, 1) != 1) return 0;
  const int length = lengthByte * 16;
  int got = 0;
  if (length > 0) {
    std::string block(static_cast<size_t>(length), '\0');
    got = ovmp3::ReadFully(inner_, block.data(), length);
    block.resize(static_cast<size_t>(got));
    const size_t at = block.find(kTitleMarker);
    if (at != std::string::npos) {
      const size_t begin = at + strlen(kTitleMarker);
      const size_t end = block.find(kTitleEnd, begin);
      if (end != std::string::npos) {
        const int count = static_cast<int>(std::min<size_t>(end - begin, kMaxTitleBytes));
        OVString title;
        title.FromAnsi(block.data() + begin, count, true);
        title_ = title;
        const int titles = titlePositions_.GetCount();
        if (titles == 0 || position > titlePositions_[titles - 1]) AddTitle(title, position);
      } else {
        title_.Empty();
      }
    } else if (blockPositions_.GetCount() > kLeadingBlockEntries && block.find(kUrlMarker) == std::string::npos &&
               CountControlBytes(block) > kMaxControlBytes) {
      return -1;
    }
  }
  bytesToMetadata_ = interval_;
  return got + 1;
}

void IcyStreamReader::RecoverMetadataSync(int64_t position) {
  const int before = blockPositions_.GetCount();
  // A block read only to see whether it is metadata: no title changes.
  auto probe = [&](int64_t at) -> int {
    if (inner_->Seek(at, 0) != at) return -1;
    uint8_t lengthByte = 0;
    if (inner_->Read(&lengthByte, 1) != 1) return -1;
    const int length = lengthByte * 16;
    std::string block(static_cast<size_t>(length), '\0');
    const int got = ovmp3::ReadFully(inner_, block.data(), length);
    if (got < length) return -1;
    const bool text = block.find(kTitleMarker) != std::string::npos || block.find(kUrlMarker) != std::string::npos;
    if (!text && length > 0 && CountControlBytes(block) > kMaxControlBytes) return -1;
    return length + 1;
  };
  // Backwards from the last known block to a run of good ones.
  int index = before - 1;
  int good = 0;
  int found = kLeadingBlockEntries - 1;
  for (; index >= kLeadingBlockEntries - 1; --index) {
    if (blockPositions_[index] > position) continue;
    if (probe(blockPositions_[index]) < 0) {
      good = 0;
      continue;
    }
    if (++good >= kGoodBlocksForSync) {
      found = index;
      break;
    }
  }
  // Forwards over the known blocks that still read well.
  index = found;
  while (index + 1 < before - 1 && probe(blockPositions_[index + 1]) >= 0) ++index;
  if (index > kLeadingBlockEntries - 1) {
    blockPositions_.RemoveAt(index, blockPositions_.GetCount() - index);
    --index;
  }
  // Block by block from there, as far as the list reached before.
  int64_t current = blockPositions_[std::min(index, blockPositions_.GetCount() - 1)];
  while (blockPositions_.GetCount() < before) {
    const int taken = probe(current);
    if (taken < 0) break;
    current += taken + static_cast<int64_t>(interval_);
    AddBlockPosition(current);
  }
  Seek(position, 0);
}

int64_t IcyStreamReader::Seek(int64_t offset, int origin) {
  int64_t position = inner_->Seek(offset, origin);
  if (interval_ <= 0 || position < 0) return position;
  if (position < headerLength_) {
    bytesToMetadata_ = 2 * static_cast<int64_t>(headerLength_) - position;
  } else if (position < interval_) {
    bytesToMetadata_ = interval_ - ((position - headerLength_) % interval_);
  } else {
    const int count = blockPositions_.GetCount();
    int last = count - 1;
    while (last > 0 && blockPositions_[last] > position) --last;
    if (last + 1 < count) {
      bytesToMetadata_ = blockPositions_[last + 1] - position;
    } else {
      int64_t distance = position - blockPositions_[last];
      if (distance > interval_ || distance < 0) {
        // Beyond what is known: go back to the last known block and count from it.
        const int64_t moved = inner_->Seek(blockPositions_[last], 0);
        if (moved >= 0) position = moved;
        distance = 0;
      }
      bytesToMetadata_ = interval_ - distance + 1;
    }
  }
  const int titles = titlePositions_.GetCount();
  if (titles > 0) {
    int index = titles - 1;
    while (index > 0 && titlePositions_[index] > position) --index;
    title_ = titles_[index];
  }
  titleCursor_ = -1;
  return position;
}

int IcyStreamReader::AnswerInfo(int code, OVStringSink* out) const {
  const OVString& text = code == 5 ? artist_ : title_;
  if ((code != 5 && code != 7) || text.IsEmpty() || out == nullptr) return -1;
  out->SetText(text.GetText(), text.GetLength());
  return 0;
}

int64_t IcyStreamReader::GetTitlePosition(int offset) {
  if (title_.IsEmpty()) return -1;
  if (titleCursor_ < 0) {
    // The latest arrival of the current title: a title that comes back later in the
    // stream is heard at its new place.
    titleCursor_ = titles_.GetCount() - 1;
    while (titleCursor_ >= 0 && titles_[titleCursor_] != title_) --titleCursor_;
    if (titleCursor_ < 0) return -1;
  }
  titleCursor_ += offset;
  if (titleCursor_ < 0 || titleCursor_ >= titles_.GetCount()) {
    titleCursor_ = -1;
    return -1;
  }
  const int64_t position = titlePositions_[titleCursor_];
  return position < 0 ? -1 : position;
}

void IcyStreamReader::AddBlockPosition(int64_t position) {
  if (blockPositions_.GetCount() >= kMaxBlockPositions) {
    blockPositions_.RemoveAt(kLeadingBlockEntries, kMaxBlockPositions / 4);
  }
  blockPositions_.Add(position);
}

void IcyStreamReader::AddTitle(const OVString& title, int64_t position) {
  if (titles_.GetCount() >= kMaxTitles) {
    titles_.RemoveAt(0, kMaxTitles / 4);
    titlePositions_.RemoveAt(0, kMaxTitles / 4);
  }
  titles_.Add(title);
  titlePositions_.Add(position);
  titleCursor_ = -1;
}
