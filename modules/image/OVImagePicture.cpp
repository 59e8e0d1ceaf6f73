// The picture's surface: the DIB section, its device context, origin, clip and pixels.

#include "modules/image/OVImagePicture.h"

#include <cstring>
#include <string>
#include <utility>

#include "modules/OVModuleJournal.h"
#include "modules/image/OVImageText.h"

namespace ovimage {

// The DC goes before the surface, so the bitmap is no longer selected when it is deleted. Only
// with bit 0 of flags is the object itself freed; no member may be touched after that.
void Picture::Destroy(int flags) {
  ovjournal::Append(L"image:picture destroyed");
  FreeDC();
  FreeSurface();
  if ((flags & 1) != 0) delete this;
}

void Picture::SetOption(int option) {
  ovjournal::Append(L"image:SetOption " + std::to_wstring(option));
  option_ = option;
}

// Keeps the DC, which goes back to its original bitmap, because GDI does not delete a bitmap while
// it is selected into a DC.
void Picture::FreeSurface() {
  if (bitmap_ && dc_) SelectObject(dc_.Get(), dcOriginalBitmap_);
  bitmap_.Reset();
  bits_ = nullptr;
  width_ = 0;
  height_ = 0;
}

// The order counts: the measurer releases its font and the original bitmap returns while the DC
// still exists.
void Picture::FreeDC() {
  if (!dc_) return;
  GetMeasurer().ReleaseTextFont(*this, dc_.Get());
  SelectObject(dc_.Get(), dcOriginalBitmap_);
  dc_.Reset();
  dcOriginalBitmap_ = nullptr;
}

// Gives a surface of zeroed, fully transparent pixels, or on failure leaves the picture with none.
// An existing DC keeps its clip and origin, so Create and Load reset those themselves.
bool Picture::MakeSurface(int width, int height) {
  ForgetGeometry();
  if (!IsAcceptedSize(width, height)) {
    FreeSurface();
    return false;
  }
  // The same size reuses the section, which keeps the bitmap and its selection in the DC; only the
  // pixels are cleared.
  if (bitmap_ && width == width_ && height == height_) {
    std::memset(bits_, 0, static_cast<size_t>(width) * height * 4);
    return true;
  }
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first in memory
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OVGdiObjectHandle<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  FreeSurface();
  if (!bitmap || bits == nullptr) return false;
  bitmap_ = std::move(bitmap);
  bits_ = static_cast<uint32_t*>(bits);
  width_ = width;
  height_ = height;
  // FreeSurface has put the original bitmap back, so dcOriginalBitmap_ is still right and the
  // return value is not needed.
  if (dc_) SelectObject(dc_.Get(), bitmap_.Get());
  return true;
}

// pixels must hold width * height values, top row first and without padding. They must not lie in
// this picture's own surface, which is cleared or freed before the copy.
bool Picture::AdoptPixels(const uint32_t* pixels, int width, int height) {
  if (!MakeSurface(width, height)) return false;
  std::memcpy(bits_, pixels, static_cast<size_t>(width) * height * 4);
  return true;
}

// Creates the DC on first use and keeps it for later calls; the picture still owns it. Null
// without a surface.
HDC Picture::EnsureDC() {
  if (bits_ == nullptr) return nullptr;
  if (!dc_) {
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (!dc_) return nullptr;
    // Remembered so that FreeSurface and FreeDC can deselect the picture's bitmap before deleting
    // it.
    dcOriginalBitmap_ = SelectObject(dc_.Get(), bitmap_.Get());
    SetBkMode(dc_.Get(), TRANSPARENT);
  }
  return dc_.Get();
}

// Blanks the picture even when the size stays the same. Draw mode and opacity are left as they
// were.
bool Picture::Create(int width, int height, HDC, int) {
  if (!MakeSurface(width, height)) return false;
  if (dc_) {
    // A blank picture has no clip and its origin at the top left.
    SelectClipRgn(dc_.Get(), nullptr);
    SetViewportOrgEx(dc_.Get(), 0, 0, nullptr);
    ForgetGeometry();
  } else if (drawable_) {
    // A failure here is not reported, as EnsureDC tries again at the next use.
    EnsureDC();
  }
  frameWidth_ = 0;
  frameHeight_ = 0;
  return true;
}

// Passing false does not drop a DC that exists; it only stops Create from making one in advance.
void Picture::SetDrawable(bool drawable) {
  drawable_ = drawable;
  if (drawable_) EnsureDC();
}

// Copies pixels, draw mode, opacity and frame size, but not the origin, clip or shadow kind. The
// cast requires other to be a Picture, as those from CreateImage are.
bool Picture::CopyFrom(OVPicture* other) {
  if (other == nullptr || other == this || !other->IsValid()) return false;
  auto* source = static_cast<Picture*>(other);
  if (!AdoptPixels(source->bits_, source->width_, source->height_)) return false;
  drawMode_ = source->drawMode_;
  opacity_ = source->opacity_;
  frameWidth_ = source->frameWidth_;
  frameHeight_ = source->frameHeight_;
  return true;
}

// Whoever holds the DC may change its clip or origin (SaveDC and RestoreDC included).
HDC Picture::GetDC() {
  ForgetGeometry();
  GetMeasurer().ReleaseTextFont(*this, dc_.Get());
  return EnsureDC();
}

// Flushes even when the cached value is used, since callers go on to access the pixels directly.
// Code that changes the DC's clip or origin must call ForgetGeometry.
Picture::Geometry Picture::GetGeometry() {
  GdiFlush();
  if (geometryKnown_) return geometry_;
  Geometry geometry{POINT{0, 0}, RECT{0, 0, width_, height_}};
  if (dc_) {
    GetViewportOrgEx(dc_.Get(), &geometry.origin);
    RECT box{};
    if (GetClipBox(dc_.Get(), &box) == NULLREGION) {
      geometry.clip = RECT{0, 0, 0, 0};
    } else {
      // GetClipBox answers in logical coordinates, so the origin is added: with origin x 10, a box
      // starting at -10 starts at device 0. A clip that is not a rectangle is reduced to its
      // bounding box.
      geometry.clip = IntersectRects(OffsetRectBy(box, geometry.origin.x, geometry.origin.y),
                                     RECT{0, 0, width_, height_});
    }
  }
  geometry_ = geometry;
  geometryKnown_ = true;
  return geometry;
}

RECT Picture::VisiblePart(const RECT& logical, const Geometry& geometry) const {
  return IntersectRects(OffsetRectBy(logical, geometry.origin.x, geometry.origin.y), geometry.clip);
}

bool Picture::MoveTo(int x, int y) {
  HDC dc = EnsureDC();
  return dc != nullptr && MoveToEx(dc, x, y, nullptr) != FALSE;
}

// The clip never reaches beyond the picture, so bounded changes nothing.
RECT* Picture::GetClipRect(RECT* out, int logical, int) {
  if (out == nullptr || bits_ == nullptr) return nullptr;
  Geometry geometry = GetGeometry();
  RECT clip = geometry.clip;
  // Subtracting the origin turns device coordinates back into logical ones.
  if (logical != 0) clip = OffsetRectBy(clip, -geometry.origin.x, -geometry.origin.y);
  *out = clip;
  return out;
}

// Mode 0 narrows the present clip, and null then changes nothing. Any other mode replaces it, and
// a null or empty rectangle then removes the clip instead of hiding everything.
bool Picture::SetClipRect(const RECT* rect, int mode) {
  HDC dc = EnsureDC();
  if (dc == nullptr) return false;
  ForgetGeometry();
  if (mode == 0) {
    if (rect == nullptr) return true;
    // IntersectClipRect takes logical coordinates, so the origin is not added here.
    return IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom) != ERROR;
  }
  if (rect == nullptr || IsEmptyRect(*rect)) return SelectClipRgn(dc, nullptr) != ERROR;
  POINT origin{};
  GetViewportOrgEx(dc, &origin);
  RECT device = IntersectRects(OffsetRectBy(*rect, origin.x, origin.y), GetBounds());
  // SelectClipRgn takes device coordinates; an overlap of nothing clips everything.
  OVGdiObjectHandle<HRGN> region(CreateRectRgn(device.left, device.top, device.right, device.bottom));
  return region && SelectClipRgn(dc, region.Get()) != ERROR;
}

