// The layout window: relayout, placement, bands, rows, forms and the base measuring
// rules by Win32 class.

#include "ui/framework/layout/OVLayoutWnd.h"

#include <algorithm>
#include <cstring>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/windows/OVBasicWnd.h"

namespace {

// Children are measured, given a box cut from an OVRect and moved there. Relayout hands the client
// rectangle to the OnLayout handler, which can use the Place methods; each band taken shrinks what
// is left, so the order of calls decides the arrangement. These methods all end in PlaceChild, the
// one place that moves a child. MeasureLayoutHeight runs the same handler with applyPlacement_
// off, so measuring and placing follow the same rules.
bool IsClass(const OVString& name, const wchar_t* className) {
  return name.CompareNoCase(className) == 0;
}

// Check-box styles of a native button (BS_CHECKBOX, BS_AUTOCHECKBOX, BS_3STATE,
// BS_AUTO3STATE); the radio-button styles measure as push buttons.
bool IsCheckBoxStyle(DWORD style) {
  // The button kind is a number in the low four bits, not a set of flags, so it is compared whole:
  // testing bit 2 would also accept kind 7, a group box.
  DWORD kind = style & 0xF;
  return kind == 2 || kind == 3 || kind == 5 || kind == 6;
}

// An etched static (SS_ETCHEDHORZ and the other etched styles) with no text is a line.
constexpr DWORD kStaticEtched = 0x10;

}  // namespace

const char* OVLayoutWnd::GetClassName() const { return "OVLayoutWnd"; }

bool OVLayoutWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVLayoutWnd") == 0) ||
         OVCoreWnd::IsKindOf(className);
}

// The window's own answer comes first, and -1 from it means it has none; only then do the rules by
// class apply. An answer of 0 is kept, and PlaceChildTop and PlaceChildBottom then give the child
// no band.
int OVLayoutWnd::MeasureHeight(const OVWndRef& child, int width) {
  if (OVWnd* window = child.Get()) {
    SIZE preferred = window->GetPreferredSize(OVSizeQuery{width, -1, OVSizeQuery::kWantHeight});
    if (preferred.cy != -1) return preferred.cy;
  }
  OVString className = child.GetWin32ClassName();
  if (IsClass(className, L"Static")) {
    OVString text = child.GetText();
    DWORD style = child.GetStyle();
    if (text.IsEmpty() && (style & kStaticEtched) != 0) return 2;
    int height = ovui::MeasureLayoutText(text, nullptr, 0, width).cy;
    if ((style & SS_SUNKEN) != 0) height += 6;
    return height;
  }
  if (IsClass(className, L"Orvane Static Class")) {
    OVWnd* window = child.Get();
    // Without a window object there is no text or font to ask for; the callers that stack bands
    // treat -1 like 0 and skip the child.
    if (window == nullptr) return -1;
    const ovui::OVStaticTextHooks& hooks = ovui::GetStaticTextHooks();
    // Stays empty when no hook is connected, and the null font then selects the default one.
    OVOwnedRef<OVFont> font;
    if (hooks.getFont != nullptr) hooks.getFont(window, font);
    bool singleLine = hooks.isSingleLine != nullptr && hooks.isSingleLine(window);
    int height = ovui::MeasureLayoutText(window->GetText(), font.Get(),
                                         singleLine ? kOVTextSingleLine : 0, width).cy;
    if (hooks.hasLabelPadding != nullptr && hooks.hasLabelPadding(window)) height += 6;
    return height;
  }
  if (IsClass(className, L"Button")) {
    return IsCheckBoxStyle(child.GetStyle()) ? GetCheckBoxHeight() : GetWindowFrameSkinMetric();
  }
  if (IsClass(className, L"Orvane Checkbox Class") || IsClass(className, L"Orvane Radio Class")) {
    return GetCheckBoxHeight();
  }
  // "ComboBox", "Orvane Button Class" and every other class.
  return GetWindowFrameSkinMetric();
}

