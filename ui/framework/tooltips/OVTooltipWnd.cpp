// OVTooltipWnd: scheduling, showing and hiding the tip; its fetch thread.

#include "ui/framework/tooltips/OVTooltipWnd.h"

#include "core/OVStringArray.h"
#include "system/modules/OVBridges.h"
#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/monitors/OVMonitor.h"
#include "ui/framework/tooltips/OVTooltipLayout.h"
#include "ui/framework/windows/OVWindowUtilities.h"

namespace ovui {
namespace {

// Decides when a tip appears, builds its picture and takes it away again. Cursor moves reach
// Update, which asks the source for a key and starts the show timer; when that fires, ShowNow gets
// the content and either builds the picture at once or leaves it to the fetch thread. Both ways
// end in ShowPicture, and a check timer hides the tip once the cursor leaves the tracking
// rectangle or the owner. The fetch thread works on the tooltip's own key, text and image, so it
// must be deleted before those change.
class RealTooltipDesktop : public OVTooltipDesktop {};
RealTooltipDesktop g_realTooltipDesktop;
OVTooltipDesktop* g_tooltipDesktop = &g_realTooltipDesktop;

constexpr DWORD kTooltipExStyle = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW;
constexpr wchar_t kTooltipClass[] = L"Orvane Tooltip Class";
constexpr int kShowFadeMs = 250;

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEFIRST && message <= 0x20D; }

}  // namespace

OVPoint OVTooltipDesktop::GetCursorPos() { return OVPoint::CursorPos(); }

bool OVTooltipDesktop::IsMouseOverOwner(const OVWndRef& owner, const OVPoint& point, bool ignoreFocus) {
  return IsMouseOverWindow(owner, point, ignoreFocus, false);
}

void SetTooltipDesktop(OVTooltipDesktop* desktop) {
  // The pointer is kept, not a copy, so a desktop set here must live until it is replaced; null
  // brings back the real one.
  g_tooltipDesktop = desktop != nullptr ? desktop : &g_realTooltipDesktop;
}

}  // namespace ovui

// ---- Fetch thread ----

OVTooltipFetchThread::OVTooltipFetchThread(OVTooltipWnd* tooltip) : OVThread(false, true), tooltip_(tooltip) {
  SetFlushEventsOnStop(false);
  // The thread starts inside the constructor, so the tooltip's key, text and image must be ready
  // before this object is made, as ShowNow sees to.
  Start(THREAD_PRIORITY_LOWEST, false);
}

OVTooltipFetchThread::~OVTooltipFetchThread() {
  // Stopped before the picture is released, since Run writes to it.
  Stop(-1);
  picture_.Release();
}

bool OVTooltipFetchThread::Run() {
  if (tooltip_ != nullptr && tooltip_->source_ != nullptr) {
    // The result is not used: BuildPicture fails by itself when there is neither text nor image.
    tooltip_->source_->FetchTip(tooltip_->tipKey_, tooltip_->text_, tooltip_->image_);
  }
  bool ok = tooltip_ != nullptr && tooltip_->BuildPicture(picture_);
  // Posted after a failure too, so that the tooltip learns of it and hides.
  PostEvent(kEventFinished, ok ? 1 : 0);
  return ok;
}

bool OVTooltipFetchThread::OnEvent(int code, int value) {
  // Hide sets the stop request, so a fetch that finishes after the tip was dismissed is ignored
  // here.
  if (IsStopRequested() || code != kEventFinished || tooltip_ == nullptr) return false;
  // Either call may delete this thread object: nothing of it is touched afterwards.
  OVTooltipWnd* tooltip = tooltip_;
  if (tooltip->IsCursorInTipArea()) {
    tooltip->ShowPicture(value != 0, picture_.Get());
  } else {
    tooltip->Hide();
  }
  return true;
}

// ---- Tooltip window ----

OVTooltipWnd::OVTooltipWnd() : uiThread_(::GetCurrentThreadId()) {}

