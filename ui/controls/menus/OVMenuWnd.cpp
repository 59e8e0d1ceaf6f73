// OVMenuWnd: creation, measuring, layout, placement, scrolling, mouse and keys, type-ahead,
// deactivation and item tooltips.

#include "ui/controls/menus/OVMenuWnd.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwctype>

#include "system/info/OVSystemInfo.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/menus/OVMenuLevel.h"
#include "ui/controls/menus/OVMenuMnemonics.h"
#include "ui/controls/menus/OVNotificationWnd.h"
#include "ui/controls/popups/OVPopupHost.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/windows/OVWindowManager.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace ovui {
namespace {

// Runs the window of one menu level, from measuring to teardown. ShowAt measures the items, lays
// them out, places the window beside its anchor and shows it. Mouse and key input is then resolved
// to an item and passed to the controller, which may end the menu and delete this window, so
// handlers watch for destruction or touch nothing afterwards. A repeating timer checks whether the
// menu should close. Cursor, foreground window, button state and ticks come through a replaceable
// desktop object, so they can be scripted.
class RealMenuDesktop : public OVMenuDesktop {};
RealMenuDesktop g_realDesktop;
OVMenuDesktop* g_desktop = &g_realDesktop;

// The last cursor position any menu window tracked (screen coordinates).
OVPoint g_lastMenuCursor(INT_MIN, INT_MIN);

}  // namespace

OVPoint OVMenuDesktop::GetCursorPos() { return OVPoint::CursorPos(); }
HWND OVMenuDesktop::GetForegroundWindow() { return ::GetForegroundWindow(); }
// The high bit tells whether the button is down at this moment; the low bit of the answer is
// ignored.
bool OVMenuDesktop::IsLeftButtonDown() { return (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }
DWORD OVMenuDesktop::GetTickCount() { return ::GetTickCount(); }
void OVMenuDesktop::BringToFront(HWND hwnd) { ForceForegroundWindow(OVWndRef(hwnd, false)); }

// Null brings the real desktop back, so GetMenuDesktop has an object to return at any time. The
// caller keeps ownership and must reset this before its desktop goes.
void SetMenuDesktop(OVMenuDesktop* desktop) { g_desktop = desktop != nullptr ? desktop : &g_realDesktop; }
OVMenuDesktop& GetMenuDesktop() { return *g_desktop; }

// Places the menu along one axis, after anchorStart or, flipped, ending at anchorEnd; size and
// direction are updated for the caller. With the anchor at 700 to 760, an area of 0 to 800 and
// size 200, 900 passes the edge and 760 of room before beats 100 after, so the start is 560 and
// the direction -1.
int PlaceMenuSpan(int anchorStart, int anchorEnd, int areaStart, int areaEnd, int& size, int& direction) {
  size = std::min(size, std::max(0, areaEnd - areaStart));
  int roomAfter = areaEnd - anchorStart;
  int roomBefore = anchorEnd - areaStart;
  // Even a wanted direction of -1 is dropped when the side before the anchor has no more room than
  // the side after it.
  bool flip = (direction < 0 || anchorStart + size > areaEnd) && roomBefore > roomAfter;
  direction = flip ? -1 : 1;
  int start = flip ? anchorEnd - size : anchorStart;
  if (start + size > areaEnd) start = areaEnd - size;
  return std::max(start, areaStart);
}

// Places the menu below the anchor, or above it when it does not fit below and there is more room
// above. For an anchor at 700 to 720, an area of 0 to 800, 200 needed and offset 0, below would
// end at 920, so the top becomes 500.
int PlaceMenuHeight(int anchorTop, int anchorBottom, int areaTop, int areaBottom, int needed, int offset,
                    bool mayShrink, int* granted) {
  const int area = std::max(0, areaBottom - areaTop);
  int top = anchorBottom - offset;
  if (top + needed > areaBottom && anchorTop + offset - areaTop > areaBottom - top) {
    top = anchorTop + offset - needed;  // above the anchor
  }
  int height = needed;
  if (needed > area) {
    // Without mayShrink the full height is granted although it passes the area; the top still
    // starts at the area's edge.
    if (mayShrink) height = area;
    top = areaTop;
  } else {
    top = std::clamp(top, areaTop, areaBottom - needed);
  }
  if (granted != nullptr) *granted = height;
  return top;
}

}  // namespace ovui

namespace {

constexpr DWORD kMenuExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;   // 0x88
// WS_CLIPCHILDREN keeps the menu's own painting out of its child windows.
constexpr DWORD kMenuStyle = WS_POPUP | WS_CLIPCHILDREN;           // 0x82000000
// Measuring flags: one line (0x300 carries the wrap bit too; one line wins).
constexpr int kMeasureOneLine = kOVTextSingleLine | kOVTextWrap;
constexpr int kMeasureWrap = kOVTextWrap;
constexpr int kMultiLineMinWidth = 320;
constexpr int kShortcutGap = 12;
constexpr int kTextExtra = 16;
constexpr wchar_t kIndent[] = L"    ";
constexpr wchar_t kTooltipClass[] = L"Orvane Tooltip Class";

SIZE Measure(const OVString& text, OVFont* font, int flags, int maxWidth) {
  SIZE size{0, 0};
  ovui::GetTextMeasurer()->MeasureText(&size, text, font, flags, maxWidth);
  return size;
}

// The label before the first tab.
OVString LabelOf(const OVString& text) {
  int tab = text.Find(L"\t");
  return tab < 0 ? text : text.Left(tab);
}

// Blanks and control characters do not count, so Space does not start a type-ahead search.
bool IsPrintableKey(wchar_t character) { return character != 0 && std::iswgraph(character) != 0; }

}  // namespace

