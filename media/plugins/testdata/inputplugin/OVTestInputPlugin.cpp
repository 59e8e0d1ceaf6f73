// Test input plug-in: the two exports of a native plug-in, with answers scripted through
// OV_TEST_INPUT_PLUGIN (media/plugins/testdata/OVTestPluginScript.h) and every call
// written to the module journal.
//
// Its files: media bytes, then optionally the UITS record block
//   "UITS" record (UTF-8, one zero byte) length (4 bytes, little-endian, of the record
//   with its zero byte) "OVTU"
// so that the record can be written, read back and left out of the media hash.
//
// Script keys:
//   fileinfo=null       GetFileInfo makes no object      source=null   GetInputSource neither
//   load=0 / save=0     Load / Save answer false
//   get:<name>=<text>   Get answers the text             getfalse:<name>=<text>  writes it, answers false
//   ranges=media        "UITS Media Hash Byte Range" answers 0-<media bytes>
//   info:<code>=<text>  GetInfo answers the text with 0   inforesult:<code>=<n>  GetInfo answers n
//   control=<n>         Control answers n                 control=throw  Control throws

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/OVBoundary.h"
#include "core/OVHandle.h"
#include "core/OVStringSink.h"
#include "interfaces/OVInputPlugin.h"
#include "media/plugins/testdata/OVTestPluginScript.h"
#include "modules/OVModuleJournal.h"

namespace {

using ovplugintest::kInputPluginScript;

std::wstring Script(const std::wstring& key, const std::wstring& fallback = std::wstring()) {
  return ovplugintest::ScriptValue(kInputPluginScript, key, fallback);
}
// Tells whether the key stands in the script at all, so callers need not infer it from a fallback
// text.
bool HasScript(const std::wstring& key) { return ovplugintest::HasScriptValue(kInputPluginScript, key); }

void Journal(const std::wstring& entry) { ovjournal::Append(L"plugin:" + entry); }

// The plain path of a path or XMLFN text.
std::wstring PathOf(const std::wstring& text) {
  const std::wstring open = L"<Item Name=\"Filename\">";
  // rfind from position 0 can match only at the start, so this is a prefix test. Text that is not
  // XMLFN passes through without entity decoding.
  if (text.rfind(L"<XMLFN", 0) != 0) return text;
  size_t start = text.find(open);
  // Without a Filename item the path becomes empty, the file then does not open and Load answers
  // false.
  if (start == std::wstring::npos) return std::wstring();
  start += open.size();
  size_t end = text.find(L"</Item>", start);
  if (end == std::wstring::npos) return std::wstring();
  std::wstring path = text.substr(start, end - start);
  // The ampersand entity comes last so that its result is not decoded again: "&amp;lt;" becomes
  // "&lt;" and stays so, where an earlier turn would make it "<".
  const std::pair<const wchar_t*, wchar_t> entities[] = {
      {L"&lt;", L'<'}, {L"&gt;", L'>'}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}};
  for (const auto& entity : entities) {
    // The search resumes after the character just written, so "&amp;amp;" becomes "&amp;" and not
    // "&".
    for (size_t at = path.find(entity.first); at != std::wstring::npos; at = path.find(entity.first, at + 1)) {
      path.replace(at, wcslen(entity.first), 1, entity.second);
    }
  }
  return path;
}

bool ReadWholeFile(const std::wstring& path, std::vector<uint8_t>* bytes) {
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  bytes->resize(static_cast<size_t>(size.QuadPart));
  DWORD read = 0;
  // An empty file succeeds without a ReadFile call; otherwise a read that delivers fewer bytes
  // than the size asked for counts as failure.
  return bytes->empty() ||
         (ReadFile(file.Get(), bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr) &&
          read == bytes->size());
}

bool WriteWholeFile(const std::wstring& path, const std::vector<uint8_t>& bytes) {
  // CREATE_ALWAYS empties an existing file at once, so a write that fails afterwards does not
  // leave the old content in place. The caller must hold all the bytes it wants to keep.
  OVFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  const bool done = bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                &written, nullptr) &&
                                      written == bytes.size());
  // Close stands first so that it runs even when the write failed, and its own failure also makes
  // the result false.
  return file.Close() && done;
}

