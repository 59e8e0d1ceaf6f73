#pragma once
// OVSuggestionResult and OVSuggestionResults: the answer of one suggestion search. A job
// fills a set on its worker thread and publishes it under its lock; the suggestion popup
// holds a reference to every set it shows, because its rows point at the results inside.
//
// Threading: a set is filled by one thread at a time (the job's worker while it builds,
// then nobody); the reference count is interlocked, so the UI thread and a job may hold
// and release references on different threads.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"

class OVSuggestionResult {
 public:
  OVSuggestionResult() = default;
  OVSuggestionResult(const OVString& text, float score, const OVString& data)
      : text(text), score(score), data(data) {}
  // A new result with the same three values; the caller owns it.
  OVSuggestionResult* Clone() const { return new OVSuggestionResult(text, score, data); }

  OVString text;
  float score = 1.0f;  // 1.0 when not scored
  OVString data;       // the job's own value (the autocompletion: the candidate's index)
};

class OVSuggestionResults {
 public:
  // One reference, held by the creator.
  OVSuggestionResults();
  OVSuggestionResults(const OVSuggestionResults&) = delete;
  OVSuggestionResults& operator=(const OVSuggestionResults&) = delete;

  void AddRef();
  // The set deletes itself when the last reference goes.
  void Release();

  // Takes ownership of result (null is ignored).
  void Add(OVSuggestionResult* result);
  // Destroys every result; the truncated flag is cleared.
  void Clear();
  int GetCount() const { return results_.GetCount(); }
  // Null outside 0..count-1.
  OVSuggestionResult* GetAt(int index) const;

  // The search stopped before seeing every candidate.
  bool IsTruncated() const { return truncated_; }
  void SetTruncated(bool on) { truncated_ = on; }
  // Results that always lead the top three (-1: none).
  void SetPinned(int first, int second) {
    pinned_[0] = first;
    pinned_[1] = second;
  }

  // The three highest scores above 0, best first, of equal scores the earlier one; the
  // pinned results then take the first and second places. -1 for an empty place. An
  // index may lie outside the set (a pinned one); the caller skips those.
  void GetTopThree(int top[3]) const;

  // Orders the results by their texts as the text service compares them (ignoring case;
  // without the tools module, the string manager's comparison without regard to case);
  // equal texts keep their order. The range sort of the lists (OVSortWorker), on the
  // calling thread alone. The pinned indexes stay as they were. Nothing in this system
  // sorts a result set.
  void SortByText();

 private:
  ~OVSuggestionResults();

  OVTypedArray<OVSuggestionResult*> results_;
  bool truncated_ = false;
  int pinned_[2] = {-1, -1};
  volatile LONG references_ = 1;
};
