// QuaveraDownloader.exe: the program's entry. Its application object is built by static
// initialisation, before the entry runs; everything else is in the downloader library.

#include <windows.h>

#include "core/OVBoundary.h"
#include "downloader/app/CQuaveraDownloader.h"

namespace {

CQuaveraDownloader g_application;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int showCommand) {
  ovcore::InstallOutOfMemoryHandler("QuaveraDownloader.exe");
  return ovcore::RunAtBoundary("wWinMain", [&]() -> int {
    OVApplication* application = OVApplication::GetCurrent();
    if (application == nullptr) return 0;
    application->GetCommandLine().Parse(commandLine);
    return application->Run(instance, previous, showCommand);
  });
}
