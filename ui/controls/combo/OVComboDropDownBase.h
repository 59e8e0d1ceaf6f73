#pragma once
// OVComboDropDownBase: what a combo box (OVComboBox) shows when it drops down. The combo
// box keeps no items of its own: it asks its drop-down for the item texts and values and
// for the selection, hands it new content, and lets it run the modal popup (Show). Every
// operation answers an empty default here, so a drop-down only overrides what it has.
// OVComboDropDown (OVComboDropDown.h) is the standard one: items and a selection shown
// in a list popup.
//
// Threading: the UI thread of the combo box.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/framework/windowless/OVControlWnd.h"

class OVComboBox;

class OVComboDropDownBase {
 public:
  explicit OVComboDropDownBase(OVComboBox* owner) : owner_(owner) {}
  OVComboDropDownBase(const OVComboDropDownBase&) = delete;
  OVComboDropDownBase& operator=(const OVComboDropDownBase&) = delete;
  virtual ~OVComboDropDownBase() = default;

  // The selected texts in selection order (texts need not be item texts). Empties out.
  virtual void GetSelectedTexts(OVStringArray& out) { out.RemoveAll(); }
  // The item texts / values in list order. Empty out.
  virtual void GetItemTexts(OVStringArray& out) { out.RemoveAll(); }
  virtual void GetItemValues(OVStringArray& out) { out.RemoveAll(); }
  // Each list that is given replaces its part: the selection, the items (texts, with
  // values beside them when given; values holds at least as many entries). False here.
  virtual bool SetContent(const OVStringArray* /*selected*/, const OVStringArray* /*texts*/,
                          const OVStringArray* /*values*/) {
    return false;
  }
  // Appends an item. False here.
  virtual bool AddItem(const OVString& /*text*/, const OVString& /*value*/) { return false; }
  // Shows the drop-down below anchor (screen coordinates) and returns when it has
  // closed. key (0 or more) is pressed again once the list shows. *cancelled set: the
  // combo box or its window went away meanwhile, and nothing may be touched. False here.
  virtual bool Show(int /*key*/, const RECT& /*anchor*/, bool* /*cancelled*/) { return false; }
  // Closes a shown drop-down. False here.
  virtual bool Close() { return false; }
  // The combo box's preferred size by the drop-down's content; (-1, -1) here.
  virtual SIZE GetPreferredSize(const OVSizeQuery& /*query*/) { return SIZE{-1, -1}; }
  // Whether the closed combo box draws its text flagged. False here.
  virtual bool GetTextFlag() { return false; }
  // The wheel turned over the combo box while the drop-down is open. False here.
  virtual bool OnWheel(int /*delta*/) { return false; }
  // The keyboard focus is inside the drop-down's popup. False here.
  virtual bool IsPopupFocused() { return false; }

  OVComboBox* GetOwner() const { return owner_; }

 protected:
  OVComboBox* owner_;  // not owned
};
