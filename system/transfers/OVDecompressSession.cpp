// Decoding compressed bodies through the tools module's decompressor.

#include "system/transfers/OVDecompressSession.h"

#include <climits>
#include <cstring>

#include "core/OVEncoding.h"
#include "system/files/OVFile.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVBridges.h"
#include "system/transfers/OVFileLoader.h"

namespace {

constexpr int kFilePiece = 8192;
constexpr int kWritePiece = 16384;
constexpr int kBufferPiece = 65536;

// Destroys a coded stream or a block encoder through its own first slot.
template <typename T>
class SlotHolder {
 public:
  // Takes over the object, which may be null: the holder then tests false and destroys nothing.
  explicit SlotHolder(T* object) : object_(object) {}
  ~SlotHolder() {
    if (object_ != nullptr) object_->Destroy(1);
  }
  // A copy would destroy the same object a second time.
  SlotHolder(const SlotHolder&) = delete;
  SlotHolder& operator=(const SlotHolder&) = delete;
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_;
};

using StreamHolder = SlotHolder<OVDecompressStream>;

bool Aborted(OVAbortFlag* abort) { return abort != nullptr && abort->IsSet(); }

}  // namespace

// The pointer stays null when no decompressor can be made; each coding method tests it before use.
OVDecompressSession::OVDecompressSession() : decompressor_(CreateDecompressor()) {}

OVDecompressSession::~OVDecompressSession() {
  if (decompressor_ != nullptr) decompressor_->Destroy(1);
}

// Appends one piece after another until Read gives 0, which ends the data, or a negative count,
// which fails it. The abort flag is looked at once per piece.
bool OVDecompressSession::DecompressFileToBuffer(const OVString& source, OVByteBuffer* out, OVAbortFlag* abort) {
  if (out == nullptr) return false;
  out->SetSize(0, false);
  if (decompressor_ == nullptr) return false;
  StreamHolder stream(decompressor_->OpenFile(source));
  if (!stream) return false;
  for (;;) {
    if (Aborted(abort)) {
      out->Free();
      return false;
    }
    const int length = out->GetLength();
    // Keeps length + kFilePiece within an int, as the buffer counts its bytes in one.
    if (length > INT_MAX - kFilePiece) {
      out->Free();
      return false;
    }
    // Asking for as much spare room as the buffer already has makes it grow by doubling, so a long
    // file is not copied again at each piece.
    const int extra = out->GetCapacity() > kFilePiece ? out->GetCapacity() : kFilePiece;
    uint8_t* space = out->AppendSpace(kFilePiece, false, extra, true);
    const int got = stream->Read(space, kFilePiece);
    // AppendSpace has lengthened the buffer by a whole piece; this takes it back to the bytes that
    // really arrived.
    out->SetSize(length + (got > 0 ? got : 0), false);
    if (got < 0) {
      out->Free();
      return false;
    }
    if (got == 0) return true;
  }
}

bool OVDecompressSession::DecompressBuffer(const OVByteBuffer& coded, OVByteBuffer* out, int64_t limit,
                                           bool cutAtLimit, bool inputWasCut, OVAbortFlag* abort) {
  if (out == nullptr) return false;
  out->SetSize(0, false);
  if (decompressor_ == nullptr) return false;
  // A negative limit means no limit of the caller's own: the most a buffer can count is used.
  if (limit > INT_MAX || limit < 0) limit = INT_MAX;
  StreamHolder stream(decompressor_->CreateStream(kOVDetectCoding, kOVDecodeStream));
  if (!stream) return false;
  // The stream may take fewer bytes than offered. That is a failure for a whole body, but not for
  // one known to be cut, whose decodable part is still read below.
  if (coded.GetLength() > 0 && stream->Write(coded.GetData(), coded.GetLength()) != coded.GetLength()) {
    if (!inputWasCut) return false;
  }
  for (;;) {
    if (Aborted(abort)) {
      out->Free();
      return false;
    }
    const int length = out->GetLength();
    // One byte more than the limit allows tells a body that reaches it from one past it.
    const int64_t room = limit - length + 1;
    // With a limit of 100 and an empty buffer, room is 101 and so is want. A body of 100 bytes
    // then ends at 100, while a longer one reaches 101 and is caught by the test below.
    const int want = room < kBufferPiece ? static_cast<int>(room) : kBufferPiece;
    const int extra = out->GetCapacity() > kBufferPiece ? out->GetCapacity() : kBufferPiece;
    uint8_t* space = out->AppendSpace(want, false, extra, true);
    const int got = stream->Read(space, want);
    out->SetSize(length + (got > 0 ? got : 0), false);
    if (out->GetLength() > limit) {
      if (!cutAtLimit) {
        out->Free();
        return false;
      }
      out->SetSize(static_cast<int>(limit), false);
      return true;
    }
    // Input that was cut on purpose may well end in an error; what was decoded before it is kept
    // as the result.
    if (got < 0) {
      if (inputWasCut) return true;
      out->Free();
      return false;
    }
    if (got == 0) {
      if (stream->IsComplete() || inputWasCut) return true;
      out->Free();  // the coding had not ended: the body was cut short
      return false;
    }
  }
}

