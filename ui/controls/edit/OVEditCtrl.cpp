// The edit control as a window: creation, its buttons, layout and sizes, focus rules,
// fonts.

#include "ui/controls/edit/OVEditCtrl.h"

#include <algorithm>
#include <cstring>

#include "system/modules/OVBridges.h"
#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/suggest/OVAutoCompletePopup.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVRect.h"
#include "ui/framework/skin/OVSkin.h"

namespace {

// Creates the edit control's child buttons and divides its client area among scroll bars, buttons
// and text. OnLayout narrows one rectangle step by step, hands the remainder to LayoutText, then
// derives the scroll range and the menu button's place from the finished lines. It also records
// the client area and whether the field held text; RequestLayout compares against these to choose
// between another full pass and redoing only the text. GetPreferredSize reads the same text layout
// and, before the field has been placed, runs one over a provisional area.
constexpr int kMenuBandWidth = 16;
// Between the go or clear button and the text.
constexpr int kButtonTextGap = 4;

// The button starts hidden, and OnLayout decides whether it shows. A null tip, passed for the
// drop-down button, also skips SetStretch(false).
OVButton* MakeFieldButton(OVEditCtrl* owner, const wchar_t* section, const wchar_t* element, const wchar_t* tip) {
  auto* button = new OVButton();
  button->Create(OVWndRef(owner), OVString(), owner->AllocateControlId());
  button->SetFrameSection(OVString(section));
  button->SetSkinSection(OVString(element));
  button->SetTabStop(false);
  if (tip != nullptr) {
    button->SetStretch(false);
    button->SetTipText(GetLocalizedString(tip));
  }
  button->Show(SW_HIDE);
  owner->AddChild(OVWndRef(button), true);
  return button;
}

// Turns an unset reference into null, so that layout code can run before Initialize has filled the
// button members.
OVWnd* Get(const OVWndRef& ref) { return ref.IsSet() ? ref.Get() : nullptr; }

}  // namespace

OVEditCtrl::OVEditCtrl() : scrollBars_(ovui::GetLoadedSkinService()) { SetTabStop(true); }

OVEditCtrl::~OVEditCtrl() { DestroySuggestions(); }

const char* OVEditCtrl::GetClassName() const { return "OVEditCtrl"; }

bool OVEditCtrl::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVEditCtrl") == 0) || OVControlWnd::IsKindOf(className);
}

bool OVEditCtrl::Create(const OVWndRef& parent, int id) {
  if (!OVControlWnd::Create(parent)) return false;
  SetDlgCtrlID(id);
  return true;
}

void OVEditCtrl::Initialize() {
  OVControlWnd::Initialize();
  SetFontObject(ovui::GetLayoutTextMeasurer()->GetDefaultFont(), false, false);
  OVButton* menu = MakeFieldButton(this, L"PlayerBar", L"SearchMenuButton", L"Wizards, options and more");
  OVButton* clear = MakeFieldButton(this, L"PlayerBar", L"SearchClearButton", L"Clear search");
  OVButton* go = MakeFieldButton(this, L"PlayerBar", L"SearchGoButton", L"Execute search");
  OVButton* dropDown = MakeFieldButton(this, L"Frame", L"ComboBox", nullptr);
  menuButton.Set(menu);
  clearButton.Set(clear);
  goButton.Set(go);
  dropDownButton.Set(dropDown);
  // These are pointers to virtual methods, so a click reaches a derived field's override without
  // being bound again.
  menu->BindCommand(this, 70, &OVEditCtrl::ShowButtonMenu);
  clear->BindCommand(this, 70, &OVEditCtrl::ClearAndEdit);
  go->BindCommand(this, 70, &OVEditCtrl::GoButtonClicked);
  dropDown->BindCommand(this, 70, &OVEditCtrl::DropDownButtonClicked);
}

void OVEditCtrl::KillAllTimers() {
  KillTimer(kChangeTimer);
  // Cleared together with the timer, since the timer that would have reported the change is gone.
  changePending = false;
  OVControlWnd::KillAllTimers();
}

bool OVEditCtrl::Enable(bool enable) {
  bool result = OVControlWnd::Enable(enable);
  if (OVWnd* menu = Get(menuButton)) menu->Enable(enable);
  Invalidate(false, nullptr, false);
  return result;
}

OVString OVEditCtrl::GetText() { return OVEditCore::GetText(false, 0); }

void OVEditCtrl::SetText(const wchar_t* text) { OVEditCore::SetText(OVString(text != nullptr ? text : L""), 1, 0); }

