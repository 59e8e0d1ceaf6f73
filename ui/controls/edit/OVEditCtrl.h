#pragma once
// OVEditCtrl: the framework's own text field, a windowless control that draws and edits
// its text itself. One class serves as a single-line field (plain, password or
// read-only), a multi-line field with a vertical scroll bar, a search box with skinned
// menu, clear and go buttons (frameStyle 1) and a field with a drop-down arrow
// (frameStyle 2, the text part of the combo box); design view shows mark-up formatted.
// The text model is its secondary base OVEditCore (OVEditCore.h).
//
// Events (OVEventWnd::FireEvent on the control): 20 text changed, 21 text changed after
// the change delay (timer 1), 22 editing ended, 23 Enter with notifyEnter, 1000 Enter in
// a single-line field, 1001 Escape ended editing, 1002 the focus left the control.
// Timer 2 blinks the caret at the user's blink rate while editing.
//
// Files: OVEditCtrl.cpp (creation, buttons, layout, sizes, focus rules),
// OVEditCtrlInput.cpp (keys, characters, mouse, focus, timers), OVEditCtrlPaint.cpp
// (colours, frame, cells, cue text, caret, cursor, tip text).
//
// Ownership: the control owns its core, its buttons and scroll bars (windowless
// children), its bold font.
//
// Threading: the UI thread.

#include <windows.h>

#include "ui/controls/edit/OVEditCore.h"
#include "ui/framework/windowless/OVControlWnd.h"
#include "ui/lists/scrollbars/OVScrollBarPair.h"

class OVEditCtrl : public OVControlWnd, public OVEditCore {
 public:
  // Cursor ids GetCursorAt answers.
  static constexpr int kArrowCursor = 32512;
  static constexpr int kBeamCursor = 32513;
  static constexpr int kHandCursor = 32649;

  // Takes the focus; the text inset from the skin ("Frame::Edit" "Indent", default
  // 4, 0, 4, 0).
  OVEditCtrl();
  // The suggestion controller goes first, so that no search reads the field while it
  // is taken apart. A derived field whose GetAutoCompleteList reads its own members calls
  // DestroySuggestions at the start of its own destructor.
  ~OVEditCtrl() override;

  const char* GetClassName() const override;
  // "OVEditCtrl", then "OVControlWnd" and the base's test.
  bool IsKindOf(const char* className) const override;
  // OVControlWnd::Create (parent) and the control id.
  bool Create(const OVWndRef& parent, int id);
  using OVControlWnd::Create;

  // ---- Primary operations ----
  // The default font, the four hidden buttons with their clicks bound.
  void Initialize() override;
  // Timer 1 and its pending event go, then the base's timers.
  void KillAllTimers() override;
  bool Enable(bool enable) override;
  // The plain text (GetText (false, 0)); SetText (text, 1, 0).
  OVString GetText() override;
  void SetText(const wchar_t* text) override;
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The arrows; Tab with tabs allowed or a completion to take; Enter in a multi-line field
  // or when asked for; Escape while its suggestion list shows, or while editing when
  // wantsEscape is set (an in-place editor cancels with it): any other field leaves Escape
  // to its dialog, which closes at the first press (the focus leaving the field ends its
  // editing). Other keys as the suggestion list wants them.
  bool WantsKey(int virtualKey) override;
  // A read-only control only with a drop-down button.
  bool CanTakeFocus() override;
  // A bold copy made, the measure cache emptied, then the base.
  void SetFontObject(OVFont* font, bool redraw, bool owned) override;
  // The "title" of a link under the point, else the base's.
  OVString GetTipTextAt(int x, int y) override;

