// OVWaveEncoder.dll: our encoder plug-in for uncompressed audio. CreateEncoder makes
// encoder 0, "Uncompressed Wave" (extension "wav"), or encoder 1, "AIFF Encoder"
// (extension "aiff"). Each reads the WAV or AIFF file named by "Source Filename" itself
// ("WAV File Input"; the file's kind is told by its bytes, not its name) and writes its
// samples, unchanged, into "Destination Filename" in its own container ("." and the
// extension added when "Add Output Extension" is "1"), followed by the source's ID3v2
// tag chunk byte for byte: the tag is the same in both containers, and a conversion
// keeps every frame of it. It takes no buffers and has no settings dialog.
//
// A failed or cancelled encoding leaves no output file; "Last Error" says why. The
// listener hears the progress (0 to 100), an error (code -1) and the end.
//
// Threading: one thread drives an encoder; Cancel may come from the listener's progress
// call on that thread or from another thread.

#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "core/OVBoundary.h"
#include "core/OVHandle.h"
#include "interfaces/OVEncoder.h"
#include "modules/waveencoder/PcmContainers.h"

namespace {

using ovwave::Container;

struct EncoderKind {
  const wchar_t* name;
  const wchar_t* extension;
  Container container;
};
constexpr EncoderKind kKinds[] = {
    {L"Uncompressed Wave", L"wav", Container::kWave},
    {L"AIFF Encoder", L"aiff", Container::kAiff},
};

// Frames copied per step: about a quarter of a second of CD audio.
constexpr uint64_t kFramesPerStep = 11025;

bool ReadFileAt(void* context, uint64_t offset, void* buffer, uint32_t count, uint32_t* got) {
  HANDLE file = static_cast<HANDLE>(context);
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  DWORD read = 0;
  if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !ReadFile(file, buffer, count, &read, nullptr)) {
    return false;
  }
  *got = read;
  return true;
}

bool WriteAll(HANDLE file, const void* bytes, size_t count) {
  DWORD written = 0;
  return WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) != FALSE && written == count;
}

class WaveEncoder final : public OVEncoder {
 public:
  WaveEncoder(const EncoderKind& kind, OVEncoderListener* listener) : kind_(kind), listener_(listener) {
    properties_[L"Extension"] = kind.extension;
    properties_[L"Configurable"] = L"0";
    properties_[L"Buffer Input"] = L"0";
    properties_[L"WAV File Input"] = L"1";
    properties_[L"Any Format File Input"] = L"0";
    properties_[L"Streaming"] = L"0";
    properties_[L"Uncompressed WAV Output"] = kind.container == Container::kWave ? L"1" : L"0";
    properties_[L"Add Output Extension"] = L"0";
  }

  void Destroy(int flags) override {
    ovcore::RunAtBoundary("OVWaveEncoder::Destroy", [&] {
      if ((flags & 1) != 0) delete this;
    });
  }

  bool Encode() override {
    return ovcore::RunAtBoundary("OVWaveEncoder::Encode", [&]() -> bool {
      cancelled_.store(false);
      const std::wstring output = OutputPath();
      std::wstring error;
      const bool ok = EncodeFile(properties_[L"Source Filename"], output, &error);
      if (!ok) {
        DeleteFileW(output.c_str());
        properties_[L"Last Error"] = error;
        if (listener_ != nullptr) listener_->Error(this, -1, error.c_str());
      }
      if (listener_ != nullptr) listener_->Finished(this);
      return ok;
    });
  }

  void Cancel() override { cancelled_.store(true); }
  bool BeginBufferInput(const WAVEFORMATEX*, int64_t) override { return false; }
  bool WriteBuffer(const void*, int) override { return false; }
  bool EndBufferInput() override { return false; }
  bool ShowConfiguration() override { return false; }
  bool IsAvailable() override { return true; }

  const wchar_t* GetProperty(const wchar_t* name, int) override {
    return ovcore::RunAtBoundary("OVWaveEncoder::GetProperty", [&]() -> const wchar_t* {
      if (name == nullptr) return nullptr;
      const std::wstring key = name;
      if (key == L"Destination Filename") {
        // As it will be written: the extension added when asked.
        answer_ = OutputPath();
        return answer_.c_str();
      }
      auto found = properties_.find(key);
      return found != properties_.end() ? found->second.c_str() : nullptr;
    });
  }

  void SetProperty(const wchar_t* name, const wchar_t* value) override {
    ovcore::RunAtBoundary("OVWaveEncoder::SetProperty", [&] {
      if (name == nullptr) return;
      const std::wstring key = name;
      // What the encoder is cannot be changed from outside.
      for (const wchar_t* fixed : {L"Extension", L"Configurable", L"Buffer Input", L"WAV File Input",
                                   L"Any Format File Input", L"Streaming", L"Uncompressed WAV Output"}) {
        if (key == fixed) return;
      }
      properties_[key] = value != nullptr ? value : L"";
    });
  }

 private:
  ~WaveEncoder() = default;

