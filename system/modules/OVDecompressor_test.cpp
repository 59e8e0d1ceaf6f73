// The tools module's decompressor, reached through the bridge as the product reaches it,
// against files that Python's gzip and zlib modules wrote (testdata/gen_compressed.py).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "system/modules/OVBridges.h"
#include "system/modules/OVModuleTestSupport.h"
#include "testing/OVMutations.h"
#include "testing/OVTestSupport.h"

using ovmodtest::ModuleTest;
using ovmodtest::Narrow;

namespace {

using Bytes = std::vector<uint8_t>;

// Reads a stream to its end in pieces of pieceSize; *status is the last result (0 at the
// clean end, -1 on failure). Stops after limit bytes so that a fault cannot run away.
Bytes ReadAllDecompressed(OVDecompressStream* stream, int pieceSize, int* status, size_t limit = 64 << 20) {
  Bytes all;
  std::vector<uint8_t> piece(static_cast<size_t>(pieceSize));
  for (;;) {
    const int got = stream->Read(piece.data(), pieceSize);
    *status = got;
    // Zero and negative results end the loop. A count above pieceSize ends it too, because the
    // insert below would read past the buffer; status then stays positive and fails the caller's
    // check.
    if (got <= 0 || got > pieceSize) break;
    all.insert(all.end(), piece.begin(), piece.begin() + got);
    // Stopping at the limit also leaves a positive status, so a runaway stream is never taken for
    // a clean end or an expected failure.
    if (all.size() > limit) break;
  }
  return all;
}

// Destroys the decompressor when the test leaves its scope, including the early return of a failed
// ASSERT. It accepts null, so a test can wrap the result first and check it afterwards. Do not
// copy it: both copies would destroy the same object.
struct Owned {
  explicit Owned(OVDecompressor* decompressor) : object(decompressor) {}
  ~Owned() {
    if (object != nullptr) object->Destroy(1);
  }
  OVDecompressor* object;
};

// The same guard for a stream. The tests declare it after the decompressor's guard, and since
// locals are destroyed in reverse order, the stream goes before the decompressor that made it.
struct OwnedStream {
  explicit OwnedStream(OVDecompressStream* stream) : object(stream) {}
  ~OwnedStream() {
    if (object != nullptr) object->Destroy(1);
  }
  OVDecompressStream* object;
};

using OVToolsDecompressor = ModuleTest;

// Runs each fixture through the file stream with three read sizes, so that decoding has to resume
// correctly wherever a read happens to stop. One file decodes to nothing, which must still count
// as a complete stream.
TEST_F(OVToolsDecompressor, OpenFile_DecodesEveryCodingToThePlainBytes) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  const Bytes plain = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-plain.bin"));
  // Above 200000 bytes, even the largest piece size of 100003 needs at least two reads that return
  // data.
  ASSERT_GT(plain.size(), 200000u);
  struct Case {
    const wchar_t* file;
    bool empty;
  } cases[] = {
      {L"decompress-plain.gz", false},       {L"decompress-plain.zlib", false},
      {L"decompress-plain.deflate", false},  {L"decompress-members.gz", false},
      {L"decompress-extra.gz", false},       {L"decompress-trailing.gz", false},
      {L"decompress-empty.gz", true},
  };
  for (const Case& c : cases) {
    for (int pieceSize : {1, 8192, 100003}) {
      SCOPED_TRACE(Narrow(c.file) + " in pieces of " + std::to_string(pieceSize));
      OwnedStream stream(decompressor.object->OpenFile(ovtest::FixturePath(c.file).c_str()));
      ASSERT_NE(stream.object, nullptr);
      int status = 1;
      const Bytes decoded = ReadAllDecompressed(stream.object, pieceSize, &status);
      EXPECT_EQ(status, 0);
      // Compared inside EXPECT_TRUE so that a mismatch prints the decoded size instead of dumping
      // the contents of both vectors.
      EXPECT_TRUE(decoded == (c.empty ? Bytes() : plain)) << decoded.size() << " bytes decoded";
      EXPECT_TRUE(stream.object->IsComplete());
      // The end stays the end; a file stream takes no fed bytes.
      uint8_t byte = 0;
      EXPECT_EQ(stream.object->Read(&byte, 1), 0);
      EXPECT_EQ(stream.object->Write("x", 1), -1);
    }
  }
}

