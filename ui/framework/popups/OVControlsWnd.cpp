/*
 * Paints a control-hosting window from back to front: the background description first, the skin
 * background if that reports failure, then the children on top. Until a caller changes the
 * description, it shows the parent's background. The rectangle helpers at the end compute bounding
 * boxes, which popup placement uses to join the monitors.
 */
#include "ui/framework/popups/OVControlsWnd.h"

#include <algorithm>
#include <cstring>

OVControlsWnd::OVControlsWnd() { background_.SetParentBackground(); }

const char* OVControlsWnd::GetClassName() const { return "OVControlsWnd"; }

bool OVControlsWnd::IsKindOf(const char* className) const {
  return std::strcmp(className, "OVControlsWnd") == 0 || OVDrawWnd::IsKindOf(className);
}

bool OVControlsWnd::CreateControlsWindow(const OVWndRef& parent, const wchar_t* title, const wchar_t* className,
                                         DWORD style, const RECT& rect) {
  return Create(WS_EX_NOACTIVATE, className, title, style, rect, parent, 0, nullptr, true, true);
}

bool OVControlsWnd::OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) {
  // A background that cannot paint (a picture or skin element that is missing) must not
  // leave the off-screen image's old pixels behind the controls.
  if (!background_.Paint(this, canvas, rect, 255, RECT{})) PaintSkinBackground(canvas, rect);
  PaintChildren(canvas, rect, OVPoint{cursorX, cursorY});
  return true;
}

bool UnionRectangles(RECT* rect, const RECT* other) {
  if (rect == nullptr || other == nullptr) return false;
  return UnionRectangles(rect, rect, other);
}

bool UnionRectangles(RECT* out, const RECT* a, const RECT* b) {
  if (out == nullptr || a == nullptr || b == nullptr) return false;
  // Empty rectangles count too: {0,0,0,0} with {10,10,20,20} gives {0,0,20,20}. Built in a local,
  // so out may be the same rectangle as a or b.
  RECT result{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  *out = result;
  return true;
}
