#pragma once
// OVSuggestionPopupWnd: the borderless, never activated popup window of class "Orvane
// Popup Class" that shows a suggestion popup's results in its list (OVSuggestionList,
// filling the client area). Timer 1 (250 ms) checks the mouse and the focus; timer 2
// (50 ms, armed by OnResultsReady) refreshes the popup once for several job reports.
//
// Ownership: the controller (OVSuggestionPopup) owns the window object; the window holds
// one reference to every result set it shows, because its rows point into them.
//
// Threading: the UI thread.

#include "core/OVArray.h"
#include "ui/controls/suggest/OVSuggestionList.h"
#include "ui/controls/suggest/OVSuggestionResults.h"
#include "ui/framework/popups/OVPopupWnd.h"

class OVSuggestionPopup;

class OVSuggestionPopupWnd : public OVPopupWnd {
 public:
  static constexpr UINT_PTR kCheckTimer = 1;
  static constexpr UINT kCheckMs = 250;
  static constexpr UINT_PTR kRefreshTimer = 2;
  static constexpr UINT kRefreshMs = 50;

  explicit OVSuggestionPopupWnd(OVSuggestionPopup* controller);
  ~OVSuggestionPopupWnd() override;

  // Creates the window: extended styles 0x08000084, style 0x82000000, no parent, an
  // empty rectangle. False when creation failed.
  bool CreateSuggestionWindow();
  // Refills the list from the controller's jobs (the exclusive one, else all, in
  // order); shown: some job's group was added.
  void Fill(bool* shown);
  // A job has published results: the popup refreshes 50 ms later.
  void OnResultsReady();
  OVSuggestionList* GetList() const { return list_.Get(); }

  // While a result runs from the list, the window must outlive the call: Release then
  // only hides it and defers its destruction to a posted message.
  void EnterUse() { ++useDepth_; }
  void LeaveUse() { --useDepth_; }
  bool IsInUse() const { return useDepth_ > 0; }
  // Destroys and deletes the window now, or (in use) hides it, forgets the controller
  // and does so from a thread timer once the message loop runs again. The pointer is
  // dead afterwards.
  void Release();

  // ---- Overrides ----
  // The popup's setup, then the list as its child (no border, no horizontal bar, grid
  // look, button space kept, sibling navigation and expand-on-select on) and timer 1.
  void Initialize() override;
  bool WantsDialogKeys() override;  // false: the edit control keeps Enter and Escape
  int GetFrameType() override;      // kFrameDialog: no border, no caption
  LRESULT OnTimer(UINT_PTR id) override;
  void OnLayout(OVRect* layout) override;

 private:
  void ReleaseShownSets();
  static void CALLBACK DisposeTimerProc(HWND hwnd, UINT message, UINT_PTR timer, DWORD time);

  OVSuggestionPopup* controller_;
  OVWndRefT<OVSuggestionList> list_;
  OVTypedArray<OVSuggestionResults*> shownSets_;
  int useDepth_ = 0;
  bool disposing_ = false;
};