// As with heights, the window's own answer wins unless it is -1. Check boxes and radio buttons are
// measured like push buttons here, so they are at least 75 wide.
int OVLayoutWnd::MeasureWidth(const OVWndRef& child) {
  if (OVWnd* window = child.Get()) {
    SIZE preferred = window->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth});
    if (preferred.cx != -1) return preferred.cx;
  }
  OVString className = child.GetWin32ClassName();
  OVString text = child.GetText();
  if (IsClass(className, L"Button") || IsClass(className, L"Orvane Button Class") ||
      IsClass(className, L"Orvane Checkbox Class") || IsClass(className, L"Orvane Radio Class")) {
    return GetButtonWidth(text);
  }
  int width = -1;
  if (!text.IsEmpty()) {
    OVOwnedRef<OVFont> font;
    OVWnd* window = child.Get();
    // The class is checked before the cast because only an OVBasicWnd can be asked for its font;
    // other children are measured in the default font.
    if (window != nullptr && window->IsKindOf("OVBasicWnd")) {
      static_cast<OVBasicWnd*>(window)->GetFont(font);
    }
    width = ovui::MeasureLayoutText(text, font.Get(), kOVTextSingleLine, kOVNoWidthLimit).cx;
  }
  if (IsClass(className, L"ComboBox")) {
    // Room for the arrow and the edges: with an arrow of 17, the margins 5 and 22 turn a text of
    // 60 into 87.
    RECT margins = GetComboBoxMargins();
    width += margins.left + margins.right;
  }
  return width;
}

void OVLayoutWnd::PlaceChild(const OVWndRef& child, const RECT& rect, bool placeDependents) {
  if (!child.IsSet()) return;
  OVRect box(rect);
  // Dependents go first because they may change the box, and the child receives what remains of
  // it. This also runs while measuring; dependents placed through PlaceChild then stay where they
  // are too.
  if (placeDependents) PlaceDependents(child, &box);
  if (applyPlacement_ && child.IsSet()) {
    child.Get()->SetWindowPos(box.GetRemainingRect(), SWP_SHOWWINDOW, OVWndRef());
  }
}

void OVLayoutWnd::PlaceDependents(const OVWndRef&, OVRect*) {}

// Turns a client size into a window size. The 16 of pad is 8 on each side, matching the offset of
// the form in GetFormRect: a width of 300 with margins of 4 and 4 gives 324.
SIZE OVLayoutWnd::CalcWindowSize(int clientWidth, int clientHeight, bool pad) {
  RECT margins = GetFrameMargins();
  int extra = pad ? 16 : 0;
  return SIZE{clientWidth + margins.left + margins.right + extra,
              clientHeight + margins.top + margins.bottom + extra};
}

bool OVLayoutWnd::IsLayoutAllowed() { return true; }

void OVLayoutWnd::Relayout(bool force) {
  OVRect layout(GetClientRect());
  // A forced call skips the state, permission and size checks. Otherwise the first layout waits
  // for a client area that is not empty; once one layout has run, an empty client no longer stops
  // the next.
  if (!force) {
    if (GetState() != kOVWndCreated || !IsLayoutAllowed()) return;
    if (layoutCount_ == 0 && !(layout.ScaledWidth(1.0, true) > 0 && layout.ScaledHeight(1.0, true) > 0)) {
      return;
    }
  }
  layout.SetGap(kGapUnit);
  GetEvents()->OnLayout(&layout);
  Invalidate(false, nullptr, true);
  // Counted after the handler returns, so layoutCount_ is still 0 while the first layout runs.
  ++layoutCount_;
}

void OVLayoutWnd::PlaceChildTop(const OVWndRef& child, OVRect* layout, int gap, int align) {
  gap = ResolveGap(gap);
  int height = MeasureHeight(child, layout->ScaledWidth(1.0, true));
  // A child without height gets an empty box and takes neither band nor gap, so it leaves no hole
  // in the stack.
  if (height <= 0) {
    PlaceChild(child, RECT{0, 0, 0, 0}, true);
    return;
  }
  RECT box = layout->PlaceTop(height, -1, 0, false, false, true);
  if (align != 0) {
    // A child that cannot tell its width keeps the whole band.
    int width = MeasureWidth(child);
    // In a band of 200, a child of 80 leaves 120 spare: align 2 moves it right by 60, any other
    // nonzero align leaves it at the left edge.
    int spare = ovui::RectWidth(box) - width;
    if (width >= 0 && spare > 0) {
      box.right = box.left + width;
      if (align == 2) ovui::OffsetRectangle(&box, spare / 2, 0);
    }
  }
  PlaceChild(child, box, true);
  layout->CutTop(height + gap);
}

