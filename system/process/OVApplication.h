#pragma once
// OVApplication: the application base, reduced to what the core needs of it: the
// module instance handle of the current application object and the message its loop
// fetched last. The window framework builds its application classes (start-up,
// message loop, exit) on this base.
//
// Threading: the current object is set and cleared on the UI thread during start-up
// and exit; GetInstanceHandle may be read from any thread in between. The current
// message is written by the UI thread's loop; the crash handler reads it on whatever
// thread crashed.

#include <windows.h>

class OVApplication {
 public:
  // Becomes the current application object until it is destroyed.
  explicit OVApplication(HINSTANCE instance);
  virtual ~OVApplication();
  OVApplication(const OVApplication&) = delete;
  OVApplication& operator=(const OVApplication&) = delete;

  // The instance handle stored in the current application object, or null when no
  // application object exists. No side effects.
  static HINSTANCE GetInstanceHandle();
  static OVApplication* GetCurrent();

  // The message the loop fetched last (all zero before the first); the loop stores
  // each one before it dispatches it.
  const MSG& GetCurrentMessage() const { return currentMessage_; }
  void SetCurrentMessage(const MSG& message) { currentMessage_ = message; }

 private:
  HINSTANCE instance_;
  MSG currentMessage_ = {};
};