OVTooltipWnd::~OVTooltipWnd() {
  // The thread reads this object's fields, so it goes before anything else is torn down.
  DeleteFetchThread();
  if (IsWindow()) Destroy();
}

// Answers for the owner, not for the tip's own window; WindowExists does that.
bool OVTooltipWnd::IsValidWindow() { return owner_.IsSet(); }

bool OVTooltipWnd::SetOwner(const OVWndRef& owner) {
  owner_ = owner;
  return true;
}

bool OVTooltipWnd::WindowExists() { return IsWindow(); }

OVPoint OVTooltipWnd::CursorPos() const { return ovui::g_tooltipDesktop->GetCursorPos(); }

void OVTooltipWnd::DeleteFetchThread() { fetchThread_.Reset(); }

bool OVTooltipWnd::EnsureWindow() {
  if (IsWindow()) return true;
  return Create(ovui::kTooltipExStyle, ovui::kTooltipClass, L"", WS_POPUP, RECT{0, 0, 0, 0}, OVWndRef(), 0, nullptr,
                true, true);
}

void OVTooltipWnd::TrackCursor(OVTipSource* source) {
  source_ = source;
  TrackCursor();
}

void OVTooltipWnd::TrackCursor() {
  OVPoint cursor = CursorPos();
  // Windows also sends mouse moves when the cursor has not moved. Without this test, a tip that
  // timed out under a resting cursor would be scheduled again.
  if (!IsVisible(false) && cursor == lastCursor_) return;
  lastCursor_ = cursor;
  Update(false);
}

void OVTooltipWnd::OnMouseMessage(UINT message, WPARAM, LPARAM, OVTipSource* source) {
  // Stored for every message, though only moves track the cursor. The source is held by pointer
  // and must outlive its use here.
  source_ = source;
  if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE) TrackCursor();
}

void OVTooltipWnd::OnMouseMessage(const MSG& message, OVTipSource* source) {
  OnMouseMessage(message.message, message.wParam, message.lParam, source);
}

void OVTooltipWnd::OnMouseMessage(const MSG& message, const OVString& text) {
  OnMouseMessage(message.message, message.wParam, message.lParam, text);
}

void OVTooltipWnd::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, const OVString& text) {
  defaultSource_.text = text;
  OnMouseMessage(message, wParam, lParam, &defaultSource_);
}

void OVTooltipWnd::Update(bool force) {
  if (source_ == nullptr) return;
  OVPoint cursor = CursorPos();
  OVTipKey key;
  source_->GetTipKey(&key, cursor);
  // A pending show timer does not count as active, so each move before the tip appears restarts
  // the delay: the tip waits for the cursor to rest.
  bool active = IsVisible(false) || fetchThread_.Get() != nullptr;
  bool schedule = !active;
  // With compareKeys_, new content hides the old tip and waits out the delay again. Without it, a
  // changed key within the tracking rectangle rebuilds the tip at once.
  if (compareKeys_ && active && key != tipKey_) {
    Hide();
    schedule = true;
  }
  if (!schedule) {
    POINT point{cursor.x, cursor.y};
    if (::PtInRect(&trackingRect_, point)) {
      if (force || key != tipKey_) ShowNow();
    } else {
      Hide();
    }
    return;
  }
  trackingRect_ = RECT{cursor.x - kTrackingRadius, cursor.y - kTrackingRadius, cursor.x + kTrackingRadius,
                       cursor.y + kTrackingRadius};
  int delay = source_->GetDelay(key);
  // The default source answers -1 and so gets showDelay_. If that is not positive either, no timer
  // is set.
  if (delay <= 0) delay = showDelay_;
  if (WindowExists()) KillTimer(kTimerShow);
  // The timer needs a window, so it is created, still hidden, before the tip has a picture. An
  // earlier Hide may have left the destroy timer running, which would take the window and the show
  // timer with it.
  if (delay > 0 && EnsureWindow()) {
    KillTimer(kTimerDestroy);
    SetTimer(kTimerShow, static_cast<UINT>(delay));
  }
}

