#pragma once
// OVSuggestionJob: what the suggestion popup asks of a search job. A job is a thread
// that turns a query into an OVSuggestionResults set, publishes it under its lock, and
// tells the popup window (OVSuggestionPopupWnd::OnResultsReady) on the UI thread; the
// concrete jobs (the edit fields' autocompletion) supply the search and the execution.
// The hooks answer their defaults here: no job is exclusive, searches empty queries or
// shows empty groups, and every job shows its top three.
//
// Lock: the job's lock guards the published set and the finished flag; the popup holds
// it while it reads them (Lock / GetPublishedResults / IsFinished).
//
// Threading: every operation below runs on the UI thread; only the search itself runs
// on the job's thread.

#include "core/OVCriticalSection.h"
#include "core/OVString.h"
#include "system/threads/OVThread.h"
#include "ui/controls/suggest/OVSuggestionResults.h"

class OVSuggestionPopup;

class OVSuggestionJob : public OVThread {
 public:
  // controller: the popup the job reports to (not owned). The published set starts empty.
  explicit OVSuggestionJob(OVSuggestionPopup* controller);
  ~OVSuggestionJob() override;

  // Starts or answers a search for query. True.
  virtual bool Search(const OVString& query) = 0;
  // Runs a chosen result; the caller keeps result and deletes it afterwards.
  virtual bool Execute(OVSuggestionResult* result) = 0;
  virtual bool ClearCache() = 0;
  virtual bool ResetMode() { return true; }
  // The title of the job's group (empty: the rows hang under the root); italic: the
  // title row is drawn in italics instead of bold.
  virtual void GetGroupTitle(OVString& title, bool searching, int count, bool& italic) = 0;
  virtual bool ShowsEmptyGroup() { return false; }
  virtual bool SearchesEmptyQuery() { return false; }
  virtual bool IsExclusive() { return false; }
  virtual bool ShowsTopResults() { return true; }

  // ---- Published state, read under the lock ----
  OVCriticalSection& GetLock() { return lock_; }
  // Never null; the job keeps its reference (take one to keep it).
  OVSuggestionResults* GetPublishedResults() const { return published_; }
  // The published set answers the current query.
  bool IsFinished() const { return finished_; }
  OVSuggestionPopup* GetController() const { return controller_; }

 protected:
  // Replaces the published set (taking over the caller's reference) and the finished
  // flag; the caller holds the lock.
  void Publish(OVSuggestionResults* results, bool finished);

 private:
  OVCriticalSection lock_;
  OVSuggestionPopup* controller_;
  OVSuggestionResults* published_;
  bool finished_ = false;
};
