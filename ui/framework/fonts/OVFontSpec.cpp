// The font description: defaults, scaling and the Windows structure.

#include "ui/framework/fonts/OVFontSpec.h"

#include <algorithm>

#include "core/OVBStr.h"
#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"

namespace {

// Last resort for the face only, when neither the settings nor the message font supplies one.
const wchar_t kFallbackFace[] = L"MS Sans Serif";

// The settings tree's value at path, or fallback when it is unset or the tools
// module is missing.
OVString SettingsValue(const wchar_t* path, const wchar_t* fallback) {
  OVSettingsService* settings = GetSettingsService(true);
  if (settings == nullptr) return OVString(fallback);
  OVBStr value;
  settings->GetValue(value.Receive(), path, fallback, 0, 0);
  return OVString(value);
}

// numerator / divisor (divisor > 0) rounded to the nearest whole number, halves away
// from zero.
int RoundedQuotient(long long numerator, long long divisor) {
  // Adds half a divisor before the truncating division, with everything doubled to stay in whole
  // numbers. 768 / 72 (10.67) becomes (1536 + 72) / 144 = 11. A negative numerator is mirrored,
  // since C++ division truncates toward zero: -144 / 96 (-1.5) becomes -(384 / 192) = -2.
  const long long rounded = numerator >= 0 ? (2 * numerator + divisor) / (2 * divisor)
                                           : -((-2 * numerator + divisor) / (2 * divisor));
  return static_cast<int>(rounded);
}

}  // namespace

namespace ovui {

// Load and Save both take the name from here; another number would leave fonts already stored
// unread.
OVString FontValueName() { return OVString(L"Font v%d", OVFormatArg(5)); }

// Widened before the multiplication, so that points x dpi cannot overflow an int.
int PointsToPixelsAt(int points, int dpi) { return RoundedQuotient(static_cast<long long>(points) * dpi, 72); }

// A dpi below 1 counts as 1 and so never divides by zero: 16 pixels at 0 give 72 x 16 = 1152
// points.
int PixelsToPointsAt(int pixels, int dpi) { return RoundedQuotient(72LL * pixels, dpi < 1 ? 1 : dpi); }

// Works in three stages: face and size from the settings, the whole message font when no face is
// set, then the fixed face name when there is still none.
void LoadDefaultFont(OVFontSpec& spec, int dpi) {
  spec.height = 0;
  spec.weight = 400;
  spec.italic = false;
  spec.strikeOut = false;
  spec.faceName.Empty();
  OVString face = SettingsValue(L"/*/General/DefaultFontName", L"");
  int size = SettingsValue(L"/*/General/DefaultFontSize", L"9").ToInt();
  // Negative, because a negative lfHeight means character height rather than cell height: 9 points
  // at 96 DPI give -12.
  spec.height = -PointsToPixelsAt(size, dpi);
  spec.weight = 500;
  spec.faceName = face;
  if (spec.faceName.IsEmpty()) {
    // The structure's size without the padded border width, which older systems do
    // not know.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = 500;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, 500, &metrics, 0) &&
        metrics.lfMessageFont.lfFaceName[0] != L'\0') {
      // Replaces all five fields, so a size set without a face name has no effect, and the weight
      // 500 gives way to the system's.
      spec.Set(metrics.lfMessageFont);
    }
  }
  // Changes the face alone. When the system query gave nothing, the height from the settings and
  // the weight 500 stay.
  if (spec.faceName.IsEmpty()) spec.faceName = kFallbackFace;
}

}  // namespace ovui

// Ties the literal 500 in LoadDefaultFont to the structure's real layout; a build where the offset
// differs stops here instead of asking with a wrong size.
static_assert(offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth) == 500,
              "the font defaults read the structure without its padded border width");

OVFontSpec::OVFontSpec()
    : OVPropertyExchange(kVersion), height(0), weight(400), italic(false), strikeOut(false) {}

