// The composite window's control factory: each operation makes one control inside the
// composite, with an allotted control id where the control has one, and adds it as an
// owned child. The controls of the list and control layers come from their makers.

#include <windows.h>

#include "system/modules/OVBridges.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/composite/OVControlMakers.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/native/OVNativeWnd.h"
#include "ui/framework/windowless/OVControlWnd.h"

namespace ovui {

namespace {

// Makes controls as children of a composite: where the control has an id it is allotted first,
// then the matching function is taken from one shared table, called with the composite as parent,
// and its result passed to Adopt, which appends it as an owned child and returns a typed
// reference. SetControlMakers replaces that table and the create methods look it up anew on each
// call. A null entry gives an empty reference and no child. Special kinds start from a plainer
// control and then adjust it through further table entries, skipping those that are null. The
// native combo box and edit are built directly and need no table entry for their creation.
OVControlMakers& Makers() {
  // Constructed on the first call, so a SetControlMakers call made during static initialisation
  // elsewhere already finds a usable table.
  static OVControlMakers makers;
  return makers;
}

}  // namespace

// Assigns the table as a whole: an entry left null in the argument drops a maker connected
// earlier. To connect one more layer, copy GetControlMakers(), fill in that layer's entries and
// pass the copy.
void SetControlMakers(const OVControlMakers& makers) { Makers() = makers; }

// Gives the live table, not a snapshot, so a reference kept across SetControlMakers shows the new
// entries.
const OVControlMakers& GetControlMakers() { return Makers(); }

}  // namespace ovui

namespace {

using ovui::ControlOf;

// Adds a made control as an owned child; the typed reference to it, empty for null.
template <typename T>
OVWndRefT<T> Adopt(OVCompositeWnd* composite, OVWnd* control) {
  // Nothing is added for null. An id the caller allotted beforehand is not given back.
  if (control == nullptr) return OVWndRefT<T>();
  OVWndRef reference(control);
  // From here the child list answers for the control's life, so a holder of the returned reference
  // must not delete it. The new child also goes to the end of the tab order: on an empty
  // composite, three create calls in a row give tab indices 0, 1 and 2, making call order the
  // default keyboard order.
  composite->AddChild(reference, true);
  return OVWndRefT<T>(reference);
}

// bit when on, else 0.
DWORD Bit(bool on, DWORD bit) { return on ? bit : 0; }

}  // namespace

// ---- Buttons ----

OVWndRefT<OVButton> OVCompositeWnd::CreateButton(const OVString& caption) {
  // Allotted before the maker is looked up, so a call without a button maker still uses up an id.
  // On a fresh composite with no clashing child windows the first call takes 20000 and the next
  // 20001, whatever the first one returned.
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* button = makers.button != nullptr ? makers.button(OVWndRef(this), caption, id) : nullptr;
  return Adopt<OVButton>(this, button);
}

OVWndRefT<OVButton> OVCompositeWnd::CreateImageButton(const OVString& frameSection, const OVString& skinSection,
                                                      const OVString& caption) {
  OVWndRefT<OVButton> button = CreateButton(caption);
  // The button is already an owned child here; an empty reference yields null and skips the
  // adjustments.
  if (OVControlWnd* control = ControlOf(button)) {
    const ovui::OVControlMakers& makers = ovui::GetControlMakers();
    // When this entry is null the button stays in the list without the sections and still loses
    // its tab stop below.
    if (makers.setButtonSections != nullptr) makers.setButtonSections(control, frameSection, skinSection);
    control->SetTabStop(false);
  }
  return button;
}

OVWndRefT<OVCheckbox> OVCompositeWnd::CreateCheckbox(const OVString& caption, bool checked) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* box = makers.checkbox != nullptr ? makers.checkbox(OVWndRef(this), caption, id, checked) : nullptr;
  return Adopt<OVCheckbox>(this, box);
}

OVWndRefT<OVRadio> OVCompositeWnd::CreateRadio(OVRadioGroup* group, const OVString& caption, bool checked) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // The group is handed to the maker as given, null included; the composite keeps no record of it.
  OVControlWnd* radio =
      makers.radio != nullptr ? makers.radio(OVWndRef(this), group, caption, id, checked) : nullptr;
  return Adopt<OVRadio>(this, radio);
}

OVWndRefT<OVSpinButton> OVCompositeWnd::CreateSpinButton(int kind) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* spin = makers.spinButton != nullptr ? makers.spinButton(OVWndRef(this), kind, id) : nullptr;
  return Adopt<OVSpinButton>(this, spin);
}

// ---- Edit fields ----

