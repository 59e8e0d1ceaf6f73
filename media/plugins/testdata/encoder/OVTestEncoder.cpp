// Test encoder library: CreateEncoder makes an encoder whose property table and
// configuration answer are scripted through OV_TEST_ENCODER and which writes every call
// to the module journal. Script keys:
//   create=null           CreateEncoder makes nothing
//   prop:<name>=<text>    the property's text from the start (SetProperty changes it)
//   configure=1           ShowConfiguration answers true and the settings become the text
//   configured=<text>     of this key; otherwise it answers false and changes nothing
//   available=1           IsAvailable answers true
//   encode=1              Encode answers true
//   begin=0               BeginBufferInput refuses
//   refuse_after=<n>      WriteBuffer refuses every buffer after the first n
//   write_delay_ms=<n>    WriteBuffer takes n ms per buffer
//   end=0                 EndBufferInput answers false
// A key may be given for one encoder number as "<index>:<key>", which wins over the
// plain key for encoders made with that index.
// Buffer input writes the PCM it is given, as it is, into "Destination Filename" (with
// "." and the "Extension" property when "Add Output Extension" is "1").

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "core/OVHandle.h"

#include "core/OVBoundary.h"
#include "interfaces/OVEncoder.h"
#include "media/plugins/testdata/OVTestPluginScript.h"
#include "modules/OVModuleJournal.h"

namespace {

using ovplugintest::kEncoderScript;

std::wstring Script(const std::wstring& key, const std::wstring& fallback = std::wstring()) {
  return ovplugintest::ScriptValue(kEncoderScript, key, fallback);
}

void Journal(const std::wstring& entry) { ovjournal::Append(L"encoder:" + entry); }

class TestEncoder final : public OVEncoder {
 public:
  explicit TestEncoder(int index) : prefix_(std::to_wstring(index) + L":") {
    const auto entries = ovplugintest::ReadScript(kEncoderScript);
    for (const auto& entry : entries) {
      if (entry.first.rfind(L"prop:", 0) == 0) properties_[entry.first.substr(5)] = entry.second;
    }
    for (const auto& entry : entries) {
      if (entry.first.rfind(prefix_ + L"prop:", 0) == 0) properties_[entry.first.substr(prefix_.size() + 5)] = entry.second;
    }
  }

  void Destroy(int flags) override {
    Journal(L"Destroy");
    if ((flags & 1) != 0) delete this;
  }
  bool Encode() override {
    Journal(L"Encode");
    return Answer(L"encode") == L"1";
  }
  void Cancel() override { Journal(L"Cancel"); }
  bool BeginBufferInput(const WAVEFORMATEX* format, int64_t totalBytes) override {
    std::wstring entry = L"BeginBufferInput";
    if (format != nullptr) {
      entry += L" tag=" + std::to_wstring(format->wFormatTag) + L" channels=" + std::to_wstring(format->nChannels) +
               L" rate=" + std::to_wstring(format->nSamplesPerSec) + L" align=" + std::to_wstring(format->nBlockAlign) +
               L" bits=" + std::to_wstring(format->wBitsPerSample);
    }
    Journal(entry + L" total=" + std::to_wstring(totalBytes));
    if (Answer(L"begin") == L"0") return false;
    std::wstring path = properties_[L"Destination Filename"];
    if (properties_[L"Add Output Extension"] == L"1" && !properties_[L"Extension"].empty()) {
      path += L"." + properties_[L"Extension"];
    }
    output_.Reset(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    buffers_ = 0;
    return output_.IsValid();
  }
  bool WriteBuffer(const void* pcm, int bytes) override {
    Journal(L"WriteBuffer " + std::to_wstring(bytes));
    const std::wstring delay = Answer(L"write_delay_ms");
    if (!delay.empty()) Sleep(static_cast<DWORD>(std::stoi(delay)));
    const std::wstring refuseAfter = Answer(L"refuse_after");
    bool accepted = ++buffers_ <= (refuseAfter.empty() ? INT32_MAX : std::stoi(refuseAfter));
    DWORD written = 0;
    accepted = accepted && output_ && WriteFile(output_.Get(), pcm, static_cast<DWORD>(bytes), &written, nullptr) &&
               written == static_cast<DWORD>(bytes);
    Journal(accepted ? L"WriteBuffer returned" : L"WriteBuffer refused");
    return accepted;
  }
  bool EndBufferInput() override {
    Journal(L"EndBufferInput");
    output_.Close();
    return Answer(L"end") != L"0";
  }
  bool ShowConfiguration() override {
    Journal(L"ShowConfiguration");
    if (Answer(L"configure") != L"1") return false;
    properties_[L"Settings"] = Answer(L"configured");
    return true;
  }
  bool IsAvailable() override {
    Journal(L"IsAvailable");
    return Answer(L"available") == L"1";
  }
  const wchar_t* GetProperty(const wchar_t* name, int one) override {
    const std::wstring key = name != nullptr ? name : L"";
    Journal(L"GetProperty " + key + L" " + std::to_wstring(one));
    auto found = properties_.find(key);
    return found != properties_.end() ? found->second.c_str() : nullptr;
  }
  void SetProperty(const wchar_t* name, const wchar_t* value) override {
    const std::wstring key = name != nullptr ? name : L"";
    const std::wstring text = value != nullptr ? value : L"";
    Journal(L"SetProperty " + key + L"=" + text);
    properties_[key] = text;
  }

 private:
  // The script's value for this encoder's number, else the plain key's.
  std::wstring Answer(const std::wstring& key) const {
    const std::wstring own = Script(prefix_ + key, L"\x1");
    return own != L"\x1" ? own : Script(key);
  }

  std::wstring prefix_;
  std::map<std::wstring, std::wstring> properties_;
  OVFileHandle output_;
  int buffers_ = 0;
};

}  // namespace

extern "C" OVEncoder* CreateEncoder(int index, OVEncoderListener* listener) {
  return ovcore::RunAtBoundary("CreateEncoder", [&]() -> OVEncoder* {
    Journal(L"CreateEncoder " + std::to_wstring(index) + (listener != nullptr ? L" listener" : L" no listener"));
    return Script(L"create") == L"null" ? nullptr : new TestEncoder(index);
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestEncoder.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVTestEncoder.dll");
    return TRUE;
  });
}