// Splits a file into its media bytes and its record block (empty when it has none).
void SplitRecord(const std::vector<uint8_t>& file, size_t* mediaLength, std::vector<uint8_t>* record) {
  *mediaLength = file.size();
  record->clear();
  // 12 bytes are the two 4-byte marks and the 4-byte length, the least a block can take. A file
  // without the end mark is all media.
  if (file.size() < 12 || std::string(file.end() - 4, file.end()) != "OVTU") return;
  const uint8_t* tail = file.data() + file.size() - 8;
  // The top byte is widened before its shift because it could otherwise reach the sign bit of an
  // int. The bytes 2C 01 00 00 give 300.
  const uint32_t length = tail[0] | (tail[1] << 8) | (tail[2] << 16) | (static_cast<uint32_t>(tail[3]) << 24);
  if (length + 12 > file.size()) return;
  // Steps back over the end mark, the length and the record. With 100 media bytes and a 5-byte
  // record the file has 117 bytes: start is 117 - 8 - 5 = 104, the "UITS" mark lies at 100 to 103,
  // and the media length becomes 100.
  const size_t start = file.size() - 8 - length;
  if (std::string(file.begin() + start - 4, file.begin() + start) != "UITS") return;
  record->assign(file.begin() + start, file.begin() + start + length);
  *mediaLength = start - 4;
}

// Load fills the path, media length and record; Set only holds a new record in memory, and Save
// appends it to the media bytes. Get answers the record Load found, so a saved one shows only
// after another Load.
class TestFileInfo final : public OVFileInfo {
 public:
  void Destroy(int flags) override {
    Journal(L"FileInfo destroyed");
    // Only bit 0 frees the object; with it clear the call leaves just its journal entry.
    if ((flags & 1) != 0) delete this;
  }

  bool Get(const wchar_t* name, OVStringSink* out) override {
    const std::wstring key = name != nullptr ? name : L"";
    Journal(L"Get " + key);
    // Scripted answers come before the real ones, and "get:" wins over "getfalse:" when both name
    // the same field.
    if (HasScript(L"get:" + key)) {
      out->SetText(Script(L"get:" + key).c_str(), -1);
      return true;
    }
    if (HasScript(L"getfalse:" + key)) {
      out->SetText(Script(L"getfalse:" + key).c_str(), -1);
      return false;
    }
    if (key == kOVUITSByteRangeField && Script(L"ranges") == L"media") {
      // The second offset is one past the last media byte: 100 media bytes give "0-100".
      out->SetText((L"0-" + std::to_wstring(mediaLength_)).c_str(), -1);
      return true;
    }
    // A record of one byte holds only its terminator and counts as none.
    if (key == kOVUITSPayloadField && record_.size() > 1) {
      // UTF-8 without its zero byte.
      const int bytes = static_cast<int>(record_.size() - 1);
      const char* data = reinterpret_cast<const char*>(record_.data());
      // The first call only measures. As the length is passed explicitly, units counts no
      // terminator.
      const int units = MultiByteToWideChar(CP_UTF8, 0, data, bytes, nullptr, 0);
      std::wstring text(static_cast<size_t>(units), L'\0');
      MultiByteToWideChar(CP_UTF8, 0, data, bytes, text.data(), units);
      out->SetText(text.c_str(), units);
      return true;
    }
    return false;
  }

  bool Set(const wchar_t* name, const wchar_t* value) override {
    const std::wstring key = name != nullptr ? name : L"";
    Journal(L"Set " + key);
    if (key != kOVUITSPayloadField) return false;
    pendingRecord_ = value != nullptr ? value : L"";
    hasPendingRecord_ = true;
    return true;
  }

  bool GetPropertiesText(OVStringSink* out) override {
    out->SetText(L"Test plug-in file", -1);
    return true;
  }

