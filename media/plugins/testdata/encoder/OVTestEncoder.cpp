// Test encoder library: CreateEncoder makes an encoder whose property table and
// configuration answer are scripted through OV_TEST_ENCODER and which writes every call
// to the module journal. Script keys:
//   create=null           CreateEncoder makes nothing
//   prop:<name>=<text>    the property's text from the start (SetProperty changes it)
//   configure=1           ShowConfiguration answers true and the settings become the text
//   configured=<text>     of this key; otherwise it answers false and changes nothing
//   available=1           IsAvailable answers true

#include <windows.h>

#include <map>
#include <string>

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
  TestEncoder() {
    for (const auto& entry : ovplugintest::ReadScript(kEncoderScript)) {
      if (entry.first.rfind(L"prop:", 0) == 0) properties_[entry.first.substr(5)] = entry.second;
    }
  }

  void Destroy(int flags) override {
    Journal(L"Destroy");
    if ((flags & 1) != 0) delete this;
  }
  bool Encode() override { return false; }
  void Cancel() override {}
  bool BeginBufferInput(const WAVEFORMATEX*, int64_t) override { return false; }
  bool WriteBuffer(const void*, int) override { return false; }
  bool EndBufferInput() override { return false; }
  bool ShowConfiguration() override {
    Journal(L"ShowConfiguration");
    if (Script(L"configure") != L"1") return false;
    properties_[L"Settings"] = Script(L"configured");
    return true;
  }
  bool IsAvailable() override {
    Journal(L"IsAvailable");
    return Script(L"available") == L"1";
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
  std::map<std::wstring, std::wstring> properties_;
};

}  // namespace

extern "C" OVEncoder* CreateEncoder(int index, OVEncoderListener* listener) {
  return ovcore::RunAtBoundary("CreateEncoder", [&]() -> OVEncoder* {
    Journal(L"CreateEncoder " + std::to_wstring(index) + (listener != nullptr ? L" listener" : L" no listener"));
    return Script(L"create") == L"null" ? nullptr : new TestEncoder();
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestEncoder.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVTestEncoder.dll");
    return TRUE;
  });
}
