#pragma once
// OVOffscreenImage: the off-screen surface a framework window paints into before it
// copies the result to the screen in one step, and the object every painter receives
// as its canvas (OVCanvas). The pixels live in a picture of the image module; the
// canvas adds a stack of saved device-context states and thin wrappers around the
// picture's drawing operations and around plain GDI calls on the picture's DC.
//
// Without a picture (before Prepare, or after a Prepare that failed) every drawing
// operation does nothing and answers false or an empty value.
//
// Painting a window: PrepareForRect (client rectangle, paint DC, 0, false, null),
// SaveState, clip the picture to the update rectangle, let the painters draw,
// BlitTo (paint DC, client rectangle, false), RestoreState. Prepare keeps the picture
// between paints and only resizes it, so repeated paints allocate nothing new.
//
// Threading: a canvas belongs to the UI thread that paints with it.

#include <windows.h>

#include "core/OVArray.h"
#include "interfaces/OVImageServices.h"

class OVOffscreenImage {
 public:
  OVOffscreenImage();
  // Prepared at once for the rectangle's size, or for width x height.
  explicit OVOffscreenImage(const RECT& rect);
  OVOffscreenImage(int width, int height);
  OVOffscreenImage(const OVOffscreenImage&) = delete;
  OVOffscreenImage& operator=(const OVOffscreenImage&) = delete;
  // Destroys an owned picture.
  virtual ~OVOffscreenImage();

  // ---- Surface ----
  // Makes the picture width x height (a new one the first time, the same one resized
  // after), blank. reference: the DC the picture will be drawn to; option: 0. With
  // saveState the new state is pushed. *outFlag (when given) becomes false. On
  // failure the picture is dropped and the saved states emptied. True when the canvas
  // has a picture.
  bool Prepare(int width, int height, HDC reference, int option, bool saveState, bool* outFlag);
  bool PrepareForRect(const RECT& rect, HDC reference, int option, bool saveState, bool* outFlag);
  // For a paint of area (picture coordinates) alone: a valid picture already of rect's
  // size keeps its pixels outside area, and only area is made blank (with no clip and
  // the origin at the top left, as a new picture has them); any other picture is
  // prepared as PrepareForRect (reference, option 0) makes it. True when the canvas has
  // a picture.
  bool PrepareForArea(const RECT& rect, const RECT& area, HDC reference);
  // SaveDC on the picture's DC, the state pushed; false without a valid picture.
  bool SaveState();
  // Pops the last state and restores it; true with a valid picture (also when the
  // stack is empty, which changes nothing).
  bool RestoreState();
  // Draws the whole picture into rect of target (a plain copy), then, when asked,
  // RestoreState. False without a target or a valid picture.
  bool BlitTo(HDC target, const RECT& rect, bool restoreState);
  // Copies area of the picture to the same place of target (a plain copy). False
  // without a target, a valid picture or an area inside the picture.
  bool BlitAreaTo(HDC target, const RECT& area);

  // The picture painters draw on (the canvas's surface); null before Prepare.
  OVPicture* GetPicture() const { return picture_; }
  // Hands in a picture to draw on; owned: the canvas destroys it when it drops it.
  void SetPicture(OVPicture* picture, bool owned);
  // Number of states pushed and not yet restored.
  int GetSavedStateCount() const { return savedStates_.GetCount(); }
  // There is a picture and its IsValid answers true.
  bool HasValidPicture() const;

  // ---- Drawing for painters (opaque) ----
  bool FillRect(const RECT& rect, COLORREF colour);
  bool FillRect(int x, int y, int width, int height, COLORREF colour);
  // One-pixel outline: top and left in topLeft, bottom and right in bottomRight.
  bool Draw3DRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight);
  bool Draw3DRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);
  // From (x1, y1) up to, not including, (x2, y2).
  bool DrawLine(int x1, int y1, int x2, int y2, COLORREF colour);
  // The DC's current position, for LineTo.
  bool MoveTo(int x, int y);
  // The clip rectangle in logical coordinates; empty without a picture.
  RECT GetBounds() const;
  // True when rect overlaps the bounds by at least one pixel (touching is not enough).
  bool IsRectVisible(const RECT& rect) const;
  // The picture's DC; null without a picture.
  HDC GetDC() const;

  // ---- GDI on the picture's DC (a null DC without a picture) ----
  // Plain GDI leaves the alpha byte of what it draws at 0; a painter that composes the
  // canvas later repairs it with the picture's RestoreAlpha.
  bool FillRectWithBrush(const RECT& rect, HBRUSH brush);
  bool FrameRect(const RECT& rect, HBRUSH brush);
  // The previous position, (0, 0) when none.
  POINT MoveToEx(int x, int y);
  bool LineTo(int x, int y);
  bool Polygon(const POINT* points, int count);
  bool Rectangle(int left, int top, int right, int bottom);
  bool Rectangle(const RECT& rect);
  bool RectVisible(const RECT& rect);
  int SelectClipRgn(HRGN region);
  HGDIOBJ SelectObject(HGDIOBJ object);

 private:
  // Destroys an owned picture, forgets it and the saved states.
  void DropPicture();

  OVPicture* picture_ = nullptr;
  bool owned_ = true;
  OVIntArray savedStates_;
};

// The name painters know the canvas by.
using OVCanvas = OVOffscreenImage;
