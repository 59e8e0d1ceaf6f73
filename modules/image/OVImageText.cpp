// Fonts, text measuring and text drawing into pictures.

#include "modules/image/OVImageText.h"

#include <algorithm>
#include <cwchar>

#include "modules/image/OVImagePicture.h"
#include "modules/image/OVImageScratch.h"
#include "modules/image/OVImageWholeText.h"

namespace ovimage {

namespace {

// DrawTextW takes widths as int; a limit beyond this stands for "none".
constexpr int kLargestWidth = 1 << 24;
// How far glyphs may reach beyond the measured text: overhangs and smoothing.
constexpr int kInkMargin = 3;

UINT GdiFlagsOf(int flags) {
  UINT gdi = DT_NOPREFIX | DT_EXPANDTABS;
  if ((flags & kOVTextSingleLine) != 0) gdi |= DT_SINGLELINE;
  if ((flags & kOVTextWrap) != 0 && (flags & kOVTextSingleLine) == 0) gdi |= DT_WORDBREAK;
  if ((flags & kOVTextEllipsis) != 0) gdi |= DT_END_ELLIPSIS;
  if ((flags & kOVTextCenter) != 0) gdi |= DT_CENTER;
  if ((flags & kOVTextRight) != 0) gdi |= DT_RIGHT;
  return gdi;
}

// A text without line breaks and tabs measures in one call; others need DrawText.
bool IsPlainLine(const wchar_t* text, int length) {
  for (int i = 0; i < length; ++i) {
    wchar_t c = text[i];
    if (c == L'\n' || c == L'\r' || c == L'\t') return false;
  }
  return true;
}

LOGFONTW DefaultLogFont() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0) &&
      metrics.lfMessageFont.lfFaceName[0] != L'\0') {
    return metrics.lfMessageFont;
  }
  LOGFONTW fallback{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(fallback), &fallback);
  return fallback;
}

// The scratch surface of text drawn over pixels that are not opaque, shared by the
// threads that draw text under its lock.
std::mutex g_maskLock;
ScratchSurface g_mask;
HDC g_maskDC = nullptr;      // the mask's DC when g_maskFont was selected into it
HFONT g_maskFont = nullptr;  // the font left selected in the mask's DC

}  // namespace

// ---- Font ----

void Font::Destroy(int flags) {
  if (permanent_) return;
  measurer_.Forget(handle_);
  owned_.Reset();
  handle_ = nullptr;
  if ((flags & 1) != 0) delete this;
}

void Font::Release() {
  owned_.Reset();
  handle_ = nullptr;
}

int Font::GetHeight() {
  measurer_.LoadMetrics(*this);
  return height_;
}

int Font::GetAverageCharWidth() {
  measurer_.LoadMetrics(*this);
  return averageWidth_;
}

bool Font::GetSpec(LOGFONTW* out) {
  return out != nullptr && handle_ != nullptr && GetObjectW(handle_, sizeof(*out), out) != 0;
}

bool Font::DrawText(OVPicture* canvas, const wchar_t* text, int left, int top, int right, int bottom,
                    COLORREF colour, int alpha, int, int, int, bool underline, int) {
  return OVDrawTextRun(measurer_, *this, canvas, text, RECT{left, top, right, bottom}, colour, alpha, underline);
}

// ---- Measurer ----

TextMeasurer& GetMeasurer() {
  static TextMeasurer measurer;
  return measurer;
}

HDC TextMeasurer::MeasuringDC() {
  if (!dc_) {
    dc_.Reset(CreateCompatibleDC(nullptr));
    if (dc_) dcOriginalFont_ = GetCurrentObject(dc_.Get(), OBJ_FONT);
  }
  return dc_.Get();
}

void TextMeasurer::SelectFont(HFONT font) {
  if (font == selectedFont_) return;
  SelectObject(dc_.Get(), font);
  selectedFont_ = font;
}

