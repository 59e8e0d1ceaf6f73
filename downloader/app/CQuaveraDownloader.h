#pragma once
// CQuaveraDownloader: the downloader's application object. At start-up it refuses the
// registration switches, loads the outside modules, shows nothing without a skin
// service, lets only one copy run (a second copy started by the store's URL protocol
// wakes the running window instead), and hands a pending self-update to the installer;
// then it runs the main window modally until the person closes it.
//
// The single-instance mutex and the main window's title are the same text, "Quavera
// Downloader". The running copy lets message 0x8A28 through the message filter, so a
// second copy started at a lower integrity level can still wake it.
//
// Threading: everything runs on the UI thread, before the main window exists, while it
// runs, or after it is gone.

#include <memory>

#include "core/OVCommandLine.h"
#include "core/OVHandle.h"
#include "system/threads/OVMutex.h"
#include "ui/framework/app/OVGuiApplication.h"

class CMainWnd;

class CQuaveraDownloader : public OVGuiApplication {
 public:
  static constexpr const wchar_t* kInstanceName = L"Quavera Downloader";
  static constexpr const wchar_t* kProtocolCommand = L"quavera://Run";
  // Posted to the running copy's main window: check for new downloads.
  static constexpr UINT kCheckForDownloadsMessage = 0x8A28;

  CQuaveraDownloader();
  // Destroys a main window still held, then releases the mutex.
  ~CQuaveraDownloader() override;

  // The start-up steps; false ends the process (after ExitInstance) with exit code 0.
  bool InitInstance() override;
  // Runs a new main window modally with no owner, then destroys it.
  void RunMessageLoop() override;
  // True only while the main window lives and the text holds "quavera://Run" (no
  // case): the window then checks for new downloads.
  bool OnCommandLine(const wchar_t* commandLine) override;
  // With a live main window: ends its modal run with 2 and answers false (the window
  // goes first). Otherwise true.
  bool RequestExit() override;

  // The second copy's step: with "/Protocol" followed by an argument holding
  // "quavera://Run", posts 0x8A28 to the top-level window titled "Quavera Downloader";
  // when that is not possible, the "Already Running" message. True when the running
  // copy was told.
  static bool TellRunningInstance(const OVCommandLine& commandLine);

  CMainWnd* GetMainWindow() const { return mainWindow_.get(); }

 private:
  void DestroyMainWindow();

  std::unique_ptr<OVMutex> mutex_;
  std::unique_ptr<CMainWnd> mainWindow_;
  // The skin's title-bar icon as start-up asked for it (the skin gives the windows theirs).
  OVIconHandle titlebarIcon_;
};
