// The off-screen surface and canvas of framework painting.

#include "ui/framework/drawing/OVOffscreenImage.h"

#include <algorithm>

#include "ui/framework/drawing/OVImageBridge.h"

// Keeps one picture as an off-screen surface, takes drawing into it and copies it to a target DC.
// Prepare or SetPicture comes first; if Prepare fails it drops the picture, and drawing calls then
// report failure. Calls that take colours go to the picture's own methods, while those with
// brushes, regions or GDI objects go to its DC. owned_ tells whether the picture is destroyed when
// dropped, and savedStates_ holds SaveDC numbers that mean something only for the current
// picture's DC, so DropPicture resets them along with it.
OVOffscreenImage::OVOffscreenImage() = default;

OVOffscreenImage::OVOffscreenImage(const RECT& rect) {
  // A constructor cannot report failure, so callers learn the outcome from HasValidPicture.
  PrepareForRect(rect, nullptr, 0, false, nullptr);
}

OVOffscreenImage::OVOffscreenImage(int width, int height) {
  Prepare(width, height, nullptr, 0, false, nullptr);
}

OVOffscreenImage::~OVOffscreenImage() { DropPicture(); }

void OVOffscreenImage::DropPicture() {
  OVPicture* picture = picture_;
  picture_ = nullptr;
  if (picture != nullptr && owned_) picture->Destroy(1);
  // Back to the default for the next picture; only SetPicture can bring in one that is not owned.
  owned_ = true;
  savedStates_.RemoveAll();
}

bool OVOffscreenImage::HasValidPicture() const { return picture_ != nullptr && picture_->IsValid(); }

void OVOffscreenImage::SetPicture(OVPicture* picture, bool owned) {
  // Setting the same picture again only changes who owns it. Going through DropPicture could
  // destroy the very picture being set.
  if (picture == picture_) {
    owned_ = owned;
    return;
  }
  DropPicture();
  picture_ = picture;
  owned_ = owned;
}

bool OVOffscreenImage::Prepare(int width, int height, HDC reference, int option, bool saveState,
                               bool* outFlag) {
  // A picture already held is created anew in place, also when it is borrowed, and owned_ stays as
  // it was.
  if (picture_ == nullptr) {
    picture_ = ovui::CreateImage();
    owned_ = true;
    picture_->SetDrawable(true);
  }
  if (!picture_->Create(width, height, reference, option)) {
    // After a failed Create no picture is left, so a later blit cannot show old content.
    DropPicture();
  } else if (saveState) {
    SaveState();
  }
  if (outFlag != nullptr) *outFlag = false;
  // True means that Create worked. A SaveState that fails is not reported here.
  return picture_ != nullptr;
}

bool OVOffscreenImage::PrepareForRect(const RECT& rect, HDC reference, int option, bool saveState,
                                      bool* outFlag) {
  return Prepare(rect.right - rect.left, rect.bottom - rect.top, reference, option, saveState, outFlag);
}

bool OVOffscreenImage::PrepareForArea(const RECT& rect, const RECT& area, HDC reference) {
  // rect gives only the size: {100, 100, 300, 200} needs a 200 x 100 picture. If the picture fits,
  // its pixels stay and only area is cleared; otherwise a whole new surface is made.
  if (!HasValidPicture() || picture_->GetWidth() != rect.right - rect.left ||
      picture_->GetHeight() != rect.bottom - rect.top) {
    return PrepareForRect(rect, reference, 0, false, nullptr);
  }
  // Clip and origin may be left from the last paint. They are reset before the fill, which would
  // otherwise be cut or shifted.
  picture_->SetClipRect(nullptr, 1);
  picture_->SetOrigin(0, 0);
  // Alpha 0 stores the pixel 0, as a new picture holds.
  return picture_->FillRect(area.left, area.top, area.right, area.bottom, 0, 0, 255);
}

bool OVOffscreenImage::SaveState() {
  if (!HasValidPicture()) return false;
  int state = ::SaveDC(picture_->GetDC());
  // SaveDC answers 0 on failure, and such a number must not be stored for RestoreState.
  if (state == 0) return false;
  savedStates_.Add(state);
  return true;
}

bool OVOffscreenImage::RestoreState() {
  if (!HasValidPicture()) return false;
  int count = savedStates_.GetCount();
  // Nothing saved counts as success, so callers may restore without having saved.
  if (count == 0) return true;
  // The newest state goes first. RestoreDC also discards the states saved after the one it
  // restores, so with 1 and 2 saved, taking 1 first would make 2 useless.
  int state = savedStates_[count - 1];
  savedStates_.RemoveAt(count - 1);
  ::RestoreDC(picture_->GetDC(), state);
  return true;
}

bool OVOffscreenImage::BlitTo(HDC target, const RECT& rect, bool restoreState) {
  bool drawn = false;
  if (target != nullptr && HasValidPicture()) {
    drawn = picture_->DrawToDC(target, rect.left, rect.top, rect.right, rect.bottom, 0, 0,
                               picture_->GetWidth(), picture_->GetHeight(), kOVBlitCopy);
  }
  // Runs even when nothing was drawn, so a state saved by Prepare does not stay behind.
  if (restoreState) RestoreState();
  return drawn;
}

