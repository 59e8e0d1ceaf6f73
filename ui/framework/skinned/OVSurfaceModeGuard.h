#pragma once
// OVSurfaceModeGuard: holds a picture in a drawing mode for a scope (a plain copy of
// pixels, say) and sets the mode it had back when the scope ends.
//
// Threading: the thread that uses the picture.

#include "interfaces/OVImageServices.h"

class OVSurfaceModeGuard {
 public:
  // Nothing happens for a null picture.
  OVSurfaceModeGuard(OVPicture* picture, int mode) : picture_(picture) {
    if (picture_ == nullptr) return;
    savedMode_ = picture_->GetDrawMode();
    picture_->SetDrawMode(mode);
  }
  ~OVSurfaceModeGuard() {
    if (picture_ != nullptr) picture_->SetDrawMode(savedMode_);
  }
  OVSurfaceModeGuard(const OVSurfaceModeGuard&) = delete;
  OVSurfaceModeGuard& operator=(const OVSurfaceModeGuard&) = delete;

 private:
  OVPicture* picture_;
  int savedMode_ = 0;
};
