/*
 * Plays the part of a player towards an input plug-in: it loads the library, binds its two
 * exports, makes objects through them and turns what they deliver into text, samples and a WAV
 * file. Load comes first, since CreateFileInfo and CreateInputSource give null until their exports
 * are bound. The caller opens the source before ReadAllSamples pulls 64-bit samples from it, and
 * WriteFloatWav narrows those to 32 bits. The query helpers answer a null object with the
 * fallback, so a report can be built from either object alone.
 */
#include "mp3plugin/host/Mp3PluginHost.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "core/OVHandle.h"
#include "core/OVStringSink.h"
#include "system/files/OVFileNames.h"
#include "system/modules/OVModuleLoader.h"
#include "system/paths/OVSpecialFolders.h"

namespace {

// The length excludes the terminator, so a text of kOVPluginHostBufferChars - 1 characters is the
// longest that fits. On false the buffer is left untouched.
bool CopyToBuffer(wchar_t* buffer, const OVString& text) {
  if (buffer == nullptr || text.GetLength() + 1 > kOVPluginHostBufferChars) return false;
  wmemcpy(buffer, text.GetText(), static_cast<size_t>(text.GetLength()) + 1);
  return true;
}

// The step through void (*)() keeps compilers from warning about a cast between unlike function
// types. Nothing checks the signature: Function has to match the export exactly.
template <typename Function>
Function ExportOf(const OVLibrary& library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(library.GetProcAddress(name)));
}

}  // namespace

OVReader* Mp3ReaderHost::OpenReader(const wchar_t* path, bool) { return CreateGenericReaderDLL(path); }

// The :: is needed: without it the name would find this member, which hides the free function.
bool Mp3ReaderHost::GetProgramFolder(wchar_t* buffer) { return CopyToBuffer(buffer, ::GetProgramFolder()); }

bool Mp3ReaderHost::GetTempFilename(wchar_t* buffer, const wchar_t* baseName, const wchar_t* extension,
                                    bool addThreadId) {
  return CopyToBuffer(buffer, MakeTempFilename(baseName, extension, addThreadId, true, OVString()));
}

bool Mp3PluginSession::Load(const OVString& path) {
  // Cleared before anything can fail, so a failed second Load does not leave IsLoaded true on
  // pointers from the first.
  getFileInfo_ = nullptr;
  getInputSource_ = nullptr;
  if (!OVLibrary::IsFullPath(path) || !library_.Load(path)) return false;
  getFileInfo_ = ExportOf<OVGetFileInfoExport>(library_, "GetFileInfo");
  getInputSource_ = ExportOf<OVGetInputSourceExport>(library_, "GetInputSource");
  return IsLoaded();
}

OVFileInfo* Mp3PluginSession::CreateFileInfo() {
  if (getFileInfo_ == nullptr) return nullptr;
  OVFileInfo* info = nullptr;
  // The object is returned whatever the result code says. The plug-in gets the address of a
  // session member, which is valid only as long as the session lives.
  lastFileInfoResult_ = getFileInfo_(&host_, &info);
  return info;
}

OVInputSource* Mp3PluginSession::CreateInputSource() {
  return getInputSource_ != nullptr ? getInputSource_(&host_) : nullptr;
}

OVString DescribeUnreadableFile(const OVString& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.GetText(), GetFileExInfoStandard, &data)) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return L"no such file";
    OVString text;
    text.Format(L"the system cannot reach it (error %u)", static_cast<unsigned>(error));
    return text;
  }
  // Asked before the size, because the size fields mean nothing for a folder.
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return L"a folder, not a file";
  if (data.nFileSizeHigh == 0 && data.nFileSizeLow == 0) return L"an empty file";
  // Reached by elimination, without reading the content, so the answer only makes sense after a
  // load of this file has failed.
  return L"not MPEG audio (no five frames in a row)";
}

OVString GetSourceInfo(OVInputSource* source, int code, const OVString& fallback) {
  if (source == nullptr) return fallback;
  OVString text;
  OVStringSink sink(&text);
  // Here 0 means answered, whereas Get in GetFileValue returns true for it. An empty answer counts
  // as an answer and does not bring in the fallback.
  return source->GetInfo(code, &sink) == 0 ? text : fallback;
}

OVString GetFileValue(OVFileInfo* info, const wchar_t* name, const OVString& fallback) {
  if (info == nullptr) return fallback;
  OVString text;
  OVStringSink sink(&text);
  return info->Get(name, &sink) ? text : fallback;
}

