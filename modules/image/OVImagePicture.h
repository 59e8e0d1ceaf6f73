#pragma once
// The image module's picture: 32-bit premultiplied pixels in a top-down DIB section,
// with a memory device context made on demand (at once when drawable). The picture
// owns both and frees them in Destroy. Origin and clip live in that device context
// (see interfaces/OVImageServices.h); without one the origin is (0, 0) and nothing
// is clipped. The picture keeps a copy of both, read from the DC again after the DC
// was handed out (GetDC), since its holder may then change them.
//
// The operations are split by concern:
//   OVImagePicture.cpp  surface, size, device context, origin, clip, pixels
//   OVImageCompose.cpp  drawing one picture onto another or onto a device context,
//                       resampling, cells of a strip
//   OVImageFill.cpp     fills, outlines, lines, gradients, alpha repair, shadows,
//                       frame pictures
//   OVImageLoad.cpp     loading files through WIC, screen capture, icons
//   OVImageText.cpp     text drawing (with the fonts and the measurer)
//
// Threading: one thread at a time per picture.

#include <windows.h>

#include <cstdint>

#include "core/OVHandle.h"
#include "interfaces/OVImageServices.h"
#include "modules/image/OVImagePixels.h"

namespace ovimage {

class Picture final : public OVPicture {
 public:
  Picture() = default;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  // ---- OVImagePicture.cpp ----
  void Destroy(int flags) override;
  bool Create(int width, int height, HDC reference, int option) override;
  void SetDrawable(bool drawable) override;
  bool IsValid() override { return bits_ != nullptr; }
  int GetWidth() override { return width_; }
  int GetHeight() override { return height_; }
  SIZE GetSize() override { return SIZE{width_, height_}; }
  RECT GetBounds() override { return RECT{0, 0, width_, height_}; }
  bool CopyFrom(OVPicture* other) override;
  HDC GetDC() override;
  void SetDrawMode(int mode) override { drawMode_ = mode; }
  int GetDrawMode() override { return drawMode_; }
  // Recorded, and journalled as "image:SetOption <option>".
  void SetOption(int option) override;
  void SetOpacity(int opacity) override { opacity_ = Clamp255(opacity); }
  int GetOpacity() override { return opacity_; }
  bool MoveTo(int x, int y) override;
  RECT* GetClipRect(RECT* out, int logical, int bounded) override;
  bool SetClipRect(const RECT* rect, int mode) override;
  POINT GetOrigin() override;
  bool SetOrigin(int x, int y) override;
  uint32_t GetPixel(int x, int y) override;
  bool SetPixel(int x, int y, uint32_t pixel) override;
  bool SetFrameSize(int width, int height, const RECT* reserved) override;
  SIZE GetFrameSize() override;

  // ---- OVImageCompose.cpp ----
  bool Resize(int width, int height, int mode, int quality, int flags) override;
  bool DrawToDC(HDC dc, int left, int top, int right, int bottom, int sourceLeft, int sourceTop,
                int sourceRight, int sourceBottom, int mode) override;
  bool DrawTo(OVPicture* target, const RECT* rect, int flags) override;
  bool CopyRectTo(OVPicture* target, const RECT* destination, const RECT* source) override;
  bool DrawFrame(OVPicture* target, const RECT* rect, int index, int reserved, int flags) override;

  // ---- OVImageFill.cpp ----
  bool FillRect(int left, int top, int right, int bottom, COLORREF colour, int alpha,
                int opacity) override;
  bool Fill(COLORREF colour, int alpha) override;
  bool Draw3DRect(int left, int top, int right, int bottom, COLORREF topLeft, COLORREF bottomRight,
                  int alpha) override;
  bool DrawLine(int x1, int y1, int x2, int y2, COLORREF colour, int alpha) override;
  bool FillGradient(const RECT* rect, COLORREF topLeft, COLORREF topRight, COLORREF bottomLeft,
                    COLORREF bottomRight, int alpha) override;
  bool RestoreAlpha(int alpha, const RECT* rect) override;
  bool BlendWithColor(COLORREF colour, int amount) override;
  bool SetShadow(int kind) override;
  RECT GetShadowMargins() override;
  bool DrawShadow(int flags) override;
  bool PrepareFrame(const RECT* screenRect, int kind, int width, int alpha, COLORREF colour, int flags) override;
  bool IsEmpty(int alphaAtMost) override;

