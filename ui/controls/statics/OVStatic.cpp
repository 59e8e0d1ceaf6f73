// The windowless label and link: measuring, painting, hit area and the link's click.

#include "ui/controls/statics/OVStatic.h"

#include <algorithm>
#include <cstring>

#include "system/dialogs/OVMessageBox.h"
#include "system/modules/OVBridges.h"
#include "system/web/OVWeb.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRectMath.h"

namespace {

bool OpenWithShell(const OVString& url) { return OpenUrl(url); }

void BeepAndTell(const OVString& text, const OVString& caption) {
  ::MessageBeep(MB_ICONERROR);
  ShowMessageBox(text.GetText(), caption.GetText());
}

// A function-local static is built on first use, so the handlers exist even when a call comes
// during static initialisation. All labels in the process share this one set.
ovui::OVLinkHandlers& Handlers() {
  static ovui::OVLinkHandlers handlers{OpenWithShell, BeepAndTell};
  return handlers;
}

}  // namespace

namespace ovui {

// A null member selects the built-in handler, so the stored set has no null pointers and OnClicked
// can call it unchecked. Passing the returned set back restores the former state.
OVLinkHandlers SetLinkHandlers(const OVLinkHandlers& handlers) {
  OVLinkHandlers previous = Handlers();
  Handlers().open = handlers.open != nullptr ? handlers.open : OpenWithShell;
  Handlers().reportFailure = handlers.reportFailure != nullptr ? handlers.reportFailure : BeepAndTell;
  return previous;
}

}  // namespace ovui

// The skin colours are read once, at construction; SetColors with -1 reads them again.
OVStatic::OVStatic()
    : normalColour_(GetSkinColor(34, nullptr)),
      disabledColour_(GetSkinColor(35, nullptr)),
      hotColour_(GetSkinColor(36, nullptr)) {}

OVStatic::~OVStatic() {
  // The label owns the underlined copy of its font, never the source font it was made from.
  if (underlined_ != nullptr) underlined_->Destroy(1);
}

const char* OVStatic::GetClassName() const { return "OVStatic"; }

bool OVStatic::IsKindOf(const char* className) const {
  // A static text is no button to the kind test.
  return (className != nullptr && std::strcmp(className, "OVStatic") == 0) || OVControlWnd::IsKindOf(className);
}

OVString OVStatic::GetWin32ClassName() { return OVString(L"Orvane Static Class"); }

bool OVStatic::Create(const OVWndRef& parent, const OVString& text, int id) {
  SetDlgCtrlID(id);
  SetFontObject(ovui::GetLayoutTextMeasurer()->GetDefaultFont(), false, false);
  bool created = OVButtonBase::Create(parent, text, -1);
  // SetLinkKind may have run before Create, so the tab stop is derived again from the current
  // kind.
  SetTabStop(linkKind_ != kPlain);
  return created;
}

void OVStatic::SetLinkKind(int kind) {
  if (kind == linkKind_) return;
  linkKind_ = kind;
  SetTabStop(kind != kPlain);
  Invalidate(false, nullptr, false);
}

// The value -1 as a COLORREF stands for the skin's own colour, separately for each state. No
// repaint is requested here, so new colours appear with the next paint.
void OVStatic::SetColors(COLORREF normal, COLORREF disabled, COLORREF hot) {
  normalColour_ = normal == static_cast<COLORREF>(-1) ? GetSkinColor(34, nullptr) : normal;
  disabledColour_ = disabled == static_cast<COLORREF>(-1) ? GetSkinColor(35, nullptr) : disabled;
  hotColour_ = hot == static_cast<COLORREF>(-1) ? GetSkinColor(36, nullptr) : hot;
}

bool OVStatic::ShowsHandCursor() { return linkKind_ != kPlain; }

bool OVStatic::IsInteractive() { return linkKind_ != kPlain; }

// Measuring and painting both take their text from here; if one used the untranslated text, the
// size would not fit what is drawn.
OVString OVStatic::GetDisplayText() {
  OVString text = GetText();
  if (Translates()) LocalizeStringInPlace(text);
  return text;
}

// A label wraps at its width unless it is limited to one line: a form's note of several
// sentences must break into lines inside the dialog, not run past its right edge.
int OVStatic::TextFlags() const {
  return static_cast<int>(textFormat_) | kOVTextWrap | (lines_ == 1 ? kOVTextSingleLine : 0);
}

SIZE OVStatic::GetPreferredSize(const OVSizeQuery& query) {
  SIZE size{-1, -1};
  OVString text = GetDisplayText();
  // A bare separator needs just the 2 px of its etched line and leaves the width free (-1).
  if (HasSeparator() && text.IsEmpty()) {
    size.cy = 2;
    return size;
  }
  OVOwnedRef<OVFont> font;
  GetFont(font);
  int limit = query.width > 0 ? query.width : kOVNoWidthLimit;
  if (lines_ > 1) {
    // The height of one line is measured on an empty string, so it doesn't depend on the text: a
    // line of 15 px and three lines give 45.
    int lineHeight = ovui::MeasureLayoutText(OVString(), font.Get(), TextFlags(), kOVNoWidthLimit).cy;
    size.cx = limit;
    size.cy = std::max(-1, lineHeight * lines_);
  } else {
    size = ovui::MeasureLayoutText(text, font.Get(), TextFlags(), limit);
  }
  if (HasDropDownMark()) size.cx += kDropDownStrip;
  // The minimum width covers text and drop-down strip but not the frame: a minimum of 100 yields
  // 106 for a framed label.
  size.cx = std::max<LONG>(size.cx, minWidth_);
  if ((labelStyle_ & kFramed) != 0) {
    size.cx += 6;
    size.cy += 6;
  }
  return size;
}

