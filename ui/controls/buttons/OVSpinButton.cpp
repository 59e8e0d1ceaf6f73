// The up and down buttons of a spin control.

#include "ui/controls/buttons/OVSpinButton.h"

#include <cstring>

#include "ui/framework/skin/OVSkin.h"

// Draws one half of a spin control and turns holding it down into repeated clicks. The constructor
// gives the base its repeat delay and interval; each tick arrives in OnAutoRepeat, which runs the
// same OnClicked as an ordinary click.
OVSpinButton::OVSpinButton(int direction) : direction_(direction) {
  SetAutoRepeat(kRepeatDelayMs, kRepeatIntervalMs);
}

OVSpinButton::~OVSpinButton() = default;

const char* OVSpinButton::GetClassName() const { return "OVSpinButton"; }

bool OVSpinButton::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVSpinButton") == 0) ||
         OVButtonBase::IsKindOf(className);
}

void OVSpinButton::OnAutoRepeat() { OnClicked(); }

bool OVSpinButton::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* picture = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture == nullptr || (direction_ != kUp && direction_ != kDown)) return true;
  if (OVSkinElement* element = ovui::GetSkinElement(L"UpDown", direction_ == kUp ? L"Up" : L"Down", false)) {
    int state = GetVisualState();
    // The visual state doubles as the image index; a value outside hot to disabled falls back to
    // the normal image.
    element->Draw(picture, rect, state >= kStateHot && state <= kStateDisabled ? state : kStateNormal);
  }
  return true;
}
