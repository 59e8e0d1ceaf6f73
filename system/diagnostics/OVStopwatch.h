#pragma once
// Elapsed-time meters. OVStopwatch measures with the performance counter and checks it
// against the tick count (the tick count wins when they disagree by more than a
// second, which also covers a counter that cannot be read); OVTickStopwatch uses the
// tick count alone. Both take 32-bit tick differences, which stay right across the
// tick counter's wrap.
//
// Threading: a stopwatch belongs to the thread that uses it; it shares nothing.

#include <windows.h>

#include <cstdint>

class OVStopwatch {
 public:
  OVStopwatch();
  virtual ~OVStopwatch() = default;

  virtual void Restart();
  // Milliseconds since the start (never negative); with restart, the next reading
  // measures from now.
  virtual double GetElapsedMs(bool restart);
  // The raw counter difference since the start; 0 when the counter cannot be read.
  int64_t GetElapsedCounts(bool restart);

  // The reading GetElapsedMs gives for a counter value and a tick value in ms: the tick
  // value when the two differ by more than 1000 ms, else the counter value; never
  // below 0.
  static double ChooseElapsedMs(double counterMs, double tickMs);

 private:
  DWORD startTick_;
  int64_t startCounter_;
  double msPerCount_;
};

class OVTickStopwatch {
 public:
  OVTickStopwatch();
  virtual ~OVTickStopwatch() = default;

  virtual void Restart();
  // now - start as a signed 32-bit difference; with restart the start becomes now.
  virtual double GetElapsedMs(bool restart);

 private:
  DWORD startTick_;
};
