#pragma once
// OVControlsWnd: a drawn window (OVDrawWnd: painted through an off-screen image) that
// hosts controls. It paints its background description first and its windowless
// children over it. Popups and dialogs derive from it and answer its class name.
//
// Threading: the thread that owns the window (the UI thread).

#include <windows.h>

#include "ui/framework/skinned/OVBackgroundSpec.h"
#include "ui/framework/skinned/OVDrawWnd.h"

class OVControlsWnd : public OVDrawWnd {
 public:
  // The background starts as the parent's background: what lies behind the window in
  // the drawn window it sits in, the skin's dialog background for a top-level window.
  OVControlsWnd();

  const char* GetClassName() const override;
  // "OVControlsWnd", then the base's test.
  bool IsKindOf(const char* className) const override;

  // Create with WS_EX_NOACTIVATE, no menu or parameter, the class registered and the
  // creation hook set. False when creation failed.
  bool CreateControlsWindow(const OVWndRef& parent, const wchar_t* title, const wchar_t* className, DWORD style,
                            const RECT& rect);

  OVBackgroundSpec& GetBackground() { return background_; }

  // ---- Event operations ----
  // The background description at full opacity (the skin background where it paints
  // nothing), then the children. True.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

 private:
  OVBackgroundSpec background_;
};

// Grows *rect to include *other; false (nothing changed) when either is null.
bool UnionRectangles(RECT* rect, const RECT* other);
// *out = the union of *a and *b; false when one of the three is null.
bool UnionRectangles(RECT* out, const RECT* a, const RECT* b);