void OVLayoutWnd::PlaceChildBottom(const OVWndRef& child, OVRect* layout, int gap) {
  gap = ResolveGap(gap);
  int height = MeasureHeight(child, layout->ScaledWidth(1.0, true));
  if (height <= 0) {
    PlaceChild(child, RECT{0, 0, 0, 0}, true);
    return;
  }
  RECT box = layout->PlaceBottom(height, -1, 0, false, false, true);
  PlaceChild(child, box, true);
  layout->CutBottom(height + gap);
}

namespace {

// With align, the box of a side band shortens to the child's height (a child that
// cannot tell keeps the whole band), centred for align 2.
void AlignSideBox(RECT& box, int height, int align) {
  if (align == 0) return;
  // A band of 60 and a child of 23 leave 37 spare, so align 2 moves the box down by 18.
  int spare = ovui::RectHeight(box) - height;
  if (height < 0 || spare <= 0) return;
  box.bottom = box.top + height;
  if (align == 2) ovui::OffsetRectangle(&box, 0, spare / 2);
}

}  // namespace

// Unlike the top and bottom bands, a width of 0 or -1 is not singled out here but passed on to
// PlaceLeft.
void OVLayoutWnd::PlaceChildLeft(const OVWndRef& child, OVRect* layout, int gap, int align) {
  gap = ResolveGap(gap);
  int width = MeasureWidth(child);
  RECT box = layout->PlaceLeft(width, -1, gap, false, true, true);
  if (align != 0) AlignSideBox(box, MeasureHeight(child, kOVNoWidthLimit), align);
  PlaceChild(child, box, true);
}

void OVLayoutWnd::PlaceChildRight(const OVWndRef& child, OVRect* layout, int gap, int align) {
  gap = ResolveGap(gap);
  int width = MeasureWidth(child);
  RECT box = layout->PlaceRight(width, -1, gap, false, true, true);
  if (align != 0) AlignSideBox(box, MeasureHeight(child, kOVNoWidthLimit), align);
  PlaceChild(child, box, true);
}

// Belongs at the end of a layout: the area is not cut here, so a child placed afterwards would
// overlap this one.
void OVLayoutWnd::PlaceChildFill(const OVWndRef& child, OVRect* layout) {
  PlaceChild(child, layout->GetRemainingRect(), true);
}

void OVLayoutWnd::PlaceChildTopRight(const OVWndRef& child, OVRect* layout, int gap) {
  OVRect band = layout->TakeTop(MeasureHeight(child, layout->ScaledWidth(1.0, true)), ResolveGap(gap), true);
  PlaceChildRight(child, &band, -1, 0);
}

void OVLayoutWnd::PlaceSeparatorRow(const OVWndRef& label, const OVWndRef& line, OVRect* layout,
                                    int gap) {
  // The label sets the height of the row. It must be placed before the line, which gets the width
  // the label leaves in the band.
  OVRect band = layout->TakeTop(MeasureHeight(label, layout->ScaledWidth(1.0, true)), ResolveGap(gap), true);
  PlaceChildLeft(label, &band, -1, 0);
  PlaceChild(line, band.PlaceCentered(-1, 2, 0, true, false), true);
}

void OVLayoutWnd::PlaceStackTop(const OVWndRef& first, const OVWndRef& second, OVRect* layout,
                                int gap) {
  PlaceChildTop(first, layout, 2, 0);
  PlaceChildTop(second, layout, gap, 0);
}

void OVLayoutWnd::PlaceStackBottom(const OVWndRef& upper, const OVWndRef& lower, OVRect* layout,
                                   int gap) {
  // Bands stack upwards from the bottom edge, so the lower child goes first. The 2 separates the
  // pair, and the caller's gap lies above the upper child.
  PlaceChildBottom(lower, layout, 2);
  PlaceChildBottom(upper, layout, gap);
}

