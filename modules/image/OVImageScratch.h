#pragma once
// A scratch surface: a 32-bit top-down DIB section selected into its own memory DC,
// for drawing something with GDI before its pixels are composed into a picture
// (icons on two backgrounds, text as a coverage mask). The object owns both handles.
//
// Threading: one thread at a time.

#include <windows.h>

#include <cstdint>

#include "core/OVHandle.h"
#include "modules/image/OVImagePixels.h"

namespace ovimage {

class ScratchSurface {
 public:
  ScratchSurface() = default;
  ScratchSurface(const ScratchSurface&) = delete;
  ScratchSurface& operator=(const ScratchSurface&) = delete;
  ~ScratchSurface() { Free(); }

  // At least width x height pixels, kept between uses; false when it cannot be made.
  bool Reserve(int width, int height) {
    if (dc_ && width <= width_ && height <= height_) return true;
    Free();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap_) dc_.Reset(CreateCompatibleDC(nullptr));
    if (!bitmap_ || bits == nullptr || !dc_) {
      Free();
      return false;
    }
    original_ = SelectObject(dc_.Get(), bitmap_.Get());
    SetBkMode(dc_.Get(), TRANSPARENT);
    pixels_ = static_cast<uint32_t*>(bits);
    width_ = width;
    height_ = height;
    return true;
  }

  // Sets the first width x height pixels (rows of the reserved width) to value.
  void Clear(int width, int height, uint32_t value) {
    GdiFlush();
    for (int y = 0; y < height; ++y) {
      uint32_t* row = Rows().Row(y);
      for (int x = 0; x < width; ++x) row[x] = value;
    }
  }

  HDC GetDC() const { return dc_.Get(); }
  // Frees the DC and the pixels (whatever was selected into the DC is let go).
  void Release() { Free(); }
  PixelRows Rows() const { return PixelRows{pixels_, width_, height_, width_}; }

 private:
  // The bitmap is selected out before either handle is closed.
  void Free() {
    if (dc_) SelectObject(dc_.Get(), original_);
    dc_.Reset();
    bitmap_.Reset();
    original_ = nullptr;
    pixels_ = nullptr;
    width_ = 0;
    height_ = 0;
  }

  OVGdiObjectHandle<HBITMAP> bitmap_;
  OVMemoryDC dc_;
  HGDIOBJ original_ = nullptr;
  uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ovimage
