#pragma once
// OVDialogWnd: a popup with the standard buttons of a dialog along its bottom edge: OK
// (reading "Done" in done mode), Cancel, Apply, Help and a button at the left, a thin
// separator above them, and the rest of the client area for the content. The modal run
// ends with 1 for OK and 2 for Cancel; closing the window counts as Cancel (as OK in
// done mode). A band control may take the buttons' place.
//
// The buttons come from the control factory (they are windowless controls of the
// controls layer) and fire event code 70 when clicked; OK has control id 1 (IDOK),
// Cancel 2 (IDCANCEL). Captions are the translated "OK", "Done", "Cancel", "Apply",
// "Help" and "Left" unless SetButtonText gave one, by the button ids below.
//
// Private messages: 0x889B runs OnOK and 0x889C OnCancel, so a worker thread ends a
// dialog by posting them (EndOK and EndCancel with post).
//
// Threading: the thread that creates the dialog owns it; only EndOK and EndCancel with
// post may be called from another thread.

#include <windows.h>

#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "ui/framework/popups/OVPopupWnd.h"

class OVButton;
class OVStatic;

// The captions that replace the standard ones, by button id.
class OVDialogButtonMap : public OVHashMap<int, OVString> {
 public:
  // Stores text for id when absent, or over an existing one with replace; whether it
  // stored. Refreshes no caption.
  bool Set(int id, const OVString& text, bool replace) { return SetValue(id, text, replace); }
};

class OVDialogWnd : public OVPopupWnd {
 public:
  // Button ids of the caption map.
  static constexpr int kOKButton = 1;
  static constexpr int kCancelButton = 2;
  static constexpr int kHelpButton = 9;
  static constexpr int kLeftButton = 100;
  static constexpr int kApplyButton = 101;
  // The event code of a button's click.
  static constexpr int kClickEvent = 70;
  static constexpr UINT kEndOKMessage = 0x889B;
  static constexpr UINT kEndCancelMessage = 0x889C;

  OVDialogWnd();
  ~OVDialogWnd() override;

  // ---- Buttons and the band ----
  // Stores text as the caption of button id (replacing an earlier one) and refreshes
  // the captions; before the window exists the text waits for the buttons.
  void SetButtonText(int id, const OVString& text);
  // Each existing button reads its caption-map text, else its translated standard
  // caption.
  void UpdateButtonCaptions();
  // window takes the place of the standard buttons (empty: the buttons come back). The
  // current band control goes back to its previous parent; the new one's parent is
  // remembered and the dialog becomes its parent (a windowless one also joins the
  // child list while it is the band). With relayout the dialog lays itself out. The
  // current band control changes nothing.
  void SetBandControl(const OVWndRef& window, bool relayout);
  // With post: posts 0x889B (0x889C) to the dialog, from any thread. Otherwise OnOK
  // (OnCancel) at once.
  void EndOK(bool post);
  void EndCancel(bool post);

  // Done mode: no Cancel button, OK reads "Done", closing the window counts as OK. Set
  // it before the window is created.
  void SetDoneMode(bool done) { doneMode_ = done; }
  bool IsDoneMode() const { return doneMode_; }

  // The buttons, the separator and the band control; empty when not made.
  const OVWndRefT<OVButton>& GetOKButton() const { return okButton_; }
  const OVWndRefT<OVButton>& GetCancelButton() const { return cancelButton_; }
  const OVWndRefT<OVButton>& GetApplyButton() const { return applyButton_; }
  const OVWndRefT<OVButton>& GetHelpButton() const { return helpButton_; }
  const OVWndRefT<OVButton>& GetLeftButton() const { return leftButton_; }
  const OVWndRefT<OVStatic>& GetSeparator() const { return separator_; }
  const OVWndRef& GetBandControl() const { return bandControl_; }
  const OVDialogButtonMap& GetButtonTexts() const { return buttonTexts_; }

  // ---- Primary interface ----
  // The popup's setup, then the buttons (OK with id 1, Cancel with id 2, then Apply,
  // Help and the left button as asked), each bound to its click handler; the separator
  // with a button band; the captions; the focus on OK.
  void Initialize() override;
  // The layout window's size plus one gap unit, the separator's gap unit and 2 px with
  // a button band, and the default control height for the buttons.
  SIZE CalcWindowSize(int clientWidth, int clientHeight, bool pad) override;
  // 0x889B and 0x889C (answer 1); the rest goes to the popup.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // OnOK.
  void OnEnterKey() override;
  // OnCancel.
  void OnEscapeKey() override;

  // ---- Operations appended to the primary interface ----
  // Lays the standard buttons out in band, each box buttonSize wide (the left button
  // at its own width) and the band high, one gap unit apart: from the right Help,
  // Apply, Cancel, then OK to their left; the left button at the band's left edge.
  virtual void LayoutButtons(OVRect* band, SIZE buttonSize);
  virtual bool HasCancelButton();  // true unless in done mode
  virtual bool HasApplyButton();   // false
  virtual bool HasHelpButton();    // false
  virtual bool HasLeftButton();    // false
  virtual bool HasButtonBand();    // true: the separator line above the buttons
  virtual void OnOK();             // EndModal (1)
  virtual void OnCancel();         // EndModal (2)
  virtual void OnApply();          // nothing
  virtual void OnHelp();           // nothing
  virtual void OnLeftButton();     // nothing
  // The buttons' click handlers: each calls the matching operation above.
  virtual void OnOKClicked();
  virtual void OnCancelClicked();
  virtual void OnApplyClicked();
  virtual void OnHelpClicked();
  virtual void OnLeftClicked();

  // ---- Event operations ----
  // OnOK in done mode, else OnCancel.
  LRESULT OnClose() override;
  // The composite's layout; then, one gap unit inside the edges, the button band at the
  // bottom (its height the tallest of OK, Cancel and Help, their widths the widest)
  // with one gap unit above it, and the 2 px separator one gap unit above that.
  void OnLayout(OVRect* layout) override;

 private:
  // Makes a button through the factory and binds its click to handler.
  OVWndRefT<OVButton> MakeButton(void (OVDialogWnd::*handler)());
  // The text of button id: the caption map's, else the translated standard caption.
  OVString CaptionFor(int id, const wchar_t* standard) const;

  OVWndRefT<OVStatic> separator_;
  OVWndRefT<OVButton> okButton_;
  OVWndRefT<OVButton> cancelButton_;
  OVWndRefT<OVButton> applyButton_;
  OVWndRefT<OVButton> helpButton_;
  OVWndRefT<OVButton> leftButton_;
  OVWndRef bandControl_;
  OVWndRef bandPreviousParent_;
  bool bandAdded_ = false;  // the band control joined the child list through SetBandControl
  OVDialogButtonMap buttonTexts_;
  bool doneMode_ = false;
};