// Opening damaged data still gives a stream; the failure shows only while reading. A file stream
// can see where its input ends, so a cut file has to give -1, unlike a fed stream, which may still
// be waiting for more. The last file is the plain fixture, which is not coded at all.
TEST_F(OVToolsDecompressor, OpenFile_BrokenOrCutDataFailsInsteadOfEnding) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  for (const wchar_t* file : {L"decompress-truncated.gz", L"decompress-notrailer.gz", L"decompress-badcrc.gz",
                              L"decompress-truncated.zlib", L"decompress-plain.bin"}) {
    SCOPED_TRACE(Narrow(file));
    OwnedStream stream(decompressor.object->OpenFile(ovtest::FixturePath(file).c_str()));
    ASSERT_NE(stream.object, nullptr);
    // Starts at the value of a clean end, so only a real failure result can satisfy the check
    // below.
    int status = 0;
    ReadAllDecompressed(stream.object, 8192, &status);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(stream.object->IsComplete());
    uint8_t byte = 0;
    EXPECT_EQ(stream.object->Read(&byte, 1), -1) << "a failure stays a failure";
  }
}

// With no file to read there is no stream object at all, in contrast to broken data, where a
// stream is returned and its first failing read reports the problem.
TEST_F(OVToolsDecompressor, OpenFile_MissingFileOrNoPathGivesNoStream) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  EXPECT_EQ(decompressor.object->OpenFile(ovtest::FixturePath(L"decompress-missing.gz").c_str()), nullptr);
  EXPECT_EQ(decompressor.object->OpenFile(L""), nullptr);
  EXPECT_EQ(decompressor.object->OpenFile(nullptr), nullptr);
}

// Feeds data in pieces, reading what each piece makes available.
Bytes Feed(OVDecompressStream* stream, const Bytes& data, size_t pieceSize, int* status) {
  // Collects the output of all pieces. On failure the caller gets what was decoded up to then,
  // together with a status of -1.
  Bytes all;
  std::vector<uint8_t> out(4096);
  *status = 0;
  // pieceSize must be above zero or the loop would not advance. Empty data skips the loop and
  // returns no bytes with status 0.
  for (size_t at = 0; at < data.size(); at += pieceSize) {
    // The last piece may be shorter: 2500 bytes in pieces of 1000 are fed as 1000, 1000 and 500.
    const int count = static_cast<int>(std::min(pieceSize, data.size() - at));
    // The stream has to take the whole piece; a smaller count is treated as a failure just like
    // -1.
    if (stream->Write(data.data() + at, count) != count) {
      *status = -1;
      return all;
    }
    int got;
    // Drains the stream before the next Write. A result of 0 here means only that the bytes fed so
    // far give no more output, so it does not mark the end of the data.
    while ((got = stream->Read(out.data(), static_cast<int>(out.size()))) > 0) {
      all.insert(all.end(), out.begin(), out.begin() + got);
    }
    if (got < 0) {
      *status = -1;
      return all;
    }
  }
  // Reached with status 0 even when the data stops early; callers need IsComplete to tell a
  // finished stream from a cut one.
  return all;
}

// Decodes each coding twice, once by detection and once with explicit window bits, except for the
// file with several members. The explicit values follow zlib's convention: 31 is 15 + 16 for gzip,
// 15 is a zlib stream and -15 is raw deflate without header or trailer.
TEST_F(OVToolsDecompressor, CreateStream_DecodesFedPiecesAndTellsCompleteFromCut) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  const Bytes plain = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-plain.bin"));
  struct Case {
    const wchar_t* file;
    int windowBits;
  } cases[] = {
      {L"decompress-plain.gz", kOVDetectCoding},      {L"decompress-plain.gz", 31},
      {L"decompress-plain.zlib", kOVDetectCoding},    {L"decompress-plain.zlib", 15},
      {L"decompress-plain.deflate", kOVDetectCoding}, {L"decompress-plain.deflate", -15},
      {L"decompress-members.gz", kOVDetectCoding},
  };
  for (const Case& c : cases) {
    const Bytes coded = ovtest::ReadFileBytes(ovtest::FixturePath(c.file));
    // Single bytes split headers and trailers at every possible place, while the last size hands
    // over the whole file in one Write.
    for (size_t pieceSize : {size_t{1}, size_t{1000}, coded.size()}) {
      SCOPED_TRACE(Narrow(c.file) + " windowBits " + std::to_string(c.windowBits) + " pieces of " +
                   std::to_string(pieceSize));
      OwnedStream stream(decompressor.object->CreateStream(c.windowBits, kOVDecodeStream));
      ASSERT_NE(stream.object, nullptr);
      int status = 0;
      const Bytes decoded = Feed(stream.object, coded, pieceSize, &status);
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(decoded == plain) << decoded.size() << " bytes decoded";
      EXPECT_TRUE(stream.object->IsComplete());
    }
    // The same data cut short decodes without error but is not complete.
    SCOPED_TRACE(Narrow(c.file) + " cut short");
    // Five bytes reach different parts of each format. In gzip they fall within the 8-byte
    // trailer, so all the text decodes but its check is unfinished; in zlib they take the 4-byte
    // Adler-32 and one coded byte; in raw deflate they are all coded data.
    OwnedStream cut(decompressor.object->CreateStream(c.windowBits, kOVDecodeStream));
    ASSERT_NE(cut.object, nullptr);
    int status = 0;
    Feed(cut.object, Bytes(coded.begin(), coded.end() - 5), 4096, &status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(cut.object->IsComplete());
  }
}