OVFont* OVEditCtrl::GetFont() {
  OVOwnedRef<OVFont> font;
  OVControlWnd::GetFont(font);
  // The fallback lets the measuring code here use the result without testing for a control that
  // has no font of its own.
  return font.Get() != nullptr ? font.Get() : ovui::GetLayoutTextMeasurer()->GetDefaultFont();
}

void OVEditCtrl::SetFontObject(OVFont* font, bool redraw, bool owned) {
  OVTextMeasurer* measurer = ovui::GetLayoutTextMeasurer();
  LOGFONTW description{};
  OVFont* bold = nullptr;
  if (font != nullptr && font->GetSpec(&description)) {
    // Only the weight changes, so bold text keeps the face and size of the control's font. A null
    // font, a failed GetSpec or a failed copy falls through to the measurer's own font below.
    description.lfWeight = FW_BOLD;
    bold = measurer->CreateFontFromLogFont(&description);
  }
  if (bold == nullptr) bold = measurer->CreateFont(100, 175, 0);
  boldFont.Set(bold, true);
  // Cached widths and the laid-out lines belong to the old font. Both go before the base takes the
  // new one, so that a layout started from there cannot reuse them.
  measureCache.RemoveAll();
  layout.Invalidate();
  OVControlWnd::SetFontObject(font, redraw, owned);
}

bool OVEditCtrl::HoldsText() const {
  // A single empty token counts as no text, but two empty ones count as text, because contents are
  // examined only when there is exactly one token.
  return tokens.GetCount() > 1 || (tokens.GetCount() == 1 && !tokens[0]->IsEmpty());
}

void OVEditCtrl::RequestLayout() {
  if (!IsWindow()) return;
  // A multi-line field whose buttons and size stay as they are lays out only its text:
  // the layout redoes what the change touched, and only the lines that changed are
  // painted again, not the whole field with its children.
  RECT client = GetClientRect();
  // Gaining or losing text can show or hide the go or clear button, which moves the text's right
  // edge, so that change needs the full pass just as a new size does.
  if (!multiLine || !laidOut_ || HoldsText() != laidHasText_ || ::IsRectEmpty(&client) ||
      !::EqualRect(&client, &laidClient_)) {
    Relayout(false);
    return;
  }
  LayoutText(textRect);
  UpdateScrollBars();
  int top = 0;
  int bottom = 0;
  // False means no band is known and the whole field is repainted. True with bottom equal to top
  // means no line changed, and nothing is invalidated.
  if (!layout.GetChangedBand(&top, &bottom)) {
    Invalidate(false, nullptr, false);
  } else if (bottom > top) {
    // The band is in unscrolled layout coordinates, so scrollY is subtracted and the result
    // clipped to the text area. With text from 4 to 104 and scrollY 50, a band of 80 to 200
    // repaints 30 to 104, while one of 10 to 40 lies above the view and repaints nothing.
    RECT band{textRect.left, std::max<int>(textRect.top, top - scrollY), textRect.right + 1, textRect.bottom};
    if (bottom - scrollY < band.bottom) band.bottom = bottom - scrollY;
    if (band.bottom > band.top) Invalidate(false, &band, false);
  }
  EnsureVisible(caret);
  OnLayoutDone();
}

bool OVEditCtrl::CanTakeFocus() {
  if (!OVControlWnd::CanTakeFocus()) return false;
  // Only the value 1 bars the focus; any other readOnly value leaves the field focusable.
  return readOnly != 1 || HasDropDownButton();
}

bool OVEditCtrl::WantsKey(int virtualKey) {
  switch (virtualKey) {
    case VK_TAB:
      // A completion is recognised by its selection running backwards, with the caret before the
      // anchor. A forward selection does not match, so without allowTabs the key is not claimed.
      return allowTabs || (completionToken >= 0 && HasSelection() && caret < anchor);
    case VK_RETURN:
      return multiLine || notifyEnter || wantsEnter;
    case VK_ESCAPE:
      if (wantsEscape && editing) return true;
      return suggestions != nullptr && suggestions->WantsKey(virtualKey);
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
    default:
      return suggestions != nullptr && suggestions->WantsKey(virtualKey);
  }
}

// ---- Layout ----

OVEditSuggestions* OVEditCtrl::CreateSuggestions() { return new OVAutoCompletePopup(this); }

