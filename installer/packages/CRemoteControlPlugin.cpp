/*
 * Loads a remote-control plug-in, hands it a table of host callbacks and, for a registration,
 * copies its name and version into a settings node. Load settles the API version, opens the
 * plug-in and confirms its exports; Register builds on that, frees the library again and only then
 * writes the node. The callbacks get no object to work on, so the event window and the time of the
 * last event are shared by all instances in file-level variables.
 */
#include "installer/packages/CRemoteControlPlugin.h"

#include <cstring>

#include "system/modules/OVModuleLoader.h"
#include "system/settings/OVSettings.h"

namespace {

#if defined(_M_IX86) || defined(__i386__)
// 4 bytes of size and 27 pointers of 4 bytes make 112.
static_assert(sizeof(OVGirderHostTable) == 112, "Girder host table layout");
#endif

using RequestedApiExport = int(WINAPI*)(int maxApi);
using OpenExport = int(WINAPI*)(int major, int minor, int micro, OVGirderHostTable* table);
using DeviceNumberExport = int(WINAPI*)();
using TextExport = void(WINAPI*)(char* data, int size);

constexpr int kTextBytes = 255;

// Where events go, and when the last one came.
HWND hostWindow = nullptr;
DWORD lastEventTicks = 0;

int __cdecl AnswerZero() {
  return 0;
}
int __cdecl CopyText(const char* from, char* to) {
  // A null argument skips the copy, but the answer stays 1.
  if (from != nullptr && to != nullptr) strcpy(to, from);
  return 1;
}
double __cdecl AnswerZeroValue() {
  return 0.0;
}
int __cdecl PostEvent(const char* text) {
  const DWORD now = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms. The first event is measured from 0, so it reports the whole tick count.
  const DWORD elapsed = now - lastEventTicks;
  lastEventTicks = now;
  if (hostWindow != nullptr && text != nullptr) {
    static const UINT message = RegisterWindowMessageW(L"RC Command Code");
    const size_t length = strlen(text);
    // The message is handled after this call has returned, when the plug-in's text may be gone, so
    // a copy travels with it.
    char* copy = new char[length + 1];
    memcpy(copy, text, length + 1);
    // The receiver frees the copy.
    if (!PostMessageW(hostWindow, message, reinterpret_cast<WPARAM>(copy), static_cast<LPARAM>(elapsed))) delete[] copy;
  }
  return 1;
}

}  // namespace

CRemoteControlPlugin::~CRemoteControlPlugin() {
  // The installer never started the plug-in, so gir_close is not called; a plug-in that
  // faults while unloading must not end the installation.
  library_.Free();
}

bool CRemoteControlPlugin::Load(const OVString& path, HWND window) {
  if (!library_.Load(path)) return false;
  hostWindow = window;
  table_.size = static_cast<int32_t>(sizeof(OVGirderHostTable));
  // Every slot gets a harmless function first, so the special ones below only replace entries.
  // Indexes start at 0: functions[11] is slot 12 of the header's description.
  for (void*& function : table_.functions) function = reinterpret_cast<void*>(&AnswerZero);
  table_.functions[11] = reinterpret_cast<void*>(&CopyText);
  table_.functions[17] = reinterpret_cast<void*>(&AnswerZeroValue);
  table_.functions[24] = reinterpret_cast<void*>(&PostEvent);
  table_.functions[26] = nullptr;
  const auto requestedApi = ovsystem::ExportAs<RequestedApiExport>(library_.GetProcAddress("gir_requested_api"));
  const auto open = ovsystem::ExportAs<OpenExport>(library_.GetProcAddress("gir_open"));
  // The order matters: both exports are checked before either is called, and the plug-in is opened
  // only after it agrees on API 1. It receives the address of a member, which stays valid while
  // this object holds the library.
  if (requestedApi == nullptr || open == nullptr || requestedApi(1) != 1 || open(3, 2, 9, &table_) != 1) {
    library_.Free();
    return false;
  }
  // Register calls some of these exports without a null check and relies on this loop.
  for (const char* name :
       {"gir_devicenum", "gir_close", "gir_start", "gir_stop", "gir_name", "gir_description", "gir_version"}) {
    if (library_.GetProcAddress(name) == nullptr) {
      library_.Free();
      return false;
    }
  }
  return true;
}

bool CRemoteControlPlugin::Register(const OVString& path) {
  // Passing the current window back keeps Load from resetting it to null.
  if (!Load(path, hostWindow)) return false;
  ovsystem::ExportAs<DeviceNumberExport>(library_.GetProcAddress("gir_devicenum"))();
  char name[kTextBytes + 1] = {};
  char version[kTextBytes + 1] = {};
  ovsystem::ExportAs<TextExport>(library_.GetProcAddress("gir_name"))(name, kTextBytes);
  ovsystem::ExportAs<TextExport>(library_.GetProcAddress("gir_version"))(version, kTextBytes);
  // The arrays hold 256 bytes and the plug-in is told 255, so the last byte is free for a
  // terminator even if it wrote none.
  name[kTextBytes] = '\0';
  version[kTextBytes] = '\0';
  OVString pluginName;
  pluginName.FromAnsi(name);
  OVString versionText;
  versionText.FromAnsi(version);
  // Both texts are converted by now, so the library is no longer needed, whether the name is
  // accepted or not.
  library_.Free();
  // The plug-in's own name becomes one settings node.
  if (pluginName.IsEmpty() || pluginName.Find(L"\\") >= 0 || pluginName.Find(L"/") >= 0) return false;
  OVSettings node(OVString(L"Plugins\\RemoteControl\\") + pluginName, 1);
  nodePath_ = node.GetPath();
  node.SetInt(L"GirderPlugin", 1);
  node.SetInt(L"IVersion", 2);
  node.SetString(L"Company", OVString(L"Girder"));
  node.SetString(L"Version", versionText);
  node.SetString(L"URL", OVString(ovsetup::kGirderAddress));
  node.SetString(L"Copyright", OVString(L"Plugin Author"));
  node.SetString(L"Filename", path);
  node.SetInt(L"Configurable", 1);
  return true;
}
