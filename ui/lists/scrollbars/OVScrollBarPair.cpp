// OVScrollBarPair: creating, placing and updating a list window's scroll bars.

#include "ui/lists/scrollbars/OVScrollBarPair.h"

#include "ui/framework/composite/OVCompositeWnd.h"

namespace {

// Narrower or lower windows get no bar across that side.
constexpr int kMinimumSpan = 40;

// Places a part at rect, or hides it when rect is empty.
void PlacePart(OVWnd* part, const RECT& rect) {
  if (part == nullptr) return;
  // An inverted rectangle counts as empty too. In a window thinner than a bar, for instance,
  // Layout can compute a bottom that lies above the top, and the part is then hidden.
  if (rect.right <= rect.left || rect.bottom <= rect.top) {
    part->Show(SW_HIDE);
    return;
  }
  // The part is moved before it is shown, so it never appears at its old place. SWP_NOZORDER makes
  // the empty insert-after reference irrelevant.
  part->SetWindowPos(rect, SWP_NOZORDER | SWP_NOACTIVATE, OVWndRef());
  part->Show(SW_SHOWNOACTIVATE);
}

}  // namespace

OVScrollBarPair::OVScrollBarPair(OVSkinService* skin) : skin_(skin) {}

bool OVScrollBarPair::Create(OVCompositeWnd* owner) {
  if (created_ || owner == nullptr) return false;
  // Set before the parts exist and never cleared, so a pair builds its parts once. If the window
  // deletes them later, the getters return null and Update skips them.
  created_ = true;
  OVWndRef ownerRef(owner);
  for (bool horizontal : {false, true}) {
    auto* bar = new OVScrollBar(skin_);
    bar->SetTargets(ownerRef, ownerRef, horizontal);
    bar->Create(ownerRef);
    owner->AddChild(OVWndRef(bar), true);
    (horizontal ? horizontal_ : vertical_).Set(bar);
  }
  auto* corner = new OVScrollCorner(skin_);
  corner->Create(ownerRef);
  owner->AddChild(OVWndRef(corner), true);
  corner_.Set(corner);
  // Hidden until a layout gives them a place.
  for (OVWnd* part : {vertical_.Get(), horizontal_.Get(), corner_.Get()}) part->Show(SW_HIDE);
  return true;
}

bool OVScrollBarPair::Layout(const RECT& rect) {
  OVScrollBar* vertical = GetVerticalBar();
  OVScrollBar* horizontal = GetHorizontalBar();
  int width = 0;
  int height = 0;
  // The width decides about the vertical bar and the height about the horizontal one. The range
  // plays no part here: an automatic bar with nothing to scroll still gets its band.
  if (vertical != nullptr && vertical->GetMode() != OVScrollBar::kNeverShown &&
      rect.right - rect.left >= kMinimumSpan) {
    width = vertical->GetButtonSize();
  }
  if (horizontal != nullptr && horizontal->GetMode() != OVScrollBar::kNeverShown &&
      rect.bottom - rect.top >= kMinimumSpan) {
    height = horizontal->GetButtonSize();
  }
  RECT verticalRect{0, 0, 0, 0};
  RECT horizontalRect{0, 0, 0, 0};
  RECT cornerRect{0, 0, 0, 0};
  // With bars 17 thick in {0, 0, 200, 150}, the vertical bar gets {183, 0, 200, 133}, the
  // horizontal one {0, 133, 183, 150} and the corner {183, 133, 200, 150}. When one bar has no
  // band, its 0 lets the other run the full length.
  if (width > 0) verticalRect = RECT{rect.right - width, rect.top, rect.right, rect.bottom - height};
  if (height > 0) horizontalRect = RECT{rect.left, rect.bottom - height, rect.right - width, rect.bottom};
  if (width > 0 && height > 0) cornerRect = RECT{rect.right - width, rect.bottom - height, rect.right, rect.bottom};
  PlacePart(horizontal, horizontalRect);
  PlacePart(vertical, verticalRect);
  PlacePart(GetCorner(), cornerRect);
  return true;
}

SCROLLINFO OVScrollBarPair::MakeRecord(int range, int position, int page) {
  SCROLLINFO record{};
  record.cbSize = 28;
  record.fMask = SIF_ALL;
  record.nMin = 0;
  // A range of 300 with a page of 100 gives a maximum of 399, and 399 - 100 + 1 is 300 again.
  if (range >= 1) {
    // The maximum is inclusive: the last position (maximum - page + 1) is the range's end.
    record.nMax = range + page - 1;
    record.nPage = static_cast<UINT>(page);
  }
  record.nPos = position;
  return record;
}

bool OVScrollBarPair::Update(OVCompositeWnd* owner, int horizontalMode, int horizontalRange, int horizontalPosition,
                             int horizontalPage, int horizontalLineSize, int verticalMode, int verticalRange,
                             int verticalPosition, int verticalPage, int verticalLineSize, bool verticalPageSteps) {
  if (!created_) Create(owner);
  RECT client = owner != nullptr ? owner->GetClientRect() : RECT{0, 0, 0, 0};
  if (OVScrollBar* bar = GetHorizontalBar()) {
    SCROLLINFO record = MakeRecord(horizontalRange, horizontalPosition, horizontalPage);
    bar->SetMode(horizontalMode);
    bar->SetLineSize(horizontalLineSize);
    // The result is dropped. The call hands the bar the client rectangle before Update settles
    // whether it shows.
    bar->IsNeeded(&client, false);
    bar->Update(&record, true);
  }
  if (OVScrollBar* bar = GetVerticalBar()) {
    SCROLLINFO record = MakeRecord(verticalRange, verticalPosition, verticalPage);
    bar->SetMode(verticalMode);
    bar->SetLineSize(verticalLineSize);
    bar->SetPageSteps(verticalPageSteps);
    bar->IsNeeded(&client, false);
    bar->Update(&record, true);
  }
  return true;
}