bool OVStatic::HitTest(int x, int y, bool visibleAndEnabledOnly) {
  if (!OVButtonBase::HitTest(x, y, visibleAndEnabledOnly)) return false;
  if (!visibleAndEnabledOnly || IsWholeAreaLink()) return true;
  // textRect_ is the area the last OnDraw recorded, so a click in the blank space beside a short
  // text misses. The whole area counts for whole-area links and when the caller doesn't ask for
  // visible and enabled controls only.
  return x >= textRect_.left && x < textRect_.right && y >= textRect_.top && y < textRect_.bottom;
}

void OVStatic::OnClicked() {
  if (linkKind_ == kCommandLink) {
    NotifyClicked();
    return;
  }
  if (linkKind_ != kWebLink) return;
  // Works on a copy, so both calls below use the same set even if the open handler installs
  // another one.
  ovui::OVLinkHandlers handlers = Handlers();
  if (handlers.open(url_)) {
    Invalidate(false, nullptr, false);
    return;
  }
  OVString text = GetLocalizedString(L"Can't open link:\r\n\r\n") + url_;
  handlers.reportFailure(text, GetLocalizedString(L"Information"));
}

// Keeps one underlined copy, keyed by the source font's pointer, and rebuilds it when another font
// comes in. The result may be null, in which case OnDraw falls back to the plain font.
OVFont* OVStatic::UnderlinedFont(OVFont* font) {
  if (font == nullptr) font = ovui::GetLayoutTextMeasurer()->GetDefaultFont();
  if (font == nullptr) return nullptr;
  if (underlined_ != nullptr && underlineSource_ == font) return underlined_;
  if (underlined_ != nullptr) underlined_->Destroy(1);
  // Must be cleared before the early return below; otherwise the destructor would destroy the old
  // font a second time.
  underlined_ = nullptr;
  underlineSource_ = font;
  LOGFONTW description{};
  if (!font->GetSpec(&description)) return nullptr;
  description.lfUnderline = TRUE;
  underlined_ = ovui::GetLayoutTextMeasurer()->CreateFontFromLogFont(&description);
  return underlined_;
}

bool OVStatic::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return true;
  int state = GetVisualState();
  bool hot = state == kStateHot;
  COLORREF colour = state == kStateDisabled ? disabledColour_ : normalColour_;
  if (hot) colour = hotColour_;
  bool underline = linkKind_ != kPlain && (hot ? UnderlinesWhenHot() : UnderlinesWhenNotHot());

  RECT textRect = rect;
  if ((labelStyle_ & kFramed) != 0) {
    picture->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, GetSkinColor(3, nullptr),
                        GetSkinColor(2, nullptr), 255);
    ::InflateRect(&textRect, -2, -2);
  }
  if (HasDropDownMark()) {
    int right = textRect.right;
    textRect.right -= kDropDownStrip;
    // The middle of the strip, half its width left of the right edge. The three lines below span
    // 5, 3 and 1 px and form a small triangle pointing down.
    int x = (2 * right - kDropDownStrip) / 2;
    int cy = (rect.top + rect.bottom) / 2;
    picture->DrawLine(x - 2, cy - 1, x + 3, cy - 1, colour, 255);
    picture->DrawLine(x - 1, cy, x + 2, cy, colour, 255);
    picture->DrawLine(x, cy + 1, x + 1, cy + 1, colour, 255);
  }
  OVOwnedRef<OVFont> font;
  GetFont(font);
  OVFont* textFont = underline ? UnderlinedFont(font.Get()) : font.Get();
  if (textFont == nullptr) textFont = font.Get();
  OVString text = GetDisplayText();
  // DrawText gets a copy to work on, because the separator below still needs the original left
  // edge when there is no text.
  RECT drawn = textRect;
  picture->DrawText(text.GetText(), &drawn, colour, textFont, TextFlags(), -1, 255);
  if (HasSeparator()) {
    // The line starts 8 px after the text, at 68 for a text ending at 60, and is left out when
    // that reaches the right edge. It is centred vertically: in a 20 px high label its top is at
    // 9.
    int left = text.IsEmpty() ? textRect.left : drawn.right + 8;
    int top = rect.top + (rect.bottom - rect.top - 2) / 2;
    if (left < rect.right) {
      picture->Draw3DRect(left, top, rect.right, top + 2, GetSkinColor(3, nullptr), GetSkinColor(2, nullptr), 255);
    }
  }
  // HitTest measures clicks against this rectangle, so it has to be refreshed with each paint.
  textRect_ = drawn;
  return true;
}
