#include "media/id3/ID3FrameInflate.h"

namespace {

// Deflate's best case turns 1032 output bytes into one input byte (plus its stream
// header and check value).
constexpr int64_t kMaxDeflateRatio = 1032;
constexpr int64_t kDeflateOverhead = 64;

}  // namespace

bool InflateFrameContents(const uint8_t* in, int length, int64_t expectedLength, OVByteBuffer& out) {
  out.SetSize(0, false);
  if (in == nullptr || length <= 0 || expectedLength < 0 || expectedLength > kMaxInflatedFrameBytes ||
      expectedLength > static_cast<int64_t>(length) * kMaxDeflateRatio + kDeflateOverhead) {
    return false;
  }
  // The tools module's decompressor does not offer a block decoder yet; until it does
  // a compressed frame keeps its stored bytes and gives no parts.
  return false;
}
