// Layout metrics: skin element sizes, group-box borders, combo-box margins, line heights.

#include "ui/framework/layout/OVLayoutMetrics.h"

#include <algorithm>
#include <cwchar>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "core/OVCriticalSection.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skin/OVSkin.h"

namespace ovui {
namespace {

// Sizes come from two sources, text measured in the default font and the natural sizes of skin
// elements, and the metrics take the larger or add fixed margins. Text passes through
// MeasureLayoutText, which settles the measurer and font, looks for a kept answer and calls the
// measurer only on a miss. GetSkinElementSize and GetLineHeight build on it, and most control
// metrics build on those two.
OVTextMeasurer* g_measurer = nullptr;
OVStaticTextHooks g_staticHooks;

// The natural size of a valid element of the loaded skin; false without one.
bool GetElementSize(const wchar_t* section, const wchar_t* name, SIZE& size) {
  OVSkinElement* element = GetSkinElement(section, name, false);
  size = SIZE{0, 0};
  return element != nullptr && element->GetSize(&size);
}

// The measurer's answers. Worker threads lay out windows they make, so the cache is
// shared under a lock.
struct MeasureKey {
  OVTextMeasurer* measurer;
  HFONT font;
  int flags;  // -1: a one-line text, measured whole
  // 0 for a one-line text, whose limit is applied after the lookup, so different limits share one
  // entry.
  int maxWidth;
  OVString text;
  bool operator==(const MeasureKey& other) const {
    return measurer == other.measurer && font == other.font && flags == other.flags && maxWidth == other.maxWidth &&
           text.GetLength() == other.text.GetLength() &&
           std::wmemcmp(text.GetText(), other.text.GetText(), text.GetLength()) == 0;
  }
};

// Uses the same fields that operator== compares; a field hashed but not compared would let equal
// keys miss each other.
struct MeasureKeyHash {
  size_t operator()(const MeasureKey& key) const {
    size_t hash = std::hash<std::wstring_view>()(std::wstring_view(key.text.GetText(), key.text.GetLength()));
    hash ^= (reinterpret_cast<size_t>(key.font) + reinterpret_cast<size_t>(key.measurer)) * 0x9E3779B97F4A7C15ull;
    return hash ^ (static_cast<size_t>(static_cast<unsigned>(key.flags)) * 31 + static_cast<unsigned>(key.maxWidth));
  }
};

// More answers than any set of windows needs: past it the cache starts again.
constexpr size_t kMeasureCacheLimit = 8192;

struct MeasureCache {
  // Held for a lookup, an insertion or a clear, but not while the measurer runs.
  OVCriticalSection lock;
  std::unordered_map<MeasureKey, SIZE, MeasureKeyHash> sizes;
};

// Made on first use and never deleted, so a thread still measuring while statics are destroyed
// finds it alive.
MeasureCache& Measures() {
  static MeasureCache* cache = new MeasureCache();
  return *cache;
}

bool IsOneLine(const OVString& text) {
  const wchar_t* units = text.GetText();
  for (int i = 0; i < text.GetLength(); ++i) {
    if (units[i] == L'\n' || units[i] == L'\r') return false;
  }
  return true;
}

}  // namespace

OVTextMeasurer* GetLayoutTextMeasurer() {
  return g_measurer != nullptr ? g_measurer : GetTextMeasurer();
}

void SetLayoutTextMeasurer(OVTextMeasurer* measurer) {
  g_measurer = measurer;
  MeasureCache& cache = Measures();
  OVLock guard(cache.lock);
  // Keys hold the measurer's address, so a new measurer at an old one's address would otherwise
  // inherit its answers.
  cache.sizes.clear();
}

SIZE MeasureLayoutText(const OVString& text, OVFont* font, int flags, int maxWidth) {
  SIZE size{0, 0};
  OVTextMeasurer* measurer = GetLayoutTextMeasurer();
  // The resolved font serves the key; the measurer still receives the caller's font, null
  // included.
  OVFont* shown = font != nullptr ? font : measurer->GetDefaultFont();
  HFONT handle = shown != nullptr ? shown->GetHandle() : nullptr;
  if (handle == nullptr) {
    measurer->MeasureText(&size, text.GetText(), font, flags, maxWidth);
    return size;
  }
  // For a one-line text the limits 40 and 100 give the same key, with flags -1 and width 0.
  // Wrapping, a line break or a limit of 0 or less keeps the caller's own values in the key.
  const bool oneLine = (flags & kOVTextWrap) == 0 && maxWidth > 0 && IsOneLine(text);
  MeasureKey key{measurer, handle, oneLine ? -1 : flags, oneLine ? 0 : maxWidth, text};
  MeasureCache& cache = Measures();
  bool known = false;
  {
    OVLock guard(cache.lock);
    auto found = cache.sizes.find(key);
    known = found != cache.sizes.end();
    if (known) size = found->second;
  }
  if (!known) {
    if (oneLine) {
      measurer->MeasureText(&size, text.GetText(), font, kOVTextSingleLine, kOVNoWidthLimit);
    } else {
      measurer->MeasureText(&size, text.GetText(), font, flags, maxWidth);
    }
    // Another thread may have added the same key since the lookup; emplace then keeps the earlier
    // entry.
    OVLock guard(cache.lock);
    if (cache.sizes.size() >= kMeasureCacheLimit) cache.sizes.clear();
    cache.sizes.emplace(std::move(key), size);
  }
  // Cuts the returned copy, not the kept answer: a width of 120 comes back as 80 under a limit of
  // 80, with its height unchanged.
  if (oneLine && size.cx > maxWidth) size.cx = maxWidth;
  return size;
}

int GetLineHeight() { return MeasureLayoutText(OVString(), nullptr, 0, kOVNoWidthLimit).cy; }

void SetStaticTextHooks(const OVStaticTextHooks& hooks) { g_staticHooks = hooks; }
const OVStaticTextHooks& GetStaticTextHooks() { return g_staticHooks; }

}  // namespace ovui