std::vector<double> ReadAllSamples(OVInputSource* source, int blockBytes, const std::function<void(int64_t)>& progress) {
  std::vector<double> samples;
  if (source == nullptr || blockBytes < 8) return samples;
  // The channel count only scales the progress figures; at least 1 keeps the divisions below valid
  // when the answer is missing or 0.
  const int channels = std::max(1, GetSourceInfo(source, 9, L"1").ToInt());
  std::vector<uint8_t> block(static_cast<size_t>(blockBytes));
  int64_t lastReport = 0;
  for (;;) {
    const int got = source->Read(block.data(), blockBytes);
    // 0 is the end. A negative count asks the source to decode further, and the loop reads again
    // only if DecodeMore returns 0.
    if (got <= 0) {
      // -1: nothing yet, the end not reached; a live stream would wait here.
      if (got == 0 || source->DecodeMore() != 0) break;
      continue;
    }
    const size_t before = samples.size();
    samples.resize(before + static_cast<size_t>(got) / sizeof(double));
    memcpy(samples.data() + before, block.data(), (static_cast<size_t>(got) / sizeof(double)) * sizeof(double));
    const int64_t frames = static_cast<int64_t>(samples.size()) / channels;
    // With 65536-byte blocks of stereo a full read adds 4096 frames, so the first report comes
    // after 108 reads, at 442368, and the next is due from 883368 on.
    if (progress && frames - lastReport >= 441000) {
      lastReport = frames;
      progress(frames);
    }
  }
  // The closing report gives the final count, even when it is 0 or was just reported.
  if (progress) progress(static_cast<int64_t>(samples.size()) / channels);
  return samples;
}

bool WriteFloatWav(const OVString& path, const std::vector<double>& samples, int sampleRate, int channels) {
  // Checked before CreateFileW, whose CREATE_ALWAYS would already have emptied an existing file.
  if (sampleRate <= 0 || channels <= 0) return false;
  OVFileHandle file(CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
  uint8_t header[58] = {};
  auto put16 = [&](int at, uint32_t value) {
    header[at] = static_cast<uint8_t>(value);
    header[at + 1] = static_cast<uint8_t>(value >> 8);
  };
  // Low half first, as RIFF is little-endian: 48000 (0xBB80) becomes 80 BB 00 00.
  auto put32 = [&](int at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
  };
  // RIFF, a fmt chunk of WAVE_FORMAT_IEEE_FLOAT with an empty extension, a fact chunk
  // with the sample frames (required for non-PCM data), then the data chunk.
  memcpy(header, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 58 - 8 = 50. For 1000 stereo samples the data
  // is 4000 bytes, this field 4050, the file 4058 bytes and the fact count 500.
  put32(4, 50 + dataBytes);
  memcpy(header + 8, "WAVEfmt ", 8);
  // 16 bytes of basic format fields plus the 2-byte extension size written at 36.
  put32(16, 18);
  put16(20, 3);
  put16(22, static_cast<uint32_t>(channels));
  put32(24, static_cast<uint32_t>(sampleRate));
  put32(28, static_cast<uint32_t>(sampleRate * channels * 4));
  put16(32, static_cast<uint32_t>(channels * 4));
  put16(34, 32);
  put16(36, 0);
  memcpy(header + 38, "fact", 4);
  put32(42, 4);
  put32(46, static_cast<uint32_t>(samples.size() / static_cast<size_t>(channels)));
  memcpy(header + 50, "data", 4);
  put32(54, dataBytes);
  DWORD written = 0;
  if (!WriteFile(file.Get(), header, sizeof(header), &written, nullptr) || written != sizeof(header)) return false;
  std::vector<float> block;
  constexpr size_t kBlock = 1 << 16;
  for (size_t at = 0; at < samples.size(); at += kBlock) {
    const size_t count = std::min(kBlock, samples.size() - at);
    // assign converts each double to float. Working in blocks avoids a second full-size copy:
    // 100003 samples go out as 65536 and then 34467.
    block.assign(samples.begin() + static_cast<std::ptrdiff_t>(at),
                 samples.begin() + static_cast<std::ptrdiff_t>(at + count));
    const DWORD bytes = static_cast<DWORD>(count * sizeof(float));
    if (!WriteFile(file.Get(), block.data(), bytes, &written, nullptr) || written != bytes) return false;
  }
  // The result of closing is passed on, so success is reported only once the file has closed
  // properly.
  return file.Close();
}

OVString DescribeMp3File(OVFileInfo* info, OVInputSource* source) {
  OVString text;
  if (info != nullptr) {
    OVString properties;
    OVStringSink sink(&properties);
    info->GetPropertiesText(&sink);
    text += properties;
    text += L"\r\nTags:\r\n";
    for (const wchar_t* name : {L"Name", L"Artist", L"Album", L"Year", L"Track #", L"Genre", L"Comment"}) {
      // Tags without a value are left out, while the duration and hash lines below are printed
      // even when empty.
      const OVString value = GetFileValue(info, name);
      if (!value.IsEmpty()) text.AppendFormat(L"  %s: %s\r\n", name, value);
    }
    text.AppendFormat(L"\r\nDuration: %s s\r\nUITS media hash bytes: %s\r\n", GetFileValue(info, L"Duration"),
                      GetFileValue(info, L"UITS Media Hash Byte Range"));
  }
  if (source != nullptr) {
    // The arguments are matched to the labels by position, so a new info code must go in at the
    // same place in both.
    text.AppendFormatMany(L"Decoder: %s, %s Hz, %s channels, %s samples, delay %s, padding %s\r\n",
                      GetSourceInfo(source, 2), GetSourceInfo(source, 8), GetSourceInfo(source, 9),
                      GetSourceInfo(source, 12), GetSourceInfo(source, 19), GetSourceInfo(source, 20));
  }
  return text;
}