bool OVEditCtrl::LayoutScrollBars(const RECT& rect) {
  // The bars are created at the first layout as a multi-line field. They stay bound if the field
  // later becomes single-line, and the vertical one then gets the same mode as the horizontal one.
  if (!multiLine && !scrollBarsBound_) return true;
  if (!scrollBarsBound_) {
    scrollBars_.Create(this);
    if (OVScrollBar* bar = scrollBars_.GetVerticalBar()) bar->BindCommand(this, 90, &OVEditCtrl::OnScrolled);
    scrollBarsBound_ = true;
  }
  if (OVScrollBar* bar = scrollBars_.GetHorizontalBar()) bar->SetMode(3);
  if (OVScrollBar* bar = scrollBars_.GetVerticalBar()) bar->SetMode(multiLine ? 2 : 3);
  scrollBars_.Layout(rect);
  return true;
}

bool OVEditCtrl::UpdateScrollBars() {
  if (!scrollBarsBound_) return true;
  int lines = layout.GetLineCount();
  int fontHeight = GetFont()->GetHeight();
  // Adds one font height of room below the last line. With a last bottom of 300, font height 16
  // and text bottom 104 the range is 212, and scrolled fully down the last line ends at 88. Short
  // text gives a negative range, which is passed on unchanged.
  int range = lines > 0 ? layout.GetLine(lines - 1).bottom + fontHeight - textRect.bottom : 0;
  scrollBars_.Update(this, 3, 0, 0, 0, 0, multiLine ? 1 : 3, range, scrollY, textRect.bottom - textRect.top,
                     fontHeight, false);
  return true;
}

void OVEditCtrl::OnLayout(OVRect* layoutRect) {
  OVControlWnd::OnLayout(layoutRect);
  RECT client = GetClientRect();
  // Comes before the text because the vertical bar's rectangle limits the text's right edge
  // further down.
  LayoutScrollBars(client);
  RECT rect = client;
  if (HasDropDownButton()) {
    int width = GetScrollArrowWidth();
    if (OVWnd* button = Get(dropDownButton)) {
      // Placed before the indents are applied, so the arrow fills the client height and touches
      // the right edge.
      button->SetWindowPos(RECT{rect.right - width, rect.top, rect.right, rect.bottom}, SWP_SHOWWINDOW, OVWndRef());
    }
    rect.right -= width;
  } else {
    if (OVWnd* button = Get(dropDownButton)) button->Show(SW_HIDE);
    if (frameStyle == 1) rect.left += 4;
  }
  rect.left += indent_.left;
  rect.top += indent_.top;
  rect.right -= indent_.right;
  rect.bottom -= indent_.bottom;
  // An empty band is what later tells the menu button to hide.
  menuBand_ = RECT{0, 0, 0, 0};
  if (showMenuButton && menuButton.IsSet()) {
    menuBand_ = RECT{rect.left, rect.top, rect.left + kMenuBandWidth, rect.bottom};
    rect.left += kMenuBandWidth + GapSize(1);
  }
  bool hasText = HoldsText();
  laidOut_ = true;
  laidHasText_ = hasText;
  laidClient_ = client;
  OVWnd* shown = nullptr;
  // At most one of the two buttons shows, and only beside text; the go button wins when both
  // qualify.
  if (hasText && ShowsGoButton()) {
    shown = Get(goButton);
  } else if (hasText && showClearButton && ShowsClearButton()) {
    shown = Get(clearButton);
  }
  for (OVWnd* button : {Get(goButton), Get(clearButton)}) {
    if (button != nullptr && button != shown) button->Show(SW_HIDE);
  }
  if (shown != nullptr) {
    OVSizeQuery query;
    SIZE size = shown->GetPreferredSize(query);
    int width = std::max<int>(0, size.cx);
    int height = std::min<int>(std::max<int>(0, size.cy), rect.bottom - rect.top);
    // Centres the button in the remaining height: in a field from 0 to 24 a button 16 high spans 4
    // to 20, and one 30 high is cut to 24.
    int top = rect.top + (rect.bottom - rect.top - height) / 2;
    shown->SetWindowPos(RECT{rect.right - width, top, rect.right, top + height}, SWP_SHOWWINDOW, OVWndRef());
    rect.right -= width + kButtonTextGap;
  }
  int inset = multiLine ? 4 : 1;
  rect.top += inset;
  rect.bottom -= inset;
  if (multiLine) {
    if (OVScrollBar* bar = scrollBars_.GetVerticalBar()) {
      // The minimum matters when a go or clear button has already pulled the text's edge further
      // left than the bar.
      if (bar->IsVisible(false)) rect.right = std::min<LONG>(rect.right, bar->GetRectInParent().left - 1);
    }
  }
  // Buttons and indents can use up more than a small field has. A left of 24 with a right of 18
  // becomes an empty 24 to 24 instead of a negative width.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  LayoutText(rect);
  UpdateScrollBars();
  if (OVWnd* menu = Get(menuButton)) {
    if (menuBand_.right > menuBand_.left) {
      OVSizeQuery query;
      SIZE size = menu->GetPreferredSize(query);
      int width = std::min<int>(std::max<int>(0, size.cx), kMenuBandWidth);
      int height = std::max<int>(0, size.cy);
      // Needs the finished text layout, as the button is centred on the first line and not on the
      // field. A line from 4 to 20 has its middle at 12, so a button 12 high spans 6 to 18.
      // scrollY is not applied, so scrolling leaves the button in place.
      const RECT& line = layout.GetLine(0);
      int middle = (line.top + line.bottom) / 2;
      int left = menuBand_.left + (kMenuBandWidth - width) / 2;
      menu->SetWindowPos(RECT{left, middle - height / 2, left + width, middle - height / 2 + height}, SWP_SHOWWINDOW,
                         OVWndRef());
    } else {
      menu->Show(SW_HIDE);
    }
  }
  EnsureVisible(caret);
  Invalidate(false, nullptr, false);
  OnLayoutDone();
}

