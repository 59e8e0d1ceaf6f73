#pragma once
// OVAutoCompletePopup: the suggestion popup of an edit field's autocompletion. It has
// one job (OVAutoCompleteJob) that completes the word being typed (the text after the
// field's last word separator) from the candidates the field supplies
// (GetAutoCompleteList). The edit control makes it through CreateSuggestions when its
// suggestionPopup option is set, owns it and drives it through the OVEditSuggestions
// seam; accepting a result replaces the word and fires event 24 on the field.
//
// Threading: the UI thread; the job fetches and scores candidates on its own thread.

#include "ui/controls/edit/OVEditCore.h"
#include "ui/controls/suggest/OVSuggestionPopup.h"

class OVEditCtrl;

class OVAutoCompletePopup : public OVSuggestionPopup, public OVEditSuggestions {
 public:
  // edit: the field whose word is completed (not owned; it owns the popup).
  explicit OVAutoCompletePopup(OVEditCtrl* edit);
  ~OVAutoCompletePopup() override;

  // One OVAutoCompleteJob.
  void CreateJobs() override;
  OVEditCtrl* GetEdit() const { return edit_; }

  // ---- The edit control's seam ----
  // OVSuggestionPopup::Query with the word and the field as the anchor. When the text
  // before the word is not what it was at the last query, the jobs' caches go first.
  void Query(const OVString& word, const OVWndRef& anchor) override;
  bool HandleKey(int key) override;
  bool WantsKey(int key) override;
  // The 250 ms check of the mouse and the focus, at once.
  void OnFocusLost() override;
  // The popup window holds the focus.
  bool HasFocus() override;
  bool IsShown() override;
  bool ActivateSelection(bool hideIfNone) override;
  // OVSuggestionPopup::Hide.
  bool Hide() override;

 private:
  OVEditCtrl* edit_;
  // The field's text before the word at the last query.
  OVString context_;
};
