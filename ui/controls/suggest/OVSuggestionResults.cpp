/*
 * Keeps one search's results in an owning pointer array under an interlocked reference count, and
 * ranks them in two independent ways. Sorting by text reorders the array itself, while picking the
 * top three leaves it alone and returns positions. Those positions and the pinned indexes refer to
 * the current order, so after a sort they may denote different results.
 */
#include "ui/controls/suggest/OVSuggestionResults.h"

#include "core/OVSortWorker.h"
#include "core/OVStringManager.h"
#include "system/modules/OVBridges.h"

namespace {

// A result and its place before the sort, which orders equal texts.
struct ResultEntry {
  OVSuggestionResult* result;
  int index;
};

// The results' text comparator.
struct ResultTextOrder {
  OVTextService* text;
  int Compare(const ResultEntry& a, const ResultEntry& b) {
    const wchar_t* first = a.result->text.GetText();
    const wchar_t* second = b.result->text.GetText();
    int order = text != nullptr ? text->CompareWithMode(first, second, 0, OVTextService::kIgnoreCase, -1)
                                : OVStringManager::CompareNoCase(first, second);
    // The index breaks ties, so equal texts keep their order even if the sort itself is not
    // stable.
    return order != 0 ? order : a.index - b.index;
  }
};

}  // namespace

OVSuggestionResults::OVSuggestionResults() = default;

OVSuggestionResults::~OVSuggestionResults() { Clear(); }

void OVSuggestionResults::AddRef() { InterlockedIncrement(&references_); }

void OVSuggestionResults::Release() {
  // Only the thread whose decrement reaches zero deletes the set.
  if (InterlockedDecrement(&references_) == 0) delete this;
}

void OVSuggestionResults::Add(OVSuggestionResult* result) {
  if (result != nullptr) results_.Add(result);
}

void OVSuggestionResults::Clear() {
  for (int i = 0; i < results_.GetCount(); ++i) delete results_[i];
  results_.RemoveAll(true);
  truncated_ = false;
}

OVSuggestionResult* OVSuggestionResults::GetAt(int index) const {
  return index >= 0 && index < results_.GetCount() ? results_[index] : nullptr;
}

void OVSuggestionResults::SortByText() {
  const int count = results_.GetCount();
  if (count < 2) return;
  OVTypedArray<ResultEntry> entries;
  entries.Reserve(count, true, false, false);
  for (int i = 0; i < count; ++i) entries.Add(ResultEntry{results_[i], i});
  ResultTextOrder order{GetTextService(false)};
  OVSortWorker<ResultEntry, ResultTextOrder> sorter(order);
  sorter.SortRange(entries.GetData(), count, false);
  // Only pointers move, so each result is still owned exactly once.
  for (int i = 0; i < count; ++i) results_[i] = entries[i].result;
}

void OVSuggestionResults::GetTopThree(int top[3]) const {
  top[0] = top[1] = top[2] = -1;
  float scores[3] = {0.0f, 0.0f, 0.0f};
  for (int i = 0; i < results_.GetCount(); ++i) {
    // Pinned results are placed at the end; ranking them here too would list them twice.
    if (i == pinned_[0] || i == pinned_[1]) continue;
    const float score = results_[i]->score;
    // Strictly greater: of equal scores the earlier result stays ahead, and a score of
    // 0 or less never enters.
    for (int place = 0; place < 3; ++place) {
      if (score > scores[place]) {
        // Shifts from the bottom so nothing is overwritten early: with places {1, 2, 0}, a new
        // second-best 3 gives {1, 3, 2}.
        for (int move = 2; move > place; --move) {
          top[move] = top[move - 1];
          scores[move] = scores[move - 1];
        }
        top[place] = i;
        scores[place] = score;
        break;
      }
    }
  }
  if (pinned_[0] != -1) {
    top[2] = top[1];
    top[1] = top[0];
    top[0] = pinned_[0];
  }
  // Runs after the first insertion: {0, 1, -1} with 3 and 2 pinned becomes {3, 0, 1}, then {3, 2,
  // 0}.
  if (pinned_[1] != -1) {
    top[2] = top[1];
    top[1] = pinned_[1];
  }
}