bool OVDecompressSession::DecompressFile(const OVString& source, const OVString& destination, OVAbortFlag* abort) {
  if (decompressor_ == nullptr) return false;
  const OVString target = destination.IsEmpty() ? source : destination;
  const OVString temporary = target + L".tmp";
  bool ok = false;
  {
    // The inner block destroys the stream and the output file object before the replacement below,
    // because target may be the source itself.
    StreamHolder stream(decompressor_->OpenFile(source));
    if (!stream) return false;
    OVFile out(temporary, OVFile::kWrite, 0, OVFile::kCreateAlways);
    if (!out.Open()) return false;
    uint8_t piece[kWritePiece];
    for (;;) {
      if (Aborted(abort)) break;
      const int got = stream->Read(piece, kWritePiece);
      if (got < 0) break;
      // Only a clean end of the stream sets ok; an abort, a read error or a failed write leaves
      // the loop with it still false.
      if (got == 0) {
        ok = true;
        break;
      }
      if (!out.WriteAll(piece, got)) break;
    }
    // A failed close can mean that written data did not reach the disk, so the temporary file must
    // not replace the target.
    if (!out.Close()) ok = false;
  }
  if (ok) ok = ReplaceFileSafely(target, temporary, 0, true);
  if (!ok) DeleteFileForced(temporary);
  return ok;
}

bool OVDecompressSession::EncodeText(const OVString& text, OVByteBuffer* out) {
  if (out == nullptr) return false;
  out->Free();
  if (decompressor_ == nullptr) return false;
  SlotHolder<OVBlockEncoder> encoder(decompressor_->CreateBlockEncoder());
  if (!encoder) return false;
  OVByteBuffer plain;
  plain.AppendUtf8(text.GetText(), text.GetLength());
  // The output is sized for the encoder's bound before coding and shortened to the real length
  // afterwards, so the coding is done in one call.
  const int room = encoder->GetBound(plain.GetLength());
  if (room <= 0) return false;
  out->SetSize(room, false);
  // Goes in as the room available and comes back as the number of bytes produced.
  int written = room;
  if (!encoder->Encode(plain.GetData(), plain.GetLength(), out->GetData(), &written) || written <= 0) {
    out->Free();
    return false;
  }
  out->SetSize(written, false);
  return true;
}

bool OVDecompressSession::DecodeText(const OVByteBuffer& coded, OVString* out) {
  if (out == nullptr) return false;
  out->Empty();
  OVByteBuffer plain;
  if (!DecompressBuffer(coded, &plain, kMaxTextBytes, false, false, nullptr)) return false;
  const int length = plain.GetLength();
  if (length == 0) return true;
  // The UTF-8 reader stops at a NUL byte, and EncodeText writes one for each U+0000 of
  // its text: each run between NUL bytes is read on its own, the NULs kept between them,
  // so that the text comes back whole. No UTF-8 sequence holds a NUL byte, so no
  // character is cut. At most one unit per byte.
  const char* bytes = reinterpret_cast<const char*>(plain.GetData());
  wchar_t* units = out->LockBuffer(length, true, false);
  int written = 0;
  // The bytes 'a', 0, 'b' give the run 0 to 1, a NUL, then the run 2 to 3: three units. The test
  // is <= because a NUL as last byte leaves start equal to length; that last, empty run ends the
  // loop through the break.
  for (int start = 0; start <= length;) {
    const void* nul = std::memchr(bytes + start, 0, static_cast<size_t>(length - start));
    const int end = nul == nullptr ? length : static_cast<int>(static_cast<const char*>(nul) - bytes);
    written += Utf8ToWide(bytes + start, end - start, units + written, false);
    if (end == length) break;
    units[written++] = L'\0';
    start = end + 1;
  }
  out->ReleaseBuffer(written);
  // Text outside ASCII leaves much of the block unused.
  if (length - written > 64 && length - written > written / 4) out->FreeExtra(0);
  return true;
}
