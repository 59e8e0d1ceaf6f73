#pragma once
// OVScrollBar: the skinned windowless scroll bar (horizontal or vertical) that list
// windows place along their edges instead of the system's scroll bars. It keeps a range
// record of the system's form (SCROLLINFO: the maximum is inclusive, positions run from
// the minimum to maximum - page + 1), scrolls by thumb dragging, track paging, the arrow
// buttons with auto-repeat and the mouse wheel, and tells its owner every new position
// as event 90 (OVEventWnd::FireEvent; the owner binds it with BindCommand).
//
// Drawing: the elements "HorizontalBackground" / "VerticalBackground",
// "HorizontalHandle" / "VerticalHandle" and the four arrows of the skin section
// "Scrollbar", each with its part's state (0 normal, 1 hot, 2 pressed, 3 disabled);
// without them, drawn fallbacks in the skin colours 0 to 3.
//
// OVScrollCorner is the square where a vertical and a horizontal bar meet.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVToolsServices.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/framework/windows/OVWndRef.h"

class OVScrollBar : public OVControlWnd {
 public:
  // The event code every position change fires.
  static constexpr int kPositionEvent = 90;
  // Timers: track paging and arrow repeat.
  static constexpr UINT_PTR kTrackTimer = 100;
  static constexpr UINT_PTR kArrowTimer = 101;

  // Parts (also the action being carried out).
  enum Part : int {
    kNone = 0,
    kThumb = 1,
    kTrack = 2,
    kBackArrow = 3,     // left or up
    kForwardArrow = 4,  // right or down
    kWheelBack = 5,
    kWheelForward = 6,
  };
  // Visibility modes.
  enum Mode : int { kAutomatic = 1, kAlwaysShown = 2, kNeverShown = 3 };

  // skin: the skin service to draw with (none: the drawn fallbacks).
  explicit OVScrollBar(OVSkinService* skin);

  const char* GetClassName() const override;
  // "OVScrollBar", then the base's test.
  bool IsKindOf(const char* className) const override;

  // Stores the owner's client rectangle when given. Scrollable: page > 0, maximum -
  // minimum >= page, and two buttons fit the stored rectangle's width (horizontal) or
  // height. With ignoreMode the answer is scrollable; otherwise mode 2 gives true, 3
  // false, 1 scrollable.
  bool IsNeeded(const RECT* ownerClient, bool ignoreMode);
  // A null record counts as all zero. A page of 0 with a maximum above 0 other than 100
  // becomes 1; a page below 1 or a range smaller than the page zeroes the record. True
  // when size, mask, minimum, maximum, page or position changed (the record, track
  // position included, is then stored).
  bool SetScrollInfo(const SCROLLINFO* record);
  // SetScrollInfo, shown (without activation) when show is set and the bar is wanted,
  // else hidden; repainted when the record changed. True.
  bool Update(const SCROLLINFO* record, bool show);
  // Clamped to minimum .. maximum - page + 1 (the minimum without a page); a change is
  // stored and fired as event 90; repainted when asked. True when the position changed.
  bool SetPosition(int position, bool repaint);
  // Fires event 90 with the current position.
  void NotifyPosition(bool repaint);
  int GetPosition() const { return record_.nPos; }
  const SCROLLINFO& GetScrollInfo() const { return record_; }
  // True when the mode changed.
  bool SetMode(int mode);
  int GetMode() const { return mode_; }
  void SetLineSize(int pixels) { lineSize_ = pixels; }
  // Arrows and wheel move by a whole page.
  void SetPageSteps(bool on) { pageSteps_ = on; }
  // eventTarget receives the position events; focusOwner gates scrolling by its enabled
  // state and gets the focus back after a click.
  void SetTargets(const OVWndRef& eventTarget, const OVWndRef& focusOwner, bool horizontal);
  bool IsHorizontal() const { return horizontal_; }
  // The bar's thickness and each arrow's length: the background element's height
  // (horizontal) or width; without it SM_CYHSCROLL or SM_CXVSCROLL.
  int GetButtonSize();
  // One wheel step of delta (120 a notch; positive scrolls back). False while another
  // action runs.
  bool ScrollByWheel(int delta);
  // The part under (x, y) (client coordinates) and where on the thumb it was grabbed.
  // SHIFT held on the track grabs the thumb at its middle.
  int HitTestPart(int x, int y, int* grab);
  // The thumb's rectangle for the current record (empty when there is none).
  RECT GetThumbRect();

  // ---- Event operations ----
  LRESULT OnTimer(UINT_PTR id) override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  LRESULT OnMouseMove(int x, int y) override;
  void OnMouseLeave() override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  // The mouse was taken from the host during a press (a modal run, another window): the
  // press ends and the arrow and track repeats stop.
  LRESULT OnCaptureChanged(const OVWndRef& getsCapture) override;
  LRESULT OnMouseWheel(int delta, int x, int y) override;
  int GetCursorAt(int x, int y) override;
  // Fast clicks repeat the arrows rather than counting as double clicks.
  bool AcceptsDoubleClick() override;

 private:
  // Carries out the current action for the pointer at (x, y).
  void DoAction(int x, int y, bool repaint);
  // Length along the axis.
  int AxisLength();
  // Thumb length and start along the axis for the current record.
  void GetThumbSpan(int* start, int* length);
  // The pointer in client coordinates.
  POINT CursorInClient();
  int PartState(int part, int hotPart);
  void DrawPart(OVCanvas* canvas, const RECT& rect, const wchar_t* element, int state, int arrowDirection);
  OVSkinElement* GetElement(const wchar_t* name);

  OVSkinService* skin_;
  bool horizontal_ = false;
  SCROLLINFO record_{};
  bool pressed_ = false;
  OVWndRef eventTarget_;
  OVWndRef focusOwner_;
  int action_ = kNone;
  int grab_ = 0;
  RECT thumbRect_{0, 0, 0, 0};
  RECT ownerClient_{0, 0, 0, 0};
  int mode_ = kAutomatic;
  int lineSize_ = 1;
  bool pageSteps_ = false;
  float wheelFactor_ = 1.0f;
  OVString section_;
};

// The square between a vertical and a horizontal bar: element "Stump" of the section, or
// skin colour 1 without it.
class OVScrollCorner : public OVControlWnd {
 public:
  explicit OVScrollCorner(OVSkinService* skin);
  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;

 private:
  OVSkinService* skin_;
  OVString section_;
};

// The scroll offset that keeps a band (top .. bottom) of a scrolled extent in view, shared
// with the edit control: with h = bottom - top, low = start + size - h and high =
// max(0, extent - size), the result starts from currentOffset, or with centre from low
// + round((extent - size - low) x (1 - fraction)) (halves away from zero); it is raised
// to low, lowered to high, and raised to 0 unless negative results are allowed.
int ComputeScrollThumbOffset(int top, int bottom, int currentOffset, int extent, int start, int size, bool centre,
                             bool allowNegative, double fraction);
