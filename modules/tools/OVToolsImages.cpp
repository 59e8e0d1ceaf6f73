// The tools module's shared image list: named 16 x 16 images with opacity drawing.

#include "modules/tools/OVToolsImages.h"

#include <algorithm>

namespace ovtools {

// A 32-bit top-down DIB section of width x height with its pixels, selected into a
// memory DC for as long as the object lives.
class PixelCanvas {
 public:
  PixelCanvas(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    if (dc_ != nullptr && bitmap_ != nullptr) old_ = SelectObject(dc_, bitmap_);
  }
  ~PixelCanvas() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    if (bitmap_ != nullptr) DeleteObject(bitmap_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  PixelCanvas(const PixelCanvas&) = delete;
  PixelCanvas& operator=(const PixelCanvas&) = delete;

  bool IsValid() const { return old_ != nullptr && bits_ != nullptr; }
  HDC GetDC() const { return dc_; }
  HBITMAP GetBitmap() const { return bitmap_; }
  uint32_t* Bits() const { return bits_; }
  // Detaches the bitmap from the DC (so it can be handed to the image list).
  void Deselect() {
    if (old_ != nullptr) SelectObject(dc_, old_);
    old_ = nullptr;
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

namespace {

constexpr int kSize = ImageListService::kImageSize;

// A check box of the system's look, 13 x 13 inside the 16 x 16 cell, opaque inside
// its square and clear around it. state: DFCS_ flags added to DFCS_BUTTONCHECK.
bool DrawCheckPixels(UINT state, std::vector<uint32_t>& pixels) {
  PixelCanvas canvas(kSize, kSize);
  if (!canvas.IsValid()) return false;
  std::fill_n(canvas.Bits(), kSize * kSize, 0u);
  RECT box = {1, 1, 14, 14};
  DrawFrameControl(canvas.GetDC(), &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | state);
  GdiFlush();
  pixels.assign(canvas.Bits(), canvas.Bits() + kSize * kSize);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      uint32_t& pixel = pixels[y * kSize + x];
      const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      pixel = inside ? (pixel | 0xFF000000u) : 0u;
    }
  }
  return true;
}

// The icon at 16 x 16 as premultiplied pixels. Drawing it once over black and once
// over white gives its opacity whether it carries an alpha channel or only a mask.
bool DrawIconPixels(HICON icon, std::vector<uint32_t>& pixels) {
  PixelCanvas black(kSize, kSize);
  PixelCanvas white(kSize, kSize);
  if (!black.IsValid() || !white.IsValid()) return false;
  std::fill_n(black.Bits(), kSize * kSize, 0xFF000000u);
  std::fill_n(white.Bits(), kSize * kSize, 0xFFFFFFFFu);
  if (!DrawIconEx(black.GetDC(), 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL) ||
      !DrawIconEx(white.GetDC(), 0, 0, icon, kSize, kSize, 0, nullptr, DI_NORMAL)) {
    return false;
  }
  GdiFlush();
  pixels.resize(kSize * kSize);
  for (int i = 0; i < kSize * kSize; ++i) {
    const uint32_t over_black = black.Bits()[i];
    const uint32_t over_white = white.Bits()[i];
    const int shown_black = static_cast<int>((over_black >> 8) & 0xFF);
    const int shown_white = static_cast<int>((over_white >> 8) & 0xFF);
    const uint32_t alpha = static_cast<uint32_t>(std::clamp(255 - (shown_white - shown_black), 0, 255));
    pixels[i] = (alpha << 24) | (over_black & 0x00FFFFFFu);
  }
  return true;
}

}  // namespace

ImageListService::ImageListService() = default;

ImageListService::~ImageListService() {
  if (list_ != nullptr) ImageList_Destroy(list_);
}

bool ImageListService::EnsureCreated() {
  if (list_ != nullptr) return true;
  if (createFailed_) return false;
  list_ = ImageList_Create(kSize, kSize, ILC_COLOR32, 8, 8);
  if (list_ == nullptr) {
    createFailed_ = true;
    return false;
  }
  const struct {
    const wchar_t* name;
    UINT state;
  } checks[] = {
      {L"Unchecked", 0},
      {L"Checked", DFCS_CHECKED},
      {L"GrayedCheck", DFCS_BUTTON3STATE | DFCS_CHECKED},
  };
  for (const auto& check : checks) {
    Pixels pixels;
    if (DrawCheckPixels(check.state, pixels)) Add(check.name, pixels);
  }
  return true;
}

int ImageListService::Add(const std::wstring& name, const Pixels& pixels) {
  const auto found = indexes_.find(name);
  if (found != indexes_.end()) return found->second;
  PixelCanvas canvas(kSize, kSize);
  if (!canvas.IsValid()) return -1;
  std::copy(pixels.begin(), pixels.end(), canvas.Bits());
  canvas.Deselect();
  const int index = ImageList_Add(list_, canvas.GetBitmap(), nullptr);
  if (index < 0) return -1;
  // The list and the pixel copies stay in step: the list's index is ours.
  images_.resize(index + 1);
  images_[index] = pixels;
  indexes_[name] = index;
  strip_.reset();
  return index;
}

bool ImageListService::Draw(HDC dc, int index, int x, int y, int width, int height, int alpha) {
  if (dc == nullptr || !EnsureCreated() || index < 0 || index >= static_cast<int>(images_.size()) ||
      images_[index].empty() || width <= 0 || height <= 0) {
    return false;
  }
  if (strip_ == nullptr) {
    const int count = static_cast<int>(images_.size());
    auto strip = std::make_unique<PixelCanvas>(kSize * count, kSize);
    if (!strip->IsValid()) return false;
    for (int i = 0; i < count; ++i) {
      if (images_[i].empty()) continue;
      for (int y = 0; y < kSize; ++y) {
        std::copy_n(&images_[i][y * kSize], kSize, strip->Bits() + y * kSize * count + i * kSize);
      }
    }
    strip_ = std::move(strip);
  }
  const int side = std::min({kSize, width, height});
  BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)), AC_SRC_ALPHA};
  return AlphaBlend(dc, x + (width - side) / 2, y + (height - side) / 2, side, side, strip_->GetDC(), index * kSize, 0,
                    kSize, kSize, blend) != FALSE;
}

HIMAGELIST ImageListService::GetHandle() { return EnsureCreated() ? list_ : nullptr; }

int ImageListService::IndexOf(const wchar_t* name) {
  if (name == nullptr || !EnsureCreated()) return -1;
  const auto found = indexes_.find(name);
  return found != indexes_.end() ? found->second : -1;
}

int ImageListService::AddIcon(const wchar_t* name, HICON icon) {
  if (name == nullptr || icon == nullptr || !EnsureCreated()) return -1;
  Pixels pixels;
  if (!DrawIconPixels(icon, pixels)) return -1;
  return Add(name, pixels);
}

}  // namespace ovtools
