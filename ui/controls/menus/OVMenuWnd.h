#pragma once
// OVMenuWnd: the visible window of one level of a popup menu, a topmost tool window of
// class "Orvane Menu Class". It measures and lays out the level's items, places itself
// on the monitor next to its anchor, scrolls when it does not fit, paints the items with
// the controller's colours and skin elements, tracks the mouse, hands the navigation
// keys to the controller, offers type-ahead and mnemonics, shows item tooltips, and
// closes the whole menu when the user activates some other window.
//
// Scrolling: a level taller than the room on its monitor gets 15-px bands at the top
// and bottom; the level's ScrollArrow pseudo-item stands for both (its id is the step in
// pixels, negative upwards). The offset stays within 0..maxScroll.
//
// Hot-tracking follows the cursor only when it moved: the last position seen by any
// menu window is kept in the window manager, so a menu opening under a resting cursor
// keeps its keyboard-selected item. The cursor and the foreground window are read
// through ovui::OVMenuDesktop, which tests script.
//
// Files: OVMenuWnd.cpp (creation, measuring, layout, placement, scrolling, input,
// deactivation, tooltips), OVMenuWndPaint.cpp (OnDraw).
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/layout/OVOwnedRef.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/skinned/OVDrawWnd.h"
#include "ui/framework/tooltips/OVTipSource.h"
#include "ui/framework/tooltips/OVTooltipWnd.h"

class OVMenuItem;
class OVMenuLevel;
class OVNotificationWnd;

class OVMenuWnd : public OVDrawWnd, public OVTipSource {
 public:
  static constexpr const wchar_t* kClassName = L"Orvane Menu Class";
  static constexpr UINT_PTR kTimerDeactivate = 1;
  static constexpr UINT kDeactivatePoll = 500;
  // Height of each scroll band of a scrolling window.
  static constexpr int kScrollBand = 15;
  static constexpr DWORD kTypeAheadResetMs = 2000;
  // The frame picture: the image module's edge shade, 3 px deep at alpha 40, along the
  // right and bottom edges.
  static constexpr int kFrameKind = 2;
  static constexpr int kFrameDepth = 3;
  static constexpr int kFrameAlpha = 40;
  static constexpr int kFrameRightAndBottom = 1;

  explicit OVMenuWnd(OVMenuLevel* level);
  ~OVMenuWnd() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // The tool window (WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP | WS_CLIPCHILDREN), empty,
  // owned by the controller's owner.
  bool Create();
  // Measures, places next to anchor (screen coordinates) and shows the window. direction
  // (1 right, -1 left) is the side submenus open to; the placement may flip it.
  void ShowAt(const RECT& anchor, int& direction);

  // ---- Measuring and layout ----
  // The widest item and the tallest line; sets the shortcut column.
  SIZE MeasureItems();
  // The client size for the items (with scrollMode the bands), width cut to maxWidth and
  // raised to minWidth (-1: none); lays the items out.
  SIZE CalcSize(bool scrollMode, int maxWidth, int minWidth);
  void LayoutItems(int lineHeight, int width, bool scrollMode);

  // ---- Hit tests and scrolling ----
  // The item under a screen point (the scroll arrow in the bands of a scrolling window,
  // its id set to the step); null for none.
  OVMenuItem* HitTestItem(const OVPoint& screenPoint);
  // Scrolls so that item lies outside the bands with extraRows rows below it.
  void EnsureItemVisible(OVMenuItem* item, int extraRows);
  void ScrollBy(int pixels);
  // The item under the cursor becomes hot, unless the cursor has not moved (force
  // tracks anyway).
  void HotTrack(bool force);
  // A click at a client point: scrolls on the arrows, opens or chooses an item.
  void ClickAt(const OVPoint& point);

  // ---- Texts ----
  // The label and the shortcut (after the first tab) of the item at index, with "& "
  // shown as an ampersand; the mnemonic markers are removed unless keepMnemonics and the
  // controller shows mnemonics.
  void GetItemTexts(int index, OVString& label, OVString& shortcut, bool keepMnemonics);
  // Type-ahead for a printable key; true when an item matched (the key is consumed).
  bool TypeAhead(wchar_t character);

  // ---- Embedded windows and deactivation ----
  // For an EmbeddedWindow item without a live window: AttachPopupWindow (this) of its
  // host, kept in the item.
  void CreateEmbeddedWindow(int index);
  // Gives the keyboard focus back to shown windowless embedded content (a combo box's
  // list) that lost it when the window did, before a key is handled; true when such
  // content has the focus.
  bool FocusEmbeddedContent();
  // Closes the menu when another window than a menu of this menu (or of a younger,
  // nested menu) or a tooltip became the foreground; otherwise polls again.
  void CheckDeactivate();
  void HideNow();
  // Off the hot path: hidden; whether it was visible.
  bool HideIfOffPath();

