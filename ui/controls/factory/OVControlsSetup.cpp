// The makers of this layer's controls for the composite's factory, and the static
// text's layout hooks.

#include "ui/controls/factory/OVControlsSetup.h"

#include "ui/controls/buttons/OVButton.h"
#include "ui/controls/buttons/OVCheckbox.h"
#include "ui/controls/buttons/OVSpinButton.h"
#include "ui/controls/combo/OVComboBox.h"
#include "ui/controls/combo/OVComboDropDown.h"
#include "ui/controls/displays/OVGroupBox.h"
#include "ui/controls/displays/OVImageCtrl.h"
#include "ui/controls/displays/OVProgressBar.h"
#include "ui/controls/edit/OVEditCtrl.h"
#include "ui/controls/filename/OVFilenameWnd.h"
#include "ui/controls/inplace/OVUniversalEdit.h"
#include "ui/controls/listedit/OVListEditor.h"
#include "ui/controls/options/OVOptionList.h"
#include "ui/controls/radios/OVRadio.h"
#include "ui/controls/sliders/OVSlider.h"
#include "ui/controls/statics/OVStatic.h"
#include "ui/controls/tabs/OVTabBar.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/composite/OVFieldHooks.h"
#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/lists/report/OVReportCtrlRich.h"
#include "ui/lists/setup/OVListsSetup.h"