OVMenuWnd::OVMenuWnd(OVMenuLevel* level) : level_(level) {}

OVMenuWnd::~OVMenuWnd() {
  // Destroyed here, while the teardown of this class still runs.
  if (IsWindow()) Destroy();
}

const char* OVMenuWnd::GetClassName() const { return "OVMenuWnd"; }

// CheckDeactivate relies on this answer before it casts a window object to OVMenuWnd.
bool OVMenuWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVMenuWnd") == 0) || OVDrawWnd::IsKindOf(className);
}

OVNotificationWnd* OVMenuWnd::GetController() const { return level_ != nullptr ? level_->GetController() : nullptr; }

// The window is created empty; ShowAt gives it its place and size once the items have been
// measured.
bool OVMenuWnd::Create() {
  OVNotificationWnd* controller = GetController();
  OVWndRef owner = controller != nullptr ? controller->GetOwner() : OVWndRef();
  const RECT empty{0, 0, 0, 0};
  return OVSystemWnd::Create(kMenuExStyle, kClassName, L"", kMenuStyle, empty, owner, 0, nullptr, true, true);
}

// Sets the margins, which are all zero for a flat menu, and starts the deactivation poll. Until
// the window is visible, a poll only arms the next one.
void OVMenuWnd::Initialize() {
  OVDrawWnd::Initialize();
  OVNotificationWnd* controller = GetController();
  const bool flat = controller != nullptr && controller->IsFlat();
  frameWidth_ = flat ? 0 : 2;
  checkColumn_ = flat ? 0 : 14;
  rightMargin_ = flat ? 0 : 16;
  verticalMargin_ = flat ? 0 : 3;
  scrollOffset_ = 0;
  maxScroll_ = 0;
  scrollMode_ = false;
  // The present position is noted so that a mouse message caused by the window appearing under a
  // resting cursor does not change the hot item.
  ovui::g_lastMenuCursor = ovui::GetMenuDesktop().GetCursorPos();
  tooltip_.SetOwner(OVWndRef(this));
  tooltip_.SetShowDelay(250);
  tooltip_.SetHideTime(30000);
  SetTimer(kTimerDeactivate, kDeactivatePoll);
}

// ---- Measuring and layout ----

SIZE OVMenuWnd::MeasureItems() {
  OVNotificationWnd* controller = GetController();
  OVFont* font = controller->GetFont();
  SIZE wy = Measure(OVString(L"Wy"), font, kMeasureOneLine, kOVNoWidthLimit);
  int lineHeight = wy.cy;
  // The sample text sets a floor for width and line height, so a level made only of separators
  // still has a usable size.
  int width = wy.cx;
  const int indent = Measure(OVString(kIndent), font, kMeasureOneLine, kOVNoWidthLimit).cx;
  bool headerSeen = false;
  bool anyText = false;
  hasShortcuts_ = false;
  for (int i = 0; i < level_->GetItemCount(); ++i) {
    OVMenuItem* item = level_->GetItem(i);
    if (item->HasFlag(OVMenuItem::EmbeddedWindow)) {
      // The host gets its window before it is asked for its size; on a later measurement an
      // existing window is kept.
      CreateEmbeddedWindow(i);
      if (OVPopupHost* host = HostOfItem(item)) width = std::max<int>(width, host->GetPopupSize().cx);
      continue;
    }
    if (item->HasFlag(OVMenuItem::Separator) || item->HasFlag(OVMenuItem::ScrollArrow)) continue;
    if (item->displayText.Find(L"\t") >= 0) hasShortcuts_ = true;
    OVString label = ovui::MenuDisplayLabel(LabelOf(item->displayText), false, nullptr);
    SIZE size{0, 0};
    bool counts = true;
    if (item->HasFlag(OVMenuItem::Header)) {
      size = Measure(label, controller->GetBoldFont(), kMeasureOneLine, kOVNoWidthLimit);
      size.cx += 16;
    } else if (item->HasFlag(OVMenuItem::MultiLine)) {
      // Wrapping uses the widest width found so far, but at least 320, so the items before a
      // multi-line one influence where it breaks.
      size = Measure(label, font, kMeasureWrap, std::max(kMultiLineMinWidth, width));
      // A wrapped text is several lines high and would stretch all the ordinary rows; LayoutItems
      // measures its height separately.
      counts = false;
    } else {
      size = Measure(label, font, 0, kOVNoWidthLimit);
    }
    if (headerSeen) size.cx += indent;
    if (item->HasFlag(OVMenuItem::Header)) headerSeen = true;
    anyText = true;
    width = std::max<int>(width, size.cx);
    if (counts) lineHeight = std::max<int>(lineHeight, size.cy);
  }
  if (hasShortcuts_) {
    // Shortcuts share one column behind the widest content. With a width of 100 the column starts
    // at 112, and a shortcut 40 wide brings the total to 152.
    shortcutColumn_ = width + kShortcutGap;
    for (int i = 0; i < level_->GetItemCount(); ++i) {
      const OVString& text = level_->GetItem(i)->displayText;
      int tab = text.Find(L"\t");
      if (tab < 0) continue;
      OVString shortcut = ovui::MenuDisplayLabel(text.MidToEnd(tab + 1), false, nullptr);
      width = std::max<int>(width, shortcutColumn_ + Measure(shortcut, font, kMeasureOneLine, kOVNoWidthLimit).cx);
    }
  }
  if (controller->GetMaxItemChars() > 0) {
    int w = Measure(OVString(L"W"), font, kMeasureOneLine, kOVNoWidthLimit).cx;
    // The limit covers label and shortcut together but not the extra added below: 20 characters
    // with a "W" of 12 allow 240, which becomes 256.
    width = std::min(width, controller->GetMaxItemChars() * w);
  }
  if (anyText) width += kTextExtra;
  measuredWidth_ = width;
  lineHeight_ = lineHeight;
  return SIZE{width, lineHeight};
}

