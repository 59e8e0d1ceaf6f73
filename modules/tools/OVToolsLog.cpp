// The log service of the tools module: every line goes to the listeners, and, once the
// level asks for it, to the log file in the product's data folder.

#include "modules/tools/OVToolsModule.h"

#include <algorithm>
#include <cwchar>

#include "core/OVString.h"

namespace {

// Creates every missing folder of a path that ends with a backslash.
void CreateFolders(const std::wstring& folder) {
  // The search starts at index 3 to pass over the root of a path such as "C:\Data\App\", then
  // creates "C:\Data" and "C:\Data\App". The last folder is made only because of the trailing
  // backslash. Results are ignored, since a folder that already exists also makes the call fail.
  for (size_t slash = folder.find(L'\\', 3); slash != std::wstring::npos;
       slash = folder.find(L'\\', slash + 1)) {
    CreateDirectoryW(folder.substr(0, slash).c_str(), nullptr);
  }
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  // The first call only measures: "é" is one wide character but two bytes. The explicit length
  // keeps a terminator out of the result.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

}  // namespace

LogService::~LogService() { CloseFile(); }

void LogService::WriteW(int channel, const wchar_t* tag, const wchar_t* format,
                        const OVFormatArg* const* args, int count) {
  OVString text;
  FormatInto(format, args, count, text);
  WriteLine(channel, tag, std::wstring(text.GetText(), static_cast<size_t>(text.GetLength())));
}

void LogService::WriteA(int channel, const wchar_t* tag, const char* format,
                        const OVFormatArg* const* args, int count) {
  OVString wideFormat;
  // A null format is logged as an empty text.
  if (format != nullptr) wideFormat.AppendNarrow(format);
  WriteW(channel, tag, wideFormat.GetText(), args, count);
}

void LogService::WriteLine(int channel, const wchar_t* tag, const std::wstring& text) {
  std::wstring line = (tag != nullptr && tag[0] != L'\0') ? std::wstring(tag) + L": " + text : text;
  // Held to the end, so listeners and file see lines in the same order. A listener that removes
  // itself enters this lock again on the same thread, so it must be re-entrant.
  OVLock lock(lock_);
  // A listener may remove itself while it receives a line: walk a copy.
  std::vector<OVLogLineTarget*> listeners = listeners_;
  for (OVLogLineTarget* listener : listeners) {
    // Skips a listener that an earlier one removed during this walk.
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
    listener->ReceiveLine(channel, line.c_str(), static_cast<int>(line.size()));
  }
  // The mask filters only the file, not the listeners: mask 6 lets channel 2 through but not 1,
  // and channel 0 never passes. OpenFile comes last, so no file is created until a line needs it.
  if (!writeFile_ || (channel & channelMask_) == 0 || !OpenFile()) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t stamp[64];
  swprintf(stamp, 64, L"%04u-%02u-%02u %02u:%02u:%02u.%03u [%d] ", now.wYear, now.wMonth, now.wDay,
           now.wHour, now.wMinute, now.wSecond, now.wMilliseconds, channel);
  std::string bytes = ToUtf8(std::wstring(stamp) + line + L"\r\n");
  DWORD written = 0;
  WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void LogService::AddListener(OVLogLineTarget* listener) {
  if (listener == nullptr) return;
  OVLock lock(lock_);
  // A listener added twice still gets each line once.
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void LogService::RemoveListener(OVLogLineTarget* listener) {
  OVLock lock(lock_);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void LogService::SetLevel(int channelMask, int, bool writeFile) {
  OVLock lock(lock_);
  channelMask_ = channelMask;
  writeFile_ = writeFile;
  if (!writeFile_) CloseFile();
}

// The crash dump goes beside the log file, named like it with ".dmp": never the log
// file itself, which the dump would overwrite.
bool LogService::GetDumpFileName(BSTR* out) {
  std::wstring path = LogFilePath();
  if (path.empty()) return StoreText(out, path);
  const size_t dot = path.find_last_of(L'.');
  const size_t slash = path.find_last_of(L'\\');
  // Only a dot after the last backslash starts an extension: "C:\My.App\Log" has its dot at 5 and
  // backslash at 9, so nothing is cut.
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.erase(dot);
  return StoreText(out, path + L".dmp");
}

std::wstring LogService::LogFilePath() const {
  std::wstring folder = settings_.DataFolder();
  if (folder.empty()) return std::wstring();
  std::wstring name = settings_.ProductValue(L"LogFileName");
  return folder + (name.empty() ? std::wstring(L"Log.txt") : name);
}

bool LogService::OpenFile() {
  if (file_.IsValid()) return true;
  std::wstring path = LogFilePath();
  if (path.empty()) return false;
  CreateFolders(settings_.DataFolder());
  // Append access puts each write at the end, keeping earlier content. After a failure the next
  // line tries again.
  file_.Reset(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file_.IsValid();
}

// Leaves writeFile_ alone, so a later line can reopen the file.
void LogService::CloseFile() {
  OVLock lock(lock_);
  file_.Close();
}