  // ---- Primary interface ----
  void Initialize() override;
  // Embedded hosts closed (and deleted unless HostNotOwned), the tooltip hidden, then
  // the base teardown.
  void KillAllTimers() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // ---- Event operations ----
  LRESULT OnTimer(UINT_PTR id) override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  void TrackMouse(int x, int y) override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  LRESULT OnRButtonDown(int x, int y) override;
  LRESULT OnRButtonUp(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  LRESULT OnMouseWheel(int delta, int x, int y) override;
  LRESULT OnKeyDown(int key, int repeat, int flags) override;
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;
  LRESULT OnActivate(int state, const OVWndRef& other, bool minimised) override;
  // The standard arrow.
  int GetCursorAt(int x, int y) override;

  // ---- Tip source: the item under the cursor and its tipText ----
  OVTipKey GetTipKey(OVTipKey* key, const OVPoint& cursor) override;
  bool GetTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image, bool* fetchLater) override;
  bool FetchTip(const OVTipKey& key, OVString& text, OVOwnedRef<OVPicture>& image) override;
  int GetDelay(const OVTipKey& key) override;
  void AdjustRect(const OVTipKey& key, RECT& windowRect) override;
  RECT GetHotRect(RECT* rect, const OVTipKey& key, const OVPoint& cursor) override;
  bool WantsFrame() override { return false; }

  OVMenuLevel* GetLevel() const { return level_; }
  OVNotificationWnd* GetController() const;
  int GetScrollOffset() const { return scrollOffset_; }
  int GetMaxScroll() const { return maxScroll_; }
  bool IsScrollMode() const { return scrollMode_; }
  int GetLineHeight() const { return lineHeight_; }
  int GetShortcutColumn() const { return shortcutColumn_; }
  bool IsHidden() const { return hidden_; }
  const OVString& GetTypeAheadText() const { return typeAheadText_; }
  OVTooltipWnd& GetTooltip() { return tooltip_; }
  // Made at the first show; null before, or when the image module made none.
  OVPicture* GetFramePicture() const { return framePicture_.Get(); }

 private:
  // The item's row moved by the scroll offset (client coordinates).
  RECT VisibleRow(const OVMenuItem* item) const;
  // The client area less the margins and, in scroll mode, the bands.
  RECT ItemClipRect();
  // The tip key's item, or null.
  OVMenuItem* ItemOfKey(const OVTipKey& key) const;
  void PaintItem(OVCanvas* canvas, int index);

  OVMenuLevel* level_;
  int frameWidth_ = 2;
  int checkColumn_ = 14;
  int rightMargin_ = 16;
  int verticalMargin_ = 3;
  int scrollOffset_ = 0;
  int maxScroll_ = 0;
  bool scrollMode_ = false;
  int shortcutColumn_ = 0;
  bool hasShortcuts_ = false;
  bool hidden_ = false;
  bool rightDownInMenu_ = false;
  bool leftDownInMenu_ = false;
  DWORD typeAheadTick_ = 0;
  OVString typeAheadText_;
  int lineHeight_ = 0;
  int measuredWidth_ = 0;
  OVOwnedRef<OVPicture> framePicture_;  // drawn over the background; may be null
  bool framePictureTried_ = false;
  OVTooltipWnd tooltip_;
};

namespace ovui {

// What the menu windows ask of the desktop; tests put a scripted one in its place.
class OVMenuDesktop {
 public:
  virtual OVPoint GetCursorPos();
  virtual HWND GetForegroundWindow();
  virtual bool IsLeftButtonDown();
  virtual DWORD GetTickCount();
  // Brings a shown menu window to the foreground (ForceForegroundWindow).
  virtual void BringToFront(HWND hwnd);

 protected:
  ~OVMenuDesktop() = default;
};

// The desktop the menu windows use; null puts the real one back.
void SetMenuDesktop(OVMenuDesktop* desktop);
OVMenuDesktop& GetMenuDesktop();

// Places a span of size inside [areaStart, areaEnd): from anchorStart on (direction 1)
// or, when direction is -1 or it would not fit that way and there is more room before
// anchorEnd, ending at anchorEnd (direction becomes -1). A submenu passes its parent row
// with the edges swapped, so it opens beside the row. A span larger than the area is cut
// to it, one that sticks out slides back in. The start.
int PlaceMenuSpan(int anchorStart, int anchorEnd, int areaStart, int areaEnd, int& size, int& direction);
// The vertical placement of a menu of height needed in the work area [areaTop,
// areaBottom): from anchorBottom down (overlapping it by offset), or ending at anchorTop
// (plus offset) when it does not fit below and there is more room above; a menu that
// still sticks out slides back over the anchor. One taller than the work area is cut to
// it when mayShrink, else starts at the top. The top; *granted receives the height given.
int PlaceMenuHeight(int anchorTop, int anchorBottom, int areaTop, int areaBottom, int needed, int offset,
                    bool mayShrink, int* granted);

}  // namespace ovui
