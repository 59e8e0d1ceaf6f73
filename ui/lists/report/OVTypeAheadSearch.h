#pragma once
// OVTypeAheadSearch: the type-ahead search of a report control. Printable characters
// typed in quick succession build a search text; the search ends 1250 ms after the last
// character, counted in the 50-ms steps of the control's timer. Typing "ab" quickly
// searches for "ab"; "a", a pause, then "b" searches for "b".
//
// Threading: the UI thread of the control.

#include <windows.h>

#include "core/OVString.h"

class OVTypeAheadSearch {
 public:
  // The control's timer that drives the clock, its period and the time after which the
  // search ends.
  static constexpr UINT_PTR kTimer = 50;
  static constexpr int kStepMs = 50;
  static constexpr int kEndMs = 1250;

  // Whether a character takes part in type-ahead: below U+0100 by the string manager's
  // class table (printable), above by the system's character-type classification
  // (upper, lower, digit, punctuation, blank, alphabetic or defined). NUL never does.
  // Space is printable; it joins only a running search (the caller decides).
  static bool IsPrintable(wchar_t character);

  // A search runs from its first character until its clock passes kEndMs.
  bool IsRunning() const { return clock_ != -1; }
  // Takes a character: it starts the text when no search runs, else it is appended; the
  // clock starts again at 0. The search text.
  const OVString& Add(wchar_t character);
  // One timer step: the clock grows by kStepMs; at kEndMs or more the search ends (the
  // clock becomes -1) and the answer is true, so the caller stops the timer. Nothing
  // and false while no search runs.
  bool Step();
  // Ends a running search at once.
  void Reset() { clock_ = -1; }

  // Milliseconds since the last character; -1 while no search runs.
  int GetClock() const { return clock_; }
  const OVString& GetText() const { return text_; }

 private:
  int clock_ = -1;
  OVString text_;
};
