// Pictures from outside: image files and http(s) addresses decoded by WIC, the screen,
// and icons.

#include <objbase.h>
#include <wincodec.h>
#include <wininet.h>

#include <algorithm>
#include <vector>

#include "core/OVHandle.h"
#include "modules/image/OVImagePicture.h"
#include "modules/image/OVImageScratch.h"

namespace ovimage {

namespace {

// Holder of one COM interface pointer; releases it.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  T** Receive() { return &pointer_; }
  T* operator->() const { return pointer_; }
  T* Get() const { return pointer_; }

 private:
  T* pointer_ = nullptr;
};

// COM for the calling thread while WIC is used; a thread that already runs COM in
// another apartment keeps it (WIC works in either).
class ComScope {
 public:
  ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

// The frame to decode: the asked one when it exists; otherwise the largest (an icon
// file holds one image per size), the first on a tie.
UINT ChooseFrame(IWICBitmapDecoder* decoder, int asked) {
  UINT count = 0;
  if (FAILED(decoder->GetFrameCount(&count)) || count == 0) return 0;
  if (asked >= 0 && static_cast<UINT>(asked) < count) return static_cast<UINT>(asked);
  UINT best = 0;
  UINT64 bestArea = 0;
  for (UINT i = 0; i < count; ++i) {
    ComRef<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    if (FAILED(decoder->GetFrame(i, frame.Receive())) || FAILED(frame->GetSize(&width, &height))) {
      continue;
    }
    UINT64 area = static_cast<UINT64>(width) * height;
    if (area > bestArea) {
      bestArea = area;
      best = i;
    }
  }
  return best;
}

// The largest picture body an address may deliver.
constexpr DWORD kMaxDownloadBytes = 16u << 20;
// Connecting, sending and receiving each give up after this long.
constexpr DWORD kDownloadTimeoutMs = 20000;

struct InternetHandleTraits {
  using Handle = HINTERNET;
  static Handle Invalid() noexcept { return nullptr; }
  static bool Close(Handle handle) noexcept { return InternetCloseHandle(handle) != FALSE; }
};
using InternetHandle = OVOwnedHandle<InternetHandleTraits>;

bool IsWebAddress(const wchar_t* path) {
  return _wcsnicmp(path, L"http://", 7) == 0 || _wcsnicmp(path, L"https://", 8) == 0;
}

// The body of a GET of url; false unless the answer is 200 and the body at most
// kMaxDownloadBytes. WinINet verifies server certificates; no dialog is ever shown.
bool Download(const wchar_t* url, std::vector<BYTE>* body) {
  InternetHandle session(InternetOpenW(L"OVImage", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session) return false;
  DWORD timeout = kDownloadTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    InternetSetOptionW(session.Get(), option, &timeout, sizeof(timeout));
  }
  InternetHandle request(InternetOpenUrlW(session.Get(), url, nullptr, 0,
                                          INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH, 0));
  if (!request) return false;
  DWORD status = 0;
  DWORD size = sizeof(status);
  if (!HttpQueryInfoW(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
      status != 200) {
    return false;
  }
  BYTE buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!InternetReadFile(request.Get(), buffer, sizeof(buffer), &read)) return false;
    if (read == 0) return !body->empty();
    if (body->size() + read > kMaxDownloadBytes) return false;
    body->insert(body->end(), buffer, buffer + read);
  }
}

// Decodes one frame of the file (or of the picture at an http(s) address) into
// premultiplied pixels; false for a source WIC cannot read or an image above the size
// limit.
bool DecodeFile(const wchar_t* path, int asked, std::vector<uint32_t>* pixels, int* width, int* height) {
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(factory.Receive())))) {
    return false;
  }
  ComRef<IWICBitmapDecoder> decoder;
  // The stream reads the downloaded bytes; both live until the pixels are copied.
  std::vector<BYTE> body;
  ComRef<IWICStream> stream;
  if (IsWebAddress(path)) {
    if (!Download(path, &body) || FAILED(factory->CreateStream(stream.Receive())) ||
        FAILED(stream->InitializeFromMemory(body.data(), static_cast<DWORD>(body.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                decoder.Receive()))) {
      return false;
    }
  } else if (FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                       decoder.Receive()))) {
    return false;
  }
  ComRef<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(ChooseFrame(decoder.Get(), asked), frame.Receive()))) return false;
  UINT frameWidth = 0;
  UINT frameHeight = 0;
  if (FAILED(frame->GetSize(&frameWidth, &frameHeight)) ||
      !IsAcceptedSize(static_cast<int>(frameWidth), static_cast<int>(frameHeight))) {
    return false;
  }
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Receive())) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  pixels->assign(static_cast<size_t>(frameWidth) * frameHeight, 0);
  UINT stride = frameWidth * 4;
  if (FAILED(converter->CopyPixels(nullptr, stride, stride * frameHeight,
                                   reinterpret_cast<BYTE*>(pixels->data())))) {
    return false;
  }
  *width = static_cast<int>(frameWidth);
  *height = static_cast<int>(frameHeight);
  return true;
}

}  // namespace

