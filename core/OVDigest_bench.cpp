// Our digests and checksum beside Crypto++'s on the same data: MD5 and SHA-1 over one
// 100 MB block and over many 64-byte buffers (the ratio reads off BM_<Case>_OV against
// BM_<Case>_CryptoPP), CRC-64 throughput over the same block, and reading a 5 MB JSON
// document.

#include <benchmark/benchmark.h>

// Must come before md5.h: Crypto++ keeps MD5 in a namespace for weak algorithms, and the name
// CryptoPP::Weak used below exists only when this macro is set as the header is read.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1
#include <cryptopp/md5.h>
#undef CRYPTOPP_ENABLE_NAMESPACE_WEAK
#include <cryptopp/sha.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/OVByteBuffer.h"
#include "core/OVJSONDoc.h"
#include "core/OVMD5.h"

namespace {

// 104,857,600 bytes, which still fits an int, so it can serve as a loop bound and a buffer length.
constexpr int kBigBytes = 100 * 1024 * 1024;
constexpr int kSmallBytes = 64;
constexpr int kSmallBuffers = 16384;  // 1 MB in 64-byte buffers per iteration

// Built on the first call and then shared, so the digest and CRC cases all read identical bytes.
// Callers fetch it ahead of their timed loop, which keeps the fill out of the measurements.
const OVByteBuffer& BigBuffer() {
  static const OVByteBuffer buffer = [] {
    OVByteBuffer data(kBigBytes);
    // A fixed seed gives the same data on every run, so results stay comparable.
    uint32_t state = 12345;
    for (int i = 0; i < kBigBytes; ++i) {
      // Unsigned arithmetic wraps modulo 2^32, as this generator needs. From 12345 the first state
      // is 87,628,868, whose top byte is 5. The top byte is taken because the low bits of such a
      // generator repeat after short periods.
      state = state * 1664525u + 1013904223u;
      data.GetData()[i] = static_cast<uint8_t>(state >> 24);
    }
    return data;
  }();
  return buffer;
}

// Runs a whole init, update and final cycle per call, so the small-buffer case pays the setup cost
// for each message, as the Crypto++ case does with its temporary hash object. The digest array
// must have room for 16 bytes, and the length must fit an unsigned int.
void OurMD5(const uint8_t* data, size_t length, uint8_t digest[16]) {
  MD5Context context;
  std::memset(&context, 0, sizeof(context));
  MD5Init(&context);
  MD5Update(&context, data, static_cast<unsigned>(length));
  MD5Final(digest, &context);
}

// ---- MD5 ----

void BM_MD5_100MB_OV(benchmark::State& state) {
  const OVByteBuffer& data = BigBuffer();
  uint8_t digest[16];
  for (auto _ : state) {
    OurMD5(data.GetData(), static_cast<size_t>(data.GetLength()), digest);
    // Makes the result count as used, so the compiler can't discard the hashing as dead work.
    benchmark::DoNotOptimize(digest);
  }
  // The iteration count comes first and is 64-bit, so the product is too: 100 passes make
  // 10,485,760,000 bytes, more than an int holds.
  state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_MD5_100MB_OV)->Unit(benchmark::kMillisecond);

void BM_MD5_100MB_CryptoPP(benchmark::State& state) {
  const OVByteBuffer& data = BigBuffer();
  uint8_t digest[16];
  for (auto _ : state) {
    CryptoPP::Weak::MD5().CalculateDigest(digest, data.GetData(), static_cast<size_t>(data.GetLength()));
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_MD5_100MB_CryptoPP)->Unit(benchmark::kMillisecond);

void BM_MD5_Many64B_OV(benchmark::State& state) {
  const uint8_t* data = BigBuffer().GetData();
  uint8_t digest[16];
  for (auto _ : state) {
    for (int i = 0; i < kSmallBuffers; ++i) {
      // Slices sit back to back; the last starts at 1,048,512 and ends at 1,048,576, well inside
      // the shared block.
      OurMD5(data + i * kSmallBytes, kSmallBytes, digest);
      benchmark::DoNotOptimize(digest);
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBuffers * kSmallBytes);
  // Items are messages, so the report also shows digests per second.
  state.SetItemsProcessed(state.iterations() * kSmallBuffers);
}
BENCHMARK(BM_MD5_Many64B_OV);

void BM_MD5_Many64B_CryptoPP(benchmark::State& state) {
  const uint8_t* data = BigBuffer().GetData();
  uint8_t digest[16];
  for (auto _ : state) {
    for (int i = 0; i < kSmallBuffers; ++i) {
      CryptoPP::Weak::MD5().CalculateDigest(digest, data + i * kSmallBytes, kSmallBytes);
      benchmark::DoNotOptimize(digest);
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBuffers * kSmallBytes);
  state.SetItemsProcessed(state.iterations() * kSmallBuffers);
}
BENCHMARK(BM_MD5_Many64B_CryptoPP);

// ---- SHA-1 (the buffer's digest against Crypto++ called directly) ----

void BM_SHA1_100MB_OV(benchmark::State& state) {
  const OVByteBuffer& data = BigBuffer();
  uint8_t digest[20];
  for (auto _ : state) {
    data.GetSha1(digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_SHA1_100MB_OV)->Unit(benchmark::kMillisecond);

void BM_SHA1_100MB_CryptoPP(benchmark::State& state) {
  const OVByteBuffer& data = BigBuffer();
  uint8_t digest[20];
  for (auto _ : state) {
    CryptoPP::SHA1().CalculateDigest(digest, data.GetData(), static_cast<size_t>(data.GetLength()));
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_SHA1_100MB_CryptoPP)->Unit(benchmark::kMillisecond);

void BM_SHA1_Many64B_OV(benchmark::State& state) {
  const uint8_t* data = BigBuffer().GetData();
  // GetSha1 hashes a whole buffer object, so each 64-byte slice gets its own, filled before timing
  // starts.
  std::vector<OVByteBuffer> buffers(kSmallBuffers);
  for (int i = 0; i < kSmallBuffers; ++i) buffers[i].SetData(data + i * kSmallBytes, kSmallBytes);
  uint8_t digest[20];
  for (auto _ : state) {
    for (const OVByteBuffer& buffer : buffers) {
      buffer.GetSha1(digest);
      benchmark::DoNotOptimize(digest);
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBuffers * kSmallBytes);
  state.SetItemsProcessed(state.iterations() * kSmallBuffers);
}
BENCHMARK(BM_SHA1_Many64B_OV);

void BM_SHA1_Many64B_CryptoPP(benchmark::State& state) {
  const uint8_t* data = BigBuffer().GetData();
  uint8_t digest[20];
  for (auto _ : state) {
    for (int i = 0; i < kSmallBuffers; ++i) {
      CryptoPP::SHA1().CalculateDigest(digest, data + i * kSmallBytes, kSmallBytes);
      benchmark::DoNotOptimize(digest);
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBuffers * kSmallBytes);
  state.SetItemsProcessed(state.iterations() * kSmallBuffers);
}
BENCHMARK(BM_SHA1_Many64B_CryptoPP);

// ---- CRC-64 (no peer in Crypto++: read its MB/s) ----

void BM_CRC64_100MB_OV(benchmark::State& state) {
  const OVByteBuffer& data = BigBuffer();
  for (auto _ : state) benchmark::DoNotOptimize(data.GetCrc64());
  state.SetBytesProcessed(state.iterations() * kBigBytes);
}
BENCHMARK(BM_CRC64_100MB_OV)->Unit(benchmark::kMillisecond);

void BM_CRC64_Many64B_OV(benchmark::State& state) {
  const uint8_t* data = BigBuffer().GetData();
  for (auto _ : state) {
    for (int i = 0; i < kSmallBuffers; ++i) {
      // The free function takes a pointer and a length, so slices are checksummed in place without
      // a buffer object for each.
      benchmark::DoNotOptimize(ovcore::ComputeCrc64(data + i * kSmallBytes, kSmallBytes));
    }
  }
  state.SetBytesProcessed(state.iterations() * kSmallBuffers * kSmallBytes);
  state.SetItemsProcessed(state.iterations() * kSmallBuffers);
}
BENCHMARK(BM_CRC64_Many64B_OV);

// ---- JSON ----

// About 5 MB of text shaped like an order list: objects in an array, strings with
// escapes, numbers, literals and nested objects.
const OVString& JsonDocument() {
  static const OVString text = [] {
    std::wstring json = L"{\"orders\":[";
    // The limit counts characters: 2,621,440 where wchar_t has 2 bytes, 1,310,720 where it has 4.
    // It is tested before each append, so the text ends slightly over.
    for (int i = 0; json.size() < 5u * 1024 * 1024 / sizeof(wchar_t); ++i) {
      if (i > 0) json += L",";
      // The doubled backslashes leave real JSON escapes in the text, so the parser has to decode
      // them: order 0 has the title Track "0" café. Artists repeat every 97 orders.
      json += L"{\"id\":" + std::to_wstring(100000 + i) +
              L",\"title\":\"Track \\\"" + std::to_wstring(i) + L"\\\" caf\\u00e9\"," +
              L"\"price\":1.29,\"lossless\":true,\"cover\":null," +
              L"\"artist\":{\"name\":\"Artist " + std::to_wstring(i % 97) + L"\",\"id\":" +
              std::to_wstring(i % 97) + L"},\"formats\":[\"flac\",\"alac\",\"wav\"]}";
    }
    json += L"]}";
    return OVString(json.c_str(), static_cast<int>(json.size()));
  }();
  return text;
}

void BM_JSONParse_5MB_OV(benchmark::State& state) {
  const OVString& text = JsonDocument();
  for (auto _ : state) {
    // A fresh document per pass, so its construction and destruction are timed along with the
    // parse.
    OVJSONDoc doc;
    doc.Parse(text);
    benchmark::DoNotOptimize(doc.GetRoot());
  }
  // Throughput is measured on the wide text in memory, wchar_t size included, not on a UTF-8
  // encoding of it.
  state.SetBytesProcessed(state.iterations() * text.GetLength() * static_cast<int64_t>(sizeof(wchar_t)));
}
BENCHMARK(BM_JSONParse_5MB_OV)->Unit(benchmark::kMillisecond);

}  // namespace