void TextMeasurer::Forget(HFONT font) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (dc_ && selectedFont_ == font) {
    SelectObject(dc_.Get(), dcOriginalFont_);
    selectedFont_ = nullptr;
  }
  if (madeFonts_.erase(font) == 0) return;
  HFONT defaultFont = DefaultFontLocked()->GetHandle();
  for (auto holder = fontHolders_.begin(); holder != fontHolders_.end();) {
    Picture* picture = *holder;
    if (picture->SelectedTextFont() != font) {
      ++holder;
      continue;
    }
    SelectObject(picture->CurrentDC(), defaultFont);
    picture->SelectedTextFont() = defaultFont;
    holder = fontHolders_.erase(holder);
  }
}

void TextMeasurer::NoteTextFont(Picture& picture, HFONT font) {
  picture.SelectedTextFont() = font;
  if (font != nullptr && madeFonts_.count(font) != 0) {
    fontHolders_.insert(&picture);
  } else {
    fontHolders_.erase(&picture);
  }
}

void TextMeasurer::SelectTextFont(Picture& picture, HDC dc, HFONT font) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (picture.SelectedTextFont() == font) return;
  SelectObject(dc, font);
  NoteTextFont(picture, font);
}

void TextMeasurer::EndText(Picture& picture, HDC dc, HFONT font) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  HFONT defaultFont = DefaultFontLocked()->GetHandle();
  if (font == defaultFont || madeFonts_.count(font) != 0) return;
  SelectObject(dc, defaultFont);
  NoteTextFont(picture, defaultFont);
}

void TextMeasurer::ReleaseTextFont(Picture& picture, HDC dc) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (dc != nullptr && fontHolders_.count(&picture) != 0) SelectObject(dc, DefaultFontLocked()->GetHandle());
  NoteTextFont(picture, nullptr);
}

Font* TextMeasurer::DefaultFontLocked() {
  if (defaultFont_ == nullptr) {
    LOGFONTW description = DefaultLogFont();
    defaultFont_ = new Font(*this, CreateFontIndirectW(&description), true, true);
  }
  return defaultFont_;
}

void TextMeasurer::Shutdown() {
  {
    // The mask's DC holds the default font; it goes first.
    std::lock_guard<std::mutex> maskGuard(g_maskLock);
    g_mask.Release();
    g_maskDC = nullptr;
    g_maskFont = nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (dc_) SelectObject(dc_.Get(), dcOriginalFont_);
  dc_.Reset();
  selectedFont_ = nullptr;
  madeFonts_.clear();
  fontHolders_.clear();
  if (defaultFont_ != nullptr) formerDefaults_.push_back(defaultFont_);
  defaultFont_ = nullptr;
  for (Font* font : formerDefaults_) {
    font->Release();
    delete font;
  }
  formerDefaults_.clear();
}

OVFont* TextMeasurer::GetDefaultFont() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return DefaultFontLocked();
}

HFONT TextMeasurer::HandleOf(OVFont* font) {
  HFONT handle = font != nullptr ? font->GetHandle() : nullptr;
  if (handle != nullptr) return handle;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return DefaultFontLocked()->GetHandle();
}

OVFont* TextMeasurer::FontFromHandle(HFONT handle) {
  return new Font(*this, handle != nullptr ? handle : HandleOf(nullptr), false, false);
}

OVFont* TextMeasurer::CreateFont(int sizePercent, int weightPercent, int) {
  LOGFONTW description{};
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (!DefaultFontLocked()->GetSpec(&description)) description = DefaultLogFont();
  }
  description.lfHeight = MulDiv(description.lfHeight, sizePercent, 100);
  description.lfWeight = std::clamp(MulDiv(description.lfWeight, weightPercent, 100), 1, 1000);
  return CreateFontFromLogFont(&description);
}

bool TextMeasurer::SetDefaultFont(OVFont* font) {
  LOGFONTW description = DefaultLogFont();
  if (font != nullptr && !font->GetSpec(&description)) return false;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  LOGFONTW current{};
  // The same description again keeps the font, so that repeated calls hold no more.
  if (defaultFont_ != nullptr && defaultFont_->GetSpec(&current) && OVIsSameFontDescription(current, description)) {
    return true;
  }
  HFONT handle = CreateFontIndirectW(&description);
  if (handle == nullptr) return false;
  if (defaultFont_ != nullptr) formerDefaults_.push_back(defaultFont_);
  defaultFont_ = new Font(*this, handle, true, true);
  return true;
}