void OVLayoutWnd::PlaceLabelledRow(const OVWndRef& label, const OVWndRef& control, OVRect* layout,
                                   int gap, int labelWidth) {
  int labelHeight = MeasureHeight(label, kOVNoWidthLimit);
  int controlHeight = MeasureHeight(control, kOVNoWidthLimit);
  OVRect band = layout->TakeTop(std::max(labelHeight, controlHeight), ResolveGap(gap), true);
  // Rows given the same labelWidth line up their controls: with 90, a label of 60 still takes 90.
  // A wider label pushes its own control further right.
  RECT labelBox = band.PlaceLeft(std::max(MeasureWidth(label), labelWidth), labelHeight, kGapUnit,
                                 true, true, true);
  RECT controlBox = band.PlaceLeft(-1, controlHeight, kGapUnit, true, true, true);
  PlaceChild(label, labelBox, true);
  PlaceChild(control, controlBox, true);
}

// Call it before placing the contents: the box covers the whole rectangle, and the layout is then
// shrunk past the borders so that later children fall inside.
void OVLayoutWnd::PlaceGroupBox(const OVWndRef& box, OVRect* layout) {
  PlaceChild(box, layout->GetRect(true), true);
  RECT borders = GetGroupBoxBorders();
  layout->Deflate(borders.left, borders.top, borders.right, borders.bottom);
  layout->DeflateAll(kGapUnit);
}

OVRect OVLayoutWnd::GetFormRect(int width, bool fixed) {
  OVRect form = fixed ? OVRect(RECT{0, 0, width, 65536}) : OVRect(RECT{8, 8, width + 8, 65544});
  int measured = fixed ? width : CalcWindowSize(width, 0, true).cx;
  // Only ever grows here, so after several forms the widest one decides. A fixed width counts as
  // it is, without frame margins or padding.
  measuredSize_.cx = std::max<LONG>(measuredSize_.cx, measured);
  form.SetGap(kGapUnit);
  return form;
}

void OVLayoutWnd::MeasureLayoutHeight(SIZE* out, const SIZE* maximum, int trailingGap) {
  int width = maximum != nullptr && maximum->cx > 0 ? maximum->cx : kOVNoWidthLimit;
  int height = maximum != nullptr && maximum->cy > 0 ? maximum->cy : kOVNoWidthLimit;
  OVRect layout(width, height);
  layout.SetGap(kGapUnit);
  // The earlier value is put back rather than true, so a measurement nested in another does not
  // turn placement on too soon.
  bool apply = applyPlacement_;
  applyPlacement_ = false;
  GetEvents()->OnLayout(&layout);
  applyPlacement_ = apply;
  // The handler's last band leaves a gap below it that is not content: 100 used with a trailingGap
  // of 12 reports 88. The width is the limit measured under, not the width used.
  if (out != nullptr) {
    *out = SIZE{width, layout.UsedHeight(true) - (trailingGap == -1 ? kGapUnit : trailingGap)};
  }
}

int OVLayoutWnd::GrowToFitLayout(const OVRect& layout, bool grow) {
  RECT margins = GetFrameMargins();
  int frame = margins.top + margins.bottom;
  // The frame is in both sums, so it cancels in the difference: 220 used, 180 available and a
  // frame of 30 give 250 against 210, and the bottom edge moves down by 40. The window is never
  // shrunk, and the needed height is returned whether or not it grew.
  int needed = layout.UsedHeight(true) + frame;
  int available = layout.ScaledHeight(1.0, false) + frame;
  if (grow && needed > available) {
    RECT window = GetWindowRect();
    window.bottom += needed - available;
    SetWindowPos(window, 0, OVWndRef());
  }
  return needed;
}

int OVLayoutWnd::GetSpanSize(int count, int size, int gap) {
  // Gaps lie only between items: 3 of 20 with a gap of 8 give 76. The max keeps a count of 0 at 0
  // instead of subtracting a gap.
  return count * size + std::max(count - 1, 0) * gap;
}
