// OVBackgroundSpec: the background kinds and their painting.

#include "ui/framework/skinned/OVBackgroundSpec.h"

#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/windows/OVWnd.h"

// Holds one background kind at a time with the data that kind needs. Paint settles the area and
// the opacity, then leaves the drawing to PaintOpaque, either straight onto the canvas or onto a
// temporary layer that is blended in afterwards.
OVBackgroundSpec::OVBackgroundSpec() { Reset(); }

OVBackgroundSpec::~OVBackgroundSpec() = default;

void OVBackgroundSpec::Reset() {
  kind_ = kNone;
  colour_ = 0;
  section_.Empty();
  element_.Empty();
  elementFlags_ = 0;
  picture_.Release();
}

void OVBackgroundSpec::SetColor(COLORREF colour) {
  Reset();
  kind_ = kColor;
  colour_ = colour;
}

void OVBackgroundSpec::SetPicture(OVPicture* picture, bool owned) {
  // Reset destroys an owned picture before the new pointer is stored, so the caller must not pass
  // the owned picture already held here.
  Reset();
  kind_ = kPicture;
  picture_.Set(picture, owned);
}

void OVBackgroundSpec::SetSkinElement(const wchar_t* section, const wchar_t* element, int flags) {
  Reset();
  kind_ = kSkinElement;
  section_ = OVString(section);
  element_ = OVString(element);
  elementFlags_ = flags;
}

void OVBackgroundSpec::SetDialogBackground() {
  Reset();
  kind_ = kDialogBackground;
}

void OVBackgroundSpec::SetParentBackground() {
  Reset();
  kind_ = kParentBackground;
}

bool OVBackgroundSpec::Paint(OVWnd* window, OVCanvas* canvas, const RECT& rect, int opacity,
                             const RECT& clip) {
  // Answered before the canvas is looked at, which is why this kind succeeds even without one.
  if (kind_ == kNone) return true;
  if (canvas == nullptr || canvas->GetPicture() == nullptr) return false;
  RECT area = ovui::IsRectEmptyOrInverted(clip) ? rect : clip;
  // Keeps a colour fill from spilling out of rect: rect (4,4,30,20) with clip (10,6,50,12) leaves
  // (10,6,30,12).
  IntersectRectangles(&area, &area, &rect);
  if (opacity >= 255) return PaintOpaque(window, canvas, rect, rect, area);

  // Painted apart at full opacity, then blended in. The parent's content still comes
  // from behind rect itself, not from the window's top-left corner where the
  // temporary canvas starts.
  OVOffscreenImage layer;
  if (!layer.PrepareForRect(rect, canvas->GetDC(), 0, false, nullptr)) return false;
  // The layer starts at its own origin, so rect (20,10,30,20) becomes local (0,0,10,10), while
  // rect itself still goes along as the source.
  RECT local{0, 0, ovui::RectWidth(rect), ovui::RectHeight(rect)};
  bool painted = PaintOpaque(window, &layer, local, rect, local);
  layer.GetPicture()->SetOpacity(opacity);
  layer.GetPicture()->DrawTo(canvas->GetPicture(), &rect, 0);
  return painted;
}

bool OVBackgroundSpec::PaintOpaque(OVWnd* window, OVCanvas* canvas, const RECT& target,
                                   const RECT& source, const RECT& clip) {
  OVPicture* surface = canvas->GetPicture();
  switch (kind_) {
    case kColor:
      surface->FillRect(clip.left, clip.top, clip.right, clip.bottom, colour_, 255, 255);
      return true;
    case kPicture:
      if (picture_.Get() == nullptr) return false;
      picture_.Get()->DrawTo(surface, &target, 0);
      return true;
    case kSkinElement: {
      OVSkinElement* element = ovui::GetSkinElement(section_, element_, true);
      if (element == nullptr) return false;
      element->Draw(surface, target, elementFlags_);
      return true;
    }
    case kDialogBackground:
      return ovui::PaintDialogBackground(canvas, target);
    case kParentBackground:
      if (window == nullptr) return false;
      if (!window->IsKindOf("OVSystemWnd")) return window->IsKindOf("OVControlWnd");
      // source tells the ancestors which content is wanted and target's corner where it lands. The
      // two differ only when painting into the layer.
      if (ovui::RequestAncestorBackground(window, source, surface, target.left, target.top)) return true;
      return ovui::PaintDialogBackground(canvas, target);
    default:
      return true;
  }
}
