// OVControlTip: the tooltip of a windowless control, made on first need.

#include "ui/framework/tooltips/OVControlTip.h"

#include "ui/framework/tooltips/OVTooltipWnd.h"

// Builds the tooltip window lazily in Show and keeps text, delay and position here, so they
// outlast each window that DestroyTip removes.
OVControlTip::~OVControlTip() { DestroyTip(); }

void OVControlTip::SetText(const OVString& text) {
  if (text == text_) return;
  text_ = text;
  if (tooltip_ == nullptr) return;
  OVTooltipText& source = tooltip_->GetDefaultSource();
  source.text = text_;
  source.SetPosition(positionX_, positionY_);
  tooltip_->Update(true);
}

void OVControlTip::Show(OVWnd* owner) {
  if (owner == nullptr) return;
  if (tooltip_ == nullptr && !text_.IsEmpty()) {
    // The delay is copied once, here: a later SetDelay reaches the next tooltip, not this one.
    tooltip_ = new OVTooltipWnd();
    tooltip_->SetShowDelay(delay_);
    tooltip_->GetDefaultSource().text = text_;
    tooltip_->GetDefaultSource().SetPosition(positionX_, positionY_);
    OVWndRef reference;
    reference.Set(owner);
    tooltip_->SetOwner(reference);
  }
  if (tooltip_ != nullptr) tooltip_->TrackCursor(&tooltip_->GetDefaultSource());
}

void OVControlTip::DestroyTip() {
  OVTooltipWnd* tooltip = tooltip_;
  // Cleared before the delete, so GetTooltip answers null meanwhile and a second call does
  // nothing.
  tooltip_ = nullptr;
  if (tooltip != nullptr) tooltip->DeleteInstance(1);
}
