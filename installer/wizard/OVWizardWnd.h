#pragma once
// OVWizardWnd: a popup that shows one page (OVWizardPage) at a time under a header that
// names it (a control container: the page's heading in bold, its description below) and
// above a row of buttons, Back, Next and Cancel, in a button bar (OVWizardButtonBar)
// under a thin separator. Next and Back move through the page list, passing pages that
// say they take no part in this run (IsActive false); going past the last page finishes
// the wizard (modal result 1), Cancel or closing the window cancels it (result 2).
//
// Pages are kept in a list of entries (page, owned); an owned page is deleted with its
// entry. A page's window is made the first time the wizard arrives at it (before it is
// asked whether it is active, so its Initialize has always run) and lives until the
// wizard is destroyed: leaving a page hides it with its choices.
//
// Private messages: 0x889D moves back and 0x889E moves on, as Back and Next would
// without their 300 ms guard; pages post them (Next with postLater) to change the page
// from inside their own handlers.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "system/diagnostics/OVStopwatch.h"
#include "ui/framework/popups/OVControlsWnd.h"
#include "ui/framework/popups/OVPopupWnd.h"

class OVButton;
class OVControlContainer;
class OVStatic;
class OVWizardPage;

// The wizard's row of buttons: a child window whose buttons stand at its left and right
// edges; a button whose visibility entry is false is left out of the layout. Its
// buttons take their control ids from a block of 100 that the owner reserves for it, so
// they never meet the owner's own.
class OVWizardButtonBar : public OVControlsWnd {
 public:
  static constexpr const wchar_t* kWindowClass = L"Orvane Control Class";
  static constexpr int kReservedIds = 100;

  OVWizardButtonBar();
  ~OVWizardButtonBar() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // Remembers owner, takes a block of control ids from it and creates the bar as its
  // child (class "Orvane Control Class", visible, empty rectangle). False when owner is
  // null or creation failed.
  bool Create(OVCompositeWnd* owner);
  // A push button made by the control factory, appended to the right-aligned buttons;
  // empty when no button could be made.
  OVWndRefT<OVButton> AddButton(const OVString& caption);
  // The same at the left edge.
  OVWndRefT<OVButton> AddLeftButton(const OVString& caption);
  // Sets the button's entry of the visibility map (a button without one is visible)
  // and hides or shows it; the next layout leaves a hidden one out.
  void SetButtonVisible(const OVWndRef& button, bool visible);
  bool IsButtonVisible(const OVWndRef& button) const;

  // ---- Event operations ----
  // The left-aligned buttons from the left edge, the right-aligned ones from the right
  // edge (last first), each at its measured width over the bar's height.
  void OnLayout(OVRect* layout) override;
  // Forwards WM_COMMAND with the id (other parameters 0) to the owner.
  void OnCommand(int id) override;

 private:
  OVWndRef owner_;
  OVObjArray<OVWndRef> leftButtons_;
  OVObjArray<OVWndRef> rightButtons_;
  // Buttons made invisible, by window (a button not listed is visible).
  OVPtrArray hiddenButtons_;
};

// One entry of the wizard's page list: an owned page is deleted with it.
struct OVWizardPageEntry {
  OVWizardPage* page = nullptr;
  bool owned = false;
  ~OVWizardPageEntry();
};

class OVWizardWnd : public OVPopupWnd {
 public:
  static constexpr UINT kBackMessage = 0x889D;
  static constexpr UINT kNextMessage = 0x889E;
  // Back and Next do nothing this soon after a page change.
  static constexpr int kButtonGuardMs = 300;
  static constexpr int kHeaderHeight = 60;
  static constexpr int kSeparatorHeight = 2;
  static constexpr int kPageWidth = 500;
  static constexpr int kPageHeight = 300;
  // The event code of a button's click.
  static constexpr int kClickEvent = 70;

  OVWizardWnd();
  // Deletes the owned pages still listed (a wizard whose window was destroyed has
  // emptied its list already).
  ~OVWizardWnd() override;

  const char* GetClassName() const override;
  bool IsKindOf(const char* className) const override;

