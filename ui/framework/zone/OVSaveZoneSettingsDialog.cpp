// The zone preset dialog: its form and its OK step.

#include "ui/framework/zone/OVSaveZoneSettingsDialog.h"

#include <algorithm>

#include "media/zone/OVZonePreset.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/composite/OVCheckListHooks.h"
#include "ui/framework/windowless/OVControlWnd.h"

namespace {

// BuildForm shows this text and GetTickedTypes recognises the entry by it, so both must localise
// the same constant.
constexpr wchar_t kRootSettings[] = L"Root Settings";

}  // namespace

OVSaveZoneSettingsDialog::OVSaveZoneSettingsDialog(int zone) : zone_(zone) {}

OVSaveZoneSettingsDialog::~OVSaveZoneSettingsDialog() = default;

OVString OVSaveZoneSettingsDialog::GetCaption() { return GetLocalizedString(L"Save Zone Settings"); }

void OVSaveZoneSettingsDialog::BuildForm(OVFormScope& form) {
  OVStringArray types = GetZoneSettingTypes(zone_);
  // The root entry goes in front of the zone's own sections, so the list has an entry even for a
  // zone without any.
  types.InsertAt(0, GetLocalizedString(kRootSettings));

  // Every control first, so that the two captions share one alignment column.
  OVWndRef note = CreateLabel(GetLocalizedString(
      L"This will save the settings associated with this zone.\r\n\r\nOnce saved, you can load these settings "
      L"manually to any zone or configure the program to load them automatically depending on what you play."));
  nameEdit_ = CreateEdit(OVString());
  CreateLabelForControl(nameEdit_, GetLocalizedString(L"Preset name:"), kOVDependentLeftInColumn);
  typeList_ = CreateList();
  CreateLabelForControl(typeList_, GetLocalizedString(L"Include:"), kOVDependentLeftInColumn);
  // The order matters: the list becomes a check list, then gets its entries, and the ticks come
  // last because they apply to the entries present at that moment.
  ovui::SetCheckList(ovui::ControlOf(typeList_), true);
  ovui::SetCheckListItems(ovui::ControlOf(typeList_), types);
  ovui::SetAllCheckStates(ovui::ControlOf(typeList_), true);
  checkAllButton_ = CreateButton(GetLocalizedString(L"Check All"));
  checkNoneButton_ = CreateButton(GetLocalizedString(L"Check None"));
  if (OVControlWnd* button = ovui::ControlOf(checkAllButton_)) {
    button->BindCommand<OVSaveZoneSettingsDialog>(this, kClickEvent, &OVSaveZoneSettingsDialog::OnCheckAll);
  }
  if (OVControlWnd* button = ovui::ControlOf(checkNoneButton_)) {
    button->BindCommand<OVSaveZoneSettingsDialog>(this, kClickEvent, &OVSaveZoneSettingsDialog::OnCheckNone);
  }
  // Runs once the captions are tied to their controls and before anything is placed, since
  // placement builds on those dependencies.
  ResolveChildDependencies();

  PlaceChildTop(note, &form, -1, 0);
  form.CutTop(GapSize(2));
  PlaceChildTop(nameEdit_, &form, -1, 0);
  PlaceChildTop(typeList_, &form, -1, 0);
  // The two buttons side by side in two equal columns.
  const int height = std::max(MeasureHeight(checkAllButton_, -1), MeasureHeight(checkNoneButton_, -1));
  // When neither button reports a height the row is left out, gap included.
  if (height > 0) {
    // Placing in a column does not use up the form's height, so both buttons get the same top; the
    // cut after them takes the row off once.
    PlaceChild(checkAllButton_, form.PlaceInColumn(0, 2, height, form.GetGap(), true), false);
    PlaceChild(checkNoneButton_, form.PlaceInColumn(1, 2, height, form.GetGap(), true), false);
    form.CutTop(height + form.GetGap());
  }

  if (OVControlWnd* edit = ovui::ControlOf(nameEdit_)) edit->SetFocus();
}

OVStringArray OVSaveZoneSettingsDialog::GetTickedTypes() {
  OVStringArray ticked = ovui::GetCheckedTexts(ovui::ControlOf(typeList_));
  const OVString root = GetLocalizedString(kRootSettings);
  // Entries are matched by their shown text: ticked "Root Settings" and "Mixer" become "" and
  // "Mixer", with order and count kept.
  for (int i = 0; i < ticked.GetCount(); ++i) {
    if (ticked[i] == root) ticked.SetAt(i, OVString(), true);
  }
  return ticked;
}

void OVSaveZoneSettingsDialog::OnOK() {
  OVWnd* edit = ovui::ControlOf(nameEdit_);
  const OVString name = edit != nullptr ? edit->GetText() : OVString();
  // A missing edit control reads as an empty name and ends here too, without a message.
  if (name.IsEmpty()) return;
  // The base step, which ends the run, is reached only after a completed save; any other result
  // leaves the dialog open with its entries intact. An empty selection is passed on as it is, and
  // the save turns it down.
  if (SaveZonePreset(zone_, name, GetTickedTypes()) == OVZonePresetResult::kSaved) OVFormDialog::OnOK();
}

void OVSaveZoneSettingsDialog::OnCheckAll() { ovui::SetAllCheckStates(ovui::ControlOf(typeList_), true); }

void OVSaveZoneSettingsDialog::OnCheckNone() { ovui::SetAllCheckStates(ovui::ControlOf(typeList_), false); }
