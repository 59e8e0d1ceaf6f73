#pragma once
// OVRadio: the windowless radio button, always a member of an OVRadioGroup, which makes
// it through the composite's factory (CreateRadio). The circle is the skin element
// "Frame"/"RadioButton" with eight images (unchecked and checked for each visual state);
// the caption follows 4 px to the right in "Frame::RadioButton" colours, optionally with
// an etched separator line after it. Checking a radio unchecks the others of its group
// and notifies (WM_COMMAND to the parent, event 70), whether the user or the program
// checked it; a radio that becomes unchecked sends nothing. Up and Down move the check
// through the group, wrapping at its ends.
//
// OVRadioGroup: the bookkeeping of one group of radios in a composite window: their
// order, a value per radio, an optional description label under each, the exclusive
// check and the group's layout. It is no window; the radios and labels are children of
// the owner and the group holds weak references to them.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "core/OVStringArray.h"
#include "ui/controls/buttons/OVButtonBase.h"

class OVRadioGroup;

class OVRadio : public OVButtonBase {
 public:
  // group: the group the radio belongs to (not owned; may be null for a lone radio).
  explicit OVRadio(OVRadioGroup* group);
  ~OVRadio() override;

  const char* GetClassName() const override;
  // "OVRadio", then the button base's test.
  bool IsKindOf(const char* className) const override;
  // "Orvane Radio Class": what the layout measures a radio as.
  OVString GetWin32ClassName() override;
  // The caption (no width limit) + 4 + the circle's width; the caption's height.
  SIZE GetPreferredSize(const OVSizeQuery& query) override;
  // The base's keys, and Up and Down.
  bool WantsKey(int virtualKey) override;
  // Checks the radio (a checked radio stays checked and sends nothing).
  void OnClicked() override;
  bool OnDraw(OVCanvas* canvas, const RECT& rect, int cursorX, int cursorY) override;
  // Space and Enter as every button; Up and Down check the previous or next radio of the
  // group and give it the focus.
  LRESULT OnKeyDown(int key, int repeat, int flags) override;

  // Nothing when unchanged; else stores it, and a radio that becomes checked unchecks the
  // others of its group and notifies; repaints.
  void SetCheck(int checked);
  int GetCheck() const { return checked_; }
  void SetSeparator(bool separator);
  bool GetSeparator() const { return separator_; }
  OVRadioGroup* GetGroup() const { return group_; }

 private:
  OVRadioGroup* group_;
  int checked_ = 0;
  bool separator_ = false;
};

class OVRadioGroup {
 public:
  // owner: the composite the radios and labels are made in (not owned).
  explicit OVRadioGroup(OVCompositeWnd* owner);
  ~OVRadioGroup();
  OVRadioGroup(const OVRadioGroup&) = delete;
  OVRadioGroup& operator=(const OVRadioGroup&) = delete;

  // Makes a radio with caption text in the owner (the first one starts a group,
  // WS_GROUP) and, with a description, a small label for it; the radio, empty when the
  // owner's factory makes no radios (then nothing is added).
  OVWndRef AddRadio(const OVString& text, const OVString& value, const OVString& description);
  int GetCount() const { return radios_.GetCount(); }
  // Empty out of range or when the radio is gone.
  OVWndRef GetRadio(int index) const;
  // The description label of a radio; empty when it has none.
  OVWndRef GetDescription(int index) const;
  // The first value equal to value ignoring case, -1 for none.
  int IndexOfValue(const OVString& value) const;
  OVWndRef FindRadioByValue(const OVString& value) const;
  // The first checked radio's index, -1 for none; its value, empty for none.
  int GetSelection() const;
  OVString GetSelectedValue() const;
  // Checks that radio (unchecking the others); out of range every radio is unchecked
  // and the answer is false.
  bool SetSelection(int index);
  bool SetSelectionByValue(const OVString& value);
  // The first radio whose caption equals text exactly; false (nothing changed) for none.
  bool SetSelectionByText(const OVString& text);
  bool SelectFirst();
  bool SelectLast();
  void EnableAll(bool enabled);
  // The checked radio's description label on, every other off, each with its dependents.
  void UpdateDescriptions();
  // Binds handler to event 70 of every radio made so far.
  template <typename T>
  void BindClick(T* target, void (T::*handler)()) {
    for (int i = 0; i < radios_.GetCount(); ++i) {
      if (OVRadio* radio = RadioAt(i)) radio->BindCommand(target, OVButtonBase::kEventClicked, handler);
    }
  }
  // The widest radio as the owner's layout measures it.
  int GetMaxWidth() const;
  // Places every radio (and each description 20 px further in) at the top of layout,
  // one after another with the layout's default gap.
  void Layout(OVRect* layout);
  void LayoutOne(int index, OVRect* layout);
  void LayoutLast(OVRect* layout);

  bool GetSeparatorStyle() const { return separatorStyle_; }
  // Radios added from now on get the etched line after their caption.
  void SetSeparatorStyle(bool on) { separatorStyle_ = on; }
  OVCompositeWnd* GetOwner() const { return owner_; }

 private:
  OVRadio* RadioAt(int index) const;

  OVCompositeWnd* owner_;
  OVWndRefArray radios_;
  OVWndRefArray descriptions_;
  OVStringArray values_;
  bool separatorStyle_ = false;
};
