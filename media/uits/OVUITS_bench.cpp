// The UITS hash path and the record's signing beside their peers.
// - BM_UITSHash100MB: SHA-256 of a 100 MB file through HashUITSByteRanges (a file reader,
//   64 KiB chunks) beside Crypto++'s SHA-256 fed from the same file in the same chunks
//   directly (target 1.0x), and beside `openssl dgst -sha256` run natively on the same
//   file as a reference (its time includes starting the process).
// - BM_UITSSignVerify: one record per iteration, key loaded and checked anew as the
//   downloader does, then the signature verified; BuildUITSPayload beside the same steps
//   in Crypto++ alone.
// The file lies in the fixture folder (OV_FIXTURES), where both sides can reach it, and
// is deleted at exit; the key is the one the fixtures were made with.

#include <benchmark/benchmark.h>

#include <windows.h>

#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/OVHandle.h"
#include "media/uits/OVUITS.h"
#include "media/uits/OVUITSTestSupport.h"
#include "testing/OVTestSupport.h"

namespace {

constexpr int64_t kFileBytes = 100 * 1024 * 1024;
constexpr int kChunkBytes = 64 * 1024;

using ovtest::UnixFixtureFolder;
using ovtest::WindowsPath;

const std::string& UnixFile() {
  static const std::string path = UnixFixtureFolder() + "/uits_bench_100mb.bin";
  return path;
}

void DeleteBenchFile() { DeleteFileW(WindowsPath(UnixFile()).c_str()); }

// The 100 MB file, written once per run.
std::wstring BenchFile() {
  static const std::wstring path = [] {
    const std::wstring windowsPath = WindowsPath(UnixFile());
    OVFileHandle file(CreateFileW(windowsPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    std::vector<uint8_t> chunk(kChunkBytes);
    uint32_t state = 20090601;
    for (int64_t written = 0; written < kFileBytes; written += kChunkBytes) {
      for (uint8_t& byte : chunk) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
      }
      DWORD count = 0;
      WriteFile(file.Get(), chunk.data(), kChunkBytes, &count, nullptr);
    }
    atexit(&DeleteBenchFile);
    return windowsPath;
  }();
  return path;
}

void BM_UITSHash100MB_OVHashUITSByteRanges(benchmark::State& state) {
  const std::wstring path = BenchFile();
  for (auto _ : state) {
    ovmediatest::FileReader reader(path);
    reader.Open();
    OVString hash = HashUITSByteRanges(&reader, L"");
    if (hash.IsEmpty()) state.SkipWithError("no hash");
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_UITSHash100MB_OVHashUITSByteRanges)->Unit(benchmark::kMillisecond);

void BM_UITSHash100MB_CryptoPP(benchmark::State& state) {
  const std::wstring path = BenchFile();
  std::vector<uint8_t> chunk(kChunkBytes);
  for (auto _ : state) {
    OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    CryptoPP::SHA256 digest;
    DWORD read = 0;
    while (ReadFile(file.Get(), chunk.data(), kChunkBytes, &read, nullptr) && read > 0) {
      digest.Update(chunk.data(), read);
    }
    uint8_t hash[CryptoPP::SHA256::DIGESTSIZE];
    digest.Final(hash);
    benchmark::DoNotOptimize(hash);
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_UITSHash100MB_CryptoPP)->Unit(benchmark::kMillisecond);

// openssl is a native program: Wine starts it from its Unix path and hands it the
// arguments as they stand, but its process handle is signalled before the program ends.
// So the digest goes to a file, and the time runs until that file holds it.
void BM_UITSHash100MB_OpensslNative(benchmark::State& state) {
  BenchFile();
  const std::string outUnix = UnixFixtureFolder() + "/uits_bench_openssl.txt";
  const std::wstring outWindows = WindowsPath(outUnix);
  std::wstring command = L"Z:\\usr\\bin\\openssl dgst -sha256 -out ";
  for (char c : outUnix + " " + UnixFile()) command.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  for (auto _ : state) {
    DeleteFileW(outWindows.c_str());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    std::wstring line = command;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
      state.SkipWithError("openssl could not be started");
      break;
    }
    OVKernelHandle processHandle(process.hProcess);
    OVKernelHandle threadHandle(process.hThread);
    // The digest line is written when the whole file has been read.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    bool done = false;
    for (int spins = 0; spins < 2000000 && !done; ++spins) {
      done = GetFileAttributesExW(outWindows.c_str(), GetFileExInfoStandard, &data) && data.nFileSizeLow > 64;
      if (!done) SwitchToThread();
    }
    QueryPerformanceCounter(&end);
    if (!done) {
      state.SkipWithError("openssl wrote no digest");
      break;
    }
    state.SetIterationTime(static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
  }
  DeleteFileW(outWindows.c_str());
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}
BENCHMARK(BM_UITSHash100MB_OpensslNative)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- Signing ----

std::vector<uint8_t> FixtureBytes(const std::string& name) {
  std::vector<uint8_t> bytes;
  FILE* file = fopen((UnixFixtureFolder() + "/" + name).c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.insert(bytes.end(), buffer, buffer + read);
  fclose(file);
  return bytes;
}

const std::string& Metadata() {
  static const std::string metadata = [] {
    std::vector<uint8_t> bytes = FixtureBytes("uits_flow_metadata.xml");
    return std::string(bytes.begin(), bytes.end());
  }();
  return metadata;
}

bool Verify(const CryptoPP::RSA::PublicKey& publicKey, const std::string& data, const std::string& signatureBase64) {
  std::string signature;
  CryptoPP::StringSource(signatureBase64, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(signature)));
  CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Verifier verifier(publicKey);
  return verifier.VerifyMessage(reinterpret_cast<const CryptoPP::byte*>(data.data()), data.size(),
                                reinterpret_cast<const CryptoPP::byte*>(signature.data()), signature.size());
}

CryptoPP::RSA::PublicKey PublicKeyOf(const std::vector<uint8_t>& der) {
  CryptoPP::RSA::PrivateKey privateKey;
  CryptoPP::ArraySource source(der.data(), der.size(), true);
  privateKey.Load(source);
  return CryptoPP::RSA::PublicKey(privateKey);
}

void BM_UITSSignVerify_OVBuildUITSPayload(benchmark::State& state) {
  const std::vector<uint8_t> der = FixtureBytes("uits_key.der");
  OVByteBuffer key;
  key.SetData(der.data(), static_cast<int>(der.size()));
  const CryptoPP::RSA::PublicKey publicKey = PublicKeyOf(der);
  OVString metadata;
  metadata.FromUTF8Length(Metadata().data(), static_cast<int>(Metadata().size()));
  const OVString keyId(L"0123456789abcdef0123456789abcdef01234567");
  for (auto _ : state) {
    const OVString record = BuildUITSPayload(metadata, key, keyId);
    // The signature is the text of the signature element.
    const int start = record.Find(L"\">", record.Find(L"<signature")) + 2;
    const int end = record.Find(L"</signature>");
    const OVString signature = record.Mid(start, end - start);
    std::string signatureText(signature.GetLength(), ' ');
    for (int i = 0; i < signature.GetLength(); ++i) signatureText[i] = static_cast<char>(signature[i]);
    if (!Verify(publicKey, Metadata(), signatureText)) state.SkipWithError("not verified");
  }
}
BENCHMARK(BM_UITSSignVerify_OVBuildUITSPayload)->Unit(benchmark::kMillisecond);

void BM_UITSSignVerify_CryptoPP(benchmark::State& state) {
  const std::vector<uint8_t> der = FixtureBytes("uits_key.der");
  const CryptoPP::RSA::PublicKey publicKey = PublicKeyOf(der);
  const std::string& metadata = Metadata();
  for (auto _ : state) {
    CryptoPP::RSA::PrivateKey privateKey;
    CryptoPP::ArraySource source(der.data(), der.size(), true);
    privateKey.Load(source);
    CryptoPP::AutoSeededRandomPool random;
    if (!privateKey.Validate(random, 2)) state.SkipWithError("bad key");
    CryptoPP::RSASS<CryptoPP::PKCS1v15, CryptoPP::SHA256>::Signer signer(privateKey);
    std::string signature;
    CryptoPP::StringSource(metadata, true,
                           new CryptoPP::SignerFilter(random, signer,
                                                      new CryptoPP::Base64Encoder(new CryptoPP::StringSink(signature), false)));
    if (!Verify(publicKey, metadata, signature)) state.SkipWithError("not verified");
  }
}
BENCHMARK(BM_UITSSignVerify_CryptoPP)->Unit(benchmark::kMillisecond);

}  // namespace
