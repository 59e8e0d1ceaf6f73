// OVSmoothScrollWorker: the frame loop of smooth scrolling.

#include "ui/lists/scrolling/OVSmoothScrollWorker.h"

#include <algorithm>

#include "system/diagnostics/OVStopwatch.h"

namespace {

// The longest wait for the window or the extra handle in one frame.
constexpr int kFrameWaitLimitMs = 1000;
// Frames never come faster than this.
constexpr double kMinimumFrameMs = 5.0;

}  // namespace

OVSmoothScrollWorker::OVSmoothScrollWorker() : OVThread(false, false), frameEvent_(true) {}

// The stop belongs here, not in the base class: Run uses this class's fields, which are gone by
// the time the base destructor runs.
OVSmoothScrollWorker::~OVSmoothScrollWorker() { Stop(-1); }

bool OVSmoothScrollWorker::Configure(float frameRate, HWND window, HANDLE extra, bool waitForFrame,
                                     const RECT& rect) {
  // Run reads these fields without a lock, so the thread must have ended before they are written.
  Stop(-1);
  frameRate_ = frameRate;
  window_ = window;
  extra_ = extra;
  waitForFrame_ = waitForFrame;
  rect_ = rect;
  return Start(0, true);
}

void OVSmoothScrollWorker::SignalFrameDone(int pauseMs) {
  // Stored before the signal, so the worker woken by it reads this frame's pause.
  pauseMs_.store(pauseMs);
  frameEvent_.Signal();
}

void OVSmoothScrollWorker::SetFrameRate(float frameRate) {
  if (frameRate == frameRate_) return;
  // Read before Stop, which would make it false; a worker that was not running only takes the new
  // rate.
  const bool running = IsRunning();
  Stop(-1);
  frameRate_ = frameRate;
  if (running) Start(0, true);
}

bool OVSmoothScrollWorker::Run() {
  // Rates below 1, zero included, count as 1 and give 1000 ms; 30 gives about 33.3 ms.
  const double period = 1000.0 / std::max(frameRate_, 1.0f);
  const bool wholeWindow = rect_.right <= rect_.left || rect_.bottom <= rect_.top;
  OVStopwatch stopwatch;
  while (!IsStopRequested()) {
    // Reset before the invalidation: a late signal for the previous frame is dropped, and this
    // frame's cannot be lost.
    ResetEvent(frameEvent_.Get());
    stopwatch.Restart();
    ++frames_;
    InvalidateRect(window_, wholeWindow ? nullptr : &rect_, FALSE);
    // WAIT_OBJECT_0 is the stop request; a signalled handle or a timeout lets the frame go on.
    if (extra_ != nullptr && WaitForStopOrHandles(kFrameWaitLimitMs, extra_) == WAIT_OBJECT_0) break;
    if (waitForFrame_) {
      if (WaitForStopOrHandles(kFrameWaitLimitMs, frameEvent_.Get()) == WAIT_OBJECT_0) break;
      const int pause = pauseMs_.load();
      if (pause > 0 && WaitForStopOrHandles(pause, nullptr) == WAIT_OBJECT_0) break;
    }
    // The waits and the pause count towards the period: after 12 of 33.3 ms, 21 remain.
    const double rest = std::max(kMinimumFrameMs, period - stopwatch.GetElapsedMs(false));
    if (WaitForStopOrHandles(static_cast<int>(rest), nullptr) == WAIT_OBJECT_0) break;
  }
  return true;
}
