#pragma once
// OVSuggestionJob: a search job of the suggestion popup. Search turns a query into an
// OVSuggestionResults set: at once from the cache, from the empty answer of a query it
// only extends, or on a worker thread (a new thread per search) that runs DoSearch into
// the building set. A finished search publishes the set under the lock, caches it under
// its query and posts event 1; on the UI thread that arms the popup window's refresh.
// Execute runs a chosen result with the busy flag set and a busy window shown.
//
// Concrete jobs supply DoSearch (the worker's search, matching and scoring candidates
// with ScoreMatch) and ExecuteResult; the hooks answer their defaults here (no job is
// exclusive, searches empty queries or shows empty groups; every job caches, refines and
// shows its top three).
//
// Lock: lock_ guards the published set, the building set and the finished flag (the popup
// holds it while it reads them: GetLock / GetPublishedResults / IsFinished) and the cache.
//
// Threading: every public operation runs on the UI thread; DoSearch, ScoreMatch and
// AddCandidate run on the job's thread. The query fields (query, words, single character,
// text service, find flags) are written by Search only after Stop(-1) has ended the
// previous worker, and read by the worker only.

#include <cstdint>

#include "core/OVCriticalSection.h"
#include "core/OVHashTable.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "interfaces/OVToolsServices.h"
#include "system/threads/OVThread.h"
#include "ui/controls/suggest/OVSuggestionResults.h"

class OVSuggestionPopup;

// Query texts, compared exactly (case-sensitive); h = h x 65599 + c over the UTF-16 units.
struct OVSuggestionQueryKeyTraits {
  using Arg = const wchar_t*;
  static uint32_t Hash(const wchar_t* key) { return OVString::GetHash(key, false); }
  static bool Equal(const wchar_t* key, const OVString& nodeKey) { return nodeKey == key; }
  static Arg ArgOf(const OVString& key) { return key.GetText(); }
};

class OVSuggestionJob : public OVThread {
 public:
  // The event a finished search posts (value: DoSearch's result).
  static constexpr int kEventResults = 1;
  // How long Execute's busy window waits before it shows.
  static constexpr int kBusyDelayMs = 50;

  // controller: the popup the job reports to (not owned). Created not started; the
  // published and building sets start empty.
  explicit OVSuggestionJob(OVSuggestionPopup* controller);
  // Stops the search, then frees the sets and the cache.
  ~OVSuggestionJob() override;

  // OVThread::Stop, then the building set's partial results are destroyed (its
  // truncated flag cleared). The result of the worker's Run.
  bool Stop(int timeoutMs) override;

  // ---- Virtual operations, in slot order ----
  // Starts or answers a search for query (see the .cpp for the order of the answers).
  // True.
  virtual bool Search(const OVString& query);
  // Runs a chosen result (the caller keeps it and deletes it afterwards): busy flag set,
  // the popup hidden when HidesPopupOnExecute, a busy window shown around ExecuteResult.
  // The result of ExecuteResult.
  virtual bool Execute(OVSuggestionResult* result);
  // Empties the cache (releasing its sets); the published set no longer counts as the
  // answer of the query, so the next search is not refined from it. True.
  virtual bool ClearCache();
  virtual bool ResetMode() { return true; }
  // The group title's text; empty here (the autocompletion has no title row).
  virtual OVString GetName();
  // The name; while searching followed by GetSearchingSuffix, when finished without
  // results by " (no results)". italic: false.
  virtual void GetGroupTitle(OVString& title, bool searching, int count, bool& italic);
  virtual bool ShowsEmptyGroup() { return false; }
  virtual bool SearchesEmptyQuery() { return false; }
  virtual OVString GetSearchingSuffix() { return OVString(); }
  virtual bool IsExclusive() { return false; }
  virtual bool HidesPopupOnExecute() { return true; }
  virtual bool UsesCache() { return true; }
  virtual bool CanRefine() { return true; }
  virtual bool ShowsTopResults() { return true; }

  // ---- Published state, read under the lock ----
  OVCriticalSection& GetLock() { return lock_; }
  // Never null; the job keeps its reference (take one to keep it).
  OVSuggestionResults* GetPublishedResults() const { return published_; }
  // The published set answers the current query.
  bool IsFinished() const { return finished_; }
  OVSuggestionPopup* GetController() const { return controller_; }
  const OVString& GetQuery() const { return query_; }
  // Queries answered so far (the cache's entries).
  int GetCacheCount();

  // ---- Matching (the worker) ----
  // The candidate's score against the query: 0 for no match, 1.0 for an empty query;
  // in single-character mode 1.0 when the candidate begins with the character. Else
  // every word must be found (at the start only with atStart); the earlier the first
  // word's position and the shorter the candidate, the higher; doubled for every word
  // that also begins a word of the candidate.
  float ScoreMatch(const OVString& candidate, bool atStart);
  // Scores text and appends it (with its index in decimal) to the building set unless it
  // scores 0 or less or its case-folded hash is already in seen. True when appended.
  bool AddCandidate(const OVString& text, bool atStart, OVInt64Set& seen, int index);

 protected:
  // The worker's search into GetBuildingResults; false when it stopped early or failed
  // (nothing is published then).
  virtual bool DoSearch() = 0;
  // Called before each thread start (the result is ignored).
  virtual bool PrepareSearch() { return true; }
  // The work of Execute.
  virtual bool ExecuteResult(OVSuggestionResult* result) = 0;

  // DoSearch, then (when it succeeded and no stop was asked for) the building set is
  // published and cached; posts event 1 in any case.
  bool Run() override;
  // Event 1 arms the popup window's refresh (when the window exists). True.
  bool OnEvent(int code, int value) override;

  // The set the running search fills (the worker's alone until it is published).
  OVSuggestionResults* GetBuildingResults() const { return building_; }
  void SetName(const OVString& name) { name_ = name; }
  // Replaces the published set (taking over the caller's reference; null: a new empty
  // set) and the finished flag; the caller holds the lock.
  void Publish(OVSuggestionResults* results, bool finished);

 private:
  // The query's words, single character, text service and find flags.
  void PrepareQuery(const OVString& query);
  // Stores the query and answers it without a thread when it can: an empty query, a
  // cached one, or one that only extends a query without results. False: a search must
  // run.
  bool AnswerAtOnce(const OVString& query);
  // The text service's Find (a plain search ignoring case without the tools module).
  int FindWord(const OVString& candidate, const OVString& word, int flags);
  // Caches results under query (one more reference); the caller holds the lock.
  void CacheResults(const OVString& query, OVSuggestionResults* results);

  OVCriticalSection lock_;
  OVSuggestionPopup* controller_;
  OVString name_;
  OVString query_;
  OVStringArray words_;
  wchar_t singleChar_ = 0;
  OVTextService* textService_ = nullptr;
  int findFlags_ = 0;
  OVSuggestionResults* published_;
  OVSuggestionResults* building_;
  // One reference per entry.
  OVHashMap<OVString, OVSuggestionResults*, OVSuggestionQueryKeyTraits> cache_;
  bool finished_ = false;
  bool refining_ = false;
};