  // ---- Pages ----
  // Inserts an entry at position (negative or past the end: appended).
  void AddPage(OVWizardPage* page, bool owned, int position = -1);
  // The page at index (-1: the current page); null outside the list.
  OVWizardPage* GetPage(int index) const;
  int GetPageCount() const { return pages_.GetCount(); }
  // The page's index in the list, -1 when it is not there.
  int IndexOfPage(const OVWizardPage* page) const;
  int GetCurrentIndex() const { return current_; }

  // Moves to target: leaves the current page (which may refuse), then walks from target
  // in the direction of travel to the first page that is active and shows it; past the
  // last page the wizard finishes. False when nothing changed.
  bool GoToPage(int target, bool relayout);
  // With postLater posts 0x889E and answers true; otherwise, unless the current page
  // refuses (CanGoNext), GoToPage (current + 1).
  bool Next(bool postLater);
  // Captions, enabled states and the header from the current page.
  void UpdatePageChrome();
  // The keyboard focus to the Cancel button; false without one.
  bool FocusCancelButton();

  // The chrome, for pages and tests; empty before Initialize.
  const OVWndRefT<OVButton>& GetBackButton() const { return backButton_; }
  const OVWndRefT<OVButton>& GetNextButton() const { return nextButton_; }
  const OVWndRefT<OVButton>& GetCancelButton() const { return cancelButton_; }
  const OVWndRefT<OVControlContainer>& GetHeader() const { return header_; }
  const OVWndRefT<OVWizardButtonBar>& GetButtonBar() const { return buttonBar_; }
  const OVString& GetHeading() const { return heading_; }
  const OVString& GetDescription() const { return description_; }

  // ---- Primary interface ----
  // The popup's setup, the header, the button bar with Back, Next and Cancel, the
  // separator, the focus on Next, the size of a 500 x 300 page area; then the first
  // page. False when no page could be shown.
  void Initialize() override;
  // Takes every page off the child list, destroys the page windows and empties the list
  // (deleting the owned pages), then the popup's teardown.
  void KillAllTimers() override;
  // The layout window's size plus three gap units, the button band (the skin's window
  // frame metric), the header and the separator.
  SIZE CalcWindowSize(int clientWidth, int clientHeight, bool pad) override;
  // 0x889D and 0x889E; the rest goes to the popup.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The title of the current page.
  OVString GetCaption() override;
  // Empty: no placement is saved.
  OVString GetSettingsName() override;
  // The window size of a GetPageSize page area, from Initialize on: the wizard opens at
  // it.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;

  // ---- Operations appended to the primary interface (slot order) ----
  // The buttons; Back and Next do nothing within 300 ms of a page change or when the
  // current page refuses.
  virtual void OnBack();
  virtual void OnNext();
  virtual void OnCancelClicked();
  // Ends the modal run with 1 (a child wizard sends WM_COMMAND IDOK to its parent's
  // parent instead).
  virtual void Finish();
  // Tells the current page (OnCancel, OnHidden), then ends with 2 (WM_COMMAND IDCANCEL
  // as a child wizard).
  virtual void Cancel();
  // 500 x 300.
  virtual SIZE GetPageSize();

  // ---- Event operations ----
  // Cancel.
  LRESULT OnClose() override;
  // IDCANCEL cancels the wizard.
  void OnCommand(int id) override;
  // Header at the top, the button band at the bottom with the separator above it, the
  // current page over the rest; the other page windows hidden.
  void OnLayout(OVRect* layout) override;

 protected:
  OVObjArray<OVWizardPageEntry> pages_;
  int current_ = -1;

 private:
  // Creates the page's window inside the wizard.
  bool CreatePageWindow(OVWizardPage* page);
  // Removes the entry at index (deleting an owned page).
  void RemovePageAt(int index);
  // The ends of Finish and Cancel.
  void EndWizard(int result);
  // Back (-1) or Next (+1) as the private messages ask.
  void Step(int direction);

  OVWndRefT<OVControlContainer> header_;
  OVWndRefT<OVButton> backButton_;
  OVWndRefT<OVButton> nextButton_;
  OVWndRefT<OVButton> cancelButton_;
  OVWndRefT<OVStatic> separator_;
  OVWndRefT<OVWizardButtonBar> buttonBar_;
  OVString title_;
  OVString heading_;
  OVString description_;
  OVStopwatch pageTimer_;
  SIZE initialSize_{-1, -1};
  bool showButtonBar_ = true;
};