bool OVTooltipWnd::ShowNow() {
  // First of all, because a running fetch uses the key, text and image rewritten below.
  DeleteFetchThread();
  if (WindowExists()) KillTimer(kTimerShow);
  if (source_ == nullptr || !IsCursorInTipArea()) {
    Hide();
    return false;
  }
  // Asked again, since the cursor may have moved after Update chose its key. Update compares later
  // keys with this one.
  source_->GetTipKey(&tipKey_, CursorPos());
  text_.Empty();
  image_.Release();
  bool fetchLater = false;
  source_->GetTip(tipKey_, text_, image_, &fetchLater);
  if (fetchLater) {
    fetchThread_.Assign(new OVTooltipFetchThread(this), false, true);
    // True here means that the fetch has started; the thread's event shows or hides the tip later.
    return true;
  }
  OVOwnedRef<OVPicture> picture;
  bool ok = BuildPicture(picture);
  ShowPicture(ok, picture.Get());
  if (!ok) Hide();
  return ok;
}

// Runs on the UI thread or the fetch thread. It turns text_ and image_ into a finished picture and
// leaves the window's place in windowRect_ for ShowPicture.
bool OVTooltipWnd::BuildPicture(OVOwnedRef<OVPicture>& holder) {
  holder.Release();
  OVStringArray lines;
  lines.Split(text_, L"\n", false, true);
  for (int i = 0; i < lines.GetCount(); ++i) LocalizeStringInPlace(lines[i]);
  OVPicture* image = image_.Get();
  if (lines.GetCount() == 0 && image == nullptr) return false;
  // On the fetch thread the owner may die on the UI thread at any moment: the cursor is
  // checked there when the thread reports.
  if (::GetCurrentThreadId() == uiThread_ && !IsCursorInTipArea()) return false;
  if (source_ == nullptr) return false;

  RECT hot{0, 0, 0, 0};
  source_->GetHotRect(&hot, tipKey_, CursorPos());
  OVMonitor monitor(-1);
  monitor.SelectFromRect(hot, MONITOR_DEFAULTTONEAREST);

  RECT margins{0, 0, 0, 0};
  if (!IsVisible(false) && source_->WantsFrame()) {
    OVOwnedRef<OVPicture> probe;
    probe.Set(ovui::CreateImage(), true);
    // This picture is never drawn: it exists to tell how much room the shadow needs.
    probe.Get()->SetShadow(1);
    margins = probe.Get()->GetShadowMargins();
  }

  ovui::OVTipSizing sizing;
  sizing.monitor = monitor.GetRect(false);
  sizing.margins = margins;
  sizing.widthLimit = widthLimit_;
  sizing.imageAboveText = imageAboveText_;
  sizing.imageNoTallerThanText = imageNoTallerThanText_;
  sizing.font = font_;
  OVString joined = lines.Join(L"\n");
  SIZE imageSize = image != nullptr ? image->GetSize() : SIZE{0, 0};
  ovui::OVTipSize size = ovui::MeasureTip(sizing, joined, imageSize, ovui::GetTextMeasurer());

  RECT rect = monitor.FitWindowRect(hot, size.window.cx, size.window.cy);
  source_->AdjustRect(tipKey_, rect);
  // Moves the window out by the margins so that the content, not the shadow, sits at the chosen
  // place: with margins of 2, a window meant for (44, 54) starts at (42, 52).
  if (margins.left != 0 || margins.top != 0 || margins.right != 0 || margins.bottom != 0) {
    ::OffsetRect(&rect, -margins.left, -margins.top);
  }
  // The source may have moved the rectangle to another monitor, so the monitor is chosen again
  // before the tip is pushed inside it.
  monitor.SelectFromRect(rect, MONITOR_DEFAULTTONEAREST);
  ShiftInside(rect, monitor.GetRect(false), true);
  windowRect_ = rect;
  return RenderPicture(holder, rect, size, margins, joined, image);
}

