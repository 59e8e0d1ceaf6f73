// Test player module for the download items: a converter that "converts" by copying the
// source with a header line, and analysers whose tag sets answer from a script, both
// writing every call to the module journal. Script (OV_TEST_PLAYER, "key=value|..."):
//   convert=fail        Convert answers 0
//   convert=refuse      Convert answers kOVConvertRefused (also with kOVConvertCheckOnly,
//                       which otherwise answers 1 and writes nothing)
//   extension=<ext>     the output file is the destination + "." + ext (default "out")
//   hold=<ms>           Convert waits this long between its progress reports
//   analyze=fail        Analyze answers 0
//   tags=null           GetTags answers null
//   tag:<Name>=<value>  a field every analysed file but the converted one has
//   held:<Name>=<value> a field the converted file (the last output) holds already
//   image=temporary     GetImageFile writes a picture file made for the call
//   image=kept          GetImageFile names a picture file that stays
//   heldimage=same      the converted file holds a temporary picture of the same bytes
//   heldimage=other     ... of other bytes (without the key it holds none)
// Journal entries: "player:convert ENCODER|VARIANT|MODE|SOURCE|DESTINATION" ("|check only"
// added for kOVConvertCheckOnly),
// "player:progress N -> 0/1", "player:analyze PATH", "player:set FILE|NAME=VALUE",
// "player:setimage FILE|PATH", "player:save FILE", "player:embed FILE|N bytes" (or
// "|missing": the picture set, as Save found it), "player:image PATH".

#include <windows.h>
#include <oleauto.h>

#include <map>
#include <memory>
#include <string>

#include "core/OVBoundary.h"
#include "core/OVStringSink.h"
#include "interfaces/OVPlayerServices.h"
#include "media/plugins/testdata/OVTestPluginScript.h"
#include "modules/OVModuleJournal.h"

namespace {

constexpr wchar_t kScript[] = L"OV_TEST_PLAYER";

std::wstring Script(const std::wstring& key, const std::wstring& fallback = std::wstring()) {
  return ovplugintest::ScriptValue(kScript, key, fallback);
}

void Journal(const std::wstring& entry) { ovjournal::Append(L"player:" + entry); }

// The path of a path or XMLFN text, with the escapes the XMLFN writer uses undone.
std::wstring PathOf(const wchar_t* text) {
  std::wstring value = text != nullptr ? text : L"";
  const std::wstring open = L"Name=\"Filename\">";
  const size_t at = value.find(open);
  if (value.rfind(L"<XMLFN", 0) != 0 || at == std::wstring::npos) return value;
  const size_t start = at + open.size();
  const std::wstring escaped = value.substr(start, value.find(L"</Item>", start) - start);
  std::wstring path;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] != L'&') {
      path += escaped[i];
      continue;
    }
    const size_t end = escaped.find(L';', i);
    const std::wstring entity = escaped.substr(i + 1, end - i - 1);
    if (entity == L"amp") path += L'&';
    if (entity == L"lt") path += L'<';
    if (entity == L"gt") path += L'>';
    if (entity == L"quot") path += L'"';
    if (entity == L"apos") path += L'\'';
    if (entity.rfind(L"#x", 0) == 0) path += static_cast<wchar_t>(std::stoul(entity.substr(2), nullptr, 16));
    i = end;
  }
  return path;
}

std::wstring FileNameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// The file the last conversion wrote.
std::wstring& LastOutput() {
  static std::wstring output;
  return output;
}

