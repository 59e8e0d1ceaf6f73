// Stand-ins of the image module's picture and text measurer.

#include "ui/framework/drawing/OVImageFallback.h"

#include <algorithm>
#include <cwchar>

namespace ovui {

namespace {

// Measures text and hands out fonts with GDI alone. One measurer serves the whole process through
// a single memory DC, made on first use; each measurement takes lock_, selects its font and leaves
// it selected. A font asks the measurer for its metrics, and has Forget take its handle out of
// that DC before the handle is deleted. MeasuringDC and DefaultLocked expect the caller to hold
// lock_. The constant, 16,777,216 pixels, is the width used when there is no limit.
constexpr int kLargestWidth = 1 << 24;

LOGFONTW MessageFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // The size field must be set before this call. If the call fails or names no face, the stock GUI
  // font is described instead.
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
      metrics.lfMessageFont.lfFaceName[0] != L'\0') {
    return metrics.lfMessageFont;
  }
  LOGFONTW fallback{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(fallback), &fallback);
  return fallback;
}

}  // namespace

void EmptyPicture::Destroy(int flags) {
  // Bit 0 asks for the object itself to be freed. The virtual destructor makes this right for
  // derived pictures too.
  if ((flags & 1) != 0) delete this;
}

void FallbackFont::Destroy(int flags) {
  // Default fonts are shared by all who asked for them, so Destroy leaves them alone.
  if (permanent_) return;
  // The handle leaves the measuring DC first, since a GDI object should not be deleted while
  // selected. For a borrowed handle owned_ is empty and the handle survives. Without bit 0 the
  // object stays with a null handle: GetSpec then fails, and the metrics are those of the default
  // font.
  measurer_.Forget(handle_);
  owned_.Reset();
  handle_ = nullptr;
  if ((flags & 1) != 0) delete this;
}

int FallbackFont::GetHeight() { return measurer_.MetricsOf(handle_).tmHeight; }

int FallbackFont::GetAverageCharWidth() { return measurer_.MetricsOf(handle_).tmAveCharWidth; }

bool FallbackFont::GetSpec(LOGFONTW* out) {
  return out != nullptr && handle_ != nullptr && GetObjectW(handle_, sizeof(*out), out) != 0;
}

bool FallbackFont::DrawText(OVPicture* canvas, const wchar_t* text, int left, int top, int right, int bottom,
                            COLORREF colour, int alpha, int, int, int, bool underline, int) {
  return OVDrawTextRun(measurer_, *this, canvas, text, RECT{left, top, right, bottom}, colour, alpha, underline);
}

FallbackMeasurer& GetFallbackMeasurer() {
  // Never deleted, so fonts that refer to it stay usable while the process shuts down. The static
  // is initialised once even if several threads call first.
  static FallbackMeasurer* measurer = new FallbackMeasurer();
  return *measurer;
}

HDC FallbackMeasurer::MeasuringDC() {
  if (!dc_) {
    dc_.Reset(CreateCompatibleDC(nullptr));
    // The DC's first font is remembered so that Forget has something to select in place of a font
    // about to go.
    if (dc_) dcOriginalFont_ = GetCurrentObject(dc_.Get(), OBJ_FONT);
  }
  return dc_.Get();
}

void FallbackMeasurer::Forget(HFONT font) {
  OVLock lock(lock_);
  if (dc_ && GetCurrentObject(dc_.Get(), OBJ_FONT) == font) SelectObject(dc_.Get(), dcOriginalFont_);
}

FallbackFont* FallbackMeasurer::DefaultLocked() {
  if (default_ == nullptr) {
    LOGFONTW description = MessageFont();
    // Owned and permanent: the measurer keeps the font, whatever its users pass to Destroy.
    default_ = new FallbackFont(*this, CreateFontIndirectW(&description), true, true);
  }
  return default_;
}

OVFont* FallbackMeasurer::GetDefaultFont() {
  OVLock lock(lock_);
  return DefaultLocked();
}