// Adds margins, frame and check column to the measured width, applies the limits (-1 for none) and
// lays the items out. In a menu that is not flat, a measured 168 becomes 168 + 16 + 4 + 14 = 202.
// The minimum is applied last and wins over the maximum.
SIZE OVMenuWnd::CalcSize(bool scrollMode, int maxWidth, int minWidth) {
  if (level_->GetItemCount() == 0) return SIZE{0, verticalMargin_};
  int width = measuredWidth_ + rightMargin_ + 2 * frameWidth_ + checkColumn_;
  if (maxWidth != -1) width = std::min(width, maxWidth);
  if (minWidth != -1) width = std::max(width, minWidth);
  LayoutItems(lineHeight_, width, scrollMode);
  OVMenuItem* last = level_->GetItem(level_->GetItemCount() - 1);
  return SIZE{width, last->rowRect.bottom + verticalMargin_};
}

// Gives each item its row and text rectangles in unscrolled coordinates; scrolling is applied
// later by VisibleRow. In scroll mode the rows start one band lower to leave room for the upper
// arrow.
void OVMenuWnd::LayoutItems(int lineHeight, int width, bool scrollMode) {
  OVNotificationWnd* controller = GetController();
  const int padding = controller->GetItemPadding();
  const int indentWidth = Measure(OVString(kIndent), controller->GetFont(), kMeasureOneLine, kOVNoWidthLimit).cx;
  const int textLeft = frameWidth_ + checkColumn_;
  const int textWidth = width - rightMargin_ - 2 * frameWidth_ - checkColumn_;
  int top = verticalMargin_ + (scrollMode ? kScrollBand : 0);
  bool headerSeen = false;
  for (int i = 0; i < level_->GetItemCount(); ++i) {
    OVMenuItem* item = level_->GetItem(i);
    // Items after the first header are indented beneath it, while headers themselves stay at the
    // left.
    const int indent = headerSeen && !item->HasFlag(OVMenuItem::Header) ? indentWidth : 0;
    int height = lineHeight + 2 * padding;
    if (item->HasFlag(OVMenuItem::Separator)) {
      height = 2 * padding + 6;
    } else if (item->HasFlag(OVMenuItem::EmbeddedWindow)) {
      OVPopupHost* host = HostOfItem(item);
      height = (host != nullptr ? host->GetPopupSize().cy : 0) + 2 * padding;
    } else if (item->HasFlag(OVMenuItem::Header)) {
      // A header is half as high again: a line height of 20 with padding 2 gives 24, and so 36.
      height = ::MulDiv(height, 150, 100);
    } else if (item->HasFlag(OVMenuItem::MultiLine)) {
      OVString label = ovui::MenuDisplayLabel(LabelOf(item->displayText), false, nullptr);
      height = Measure(label, controller->GetFont(), kMeasureWrap, std::max(1, textWidth - indent)).cy + 12;
    }
    item->rowRect = RECT{indent, top, width, top + height};
    item->textRect = RECT{textLeft + indent, top, textLeft + textWidth, top + height};
    if (item->HasFlag(OVMenuItem::Separator) || item->HasFlag(OVMenuItem::EmbeddedWindow)) {
      // These two kinds are drawn in from the right as well, so they sit centred between equal
      // indents.
      item->rowRect.right -= indent;
      item->textRect.right -= indent;
    }
    if (item->HasFlag(OVMenuItem::Header)) headerSeen = true;
    top += height;
  }
}

// ---- Placement and showing ----

