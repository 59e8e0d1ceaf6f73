#include "media/id3/ID3FrameInflate.h"

#include "interfaces/OVDecompressor.h"
#include "media/id3/ID3FileAccess.h"
#include "system/modules/OVBridges.h"

namespace {

// Deflate's best case turns 1032 output bytes into one input byte (plus its stream
// header and check value).
constexpr int64_t kMaxDeflateRatio = 1032;
constexpr int64_t kDeflateOverhead = 64;
// A version 2.4 frame may be compressed without announcing its length; its contents
// then get room for 20 times the stored bytes (within kMaxInflatedFrameBytes).
constexpr int64_t kUnannouncedRatio = 20;

}  // namespace

bool DecompressFrameData(const uint8_t* in, int length, int64_t expectedLength, OVByteBuffer& out) {
  out.SetSize(0, false);
  const bool announced = expectedLength >= 0;
  if (!announced) {
    expectedLength = static_cast<int64_t>(length) * kUnannouncedRatio;
    if (expectedLength > kMaxInflatedFrameBytes) expectedLength = kMaxInflatedFrameBytes;
  }
  if (in == nullptr || length <= 0 || expectedLength > kMaxInflatedFrameBytes ||
      expectedLength > static_cast<int64_t>(length) * kMaxDeflateRatio + kDeflateOverhead) {
    return false;
  }
  id3::ModuleObject<OVDecompressor> decompressor(CreateDecompressor());
  if (decompressor.Get() == nullptr) return false;
  id3::ModuleObject<OVBlockDecoder> decoder(decompressor.Get()->CreateBlockDecoder());
  if (decoder.Get() == nullptr) return false;
  // One byte of room beyond the announced length tells a stream that decodes to more
  // than it announced (refused) from one that fits; without an announced length the
  // room is the limit itself.
  OVByteBuffer output(static_cast<int>(expectedLength) + (announced ? 1 : 0));
  int produced = output.GetLength();
  if (!decoder.Get()->Decode(in, length, output.GetData(), &produced) || produced > expectedLength) return false;
  out.SetData(output.GetData(), produced);
  return true;
}
