#pragma once
// The scope objects forms are built with. A form is laid out in one pass from the top of
// a layout rectangle of a fixed width: an OVFormScope is that rectangle and, when it
// ends, adds the height the form used to its window's measured size; an OVLayoutGroup
// puts a bold caption with a rule over a group of controls and indents them while it
// lives; an OVGroupBoxScope puts the controls placed while it lives inside a group box.
// Scopes nest in the order they were made and end in the reverse order.
//
// Threading: the UI thread, while the form is built.

#include <windows.h>

#include "core/OVString.h"
#include "ui/framework/composite/OVCompositeWnd.h"
#include "ui/framework/layout/OVRect.h"

class OVStatic;

// The layout rectangle of a form (GetFormRect: one gap unit inside the window's edges
// unless fixed; gap 8), which raises the window's measured width to the form's.
class OVFormScope : public OVRect {
 public:
  OVFormScope(OVLayoutWnd* window, int width, bool fixed);
  // Gives back the trailing gap (the top moves up by one gap unit) and adds the used
  // height (with any part cut from the bottom) to the window's measured height, which
  // counts from 0 when it was negative.
  ~OVFormScope() override;
  OVFormScope(const OVFormScope&) = delete;
  OVFormScope& operator=(const OVFormScope&) = delete;

  OVLayoutWnd* GetWindow() const { return window_; }

 private:
  OVLayoutWnd* window_;
};

// A group of controls under a bold caption with a rule: the caption is placed across
// the top of the layout, and the layout's left edge moves in by the indent while the
// group lives.
class OVLayoutGroup {
 public:
  // A negative indent: two gap units (16 px).
  static constexpr int kDefaultIndent = -1;

  // Makes the caption (CreateCaptionLabel with a rule) in window and places it.
  OVLayoutGroup(OVCompositeWnd* window, OVRect* layout, const OVString& caption, int indent);
  // Places an existing caption control instead.
  OVLayoutGroup(OVCompositeWnd* window, OVRect* layout, const OVWndRef& caption, int indent);
  // Puts the indent back and cuts one gap unit from the top.
  ~OVLayoutGroup();
  OVLayoutGroup(const OVLayoutGroup&) = delete;
  OVLayoutGroup& operator=(const OVLayoutGroup&) = delete;

  const OVWndRef& GetCaption() const { return caption_; }
  int GetIndent() const { return indent_; }

 private:
  void Begin(OVCompositeWnd* window);

  OVRect* layout_;
  OVWndRef caption_;
  int indent_;
};

// The controls placed while it lives go inside groupBox: the layout shrinks by the
// group box's borders plus one gap unit on the left, top and right.
class OVGroupBoxScope {
 public:
  OVGroupBoxScope(OVLayoutWnd* window, OVRect* layout, const OVWndRef& groupBox);
  // Sets the group box over the remembered area down to the current top plus the
  // bottom border and one gap unit, takes the side insets back and cuts two gap units
  // from the top, at least down to the box's bottom edge, so that what follows never
  // overlaps the box.
  ~OVGroupBoxScope();
  OVGroupBoxScope(const OVGroupBoxScope&) = delete;
  OVGroupBoxScope& operator=(const OVGroupBoxScope&) = delete;

 private:
  OVLayoutWnd* window_;
  OVRect* layout_;
  OVWndRef groupBox_;
  RECT area_;
  RECT borders_;
};
