#include "ui/controls/suggest/OVAutoCompleteJob.h"

#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/suggest/OVAutoCompletePopup.h"

namespace {

// The block size of the duplicate set's node pool.
constexpr int kSeenPoolBlockSize = 0x10000;

}  // namespace

OVAutoCompleteJob::OVAutoCompleteJob(OVAutoCompletePopup* controller)
    : OVSuggestionJob(controller), autoComplete_(controller) {}

OVAutoCompleteJob::~OVAutoCompleteJob() { Stop(-1); }

bool OVAutoCompleteJob::DoSearch() {
  candidates_.RemoveAll();
  OVEditCtrl* edit = autoComplete_ != nullptr ? autoComplete_->GetEdit() : nullptr;
  if (edit != nullptr) edit->GetAutoCompleteList(candidates_);

  OVInt64Set seen;
  seen.UseBlockPool(true, kSeenPoolBlockSize);
  OVSuggestionResults* results = GetBuildingResults();
  const OVString& query = GetQuery();
  for (int i = 0; i < candidates_.GetCount(); ++i) {
    if (IsStopRequested()) return false;
    const OVString& candidate = candidates_[i];
    float score = 1.0f;
    if (!query.IsEmpty()) {
      score = ScoreMatch(candidate, false);
      if (score <= 0.0f) continue;
    }
    if (!seen.Add(OVString::Hash64(candidate.GetText(), false))) continue;
    OVString data;
    data.FromInt(i);
    results->Add(new OVSuggestionResult(candidate, score, data));
    if (results->GetCount() > kShortQueryLimit && query.GetLength() < kShortQueryLength) {
      // Too many to be of help: typing on narrows them.
      results->Clear();
      results->SetTruncated(true);
      break;
    }
    if (results->GetCount() >= kResultLimit) {
      results->SetTruncated(true);
      break;
    }
  }
  if (results->GetCount() == 1) {
    const OVString& only = results->GetAt(0)->text;
    if (only == query || only.CompareNoCase(query.GetText()) == 0) results->Clear();
  }
  return true;
}

bool OVAutoCompleteJob::ExecuteResult(OVSuggestionResult* result) {
  OVEditCtrl* edit = autoComplete_ != nullptr ? autoComplete_->GetEdit() : nullptr;
  if (edit == nullptr || result == nullptr) return false;
  const OVString text = edit->OVEditCore::GetText(false, 0);
  const OVString word = text.RightOfLastAny(edit->GetWordSeparators());
  // The owner hears of the new text and may remove the field, which deletes its popup
  // and this job with it: nothing of them is touched once the field went.
  OVWndDestroyWatch watch(edit);
  edit->OVEditCore::SetText(text.Left(text.GetLength() - word.GetLength()) + result->text, 1, 0);
  if (watch.IsDestroyed()) return true;
  edit->ResetToEnd();
  edit->Activate(nullptr, 0);
  if (watch.IsDestroyed()) return true;
  autoComplete_->Hide();
  edit->FireEvent(OVEditCore::kCompletionAccepted, false, 0);
  return true;
}
