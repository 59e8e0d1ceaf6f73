#pragma once
// OVSuggestionPopup: the controller of the drop-down list of completions under an edit
// field. The edit control owns it, passes every query (the word being completed) with
// its own window as the anchor, offers it every key first, and asks it about keys and
// the focus. The controller owns its search jobs (OVSuggestionJob, made by CreateJobs on
// the first query) and the popup window (OVSuggestionPopupWnd), which exists only while
// the popup shows.
//
// A process-wide busy flag is set while a job runs a chosen result: queries then only
// hide the popup, so that text the execution writes into the edit control cannot open
// it again.
//
// Threading: the UI thread; the jobs search on their own threads and report through the
// thread-event dispatcher.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "ui/controls/suggest/OVSuggestionJob.h"
#include "ui/controls/suggest/OVSuggestionPopupWnd.h"
#include "ui/framework/windows/OVWndRef.h"

class OVSuggestionPopup {
 public:
  // Limits of the popup's placement.
  static constexpr int kMinHeight = 16;
  static constexpr int kMaxHeight = 320;
  static constexpr int kExtraHeight = 16;
  static constexpr int kExtraWidth = 150;
  // How far the mouse may wander around the field and the popup.
  static constexpr int kWatchMargin = 100;

  OVSuggestionPopup();
  // Stops and deletes the jobs (caches cleared, modes reset) and destroys the window.
  virtual ~OVSuggestionPopup();
  OVSuggestionPopup(const OVSuggestionPopup&) = delete;
  OVSuggestionPopup& operator=(const OVSuggestionPopup&) = delete;

  // ---- Virtual operations, in slot order ----
  // Fills the job array; here it is emptied.
  virtual void CreateJobs();
  // The list opens with its first row selected; false here.
  virtual bool SelectsFirstResult();
  // The anchor window's rectangle in screen coordinates.
  virtual RECT GetAnchorRect();
  virtual bool AcceptsQuery(const OVString& text);  // true

  // ---- Called by the edit control ----
  // A new query: the word to complete and the edit control's window. True.
  bool Query(const OVString& text, const OVWndRef& anchor);
  // Offered every key before the edit control; true consumes it.
  bool HandleKey(int virtualKey);
  // Whether the edit control must claim the key from dialog navigation: while shown, the
  // arrows, Enter and Escape (which closes it), Tab with a row selected.
  bool WantsKey(int virtualKey);
  // Runs the selected result row, or expands or collapses a selected row with children
  // (true). Without a selected row: false, the popup hidden when hideIfNone.
  bool ActivateSelection(bool hideIfNone);
  bool IsVisible();
  // The focus window is the popup window or inside it; withAnchor: or the anchor.
  bool HasFocus(bool withAnchor = false);
  // Hides the popup when the mouse left the watch rectangle and moved more than 100
  // pixels from where it was when the popup was placed, or when neither the popup nor
  // the anchor has the focus. True when it hid the popup.
  bool CheckMouseAndFocus();
  // Stops the jobs, clears their caches, resets their modes and destroys the window.
  // True.
  bool Hide();
  // Stop requests to all jobs, then waits for each; then optionally ClearCache and
  // ResetMode on each, and optionally deletes them.
  void StopJobs(bool deleteJobs, bool clearCaches, bool resetModes);
  // The first job whose IsExclusive is true; -1 for none.
  int FindExclusiveJob();
  // Fills and places the window (also 50 ms after a job reported results).
  void Refresh();

  // ---- State ----
  int GetJobCount() const { return jobs_.GetCount(); }
  // Null outside 0..count-1.
  OVSuggestionJob* GetJob(int index) const;
  OVSuggestionPopupWnd* GetPopupWindow() const { return window_; }
  const OVString& GetQuery() const { return query_; }
  RECT GetWatchRect() const { return watchRect_; }

  // The process-wide busy flag (a job runs a chosen result).
  static bool IsBusy();
  static void SetBusy(bool busy);

 protected:
  // Takes ownership of job (CreateJobs of a derived controller).
  void AddJob(OVSuggestionJob* job);

 private:
  // The key handling of the arrow and page keys (no Shift or Ctrl).
  void HandleNavigationKey(int virtualKey);
  // A row the list's selection could move onto: neither excluded nor hidden.
  OVListItem* GetFirstRow(OVSuggestionList* list);
  OVListItem* GetLastRow(OVSuggestionList* list);

  OVSuggestionPopupWnd* window_ = nullptr;
  OVTypedArray<OVSuggestionJob*> jobs_;
  OVWndRef anchor_;
  OVString query_;
  bool firstQueryPending_ = true;
  RECT watchRect_{0, 0, 0, 0};
  POINT cursorAtShow_{0, 0};
  bool hiding_ = false;
};