// The first two calls pass a valid window setting with a wrong stream kind, the third a valid kind
// with impossible window bits, so each argument is shown to be checked by itself.
TEST_F(OVToolsDecompressor, CreateStream_RefusesOtherKindsAndWindowBits) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  EXPECT_EQ(decompressor.object->CreateStream(kOVDetectCoding, 0), nullptr);
  EXPECT_EQ(decompressor.object->CreateStream(kOVDetectCoding, 2), nullptr);
  EXPECT_EQ(decompressor.object->CreateStream(99, kOVDecodeStream), nullptr);
}

// The damage may surface in Write or in Read; Feed reports both as -1. Afterwards the stream must
// refuse further input instead of starting afresh.
TEST_F(OVToolsDecompressor, CreateStream_CorruptDataFailsAndRefusesMore) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  const Bytes bad = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-badcrc.gz"));
  OwnedStream stream(decompressor.object->CreateStream(kOVDetectCoding, kOVDecodeStream));
  ASSERT_NE(stream.object, nullptr);
  int status = 0;
  Feed(stream.object, bad, bad.size(), &status);
  EXPECT_EQ(status, -1);
  EXPECT_FALSE(stream.object->IsComplete());
  EXPECT_EQ(stream.object->Write("x", 1), -1);
}

// The length argument works both ways: on entry it is the room in the output, on return the number
// of decoded bytes, or 0 when decoding fails.
TEST_F(OVToolsDecompressor, BlockDecoder_DecodesIntoRoomThatFitsOnly) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  OVBlockDecoder* decoder = decompressor.object->CreateBlockDecoder();
  ASSERT_NE(decoder, nullptr);
  const Bytes plain = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-plain.bin"));
  const int plainSize = static_cast<int>(plain.size());
  for (const wchar_t* file : {L"decompress-plain.zlib", L"decompress-plain.gz"}) {
    SCOPED_TRACE(Narrow(file));
    const Bytes coded = ovtest::ReadFileBytes(ovtest::FixturePath(file));
    // The 100 spare bytes hold 0xEE, so a write past the end of the decoded data shows up in the
    // check of the first spare byte.
    Bytes output(plain.size() + 100, 0xEE);
    int length = static_cast<int>(output.size());
    EXPECT_TRUE(decoder->Decode(coded.data(), static_cast<int>(coded.size()), output.data(), &length));
    ASSERT_EQ(length, plainSize);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), output.begin()));
    EXPECT_EQ(output[plain.size()], 0xEE) << "nothing written past the decoded bytes";

    // One byte too little room must be an outright refusal with length 0, not a partial result.
    length = plainSize - 1;
    EXPECT_FALSE(decoder->Decode(coded.data(), static_cast<int>(coded.size()), output.data(), &length));
    EXPECT_EQ(length, 0);
  }
  // Here the room is sufficient but the input ends early. A block has to hold the whole stream, so
  // this fails, whereas a fed stream would only report itself incomplete.
  const Bytes cut = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-truncated.zlib"));
  Bytes output(plain.size());
  int length = static_cast<int>(output.size());
  EXPECT_FALSE(decoder->Decode(cut.data(), static_cast<int>(cut.size()), output.data(), &length));
  EXPECT_EQ(length, 0);
  decoder->Destroy(1);
}

