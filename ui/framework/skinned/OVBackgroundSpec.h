#pragma once
// OVBackgroundSpec: how the background of a window or a windowless control is painted,
// and the painting itself: nothing, a solid colour, a picture, a skin element, the
// skin's dialog background, or the content of the drawn window behind it, at full
// opacity or blended over what the canvas holds. The controls-hosting window paints
// one first in its OnDraw; list views and list editors keep one too.
//
// A false answer from Paint (no picture, no skin element, nobody behind a window that
// asked for its parent's background) lets the caller paint its own fallback.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"
#include "ui/framework/layout/OVOwnedRef.h"

class OVWnd;

class OVBackgroundSpec {
 public:
  enum Kind : int {
    kNone = 0,
    kColor = 1,
    kPicture = 2,
    kSkinElement = 3,
    kDialogBackground = 4,
    kParentBackground = 5,
  };

  // Kind none.
  OVBackgroundSpec();
  // Destroys an owned picture.
  ~OVBackgroundSpec();
  OVBackgroundSpec(const OVBackgroundSpec&) = delete;
  OVBackgroundSpec& operator=(const OVBackgroundSpec&) = delete;

  // Kind none, colour 0, no section, element or flags; the picture dropped (destroyed
  // when owned). Each setter below starts with Reset.
  void Reset();
  void SetColor(COLORREF colour);
  // owned: destroyed through its own Destroy when dropped.
  void SetPicture(OVPicture* picture, bool owned);
  void SetSkinElement(const wchar_t* section, const wchar_t* element, int flags);
  void SetDialogBackground();
  void SetParentBackground();

  // Paints the background into rect of the canvas (canvas coordinates, which for the
  // parent background are window's client coordinates). opacity 0..255; below 255 the
  // background is painted apart and blended over the canvas. clip (empty: rect) limits
  // the colour fill only; pictures and skin elements fill the whole of rect.
  // - none: true, nothing painted;
  // - colour: the clip filled, true;
  // - picture: drawn whole into rect; false without a picture;
  // - skin element: the element drawn into rect; false without the skin service or a
  //   valid element;
  // - dialog background: the skin's dialog background (PaintDialogBackground), true;
  // - parent background: false without a window; for a window that has no HWND of its
  //   own, true for a windowless control (its host paints behind it) and false for
  //   any other; otherwise the first ancestor that paints its content behind rect
  //   (message 0x8899), or the dialog background when none does; true.
  // False also without a canvas picture (none excepted).
  bool Paint(OVWnd* window, OVCanvas* canvas, const RECT& rect, int opacity, const RECT& clip);

  int GetKind() const { return kind_; }
  COLORREF GetColor() const { return colour_; }
  const OVString& GetSection() const { return section_; }
  const OVString& GetElement() const { return element_; }
  int GetElementFlags() const { return elementFlags_; }
  OVPicture* GetPicture() const { return picture_.Get(); }

 private:
  // Paints at full opacity into target of the canvas; for the parent background source
  // is the same area in window's client coordinates.
  bool PaintOpaque(OVWnd* window, OVCanvas* canvas, const RECT& target, const RECT& source,
                   const RECT& clip);

  int kind_ = kNone;
  COLORREF colour_ = 0;
  OVString section_;
  OVString element_;
  int elementFlags_ = 0;
  OVOwnedRef<OVPicture> picture_;
};