  // ---- OVImageLoad.cpp ----
  bool Load(const wchar_t* path, int reserved1, int reserved2, int reserved3, int frame,
            int reserved5, int reserved6, int reserved7, int reserved8, int reserved9) override;
  bool CaptureRect(const RECT* screenRect, int reserved1, int reserved2, int opacity, int reserved4,
                   int reserved5) override;
  bool DrawIcon(HICON icon, const RECT* rect) override;

  // ---- OVImageText.cpp ----
  bool DrawText(const wchar_t* text, RECT* rect, COLORREF colour, OVFont* font, int flags,
                int length, int alpha) override;

  // ---- Shared by the files above ----
  // Where logical (0, 0) lies and what may be drawn, both in pixel coordinates; the
  // clip lies within the picture. Also flushes GDI's batch, so pixels may be touched.
  struct Geometry {
    POINT origin;
    RECT clip;
  };
  Geometry GetGeometry();
  // The DC's origin or clip may have changed: read them again on next use.
  void ForgetGeometry() { geometryKnown_ = false; }
  // The font text drawing left selected in the DC (see dcFont_), under the measurer's
  // lock.
  HFONT& SelectedTextFont() { return dcFont_; }
  // The device context; null before one is made.
  HDC CurrentDC() const { return dc_.Get(); }
  PixelRows Rows() const { return PixelRows{bits_, width_, height_, width_}; }
  // The drawing mode as the options make it (OVImageServices.h, kOVPictureOption*).
  int EffectiveDrawMode() const;
  // A logical rectangle in pixel coordinates, cut to the clip; empty when nothing shows.
  RECT VisiblePart(const RECT& logical, const Geometry& geometry) const;
  // Replaces the pixels by a new blank surface of the size (the device context stays);
  // false leaves the picture empty.
  bool MakeSurface(int width, int height);
  // Takes over pixels made elsewhere (a loaded image): width x height, rows top first.
  bool AdoptPixels(const uint32_t* pixels, int width, int height);
  HDC EnsureDC();

 private:
  void FreeSurface();
  void FreeDC();

  // The DIB section is selected into dc_ while both exist; it is selected out again
  // before either is closed.
  OVGdiObjectHandle<HBITMAP> bitmap_;
  uint32_t* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  OVMemoryDC dc_;
  HGDIOBJ dcOriginalBitmap_ = nullptr;
  bool drawable_ = false;
  Geometry geometry_{};
  bool geometryKnown_ = false;
  // The font text drawing left selected in dc_: the measurer's default font or a font
  // the measurer made, which it selects out before deleting it; null when unknown, as
  // after the DC was handed out. Read and written under the measurer's lock.
  HFONT dcFont_ = nullptr;
  int drawMode_ = kOVDrawBlend;
  int opacity_ = 255;
  int option_ = 0;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  int shadowKind_ = 0;
};

// True when width x height is a picture size the module accepts.
inline bool IsAcceptedSize(int width, int height) {
  return width > 0 && height > 0 && width <= kOVMaxPictureSide && height <= kOVMaxPictureSide;
}

// Composes source pixels (premultiplied) into destination rows at (x, y): each row of
// width pixels from source rows, under the drawing mode and opacity.
void ComposeRows(const PixelRows& destination, int x, int y, const uint32_t* source, int sourceStride,
                 int width, int height, int drawMode, int opacity);

}  // namespace ovimage
