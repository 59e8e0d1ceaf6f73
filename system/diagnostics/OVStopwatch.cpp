/*
 * Measures elapsed time by remembering start values and subtracting them from a new reading.
 * OVStopwatch samples the performance counter and, right after it, the tick count, so both spans
 * cover nearly the same time, and ChooseElapsedMs picks one. OVTickStopwatch needs no such choice.
 */
#include "system/diagnostics/OVStopwatch.h"

namespace {

bool ReadCounter(int64_t* value) {
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) return false;
  *value = now.QuadPart;
  return true;
}

// The unsigned subtraction wraps: from 0xFFFFFFF0 to 0x10 gives 32. Read as signed, a span of 2^31
// ms (about 24.8 days) or more turns negative.
double TickDifferenceMs(DWORD now, DWORD start) {
  return static_cast<double>(static_cast<int32_t>(now - start));
}

}  // namespace

OVStopwatch::OVStopwatch() : startTick_(0), startCounter_(0), msPerCount_(0.0) {
  LARGE_INTEGER frequency;
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    // At 10,000,000 counts a second this is 0.0001 ms. Without a frequency it stays 0, so counter
    // readings are 0 and ticks take over beyond one second.
    msPerCount_ = 1000.0 / static_cast<double>(frequency.QuadPart);
  }
  Restart();
}

void OVStopwatch::Restart() {
  if (!ReadCounter(&startCounter_)) startCounter_ = 0;
  startTick_ = GetTickCount();
}

double OVStopwatch::ChooseElapsedMs(double counterMs, double tickMs) {
  double difference = counterMs - tickMs;
  double result = (difference > 1000.0 || difference < -1000.0) ? tickMs : counterMs;
  return result < 0.0 ? 0.0 : result;
}

double OVStopwatch::GetElapsedMs(bool restart) {
  double counterMs = 0.0;
  int64_t now = 0;
  if (ReadCounter(&now)) {
    counterMs = static_cast<double>(now - startCounter_) * msPerCount_;
    if (restart) startCounter_ = now;
  }
  DWORD nowTick = GetTickCount();
  double tickMs = TickDifferenceMs(nowTick, startTick_);
  if (restart) startTick_ = nowTick;
  return ChooseElapsedMs(counterMs, tickMs);
}

int64_t OVStopwatch::GetElapsedCounts(bool restart) {
  int64_t now = 0;
  if (!ReadCounter(&now)) return 0;
  int64_t elapsed = now - startCounter_;
  if (restart) startCounter_ = now;
  return elapsed;
}

OVTickStopwatch::OVTickStopwatch() : startTick_(GetTickCount()) {}

void OVTickStopwatch::Restart() { startTick_ = GetTickCount(); }

double OVTickStopwatch::GetElapsedMs(bool restart) {
  DWORD now = GetTickCount();
  double elapsed = TickDifferenceMs(now, startTick_);
  if (restart) startTick_ = now;
  return elapsed;
}
