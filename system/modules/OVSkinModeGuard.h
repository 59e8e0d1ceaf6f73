#pragma once
// Holds the skin service in a mode while foreign code shows its own windows (a plug-in's
// configuration dialog): remembers the current mode (1 when there is no service), sets
// the new one, and puts the remembered one back when it goes out of scope. The tools
// module is never loaded for it; without a skin service it changes nothing.
//
// Threading: the UI thread, which owns the skin service's mode.

class OVSkinModeGuard {
 public:
  explicit OVSkinModeGuard(int mode);
  ~OVSkinModeGuard();
  OVSkinModeGuard(const OVSkinModeGuard&) = delete;
  OVSkinModeGuard& operator=(const OVSkinModeGuard&) = delete;

  // The mode that was current when the guard was made.
  int GetSavedMode() const { return savedMode_; }

 private:
  int savedMode_;
};
