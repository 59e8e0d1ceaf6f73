#pragma once
// OVApplication: the application base of every program and shared library of the
// product. It keeps the instance handle and the parsed command line, runs the start-up,
// run and exit steps in a fixed order, remembers the Win32 window classes the process
// registered through it so that it can unregister them at exit, and keeps the message
// its loop fetched last (which the crash handler reports). The window framework's GUI
// application (OVGuiApplication) adds the process set-up and the message loop.
//
// The current application: the constructor makes the object being constructed the
// current one (the last one constructed wins); its destruction leaves no current
// application behind. A program's entry parses its command line into the current
// application (GetCommandLine ().Parse) and returns Run; a library's entry returns
// Initialize with every loader notification.
//
// Run: InitInstance; RunMessageLoop only when it succeeded; ExitInstance in every case;
// the exit code. Initialize (a library): at the first process attach the instance
// handle is stored, the process's command line parsed and InitInstance called
// (ExitInstance follows at once when it fails, and attach fails); the attach and detach
// notifications are counted, and the last detach calls ExitInstance.
//
// Threading: the application runs on the thread that called Run (the UI thread); the
// attach count is changed with interlocked operations. GetInstanceHandle may be read
// from any thread. The current message is written by the UI thread's loop; the crash
// handler reads it on whatever thread crashed.

#include <windows.h>

#include "core/OVCommandLine.h"
#include "core/OVHashTable.h"

class OVApplication {
 public:
  // Becomes the current application object.
  explicit OVApplication(HINSTANCE instance = nullptr);
  // Destroys the class-name set and the command line; no current application remains
  // when this one was it.
  virtual ~OVApplication();
  OVApplication(const OVApplication&) = delete;
  OVApplication& operator=(const OVApplication&) = delete;

  // ---- The steps, in their fixed order ----
  // The library entry with each loader notification (reason 1 attach, 0 detach); its
  // answer is the entry's.
  virtual bool Initialize(HINSTANCE instance, DWORD reason, void* reserved);
  // The program entry: stores instance and showCommand, then the steps above.
  virtual int Run(HINSTANCE instance, HINSTANCE previous, int showCommand);
  // Run with the instance of the executable, the show command left as it was.
  virtual int RunInModule();
  virtual bool InitInstance();  // true here
  // Unregisters every class registered through RegisterClass; true.
  virtual bool ExitInstance();
  virtual void RunMessageLoop();  // nothing here
  // A command line handed to the running application (false here).
  virtual bool OnCommandLine(const wchar_t* commandLine);
  virtual bool RequestExit();  // true here

  // The instance handle of the current application, 0 without one. No side effects.
  static HINSTANCE GetInstanceHandle();
  static OVApplication* GetCurrent();
  // Registers a window class on the current application; false without one.
  static bool RegisterClass(const WNDCLASSW& windowClass);
  // A class that GetClassInfoW already finds for the instance counts as registered and
  // is not remembered; otherwise RegisterClassW, and on success the name is kept for
  // ExitInstance. Whether the class exists now. The instance is this application's,
  // or the class's own while none is stored yet.
  bool RegisterWindowClass(const WNDCLASSW& windowClass);
  bool IsClassRegisteredHere(const wchar_t* className) const;

  HINSTANCE GetInstance() const { return instance_; }
  void SetInstance(HINSTANCE instance) { instance_ = instance; }
  int GetShowCommand() const { return showCommand_; }
  OVCommandLine& GetCommandLine() { return commandLine_; }
  int GetExitCode() const { return exitCode_; }
  void SetExitCode(int exitCode) { exitCode_ = exitCode; }

  // The message the loop fetched last (all zero before the first); the loop stores
  // each one before it dispatches it.
  const MSG& GetCurrentMessage() const { return currentMessage_; }
  void SetCurrentMessage(const MSG& message) { currentMessage_ = message; }

 protected:
  // The message field a loop fetches into.
  MSG* GetMessageField() { return &currentMessage_; }

 private:
  HINSTANCE instance_ = nullptr;
  int showCommand_ = 0;
  OVCommandLine commandLine_;
  int exitCode_ = 0;
  OVHashSet<OVString, OVTextKeyNoCaseTraits> registeredClasses_;
  LONG initializeCount_ = 0;
  MSG currentMessage_ = {};
};

// The standard arrow cursor (LoadCursorW with no instance and IDC_ARROW).
HCURSOR LoadArrowCursor();
