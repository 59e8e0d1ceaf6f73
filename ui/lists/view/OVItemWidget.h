#pragma once
// Item widgets: small controls a list view hosts over the rows it shows (a play button,
// a rating), made by a provider the list is given and recycled as rows scroll in and
// out: a widget follows the row it is placed on, a row that scrolls away gives its
// widget back to the spare ones, and spares are parked (an empty place, value -1) or
// destroyed when too many are kept.
//
// Threading: the UI thread, like the list view.

#include <windows.h>

#include "ui/framework/drawing/OVOffscreenImage.h"

class OVItemWidget {
 public:
  virtual ~OVItemWidget() = default;
  // The row's rectangle (window coordinates) and the row's value (its sequence number);
  // an empty rectangle and -1 park the widget.
  virtual void Place(const RECT& rect, int itemValue) = 0;
  virtual void SetActive(bool active) = 0;
  // In the row's paint pass, instead of the row: selected, the mouse over the widget,
  // the list disabled.
  virtual void Paint(OVCanvas* canvas, bool selected, bool hover, bool disabled) = 0;
  virtual RECT GetRect() = 0;
  // Every 50 ms while widgets are on: the cursor in the list's client coordinates, the
  // time since the last step (at most 1000 ms) and whether the mouse is over the list.
  virtual void Animate(int cursorX, int cursorY, int elapsedMs, bool mouseOver) = 0;
  // The cursor the widget wants at a point, or 0 for the list's own.
  virtual int GetCursor(int x, int y) = 0;
};

class OVItemWidgetProvider {
 public:
  virtual ~OVItemWidgetProvider() = default;
  // Before the widgets are placed again.
  virtual void BeginUpdate() = 0;
  // A new widget (owned by the list from then on), or null.
  virtual OVItemWidget* CreateWidget() = 0;
};