  // ---- The control's own operations ----
  virtual bool IsSpecial() { return false; }
  // The vertical bar moved: scrollY follows.
  virtual void OnScrolled();
  // Paints the frame and background; false tells the caller not to paint the content.
  virtual bool PaintFrame(OVCanvas* canvas, const RECT& rect, bool content);
  virtual bool PaintCue(OVCanvas* canvas);
  virtual bool HandleLButtonDown(int x, int y, const OVEditPosition& position);
  // The context menu below the menu button (search look).
  virtual void ShowButtonMenu();
  virtual void ClearAndEdit();
  virtual void GoButtonClicked();
  virtual void DropDownButtonClicked();
  // Ctrl going down or up repaints the lines under the pointer (Ctrl-links); true.
  virtual bool OnModifierKey(int key, UINT message);

  // ---- The text interface as a window ----
  OVEditCtrl* GetWindow() override { return this; }
  OVFont* GetFont() override;
  using OVControlWnd::GetFont;
  bool IsEnabled() override { return OVControlWnd::IsEnabled(true); }
  bool IsEnabled(bool withParents) override { return OVControlWnd::IsEnabled(withParents); }
  void RequestLayout() override;
  bool HandleKey(int key, bool ctrl, bool shift) override;
  bool LayoutScrollBars(const RECT& rect) override;
  bool UpdateScrollBars() override;
  // The autocompletion popup of this field (OVAutoCompletePopup).
  OVEditSuggestions* CreateSuggestions() override;

  // ---- Event operations ----
  LRESULT OnTimer(UINT_PTR id) override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  void OnLayout(OVRect* layout) override;
  void TrackMouse(int x, int y) override;
  LRESULT OnLButtonDown(int x, int y) override;
  LRESULT OnLButtonUp(int x, int y) override;
  void OnLButtonDblClk(int x, int y) override;
  void OnTripleClick(int x, int y) override;
  LRESULT OnMouseWheel(int delta, int x, int y) override;
  LRESULT OnKeyDown(int key, int repeat, int flags) override;
  LRESULT OnKeyUp(int key, int repeat, int flags) override;
  LRESULT OnChar(int character, int repeat, int flags) override;
  bool OnContextMenu(const OVWndRef& window, int screenX, int screenY) override;
  LRESULT OnSetFocus(const OVWndRef& lostFocus) override;
  LRESULT OnKillFocus(const OVWndRef& getsFocus) override;
  int GetCursorAt(int x, int y) override;
  LRESULT OnSysColorChange() override;

  // ---- For the painting and the tests ----
  // Recomputes the colours of the look unless customColours.
  void UpdateColours();
  // Shows the caret at the caret position (while editing).
  void UpdateCaret();
  OVScrollBarPair& GetScrollBars() { return scrollBars_; }
  const RECT& GetIndent() const { return indent_; }
  // The ctrl key test; tests may replace it.
  bool (*isCtrlDown)() = nullptr;

 private:
  // More than one token, or one that is not empty.
  bool HoldsText() const;
  void PaintCells(OVCanvas* canvas, const RECT& clip, int cursorX, int cursorY);
  // One cell of a line the clip reaches (canvas coordinates), unless it lies outside it.
  void PaintCell(OVPicture* picture, const RECT& clip, int index, const RECT& line, int hoverFirst, int hoverEnd,
                 OVFont* controlFont, POINT origin);
  void InvalidateLinesAt(int x, int y);
  bool CtrlDown();
  // After a caret movement by keys.
  void FinishMovement(bool hadSelection);
  void MoveTo(const OVEditPosition& target, bool extend);

  OVScrollBarPair scrollBars_;
  RECT indent_{4, 0, 4, 0};
  RECT menuBand_{0, 0, 0, 0};
  POINT lastMouse_{-1, -1};
  // The first unit of a pair above U+FFFF typed, held until the second arrives, so that
  // the pair goes in (and is undone) as one character; 0 for none.
  wchar_t heldHighSurrogate_ = 0;
  // Where the client area lies on the canvas, and the pointer, while a paint runs.
  POINT paintOrigin_{0, 0};
  POINT paintCursor_{-1, -1};
  bool scrollBarsBound_ = false;
  // The field at its last full layout: laid out at all, holding text, its client area.
  bool laidOut_ = false;
  bool laidHasText_ = false;
  RECT laidClient_{0, 0, 0, 0};
};
