#pragma once
// OVListTextDialog: the list dialog's "Edit All With Text Editor..." window: a sizable
// dialog (480 x 320 by default) whose caption is the title, a multi-line edit field
// holding the text over the whole client area above the OK and Cancel buttons. OK takes
// the field's text.
//
// Threading: the UI thread; RunModal returns when the dialog has closed.

#include "core/OVString.h"
#include "ui/framework/dialogs/OVDialogWnd.h"

class OVEditCtrl;

class OVListTextDialog : public OVDialogWnd {
 public:
  static constexpr int kDefaultWidth = 480;
  static constexpr int kDefaultHeight = 320;
  static constexpr int kEditId = 1000;

  OVListTextDialog() = default;
  ~OVListTextDialog() override;

  // Shows text under title over owner and runs modally: 1 for OK (GetText then holds
  // the edited text), 2 for Cancel, -1 when the window could not be made or was closed.
  int RunModal(const OVWndRef& owner, const OVString& text, const OVString& title);
  const OVString& GetText() const { return text_; }
  // The edit field while the window exists; null otherwise.
  OVEditCtrl* GetEdit();

  // The dialog's buttons, then the multi-line field with the text.
  void Initialize() override;
  // The buttons at the bottom; the field takes the rest and, the first time, the focus.
  void OnLayout(OVRect* layout) override;
  // The field's text is kept, then the dialog ends with 1.
  void OnOK() override;
  int GetFrameType() override { return 1; }
  OVString GetCaption() override { return title_; }

 private:
  OVString text_;
  OVString title_;
  OVWndRef edit_;
  bool focused_ = false;
};
