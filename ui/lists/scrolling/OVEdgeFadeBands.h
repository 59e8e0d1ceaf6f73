#pragma once
// OVEdgeFadeBands: the soft edges a list view draws over its top and bottom while it
// scrolls. Build takes a 4-pixel band at the top and at the bottom of a rectangle of the
// back buffer, copies each into a picture of its own and fades it: from opaque to 0.2
// across the top band, from 0.2 to opaque across the bottom band. Draw puts the
// snapshots back over the canvas, so the content seems to run out under the edges.
//
// Ownership: the bands own their pictures (made by the image module).
//
// Threading: the UI thread that paints.

#include <windows.h>

#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

class OVEdgeFadeBands {
 public:
  static constexpr int kBandHeight = 4;

  OVEdgeFadeBands() = default;
  ~OVEdgeFadeBands();
  OVEdgeFadeBands(const OVEdgeFadeBands&) = delete;
  OVEdgeFadeBands& operator=(const OVEdgeFadeBands&) = delete;

  // Drops the old bands; then, for a non-empty rect of the back buffer (its pixel
  // coordinates), snapshots the asked-for bands that overlap clip. The number made.
  int Build(OVPicture* backBuffer, const RECT& rect, bool top, bool bottom, const RECT& clip);
  // Draws each snapshot back at its place (the canvas's logical coordinates).
  void Draw(OVCanvas* canvas);
  void Clear();
  // The snapshot of the top (0) or bottom (1) band, null when none was made.
  OVPicture* GetBand(int which) const { return bands_[which]; }

 private:
  OVPicture* bands_[2] = {nullptr, nullptr};
  RECT places_[2] = {};
};
