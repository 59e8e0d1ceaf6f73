#pragma once
// OVButtonRow: push buttons laid out side by side in a composite: made through the
// parent's factory with a hover tip and an optional click handler, measured together and
// placed from the left or the right of a layout rectangle with one gap between them.
//
// Ownership: the buttons are children of the parent; the row holds weak references and
// DestroyAll removes them from the parent.
//
// Threading: the UI thread.

#include <windows.h>

#include "core/OVString.h"
#include "ui/controls/buttons/OVButton.h"

class OVRect;

class OVButtonRow {
 public:
  // parent: the composite the buttons are made in (not owned). gap: pixels between
  // buttons, -1 for the layout's default (8).
  explicit OVButtonRow(OVCompositeWnd* parent, int gap = -1);
  OVButtonRow(const OVButtonRow&) = delete;
  OVButtonRow& operator=(const OVButtonRow&) = delete;

  // A push button with caption and hover tip; handler (when given) bound to its click.
  // The button, empty when the parent's factory makes none.
  template <typename T>
  OVWndRefT<OVButton> AddButton(const OVString& caption, const OVString& tip, T* target, void (T::*handler)()) {
    OVWndRefT<OVButton> button = AddButton(caption, tip);
    if (button.Get() != nullptr && target != nullptr && handler != nullptr) {
      button->BindCommand(target, OVButtonBase::kEventClicked, handler);
    }
    return button;
  }
  OVWndRefT<OVButton> AddButton(const OVString& caption, const OVString& tip);
  int GetCount() const { return buttons_.GetCount(); }
  OVWndRef GetButton(int index) const;
  // The sum of the preferred widths and the gaps; the tallest preferred height.
  SIZE Measure() const;
  // Places each button in turn at the left (or right) of layout, taking its band off.
  void PlaceLeft(OVRect* layout);
  void PlaceRight(OVRect* layout);
  // Removes every button from the parent (destroying them) and forgets them.
  void DestroyAll();

 private:
  int ResolvedGap() const;

  OVCompositeWnd* parent_;
  OVWndRefArray buttons_;
  int gap_;
};