namespace {

OVControlWnd* MakeButton(const OVWndRef& parent, const OVString& caption, int id) {
  auto* button = new OVButton();
  button->Create(parent, caption, id);
  return button;
}

void SetButtonSections(OVControlWnd* control, const OVString& frameSection, const OVString& skinSection) {
  if (control == nullptr || !control->IsKindOf("OVButton")) return;
  auto* button = static_cast<OVButton*>(control);
  button->SetFrameSection(frameSection);
  button->SetSkinSection(skinSection);
}

OVControlWnd* MakeCheckbox(const OVWndRef& parent, const OVString& caption, int id, bool checked) {
  auto* box = new OVCheckbox();
  box->Create(parent, caption, id);
  box->SetCheck(checked ? OVCheckbox::kChecked : OVCheckbox::kUnchecked);
  return box;
}

OVControlWnd* MakeRadio(const OVWndRef& parent, OVRadioGroup* group, const OVString& caption, int id,
                        bool checked) {
  auto* radio = new OVRadio(group);
  radio->Create(parent, caption, id);
  if (checked) radio->SetCheck(1);
  return radio;
}

OVControlWnd* MakeSlider(const OVWndRef& parent, int minimum, int maximum, int value, bool vertical) {
  auto* slider = new OVSlider(vertical ? 0 : 1);
  slider->SetRange(minimum, maximum);
  slider->SetValue(value, false);
  slider->Create(parent);
  return slider;
}

OVControlWnd* MakeTabBar(const OVWndRef& parent, int style, int fontSizePercent, int fontWeightPercent) {
  auto* bar = new OVTabBar(style);
  bar->SetFontPercents(fontSizePercent, fontWeightPercent);
  bar->Create(parent);
  return bar;
}

OVControlWnd* MakeSpinButton(const OVWndRef& parent, int kind, int id) {
  auto* spin = new OVSpinButton(kind);
  spin->Create(parent, OVString(), id);
  return spin;
}

OVControlWnd* MakeEdit(const OVWndRef& parent, const OVString& text, int id) {
  auto* edit = new OVEditCtrl();
  edit->Create(parent, id);
  if (text.GetLength() > 0) edit->OVEditCore::SetText(text, 0, 0);
  return edit;
}

// Style 0 makes an editable combo box, any other a drop-down list.
OVControlWnd* MakeComboBox(const OVWndRef& parent, int style, int id) {
  auto* combo = new OVComboBox();
  combo->Create(parent, style != 0, id);
  return combo;
}

OVComboBox* AsComboBox(OVControlWnd* control) {
  return control != nullptr && control->IsKindOf("OVComboBox") ? static_cast<OVComboBox*>(control) : nullptr;
}

// A new owned single-selection drop-down. The factory's drop-down combo boxes choose
// one value (the settings dialog's number of downloads): a check list there would let
// several numbers be ticked and keep the list open on a click.
void AttachComboDropDown(OVControlWnd* control) {
  if (OVComboBox* combo = AsComboBox(control)) combo->SetDropDown(new OVComboDropDown(combo, false), true);
}

// (Named apart from the framework's ovui::AddComboItem and its siblings, which call the
// hooks: inside namespace ovui those names would hide these.)
void AddComboBoxItem(OVControlWnd* control, const OVString& text, const OVString& value) {
  if (OVComboBox* combo = AsComboBox(control)) combo->AddItem(text, value);
}

bool SelectComboBoxValue(OVControlWnd* control, const OVString& value) {
  OVComboBox* combo = AsComboBox(control);
  return combo != nullptr && combo->SelectText(value);
}

OVString GetComboBoxSelectedValue(OVControlWnd* control) {
  OVComboBox* combo = AsComboBox(control);
  return combo != nullptr ? combo->GetSelectedItemText() : OVString();
}

// The password option of a factory-made edit field: its text shown and measured as
// circles from now on, and kept from the clipboard. (Named apart from the framework's
// ovui::SetEditPassword, which calls the hook: inside namespace ovui that name would
// hide this one, and the hook would call itself for ever.)
void SetEditCtrlPassword(OVControlWnd* control, bool password) {
  if (control == nullptr || !control->IsKindOf("OVEditCtrl")) return;
  auto* edit = static_cast<OVEditCtrl*>(control);
  if (edit->password == password) return;
  edit->password = password;
  edit->RequestLayout();
}

OVControlWnd* MakeFilenameField(const OVWndRef& parent, const OVString& path, int mode, const OVString& filter) {
  auto* field = new OVFilenameWnd();
  field->Create(parent, OVFilename(path), mode, filter);
  return field;
}

OVFilename GetFilenameFieldPath(OVControlWnd* control) {
  if (control == nullptr || !control->IsKindOf("OVFilenameWnd")) return OVFilename();
  return static_cast<OVFilenameWnd*>(control)->GetPath();
}

OVControlWnd* MakeStatic(const OVWndRef& parent, const OVString& text, int id) {
  auto* label = new OVStatic();
  label->Create(parent, text, id);
  return label;
}

OVStatic* AsStatic(OVControlWnd* control) {
  return control != nullptr && control->IsKindOf("OVStatic") ? static_cast<OVStatic*>(control) : nullptr;
}

void ModifyStatic(OVControlWnd* control, DWORD textRemove, DWORD textAdd, DWORD labelRemove, DWORD labelAdd) {
  if (OVStatic* label = AsStatic(control)) {
    label->SetTextFormat((label->GetTextFormat() & ~textRemove) | textAdd);
    label->SetLabelStyle((label->GetLabelStyle() & ~labelRemove) | labelAdd);
    label->Invalidate(false, nullptr, false);
  }
}

void SetStaticFormat(OVControlWnd* control, int kind) {
  if (OVStatic* label = AsStatic(control)) label->SetLinkKind(kind);
}

void SetStaticLinkTarget(OVControlWnd* control, const OVString& target) {
  if (OVStatic* label = AsStatic(control)) label->SetUrl(target);
}

// The three colours in the static's order; -1 keeps the skin's colour of that place.
void SetStaticColors(OVControlWnd* control, COLORREF normal, COLORREF second, COLORREF third) {
  if (OVStatic* label = AsStatic(control)) label->SetColors(normal, second, third);
}

// The factory's background colour is not used: the image control shows what lies
// behind it where its picture is transparent.
OVControlWnd* MakeImage(const OVWndRef& parent, int id, OVPicture* picture, bool owned, COLORREF) {
  auto* image = new OVImageCtrl();
  image->Create(parent, id);
  if (picture != nullptr) image->SetImageObject(picture, owned);
  return image;
}

OVImageCtrl* AsImage(OVControlWnd* control) { return static_cast<OVImageCtrl*>(control); }

void LoadImageFileInto(OVControlWnd* image, const OVString& path) {
  if (image != nullptr) AsImage(image)->LoadImageFile(path);
}

void SetImageName(OVControlWnd* image, const OVString& name) {
  if (image != nullptr) AsImage(image)->SetImageName(name);
}

void SetSkinImage(OVControlWnd* image, const OVString& section, const OVString& element) {
  if (image != nullptr) AsImage(image)->SetSkinImage(section, element);
}

OVControlWnd* MakeProgressBar(const OVWndRef& parent, int id, int position, int minimum, int maximum) {
  auto* bar = new OVProgressBar();
  bar->Create(parent, id);
  bar->SetRange(minimum, maximum);
  bar->SetPos(position);
  return bar;
}

OVControlWnd* MakeOptionList(const OVWndRef& parent) {
  auto* list = new OVOptionList();
  list->Create(parent, RECT{0, 0, 0, 0}, 0);
  return list;
}

// A one-column multi-select list with a border and no header row.
OVControlWnd* MakeList(const OVWndRef& parent, int id) {
  auto* list = new OVReportCtrlRich();
  list->Create(parent, RECT{0, 0, 0, 0}, id);
  // Report view (bits 0-1: 1), several rows selectable, no header; its one column spans
  // the list.
  list->ModifyStyleBits(0, OVReportCtrlRich::kStyleSingleSelection, 1 | OVReportCtrlRich::kStyleNoColumnHeader);
  list->SetBorder(true);
  list->InsertColumn(0, OVString(), 0, -1);
  return list;
}

// The factory adds the editor to its parent's children before it is created.
OVControlWnd* MakeListEditor(const OVWndRef& parent) {
  auto* editor = new OVListEditor();
  editor->SetParent(parent);
  return editor;
}

void CreateListEditor(OVControlWnd* editor, const OVWndRef& parent, int id) {
  if (editor != nullptr && editor->IsKindOf("OVListEditor")) static_cast<OVListEditor*>(editor)->Create(parent, id, nullptr);
}

OVControlWnd* MakeGroupBox(OVWnd* owner, const OVString& caption) {
  auto* box = new OVGroupBox();
  box->Create(OVWndRef(owner), caption);
  return box;
}

// ---- The layout's questions about a static text ----

bool HasLabelPadding(OVWnd* window) {
  return window != nullptr && window->IsKindOf("OVStatic") &&
         (static_cast<OVStatic*>(window)->GetLabelStyle() & OVStatic::kFramed) != 0;
}

bool IsSingleLine(OVWnd* window) {
  return window != nullptr && window->IsKindOf("OVStatic") && static_cast<OVStatic*>(window)->GetLines() == 1;
}

void GetStaticFont(OVWnd* window, OVOwnedRef<OVFont>& font) {
  if (window != nullptr && window->IsKindOf("OVStatic")) {
    static_cast<OVStatic*>(window)->GetFont(font);
  } else {
    font.Set(nullptr, false);
  }
}

}  // namespace

