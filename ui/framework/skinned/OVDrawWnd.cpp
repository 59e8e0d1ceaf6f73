// OVDrawWnd: off-screen painting, skin backgrounds, cross-fades and the answer to the
// background requests.

#include "ui/framework/skinned/OVDrawWnd.h"

#include <cstring>

#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVPoint.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skin/OVSkin.h"
#include "ui/framework/skinned/OVBackgroundRequest.h"
#include "ui/framework/skinned/OVSurfaceModeGuard.h"

namespace ovui {
namespace {

OVTickSource g_paintTicks = nullptr;

}  // namespace

OVTickSource SetPaintTickSource(OVTickSource source) {
  OVTickSource previous = g_paintTicks;
  g_paintTicks = source;
  return previous;
}

DWORD PaintTickCount() { return g_paintTicks != nullptr ? g_paintTicks() : ::GetTickCount(); }

}  // namespace ovui

OVDrawWnd::OVDrawWnd() = default;

OVDrawWnd::~OVDrawWnd() {
  skinBackground_.Release();
  overlays_.Reset();
  offscreen_.Reset();
  if (fontOwned_ && font_ != nullptr) font_->Destroy(1);
  font_ = nullptr;
}

const char* OVDrawWnd::GetClassName() const { return "OVDrawWnd"; }

bool OVDrawWnd::IsKindOf(const char* className) const {
  return (className != nullptr && std::strcmp(className, "OVDrawWnd") == 0) || OVSystemWnd::IsKindOf(className);
}

void OVDrawWnd::KillAllTimers() {
  // The window's timers die with it; a window made again sets its own.
  releaseTimerSet_ = false;
  ReleasePaintBuffers();
  OVSystemWnd::KillAllTimers();
}

OVOffscreenImage* OVDrawWnd::GetOffscreenImage() {
  if (offscreen_.Get() == nullptr) {
    offscreen_.Assign(new OVOffscreenImage(), false, true);
    externalImage_ = false;
  }
  return offscreen_.Get();
}

OVFadeOverlayList* OVDrawWnd::GetFadeOverlays() {
  if (overlays_.Get() == nullptr) {
    OVWndRef self;
    self.Set(this);
    overlays_.Assign(new OVFadeOverlayList(self, kTimerFades), false, true);
  }
  return overlays_.Get();
}

void OVDrawWnd::ReleasePaintBuffers() {
  // An image handed in from outside stays with its owner (the holder does not own it);
  // only the window's own image goes.
  if (!externalImage_) offscreen_.Reset();
  skinBackground_.Release();
}

bool OVDrawWnd::SetOffscreenImage(OVOffscreenImage* image) {
  offscreen_.Reset();
  externalImage_ = false;
  if (image != nullptr) {
    offscreen_.Assign(image, false, false);
    externalImage_ = true;
  }
  return true;
}

void OVDrawWnd::DiscardBackground() { skinBackground_.Release(); }

void OVDrawWnd::EndCrossFades() { overlays_.Reset(); }

bool OVDrawWnd::StartCrossFade(int milliseconds, const RECT* rect) {
  RECT area = rect != nullptr ? *rect : RECT{0, 0, 0, 0};
  if (ovui::IsRectEmptyOrInverted(area)) area = GetClientRect();
  if (!PaintWindow(nullptr, area)) return false;
  return GetFadeOverlays()->AddFromCanvas(GetOffscreenImage(), area, milliseconds, true);
}

void OVDrawWnd::GetFont(OVOwnedRef<OVFont>& font) { font.Set(font_, false); }

void OVDrawWnd::SetFont(OVFont* font, bool redraw) {
  if (font == font_) {
    fontOwned_ = false;
  } else {
    if (fontOwned_ && font_ != nullptr) font_->Destroy(1);
    font_ = font;
    fontOwned_ = false;
  }
  HFONT handle = font != nullptr ? font->GetHandle() : nullptr;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(handle), redraw ? 1 : 0);
  if (redraw) Invalidate(false, nullptr, true);
}

bool OVDrawWnd::OnEraseBkgnd(HDC) { return true; }

void OVDrawWnd::OnPaint(HDC dc, const RECT& update) {
  if (GetState() != kOVWndCreated || painting_) return;
  painting_ = true;
  // One reading of the cursor serves both steps.
  OVPoint cursor = ClientCursor();
  UpdateVisualState(cursor.x, cursor.y);
  PaintWindowAt(dc, update, cursor);
  painting_ = false;
}

OVPoint OVDrawWnd::ClientCursor() {
  // Where the cursor was when the thread took its last message from the queue (a
  // WM_PAINT takes the position of that moment): GetCursorPos asks the server, and
  // under Wine the X server too, which would cost more than a small paint.
  OVPoint cursor = OVPoint::FromLParam(static_cast<LPARAM>(::GetMessagePos()));
  ScreenToClient(cursor);
  return cursor;
}

bool OVDrawWnd::PaintWindow(HDC dc, const RECT& update) { return PaintWindowAt(dc, update, ClientCursor()); }