bool CopyWithHeader(const std::wstring& from, const std::wstring& to, const std::string& header) {
  HANDLE in = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return false;
  HANDLE out = CreateFileW(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  bool ok = out != INVALID_HANDLE_VALUE;
  DWORD done = 0;
  if (ok) ok = WriteFile(out, header.data(), static_cast<DWORD>(header.size()), &done, nullptr) != FALSE;
  char buffer[65536];
  DWORD read = 0;
  while (ok && ReadFile(in, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    ok = WriteFile(out, buffer, read, &done, nullptr) != FALSE && done == read;
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  CloseHandle(in);
  return ok;
}

class FileTags final : public OVFileTags {
 public:
  explicit FileTags(std::wstring path) : path_(std::move(path)) {}
  bool Save(bool* out) override {
    Journal(L"save " + FileNameOf(path_));
    // The picture is embedded now, as a real tag set does: it is read at this point.
    if (!image_.empty()) {
      WIN32_FILE_ATTRIBUTE_DATA data = {};
      const bool present = GetFileAttributesExW(image_.c_str(), GetFileExInfoStandard, &data) != FALSE;
      Journal(L"embed " + FileNameOf(path_) + L"|" +
              (present ? std::to_wstring(data.nFileSizeLow) + L" bytes" : std::wstring(L"missing")));
    }
    if (out != nullptr) *out = true;
    return true;
  }
  bool Get(const wchar_t* name, OVStringSink* value) override {
    const std::wstring key = std::wstring(IsOutput() ? L"held:" : L"tag:") + (name != nullptr ? name : L"");
    if (!ovplugintest::HasScriptValue(kScript, key)) return false;
    const std::wstring text = Script(key);
    if (value != nullptr) value->SetText(text.c_str(), static_cast<int>(text.size()));
    return true;
  }
  bool Set(const wchar_t* name, const wchar_t* value, int mode, int flags) override {
    Journal(L"set " + FileNameOf(path_) + L"|" + (name ? name : L"") + L"=" + (value ? value : L"") +
            (mode == 1 && flags == 0 ? L"" : L" (unexpected mode)"));
    return true;
  }
  bool SetImageFile(const wchar_t* path) override {
    Journal(L"setimage " + FileNameOf(path_) + L"|" + (path ? path : L""));
    image_ = path != nullptr ? path : L"";
    return true;
  }
  bool GetImageFile(OVStringSink* path, bool* isTemporary) override {
    const std::wstring held = Script(L"heldimage");
    const std::wstring mode = IsOutput() ? (held.empty() ? held : L"temporary") : Script(L"image");
    if (mode.empty()) return false;
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    static int counter = 0;
    const std::wstring file = std::wstring(folder) + L"OVTestPlayer image " + std::to_wstring(GetCurrentProcessId()) +
                              L"-" + std::to_wstring(++counter) + L".jpg";
    HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
      DWORD done = 0;
      WriteFile(out, IsOutput() && held == L"other" ? "\xFF\xD8\x00\xD9" : "\xFF\xD8\xFF\xD9", 4, &done, nullptr);
      CloseHandle(out);
    }
    Journal(L"image " + file);
    if (path != nullptr) path->SetText(file.c_str(), static_cast<int>(file.size()));
    if (isTemporary != nullptr) *isTemporary = mode == L"temporary";
    return true;
  }

 private:
  bool IsOutput() const { return !LastOutput().empty() && path_ == LastOutput(); }

  std::wstring path_;
  std::wstring image_;  // the picture to embed at the next Save
};

class FileAnalyzer final : public OVFileAnalyzer {
 public:
  void Destroy(int flags) override {
    Journal(L"analyzer destroyed");
    if ((flags & 1) != 0) delete this;
  }
  int Analyze(const wchar_t* path) override {
    Journal(L"analyze " + std::wstring(path != nullptr ? path : L""));
    if (Script(L"analyze") == L"fail") return 0;
    const std::wstring file = PathOf(path);
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
    tags_.reset(new FileTags(file));
    return 1;
  }
  OVFileTags* GetTags(int) override { return Script(L"tags") == L"null" ? nullptr : tags_.get(); }

 private:
  std::unique_ptr<FileTags> tags_;
};

class FileConverter final : public OVFileConverter {
 public:
  void Destroy(int flags) override {
    Journal(L"converter destroyed");
    if ((flags & 1) != 0) delete this;
  }
  bool SetOption(int option) override {
    Journal(L"option " + std::to_wstring(option));
    return true;
  }
  int Convert(const wchar_t* source, const wchar_t* destination, int mode, OVConvertProgressCallback callback,
              void* context, const wchar_t* encoderName, const wchar_t* variant, int flags) override {
    const bool checkOnly = flags == kOVConvertCheckOnly;
    Journal(L"convert " + std::wstring(encoderName ? encoderName : L"") + L"|" + (variant ? variant : L"") + L"|" +
            std::to_wstring(mode) + L"|" + (source ? source : L"") + L"|" + (destination ? destination : L"") +
            (flags == 0 ? L"" : checkOnly ? L"|check only" : L"|unexpected flags"));
    if (Script(L"convert") == L"refuse") return kOVConvertRefused;
    // A check reads and writes nothing: only a refusal is known before converting.
    if (checkOnly) return 1;
    if (Script(L"convert") == L"fail") return 0;
    const int hold = _wtoi(Script(L"hold", L"0").c_str());
    for (int percent : {0, 50, 100}) {
      if (callback != nullptr) {
        const bool goOn = callback(0, percent, context);
        Journal(L"progress " + std::to_wstring(percent) + L" -> " + (goOn ? L"1" : L"0"));
        if (!goOn) return 0;
        callback(1, 0, context);
      }
      if (hold > 0) Sleep(static_cast<DWORD>(hold));
    }
    output_ = std::wstring(destination ? destination : L"") + L"." + Script(L"extension", L"out");
    LastOutput() = output_;
    const std::wstring from = PathOf(source);
    std::wstring encoder = encoderName ? encoderName : L"";
    const std::string header = "converted with " + std::string(encoder.begin(), encoder.end()) + "\n";
    return CopyWithHeader(from, output_, header) ? 1 : 0;
  }
  bool GetResult(BSTR* out, const wchar_t* name) override {
    if (out == nullptr) return false;
    *out = name != nullptr && std::wstring(name) == L"Output Filename" ? SysAllocString(output_.c_str()) : nullptr;
    return *out != nullptr;
  }

 private:
  std::wstring output_;
};

class PlayerServices final : public OVPlayerServices {
 public:
  bool Initialize(bool) override { return true; }
  bool Uninitialize(bool) override { return true; }
  OVFileConverter* CreateConverter() override { return new FileConverter(); }
  OVFileAnalyzer* CreateFileAnalyzer() override { return new FileAnalyzer(); }
};

PlayerServices g_services;

}  // namespace

extern "C" OVPlayerServices* GetOVPlayerDLL() {
  return ovcore::RunAtBoundary("GetOVPlayerDLL", [&]() -> OVPlayerServices* { return &g_services; });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestPlayer.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVTestPlayer.dll");
    return TRUE;
  });
}