// The plain fixture (text, noise and a long run) coded into the room GetBound asks for
// decodes back through the block decoder; the room one byte short of the coded size is
// refused without a byte counted.
TEST_F(OVToolsDecompressor, BlockEncoder_CodesIntoTheRoomItAsksFor) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  OVBlockEncoder* encoder = decompressor.object->CreateBlockEncoder();
  ASSERT_NE(encoder, nullptr);
  OVBlockDecoder* decoder = decompressor.object->CreateBlockDecoder();
  ASSERT_NE(decoder, nullptr);
  const Bytes plain = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-plain.bin"));
  const int plainSize = static_cast<int>(plain.size());
  const int room = encoder->GetBound(plainSize);
  // The bound has to exceed the plain size, because data that does not compress grows slightly
  // when coded.
  ASSERT_GT(room, plainSize);
  Bytes coded(static_cast<size_t>(room));
  // Goes in as the room and comes back as the coded size, in the same way as the decoder's length.
  int codedSize = room;
  ASSERT_TRUE(encoder->Encode(plain.data(), plainSize, coded.data(), &codedSize));
  ASSERT_GT(codedSize, 18);
  EXPECT_LT(codedSize, plainSize);
  Bytes back(plain.size());
  int backSize = plainSize;
  ASSERT_TRUE(decoder->Decode(coded.data(), codedSize, back.data(), &backSize));
  EXPECT_EQ(backSize, plainSize);
  EXPECT_TRUE(back == plain);

  // Coding the same input again needs codedSize bytes, so this room is the largest that must still
  // be refused.
  int shortRoom = codedSize - 1;
  EXPECT_FALSE(encoder->Encode(plain.data(), plainSize, coded.data(), &shortRoom));
  EXPECT_EQ(shortRoom, 0);
  // Room is ample here, so the refusal can only come from the null source with a length of 5.
  int length = room;
  EXPECT_FALSE(encoder->Encode(nullptr, 5, coded.data(), &length));
  EXPECT_EQ(length, 0);
  // A negative size has no bound, and the bound for the largest int would not fit in an int; both
  // give -1 instead of a wrapped number.
  EXPECT_EQ(encoder->GetBound(-1), -1);
  EXPECT_EQ(encoder->GetBound(0x7FFFFFFF), -1);
  decoder->Destroy(1);
  encoder->Destroy(1);
}

// Every prefix, bit flip and size field of a small gzip member and zlib stream: nothing
// crashes or hangs, and whatever is reported complete decodes to the original text
// (CRC-32 and Adler-32 catch every single-bit change of the coded data).
TEST_F(OVToolsDecompressor, MutatedData_NeverDecodesToWrongBytesReportedComplete) {
  Owned decompressor(CreateDecompressor());
  ASSERT_NE(decompressor.object, nullptr);
  const Bytes small = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-small.txt"));
  const Bytes gzip = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-small.gz"));
  const Bytes zlib = ovtest::ReadFileBytes(ovtest::FixturePath(L"decompress-small.zlib"));
  ASSERT_FALSE(gzip.empty());
  ASSERT_FALSE(zlib.empty());
  // The gzip trailer's CRC-32 and its size of the decoded data.
  const std::vector<ovtest::SizeField> gzipFields = {{gzip.size() - 8, 4, false}, {gzip.size() - 4, 4, false}};
  // A failed ASSERT in the lambda returns from the lambda only, so the remaining mutations still
  // run.
  ovtest::ForEachMutation(gzip, gzipFields, [&](const Bytes& input) {
    OwnedStream stream(decompressor.object->CreateStream(kOVDetectCoding, kOVDecodeStream));
    ASSERT_NE(stream.object, nullptr);
    int status = 0;
    const Bytes decoded = Feed(stream.object, input, 64, &status);
    // Errors and incomplete streams are acceptable outcomes for damaged input; only a stream that
    // claims to be complete is compared. Empty input is left out because it carries no text to
    // compare.
    if (status == 0 && stream.object->IsComplete() && !input.empty()) {
      EXPECT_TRUE(decoded == small);
    }
  });

  OVBlockDecoder* decoder = decompressor.object->CreateBlockDecoder();
  ASSERT_NE(decoder, nullptr);
  // Twice the size of the text leaves room for a mutation that decodes to too much, so that the
  // comparison can catch it.
  Bytes output(small.size() * 2);
  // No size fields are passed because a zlib stream does not store its decoded length. One decoder
  // serves all the inputs, so a failed Decode must not affect the next one.
  ovtest::ForEachMutation(zlib, [&](const Bytes& input) {
    int length = static_cast<int>(output.size());
    if (decoder->Decode(input.data(), static_cast<int>(input.size()), output.data(), &length)) {
      EXPECT_TRUE(Bytes(output.begin(), output.begin() + length) == small);
    }
  });
  decoder->Destroy(1);
}

}  // namespace