namespace ovui {

void ConnectControls() {
  // The list layer's makers and check-list operations first; ours are added to them.
  ovlists::ConnectLists();
  OVControlMakers makers = GetControlMakers();
  makers.button = MakeButton;
  makers.setButtonSections = SetButtonSections;
  makers.checkbox = MakeCheckbox;
  makers.radio = MakeRadio;
  makers.spinButton = MakeSpinButton;
  makers.slider = MakeSlider;
  makers.tabBar = MakeTabBar;
  makers.edit = MakeEdit;
  makers.filenameField = MakeFilenameField;
  makers.comboBox = MakeComboBox;
  makers.attachDropDown = AttachComboDropDown;
  makers.staticText = MakeStatic;
  makers.modifyStatic = ModifyStatic;
  makers.setStaticFormat = SetStaticFormat;
  makers.setStaticLinkTarget = SetStaticLinkTarget;
  makers.setStaticColors = SetStaticColors;
  makers.image = MakeImage;
  makers.loadImageFile = LoadImageFileInto;
  makers.setImageName = SetImageName;
  makers.setSkinImage = SetSkinImage;
  makers.progressBar = MakeProgressBar;
  makers.groupBox = MakeGroupBox;
  makers.optionList = MakeOptionList;
  makers.list = MakeList;
  makers.listEditor = MakeListEditor;
  makers.createListEditor = CreateListEditor;
  SetControlMakers(makers);

  OVFieldHooks fields = GetFieldHooks();
  fields.setEditPassword = SetEditCtrlPassword;
  fields.getFilenamePath = GetFilenameFieldPath;
  fields.addComboItem = AddComboBoxItem;
  fields.selectComboText = SelectComboBoxValue;
  fields.getComboSelectedItemText = GetComboBoxSelectedValue;
  SetFieldHooks(fields);
  ConnectEditorHost();

  OVStaticTextHooks hooks;
  hooks.hasLabelPadding = HasLabelPadding;
  hooks.isSingleLine = IsSingleLine;
  hooks.getFont = GetStaticFont;
  SetStaticTextHooks(hooks);
}

}  // namespace ovui
