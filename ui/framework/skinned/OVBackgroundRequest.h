#pragma once
// The private request with which a window asks the drawn window behind it to paint its
// background: messages 0x8899 and 0x8835 carry the address of an OVBackgroundRequest in
// wParam (lParam 0) and are sent only within the process. A drawn window (OVDrawWnd)
// answers 1 after painting the record's rectangle of its own content into the target;
// any other window answers 0.
//
// Threading: the UI thread (the request is sent, never posted).

#include <windows.h>

#include <cstdint>

#include "interfaces/OVImageServices.h"
#include "ui/framework/drawing/OVOffscreenImage.h"

class OVWnd;

namespace ovui {

constexpr UINT kMessagePaintBackground = 0x8899;
constexpr UINT kMessagePaintBackgroundToo = 0x8835;

// 32 bytes in the 32-bit product (every field 32-bit there).
struct OVBackgroundRequest {
  RECT rect{0, 0, 0, 0};            // what to paint, in the receiving window's client coordinates
  HDC targetDC = nullptr;           // used when targetSurface is null
  OVPicture* targetSurface = nullptr;
  int32_t destinationX = 0;         // where rect's top-left corner lands in the target
  int32_t destinationY = 0;
};

// Asks the ancestors of window, from its parent upwards, to paint what lies behind
// rect (window's client coordinates) into surface at (destinationX, destinationY); the
// first that answers non-zero has painted. Only a window with the WS_CHILD style asks,
// and the walk ends at the first ancestor that is not a child itself (a top-level
// window's parent is its owner, which lies elsewhere on the screen). True when an
// ancestor painted.
bool RequestAncestorBackground(OVWnd* window, const RECT& rect, OVPicture* surface, int destinationX,
                               int destinationY);

// The skin's dialog background in rect of the canvas: the element ("Frame",
// "DialogBack"), or the skin colour 4 without it (black without the tools module).
// True.
bool PaintDialogBackground(OVCanvas* canvas, const RECT& rect);

}  // namespace ovui
