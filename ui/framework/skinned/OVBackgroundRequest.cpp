// Background requests up the parent chain, and the skin's dialog background.

#include "ui/framework/skinned/OVBackgroundRequest.h"

#include "system/modules/OVBridges.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/windows/OVWndRef.h"

namespace ovui {

// Converts the rectangle to screen coordinates once, then offers it to one ancestor after another,
// translated into that ancestor's client coordinates, until one answers. The dialog background
// below is separate from the walk, and OVBackgroundSpec paints it when the walk returns false.
bool RequestAncestorBackground(OVWnd* window, const RECT& rect, OVPicture* surface, int destinationX,
                               int destinationY) {
  if (window == nullptr || (window->GetStyle() & WS_CHILD) == 0) return false;
  RECT screen = rect;
  window->ClientToScreenRect(screen);
  OVWndRef ancestor = window->GetParent();
  for (int depth = 0; ancestor.IsSet() && depth < kOVMaxParentDepth; ++depth) {
    // A fresh record is filled from the unchanged screen rectangle for each ancestor, so neither
    // the previous level's offset nor a change made by its receiver carries over.
    OVBackgroundRequest request;
    request.rect = screen;
    ancestor.Get()->ScreenToClientRect(request.rect);
    request.targetSurface = surface;
    request.destinationX = destinationX;
    request.destinationY = destinationY;
    if (ancestor.Get()->SendMessage(kMessagePaintBackground, reinterpret_cast<WPARAM>(&request), 0) != 0) {
      return true;
    }
    // Tested after the request, so a top-level ancestor is still asked and only its owner is left
    // out.
    if ((ancestor.Get()->GetStyle() & WS_CHILD) == 0) break;
    OVWndRef next = ancestor.Get()->GetParent();
    ancestor = next;
  }
  return false;
}

bool PaintDialogBackground(OVCanvas* canvas, const RECT& rect) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return true;
  if (OVSkinElement* element = GetSkinElement(L"Frame", L"DialogBack", true)) {
    element->Draw(picture, rect, 0);
  } else {
    picture->FillRect(rect.left, rect.top, rect.right, rect.bottom, GetSkinColor(4, nullptr), 255, 255);
  }
  return true;
}

}  // namespace ovui
