// The form scopes: the form rectangle, labelled groups and group boxes.

#include "ui/framework/dialogs/OVFormScope.h"

#include <algorithm>

#include "ui/framework/layout/OVLayoutMetrics.h"
#include "ui/framework/layout/OVLayoutWnd.h"

OVFormScope::OVFormScope(OVLayoutWnd* window, int width, bool fixed)
    : OVRect(window->GetFormRect(width, fixed)), window_(window) {}

OVFormScope::~OVFormScope() {
  CutTop(-OVLayoutWnd::kGapUnit);
  SIZE measured = window_->GetMeasuredSize();
  measured.cy = std::max<LONG>(measured.cy, 0) + UsedHeight(true);
  window_->SetMeasuredSize(measured);
}

OVLayoutGroup::OVLayoutGroup(OVCompositeWnd* window, OVRect* layout, const OVString& caption, int indent)
    : layout_(layout), indent_(indent) {
  // A caption label with a rule: the line runs on after the bold text.
  caption_ = window->CreateCaptionLabel(caption, true);
  Begin(window);
}

OVLayoutGroup::OVLayoutGroup(OVCompositeWnd* window, OVRect* layout, const OVWndRef& caption, int indent)
    : layout_(layout), caption_(caption), indent_(indent) {
  Begin(window);
}

void OVLayoutGroup::Begin(OVCompositeWnd* window) {
  if (indent_ < 0) indent_ = OVLayoutWnd::GapSize(2);
  window->PlaceChildTop(caption_, layout_, -1, 0);
  layout_->CutLeft(indent_);
}

OVLayoutGroup::~OVLayoutGroup() {
  layout_->CutLeft(-indent_);
  layout_->CutTop(OVLayoutWnd::kGapUnit);
}

OVGroupBoxScope::OVGroupBoxScope(OVLayoutWnd* window, OVRect* layout, const OVWndRef& groupBox)
    : window_(window), layout_(layout), groupBox_(groupBox), area_(layout->GetRect(true)),
      borders_(GetGroupBoxBorders()) {
  const int gap = OVLayoutWnd::kGapUnit;
  layout_->Deflate(borders_.left + gap, borders_.top + gap, borders_.right + gap, 0);
}

OVGroupBoxScope::~OVGroupBoxScope() {
  const int gap = OVLayoutWnd::kGapUnit;
  int top = layout_->GetRect(true).top;
  RECT box{area_.left, area_.top, area_.right, top + borders_.bottom + gap};
  window_->PlaceChild(groupBox_, box, false);
  layout_->Deflate(-(borders_.left + gap), 0, -(borders_.right + gap), 0);
  // Two gap units, the rule; a bottom border wider than one gap unit would otherwise
  // put the next control over the box's lower edge.
  layout_->CutTop(std::max<int>(OVLayoutWnd::GapSize(2), box.bottom - top));
}