bool OVTooltipWnd::RenderPicture(OVOwnedRef<OVPicture>& holder, const RECT& windowRect, const ovui::OVTipSize& size,
                                 const RECT& margins, const OVString& text, OVPicture* image) {
  ovui::OVTipColors colours;
  // The value 0xFFFFFFFF means that no colour was set, and the skin's colour is used instead.
  colours.background = backgroundColor_ == 0xFFFFFFFF ? GetSkinColor(1, nullptr) : backgroundColor_;
  colours.border = borderColor_ == 0xFFFFFFFF ? GetSkinColor(0, nullptr) : borderColor_;
  colours.text = textColor_ == 0xFFFFFFFF ? GetSkinColor(0, nullptr) : textColor_;
  return ovui::RenderTipPicture(holder, windowRect, size, margins, text, image, font_, colours, imageAboveText_);
}

bool OVTooltipWnd::ShowPicture(bool ok, OVPicture* picture) {
  picture_.Set(ovui::CreateImage(), true);
  // Copied before the fetch thread is deleted, because the picture may belong to that thread.
  if (picture != nullptr) picture_.Get()->CopyFrom(picture);
  DeleteFetchThread();
  // The cursor may have left while the picture was being built, so it is checked once more.
  if (ok && IsCursorInTipArea() && EnsureWindow()) {
    if (!IsVisible(false)) {
      RECT local{0, 0, ovui::RectWidth(windowRect_), ovui::RectHeight(windowRect_)};
      GetFadeOverlays()->AddFromScreen(windowRect_, local, ovui::kShowFadeMs);
    } else {
      DiscardBackground();
    }
    SetWindowPos(windowRect_, kPosTopmost | SWP_NOACTIVATE | SWP_SHOWWINDOW, OVWndRef());
    SetTimer(kTimerCheck, kCheckInterval);
    Invalidate(false, nullptr, true);
    if (WindowExists()) KillTimer(kTimerHide);
    // Each new picture restarts the hide time. With hideTime_ at 0 or less the tip stays until
    // something else hides it.
    if (hideTime_ > 0 && WindowExists()) SetTimer(kTimerHide, static_cast<UINT>(hideTime_));
    return true;
  }
  Hide();
  return true;
}

bool OVTooltipWnd::OnDraw(OVCanvas* canvas, const RECT& rect, int, int) {
  OVPicture* surface = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (picture_.Get() != nullptr && surface != nullptr) picture_.Get()->DrawTo(surface, &rect, 0);
  return true;
}

void OVTooltipWnd::Hide() {
  // A running fetch is asked to stop but not deleted here; the thread object goes below only if it
  // has already finished, otherwise ShowNow, ShowPicture or the destructor deletes it.
  if (fetchThread_.Get() != nullptr) fetchThread_.Get()->SetStopRequest(true);
  if (IsVisible(false)) {
    Show(SW_HIDE);
    KillWindowTimers();
  }
  EndCrossFades();
  picture_.Release();
  // An empty rectangle contains no point, so IsCursorInTipArea stays false until Update starts a
  // new tip.
  trackingRect_ = RECT{0, 0, 0, 0};
  if (fetchThread_.Get() != nullptr && !fetchThread_.Get()->IsRunning()) DeleteFetchThread();
  // The hidden window is kept for a while so that a tip scheduled soon after can use it again.
  if (WindowExists()) SetTimer(kTimerDestroy, kDestroyDelay);
}

bool OVTooltipWnd::IsCursorInTipArea() {
  if (!owner_.IsWindow() || source_ == nullptr) return false;
  OVPoint cursor = CursorPos();
  POINT point{cursor.x, cursor.y};
  if (!::PtInRect(&trackingRect_, point)) return false;
  return ovui::g_tooltipDesktop->IsMouseOverOwner(owner_, cursor, ignoreFocus_);
}

void OVTooltipWnd::Reset() {
  Hide();
  // Forgets the last position, so that the next TrackCursor does not take a resting cursor for one
  // already handled.
  lastCursor_ = OVPoint{0, 0};
}