  std::wstring OutputPath() {
    std::wstring path = properties_[L"Destination Filename"];
    if (!path.empty() && properties_[L"Add Output Extension"] == L"1") path += std::wstring(L".") + kind_.extension;
    return path;
  }

  void Progress(int percent) {
    if (listener_ != nullptr && percent != lastPercent_) listener_->Progress(this, percent);
    lastPercent_ = percent;
  }

  bool EncodeFile(const std::wstring& sourcePath, const std::wstring& outputPath, std::wstring* error) {
    if (sourcePath.empty() || outputPath.empty()) {
      *error = L"no source or destination file was named";
      return false;
    }
    OVFileHandle source(CreateFileW(sourcePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!source.IsValid() || !GetFileSizeEx(source.Get(), &size)) {
      *error = L"the source file cannot be opened";
      return false;
    }
    ovwave::SourceFile found;
    if (!ovwave::ReadSourceHeader(&ReadFileAt, source.Get(), static_cast<uint64_t>(size.QuadPart), &found, error)) {
      return false;
    }
    const ovwave::SampleLayout written = ovwave::LayoutIn(kind_.container, found.layout);
    std::string header;
    if (!ovwave::MakeHeader(kind_.container, written, found.frames, ovwave::TagChunkLength(found.tagBytes),
                            &header)) {
      *error = L"the samples do not fit the output file's sizes";
      return false;
    }
    OVFileHandle output(
        CreateFileW(outputPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!output.IsValid() || !WriteAll(output.Get(), header.data(), header.size())) {
      *error = L"the output file cannot be written";
      return false;
    }
    const uint64_t frameBytes = static_cast<uint64_t>(found.layout.FrameBytes());
    std::vector<uint8_t> buffer(static_cast<size_t>(kFramesPerStep * frameBytes));
    Progress(0);
    for (uint64_t done = 0; done < found.frames;) {
      if (cancelled_.load()) {
        *error = L"the encoding was cancelled";
        return false;
      }
      const uint64_t frames = found.frames - done < kFramesPerStep ? found.frames - done : kFramesPerStep;
      const uint32_t bytes = static_cast<uint32_t>(frames * frameBytes);
      uint32_t got = 0;
      if (!ReadFileAt(source.Get(), found.dataOffset + done * frameBytes, buffer.data(), bytes, &got) || got != bytes) {
        *error = L"the source file cannot be read";
        return false;
      }
      ovwave::ConvertSamples(buffer.data(), frames * static_cast<uint64_t>(found.layout.channels), found.layout,
                             written);
      if (!WriteAll(output.Get(), buffer.data(), bytes)) {
        *error = L"the output file cannot be written";
        return false;
      }
      done += frames;
      Progress(static_cast<int>(done * 100 / found.frames));
    }
    const uint8_t pad = 0;
    if ((ovwave::PadAfterData(found.frames * frameBytes) != 0 && !WriteAll(output.Get(), &pad, 1)) ||
        !CopyTagChunk(source.Get(), found, output.Get(), buffer, error)) {
      if (error->empty()) *error = L"the output file cannot be written";
      return false;
    }
    Progress(100);
    return true;
  }

  // The source's tag chunk after the samples, in the output's container.
  bool CopyTagChunk(HANDLE source, const ovwave::SourceFile& found, HANDLE output, std::vector<uint8_t>& buffer,
                    std::wstring* error) {
    if (found.tagBytes == 0) return true;
    const std::string header = ovwave::MakeTagChunkHeader(kind_.container, found.tagBytes);
    if (!WriteAll(output, header.data(), header.size())) return false;
    for (uint32_t done = 0; done < found.tagBytes;) {
      const uint32_t left = found.tagBytes - done;
      const uint32_t bytes = left < buffer.size() ? left : static_cast<uint32_t>(buffer.size());
      uint32_t got = 0;
      if (!ReadFileAt(source, found.tagOffset + done, buffer.data(), bytes, &got) || got != bytes) {
        *error = L"the source file cannot be read";
        return false;
      }
      if (!WriteAll(output, buffer.data(), bytes)) return false;
      done += bytes;
    }
    const uint8_t pad = 0;
    return (found.tagBytes & 1) == 0 || WriteAll(output, &pad, 1);
  }

  const EncoderKind kind_;
  OVEncoderListener* const listener_;
  std::map<std::wstring, std::wstring> properties_;
  std::wstring answer_;  // the text GetProperty handed out last
  std::atomic<bool> cancelled_{false};
  int lastPercent_ = -1;
};

}  // namespace

extern "C" OVEncoder* CreateEncoder(int index, OVEncoderListener* listener) {
  return ovcore::RunAtBoundary("CreateEncoder", [&]() -> OVEncoder* {
    if (index < 0 || index >= static_cast<int>(sizeof(kKinds) / sizeof(kKinds[0]))) return nullptr;
    return new WaveEncoder(kKinds[index], listener);
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVWaveEncoder.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVWaveEncoder.dll");
    return TRUE;
  });
}
