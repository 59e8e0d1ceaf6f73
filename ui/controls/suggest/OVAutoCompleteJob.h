#pragma once
// OVAutoCompleteJob: the search job of an edit field's autocompletion. On its thread it
// fetches the field's candidates (GetAutoCompleteList), drops duplicates that differ
// only in case, scores the rest against the query and collects them in the candidates'
// order: a short query (1 or 2 characters) shows up to 20 and nothing once more than 20
// match; a longer one up to 100, the set marked truncated at 100. A lone match equal to
// the typed word is not offered. Accepting a result replaces the word after the field's
// last separator.
//
// Threading: DoSearch on the job's thread (candidates_ is its own); the rest on the UI
// thread.

#include "core/OVStringArray.h"
#include "ui/controls/suggest/OVSuggestionJob.h"

class OVAutoCompletePopup;

class OVAutoCompleteJob : public OVSuggestionJob {
 public:
  // A query shorter than this shows nothing once more than kShortQueryLimit match.
  static constexpr int kShortQueryLength = 3;
  static constexpr int kShortQueryLimit = 20;
  // The search stops at this many results (the set then counts as truncated).
  static constexpr int kResultLimit = 100;

  // controller: the popup (not owned) whose field supplies the candidates.
  explicit OVAutoCompleteJob(OVAutoCompletePopup* controller);
  // Stops the search before the candidates go.
  ~OVAutoCompleteJob() override;

 protected:
  // The candidates' search described above; false when a stop was asked for.
  bool DoSearch() override;
  // Replaces the word after the field's last separator by the result's text, puts the
  // caret at the end, makes the field edit again, hides the popup and fires event 24.
  // False without a field. An owner that removes the field on hearing of the new text
  // ends it there (this job is gone then).
  bool ExecuteResult(OVSuggestionResult* result) override;

 private:
  OVAutoCompletePopup* autoComplete_;
  OVStringArray candidates_;
};