bool OVTooltipWnd::PreTranslateKey(MSG* message) {
  if (message != nullptr && message->message == WM_MOUSEMOVE) TrackCursor();
  return OVDrawWnd::PreTranslateKey(message);
}

LRESULT OVTooltipWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEACTIVATE) {
    // A click on the tip gives the focus to the owner, and the tip itself is not activated.
    if (owner_.IsSet()) owner_.Get()->SetFocus();
    return MA_NOACTIVATE;
  }
  LRESULT result = OVDrawWnd::WindowProc(message, wParam, lParam);
  if (!forwardMouse_) return result;
  // Forwarding runs the owner's handlers, which may delete this tooltip. The members are read
  // afterwards only if the watch says that it still exists.
  OVWndDestroyWatch watch(this);
  ForwardMouseMessage(OVWndRef(this), owner_, message, wParam, lParam);
  if (!watch.IsDestroyed() && ovui::IsMouseMessage(message) && IsVisible(false)) {
    SetWindowPos(RECT{0, 0, 0, 0}, kPosTopmost | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE, OVWndRef());
  }
  return result;
}

LRESULT OVTooltipWnd::OnTimer(UINT_PTR id) {
  if (WindowExists()) {
    switch (id) {
      case kTimerHide:
        Hide();
        break;
      case kTimerShow:
        ShowNow();
        break;
      case kTimerCheck:
        // Catches a cursor that left the owner without a further mouse message reaching the
        // tooltip.
        if (IsVisible(false) && !IsCursorInTipArea()) Hide();
        break;
      case kTimerDestroy:
        // Stopped first, so that it fires once for each Hide.
        KillTimer(kTimerDestroy);
        Destroy();
        break;
      default:
        break;
    }
  }
  return OVDrawWnd::OnTimer(id);
}

void OVTooltipWnd::KillWindowTimers() {
  // Without a window there are none, and KillTimer with no window would reach a thread
  // timer of the same id.
  if (!WindowExists()) return;
  KillTimer(kTimerHide);
  KillTimer(kTimerShow);
  KillTimer(kTimerCheck);
  KillTimer(kTimerDestroy);
}

void OVTooltipWnd::KillAllTimers() {
  KillWindowTimers();
  OVDrawWnd::KillAllTimers();
}

void OVTooltipWnd::SetHideTimer(int milliseconds) {
  if (WindowExists()) KillTimer(kTimerHide);
  // Applies to the current showing; the next ShowPicture sets the timer from hideTime_ again.
  if (milliseconds > 0 && WindowExists()) SetTimer(kTimerHide, static_cast<UINT>(milliseconds));
}

void OVTooltipWnd::SetShowTimer(int milliseconds) {
  if (WindowExists()) KillTimer(kTimerShow);
  if (milliseconds > 0 && EnsureWindow()) {
    KillTimer(kTimerDestroy);
    SetTimer(kTimerShow, static_cast<UINT>(milliseconds));
  }
}

void OVTooltipWnd::KillHideTimer() {
  if (WindowExists()) KillTimer(kTimerHide);
}

void OVTooltipWnd::KillShowTimer() {
  if (WindowExists()) KillTimer(kTimerShow);
}

OVFont* OVTooltipWnd::GetTipFont() {
  return font_ != nullptr ? font_ : ovui::GetTextMeasurer()->GetDefaultFont();
}

bool OVTooltipWnd::IsPointOverOwner(const OVPoint& screenPoint) {
  if (!owner_.IsWindow() || !owner_.Get()->IsVisible(false)) return false;
  RECT rect = owner_.Get()->GetWindowRect();
  POINT point{screenPoint.x, screenPoint.y};
  if (!::PtInRect(&rect, point)) return false;
  HWND under = ::WindowFromPoint(point);
  HWND owner = owner_.Get()->GetHost(true).GetHwnd();
  // The rectangle alone is not enough, as another window may cover the owner there. The tip's own
  // window, the owner's host and the host's children count as the owner.
  return under == GetHwnd() || under == owner || (owner != nullptr && ::IsChild(owner, under));
}