OVFont* TextMeasurer::CreateFontFromLogFont(const LOGFONTW* description) {
  if (description == nullptr) return nullptr;
  HFONT handle = CreateFontIndirectW(description);
  if (handle == nullptr) return nullptr;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    madeFonts_.insert(handle);
  }
  return new Font(*this, handle, true, false);
}

void TextMeasurer::LoadMetrics(Font& font) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (font.hasMetrics_) return;
  HDC dc = MeasuringDC();
  if (dc == nullptr) return;
  SelectFont(font.handle_ != nullptr ? font.handle_ : DefaultFontLocked()->GetHandle());
  TEXTMETRICW metrics{};
  if (GetTextMetricsW(dc, &metrics)) {
    font.height_ = metrics.tmHeight;
    font.averageWidth_ = metrics.tmAveCharWidth;
    font.hasMetrics_ = true;
  }
}

SIZE TextMeasurer::MeasureLocked(const wchar_t* text, int length, HFONT font, int flags,
                                 int maxWidth) {
  SIZE size{0, 0};
  HDC dc = MeasuringDC();
  if (dc == nullptr) return size;
  SelectFont(font);
  int limit = maxWidth > 0 && maxWidth < kLargestWidth ? maxWidth : kLargestWidth;
  bool wrap = (flags & kOVTextWrap) != 0 && (flags & kOVTextSingleLine) == 0;
  if (length == 0) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
  } else if (!wrap && IsPlainLine(text, length)) {
    size = MeasureWholeLine(dc, text, length);
  } else {
    RECT box{0, 0, wrap ? limit : kLargestWidth, 0};
    UINT gdi = (GdiFlagsOf(flags) & ~(DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS)) | DT_CALCRECT;
    DrawWholeText(dc, text, length, &box, gdi);
    size.cx = box.right - box.left;
    size.cy = box.bottom - box.top;
  }
  if (size.cx > limit) size.cx = limit;
  return size;
}

SIZE TextMeasurer::MeasureText(SIZE* out, const wchar_t* text, OVFont* font, int flags,
                               int maxWidth) {
  if (text == nullptr) text = L"";
  HFONT handle = HandleOf(font);
  SIZE size;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    size = MeasureLocked(text, static_cast<int>(wcslen(text)), handle, flags, maxWidth);
  }
  if (out != nullptr) *out = size;
  return size;
}

TextPlacement TextMeasurer::Place(const wchar_t* text, int length, HFONT font, int flags,
                                  const RECT& box) {
  int boxWidth = std::max(0, static_cast<int>(box.right - box.left));
  int boxHeight = std::max(0, static_cast<int>(box.bottom - box.top));
  SIZE size;
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    size = MeasureLocked(text, length, font, flags, boxWidth > 0 ? boxWidth : 1);
  }
  int width = std::min(static_cast<int>(size.cx), boxWidth);
  int height = size.cy;
  int top = box.top;
  if ((flags & kOVTextVCenter) != 0) {
    top += (boxHeight - height) / 2;
  } else if ((flags & kOVTextBottom) != 0) {
    top += boxHeight - height;
  }
  int left = box.left;
  if ((flags & kOVTextCenter) != 0) {
    left += (boxWidth - width) / 2;
  } else if ((flags & kOVTextRight) != 0) {
    left += boxWidth - width;
  }
  TextPlacement placement;
  placement.used = RECT{left, top, left + width, top + height};
  placement.drawn = RECT{box.left, top, box.right, top + height};
  placement.gdiFlags = GdiFlagsOf(flags);
  return placement;
}

// ---- Drawing text into a picture ----

