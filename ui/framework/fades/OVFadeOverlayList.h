#pragma once
// OVFadeOverlayList: the fading snapshots of a drawn window. Before a change of its
// look the window takes a snapshot of the affected rectangle (from its off-screen
// image, or from the screen before a tooltip appears); for the next fraction of a
// second every paint draws the snapshot over the new content with falling opacity,
// so the old look dissolves into the new one. One entry per rectangle; a window timer
// at 30 ms repaints the rectangles until their time is up.
//
// The opacity follows the square root of the elapsed fraction: 255 x (1 - sqrt(t / d)),
// quick at first and slower later (a 250 ms fade is at about 29 % after 125 ms).
//
// Threading: the UI thread (the window's timer and paint).

#include <windows.h>

#include "core/OVArray.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/windows/OVWndRef.h"

class OVFadeOverlayList {
 public:
  // The timer id drawn windows give their list.
  static constexpr UINT_PTR kDrawWindowTimer = 5001;
  // Interval of the repaint timer.
  static constexpr UINT kTimerInterval = 30;

  // The list of window (its client coordinates), repainting with timer id timerId.
  OVFadeOverlayList(const OVWndRef& window, UINT_PTR timerId);
  // Kills the timer when the window still exists; destroys the snapshots.
  ~OVFadeOverlayList();
  OVFadeOverlayList(const OVFadeOverlayList&) = delete;
  OVFadeOverlayList& operator=(const OVFadeOverlayList&) = delete;

  // Fades rect of the canvas out over duration ms: with takeSnapshot its present pixels
  // are copied (otherwise only repaints run). False unless the window exists, the
  // duration is above 0, rect is not empty and the canvas has a valid picture.
  bool AddFromCanvas(OVCanvas* canvas, const RECT& rect, int duration, bool takeSnapshot);
  // Fades the screen's pixels of source (screen coordinates) out over rect (client
  // coordinates). False unless the window exists, the duration is above 0 and rect is
  // not empty.
  bool AddFromScreen(const RECT& source, const RECT& rect, int duration);
  // Repaints rect for duration ms without a snapshot; false when the window is gone or
  // rect is empty.
  bool AddRect(const RECT& rect, int duration);
  // The repaint timer: invalidates each rectangle, ends the entries whose time is up
  // and kills the timer with the last one. False for another timer id.
  bool OnTimer(UINT_PTR timerId);
  // Draws the running snapshots over the canvas, each at its full rectangle (called
  // after the window's painters, before the canvas goes to the screen). True.
  bool Paint(OVCanvas* canvas);

  int GetCount() const { return entries_.GetCount(); }
  RECT GetRect(int index) const { return entries_[index]->rect; }
  OVPicture* GetSnapshot(int index) const { return entries_[index]->snapshot.Get(); }
  // sqrt(elapsed / duration) in 0..1 now; 1 for an entry that is not running.
  double GetProgress(int index) const;
  // The opacity Paint gives the snapshot of the entry now.
  int GetOpacity(int index) const;

  // Both given and equal in all four coordinates.
  static bool AreRectsEqual(const RECT* a, const RECT* b);

  // The tick source of every list (GetTickCount unless replaced): tests replace it to
  // look at a fade at chosen moments. Returns the previous source; null restores
  // GetTickCount.
  using TickSource = DWORD (*)();
  static TickSource SetTickSource(TickSource source);

 private:
  struct Entry {
    RECT rect{0, 0, 0, 0};
    OVOwnedRef<OVPicture> snapshot;
    DWORD start = 0;  // 0: not running
    DWORD duration = 0;
  };

  // The entry of rect (a new one when there is none) gets picture (owned, may be null)
  // and starts now; the timer is set. True.
  bool Register(OVPicture* picture, const RECT& rect, int duration);
  static DWORD Now();
  static double Progress(const Entry& entry, DWORD now);

  OVWndRef window_;
  UINT_PTR timerId_;
  OVObjArray<Entry> entries_;
};
