#pragma once
// OVSuggestionList: the report control inside the suggestion popup. Its rows are the
// shown results (column 0 the text, column 1 the index of the job that found it, the
// item data the OVSuggestionResult inside a set the popup window holds), optionally
// under a title row per job (OVSuggestionTitleItem), and a more-results row whose
// children are all of one job's results. Activating or clicking a result row runs it
// through its job.
//
// Threading: the UI thread.

#include "ui/controls/suggest/OVSuggestionResults.h"
#include "ui/lists/model/OVListItem.h"
#include "ui/lists/report/OVReportCtrl.h"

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

class OVSuggestionList : public OVReportCtrl {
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
  // The report control's keys; where it does not take the key, the arrows and the page
  // keys move the selection over the rows (title rows passed over).
  bool HandleKey(int key, bool isCharacter) override;

  // Appends a row under parent (null: the root).
  OVListItem* AddResultRow(OVListItem* parent, OVSuggestionResult* result, int jobIndex);
  OVListItem* AddTitleRow(const OVString& title, bool italic);
  OVListItem* AddTextRow(OVListItem* parent, const OVString& text);

  // ---- Rows the selection can take (not titles, not hidden), in display order ----
  // The first and last of the shown rows; null when there is none.
  OVListItem* GetFirstRow();
  OVListItem* GetLastRow();
  // The row steps rows away from item (negative: up), stopping at the first or last;
  // from no item: the first row going down, the last going up.
  OVListItem* StepRow(OVListItem* item, int steps);
  static bool IsTitleRow(OVListItem* item);
  // The popup let go of the window: rows run nothing any more.
  void DetachController() { controller_ = nullptr; }

  // Title rows are excluded (never selected or numbered) but shown: they count as
  // visible so that the paint pass walks over them.
  bool IsItemVisible(OVListItem* item, int visibility) override;

 private:
  OVSuggestionPopup* controller_;
};
