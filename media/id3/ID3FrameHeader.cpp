/*
 * Parses and writes ID3v2 frame headers, bringing version 2.2 frames into the four-character form
 * of 2.3 as they are read. ReadFrameHeader is called first, with all the bytes that remain, and
 * its status tells whether a frame, padding or damage was found. For a frame, the flags it returns
 * then go to ReadFrameFormat with the body, to find where the contents start. EncodeFrameSize and
 * WriteFrameHeader are the way back. Nothing here keeps state or allocates.
 */
#include "media/id3/ID3FrameHeader.h"

#include <cstring>

#include "media/id3/ID3Synchsafe.h"

namespace {

// Version 2.2 ids and their version 2.3 successors (the 2.2 frame list, with the
// iTunes additions other readers know). Ids whose contents changed layout between the
// versions (LNK, CRM) have none, so they are never written back in the wrong form.
// PIC's layout changed too; the tag rebuilds those frames itself.
struct V22Conversion {
  // Three id characters and the literal's terminator; only the three are compared.
  char from[4];
  // Four id characters and a terminator that is never copied out.
  char to[5];
};

// Searched from the top with the first match winning, so a from id should appear once. The order
// has no other meaning.
constexpr V22Conversion kV22Conversions[] = {
    {"BUF", "RBUF"}, {"CNT", "PCNT"}, {"COM", "COMM"}, {"CRA", "AENC"}, {"ETC", "ETCO"},
    {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"GP1", "GRP1"}, {"IPL", "IPLS"}, {"MCI", "MCDI"},
    {"MLL", "MLLT"}, {"MVI", "MVIN"}, {"MVN", "MVNM"}, {"PCS", "PCST"}, {"PIC", "APIC"},
    {"POP", "POPM"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
    {"TAL", "TALB"}, {"TBP", "TBPM"}, {"TCM", "TCOM"}, {"TCO", "TCON"}, {"TCP", "TCMP"},
    {"TCR", "TCOP"}, {"TDA", "TDAT"}, {"TDS", "TDES"}, {"TDY", "TDLY"}, {"TEN", "TENC"},
    {"TFT", "TFLT"}, {"TID", "TGID"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TLA", "TLAN"},
    {"TLE", "TLEN"}, {"TMT", "TMED"}, {"TOA", "TOPE"}, {"TOF", "TOFN"}, {"TOL", "TOLY"},
    {"TOR", "TORY"}, {"TOT", "TOAL"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TP3", "TPE3"},
    {"TP4", "TPE4"}, {"TPA", "TPOS"}, {"TPB", "TPUB"}, {"TRC", "TSRC"}, {"TRD", "TRDA"},
    {"TRK", "TRCK"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"},
    {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"}, {"TT1", "TIT1"}, {"TT2", "TIT2"},
    {"TT3", "TIT3"}, {"TXT", "TEXT"}, {"TXX", "TXXX"}, {"TYE", "TYER"}, {"UFI", "UFID"},
    {"ULT", "USLT"}, {"WAF", "WOAF"}, {"WAR", "WOAR"}, {"WAS", "WOAS"}, {"WCM", "WCOM"},
    {"WCP", "WCOP"}, {"WFD", "WFED"}, {"WPB", "WPUB"}, {"WXX", "WXXX"},
};

}  // namespace

int GetFrameHeaderLength(int majorVersion) { return majorVersion == 2 ? 6 : 10; }

bool IsFrameIdChar(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '?'; }

bool IsValidFrameId(const uint8_t id[4]) {
  return IsFrameIdChar(id[0]) && IsFrameIdChar(id[1]) && IsFrameIdChar(id[2]) && IsFrameIdChar(id[3]);
}

// Writes exactly four characters and no terminator, so out is not a C string.
bool ConvertV22FrameId(const uint8_t id[3], char out[4]) {
  for (const V22Conversion& conversion : kV22Conversions) {
    if (std::memcmp(conversion.from, id, 3) == 0) {
      std::memcpy(out, conversion.to, 4);
      return true;
    }
  }
  std::memcpy(out, id, 3);
  // '?' passes IsFrameIdChar, so a frame without a successor, such as "XYZ?", still counts as
  // having a valid id.
  out[3] = '?';
  return false;
}

ID3FrameHeaderStatus ReadFrameHeader(int majorVersion, const uint8_t* bytes, int available, ID3FrameHeader* out) {
  const int headerLength = GetFrameHeaderLength(majorVersion);
  // Returns before out is touched; on this status the caller's header keeps its old contents.
  if (bytes == nullptr || available < headerLength) return ID3FrameHeaderStatus::kTruncated;
  uint8_t id[4] = {};
  uint32_t size = 0;
  // Clearing here is what gives version 2.2 frames flags 0, as their branch never sets them.
  std::memset(out, 0, sizeof(*out));
  if (majorVersion == 2) {
    std::memcpy(id, bytes, 3);
    // A 2.2 id of three zero bytes is padding; its fourth character does not exist.
    if (id[0] == 0 && id[1] == 0 && id[2] == 0) return ID3FrameHeaderStatus::kPadding;
    if (!IsFrameIdChar(id[0]) || !IsFrameIdChar(id[1]) || !IsFrameIdChar(id[2]))
      return ID3FrameHeaderStatus::kInvalidId;
    // The result is ignored on purpose: an id without a successor is still a frame and is returned
    // with its '?'.
    ConvertV22FrameId(id, out->id);
    size = ReadBigEndian24(bytes + 3);
    // The 24-bit size is widened with a leading zero, so 01 02 03 becomes 00 01 02 03, which is
    // also the version 2.3 form of the same size.
    out->sizeBytes[0] = 0;
    std::memcpy(out->sizeBytes + 1, bytes + 3, 3);
  } else {
    std::memcpy(id, bytes, 4);
    // Must come before the id check: a zero byte is not an id character, so padding would
    // otherwise be reported as kInvalidId.
    if ((id[0] | id[1] | id[2] | id[3]) == 0) return ID3FrameHeaderStatus::kPadding;
    if (!IsValidFrameId(id)) return ID3FrameHeaderStatus::kInvalidId;
    std::memcpy(out->id, id, 4);
    std::memcpy(out->sizeBytes, bytes + 4, 4);
    // In version 4, 00 00 01 00 is synchsafe and gives 128, while 00 00 01 80 has a top bit set
    // and gives 384.
    size = (majorVersion >= 4 && IsSynchsafe(bytes + 4)) ? DecodeSynchsafe(bytes + 4) : ReadBigEndian32(bytes + 4);
    out->flags = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  }
  // The comparison is made in 64 bits so that no large size can wrap. On failure id, sizeBytes and
  // flags may already be filled, but out->size is still 0.
  if (size > 0x7FFFFFFFu || static_cast<int64_t>(size) > static_cast<int64_t>(available) - headerLength)
    return ID3FrameHeaderStatus::kInvalidSize;
  out->size = size;
  return ID3FrameHeaderStatus::kFrame;
}

void EncodeFrameSize(int majorVersion, uint32_t size, uint8_t sizeBytes[4]) {
  if (majorVersion >= 4) {
    EncodeSynchsafe(size, sizeBytes);
  } else {
    WriteBigEndian32(size, sizeBytes);
  }
}

// The size bytes are copied as given, not encoded again, so they must already suit the version
// being written.
void WriteFrameHeader(const char id[4], const uint8_t sizeBytes[4], uint16_t flags, uint8_t out[10]) {
  std::memcpy(out, id, 4);
  std::memcpy(out + 4, sizeBytes, 4);
  out[8] = static_cast<uint8_t>(flags & 0xFF);
  out[9] = static_cast<uint8_t>(flags >> 8);
}

bool ReadFrameFormat(int majorVersion, uint16_t flags, const uint8_t* body, int length, ID3FrameFormat* out) {
  *out = ID3FrameFormat();
  int offset = 0;
  // Version 2 takes neither branch and ends with offset 0. The order of the tests is the order of
  // the bytes: flags 0x4100 on 07 00 00 00 05 skip the group byte, then read length 5, leaving
  // contents at 5.
  if (majorVersion >= 4) {
    if ((flags & kID3v24FlagGrouping) != 0) offset += 1;
    if ((flags & kID3v24FlagEncryption) != 0) {
      out->encrypted = true;
      offset += 1;
    }
    if ((flags & kID3v24FlagDataLength) != 0) {
      // Checked before the read because four bytes are about to be used; the single skipped bytes
      // are never read, so the test at the end covers them.
      if (length < offset + 4) return false;
      out->expectedLength = DecodeSynchsafe(body + offset);
      offset += 4;
    }
    out->unsynchronised = (flags & kID3v24FlagUnsynchronisation) != 0;
    out->compressed = (flags & kID3v24FlagCompression) != 0;
  } else if (majorVersion == 3) {
    // The size comes first in version 2.3, ahead of the encryption and group bytes, unlike in 2.4.
    if ((flags & kID3v23FlagCompression) != 0) {
      if (length < offset + 4) return false;
      out->expectedLength = ReadBigEndian32(body + offset);
      out->compressed = true;
      offset += 4;
    }
    if ((flags & kID3v23FlagEncryption) != 0) {
      out->encrypted = true;
      offset += 1;
    }
    if ((flags & kID3v23FlagGrouping) != 0) offset += 1;
  }
  // Equality is allowed: a body made up of the extra bytes alone has empty contents.
  if (offset > length) return false;
  out->contentOffset = offset;
  return true;
}
