// OVFadeOverlayList: snapshots fading out over a drawn window's new content.

#include "ui/framework/fades/OVFadeOverlayList.h"

#include <algorithm>
#include <cmath>

#include "ui/framework/drawing/OVImageBridge.h"
#include "ui/framework/layout/OVRectMath.h"
#include "ui/framework/skinned/OVSurfaceModeGuard.h"

namespace {

// Keeps a list of rectangles that are repainted until their time is up, with or without a fading
// snapshot on top. The Add methods check their arguments, make the snapshot if one is wanted and
// pass it to Register, which starts the entry and the window timer. OnTimer invalidates the
// rectangles and drops finished entries, and Paint draws the snapshots that remain. Both read the
// time through Now(), whose source is shared by all lists.
OVFadeOverlayList::TickSource g_tickSource = nullptr;

}  // namespace

OVFadeOverlayList::TickSource OVFadeOverlayList::SetTickSource(TickSource source) {
  TickSource previous = g_tickSource;
  g_tickSource = source;
  return previous;
}

DWORD OVFadeOverlayList::Now() { return g_tickSource != nullptr ? g_tickSource() : ::GetTickCount(); }

OVFadeOverlayList::OVFadeOverlayList(const OVWndRef& window, UINT_PTR timerId)
    : window_(window), timerId_(timerId) {}

OVFadeOverlayList::~OVFadeOverlayList() {
  if (window_.IsWindow()) window_.Get()->KillTimer(timerId_);
  entries_.RemoveAll(true);
}

bool OVFadeOverlayList::AddFromCanvas(OVCanvas* canvas, const RECT& rect, int duration, bool takeSnapshot) {
  if (!window_.IsWindow() || duration <= 0 || ovui::IsRectEmptyOrInverted(rect)) return false;
  OVPicture* source = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (source == nullptr || !source->IsValid()) return false;
  OVPicture* snapshot = nullptr;
  if (takeSnapshot) {
    snapshot = ovui::CreateImage();
    if (!snapshot->Create(ovui::RectWidth(rect), ovui::RectHeight(rect), nullptr, 0)) {
      // No entry holds the picture yet, so it has to be destroyed here.
      snapshot->Destroy(1);
      return false;
    }
    RECT bounds = snapshot->GetBounds();
    // Copy mode applies to the canvas picture only until this block ends; the canvas then has its
    // own drawing mode again.
    OVSurfaceModeGuard copy(source, kOVDrawCopy);
    source->CopyRectTo(snapshot, &bounds, &rect);
  }
  return Register(snapshot, rect, duration);
}

bool OVFadeOverlayList::AddFromScreen(const RECT& source, const RECT& rect, int duration) {
  if (!window_.IsWindow() || duration <= 0 || ovui::IsRectEmptyOrInverted(rect)) return false;
  OVPicture* snapshot = ovui::CreateImage();
  snapshot->CaptureRect(&source, 0, 0, 255, 0, 1);
  return Register(snapshot, rect, duration);
}

bool OVFadeOverlayList::AddRect(const RECT& rect, int duration) {
  // A duration of 0 is accepted here: the entry gets one invalidation and ends at the next timer
  // call.
  if (!window_.IsWindow() || ovui::IsRectEmptyOrInverted(rect)) return false;
  return Register(nullptr, rect, duration);
}

bool OVFadeOverlayList::Register(OVPicture* picture, const RECT& rect, int duration) {
  Entry* entry = nullptr;
  for (int i = 0; i < entries_.GetCount() && entry == nullptr; ++i) {
    // Only an exact match restarts an entry; {0,0,10,10} and {0,0,10,11} fade separately, although
    // they overlap.
    if (AreRectsEqual(&entries_[i]->rect, &rect)) entry = entries_[i];
  }
  if (entry == nullptr) {
    entry = new Entry;
    entry->rect = rect;
    entries_.Add(entry);
  }
  entry->snapshot.Set(picture, true);
  entry->start = Now();
  entry->duration = static_cast<DWORD>(std::max(duration, 0));
  // The window is not tested here, so callers must have checked IsWindow first.
  window_.Get()->SetTimer(timerId_, kTimerInterval);
  return true;
}

bool OVFadeOverlayList::OnTimer(UINT_PTR timerId) {
  if (timerId != timerId_) return false;
  DWORD now = Now();
  // Runs backwards so that RemoveAt does not shift entries still to be visited.
  for (int i = entries_.GetCount() - 1; i >= 0; --i) {
    Entry* entry = entries_[i];
    // Comes before the removal because it needs the entry's rectangle, and because a finished fade
    // needs one more repaint to show the new content without its snapshot.
    if (window_.IsWindow()) window_.Get()->Invalidate(false, &entry->rect, false);
    // Unsigned difference: a tick count that wraps around during a fade still ends it.
    if (now - entry->start >= entry->duration) entries_.RemoveAt(i);
  }
  if (entries_.GetCount() == 0 && window_.IsWindow()) window_.Get()->KillTimer(timerId_);
  return true;
}

double OVFadeOverlayList::Progress(const Entry& entry, DWORD now) {
  if (entry.start == 0) return 1.0;
  // The minimum of 1 avoids a division by zero for entries of 0 ms.
  double fraction = static_cast<double>(now - entry.start) / std::max<DWORD>(entry.duration, 1);
  // A paint can come after the end but before the timer drops the entry: 400 of 250 ms gives 1.26,
  // cut to 1.
  return std::clamp(std::sqrt(fraction), 0.0, 1.0);
}

double OVFadeOverlayList::GetProgress(int index) const { return Progress(*entries_[index], Now()); }

int OVFadeOverlayList::GetOpacity(int index) const {
  // Truncates: 25 of 250 ms is a progress of 0.316, so 174.36 becomes 174.
  return static_cast<int>(255.0 - GetProgress(index) * 255.0);
}

bool OVFadeOverlayList::Paint(OVCanvas* canvas) {
  OVPicture* target = canvas != nullptr ? canvas->GetPicture() : nullptr;
  if (target == nullptr) return true;
  RECT bounds = target->GetBounds();
  // Read once, so all snapshots in a paint are drawn for the same moment.
  DWORD now = Now();
  for (int i = 0; i < entries_.GetCount(); ++i) {
    Entry* entry = entries_[i];
    OVPicture* snapshot = entry->snapshot.Get();
    if (snapshot == nullptr) continue;
    RECT visible;
    if (!IntersectRectangles(&visible, &entry->rect, &bounds)) continue;
    int opacity = static_cast<int>(255.0 - Progress(*entry, now) * 255.0);
    OVSurfaceModeGuard mode(snapshot, kOVDrawIgnoreAlpha);
    snapshot->SetOpacity(opacity);
    snapshot->DrawTo(target, &entry->rect, 0);
  }
  return true;
}

bool OVFadeOverlayList::AreRectsEqual(const RECT* a, const RECT* b) {
  return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top && a->right == b->right &&
         a->bottom == b->bottom;
}
