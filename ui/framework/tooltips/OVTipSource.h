#pragma once
// OVTipSource: what a tooltip shows at the cursor. The tooltip asks its current source
// for a key identifying the content under the cursor (equal keys: the same tip), then
// for the text and image of that key, at once or, when the source asks for it, on a
// background thread (FetchTip). OVTooltipText is the default source: a fixed text.
//
// Threading: the UI thread, except FetchTip, which runs on the tooltip's fetch thread
// while the UI thread leaves the tooltip's text and image alone.

#include <windows.h>

#include <cstdint>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVPoint.h"

// 16 bytes naming the content under the cursor.
struct OVTipKey {
  int32_t values[4] = {0, -1, -1, 0};

  bool operator==(const OVTipKey& other) const {
    return values[0] == other.values[0] && values[1] == other.values[1] && values[2] == other.values[2] &&
           values[3] == other.values[3];
  }
  bool operator!=(const OVTipKey& other) const { return !(*this == other); }
};

class OVTipSource {
 public:
  virtual ~OVTipSource() = default;
  // The key of the content at cursor (screen coordinates), also stored in *key.
  virtual OVTipKey GetTipKey(OVTipKey* key, const OVPoint& cursor) = 0;
  // Fills text and image for key at once, or sets *fetchLater to have FetchTip called
  // on a background thread instead.
  virtual bool GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image, bool* fetchLater) = 0;
  // The background fetch (on the fetch thread).
  virtual bool FetchTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image) = 0;
  // Milliseconds before the tip of key shows; 0 or less: the tooltip's show delay.
  virtual int GetDelay(const OVTipKey& key) = 0;
  // May move the tip window's computed rectangle (screen coordinates).
  virtual void AdjustRect(const OVTipKey& key, RECT& windowRect) = 0;
  // The screen rectangle the tip is placed next to and must not cover; also in *rect.
  virtual RECT GetHotRect(RECT* rect, const OVTipKey& key, const OVPoint& cursor) = 0;
  // Whether a first showing may use the picture's frame margins (a drop shadow).
  virtual bool WantsFrame() = 0;
};

// The default source: a fixed text, optionally at a fixed position.
class OVTooltipText : public OVTipSource {
 public:
  OVTooltipText() = default;

  // {0, -1, -1, hash of the text}, wherever the cursor is.
  OVTipKey GetTipKey(OVTipKey* key, const OVPoint& cursor) override;
  // The text; never asks for a fetch. True.
  bool GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image, bool* fetchLater) override;
  // Nothing to fetch; true.
  bool FetchTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image) override;
  // -1: the tooltip's show delay.
  int GetDelay(const OVTipKey& key) override;
  // With a position: the rectangle, keeping its size, starts 6 pixels above and left
  // of it. Without one: unchanged.
  void AdjustRect(const OVTipKey& key, RECT& windowRect) override;
  // (x - 5, y - 10, x + 5, y + 20) around the cursor.
  RECT GetHotRect(RECT* rect, const OVTipKey& key, const OVPoint& cursor) override;
  bool WantsFrame() override { return frame; }

  void SetText(const OVString& value) { text = value; }
  void SetPosition(int x, int y) {
    positionX = x;
    positionY = y;
  }

  OVString text;
  bool frame = true;
  int positionX = -1;  // (-1, -1): none
  int positionY = -1;
};