bool OVOffscreenImage::BlitAreaTo(HDC target, const RECT& area) {
  if (target == nullptr || !HasValidPicture()) return false;
  // The area has the same coordinates in picture and target. It is cut to the picture: for a 200 x
  // 100 one, {-10, 20, 250, 50} becomes {0, 20, 200, 50}. If nothing is left, the answer is false.
  RECT inside{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
              std::min<LONG>(area.right, picture_->GetWidth()), std::min<LONG>(area.bottom, picture_->GetHeight())};
  if (inside.right <= inside.left || inside.bottom <= inside.top) return false;
  return picture_->DrawToDC(target, inside.left, inside.top, inside.right, inside.bottom, inside.left, inside.top,
                            inside.right, inside.bottom, kOVBlitCopy);
}

bool OVOffscreenImage::FillRect(const RECT& rect, COLORREF colour) {
  return picture_ != nullptr &&
         picture_->FillRect(rect.left, rect.top, rect.right, rect.bottom, colour, 255, 255);
}

bool OVOffscreenImage::FillRect(int x, int y, int width, int height, COLORREF colour) {
  return FillRect(RECT{x, y, x + width, y + height}, colour);
}

bool OVOffscreenImage::Draw3DRect(const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
  return picture_ != nullptr &&
         picture_->Draw3DRect(rect.left, rect.top, rect.right, rect.bottom, topLeft, bottomRight, 255);
}

bool OVOffscreenImage::Draw3DRect(int x, int y, int width, int height, COLORREF topLeft,
                                  COLORREF bottomRight) {
  return Draw3DRect(RECT{x, y, x + width, y + height}, topLeft, bottomRight);
}

bool OVOffscreenImage::DrawLine(int x1, int y1, int x2, int y2, COLORREF colour) {
  return HasValidPicture() && picture_->DrawLine(x1, y1, x2, y2, colour, 255);
}

bool OVOffscreenImage::MoveTo(int x, int y) { return HasValidPicture() && picture_->MoveTo(x, y); }

RECT OVOffscreenImage::GetBounds() const {
  RECT bounds{0, 0, 0, 0};
  // On failure a fresh empty rectangle is returned, in case the call had already written to
  // bounds.
  if (picture_ == nullptr || picture_->GetClipRect(&bounds, 1, 1) == nullptr) return RECT{0, 0, 0, 0};
  return bounds;
}

bool OVOffscreenImage::IsRectVisible(const RECT& rect) const {
  RECT bounds = GetBounds();
  RECT overlap{};
  // Rectangles that only touch at an edge do not overlap. Without a picture the bounds are empty,
  // so nothing counts as visible.
  return ::IntersectRect(&overlap, &rect, &bounds) != FALSE;
}

HDC OVOffscreenImage::GetDC() const { return picture_ != nullptr ? picture_->GetDC() : nullptr; }

bool OVOffscreenImage::FillRectWithBrush(const RECT& rect, HBRUSH brush) {
  // The leading :: is needed here and below, because the members of the same name hide the GDI
  // functions.
  return ::FillRect(GetDC(), &rect, brush) != 0;
}

bool OVOffscreenImage::FrameRect(const RECT& rect, HBRUSH brush) {
  return ::FrameRect(GetDC(), &rect, brush) != 0;
}

POINT OVOffscreenImage::MoveToEx(int x, int y) {
  POINT previous{0, 0};
  // A failure also answers (0, 0), so callers cannot tell it from a real previous position there.
  if (!::MoveToEx(GetDC(), x, y, &previous)) return POINT{0, 0};
  return previous;
}

bool OVOffscreenImage::LineTo(int x, int y) { return ::LineTo(GetDC(), x, y) != FALSE; }

bool OVOffscreenImage::Polygon(const POINT* points, int count) {
  return ::Polygon(GetDC(), points, count) != FALSE;
}

bool OVOffscreenImage::Rectangle(int left, int top, int right, int bottom) {
  return ::Rectangle(GetDC(), left, top, right, bottom) != FALSE;
}

bool OVOffscreenImage::Rectangle(const RECT& rect) {
  return Rectangle(rect.left, rect.top, rect.right, rect.bottom);
}

// Asks GDI about the DC's clip region, whereas IsRectVisible goes by the picture's clip rectangle.
bool OVOffscreenImage::RectVisible(const RECT& rect) { return ::RectVisible(GetDC(), &rect) != FALSE; }

// GDI copies the region, so the caller still owns it and deletes it. A null region removes the
// clip.
int OVOffscreenImage::SelectClipRgn(HRGN region) { return ::SelectClipRgn(GetDC(), region); }

// Returns the object that was selected before. The caller selects it back before deleting its own.
HGDIOBJ OVOffscreenImage::SelectObject(HGDIOBJ object) { return ::SelectObject(GetDC(), object); }