void OVFontSpec::Set(const LOGFONTW& font) {
  height = font.lfHeight;
  weight = font.lfWeight;
  italic = font.lfItalic != 0;
  strikeOut = font.lfStrikeOut != 0;
  faceName = OVString(font.lfFaceName, LF_FACESIZE);
}

void OVFontSpec::Reset() {
  height = 0;
  weight = 400;
  italic = false;
  strikeOut = false;
  faceName.Empty();
}

void OVFontSpec::Set(int newHeight, int newWeight, bool newItalic, bool newStrikeOut, const OVString& newFaceName) {
  height = newHeight;
  weight = newWeight;
  italic = newItalic;
  strikeOut = newStrikeOut;
  faceName = newFaceName;
}

// Signed values are widened to 64 bits first, so a height of -12 enters as 2^64 - 12, and the
// unsigned arithmetic wraps by definition. Leaving the height out skips its whole step, so the
// result also differs from that of a height of 0.
uint64_t OVFontSpec::GetHash(bool withoutHeight) const {
  uint64_t hash = ~uint64_t{0};
  auto take = [&hash](int64_t value) { hash = hash * 65599u + static_cast<uint64_t>(value); };
  if (!withoutHeight) take(height);
  take(weight);
  take(strikeOut ? 1 : 0);
  take(italic ? 1 : 0);
  for (int i = 0; i < faceName.GetLength(); ++i) {
    const wchar_t c = faceName.GetText()[i];
    // The string manager's fold table below 256; above it, the system's lower case (one
    // character passed by value in the pointer's low word).
    take(c <= 0xFF ? OVStringManager::FoldChar(c)
                   : static_cast<wchar_t>(reinterpret_cast<ULONG_PTR>(::CharLowerW(
                         reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(c))))));
  }
  return hash;
}

// One list serves both directions, so reading and writing cannot drift apart. The item names are
// part of the stored text: a renamed one no longer matches fonts saved before.
void OVFontSpec::Exchange(bool load, OVPropertySet& set) {
  set.ExchangeInt(load, L"Height", height);
  set.ExchangeInt(load, L"Weight", weight);
  set.ExchangeBool(load, L"Italic", italic);
  set.ExchangeBool(load, L"Strikeout", strikeOut);
  set.ExchangeString(load, L"TypeName", faceName);
}

void OVFontSpec::LoadDefaults() { ovui::LoadDefaultFont(*this, GetScreenDpiY()); }

// Negative heights are the usual case, so the test is against 0 and not for a positive value.
bool OVFontSpec::IsValid() const { return !faceName.IsEmpty() && height != 0; }

void OVFontSpec::ToLogFont(LOGFONTW& out) const {
  out = LOGFONTW{};
  out.lfHeight = height;
  out.lfWeight = weight;
  out.lfItalic = italic ? 1 : 0;
  out.lfStrikeOut = strikeOut ? 1 : 0;
  // Leaves room for the terminator: a face name of 40 characters is cut to 31.
  int count = std::min(faceName.GetLength(), LF_FACESIZE - 1);
  std::copy_n(faceName.GetText(), count, out.lfFaceName);
  out.lfFaceName[count] = L'\0';
}

// MulDiv rounds to the nearest whole number, so -12 at 90 percent (-10.8) becomes -11. Rounding
// errors add up when the same description is scaled repeatedly.
void OVFontSpec::ScaleHeight(int percent) { height = MulDiv(height, percent, 100); }

void OVFontSpec::ScaleWeight(int percent) { weight = MulDiv(weight, percent, 100); }

int OVFontSpec::PointsToPixels(int points) { return ovui::PointsToPixelsAt(points, GetScreenDpiY()); }

int OVFontSpec::PixelsToPoints(int pixels) { return ovui::PixelsToPointsAt(pixels, GetScreenDpiY()); }

// Without a device context the reading is 0, which the lower bound turns into 1, so callers can
// divide by the result.
int OVFontSpec::GetScreenDpiY() {
  HWND desktop = GetDesktopWindow();
  HDC dc = GetDC(desktop);
  int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc != nullptr) ReleaseDC(desktop, dc);
  return std::max(dpi, 1);
}