bool Picture::DrawText(const wchar_t* text, RECT* rect, COLORREF colour, OVFont* font, int flags,
                       int length, int alpha) {
  if (bits_ == nullptr || text == nullptr || rect == nullptr) return false;
  if (length < 0) length = static_cast<int>(wcslen(text));
  TextMeasurer& measurer = GetMeasurer();
  HFONT handle = measurer.HandleOf(font);
  RECT box = *rect;
  TextPlacement placement = measurer.Place(text, length, handle, flags, box);
  *rect = placement.used;
  if (length == 0 || alpha <= 0) return true;
  Geometry geometry = GetGeometry();
  // The text stays inside the rectangle it was given.
  RECT visible = VisiblePart(IntersectRects(placement.drawn, box), geometry);
  if (IsEmptyRect(visible)) return true;
  // Glyphs reach at most a few pixels beyond the measured text (overhangs, smoothing).
  // The text's area is logical; visible and ink are pixel positions.
  RECT used = OffsetRectBy(placement.used, geometry.origin.x, geometry.origin.y);
  RECT ink = IntersectRects(RECT{used.left - kInkMargin, used.top, used.right + kInkMargin, used.bottom}, visible);
  if (IsEmptyRect(ink)) return true;

  PixelRows rows = Rows();
  int inkWidth = ink.right - ink.left;
  bool opaque = alpha >= 255;
  for (int y = ink.top; y < ink.bottom && opaque; ++y) opaque = AllOpaque(rows.Row(y) + ink.left, inkWidth);
  RECT drawn = placement.drawn;
  if (opaque) {
    // Over opaque pixels GDI draws exactly as on screen (with the system's smoothing);
    // it may clear the alpha byte of what it touches, which is put back. The text
    // keeps to its rectangle sideways; a text taller than the box needs a clip.
    HDC dc = EnsureDC();
    if (dc == nullptr) return false;
    // The font goes in before SaveDC, so RestoreDC keeps it.
    measurer.SelectTextFont(*this, dc, handle);
    bool overflows = drawn.top < box.top || drawn.bottom > box.bottom;
    int saved = overflows ? SaveDC(dc) : 0;
    if (overflows) IntersectClipRect(dc, box.left, box.top, box.right, box.bottom);
    SetTextColor(dc, colour & 0x00FFFFFF);
    DrawWholeText(dc, text, length, &drawn, placement.gdiFlags);
    if (overflows) RestoreDC(dc, saved);
    measurer.EndText(*this, dc, handle);
    GdiFlush();
    for (int y = ink.top; y < ink.bottom; ++y) MakeOpaque(rows.Row(y) + ink.left, inkWidth);
    return true;
  }

  // Over pixels that are not opaque, the text is drawn white on black into a mask and
  // its coverage puts the colour over the picture, so the alpha stays right.
  int width = inkWidth;
  int height = ink.bottom - ink.top;
  std::lock_guard<std::mutex> guard(g_maskLock);
  if (!g_mask.Reserve(width, height)) return false;
  g_mask.Clear(width, height, 0xFF000000u);
  HDC mask = g_mask.GetDC();
  // As above, the default font stays selected in the mask between calls.
  if (mask != g_maskDC) {
    g_maskDC = mask;
    g_maskFont = nullptr;
  }
  HFONT defaultFont = measurer.HandleOf(nullptr);
  if (g_maskFont != handle) SelectObject(mask, handle);
  SetTextColor(mask, RGB(255, 255, 255));
  // Mask pixel (0, 0) is picture pixel ink.left/top; drawn is logical. What the text
  // draws beyond width x height of the mask is never read.
  RECT local = OffsetRectBy(drawn, geometry.origin.x - ink.left, geometry.origin.y - ink.top);
  DrawWholeText(mask, text, length, &local, placement.gdiFlags);
  if (handle != defaultFont) SelectObject(mask, defaultFont);
  g_maskFont = defaultFont;
  GdiFlush();
  uint32_t a = static_cast<uint32_t>(Clamp255(alpha));
  for (int y = 0; y < height; ++y) {
    const uint32_t* coverageRow = g_mask.Rows().Row(y);
    uint32_t* out = rows.Row(ink.top + y) + ink.left;
    for (int x = 0; x < width; ++x) {
      uint32_t c = coverageRow[x];
      uint32_t coverage = (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) + 1) / 3;
      if (coverage == 0) continue;
      out[x] = Over(Premultiply(colour, static_cast<int>(Div255(coverage * a))), out[x]);
    }
  }
  return true;
}

}  // namespace ovimage