SIZE OVEditCtrl::GetPreferredSize(const OVSizeQuery&) {
  OVFont* font = GetFont();
  int fontHeight = font->GetHeight();
  int width = widthChars * font->GetAverageCharWidth();
  int height = (multiLine ? 4 : 1) * fontHeight;
  RECT area = GetClientRect();
  if (layout.GetGeneration() == 0 || ::IsRectEmpty(&area)) {
    // Never laid out, or not placed yet (an earlier measuring laid the text out in a
    // made-up area, whose margins the empty client area would not match): the text
    // rectangle a layout of this area would give.
    area = RECT{0, 0, width, fontHeight + 32};
    int inset = multiLine ? 4 : 1;
    // This overwrites the shared textRect and lines but leaves laidOut_ alone, so measuring does
    // not pass for a full layout.
    LayoutText(RECT{area.left + indent_.left, area.top + indent_.top + inset, area.right - indent_.right,
                    area.bottom - indent_.bottom - inset});
  }
  int count = layout.GetCellCount();
  int right = 0;
  // Content can only widen the field beyond widthChars, never narrow it.
  if (layout.GetContentRight(&right)) width = std::max<int>(width, right - textRect.left);
  if (count > 0) {
    int top = layout.GetLine(layout.GetCell(0).line).top;
    int bottom = layout.GetLine(layout.GetCell(count - 1).line).bottom;
    height = std::max(height, bottom - top);
  }
  // Adds back what lies beside the text, such as indents and buttons: an area of 0 to 200 with
  // text from 4 to 176 adds 28.
  width += (textRect.left - area.left) + (area.right - textRect.right);
  int margin = (textRect.top - area.top) + (area.bottom - textRect.bottom);
  if (frameStyle == 1) {
    margin = std::max(margin, ovui::GetSkinValue(L"Playerbar::Search", L"PaddingY", 10, 1, 0));
  } else if (frameStyle == 0) {
    // The style sets a minimum for the vertical margin. A single-line field with the default
    // indents measures 1 + 1 = 2 and is raised to 8, so a font height of 16 gives 24 before the
    // skin's minimum height applies.
    margin = std::max(margin, 8);
  } else if (frameStyle == 2) {
    RECT combo = GetComboBoxMargins();
    margin = std::max<int>(margin, combo.top + combo.bottom);
  }
  height += margin;
  height = std::max<int>(height, GetSkinElementSize(OVString(), true, L"Frame", L"Window").cy);
  return SIZE{width, height};
}

// ---- Buttons ----

void OVEditCtrl::ShowButtonMenu() {
  if (showMenuButton && menuButton.IsSet()) {
    RECT rect = menuButton.Get()->GetWindowRect();
    // The menu opens 8 below the button's middle: a button from 100 to 116 gives 116. Editing
    // starts only after this call returns, and only if it was not already running.
    ShowContextMenu(rect.left + 4, (rect.top + rect.bottom) / 2 + 8);
    if (!editing) Activate(nullptr, 0);
  }
}

void OVEditCtrl::ClearAndEdit() { Clear(); }

void OVEditCtrl::GoButtonClicked() { OnGoButton(); }

void OVEditCtrl::DropDownButtonClicked() { OnDropDownButton(); }

void OVEditCtrl::OnScrolled() {
  if (OVScrollBar* bar = scrollBars_.GetVerticalBar()) scrollY = bar->GetPosition();
  // Line positions do not include scrollY, so a scroll needs a repaint but no new layout.
  Invalidate(false, nullptr, false);
}
