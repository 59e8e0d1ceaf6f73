#pragma once
// OVInPlaceFindToolbar: the find toolbar a report control shows inside itself, along the
// bottom of its rows: a close button, the "Find:" field, the Find Next, Find Previous
// and Find All buttons and a status text that tells the result of the last search. It
// is a windowless composite; the find layer (OVReportCtrlFind) makes it, places it and
// keeps it while the list lives.
//
// The buttons, the field and the status text come from the composite's control factory
// (the controls layer connects the makers), so this layer names them only as windows:
// clicks arrive as event 70 of the buttons, typing as event 20 of the field.
//
// Ownership: its controls are owned children; the toolbar itself belongs to its list.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVReportCtrlFind;

class OVInPlaceFindToolbar : public OVControlWnd {
 public:
  // The width of the box that holds the "Find:" label and the field.
  static constexpr int kFieldBoxWidth = 220;
  // Space between the toolbar's edge and its controls, on every side.
  static constexpr int kInset = 4;

  explicit OVInPlaceFindToolbar(OVReportCtrlFind* owner);
  ~OVInPlaceFindToolbar() override;

  // ---- Overrides ----
  // The composite's initialisation, then the controls: "Close", the field with its
  // "Find:" label holding the owner's find text, "Find Next (F3)", "Find Previous",
  // "Find All" (each localised) and the empty status text; the buttons' clicks and the
  // field's changes bound to the operations below.
  void Initialize() override;
  // All the width; the taller of one text line's box and the standard control height,
  // plus twice the inset.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;

  // ---- Operations appended, in slot order ----
  // The close button: the owner's toolbar closes. Named apart from OnClose, the event
  // handler of WM_CLOSE this window inherits (which destroys the window): an OnClose()
  // here would take that handler's place, with its LRESULT, instead of adding a slot.
  virtual void OnCloseToolbar();
  // The owner's Find (1), (2) and (3).
  virtual void OnFindNext();
  virtual void OnFindPrevious();
  virtual void OnFindAll();
  // The owner's find text becomes the field's text, then the owner's Find (0).
  virtual void OnFindTextChanged();

  // ---- Event operations ----
  // The skin's "List" "InPlaceFindToolbar" element over the toolbar (when the skin has
  // one), then the controls.
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // Inside the inset, from the left: the close button, the label and field in their
  // box, the three buttons; the status text takes the rest.
  void OnLayout(OVRect* layout) override;

  // ---- Fields ----
  const OVWndRef& GetCloseButton() const { return closeButton_; }
  const OVWndRef& GetFindField() const { return findField_; }
  const OVWndRef& GetFindNextButton() const { return nextButton_; }
  const OVWndRef& GetFindPreviousButton() const { return previousButton_; }
  const OVWndRef& GetFindAllButton() const { return allButton_; }
  const OVWndRef& GetStatusText() const { return statusText_; }
  // The status text's text (empty without one), and setting it (with a repaint).
  OVString GetStatus();
  void SetStatus(const OVString& text);
  OVReportCtrlFind* GetOwnerList() const { return owner_; }

 private:
  OVWndRef closeButton_;
  OVWndRef findField_;
  OVWndRef nextButton_;
  OVWndRef previousButton_;
  OVWndRef allButton_;
  OVWndRef statusText_;
  OVReportCtrlFind* owner_;
};