void OVMenuWnd::ShowAt(const RECT& anchor, int& direction) {
  OVNotificationWnd* controller = GetController();
  if (controller == nullptr || !IsWindow()) return;
  int last = level_->GetItemCount() - 1;
  // An arrow item left from an earlier show must go before measuring, because the need to scroll
  // is worked out anew.
  if (last >= 0 && level_->GetItem(last)->HasFlag(OVMenuItem::ScrollArrow)) level_->RemoveItem(last);
  if (level_->GetItemCount() == 0) {
    // An empty level gets one disabled entry, so there is a row to lay out and show.
    level_->AppendItem(-1, GetLocalizedString(L"n/a"), OVMenuItem::Disabled, 0, OVString());
  }
  const bool isRoot = level_->GetParentItem() == nullptr;
  // A root menu is at least as wide as its anchor; a submenu takes only the width it needs.
  const int minWidth = isRoot ? ovui::RectWidth(anchor) : -1;
  MeasureItems();
  SIZE needed = CalcSize(false, -1, minWidth);

  OVMonitor monitor;
  monitor.SelectFromPoint(anchor.left, anchor.top, MONITOR_DEFAULTTONEAREST);
  RECT work = monitor.GetRect(true);
  RECT placed = anchor;
  // For a submenu the edges are swapped so that it opens beside the parent row, not below it. An
  // anchor at 100 to 300 gives left 300 and right 100: the menu starts at 300 or, flipped, ends at
  // 100. Swapping top and bottom lines it up with the row itself.
  if (!isRoot) placed = RECT{anchor.right, anchor.bottom, anchor.left, anchor.top};

  int granted = needed.cy;
  // The vertical margin is the offset for a submenu, which brings its first row level with the
  // parent row instead of its border.
  int top = ovui::PlaceMenuHeight(placed.top, placed.bottom, work.top, work.bottom, needed.cy,
                                   isRoot ? 0 : verticalMargin_, !controller->IsNoScroll(), &granted);
  scrollOffset_ = 0;
  scrollMode_ = !controller->IsNoScroll() && needed.cy > granted;
  // Two bands are added to the overflow: one because the rows start lower in scroll mode, one so
  // that the last row can clear the lower arrow. 1000 needed and 800 granted give 200 plus both
  // bands.
  maxScroll_ = scrollMode_ ? std::max(0, static_cast<int>(needed.cy) - granted + 2 * kScrollBand) : 0;
  // The layout is repeated because the first one did not know whether the upper band was needed.
  SIZE size = CalcSize(scrollMode_, -1, minWidth);
  int width = size.cx;
  int left = ovui::PlaceMenuSpan(placed.left, placed.right, work.left, work.right, width, direction);
  if (!scrollMode_) granted = std::min<int>(granted, size.cy);

  RECT windowRect{left, top, left + width, top + granted};
  ::AdjustWindowRectEx(&windowRect, GetStyle(), FALSE, GetExStyle());
  if (scrollMode_) {
    // The arrow item is added only after the layout; earlier it would have received a row of its
    // own and become the last item that CalcSize reads the height from.
    level_->AppendItem(0, OVString(), OVMenuItem::ScrollArrow, 0, OVString());
  }

  // Pending paints of the owner's window happen before the menu shows.
  HWND owner = controller->GetOwner().GetHwnd();
  if (owner == nullptr) owner = FindQZFrameWindow(false, false);
  HWND topLevel = owner != nullptr ? ::GetAncestor(owner, GA_ROOT) : nullptr;
  if (topLevel != nullptr) ::UpdateWindow(topLevel);

  // The frame picture (a shade along the window's edges) is made once, for the size of
  // the first show; a picture that would draw nothing is not kept.
  if (!framePictureTried_) {
    framePictureTried_ = true;
    OVPicture* frame = ovui::CreateImage();
    if (frame->PrepareFrame(&windowRect, kFrameKind, kFrameDepth, kFrameAlpha, RGB(0, 0, 0), kFrameRightAndBottom) &&
        !frame->IsEmpty(0)) {
      framePicture_.Set(frame, true);
    } else {
      frame->Destroy(1);
    }
  }

  // Shown without activation first; the desktop then brings it to the foreground, so
  // that it takes the keys.
  OVWndDestroyWatch watch(this);
  ::SetWindowPos(GetHwnd(), HWND_TOPMOST, windowRect.left, windowRect.top, ovui::RectWidth(windowRect),
                 ovui::RectHeight(windowRect), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ShowNoActivate(true);
  hidden_ = false;
  if (watch.IsDestroyed()) return;
  ovui::GetMenuDesktop().BringToFront(GetHwnd());
  // A change of activation can reach CheckDeactivate, which may close the menu and delete this
  // window, so the state is asked again before Invalidate.
  if (watch.IsDestroyed()) return;
  Invalidate(false, nullptr, true);
}

// ---- Hit tests and scrolling ----

OVMenuItem* OVMenuWnd::HitTestItem(const OVPoint& screenPoint) {
  if (!IsWindow()) return nullptr;
  OVPoint point = screenPoint;
  ScreenToClient(point);
  RECT client = GetClientRect();
  if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom) {
    return nullptr;
  }
  if (scrollMode_) {
    OVMenuItem* arrow = nullptr;
    int last = level_->GetItemCount() - 1;
    if (last >= 0 && level_->GetItem(last)->HasFlag(OVMenuItem::ScrollArrow)) arrow = level_->GetItem(last);
    OVMenuItem* first = level_->GetItem(0);
    int step = first != nullptr ? 2 * ovui::RectHeight(first->rowRect) : 0;
    if (arrow != nullptr && point.y <= kScrollBand - 1) {
      // One arrow item serves both bands. Its id is rewritten on each hit and carries the scroll
      // step, two heights of the first row, negative for up, so it is valid only for the latest
      // hit.
      arrow->id = -step;
      return arrow;
    }
    if (arrow != nullptr && point.y > client.bottom - kScrollBand) {
      arrow->id = step;
      return arrow;
    }
  }
  for (int i = 0; i < level_->GetItemCount(); ++i) {
    OVMenuItem* item = level_->GetItem(i);
    if (item->HasFlag(OVMenuItem::ScrollArrow)) continue;
    RECT row = VisibleRow(item);
    if (point.x >= row.left && point.x < row.right && point.y >= row.top && point.y < row.bottom) return item;
  }
  return nullptr;
}

