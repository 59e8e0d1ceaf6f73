/*
 * Answers suggestion queries one at a time and scores the candidates that match them. Search
 * compares the new query with the old one, ends the old worker, and only then lets AnswerAtOnce
 * overwrite the query fields; a thread starts only when no ready answer exists. On the worker,
 * AddCandidate fills the building set through ScoreMatch and FindWord, and Run moves that set into
 * the published place. The published place and each cache entry hold their own reference, so one
 * set can be on show and cached under several queries at once.
 */
#include "ui/controls/suggest/OVSuggestionJob.h"

#include <algorithm>

#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"
#include "ui/controls/suggest/OVSuggestionPopup.h"

namespace {

// A refining search needs a previous query of at least this many characters: one
// character answers in single-character mode, which matches differently.
constexpr int kMinRefinedQueryLength = 2;

// Brackets the process-wide busy flag around the execution of a result, restoring what
// was there before.
class BusyScope {
 public:
  BusyScope() : saved_(OVSuggestionPopup::IsBusy()) { OVSuggestionPopup::SetBusy(true); }
  // Restoring the saved value instead of false lets scopes nest: an inner one saves true and
  // leaves the flag true for the outer one.
  ~BusyScope() { OVSuggestionPopup::SetBusy(saved_); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool saved_;
};

}  // namespace

OVSuggestionJob::OVSuggestionJob(OVSuggestionPopup* controller)
    : OVThread(false, true),
      controller_(controller),
      published_(new OVSuggestionResults()),
      building_(new OVSuggestionResults()) {}

OVSuggestionJob::~OVSuggestionJob() {
  // The search must not outlive the sets it fills.
  Stop(-1);
  ClearCache();
  published_->Release();
  building_->Release();
}

bool OVSuggestionJob::Stop(int timeoutMs) {
  // Waits before taking lock_, because Run needs that lock to finish; holding it during an endless
  // wait would deadlock.
  const bool result = OVThread::Stop(timeoutMs);
  // A stopped search publishes nothing: its partial results go.
  OVLock lock(&lock_);
  building_->Clear();
  return result;
}

void OVSuggestionJob::Publish(OVSuggestionResults* results, bool finished) {
  if (results == nullptr) results = new OVSuggestionResults();
  // Drops only the published place's reference; a set that is also cached lives on.
  published_->Release();
  published_ = results;
  finished_ = finished;
}

void OVSuggestionJob::CacheResults(const OVString& query, OVSuggestionResults* results) {
  // The new reference is taken before the old entry's is released, so caching the same set again
  // under its own query cannot free it.
  results->AddRef();
  OVSuggestionResults* old = nullptr;
  if (cache_.Lookup(query.GetText(), old)) old->Release();
  cache_.SetValue(query.GetText(), results);
}

int OVSuggestionJob::GetCacheCount() {
  OVLock lock(&lock_);
  return cache_.GetCount();
}

void OVSuggestionJob::PrepareQuery(const OVString& query) {
  query_ = query;
  // Two blanks in a row or a leading blank give an empty word, a trailing blank none.
  words_.Split(query, L" ", false, true);
  // Holds the case-folded character, with 0 meaning that the mode is off. "a" turns it on; " a"
  // does not, since its leading blank makes two words.
  singleChar_ = words_.GetCount() == 1 && words_[0].GetLength() == 1 ? OVStringManager::FoldChar(words_[0][0]) : 0;
  textService_ = GetTextService(false);
  findFlags_ = (textService_ != nullptr ? textService_->GetCompareFlags(1) : OVTextService::kIgnoreCase) +
               OVTextService::kFindIgnoreMarks;
}

bool OVSuggestionJob::Search(const OVString& query) {
  {
    OVLock lock(&lock_);
    const OVString& previous = query_;
    // Decided before AnswerAtOnce, which resets finished_ and replaces query_. "re" followed by
    // "rep" qualifies, "r" followed by "re" does not. A truncated set is refused because it may
    // lack matches. The prefix comparison is case-sensitive.
    refining_ = finished_ && CanRefine() && previous.GetLength() >= kMinRefinedQueryLength &&
                query.GetLength() >= previous.GetLength() &&
                wcsncmp(query.GetText(), previous.GetText(), static_cast<size_t>(previous.GetLength())) == 0 &&
                !published_->IsTruncated();
  }
  Stop(-1);
  if (AnswerAtOnce(query)) return true;
  PrepareSearch();
  Start(THREAD_PRIORITY_BELOW_NORMAL, true);
  return true;
}

bool OVSuggestionJob::AnswerAtOnce(const OVString& query) {
  OVLock lock(&lock_);
  // Until an answer is published the old set stays in place, and this flag is what tells readers
  // that it belongs to an earlier query.
  finished_ = false;
  PrepareQuery(query);
  if (query.IsEmpty() && !SearchesEmptyQuery()) {
    Publish(nullptr, true);
    return true;
  }
  OVSuggestionResults* cached = nullptr;
  if (UsesCache() && cache_.Lookup(query.GetText(), cached)) {
    // Publish takes over a reference, so one is added here and the cache keeps its own.
    cached->AddRef();
    Publish(cached, true);
    return true;
  }
  if (CanRefine() && refining_ && published_->GetCount() == 0) {
    // The shorter query matched nothing, so the longer one cannot match either.
    finished_ = true;
    CacheResults(query, published_);
    return true;
  }
  return false;
}

bool OVSuggestionJob::Run() {
  const bool succeeded = DoSearch();
  {
    OVLock lock(&lock_);
    if (succeeded && !IsStopRequested()) {
      published_->Release();
      // The building set's reference moves over without a change of count; CacheResults then adds
      // the cache's. The fresh building set keeps later writes away from the published one.
      published_ = building_;
      building_ = new OVSuggestionResults();
      CacheResults(query_, published_);
      finished_ = true;
    }
  }
  // Posted after the lock is released, and also when nothing was published; OnEvent does not look
  // at the value.
  PostEvent(kEventResults, succeeded ? 1 : 0);
  return succeeded;
}

bool OVSuggestionJob::OnEvent(int code, int) {
  if (code == kEventResults && controller_ != nullptr && controller_->GetPopupWindow() != nullptr) {
    controller_->GetPopupWindow()->OnResultsReady();
  }
  return true;
}

bool OVSuggestionJob::ClearCache() {
  OVLock lock(&lock_);
  // The map holds plain pointers, so each entry's reference is released by hand before RemoveAll.
  // The published set has its own reference and stays readable.
  OVHashPosition position = cache_.GetFirst();
  while (auto* node = cache_.GetNext(position)) node->value->Release();
  cache_.RemoveAll();
  // The published answer is as old as the cache: the next query must not be refined
  // from it (the candidates may have changed meanwhile, as a folder's entries do).
  finished_ = false;
  return true;
}

OVString OVSuggestionJob::GetName() { return name_; }

void OVSuggestionJob::GetGroupTitle(OVString& title, bool searching, int count, bool& italic) {
  italic = false;
  title = GetName();
  if (searching) {
    title.Append(GetSearchingSuffix());
  } else if (count == 0) {
    title.Append(OVString(L" (no results)"));
  }
}

bool OVSuggestionJob::Execute(OVSuggestionResult* result) {
  // Declared first, so the flag is restored last, after the busy window has been destroyed.
  BusyScope busy;
  if (HidesPopupOnExecute() && controller_ != nullptr) controller_->Hide();
  OVBusyIndicator* indicator = nullptr;
  if (OVDialogService* dialogs = GetDialogService(false)) {
    indicator = dialogs->ShowBusy(GetLocalizedString(L"Loading...").GetText(), kBusyDelayMs);
  }
  const bool executed = ExecuteResult(result);
  if (indicator != nullptr) indicator->Destroy(1);
  return executed;
}

int OVSuggestionJob::FindWord(const OVString& candidate, const OVString& word, int flags) {
  if (textService_ != nullptr) return textService_->Find(candidate.GetText(), word.GetText(), flags);
  // Without the tools module: a plain search ignoring case; no word's start is known.
  if ((flags & OVTextService::kFindAtWordStart) != 0) return -1;
  const int position = candidate.FindNoCase(word.GetText());
  // With kFindAtStart a hit further in counts as a miss: "port" in "report" is found at 3 and
  // becomes -1.
  return (flags & OVTextService::kFindAtStart) != 0 && position > 0 ? -1 : position;
}

// For the query "note" and the candidate "my notes", the word is found at 3 of 8 characters: 4/8 x
// (1 - 3/8) = 0.3125, doubled to 0.625 when the text service finds it at a word's start. Scores
// can exceed 1: an exact one-word match reaches 2.
float OVSuggestionJob::ScoreMatch(const OVString& candidate, bool atStart) {
  if (candidate.IsEmpty()) return 0.0f;
  if (singleChar_ != 0) return OVStringManager::FoldChar(candidate[0]) == singleChar_ ? 1.0f : 0.0f;
  if (query_.IsEmpty()) return 1.0f;
  const int flags = findFlags_ | (atStart ? OVTextService::kFindAtStart : 0);
  int first = -1;
  for (int i = 0; i < words_.GetCount(); ++i) {
    const int position = FindWord(candidate, words_[i], flags);
    if (position < 0) return 0.0f;
    if (first < 0 || position < first) first = position;
  }
  const float length = static_cast<float>(std::max(candidate.GetLength(), 1));
  float score = (static_cast<float>(std::max(query_.GetLength(), 1)) / length) *
                (1.0f - static_cast<float>(std::max(first, 0)) / length);
  for (int i = 0; i < words_.GetCount(); ++i) {
    if (FindWord(candidate, words_[i], flags | OVTextService::kFindAtWordStart) >= 0) score *= 2.0f;
  }
  return score;
}

bool OVSuggestionJob::AddCandidate(const OVString& text, bool atStart, OVInt64Set& seen, int index) {
  const float score = ScoreMatch(text, atStart);
  if (score <= 0.0f) return false;
  // Checked after the score, so a candidate without a match never enters seen. Of texts differing
  // only in case, the first one added wins.
  if (!seen.Add(OVString::Hash64(text.GetText(), false))) return false;
  OVString data;
  data.FromInt(index);
  building_->Add(new OVSuggestionResult(text, score, data));
  return true;
}