bool Picture::Load(const wchar_t* path, int, int, int, int frame, int, int, int, int, int) {
  if (path == nullptr || path[0] == L'\0') return false;
  std::vector<uint32_t> pixels;
  int width = 0;
  int height = 0;
  if (!DecodeFile(path, frame, &pixels, &width, &height)) return false;
  if (!AdoptPixels(pixels.data(), width, height)) return false;
  if (dc_) {
    SelectClipRgn(dc_.Get(), nullptr);
    SetViewportOrgEx(dc_.Get(), 0, 0, nullptr);
    ForgetGeometry();
  }
  frameWidth_ = 0;
  frameHeight_ = 0;
  return true;
}

bool Picture::CaptureRect(const RECT* screenRect, int, int, int opacity, int, int) {
  if (screenRect == nullptr || IsEmptyRect(*screenRect)) return false;
  int width = screenRect->right - screenRect->left;
  int height = screenRect->bottom - screenRect->top;
  if (!Create(width, height, nullptr, 0)) return false;
  HDC own = EnsureDC();
  HDC screen = ::GetDC(nullptr);
  if (own == nullptr || screen == nullptr) {
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return false;
  }
  bool ok = BitBlt(own, 0, 0, width, height, screen, screenRect->left, screenRect->top,
                   SRCCOPY | CAPTUREBLT) != FALSE;
  ReleaseDC(nullptr, screen);
  // GDI leaves the alpha byte undefined; the screen is opaque.
  RestoreAlpha(255, nullptr);
  opacity_ = Clamp255(opacity);
  return ok;
}

bool Picture::DrawIcon(HICON icon, const RECT* rect) {
  if (bits_ == nullptr || icon == nullptr || rect == nullptr || IsEmptyRect(*rect)) return false;
  int width = rect->right - rect->left;
  int height = rect->bottom - rect->top;
  // The icon drawn over black and over white tells each pixel's alpha whatever the
  // icon holds (an alpha channel or a mask): alpha = 255 - (white - black), and the
  // pixel over black is already premultiplied.
  ScratchSurface overBlack;
  ScratchSurface overWhite;
  if (!overBlack.Reserve(width, height) || !overWhite.Reserve(width, height)) return false;
  overBlack.Clear(width, height, 0xFF000000u);
  overWhite.Clear(width, height, 0xFFFFFFFFu);
  if (!DrawIconEx(overBlack.GetDC(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) ||
      !DrawIconEx(overWhite.GetDC(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL)) {
    return false;
  }
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* black = overBlack.Rows().Row(y);
    const uint32_t* white = overWhite.Rows().Row(y);
    for (int x = 0; x < width; ++x) {
      int difference = static_cast<int>((white[x] >> 8) & 0xFF) - static_cast<int>((black[x] >> 8) & 0xFF);
      int alpha = Clamp255(255 - difference);
      uint32_t colour = black[x] & 0x00FFFFFFu;
      auto limit = [alpha](uint32_t c) { return std::min<uint32_t>(c, static_cast<uint32_t>(alpha)); };
      uint32_t r = limit((colour >> 16) & 0xFF);
      uint32_t g = limit((colour >> 8) & 0xFF);
      uint32_t b = limit(colour & 0xFF);
      pixels[static_cast<size_t>(y) * width + x] =
          (static_cast<uint32_t>(alpha) << 24) | (r << 16) | (g << 8) | b;
    }
  }
  Geometry geometry = GetGeometry();
  RECT placed = OffsetRectBy(*rect, geometry.origin.x, geometry.origin.y);
  RECT visible = IntersectRects(placed, geometry.clip);
  if (IsEmptyRect(visible)) return true;
  const uint32_t* first = pixels.data() + static_cast<size_t>(visible.top - placed.top) * width +
                          (visible.left - placed.left);
  ComposeRows(Rows(), visible.left, visible.top, first, width, visible.right - visible.left,
              visible.bottom - visible.top, kOVDrawBlend, 255);
  return true;
}

}  // namespace ovimage
