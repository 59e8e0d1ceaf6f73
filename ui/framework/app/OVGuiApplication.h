#pragma once
// OVGuiApplication: the application base of a GUI program. Its start step sets the
// process up (the user's locale for the string manager, the random seed, the crash
// handler, COM); its exit step unloads the outside modules, leaves COM and then runs
// the base's exit step (unregistering the window classes). Its loop pumps the thread's
// messages through the shared message step until WM_QUIT. The downloader's application
// derives from it and runs its main window modally instead of this loop.
//
// Threading: the UI thread (the one that calls Run).

#include "system/process/OVApplication.h"

class OVGuiApplication : public OVApplication {
 public:
  explicit OVGuiApplication(HINSTANCE instance = nullptr);

  // The base's start step; then the string manager's locale (the user's), the random
  // seed, the crash handler for this application, and COM. False only when the base
  // failed.
  bool InitInstance() override;
  // Unloads every outside module (telling the tools module first), leaves COM when the
  // start step entered it, then the base's exit step; its result.
  bool ExitInstance() override;
  // PumpMessage until it answers false.
  void RunMessageLoop() override;

  // ---- Operation appended ----
  // Waits for the next message of the thread into the current-message record and hands
  // it to the message step (TranslateAndDispatch). False at WM_QUIT; a GetMessageW
  // error counts as a message.
  virtual bool PumpMessage();

 private:
  bool comEntered_ = false;
};