OVFont* FallbackMeasurer::FontFromHandle(HFONT handle) {
  // Null means the current default font. The new object only borrows the handle, which stays good
  // after SetDefaultFont because replaced defaults are kept.
  if (handle == nullptr) handle = GetDefaultFont()->GetHandle();
  return new FallbackFont(*this, handle, false, false);
}

OVFont* FallbackMeasurer::CreateFont(int sizePercent, int weightPercent, int) {
  LOGFONTW description{};
  if (!GetDefaultFontSpec(&description)) description = MessageFont();
  // Percentages of the default font: a height of -12 at 150 becomes -18, and a weight of 400 at
  // 150 becomes 600. The weight is held to 1 to 1000, so 400 at 300 gives 1000.
  description.lfHeight = MulDiv(description.lfHeight, sizePercent, 100);
  description.lfWeight = std::clamp(MulDiv(description.lfWeight, weightPercent, 100), 1, 1000);
  return CreateFontFromLogFont(&description);
}

OVFont* FallbackMeasurer::CreateFontFromLogFont(const LOGFONTW* description) {
  if (description == nullptr) return nullptr;
  HFONT handle = CreateFontIndirectW(description);
  return handle != nullptr ? new FallbackFont(*this, handle, true, false) : nullptr;
}

bool FallbackMeasurer::SetDefaultFont(OVFont* font) {
  LOGFONTW description = MessageFont();
  // A null font brings back the system's message font. A font that cannot describe itself changes
  // nothing.
  if (font != nullptr && !font->GetSpec(&description)) return false;
  OVLock lock(lock_);
  LOGFONTW current{};
  // The same description again keeps the font, so that repeated calls hold no more.
  if (DefaultLocked()->GetSpec(&current) && OVIsSameFontDescription(current, description)) return true;
  HFONT handle = CreateFontIndirectW(&description);
  if (handle == nullptr) return false;
  // DefaultLocked above has already made default_, so it is not null here.
  formerDefaults_.Add(default_);
  default_ = new FallbackFont(*this, handle, true, true);
  return true;
}

TEXTMETRICW FallbackMeasurer::MetricsOf(HFONT font) {
  TEXTMETRICW metrics{};
  OVLock lock(lock_);
  HDC dc = MeasuringDC();
  if (dc == nullptr) return metrics;
  // DefaultLocked is used and not GetDefaultFont, because the lock is already held.
  SelectObject(dc, font != nullptr ? font : DefaultLocked()->GetHandle());
  GetTextMetricsW(dc, &metrics);
  return metrics;
}

SIZE FallbackMeasurer::MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags,
                                   int maxWidth) {
  if (text == nullptr) text = L"";
  SIZE size{0, 0};
  {
    OVLock lock(lock_);
    HDC dc = MeasuringDC();
    HFONT handle = font != nullptr ? font->GetHandle() : nullptr;
    if (dc != nullptr) {
      SelectObject(dc, handle != nullptr ? handle : DefaultLocked()->GetHandle());
      // Zero, negative and very large limits all mean no limit.
      int limit = maxWidth > 0 && maxWidth < kLargestWidth ? maxWidth : kLargestWidth;
      bool single = (flags & kOVTextSingleLine) != 0;
      // Single-line wins when both flags are given.
      bool wrap = (flags & kOVTextWrap) != 0 && !single;
      int length = static_cast<int>(wcslen(text));
      // The empty text is measured by the font's line height, with width 0.
      if (length == 0) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        size.cy = metrics.tmHeight;
      } else {
        // Only wrapping text gets the limit as its box. Other text is measured in full and cut
        // below: 300 pixels under a limit of 200 gives 200, with the height unchanged.
        RECT box{0, 0, wrap ? limit : kLargestWidth, 0};
        UINT gdi = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (single ? DT_SINGLELINE : 0) |
                   (wrap ? DT_WORDBREAK : 0);
        DrawTextW(dc, text, length, &box, gdi);
        size = SIZE{box.right - box.left, box.bottom - box.top};
      }
      // Wrapped text needs this too, as GDI widens the box for a single word longer than the
      // limit.
      if (size.cx > limit) size.cx = limit;
    }
  }
  if (out != nullptr) *out = size;
  return size;
}

}  // namespace ovui