RECT OVMenuWnd::VisibleRow(const OVMenuItem* item) const {
  RECT row = item->rowRect;
  row.top -= scrollOffset_;
  row.bottom -= scrollOffset_;
  return row;
}

// Scrolls no further than needed to bring the item between the arrow bands, with extraRows more
// rows below it. With a band of 10, a client height of 400 and a row at 500 to 520, one extra row
// needs an offset of at least 520 + 10 + 20 - 400 = 150.
void OVMenuWnd::EnsureItemVisible(OVMenuItem* item, int extraRows) {
  if (item == nullptr || item->level != level_ || item->HasFlag(OVMenuItem::ScrollArrow) || !IsWindow()) return;
  RECT client = GetClientRect();
  const int rowHeight = ovui::RectHeight(item->rowRect);
  const int lowest = item->rowRect.bottom + kScrollBand + extraRows * rowHeight - ovui::RectHeight(client);
  const int highest = item->rowRect.top - kScrollBand;
  int offset = scrollOffset_;
  if (offset < lowest) offset = lowest;
  if (offset > highest) offset = highest;  // the item's top wins
  // Without scroll mode maxScroll_ is 0, so the offset stays 0 whatever the item asks for.
  offset = std::clamp(offset, 0, maxScroll_);
  if (offset != scrollOffset_) {
    scrollOffset_ = offset;
    Invalidate(false, nullptr, true);
  }
}

void OVMenuWnd::ScrollBy(int pixels) {
  scrollOffset_ = std::clamp(scrollOffset_ + pixels, 0, maxScroll_);
  OVWndDestroyWatch watch(this);
  // The cursor has not moved but the rows under it have, so tracking is forced; otherwise the
  // unchanged position would end it early.
  HotTrack(true);
  if (!watch.IsDestroyed()) Invalidate(false, nullptr, true);
}

// ---- Mouse ----

void OVMenuWnd::HotTrack(bool force) {
  ovui::OVMenuDesktop& desktop = ovui::GetMenuDesktop();
  OVPoint cursor = desktop.GetCursorPos();
  // The position is shared by all menu windows, so a mouse message without real movement does not
  // take the hot item away from the keyboard.
  if (!force && cursor.x == ovui::g_lastMenuCursor.x && cursor.y == ovui::g_lastMenuCursor.y) return;
  // A button held while the cursor moves into the menu counts as pressed here, so one press, drag
  // and release can choose an item.
  if (desktop.IsLeftButtonDown()) leftDownInMenu_ = true;
  ovui::g_lastMenuCursor = cursor;
  OVMenuItem* item = HitTestItem(cursor);
  if (OVNotificationWnd* controller = GetController()) controller->SetHotItem(item, OVNotificationWnd::kOpenNone, true, 0);
}

void OVMenuWnd::TrackMouse(int x, int y) {
  OVDrawWnd::TrackMouse(x, y);
  HotTrack(false);
}

LRESULT OVMenuWnd::OnLButtonDown(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnLButtonDown(x, y);
  if (!watch.IsDestroyed()) leftDownInMenu_ = true;
  return 0;
}

LRESULT OVMenuWnd::OnLButtonUp(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnLButtonUp(x, y);
  // A release counts only after a press or drag seen by this window; the release that belongs to
  // the click which opened the menu is passed over.
  if (!watch.IsDestroyed() && leftDownInMenu_) ClickAt(OVPoint(x, y));
  return 0;
}

LRESULT OVMenuWnd::OnRButtonDown(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnRButtonDown(x, y);
  if (!watch.IsDestroyed()) rightDownInMenu_ = true;
  return 0;
}

LRESULT OVMenuWnd::OnRButtonUp(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnRButtonUp(x, y);
  if (!watch.IsDestroyed() && rightDownInMenu_) ClickAt(OVPoint(x, y));
  return 0;
}

void OVMenuWnd::ClickAt(const OVPoint& point) {
  // Both flags are cleared before anything else, because the calls below may delete this window.
  leftDownInMenu_ = false;
  rightDownInMenu_ = false;
  OVPoint screen = point;
  // HitTestItem expects screen coordinates, while the button messages deliver client ones.
  ClientToScreen(screen);
  OVMenuItem* item = HitTestItem(screen);
  if (item == nullptr) return;
  if (item->HasFlag(OVMenuItem::ScrollArrow)) {
    ScrollBy(100 * item->id);
    return;
  }
  if (!item->IsSelectable()) return;
  // May end the menu and delete this window: nothing of it is touched afterwards.
  GetController()->SetHotItem(item, OVNotificationWnd::kOpenSubmenu, true, 0);
}

