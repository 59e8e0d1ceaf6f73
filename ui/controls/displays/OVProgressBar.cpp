// The skinned progress bar.

#include "ui/controls/displays/OVProgressBar.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/skin/OVSkin.h"

// Draws one skin element across the control and a second over the share of the width that the
// position has reached. SetRange and SetPos store the numbers and ask for a repaint; OnDraw turns
// them into a width through GetFraction and looks the elements up by name at each paint.
OVProgressBar::OVProgressBar()
    : frontSection_(L"ProgressBar"), frontElement_(L"Front"), backSection_(L"ProgressBar"), backElement_(L"Back") {}

OVProgressBar::~OVProgressBar() = default;

bool OVProgressBar::Create(const OVWndRef& parent, int id) {
  if (id != -1) SetDlgCtrlID(id);
  return OVControlWnd::Create(parent);
}

void OVProgressBar::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
  // The minimum is applied last and so wins in an inverted range: 20..10 puts the position at 20.
  position_ = std::max(std::min(position_, maximum_), minimum_);
  Invalidate(false, nullptr, false);
}

void OVProgressBar::SetPos(int position) {
  if (position == position_) return;
  position_ = position;
  Invalidate(false, nullptr, false);
}

double OVProgressBar::GetFraction() const {
  if (minimum_ >= maximum_) return 0.0;
  // Converted before subtracting, because the span of two int bounds can exceed an int.
  return (static_cast<double>(position_) - minimum_) / (static_cast<double>(maximum_) - minimum_);
}

bool OVProgressBar::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr) return true;
  // A position outside the range stays inside the bar.
  double fraction = std::clamp(GetFraction(), 0.0, 1.0);
  RECT front = rect;
  // Half of a 201 pixel bar is 100.5 and rounds to 101.
  front.right = rect.left + static_cast<LONG>(std::lround((rect.right - rect.left) * fraction));
  if (OVSkinElement* back = ovui::GetSkinElement(backSection_.GetText(), backElement_.GetText(), false)) {
    back->Draw(picture, rect, 0);
  }
  // A share that rounds to no pixel draws no front.
  if (front.right > front.left) {
    if (OVSkinElement* element = ovui::GetSkinElement(frontSection_.GetText(), frontElement_.GetText(), false)) {
      element->Draw(picture, front, 0);
    }
  }
  return true;
}
