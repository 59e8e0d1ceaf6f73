#pragma once
// OVSuggestionList: the report control inside the suggestion popup. Its rows are the
// shown results (column 0 the text, column 1 the index of the job that found it, the
// item data the OVSuggestionResult inside a set the popup window holds), optionally
// under a title row per job (OVSuggestionTitleItem), and a more-results row whose
// children are all of one job's results. Activating or clicking a result row runs it
// through its job. Keys, clicks and the selection are the report control's: title rows
// are excluded items, which its navigation passes over.
//
// Threading: the UI thread.

#include "ui/controls/suggest/OVSuggestionResults.h"
#include "ui/lists/model/OVListItem.h"
#include "ui/lists/report/OVReportCtrlLasso.h"

class OVSuggestionPopup;

// A group title (also the "Searching..." row): never selected and passed over by the
// arrow keys, 120 % of a row high, 4 pixels of gap after its group, bold (weight 600)
// or italic.
class OVSuggestionTitleItem : public OVTextListItem {
 public:
  OVSuggestionTitleItem(OVListModel* owner, bool italic);
  int GetRowHeight() override;
  int GetChildrenBottomSpacing() override;
  bool AdjustFont(OVListView* window, OVFontSpec& spec) override;
  bool IsItalic() const { return italic_; }

 private:
  bool italic_;
};

class OVSuggestionList : public OVReportCtrlLasso {
 public:
  explicit OVSuggestionList(OVSuggestionPopup* controller);
  ~OVSuggestionList() override;

  // Runs the row's result: the job index from column 1 and the result from the item
  // data. False (nothing done) for a row without a result or with a job index outside
  // the controller's jobs. The job gets a clone, deleted afterwards. The job may hide
  // the popup meanwhile: the window (and this list) then goes only once the call chain
  // has returned (OVSuggestionPopupWnd::IsInUse).
  bool ExecuteItem(OVListItem* item);
  // ExecuteItem first; the report control's own handling when it did nothing.
  bool OnItemClicked(OVListItem* item, int x, int y) override;
  bool OnItemActivated(OVListItem* item, int x, int y, bool byKeyboard) override;

  // Appends a row under parent (null: the root).
  OVListItem* AddResultRow(OVListItem* parent, OVSuggestionResult* result, int jobIndex);
  OVListItem* AddTitleRow(const OVString& title, bool italic);
  OVListItem* AddTextRow(OVListItem* parent, const OVString& text);

  // The first and last row the selection can take (not a title, not hidden), in
  // display order over the expanded rows; null when there is none.
  OVListItem* GetFirstRow();
  OVListItem* GetLastRow();
  static bool IsTitleRow(OVListItem* item);
  // The popup let go of the window: rows run nothing any more.
  void DetachController() { controller_ = nullptr; }

 private:
  OVSuggestionPopup* controller_;
};