bool OVDrawWnd::PaintWindowAt(HDC dc, const RECT& update, const OVPoint& cursor) {
  RECT client = GetClientRect();
  RECT clip = ovui::IsRectEmptyOrInverted(update) ? client : update;
  OVOffscreenImage* image = GetOffscreenImage();
  // The image keeps the pixels of earlier paints: a small update clears, draws and
  // copies its own rectangle alone, where blanking and copying the whole client would
  // cost as much as a full paint.
  if (!image->PrepareForArea(client, clip, dc)) return false;
  image->SaveState();
  OVPicture* picture = image->GetPicture();
  picture->SetClipRect(&clip, 1);
  if (OnDraw(image, client, cursor.x, cursor.y)) {
    if (overlays_.Get() != nullptr) overlays_.Get()->Paint(image);
    if (dc != nullptr) image->BlitAreaTo(dc, clip);
  }
  image->RestoreState();
  RECT none{0, 0, 0, 0};
  picture->SetClipRect(&none, 1);
  lastPaintTick_ = ovui::PaintTickCount();
  // The timer is set once per idle spell and, when it fires early, set again for the
  // rest: setting it at every paint costs a server call each time. Without a window
  // SetTimer would make a thread timer that nothing ever kills.
  if (releaseWhenIdle_ && !externalImage_ && !releaseTimerSet_ && IsWindow()) {
    releaseTimerSet_ = SetTimer(kTimerReleaseBuffers, kReleaseDelay);
  }
  return true;
}

LRESULT OVDrawWnd::OnTimer(UINT_PTR id) {
  if (overlays_.Get() != nullptr && overlays_.Get()->OnTimer(id)) return 0;
  if (id == kTimerReleaseBuffers) {
    DWORD idle = ovui::PaintTickCount() - lastPaintTick_;
    if (releaseTimerSet_ && idle < kReleaseDelay) {
      SetTimer(kTimerReleaseBuffers, kReleaseDelay - idle);
      return 0;
    }
    KillTimer(kTimerReleaseBuffers);
    releaseTimerSet_ = false;
    if (releaseWhenIdle_ && !externalImage_) ReleasePaintBuffers();
    return 0;
  }
  return OVSystemWnd::OnTimer(id);
}

bool OVDrawWnd::PaintSkinBackground(OVCanvas* canvas, const RECT& rect) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (target == nullptr) return false;
  if (OVSkinElement* element = ovui::GetSkinElement(L"Frame", L"DialogBack", true)) {
    SIZE wanted{ovui::RectWidth(rect), ovui::RectHeight(rect)};
    OVPicture* cached = skinBackground_.Get();
    SIZE held = cached != nullptr ? cached->GetSize() : SIZE{-1, -1};
    if (cached == nullptr || held.cx != wanted.cx || held.cy != wanted.cy) {
      skinBackground_.Set(ovui::CreateImage(), true);
      cached = skinBackground_.Get();
      cached->Create(wanted.cx, wanted.cy, nullptr, 0);
      element->Draw(cached, cached->GetBounds(), 0);
      cached->SetDrawMode(kOVDrawCopy);
    }
    return cached->DrawTo(target, &rect, 0);
  }
  return target->FillRect(rect.left, rect.top, rect.right, rect.bottom, GetSkinColor(4, nullptr), 255, 255);
}

bool OVDrawWnd::PaintDefaultBackground(OVCanvas* canvas, const RECT& rect, bool fallBackToSkin) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (ovui::RequestAncestorBackground(this, rect, target, rect.left, rect.top)) return true;
  if (fallBackToSkin) PaintSkinBackground(canvas, rect);
  return false;
}

bool OVDrawWnd::PaintSkinElement(OVCanvas* canvas, const RECT& rect, const wchar_t* section, const wchar_t* name,
                                 int flags) {
  OVSkinElement* element = ovui::GetSkinElement(section, name, false);
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (element == nullptr || target == nullptr) return PaintDefaultBackground(canvas, rect, true);
  if (element->HasTransparency()) PaintDefaultBackground(canvas, rect, true);
  return element->Draw(target, rect, flags);
}

LRESULT OVDrawWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case ovui::kMessagePaintBackground:
    case ovui::kMessagePaintBackgroundToo: {
      auto* request = reinterpret_cast<ovui::OVBackgroundRequest*>(wParam);
      if (request == nullptr) return 0;
      if (!PaintWindow(nullptr, request->rect)) return 0;
      OVPicture* source = GetOffscreenImage()->GetPicture();
      if (source == nullptr) return 0;
      const RECT& from = request->rect;
      RECT to{request->destinationX, request->destinationY,
              request->destinationX + ovui::RectWidth(from), request->destinationY + ovui::RectHeight(from)};
      if (request->targetSurface != nullptr) {
        OVSurfaceModeGuard copy(source, kOVDrawCopy);
        source->CopyRectTo(request->targetSurface, &to, &from);
      } else {
        source->DrawToDC(request->targetDC, to.left, to.top, to.right, to.bottom, from.left, from.top, from.right,
                         from.bottom, kOVBlitCopy);
      }
      return 1;
    }
    case WM_ENABLE:
      Invalidate(false, nullptr, true);
      return OVSystemWnd::WindowProc(message, wParam, lParam);
    default:
      return OVSystemWnd::WindowProc(message, wParam, lParam);
  }
}
