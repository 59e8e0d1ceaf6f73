// Our codecs beside the system's on the same 10 MB inputs; each pair shares a prefix
// (Utf8ToUtf16_, Utf16ToUtf8_, Base64Encode_, Base64Decode_) so the ratio reads off
// the table: _Ours against _System.

#include <benchmark/benchmark.h>
#include <windows.h>
#include <wincrypt.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/OVEncoding.h"
#include "core/OVLibrary.h"
#include "core/OVString.h"

namespace {

// 10 * 1024 * 1024 is 10,485,760 bytes. BinaryData has exactly this size, while Utf8Text stops at
// the first whole piece that reaches it and may run a few bytes over.
constexpr size_t kTextBytes = 10 * 1024 * 1024;

// Mostly ASCII with Latin, CJK and emoji mixed in, as track titles and XML are.
const std::string& Utf8Text() {
  // The static local is built on the first call and reused afterwards. The benchmarks fetch it
  // before their timing loop, so the cost of building it stays out of the measured time.
  static const std::string text = [] {
    // The u-umlaut literal is split before "ber " because a hexadecimal escape takes every hex
    // digit that follows, and 'b' and 'e' are hex digits.
    const char* pieces[] = {"Track title ", "caf\xC3\xA9 ", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ",
                            "\xF0\x9F\x8E\xB5 ", "<tag value=\"1\"/>\n", "\xC3\xBC" "ber ",
                            "\xF0\xA0\x80\x8B"};
    std::string out;
    // The loop can pass the target by part of one piece. The longest piece is 17 bytes, so 64
    // spare bytes are enough to avoid a reallocation.
    out.reserve(kTextBytes + 64);
    // The i * 7 term vanishes modulo 7, so i / 3 picks the piece: i = 0 to 2 appends the first
    // piece, 3 to 5 the second, and the order repeats after 21 steps. Appending whole pieces means
    // the text never ends inside a UTF-8 sequence.
    for (size_t i = 0; out.size() < kTextBytes; ++i) out += pieces[(i * 7 + i / 3) % 7];
    return out;
  }();
  return text;
}

const std::wstring& WideText() {
  static const std::wstring text = [] {
    const std::string& utf8 = Utf8Text();
    // One unit per UTF-8 byte is enough room: sequences of one to three bytes give one unit and a
    // four-byte sequence gives two. The final false asks for no terminator, and the returned count
    // then trims the string.
    std::wstring out(utf8.size(), L'\0');
    out.resize(static_cast<size_t>(Utf8ToWide(utf8.data(), static_cast<int>(utf8.size()), out.data(), false)));
    return out;
  }();
  return text;
}

const std::vector<uint8_t>& BinaryData() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> out(kTextBytes);
    // The seed is fixed, so every run encodes and decodes the same bytes and results stay
    // comparable.
    uint32_t state = 12345;
    for (uint8_t& b : out) {
      // Unsigned arithmetic wraps modulo 2^32 by definition. Bits 16 to 23 are taken because the
      // low bits of such a generator repeat after short periods. The first step gives 2644521496,
      // whose byte at that position is 0xA0.
      state = state * 214013 + 2531011;
      b = static_cast<uint8_t>(state >> 16);
    }
    return out;
  }();
  return data;
}

