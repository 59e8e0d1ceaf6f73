#pragma once
// CRemoteControlPlugin: a remote-control plug-in of the Girder plug-in interface
// (exports "gir_requested_api", "gir_open", "gir_devicenum", "gir_close", "gir_start",
// "gir_stop", "gir_name", "gir_description", "gir_version"). The installer only
// registers such plug-ins (below "Plugins\RemoteControl"); it never starts one.
//
// The host's callback table (112 bytes: its size and 27 function pointers) answers 0
// or does nothing, except slot 12, which copies its first text into its second and
// answers 1, slot 18, which answers 0.0, and slot 25, the event callback, which posts
// the registered message "RC Command Code" to the host window with a new copy of the
// event text (the receiver frees it with delete[]) and the milliseconds since the
// previous event. The library is loaded by its full path.
//
// Threading: the UI thread.

#include <windows.h>

#include <cstdint>

#include "core/OVLibrary.h"
#include "core/OVString.h"

// The host's table as the plug-in sees it: its size, then 27 pointers. The layout of
// the 32-bit interface (112 bytes) is kept on 64-bit builds by pointer-sized slots.
struct OVGirderHostTable {
  int32_t size;
  void* functions[27];
};

class CRemoteControlPlugin {
 public:
  CRemoteControlPlugin() = default;
  ~CRemoteControlPlugin();
  CRemoteControlPlugin(const CRemoteControlPlugin&) = delete;
  CRemoteControlPlugin& operator=(const CRemoteControlPlugin&) = delete;

  // Loads path, agrees on API 1, opens the plug-in with the table and checks its
  // exports. window: where events go (none in the installer).
  bool Load(const OVString& path, HWND window = nullptr);
  // Load, then the plug-in's name and version into its "Plugins\RemoteControl" node.
  bool Register(const OVString& path);
  // The records of the nodes Register wrote ("K" and the node path).
  OVString GetNodePath() const { return nodePath_; }

 private:
  OVLibrary library_;
  OVGirderHostTable table_ = {};
  OVString nodePath_;
};

namespace ovsetup {
// The Girder project's web address written as the "URL" of a registration.
constexpr const wchar_t* kGirderAddress = L"https://www.promixis.com/girder";
}  // namespace ovsetup
