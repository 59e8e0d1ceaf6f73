#pragma once
// OVScopedFlag: sets a flag for the duration of a scope and gives it back its earlier
// value at the end, so that a guard such as "in layout" or "positioning" stays right
// when the code inside returns early or runs the same scope again from within
// (the inner scope restores what the outer one set, not false).
//
// The flag must outlive the scope: code that may delete the flag's owner inside the
// scope (a handler run under a destroy watch) restores it by hand instead.
//
// Threading: the flag's owner's.

class OVScopedFlag {
 public:
  explicit OVScopedFlag(bool& flag, bool value = true) : flag_(flag), saved_(flag) { flag_ = value; }
  ~OVScopedFlag() { flag_ = saved_; }
  OVScopedFlag(const OVScopedFlag&) = delete;
  OVScopedFlag& operator=(const OVScopedFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};