void BM_Utf8ToUtf16_Ours(benchmark::State& state) {
  const std::string& text = Utf8Text();
  for (auto _ : state) {
    // The string is created inside the loop, so its allocation and release count in the time, just
    // as the std::wstring does in the system variant.
    OVString s;
    s.FromUTF8Length(text.data(), static_cast<int>(text.size()));
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16_Ours);

void BM_Utf8ToUtf16_System(benchmark::State& state) {
  const std::string& text = Utf8Text();
  for (auto _ : state) {
    // The first call only measures, the second converts. Both passes, and the zero fill of the new
    // string between them, belong to the measured cost.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Utf8ToUtf16_System);

void BM_Utf16ToUtf8_Ours(benchmark::State& state) {
  const std::wstring& text = WideText();
  const int units = static_cast<int>(text.size());
  for (auto _ : state) {
    std::string out(static_cast<size_t>(GetUtf8Length(text.data(), false, units)), '\0');
    WideToUtf8(text.data(), out.data(), false, units);
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput is counted in UTF-8 bytes here too, not in UTF-16 units, so the figures for both
  // directions share one scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Utf8Text().size()));
}
BENCHMARK(BM_Utf16ToUtf8_Ours);

void BM_Utf16ToUtf8_System(benchmark::State& state) {
  const std::wstring& text = WideText();
  const int units = static_cast<int>(text.size());
  for (auto _ : state) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), units, out.data(), n, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Utf8Text().size()));
}
BENCHMARK(BM_Utf16ToUtf8_System);

// The system's base64 lives in crypt32, loaded from the system folder through the
// library holder so the benchmark needs no extra link library.
using BinaryToStringW = BOOL(WINAPI*)(const BYTE*, DWORD, DWORD, LPWSTR, DWORD*);
using StringToBinaryW = BOOL(WINAPI*)(LPCWSTR, DWORD, DWORD, BYTE*, DWORD*, DWORD*, DWORD*);

HMODULE Crypt32() {
  // The static holder keeps the module loaded after the first call, so function pointers taken
  // from it stay valid across the benchmarks.
  static OVLibrary library(L"crypt32.dll");
  return library.GetHandle();
}

template <typename T>
T Crypt32Function(const char* name) {
  // Gives null when either the module or the export is absent, and callers must test for that. The
  // step through void* avoids compiler warnings about casting between unrelated function types.
  return Crypt32() ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(Crypt32(), name))) : nullptr;
}

void BM_Base64Encode_Ours(benchmark::State& state) {
  const std::vector<uint8_t>& data = BinaryData();
  for (auto _ : state) {
    OVString s;
    s.FromBytesBase64(data.data(), static_cast<int>(data.size()));
    benchmark::DoNotOptimize(s.GetText());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Base64Encode_Ours);

void BM_Base64Encode_System(benchmark::State& state) {
  const auto encode = Crypt32Function<BinaryToStringW>("CryptBinaryToStringW");
  if (!encode) {
    state.SkipWithError("crypt32 not available");
    return;
  }
  const std::vector<uint8_t>& data = BinaryData();
  // Without carriage returns the system breaks lines with a bare line feed, which is the break our
  // encoder writes too.
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCR;
  for (auto _ : state) {
    // n carries the size both ways: the null-buffer call sets it to the characters needed,
    // terminator included, and the second call reads it as the buffer's capacity.
    DWORD n = 0;
    encode(data.data(), static_cast<DWORD>(data.size()), flags, nullptr, &n);
    std::wstring out(n, L'\0');
    encode(data.data(), static_cast<DWORD>(data.size()), flags, out.data(), &n);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Base64Encode_System);

const OVString& Base64Text() {
  // Both decoders read this one text, made by our encoder. The 10,485,760 bytes become 3,495,254
  // groups, so 13,981,016 characters plus 218,453 line feeds.
  static const OVString text = [] {
    OVString s;
    s.FromBytesBase64(BinaryData().data(), static_cast<int>(BinaryData().size()));
    return s;
  }();
  return text;
}

void BM_Base64Decode_Ours(benchmark::State& state) {
  const OVString& text = Base64Text();
  for (auto _ : state) {
    // The capacity is computed from the text length alone, line feeds included, so it exceeds the
    // result. The count returned by the decoder trims the vector.
    std::vector<uint8_t> out(static_cast<size_t>(GetBase64DecodedCapacity(text.GetLength())));
    out.resize(static_cast<size_t>(DecodeBase64(text.GetText(), text.GetLength(), out.data())));
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BinaryData().size()));
}
BENCHMARK(BM_Base64Decode_Ours);

void BM_Base64Decode_System(benchmark::State& state) {
  const auto decode = Crypt32Function<StringToBinaryW>("CryptStringToBinaryW");
  if (!decode) {
    state.SkipWithError("crypt32 not available");
    return;
  }
  const OVString& text = Base64Text();
  for (auto _ : state) {
    DWORD n = 0;
    decode(text.GetText(), static_cast<DWORD>(text.GetLength()), CRYPT_STRING_BASE64, nullptr, &n, nullptr, nullptr);
    std::vector<uint8_t> out(n);
    decode(text.GetText(), static_cast<DWORD>(text.GetLength()), CRYPT_STRING_BASE64, out.data(), &n, nullptr, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  // Decoding is rated by the bytes produced, not by the longer base64 text, so it compares
  // directly with the encoding figures.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(BinaryData().size()));
}
BENCHMARK(BM_Base64Decode_System);

}  // namespace
