#pragma once
// OVDrawWnd: a framework window that paints without flicker. Every WM_PAINT is drawn
// into an off-screen image of the client size (OnDraw of the window and its windowless
// children) and copied to the screen in one piece. The window also keeps its font, a
// cached skin background, and the fading overlays with which it cross-fades an area
// whose look changes; and it answers the background requests (0x8899, 0x8835) of the
// windows in front of it by painting the asked part of itself into their surface.
//
// The off-screen image and the skin background are freed 2.5 s after the last paint
// (timer 5002) and made again by the next one, so a window that is rarely painted
// holds no pixels. Popups, dialogs and the tooltip are drawn windows.
//
// Threading: the thread that owns the window.

#include <windows.h>

#include "core/OVOwnedPtr.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/fades/OVFadeOverlayList.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/syswnd/OVSystemWnd.h"

class OVDrawWnd : public OVSystemWnd {
 public:
  // The overlay list's repaint timer and the timer that frees idle paint buffers.
  static constexpr UINT_PTR kTimerFades = OVFadeOverlayList::kDrawWindowTimer;
  static constexpr UINT_PTR kTimerReleaseBuffers = 5002;
  static constexpr UINT kReleaseDelay = 2500;

  OVDrawWnd();
  // Frees the skin background, the overlays and an owned off-screen image, then an
  // owned font.
  ~OVDrawWnd() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;
  // ReleasePaintBuffers, then the base teardown.
  void KillAllTimers() override;
  // Paints rect (the client rectangle when null or empty) into the off-screen image
  // and fades that snapshot out over duration ms. False when the image cannot be
  // prepared or the fade not started.
  bool StartCrossFade(int milliseconds, const RECT* rect) override;
  // Frees the overlay list, which ends every running fade.
  void EndCrossFades() override;
  // A holder of the window's font that does not own it (empty without one).
  void GetFont(OVOwnedRef<OVFont>& font) override;
  // Frees an owned previous font, keeps font unowned, sends WM_SETFONT with its handle
  // and redraw, and invalidates the window when redraw is set.
  void SetFont(OVFont* font, bool redraw) override;
  // The background requests 0x8899 and 0x8835 (see OVBackgroundRequest.h); WM_ENABLE
  // repaints the whole window; the rest goes to the base.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // True without erasing: the paint covers every pixel.
  bool OnEraseBkgnd(HDC dc) override;

  // ---- Operations appended to the primary interface ----
  // The skin's "Frame"/"DialogBack" element over rect, through a picture cached at
  // rect's size; without the element a plain fill with skin colour 4. The drawing's
  // answer.
  virtual bool PaintSkinBackground(OVCanvas* canvas, const RECT& rect);
  // For a child window: asks the ancestors, from the parent upwards, to paint what lies
  // behind rect; true when one did. Otherwise, with fallBackToSkin, the skin background
  // (and still false).
  virtual bool PaintDefaultBackground(OVCanvas* canvas, const RECT& rect, bool fallBackToSkin);
  // The skin element (section, name) over rect with flags; a transparent element gets
  // the default background first; without the element, the default background alone.
  virtual bool PaintSkinElement(OVCanvas* canvas, const RECT& rect, const wchar_t* section, const wchar_t* name,
                                int flags);

  // ---- Event operations ----
  // The overlay list's timer, then 5002 (the idle buffers freed), then the base.
  LRESULT OnTimer(UINT_PTR id) override;
  // Once created and not painting already: UpdateVisualState at the cursor, then
  // PaintWindow.
  void OnPaint(HDC dc, const RECT& update) override;

  // Paints update (the client rectangle when empty) through the off-screen image
  // (OnDraw, then the fading overlays) and copies that rectangle of it to dc when one
  // is given; the image keeps the rest from earlier paints. The cursor handed to OnDraw
  // is where it was at the thread's last message. False when the image cannot be
  // prepared.
  bool PaintWindow(HDC dc, const RECT& update);
  // The window's off-screen image, made on first call.
  OVOffscreenImage* GetOffscreenImage();
  // The overlay list, made on first call (this window, timer 5001).
  OVFadeOverlayList* GetFadeOverlays();
  // Frees the off-screen image (when owned) and the skin background.
  void ReleasePaintBuffers();
  // Frees the current image; image (may be null) is then painted into, not owned: it
  // is never released when idle. True.
  bool SetOffscreenImage(OVOffscreenImage* image);
  // Drops the cached skin background, so the next paint draws it afresh.
  void DiscardBackground();

  // Whether the off-screen image and the skin background are held now.
  bool HasPaintBuffers() const { return offscreen_.Get() != nullptr || skinBackground_.Get() != nullptr; }
  OVPicture* GetSkinBackground() const { return skinBackground_.Get(); }

 private:
  // The cursor in client coordinates at the thread's last message.
  OVPoint ClientCursor();
  bool PaintWindowAt(HDC dc, const RECT& update, const OVPoint& cursor);

  OVFont* font_ = nullptr;
  bool fontOwned_ = false;
  OVOwnedPtr<OVOffscreenImage> offscreen_;
  OVOwnedPtr<OVFadeOverlayList> overlays_;
  bool externalImage_ = false;
  bool releaseWhenIdle_ = true;
  bool painting_ = false;
  OVOwnedRef<OVPicture> skinBackground_;
  DWORD lastPaintTick_ = 0;
  bool releaseTimerSet_ = false;  // timer 5002 runs
};

namespace ovui {

// The tick count that times the release of idle paint buffers (GetTickCount unless
// replaced); tests replace it to let 2.5 s pass at once. Returns the previous source;
// null restores GetTickCount.
OVTickSource SetPaintTickSource(OVTickSource source);
DWORD PaintTickCount();

}  // namespace ovui