OVWndRefT<OVComboBox> OVCompositeWnd::CreateComboBox(int style) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* combo = makers.comboBox != nullptr ? makers.comboBox(OVWndRef(this), style, id) : nullptr;
  return Adopt<OVComboBox>(this, combo);
}

OVWndRefT<OVComboBox> OVCompositeWnd::CreateDropDownComboBox() {
  OVWndRefT<OVComboBox> combo = CreateComboBox(1);
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // The list is attached to a combo box that is already a child. When the entry is null, the
  // caller still gets the style 1 combo box, without the list.
  if (ControlOf(combo) != nullptr && makers.attachDropDown != nullptr) makers.attachDropDown(ControlOf(combo));
  return combo;
}

OVWndRefT<OVEditCtrl> OVCompositeWnd::CreateEdit(const OVString& text) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* edit = makers.edit != nullptr ? makers.edit(OVWndRef(this), text, id) : nullptr;
  return Adopt<OVEditCtrl>(this, edit);
}

OVWndRefT<OVFilenameWnd> OVCompositeWnd::CreateFilenameField(const OVString& path, int mode, const OVString& filter) {
  // No id is allotted, so adding this field does not shift the ids of the controls made after it.
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* field =
      makers.filenameField != nullptr ? makers.filenameField(OVWndRef(this), path, mode, filter) : nullptr;
  return Adopt<OVFilenameWnd>(this, field);
}

OVWndRefT<OVGroupBox> OVCompositeWnd::CreateGroupBox(const OVString& caption) {
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // The kind test covers derived classes that accept the name. For other composites the maker gets
  // a null owner, yet the box still becomes an owned child of this one.
  OVWnd* owner = IsKindOf("OVControlsWnd") ? this : nullptr;
  OVControlWnd* box = makers.groupBox != nullptr ? makers.groupBox(owner, caption) : nullptr;
  return Adopt<OVGroupBox>(this, box);
}

// ---- Static texts ----

