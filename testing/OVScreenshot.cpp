/*
 * Reads pixels back from GDI surfaces into vectors, writes them out as PNG, and judges from them
 * how a caption is painted. DrawPixels is the base: CopyPixels blits through it, and CaptureScreen
 * and CaptureWindow hand their DC to CopyPixels, while IconPixels reads its bitmap directly.
 * SaveWindowScreenshot feeds CaptureWindow into WritePng, and HasActiveCaption samples one
 * captured row. Failure travels as an empty vector, which the later steps catch by comparing its
 * size with the one they expect.
 */
#include "testing/OVScreenshot.h"

#include <objbase.h>
#include <wincodec.h>

#include "core/OVHandle.h"
#include "testing/OVTestSupport.h"

namespace ovtest {
namespace {

// Owns one COM reference and releases it at the end of its scope. It can't be copied, since two
// owners would release the same reference twice.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  // For out parameters that hand over a reference. It doesn't release a pointer already held, so
  // use it once, on an empty ComRef.
  T** Receive() { return &pointer_; }
  T* operator->() const { return pointer_; }
  T* Get() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

}  // namespace

std::vector<uint32_t> DrawPixels(int width, int height, const std::function<bool(HDC)>& draw) {
  std::vector<uint32_t> pixels;
  if (width <= 0 || height <= 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, so the first pixel in memory is the top left one.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  OVGdiObjectHandle<HBITMAP> bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  OVMemoryDC dc(CreateCompatibleDC(nullptr));
  if (!bitmap || !dc || bits == nullptr) return pixels;
  HGDIOBJ old = SelectObject(dc.Get(), bitmap.Get());
  const bool drawn = draw(dc.Get());
  // GDI may batch drawing calls, so they must be finished before the DIB's memory is read
  // directly.
  GdiFlush();
  if (drawn) {
    const auto* first = static_cast<const uint32_t*>(bits);
    // The memory belongs to the bitmap and goes with it, hence the copy. Rows of 32-bit pixels
    // need no padding, so width * height values lie in one run.
    pixels.assign(first, first + static_cast<size_t>(width) * height);
  }
  // Takes the bitmap out of the DC before the handles delete both; a bitmap still selected into a
  // DC can't be deleted.
  SelectObject(dc.Get(), old);
  return pixels;
}

std::vector<uint32_t> CopyPixels(HDC source, int x, int y, int width, int height) {
  if (source == nullptr) return {};
  // Sizes of zero or less need no check here: DrawPixels answers them with an empty vector.
  std::vector<uint32_t> pixels = DrawPixels(width, height, [&](HDC dc) {
    return BitBlt(dc, 0, 0, width, height, source, x, y, SRCCOPY) != FALSE;
  });
  // BitBlt gives no usable alpha, so each pixel is made opaque: 0x00C80000 becomes 0xFFC80000.
  for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  return pixels;
}

std::vector<uint32_t> IconPixels(HICON icon, int* size) {
  std::vector<uint32_t> pixels;
  ICONINFO parts{};
  if (icon == nullptr || !GetIconInfo(icon, &parts)) return pixels;
  // GetIconInfo creates both bitmaps for the caller, so both get an owner at once, even though
  // only the colour one is read.
  OVGdiObjectHandle<HBITMAP> colour(parts.hbmColor);
  OVGdiObjectHandle<HBITMAP> mask(parts.hbmMask);
  BITMAP shape{};
  // A black and white icon has no colour bitmap and ends here, with *size left untouched.
  if (!colour || GetObjectW(colour.Get(), sizeof(shape), &shape) == 0) return pixels;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = shape.bmWidth;
  info.bmiHeader.biHeight = -shape.bmHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  pixels.resize(static_cast<size_t>(shape.bmWidth) * shape.bmHeight);
  HDC screen = GetDC(nullptr);
  // GetDIBits converts whatever depth the bitmap has to the 32-bit top-down layout described in
  // info, and answers the number of rows copied; fewer than asked for counts as failure.
  const int rows = GetDIBits(screen, colour.Get(), 0, shape.bmHeight, pixels.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (rows != shape.bmHeight) pixels.clear();
  if (size != nullptr) *size = shape.bmWidth;
  return pixels;
}

std::vector<uint32_t> CaptureScreen(const RECT& rect) {
  HDC screen = GetDC(nullptr);
  std::vector<uint32_t> pixels = CopyPixels(screen, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return pixels;
}

std::vector<uint32_t> CaptureWindow(HWND window, const RECT& rect) {
  // The window DC's origin is the corner of the whole window, not of its client area, so rect
  // needs no conversion.
  HDC dc = GetWindowDC(window);
  std::vector<uint32_t> pixels = CopyPixels(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  if (dc != nullptr) ReleaseDC(window, dc);
  return pixels;
}

bool WritePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
  // This fails when the thread already runs COM in another mode. COM is usable then all the same,
  // so the result only decides whether CoUninitialize is owed below.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  bool ok = false;
  {
    ComRef<IWICImagingFactory> factory;
    ComRef<IWICStream> stream;
    ComRef<IWICBitmapEncoder> encoder;
    ComRef<IWICBitmapFrameEncode> frame;
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    UINT stride = static_cast<UINT>(width) * 4;
    // Each step runs only if those before it succeeded, so no pointer is used before it is filled.
    // SetPixelFormat may put another format into its argument, hence the comparison: 0xAARRGGBB
    // values lie in little-endian memory as B, G, R, A, which only 32bppBGRA matches. The frame
    // must be committed before the encoder.
    ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Receive()))) &&
         SUCCEEDED(factory->CreateStream(stream.Receive())) &&
         SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Receive())) &&
         SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(frame.Receive(), nullptr)) &&
         SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
         SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat32bppBGRA &&
         SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride, stride * static_cast<UINT>(height),
                                      reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return ok;
}

