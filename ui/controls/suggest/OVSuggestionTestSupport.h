#pragma once
// Helpers of the suggestion popup's tests: the rows a popup's list shows.

#include <string>
#include <vector>

#include "ui/controls/suggest/OVSuggestionList.h"

namespace ovsuggesttest {

// The rows in display order, collapsed ones included, indented by level, titles marked.
inline std::vector<std::wstring> Rows(OVSuggestionList* list) {
  std::vector<std::wstring> rows;
  for (OVListItem* item = list->GetNextItem(nullptr, true, true, 0); item != nullptr;
       item = list->GetNextItem(item, true, true, 0)) {
    std::wstring row(static_cast<size_t>(2 * list->GetItemLevel(item)), L' ');
    if (OVSuggestionList::IsTitleRow(item)) row += L"# ";
    row += list->GetItemText(item, 0).GetText();
    rows.push_back(row);
  }
  return rows;
}

}  // namespace ovsuggesttest
