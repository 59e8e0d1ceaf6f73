// Window references and the destroy watch.

#include "ui/framework/windows/OVWndRef.h"

#include "ui/framework/windows/OVBasicWnd.h"
#include "ui/framework/windows/OVWindowManager.h"

// Keeps a pointer to a window that is either tracked through its destroy listeners or reached
// through a wrapper owned here. Constructors start from the empty member defaults and go through
// Set, SetHwnd or assignment, which release the old target with Reset before taking a new one.
// OVWndDestroyWatch uses the same listener mechanism but only records that the window was deleted.
OVWndRef::OVWndRef(const OVWndRef& other) : OVWndDestroyListener() { *this = other; }

OVWndRef::OVWndRef(HWND hwnd, bool ask) { SetHwnd(hwnd, ask); }

OVWndRef::OVWndRef(OVWnd* window) { Set(window); }

OVWndRef::~OVWndRef() { Reset(); }

OVWndRef& OVWndRef::operator=(const OVWndRef& other) {
  if (&other == this) return *this;
  // Read the source before releasing: it may refer to this reference's own wrapper.
  Kind kind = other.kind_;
  OVWnd* target = other.target_;
  HWND hwnd = kind == kOwnedWrapper && target != nullptr ? target->GetHwnd() : nullptr;
  Reset();
  if (kind == kTracked) {
    Set(target);
  } else if (kind == kOwnedWrapper) {
    SetHwnd(hwnd, false);
  }
  return *this;
}

void OVWndRef::Set(OVWnd* window) {
  // The null test matters after a tracked window has died: kind is still kTracked and target_ is
  // null, so Set(nullptr) must go on to Reset to become empty.
  if (kind_ == kTracked && target_ == window && window != nullptr) return;
  // A temporary wrapper may be this reference's own; take its handle first.
  bool temporary = window != nullptr && window->GetState() == kOVWndTemporaryWrapper;
  HWND hwnd = temporary ? window->GetHwnd() : nullptr;
  Reset();
  if (window == nullptr) return;
  if (temporary) {
    if (hwnd != nullptr) MakeWrapper(hwnd);
    return;
  }
  target_ = window;
  kind_ = kTracked;
  window->AddDestroyListener(this);
}

void OVWndRef::SetHwnd(HWND hwnd, bool ask) {
  // Tested before the comparison below, because a tracked windowless window also gives a null
  // handle and would otherwise stay tracked.
  if (hwnd == nullptr) {
    Reset();
    return;
  }
  if (hwnd == GetHwnd()) return;
  OVWnd* found = FindWindowObject(hwnd, ask);
  if (found != nullptr && found->GetState() != kOVWndTemporaryWrapper) {
    Set(found);
    return;
  }
  Reset();
  MakeWrapper(hwnd);
}

void OVWndRef::MakeWrapper(HWND hwnd) {
  target_ = new OVBasicWnd(hwnd);
  kind_ = kOwnedWrapper;
}

void OVWndRef::Reset() {
  OVWnd* target = target_;
  Kind kind = kind_;
  // Cleared before the calls below, so code that reaches this reference during them already finds
  // it empty.
  target_ = nullptr;
  kind_ = kEmpty;
  if (target == nullptr) return;
  if (kind == kTracked) {
    target->RemoveDestroyListener(this);
  } else if (kind == kOwnedWrapper) {
    target->DeleteInstance(1);
  }
}

HWND OVWndRef::GetHwnd() const { return target_ != nullptr ? target_->GetHwnd() : nullptr; }

bool OVWndRef::IsWindow() const { return target_ != nullptr && target_->IsWindow(); }

bool OVWndRef::operator==(const OVWndRef& other) const {
  switch (kind_) {
    case kEmpty:
      return other.kind_ == kEmpty;
    case kTracked:
      // Two references whose windows died are equal, both targets being null. Such a reference
      // also equals an empty one, but the empty one on the left answers false, since kind 0 is not
      // kind 1.
      return target_ == other.target_;
    case kOwnedWrapper:
      return GetHwnd() == other.GetHwnd();
    default:
      return false;
  }
}

DWORD OVWndRef::GetStyle() const { return target_ != nullptr ? target_->GetStyle() : 0; }

OVString OVWndRef::GetText() const {
  return target_ != nullptr ? target_->GetText() : OVString();
}

OVString OVWndRef::GetWin32ClassName() const {
  return target_ != nullptr ? target_->GetWin32ClassName() : OVString();
}

void OVWndRef::SetText(const wchar_t* text) const {
  if (target_ != nullptr) target_->SetText(text);
}

void OVWndRef::Show(int showCommand) const {
  if (target_ != nullptr) target_->Show(showCommand);
}

// With target_ null, a later Reset returns before RemoveDestroyListener and does not touch the
// deleted window.
void OVWndRef::OnWindowDestroyed(OVWnd*) { target_ = nullptr; }

OVWndDestroyWatch::OVWndDestroyWatch(OVWnd* window) : window_(window) {
  if (window_ != nullptr) window_->AddDestroyListener(this);
}

OVWndDestroyWatch::~OVWndDestroyWatch() {
  // Tests destroyed_ rather than IsDestroyed(), which is also true for a live object without a
  // window; that object must still drop this listener.
  if (!destroyed_ && window_ != nullptr) window_->RemoveDestroyListener(this);
}

bool OVWndDestroyWatch::IsDestroyed() const {
  if (window_ == nullptr || destroyed_) return true;
  return !window_->IsWindow();
}

void OVWndDestroyWatch::OnWindowDestroyed(OVWnd*) { destroyed_ = true; }
