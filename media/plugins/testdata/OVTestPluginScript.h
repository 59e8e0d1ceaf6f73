#pragma once
// The script the host tests hand their test plug-ins through the environment: entries
// "key=value" separated by "|", read anew at every call, so that a test can change a
// plug-in's answers while the plug-in is loaded. The plug-ins report what they were asked
// in the module journal (modules/OVModuleJournal.h).

#include <windows.h>

#include <map>
#include <string>

namespace ovplugintest {

// Environment variables of the test plug-ins.
constexpr wchar_t kInputPluginScript[] = L"OV_TEST_INPUT_PLUGIN";
constexpr wchar_t kWinampPluginScript[] = L"OV_TEST_WINAMP_PLUGIN";
constexpr wchar_t kEncoderScript[] = L"OV_TEST_ENCODER";

inline std::map<std::wstring, std::wstring> ReadScript(const wchar_t* variable) {
  std::map<std::wstring, std::wstring> entries;
  DWORD size = GetEnvironmentVariableW(variable, nullptr, 0);
  if (size == 0) return entries;
  std::wstring text(size, L'\0');
  DWORD length = GetEnvironmentVariableW(variable, text.data(), size);
  text.resize(length < size ? length : 0);
  size_t position = 0;
  while (position <= text.size()) {
    size_t end = text.find(L'|', position);
    if (end == std::wstring::npos) end = text.size();
    std::wstring entry = text.substr(position, end - position);
    size_t equals = entry.find(L'=');
    if (equals != std::wstring::npos) entries[entry.substr(0, equals)] = entry.substr(equals + 1);
    position = end + 1;
  }
  return entries;
}

// The script's value for key, or fallback.
inline std::wstring ScriptValue(const wchar_t* variable, const std::wstring& key,
                                const std::wstring& fallback = std::wstring()) {
  auto entries = ReadScript(variable);
  auto found = entries.find(key);
  return found != entries.end() ? found->second : fallback;
}

inline bool HasScriptValue(const wchar_t* variable, const std::wstring& key) {
  return ReadScript(variable).count(key) != 0;
}

}  // namespace ovplugintest