void OVMenuWnd::OnLButtonDblClk(int x, int y) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnLButtonDblClk(x, y);
  if (watch.IsDestroyed()) return;
  OVPoint screen(x, y);
  ClientToScreen(screen);
  OVMenuItem* item = HitTestItem(screen);
  // Only a submenu item that can itself be chosen reacts to the double click; for others the
  // single clicks have done the work.
  if (item != nullptr && item->submenu != nullptr && item->HasFlag(OVMenuItem::ChoosableSubmenu)) {
    GetController()->SetHotItem(item, OVNotificationWnd::kOpenSubmenuFirst, true, 0);
  }
}

LRESULT OVMenuWnd::OnMouseWheel(int delta, int x, int y) {
  // Wheel up gives a negative count: a delta of 120 becomes -1 and moves the content back by three
  // line heights, within 0 and maxScroll_.
  const int notches = static_cast<short>(delta & 0xFFFF) / -120;
  scrollOffset_ = std::clamp(scrollOffset_ + notches * lineHeight_ * 3, 0, maxScroll_);
  OVWndDestroyWatch watch(this);
  // Other rows are now under the resting cursor, so the hot item is looked up by force.
  HotTrack(true);
  if (watch.IsDestroyed()) return 0;
  Invalidate(false, nullptr, true);
  return OVDrawWnd::OnMouseWheel(delta, x, y);
}

int OVMenuWnd::GetCursorAt(int, int) { return 32512; }  // IDC_ARROW

// ---- Keys ----

LRESULT OVMenuWnd::OnKeyDown(int key, int repeat, int flags) {
  // The virtual key codes from VK_PRIOR to VK_DOWN are contiguous and cover Page Up, Page Down,
  // End, Home and the four arrows.
  const bool navigation = key == VK_RETURN || key == VK_ESCAPE || (key >= VK_PRIOR && key <= VK_DOWN);
  // An embedded windowless control (a combo box's list) takes its keys itself.
  if (navigation && ::GetFocus() == GetHwnd() && !FocusEmbeddedContent()) {
    // May end the menu and delete this window.
    GetController()->HandleKey(key);
    return 0;
  }
  return OVDrawWnd::OnKeyDown(key, repeat, flags);
}

LRESULT OVMenuWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The tooltip sees each message first, before any branch below can return or delete the window.
  tooltip_.OnMouseMessage(message, wParam, lParam, this);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      // Alt belongs to the menu: the default procedure would start the window menu.
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_MENU) {
        OVNotificationWnd* controller = GetController();
        // Alt only turns the mnemonics on; pressing it again does not hide them. The redraw is
        // immediate so that the underlines appear at once.
        if (controller != nullptr && !controller->GetShowMnemonics()) {
          controller->SetShowMnemonics(true);
          RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        }
        return 0;
      }
      // Alt with a letter arrives as a system key and takes the same type-ahead path as a plain
      // key.
      [[fallthrough]];
    case WM_KEYDOWN: {
      auto character = static_cast<wchar_t>(::MapVirtualKeyW(static_cast<UINT>(wParam), MAPVK_VK_TO_CHAR) & 0xFFFF);
      // A key goes to the base class when embedded content has the focus, when it has no printable
      // character, or when no item matches it.
      if (!FocusEmbeddedContent() && IsPrintableKey(character) && TypeAhead(character)) return 0;
      return OVDrawWnd::WindowProc(message, wParam, lParam);
    }
    default:
      return OVDrawWnd::WindowProc(message, wParam, lParam);
  }
}

// Moves the hot item to the next selectable match, by mnemonic while mnemonics are shown and
// otherwise by the beginning of the text typed so far. Returns false when nothing matches, so the
// key can be handled elsewhere.
bool OVMenuWnd::TypeAhead(wchar_t character) {
  OVNotificationWnd* controller = GetController();
  if (controller == nullptr) return false;
  const int count = level_->GetItemCount();
  if (count == 0) return false;
  int start = 0;
  for (int i = 0; i < count; ++i) {
    if (controller->IsOnHotPath(level_->GetItem(i))) {
      // The search begins behind the hot item and wraps round: with three items and the second one
      // hot, the order is third, first, second. The hot item is thus found again only when no
      // other matches.
      start = i + 1;
      break;
    }
  }
  const bool mnemonicMode = controller->GetShowMnemonics();
  OVString pattern;
  if (mnemonicMode) {
    pattern = OVString(L"&");
    pattern += character;
  } else {
    DWORD now = ovui::GetMenuDesktop().GetTickCount();
    // The unsigned difference stays right when the tick count wraps round to zero.
    if (now - typeAheadTick_ > kTypeAheadResetMs) typeAheadText_.Empty();
    typeAheadText_ += character;
    typeAheadTick_ = now;
    pattern = typeAheadText_;
  }
  OVMenuItem* first = nullptr;
  int matches = 0;
  for (int step = 0; step < count; ++step) {
    OVMenuItem* item = level_->GetItem((start + step) % count);
    // Only what can be chosen is found: a disabled item never becomes hot this way.
    if (!item->IsSelectable()) continue;
    // A mnemonic may stand anywhere in the text, so any position counts; typed text must match
    // from the first character, with the markers taken out.
    bool match = mnemonicMode ? item->displayText.FindNoCase(pattern) >= 0
                              : ovui::StripMnemonics(item->displayText).FindNoCase(pattern) == 0;
    if (!match) continue;
    if (first == nullptr) first = item;
    ++matches;
  }
  if (first == nullptr) return false;
  // Either call may end the menu and delete this window.
  if (first->submenu != nullptr) {
    controller->SetHotItem(first, OVNotificationWnd::kOpenNone, false, 4);
    controller->OpenSubmenu(first, true);
  } else {
    controller->SetHotItem(first, OVNotificationWnd::kOpenNone, false, 4);
    // A mnemonic that fits one item only acts at once; with several matches only the hot item
    // moves, so repeating the key steps through them.
    if (mnemonicMode && matches == 1) controller->SetHotItem(first, OVNotificationWnd::kOpenSubmenuFirst, false, 4);
  }
  return true;
}

