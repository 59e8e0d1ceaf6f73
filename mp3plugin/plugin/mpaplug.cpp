// mpaplug.dll: the MP3 input plug-in. Its two exports make the objects a host of the
// input plug-in interface drives (interfaces/OVInputPlugin.h): the file-information
// object and the input source. Both are plain C functions with the C calling
// convention, bound by name or by ordinal (mpaplug.def).
//
// The module's application object carries the instance handle the options dialog is
// loaded from; it is built by static initialisation, before the entry runs.

#include <windows.h>

#include "core/OVBoundary.h"
#include "interfaces/OVInputPlugin.h"
#include "mp3plugin/fileinfo/Mp3FileInfo.h"
#include "mp3plugin/source/Mp3InputSource.h"
#include "system/process/OVApplication.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

OVApplication g_application(reinterpret_cast<HINSTANCE>(&__ImageBase));

}  // namespace

// 1 with a new file-information object in *out; 0 (and null) when none could be made
// or out is null.
extern "C" int __cdecl GetFileInfo(OVPluginHost* host, OVFileInfo** out) {
  return ovcore::RunAtBoundary("GetFileInfo", [&]() -> int {
    if (out == nullptr) return 0;
    *out = new Mp3FileInfo(host);
    return *out != nullptr ? 1 : 0;
  });
}

// A new input source, owned by the caller.
extern "C" OVInputSource* __cdecl GetInputSource(OVPluginHost* host) {
  return ovcore::RunAtBoundary("GetInputSource", [&]() -> OVInputSource* { return new Mp3InputSource(host); });
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  return ovcore::RunAtBoundary("mpaplug.dll DllMain", [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) ovcore::InstallOutOfMemoryHandler("mpaplug.dll");
    // Every notification goes to the module's application object, which keeps the
    // instance its windows are made from and unregisters their classes at the last
    // detach. Without it the module has no instance to load its resources from.
    OVApplication* application = OVApplication::GetCurrent();
    if (application == nullptr) return FALSE;
    return application->Initialize(instance, reason, reserved) ? TRUE : FALSE;
  });
}
