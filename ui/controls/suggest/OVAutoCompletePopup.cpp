#include "ui/controls/suggest/OVAutoCompletePopup.h"

#include <algorithm>

#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/suggest/OVAutoCompleteJob.h"

OVAutoCompletePopup::OVAutoCompletePopup(OVEditCtrl* edit) : edit_(edit) {}

// The jobs must end before the field they read goes; the base's destructor would stop
// them only after this object's part is gone.
OVAutoCompletePopup::~OVAutoCompletePopup() { StopJobs(true, true, true); }

void OVAutoCompletePopup::CreateJobs() {
  OVSuggestionPopup::CreateJobs();
  AddJob(new OVAutoCompleteJob(this));
}

void OVAutoCompletePopup::Query(const OVString& word, const OVWndRef& anchor) {
  // The candidates may depend on the text before the word (a path field offers the
  // entries of the folder typed so far): once that text changed, answers kept for a word
  // answer another folder, and neither the cache nor a refinement may serve the query.
  OVString context;
  if (edit_ != nullptr) {
    const OVString text = edit_->OVEditCore::GetText(false, 0);
    context = text.Left(std::max(0, text.GetLength() - word.GetLength()));
  }
  if (context != context_) {
    StopJobs(false, true, false);
    context_ = context;
  }
  OVSuggestionPopup::Query(word, anchor);
}

bool OVAutoCompletePopup::HandleKey(int key) { return OVSuggestionPopup::HandleKey(key); }

bool OVAutoCompletePopup::WantsKey(int key) { return OVSuggestionPopup::WantsKey(key); }

void OVAutoCompletePopup::OnFocusLost() { CheckMouseAndFocus(); }

bool OVAutoCompletePopup::HasFocus() { return OVSuggestionPopup::HasFocus(false); }

bool OVAutoCompletePopup::IsShown() { return IsVisible(); }

bool OVAutoCompletePopup::ActivateSelection(bool hideIfNone) {
  return OVSuggestionPopup::ActivateSelection(hideIfNone);
}

bool OVAutoCompletePopup::Hide() { return OVSuggestionPopup::Hide(); }
