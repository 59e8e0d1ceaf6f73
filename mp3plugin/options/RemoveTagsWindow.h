#pragma once
// RemoveTagsWindow: asks which tags of an MP3 file to remove. A host opens it through the
// file-information object's Control code 2 and hands the answer to Control code 0. A
// form of 300 pixels with one labelled row, "Remove tags mode: " and a drop-down list of
// "All Tags", "ID3v1 Only" and "ID3v2 Only" (the first chosen at the start), and the
// standard OK and Cancel buttons; OK keeps the chosen entry's index as the mode (0 all
// tags, 1 ID3v1 only, 2 ID3v2 only).
//
// The drop-down list is the system's combo box (the framework's native wrapper); the
// label and the buttons are the controls layer's, which AskRemoveTagsMode connects to
// the plug-in's copy of the framework.
//
// Threading: the host's thread that calls Control; one modal run on the stack.

#include "core/OVString.h"
#include "ui/framework/dialogs/OVFormDialog.h"
#include "ui/framework/native/OVNativeWnd.h"

class RemoveTagsWindow : public OVFormDialog {
 public:
  static constexpr int kFormWidth = 300;

  RemoveTagsWindow();
  ~RemoveTagsWindow() override;

  // The localised "Remove Tags".
  OVString GetCaption() override;
  int GetFormWidth() override { return kFormWidth; }
  // The labelled row with the drop-down list, which takes the focus.
  void BuildForm(OVFormScope& form) override;
  // The chosen mode is the list's selection (-1 with none); then the run ends with OK.
  void OnOK() override;

  // 0 all tags, 1 ID3v1 only, 2 ID3v2 only; -1 until OK.
  int GetChosenMode() const { return chosenMode_; }
  const OVWndRefT<OVNativeComboBox>& GetModeList() const { return modeList_; }

 private:
  int chosenMode_ = -1;
  OVWndRefT<OVNativeComboBox> modeList_;
};

// Connects the controls layer (once), then runs the window modally for the thread's
// active window; the chosen mode when it was confirmed with OK, else -1.
int AskRemoveTagsMode();