SIZE GetSkinElementSize(const OVString& text, bool defaultSize, const wchar_t* section,
                        const wchar_t* element) {
  // Each step can only raise the size. With defaultSize, an 80 x 20 element and a text of 70 x 16,
  // it goes from 75 x 23 to 80 x 23 and then to 90 x 24.
  SIZE size = defaultSize ? SIZE{75, 23} : SIZE{0, 0};
  SIZE natural{0, 0};
  if (ovui::GetElementSize(section, element, natural)) {
    size.cx = std::max(size.cx, natural.cx);
    size.cy = std::max(size.cy, natural.cy);
  }
  if (defaultSize || !text.IsEmpty()) {
    OVString translated = text;
    LocalizeStringInPlace(translated);
    SIZE measured = ovui::MeasureLayoutText(translated, nullptr, 0, kOVNoWidthLimit);
    size.cx = std::max<LONG>(size.cx, measured.cx + 20);
    size.cy = std::max<LONG>(size.cy, measured.cy + 8);
  }
  return size;
}

int GetScrollArrowWidth() { return ::GetSystemMetrics(SM_CXHSCROLL); }

RECT GetComboBoxMargins() { return RECT{5, 3, 5 + GetScrollArrowWidth(), 3}; }

RECT GetGroupBoxBorders() {
  RECT borders{0, 0, 0, 0};
  if (ovui::GetLoadedSkinService() == nullptr) return borders;
  SIZE size{0, 0};
  if (ovui::GetElementSize(L"Groupbox", L"LeftBorder", size)) borders.left = size.cx;
  if (ovui::GetElementSize(L"Groupbox", L"TopBorder", size)) borders.top = size.cy;
  if (ovui::GetElementSize(L"Groupbox", L"RightBorder", size)) borders.right = size.cx;
  if (ovui::GetElementSize(L"Groupbox", L"BottomBorder", size)) borders.bottom = size.cy;
  // Done last, so the caption has room even when the skin has no top border: a border of 4 and a
  // line of 15 give 17.
  borders.top = std::max<LONG>(borders.top, ovui::GetLineHeight() + 2);
  return borders;
}

int GetWindowFrameSkinMetric() { return GetSkinElementSize(OVString(), true, L"Frame", L"Window").cy; }

int GetButtonWidth(const OVString& caption) {
  return GetSkinElementSize(caption, true, L"Frame", L"Window").cx;
}

int GetCheckBoxHeight() { return ovui::GetLineHeight() + 2; }
int GetTextBoxHeight(int lines) { return lines * ovui::GetLineHeight() + 10; }
int GetTextLinesHeight(int lines) { return lines * ovui::GetLineHeight(); }

int GetCaptionWidth(const OVString& text) {
  return ovui::MeasureLayoutText(text, nullptr, 0, kOVNoWidthLimit).cx + 32;
}

int GetGroupBoxPadding() {
  RECT borders = GetGroupBoxBorders();
  return borders.top + borders.bottom + 16;
}

int GetSmallControlHeight() {
  // Adding 0.5 before the cast rounds to nearest: 23 gives 18.4 and so 18, 27 gives 21.6 and so
  // 22.
  return static_cast<int>(static_cast<float>(GetWindowFrameSkinMetric()) * 0.8f + 0.5f);
}
