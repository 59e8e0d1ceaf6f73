#pragma once
// OVSaveZoneSettingsDialog: saves chosen sections of one player zone's settings into a
// preset file ("Save Zone Settings"). The form, top to bottom: a note on what a preset
// is, the preset name, the "Include:" check list of the zone's sections ("Root
// Settings", standing for the zone's node itself, first; every entry ticked), and
// "Check All" / "Check None" side by side. OK saves through SaveZonePreset
// (media/zone/OVZonePreset.h), which cleans the name as one file name inside the
// presets folder and asks before replacing a preset; the dialog stays open when the
// name is empty, nothing is ticked, the person keeps an existing preset or the file
// cannot be written.
//
// The dialog lives here, the lowest layer that may use the window framework (the zone
// settings themselves are media's). Its edit, list and buttons are those of the list
// and control layers, made through the control factory's makers; the check list is
// driven through the check-list operations the list layer connects
// (composite/OVCheckListHooks.h).
//
// Threading: the UI thread; one modal run.

#include "core/OVString.h"
#include "ui/framework/dialogs/OVFormDialog.h"

class OVButton;
class OVEditCtrl;
class OVReportCtrlRich;

class OVSaveZoneSettingsDialog : public OVFormDialog {
 public:
  explicit OVSaveZoneSettingsDialog(int zone);
  ~OVSaveZoneSettingsDialog() override;

  // The localised "Save Zone Settings".
  OVString GetCaption() override;
  // The form (see the top of this file); the focus goes to the preset name.
  void BuildForm(OVFormScope& form) override;
  // Saves the ticked sections under the entered name and ends the run with OK; stays
  // open when the save did not happen (see the top of this file).
  void OnOK() override;

  // The buttons' handlers: every entry ticked, or none.
  void OnCheckAll();
  void OnCheckNone();

  int GetZone() const { return zone_; }
  // The controls, as plain references (their classes belong to the layers above).
  const OVWndRef& GetNameEdit() const { return nameEdit_; }
  const OVWndRef& GetTypeList() const { return typeList_; }
  const OVWndRef& GetCheckAllButton() const { return checkAllButton_; }
  const OVWndRef& GetCheckNoneButton() const { return checkNoneButton_; }
  // The ticked sections as the save takes them: "" for the "Root Settings" entry.
  OVStringArray GetTickedTypes();

 private:
  OVWndRefT<OVEditCtrl> nameEdit_;
  OVWndRefT<OVReportCtrlRich> typeList_;
  OVWndRefT<OVButton> checkAllButton_;
  OVWndRefT<OVButton> checkNoneButton_;
  int zone_;
};