std::wstring SaveWindowScreenshot(HWND window, const std::wstring& name) {
  RECT rect{};
  if (!GetWindowRect(window, &rect)) return std::wstring();
  // GetWindowRect answers screen coordinates, while CaptureWindow counts from the window's corner,
  // so only the size is kept. A failed capture comes back empty and WritePng refuses it.
  std::vector<uint32_t> pixels = CaptureWindow(window, RECT{0, 0, rect.right - rect.left, rect.bottom - rect.top});
  std::wstring path = ArtifactPath(name);
  if (!WritePng(path, pixels, rect.right - rect.left, rect.bottom - rect.top)) return std::wstring();
  return path;
}

bool HasActiveCaption(HWND window) {
  TITLEBARINFO title{};
  title.cbSize = sizeof(title);
  RECT frame{};
  if (!GetTitleBarInfo(window, &title) || !GetWindowRect(window, &frame)) return false;
  const int width = title.rcTitleBar.right - title.rcTitleBar.left;
  if (width <= 0 || title.rcTitleBar.bottom <= title.rcTitleBar.top) return false;
  // The caption runs from one colour at its left to the gradient colour at its right.
  auto blend = [](COLORREF from, COLORREF to, double t, int shift) {
    // Linear mix of one colour channel: from 0 to 200 at t = 0.25 gives 50.
    return ((from >> shift) & 0xFF) * (1 - t) + ((to >> shift) & 0xFF) * t;
  };
  // Squared distance between the pixel and the gradient's expected colour at t; without a root it
  // still ranks two candidates the same.
  auto distance = [&](uint32_t pixel, int colour, int gradient, double t) {
    const COLORREF from = GetSysColor(colour);
    const COLORREF to = GetSysColor(gradient);
    double sum = 0;
    // COLORREF is 0x00BBGGRR, the pixels 0xAARRGGBB.
    const double parts[3][2] = {{blend(from, to, t, 0), static_cast<double>((pixel >> 16) & 0xFF)},
                                {blend(from, to, t, 8), static_cast<double>((pixel >> 8) & 0xFF)},
                                {blend(from, to, t, 16), static_cast<double>(pixel & 0xFF)}};
    for (const auto& part : parts) sum += (part[0] - part[1]) * (part[0] - part[1]);
    return sum;
  };
  // Title bar and frame are both in screen coordinates; the differences give window coordinates.
  // The row read lies one pixel below the title bar's top edge.
  const int y = title.rcTitleBar.top + 1 - frame.top;
  const int left = title.rcTitleBar.left - frame.left;
  const std::vector<uint32_t> row = CaptureWindow(window, RECT{left, y, left + width, y + 1});
  if (row.size() != static_cast<size_t>(width)) return false;
  int active = 0;
  int inactive = 0;
  // Only the middle half is sampled, away from the icon and the buttons: at width 200, x runs from
  // 50 to 149.
  for (int x = width / 4; x < width * 3 / 4; ++x) {
    const double t = static_cast<double>(x) / width;
    const uint32_t pixel = row[static_cast<size_t>(x)];
    // A pixel equally far from both gradients counts as inactive, so where both schemes share
    // their colours the answer is false.
    if (distance(pixel, COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION, t) <
        distance(pixel, COLOR_INACTIVECAPTION, COLOR_GRADIENTINACTIVECAPTION, t)) {
      ++active;
    } else {
      ++inactive;
    }
  }
  return active > inactive;
}

}  // namespace ovtest
