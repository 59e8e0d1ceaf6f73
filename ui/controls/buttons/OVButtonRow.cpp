// A row of push buttons side by side.

#include "ui/controls/buttons/OVButtonRow.h"

#include <algorithm>

#include "ui/framework/layout/OVRect.h"

// Collects buttons that the parent creates, then measures, places and removes them as one row. The
// list order is the order of adding, and both placing methods walk it while passing the same
// layout rectangle on to the parent. Without a parent, no button is created or placed.
OVButtonRow::OVButtonRow(OVCompositeWnd* parent, int gap) : parent_(parent), gap_(gap) {}

int OVButtonRow::ResolvedGap() const { return gap_ == -1 ? OVLayoutWnd::GapSize(1) : gap_; }

OVWndRefT<OVButton> OVButtonRow::AddButton(const OVString& caption, const OVString& tip) {
  if (parent_ == nullptr) return OVWndRefT<OVButton>();
  OVWndRefT<OVButton> button = parent_->CreateButton(caption);
  // A failed creation is not stored, so it takes up no index.
  if (button.Get() == nullptr) return button;
  button->SetTipText(tip);
  buttons_.Add(button.Get());
  return button;
}

OVWndRef OVButtonRow::GetButton(int index) const {
  if (index < 0 || index >= buttons_.GetCount()) return OVWndRef();
  return *buttons_[index];
}

SIZE OVButtonRow::Measure() const {
  SIZE size{0, 0};
  int count = 0;
  for (int i = 0; i < buttons_.GetCount(); ++i) {
    OVWnd* button = buttons_[i]->Get();
    // A reference whose button is gone adds neither width nor a gap.
    if (button == nullptr) continue;
    SIZE preferred = button->GetPreferredSize(OVSizeQuery{-1, -1, OVSizeQuery::kWantWidth});
    size.cx += preferred.cx;
    size.cy = std::max(size.cy, preferred.cy);
    ++count;
  }
  // Gaps lie only between buttons: three 50 wide with gap 6 give 150 + 12 = 162.
  if (count > 1) size.cx += ResolvedGap() * (count - 1);
  return size;
}

void OVButtonRow::PlaceLeft(OVRect* layout) {
  if (parent_ == nullptr || layout == nullptr) return;
  for (int i = 0; i < buttons_.GetCount(); ++i) parent_->PlaceChildLeft(*buttons_[i], layout, ResolvedGap(), 1);
}

void OVButtonRow::PlaceRight(OVRect* layout) {
  if (parent_ == nullptr || layout == nullptr) return;
  for (int i = 0; i < buttons_.GetCount(); ++i) parent_->PlaceChildRight(*buttons_[i], layout, ResolvedGap(), 1);
}

void OVButtonRow::DestroyAll() {
  if (parent_ != nullptr) {
    for (int i = 0; i < buttons_.GetCount(); ++i) {
      if (buttons_[i]->IsSet()) parent_->RemoveChildRef(*buttons_[i]);
    }
  }
  // The references go even without a parent, leaving the row empty for new buttons.
  buttons_.RemoveAll();
}