// Does not create a DC; without one the origin is (0, 0), as in GetGeometry.
POINT Picture::GetOrigin() {
  POINT origin{0, 0};
  if (dc_) GetViewportOrgEx(dc_.Get(), &origin);
  return origin;
}

// An existing clip stays where it is on the surface, because GDI keeps the region in device units.
bool Picture::SetOrigin(int x, int y) {
  ForgetGeometry();
  HDC dc = EnsureDC();
  return dc != nullptr && SetViewportOrgEx(dc, x, y, nullptr) != FALSE;
}

// Coordinates are device ones, without origin or clip. Outside the picture the answer is 0, the
// same as for a fully transparent pixel.
uint32_t Picture::GetPixel(int x, int y) {
  if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  GdiFlush();
  return Rows().Row(y)[x];
}

// Stores the value as it is, without blending, so it must already be premultiplied.
bool Picture::SetPixel(int x, int y, uint32_t pixel) {
  if (bits_ == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  GdiFlush();
  Rows().Row(y)[x] = pixel;
  return true;
}

bool Picture::SetFrameSize(int width, int height, const RECT*) {
  if (width < 0 || height < 0) return false;
  frameWidth_ = width;
  frameHeight_ = height;
  return true;
}

// Unless both stored sides are positive the whole picture is the frame, so a stored 16 by 0 gives
// the picture's own size.
SIZE Picture::GetFrameSize() {
  if (frameWidth_ <= 0 || frameHeight_ <= 0) return SIZE{width_, height_};
  return SIZE{frameWidth_, frameHeight_};
}

}  // namespace ovimage