OVWndRefT<OVStatic> OVCompositeWnd::CreateStatic(const OVString& text, bool textFlag, bool padded, bool separator) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* label = makers.staticText != nullptr ? makers.staticText(OVWndRef(this), text, id) : nullptr;
  if (label != nullptr && makers.modifyStatic != nullptr) {
    // The arguments are text flags to clear and to set, then label options to clear and to set;
    // 0x1 means a different thing in each pair. Each flag goes into exactly one mask of its pair,
    // so the outcome does not depend on the maker's defaults. For a padded label without text flag
    // or separator the masks are 0x1, 0, 0x2, 0x1.
    makers.modifyStatic(label, Bit(!textFlag, 0x1), Bit(textFlag, 0x1), Bit(!padded, 0x1) | Bit(!separator, 0x2),
                        Bit(padded, 0x1) | Bit(separator, 0x2));
  }
  return Adopt<OVStatic>(this, label);
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateLabel(const OVString& text) {
  return CreateStatic(text, false, false, false);
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateFlaggedLabel(const OVString& text) {
  return CreateStatic(text, true, false, false);
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateTextLabel(const OVString& text) {
  return CreateStatic(text, false, true, false);
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateEmptyStatic() { return CreateStatic(OVString(), false, false, true); }

OVWndRefT<OVStatic> OVCompositeWnd::CreateCaptionLabel(const OVString& text, bool rule) {
  OVWndRefT<OVStatic> label = CreateStatic(text, false, false, rule);
  if (OVControlWnd* control = ControlOf(label)) control->SetFont(100, 175, 0);
  return label;
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateSmallLabel(const OVString& text) {
  OVWndRefT<OVStatic> label = CreateLabel(text);
  // Only the size differs from a plain label: the second argument, the weight, stays at 100
  // percent.
  if (OVControlWnd* control = ControlOf(label)) control->SetFont(90, 100, 0);
  return label;
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateStaticText(const OVString& text, const OVString& linkTarget) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // Calls the maker directly instead of CreateStatic, so text flag 0x1 and the padding and
  // separator options stay as the maker left them.
  OVControlWnd* label = makers.staticText != nullptr ? makers.staticText(OVWndRef(this), text, id) : nullptr;
  if (label != nullptr) {
    if (makers.setStaticFormat != nullptr) makers.setStaticFormat(label, 2);
    if (makers.setStaticLinkTarget != nullptr) makers.setStaticLinkTarget(label, linkTarget);
  }
  return Adopt<OVStatic>(this, label);
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateCommandLink(const OVString& text) {
  OVWndRefT<OVStatic> link = CreateStaticText(text, OVString());
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // Replaces format 2, which CreateStaticText has just set, so this call has to come after it.
  if (ControlOf(link) != nullptr && makers.setStaticFormat != nullptr) makers.setStaticFormat(ControlOf(link), 1);
  return link;
}

OVWndRefT<OVStatic> OVCompositeWnd::CreateWideCommandLink(const OVString& text) {
  OVWndRefT<OVStatic> link = CreateCommandLink(text);
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  if (ControlOf(link) != nullptr && makers.modifyStatic != nullptr) {
    // Both clear masks are 0: this adds text flag 0x4 and options 0x120 and leaves the others as
    // they were.
    makers.modifyStatic(ControlOf(link), 0, 0x4, 0, 0x100 | 0x20);
  }
  return link;
}

// ---- Images ----

OVWndRefT<OVImageCtrl> OVCompositeWnd::CreateImage(OVPicture* picture, bool owned, COLORREF background) {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* image =
      makers.image != nullptr ? makers.image(OVWndRef(this), id, picture, owned, background) : nullptr;
  return Adopt<OVImageCtrl>(this, image);
}

OVWndRefT<OVImageCtrl> OVCompositeWnd::CreateImageFromFile(const OVString& path) {
  OVWndRefT<OVImageCtrl> image = CreateImage(nullptr, true, GetSkinColor(1, nullptr));
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  // The picture is loaded into a control that is already a child, and the outcome is not reported.
  // A set reference therefore tells the caller that the control exists, not that the file was
  // read.
  if (ControlOf(image) != nullptr && makers.loadImageFile != nullptr) makers.loadImageFile(ControlOf(image), path);
  return image;
}

OVWndRefT<OVImageCtrl> OVCompositeWnd::CreateImageByName(const OVString& name) {
  OVWndRefT<OVImageCtrl> image = CreateImage(nullptr, true, GetSkinColor(1, nullptr));
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  if (ControlOf(image) != nullptr && makers.setImageName != nullptr) makers.setImageName(ControlOf(image), name);
  return image;
}

OVWndRefT<OVImageCtrl> OVCompositeWnd::CreateSkinImage(const OVString& section, const OVString& element) {
  OVWndRefT<OVImageCtrl> image = CreateImage(nullptr, true, GetSkinColor(1, nullptr));
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  if (ControlOf(image) != nullptr && makers.setSkinImage != nullptr) {
    makers.setSkinImage(ControlOf(image), section, element);
  }
  return image;
}

// ---- Lists ----

OVWndRefT<OVReportCtrlRich> OVCompositeWnd::CreateList() {
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* list = makers.list != nullptr ? makers.list(OVWndRef(this), id) : nullptr;
  return Adopt<OVReportCtrlRich>(this, list);
}

OVWndRefT<OVListEditor> OVCompositeWnd::CreateListEditor(int id) {
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* editor = makers.listEditor != nullptr ? makers.listEditor(OVWndRef(this)) : nullptr;
  // The editor is a child before its creation runs.
  OVWndRefT<OVListEditor> reference = Adopt<OVListEditor>(this, editor);
  // The id comes from the caller and the composite's counter does not learn of it; one taken from
  // a ReserveControlIds block stays clear of ids allotted later.
  if (editor != nullptr && makers.createListEditor != nullptr) makers.createListEditor(editor, OVWndRef(this), id);
  return reference;
}

OVWndRefT<OVOptionList> OVCompositeWnd::CreateOptionList() {
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* list = makers.optionList != nullptr ? makers.optionList(OVWndRef(this)) : nullptr;
  return Adopt<OVOptionList>(this, list);
}

// ---- Progress, sliders, tabs ----

OVWndRefT<OVProgressBar> OVCompositeWnd::CreateProgressBar(int position, int minimum, int maximum) {
  // The position comes before the range here, while CreateSlider takes the range first. All are
  // plain integers, so a mixed-up order compiles. Neither method checks that the value lies within
  // the range.
  int id = AllocateControlId();
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* bar =
      makers.progressBar != nullptr ? makers.progressBar(OVWndRef(this), id, position, minimum, maximum) : nullptr;
  return Adopt<OVProgressBar>(this, bar);
}

OVWndRefT<OVSlider> OVCompositeWnd::CreateSlider(int minimum, int maximum, int value, bool vertical) {
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* slider =
      makers.slider != nullptr ? makers.slider(OVWndRef(this), minimum, maximum, value, vertical) : nullptr;
  return Adopt<OVSlider>(this, slider);
}

OVWndRefT<OVTabBar> OVCompositeWnd::CreateTabBar(int style, int fontSizePercent, int fontWeightPercent) {
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  OVControlWnd* bar =
      makers.tabBar != nullptr ? makers.tabBar(OVWndRef(this), style, fontSizePercent, fontWeightPercent) : nullptr;
  return Adopt<OVTabBar>(this, bar);
}

// ---- Native controls ----

OVWndRefT<OVNativeComboBox> OVCompositeWnd::CreateNativeComboBox(bool dropDownList) {
  int id = AllocateControlId();
  auto* combo = new OVNativeComboBox();
  // Starts with an empty rectangle; the control has no visible extent until a layout places it.
  combo->CreateComboBox(OVWndRef(this), dropDownList, id, RECT{0, 0, 0, 0});
  return Adopt<OVNativeComboBox>(this, combo);
}

OVWndRefT<OVNativeEdit> OVCompositeWnd::CreateNativeEdit(const wchar_t* text, bool centred, bool readOnly,
                                                         bool password, bool digitsOnly) {
  int id = AllocateControlId();
  auto* edit = new OVNativeEdit();
  // The digits-only style limits what is typed, not what is pasted or passed in as text, so code
  // reading the field must still check its content.
  DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_AUTOVSCROLL | Bit(centred, ES_CENTER) |
                Bit(readOnly, ES_READONLY) | Bit(password, ES_PASSWORD) | Bit(digitsOnly, ES_NUMBER);
  // For a child window this argument carries the control id. Going through unsigned keeps a
  // negative int from being sign-extended in a 64-bit build: -1 becomes 0xFFFFFFFF instead of
  // filling all 64 bits.
  if (edit->Create(WS_EX_CLIENTEDGE, L"Edit", text, style, RECT{0, 0, 0, 0}, OVWndRef(this),
                   static_cast<UINT_PTR>(static_cast<unsigned>(id)), nullptr, false, false)) {
    // Runs only once the window exists. A failed creation skips it but still reaches Adopt, so the
    // object has an owner either way.
    edit->SetFont(ovui::GetTextMeasurer()->GetDefaultFont(), false);
  }
  return Adopt<OVNativeEdit>(this, edit);
}

// ---- Captions ----

bool OVCompositeWnd::CreateLabelForControl(const OVWndRef& control, const OVString& text, int style) {
  OVWndRefT<OVStatic> label;
  // The look is a number in this field, not a set of bits: 0x300 is the small label, not 0x100 and
  // 0x200 combined, and 0 or 0x400 and above give the plain label. Style 0x10102, for example,
  // asks for a bold caption (0x100), placed above the control (kind 2), with text flag 0x4 cleared
  // (0x10000).
  switch (style & 0xF00) {
    case 0x100:
      label = CreateCaptionLabel(text, false);
      break;
    case 0x200:
      label = CreateCaptionLabel(text, true);
      break;
    case 0x300:
      label = CreateSmallLabel(text);
      break;
    default:
      label = CreateLabel(text);
      break;
  }
  // Without a static text maker there is no caption to link.
  if (ControlOf(label) == nullptr) return false;
  const ovui::OVControlMakers& makers = ovui::GetControlMakers();
  if (makers.modifyStatic != nullptr) {
    bool flagged = (style & 0x10000) == 0;
    // The flag is set or cleared outright, while the zero option masks preserve the separator
    // option that CreateCaptionLabel may have set.
    makers.modifyStatic(ControlOf(label), Bit(!flagged, 0x4), Bit(flagged, 0x4), 0, 0);
  }
  // The caption is now both an owned child and a dependent of the control, so removing the control
  // through the composite takes the caption with it. AddDependent does not check that the control
  // is a child here, so the caller must see to that.
  return AddDependent(control, label, style);
}

OVWndRefT<OVCheckbox> OVCompositeWnd::AddLabeledCheckbox(const OVWndRefT<OVCheckbox>& checkbox,
                                                         const OVString& caption, int style) {
  // An empty checkbox reference comes back unchanged and no caption is made, so the result of
  // CreateCheckbox can be passed in untested.
  return WithCaption(checkbox, caption, style);
}

OVWndRefT<OVComboBox> OVCompositeWnd::AddLabeledComboBox(const OVString& caption, int style, int comboStyle) {
  // The combo box is made before its caption and so comes first in the child list and the tab
  // order. The returned reference says nothing about the caption: it is the same when no label
  // could be made.
  return WithCaption(comboStyle == 1 ? CreateDropDownComboBox() : CreateComboBox(comboStyle), caption, style);
}
