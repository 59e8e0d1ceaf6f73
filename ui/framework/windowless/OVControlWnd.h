#pragma once
// OVControlWnd: the base of the windowless controls, the windows without an HWND that a
// composite hosts, routes input to and paints (ChildFromPoint answers only windows of
// this kind). This part holds what the composite's routing asks of a control; the
// control base builds its rectangle, state, creation and painting on it.
//
// Threading: the UI thread.

#include "ui/framework/windows/OVEventWnd.h"

class OVControlWnd : public OVEventWnd {
 public:
  const char* GetClassName() const override;
  // "OVControlWnd", then the composite's test.
  bool IsKindOf(const char* className) const override;

  // ---- Operations appended to the primary interface ----
  // Whether a double click reaches the control as one; a control answering false (a
  // scroll bar whose fast clicks keep repeating) receives a second button-down
  // instead. True here.
  virtual bool AcceptsDoubleClick();

 protected:
  OVControlWnd() = default;
};
