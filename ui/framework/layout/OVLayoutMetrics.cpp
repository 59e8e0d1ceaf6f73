// Layout metrics: skin element sizes, group-box borders, combo-box margins, line heights.

#include "ui/framework/layout/OVLayoutMetrics.h"

#include <algorithm>

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/skin/OVSkin.h"

namespace ovui {
namespace {

OVTextMeasurer* g_measurer = nullptr;
OVStaticTextHooks g_staticHooks;

// The natural size of a valid element of the loaded skin; false without one.
bool GetElementSize(const wchar_t* section, const wchar_t* name, SIZE& size) {
  OVSkinElement* element = GetSkinElement(section, name, false);
  size = SIZE{0, 0};
  return element != nullptr && element->GetSize(&size);
}

}  // namespace

OVTextMeasurer* GetLayoutTextMeasurer() {
  return g_measurer != nullptr ? g_measurer : GetTextMeasurer();
}

void SetLayoutTextMeasurer(OVTextMeasurer* measurer) { g_measurer = measurer; }

SIZE MeasureLayoutText(const OVString& text, OVFont* font, int flags, int maxWidth) {
  SIZE size{0, 0};
  GetLayoutTextMeasurer()->MeasureText(&size, text.GetText(), font, flags, maxWidth);
  return size;
}

int GetLineHeight() { return MeasureLayoutText(OVString(), nullptr, 0, kOVNoWidthLimit).cy; }

void SetStaticTextHooks(const OVStaticTextHooks& hooks) { g_staticHooks = hooks; }
const OVStaticTextHooks& GetStaticTextHooks() { return g_staticHooks; }

}  // namespace ovui

SIZE GetSkinElementSize(const OVString& text, bool defaultSize, const wchar_t* section,
                        const wchar_t* element) {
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
  return static_cast<int>(static_cast<float>(GetWindowFrameSkinMetric()) * 0.8f + 0.5f);
}
