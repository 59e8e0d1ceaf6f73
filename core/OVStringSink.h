#pragma once
// OVStringSink: the way text comes back from code built apart from this module
// (outside modules, plug-ins). The caller wraps one of its own strings in a sink on
// its stack and hands a pointer to one call; the callee reads and writes the text
// through the five operations below, so every buffer is made and freed by the
// caller's string manager. The slot order and argument meanings are shared with
// every plug-in and module: never reorder or insert.
//
// Threading: used only for the duration of one call, on the caller's thread. The
// sink owns nothing; the target string belongs to the caller.

#include "core/OVString.h"

class OVStringSink {
 public:
  explicit OVStringSink(OVString* target) : target_(target) {}
  // No virtual destructor: it would add slots. A sink is never deleted through a
  // pointer; it lives on its caller's stack.

  // The target's current text; never null.
  virtual const wchar_t* GetText();
  // Replaces the text by the first `length` units of text (negative = up to the NUL),
  // NUL units within the count included; a result below one unit empties the target.
  virtual void SetText(const wchar_t* text, int length);
  // Empties the target.
  virtual void Clear();
  // OVString::LockBuffer without exact capacity; the callee may write up to the
  // returned buffer's capacity and must call ReleaseBuffer before returning.
  virtual wchar_t* LockBuffer(int minCharacters, bool keepText);
  // OVString::ReleaseBuffer (-1 = up to the first NUL).
  virtual void ReleaseBuffer(int length);

 private:
  OVString* target_;
};