// Splits the display text at its first tab into label and shortcut. Markers stay in only if the
// caller wants them and the controller is showing mnemonics.
void OVMenuWnd::GetItemTexts(int index, OVString& label, OVString& shortcut, bool keepMnemonics) {
  label.Empty();
  shortcut.Empty();
  OVMenuItem* item = level_->GetItem(index);
  if (item == nullptr) return;
  label = item->displayText;
  int tab = label.Find(L"\t");
  if (tab >= 0) {
    shortcut = label.MidToEnd(tab + 1);
    label = label.Left(tab);
  }
  // An ampersand before a blank is doubled so that it survives StripMnemonics as a literal: "Save
  // & Close" becomes "Save && Close", where stripping alone would lose the sign.
  label.Replace(L"& ", L"&& ");
  shortcut.Replace(L"& ", L"&& ");
  OVNotificationWnd* controller = GetController();
  if (!(keepMnemonics && controller != nullptr && controller->GetShowMnemonics())) {
    label = ovui::StripMnemonics(label);
    shortcut = ovui::StripMnemonics(shortcut);
  }
}

// ---- Embedded windows, timers, deactivation ----

void OVMenuWnd::CreateEmbeddedWindow(int index) {
  OVMenuItem* item = level_->GetItem(index);
  if (item == nullptr || !item->HasFlag(OVMenuItem::EmbeddedWindow) || item->embeddedWnd.IsWindow()) return;
  OVPopupHost* host = HostOfItem(item);
  if (host == nullptr || !IsWindow()) return;
  item->embeddedWnd = host->AttachPopupWindow(OVWndRef(this));
}

// Tells whether embedded content takes the keys, and has a side effect: if no child has the focus
// yet, the first visible embedded control is given it. The key handlers ask this before they treat
// a key as the menu's own.
bool OVMenuWnd::FocusEmbeddedContent() {
  if (GetFocusChild(false) != nullptr) return true;
  for (int i = 0; i < level_->GetItemCount(); ++i) {
    OVMenuItem* item = level_->GetItem(i);
    if (!item->HasFlag(OVMenuItem::EmbeddedWindow) || !item->embeddedWnd.IsWindow()) continue;
    OVWnd* content = item->embeddedWnd.Get();
    // Only content placed and shown by the host (the first placement focuses it).
    if (!content->IsKindOf("OVControlWnd") || !content->IsVisible(false)) continue;
    OVWndDestroyWatch watch(this);
    SetFocusChild(content);
    // Setting the focus may delete this window or be refused, so success is read back instead of
    // assumed.
    return !watch.IsDestroyed() && GetFocusChild(false) == content;
  }
  return false;
}

LRESULT OVMenuWnd::OnTimer(UINT_PTR id) {
  if (id == kTimerDeactivate) {
    CheckDeactivate();
    return 0;
  }
  return OVDrawWnd::OnTimer(id);
}

LRESULT OVMenuWnd::OnKillFocus(const OVWndRef& getsFocus) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnKillFocus(getsFocus);
  // The check runs right away here, so the menu need not wait for the next poll to close.
  if (!watch.IsDestroyed()) CheckDeactivate();
  return 0;
}

LRESULT OVMenuWnd::OnActivate(int state, const OVWndRef& other, bool minimised) {
  OVWndDestroyWatch watch(this);
  OVDrawWnd::OnActivate(state, other, minimised);
  if (!watch.IsDestroyed() && state == WA_INACTIVE) CheckDeactivate();
  return 0;
}