  bool Load(const wchar_t* path) override {
    const std::wstring text = path != nullptr ? path : L"";
    Journal(L"Load " + text);
    // The fallback "1" makes loading succeed unless scripted otherwise. A scripted failure returns
    // before any member changes.
    if (Script(L"load", L"1") == L"0") return false;
    path_ = PathOf(text);
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path_, &file)) return false;
    SplitRecord(file, &mediaLength_, &record_);
    return true;
  }

  bool Save() override {
    Journal(L"Save");
    if (Script(L"save", L"1") == L"0") return false;
    // Without a preceding Set, saving succeeds and leaves the file untouched.
    if (!hasPendingRecord_) return true;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path_, &file)) return false;
    // Cuts off the old block, so a new record replaces it and repeated saves do not stack blocks.
    file.resize(mediaLength_);
    // The length -1 makes the size include the zero byte. An empty record thus gives one byte,
    // which Get later treats as no record.
    const int size = WideCharToMultiByte(CP_UTF8, 0, pendingRecord_.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::vector<uint8_t> record(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, pendingRecord_.c_str(), -1, reinterpret_cast<char*>(record.data()), size,
                        nullptr, nullptr);
    const uint32_t length = static_cast<uint32_t>(record.size());
    file.insert(file.end(), {'U', 'I', 'T', 'S'});
    file.insert(file.end(), record.begin(), record.end());
    // Writes the length lowest byte first, as SplitRecord reads it.
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(length >> shift));
    file.insert(file.end(), {'O', 'V', 'T', 'U'});
    return WriteWholeFile(path_, file);
  }

  int ShowRemoveTagsWindow(int, int, int) override { return -1; }

 private:
  std::wstring path_;
  size_t mediaLength_ = 0;
  std::vector<uint8_t> record_;
  std::wstring pendingRecord_;
  // Kept apart from the text because Set with null or empty text still asks Save to write a block.
  bool hasPendingRecord_ = false;
};

// Only GetInfo and Control follow the script. Opening, setting, reading and decoding answer -1,
// and Flush answers 0.
class TestInputSource final : public OVInputSource {
 public:
  void Destroy(int flags) override {
    Journal(L"InputSource destroyed");
    if ((flags & 1) != 0) delete this;
  }
  int Open(const wchar_t*) override { return -1; }
  int GetInfo(int code, OVStringSink* out) override {
    const std::wstring number = std::to_wstring(code);
    Journal(L"GetInfo " + number);
    if (HasScript(L"info:" + number)) out->SetText(Script(L"info:" + number).c_str(), -1);
    // Both keys may be set for one code: the text is then written and this number returned in
    // place of 0.
    if (HasScript(L"inforesult:" + number)) return std::stoi(Script(L"inforesult:" + number));
    return HasScript(L"info:" + number) ? 0 : -1;
  }
  int Set(int, const wchar_t*) override { return -1; }
  int Control(int code, HWND parent, int) override {
    Journal(L"Control " + std::to_wstring(code) + (parent != nullptr ? L" parent" : L" no parent"));
    // Without a script entry the answer is 0; text that does not start with a number makes
    // std::stoi below throw as well.
    const std::wstring answer = Script(L"control", L"0");
    // The host must survive a plug-in whose configuration raises.
    if (answer == L"throw") throw std::runtime_error("test plug-in configuration failed");
    return std::stoi(answer);
  }
  int Read(void*, int) override { return -1; }
  int DecodeMore() override { return -1; }
  int Flush() override { return 0; }
};

}  // namespace

extern "C" int GetFileInfo(OVPluginHost* host, OVFileInfo** out) {
  return ovcore::RunAtBoundary("GetFileInfo", [&]() -> int {
    Journal(host != nullptr ? L"GetFileInfo host" : L"GetFileInfo no host");
    *out = Script(L"fileinfo") == L"null" ? nullptr : new TestFileInfo();
    // The answer is 1 even when the script withholds the object, so a host has to check the
    // pointer too. The caller releases an object through Destroy with bit 0 set.
    return 1;
  });
}

extern "C" OVInputSource* GetInputSource(OVPluginHost* host) {
  return ovcore::RunAtBoundary("GetInputSource", [&]() -> OVInputSource* {
    Journal(host != nullptr ? L"GetInputSource host" : L"GetInputSource no host");
    return Script(L"source") == L"null" ? nullptr : new TestInputSource();
  });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  return ovcore::RunAtBoundary("OVTestInputPlugin.dll DllMain", [&]() -> BOOL {
    // DllMain can also be called for threads and on unload; the handler is installed only on
    // process attach.
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("OVTestInputPlugin.dll");
    return TRUE;
  });
}
