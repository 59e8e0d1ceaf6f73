#pragma once
// OVSmoothScrollWorker: the thread that paces the frames of a smooth scroll. Each frame
// it invalidates the target window (or a rectangle of it), waits when asked for the
// window to signal that it painted the frame, and sleeps for the rest of the frame
// period (at least 5 ms, so frames never come faster than one per 5 ms). The list view
// makes one when a tween starts and destroys it when the tween ends.
//
// Threading: Configure, SetFrameRate and Stop belong to the owning (UI) thread;
// SignalFrameDone is called by the window after painting. The worker touches only its
// own fields (written by Configure while it is stopped), its frame event and the target
// window's invalidation, which Windows allows from any thread.

#include <windows.h>

#include <atomic>

#include "system/threads/OVEventHandle.h"
#include "system/threads/OVThread.h"

class OVSmoothScrollWorker : public OVThread {
 public:
  OVSmoothScrollWorker();
  // Stops the thread, waiting without limit.
  ~OVSmoothScrollWorker() override;

  // Stops the thread, stores the values and starts it again. window: the HWND to
  // invalidate; rect: the part of it (empty: all); extra: a handle to wait up to 1000 ms
  // for each frame (none: null); waitForFrame: wait up to 1000 ms for SignalFrameDone.
  bool Configure(float frameRate, HWND window, HANDLE extra, bool waitForFrame, const RECT& rect);
  // After a frame was painted: the pause to sleep before the next one, and the signal.
  void SignalFrameDone(int pauseMs);
  // A new rate restarts the thread.
  void SetFrameRate(float frameRate);
  float GetFrameRate() const { return frameRate_; }
  // Frames the worker has begun (each invalidated the window once).
  int GetFrameCount() const { return frames_.load(); }

 protected:
  bool Run() override;

 private:
  float frameRate_ = 30.0f;
  HWND window_ = nullptr;
  HANDLE extra_ = nullptr;
  bool waitForFrame_ = false;
  std::atomic<int> pauseMs_{0};
  OVEventHandle frameEvent_;
  RECT rect_{0, 0, 0, 0};
  std::atomic<int> frames_{0};
};
