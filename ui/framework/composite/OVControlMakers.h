#pragma once
// The control makers behind the composite's control factory. The factory of
// OVCompositeWnd hands out the controls of the list and control layers (buttons, static
// texts, edit fields, lists, ...), which sit above the framework: those layers connect
// one maker per control kind here (SetControlMakers) and the factory calls them. A maker
// constructs its control, runs the control's own creation inside the parent with the
// arguments given and answers the new object (owned by the caller), or null. The factory
// allots the control id before it calls the maker, adds the answer to the composite as
// an owned child and does the steps that need only the windowless control base (fonts,
// tab stop). A kind without a maker makes nothing: the factory answers an empty
// reference.
//
// Threading: connected once at start-up, before the first window; read on the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "interfaces/OVImageServices.h"
#include "ui/framework/windows/OVWndRef.h"

class OVControlWnd;
class OVRadioGroup;

namespace ovui {

struct OVControlMakers {
  // An OVButton: OVButtonBase::Create (parent, caption, id).
  OVControlWnd* (*button)(const OVWndRef& parent, const OVString& caption, int id) = nullptr;
  // The frame and face skin sections of a button (OVButtonBase::SetFrameSection,
  // SetSkinSection).
  void (*setButtonSections)(OVControlWnd* button, const OVString& frameSection, const OVString& skinSection) =
      nullptr;
  // An OVCheckbox created with caption and id, then checked as asked.
  OVControlWnd* (*checkbox)(const OVWndRef& parent, const OVString& caption, int id, bool checked) = nullptr;
  // An OVRadio of group created with caption and id, then checked as asked.
  OVControlWnd* (*radio)(const OVWndRef& parent, OVRadioGroup* group, const OVString& caption, int id,
                         bool checked) = nullptr;
  // An OVSpinButton of kind, created with an empty caption and id.
  OVControlWnd* (*spinButton)(const OVWndRef& parent, int kind, int id) = nullptr;
  // An OVComboBox: OVComboBox::Create (parent, style, 1, empty rectangle, id).
  OVControlWnd* (*comboBox)(const OVWndRef& parent, int style, int id) = nullptr;
  // Gives a combo box an owned OVComboDropDown (the combo box, 1).
  void (*attachDropDown)(OVControlWnd* comboBox) = nullptr;
  // An OVEditCtrl created with id; a non-empty text put in as plain text.
  OVControlWnd* (*edit)(const OVWndRef& parent, const OVString& text, int id) = nullptr;
  // An OVFilenameWnd created with path, mode and the file pickers' filter (no id).
  OVControlWnd* (*filenameField)(const OVWndRef& parent, const OVString& path, int mode, const OVString& filter) =
      nullptr;
  // An OVGroupBox created with caption inside owner (null: the box finds none).
  OVControlWnd* (*groupBox)(OVWnd* owner, const OVString& caption) = nullptr;
  // An OVStatic: OVStatic::Create (parent, text, id, empty rectangle).
  OVControlWnd* (*staticText)(const OVWndRef& parent, const OVString& text, int id) = nullptr;
  // Changes a static's text flags and label options: each bit in a remove mask is
  // cleared, then each bit in an add mask set.
  void (*modifyStatic)(OVControlWnd* staticText, DWORD textFlagsRemove, DWORD textFlagsAdd, DWORD labelRemove,
                       DWORD labelAdd) = nullptr;
  // OVStatic::SetColors (text, link, hover); (COLORREF) -1 keeps a colour's default.
  void (*setStaticColors)(OVControlWnd* staticText, COLORREF text, COLORREF link, COLORREF hover) = nullptr;
  // OVStatic::SetTextFormat (0 plain, 1 command link, 2 URL link).
  void (*setStaticFormat)(OVControlWnd* staticText, int format) = nullptr;
  // The static's link target.
  void (*setStaticLinkTarget)(OVControlWnd* staticText, const OVString& target) = nullptr;
  // An OVImageCtrl created with id, with its background colour and (when not null) the
  // picture handed over.
  OVControlWnd* (*image)(const OVWndRef& parent, int id, OVPicture* picture, bool owned, COLORREF background) =
      nullptr;
  // OVImageCtrl::LoadImageFile, SetImageName, SetSkinImage.
  void (*loadImageFile)(OVControlWnd* image, const OVString& path) = nullptr;
  void (*setImageName)(OVControlWnd* image, const OVString& name) = nullptr;
  void (*setSkinImage)(OVControlWnd* image, const OVString& section, const OVString& element) = nullptr;
  // An OVReportCtrlRich made a one-column multi-select list with a border and no header
  // row, created with id.
  OVControlWnd* (*list)(const OVWndRef& parent, int id) = nullptr;
  // An OVListEditor whose parent is set, then created with id once the factory added it.
  OVControlWnd* (*listEditor)(const OVWndRef& parent) = nullptr;
  void (*createListEditor)(OVControlWnd* editor, const OVWndRef& parent, int id) = nullptr;
  // An OVOptionList created with id 0.
  OVControlWnd* (*optionList)(const OVWndRef& parent) = nullptr;
  // An OVProgressBar created with id, its range and position set.
  OVControlWnd* (*progressBar)(const OVWndRef& parent, int id, int position, int minimum, int maximum) = nullptr;
  // An OVSlider with range and value, then created (no id).
  OVControlWnd* (*slider)(const OVWndRef& parent, int minimum, int maximum, int value, bool vertical) = nullptr;
  // An OVTabBar of style with its font percentages, then created (no id).
  OVControlWnd* (*tabBar)(const OVWndRef& parent, int style, int fontSizePercent, int fontWeightPercent) = nullptr;
};

// Connects the makers (a copy is kept); kinds left null make nothing.
void SetControlMakers(const OVControlMakers& makers);
const OVControlMakers& GetControlMakers();

}  // namespace ovui
