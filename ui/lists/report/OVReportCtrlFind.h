#pragma once
// OVReportCtrlFind: the find layer: searches the list for the text typed into the in-place
// find toolbar along the bottom of the rows (OVInPlaceFindToolbar): find as you type,
// find next, find previous and find all. The hits become the selection, the first one is
// brought into view and the toolbar tells the result ("No matches found", a wrap-around
// notice, the number of matches). The search terms of the last search (the find text
// split at blanks) stay for the rich layer, which marks them in the cell texts.
//
// The toolbar is made on the first layout after it was asked for and kept until the
// list is torn down; while it is closed it is no child of the list and takes no room.
// Which key or command opens it is the using list's choice.
//
// Every layer of the report control keeps the class name "OVReportCtrl"; the layer adds
// its operations after those of the layer below and hands on what it does not take over.
//
// Ownership: the layer owns its toolbar.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVArray.h"
#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/lists/report/OVInPlaceFindToolbar.h"
#include "ui/lists/report/OVReportCtrlTips.h"

class OVReportCtrlFind : public OVReportCtrlTips {
 public:
  // What Find does.
  enum FindMode : int { kFindAsTyped = 0, kFindNext = 1, kFindPrevious = 2, kFindAll = 3 };

  explicit OVReportCtrlFind(OVSkinService* skin = nullptr);
  // Deletes the toolbar when the tear-down has not.
  ~OVReportCtrlFind() override;

  // ---- Overrides of the tooltip layer ----
  // The toolbar goes (out of the children, destroyed, deleted), then the tooltip
  // layer's tear-down.
  void KillAllTimers() override;

  // ---- Operations appended, in slot order ----
  // terms receives the parts of text between blanks: two blanks in a row or a leading
  // blank give an empty term, a trailing blank none, an empty text no term. True.
  virtual bool SplitSearchTerms(const OVString& text, OVStringArray& terms);
  // Whether item matches the whole find text: the model's ItemMatchesText.
  virtual bool ItemMatchesSearch(OVListItem* item, const OVString& text);
  // After every search loop, before the selection changes. True (not used).
  virtual bool OnSearchDone();

  // ---- Interfaces ----
  // Showing while the toolbar is open is Find Next. Otherwise the toolbar opens or
  // closes and the list lays out again; an open toolbar's field takes the keyboard
  // focus, and a closing toolbar that held it hands it to the list. True.
  bool ShowFindToolbar(bool show);
  // Searches for the find text (FindMode): from the selected item itself as typed, one
  // step from it for next and previous (wrapping around the ends once), through the
  // whole list for all. The hits become the selection, the first is scrolled into view
  // and the toolbar's status tells the result. An empty find text clears the selection,
  // the terms and the status. False.
  bool Find(int mode);
  // The terms of the last search (for the rich layer's hit mark-up).
  const OVStringArray& GetSearchTerms() const { return searchTerms_; }

  bool IsFindToolbarOpen() const { return toolbarOpen_; }
  const OVString& GetFindText() const { return findText_; }
  void SetFindText(const OVString& text) { findText_ = text; }
  // The toolbar once made (open or closed); null before.
  OVInPlaceFindToolbar* GetFindToolbar() const { return toolbar_.Get(); }

  // ---- Overrides of the list model ----
  // While the toolbar is open its band is cut from the bottom of rect (the toolbar made
  // and added to the children on the first call); a closed toolbar leaves the children.
  // The rest goes to the layer below.
  bool ArrangeItems(RECT* rect) override;

 private:
  // Scrolls the first hit into view (its parent first when it is out of view).
  void ShowResult(OVListItem* item);
  // Removes, destroys and deletes the toolbar.
  void DeleteToolbar();

  bool toolbarOpen_ = false;
  OVString findText_;
  OVWndRefT<OVInPlaceFindToolbar> toolbar_;
  OVStringArray searchTerms_;
};
