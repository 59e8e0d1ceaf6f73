#pragma once
// OVFormDialog: a dialog whose content a subclass builds in one pass (BuildForm) into a
// form of a fixed width, inside WM_CREATE. The form's controls are placed as they are
// made; the dialog measures itself by the form (its measured size is the whole window
// for the form and the buttons) and opens at that size when run with a size of 0 x 0.
//
// Threading: the thread that creates the dialog owns it.

#include <windows.h>

#include "ui/framework/dialogs/OVDialogWnd.h"
#include "ui/framework/dialogs/OVFormScope.h"

class OVFormDialog : public OVDialogWnd {
 public:
  // The width of a form unless GetFormWidth says otherwise.
  static constexpr int kDefaultFormWidth = 400;

  // The dialog's setup; then a form scope of GetFormWidth (not fixed) for BuildForm,
  // whose end adds the form's height to the measured size.
  void Initialize() override;
  // The measured size: the window that holds the form and the buttons.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;

  // ---- Operations appended to the primary interface ----
  // Makes the content with the factory and places it into form from its top.
  virtual void BuildForm(OVFormScope& form) = 0;
  virtual int GetFormWidth();  // 400
};