// Closes the menu when the foreground has gone to a window outside it, and otherwise arms the next
// poll. The timer is stopped first, so that a check brought on by a focus change also restarts the
// interval.
void OVMenuWnd::CheckDeactivate() {
  KillTimer(kTimerDeactivate);
  OVNotificationWnd* controller = GetController();
  if (controller == nullptr) return;
  // While a listener runs, the menu is being cleared or a host is busy, closing is put off; the
  // timer set at the end tries again.
  if (IsWindow() && ::IsWindowVisible(GetHwnd()) && !controller->IsInListener() && !controller->IsClearing() &&
      !controller->AnyHostBusy()) {
    HWND foreground = ovui::GetMenuDesktop().GetForegroundWindow();
    // No valid foreground window, or one of the tooltip class, does not count as leaving the menu.
    bool keepOpen = !::IsWindow(foreground) || GetHwndClassName(foreground) == OVString(kTooltipClass);
    if (!keepOpen) {
      // The nearest menu window among the foreground window and its parents.
      for (HWND step = foreground; step != nullptr; step = ::GetParent(step)) {
        if (GetHwndClassName(step) != OVString(kClassName)) continue;
        OVWnd* object = FindWindowObject(step, false);
        if (object != nullptr && object->IsKindOf("OVMenuWnd")) {
          OVNotificationWnd* other = static_cast<OVMenuWnd*>(object)->GetController();
          // A menu of a higher generation keeps this one open: generation 3 stays while 5 is in
          // front, but 5 closes when 3 is.
          keepOpen = other == controller || (other != nullptr && other->GetGeneration() > controller->GetGeneration());
        }
        break;
      }
    }
    if (!keepOpen) {
      // Ends the menu, which deletes this window.
      controller->CloseMenu(true);
      return;
    }
  }
  SetTimer(kTimerDeactivate, kDeactivatePoll);
}

void OVMenuWnd::HideNow() {
  if (IsWindow()) Show(SW_HIDE);
  hidden_ = true;
}

// Hides the window unless its level lies on the path to the hot item, and tells whether it was
// visible until then.
bool OVMenuWnd::HideIfOffPath() {
  OVNotificationWnd* controller = GetController();
  if (controller != nullptr && controller->IsLevelOnHotPath(level_)) return false;
  bool wasVisible = IsWindow() && ::IsWindowVisible(GetHwnd()) != FALSE;
  HideNow();
  return wasVisible;
}

// Besides stopping the timers, this ends the embedded hosts: each is closed, and those not marked
// HostNotOwned are deleted.
void OVMenuWnd::KillAllTimers() {
  for (int i = 0; i < level_->GetItemCount(); ++i) {
    OVMenuItem* item = level_->GetItem(i);
    if (!item->HasFlag(OVMenuItem::EmbeddedWindow)) continue;
    OVPopupHost* host = HostOfItem(item);
    // The address is wiped before the host is closed, so HostOfItem answers null from here on and
    // a repeated call cannot close or delete the same host twice.
    item->extraText.Empty();
    item->embeddedWnd.Reset();
    if (host == nullptr) continue;
    host->ClosePopup();
    if (!item->HasFlag(OVMenuItem::HostNotOwned)) delete host;
  }
  tooltip_.Hide();
  KillTimer(kTimerDeactivate);
  OVDrawWnd::KillAllTimers();
}

// ---- Tooltips ----

OVMenuItem* OVMenuWnd::ItemOfKey(const OVTipKey& key) const {
  // The first value is 1 only in a key made for an item; a default key or an index out of range
  // gives null.
  if (key.values[0] != 1) return nullptr;
  return level_->GetItem(key.values[1]);
}

OVTipKey OVMenuWnd::GetTipKey(OVTipKey* key, const OVPoint& cursor) {
  OVTipKey result;
  OVMenuItem* item = HitTestItem(cursor);
  if (item != nullptr && !item->tipText.IsEmpty()) {
    result.values[0] = 1;
    result.values[1] = level_->IndexOf(item);
    result.values[2] = 0;
    // Part of the item's address goes into the key, so another item that later takes the same
    // index gets a different key.
    result.values[3] = static_cast<int32_t>(reinterpret_cast<uintptr_t>(item) & 0x7FFFFFFF);
  }
  if (key != nullptr) *key = result;
  return result;
}

bool OVMenuWnd::GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>&, bool* fetchLater) {
  // The text is stored in the item and available at once, so no later fetch is asked for.
  if (fetchLater != nullptr) *fetchLater = false;
  OVMenuItem* item = ItemOfKey(key);
  text = item != nullptr ? item->tipText : OVString();
  return !text.IsEmpty();
}

bool OVMenuWnd::FetchTip(const OVTipKey&, OVString&, OVOwnedRef<OVPicture>&) { return true; }

int OVMenuWnd::GetDelay(const OVTipKey&) { return -1; }

void OVMenuWnd::AdjustRect(const OVTipKey&, RECT&) {}

RECT OVMenuWnd::GetHotRect(RECT* rect, const OVTipKey& key, const OVPoint& cursor) {
  // This small box around the cursor serves when the key names no item: a cursor at 100, 100 gives
  // 95 to 105 across and 90 to 120 down. Otherwise the item's visible row is used, converted to
  // screen coordinates.
  RECT result{cursor.x - 5, cursor.y - 10, cursor.x + 5, cursor.y + 20};
  OVMenuItem* item = ItemOfKey(key);
  if (item != nullptr && item->level == level_ && IsWindow()) {
    result = VisibleRow(item);
    ClientToScreenRect(result);
  }
  if (rect != nullptr) *rect = result;
  return result;
}
